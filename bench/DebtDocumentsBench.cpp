// A receivable creation document, or a receivable increase naming one of them, with its
// tax row and a 3-line voucher checked and saved, shown again and deleted through the
// debt documents' store, on a company of 1,000 and of 100,000 creation documents,
// opening balances and settlement lines each (small: 1,000 and 20,000), against the bare
// statements and look-ups of the same work prepared once in one transaction. An opening
// balance saved through its form at both sizes shows that save flat.
#include "bench/BareRead.h"
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "control/Inkfield.h"
#include "db/DbValue.h"
#include "debts/OpeningBalanceForm.h"
#include "documents/PostedState.h"
#include "documents/debts/DebtDocument.h"
#include "documents/debts/DebtKinds.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "schema/Series.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace bench {

namespace {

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

// Stored creation documents, opening balances and receipt lines [from, to).
void fill(Connection& conn, int from, int to) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, sendno, taxno, personid, "
                                "afterdiscount, amountvat, doc_effact) ") +
                     numbersFrom(from, to) +
                     QStringLiteral("SELECT 'AR', 'C' || CAST(i AS TEXT), ?, 'S' || CAST(i AS TEXT), 'T' || CAST(i AS "
                                    "TEXT), 'C1', 100, 7, '+' FROM n"),
                 {QDate(2024, 2, 1)});
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_beginterm (docno, docdate, sendno, taxno, personid, amount) ") +
                     numbersFrom(from, to) +
                     QStringLiteral("SELECT 'B' || CAST(i AS TEXT), ?, 'SB' || CAST(i AS TEXT), 'TB' || CAST(i AS "
                                    "TEXT), 'C1', 107 FROM n"),
                 {QDate(2023, 12, 1)});
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, docno_ref, amount, payment, rowitem) ") +
                 numbersFrom(from, to) +
                 QStringLiteral("SELECT 'R' || CAST(i / 10 AS TEXT), 'C' || CAST(i AS TEXT), 107, "
                                "107, i % 10 + 1 FROM n"));
    tx.commit();
    // Settled as a company in use keeps them (rule 9): unsettled, the fill's 99,000 rows of each
    // table left the autovacuum to run beside the timed steps at 100,000.
    settleTables(conn, {"tb_ar_createar", "tb_ar_beginterm", "tb_ar_receipt_sub"});
}

// What a benchmark of the family saves: its kind, table and kind code.
struct Case {
    DebtKind kind;
    QString table;
    QString doctype;
    bool adjustment;
};

const Case kCreation{DebtKind::ReceivableCreation, QStringLiteral("tb_ar_createar"), QStringLiteral("CR"), false};
const Case kIncrease{DebtKind::ReceivableIncrease, QStringLiteral("tb_ar_adjustar"), QStringLiteral("DI"), true};

// The company's document (1 the smaller, 2 the larger): each company's under a number of its
// own, so that neither reads the dead rows the other's saves and deletes left behind
// (PostgreSQL keeps them while any other transaction on the server is older).
DebtDocument document(const Case& c, int stage) {
    const QString docno = QStringLiteral("BENCH-%1").arg(stage);
    DebtDocument d = DebtDocument::blank(c.kind);
    d.docno = docno;
    d.docdate = QDate(2024, 3, 15);
    if (c.adjustment) {
        d.sendnoRef = QStringLiteral("S5");  // a stored creation of the customer
        d.taxnoRef = QStringLiteral("T5");
    } else {
        d.sendno = docno;
    }
    d.taxno = docno;
    d.taxdate = d.docdate;
    d.personid = QStringLiteral("C1");
    d.description = QStringLiteral("benchmark");
    d.total = Decimal(1000);
    d.calvat = Decimal(1000);
    d.vatRate = Decimal(7);
    d.ledger.post = true;
    d.applyAmounts(debtAmounts(d.amountTerms()));
    return d;
}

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

using Steps = StoreSteps;

