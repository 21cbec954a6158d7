// The postings of a trading document written and removed through the posting writers,
// one transaction per document, against the same rows by bare INSERTs and DELETEs, each
// prepared once (on PostgreSQL a document's DELETEs in one statement), without the program's
// triggers (the costing's marks); and the bare saves again with the marks against the same
// without them.
#include "bench/BareRows.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "postings/DocumentPostings.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/StockMovementWriter.h"
#include "postings/TaxRowWriter.h"
#include "schema/CompanySchema.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>
#include <optional>

namespace bench {

namespace {

using namespace postings;

// Both makeDocument and requireRows read this constant, so the expected row counts follow when it
// changes.
constexpr int kLines = 20;
// This also sizes the parts array in makeDocument, which has six initialisers. A smaller value
// does not compile, and a larger one adds lines whose amount is a default Decimal.
constexpr int kVoucherLines = 6;

// One generated document in the form the writers take. The bare statements read the same fields,
// so both ways store equal rows. The source is the key by which the rows are later found and
// removed.
struct Document {
    PostingSource source;
    StockMovement stock;
    StagedVoucher voucher;
    TaxRow tax;
};

// The document is a pure function of n, with no clock and no random number, so a document can be
// saved again and compared with what was stored before. The number is padded to eight digits: n =
// 42 gives SD00000042. That fixed width makes the text order of the numbers, which MIN and MAX in
// tablesDigest use, the same as their numeric order.
Document makeDocument(int n) {
    Document d;
    const QString number = QStringLiteral("SD%1").arg(n, 8, 10, QLatin1Char('0'));
    d.source = PostingSource{module::Sales, QStringLiteral("SD"), number, QStringLiteral("JV")};
    // n % 365 adds at most 364 days, which from 1 January of a leap year ends on 30 December. The
    // dates therefore cover twelve tax months and stay within one tax year.
    const QDate date = QDate(2024, 1, 1).addDays(n % 365);
    d.stock.docdate = date;
    d.stock.personid = QStringLiteral("C%1").arg(n % 500);
    d.stock.description = QStringLiteral("ขายเชื่อ ") + number;
    d.stock.effect = StockEffect::Out;
    d.stock.emprec = QStringLiteral("E1");
    Decimal total;
    for (int i = 0; i < kLines; ++i) {
        const Decimal qty(1 + i % 7);
        const Decimal price = Decimal::fromRaw(1234567 + 1000LL * i);
        // The twenty products of one document are consecutive numbers modulo 3000, so none repeats
        // within it. The next document starts seven further on and shares thirteen of them:
        // document 0 takes P0 to P19, document 1 takes P7 to P26. Stock rows of different
        // documents thus meet on the same products.
        d.stock.lines << StockLine{QStringLiteral("P%1").arg((n * 7 + i) % 3000),
                                   QStringLiteral("สินค้า %1").arg(i),
                                   QStringLiteral("S1"),
                                   QStringLiteral("U1"),
                                   qty,
                                   price,
                                   qty * price};
        total += qty * price;
    }
    // The tax is rounded once, here, and the same value then goes into the voucher and the tax
    // row. Rounding it separately in each place could make their totals differ.
    const Decimal vat = (total * Decimal(7) / Decimal(100)).rounded(2);
    d.voucher.branchid = QStringLiteral("00000");
    d.voucher.docdate = date;
    d.voucher.docno = number;
    d.voucher.description = d.stock.description;
    // The first amount is the debit and the other five are credits, and the two sides balance.
    // With a total of 1000 and a tax of 70 the debit is 1070 and the credits are 0, 900, 100, 70
    // and 0. The two zero lines are deliberate input: they are stored like the others and count
    // towards the six rows per document.
    const Decimal parts[kVoucherLines] = {total + vat, Decimal(), total - Decimal(100), Decimal(100), vat, Decimal()};
    for (int i = 0; i < kVoucherLines; ++i) {
        VoucherLine l;
        l.accno = QStringLiteral("%1").arg(1100 + i * 100);
        l.accname = QStringLiteral("บัญชี %1").arg(i);
        (i == 0 ? l.debit : l.credit) = parts[i];
        d.voucher.lines << l;
    }
    d.tax.taxno = number;
    d.tax.taxdate = date;
    d.tax.personid = d.stock.personid;
    d.tax.vatRate = Decimal(7);
    d.tax.amount = total;
    d.tax.vat = vat;
    d.tax.total = total + vat;
    return d;
}

// The caller says through earlier whether rows of this document may already be stored: None for
// the first write into emptied tables, Replace for a save over existing rows. The three writers
// get the same value inside one transaction, and the commit is reached after the last of them has
// returned, so a document is not committed in part.
void writeWithWriters(Connection& conn, const Document& d, Earlier earlier) {
    Transaction tx(conn);
    StockMovementWriter(conn).write(d.source, d.stock, earlier);
    StagedVoucherWriter(conn).write(d.source, d.voucher, earlier);
    TaxRowWriter(conn).write(d.source, {d.tax}, earlier);
    tx.commit();
}

// As a trading document's delete removes them: the kinds it posts named at once.
void removeWithWriters(Connection& conn, const Document& d) {
    Transaction tx(conn);
    PostingKinds kinds;
    // These three kinds match the three writers called in writeWithWriters. If a writer is added
    // there, its kind has to be named here too, or its rows would stay behind after the removal.
    kinds.stockMovement = kinds.stagedVoucher = kinds.taxRows = true;
    removeDocumentPostings(conn, d.source, kinds);
    tx.commit();
}

// The same rows by plain statements prepared once for every document, each table's lines
// in one multi-row statement, the staged voucher's header and lines in one on PostgreSQL,
// as the writer sends a short voucher: the engine's best bare way.
class BareStatements {
public:
    // The INSERTs are prepared here, so the schema must exist before an object is built. The
    // DELETEs are not: until prepareRemovals has run, m_removals is empty and removeRows deletes
    // nothing, so a rewrite would add a second set of rows.
    explicit BareStatements(Connection& conn)
        : m_conn(conn),
          m_stock(conn.Prepare(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, docdate, personid, description, "
                                              "effactstock, doctype, emprec) VALUES (?, ?, ?, ?, ?, ?, ?)"))),
          m_stockLine(conn, QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, productid, productname, storeid, "
                                           "unitid, amount, costperunit, totalamount, rowitem, doctype) VALUES (?, ?, "
                                           "?, ?, ?, ?, ?, ?, ?, ?)")),
          m_voucher(conn,
                    QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                                   "totalbalance, post_yn, recdate, commitpost, docno_ref, app_rec, doctype) VALUES "
                                   "(?, ?, ?, ?, ?, ?, 0, ?, 0, ?, ?, ?)"),
                    QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, "
                                   "amount, docdate, drcr, rowitem, docno_ref, app_rec, doctype) VALUES "
                                   "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          m_tax(conn.Prepare(QStringLiteral(
              "INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, personid, vatrate, "
              "amount, vat, totalamount, statustax, rowitem, doctype, taxmonth, taxyear) "
              "VALUES (?, ?, ?, ?, '+', ?, ?, ?, ?, ?, 'S', 1, ?, ?, ?)"))) {}

    // The removals are prepared once the tables hold the rows, as the server plans them on
    // what it then knows of the tables; by the keys the writers remove by. On PostgreSQL all
    // five in one statement (each DELETE but the last a part of its WITH), as the writers
    // send a document's removals in WITH statements; elsewhere one statement a table.
    void prepareRemovals() {
        // The order of this list is a contract with removeRows, which binds its values by
        // position: stock header, stock lines, voucher header, voucher lines, tax. A DELETE moved
        // or added here needs the same change there, including the order of the placeholders
        // within it.
        const QStringList deletes{
            QStringLiteral("DELETE FROM tb_ic_warehouse WHERE docno = ? AND doctype = ?"),
            QStringLiteral("DELETE FROM tb_ic_warehouse_sub WHERE docno = ? AND doctype = ?"),
            QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE app_rec IN (?, '') AND doctype IN (?, '') AND "
                           "docno_ref = ? AND bookid = ?"),
            QStringLiteral("DELETE FROM tb_gl_transsub2plm WHERE app_rec IN (?, '') AND doctype IN (?, '') AND "
                           "docno_ref = ? AND bookid = ?"),
            QStringLiteral("DELETE FROM tb_vat_doctax WHERE apprecord = ? AND doctype IN (?, '') AND docno_ref = ?")};
        // Clearing first lets the method be called again without doubling the list, whose length
        // removeRows relies on.
        m_removals.clear();
        if (m_conn.engine() != DbEngine::PostgreSQL) {
            for (const QString& d : deletes) m_removals << m_conn.Prepare(d);
            return;
        }
        QStringList with;
        // The loop stops one short of the end, because the last DELETE becomes the main statement
        // after the WITH list. The text comes out as WITH d0 AS (DELETE ...), d1 AS (...), d2 AS
        // (...), d3 AS (...) DELETE FROM tb_vat_doctax and so on. PostgreSQL runs the DELETEs in
        // the WITH list to the end even though the main statement does not read them.
        for (qsizetype i = 0; i + 1 < deletes.size(); ++i) with << QStringLiteral("d%1 AS (%2)").arg(i).arg(deletes[i]);
        m_removals << m_conn.Prepare(QStringLiteral("WITH ") + with.join(QStringLiteral(", ")) + QLatin1Char(' ') +
                                     deletes.last());
    }

    void write(const Document& d) {
        Transaction tx(m_conn);
        writeRows(d);
        tx.commit();
    }

    // Opens no transaction of its own, nor does writeRows, so that rewrite can put both into one.
    // Callers must hold a transaction around it.
    void removeRows(const Document& d) {
        const PostingSource& s = d.source;
        const QVariantList stock{s.docno, s.kind}, voucher{s.module, s.kind, s.docno, s.book},
            tax{s.module, s.kind, s.docno};
        // A single statement means the combined form for PostgreSQL. Its placeholders are numbered
        // through the whole text, so the value lists are joined in the order of the DELETEs: 2 + 2
        // + 4 + 4 + 3 = 15 values.
        if (m_removals.size() == 1) {
            m_conn.ExecutePrepared(m_removals.first(), stock + stock + voucher + voucher + tax);
            return;
        }
        const QVariantList values[] = {stock, stock, voucher, voucher, tax};
        for (int i = 0; i < m_removals.size(); ++i) m_conn.ExecutePrepared(m_removals[i], values[i]);
    }

    void writeRows(const Document& d) {
        const PostingSource& s = d.source;
        // The minus sign is the stored form of the outgoing effect that makeDocument sets. It is
        // written as a constant here, so a document with another effect would be stored wrongly by
        // this path and differ from the writers' rows in tablesDigest.
        m_conn.ExecutePrepared(m_stock, {s.docno, d.stock.docdate, d.stock.personid, d.stock.description,
                                         QStringLiteral("-"), s.kind, d.stock.emprec});
        // Row numbers start at 1 because the counter is raised before it is used. Values in a
        // braced list are evaluated from left to right, one line after another, so the numbers
        // follow the order of the document's lines.
        int row = 0;
        QVector<QVariantList> stockLines;
        for (const StockLine& l : d.stock.lines)
            stockLines << QVariantList{s.docno,
                                       l.productid,
                                       l.productname,
                                       l.storeid,
                                       l.unitid,
                                       QVariant::fromValue(l.quantity),
                                       QVariant::fromValue(l.costPerUnit),
                                       QVariant::fromValue(l.total),
                                       ++row,
                                       s.kind};
        m_stockLine.write(stockLines);
        // The header's balance is taken from the tax row's total, which is goods plus tax and so
        // equals the voucher's single debit. The current time goes into recdate and differs at
        // each save, which is why tablesDigest leaves that column out.
        const QVariantList voucher{d.voucher.branchid,
                                   d.voucher.docdate,
                                   s.book,
                                   d.voucher.docno,
                                   d.voucher.description,
                                   QVariant::fromValue(d.tax.total),
                                   QDateTime::currentDateTime(),
                                   s.docno,
                                   s.module,
                                   s.kind};
        row = 0;
        QVector<QVariantList> voucherLines;
        for (const VoucherLine& l : d.voucher.lines) {
            // The side is decided by whether the credit is zero, so a line with neither amount is
            // stored as a debit of 0. In a generated document rows 1, 2 and 6 get drcr 1, and rows
            // 3, 4 and 5 get drcr 2 as long as their amounts are not zero. The digest counts rows
            // per side, so the writers must place zero lines the same way.
            const bool credit = !l.credit.isZero();
            voucherLines << QVariantList{d.voucher.branchid,
                                         s.book,
                                         d.voucher.docno,
                                         l.accno,
                                         l.accname,
                                         QVariant::fromValue(credit ? l.credit : l.debit),
                                         d.voucher.docdate,
                                         credit ? 2 : 1,
                                         ++row,
                                         s.docno,
                                         s.module,
                                         s.kind};
        }
        m_voucher.write(voucher, voucherLines);
        // Month and year are derived from the tax date rather than carried in the document. The
        // sign, the status and the row number 1 are constants in the prepared text, which suits a
        // document with exactly one tax row.
        m_conn.ExecutePrepared(
            m_tax, {s.module, d.tax.taxno, d.tax.taxdate, s.docno, d.tax.personid, QVariant::fromValue(d.tax.vatRate),
                    QVariant::fromValue(d.tax.amount), QVariant::fromValue(d.tax.vat), QVariant::fromValue(d.tax.total),
                    s.kind, d.tax.taxdate.month(), d.tax.taxdate.year()});
    }

    void remove(const Document& d) {
        Transaction tx(m_conn);
        removeRows(d);
        tx.commit();
    }

    // A document saved again: its rows removed and written anew in one transaction.
    void rewrite(const Document& d) {
        Transaction tx(m_conn);
        removeRows(d);
        writeRows(d);
        tx.commit();
    }

