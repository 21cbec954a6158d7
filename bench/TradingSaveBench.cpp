// The trading documents' store saving, showing and deleting a credit document (a credit
// sale or a credit purchase) of 100 lines with its stock movement, tax row, receivable or
// payable row and staged voucher, each step against the bare engine doing the same rows'
// work in one transaction, both past PostgreSQL's first plans (on PostgreSQL the bare save
// also with each table's lines read from one JSON parameter, as the store sends them), on an
// empty company and on one of its own that already holds 100,000 documents of the kind of 10
// lines each (small: 1,000), the two in turns.
#include "bench/BareRead.h"
#include "bench/BareReports.h"
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "documents/DocumentVersion.h"
#include "documents/trading/PurchaseReferences.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/SalesReferences.h"
#include "documents/trading/TradingDocument.h"
#include "postings/PostingSource.h"
#include "postings/StagedVoucherWriter.h"
#include "rules/DocumentRules.h"
#include "schema/CompanySchema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <vector>

namespace bench {

namespace {

// Read by creditDocument, which builds this many lines, and by the requirements in storeSteps and
// bareSteps, so a change here moves the documents and their checks together. The benchmark
// descriptions at the end spell out 100 in their text and must be changed by hand.
constexpr int kLines = 100;

// What sets the kind's rows apart: its tables, module, book and codes.
struct KindText {
    // k is declared before module and debtPrefix, so it is bound before their initialisers read
    // it; moving the fields would have them read an unbound reference.
    explicit KindText(TradingKind kind)
        : k(tradingKind(kind)),
          module(k.isSale() ? postings::module::Sales : postings::module::Purchase),
          debtPrefix(debtTablePrefix(k.side)) {}
    // The text with %H header, %L lines, %K kind code, %M module, %D debt table, %P pattern,
    // %S stock sign, %T tax side put in.
    QString operator()(const char* sql) const {
        // The marks are replaced one after another as plain SQL text, not as parameters, so a text
        // put in early is scanned again for the later marks. Qt's own %1 is no mark here and
        // passes through, which lets linesRead and fillCompany call arg() on the result.
        QString s = QString::fromLatin1(sql);
        s.replace(QLatin1String("%H"), k.table);
        s.replace(QLatin1String("%L"), k.lineTable());
        s.replace(QLatin1String("%K"), k.stockType);
        s.replace(QLatin1String("%M"), module);
        s.replace(QLatin1String("%D"), k.debtTable);
        s.replace(QLatin1String("%P"), k.debtPattern);
        s.replace(QLatin1String("%S"), k.stockSign);
        s.replace(QLatin1String("%T"), k.taxSide());
        return s;
    }
    const TradingKindRow& k;
    QString module;
    QString debtPrefix;
};

// Writes the codes that creditDocument and the bare statements use, so the two must agree: person
// C01, unit U1, store S1, products P0 to P19. The person goes into the table of the kind's side.
void fillMasters(Connection& conn, TradingKind kind) {
    const KindText t(kind);
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES ('C01', 'person')").arg(personTable(t.k.side)));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')"));
    // Twenty products, to match the i % 20 that creditDocument takes for its product codes.
    for (int i = 0; i < 20; ++i)
        conn.ExecuteReused(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES (?, ?)"),
                           {QStringLiteral("P%1").arg(i), QStringLiteral("product")});
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES (?, 'book')"), {t.k.stockType});
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    // The period spans all of 2024 and is left unlocked. The documents are dated 2024-03-15, and
    // the locked-period check in BareCheckedDelete has to find nothing for that date, or its
    // delete stops with an error.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                       "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
    tx.commit();
}

// Builds the same document for a given kind and number, so the store and the bare side write equal
// amounts. With 100 lines of 100 each, afterDiscount and basevat come to 10,000 and amountvat to
// 700.
TradingDocument creditDocument(TradingKind kind, const QString& docno) {
    TradingDocument d;
    d.kind = kind;
    d.docno = docno;
    d.docdate = QDate(2024, 3, 15);
    // Number B-1 gives tax number TB-1, the one written out in the bare statements and in the
    // check for notes.
    d.taxno = QStringLiteral("T") + docno;
    d.personid = QStringLiteral("C01");
    d.description = QStringLiteral("benchmark");
    d.vatrate = Decimal(7);
    d.duedate = QDate(2024, 4, 14);
    d.emprec = QStringLiteral("E1");
    const LineDescriptor ld = TradingDocument::lineDescriptor(kind);
    for (int i = 0; i < kLines; ++i) {
        DocumentLine l = blankLine(ld);
        l.setText(salesline::ProductCode, QStringLiteral("P%1").arg(i % 20));
        l.setText(salesline::Name, QStringLiteral("product %1").arg(i));
        l.setText(salesline::VatMark, QStringLiteral("V"));
        l.setText(salesline::Store, QStringLiteral("S1"));
        l.setText(salesline::Unit, QStringLiteral("U1"));
        // The line's figures agree with one another: 2 at 50 is 100, and 7 percent of that is 7.
        // Over 100 lines the line taxes add up to the 700 that the header gets.
        l.setAmount(salesline::Quantity, Decimal(2));
        l.setAmount(salesline::Price, Decimal(50));
        l.setAmount(salesline::Amount, Decimal(100));
        l.setAmount(salesline::LineVat, Decimal(7));
        d.lines << l;
        d.afterDiscount += Decimal(100);
    }
    d.basevat = d.afterDiscount;
    // Multiplied before dividing: 10,000 * 7 / 100 = 700. The rate is written out here and in
    // vatrate above, and again as a literal 7 in the bare statements.
    d.amountvat = d.afterDiscount * Decimal(7) / Decimal(100);
    return d;
}

