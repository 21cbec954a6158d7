/*
 * Builds the printed VAT register for either side, with one layout class drawing both and
 * makeVatRegister() choosing between them. The constructor places the labels and fields; fields
 * that carry a column name match columns of vatRegisterQuery(), and the others are filled by name
 * in format() as each section runs. reportStart() has to run before the first detail row, because
 * it clears the row number and the two totals that the detail section adds to and the report
 * footer prints.
 */
#include "reports/tax/VatLayouts.h"

#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "reportengine/PrintProfile.h"

using namespace rpt;

namespace reports {

namespace {

// Thai captions stand in the source as UTF-8, three bytes to a letter, so reading them as Latin-1
// would garble them.
QString t(const char* s) { return QString::fromUtf8(s); }

// The part after the semicolon formats negatives: -1234.5 prints as (1,234.50), while zero takes
// the first part and prints 0.00.
const QString kSigned = QStringLiteral("#,##0.00;(#,##0.00)");

// A row's figure, read into the type the register's totals are kept in.
DecimalSum amount(const SectionRun& s, const QString& column) { return decimalSumFromDb(s.value(column)); }

// Both sides share one geometry; the side changes just the layout name, the title, the other
// party's captions and the tax number column.
class VatRegisterLayout : public Report {
public:
    VatRegisterLayout(bool sales, const VatHeading& heading, const ReportParams& p) : m_params(p), m_heading(heading) {
        layout.name = sales ? QStringLiteral("Dsr_Vat_VatSale") : QStringLiteral("Dsr_Vat_VatPur");
        const QString title = sales ? t("รายงานภาษีขาย") : t("รายงานภาษีซื้อ");
        // A caption from the parameters names the report, but the heading drawn on the page keeps
        // the fixed register title.
        layout.title = p.caption.isEmpty() ? title : p.caption;
        layout.margins = Margins{240, 240, 600, 600};
        layout.printWidth = kPrintWidth;

        Section& ph = layout.pageHeader;
        ph.height = 2685;
        ph.label(QStringLiteral("Text12"), {45, 60, 15255, 450}, title).pt(18).bold().center();
        ph.label(QStringLiteral("Text112"), {5752, 520, 1157, 345}, t("เดือนภาษี")).bold().right();
        // Given no column, so it stays empty until format() fills it under this exact name; a
        // rename has to be made in both places.
        ph.field(QStringLiteral("txtTaxmonth"), {6945, 520, 1216, 345});
        ph.label(QStringLiteral("Text119"), {8197, 520, 460, 345}, t("ปี")).bold().right();
        ph.field(QStringLiteral("txtTaxYear"), {8717, 520, 744, 345});
        ph.field(QStringLiteral("txtOffice"), {13642, 555, 1653, 345}).bold();
        ph.label(QStringLiteral("Text48"), {30, 930, 1290, 345}, t("ชื่อผู้ประกอบการ :")).bold();
        ph.field(QStringLiteral("txtCompanyName"), {1370, 933, 9910, 345}).bold();
        ph.label(QStringLiteral("Text51"), {11303, 933, 2303, 345}, t("เลขประจำตัวผู้เสียภาษีอากร")).bold().right();
        ph.field(QStringLiteral("txtTaxID"), {13642, 933, 1653, 345}).bold();
        ph.label(QStringLiteral("Text49"), {30, 1320, 1440, 345}, t("สถานที่ประกอบการ :")).bold();
        ph.field(QStringLiteral("txtAddress"), {1500, 1323, 11457, 345}).bold();
        ph.label(QStringLiteral("Text41"), {13016, 1323, 590, 345}, t("แผ่นที่")).bold();
        // Page number, slash and page count are three separate items, so each number is formatted
        // and centred in its own box.
        Item& n =
            ph.field(QStringLiteral("Field14"), {13642, 1323, 485, 345}).pt(14).center().fmt(QStringLiteral("##0"));
        n.page = PageSummary::PageNumber;
        ph.field(QStringLiteral("Field25"), {14161, 1323, 154, 345}).pt(14).center().text = QStringLiteral("/");
        Item& m =
            ph.field(QStringLiteral("Field2072"), {14339, 1323, 484, 345}).pt(14).center().fmt(QStringLiteral("##0"));
        m.page = PageSummary::PageCount;
        ph.line({30, 1710, kPrintWidth - 30, 0});
        ph.line({30, 2655, kPrintWidth - 30, 0});

        const char* const seller[3] = {"ชื่อผู้ขายสินค้า/ผู้ให้บริการ", "ของผู้ขายสินค้า/", "ผู้ให้บริการ"};
        const char* const buyer[3] = {"ชื่อผู้ซื้อสินค้า/ผู้รับบริการ", "ของผู้ซื้อสินค้า/", "ผู้รับบริการ"};
        // A register lists the other party, so the sales side takes the buyer's captions and the
        // purchase side the seller's.
        const char* const* who = sales ? buyer : seller;
        head(QStringLiteral("Label4"), 30, 645, 0, t("ลำดับที่"));
        head(QStringLiteral("Text57"), 697, 1086, 0, t("วันที่ใบกำกับ"));
        head(QStringLiteral("Text58"), 1800, 1560, 0, t("เลขที่ใบกำกับ"));
        head(QStringLiteral("Label19"), 3375, 4635, 0, t(who[0]));
        head(QStringLiteral("Text5"), 8055, 2020, 0, t("เลขประจำตัวผู้เสียภาษีอากร"));
        head(QStringLiteral("Label22"), 8055, 2020, 1, t(who[1]));
        head(QStringLiteral("Label23"), 8055, 2020, 2, t(who[2]));
        head(QStringLiteral("Label21"), 10110, 2010, 0, t("สถานประกอบการ"));
        head(QStringLiteral("Label24"), 10110, 1110, 1, t("สำนักงานใหญ่"));
        head(QStringLiteral("Label25"), 11265, 855, 1, t("สาขาที่"));
        head(QStringLiteral("Label18"), 12150, 1575, 0, t("มูลค่าสินค้า"));
        head(QStringLiteral("Label26"), 12150, 1575, 1, t("หรือบริการ"));
        head(QStringLiteral("Label20"), 13748, 1547, 0, t("จำนวนเงิน"));
        head(QStringLiteral("Label27"), 13748, 1547, 1, t("ภาษีมูลค่าเพิ่ม"));

        // The detail fields repeat the left edges and widths of the column heads above, so moving
        // a column means changing both.
        Section& d = layout.detail;
        d.height = 390;
        d.field(QStringLiteral("txtNo"), {30, 30, 645, 345}).center();
        d.field(QStringLiteral("txtTaxdate"), {697, 30, 1086, 345}).center();
        d.field(QStringLiteral("txtTaxno"), {1800, 30, 1560, 345}, QStringLiteral("taxno"));
        d.field(QStringLiteral("txtDescription"), {3375, 30, 4635, 345}, QStringLiteral("description"));
        // Has to be the same name that vatRegisterQuery() gives the tax number for this side, or
        // the field finds no column to print.
        const QString taxId = sales ? QStringLiteral("CustTaxID") : QStringLiteral("VenderTaxID");
        d.field(QStringLiteral("txt") + taxId, {8055, 30, 2020, 345}, taxId).center();
        d.field(QStringLiteral("txtIsHeadOffice"), {10110, 30, 1110, 345}, QStringLiteral("IsHeadOffice")).center();
        d.field(QStringLiteral("txtBranchID"), {11265, 30, 855, 345}, QStringLiteral("BranchID")).center();
        d.field(QStringLiteral("txtAmount"), {12150, 30, 1575, 345}).right().fmt(kSigned);
        d.field(QStringLiteral("txtVat"), {13748, 30, 1547, 345}).right().fmt(kSigned);

        Section& rf = layout.reportFooter;
        rf.height = 615;
        rf.line({30, 30, kPrintWidth - 30, 0});
        rf.label(QStringLiteral("Text114"), {11040, 60, 1080, 345}, t("รวมทั้งสิ้น")).bold().right();
        rf.field(QStringLiteral("txtGrandAmount"), {12150, 60, 1575, 345}).bold().right().fmt(kSigned);
        rf.field(QStringLiteral("txtGrandVat"), {13755, 60, 1545, 345}).bold().right().fmt(kSigned);
        rf.line({30, 420, kPrintWidth - 30, 0}, true);
    }

