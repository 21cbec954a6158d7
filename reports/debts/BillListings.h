#pragma once
// The billing-note and received-bill listings, twins told their side: one layout told the
// date it groups on (the bill's date or its due date) and the shape (a row per document
// listed on a bill, or per bill), with a count and the outstanding and billed sums per
// group and for the report; and two plain shapes (the list with the listed document's
// date, number and tax invoice, and its per-bill summary) that the customer dialog offers
// as its third order.
#include "core/Side.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportDialog.h"

#include <memory>

namespace reports {

enum class BillGroup { DocDate, DueDate };
enum class BillShape { Line, Bill, List, ListSummary };

// The one bound query of a grouping and shape over the dialog's document-date, due-date
// and person ranges; a bill's lines in their stored order.
rpt::ReportQuery billListingQuery(Side side, BillGroup group, BillShape shape, const rpt::ReportParams& p);
std::unique_ptr<rpt::Report> makeBillListing(Side side, BillGroup group, BillShape shape, const rpt::ReportParams& p);

// Rep_Ar_Bill, Rep_Ap_Bill: the order (optShow) and detail or summary (optData); the
// customer side's third order is the plain list (detail) or its per-bill summary.
// The listing of one side's bills (the kind row billKind(side)).
struct BillListingDecl {
    Side side;
    QString form;     // its dialog ("Rep_Ar_Bill")
    QString caption;  // the dialog's caption
};
// The customer side's first.
const QVector<BillListingDecl>& billListings();

class BillListingDialog : public rpt::ReportDialog {
public:
    explicit BillListingDialog(const BillListingDecl& decl);

    static BillGroup groupOf(const rpt::ReportParams& p);
    static BillShape shapeOf(const rpt::ReportParams& p);

protected:
    bool ready() override;
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    Side m_side;
};

}  // namespace reports
