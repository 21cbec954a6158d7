/*
 * Lists the persons a run of letters can go to and fills the header slots of one letter. The
 * header is read from the database at each fill, through the shared company and person blocks,
 * with the id and text given at construction.
 */
#include "printsources/LetterSource.h"

#include "core/Side.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace printsources {

QVector<LetterPerson> letterPersons(Connection& conn, Side side, const QString& from, const QString& to) {
    const QString table = personTable(side);
    QStringList where;
    QVariantList values;
    if (!from.isEmpty()) {
        where << QStringLiteral("p.id >= ?");
        // Each bound value is added together with its condition, so the placeholders and values
        // stay in step: with only a lower bound, the clause is "WHERE p.id >= ?" and one value is
        // bound.
        values << from;
    }
    if (!to.isEmpty()) {
        where << QStringLiteral("p.id <= ?");
        values << to;
    }
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT p.id, LTRIM(COALESCE(x.prefixname, '') || ' ' || p.name) FROM %1 p "
                       "LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid %2 ORDER BY p.id")
            .arg(table, where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "))),
        values);
    QVector<LetterPerson> persons;
    while (nextRow(q)) persons.append({textFromDb(q.value(0)), textFromDb(q.value(1))});
    return persons;
}

LetterSource::LetterSource(Connection& conn, Side side, const QString& personId, const QString& text)
    : m_conn(conn), m_side(side), m_personId(personId), m_text(text) {}

void LetterSource::fillHeader(formprint::PrintSlots& v) {
    fillCompanyBlock(m_conn, v);
    v.t[10] = m_personId;
    v.t[11] = personName(m_conn, m_side, m_personId);
    v.t[50] = m_text.trimmed();
    fillPersonAddress(m_conn, m_side, m_personId, v);
}

}  // namespace printsources
