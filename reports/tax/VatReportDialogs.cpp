/*
 * Runs the tax registers from the option dialog to the printed report. vatListings() declares the
 * two sides, and VatRegisterDialog builds its controls from one of them, checks the year in
 * ready(), turns the options into criteria in query() and joins the heading to the layout in
 * makeReport(). The option names given to the controls are the keys that query() and the layout
 * read back, so they have to agree.
 */
#include "reports/tax/VatReportDialogs.h"

#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "forms/mPeriod.h"
#include "settings/CompanySettings.h"
#include "widgets/mFormUtil.h"

#include <QComboBox>
#include <QSpinBox>

using namespace rpt;

namespace reports {

namespace {

QString t(const char* s) { return QString::fromUtf8(s); }

}  // namespace

namespace {

// A tax row's amount with the sign of its effect, negated exactly where the dialect is
// given (SQLite would negate an amount kept as text through a double).
QString signedAmount(const Dialect* d, const QString& column) {
    // The column keeps its plain name as alias, so the layout reads "amount" whatever the sign. A
    // row marked "-" with 100.00 comes out as -100.00; any other mark, null included, leaves the
    // figure as stored.
    const QString stored = QStringLiteral("t.") + column;
    return QStringLiteral("CASE WHEN t.effact_tax = '-' THEN %1 ELSE %2 END AS %3")
        .arg(d ? d->exactNegate(stored) : QStringLiteral("-") + stored, stored, column);
}

}  // namespace

ReportQuery vatRegisterQuery(Side side, Criteria c, bool byNumber, const Dialect* dialect) {
    Criteria all;
    all.add(QStringLiteral("t.statustax = ?"), {statusTaxCode(side)});
    // A cancelled tax row counts nowhere; a row without the mark counts. Written without
    // COALESCE, which PostgreSQL cannot estimate: it took the month for one row and joined
    // the persons by a loop over every one of them.
    all.add(QStringLiteral("(t.iscancel = 0 OR t.iscancel IS NULL)"));
    // Added last, so the caller's bound values follow the side's code in the same order as their
    // question marks.
    all.add(c);
    // Without a prefix the name would begin with a blank, which LTRIM removes; a missing person or
    // name makes the whole concatenation null and prints "-". Any head office flag but 'N', null
    // included, gives the X and a blank branch.
    const QString select =
        QStringLiteral(
            "SELECT t.taxmonth, t.taxyear, t.taxdate, t.taxno, t.docno_ref, "
            "LTRIM(COALESCE(COALESCE(x.prefixname, '') || ' ' || p.name, '-')) AS description, t.vatrate, "
            "%3, %4, %5, "
            "p.tax_no AS %1, CASE p.IsHeadOffice WHEN 'N' THEN '' ELSE 'X' END AS IsHeadOffice, "
            "CASE p.IsHeadOffice WHEN 'N' THEN p.BranchID ELSE '' END AS BranchID "
            "FROM tb_vat_doctax t LEFT OUTER JOIN %2 p ON t.personid = p.id "
            "LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
            .arg(side == Side::Sales ? QStringLiteral("CustTaxID") : QStringLiteral("VenderTaxID"), personTable(side),
                 signedAmount(dialect, QStringLiteral("amount")), signedAmount(dialect, QStringLiteral("vat")),
                 signedAmount(dialect, QStringLiteral("totalamount")));
    // The second key settles ties, so rows of one date or one number keep a steady order.
    return buildQuery(
        select, all,
        byNumber ? QStringLiteral("ORDER BY t.taxno, t.taxdate") : QStringLiteral("ORDER BY t.taxdate, t.taxno"));
}

VatHeading vatHeading(Connection& conn) {
    VatHeading h;
    // Head office is the starting value; just a flag of exactly "N" replaces it with the branch
    // text.
    h.office = QStringLiteral("สำนักงานใหญ่");
    const std::optional<QVariantMap> row = companySettings::readConstants(
        conn, {QStringLiteral("companyname"), QStringLiteral("address"), QStringLiteral("tax_no"),
               QStringLiteral("IsHeadOffice"), QStringLiteral("BranchID")});
    if (!row) {
        // Undoes the starting value, so a company without a settings row is not printed as a head
        // office.
        h.office.clear();
        return h;
    }
    h.companyName = textFromDb(row->value(QStringLiteral("companyname")));
    h.address = textFromDb(row->value(QStringLiteral("address")));
    h.taxNo = textFromDb(row->value(QStringLiteral("tax_no")));
    if (textFromDb(row->value(QStringLiteral("IsHeadOffice"))) == QLatin1String("N"))
        h.office = QStringLiteral("สาขาที่ ") + textFromDb(row->value(QStringLiteral("BranchID")));
    return h;
}

namespace {

// "txtDate" is the key under which query() fetches this range again.
DialogDecl vatRegisterDecl(const VatListingDecl& v) {
    DialogDecl d(v.form, v.caption, {RangePairDecl(QStringLiteral("txtDate"), t("วันที่ใบกำกับ"), RangeKind::Date)});
    d.orientation = 2;
    return d;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so references to its rows stay
// valid.
const QVector<VatListingDecl>& vatListings() {
    static const QVector<VatListingDecl> rows{
        {Side::Purchase, QStringLiteral("Rep_Vat_VatPur"), t("รายงาน - ภาษีซื้อ")},
        {Side::Sales, QStringLiteral("Rep_Vat_VatSale"), t("รายงาน - ภาษีขาย")},
    };
    return rows;
}

VatRegisterDialog::VatRegisterDialog(const VatListingDecl& decl)
    : ReportDialog(vatRegisterDecl(decl)), m_side(decl.side) {
    QComboBox* month = addCombo(QStringLiteral("cboTaxmoth"), t("เดือนภาษี"), {});
    us_fill_month(month, false);
    m_year = addCombo(QStringLiteral("cboTaxYear"), t("ปีภาษี"), {});
    // A failure to load the years is shown and the dialog still opens; ready() then holds back a
    // run without a usable year.
    try {
        us_fill_filingyear(m_year, statusTaxCode(m_side));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("Form_Load"), e);
    }
    addNumber(QStringLiteral("txtvatrate"), t("ภาษีมูลค่าเพิ่ม"), 7)->setRange(0, 100);
    // The position matters: query() takes choice 1 as ordering by number and any other as by date.
    addChoice(QStringLiteral("optShow"), t("เรียงข้อมูล"), {t("วันที่ใบกำกับ"), t("เลขที่ใบกำกับ")});
}

bool VatRegisterDialog::ready() {
    // Tests the year after conversion by Year2Eng, the same conversion query() binds, so both
    // judge the same number.
    if (gobjKeelwork().Year2Eng(m_year->currentText()) >= 1900) return true;
    MsgBox(t("ไม่มีการระบุ ปีภาษี.."), MsgStyle::Information);
    m_year->setFocus();
    return false;
}

ReportQuery VatRegisterDialog::query(const ReportParams& p) const {
    Criteria c;
    c.add(QStringLiteral("t.vatrate = ?"),
          {QVariant::fromValue(Decimal(p.option(QStringLiteral("txtvatrate")).toInt()))});
    // The list position counts from 0 and the stored month from 1: the first entry asks for month
    // 1, the twelfth for month 12.
    c.add(QStringLiteral("t.taxmonth = ?"), {p.option(QStringLiteral("cboTaxmoth")).toInt() + 1});
    c.add(QStringLiteral("t.taxyear = ?"),
          {gobjKeelwork().Year2Eng(p.option(QStringLiteral("cboTaxYear.text")).toString())});
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("t.taxdate"));
    // Passing the connection's dialect selects the exact negation of "-" rows.
    return vatRegisterQuery(m_side, c, p.option(QStringLiteral("optShow")).toInt() == 1, &gobjConnection().dialect());
}

std::unique_ptr<Report> VatRegisterDialog::makeReport(const ReportParams& p) const {
    // The heading is read again for each report, so a change in the company's settings shows in
    // the next one.
    return makeVatRegister(m_side, vatHeading(gobjConnection()), p);
}

}  // namespace reports
