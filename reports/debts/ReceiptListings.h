#pragma once
// The customer receipt and supplier payment listings, twins told their side: one layout
// told the order (document date or person) and the shape (a row per settled line, per
// document or per person), with one column per means of settlement. A receipt's means
// print and count once, on its first row, by the receipt's number; every sum is the
// fixed-point type and counts an empty amount as 0.
#include "core/Side.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportDialog.h"

#include <memory>

namespace reports {

enum class SettlementOrder { Date, Person };
enum class SettlementShape { Line, Document, Person };

// The one bound query of an order and shape over the dialog's date and person ranges. The
// lines by date are read through the settlements' date index and each one's lines by their
// key, so that the first page comes without sorting every line.
rpt::ReportQuery settlementListingQuery(Side side, SettlementOrder order, SettlementShape shape,
                                        const rpt::ReportParams& p);
std::unique_ptr<rpt::Report> makeSettlementListing(Side side, SettlementOrder order, SettlementShape shape,
                                                   const rpt::ReportParams& p);

// The listing of one side's settlements (the kind row settlementKind(side)).
struct SettlementListingDecl {
    Side side;
    QString form;     // its dialog ("Rep_Ar_Receive")
    QString caption;  // the dialog's caption
};
// The customer side's first.
const QVector<SettlementListingDecl>& settlementListings();

// Rep_Ar_Receive, Rep_Ap_Payment: the order (optShow) and detail or summary (optData).
class SettlementListingDialog : public rpt::ReportDialog {
public:
    explicit SettlementListingDialog(const SettlementListingDecl& decl);

    static SettlementOrder orderOf(const rpt::ReportParams& p);
    static SettlementShape shapeOf(const rpt::ReportParams& p);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    Side m_side;
};

}  // namespace reports