// The rows a document left, each table read by its key: a count by the number alone reads every
// header on PostgreSQL (the key leads with apprecord), 24 ms at 100,000 documents between the
// store's timed steps and none between the bare side's, which made the store's save and delete
// grow with the company while the bare side's did not.
qint64 stored(Connection& conn, const Case& c, const QString& docno) {
    const QString kind = c.adjustment ? QStringLiteral(" AND doctype = '%1'").arg(c.doctype) : QString();
    return toInteger(conn.Scalar(
               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE apprecord = 'AR'%2 AND docno = ?").arg(c.table, kind),
               {docno})) +
           toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE docno_ref = ?"), {docno})) +
           toInteger(
               conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub2plm WHERE docno_ref = ?"), {docno}));
}

// The store: the rules, the save in its transaction, the read with its voucher, the delete.
Steps storeSteps(Connection& conn, const Case& c, const DebtDocument& d, const postings::StagedVoucher& v) {
    Steps s;
    Stopwatch t;
    require(!checkDebtDocument(conn, d, {}), QStringLiteral("the document breaks a rule"));
    {
        Transaction tx(conn);
        DebtDocument typed = d;
        typed.ledger.setStored(v);
        typed.ledger.edited = true;
        DebtDocumentStore(conn).save(typed, {}, QString());
        tx.commit();
    }
    s.save = t.lap();
    require(stored(conn, c, d.docno) == 5, QStringLiteral("the save did not store the header, tax row and voucher"));
    t.lap();
    DebtDocumentStore store(conn);
    const std::optional<DebtDocument> shown = store.load(d.kind, d.key());
    const std::optional<postings::StagedVoucher> staged = shown ? store.stagedVoucher(*shown) : std::nullopt;
    s.show = t.lap();
    require(shown && shown->grandTotal() == d.grandTotal(), QStringLiteral("the document shows another total"));
    require(staged && staged->lines.size() == 3, QStringLiteral("the voucher did not show its lines"));
    t.lap();
    {
        Transaction tx(conn);
        DebtDocumentStore(conn).remove(d.kind, d.key(), shown->version);
        tx.commit();
    }
    s.remove = t.lap();
    require(stored(conn, c, d.docno) == 0, QStringLiteral("the delete left rows"));
    return s;
}

// Whether a bill or settlement line names the document's debt, by its identity.
rules::LookUps::Part usedPart(const DebtDocument& d) {
    const DebtKindRow& k = d.row();
    return rules::listedDebtPart(k.isCreation() ? QStringLiteral("B") : QStringLiteral("C"), k.module,
                                 k.isCreation() ? QString() : k.kindCode, d.docno, d.personid, k.settlementTables);
}

// The checks a save of the new document must send, once: in use, the period and its lock,
// the customer on file, the debt an adjustment names, the tax invoice held, whether the
// series numbers, the number held, the voucher's book and branch on file, its number used
// by another source, and rows stored under its source. `found`: which of them a sound
// document finds (a count above 0).
QVector<rules::LookUps::Part> saveChecks(const DebtDocument& d, const postings::StagedVoucher& v,
                                         QVector<bool>& found) {
    const DebtKindRow& k = d.row();
    const postings::PostingSource own = d.postingSource();
    QVector<rules::LookUps::Part> parts{usedPart(d), rules::periodSpanPart(d.docdate),
                                        rules::lockedPeriodPart(d.docdate),
                                        rules::codeOnFilePart(k.person, d.personid)};
    found = {false, true, false, true};
    if (k.reference) {
        parts << rules::LookUps::Part{
            QStringLiteral("(SELECT (SELECT COUNT(*) FROM tb_ar_createar WHERE sendno = ? AND personid = ?) + (SELECT "
                           "COUNT(*) FROM tb_ar_beginterm WHERE sendno = ? AND personid = ?))"),
            {d.sendnoRef, d.personid, d.sendnoRef, d.personid}};
        found << true;
    }
    parts << rules::taxInvoicesHeldPart({d.taxno, d.personid}, k.statusTax(), {QString(), k.module});
    found << false;
    if (k.series) {
        parts << rules::seriesAutomaticPart(seriesId(*k.series));
        found << false;  // the company types its numbers
    }
    parts << rules::LookUps::Part{QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE apprecord = ? AND docno = ?)")
                                      .arg(k.table),
                                  {k.module, d.docno}}
          << rules::codeOnFilePart(CodeKind::Book, v.book) << rules::codeOnFilePart(CodeKind::Branch, v.branchid)
          << rules::voucherNumberUsedPart(v.book, d.docno, own, QString()) << rules::taxOrVoucherRowsPart(own);
    found << false << true << true << false << false;
    return parts;
}

// The stored row: its book and number, and its kind where the table holds several.
QString storedRow(const Case& c) {
    return QStringLiteral("d.apprecord = 'AR'%1 AND d.docno = ?")
        .arg(c.adjustment ? QStringLiteral(" AND d.doctype = '%1'").arg(c.doctype) : QString());
}

