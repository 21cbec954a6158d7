/*
 * Copies five adjacent query columns into the shared line options by position, so a caller's
 * select must keep this order.
 */
#include "session/LineOptions.h"

#include "db/DbValue.h"

#include <QSqlQuery>

void LineOptions::readLineOptions(const QSqlQuery& q, int first) {
    m_editproductname = toInteger(q.value(first)) != 0;
    m_editprice = toInteger(q.value(first + 1)) != 0;
    m_setstore = toInteger(q.value(first + 2)) != 0;
    m_storeini = toInteger(q.value(first + 3)) != 0;
    m_storedefault = textFromDb(q.value(first + 4));
}
