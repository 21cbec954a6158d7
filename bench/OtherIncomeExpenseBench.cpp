// An other expense with its tax row and a voucher of four lines checked and saved, shown
// again and deleted through its store, on a company of 1,000 documents of each kind and
// 10,000 tax rows and on one of 100,000 and 1,000,000 (small: 100 / 1,000 and 1,000 /
// 20,000), each against the bare statements of the same rows prepared once; and one
// keystroke in the amount (the recompute and the template's proposal) against reading the
// template's rows bare.
#include "bench/BareRead.h"
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "documents/PostedState.h"
#include "documents/otherincome/OtherIncomeExpense.h"
#include "documents/otherincome/OtherIncomeExpenseKinds.h"
#include "schema/CompanySchema.h"
#include "schema/Series.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace bench {

namespace {

// Doubles as the voucher's number and the docno_ref of the rows saved with it. The filled rows
// carry F, R and P numbers, so a count or a delete by this number touches only the benchmark's own
// rows.
const QString kDocno = QStringLiteral("BENCH-1");

// A single period covers the whole of 2024 with its lock at 0. Both the filled rows' date, 1
// February, and the expense's, 15 March, lie in it, so the period checks of a save pass.
void fillMasters(Connection& conn) {
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                       "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
    fillExpenseMasters(conn);
}

// Documents [from, to) of each kind and ten tax rows for each of them.
void fill(Connection& conn, int from, int to) {
    // The range is half open, so calls can follow one another: 0 to 1,000 and then 1,000 to
    // 100,000 give every document number once. The commit comes before the ANALYZE statements,
    // which then see the finished load.
    Transaction tx(conn);
    for (const char* table : {"tb_gl_income", "tb_gl_expense"})
        conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, taxno, personid, total, calvat, "
                                    "vatrate, afterdiscount, basevat, amountvat, postgl) ")
                             .arg(QLatin1String(table)) +
                         numbersFrom(from, to) +
                         QStringLiteral("SELECT 'SYS', 'F' || CAST(i AS TEXT), ?, 'T' || CAST(i AS TEXT), 'S1', 100, "
                                        "100, 7, 100, 100, 7, 0 FROM n"),
                     {QDate(2024, 2, 1)});
    // Both ends times ten keep successive ranges apart: documents 1,000 to 100,000 give tax rows
    // 10,000 to 1,000,000. The rows are marked PUR and PD, so the deletes for SYS and OE pass them
    // by.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, personid, "
                       "vattype, taxmonth, taxyear, vatrate, amount, vat, totalamount, statustax, doctype, "
                       "bookid) ") +
            numbersFrom(from * 10, to * 10) +
            QStringLiteral("SELECT 'PUR', 'R' || CAST(i AS TEXT), ?, 'P' || CAST(i AS TEXT), '+', 'S1', 0, 2, "
                           "2024, 7, 100, 7, 107, 'P', 'PD', '' FROM n"),
        {QDate(2024, 2, 1)});
    tx.commit();
    // As the server's own upkeep would after such a load: the planner knows the tables' sizes.
    for (const char* table : {"tb_gl_income", "tb_gl_expense", "tb_vat_doctax"})
        conn.Execute(QStringLiteral("ANALYZE ") + QLatin1String(table));
}

// Builds the one expense that every contender saves. The amounts and the template code must be set
// before the lines are proposed, since templateAmounts() is worked out from the draft itself.
OtherIncomeExpense expense(Connection& conn) {
    OtherIncomeExpense d;
    d.kind = OtherKind::Expense;
    d.docno = kDocno;
    d.docdate = d.taxdate = QDate(2024, 3, 15);
    d.taxno = QStringLiteral("BENCH-TAX");
    d.personid = QStringLiteral("S1");
    d.description = QStringLiteral("benchmark");
    d.amounts.total = d.amounts.calvat = Decimal(10000);
    d.amounts.withholdingPercent = Decimal(3);
    d.tempid = QStringLiteral("TE");
    d.ledger.book = QStringLiteral("EB");
    d.ledger.branch = QStringLiteral("BR1");
    d.ledger.description = d.description;
    // The proposal is dereferenced at once, so template TE has to be on file before this function
    // is called; run fills the masters first for that reason.
    d.ledger.lines = postings::proposeFromTemplate(conn, d.tempid, d.templateAmounts())->lines;
    require(d.ledger.lines.size() == 4, QStringLiteral("the template proposed %1 lines").arg(d.ledger.lines.size()));
    return d;
}

