#pragma once
// The document listings of a trading side (sales and purchases): one dialog
// and one layout for every listed document kind, told by a descriptor. The layout lists
// the documents by line (a document row, its lines and their sums) or one row per
// document, grouped by the order the user chose, with a document count and the header
// figures summed per group and for the report. Every sum is the fixed-point type and
// counts an empty amount as 0.
#include "core/Side.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportDialog.h"

#include <memory>

namespace reports {

// The column sets of the listed kinds.
enum class ListingColumns {
    Sale,           // cash and credit sales: discount, after discount, VAT, grand total
    Adjustment,     // returns and increases: tax invoices, amount, VAT, grand total (by line) or corrections
    Quotation,      // quotations: as sales, no store on the lines
    PurchaseOrder,  // purchase orders: as quotations; the supplier order shows delivery date and description
    Purchase,       // cash and credit purchases: as sales, with the purchase order's number for the salesman
};

// One order of a listing: its option caption, the column it groups on, and the layout
// of each shape with its title.
struct ListingOrder {
    const char* caption;
    const char* key;  // "docdate", "duedate", "personid", "saleid"
    const char* detailLayout;
    const char* detailTitle;
    const char* summaryLayout;
    const char* summaryTitle;
};

// A range pair of a listing dialog and the column it restricts.
struct ListingRange {
    rpt::RangePairDecl pair;
    QString column;
    bool printed = true;             // shown in the range line of every layout
    bool printedInItsOrder = false;  // ... or only in the layout ordered by its column
};

struct ListingDecl {
    QString form;
    QString caption;
    QVector<ListingRange> ranges;
    ListingColumns columns = ListingColumns::Sale;
    QString lineSelect;  // select list and FROM of the listing by line
    QString docSelect;   // ... and per document
    QVector<ListingOrder> orders;
    QString marginSection = QStringLiteral("SAL");
    bool fullNames = false;   // the check box that lets customer names grow (chkCanGrow)
    Side side = Side::Sales;  // the person captions: customer or supplier
    // By line in date order the date group's footer is not printed; its step still runs
    // and carries the date's figures into the report's.
    bool dateFooterHidden = false;
    // Debit notes: their summaries print negative figures with a minus sign, where the
    // returns bracket them.
    bool increase = false;
    // Per document the goods' value is headed "มูลค่าสินค้า" (but by salesman), where
    // the cash listing says "จำนวนเงิน".
    bool goodsValueCaption = false;
    // By line the customer's heading over the document row is "ลูกค้า" (the cash
    // listing says "ชื่อลูกค้า").
    bool creditCaptions = false;
};

// The layout of an order (index into decl.orders) in one shape.
std::unique_ptr<rpt::Report> makeDocumentListing(const ListingDecl& decl, int order, bool summary,
                                                 const rpt::ReportParams& p);
// The query of an order and shape: the ranges' bound conditions, then the order by its
// key, the document date and number (and the line number by line).
rpt::ReportQuery documentListingQuery(const ListingDecl& decl, int order, bool summary, const rpt::ReportParams& p);

// The option dialog of a listing: its ranges, the order (optShow), the shape (optData:
// "แจกแจง" by line, "สรุป" per document) and, where declared, full customer names.
class DocumentListingDialog : public rpt::ReportDialog {
public:
    explicit DocumentListingDialog(const ListingDecl& decl);
    const ListingDecl& decl() const { return m_decl; }

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    static rpt::DialogDecl dialogDecl(const ListingDecl& d);
    int order(const rpt::ReportParams& p) const;
    ListingDecl m_decl;
};

}  // namespace reports