    void reportStart() override {
        m_no = 0;
        // Cleared together with the row number, so that a run starting here carries nothing over
        // from an earlier one.
        m_amount = m_vat = DecimalSum();
        applyMarginFile(layout, QStringLiteral("VAT"), gs_marginpath);
    }
    void format(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::PageHeader:
                s.setText(QStringLiteral("txtCompanyName"), m_heading.companyName);
                s.setText(QStringLiteral("txtAddress"), m_heading.address);
                s.setText(QStringLiteral("txtTaxID"), m_heading.taxNo);
                s.setText(QStringLiteral("txtOffice"), m_heading.office);
                s.setText(QStringLiteral("txtTaxmonth"), m_params.option(QStringLiteral("cboTaxmoth.text")).toString());
                s.setText(QStringLiteral("txtTaxYear"), m_params.option(QStringLiteral("cboTaxYear.text")).toString());
                break;
            case SectionKind::Detail: {
                // Leaves before the counter and totals are touched, so a section without a row is
                // neither numbered nor summed.
                if (!s.hasRow()) break;
                const QDate date = dateFromDb(s.value(QStringLiteral("taxdate")));
                // A missing or unreadable date prints blank.
                s.setText(QStringLiteral("txtTaxdate"), date.isValid() ? gobjKeelwork().Date2Str(date) : QString());
                // Numbered through the whole report, across pages.
                s.setValue(QStringLiteral("txtNo"), ++m_no);
                // The query has already applied the sign, so plain addition is enough: rows of
                // 1,000.00 and -200.00 print as 1,000.00 and (200.00) and total 800.00.
                const DecimalSum a = amount(s, QStringLiteral("amount"));
                const DecimalSum v = amount(s, QStringLiteral("vat"));
                // QVariant has no constructor for DecimalSum, hence fromValue; the printed figure
                // is the very one added to the total.
                s.setValue(QStringLiteral("txtAmount"), QVariant::fromValue(a));
                s.setValue(QStringLiteral("txtVat"), QVariant::fromValue(v));
                m_amount += a;
                m_vat += v;
                break;
            }
            case SectionKind::ReportFooter:
                // Without rows the grand totals stay blank.
                if (m_no > 0) {
                    // The test is on the row count and not on the sums, so rows that cancel out
                    // still print a total of 0.00.
                    s.setValue(QStringLiteral("txtGrandAmount"), QVariant::fromValue(m_amount));
                    s.setValue(QStringLiteral("txtGrandVat"), QVariant::fromValue(m_vat));
                }
                break;
            default:
                break;
        }
    }

private:
    // The rules start at 30 and are this width less 30, so they end exactly at the print width.
    static constexpr double kPrintWidth = 15345;
    // A column head on row 0, 1 or 2 of the three.
    void head(const QString& name, double left, double width, int row, const QString& caption) {
        // Rows start at 1755, 2052.5 and 2350; the last ends at 2650, just above the rule at 2655
        // that closes the heads.
        layout.pageHeader.label(name, {left, 1755.0 + row * 297.5, width, 300}, caption).bold().center();
    }

    // Kept as copies, since format() reads both long after the constructor returns and the dialog
    // passes the heading as a temporary.
    ReportParams m_params;
    VatHeading m_heading;
    int m_no = 0;
    DecimalSum m_amount, m_vat;
};

}  // namespace

// Any side other than Sales gives the purchase register.
std::unique_ptr<Report> makeVatRegister(Side side, const VatHeading& heading, const ReportParams& p) {
    return std::make_unique<VatRegisterLayout>(side == Side::Sales, heading, p);
}

}  // namespace reports