// A balanced voucher of two lines, the debit first, both of the document's grand total. It reads
// the totals, so it must be called once the document's amounts are set. Both kinds get the same
// two accounts.
postings::StagedVoucher voucherOf(const TradingDocument& d) {
    postings::StagedVoucher v;
    v.book = d.row().stockType;
    v.description = d.description;
    for (const bool debit : {true, false}) {
        postings::VoucherLine l;
        // The conditional below picks the field that is assigned, so the line's other side keeps
        // its initial value. BareSave::insert relies on this when it tells the side by whether
        // credit is zero.
        l.accno = debit ? QStringLiteral("1130") : QStringLiteral("4110");
        (debit ? l.debit : l.credit) = d.grandTotal();
        v.lines << l;
    }
    return v;
}

// A JSON array of objects of the keys and values given, as PostgreSQL reads it into rows.
QString jsonRows(const QStringList& keys, const QVector<QVariantList>& rows) {
    // Keys and values are paired by position, so a row needs at least as many values as there are
    // keys, in the same order. Numbers are written as quoted text too, as in "rowitem":"1", and
    // PostgreSQL turns them into the column's type when it fills the row.
    QString json = QStringLiteral("[");
    for (const QVariantList& row : rows) {
        // A size above 1 means an object already follows the opening bracket, so the comma goes
        // between objects. No rows at all give [].
        if (json.size() > 1) json += u',';
        json += u'{';
        for (int c = 0; c < keys.size(); ++c) {
            QString v = row[c].toString();
            // Backslashes are doubled before quotes are escaped. The other way round, the
            // backslash put before a quote would itself be doubled, and the quote would end the
            // string early.
            v.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
            json += (c ? QStringLiteral(",\"") : QStringLiteral("\"")) + keys[c] + QStringLiteral("\":\"") + v + u'"';
        }
        json += u'}';
    }
    return json + u']';
}