using Steps = StoreSteps;

// Counts the tax row and the voucher lines, not the two header rows: 1 + 4 = 5 after a save and 0
// after a delete.
qint64 stored(Connection& conn) {
    return toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE docno_ref = ?"), {kDocno})) +
           toInteger(
               conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub2plm WHERE docno_ref = ?"), {kDocno}));
}

// Times the program's own path. Each lap ends one step, and a lap whose result is dropped keeps
// the verification before it out of the next figure. The expense is gone again at the end, so the
// same number can be saved in the next round.
Steps storeSteps(Connection& conn, const OtherIncomeExpense& d) {
    Steps s;
    Stopwatch t;
    // The check runs after the stopwatch starts, so its cost belongs to the save figure. It yields
    // something only when a rule is broken.
    require(!checkOtherIncomeExpense(conn, d, {}), QStringLiteral("the expense breaks a rule"));
    {
        Transaction tx(conn);
        OtherIncomeExpenseStore(conn).save(d, {});
        tx.commit();
    }
    // Read after the block has closed, so the commit is part of the save time.
    s.save = t.lap();
    require(stored(conn) == 5, QStringLiteral("the save did not store the tax row and the voucher"));
    t.lap();
    const std::optional<OtherIncomeExpense> shown = OtherIncomeExpenseStore(conn).load(d.kind, d.docno);
    s.show = t.lap();
    // The optional is tested first, as the later operands and the delete below dereference it. A
    // total of 10,000 with 700 of tax must come back as 10,700; the 3 percent withheld is not
    // taken off this total.
    require(shown && shown->ledger.lines.size() == 4 && shown->stored->grandTotal == Decimal(10700),
            QStringLiteral("the expense shows otherwise"));
    t.lap();
    {
        Transaction tx(conn);
        // The delete is given the version that the load returned, so the show step has to come
        // before it.
        OtherIncomeExpenseStore(conn).remove(d.kind, d.docno, shown->version);
        tx.commit();
    }
    s.remove = t.lap();
    require(stored(conn) == 0, QStringLiteral("the delete left rows"));
    return s;
}

// The checks a save of the expense must send, once, on the kind's series row locked first and
// its tax invoice and voucher number claimed:
// the period and its lock, the supplier, template, book and branch on file, the tax invoice
// and the voucher number held elsewhere, the number held and rows stored under its source.
QVector<rules::LookUps::Part> saveChecks(const OtherIncomeExpense& d) {
    const OtherKindRow& k = d.row();
    // The module, posting kind and document number that name this expense as the source of its
    // rows. The voucher number part and the leftover rows part are both built on it.
    const postings::PostingSource own{otherIncomeModule(), k.postingKind, d.docno, QString()};
    // The order is a contract with the list of expected answers in BareStatements::run, which is
    // compared position by position. A part added, dropped or moved here needs the same change
    // there.
    return {rules::periodSpanPart(d.docdate),
            rules::lockedPeriodPart(d.docdate),
            rules::codeOnFilePart(k.person, d.personid),
            rules::codeOnFilePart(CodeKind::PostingTemplate, d.tempid),
            rules::codeOnFilePart(CodeKind::Book, d.ledger.book),
            rules::codeOnFilePart(CodeKind::Branch, d.ledger.branch),
            rules::taxInvoicesHeldPart({d.taxno, d.personid}, k.taxSide(), {QString(), otherIncomeModule()}),
            rules::voucherNumberUsedPart(d.ledger.book, d.docno, own, QString()),
            {QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE apprecord = ? AND docno = ?)").arg(k.table),
             {otherIncomeModule(), d.docno}},
            rules::taxOrVoucherRowsPart(own)};
}

