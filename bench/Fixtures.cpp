/*
 * Writes the rows the benchmarks work on straight into the tables with SQL, opens a credit sale
 * form ready for typing, and switches the costing marks off around a piece of work. Each fill
 * commits a transaction of its own, so a fill that throws before its commit does not leave half
 * its rows as finished data. Large fills take their row numbers from a recursive clause and run as
 * single statements. The stored transfers name the books, branch and accounts that the bank
 * transfer masters write, so the masters come first, with the same count of books.
 */
#include "bench/Fixtures.h"

#include "bench/Bench.h"
#include "core/Maincode.h"
#include "db/Dialect.h"
#include "forms/RecordForm.h"
#include "schema/CostingMarks.h"
#include "trading/TradingDocumentForm.h"

#include <QApplication>
#include <QDate>
#include <QToolButton>

namespace bench {

// The first row is selected without a test, so 0 comes out even when n is 0. For n = 3 the bound
// becomes 2 and the rows are 0, 1, 2.
QString numbersBelow(qint64 n) {
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) ").arg(n - 1);
}

// `from` is emitted before any test, so an empty range still gives one row; callers need from <
// to. From 4 to 8 gives 4, 5, 6, 7.
QString numbersFrom(qint64 from, qint64 to) {
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) ")
        .arg(from)
        .arg(to - 1);
}

// The names are joined into the SQL unquoted, so they must be plain identifiers. Call it after the
// fill has committed and with no transaction open, because PostgreSQL refuses VACUUM inside one.
void settleTables(Connection& conn, std::initializer_list<const char*> tables, bool onSqlite) {
    QStringList names;
    for (const char* t : tables) names << QLatin1String(t);
    if (conn.engine() == DbEngine::PostgreSQL) {
        // The test server does not wait for commits to reach the disk, and a vacuum marks no
        // page all visible while the commit of its rows, or of any transaction numbered near
        // them (the analyze's own), has not. A server in use has them on disk by its vacuum:
        // here one commit that writes and waits takes the fill's with it, and the vacuum's
        // commits wait too.
        const QString kept = conn.Scalar(QStringLiteral("SHOW synchronous_commit")).toString();
        conn.Execute(QStringLiteral("SET synchronous_commit = on"));
        // Creating a table makes this a transaction that writes, since one without writes would
        // have nothing to flush. The drop at commit leaves the name free for the next call.
        Transaction tx(conn);
        conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE bench_flush (x INTEGER) ON COMMIT DROP"));
        tx.commit();
        conn.Execute(QStringLiteral("VACUUM ANALYZE ") + names.join(QStringLiteral(", ")));
        // SET takes no bound parameter, set_config does; its false keeps the value for the session
        // rather than for this one statement's transaction.
        conn.Scalar(QStringLiteral("SELECT set_config('synchronous_commit', ?, false)"), {kept});
    } else if (onSqlite)
        for (const QString& t : names) conn.Execute(QStringLiteral("ANALYZE ") + t);
}

void fillBankTransferMasters(Connection& conn, int books) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                       "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
    for (const char* a : {"1010", "1110", "1120", "5100"})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES (?, ?, 0)"),
                     {QLatin1String(a), QLatin1String(a)});
    // Even numbers go on 1110 and odd ones on 1120: B0 on 1110, B1 on 1120, B2 on 1110.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) ") +
                 numbersFrom(0, books) +
                 QStringLiteral("SELECT 'B' || CAST(i AS TEXT), 'SAV', 'book', CASE WHEN i % 2 = 0 THEN '1110' ELSE "
                                "'1120' END FROM n"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('BK', 'bank')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00000', 'head')"));
    // These are updates, so the pattern and its rows 2 and 3 must already be in the schema; with
    // no such rows they would change nothing and raise no error.
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'BK', branchid = '00000' "
                       "WHERE patternid = '$CQ07'"));
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET accno = '5100' WHERE patternid = '$CQ07' AND "
                       "rowitem = 2"));
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET accno = '1010' WHERE patternid = '$CQ07' AND "
                       "rowitem = 3"));
    tx.commit();
}

void fillDays(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("CREATE TABLE bench_days (n INTEGER, d %1)")
                     .arg(conn.dialect().columnType(ColumnType::DateTime)));
    int i = 0;
    // 2024 is a leap year, so n runs from 0 to 365. The loop ends at the first day of the next
    // year.
    for (QDate x(2024, 1, 1); x.year() == 2024; x = x.addDays(1), ++i)
        conn.Execute(QStringLiteral("INSERT INTO bench_days (n, d) VALUES (?, ?)"), {i, x});
    tx.commit();
}

