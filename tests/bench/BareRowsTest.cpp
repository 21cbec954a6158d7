// The benchmark program's bare writes: rows whose group holds constants beside its marks,
// a short voucher's header and lines, and a document's deletes land as plain statements
// would land them, on the program's road of each engine.
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "support/TestDb.h"

#include <QSqlRecord>

namespace {

class BareRowsTest : public DbTest {};

// Each row as text, in key order.
QStringList rowsOf(Connection& conn, const QString& select) {
    QStringList out;
    // NULL becomes the word null, so it can be told from an empty text. Row order comes from the
    // caller's ORDER BY alone.
    QSqlQuery q = conn.Query(select);
    while (q.next()) {
        QStringList values;
        for (int c = 0; c < q.record().count(); ++c)
            values << (q.isNull(c) ? QStringLiteral("null") : q.value(c).toString());
        out << values.join(u'|');
    }
    return out;
}

TEST_P(BareRowsTest, RowsWithConstantsLandAsWrittenAndAreDeletedTogether) {
    conn.Execute(QStringLiteral("CREATE TABLE bare_head (docno VARCHAR(20) PRIMARY KEY, kind VARCHAR(5), n INTEGER)"));
    conn.Execute(
        QStringLiteral("CREATE TABLE bare_line (docno VARCHAR(20), rowitem INTEGER, kind VARCHAR(5), "
                       "note VARCHAR(20), n INTEGER, PRIMARY KEY (docno, rowitem))"));
    // Only docno and rowitem are marks, so each row binds two values. The doubled quote inside
    // 'K''1' is one quote in SQL, stored as K'1, and the other two constants are a NULL and a
    // number.
    const QString line = QStringLiteral(
        "INSERT INTO bare_line (docno, rowitem, kind, note, n) VALUES (?, ?, 'K''1', "
        "NULL, 7)");
    // More rows than one statement of either road holds.
    for (const bench::BareRows::Road road : {bench::BareRows::Road::OneValue, bench::BareRows::Road::Rows}) {
        // Both roads write rowitem 1 to 1100, so each needs its own docno or the primary key would
        // collide.
        const QString docno = road == bench::BareRows::Road::OneValue ? QStringLiteral("A") : QStringLiteral("B");
        QVector<QVariantList> rows;
        for (int i = 1; i <= 1100; ++i) rows << QVariantList{docno, i};
        bench::BareRows(conn, line, road).write(rows);
    }
    // The header's two values come first, then one list per line in the order of that statement's
    // marks.
    bench::BareStagedVoucher(conn, QStringLiteral("INSERT INTO bare_head (docno, kind, n) VALUES (?, 'V', ?)"), line)
        .write({QStringLiteral("C"), 3}, {{QStringLiteral("C"), 1}, {QStringLiteral("C"), 2}});
    // 1100 rows from each road and the voucher's 2 lines make 2202.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM bare_line WHERE kind = 'K''1' AND note IS NULL AND "
                                         "n = 7"))
                  .toInt(),
              2202);
    // The items picked are the first, the last and the pair on either side of 1024. C has only
    // items 1 and 2, so it gives a single row here.
    EXPECT_EQ(
        rowsOf(conn, QStringLiteral("SELECT docno, rowitem, kind, note, n FROM bare_line WHERE rowitem IN "
                                    "(1, 1024, 1025, 1100) ORDER BY docno, rowitem")),
        QStringList({"A|1|K'1|null|7", "A|1024|K'1|null|7", "A|1025|K'1|null|7", "A|1100|K'1|null|7", "B|1|K'1|null|7",
                     "B|1024|K'1|null|7", "B|1025|K'1|null|7", "B|1100|K'1|null|7", "C|1|K'1|null|7"}));
    EXPECT_EQ(rowsOf(conn, QStringLiteral("SELECT docno, kind, n FROM bare_head")), QStringList({"C|V|3"}));

    bench::BareDeletes deletes(conn, {QStringLiteral("DELETE FROM bare_line WHERE docno = ?"),
                                      QStringLiteral("DELETE FROM bare_head WHERE docno = ?")});
    Transaction tx(conn);
    // The result is not the total of rows removed, which would be 3: two lines and one header.
    EXPECT_EQ(deletes.run({QStringLiteral("C")}), 1);
    tx.commit();
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM bare_line WHERE docno = 'C'")).toInt(), 0);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM bare_head")).toInt(), 0);
    // 2202 less C's 2 lines leaves the rows of A and B untouched.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM bare_line")).toInt(), 2200);
}

}  // namespace

INSTANTIATE_DB_TEST(BareRowsTest);
