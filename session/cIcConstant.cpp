/*
 * Loads the inventory options from the first row of tb_ic_constant and derives the number masks
 * from its digit counts. Both constructors end in load, so an exception there means no object
 * comes into being.
 */
#include "session/cIcConstant.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace {

// Checks the range before narrowing, since 32768 would not fit in qint16; 0 to 32767 pass.
qint16 digitCount(const QVariant& value, const char* column) {
    const qint64 n = toInteger(value);
    if (n < 0)
        throw SvError(SvError::InvalidCall,
                      QStringLiteral("Invalid procedure call or argument: %1 is %2").arg(QLatin1String(column)).arg(n),
                      QStringLiteral("cIcConstant"));
    if (n > 32767)
        throw SvError(6, QStringLiteral("Overflow: %1 is %2").arg(QLatin1String(column)).arg(n),
                      QStringLiteral("cIcConstant"));
    return qint16(n);
}

// 2 digits give "#,##0.00"; 0 digits give "#,##0.", with the point kept.
QString numberMask(qint16 digits) { return QStringLiteral("#,##0.") + QString(digits, u'0'); }

}  // namespace

cIcConstant::cIcConstant() { load(gobjConnection()); }

cIcConstant::cIcConstant(Connection& conn) { load(conn); }

void cIcConstant::load(Connection& conn) {
    QSqlQuery q = conn.Query(QStringLiteral(
        "select splitewarehouse,setstore,storeini,storedefault,pricedigit,qtydigit from tb_ic_constant"));
    if (!nextRow(q)) return;
    m_splitewarehouse = toInteger(q.value(0)) != 0;
    m_setstore = toInteger(q.value(1)) != 0;
    m_storeini = toInteger(q.value(2)) != 0;
    m_storedefault = textFromDb(q.value(3));
    m_pricedigit = digitCount(q.value(4), "pricedigit");
    m_qtydigit = digitCount(q.value(5), "qtydigit");
    m_priceformat = numberMask(m_pricedigit);
    m_qtyformat = numberMask(m_qtydigit);
}