private:
    // Held by reference, so the connection must outlive this object and the statements prepared on
    // it.
    Connection& m_conn;
    QSqlQuery m_stock;
    BareRows m_stockLine;
    BareStagedVoucher m_voucher;
    QSqlQuery m_tax;
    // Empty until prepareRemovals runs, then one statement on PostgreSQL and five on other
    // engines. removeRows tells the two forms apart by this size.
    QVector<QSqlQuery> m_removals;
};

// What the tables hold, summed table by table over the columns both ways write, so that
// the writers' rows and the bare rows are told apart by any value, not by their count.
QStringList tablesDigest(Connection& conn) {
    // Four of these queries give one row each. The voucher lines are grouped by side and give up
    // to two, so they need the ORDER BY for two digests to compare equal line by line. The sums of
    // rowitem catch lines that are numbered or assigned to a side differently: 200 documents with
    // debit rows 1, 2 and 6 give 1800 on side 1.
    const char* const digests[] = {
        "SELECT COUNT(*), MIN(docno), MAX(docno), MIN(docdate), MAX(docdate), MIN(personid), MAX(description), "
        "MIN(effactstock), MAX(doctype) FROM tb_ic_warehouse",
        "SELECT COUNT(*), SUM(amount), SUM(costperunit), SUM(totalamount), SUM(rowitem), MIN(productid), "
        "MAX(productid), MAX(productname), MIN(docno), MAX(docno) FROM tb_ic_warehouse_sub",
        "SELECT COUNT(*), SUM(totalbalance), MIN(docdate), MAX(docdate), MIN(docno_ref), MAX(docno_ref), "
        "MIN(bookid), MAX(app_rec), MAX(doctype) FROM tb_gl_trans2plm",
        "SELECT drcr, COUNT(*), SUM(amount), SUM(rowitem), MIN(accno), MAX(accno), MAX(accname), MIN(docno_ref), "
        "MAX(docno_ref) FROM tb_gl_transsub2plm GROUP BY drcr ORDER BY drcr",
        "SELECT COUNT(*), SUM(amount), SUM(vat), SUM(totalamount), SUM(vatrate), SUM(taxmonth), SUM(taxyear), "
        "MIN(taxno), MAX(taxno), MIN(taxdate), MAX(taxdate), MAX(statustax), MAX(effact_tax) FROM tb_vat_doctax",
    };
    QStringList out;
    for (const char* sql : digests) {
        QSqlQuery q = conn.Query(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Decimals go through their own conversion to text and other values through the
                // general one, so a cell depends on the stored value and both digests of a
                // comparison are formed alike.
                cells << (v.userType() == QMetaType::fromType<Decimal>().id() ? decimalFromDb(v).toString()
                                                                              : textFromDb(v));
            }
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// The documents' own totals against the sums of their rows, and a few documents read back
// whole through the writers.
void requireStored(Connection& conn, const QVector<Document>& docs) {
    // The sums run over whole tables, so the check holds only when the tables contain exactly
    // these documents, each once. Zero voucher lines are stored on the debit side but add nothing,
    // so they do not disturb the comparison.
    Decimal stock, debit, credit, vat;
    for (const Document& d : docs) {
        for (const StockLine& l : d.stock.lines) stock += l.total;
        for (const VoucherLine& l : d.voucher.lines) {
            debit += l.debit;
            credit += l.credit;
        }
        vat += d.tax.vat;
    }
    const struct {
        const char* sql;
        Decimal expected;
    } sums[] = {
        {"SELECT SUM(totalamount) FROM tb_ic_warehouse_sub", stock},
        {"SELECT SUM(amount) FROM tb_gl_transsub2plm WHERE drcr = 1", debit},
        {"SELECT SUM(amount) FROM tb_gl_transsub2plm WHERE drcr = 2", credit},
        {"SELECT SUM(vat) FROM tb_vat_doctax", vat},
    };
    for (const auto& s : sums) {
        const Decimal stored = decimalFromDb(conn.Scalar(QString::fromLatin1(s.sql)));
        require(
            stored == s.expected,
            QStringLiteral("%1 gives %2, not %3").arg(QLatin1String(s.sql), stored.toString(), s.expected.toString()));
    }
    // The first, the middle and the last document are read back: 0, 100 and 199 of 200. The list
    // must not be empty, as the last index would then be -1.
    for (int i : {0, int(docs.size()) / 2, int(docs.size()) - 1}) {
        const Document& d = docs[i];
        const std::optional<StockMovement> stock = StockMovementWriter(conn).find(d.source);
        const QVector<StagedVoucher> vouchers = StagedVoucherWriter(conn).find(d.source);
        const QVector<TaxRow> tax = TaxRowWriter(conn).find(d.source);
        // The optional is tested before it is dereferenced. Exactly one voucher and one tax row
        // are demanded, so a document stored twice fails here as well as one stored with other
        // values.
        require(stock && stock->lines == d.stock.lines && vouchers.size() == 1 &&
                    vouchers.first().lines == d.voucher.lines && tax.size() == 1 && tax.first().vat == d.tax.vat &&
                    tax.first().total == d.tax.total,
                QStringLiteral("document %1 reads back otherwise than written").arg(d.source.docno));
    }
}

// For 200 documents this expects 200, 4000, 200, 1200 and 200 rows. Called with 0, it proves that
// a removal has emptied the five tables, which the next write depends on.
void requireRows(Connection& conn, int documents) {
    const struct {
        const char* table;
        int perDocument;
    } tables[] = {{"tb_ic_warehouse", 1},
                  {"tb_ic_warehouse_sub", kLines},
                  {"tb_gl_trans2plm", 1},
                  {"tb_gl_transsub2plm", kVoucherLines},
                  {"tb_vat_doctax", 1}};
    for (const auto& t : tables) {
        const qint64 n = toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t.table))));
        require(n == qint64(t.perDocument) * documents, QStringLiteral("%1 holds %2 rows, not %3")
                                                            .arg(QLatin1String(t.table))
                                                            .arg(n)
                                                            .arg(t.perDocument * documents));
    }
}

