// A receivable increase naming a creation document, with its tax row and a 3-line voucher,
// checked (its reference, whether its tax invoice is held elsewhere, its number) and
// saved, shown again and deleted (asked first whether a bill or settlement names it)
// through the debt documents' store, on a company of 1,000 and of 100,000 referable
// creation documents and settlement lines each (small: 1,000 and 20,000), against the bare
// look-ups and statements of the same work prepared once in one transaction, and the
// larger company against the smaller.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "db/DbValue.h"
#include "documents/DocumentRules.h"
#include "documents/debts/DebtDocument.h"
#include "schema/CompanySchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace bench {

namespace {

// Serves as document number, tax number and docno_ref of the dependent rows, which lets stored()
// count them by one value. The filled documents are numbered C0, C1 and on, so they never collide
// with it.
const QString kDocno = QStringLiteral("BENCH-1");
const DebtKind kKind = DebtKind::ReceivableIncrease;
const QString kReferred = QStringLiteral("S7");  // the delivery note of creation C7

// Gives a statement the numbers from .. to - 1 as n(i): numbers(1000, 1003) seeds 1000 and
// recurses to 1002. The seed row comes without a condition, so an empty range would still yield
// `from`; callers have to pass from < to.
QString numbers(int from, int to) {
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) ")
        .arg(from)
        .arg(to - 1);
}

// Stores the rows that the document and voucher name: customer C1, book JV, branch 00 and a period
// whose dates cover the document's 15 March 2024. The customer C1 is not the creation document C1
// that fill() stores in another table.
void fillMasters(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                       "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'customer')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'journal')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00', 'head')"));
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0"));
    tx.commit();
}

// Stored creation documents, their tax rows and receipt lines [from, to).
void fill(Connection& conn, int from, int to) {
    // Ranges of successive calls have to join without overlapping, since document, tax and receipt
    // numbers are derived from i. For i = 7 the three inserts give creation C7 with delivery note
    // S7, tax row T7 and a receipt line settling C7.
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, sendno, taxno, personid, "
                                "afterdiscount, amountvat, doc_effact) ") +
                     numbers(from, to) +
                     QStringLiteral("SELECT 'AR', 'C' || CAST(i AS TEXT), ?, 'S' || CAST(i AS TEXT), 'T' || CAST(i AS "
                                    "TEXT), 'C1', 100, 7, '+' FROM n"),
                 {QDate(2024, 2, 1)});
    // These rows enlarge the table that the tax invoice look-up searches without ever answering
    // it: a T number cannot equal BENCH-1.
    conn.Execute(QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, doctype, taxno, taxdate, docno_ref, personid, "
                                "statustax, amount, vat, rowitem) ") +
                     numbers(from, to) +
                     QStringLiteral("SELECT 'AR', 'CR', 'T' || CAST(i AS TEXT), ?, 'C' || CAST(i AS TEXT), 'C1', 'S', "
                                    "100, 7, 1 FROM n"),
                 {QDate(2024, 2, 1)});
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, docno_ref, amount, payment, rowitem) ") +
                 numbers(from, to) +
                 QStringLiteral("SELECT 'R' || CAST(i / 10 AS TEXT), 'C' || CAST(i AS TEXT), 107, "
                                "107, i % 10 + 1 FROM n"));
    tx.commit();
    // PostgreSQL plans from gathered statistics, which may not yet reflect a bulk insert. Running
    // this here puts its cost into the fill time, outside the measured steps.
    if (conn.engine() == DbEngine::PostgreSQL) conn.Execute(QStringLiteral("ANALYZE tb_ar_createar, tb_vat_doctax"));
}

// S7 and T7 both belong to creation C7 of customer C1, which the first fill already stores, so the
// reference resolves at both company sizes. The amounts are applied last because they are computed
// from the terms of the document as set up to that point.
DebtDocument increase() {
    DebtDocument d = DebtDocument::blank(kKind);
    d.docno = kDocno;
    d.docdate = QDate(2024, 3, 15);
    d.sendnoRef = kReferred;
    d.taxnoRef = QStringLiteral("T7");
    d.taxno = kDocno;
    d.taxdate = d.docdate;
    d.personid = QStringLiteral("C1");
    d.description = QStringLiteral("benchmark");
    d.total = Decimal(1000);
    d.calvat = Decimal(1000);
    d.vatRate = Decimal(7);
    d.postGl = true;
    d.applyAmounts(debtAmounts(d.amountTerms()));
    return d;
}