// The stored row read with whether its date lies in a locked period, whether a line names its
// debt, and the count of its voucher's posted copies (locked too): what a delete checks before
// it deletes. On PostgreSQL the row is locked by a statement of its own first
// (lockedStoredRow): a statement that waits for a locked row reads the other tables from the
// snapshot it took before waiting, so it would not see the line a settlement saved under that
// lock. SQLite's transaction holds every other writer off, so one statement does it there.
BareLookUp lockedStored(Connection& conn, const Case& c, const DebtDocument& d) {
    const rules::LookUps::Part used = usedPart(d);
    QVariantList values = used.params;
    values << d.docno;
    const QString sql = readWithSourceVoucherPosted(
        conn,
        QStringLiteral("SELECT d.docdate, %1 AS inlockedperiod, %2 AS used FROM %3 d WHERE %4")
            .arg(rules::lockedPeriodCount(QStringLiteral("d.docdate")), used.sql, c.table, storedRow(c)),
        values, d.postingSource());
    return BareLookUp(conn, sql, values);
}

std::optional<BareLookUp> lockedStoredRow(Connection& conn, const Case& c, const DebtDocument& d) {
    if (conn.engine() == DbEngine::SQLite) return std::nullopt;
    return std::make_optional<BareLookUp>(conn,
                                          QStringLiteral("SELECT d.docno FROM %1 d WHERE %2%3")
                                              .arg(c.table, storedRow(c), conn.dialect().lockRowsClause()),
                                          QVariantList{d.docno});
}

