// The copy engine on both engines: a declaration's columns as its rows say, every value
// checked against its registry column, and a fault named by caption, source row and column.
#include "runs/LedgerRun.h"
#include "schema/SchemaRegistry.h"
#include "support/CompanyDbFixture.h"
#include "upkeep/CopyEngine.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class RowsSource : public CopySource {
public:
    explicit RowsSource(QVector<QVariantList> rows) : m_rows(std::move(rows)) {}
    qint64 rowCount() const override { return m_rows.size(); }
    bool next() override { return ++m_at < m_rows.size(); }
    QVariant value(int column) const override { return m_rows[m_at].value(column); }

private:
    QVector<QVariantList> m_rows;
    qsizetype m_at = -1;
};

// Products: code trimmed and required, a rule on a second column, constants.
CopyMapping products() {
    CopyMapping m;
    m.caption = QStringLiteral("สินค้า");
    m.sourceTable = QStringLiteral("items");
    m.destination = QStringLiteral("tb_ic_product");
    m.columns = {CopyColumn::from(QStringLiteral("productid"), QStringLiteral("code"), true, true),
                 CopyColumn::from(QStringLiteral("productname"), QStringLiteral("name"), true, true),
                 CopyColumn::from(QStringLiteral("groupid"), QStringLiteral("grp"), true).with(lastChars(3)),
                 CopyColumn::from(QStringLiteral("WeightPack"), QStringLiteral("weight")),
                 CopyColumn::fixed(QStringLiteral("vattype"), QStringLiteral("V"))};
    return m;
}

class CopyEngineTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }
    // Copies in a run of its own; the run's message ("" when it committed).
    QString copy(const CopyMapping& m, const QVector<QVariantList>& rows, qint64* written = nullptr) {
        LedgerRunWorker worker(conn.reopenText(), QStringLiteral("copy_test"), 1);
        worker.exec([&](LedgerRun& run) {
            RowsSource source(rows);
            const qint64 n = CopyEngine(run, schema::Registry::instance()).copy(m, source);
            if (written) *written = n;
        });
        return worker.outcome() == RunOutcome::Done ? QString() : worker.message();
    }
    QStringList products() {
        QStringList out;
        QSqlQuery q = conn.Query(QStringLiteral(
            "SELECT productid, productname, groupid, WeightPack, vattype FROM tb_ic_product ORDER BY productid"));
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               decimalFromDb(q.value(3)).toString(), q.value(4).toString()}
                       .join(QLatin1Char('|'));
        return out;
    }
};

TEST_P(CopyEngineTest, RowsArriveAsDeclared) {
    qint64 written = 0;
    ASSERT_EQ(copy(::products(),
                   {{QStringLiteral("  P1 "), QStringLiteral(" น้ำ "), QStringLiteral("XG01"),
                     QVariant::fromValue(*Decimal::parse(u"10000000000000.1234"))},
                    {QStringLiteral("P'2"), QStringLiteral("ชา"), QVariant(), qint64(3)}},
                   &written),
              QString());
    EXPECT_EQ(written, 2);
    EXPECT_EQ(products().join(QLatin1Char(';')), QStringLiteral("P'2|ชา||3.0000|V;P1|น้ำ|G01|10000000000000.1234|V"));
}

TEST_P(CopyEngineTest, AFaultIsNamedAndNothingIsWritten) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('KEEP', 'เดิม')"));
    const QStringList before = products();
    auto row = [](const QVariant& code, const QVariant& weight = qint64(0)) {
        return QVariantList{code, QStringLiteral("ชื่อ"), QStringLiteral("G"), weight};
    };
    struct Case {
        QVector<QVariantList> rows;
        const char* said;
    };
    const Case cases[] = {
        {{row(QStringLiteral("A")), row(QVariant())}, "สินค้า แถวที่ 2 คอลัมน์ code: ไม่มีค่า (NULL)"},
        {{row(QStringLiteral("A")), row(QStringLiteral("a "))}, "สินค้า แถวที่ 2 คอลัมน์ code: รหัส a ซ้ำกับแถวที่ 1"},
        {{row(QStringLiteral("123456789012345678901"))}, "สินค้า แถวที่ 1 คอลัมน์ code: ข้อความยาวเกิน 20 ตัวอักษร"},
        {{row(QStringLiteral("A"), QStringLiteral("หนัก"))}, "สินค้า แถวที่ 1 คอลัมน์ weight"},
        // Past the registry's checks, refused by the engine: named by its own row.
        {{row(QStringLiteral("A")), row(QStringLiteral("B")), row(QStringLiteral("keep"))}, "สินค้า แถวที่ 3:"},
    };
    for (const Case& c : cases) {
        const QString message = copy(::products(), c.rows);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.said))) << message.toStdString();
        EXPECT_EQ(products(), before);
    }
}

}  // namespace

INSTANTIATE_DB_TEST(CopyEngineTest);
