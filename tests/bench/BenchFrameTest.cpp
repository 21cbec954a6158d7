// The benchmark program's frame: the side a figure is judged against, and where its
// databases' scratch folders (a SQLite company's file with them) are made.
#include "bench/Bench.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Honest sides of the same result: the lightest goes last, the others keep their order.
TEST(BenchFrame, TheLightestSideIsPrintedLast) {
    const struct {
        QVector<bench::Baseline> sides;
        QStringList order;
    } cases[] = {
        {{{"a", 1.0}, {"b", 2.0}}, {"b", "a"}},
        {{{"a", 2.0}, {"b", 1.0}}, {"a", "b"}},
        {{{"a", 3.0}, {"b", 1.0}, {"c", 2.0}}, {"a", "c", "b"}},
        {{{"a", 1.0}, {"b", 1.0}}, {"a", "b"}},
        {{{"a", 1.0}}, {"a"}},
    };
    for (const auto& c : cases) {
        QStringList order;
        for (const bench::Baseline& b : bench::lightestLast(c.sides)) order << b.name;
        EXPECT_EQ(order, c.order) << c.order.join(u',').toStdString();
    }
}

class BenchFolderTest : public DbTest {};

// A folder set (a memory file system's, say) holds each database's scratch folder, and a
// SQLite company's file; unset, the system's temporary folder does.
TEST_P(BenchFolderTest, ADatabaseIsMadeInTheFolderSet) {
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    bench::BenchDatabase::setFolder(chosen.path());
    {
        bench::BenchDatabase db(engine());
        EXPECT_EQ(QFileInfo(db.tempPath()).absolutePath(), QFileInfo(chosen.path()).absoluteFilePath());
        if (!db.isPg()) {
            EXPECT_TRUE(db.connectionText().dataSource.startsWith(chosen.path()));
        }
    }
    bench::BenchDatabase::setFolder(QString());
    bench::BenchDatabase db(engine());
    EXPECT_EQ(QFileInfo(db.tempPath()).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
}

}  // namespace

INSTANTIATE_DB_TEST(BenchFolderTest);