// The same work by statements prepared once: the number, tax-invoice, reference and
// in-use look-ups, then insert, read, delete; checked, the checks a save and a delete
// cannot do without each sent once in their transaction instead of those look-ups.
class BareStatements {
public:
    BareStatements(Connection& conn, const Case& c, const DebtDocument& d, const postings::StagedVoucher& v)
        : m_conn(conn),
          m_case(c),
          m_claim(conn, rules::taxInvoiceClaims({{d.taxno, d.personid}}, d.row().statusTax())
                            << rules::voucherNumberClaim(d.docno)),
          m_checks(conn, saveChecks(d, v, m_found)),
          m_lockedStored(lockedStored(conn, c, d)),
          m_lockedStoredRow(lockedStoredRow(conn, c, d)),
          m_numberHeld(conn.database()),
          m_taxHeld(conn.database()),
          m_reference(conn.database()),
          m_used(conn.database()),
          m_header(conn.database()),
          m_tax(conn.database()),
          m_voucher(conn,
                    QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                                   "docno_ref, app_rec, doctype) VALUES (?, ?, ?, ?, ?, ?, 'AR', '%1')")
                        .arg(c.doctype),
                    QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, amount, docdate, "
                                   "drcr, rowitem, docno_ref, app_rec, doctype) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "'AR', '%1')")
                        .arg(c.doctype)),
          m_deletes(conn, deletes(c)),
          m_checkedDeletes(conn, journalCopyDeletes(QStringLiteral("AR"), c.doctype) + deletes(c)) {
        const QString own = ownKind(c);
        prepare(m_numberHeld,
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE apprecord = 'AR'%2 AND docno = ?").arg(c.table, own));
        prepare(m_taxHeld,
                QStringLiteral("SELECT taxno, personid FROM tb_vat_doctax WHERE taxno = ? AND statustax = 'S' AND NOT "
                               "(docno_ref = ?)"));
        prepare(m_reference,
                QStringLiteral("SELECT sendno, taxno, personid, afterdiscount + amountvat, 0 AS o, docno FROM "
                               "tb_ar_createar WHERE sendno = ? AND personid = ? UNION ALL SELECT sendno, taxno, "
                               "personid, amount, 1, docno FROM tb_ar_beginterm WHERE sendno = ? AND personid = ? "
                               "ORDER BY 5, 6"));
        prepare(m_used, QStringLiteral("SELECT COUNT(*) FROM tb_ar_receipt_sub WHERE docno_ref = ?"));
        const QString columns =
            c.adjustment ? QStringLiteral("doctype, sendno_ref, taxno_ref") : QStringLiteral("sendno");
        const QString values = c.adjustment ? QStringLiteral("'%1', ?, ?").arg(c.doctype) : QStringLiteral("?");
        prepare(m_header, QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, %2, taxno, taxdate, personid, "
                                         "description, total, calvat, vatrate, afterdiscount, basevat, amountvat, "
                                         "doc_effact, postgl) VALUES ('AR', ?, ?, %3, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                         "'+', 1)")
                              .arg(c.table, columns, values));
        prepare(m_tax, QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, doctype, taxno, taxdate, docno_ref, "
                                      "effact_tax, personid, amount, vat, totalamount, statustax, rowitem) VALUES "
                                      "('AR', '%1', ?, ?, ?, '+', ?, ?, ?, ?, 'S', 1)")
                           .arg(c.doctype));
        // The reads a show sends: the header's every column by its key, then the voucher's
        // header joined to its lines, each value bound.
        using K = BareRead::Kind;
        const QStringList headerColumns = schema::Registry::instance().table(c.table)->columnNames();
        m_readHeader.prepare(conn,
                             QStringLiteral("SELECT %1 FROM %2 WHERE apprecord = ?%3 AND docno = ?")
                                 .arg(headerColumns.join(QStringLiteral(", ")), c.table,
                                      c.adjustment ? QStringLiteral(" AND doctype = ?") : QString()),
                             BareRead::kindsOf(c.table, headerColumns));
        m_readLines.prepare(
            conn,
            QStringLiteral("SELECT h.bookid, h.branchid, h.docdate, h.docno, h.description, h.app_rec, h.doctype, "
                           "l.accno, l.accname, l.amount, l.drcr, CASE WHEN l.bookid IS NULL THEN 0 ELSE 1 END "
                           "FROM tb_gl_trans2plm h LEFT JOIN tb_gl_transsub2plm l ON l.app_rec = h.app_rec AND "
                           "l.doctype = h.doctype AND l.docno_ref = h.docno_ref AND l.bookid = h.bookid WHERE "
                           "h.app_rec = ? AND h.doctype = ? AND h.docno_ref = ? ORDER BY h.bookid%1, l.rowitem")
                .arg(conn.dialect().indexOrderTiebreak(QStringLiteral("h"))),
            {K::Text, K::Text, K::Date, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Exact, K::Whole,
             K::Whole});
    }

    Steps run(const DebtDocument& d, const postings::StagedVoucher& v, bool checked = false) {
        Steps s;
        Stopwatch t;
        if (checked) {
            Transaction tx(m_conn);
            m_claim.run();  // the tax invoice and the voucher number, as the save claims them
            require(m_checks.found() == m_found, QStringLiteral("the bare checks refuse the document"));
            write(d, v);
            tx.commit();
            s.save = t.lap();
        } else {
            s.save = uncheckedSave(d, v, t);
        }
        read(d, s, t);
        {
            Transaction tx(m_conn);
            if (checked) {
                if (m_lockedStoredRow)
                    require(m_lockedStoredRow->lock() == 1, QStringLiteral("the bare lock found no row"));
                const QVector<QVariant> stored = m_lockedStored.run();
                require(toInteger(stored[1]) == 0 && toInteger(stored[2]) == 0 && toInteger(stored[3]) == 0,
                        QStringLiteral("the bare check finds the document frozen"));
            } else {
                exec(m_used, {d.docno});
                require(m_used.next() && m_used.value(0).toLongLong() == 0,
                        QStringLiteral("the bare look-up found it used"));
            }
            (checked ? m_checkedDeletes : m_deletes).run({d.docno});
            tx.commit();
        }
        s.remove = t.lap();
        return s;
    }