// The rows the save writes, as the engine alone inserts them in one transaction: each
// statement prepared once and kept, each table's lines in one multi-row statement, or
// (rowsInOneParam, PostgreSQL) in one statement reading them from one JSON parameter.
class BareSave {
public:
    // The number B-1, tax number TB-1 and person C01 stand in the header, stock, tax, debt and
    // voucher texts, so their parameters are just dates and amounts. The lines' statements take
    // all their values as parameters. The table names come from m_t, which is why the statements
    // are built for one kind.
    BareSave(Connection& conn, TradingKind kind, bool rowsInOneParam = false)
        : m_conn(conn),
          m_t(kind),
          m_oneParam(rowsInOneParam),
          m_header(conn.Prepare(m_t("INSERT INTO %H (docno, docdate, duedate, taxno, personid, description, "
                                    "vatrate, afterdiscount, basevat, amountvat, postgl, editgl, emprec) "
                                    "VALUES ('B-1', ?, ?, 'TB-1', 'C01', 'bare', 7, ?, ?, ?, 1, 0, 'E1')"))),
          m_lines(conn, m_t("INSERT INTO %L (docno, productid, productname, vattype, storeid, quantity, priceperunit, "
                            "discount, total, unit, vat, desc_1, desc_2, desc_3, desc_4, desc_5, rowitem) VALUES (?, "
                            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          m_stockLines(conn, m_t("INSERT INTO tb_ic_warehouse_sub (docno, productid, productname, storeid, unitid, "
                                 "amount, costperunit, totalamount, rowitem, doctype) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?)")),
          m_stock(conn.Prepare(m_t("INSERT INTO tb_ic_warehouse (docno, docdate, personid, description, effactstock, "
                                   "doctype, emprec) VALUES ('B-1', ?, 'C01', 'bare', '%S', '%K', 'E1')"))),
          m_tax(conn.Prepare(m_t("INSERT INTO tb_vat_doctax (apprecord, doctype, taxno, taxdate, docno_ref, "
                                 "effact_tax, personid, description, taxmonth, taxyear, vatrate, amount, vat, "
                                 "totalamount, statustax, emprec) VALUES ('%M', '%K', 'TB-1', ?, 'B-1', '+', 'C01', "
                                 "'bare', 3, 2024, 7, ?, ?, ?, '%T', 'E1')"))),
          m_debt(conn.Prepare(m_t("INSERT INTO %D (apprecord, docno, docdate, sendno, taxno, taxdate, personid, "
                                  "description, duedate, afterdiscount, basevat, amountvat, doc_effact, sys_vou, "
                                  "user_vou, postgl, editgl, emprec) VALUES ('%M', 'B-1', ?, 'TB-1', 'TB-1', ?, "
                                  "'C01', 'bare', ?, ?, ?, ?, '+', '%P', '', 1, 0, 'E1')"))),
          m_voucher(conn.Prepare(m_t("INSERT INTO tb_gl_trans2plm (bookid, docno, docdate, description, "
                                     "totalbalance, post_yn, commitpost, docno_ref, app_rec, doctype) VALUES ('%K', "
                                     "'B-1', ?, 'bare', ?, 0, 0, 'B-1', '%M', '%K')"))),
          m_voucherLines(conn,
                         QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, "
                                        "amount, docdate, drcr, rowitem, docno_ref, app_rec, doctype) VALUES "
                                        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
        // The two statements below use json_populate_recordset and the :: cast, which are
        // PostgreSQL's, so the flag may be set on that engine alone. Without it the two queries
        // stay unprepared and insert() does not touch them.
        if (!m_oneParam) return;
        // NULL::%L hands over the table's row type: JSON keys are matched to columns by name, and
        // a column without a key becomes null. The keys listed in insert() must therefore be
        // spelled as the columns are. The CAST gives the parameter a type for the server to
        // prepare it with.
        m_linesOneParam = conn.Prepare(
            m_t("INSERT INTO %L (docno, productid, productname, vattype, storeid, quantity, priceperunit, discount, "
                "total, unit, vat, desc_1, desc_2, desc_3, desc_4, desc_5, rowitem) SELECT docno, productid, "
                "productname, vattype, storeid, quantity, priceperunit, discount, total, unit, vat, desc_1, desc_2, "
                "desc_3, desc_4, desc_5, rowitem FROM json_populate_recordset(NULL::%L, CAST(? AS json))"));
        m_stockLinesOneParam = conn.Prepare(
            m_t("INSERT INTO tb_ic_warehouse_sub (docno, productid, productname, storeid, unitid, amount, "
                "costperunit, totalamount, rowitem, doctype) SELECT docno, productid, productname, storeid, unitid, "
                "amount, costperunit, totalamount, rowitem, doctype FROM "
                "json_populate_recordset(NULL::tb_ic_warehouse_sub, CAST(? AS json))"));
    }

    // Writes under B-1 whatever number the document carries, so the rows must be removed before
    // the next insert, in either mode. From the document it takes the dates, totals and lines;
    // person, description and rate are fixed in the statements.
    void insert(const TradingDocument& d) {
        Transaction tx(m_conn);
        const QDate date = d.docdate;
        const QString docno = QStringLiteral("B-1");
        // The order follows the question marks in the header's text: docdate, duedate,
        // afterdiscount, basevat, amountvat.
        m_conn.ExecutePrepared(m_header, {date, d.duedate, QVariant::fromValue(d.afterDiscount),
                                          QVariant::fromValue(d.basevat), QVariant::fromValue(d.amountvat)});
        // Every column of a line and of its stock line, each value as the document holds it.
        QVector<QVariantList> lines, stockLines;
        for (int i = 0; i < d.lines.size(); ++i) {
            const DocumentLine& l = d.lines[i];
            const auto m = [&](int c) { return QVariant::fromValue(l.amount(c)); };
            // The order of these values is shared with the column list of m_lines and with the
            // keys given to jsonRows below, and a column added to one must be added to all. Eleven
            // values here, five descriptions and the row number make the 17 columns.
            QVariantList line{docno,
                              l.text(salesline::ProductCode),
                              l.text(salesline::Name),
                              l.text(salesline::VatMark),
                              l.text(salesline::Store),
                              m(salesline::Quantity),
                              m(salesline::Price),
                              m(salesline::Discount),
                              m(salesline::Amount),
                              l.text(salesline::Unit),
                              m(salesline::LineVat)};
            // Counts on the five description columns following one another from Desc1; they fill
            // desc_1 to desc_5.
            for (int c = salesline::Desc1; c < salesline::Desc1 + 5; ++c) line << l.text(c);
            line << i + 1;
            lines << line;
            // The stock line takes the document's price as costperunit and its amount as
            // totalamount, for a sale as for a purchase. These ten values follow the column list
            // of m_stockLines and the second list of keys below.
            stockLines << QVariantList{docno,
                                       l.text(salesline::ProductCode),
                                       l.text(salesline::Name),
                                       l.text(salesline::Store),
                                       l.text(salesline::Unit),
                                       m(salesline::Quantity),
                                       m(salesline::Price),
                                       m(salesline::Amount),
                                       i + 1,
                                       m_t.k.stockType};
        }
        // Both ways send the very same rows, collected above, so they differ just in how the
        // values travel to the engine.
        if (m_oneParam) {
            m_conn.ExecutePrepared(
                m_linesOneParam,
                {jsonRows({QStringLiteral("docno"), QStringLiteral("productid"), QStringLiteral("productname"),
                           QStringLiteral("vattype"), QStringLiteral("storeid"), QStringLiteral("quantity"),
                           QStringLiteral("priceperunit"), QStringLiteral("discount"), QStringLiteral("total"),
                           QStringLiteral("unit"), QStringLiteral("vat"), QStringLiteral("desc_1"),
                           QStringLiteral("desc_2"), QStringLiteral("desc_3"), QStringLiteral("desc_4"),
                           QStringLiteral("desc_5"), QStringLiteral("rowitem")},
                          lines)});
            m_conn.ExecutePrepared(
                m_stockLinesOneParam,
                {jsonRows({QStringLiteral("docno"), QStringLiteral("productid"), QStringLiteral("productname"),
                           QStringLiteral("storeid"), QStringLiteral("unitid"), QStringLiteral("amount"),
                           QStringLiteral("costperunit"), QStringLiteral("totalamount"), QStringLiteral("rowitem"),
                           QStringLiteral("doctype")},
                          stockLines)});
        } else {
            m_lines.write(lines);
            m_stockLines.write(stockLines);
        }
        m_conn.ExecutePrepared(m_stock, {date});
        m_conn.ExecutePrepared(m_tax, {date, QVariant::fromValue(d.basevat), QVariant::fromValue(d.amountvat),
                                       QVariant::fromValue(d.grandTotal())});
        // The date goes in twice, as docdate and as taxdate; the tax number is the fixed TB-1.
        m_conn.ExecutePrepared(m_debt, {date, date, d.duedate, QVariant::fromValue(d.afterDiscount),
                                        QVariant::fromValue(d.basevat), QVariant::fromValue(d.amountvat)});
        m_conn.ExecutePrepared(m_voucher, {date, QVariant::fromValue(d.grandTotal())});
        // The last three columns of a voucher line, docno_ref, app_rec and doctype, are the same
        // on both lines and are appended to the nine built below, giving the twelve of the
        // statement. The deletes find the voucher by docno_ref.
        const QVariantList source{docno, m_t.module, m_t.k.stockType};
        const postings::StagedVoucher v = voucherOf(d);
        QVector<QVariantList> voucherLines;
        for (const postings::VoucherLine& l : v.lines) {
            // drcr is 1 for a debit and 2 for a credit, and amount holds whichever side is filled.
            // The row number is taken before the row is appended, so account 1130 becomes row 1
            // with drcr 1, and 4110 row 2 with drcr 2.
            const bool credit = !l.credit.isZero();
            voucherLines << QVariantList{v.branchid, m_t.k.stockType, docno,
                                         l.accno,    l.accname,       QVariant::fromValue(credit ? l.credit : l.debit),
                                         date,       credit ? 2 : 1,  int(voucherLines.size() + 1)} +
                                source;
        }
        m_voucherLines.write(voucherLines);
        tx.commit();
    }

private:
    Connection& m_conn;
    // Must stay declared ahead of the queries and BareRows below: members are initialised in order
    // of declaration, and their initialisers call m_t to make their text.
    KindText m_t;
    bool m_oneParam;
    QSqlQuery m_header;
    BareRows m_lines, m_stockLines;
    QSqlQuery m_linesOneParam, m_stockLinesOneParam;
    QSqlQuery m_stock, m_tax, m_debt, m_voucher;
    BareRows m_voucherLines;
};

// The same rows read back and deleted as bare statements, each prepared once and kept. The
// reads (BareRead) send the columns the store reads and take each value once as its kind, as
// a show must.
class BareShowDelete {
public:
    // headerRead and linesRead are static because they run in the initialiser list, before this
    // object is complete.
    BareShowDelete(Connection& conn, TradingKind kind)
        : m_conn(conn), m_header(headerRead(conn, kind)), m_lines(linesRead(conn, kind)) {
        const KindText t(kind);
        // Eight statements that take the document number as their single parameter. The header
        // goes last, after the rows that refer to it. The tax and voucher rows are found by
        // docno_ref, the others by docno.
        for (const char* sql :
             {"DELETE FROM %L WHERE docno = ?", "DELETE FROM tb_ic_warehouse_sub WHERE docno = ?",
              "DELETE FROM tb_ic_warehouse WHERE docno = ?", "DELETE FROM tb_vat_doctax WHERE docno_ref = ?",
              "DELETE FROM %D WHERE docno = ?", "DELETE FROM tb_gl_transsub2plm WHERE docno_ref = ?",
              "DELETE FROM tb_gl_trans2plm WHERE docno_ref = ?", "DELETE FROM %H WHERE docno = ?"})
            m_deletes.push_back(conn.Prepare(t(sql)));
    }

    // The number of lines read.
    int read() {
        const QVariantList key{QStringLiteral("B-1")};
        // Needs the rows of a preceding insert: exactly one header, or the run stops. This keeps a
        // read that found nothing from being counted as a quick one.
        require(m_header.read(key) == 1, QStringLiteral("the bare read found no header"));
        const int lines = m_lines.read(key);
        // The benchmark compares reads that fetch their values, so a read that counted rows
        // without taking values from them is refused.
        require(m_lines.taken() > 0, QStringLiteral("the bare reads took no values"));
        return lines;
    }

    // Removes the rows of B-1 whichever way insert() wrote them, one round trip for each of the
    // eight statements, in one transaction.
    void remove() {
        Transaction tx(m_conn);
        for (QSqlQuery& q : m_deletes) m_conn.ExecutePrepared(q, {QStringLiteral("B-1")});
        tx.commit();
    }

private:
    static BareRead headerRead(Connection& conn, TradingKind kind) {
        const KindText t(kind);
        // The version column is read along with the header's own columns. The same list makes the
        // SELECT and the kinds, so the two match position by position.
        const QStringList header = t.k.headerColumns + QStringList{kVersionColumn};
        return BareRead(
            conn, QStringLiteral("SELECT %1 FROM %2 WHERE docno = ?").arg(header.join(QLatin1Char(',')), t.k.table),
            BareRead::kindsOf(t.k.table, header));
    }
    static BareRead linesRead(Connection& conn, TradingKind kind) {
        const KindText t(kind);
        QStringList lines;
        // Columns of the descriptor with an empty name have nothing in the table to read and are
        // left out. The others get the alias t that the query gives the line table.
        for (const LineColumn& c : TradingDocument::lineDescriptor(kind).columns)
            if (!c.column.isEmpty()) lines << QStringLiteral("t.") + c.column;
        return BareRead(
            conn, t("SELECT %1 FROM %L t WHERE t.docno = ? ORDER BY t.rowitem").arg(lines.join(QStringLiteral(", "))),
            BareRead::kindsOf(t.k.lineTable(), lines));
    }

    Connection& m_conn;
    BareRead m_header, m_lines;
    std::vector<QSqlQuery> m_deletes;
};

// The same rows' delete with what the store's delete asks before it removes them, in its
// transaction: the staged voucher's rows claimed (PostgreSQL), the header read locked (on PostgreSQL
// with its receivable or payable row), the checks in one statement (the record drawn into a
// settlement, the locked period, the staged voucher posted, the notes on its tax invoice),
// then the rows removed as the program removes them (one statement on PostgreSQL).
class BareCheckedDelete {
public:
    // The claim, the locked read and the checks get their parameters here, fixed to B-1, so
    // remove() passes a key to the deletes alone.
    BareCheckedDelete(Connection& conn, TradingKind kind)
        : m_conn(conn),
          m_claim(stagedClaim(conn, kind)),
          m_locked(conn, lockedRead(conn, kind), lockedParams(conn, kind)),
          m_checks(conn, checks(kind)),
          m_deletes(conn, deletes(kind)) {}

    // The claim and the locked read come first and share the transaction with the rest. Row locks
    // last until the transaction ends, so what the checks saw of the locked rows still holds when
    // the deletes run.
    void remove() {
        Transaction tx(m_conn);
        if (m_claim) m_claim->lock();
        m_locked.run();
        const QVector<bool> found = m_checks.found();
        // One true answer is enough to refuse. The rows that BareSave writes have to pass all four
        // checks: no settlement, no locked period, no posted voucher and no note on TB-1.
        require(std::none_of(found.begin(), found.end(), [](bool f) { return f; }),
                QStringLiteral("the bare checks refused the delete"));
        m_deletes.run({QStringLiteral("B-1")});
        tx.commit();
    }

private:
    static QString lockedRead(Connection& conn, TradingKind kind) {
        const KindText t(kind);
        const QString lock = conn.dialect().lockRowsClause();
        const QString header =
            QStringLiteral("SELECT %1 FROM %2 WHERE docno = ?%3")
                .arg((t.k.headerColumns + QStringList{kVersionColumn}).join(QLatin1Char(',')), t.k.table, lock);
        // Without a lock clause the plain header read is enough, and it has one parameter.
        // lockedParams tests the same condition, so the two must change together.
        if (lock.isEmpty()) return header;
        // PostgreSQL does not allow a row lock beside an aggregate, so the lock sits inside
        // debt_row and the count outside it. The count also has a purpose of its own: a SELECT in
        // a WITH is run just as far as the main query asks for it, so without the count the debt
        // row would be neither read nor locked.
        return QStringLiteral(
                   "WITH stored_row AS (%1), debt_row AS (SELECT docno FROM %2 WHERE apprecord = ? AND docno = ?%3) "
                   "SELECT stored_row.*, (SELECT COUNT(*) FROM debt_row) AS debt_rows FROM stored_row")
            .arg(header, t.k.debtTable, lock);
    }
    static QVariantList lockedParams(Connection& conn, TradingKind kind) {
        QVariantList params{QStringLiteral("B-1")};
        // The joined query has three question marks, in the order docno, apprecord, docno; the
        // plain one has just the first.
        if (!conn.dialect().lockRowsClause().isEmpty()) params << KindText(kind).module << QStringLiteral("B-1");
        return params;
    }
    // Each part pairs a piece of SQL with its parameters, to be put together into one statement,
    // so the parameters of a part must stand in the order of its own question marks. For the
    // posted voucher that is apprecord, app_rec, doctype, docno_ref.
    static QVector<rules::LookUps::Part> checks(TradingKind kind) {
        const KindText t(kind);
        const QString docno = QStringLiteral("B-1"), person = QStringLiteral("C01");
        QVector<rules::LookUps::Part> parts{
            t.k.isSale()
                ? salesref::debtReferencedByReceivablesPart(QStringLiteral("B"), t.module, QString(), docno, person)
                : purchaseref::debtReferencedByPayablesPart(QStringLiteral("B"), t.module, QString(), docno, person),
            rules::lockedPeriodPart(QDate(2024, 3, 15)),
            {QStringLiteral("(SELECT COUNT(*) FROM tb_gl_trans j WHERE j.apprecord = ? AND COALESCE(j.postgl, 0) <> 0 "
                            "AND (j.bookid, j.docno) IN (SELECT s.bookid, s.docno FROM tb_gl_trans2plm s WHERE "
                            "s.app_rec IN (?, '') AND s.doctype IN (?, '') AND s.docno_ref = ?))"),
             {t.module, t.module, t.k.stockType, docno}}};
        QStringList notes;
        QVariantList params;
        // Gathers the tables of the adjusting kinds on the same side, a sale's notes for a sale
        // and a purchase's for a purchase. A purchase is matched by person as well as by tax
        // number, so the parameters grow with the text: two such tables would give TB-1, C01,
        // TB-1, C01. At least one such kind must exist, or the joined text would be empty.
        for (const TradingKindRow& n : tradingKinds()) {
            if (n.terms != TradingTerms::Adjustment || n.side != t.k.side) continue;
            notes << QStringLiteral("SELECT docno FROM %1 WHERE taxno_ref = ?%2")
                         .arg(n.table, t.k.isSale() ? QString() : QStringLiteral(" AND personid = ?"));
            params << QStringLiteral("TB-1");
            if (!t.k.isSale()) params << person;
        }
        parts << rules::LookUps::Part{
            QStringLiteral("(SELECT COUNT(*) FROM (%1) n)").arg(notes.join(QStringLiteral(" UNION "))), params};
        return parts;
    }
    // The same eight statements, in the same order, as in BareShowDelete, so that both deletes
    // remove the same rows; a table added to the save has to be added to both lists.
    static QStringList deletes(TradingKind kind) {
        const KindText t(kind);
        QStringList all;
        for (const char* sql :
             {"DELETE FROM %L WHERE docno = ?", "DELETE FROM tb_ic_warehouse_sub WHERE docno = ?",
              "DELETE FROM tb_ic_warehouse WHERE docno = ?", "DELETE FROM tb_vat_doctax WHERE docno_ref = ?",
              "DELETE FROM %D WHERE docno = ?", "DELETE FROM tb_gl_transsub2plm WHERE docno_ref = ?",
              "DELETE FROM tb_gl_trans2plm WHERE docno_ref = ?", "DELETE FROM %H WHERE docno = ?"})
            all << t(sql);
        return all;
    }

    // The staged voucher's rows claimed, where the engine claims rows (none elsewhere).
    static std::optional<BareLookUp> stagedClaim(Connection& conn, TradingKind kind) {
        // An empty result makes remove() skip the claim. Elsewhere the query also takes rows whose
        // app_rec is empty, as the posted-voucher check does.
        if (!conn.dialect().claimsRows()) return std::nullopt;
        const KindText t(kind);
        return std::make_optional<BareLookUp>(
            conn,
            QStringLiteral("SELECT 1 FROM tb_gl_trans2plm WHERE app_rec IN (?, '') AND docno_ref = ?") +
                conn.dialect().lockRowsClause(),
            QVariantList{t.module, QStringLiteral("B-1")});
    }

    Connection& m_conn;
    std::optional<BareLookUp> m_claim;
    BareLookUp m_locked, m_checks;
    BareDeletes m_deletes;
};

// Stored documents of the kind of 10 lines each, with their stock lines and tax rows, as a
// company that has traded for years holds them.
void fillCompany(Connection& conn, TradingKind kind, int documents) {
    // Documents are numbered H1, H2 and so on, with tax numbers TH1, TH2, apart from the B-, E-
    // and F- numbers of the timed runs. For 1,000 documents this makes 1,000 headers, 10,000
    // lines, 10,000 stock lines and 1,000 tax rows; debt, stock header and voucher tables get
    // nothing.
    const KindText t(kind);
    Transaction tx(conn);
    // The recursion counts from 1 to the number of documents inside the engine, so the rows are
    // made there without one statement for each document.
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(documents);
    // The second sequence, 1 to 10, is crossed with the first, so each document number meets each
    // rowitem once.
    const QString ten = QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
                            "r(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM r WHERE j < 10) ")
                            .arg(documents);
    const QString no = QStringLiteral("'H' || CAST(n.i AS VARCHAR(12))");
    conn.Execute(
        t("INSERT INTO %H (docno, docdate, taxno, personid, description, postgl) ") + numbers +
        QStringLiteral("SELECT %1, '2023-06-01', 'TH' || CAST(n.i AS VARCHAR(12)), 'C01', 'old', 1 FROM n").arg(no));
    conn.Execute(t("INSERT INTO %L (docno, productid, productname, quantity, total, rowitem) ") + ten +
                 QStringLiteral("SELECT %1, 'P1', 'old', 1, 10, r.j FROM n CROSS JOIN r").arg(no));
    // The SELECT's text goes through t() first, which leaves %1 in place, and arg() then puts in
    // the expression for the number.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, productid, productname, storeid, unitid, "
                                "amount, costperunit, totalamount, rowitem, doctype) ") +
                 ten + t("SELECT %1, 'P1', 'old', 'S1', 'U1', 1, 10, 10, r.j, '%K' FROM n CROSS JOIN r").arg(no));
    conn.Execute(QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, doctype, taxno, taxdate, docno_ref, personid, "
                                "statustax, amount, vat) ") +
                 numbers +
                 t("SELECT '%M', '%K', 'TH' || CAST(n.i AS VARCHAR(12)), '2023-06-01', %1, 'C01', '%T', "
                   "100, 7 FROM n")
                     .arg(no));
    tx.commit();
    // Run after the commit, so that PostgreSQL has fresh statistics on the filled tables before
    // statements are planned on them, rather than waiting for its background analysis to come
    // round.
    if (conn.engine() == DbEngine::PostgreSQL) conn.Execute(t("ANALYZE %H, %L, tb_ic_warehouse_sub, tb_vat_doctax"));
}