// The stored row read locked, with whether its date lies in a locked period and the count
// of its voucher's posted copies (locked too): what a delete checks before it deletes.
BareLookUp lockedStored(Connection& conn, const OtherIncomeExpense& d) {
    const OtherKindRow& k = d.row();
    QVariantList values{otherIncomeModule(), d.docno};
    // The caller reads the result by position: 0 is the date, 1 the count of locked periods
    // holding that date, 2 the count of posted copies. The locking words come from the dialect, as
    // databases differ in how they spell a row lock.
    const QString sql = readWithSourceVoucherPosted(
        conn,
        QStringLiteral("SELECT d.docdate, %1 AS inlockedperiod FROM %2 d WHERE d.apprecord = ? AND d.docno = ?%3")
            .arg(rules::lockedPeriodCount(QStringLiteral("d.docdate")), k.table, conn.dialect().lockRowsClause()),
        values, {otherIncomeModule(), k.postingKind, d.docno, QString()});
    return BareLookUp(conn, sql, values);
}

// The same rows by statements prepared once: insert, read, delete; checked, also the checks
// a save and a delete cannot do without, each sent once.
class BareStatements {
public:
    // Everything is prepared here, outside the timed steps. The series lock, the claims, the
    // checks and the locked read also take their values from this expense, while the inserts bind
    // the one given to run, so both must be the same expense. The connection is kept by reference
    // and must outlive the object.
    BareStatements(Connection& conn, const OtherIncomeExpense& d)
        : m_conn(conn),
          m_series(conn,
                   QStringLiteral("SELECT running_yn FROM tb_sys_docruning WHERE id = ?%1")
                       .arg(conn.dialect().lockRowsClause()),
                   {seriesId(*d.row().series)}),
          m_claim(conn, rules::taxInvoiceClaims({{d.taxno, d.personid}}, d.row().taxSide()) +
                            QStringList{rules::voucherNumberClaim(d.docno)}),
          m_checks(conn, saveChecks(d)),
          m_lockedStored(lockedStored(conn, d)),
          m_header(conn.database()),
          m_tax(conn.database()),
          m_voucher(conn,
                    QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                                   "totalbalance, post_yn, docno_ref, app_rec, doctype) VALUES (?, ?, ?, ?, ?, ?, 0, "
                                   "?, 'SYS', 'OE')"),
                    QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, amount, "
                                   "docdate, drcr, rowitem, docno_ref, app_rec, doctype) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?, 'SYS', 'OE')")),
          m_deletes(conn, {QStringLiteral("DELETE FROM tb_gl_transsub2plm WHERE app_rec = 'SYS' AND doctype = 'OE' AND "
                                          "docno_ref = ?"),
                           QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE app_rec = 'SYS' AND doctype = 'OE' AND "
                                          "docno_ref = ?"),
                           QStringLiteral("DELETE FROM tb_vat_doctax WHERE apprecord = 'SYS' AND doctype = 'OE' AND "
                                          "docno_ref = ?"),
                           QStringLiteral("DELETE FROM tb_gl_expense WHERE apprecord = 'SYS' AND docno = ?")}),
          m_checkedDeletes(
              conn,
              journalCopyDeletes(QStringLiteral("SYS"), QStringLiteral("OE")) +
                  QStringList{QStringLiteral("DELETE FROM tb_gl_transsub2plm WHERE app_rec = 'SYS' AND doctype = "
                                             "'OE' AND docno_ref = ?"),
                              QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE app_rec = 'SYS' AND doctype = 'OE' "
                                             "AND docno_ref = ?"),
                              QStringLiteral("DELETE FROM tb_vat_doctax WHERE apprecord = 'SYS' AND doctype = 'OE' "
                                             "AND docno_ref = ?"),
                              QStringLiteral("DELETE FROM tb_gl_expense WHERE apprecord = 'SYS' AND docno = ?")}) {
        // Fourteen values are bound by position, in the order of the columns between apprecord and
        // postgl, which are fixed in the text. The list in run must follow any change of columns.
        prepare(
            m_header,
            "INSERT INTO tb_gl_expense (apprecord, docno, docdate, taxno, taxdate, personid, total, calvat, vatrate, "
            "afterdiscount, basevat, amountvat, taxtype_percent, taxtype_value, tempid, postgl) VALUES ('SYS', ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
        prepare(
            m_tax,
            "INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, personid, vatrate, amount, "
            "vat, totalamount, statustax, doctype, bookid) VALUES ('SYS', ?, ?, ?, '+', ?, ?, ?, ?, ?, 'P', 'OE', '')");
        using K = BareRead::Kind;
        // One kind for each selected column, in the same order: a date, two texts and six exact
        // numbers for the nine columns here.
        m_readHeader.prepare(
            conn,
            QStringLiteral("SELECT docdate, taxno, personid, total, calvat, vatrate, afterdiscount, "
                           "basevat, amountvat FROM tb_gl_expense WHERE apprecord = 'SYS' AND docno = ?"),
            {K::Date, K::Text, K::Text, K::Exact, K::Exact, K::Exact, K::Exact, K::Exact, K::Exact});
        // Sorted by rowitem, which run numbers from 1, so the lines come back in the order they
        // were written.
        m_readLines.prepare(conn,
                            QStringLiteral("SELECT accno, accname, amount, drcr FROM tb_gl_transsub2plm WHERE app_rec "
                                           "= 'SYS' AND doctype = 'OE' AND docno_ref = ? ORDER BY rowitem"),
                            {K::Text, K::Text, K::Exact, K::Whole});
    }

    // Does the same three steps as storeSteps. With checked set, it also takes the lock, claims
    // and checks of a save, and the locked read and extra copy deletes of a delete. The totals are
    // worked out before the stopwatch starts, so the bare figures hold no arithmetic for them.
    Steps run(const OtherIncomeExpense& d, bool checked = false) {
        const OtherTotals totals = d.totals();
        // Decimal is not a type QVariant has a constructor for, so it must be wrapped explicitly
        // before it can be bound.
        const auto m = [](const Decimal& v) { return QVariant::fromValue(v); };
        Steps s;
        Stopwatch t;
        {
            Transaction tx(m_conn);
            if (checked) {
                // Taken inside the transaction, so the lock lasts until the commit and covers the
                // claims, the checks and the inserts that follow.
                m_series.lock();  // as the program, whether or not the company has the row
                m_claim.run();    // the tax invoice and the voucher number, as the save claims them
                // The expected answers in the order of saveChecks: the period is found, no locked
                // period is, then supplier, template, book and branch are all on file. The last
                // four must find nothing: no tax invoice held, no voucher number used, no such
                // document, no rows under its source.
                static const QVector<bool> sound{true, false, true, true, true, true, false, false, false, false};
                require(m_checks.found() == sound, QStringLiteral("the bare checks refuse the expense"));
            }
            exec(m_header, {d.docno, d.docdate, d.taxno, d.taxdate, d.personid, m(d.amounts.total), m(d.amounts.calvat),
                            m(d.amounts.vatRate), m(totals.afterDiscount), m(totals.baseVat), m(totals.vat),
                            m(d.amounts.withholdingPercent), m(totals.withholding), d.tempid});
            // The last value is the gross amount: a base of 10,000 and 700 of tax are stored as
            // 10,700.
            exec(m_tax, {d.taxno, d.taxdate, d.docno, d.personid, m(d.amounts.vatRate), m(totals.baseVat),
                         m(totals.vat), m(totals.baseVat + totals.vat)});
            QVector<QVariantList> lines;
            for (const postings::VoucherLine& l : d.ledger.lines) {
                // A line has one amount and a side. With a credit of 300 it is stored as 300 with
                // drcr 2; with a zero credit its debit is stored with drcr 1. The row number is
                // taken before the line is appended, so the first line gets 1.
                const bool credit = !l.credit.isZero();
                lines << QVariantList{d.ledger.branch, d.ledger.book,  d.docno,
                                      l.accno,         l.accname,      m(credit ? l.credit : l.debit),
                                      d.docdate,       credit ? 2 : 1, int(lines.size() + 1),
                                      d.docno};
            }
            // The document number is bound twice, as the voucher's own number and as the reference
            // to its source. The deletes and the read of the lines find the rows by that
            // reference.
            m_voucher.write(
                {d.ledger.branch, d.docdate, d.ledger.book, d.docno, d.description, m(totals.grandTotal), d.docno},
                lines);
            tx.commit();
        }
        s.save = t.lap();
        require(m_readHeader.read({d.docno}) == 1, QStringLiteral("the bare read found no row"));
        // The count is kept and tested only after the lap, because the failure message below is
        // built even when the test passes and would otherwise be timed.
        const int read = m_readLines.read({d.docno});
        s.show = t.lap();
        require(read == 4, QStringLiteral("the bare read found %1 lines").arg(read));
        t.lap();
        {
            Transaction tx(m_conn);
            if (checked) {
                // The locked read comes first in the transaction, so the row cannot change between
                // the check and the deletes. A nonzero count of locked periods or posted copies
                // stops the run.
                const QVector<QVariant> stored = m_lockedStored.run();
                require(toInteger(stored[1]) == 0 && toInteger(stored[2]) == 0,
                        QStringLiteral("the bare check finds the expense frozen"));
            }
            (checked ? m_checkedDeletes : m_deletes).run({d.docno});
            tx.commit();
        }
        s.remove = t.lap();
        return s;
    }

private:
    // The error text is passed as a function, so it is read only after the prepare has failed. As
    // a plain argument it could be evaluated before the prepare and hold an older error.
    static void prepare(QSqlQuery& q, const char* sql) {
        require(q.prepare(QLatin1String(sql)), [&] { return q.lastError().text(); });
    }
    void exec(QSqlQuery& q, const QVariantList& values) { m_conn.ExecutePrepared(q, values); }

    // Members are initialised in the order declared here, whatever the order of the constructor's
    // list, so the connection stays first.
    Connection& m_conn;
    BareLookUp m_series;
    BareClaim m_claim;
    BareLookUp m_checks, m_lockedStored;
    QSqlQuery m_header, m_tax;
    BareStagedVoucher m_voucher;
    BareRead m_readHeader, m_readLines;
    // Both sets run with the document number as their one value. They remove the voucher's lines
    // before its header and the expense row last; the checked set clears the journal copies before
    // all of these.
    BareDeletes m_deletes, m_checkedDeletes;
};