private:
    double uncheckedSave(const DebtDocument& d, const postings::StagedVoucher& v, Stopwatch& t) {
        if (m_case.adjustment) {
            exec(m_reference, {d.sendnoRef, d.personid, d.sendnoRef, d.personid});
            require(m_reference.next(), QStringLiteral("the bare look-up found no debt to adjust"));
            while (m_reference.next()) {}
        }
        exec(m_taxHeld, {d.taxno, d.docno});
        require(!m_taxHeld.next(), QStringLiteral("the bare look-up found the tax invoice held"));
        {
            Transaction tx(m_conn);
            exec(m_numberHeld, {d.docno});
            require(m_numberHeld.next() && m_numberHeld.value(0).toLongLong() == 0,
                    QStringLiteral("the bare look-up found the number held"));
            write(d, v);
            tx.commit();
        }
        return t.lap();
    }

    void write(const DebtDocument& d, const postings::StagedVoucher& v) {
        auto m = [](const Decimal& x) { return QVariant::fromValue(x); };
        QVariantList header{d.docno, d.docdate};
        if (m_case.adjustment)
            header << d.sendnoRef << d.taxnoRef;
        else
            header << d.sendno;
        header << d.taxno << d.taxdate << d.personid << d.description << m(d.total) << m(d.calvat) << m(d.vatRate)
               << m(d.afterDiscount) << m(d.baseVat) << m(d.amountVat);
        exec(m_header, header);
        exec(m_tax,
             {d.taxno, d.taxdate, d.docno, d.personid, m(d.baseVat), m(d.amountVat), m(d.baseVat + d.amountVat)});
        QVector<QVariantList> lines;
        for (const postings::VoucherLine& l : v.lines) {
            const bool debit = !l.debit.isZero();
            lines << QVariantList{v.branchid,
                                  v.book,
                                  d.docno,
                                  l.accno,
                                  m(debit ? l.debit : l.credit),
                                  d.docdate,
                                  debit ? 1 : 2,
                                  int(lines.size() + 1),
                                  d.docno};
        }
        m_voucher.write({v.branchid, d.docdate, v.book, d.docno, d.description, d.docno}, lines);
    }

    void read(const DebtDocument& d, Steps& s, Stopwatch& t) {
        const QString module = QStringLiteral("AR");
        require(m_readHeader.read(m_case.adjustment ? QVariantList{module, m_case.doctype, d.docno}
                                                    : QVariantList{module, d.docno}) == 1,
                QStringLiteral("the bare read found no header"));
        const int read = m_readLines.read({module, m_case.doctype, d.docno});
        s.show = t.lap();
        require(read == 3, QStringLiteral("the bare read found %1 lines").arg(read));
        t.lap();
    }

    // The adjustment's own row is told by its kind, as its key is.
    static QString ownKind(const Case& c) {
        return c.adjustment ? QStringLiteral(" AND doctype = '%1'").arg(c.doctype) : QString();
    }
    static QStringList deletes(const Case& c) {
        return {QStringLiteral("DELETE FROM tb_gl_transsub2plm WHERE app_rec = 'AR' AND doctype = '%1' AND "
                               "docno_ref = ?")
                    .arg(c.doctype),
                QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE app_rec = 'AR' AND doctype = '%1' AND docno_ref = ?")
                    .arg(c.doctype),
                QStringLiteral("DELETE FROM tb_vat_doctax WHERE apprecord = 'AR' AND doctype = '%1' AND docno_ref = ?")
                    .arg(c.doctype),
                QStringLiteral("DELETE FROM %1 WHERE apprecord = 'AR'%2 AND docno = ?").arg(c.table, ownKind(c))};
    }
    static void prepare(QSqlQuery& q, const QString& sql) {
        require(q.prepare(sql), [&] { return q.lastError().text(); });
    }
    void exec(QSqlQuery& q, const QVariantList& values) { m_conn.ExecutePrepared(q, values); }

    Connection& m_conn;
    const Case& m_case;
    QVector<bool> m_found;  // what the save's checks find for a sound document
    BareClaim m_claim;
    BareLookUp m_checks, m_lockedStored;
    std::optional<BareLookUp> m_lockedStoredRow;
    QSqlQuery m_numberHeld, m_taxHeld, m_reference, m_used, m_header, m_tax;
    BareStagedVoucher m_voucher;
    BareRead m_readHeader, m_readLines;
    BareDeletes m_deletes, m_checkedDeletes;
};

// A new opening balance typed into its form and saved (the fastest of five, with the paints
// made in its click); each left stored under its own number.
double openingBalanceSave(Connection& conn, int company) {
    auto f = std::make_unique<OpeningBalanceForm>(Side::Sales);
    f->show();
    QApplication::processEvents();
    require(f->IsLoaded(), QStringLiteral("the opening balance form did not load"));
    f->setRights(UserRights{true, true, true, true});
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 5; ++i) {
        const QString docno = QStringLiteral("OB%1-%2").arg(company).arg(i);
        f->cmdAddNew->click();
        f->txtDocno->setText(docno);
        f->txtDocdate->setText(QStringLiteral("01/02/2567"));
        f->txtPersonid->box()->setText(QStringLiteral("C1"));
        f->txtBaseVat->setValue(Decimal(100));
        f->txtVat->setValue(Decimal(7));
        // The typed document on the screen before the click; the save timed with whatever it
        // paints in its click.
        QApplication::processEvents();
        Stopwatch t;
        f->cmdSave->click();
        best = std::min(best, t.lap());
        require(
            conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ar_beginterm WHERE docno = ?"), {docno}).toInt() == 1,
            QStringLiteral("the opening balance %1 was not saved").arg(docno));
    }
    return best;
}

