// The Access reader on the shared fixtures: typed columns, NULL told apart, Currency and
// Numeric exact, rows in the file's order, names matched case-blind, faults named.
#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/AccessFile.h"
#include "support/AccessFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using accessdb::File;
using accessdb::Kind;

// Column indexes below follow the list passed to read(), not the table's own order: 0 is
// CreditLimit, 1 code, 2 name1, 3 creditday and 4 telephone. Reordering that list means
// renumbering the checks.
TEST(AccessFile, ReadsTypedColumnsInFileOrder) {
    ACCESS_FIXTURE_OR_SKIP(path, "varnok-small.mdb");
    File file;
    QString why;
    ASSERT_TRUE(file.open(path, &why)) << why.toStdString();
    EXPECT_EQ(file.version(), QStringLiteral("JET4"));
    EXPECT_EQ(file.tables().size(), 9);
    EXPECT_TRUE(file.tables().contains(QStringLiteral("vkbankbranch")));

    // Asked in another order and case than the file's; address1 (a memo) is not asked.
    auto t = file.read(QStringLiteral("VKAP"),
                       {QStringLiteral("CreditLimit"), QStringLiteral("code"), QStringLiteral("name1"),
                        QStringLiteral("creditday"), QStringLiteral("telephone")});
    // The count is checked before the first next(), so it must be known without stepping through
    // the rows.
    EXPECT_EQ(t->rowCount(), 6);
    EXPECT_EQ(t->column(0).kind, Kind::Exact);
    EXPECT_EQ(t->column(0).scale, 2);
    EXPECT_EQ(t->column(1).kind, Kind::Text);
    EXPECT_EQ(t->column(1).length, 20);
    EXPECT_EQ(t->column(3).kind, Kind::Whole);
    ASSERT_TRUE(t->next());
    EXPECT_EQ(t->value(0).value<Decimal>(), *Decimal::parse(u"500000.00"));
    EXPECT_EQ(t->value(1).toString(), QStringLiteral("S0001"));
    EXPECT_EQ(t->value(2).toString(), QStringLiteral("บริษัท วัสดุก่อสร้างไทย จำกัด"));
    EXPECT_EQ(t->value(3).toLongLong(), 30);
    ASSERT_TRUE(t->next());
    EXPECT_EQ(t->value(1).toString(), QStringLiteral(" S0002 "));  // blanks as stored
    // The second row holds NULL in both CreditLimit and telephone but a real 0 in creditday, so
    // one row shows the two kept apart.
    EXPECT_TRUE(t->isNull(0));
    EXPECT_TRUE(t->isNull(4));
    EXPECT_FALSE(t->isNull(3));  // a 0 is no NULL
    EXPECT_EQ(t->value(3).toLongLong(), 0);
    ASSERT_TRUE(t->next());
    EXPECT_EQ(t->value(1).toString(), QStringLiteral("S'0003"));
    EXPECT_EQ(t->value(0).value<Decimal>(), *Decimal::parse(u"1234567.89"));
    // Three rows were taken by the checks above, so the count starts at 3 and the loop must add
    // three more to reach 6.
    int rows = 3;
    while (t->next()) ++rows;
    EXPECT_EQ(rows, 6);

    // Currency keeps its four places exactly.
    auto items = file.read(QStringLiteral("vkitem"), {QStringLiteral("price")});
    ASSERT_TRUE(items->next());
    EXPECT_EQ(items->column(0).scale, 4);
    EXPECT_EQ(items->value(0).value<Decimal>(), *Decimal::parse(u"12.5"));
}

TEST(AccessFile, NamesWhatItCannotRead) {
    ACCESS_FIXTURE_OR_SKIP(path, "varnok-missing-column.mdb");
    File file;
    QString why;
    ASSERT_TRUE(file.open(path, &why));
    // FAIL() returns from the test rather than throwing, so the catch below sees only what read()
    // throws, and the message must name the absent column, not code, which is asked beside it.
    try {
        file.read(QStringLiteral("vkar"), {QStringLiteral("code"), QStringLiteral("billcredit")});
        FAIL() << "a missing column was read";
    } catch (const SvError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("billcredit"))) << e.description().toStdString();
    }
    try {
        // With no columns asked, the table's name is the one thing left to be refused.
        file.read(QStringLiteral("vknone"), {});
        FAIL() << "a missing table was read";
    } catch (const SvError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("vknone")));
    }

    QTemporaryDir dir;
    const QString notMdb = dir.filePath(QStringLiteral("x.mdb"));
    QFile f(notMdb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an access file at all, just text\n");
    // Closed before the reader opens it, so the text is on disk and not still in QFile's buffer.
    f.close();
    File other;
    EXPECT_FALSE(other.open(notMdb, &why));
    EXPECT_FALSE(why.isEmpty());
    // A path with no file and a null path both come back as false from open(), not as an
    // exception.
    EXPECT_FALSE(other.open(dir.filePath(QStringLiteral("none.mdb")), &why));
    EXPECT_FALSE(other.open(QString(), &why));
}

