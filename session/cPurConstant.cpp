#include "session/cPurConstant.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

cPurConstant::cPurConstant() { load(gobjConnection()); }

cPurConstant::cPurConstant(Connection& conn) { load(conn); }

void cPurConstant::load(Connection& conn) {
    QSqlQuery q = conn.Query(
        QStringLiteral("select editproductname,editprice,setstore,storeini,storedefault from tb_pur_constant"));
    if (!q.next()) return;
    m_editproductname = toInteger(q.value(0)) != 0;
    m_editprice = toInteger(q.value(1)) != 0;
    m_setstore = toInteger(q.value(2)) != 0;
    m_storeini = toInteger(q.value(3)) != 0;
    m_storedefault = textFromDb(q.value(4));
}
