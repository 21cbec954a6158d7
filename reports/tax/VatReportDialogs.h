#pragma once
// The option dialogs of the tax registers, their query and the operator's heading.
#include "core/Side.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportDialog.h"
#include "reports/tax/VatLayouts.h"

class Connection;
class QComboBox;

class Dialect;

namespace reports {

// A register side's uncancelled tax rows as the tax registers list them (amounts negated
// for a "-" row, the counterparty's name, tax number and head office or branch), under
// further criteria on the tax row `t`, by date and number or by number and date. With the
// engine's dialect a "-" row is negated exactly; without it, in SQL both engines read alike.
rpt::ReportQuery vatRegisterQuery(Side side, rpt::Criteria c, bool byNumber, const Dialect* dialect = nullptr);

// The operator's heading of the tax registers from the company's settings row, in one
// read; empty texts without a row.
VatHeading vatHeading(Connection& conn);

// The listing of one side's tax rows (the kind row vatRegisterKind(side)).
struct VatListingDecl {
    Side side;
    QString form;     // its dialog ("Rep_Vat_VatPur")
    QString caption;  // the dialog's caption
};
// The purchase side's first.
const QVector<VatListingDecl>& vatListings();

// "Rep_Vat_VatPur" and "Rep_Vat_VatSale": a register side's uncancelled tax rows of a
// filing month and year at a VAT rate, optionally within tax-invoice dates, by date or
// by number. The year list holds the side's filing years.
class VatRegisterDialog : public rpt::ReportDialog {
public:
    explicit VatRegisterDialog(const VatListingDecl& decl);

protected:
    bool ready() override;
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    Side m_side;
    QComboBox* m_year = nullptr;
};

}  // namespace reports