TEST(AccessFile, ADamagedFileIsRefusedNotReadInPart) {
    // Thirty bytes overwritten: a row that no longer reads, and a table that gives more rows
    // than its header counts. Before, the first was passed by and the second read as it came.
    struct Case {
        const char* fixture;
        // The expected message belongs to this seed and fixture together; changing either one
        // calls for a new text.
        quint32 seed;
        const char* table;
        const char* said;
    };
    const Case cases[] = {
        {"varnok-10k.mdb", 9, "vkitemunit", "ตาราง vkitemunit แถวที่ 10 อ่านไม่ได้ (ตารางมี 20 แถว อ่านได้ 9 แถว)"},
        {"outside-ledger-small.mdb", 35, "GL_Trans", "ตาราง GL_Trans มี 5 แถว แต่อ่านได้ 10 แถว"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString path = accessFixture(QString::fromLatin1(c.fixture));
        // Passes over this case alone; GTEST_SKIP() would leave the test and drop the case after
        // it.
        if (path.isEmpty()) continue;
        const QString copy = damagedAccessCopy(path, dir.path(), c.seed);
        ASSERT_FALSE(copy.isEmpty());
        File file;
        QString why;
        // The damaged copy must still open: the fault lies in a table's rows and is met only when
        // they are read.
        ASSERT_TRUE(file.open(copy, &why)) << why.toStdString();
        const QString table = QString::fromLatin1(c.table);
        // Stands outside the try, so an exception here fails the test: the damage has to be
        // reported by next(), not by read().
        auto t = file.read(table, file.columns(table));
        try {
            while (t->next()) {}
            FAIL() << "the damaged table read to its end";
        } catch (const SvError& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.said))) << e.description().toStdString();
        }
    }
}

// A file cut short reads, table by table, every value as the whole file holds it, or is
// refused as damaged: never with the rows past the cut read as NULLs.
TEST(AccessFile, AFileCutShortIsRefusedAsDamaged) {
    struct Case {
        const char* fixture;
        double keep;  // the part of the file kept
        int extra;    // bytes past a page's start: 0 cuts on a page boundary
    };
    const Case cases[] = {
        {"varnok-10k.mdb", 0.5, 100}, {"varnok-10k.mdb", 0.75, 0},          {"varnok-10k.mdb", 0.9, 2048},
        {"varnok-10k.mdb", 0.98, 1},  {"outside-ledger-small.mdb", 0.9, 0}, {"outside-ledger-small.mdb", 0.95, 700},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        // Fixtures repeat among the cases, so the trace adds the part kept and the extra bytes, as
        // in "varnok-10k.mdb 0.500000 +100".
        SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(c.keep) + " +" + std::to_string(c.extra));
        const QString path = accessFixture(QString::fromLatin1(c.fixture));
        if (path.isEmpty()) GTEST_SKIP() << "Access fixture " << c.fixture << " not found";
        QFile whole(path);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        // The division rounds down to whole 4096-byte pages. A file of 1,000,000 bytes with keep
        // 0.9 gives 900,000 / 4096 = 219 pages, or 897,024 bytes; an extra of 2048 makes the cut
        // 899,072 bytes long.
        const qsizetype pages = qsizetype(double(bytes.size()) * c.keep) / 4096;
        const QString cut = dir.filePath(QStringLiteral("cut.mdb"));
        QFile out(cut);
        // Every case writes to the same name, so what an earlier, perhaps longer, cut left must be
        // emptied first.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.left(pages * 4096 + c.extra));
        out.close();

        File full, part;
        QString why;
        ASSERT_TRUE(full.open(path, &why)) << why.toStdString();
        // Refusal at opening is a good outcome too, provided the reason says the file is damaged;
        // no tables are left to compare, so the next case follows.
        if (!part.open(cut, &why)) {
            EXPECT_TRUE(why.contains(QStringLiteral("เสียหาย"))) << why.toStdString();
            continue;
        }
        bool refused = false;
        // The names come from the whole file, so a table that the cut copy no longer lists is
        // still asked for and cannot go unnoticed.
        for (const QString& table : full.tables()) {
            try {
                const QStringList columns = full.columns(table);
                auto a = full.read(table, columns);
                auto b = part.read(table, part.columns(table));
                qint64 row = 0;
                // The whole file leads, row by row: a row absent from the cut copy fails at once,
                // and a surplus one fails after the loop. A refusal midway jumps to the catch,
                // with the rows before it already compared.
                while (a->next()) {
                    ++row;
                    ASSERT_TRUE(b->next()) << table.toStdString() << " row " << row;
                    for (int i = 0; i < columns.size(); ++i)
                        ASSERT_EQ(b->value(i), a->value(i))
                            << table.toStdString() << " row " << row << " " << columns[i].toStdString();
                }
                EXPECT_FALSE(b->next());
            } catch (const SvError& e) {
                EXPECT_TRUE(e.description().contains(QStringLiteral("เสียหาย"))) << e.description().toStdString();
                // Ends this table only; the remaining ones are still compared, since those whose
                // pages lie before the cut may read in full.
                refused = true;
            }
        }
        // At least one table must have been refused, or the cut passed without being noticed.
        EXPECT_TRUE(refused) << "a cut file read whole";
    }
}
