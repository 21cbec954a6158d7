#include "ledger/FlaggedVouchers.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/RowInserts.h"
#include "ledger/LedgerRunRows.h"

#include <QSqlQuery>
#include <QVariantList>
#include <QVector>

namespace ledgerrows {

namespace {

// Each line's account in the chart (alias l for the line): its flag, -1 when the chart
// lacks it, NULL for a line without one; and what joins the chart when the engine looks it
// up by a join.
struct ChartLookup {
    QString join, state;
};

ChartLookup chartLookup(const Dialect& d) {
    const QString state = d.keyedValue(QStringLiteral("tb_gl_accchart"), QStringLiteral("accno"),
                                       QStringLiteral("flag"), QStringLiteral("l.accno"), QStringLiteral("-1"));
    if (!state.isEmpty()) return {QString(), state};
    return {QStringLiteral(" LEFT JOIN tb_gl_accchart c ON c.accno = l.accno"),
            QStringLiteral("CASE WHEN c.accno IS NOT NULL THEN c.flag WHEN l.accno IS NOT NULL THEN -1 END")};
}

}  // namespace

const QString kFlagged = QStringLiteral("tmp_gl_flagged");

// The vouchers of the ranges with a line on an account the chart lacks, those whose debits
// and credits differ and, when asked, those with a line on a control account, noted by book,
// number and kind in a keyed scratch table; one grouped pass over their lines, the faults of
// a voucher's lines as bits (1 missing account, 2 control account). Without a date range the
// lines are read alone, by their key: a line without a voucher is flagged with nothing to show.
int flagVouchers(Connection& conn, const VoucherRanges& r, bool control, const SqlCondition& keys) {
    const Dialect& d = conn.dialect();
    // A table left by a run that read beside the writers and failed (outside its transaction).
    if (keys.isEmpty()) conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kFlagged));
    if (keys.isEmpty())
        conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (bookid %2 NOT NULL, docno %3 NOT NULL, "
                                    "kind INTEGER NOT NULL, PRIMARY KEY (bookid, docno, kind))")
                         .arg(kFlagged, d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
    const bool dated = !kw().GetfindDate(QStringLiteral("d"), r.dateFrom, r.dateTo, {}).isEmpty();
    const QString v = dated ? QStringLiteral("h") : QStringLiteral("l");
    // With a date range the vouchers of the range are read first and their lines through
    // the key of the lines (the CROSS JOIN keeps SQLite from reading every line instead).
    SqlCondition c =
        voucherCondition(r, QStringLiteral("h.docdate"), v + QStringLiteral(".bookid"), v + QStringLiteral(".docno"),
                         {dated ? QStringLiteral(" l.bookid = h.bookid AND l.docno = h.docno ") : QString(), {}});
    if (!keys.isEmpty())
        c = andAlso(c, QStringLiteral(" (%1.bookid, %1.docno) IN (%2) ").arg(v, keys.text), keys.values);
    const QString lines =
        dated ? QStringLiteral("tb_gl_trans h CROSS JOIN tb_gl_transsub l") : QStringLiteral("tb_gl_transsub l");
    const ChartLookup chart = chartLookup(d);
    // The pass is read and only the vouchers at fault written back: PostgreSQL reads the
    // lines of an INSERT ... SELECT in one process, a SELECT's in parallel.
    QVector<QVariantList> flagged;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT bookid, docno, faults, unbalanced FROM (SELECT %1.bookid AS bookid, %1.docno AS docno, "
                       "BIT_OR(CASE %2 WHEN -1 THEN 1 WHEN 1 THEN %3 ELSE 0 END) AS faults, "
                       "CASE WHEN %4 <> 0 THEN 1 ELSE 0 END AS unbalanced FROM %5%6")
                .arg(v, chart.state, control ? QStringLiteral("2") : QStringLiteral("0"),
                     d.netSum(QStringLiteral("l.amountdr"), QStringLiteral("l.amountcr")), lines, chart.join) +
            whereOf(c) + QStringLiteral(" GROUP BY %1.bookid, %1.docno) g WHERE faults <> 0 OR unbalanced = 1").arg(v),
        c.values);
    while (nextRow(q)) {
        const int faults = q.value(2).toInt();
        const auto flag = [&](FlagKind kind) { flagged << QVariantList{q.value(0), q.value(1), int(kind)}; };
        if ((faults & 1) != 0) flag(kMissingKind);
        if (q.value(3).toInt() == 1) flag(kUnbalancedKind);
        if ((faults & 2) != 0) flag(kControlKind);
    }
    q.finish();
    insertRows(conn, QStringLiteral("INSERT INTO %1 (bookid, docno, kind) VALUES (?, ?, ?)").arg(kFlagged), flagged);
    if (keys.isEmpty()) conn.Execute(QStringLiteral("ANALYZE %1").arg(kFlagged));
    return int(flagged.size());
}

// The lines (alias l) with their voucher (alias h) of the vouchers flagged with a kind, read
// through the flagged ones: the CROSS JOIN keeps SQLite reading the few flagged vouchers
// first, however few its statistics make them.
RunRows linesOnAccounts(Connection& conn, const VoucherRanges& r, const QString& accountTest, bool distinct,
                        FlagKind flagged) {
    const SqlCondition c = voucherCondition(r, QStringLiteral("h.docdate"), QStringLiteral("h.bookid"),
                                            QStringLiteral("h.docno"), {accountTest, {}});
    return readRows(conn,
                    QStringLiteral("SELECT %1h.docdate, h.docno, h.bookid, l.accno, h.description FROM %2 f "
                                   "CROSS JOIN tb_gl_trans h CROSS JOIN tb_gl_transsub l WHERE f.kind = %3 AND "
                                   "h.bookid = f.bookid AND h.docno = f.docno AND l.bookid = h.bookid AND "
                                   "l.docno = h.docno AND ")
                            .arg(distinct ? QStringLiteral("DISTINCT ") : QString(), kFlagged)
                            .arg(int(flagged)) +
                        c.text + QStringLiteral(" ORDER BY h.docno, l.accno"),
                    c.values);
}

const QString kMissingAccount =
    QStringLiteral(" l.accno IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tb_gl_accchart c WHERE c.accno = l.accno) ");
const QString kControlAccount = QStringLiteral(" l.accno IN (SELECT accno FROM tb_gl_accchart WHERE flag = 1) ");

// The flagged unbalanced vouchers: date, number, book, description.
RunRows flaggedUnbalanced(Connection& conn) {
    return readRows(conn,
                    QStringLiteral("SELECT h.docdate, h.docno, h.bookid, h.description FROM %1 f CROSS JOIN "
                                   "tb_gl_trans h WHERE h.bookid = f.bookid AND h.docno = f.docno AND f.kind = %2 "
                                   "ORDER BY h.docdate, h.docno")
                        .arg(kFlagged)
                        .arg(int(kUnbalancedKind)),
                    {});
}

}  // namespace ledgerrows
