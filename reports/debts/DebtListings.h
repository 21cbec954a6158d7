#pragma once
// The listings of the six debt document kinds, one dialog and one layout told the kind
// and the order (by document date or by person): a row per document with its four
// amounts, a count and the sums per date or person, and the report's count and totals.
// A listing takes every row of its table and sign, whatever module wrote it. Also the
// customer and supplier lists.
#include "core/Side.h"
#include "documents/debts/DebtKinds.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportDialog.h"

#include <memory>

namespace reports {

struct DebtListingDecl {
    DebtKind kind;
    QString form;     // "Rep_Ar_CreateAr"
    QString caption;  // "รายงาน - ตั้งลูกหนี้"
    QString stem;     // layouts' names before "_Order_Docdate" / "_Order_Person"
    QString word;     // "ตั้งลูกหนี้", in the titles
    QString view;     // "v_ar_rep_createar"
    QString effect;   // doc_effact of the listed rows; empty: every row
    Side side() const { return debtKind(kind).side; }
};

// The six listings, receivable ones first.
const QVector<DebtListingDecl>& debtListings();
const DebtListingDecl* debtListing(const QString& form);

// The layout and the bound query of a listing in an order.
std::unique_ptr<rpt::Report> makeDebtListing(const DebtListingDecl& decl, bool byPerson, const rpt::ReportParams& p);
rpt::ReportQuery debtListingQuery(const DebtListingDecl& decl, bool byPerson, const rpt::ReportParams& p);

// The option dialog of a listing: document dates, numbers and person codes, and the
// order (optShow: 0 by date, 1 by person).
class DebtListingDialog : public rpt::ReportDialog {
public:
    explicit DebtListingDialog(const DebtListingDecl& decl);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    static rpt::DialogDecl dialogDecl(const DebtListingDecl& d);
    DebtListingDecl m_decl;
};
rpt::ReportDialog* makeDebtListingDialog(const QString& form);

// Rep_Ar_Person, Rep_AP_Person: the persons of a code range with address, telephone and
// credit term.
class PersonListDialog : public rpt::ReportDialog {
public:
    explicit PersonListDialog(Side side);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    Side m_side;
};

}  // namespace reports
