// The postings of a trading document written and removed through the posting writers,
// one transaction per document, against bare INSERTs and DELETEs of the same rows.
#include "bench/Benchmarks.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/StockMovementWriter.h"
#include "postings/TaxRowWriter.h"
#include "schema/CompanySchema.h"

namespace bench {

namespace {

using namespace postings;

constexpr int kLines = 20;
constexpr int kVoucherLines = 6;

struct Document {
    PostingSource source;
    StockMovement stock;
    StagedVoucher voucher;
    TaxRow tax;
};

Document makeDocument(int n) {
    Document d;
    const QString number = QStringLiteral("SD%1").arg(n, 8, 10, QLatin1Char('0'));
    d.source = PostingSource{module::Sales, QStringLiteral("SD"), number, QStringLiteral("JV")};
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
        d.stock.lines << StockLine{QStringLiteral("P%1").arg((n * 7 + i) % 3000),
                                   QStringLiteral("สินค้า %1").arg(i),
                                   QStringLiteral("S1"),
                                   QStringLiteral("U1"),
                                   qty,
                                   price,
                                   qty * price};
        total += qty * price;
    }
    const Decimal vat = (total * Decimal(7) / Decimal(100)).rounded(2);
    d.voucher.branchid = QStringLiteral("00000");
    d.voucher.docdate = date;
    d.voucher.docno = number;
    d.voucher.description = d.stock.description;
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

void writeWithWriters(Connection& conn, const Document& d) {
    Transaction tx(conn);
    StockMovementWriter(conn).write(d.source, d.stock);
    StagedVoucherWriter(conn).write(d.source, d.voucher);
    TaxRowWriter(conn).write(d.source, {d.tax});
    tx.commit();
}

void removeWithWriters(Connection& conn, const Document& d) {
    Transaction tx(conn);
    StockMovementWriter(conn).remove(d.source);
    StagedVoucherWriter(conn).remove(d.source);
    TaxRowWriter(conn).remove(d.source);
    tx.commit();
}

// The same rows by plain inserts, without looking for earlier rows.
void writeBare(Connection& conn, const Document& d) {
    const PostingSource& s = d.source;
    Transaction tx(conn);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_warehouse (docno, docdate, personid, description, effactstock, "
                       "doctype, emprec) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {s.docno, d.stock.docdate, d.stock.personid, d.stock.description, QStringLiteral("-"), s.kind, d.stock.emprec});
    int row = 0;
    for (const StockLine& l : d.stock.lines)
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, productid, productname, storeid, unitid, "
                                    "amount, costperunit, totalamount, rowitem, doctype) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {s.docno, l.productid, l.productname, l.storeid, l.unitid, QVariant::fromValue(l.quantity),
                      QVariant::fromValue(l.costPerUnit), QVariant::fromValue(l.total), ++row, s.kind});
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                                "totalbalance, post_yn, recdate, commitpost, docno_ref, app_rec, doctype) "
                                "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 0, ?, ?, ?)"),
                 {d.voucher.branchid, d.voucher.docdate, s.book, d.voucher.docno, d.voucher.description,
                  QVariant::fromValue(d.tax.total), QDateTime::currentDateTime(), s.docno, s.module, s.kind});
    row = 0;
    for (const VoucherLine& l : d.voucher.lines) {
        const bool credit = !l.credit.isZero();
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, amount, "
                                    "docdate, drcr, rowitem, docno_ref, app_rec, doctype) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {d.voucher.branchid, s.book, d.voucher.docno, l.accno, l.accname,
                      QVariant::fromValue(credit ? l.credit : l.debit), d.voucher.docdate, credit ? 2 : 1, ++row,
                      s.docno, s.module, s.kind});
    }
    conn.Execute(
        QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, "
                       "personid, vatrate, amount, vat, totalamount, statustax, rowitem, doctype) "
                       "VALUES (?, ?, ?, ?, '+', ?, ?, ?, ?, ?, 'S', 1, ?)"),
        {s.module, d.tax.taxno, d.tax.taxdate, s.docno, d.tax.personid, QVariant::fromValue(d.tax.vatRate),
         QVariant::fromValue(d.tax.amount), QVariant::fromValue(d.tax.vat), QVariant::fromValue(d.tax.total), s.kind});
    tx.commit();
}

void removeBare(Connection& conn, const Document& d) {
    const PostingSource& s = d.source;
    Transaction tx(conn);
    conn.Execute(QStringLiteral("DELETE FROM tb_ic_warehouse WHERE docno = ? AND doctype = ?"), {s.docno, s.kind});
    conn.Execute(QStringLiteral("DELETE FROM tb_ic_warehouse_sub WHERE docno = ? AND doctype = ?"), {s.docno, s.kind});
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE docno_ref = ?"), {s.docno});
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub2plm WHERE docno_ref = ?"), {s.docno});
    conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax WHERE docno_ref = ?"), {s.docno});
    tx.commit();
}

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

QString perSecond(int documents, double ms) { return count(qint64(documents * 1000.0 / std::max(ms, 0.001))); }

Result run(BenchDatabase& db, Size size) {
    Connection& conn = db.conn;
    schema::createSchema(conn);
    const int documents = size == Size::Small ? 200 : 10000;
    QVector<Document> docs;
    docs.reserve(documents);
    for (int i = 0; i < documents; ++i) docs << makeDocument(i);

    const double written = msOf([&] {
        for (const Document& d : docs) writeWithWriters(conn, d);
    });
    requireRows(conn, documents);
    // The first document saved again replaces its rows.
    writeWithWriters(conn, docs.first());
    requireRows(conn, documents);
    const double removed = msOf([&] {
        for (const Document& d : docs) removeWithWriters(conn, d);
    });
    requireRows(conn, 0);

    const double bareWritten = msOf([&] {
        for (const Document& d : docs) writeBare(conn, d);
    });
    requireRows(conn, documents);
    const double bareRemoved = msOf([&] {
        for (const Document& d : docs) removeBare(conn, d);
    });
    requireRows(conn, 0);

    Result r;
    r.notes << QStringLiteral(
                   "%1 documents of %2 stock lines, a staged voucher of %3 lines and a tax row, "
                   "one transaction each")
                   .arg(count(documents))
                   .arg(kLines)
                   .arg(kVoucherLines)
            << QStringLiteral("writers: %1 documents per second written, %2 removed")
                   .arg(perSecond(documents, written), perSecond(documents, removed))
            << QStringLiteral("bare statements: %1 documents per second written, %2 removed")
                   .arg(perSecond(documents, bareWritten), perSecond(documents, bareRemoved));
    r.figures << Figure{QStringLiteral("write the postings of %1 documents").arg(count(documents)),
                        written,
                        {{QStringLiteral("bare INSERTs of the same rows"), bareWritten}}}
              << Figure{QStringLiteral("remove them"),
                        removed,
                        {{QStringLiteral("bare DELETEs of the same rows"), bareRemoved}}};
    return r;
}

}  // namespace

Benchmark postingsBenchmark() {
    return {QStringLiteral("postings"),
            QStringLiteral("the postings of 10,000 documents (small: 200) written and removed by the posting writers "
                           "against bare statements on the same rows"),
            run};
}

}  // namespace bench
