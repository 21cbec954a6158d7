/*
 * Finds settlement lines at odds with the debts they name, by joining the side's receipt or
 * payment lines to a union of its three debt tables. Both searches place the same two SQL texts,
 * debtsSql() as the derived table d and namesDebt() as the match, so their queries must keep the
 * aliases d and l.
 */
#include "documents/debts/SettlementCheck.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace {

QString header(Side side) {
    return side == Side::Sales ? QStringLiteral("tb_ar_receipt") : QStringLiteral("tb_ap_payment");
}

}  // namespace

// Every debt document of the side with its identity (class, module, kind, number) and person.
QString SettlementCheck::debtsSql() const {
    const QString p = debtTablePrefix(m_side);
    const QString create = m_side == Side::Sales ? QStringLiteral("createar") : QStringLiteral("createap");
    const QString adjust = m_side == Side::Sales ? QStringLiteral("adjustar") : QStringLiteral("adjustap");
    const QString opening = m_side == Side::Sales ? QStringLiteral("AR") : QStringLiteral("AP");
    // An opening balance takes the side's own module as a constant. A null doctype becomes ''
    // because the match compares kinds with =, which a null never satisfies.
    return QStringLiteral(
               "SELECT 'A' AS cls, '%4' AS module, '' AS kind, docno, personid FROM %1beginterm UNION ALL "
               "SELECT 'B', apprecord, '', docno, personid FROM %1%2 UNION ALL "
               "SELECT 'C', apprecord, COALESCE(doctype, ''), docno, personid FROM %1%3")
        .arg(p, create, adjust, opening);
}

// A line names the debt of its identity; one stored without its debt's source, every
// debt of its number.
static QString namesDebt() {
    // A line with class 'B', module 'AR' and number 'X1' matches only that creation; with a null
    // or empty class it matches X1 in all three tables.
    return QStringLiteral(
        "d.docno = l.docno_ref AND (COALESCE(l.doctype_ref, '') = '' OR (d.cls = l.doctype_ref AND d.module = "
        "l.apprecord_ref AND d.kind = COALESCE(l.kind_ref, '')))");
}

QVector<SettlementLineFault> SettlementCheck::otherPersons() {
    const QString h = header(m_side);
    // A plain <> would drop rows where one person is null. Here person 'C1' against a null fails
    // both WHEN tests and falls to ELSE 1, so the line is listed; two nulls give 0.
    const QString sql =
        QStringLiteral(
            "SELECT DISTINCT s.docno, s.personid, l.docno_ref, d.personid\n"
            "FROM %1 s INNER JOIN %1_sub l ON l.docno = s.docno\n"
            "  INNER JOIN (%2) d ON %3\n"
            "WHERE CASE WHEN d.personid = s.personid THEN 0 WHEN d.personid IS NULL AND s.personid IS NULL THEN 0 "
            "ELSE 1 END = 1\n"
            "ORDER BY s.docno, l.docno_ref, d.personid")
            .arg(h, debtsSql(), namesDebt());
    QVector<SettlementLineFault> out;
    QSqlQuery q = m_conn.Query(sql);
    while (nextRow(q))
        out << SettlementLineFault{textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)),
                                   textFromDb(q.value(3))};
    return out;
}

QVector<SettlementLineFault> SettlementCheck::unknownDebts() {
    const QString h = header(m_side);
    // A null docno_ref equals no number, so NOT EXISTS alone would report that line; the IS NOT
    // NULL test keeps it out.
    const QString sql = QStringLiteral(
                            "SELECT DISTINCT s.docno, s.personid, l.docno_ref\n"
                            "FROM %1 s INNER JOIN %1_sub l ON l.docno = s.docno\n"
                            "WHERE l.docno_ref IS NOT NULL AND NOT EXISTS (SELECT 1 FROM (%2) d WHERE %3)\n"
                            "ORDER BY s.docno, l.docno_ref")
                            .arg(h, debtsSql(), namesDebt());
    QVector<SettlementLineFault> out;
    QSqlQuery q = m_conn.Query(sql);
    while (nextRow(q))
        out << SettlementLineFault{textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)), QString()};
    return out;
}
