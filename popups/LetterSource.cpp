/*
 * Fills the header slots of a letter to one supplier or customer from the person's name, the
 * address view of the chosen side and the letter's own text. The side picks both the person table
 * and the address view, so the two look-ups must stay on the same side.
 */
#include "popups/LetterSource.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace popups {

LetterSource::LetterSource(Connection& conn, Side side, const QString& personId, const QString& text)
    : m_conn(conn), m_side(side), m_personId(personId), m_text(text) {}

void LetterSource::fillHeader(formprint::PrintSlots& v) {
    fillCompanyBlock(m_conn, v);
    const bool supplier = m_side == Side::Purchase;
    v.t[10] = m_personId;
    v.t[11] = textFromDb(
        m_conn.Scalar(QStringLiteral("SELECT LTRIM(COALESCE(x.prefixname, '') || ' ' || p.name) FROM %1 p "
                                     "LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid WHERE p.id = ?")
                          .arg(personTable(m_side)),
                      {m_personId}));
    v.t[50] = m_text.trimmed();
    QSqlQuery q =
        m_conn.Query(QStringLiteral("SELECT Row_1, Row_2, telephone, fax FROM %1 WHERE id = ?")
                         .arg(supplier ? QStringLiteral("v_pur_aaddress_ap") : QStringLiteral("v_sal_aaddress_ar")),
                     {m_personId});
    // Without an address row, slots 12 to 17 are not written, while the name and the letter text
    // are already in place.
    if (!q.next()) return;
    v.t[12] = textFromDb(q.value(0)).trimmed();
    v.t[13] = textFromDb(q.value(1)).trimmed();
    v.t[14] = textFromDb(q.value(2)).trimmed();
    v.t[15] = textFromDb(q.value(3)).trimmed();
    // Joined from the slots just filled, so this line and the next must follow them; t[17]
    // contains t[16].
    v.t[16] = v.t[14] + QLatin1Char(' ') + v.t[15];
    v.t[17] = v.t[12] + QLatin1Char(' ') + v.t[13] + QLatin1Char(' ') + v.t[16];
}

}  // namespace popups
