// The repair tools on 10,000 and 100,000 documents (small: 1,000 and 5,000), 1% of them to
// change (flat: the time at the smaller size times the sizes' ratio): the code change of a customer against the bare
// UPDATEs of the same places; the tax-month repair, the removal of tax rows of documents without VAT and the address
// flag against one bare set-based statement each. Every run is one transaction, rolled back.
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "catalog/CodeChange.h"
#include "schema/CompanySchema.h"
#include "upkeep/clearing/AddressFlag.h"
#include "upkeep/clearing/TaxRowRepairs.h"

#include <QSqlError>
#include <QSqlQuery>

namespace bench {

namespace {

using schema::CodePlace;
using schema::MasterKind;

// The number is padded with zeros to seven digits, so docno(42) is D0000042 and the text order of
// the numbers is their numeric order.
QString docno(int i) { return QStringLiteral("D%1").arg(i, 7, 10, QLatin1Char('0')); }
// One document in a hundred is the customer C1's, its tax row a month off, without VAT.
bool marked(int i) { return i % 100 == 0; }

// Writes the documents from up to but not including to, in one transaction. Each i gives one row
// of each of the three document kinds, one customer and three tax rows. A second call adds to what
// the first wrote, so its range has to begin where the other ended, or the same document numbers
// would come again.
void fill(Connection& conn, int from, int to) {
    Transaction tx(conn);
    BareRows debit(conn, QStringLiteral("INSERT INTO tb_sal_saledebit (docno, personid, vattype) VALUES (?, ?, ?)"));
    BareRows ret(conn, QStringLiteral("INSERT INTO tb_sal_salereturn (docno, personid, taxno, taxmonth, taxyear) "
                                      "VALUES (?, ?, ?, ?, ?)"));
    BareRows cash(conn, QStringLiteral("INSERT INTO tb_sal_salecash (docno, personid, vattype) VALUES (?, ?, ?)"));
    BareRows tax(conn, QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, doctype, taxno, docno_ref, personid, "
                                      "statustax, taxmonth, taxyear, bookid) VALUES (?, ?, ?, ?, ?, 'S', ?, ?, '')"));
    BareRows persons(conn,
                     QStringLiteral("INSERT INTO tb_ar_person (id, name, province, thaieng) VALUES (?, ?, ?, 'T')"));
    QVector<QVariantList> d, r, c, t, p;
    // The lists are cleared right after they are written; rows left in them would be written again
    // by the next flush.
    auto flush = [&] {
        debit.write(d);
        ret.write(r);
        cash.write(c);
        tax.write(t);
        persons.write(p);
        d.clear();
        r.clear();
        c.clear();
        t.clear();
        p.clear();
    };
    for (int i = from; i < to; ++i) {
        const QString no = docno(i);
        // The unmarked documents are spread over customers P1 to P499: i = 1234 goes to P234. A
        // remainder of 0, 100, 200, 300 or 400 belongs to a marked document, so those P codes do
        // not occur.
        const QString person = marked(i) ? QStringLiteral("C1") : QStringLiteral("P%1").arg(i % 500);
        d << QVariantList{no, person, 0};
        // Every return is in month 5 of 2025. Its SR tax row below gets month 4 when marked, and
        // that difference is what the month repair has to find.
        r << QVariantList{no, person, no, 5, 2025};
        // Only cash documents get vattype 2, and only the marked ones: 100 of 10,000. The debit
        // documents all stay at 0, so the VAT removal has just the SC tax rows to take.
        c << QVariantList{no, person, marked(i) ? 2 : 0};
        t << QVariantList{QStringLiteral("SAL"), QStringLiteral("SD"), no, no, person, 5, 2025};
        // The prefixes R and C keep the three tax numbers of a document apart, while docno_ref
        // stays the plain document number by which the repairs join.
        t << QVariantList{
            QStringLiteral("SAL"), QStringLiteral("SR"), QStringLiteral("R") + no, no, person, marked(i) ? 4 : 5, 2025};
        t << QVariantList{QStringLiteral("SAL"), QStringLiteral("SC"), QStringLiteral("C") + no, no, person, 5, 2025};
        // All customers start with the flag T. The marked ones have a province beginning with a
        // Latin letter, so they are the ones whose flag has to turn to E.
        p << QVariantList{QStringLiteral("A%1").arg(i), QStringLiteral("ลูกค้า %1").arg(i),
                          marked(i) ? QStringLiteral("Bangkok") : QStringLiteral("กรุงเทพมหานคร")};
        // A batch is 640 documents, hence 1,920 tax rows, which bounds the memory the lists take.
        if (d.size() >= 640) flush();
    }
    // Writes the remainder: 10,000 documents are 15 full batches and 400 left over.
    flush();
    tx.commit();
    // Statistics as a database in use has them: PostgreSQL's autovacuum gathers them soon after
    // a load; a company's SQLite file has none.
    if (conn.engine() == DbEngine::PostgreSQL)
        for (const char* t :
             {"tb_sal_saledebit", "tb_sal_salereturn", "tb_sal_salecash", "tb_vat_doctax", "tb_ar_person"})
            conn.Execute(QStringLiteral("ANALYZE ") + QLatin1String(t));
}

// The fastest of three runs of the call, each in a transaction rolled back.
double rolledBack(Connection& conn, const std::function<void()>& call) {
    // The transaction is never committed, so its end undoes the call and the next run finds the
    // same rows again. It begins and ends inside the timed function, so the undoing counts for the
    // program and the bare statements alike.
    return fastestMsOf([&] {
        Transaction tx(conn);
        call();
    });
}

// Milliseconds of one size, in pairs of the program's tool and its bare counterpart. The pairs are
// picked by member pointer in run, so a new tool needs both fields.
struct Times {
    double rename = 0, bareRename = 0, month = 0, bareMonth = 0, noVat = 0, bareNoVat = 0, flag = 0, bareFlag = 0;
};

// Times the four pairs on the rows now stored. As each run is rolled back, no tool sees what
// another changed, and the data is left as it was for the next fill.
Times timesAt(Connection& conn) {
    Times t;
    // The comparison of month and year at the end limits the update to rows that differ: 100 of
    // the 10,000 SR rows. Without it every SR row would be rewritten with the values it already
    // has.
    const QString updateFrom = QStringLiteral(
        "UPDATE tb_vat_doctax SET taxmonth = d.taxmonth, taxyear = d.taxyear FROM tb_sal_salereturn d "
        "WHERE d.docno = tb_vat_doctax.docno_ref AND tb_vat_doctax.apprecord = ? AND tb_vat_doctax.statustax = ? "
        "AND tb_vat_doctax.doctype = ? AND (d.taxmonth <> tb_vat_doctax.taxmonth OR d.taxyear <> "
        "tb_vat_doctax.taxyear)");
    // The counts of all places are added up, so the check fails only if C1 was found nowhere; it
    // keeps a run that did nothing from passing as a fast one.
    t.rename = rolledBack(conn, [&] {
        int rows = 0;
        for (const PlaceCount& c : changeCode(conn, MasterKind::Customer, QStringLiteral("C1"), QStringLiteral("C2")))
            rows += c.rows;
        require(rows > 0, QStringLiteral("the code change changed nothing"));
    });
    t.bareRename = rolledBack(conn, [&] {
        // The places come from the schema's own list, so a place added there is timed here too.
        // The side condition stands in brackets because an OR inside it would otherwise escape the
        // test on the code.
        for (const CodePlace& p : schema::codePlaces(MasterKind::Customer)) {
            QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(p.table, p.column);
            if (!p.sideCondition.isEmpty()) sql += QStringLiteral(" AND (%1)").arg(p.sideCondition);
            conn.Execute(sql, {QStringLiteral("C2"), QStringLiteral("C1")});
        }
    });
    t.month = rolledBack(conn, [&] {
        require(repairTaxMonths(conn).front().rows > 0, QStringLiteral("the month repair changed nothing"));
    });
    t.bareMonth = rolledBack(conn, [&] {
        require(conn.Execute(updateFrom, {QStringLiteral("SAL"), QStringLiteral("S"), QStringLiteral("SR")}) > 0,
                QStringLiteral("the bare month repair changed nothing"));
    });
    t.noVat = rolledBack(conn, [&] {
        // Of the counts returned, the third is the one that has to be above zero, since fill
        // leaves only one kind of document without VAT.
        require(removeNoVatTaxRows(conn)[2].rows > 0, QStringLiteral("the VAT removal removed nothing"));
    });
    t.bareNoVat = rolledBack(conn, [&] {
        conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax WHERE apprecord = ? AND statustax = ? AND doctype = ? "
                                    "AND docno_ref IN (SELECT docno FROM tb_sal_salecash WHERE vattype = ?)"),
                     {QStringLiteral("SAL"), QStringLiteral("S"), QStringLiteral("SC"), 2});
    });
    t.flag = rolledBack(conn, [&] { require(setAddressFlags(conn)[1].english > 0, QStringLiteral("no E flag")); });
    QStringList letters;
    // Builds 'A','a','B','b' and so on to 'Z','z': in ASCII a small letter lies 32 above its
    // capital.
    for (char c = 'A'; c <= 'Z'; ++c)
        letters << QStringLiteral("'%1','%2'").arg(QChar(QLatin1Char(c))).arg(QChar(QLatin1Char(char(c + 32))));
    // A province that is NULL or blank becomes an empty string, which is not in the list, so it
    // gets T. The statement has no WHERE and writes every customer.
    const QString flagSql = QStringLiteral(
                                "UPDATE tb_ar_person SET thaieng = CASE WHEN SUBSTR(TRIM(COALESCE(province, "
                                "'')), 1, 1) IN (%1) THEN 'E' ELSE 'T' END")
                                .arg(letters.join(QLatin1Char(',')));
    t.bareFlag = rolledBack(conn, [&] { conn.Execute(flagSql); });
    return t;
}

