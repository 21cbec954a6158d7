// The print options of a document kind: its template, preview and automatic printing,
// the user's choice of template, and the voucher forms' options from the settings row.
#include "core/Maincode.h"
#include "formprint/PrintFormOptions.h"
#include "support/CompanyDbFixture.h"

#include <QDir>
#include <QFile>

using namespace formprint;

namespace {

// Each test gets a built company database and a temporary folder standing in as the program
// folder, with empty template files under FormPrint. The path is a global, so the old value is
// kept in m_saved for TearDown.
class PrintFormOptionsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A return from the base SetUp does not end this one, so a failed or skipped set-up has to
        // be checked before the database is used.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        m_saved = gs_apppath;
        gs_apppath = tempPath();
        QDir().mkpath(tempPath() + QStringLiteral("/FormPrint"));
        // Only the names matter, since the files stay empty: two end in S2 in different letter
        // case and one belongs to another kind.
        for (const char* n : {"CASH.S2", "CASH2.s2", "CREDIT.S3"}) {
            QFile f(tempPath() + QStringLiteral("/FormPrint/") + QString::fromLatin1(n));
            f.open(QIODevice::WriteOnly);
        }
    }
    void TearDown() override {
        gs_apppath = m_saved;
        CompanyDbTest::TearDown();
    }
    QString m_saved;
};

TEST_P(PrintFormOptionsTest, FormTypeReadsTheKindsRow) {
    conn.Execute(QStringLiteral(
        "UPDATE tb_sys_printform SET filename = 'CASH.S2', preview = 1, autoprint = 2 WHERE formid = 'S2'"));
    conn.Execute(QStringLiteral(
        "UPDATE tb_sys_printform SET filename = NULL, preview = NULL, autoprint = 1 WHERE formid = 'S3'"));
    cPrintForm p;
    // Kind 6 reads the row S2, kind 7 the row S3 and kind 27 the row B1.
    p.FormType(conn, 6);
    EXPECT_TRUE(p.IsPrint2Form());
    EXPECT_TRUE(p.IsPreview());
    EXPECT_FALSE(p.IsAutoprint());  // only 1 is on
    EXPECT_EQ(p.FormName(), QStringLiteral("CASH.S2"));
    // The same object is loaded again on purpose: the NULL file name must replace CASH.S2 with an
    // empty name, not leave it standing.
    p.FormType(conn, 7);
    EXPECT_FALSE(p.IsPreview());
    EXPECT_TRUE(p.IsAutoprint());
    EXPECT_TRUE(p.FormName().isEmpty());
    // A kind without a row changes nothing; the found flag stays.
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_printform WHERE formid = 'B1'"));
    // Autoprint is still on here because it was left by kind 7; the fresh object below shows the
    // defaults without such a leftover.
    p.FormType(conn, 27);
    EXPECT_TRUE(p.IsPrint2Form() && p.IsAutoprint());
    cPrintForm fresh;
    fresh.FormType(conn, 27);
    EXPECT_FALSE(fresh.IsPrint2Form() || fresh.IsPreview() || fresh.IsAutoprint());
    EXPECT_TRUE(fresh.FormName().isEmpty());
    // The last kind with an id is 38, so 39 is the first number to throw.
    EXPECT_THROW(fresh.FormType(conn, 39), std::out_of_range);
    EXPECT_EQ(printFormId(0), QStringLiteral("P1"));
    EXPECT_EQ(printFormId(19), QStringLiteral("AR5"));
    EXPECT_EQ(printFormId(36), QStringLiteral("BA"));
    EXPECT_EQ(printFormId(38), QStringLiteral("E2"));
}

TEST_P(PrintFormOptionsTest, SelectFormTypeTakesTheUsersChoice) {
    conn.Execute(QStringLiteral("UPDATE tb_sys_printform SET filename = 'CASH.S2' WHERE formid = 'S2'"));
    QStringList offered;
    QString preselected;
    std::optional<QString> answer = QStringLiteral("CASH2.s2");
    // The lambda holds answer by reference, so changing that variable between two calls changes
    // what the user seems to pick.
    const TemplateChooser chooser = [&](int kind, const QStringList& files, const QString& current) {
        EXPECT_EQ(kind, 6);
        offered = files;
        preselected = current;
        return answer;
    };
    cPrintForm p;
    EXPECT_TRUE(p.SelectFormType(conn, 6, chooser));
    // The ending is matched without regard to case, so CASH2.s2 is offered, while CREDIT.S3 is
    // not.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("CASH.S2"), QStringLiteral("CASH2.s2")}));
    EXPECT_EQ(preselected, QStringLiteral("CASH.S2"));
    EXPECT_EQ(p.FormName(), QStringLiteral("CASH2.s2"));
    // Closing the chooser clears the name, whatever the row held.
    answer = std::nullopt;
    EXPECT_FALSE(p.SelectFormType(conn, 6, chooser));
    EXPECT_TRUE(p.FormName().isEmpty());
}

TEST_P(PrintFormOptionsTest, OptionPrintReadsTheSettingsColumns) {
    conn.Execute(
        QStringLiteral("UPDATE tb_sys_constant SET FormPreview_InvCForm = 1, FormName_InvCForm = 'INV.S2', "
                       "FormPreview_TaxForm = 2, FormName_TaxForm = NULL"));
    cOptionPrint o;
    o.uf_setPrinttype(conn, 1);
    EXPECT_TRUE(o.IsPrint2Form());
    EXPECT_TRUE(o.IsPreview());
    EXPECT_EQ(o.FormName(), QStringLiteral("INV.S2"));
    // Type 5 reads the TaxForm columns: a preview value of 2 does not count as on, and the NULL
    // name replaces INV.S2.
    o.uf_setPrinttype(conn, 5);
    EXPECT_FALSE(o.IsPreview());
    EXPECT_TRUE(o.FormName().isEmpty());
    EXPECT_THROW(o.uf_setPrinttype(conn, 7), std::out_of_range);
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_constant"));
    cOptionPrint none;
    // Without a settings row the call does not throw; the found flag just stays off.
    none.uf_setPrinttype(conn, 0);
    EXPECT_FALSE(none.IsPrint2Form());
}

INSTANTIATE_DB_TEST(PrintFormOptionsTest);

}  // namespace