// One keystroke: the amounts worked out and the template's proposal, fastest of ten.
double keystroke(Connection& conn, OtherIncomeExpense d) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 10; ++i) {
        // Every round has a new amount, 10,000 up to 10,009, as typing would give. The expense is
        // a copy, so the caller's keeps its own amount.
        d.amounts.total = d.amounts.calvat = Decimal(10000 + i);
        Stopwatch t;
        const std::optional<postings::ProposedVoucher> p =
            postings::proposeFromTemplate(conn, d.tempid, d.templateAmounts());
        // Taken before the proposal is tested, so the test is not timed. The fastest round counts,
        // which leaves out most of the disturbance from other work on the machine.
        best = std::min(best, t.lap());
        require(p && p->lines.size() == 4, QStringLiteral("the keystroke proposed no voucher"));
    }
    return best;
}

double bareTemplateRead(Connection& conn) {
    QSqlQuery q(conn.database());
    // Must be set before the query is executed. It spares the driver from keeping rows for moving
    // backwards, which this loop never does.
    q.setForwardOnly(true);
    // The outer join repeats the header on each line, so four lines give four rows. A template
    // without lines would still give one row, with nulls for the line's columns.
    require(
        q.prepare(QStringLiteral("SELECT h.bookid, h.branchid, h.description, s.accno, s.accname, s.drcr, s.varid "
                                 "FROM tb_gl_template h LEFT OUTER JOIN tb_gl_template_sub s ON h.tempid = s.tempid "
                                 "WHERE h.tempid = ? ORDER BY s.rowitem")),
        [&] { return q.lastError().text(); });
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 10; ++i) {
        Stopwatch t;
        conn.ExecutePrepared(q, {QStringLiteral("TE")});
        int rows = 0;
        while (q.next()) {
            // Each column is fetched and turned into text although nothing uses it, so the figure
            // includes the cost of getting the values out and not just of stepping through rows.
            for (int c = 0; c < 7; ++c) q.value(c).toString();
            ++rows;
        }
        best = std::min(best, t.lap());
        require(rows == 4, QStringLiteral("the bare template read found %1 rows").arg(rows));
    }
    return best;
}