std::unique_ptr<TradingDocumentForm> newCreditSaleForm() {
    // A global switch, set before the form is built and left off after the return.
    gbGlRealTime = false;
    auto f = std::make_unique<TradingDocumentForm>(TradingKind::CreditSale);
    f->show();
    // Lets the events queued by show() run before the loaded state is checked.
    QApplication::processEvents();
    require(f->IsLoaded(), QStringLiteral("the credit sale form did not load"));
    // The rights are given before the click, so the new document opens with them in force.
    f->setRights(UserRights{true, true, true, true});
    f->cmdAddNew->click();
    return f;
}

void fillExpenseMasters(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'supplier')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('EB', 'expenses')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('BR1', 'main')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_template (tempid, tempname, branchid, bookid, description) "
                       "VALUES ('TE', 'expense', 'BR1', 'EB', 'expense')"));
    const char* const rows[][3] = {
        {"5100", "DR", "C3"}, {"1300", "DR", "C4"}, {"2200", "CR", "C5"}, {"2010", "CR", "C7"}};
    int n = 0;
    // The counter rises before it is bound, so rowitem runs from 1 (5100) to 4 (2010); the account
    // number doubles as its name.
    for (const auto& r : rows)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_template_sub (tempid, rowitem, accno, accname, drcr, varid) "
                                    "VALUES ('TE', ?, ?, ?, ?, ?)"),
                     {++n, QLatin1String(r[0]), QLatin1String(r[0]), QLatin1String(r[1]), QLatin1String(r[2])});
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id IN ('GL004', 'GL005')"));
    tx.commit();
}

// All three inserts derive the number 'T' plus i from the same range, which ties a transfer to its
// voucher and lines. `books` must be above zero, being a divisor. With 3 books, transfer 5 goes
// out of B2 and into B0; with one book both sides are the same.
void fillBankTransfers(Connection& conn, int from, int to, int books) {
    Transaction tx(conn);
    const QString n = numbersFrom(from, to);
    conn.Execute(QStringLiteral("INSERT INTO tb_chq_transfer (docno, docdate, description, acc_id_out, acc_id_in, "
                                "amount, fee_account, fee_cash, chqno, postgl, editgl, emprec) ") +
                     n +
                     QStringLiteral("SELECT 'T' || CAST(i AS TEXT), ?, 'filled', 'B' || CAST(i % %1 AS TEXT), "
                                    "'B' || CAST((i + 1) % %1 AS TEXT), 100, 2, 1, '', 1, 0, '' FROM n")
                         .arg(books),
                 {QDate(2024, 2, 1)});
    // The voucher's total of 103 is the transfer's amount 100 plus its fees 2 and 1.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                                "totalbalance, post_yn, commitpost, docno_ref, app_rec, doctype) ") +
                     n +
                     QStringLiteral("SELECT '00000', ?, 'BK', 'T' || CAST(i AS TEXT), 'filled', 103, 0, 0, "
                                    "'T' || CAST(i AS TEXT), 'CHQ', 'BT' FROM n"),
                 {QDate(2024, 2, 1)});
    // Four numbers make one voucher: integer division by 4 gives the document, the remainder its
    // row. So 22 is row 3 of T5, with drcr 2. Rows 1 and 2 carry drcr 1, rows 3 and 4 drcr 2, each
    // for 1, so the sides balance.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, amount, docdate, "
                                "drcr, rowitem, docno_ref, app_rec, doctype) ") +
                     numbersFrom(from * 4, to * 4) +
                     QStringLiteral("SELECT '00000', 'BK', 'T' || CAST(i / 4 AS TEXT), '1110', 1, ?, "
                                    "CASE WHEN i % 4 < 2 THEN 1 ELSE 2 END, i % 4 + 1, 'T' || CAST(i / 4 AS TEXT), "
                                    "'CHQ', 'BT' FROM n"),
                 {QDate(2024, 2, 1)});
    tx.commit();
}

void withoutCostingMarks(Connection& conn, const std::function<void()>& work) {
    // Each switch commits by itself, so neither the drop nor the reinstall depends on how the work
    // handles its own transactions.
    const auto marking = [&](bool on) {
        Transaction tx(conn);
        if (on)
            schema::installCostingMarks(conn);
        else
            schema::dropCostingMarkTriggers(conn);
        tx.commit();
    };
    marking(false);
    try {
        work();
    } catch (...) {
        // The triggers go back before the exception travels on, so a failed run does not leave
        // later writes unmarked. If the reinstall throws too, its exception replaces the first.
        marking(true);
        throw;
    }
    marking(true);
    require(schema::costingMarksCurrent(conn), QStringLiteral("the costing's marks were not made again"));
}

}  // namespace bench
