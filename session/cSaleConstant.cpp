#include "session/cSaleConstant.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

cSaleConstant::cSaleConstant() { load(gobjConnection()); }

cSaleConstant::cSaleConstant(Connection& conn) { load(conn); }

void cSaleConstant::load(Connection& conn) {
    QSqlQuery q = conn.Query(QStringLiteral(
        "select docnosimilar,editproductname,editprice,setstore,storeini,storedefault from tb_sal_constant"));
    if (!q.next()) return;
    m_docnosimilar = toInteger(q.value(0)) != 0;
    m_editproductname = toInteger(q.value(1)) != 0;
    m_editprice = toInteger(q.value(2)) != 0;
    m_setstore = toInteger(q.value(3)) != 0;
    m_storeini = toInteger(q.value(4)) != 0;
    m_storedefault = textFromDb(q.value(5));
}