// The voucher balances: 1070 debit against 1000 and 70 credit, the 70 being 7 percent of 1000. A
// line has one side only, the other staying 0. Changing the number of lines means changing the
// counts expected in storeSteps and BareStatements::run too.
postings::StagedVoucher voucher() {
    postings::StagedVoucher v;
    v.book = QStringLiteral("JV");
    v.branchid = QStringLiteral("00");
    const struct {
        const char* accno;
        int debit;
        int credit;
    } lines[] = {{"1130", 1070, 0}, {"4100", 0, 1000}, {"2150", 0, 70}};
    for (const auto& x : lines) {
        postings::VoucherLine l;
        l.accno = QLatin1String(x.accno);
        l.debit = Decimal(x.debit);
        l.credit = Decimal(x.credit);
        v.lines << l;
    }
    return v;
}

// The fields start at the largest double so that the first measured run replaces them. Each step
// keeps its own minimum, so the three kept times may come from different runs.
struct Steps {
    double save = std::numeric_limits<double>::max();
    double show = std::numeric_limits<double>::max();
    double remove = std::numeric_limits<double>::max();
    void keepFastest(const Steps& s) {
        save = std::min(save, s.save);
        show = std::min(show, s.show);
        remove = std::min(remove, s.remove);
    }
};

// The kind's table, module and code put into a statement: %T, %M, %K.
QString kindText(const char* sql) {
    const DebtKindRow& k = debtKind(kKind);
    return QString::fromLatin1(sql)
        .replace(QLatin1String("%T"), k.table)
        .replace(QLatin1String("%M"), k.module)
        .replace(QLatin1String("%K"), k.kindCode);
}

