// The outside ledger's database on its three kinds of source: found from the group file,
// tables and columns case-blind, reserved names quoted, numbers exact, rows counted before
// they are read, conditions bound, writes in a transaction on ODBC and refused on Access.
#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/OutsideSource.h"
#include "support/OutsideLedgers.h"

#include <QDate>

#include <gtest/gtest.h>

using outside::Equal;
using outside::Source;
using outside::Target;

// Parameterised runs of the outside ledger's source over three kinds of database, two through ODBC
// and one Access file. Each test builds an OutsideLedger for its kind and skips where that ledger
// reports a reason, then turns the ledger's connection text into a Target and opens a Source on
// it. The ODBC ledgers get their tables and rows from fill before the source is opened; the Access
// one brings its own rows and is only read. A last plain test checks how connection texts are
// sorted into targets, without opening any database.
class OutsideSourceTest : public ::testing::TestWithParam<OutsideKind> {};

namespace {

// The rows the ODBC sources are given: those of the small Access fixture's books and of
// two of its accounts, the names spelled in another case than the reads ask.
void fill(OutsideLedger& l) {
    // ASSERT macros return from the function they stand in, so fill has to stay void. The text in
    // why is printed only when a step fails.
    QString why;
    ASSERT_TRUE(createOutsideTables(l, &why)) << why.toStdString();
    // The statements run one at a time, so a failure names the one that caused it. The columns no,
    // type, date and desc stand in double quotes because they are SQL words; the unquoted names
    // may be folded to another case by the engine.
    for (const QString& s :
         {QStringLiteral(
              "INSERT INTO gl_book (id, name) VALUES ('JV', 'สมุดรายวันทั่วไป'), ('PV', 'x'), (' GJ ', 'y'), ('SV', 'z'), "
              "('RV', 'w')"),
          QStringLiteral("INSERT INTO gl_accountchart (\"no\", name, nameeng, \"type\", BF_Term) VALUES "
                         "('1110-01', 'เงินสด', 'Cash', 1, 12345678901.25), ('2100-01', 'เจ้าหนี้', NULL, 2, -0.01)"),
          QStringLiteral("INSERT INTO GL_Trans (BookID, DocNo, \"date\", \"desc\", TotalBalance, Post_YN) VALUES "
                         "('JV', 'JV6701-0001', '2024-01-15', 'a', 1070.1250, 0)")})
        ASSERT_TRUE(l.exec(s, &why)) << why.toStdString();
}

}  // namespace

TEST_P(OutsideSourceTest, ReadsAGroupsTablesCaseBlindAndExact) {
    OutsideLedger ledger(GetParam());
    if (!ledger.skipped().isEmpty()) GTEST_SKIP() << ledger.skipped().toStdString();
    // The Access ledger comes with its rows and its source refuses writes, so only the ODBC kinds
    // are filled.
    if (GetParam() != OutsideKind::Access) fill(ledger);

    Target target;
    ASSERT_TRUE(outside::targetOf(ledger.connectionText(), target)) << ledger.connectionText().toStdString();
    EXPECT_EQ(target.kind, GetParam() == OutsideKind::Access ? outside::Kind::Access : outside::Kind::Odbc);
    Source src;
    QString why;
    ASSERT_TRUE(src.open(target, &why)) << why.toStdString();
    // Being writable follows from the kind of source alone, and the write test below relies on the
    // same split.
    EXPECT_EQ(src.canWrite(), GetParam() != OutsideKind::Access);
    // Both names are asked in another case than fill wrote them. An unknown table gives an empty
    // name, not an exception, unlike an unknown column in read.
    EXPECT_FALSE(src.tableName(QStringLiteral("gl_trans")).isEmpty());
    EXPECT_FALSE(src.tableName(QStringLiteral("GL_ACCOUNTCHART")).isEmpty());
    EXPECT_TRUE(src.tableName(QStringLiteral("gl_nothing")).isEmpty());

    // Reserved column names in any case, counted first.
    auto rows = src.read(QStringLiteral("GL_AccountChart"), {QStringLiteral("NO"), QStringLiteral("Type"),
                                                             QStringLiteral("bf_term"), QStringLiteral("NameEng")});
    // The count has to be known before the first next(). More than one row is asked for because
    // fill inserts two accounts and the Access books hold others.
    EXPECT_GT(rows->rowCount(), 1);
    qint64 n = 0;
    bool sawCash = false;
    while (rows->next()) {
        ++n;
        // The exact amounts are pinned only for the rows written by fill; on Access the loop just
        // counts.
        if (rows->value(0).toString() == QLatin1String("1110-01") && GetParam() != OutsideKind::Access) {
            sawCash = true;
            EXPECT_EQ(rows->value(1).toLongLong(), 1);
            // The type is asserted before the value: value<Decimal>() on a variant that cannot be
            // converted gives a default Decimal, which would hide what really came back.
            ASSERT_EQ(rows->value(2).metaType(), QMetaType::fromType<Decimal>()) << rows->value(2).typeName();
            EXPECT_EQ(rows->value(2).value<Decimal>(), *Decimal::parse(u"12345678901.25"));
        }
    }
    // Walking the rows must reach exactly the number announced beforehand.
    EXPECT_EQ(n, rows->rowCount());
    if (GetParam() != OutsideKind::Access) {
        EXPECT_TRUE(sawCash);
    }

    // A bound condition; a missing column is named.
    auto jv = src.read(QStringLiteral("gl_book"), {QStringLiteral("id"), QStringLiteral("name")},
                       {Equal{QStringLiteral("ID"), QStringLiteral("JV")}});
    // fill inserts five books, of which the condition on ID keeps JV alone.
    EXPECT_EQ(jv->rowCount(), 1);
    ASSERT_TRUE(jv->next());
    EXPECT_EQ(jv->value(0).toString(), QStringLiteral("JV"));
    EXPECT_FALSE(jv->next());
    try {
        // Reaching the line after this call means that no exception came, so the test records the
        // failure itself.
        src.read(QStringLiteral("gl_book"), {QStringLiteral("nothere")});
        ADD_FAILURE() << "a missing column read";
    } catch (const SvError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("nothere"))) << e.description().toStdString();
    }
}