Result runCase(BenchDatabase& db, Size size, const Case& c) {
    const int companies[2] = {1000, size == Size::Full ? 100000 : 20000};
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillMasters(conn);
    const postings::StagedVoucher v = voucher();
    Result r;
    r.notes << (c.adjustment ? QStringLiteral("a receivable increase naming a stored creation, with its tax row and a "
                                              "3-line voucher")
                             : QStringLiteral("a receivable creation document with its tax row and a 3-line voucher"));
    if (!c.adjustment)
        require(gobjConnection().Open(db.connectionText().toString()), [] { return gobjConnection().lastError(); });
    double openingAtFirst = 0;
    Steps storeAtFirst;
    int filled = 0;
    for (const int company : companies) {
        const DebtDocument d = document(c, company == companies[0] ? 1 : 2);
        const double fillMs = msOf([&] { fill(conn, filled, company); });
        filled = company;
        r.notes << QStringLiteral("%1 creation documents, opening balances and receipt lines each (filled in %2 ms)")
                       .arg(count(company))
                       .arg(fillMs, 0, 'f', 0);
        {
            BareStatements bare(conn, c, d, v);
            const auto [store, engine, checked] = steadyFastest<Steps>(
                5, [&] { return storeSteps(conn, c, d, v); }, [&] { return bare.run(d, v); },
                [&] { return bare.run(d, v, true); });
            const QString at = QStringLiteral(" (%1 stored)").arg(count(company));
            const QString baseline = QStringLiteral("bare look-ups and statements prepared once");
            Figure save{
                QStringLiteral("save") + at, store.save, {{baseline, engine.save}, {kWithSaveChecks, checked.save}}};
            Figure show{QStringLiteral("show") + at, store.show, {{baseline, engine.show}}};
            Figure remove{QStringLiteral("delete") + at,
                          store.remove,
                          {{baseline, engine.remove}, {kWithDeleteChecksAndCopies, checked.remove}}};
            if (company == companies[0]) {
                storeAtFirst = store;
            } else {
                const QString flat = QStringLiteral("the store at %1").arg(count(companies[0]));
                save.baselines << Baseline{flat, storeAtFirst.save, Judge::Smaller};
                show.baselines << Baseline{flat, storeAtFirst.show, Judge::Smaller};
                remove.baselines << Baseline{flat, storeAtFirst.remove, Judge::Smaller};
            }
            r.figures << save << show << remove;
        }  // the bare statements' reads end here
        if (c.adjustment) continue;
        const double opening = openingBalanceSave(conn, company);
        if (company == companies[0]) {
            openingAtFirst = opening;
            r.figures << Figure{
                QStringLiteral("opening balance saved by its form (%1 stored)").arg(count(company)), opening, {}};
        } else {
            r.figures << Figure{
                QStringLiteral("opening balance saved by its form (%1 stored)").arg(count(company)),
                opening,
                {{QStringLiteral("the same at %1").arg(count(companies[0])), openingAtFirst, Judge::Smaller}}};
        }
    }
    return r;
}

}  // namespace

Benchmark debtDocumentsBenchmark() {
    return {QStringLiteral("debt-documents"),
            QStringLiteral("a receivable creation document with its tax row and 3-line voucher saved, shown and "
                           "deleted through the debt documents' store on companies of 1,000 and 100,000 (small: "
                           "20,000) creation documents, opening balances and settlement lines, against the bare "
                           "look-ups and statements prepared once"),
            [](BenchDatabase& db, Size size) { return runCase(db, size, kCreation); }};
}

Benchmark debtAdjustmentsBenchmark() {
    return {QStringLiteral("debt-adjustments"),
            QStringLiteral("a receivable increase naming a stored creation, with its tax row and 3-line voucher, "
                           "checked (reference, in use, tax invoice, number), saved, shown and deleted through the "
                           "debt documents' store on companies of 1,000 and 100,000 (small: 20,000) referable "
                           "debts and settlement lines, against the bare look-ups and statements prepared once"),
            [](BenchDatabase& db, Size size) { return runCase(db, size, kIncrease); }};
}

}  // namespace bench
