// The product-code change on both engines: every column the registry declares with a
// product code moves from the old code to the new one (a row put in each, so that a
// table added later cannot be forgotten); an empty code, another product's code or a
// code still carried by document lines is refused and the whole change undone; pairs
// apply top to bottom.
#include "catalog/CodeChange.h"
#include "schema/SchemaRegistry.h"
#include "support/CompanyDbFixture.h"

#include <QSet>

namespace {

class ProductCodeChangeTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }

    // One row of the table with every product column holding `code`; the other key and
    // required columns get a value of their type.
    void rowWith(const schema::Table& t, const QString& code) {
        QStringList names, marks;
        QVariantList values;
        for (const schema::Column& c : t.columns) {
            if (c.identity) continue;
            QVariant v;
            const bool product = [&] {
                for (const schema::CodePlace& p : schema::codePlaces(schema::MasterKind::Product))
                    if (p.table == t.name && p.column == c.name) return true;
                return false;
            }();
            if (product)
                v = code;
            else if (!c.notNull && !t.key.contains(c.name, Qt::CaseInsensitive))
                continue;
            else if (c.isText())
                v = QStringLiteral("k");
            else if (c.isWhole() || c.isExactNumber())
                v = 1;
            else if (c.type == schema::Type::DateTime)
                v = QDate(2024, 1, 1);
            else
                v = 0.0;
            names << c.name;
            marks << QStringLiteral("?");
            values << v;
        }
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(t.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     values);
    }
    qint64 holding(const schema::CodePlace& c, const QString& code) {
        return conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table, c.column), {code})
            .toLongLong();
    }
    void product(const QString& code) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES (?, ?)"), {code, code});
    }
    // The pairs in one transaction, committed when they all apply.
    QString change(const QVector<ProductCodePair>& pairs) {
        try {
            Transaction tx(conn);
            changeProductCodes(conn, pairs);
            tx.commit();
        } catch (const ProductCodeRefusal& r) {
            return r.message();
        }
        return {};
    }
};

TEST_P(ProductCodeChangeTest, EveryProductColumnOfTheRegistryMoves) {
    const QVector<schema::CodePlace>& columns = schema::codePlaces(schema::MasterKind::Product);
    QSet<QString> tables;
    for (const schema::CodePlace& c : columns) tables.insert(c.table.toLower());
    // The tables a hand list once left on the old code are among them.
    for (const char* t : {"tb_ic_productdesc", "tb_ic_stockcardavg", "tb_sal_pricelist", "tb_sal_pricelist_sub",
                          "tb_sal_quotation_sub", "tb_ic_product", "tb_ic_countstock_doc"})
        EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
    const QString oldCode = QStringLiteral("O'LD-1");
    for (const QString& t : tables) rowWith(*schema::Registry::instance().table(t), oldCode);
    EXPECT_EQ(change({{QStringLiteral("  ") + oldCode, QStringLiteral("NEW-1 ")}}), QString());
    for (const schema::CodePlace& c : columns) {
        EXPECT_EQ(holding(c, oldCode), 0) << c.table.toStdString() << "." << c.column.toStdString();
        EXPECT_EQ(holding(c, QStringLiteral("NEW-1")), 1) << c.table.toStdString() << "." << c.column.toStdString();
    }
}

TEST_P(ProductCodeChangeTest, ACodeEmptyOrInUseIsRefusedAndTheWholeChangeUndone) {
    for (const char* p : {"A", "B", "C"}) product(QLatin1String(p));
    // Z is no product, but a sale line still carries it.
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_salecash_sub (docno, productid, rowitem) VALUES ('S1', 'Z', 1)"));
    const struct {
        const char* name;
        QVector<ProductCodePair> pairs;
    } cases[] = {
        {"empty", {{"C", "X"}, {"A", "  "}}},
        {"another product's code", {{"C", "X"}, {"A", "b"}}},
        {"a code left in documents", {{"C", "X"}, {"A", "Z"}}},
        {"the pairs in the wrong order", {{"A", "B"}, {"B", "C"}}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(change(c.pairs).isEmpty()) << c.name;
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_product WHERE productid IN ('A', 'B', 'C')"))
                      .toLongLong(),
                  3)
            << c.name;
    }
    // Top to bottom: B takes the free code D, then A takes B; an unknown code is passed over,
    // and a code changed to itself in other letters keeps its rows.
    EXPECT_EQ(change({{"B", "D"}, {"A", "B"}, {"NONE", "Q"}, {"c", "c"}}), QString());
    QStringList codes;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT productid FROM tb_ic_product ORDER BY productid"));
    while (q.next()) codes << q.value(0).toString();
    EXPECT_EQ(codes, (QStringList{"B", "c", "D"}));
}

INSTANTIATE_DB_TEST(ProductCodeChangeTest);

}  // namespace
