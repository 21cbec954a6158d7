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

// A figure is judged by its last bare side unless it names one, is flat against its last
// smaller side, and may be neither; a side of another kind never judges it.
TEST(BenchFrame, AFigureIsJudgedAndFlatByTheSidesItsBenchmarkMarks) {
    using bench::Judge;
    const bench::Baseline bare{"bare", 1.0}, lighter{"lighter bare", 0.5}, smaller{"at 1,000", 2.0, Judge::Smaller},
        other{"the program's own reads", 0.1, Judge::Other};
    const struct {
        bench::Figure figure;
        int judged, flat;
    } cases[] = {
        {{"one bare side", 1.0, {bare}}, 0, -1},
        {{"the last bare side judges", 1.0, {bare, lighter}}, 1, -1},
        {{"another kind never judges", 1.0, {bare, other}}, 0, -1},
        {{"only another kind", 1.0, {other}}, -1, -1},
        {{"judged and flat", 1.0, {smaller, bare, other}}, 1, 0},
        {{"flat alone", 1.0, {other, smaller}}, -1, 1},
        {{"a side named", 1.0, {bare, lighter}, 0}, 0, -1},
        {{"no sides", 1.0, {}}, -1, -1},
        {bench::informative({"for reading", 1.0, {bare, smaller}}), -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bench::judgingSide(c.figure), c.judged) << c.figure.name.toStdString();
        EXPECT_EQ(bench::flatSide(c.figure), c.flat) << c.figure.name.toStdString();
    }
    const bench::Figure named = bench::judgedAgainst({"named", 1.0, {bare, lighter, smaller}}, "bare");
    EXPECT_EQ(bench::judgingSide(named), 0);
    EXPECT_EQ(bench::flatSide(named), 2);
    EXPECT_THROW(bench::judgedAgainst({"no such side", 1.0, {bare}}, "lighter bare"), bench::BenchFailure);
    // A floor is marked beside the side that judges, and never judges itself.
    const bench::Figure floored = bench::withFloor({"floored", 1.0, {bare, lighter}}, "lighter bare");
    EXPECT_TRUE(floored.baselines[1].floor);
    EXPECT_FALSE(floored.baselines[0].floor);
    EXPECT_THROW(bench::withFloor({"no such floor", 1.0, {bare}}, "lighter bare"), bench::BenchFailure);

    bench::Result r;
    r.figures << bench::Figure{"kept", 1.0, {bare}} << bench::Figure{"bare side's own", 1.0, {bare, smaller}};
    bench::makeInformative(r, 1);
    EXPECT_EQ(bench::judgingSide(r.figures[0]), 0);
    EXPECT_EQ(bench::judgingSide(r.figures[1]), -1);
    EXPECT_EQ(bench::flatSide(r.figures[1]), -1);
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
