/*
 * Finds settlement lines that don't fit the debts they refer to, for receipts or for payments as
 * the side chooses. Both checks compare the settlement tables with the same list of debts:
 * otherPersons reports lines whose debt belongs to someone else, unknownDebts those whose debt
 * isn't in the list. They only read, and return their rows ordered by settlement number, or an
 * empty list when nothing is found.
 */
#include "documents/SettlementCheck.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace {

QString header(Side side) {
    return side == Side::Sales ? QStringLiteral("tb_ar_receipt") : QStringLiteral("tb_ap_payment");
}

}  // namespace

// Every debt document of the side with its person.
QString SettlementCheck::debtsSql() const {
    const QString p = debtTablePrefix(m_side);
    const QString create = m_side == Side::Sales ? QStringLiteral("createar") : QStringLiteral("createap");
    const QString adjust = m_side == Side::Sales ? QStringLiteral("adjustar") : QStringLiteral("adjustap");
    return QStringLiteral(
               "SELECT docno, personid FROM %1beginterm UNION ALL SELECT docno, personid FROM %1%2 "
               "UNION ALL SELECT docno, personid FROM %1%3")
        .arg(p, create, adjust);
}

QVector<SettlementLineFault> SettlementCheck::otherPersons() {
    const QString h = header(m_side);
    // The CASE settles NULL, which a plain <> would leave undecided: equal persons or two NULLs
    // give 0, while a person against NULL gives 1 and is reported. A reference with no debt drops
    // out of the inner join and is left to unknownDebts.
    const QString sql =
        QStringLiteral(
            "SELECT DISTINCT s.docno, s.personid, l.docno_ref, d.personid\n"
            "FROM %1 s INNER JOIN %1_sub l ON l.docno = s.docno\n"
            "  INNER JOIN (%2) d ON d.docno = l.docno_ref\n"
            "WHERE CASE WHEN d.personid = s.personid THEN 0 WHEN d.personid IS NULL AND s.personid IS NULL THEN 0 "
            "ELSE 1 END = 1\n"
            "ORDER BY s.docno, l.docno_ref, d.personid")
            .arg(h, debtsSql());
    QVector<SettlementLineFault> out;
    QSqlQuery q = m_conn.Query(sql);
    while (q.next())
        out << SettlementLineFault{textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)),
                                   textFromDb(q.value(3))};
    return out;
}

QVector<SettlementLineFault> SettlementCheck::unknownDebts() {
    const QString h = header(m_side);
    // Lines without a reference are excluded first, since NULL equals no docno and NOT EXISTS
    // would otherwise report them all.
    const QString sql = QStringLiteral(
                            "SELECT DISTINCT s.docno, s.personid, l.docno_ref\n"
                            "FROM %1 s INNER JOIN %1_sub l ON l.docno = s.docno\n"
                            "WHERE l.docno_ref IS NOT NULL AND NOT EXISTS (SELECT 1 FROM (%2) d WHERE d.docno = "
                            "l.docno_ref)\n"
                            "ORDER BY s.docno, l.docno_ref")
                            .arg(h, debtsSql());
    QVector<SettlementLineFault> out;
    QSqlQuery q = m_conn.Query(sql);
    while (q.next())
        out << SettlementLineFault{textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)), QString()};
    return out;
}