// A store's steps, and on the bare side also the save with each table's rows read from one
// parameter (PostgreSQL).
struct SaveSteps : StoreSteps {
    // Stays 0 on the store's side and on engines without the JSON variant; run() reads it just for
    // PostgreSQL.
    double oneParamSave = 0;
    double checkedRemove = 0;  // the bare delete with the claim, locked read and checks
};

// The store's three steps on one new document of the number.
SaveSteps storeSteps(Connection& conn, TradingKind kind, const QString& number) {
    // The number must not be in use yet, as the checks between the steps count rows by it. Those
    // checks stand outside the timed parts, while each step's own transaction and commit are timed
    // with it.
    SaveSteps s;
    s.save = msOf([&] {
        TradingDocument d = creditDocument(kind, number);
        d.ledger.setStored(voucherOf(d));
        d.ledger.edited = true;
        Transaction tx(conn);
        TradingDocumentStore(conn).save(d, {}, {});
        tx.commit();
    });
    // One stock line is expected for each document line, so 100 rows under the number show that
    // the save wrote its stock movement as well.
    require(toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_warehouse_sub WHERE docno = ?"),
                                  {number})) == kLines,
            QStringLiteral("the save did not store the stock movement"));
    // Declared outside the timed step because the delete below needs the version that this load
    // read.
    std::optional<TradingDocument> shown;
    s.show = msOf([&] { shown = TradingDocumentStore(conn).load(kind, number); });
    require(shown && shown->lines.size() == kLines, QStringLiteral("the document did not show its lines"));
    s.remove = msOf([&] {
        Transaction tx(conn);
        TradingDocumentStore(conn).remove(kind, {number}, shown->version);
        tx.commit();
    });
    // The tax row stands for the rest here: if it is still there after the delete, the run stops
    // instead of reporting the time of a partial delete.
    require(
        toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE docno_ref = ?"), {number})) == 0,
        QStringLiteral("the delete left the tax row"));
    return s;
}

