/*
 * Loads the purchase options; the select lists exactly the five columns readLineOptions takes, in
 * its order, starting at column 0.
 */
#include "session/cPurConstant.h"

#include "db/Connection.h"

#include <QSqlQuery>

cPurConstant::cPurConstant() { load(gobjConnection()); }

cPurConstant::cPurConstant(Connection& conn) { load(conn); }

void cPurConstant::load(Connection& conn) {
    QSqlQuery q = conn.Query(
        QStringLiteral("select editproductname,editprice,setstore,storeini,storedefault from tb_pur_constant"));
    if (!nextRow(q)) return;
    readLineOptions(q, 0);
}
