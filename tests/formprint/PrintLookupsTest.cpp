// Look-ups around form printing: description lines, page overflow, delivery address and
// the referenced tax invoice.
#include "core/Cp874.h"
#include "core/cKeelwork.h"
#include "formprint/DocumentPrint.h"
#include "formprint/PrintLookups.h"
#include "formprint/PrintSource.h"
#include "support/CompanyDbFixture.h"
#include "widgets/Matrixpad.h"

#include <QFile>

using namespace formprint;

namespace {

// The filled rows of a grid by its column 2, with the description cells of each row.
class GridSource : public PrintSource {
public:
    GridSource(const Matrixpad& grid, std::span<const int> descriptions, bool printed)
        : m_grid(grid), m_descriptions(descriptions), m_printed(printed) {}
    QString name() const override { return QStringLiteral("grid"); }
    void fillHeader(PrintSlots&) override {}
    int rowCount() const override { return filledRows(m_grid, 2); }
    std::optional<DescriptionLines> descriptionLines() const override {
        return m_printed ? std::optional<DescriptionLines>(DescriptionLines{}) : std::nullopt;
    }
    QStringList rowDescriptions(int row) const override { return gridRowCells(m_grid, row + 1, m_descriptions); }

private:
    const Matrixpad& m_grid;
    std::span<const int> m_descriptions;
    bool m_printed;
};

class PrintLookupsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        gi_yearlang = kLangThai;
    }
    void exec(const char* sql, const QVariantList& params = {}) { conn.Execute(QString::fromUtf8(sql), params); }
};

TEST_P(PrintLookupsTest, SendAddress) {
    exec("INSERT INTO tb_ar_person (id, name, contactname) VALUES ('C1', 'ก', 'คุณสมชาย')");
    exec(
        "INSERT INTO tb_ar_person (id, name, send_address1, send_address2, send_address3, contactname) "
        "VALUES ('C''2', 'ข', 'บรรทัด 1', 'บรรทัด 2', NULL, 'คุณสมหญิง')");
    PrintSlots v;
    fillSendAddress(conn, QStringLiteral("C1"), v);
    EXPECT_TRUE(v.t[50].isEmpty() && v.t[51].isEmpty() && v.t[52].isEmpty());
    EXPECT_EQ(v.t[53], QStringLiteral("คุณสมชาย"));
    fillSendAddress(conn, QStringLiteral("C'2"), v);
    EXPECT_EQ(v.t[50], QStringLiteral("บรรทัด 1"));
    EXPECT_EQ(v.t[51], QStringLiteral("บรรทัด 2"));
    EXPECT_TRUE(v.t[52].isEmpty());
    fillSendAddress(conn, QStringLiteral("NONE"), v);  // no row: the slots stay
    EXPECT_EQ(v.t[53], QStringLiteral("คุณสมหญิง"));
}

TEST_P(PrintLookupsTest, ReferencedTaxInvoice) {
    exec(
        "INSERT INTO tb_vat_doctax (taxno, taxdate, docno_ref, personid, statustax, amount) "
        "VALUES ('T1', ?, 'DOC1', 'C1', 'S', 1500.5)",
        {QDate(2026, 3, 1)});
    exec(
        "INSERT INTO tb_vat_doctax (taxno, taxdate, docno_ref, personid, statustax, amount) "
        "VALUES ('', NULL, 'DOC3', 'C1', 'S', 0)");
    exec("INSERT INTO tb_ap_beginterm (docno, personid, taxno, taxdate, basevat) VALUES ('OB1', 'S1', 'PT9', ?, 700)",
         {QDate(2025, 12, 31)});
    ReferencedTax r = referencedTaxInvoice(conn, QStringLiteral("T1"), QStringLiteral("C1"), Side::Sales);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.date, QStringLiteral("01/03/2569"));
    EXPECT_EQ(r.amount, *Decimal::parse(u"1500.5"));
    EXPECT_FALSE(referencedTaxInvoice(conn, QStringLiteral("T1"), QStringLiteral("C1"), Side::Purchase).found);
    // Found only in the supplier opening balances: their date and tax base.
    r = referencedTaxInvoice(conn, QStringLiteral("PT9"), QStringLiteral("S1"), Side::Purchase);
    EXPECT_EQ(r.date, QStringLiteral("31/12/2568"));
    EXPECT_EQ(r.amount, Decimal(700));
}