// The time is held to at least 0.001 ms so that a pass too short to measure does not divide by
// zero. 200 documents in 50 ms give 4000 per second; a fraction is cut off.
QString perSecond(int documents, double ms) { return count(qint64(documents * 1000.0 / std::max(ms, 0.001))); }

Result run(BenchDatabase& db, Size size) {
    Connection& conn = db.conn;
    schema::createSchema(conn);
    const int documents = size == Size::Small ? 200 : 10000;
    QVector<Document> docs;
    docs.reserve(documents);
    for (int i = 0; i < documents; ++i) docs << makeDocument(i);

    // Both ways run over every document, the bare statements first. This first write grows
    // the empty file; the timed writes of both sides go into the pages a removal freed.
    BareStatements bare(conn);
    for (const Document& d : docs) bare.write(d);
    requireRows(conn, documents);
    requireStored(conn, docs);
    // This digest of the first bare write is the reference for the later comparisons. It is taken
    // after requireStored has checked the rows against the documents themselves, so a later match
    // ties those rows to the documents too.
    const QStringList bareDigest = tablesDigest(conn);
    bare.prepareRemovals();
    // Saved again in turns, the bare statements and the writers each twice over the same
    // rows (both write them alike), the fastest pass of each kept: one pass of each weighs
    // the machine's load at its moment more than its road.
    // The bare statements are the engine's alone, without the costing's marks (their triggers on
    // the stock movements); the same with them, in the same turns, is what the marks add.
    double bareRewritten = std::numeric_limits<double>::max(), rewritten = bareRewritten,
           bareMarkedRewritten = bareRewritten;
    for (int turn = 0; turn < 2; ++turn) {
        // The minimum starts at the largest double, so the first turn's time replaces it and the
        // second counts if it is shorter: 900 ms and then 850 ms keep 850.
        bareMarkedRewritten = std::min(bareMarkedRewritten, msOf([&] {
                                           for (const Document& d : docs) bare.rewrite(d);
                                       }));
        // The clock runs inside the lambda, so whatever withoutCostingMarks does before and after
        // it is not part of the measured time. The writers' passes below are not wrapped like this
        // and run with the marks in place.
        withoutCostingMarks(conn, [&] {
            bareRewritten = std::min(bareRewritten, msOf([&] {
                                         for (const Document& d : docs) bare.rewrite(d);
                                     }));
        });
        requireRows(conn, documents);
        require(tablesDigest(conn) == bareDigest, QStringLiteral("the bare rows saved again differ from the first"));
        // Documents saved again replace their rows.
        rewritten = std::min(rewritten, msOf([&] {
                                 for (const Document& d : docs) writeWithWriters(conn, d, Earlier::Replace);
                             }));
        requireRows(conn, documents);
        require(tablesDigest(conn) == bareDigest, QStringLiteral("documents saved again differ from the first save"));
    }
    // From here the steps alternate between emptying and filling: bare removal, writers' write,
    // writers' removal, bare write. Each step needs the state the one before it leaves, and the
    // row counts between them confirm it, so the order cannot be changed freely.
    double bareRemoved = 0;
    withoutCostingMarks(conn, [&] {
        bareRemoved = msOf([&] {
            for (const Document& d : docs) bare.remove(d);
        });
    });
    requireRows(conn, 0);

    // The tables are empty at this point, so Earlier::None is true of each document. Used over
    // stored rows, it would tell the writers something false about them.
    const double written = msOf([&] {
        for (const Document& d : docs) writeWithWriters(conn, d, Earlier::None);
    });
    requireRows(conn, documents);
    requireStored(conn, docs);
    require(tablesDigest(conn) == bareDigest, QStringLiteral("the writers' rows differ from the bare rows"));
    const double removed = msOf([&] {
        for (const Document& d : docs) removeWithWriters(conn, d);
    });
    requireRows(conn, 0);
    double bareWritten = 0;
    withoutCostingMarks(conn, [&] {
        bareWritten = msOf([&] {
            for (const Document& d : docs) bare.write(d);
        });
    });
    // The last bare write is compared with the reference as well, so the time reported for it
    // belongs to the same rows the writers stored.
    requireRows(conn, documents);
    require(tablesDigest(conn) == bareDigest, QStringLiteral("the bare rows written again differ from the first"));

    Result r;
    r.notes << QStringLiteral(
                   "%1 documents of %2 stock lines, a staged voucher of %3 lines and a tax row, "
                   "one transaction each")
                   .arg(count(documents))
                   .arg(kLines)
                   .arg(kVoucherLines)
            << QStringLiteral("writers: %1 documents per second written, %2 saved again, %3 removed")
                   .arg(perSecond(documents, written), perSecond(documents, rewritten), perSecond(documents, removed))
            << QStringLiteral(
                   "bare statements prepared once: %1 documents per second written, %2 saved again, %3 removed")
                   .arg(perSecond(documents, bareWritten), perSecond(documents, bareRewritten),
                        perSecond(documents, bareRemoved));
    // Each figure sets a measured time beside the one it is compared with. The first three compare
    // the writers with the bare statements without marks; the last compares the bare saves with
    // themselves, so its difference is the cost of the marks alone.
    r.figures << Figure{QStringLiteral("write the postings of %1 new documents").arg(count(documents)),
                        written,
                        {{QStringLiteral("bare INSERTs prepared once"), bareWritten}}}
              << Figure{QStringLiteral("save them again (remove and write)"),
                        rewritten,
                        {{QStringLiteral("bare DELETEs + INSERTs, one transaction"), bareRewritten}}}
              << Figure{QStringLiteral("remove them"),
                        removed,
                        {{QStringLiteral("bare DELETEs by the same key"), bareRemoved}}}
              << Figure{QStringLiteral("the bare saves again with the costing's marks"),
                        bareMarkedRewritten,
                        {{QStringLiteral("the same without them"), bareRewritten}}};
    return r;
}

}  // namespace

// The document counts in this description are plain text, separate from the numbers chosen in run,
// and have to be changed together with them.
Benchmark postingsBenchmark() {
    return {QStringLiteral("postings"),
            QStringLiteral("the postings of 10,000 documents (small: 200) written and removed by the posting writers "
                           "against bare statements on the same rows"),
            run};
}

}  // namespace bench
