// The code places cover every column of the registry that holds a supplier, customer or
// product code, each place names a real column, and the tables both sides share keep to
// their side.
#include "schema/CodePlaces.h"
#include "schema/SchemaRegistry.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace schema;

namespace {

// Both tests loop over this array, so a master kind is covered only once it stands here.
const MasterKind kKinds[] = {MasterKind::Supplier, MasterKind::Customer, MasterKind::Product};

// Folds the whole "table.column" text to lower case, so a registry name such as LocationID and a
// place written locationid give the same key in the set lookups and comparisons below.
QString placeKey(const QString& table, const QString& column) { return (table + QLatin1Char('.') + column).toLower(); }

}  // namespace

TEST(CodePlacesTest, EveryCodeColumnOfTheRegistryIsPlaced) {
    QSet<QString> placed;
    for (MasterKind k : kKinds)
        for (const CodePlace& p : codePlaces(k)) placed.insert(placeKey(p.table, p.column));
    // Columns are recognised by their whole lower-cased name. A code column under a new name
    // passes unnoticed until that name is added here.
    const QSet<QString> codeColumns = {QStringLiteral("personid"), QStringLiteral("productid"),
                                       QStringLiteral("productid_b"), QStringLiteral("productid_n"),
                                       QStringLiteral("proid")};
    int seen = 0;
    for (const Table& t : Registry::instance().tables())
        for (const Column& c : t.columns)
            if (codeColumns.contains(c.name.toLower())) {
                ++seen;
                EXPECT_TRUE(placed.contains(placeKey(t.name, c.name)))
                    << t.name.toStdString() << "." << c.name.toStdString() << " is in no list of code places";
            }
    // Guards against an empty pass: if no registry column matched the names above, the loop would
    // check nothing and still succeed.
    EXPECT_GT(seen, 50);
}

TEST(CodePlacesTest, EachPlaceIsARegistryTextColumnAndSharedTablesKeepToTheirSide) {
    const Registry& reg = Registry::instance();
    for (MasterKind k : kKinds) {
        const QVector<CodePlace>& places = codePlaces(k);
        // Fatal, because front() on the next line has no meaning for an empty list.
        ASSERT_FALSE(places.isEmpty());
        EXPECT_EQ(places.front().role, PlaceRole::Master);
        QSet<QString> seen;
        for (const CodePlace& p : places) {
            const Table* t = reg.table(p.table);
            // Fatal, because the pointer is followed on the next line; the same holds for the
            // column below.
            ASSERT_NE(t, nullptr) << p.table.toStdString();
            const Column* c = t->column(p.column);
            ASSERT_NE(c, nullptr) << p.table.toStdString() << "." << p.column.toStdString();
            EXPECT_TRUE(c->isText());
            // The set starts empty for each kind, so one column may stand under both Supplier and
            // Customer, but not twice under one of them.
            EXPECT_FALSE(seen.contains(placeKey(p.table, p.column))) << "twice: " << p.table.toStdString();
            seen.insert(placeKey(p.table, p.column));
        }
    }
    // A table that holds a code of both suppliers and customers carries each side's
    // condition, different for the two.
    for (const CodePlace& s : codePlaces(MasterKind::Supplier))
        for (const CodePlace& c : codePlaces(MasterKind::Customer))
            if (s.role == PlaceRole::Use && placeKey(s.table, s.column) == placeKey(c.table, c.column)) {
                EXPECT_FALSE(s.sideCondition.isEmpty()) << s.table.toStdString();
                EXPECT_FALSE(c.sideCondition.isEmpty()) << c.table.toStdString();
                // With equal conditions both sides would pick the same rows of the shared column,
                // and a supplier's code could not be told from a customer's.
                EXPECT_NE(s.sideCondition, c.sideCondition) << s.table.toStdString();
            }
    EXPECT_EQ(masterPlace(MasterKind::Product).table, QStringLiteral("tb_ic_product"));
    EXPECT_EQ(codeLength(MasterKind::Customer), 10);
    EXPECT_EQ(codeLength(MasterKind::Product), 20);
}