// The same three steps as bare statements on the same document's rows; then the save with
// each table's rows in one parameter, where there is one.
SaveSteps bareSteps(BareSave& bare, BareSave* oneParam, BareShowDelete& rows, BareCheckedDelete& checked,
                    const TradingDocument& sample) {
    // All inserts write B-1, so each is followed by a delete: insert, read, remove; insert,
    // checked remove; and with the JSON variant insert, remove.
    SaveSteps s;
    s.save = msOf([&] { bare.insert(sample); });
    int lines = 0;
    s.show = msOf([&] { lines = rows.read(); });
    require(lines == kLines, QStringLiteral("the bare reads found %1 lines").arg(lines));
    s.remove = msOf([&] { rows.remove(); });
    // Untimed: it puts back the rows that the plain delete just removed, so the checked delete has
    // the same ones to work on.
    bare.insert(sample);
    s.checkedRemove = msOf([&] { checked.remove(); });
    if (oneParam) {
        s.oneParamSave = msOf([&] { oneParam->insert(sample); });
        // Untimed, it clears the rows for the next call.
        rows.remove();
    }
    return s;
}

// A company of its own: its bare statements prepared on it, its documents numbered apart.
struct Company {
    // Prepares its statements as it is built, so the connection must already have its schema, and
    // must outlive the company, which keeps a reference to it.
    Company(Connection& c, TradingKind kind, const QString& prefix)
        : conn(c), prefix(prefix), bare(c, kind), rows(c, kind), checked(c, kind) {
        if (c.engine() == DbEngine::PostgreSQL) oneParam.emplace(c, kind, true);
    }
    Connection& conn;
    QString prefix;
    BareSave bare;
    std::optional<BareSave> oneParam;
    BareShowDelete rows;
    BareCheckedDelete checked;
    // Counted up before use and not reset between calls of runs, so the store gets E-1, E-2 and
    // on, without a number coming twice in one company.
    int documentNo = 0;
};

