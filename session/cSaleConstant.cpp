/*
 * Loads the sales options; docnosimilar takes column 0, so the five shared line options start at
 * column 1, in the order readLineOptions reads them.
 */
#include "session/cSaleConstant.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

cSaleConstant::cSaleConstant() { load(gobjConnection()); }

cSaleConstant::cSaleConstant(Connection& conn) { load(conn); }

void cSaleConstant::load(Connection& conn) {
    QSqlQuery q = conn.Query(QStringLiteral(
        "select docnosimilar,editproductname,editprice,setstore,storeini,storedefault from tb_sal_constant"));
    if (!nextRow(q)) return;
    m_docnosimilar = toInteger(q.value(0)) != 0;
    readLineOptions(q, 1);
}