INSTANTIATE_DB_TEST(PrintLookupsTest);

TEST(PrintLookupsFileTest, RowsPerPageAndOverflow) {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QString& paper) {
        QFile f(dir.path() + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        f.write(Cp874::fromUnicode(QStringLiteral("title\r\n[HEADER]\r\n%1\r\n[FOOTER]\r\n").arg(paper)));
        return f.fileName();
    };
    const QString ten = write(QStringLiteral("TEN.VOU"), QStringLiteral(".PAPERSIZE A4,10,100"));
    EXPECT_TRUE(isOverMaxRow(10, ten));
    EXPECT_FALSE(isOverMaxRow(9, ten));
    const QString two = write(QStringLiteral("TWO.VOU"), QStringLiteral(".PAPERSIZE A4,10"));
    EXPECT_TRUE(isOverMaxRow(1, two));  // no rows per page: always straight to the printer
    const QString blank = write(QStringLiteral("BLANK.VOU"), QStringLiteral(" .PAPERSIZE A4,10,100"));
    EXPECT_TRUE(isOverMaxRow(1, blank));  // a line with a leading blank is not the paper line
    EXPECT_EQ(
        countRowDescriptions({QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("   "), QString()}),
        2);
}

// The grid forms, on a document form's grid: rows up to the first empty cell of the key
// column, and the description cells of a row.
TEST(PrintLookupsGridTest, ReadTheFormsGrid) {
    ensureApplication();
    QTemporaryDir dir;
    QFile f(dir.path() + QStringLiteral("/TEN.VOU"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Cp874::fromUnicode(QStringLiteral("title\r\n[HEADER]\r\n.PAPERSIZE A4,10,100\r\n[FOOTER]\r\n")));
    f.close();
    Matrixpad grid;
    grid.setRows(13);
    grid.setCols(16);
    const int descriptions[] = {10, 11, 12, 13, 14};
    const auto fill = [&](int rows) {
        grid.ClearCells();
        for (int r = 1; r <= rows; ++r) grid.setTextMatrix(r, 2, QStringLiteral("5100-%1").arg(r));
    };
    fill(10);
    EXPECT_EQ(filledRows(grid, 2), 10);
    EXPECT_TRUE(isOverMaxRow(grid, 2, f.fileName()));
    fill(9);
    EXPECT_FALSE(isOverMaxRow(grid, 2, f.fileName()));
    // An empty cell in row 4 ends the count whatever follows; blanks count as filled.
    fill(12);
    grid.setTextMatrix(4, 2, QString());
    grid.setTextMatrix(2, 2, QStringLiteral("  "));
    EXPECT_EQ(filledRows(grid, 2), 3);
    EXPECT_FALSE(isOverMaxRow(grid, 2, f.fileName()));
    // Every row filled: the count stops at the grid's last row.
    fill(12);
    EXPECT_EQ(filledRows(grid, 2), 12);
    // Description cells: the 10th and 12th filled, the 13th only blanks.
    grid.setTextMatrix(3, 10, QStringLiteral("สีขาว"));
    grid.setTextMatrix(3, 12, QStringLiteral("ขนาด 2 นิ้ว"));
    grid.setTextMatrix(3, 13, QStringLiteral("   "));
    EXPECT_EQ(countRowDescriptions(grid, 3, descriptions), 2);
    EXPECT_EQ(gridRowCells(grid, 3, descriptions),
              (QStringList{QStringLiteral("สีขาว"), QString(), QStringLiteral("ขนาด 2 นิ้ว"), QStringLiteral("   "),
                           QString()}));
    EXPECT_EQ(countRowDescriptions(grid, 4, descriptions), 0);
    // The lines the document prints: rows and their description lines, as the page check
    // counts them from a source of the grid's rows.
    GridSource printing(grid, descriptions, true), plain(grid, descriptions, false);
    EXPECT_EQ(printing.rowCount() + rowDescriptionLines(printing), 14);
    EXPECT_EQ(plain.rowCount() + rowDescriptionLines(plain), 12);
}

}  // namespace