Result run(TradingKind kind, BenchDatabase& db, Size size) {
    // The size changes just how many documents the filled company holds; the timed document and
    // the number of runs stay as they are.
    const int documents = size == Size::Full ? 100000 : 1000;
    // The empty company and the filled one, each of its own, timed in turns.
    BenchDatabase filledDb(db.engine());
    // Both databases get the same schema and masters, so the stored documents are what sets them
    // apart.
    for (Connection* c : {&db.conn, &filledDb.conn}) {
        schema::createSchema(*c);
        fillMasters(*c, kind);
    }
    const double fill = msOf([&] { fillCompany(filledDb.conn, kind, documents); });
    // Made once and shared by all the bare runs in both companies. Its tax number becomes TB-1,
    // the same as in the bare statements.
    const TradingDocument sample = creditDocument(kind, QStringLiteral("B-1"));
    const bool pg = db.isPg();
    // Built after the schema, the fill and the ANALYZE, since the constructors prepare statements
    // on these tables.
    Company companies[2] = {{db.conn, kind, QStringLiteral("E-")}, {filledDb.conn, kind, QStringLiteral("F-")}};
    // The bare statements are the engine's alone, without the program's triggers (the costing's
    // marks on the stock movement): they run with the marks held off, after one run untimed, and
    // the store runs again untimed once the marks are back (a statement meets the triggers gone or
    // back by preparing itself again).
    auto runs = [&](Company& c, int n, QVector<SaveSteps>* store, QVector<SaveSteps>* bare) {
        const auto stored = [&] { return storeSteps(c.conn, kind, c.prefix + QString::number(++c.documentNo)); };
        const auto bared = [&] {
            return bareSteps(c.bare, c.oneParam ? &*c.oneParam : nullptr, c.rows, c.checked, sample);
        };
        // A null vector means that the runs are made but their times dropped, which is how the
        // warm-up calls use it.
        for (int i = 0; i < n; ++i) {
            const SaveSteps s = stored();
            if (store) *store << s;
        }
        withoutCostingMarks(c.conn, [&] {
            bared();
            for (int i = 0; i < n; ++i) {
                const SaveSteps b = bared();
                if (bare) *bare << b;
            }
        });
        stored();
    };
    // Both sides past PostgreSQL's first plans of their kept statements, then in turns of
    // one run that warms up and kRuns timed at each size.
    constexpr int kTurns = 10, kRuns = 3;
    // PostgreSQL plans a prepared statement anew for its first five executions and may then settle
    // on one general plan. Six runs and the extra one make seven on each side, so that choice
    // falls before the first timed run.
    for (Company& c : companies) runs(c, 6, nullptr, nullptr);
    QVector<SaveSteps> store[2], bare[2];
    // Ten turns of three give 30 timed runs for each side and size. With the untimed ones, a
    // company's store saves 7 documents before the turns and 2 + 4 in each turn, 67 in all, so the
    // last number is E-67 or F-67.
    for (int turn = 0; turn < kTurns; ++turn)
        for (int at = 0; at < 2; ++at) {
            runs(companies[at], 1, nullptr, nullptr);
            runs(companies[at], kRuns, &store[at], &bare[at]);
        }

    Result r;
    r.notes << QStringLiteral(
                   "a %1 of %2 lines; the filled company: %3 of them of 10 lines (%4 ms to fill), a company of "
                   "its own beside the empty one, the two in %5 turns of %6 runs after one that warms up")
                   .arg(sample.row().isSale() ? QStringLiteral("credit sale") : QStringLiteral("credit purchase"))
                   .arg(kLines)
                   .arg(count(documents))
                   .arg(QString::number(fill, 'f', 0))
                   .arg(kTurns)
                   .arg(kRuns);
    const QString sizes[2] = {QStringLiteral("empty company"), QStringLiteral("filled company")};
    // Takes the step as a pointer to a member, so one function serves save, show and delete. The
    // bare times are read with the store's index, which works because runs() adds the same number
    // of entries to both.
    const auto times = [&](double SaveSteps::*step) {
        TurnTimes t;
        for (int at = 0; at < 2; ++at)
            for (qsizetype i = 0; i < store[at].size(); ++i) {
                t.program[at] << store[at][i].*step;
                t.bare[at] << bare[at][i].*step;
            }
        return t;
    };
    TurnTimes save = times(&SaveSteps::save);
    if (pg) {
        save.otherName = QStringLiteral("the same, each table's lines in one JSON parameter");
        // The third column is filled for PostgreSQL alone; elsewhere these times are all 0 and
        // would show as a measurement.
        for (int at = 0; at < 2; ++at)
            for (const SaveSteps& b : bare[at]) save.other[at] << b.oneParamSave;
    }
    addInTurns(r, QStringLiteral("save"), sizes,
               QStringLiteral("bare INSERTs of the rows, kept prepared, lines multi-row"), save);
    addInTurns(r, QStringLiteral("show"), sizes, QStringLiteral("bare reads of the store's columns, each value taken"),
               times(&SaveSteps::show));
    TurnTimes remove = times(&SaveSteps::remove);
    remove.otherName = QStringLiteral(
        "the same with the claim, the locked read and the checks a delete asks, the rows removed as the store "
        "removes them");
    // Unlike the save's third column, this one is filled on every engine, since bareSteps always
    // times the checked delete.
    for (int at = 0; at < 2; ++at)
        for (const SaveSteps& b : bare[at]) remove.other[at] << b.checkedRemove;
    addInTurns(r, QStringLiteral("delete"), sizes, QStringLiteral("bare DELETEs of the rows, kept prepared"), remove);
    return r;
}

}  // namespace

// Just names the benchmark and its work. When called, run() uses the database it is given as the
// empty company, makes the schema in it, and opens a second one of the same engine for the filled
// company.
Benchmark salesSaveBenchmark() {
    return {QStringLiteral("sales-save"),
            QStringLiteral("the sales store saving, showing and deleting a credit sale of 100 lines with its stock, "
                           "tax, receivable and staged voucher, against bare SQL, on an empty company and on one of "
                           "100,000 sales (small: 1,000) in turns"),
            [](BenchDatabase& db, Size size) { return run(TradingKind::CreditSale, db, size); }};
}

// Differs from the sales benchmark in the kind it passes, which decides the tables, person, signs
// and checks that run() works with, and in its name and description.
Benchmark purchaseSaveBenchmark() {
    return {QStringLiteral("purchase-save"),
            QStringLiteral("the same store saving, showing and deleting a credit purchase of 100 lines with its "
                           "stock, tax, payable and staged voucher, against bare SQL, on an empty company and on one "
                           "of 100,000 purchases (small: 1,000) in turns"),
            [](BenchDatabase& db, Size size) { return run(TradingKind::CreditPurchase, db, size); }};
}

}  // namespace bench
