/*
 * Fills the purchase settings from the first row of tb_pur_constant as soon as an object is built.
 * Any non-zero number reads as true; without a row, load returns before assigning anything.
 */
#include "forms/cPurConstant.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

cPurConstant::cPurConstant()
{
    load(gobjConnection());
}

cPurConstant::cPurConstant(Connection& conn)
{
    load(conn);
}

void cPurConstant::load(Connection& conn)
{
    QSqlQuery q = conn.Query(QStringLiteral(
        "select editproductname,editprice,setstore,storeini,storedefault from tb_pur_constant"));
    if (!q.next())
        return;
    m_editproductname = uf_to_integer(q.value(0)) != 0;
    m_editprice = uf_to_integer(q.value(1)) != 0;
    m_setstore = uf_to_integer(q.value(2)) != 0;
    m_storeini = uf_to_integer(q.value(3)) != 0;
    m_storedefault = uf_to_text(q.value(4));
}