TEST_P(OutsideSourceTest, WritesInOneTransactionOnOdbcOnly) {
    OutsideLedger ledger(GetParam());
    if (!ledger.skipped().isEmpty()) GTEST_SKIP() << ledger.skipped().toStdString();
    Target target;
    ASSERT_TRUE(outside::targetOf(ledger.connectionText(), target));
    Source src;
    QString why;
    // An Access source opens normally, and only begin and insert throw. The branch returns before
    // fill, which would need to write.
    if (GetParam() == OutsideKind::Access) {
        ASSERT_TRUE(src.open(target, &why)) << why.toStdString();
        EXPECT_THROW(src.begin(), SvError);
        EXPECT_THROW(src.insert(QStringLiteral("gl_book"), {QStringLiteral("id")}, {QStringLiteral("X")}), SvError);
        return;
    }
    fill(ledger);
    ASSERT_TRUE(src.open(target, &why)) << why.toStdString();
    const QStringList cols = {QStringLiteral("bookid"), QStringLiteral("docno"),        QStringLiteral("DATE"),
                              QStringLiteral("DESC"),   QStringLiteral("totalbalance"), QStringLiteral("post_yn")};
    src.begin();
    // remove returns the number of rows deleted. Both conditions have to match, so only the
    // document inserted by fill goes.
    EXPECT_EQ(src.remove(QStringLiteral("gl_trans"), {Equal{QStringLiteral("bookid"), QStringLiteral("JV")},
                                                      Equal{QStringLiteral("docno"), QStringLiteral("JV6701-0001")}}),
              1);
    // The quote in O'Neil would end a literal if the value were pasted into the SQL, so it shows
    // that the values are bound.
    src.insert(QStringLiteral("gl_trans"), cols,
               {QStringLiteral("JV"), QStringLiteral("JV6701-0002"), QDate(2024, 2, 1), QStringLiteral("O'Neil"),
                QVariant::fromValue(*Decimal::parse(u"99999999999999.9999")), 0});
    src.rollback();
    EXPECT_EQ(src.read(QStringLiteral("gl_trans"), {QStringLiteral("docno")})->rowCount(), 1);  // as before

    // SQLite keeps a numeric column's value as a double where it is not whole: the SQLite
    // source is checked at a size a double holds, PostgreSQL at the top of the range.
    const Decimal big =
        *Decimal::parse(GetParam() == OutsideKind::PostgresOdbc ? u"99999999999999.9999" : u"12345678.1250");
    src.begin();
    src.insert(QStringLiteral("gl_trans"), cols,
               {QStringLiteral("JV"), QStringLiteral("JV6701-0002"), QDate(2024, 2, 1), QStringLiteral("O'Neil"),
                QVariant::fromValue(big), 0});
    src.commit();
    auto back = src.read(QStringLiteral("gl_trans"),
                         {QStringLiteral("desc"), QStringLiteral("totalbalance"), QStringLiteral("date")},
                         {Equal{QStringLiteral("docno"), QStringLiteral("JV6701-0002")}});
    // The insert rolled back above used the same docno, so a leftover of it would show here as a
    // second row, unless a key of the table had refused the second insert.
    ASSERT_EQ(back->rowCount(), 1);
    ASSERT_TRUE(back->next());
    EXPECT_EQ(back->value(0).toString(), QStringLiteral("O'Neil"));
    EXPECT_EQ(back->value(1).value<Decimal>(), big);
    // toDate accepts a date as well as a date with time, whichever the driver returns for the
    // column.
    EXPECT_EQ(back->value(2).toDate(), QDate(2024, 2, 1));
}

TEST(OutsideSource, AGroupWithoutDataSourceNamesNoTarget) {
    Target t;
    EXPECT_FALSE(outside::targetOf(QString(), t));
    // A provider alone says how to connect but not to what, so no target comes out.
    EXPECT_FALSE(outside::targetOf(QStringLiteral("Provider=MSDASQL.1;"), t));
    // The key is found in capitals too, and the path is taken without the closing semicolon.
    ASSERT_TRUE(outside::targetOf(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;DATA SOURCE=/x/y.mdb;"), t));
    EXPECT_EQ(t.kind, outside::Kind::Access);
    EXPECT_EQ(t.name, QStringLiteral("/x/y.mdb"));
    // A DSN makes the target ODBC even with no provider given, and the blank inside its name is
    // kept.
    ASSERT_TRUE(outside::targetOf(QStringLiteral("DSN=Ledger 1;"), t));
    EXPECT_EQ(t.kind, outside::Kind::Odbc);
    EXPECT_EQ(t.name, QStringLiteral("Ledger 1"));
}

INSTANTIATE_TEST_SUITE_P(Sources, OutsideSourceTest,
                         ::testing::Values(OutsideKind::PostgresOdbc, OutsideKind::SqliteOdbc, OutsideKind::Access),
                         outsideName);
