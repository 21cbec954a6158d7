// A database of an older release gets the version of every document header; the stored
// documents start at 0 and the structure check asks for the upgrade until it ran.
#include "support/CompanyDbFixture.h"
#include "upgrade/mDbUpkeep.h"

namespace {

class DocumentVersionUpgradeTest : public CompanyDbTest {};

TEST_P(DocumentVersionUpgradeTest, AnOlderDatabaseGetsTheVersionColumns) {
    buildCompany();
    const QStringList headers{"tb_sal_salecash",  "tb_sal_saledebit",      "tb_pur_purchase_return",
                              "tb_sal_quotation", "tb_pur_purchase_sheet", "tb_gl_trans",
                              "tb_ar_bill",       "tb_chq_depositchq",     "tb_chq_chequeresult",
                              "tb_gl_income",     "tb_sal_pricelist",      "tb_ic_countstock_doc",
                              "tb_ic_countstock", "tb_chq_chequetrans"};
    QList<QPair<QString, QString>> missing;
    for (const QString& t : headers) missing << qMakePair(t, QStringLiteral("docversion"));
    makeOldDatabase(missing);
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno) VALUES ('D-1')"));
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    for (const QString& t : headers) EXPECT_TRUE(columnExists(t, QStringLiteral("docversion"))) << t.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docversion FROM tb_sal_saledebit")), QStringList{"0"});
    EXPECT_TRUE(structureIsCurrent(conn));
    conn.Execute(QStringLiteral("ALTER TABLE tb_gl_trans DROP COLUMN docversion"));
    EXPECT_FALSE(structureIsCurrent(conn));
}

INSTANTIATE_DB_TEST(DocumentVersionUpgradeTest);

}  // namespace