Result run(BenchDatabase& db, Size size) {
    Connection& conn = db.conn;
    schema::createSchema(conn);
    const int small = size == Size::Full ? 10000 : 1000;
    const int large = size == Size::Full ? 100000 : 5000;
    Result r;
    double ms = msOf([&] { fill(conn, 0, small); });
    r.notes << QStringLiteral("%1 documents of each of three kinds, their tax rows and %1 customers written in %2 ms")
                   .arg(count(small))
                   .arg(ms, 0, 'f', 0);
    // The small size has to be timed before the second fill, because both sizes live in the same
    // tables.
    const Times a = timesAt(conn);
    ms = msOf([&] { fill(conn, small, large); });
    r.notes << QStringLiteral("up to %1 in %2 ms").arg(count(large)).arg(ms, 0, 'f', 0);
    const Times b = timesAt(conn);
    const QString big = count(large), less = count(small);
    // Adds one tool's figure at the large size with two baselines: the bare statement at that
    // size, and the tool's own small time scaled up. With 20 ms at 10,000 documents the second is
    // 20 * 100000 / 10000 = 200 ms, and a tool that grows evenly stays near it. The product starts
    // from a double, so nothing is cut off by integer division.
    auto figure = [&](const QString& what, double Times::*program, double Times::*bare, const QString& bareName) {
        r.figures.push_back({QStringLiteral("%1, %2 documents").arg(what, big),
                             b.*program,
                             {{QStringLiteral("%1, %2").arg(bareName, big), b.*bare},
                              {QStringLiteral("%1, %2 documents, times %3").arg(what, less).arg(large / small),
                               a.*program * large / small, Judge::Smaller}}});
    };
    figure(QStringLiteral("rename a customer of 1%"), &Times::rename, &Times::bareRename,
           QStringLiteral("bare UPDATEs of the same places"));
    figure(QStringLiteral("tax-month repair, 1% to change"), &Times::month, &Times::bareMonth,
           QStringLiteral("one bare UPDATE ... FROM"));
    figure(QStringLiteral("VAT-row removal, 1% without VAT"), &Times::noVat, &Times::bareNoVat,
           QStringLiteral("one bare DELETE"));
    figure(QStringLiteral("address flag, 1% English"), &Times::flag, &Times::bareFlag,
           QStringLiteral("one bare UPDATE"));
    return r;
}

}  // namespace

Benchmark repairToolsBenchmark() {
    return {QStringLiteral("repair-tools"),
            QStringLiteral("code change, tax-month repair, VAT-row removal and address flag on 100,000 documents "
                           "(small: 5,000), 1% to change, against bare statements and 10,000 (small: 1,000)"),
            run};
}

}  // namespace bench