// Grows one database in place: the steps are measured at the smaller size, the missing documents
// are added, and the same expense is measured again. The schema and masters come before the
// expense, which is built once from the template.
Result run(BenchDatabase& db, Size size) {
    const int companies[2] = {size == Size::Full ? 1000 : 100, size == Size::Full ? 100000 : 2000};
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillMasters(conn);
    const OtherIncomeExpense d = expense(conn);
    Result r;
    r.notes << QStringLiteral("an other expense with its tax row and a voucher of 4 lines");
    int filled = 0;
    for (const int company : companies) {
        // Only the missing rows are added. At full size the second call inserts 99,000 documents
        // of each kind, and the time in the note is for those, while the counts beside it are
        // totals.
        const double fillMs = msOf([&] { fill(conn, filled, company); });
        filled = company;
        r.notes << QStringLiteral("%1 documents of each kind and %2 tax rows (filled in %3 ms)")
                       .arg(count(company), count(qint64(company) * 10))
                       .arg(fillMs, 0, 'f', 0);
        // Built anew for each size, after the fill and its ANALYZE, so the statements are prepared
        // against tables of the size being measured.
        BareStatements bare(conn, d);
        // All three contenders use the same document number on the same tables, so each must
        // delete what it saved. A row left behind would upset the next insert or the count of five
        // in storeSteps.
        const auto [store, engine, checked] = steadyFastest<Steps>(
            3, [&] { return storeSteps(conn, d); }, [&] { return bare.run(d); }, [&] { return bare.run(d, true); });
        const QString at = QStringLiteral(" (%1 documents)").arg(count(company));
        const QString baseline = QStringLiteral("bare statements prepared once");
        // Show has a single baseline, because the checked run reads with the same two statements
        // as the plain one.
        r.figures << Figure{QStringLiteral("save") + at,
                            store.save,
                            {{baseline, engine.save}, {kWithSaveChecks, checked.save}}}
                  << Figure{QStringLiteral("show") + at, store.show, {{baseline, engine.show}}}
                  << Figure{QStringLiteral("delete") + at,
                            store.remove,
                            {{baseline, engine.remove}, {kWithDeleteChecksAndCopies, checked.remove}}};
    }
    // Measured once, after the loop, and so on the larger company. Both sides read template TE and
    // keep the fastest of ten rounds.
    r.figures << Figure{QStringLiteral("one keystroke in the amount"),
                        keystroke(conn, d),
                        {{QStringLiteral("the template's rows read bare"), bareTemplateRead(conn)}}};
    return r;
}

}  // namespace

// The sizes named in this text are written by hand and must be kept in step with the companies
// array in run.
Benchmark otherIncomeExpenseBenchmark() {
    return {QStringLiteral("other-income-expense"),
            QStringLiteral("an other expense with its tax row and a voucher of 4 lines saved, shown and deleted "
                           "through its store on companies of 1,000 and 100,000 documents of each kind with ten tax "
                           "rows each (small: 100 and 2,000), against the bare statements prepared once; one "
                           "keystroke in the amount against reading the template's rows bare"),
            run};
}

}  // namespace bench