// Adds up the document's header, its tax row and its voucher lines: 1 + 1 + 3 = 5 after a save and
// 0 after a delete. The voucher's own row in tb_gl_trans2plm is not part of the sum.
qint64 stored(Connection& conn) {
    return toInteger(conn.Scalar(kindText("SELECT COUNT(*) FROM %T WHERE docno = ?"), {kDocno})) +
           toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE docno_ref = ?"), {kDocno})) +
           toInteger(
               conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub2plm WHERE docno_ref = ?"), {kDocno}));
}

// The store: the rules with their look-ups, the save in its transaction, the read with its
// voucher, the delete after asking whether a bill or settlement names the document.
Steps storeSteps(Connection& conn, const DebtDocument& d, const postings::StagedVoucher& v) {
    Steps s;
    Stopwatch t;
    // The rule check counts towards the save time, as the bare side's three look-ups do. A fault
    // ends the benchmark, because times for a refused document would mean nothing.
    if (const std::optional<DocumentFault> f = checkDebtDocument(conn, d, {}))
        throw BenchFailure(QStringLiteral("the document breaks a rule: ") + f->message);
    {
        Transaction tx(conn);
        DebtDocumentStore(conn).save(d, {}, QString(), v);
        tx.commit();
    }
    s.save = t.lap();
    require(stored(conn) == 5, QStringLiteral("the save did not store the header, tax row and voucher"));
    // Drops the time spent counting rows, so the next lap covers the read alone.
    t.lap();
    DebtDocumentStore store(conn);
    const std::optional<DebtDocument> shown = store.load(d.kind, d.key());
    const std::optional<postings::StagedVoucher> staged = shown ? store.stagedVoucher(*shown) : std::nullopt;
    s.show = t.lap();
    require(shown && shown->grandTotal() == d.grandTotal(), QStringLiteral("the document shows another total"));
    require(staged && staged->lines.size() == 3, QStringLiteral("the voucher did not show its lines"));
    t.lap();
    {
        // Asked before the transaction and timed with the delete. The filled receipt lines name
        // only C documents, so the answer has to be no.
        require(!rules::listedByNumber(conn, d.docno, d.row().settlementTables),
                QStringLiteral("a settlement names the document"));
        Transaction tx(conn);
        DebtDocumentStore(conn).remove(d.kind, d.key());
        tx.commit();
    }
    s.remove = t.lap();
    // Every repetition saves the same number again, so a leftover row would disturb the next save
    // and its count of 5.
    require(stored(conn) == 0, QStringLiteral("the delete left rows"));
    return s;
}

// The same work by statements prepared once: the look-ups (the referred debt of the person,
// the tax invoice held elsewhere, the number taken), the inserts, the read, the in-use
// look-up and the deletes.
class BareStatements {
public:
    // Preparing happens here, outside the timed run(). The kind's module and code are written into
    // the text, so only the document's own values remain to be bound, in the order of the
    // placeholders.
    explicit BareStatements(Connection& conn) : m_conn(conn) {
        m_reference = conn.Prepare(
            QStringLiteral("SELECT docno, taxno FROM tb_ar_createar WHERE personid = ? AND sendno = ? ORDER BY docno"));
        // The second placeholder leaves out the document's own tax row, so only another document
        // holding the number counts.
        m_taxHeld = conn.Prepare(QStringLiteral(
            "SELECT COUNT(*) FROM tb_vat_doctax WHERE statustax = 'S' AND taxno = ? AND docno_ref <> ?"));
        m_numberTaken =
            conn.Prepare(kindText("SELECT COUNT(*) FROM %T WHERE apprecord = '%M' AND doctype = '%K' AND "
                                  "docno = ?"));
        m_header = conn.Prepare(kindText(
            "INSERT INTO %T (apprecord, doctype, docno, docdate, sendno_ref, taxno_ref, taxno, taxdate, personid, "
            "description, total, calvat, vatrate, afterdiscount, basevat, amountvat, doc_effact, postgl) VALUES "
            "('%M', '%K', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '+', 1)"));
        m_tax = conn.Prepare(kindText(
            "INSERT INTO tb_vat_doctax (apprecord, doctype, taxno, taxdate, docno_ref, effact_tax, personid, amount, "
            "vat, totalamount, statustax, rowitem) VALUES ('%M', '%K', ?, ?, ?, '+', ?, ?, ?, ?, 'S', 1)"));
        m_voucher = conn.Prepare(kindText(
            "INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, docno_ref, app_rec, doctype) "
            "VALUES (?, ?, ?, ?, ?, ?, '%M', '%K')"));
        m_line = conn.Prepare(
            kindText("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, amount, docdate, drcr, rowitem, "
                     "docno_ref, app_rec, doctype) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '%M', '%K')"));
        m_readHeader =
            conn.Prepare(kindText("SELECT * FROM %T WHERE apprecord = '%M' AND doctype = '%K' AND docno = ?"));
        m_readLines =
            conn.Prepare(kindText("SELECT accno, accname, amount, drcr FROM tb_gl_transsub2plm WHERE app_rec "
                                  "= '%M' AND doctype = '%K' AND docno_ref = ? ORDER BY rowitem"));
        // Takes the document number twice, once for each half of the union. A row means that a
        // bill or receipt line names the document; no row means it is free to go.
        m_inUse =
            conn.Prepare(QStringLiteral("SELECT 1 FROM tb_ar_bill_sub WHERE docno_ref = ? UNION ALL SELECT 1 "
                                        "FROM tb_ar_receipt_sub WHERE docno_ref = ?"));
        // Kept in the reverse of the insert order: voucher lines, voucher, tax row, then the
        // document. run() executes them in this order, each with the document number as its only
        // value.
        for (const char* sql :
             {"DELETE FROM tb_gl_transsub2plm WHERE app_rec = '%M' AND doctype = '%K' AND docno_ref = ?",
              "DELETE FROM tb_gl_trans2plm WHERE app_rec = '%M' AND doctype = '%K' AND docno_ref = ?",
              "DELETE FROM tb_vat_doctax WHERE apprecord = '%M' AND doctype = '%K' AND docno_ref = ?",
              "DELETE FROM %T WHERE apprecord = '%M' AND doctype = '%K' AND docno = ?"})
            m_deletes << conn.Prepare(kindText(sql));
    }

    // Laps at the same three points as storeSteps, so that save, show and delete can be set side
    // by side. It too removes what it inserts and can be repeated.
    Steps run(const DebtDocument& d, const postings::StagedVoucher& v) {
        Steps s;
        Stopwatch t;
        auto m = [](const Decimal& x) { return QVariant::fromValue(x); };
        // Returns the first column of the first row. Without a row value(0) is an invalid
        // QVariant, which the reference and in-use checks rely on. finish() releases the result so
        // the statement can be executed again.
        auto scalar = [&](QSqlQuery& q, const QVariantList& values) {
            m_conn.ExecutePrepared(q, values);
            q.next();
            const QVariant x = q.value(0);
            q.finish();
            return x;
        };
        require(scalar(m_reference, {d.personid, d.sendnoRef}).isValid(), QStringLiteral("no referred debt"));
        require(toInteger(scalar(m_taxHeld, {d.taxno, d.docno})) == 0, QStringLiteral("the tax invoice is held"));
        require(toInteger(scalar(m_numberTaken, {d.docno})) == 0, QStringLiteral("the number is taken"));
        {
            Transaction tx(m_conn);
            m_conn.ExecutePrepared(
                m_header, {d.docno, d.docdate, d.sendnoRef, d.taxnoRef, d.taxno, d.taxdate, d.personid, d.description,
                           m(d.total), m(d.calvat), m(d.vatRate), m(d.afterDiscount), m(d.baseVat), m(d.amountVat)});
            m_conn.ExecutePrepared(
                m_tax, {d.taxno, d.taxdate, d.docno, d.personid, m(d.baseVat), m(d.amountVat), m(d.grandTotal())});
            m_conn.ExecutePrepared(m_voucher, {v.branchid, d.docdate, v.book, d.docno, d.description, d.docno});
            int row = 0;
            for (const postings::VoucherLine& l : v.lines) {
                // The side that is not zero decides amount and drcr: account 1130 stores 1070 with
                // drcr 1, account 4100 stores 1000 with drcr 2. Row items count up from 1, the
                // order in which m_readLines returns them.
                const bool debit = !l.debit.isZero();
                m_conn.ExecutePrepared(m_line, {v.branchid, v.book, d.docno, l.accno, m(debit ? l.debit : l.credit),
                                                d.docdate, debit ? 1 : 2, ++row, d.docno});
            }
            tx.commit();
        }
        s.save = t.lap();
        m_conn.ExecutePrepared(m_readHeader, {d.docno});
        require(m_readHeader.next(), QStringLiteral("the bare read found no header"));
        // Fetches each column although the values are dropped, so the read covers the whole
        // header.
        for (int c = 0; c < m_readHeader.record().count(); ++c) m_readHeader.value(c);
        m_readHeader.finish();
        m_conn.ExecutePrepared(m_readLines, {d.docno});
        int read = 0;
        while (m_readLines.next()) {
            m_readLines.value(0).toString();
            decimalFromDb(m_readLines.value(2));
            ++read;
        }
        m_readLines.finish();
        s.show = t.lap();
        require(read == 3, QStringLiteral("the bare read found %1 lines").arg(read));
        t.lap();
        require(!scalar(m_inUse, {d.docno, d.docno}).isValid(), QStringLiteral("the bare look-up found a user"));
        {
            Transaction tx(m_conn);
            for (QSqlQuery& q : m_deletes) m_conn.ExecutePrepared(q, {d.docno});
            tx.commit();
        }
        s.remove = t.lap();
        return s;
    }

private:
    Connection& m_conn;
    QSqlQuery m_reference, m_taxHeld, m_numberTaken, m_header, m_tax, m_voucher, m_line, m_readHeader, m_readLines,
        m_inUse;
    QVector<QSqlQuery> m_deletes;
};

Result run(BenchDatabase& db, Size size) {
    // Sizes have to ascend, because the second company is the first one grown within the same
    // database: a full run adds only documents 1,000 to 99,999 on the second pass.
    const int companies[2] = {1000, size == Size::Full ? 100000 : 20000};
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillMasters(conn);
    const DebtDocument d = increase();
    const postings::StagedVoucher v = voucher();
    Result r;
    r.notes << QStringLiteral(
        "a receivable increase naming a creation document, with its tax row and a 3-line voucher");
    int filled = 0;
    Steps first;
    for (const int company : companies) {
        const double fillMs = msOf([&] { fill(conn, filled, company); });
        filled = company;
        r.notes << QStringLiteral(
                       "%1 referable creation documents with their tax rows and settlement lines (filled "
                       "in %2 ms)")
                       .arg(count(company))
                       .arg(fillMs, 0, 'f', 0);
        // Built anew for each size, so its statements are prepared after the tables have grown.
        BareStatements bare(conn);
        storeSteps(conn, d, v);  // warms both up once
        bare.run(d, v);
        Steps store, engine;
        // Store and bare runs alternate, so a slow spell of the machine tends to touch both sides.
        // Each leaves the tables without the document, so all five rounds start alike.
        for (int i = 0; i < 5; ++i) {
            store.keepFastest(storeSteps(conn, d, v));
            engine.keepFastest(bare.run(d, v));
        }
        const QString at = QStringLiteral(" (%1 referable)").arg(count(company));
        const QString baseline = QStringLiteral("bare look-ups and statements prepared once");
        r.figures << Figure{QStringLiteral("save") + at, store.save, {{baseline, engine.save}}}
                  << Figure{QStringLiteral("show") + at, store.show, {{baseline, engine.show}}}
                  << Figure{QStringLiteral("delete") + at, store.remove, {{baseline, engine.remove}}};
        // The smaller company's store times become the baseline of the larger one's \"flat\"
        // figures. Times close to each other there mean that the cost does not grow with the
        // number of stored documents.
        if (company == companies[0]) {
            first = store;
        } else {
            const QString smaller = QStringLiteral("the same at %1").arg(count(companies[0]));
            r.figures << Figure{QStringLiteral("save, flat") + at, store.save, {{smaller, first.save}}}
                      << Figure{QStringLiteral("show, flat") + at, store.show, {{smaller, first.show}}}
                      << Figure{QStringLiteral("delete, flat") + at, store.remove, {{smaller, first.remove}}};
        }
    }
    return r;
}

}  // namespace

// The sizes in this text repeat those in run() and have to change with them.
Benchmark debtAdjustmentsBenchmark() {
    return {QStringLiteral("debt-adjustments"),
            QStringLiteral("a receivable increase naming a creation document, with its tax row and 3-line voucher, "
                           "checked, saved, shown and deleted through the debt documents' store on companies of 1,000 "
                           "and 100,000 (small: 20,000) referable creation documents and settlement lines, against the "
                           "bare look-ups and statements prepared once and the smaller company"),
            run};
}

}  // namespace bench
