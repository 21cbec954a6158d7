/*
 * Builds the listings of sales and purchase documents, and the dialog that runs them, from a
 * ListingDecl. The dialog turns its options into an order and a choice of by-line or summary, and
 * gives the same pair to the query and to the report, whose bound columns must match the rows
 * selected. DocumentListing picks a row of columns for the kind, side and order, then places
 * headings, fields and totals from that one row so that they line up. By line it adds up the
 * document figures itself while the sections run; in a summary the engine sums them.
 */
#include "reports/trading/TradingListings.h"

#include "core/Utf8.h"
#include "reportengine/ReportFormat.h"
#include "session/cIcConstant.h"

using namespace rpt;

namespace reports {

namespace {

const QString kMoney = QStringLiteral("#,##0.00");
// The part after the semicolon formats negatives: -1234.5 prints as (1,234.50), where kMoney
// prints it with a minus sign.
const QString kBracketed = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kNoSalesman = QStringLiteral("(ไม่ระบุพนักงานขาย)");
constexpr double kLeft = ListingFrame::kLeft;
constexpr double kWidth = ListingFrame::kWidth;
constexpr double kRow = ListingFrame::kRow;

// A column of a row: heading, detail item, bound column, width; money columns are
// right-aligned, summed, and name the items of their group and report totals.
struct Col {
    // Headings hold Thai text in UTF-8 and go through u8() when placed; item and field names are
    // plain ASCII and go as Latin-1. The pointers own nothing, so they must point to string
    // literals.
    const char* heading;
    const char* item;
    const char* field;
    double width;
    const char* groupItem = nullptr;  // money: the group total's item
    const char* grandItem = nullptr;  // money: the report total's item
    bool number = false;              // a figure without totals (a unit price)
    // Naming a group total is what makes a column money. A column with a groupItem and a null
    // grandItem is still money: it gets a total in the group footer and none in the report footer.
    bool money() const { return groupItem != nullptr; }
    bool figure() const { return money() || number; }
};

// Quotations: the salesman beside the customer by date, the salesman's name for the
// customer in the customer order (the customer heads its group), the customer alone in
// the salesman order.
QVector<Col> quotationDocumentRow(const QString& key) {
    // The middle columns take 4545 in every order: by date the salesman's 930 and the customer's
    // 3615 add up to it. The money columns therefore start at the same place, and a width changed
    // in one branch needs the same change in the others.
    QVector<Col> c{{"วันที่เอกสาร", "txtdocdate", "docdate", 855}, {"เลขที่เอกสาร", "txtdocno", "docno", 1020}};
    if (key == QLatin1String("personid"))
        c.append({"พนักงานขาย", "txtsalename", "salename", 4545});
    else if (key == QLatin1String("saleid"))
        c.append({"ลูกค้า", "txtpersonname", "personname", 4545});
    else
        c.append({{"พนักงานขาย", "txtsaleid", "saleid", 930}, {"ลูกค้า", "txtpersonname", "personname", 3615}});
    c.append({{"ส่วนลด", "txtdiscount", "discount", 945, "txtSumDiscount", "txtGrandDiscount"},
              {"มูลค่าสินค้า", "txtafterdiscount", "afterdiscount", 1110, "txtSumAfterDiscount", "txtGrandAfterDiscount"},
              {"ภาษี", "txtvat", "amountvat", 915, "txtSumVat", "txtGrandVat"},
              {"ยอดรวม", "txttotal", "grandtotal", 1170, "txtSumNetAmount", "txtGrandNetAmount"}});
    return c;
}

// Sales by line: the salesman before the customer, the description for the customer
// by customer (who heads the group), no salesman by salesman.
QVector<Col> saleDocumentRow(const QString& key, bool quotation, const char* customerHeading) {
    if (quotation) return quotationDocumentRow(key);
    const bool byPerson = key == QLatin1String("personid"), bySalesman = key == QLatin1String("saleid");
    QVector<Col> c{{"วันที่เอกสาร", "txtdocdate", "docdate", byPerson ? 885.0 : 855.0},
                   {"เลขที่เอกสาร", "txtdocno", "docno", byPerson ? 975.0 : 945.0}};
    // Without the salesman's column its width goes to the customer: 1005 + 3960 by date is the
    // 4965 used by salesman.
    if (!bySalesman) c.append({"พนักงานขาย", "txtsaleid", "saleid", byPerson ? 1065.0 : 1005.0});
    if (byPerson)
        c.append({"อธิบาย", "txtdescription", "description", 3630});
    else
        c.append({customerHeading, "txtpersonname", "personname", bySalesman ? 4965.0 : 3960.0});
    c.append({"ส่วนลด", "txtdiscount", "discount", 945, "txtSumDiscount", "txtGrandDiscount"});
    c.append({"มูลค่าสินค้า", "txtafterdiscount", "afterdiscount", 1125, "txtSumAfterDiscount", "txtGrandAfterDiscount"});
    c.append({"ภาษี", "txtvat", "amountvat", 930, "txtSumVat", "txtGrandVat"});
    c.append({"ยอดรวม", "txttotal", "grandtotal", 1170, "txtSumNetAmount", "txtGrandNetAmount"});
    return c;
}

// Sale returns and increases by line: the note's own tax invoice, the customer (an
// increase by date says "ชื่อลูกค้า"), the invoice it corrects.
QVector<Col> adjustmentDocumentRow(const QString& key, bool increase) {
    QVector<Col> c{{"วันที่เอกสาร", "txtdocdate", "docdate", 855},
                   {"เลขที่เอกสาร", "txtdocno", "docno", 945},
                   {"เลขที่ใบกำกับ", "txtdocno_pr", "taxno", 1005}};
    // In the person order the group header already shows the name, so the description takes its
    // place at the same width, 3825.
    if (key == QLatin1String("personid"))
        c.append({"อธิบาย", "txtdescription", "description", 3825});
    else
        c.append({increase ? "ชื่อลูกค้า" : "ลูกค้า", "txtpersonname", "personname", 3825});
    c.append({"อ้างอิงใบกำกับ", "txttaxno_ref", "taxno_ref", 1050});
    c.append({"มูลค่าสินค้า", "txtamount", "amount", 1110, "txtSumAmount", "txtGrandAmount"});
    c.append({"ภาษี", "txtvat", "amountvat", 915, "txtSumVat", "txtGrandVat"});
    c.append({"ยอดรวม", "txttotal", "grandtotal", 1170, "txtSumNetAmount", "txtGrandNetAmount"});
    return c;
}

// Purchase documents by line: the order's delivery date, a purchase's order number, a
// note's tax invoices; the supplier order shows the description for the name.
QVector<Col> purchaseDocumentRow(const QString& key, ListingColumns kind) {
    const bool bySupplier = key == QLatin1String("personid");
    QVector<Col> c{{"วันที่เอกสาร", "txtdocdate", "docdate", 840}, {"เลขที่เอกสาร", "txtdocno", "docno", 1050}};
    // The delivery date is a column of the supplier order alone; in the other orders the
    // supplier's name fills that room.
    if (kind == ListingColumns::PurchaseOrder) {
        if (bySupplier)
            c.append(
                {{"วันกำหนดส่ง", "txtsenddate", "senddate", 1035}, {"อธิบาย", "txtdescription", "description", 3585}});
        else
            c.append({"ผู้ขาย", "txtpersonname", "personname", 4830});
    } else {
        if (kind == ListingColumns::Purchase)
            c.append({"เลขที่ใบสั่งซื้อ", "txtdocno_po", "docno_po", 990});
        else
            c.append({"เลขที่ใบกำกับ", "txtdocno_pr", "taxno", 960});
        if (bySupplier)
            c.append({"อธิบาย", "txtdescription", "description", 3800});
        else
            c.append({"ผู้ขาย", "txtpersonname", "personname", 3800});
    }
    // A note has no discount column. Its value is bound to amount although the item is called
    // txtafterdiscount, so look at the field and not at the item name when tracing a figure.
    if (kind == ListingColumns::Adjustment) {
        c.append({{"อ้างอิงใบกำกับ", "txttaxno_ref", "taxno_ref", 1035},
                  {"มูลค่าสินค้า", "txtafterdiscount", "amount", 1110, "txtSumAfterDiscount", "txtGrandAfterDiscount"}});
    } else {
        c.append(
            {{"ส่วนลด", "txtdiscount", "discount", 930, "txtSumDiscount", "txtGrandDiscount"},
             {"มูลค่าสินค้า", "txtafterdiscount", "afterdiscount", 1110, "txtSumAfterDiscount", "txtGrandAfterDiscount"}});
    }
    c.append({{"ภาษี", "txtvat", "amountvat", 915, "txtSumVat", "txtGrandVat"},
              {"ยอดรวม", "txttotal", "grandtotal", 1170, "txtSumNetAmount", "txtGrandNetAmount"}});
    return c;
}

// The product lines under a document. The store's 840 is taken from the product name (3300 + 840 =
// 4140), so the row is equally wide with or without it. The summed columns name no report total,
// so line sums stop at the document's footer.
QVector<Col> lineRow(bool withStore, bool quotation) {
    QVector<Col> c{{"รหัสสินค้า", "txtproductid", "productid", 1635},
                   {"รายการ", "txtproductname", "productname", withStore ? 3300.0 : 4140.0},
                   {"หน่วยนับ", "txtunitname", "unitname", 840}};
    if (withStore) c.append({"คลัง", "txtstoreid", "storeid", 840});
    c.append({"จำนวน", "txtAmount", "quantity", 1027, "txtSum1Amount", nullptr});
    // The unit price is a figure without a total: it is right-aligned and formatted but not
    // summed. For a quotation its item must be called txtpriceperunit, because buildByLine looks
    // it up by that name to set the decimals.
    c.append(
        {"ราคา/หน่วย", quotation ? "txtpriceperunit" : "txtDiscountc", "priceperunit", 815, nullptr, nullptr, true});
    c.append({"ส่วนลด", "txtrowdiscount", "rowdiscount", 803, "txtSum1rowdiscount", nullptr});
    c.append({"จำนวนเงิน", "txtNetAmount", "total", 1027, "txtSum1NetAmount", nullptr});
    return c;
}

// Returns and increases per document: the name first in the person order.
QVector<Col> adjustmentSummaryRow(const QString& key) {
    // One definition serves both positions, so the column is the same whether it leads the row or
    // follows the references. The heading is the customer's; forSide swaps it for the supplier's.
    const Col name{"ชื่อลูกค้า", "txtPersonName", "personname", 2730};
    QVector<Col> c;
    if (key == QLatin1String("personid")) c << name;
    c.append({{"วันที่เอกสาร", "txtDocdate", "docdate", 840},
              {"เลขที่เอกสาร", "txtDocno", "docno", 885},
              {"เลขที่ใบกำกับ", "txtTaxno", "taxno", 915},
              {"ใบกำกับเดิม", "txtTaxno_old", "taxno_ref", 930}});
    if (key != QLatin1String("personid")) c << name;
    // The difference is bound to amountdiff although its items carry the discount names. The
    // endings Amount_Old and Amount_Correct of the total items matter: buildSummary finds the
    // totals to hide on supplier notes by them.
    c.append(
        {{"ยอดเดิม", "txtAmount_Old", "taxvalue_ref", 945, "txtSumAmount_Old", "txtGrandAmount_Old"},
         {"ยอดที่ถูกต้อง", "txtAmount_Correct", "amount_correct", 945, "txtSumAmount_Correct", "txtGrandAmount_Correct"},
         {"ผลต่าง", "txtDiscount", "amountdiff", 945, "txtSumDiscount", "txtGrandDiscount"},
         {"ภาษี", "txtVat", "amountvat", 780, "txtSumVat", "txtGrandVat"},
         {"รวมทั้งสิ้น", "txtNetAmount", "amountnet", 945, "txtSumNetAmount", "txtGrandNetAmount"}});
    return c;
}

// Quotations per document: the salesman's code beside the customer by date, the
// customer's code and name first by customer, the salesman's code and name first (and
// no customer) by salesman.
QVector<Col> quotationSummaryRow(const QString& key) {
    QVector<Col> c;
    if (key == QLatin1String("personid"))
        c = {{"รหัสลูกค้า", "txtPersonId", "personid", 810},
             {"ชื่อลูกค้า", "txtPersonName", "personname", 4200},
             {"วันที่เอกสาร", "txtDocdate", "docdate", 945},
             {"เลขที่เอกสาร", "txtDocno", "docno", 945}};
    else if (key == QLatin1String("saleid"))
        c = {{"รหัส", "txtSaleID", "saleid", 825},
             {"ชื่อพนักงานขาย", "txtSaleName", "salename", 4162},
             {"วันที่เอกสาร", "txtDocdate", "docdate", 933},
             {"เลขที่เอกสาร", "txtDocno", "docno", 950}};
    else
        c = {{"วันที่เอกสาร", "txtDocdate", "docdate", 930},
             {"เลขที่เอกสาร", "txtDocno", "docno", 950},
             {"พนักงานขาย", "txtsaleid", "saleid", 910},
             {"ลูกค้า", "txtPersonName", "personname", 4080}};
    // The money widths balance the text columns so that the row is 10935 wide in every order: 6900
    // + 4035 by customer, 6870 + 4065 in the other two.
    const double discount = key == QLatin1String("personid") ? 890 : 904;
    const double amount = key == QLatin1String("personid") ? 1130 : 1140;
    const double vat = key == QLatin1String("personid") ? 894 : 901;
    const double net = key == QLatin1String("personid") ? 1121 : 1120;
    c.append({{"ส่วนลด", "txtDiscount", "discount", discount, "txtSumDiscount", "txtGrandDiscount"},
              {"จำนวนเงิน", "txtAmount", "afterdiscount", amount, "txtSumAmount", "txtGrandAmount"},
              {"ภาษี", "txtVat", "amountvat", vat, "txtSumVat", "txtGrandVat"},
              {"รวมทั้งสิ้น", "txtNetAmount", "amountnet", net, "txtSumNetAmount", "txtGrandNetAmount"}});
    return c;
}

// Cash and credit sales per document: the customer's name first by customer; the
// goods' value is "มูลค่าสินค้า" where the listing says so, else "จำนวนเงิน".
QVector<Col> saleSummaryRow(const QString& key, bool goodsValue) {
    // By salesman the caption is "จำนวนเงิน" even when goodsValue is set. The caption alone
    // changes; the column is bound to afterdiscount either way.
    const char* amount = goodsValue && key != QLatin1String("saleid") ? "มูลค่าสินค้า" : "จำนวนเงิน";
    QVector<Col> c;
    // By customer and by date the row is 10935 wide. By salesman it is 10791, that is 144 less,
    // and buildSummary starts it at 189 instead of kLeft.
    if (key == QLatin1String("personid"))
        c = {{"ชื่อลูกค้า", "txtPersonName", "personname", 3864},
             {"วันที่เอกสาร", "txtDocdate", "docdate", 921},
             {"เลขที่เอกสาร", "txtDocno", "docno", 1016},
             {"เลขที่ใบกำกับ", "txtTaxno", "taxno", 1335},
             {"ส่วนลด", "txtDiscount", "discount", 859, "txtSumDiscount", "txtGrandDiscount"},
             {amount, "txtAmount", "afterdiscount", 1065, "txtSumAmount", "txtGrandAmount"},
             {"ภาษี", "txtVat", "amountvat", 825, "txtSumVat", "txtGrandVat"},
             {"รวมทั้งสิ้น", "txtNetAmount", "grandtotal", 1050, "txtSumNetAmount", "txtGrandNetAmount"}};
    else
        c = {{"วันที่เอกสาร", "txtDocdate", "docdate", key == QLatin1String("saleid") ? 888.0 : 915.0},
             {"เลขที่เอกสาร", "txtDocno", "docno", key == QLatin1String("saleid") ? 1014.0 : 1024.0},
             {"เลขที่ใบกำกับ", "txtTaxno", "taxno", key == QLatin1String("saleid") ? 1014.0 : 986.0},
             {"ชื่อลูกค้า", "txtPersonName", "personname", key == QLatin1String("saleid") ? 4110.0 : 4245.0},
             {"ส่วนลด", "txtDiscount", "discount", 816, "txtSumDiscount", "txtGrandDiscount"},
             {amount, "txtAmount", "afterdiscount", 1075, "txtSumAmount", "txtGrandAmount"},
             {"ภาษี", "txtVat", "amountvat", 827, "txtSumVat", "txtGrandVat"},
             {"รวมทั้งสิ้น", "txtNetAmount", "grandtotal", 1047, "txtSumNetAmount", "txtGrandNetAmount"}};
    return c;
}

// Credit documents by due date: the net amount alone, headed "จำนวนเงิน".
QVector<Col> dueDateSummaryRow(Side side) {
    // After the two dates either side fills 9067, for a row of 10935. The purchase side finds room
    // for the order number by giving the name 4410 where the sales side gives it 5532.
    QVector<Col> c{{"วันนัดชำระ", "txtDueDate", "duedate", 959}, {"วันที่เอกสาร", "txtDocdate", "docdate", 909}};
    if (side == Side::Purchase)
        c.append({{"เลขที่เอกสาร", "txtDocno", "docno", 981},
                  {"เลขที่ใบสั่งซื้อ", "txtDocno_PO", "docno_po", 1145},
                  {"เลขที่ใบกำกับ", "txtTaxno", "taxno", 986},
                  {"ชื่อผู้ขาย", "txtPersonName", "personname", 4410},
                  {"จำนวนเงิน", "txtNetAmount", "grandtotal", 1545, "txtSumNetAmount", "txtGrandNetAmount"}});
    else
        c.append({{"เลขที่เอกสาร", "txtdocno", "docno", 981},
                  {"เลขที่ใบกำกับ", "txtTaxno", "taxno", 976},
                  {"ชื่อลูกค้า", "txtPersonName", "personname", 5532},
                  {"จำนวนเงิน", "txtNetAmount", "grandtotal", 1578, "txtSumNetAmount", "txtGrandNetAmount"}});
    return c;
}

// The due date order is settled first and by side alone, whatever the kind of document. For the
// other orders the kind chooses the row, and a sale leaves the switch for the return at the end.
QVector<Col> summaryRow(const ListingDecl& d, const QString& key) {
    const bool bySupplier = key == QLatin1String("personid");
    if (key == QLatin1String("duedate")) return dueDateSummaryRow(d.side);
    switch (d.columns) {
        case ListingColumns::Adjustment:
            return adjustmentSummaryRow(key);
        case ListingColumns::Quotation:
            return quotationSummaryRow(key);
        case ListingColumns::PurchaseOrder: {
            // By supplier the supplier's code and name come first.
            QVector<Col> c;
            if (bySupplier)
                c = {{"รหัสผู้ขาย", "txtPersonId", "personid", 840},
                     {"ชื่อผู้ขาย", "txtPersonName", "personname", 3388},
                     {"วันที่เอกสาร", "txtDocdate", "docdate", 945},
                     {"เลขที่ใบสั่งซื้อ", "txtDocno", "docno", 1216}};
            else
                c = {{"วันที่เอกสาร", "txtDocdate", "docdate", 945},
                     {"เลขที่ใบสั่งซื้อ", "txtDocno", "docno", 1245},
                     {"รหัสผู้ขาย", "txtPersonId", "personid", 840},
                     {"ชื่อผู้ขาย", "txtPersonName", "personname", 3307}};
            c.append({{"ส่วนลด", "txtDiscount", "discount", 1153, "txtSumDiscount", "txtGrandDiscount"},
                      {"จำนวนเงิน", "txtAmount", "afterdiscount", 1143, "txtSumAmount", "txtGrandAmount"},
                      {"ภาษี", "txtVat", "amountvat", 1144, "txtSumVat", "txtGrandVat"},
                      {"รวมทั้งสิ้น", "txtNetAmount", "grandtotal", 1106, "txtSumNetAmount", "txtGrandNetAmount"}});
            return c;
        }
        case ListingColumns::Purchase: {
            // By supplier the supplier's name comes first.
            const Col name{"ชื่อผู้ขาย", "txtPersonName", "personname", 3238};
            QVector<Col> c;
            if (bySupplier) c << name;
            c.append({{"วันที่เอกสาร", "txtDocdate", "docdate", bySupplier ? 898.0 : 885.0},
                      {"เลขที่เอกสาร", "txtDocno", "docno", bySupplier ? 933.0 : 960.0},
                      {"เลขที่ใบกำกับ", "txtTaxno", "taxno", bySupplier ? 992.0 : 1005.0},
                      {"เลขที่ใบสั่งซื้อ", "txtDocno_Po", "docno_po", bySupplier ? 1079.0 : 1035.0}});
            if (!bySupplier) c << name;
            c.append({{"ส่วนลด", "txtDiscount", "discount", 846, "txtSumDiscount", "txtGrandDiscount"},
                      {"มูลค่าสินค้า", "txtAmount", "afterdiscount", 1075, "txtSumAmount", "txtGrandAmount"},
                      {"ภาษี", "txtVat", "amountvat", 827, "txtSumVat", "txtGrandVat"},
                      {"รวมทั้งสิ้น", "txtNetAmount", "grandtotal", 1047, "txtSumNetAmount", "txtGrandNetAmount"}});
            return c;
        }
        case ListingColumns::Sale:
            break;
    }
    return saleSummaryRow(key, d.goodsValueCaption);
}

// The supplier's captions in place of the customer's.
QVector<Col> forSide(QVector<Col> cols, Side side) {
    // Compares the text and not the pointers, since equal literals need not share an address. Only
    // the full caption "ชื่อลูกค้า" is swapped, so rows that already name the supplier pass
    // through unchanged.
    if (side == Side::Purchase)
        for (Col& c : cols)
            if (qstrcmp(c.heading, "ชื่อลูกค้า") == 0) c.heading = "ชื่อผู้ขาย";
    return cols;
}

// The row with its figure columns given the room their largest figures need in the money
// format, taken from its widest text columns, its dates kept (rpt::roomForFigures).
QVector<Col> withRoomForFigures(QVector<Col> cols, const Layout& layout, const QString& money = kMoney) {
    // Three lists in step with cols, one entry per column: its width, the money format (empty for
    // a text column), and whether the width must stay as it is. The unit price counts as a figure
    // here although it has no total.
    QVector<double> widths;
    QStringList figures;
    QVector<bool> kept;
    for (const Col& c : cols) {
        widths << c.width;
        figures << (c.figure() ? money : QString());
        kept << (qstrcmp(c.field, "docdate") == 0 || qstrcmp(c.field, "duedate") == 0 ||
                 qstrcmp(c.field, "senddate") == 0);
    }
    // The new widths are read back by index, so they must come in column order. Fields and totals
    // must both be placed from the row returned here; using the row passed in for one of them
    // would pull totals away from their columns.
    widths = roomForFigures(widths, figures, kept, layout.detail.font, layout);
    for (qsizetype i = 0; i < cols.size(); ++i) cols[i].width = widths[i];
    return cols;
}

// Places a row of columns: headings in the page header at a height, fields in a
// section; money columns right-aligned in the money format.
void placeRow(Section& headings, double headTop, Section& row, const QVector<Col>& cols, double x, bool bold,
              const QString& money = kMoney) {
    // x moves right by each column's width, so the columns sit edge to edge. A heading is named
    // after its item with "lbl" in front: txtvat gets lbltxtvat.
    for (const Col& c : cols) {
        Item& h =
            headings.label(QStringLiteral("lbl") + QLatin1String(c.item), {x, headTop, c.width, 300}, u8(c.heading))
                .bold();
        Item& f = row.field(QLatin1String(c.item), {x, 15, c.width, kRow - 30}, QLatin1String(c.field)).bold(bold);
        if (c.figure()) {
            h.right();
            f.right().fmt(money);
        }
        x += c.width;
    }
}

// Totals of money columns under their columns, in a footer at a height.
void placeTotals(Section& footer, double top, const QVector<Col>& cols, double x, bool grand, SumScope engineSum,
                 const QString& money = kMoney) {
    for (const Col& c : cols) {
        const char* name = grand ? c.grandItem : c.groupItem;
        // Text columns, and money columns without a name for this footer, get no item, but x still
        // moves past them so that the next total lands under its own column. This needs the same
        // cols and starting x as placeRow had.
        if (c.money() && name) {
            Item& f = footer.field(QLatin1String(name), {x, top, c.width, 300}).bold().right().fmt(money);
            // With SumScope::None the item gets no data field, and formatSection must set its
            // value when the footer runs. Otherwise the engine sums the column over the scope
            // given.
            if (engineSum != SumScope::None) {
                f.dataField = QLatin1String(c.field);
                f.summed(engineSum);
            }
        }
        x += c.width;
    }
}

// One listing in one order, either by line or as a summary. The constructor lays out the sections
// and the overrides fill them as the report runs. Group level 0 is the order's key; by line, level
// 1 is the document inside it, and formatSection relies on these two levels.
class DocumentListing : public ListingFrame {
public:
    // The base is built from the arguments because the members do not exist yet at that point. The
    // order is used as an index without a check, so it must already be in range, as
    // makeDocumentListing ensures.
    DocumentListing(const ListingDecl& decl, int order, bool summary, const ReportParams& p)
        : ListingFrame(QLatin1String(summary ? decl.orders[order].summaryLayout : decl.orders[order].detailLayout),
                       u8(summary ? decl.orders[order].summaryTitle : decl.orders[order].detailTitle),
                       decl.marginSection, p),
          m_decl(decl),
          m_key(QLatin1String(decl.orders[order].key)),
          m_summary(summary) {
        layout.title = u8(summary ? decl.orders[order].summaryTitle : decl.orders[order].detailTitle);
        Group& outer = addCountedGroup(m_key, QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter2"));
        // Must come before the build step: it may lower m_headingTop, which buildSummary and
        // buildByLine read to place the column headings.
        keyHeader(outer.header);
        if (summary)
            buildSummary(outer);
        else
            buildByLine(outer);
    }

protected:
    QString rangeLine() const override {
        QString text;
        // Each range that applies is added to the text gathered so far, in declaration order. A
        // range marked printedInItsOrder shows only when its column is the key of the current
        // order, compared without regard to case. If no range applies, the line is the leading
        // word alone.
        for (const ListingRange& r : m_decl.ranges)
            if (r.printed || (r.printedInItsOrder && r.column.compare(m_key, Qt::CaseInsensitive) == 0))
                text = rpt::rangeText(m_params.range(r.pair.name), text);
        return QStringLiteral("จาก ") + text;
    }
    // By line this answers false because a row is a product line there; formatSection raises the
    // counts itself, once per document, so both forms count documents.
    bool countsRow(const SectionRun& s) const override { return m_summary && s.hasRow(); }

    void formatSection(SectionRun& s) override {
        // Stands before the return for summaries, so it runs for both forms. txtGroupName is
        // touched in the salesman order only, since in the customer order that item holds the
        // customer's name. A name that is blank after trimming becomes kNoSalesman.
        if (m_decl.columns == ListingColumns::Quotation && s.hasRow())
            for (const char* item : {"txtsalename", "txtGroupName"})
                if (s.section().find(QLatin1String(item)) &&
                    (qstrcmp(item, "txtsalename") == 0 || m_key == QLatin1String("saleid"))) {
                    // By line the salesman's name alone, per document with the title.
                    const QString name =
                        s.value(m_summary ? QStringLiteral("salename") : QStringLiteral("salesmanname"))
                            .toString()
                            .trimmed();
                    s.setText(QLatin1String(item), name.isEmpty() ? kNoSalesman : name);
                }
        if (m_summary) {
            blankRepeats(s);
            return;
        }
        // A new group of the order's key starts from zero; m_grand is left alone and keeps growing
        // over the whole report.
        if (s.kind() == SectionKind::GroupHeader && s.groupLevel() == 0) {
            m_group.fill(DecimalSum(), m_money.size());
        } else if (s.kind() == SectionKind::GroupHeader && s.groupLevel() == 1 && s.hasRow()) {
            // A document: its header figures once, an empty one as 0.
            for (int i = 0; i < m_money.size(); ++i) {
                // Each product line's row carries its document's figures, so adding them per row
                // would count them repeatedly: a document of 107.00 with three lines would add
                // 321.00. Adding them in the document's header brings in 107.00 once.
                m_group[i] += amountOf(s.value(QLatin1String(m_money[i].field)));
            }
            // These two stand in for countsRow, which is false by line.
            ++m_rowCount;
            ++m_groupRowCount;
        } else if (s.kind() == SectionKind::GroupFooter && s.groupLevel() == 0) {
            // Runs printed or not: the group's figures reach the report's here.
            for (int i = 0; i < m_money.size(); ++i) {
                // m_money, m_group and m_grand share one index per column. Two groups totalling
                // 100.00 and 250.50 show those figures in their own footers and leave 350.50 in
                // m_grand for the report footer.
                s.setValue(QLatin1String(m_money[i].groupItem), QVariant::fromValue(m_group[i]));
                m_grand[i] += m_group[i];
            }
        } else if (s.kind() == SectionKind::ReportFooter) {
            for (int i = 0; i < m_money.size(); ++i)
                s.setValue(QLatin1String(m_money[i].grandItem), QVariant::fromValue(m_grand[i]));
        }
    }

private:
    // Per document, the columns whose repeats within a group print blank: an item and
    // the column it repeats on.
    struct Repeat {
        QString item;
        QString field;
    };
    // The item names must be the ones the summary rows place. The answer depends on the key and
    // the kind alone, so it is the same for every row, and blankRepeats can compare two rows by
    // position.
    QVector<Repeat> repeats() const {
        const bool byPerson = m_key == QLatin1String("personid");
        if (m_decl.columns == ListingColumns::Quotation) {
            if (byPerson)
                return {{QStringLiteral("txtPersonId"), QStringLiteral("personid")},
                        {QStringLiteral("txtPersonName"), QStringLiteral("personname")}};
            // The name repeats on the code rather than on itself, so code and name are shown or
            // blanked together whatever the name column holds.
            if (m_key == QLatin1String("saleid"))
                return {{QStringLiteral("txtSaleID"), QStringLiteral("saleid")},
                        {QStringLiteral("txtSaleName"), QStringLiteral("saleid")}};
        }
        if (m_decl.columns == ListingColumns::PurchaseOrder && byPerson)
            return {{QStringLiteral("txtPersonId"), QStringLiteral("personid")},
                    {QStringLiteral("txtPersonName"), QStringLiteral("personname")}};
        if (byPerson) return {{QStringLiteral("txtPersonName"), QStringLiteral("personname")}};
        if (m_key == QLatin1String("duedate")) return {{QStringLiteral("txtDueDate"), QStringLiteral("duedate")}};
        // What remains is the date order and, outside quotations, the salesman order: there a
        // repeated document date prints blank.
        return {{QStringLiteral("txtDocdate"), QStringLiteral("docdate")}};
    }

    // Printed on the first row of its group only (a page break does not show it again).
    void blankRepeats(SectionRun& s) {
        if (s.kind() == SectionKind::GroupHeader) {
            // With nothing to compare against, the first row of a group prints in full, even if
            // its name equals that of the last row in the group before.
            m_previous.clear();
        } else if (s.kind() == SectionKind::Detail && s.hasRow()) {
            // Dates are reduced to the day before comparing, so two documents at 09:10 and 16:40
            // of one day count as a repeat. Other values are compared as text.
            QStringList now;
            for (const Repeat& r : repeats()) {
                const QVariant v = s.value(r.field);
                now << (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime
                            ? v.toDate().toString(Qt::ISODate)
                            : v.toString());
            }
            // The second bound covers the first row of a group, where m_previous is empty and
            // nothing is blanked. Columns are compared one by one, so one can repeat while its
            // neighbour prints.
            for (int i = 0; i < now.size() && i < m_previous.size(); ++i)
                if (now[i] == m_previous[i]) s.setText(repeats()[i].item, QString());
            // Keeps the row's values and not the printed text, so a third equal row is blank as
            // well.
            m_previous = now;
        }
    }

    // The outer group's header: the key and its name, except for the document date
    // (printed on every document row).
    void keyHeader(Section& h) {
        // The height stays 0 for an order that needs no heading of its own; the group is still
        // there to carry its totals and to restart the repeats.
        h.height = 0;
        if (m_key == QLatin1String("docdate")) return;
        if (m_summary) {
            // Per document only the sales by salesman head their groups, with the code
            // and the name under the page's "รหัส" and "ชื่อพนักงานขาย".
            if (m_key != QLatin1String("saleid") || m_decl.columns != ListingColumns::Sale) return;
            h.height = 345;
            h.field(QStringLiteral("txtsaleid"), {kLeft + 15, 15, 870, kRow - 30}, m_key).bold();
            h.field(QStringLiteral("txtsalename"), {kLeft + 912, 15, 7606, kRow - 30}, QStringLiteral("salename"))
                .bold();
            layout.pageHeader
                .label(QStringLiteral("Label23"), {kLeft + 14, m_headingTop, 874, 300}, QStringLiteral("รหัส"))
                .bold();
            layout.pageHeader
                .label(QStringLiteral("Label24"), {kLeft + 915, m_headingTop, 7605, 300}, QStringLiteral("ชื่อพนักงานขาย"))
                .bold();
            // The column headings placed later by buildSummary move 315 down to clear the two
            // captions just added, and the rule beneath them moves down too.
            m_headingTop += 315;
            moveSecondRule(2339);
            return;
        }
        // By line the customer, supplier or salesman prints its code and name; the due
        // date follows its caption.
        h.height = kRow + 30;
        if (m_key == QLatin1String("duedate")) {
            h.label(QStringLiteral("lblGroupKey"), {kLeft, 15, 735, kRow - 30}, QStringLiteral("นัดชำระ :")).bold();
            h.field(QStringLiteral("txtGroupKey"), {kLeft + 758, 15, 1200, kRow - 30}, m_key).bold();
            return;
        }
        // personname serves customers and suppliers alike. For quotations by salesman,
        // formatSection replaces the text printed in txtGroupName.
        const QString name =
            m_key == QLatin1String("saleid") ? QStringLiteral("salename") : QStringLiteral("personname");
        h.field(QStringLiteral("txtGroupKey"), {kLeft + 15, 15, 840, kRow - 30}, m_key).bold();
        h.field(QStringLiteral("txtGroupName"), {kLeft + 864, 15, 8032, kRow - 30}, name).bold();
    }

    // Finds the rule by its exact top of 2000, so it can be moved once; after that a call would
    // change the header's height alone. The header ends 30 below the rule: moved to 2330, it gives
    // a height of 2360.
    void moveSecondRule(double to) {
        Section& ph = layout.pageHeader;
        for (Item& it : ph.items)
            if (it.kind == ItemKind::Line && it.rect.top() == 2000) it.rect.moveTop(to);
        ph.height = to + 30;
    }

    void buildByLine(Group& outer) {
        // The purchase side is tested first, so supplier notes go to purchaseDocumentRow, which
        // tells them apart by kind, and adjustmentDocumentRow serves customer notes only.
        const QVector<Col> doc =
            withRoomForFigures(m_decl.side == Side::Purchase ? purchaseDocumentRow(m_key, m_decl.columns)
                               : m_decl.columns == ListingColumns::Adjustment
                                   ? adjustmentDocumentRow(m_key, m_decl.increase)
                                   : saleDocumentRow(m_key, m_decl.columns == ListingColumns::Quotation,
                                                     m_decl.creditCaptions ? "ลูกค้า" : "ชื่อลูกค้า"),
                               layout);
        const QVector<Col> lines = withRoomForFigures(
            lineRow(m_decl.columns != ListingColumns::Quotation && m_decl.columns != ListingColumns::PurchaseOrder,
                    m_decl.columns == ListingColumns::Quotation),
            layout);
        // Sets the column order that m_group and m_grand follow by index. The line columns stay
        // out because the engine sums them per document.
        for (const Col& c : doc)
            if (c.money()) m_money << c;
        m_group.fill(DecimalSum(), m_money.size());
        m_grand.fill(DecimalSum(), m_money.size());

        // Added after the outer group, which makes it level 1. It needs the lines of a document to
        // be adjacent, and the query's sort on docno before rowitem provides that.
        Group& document =
            layout.addGroup(QStringLiteral("docno"), QStringLiteral("Docno"), QStringLiteral("GroupFooter3"));
        document.header.height = kRow + 30;
        // Both heading rows go into the page header, the lines' 330 below the documents'. The
        // lines are indented by 285, and their totals further down must start from the same x.
        placeRow(layout.pageHeader, m_headingTop, document.header, doc, kLeft, true);
        placeRow(layout.pageHeader, m_headingTop + 330, layout.detail, lines, kLeft + 285, false);
        moveSecondRule(2330);

        // The document's line sums, the group's and the report's header figures.
        document.footer.height = 420;
        // Two rules enclose the line sums: the totals run from 60 to 360, between the rules at 15
        // and 390.
        document.footer.line({kLeft + 7000, 15, kWidth - 7000, 0});
        placeTotals(document.footer, 60, lines, kLeft + 285, false, SumScope::Group);
        document.footer.line({kLeft + 7000, 390, kWidth - 7000, 0});
        placeTotals(outer.footer, 40, doc, kLeft, false, SumScope::None);
        setReportFooter(QStringLiteral("txtCount_Grand"));
        placeTotals(layout.reportFooter, 40, doc, kLeft, true, SumScope::None);
        fitCounts(outer.footer);
        if (m_decl.columns == ListingColumns::Quotation) {
            // Quantities and unit prices in the inventory options' decimals, read before
            // the rows are (a second query would cut their stream short on PostgreSQL).
            const cIcConstant options;
            // These replace the money format given by placeRow and placeTotals, so they must
            // follow both. The results of find are used without a test, so the three names must
            // remain those lineRow gives for a quotation.
            layout.detail.find(QStringLiteral("txtAmount"))->format = options.qtyformat();
            layout.detail.find(QStringLiteral("txtpriceperunit"))->format = options.priceformat();
            document.footer.find(QStringLiteral("txtSum1Amount"))->format = options.qtyformat();
        }
        // The footer is hidden and not removed because formatSection passes the group's figures to
        // the report totals when it runs. Without it the report totals would stay at zero.
        if (m_decl.dateFooterHidden && m_key == QLatin1String("docdate")) outer.footer.visible = false;
    }

    void buildSummary(Group& outer) {
        // Returns bracket their negative figures; increases print them with a minus sign.
        const QString money = m_decl.columns == ListingColumns::Adjustment && !m_decl.increase ? kBracketed : kMoney;
        // The format is also handed to the width calculation, so that columns are sized for the
        // text they will print, brackets included.
        const QVector<Col> row = withRoomForFigures(forSide(summaryRow(m_decl, m_key), m_decl.side), layout, money);
        const bool bySalesman = m_key == QLatin1String("saleid") && m_decl.columns == ListingColumns::Sale;
        const double x = bySalesman ? 189 : kLeft;
        placeRow(layout.pageHeader, m_headingTop, layout.detail, row, x, false, money);
        // chkCanGrow is read under the same fullNames flag that makes the dialog add the check.
        // When it is on, a long name may grow instead of being held to one row's height.
        if (m_decl.fullNames && m_key != QLatin1String("saleid"))
            if (Item* name = layout.detail.find(QStringLiteral("txtPersonName")))
                name->grow(m_params.option(QStringLiteral("chkCanGrow")).toBool());
        // A row is a whole document here, so the engine can sum the columns over the group and
        // over the report without counting a figure twice.
        placeTotals(outer.footer, 40, row, x, false, SumScope::Group, money);
        setReportFooter(QStringLiteral("txtCount_Grand"));
        placeTotals(layout.reportFooter, 40, row, x, true, SumScope::Report, money);
        fitCounts(outer.footer);
        // The supplier notes sum the invoices' old and corrected values but print neither.
        if (m_decl.columns == ListingColumns::Adjustment && m_decl.side == Side::Purchase)
            for (Section* f : {&outer.footer, &layout.reportFooter})
                for (Item& it : f->items)
                    if (it.name.endsWith(QLatin1String("Amount_Old")) ||
                        it.name.endsWith(QLatin1String("Amount_Correct")))
                        it.visible = false;
    }

    // The counts move to the left of the totals.
    void fitCounts(Section& footer) {
        // Changes the left edge and the width and keeps the top and height. An item the section
        // does not hold is skipped without notice, so fitCounts has to run after the counts have
        // been added.
        auto move = [](Section& s, const char* item, double x, double w) {
            if (Item* it = s.find(QLatin1String(item))) it->rect = {x, it->rect.top(), w, it->rect.height()};
        };
        // Neighbours are 20 apart: the first item ends at 700, the count runs from 720 to 1320,
        // and the next starts at 1340. The report footer is spaced in the same way with its own
        // widths.
        move(footer, "Label5", kLeft, 700);
        move(footer, "txtCount_Sub", kLeft + 720, 600);
        move(footer, "Label6", kLeft + 1340, 1000);
        move(layout.reportFooter, "Text25", kLeft, 1000);
        move(layout.reportFooter, "txtCount_Grand", kLeft + 1020, 700);
        move(layout.reportFooter, "Text26", kLeft + 1740, 700);
    }

    // The report's own copy, read again while the sections run.
    ListingDecl m_decl;
    QString m_key;
    bool m_summary;
    // Filled by line only: the document's money columns, whose positions index the two sums below.
    QVector<Col> m_money;
    QVector<DecimalSum> m_group, m_grand;
    QStringList m_previous;  // the last row's repeated columns, in a summary
};

}  // namespace

std::unique_ptr<Report> makeDocumentListing(const ListingDecl& decl, int order, bool summary, const ReportParams& p) {
    // Brings any order into range: -1 gives the first, and 9 with three orders gives the third.
    // The declaration must hold at least one order.
    return std::make_unique<DocumentListing>(decl, qBound(0, order, int(decl.orders.size()) - 1), summary, p);
}

ReportQuery documentListingQuery(const ListingDecl& decl, int order, bool summary, const ReportParams& p) {
    Criteria c;
    for (const ListingRange& r : decl.ranges) p.addRange(c, r.pair.name, r.column);
    // Clamped in the same way as in makeDocumentListing, so the rows are sorted by the key the
    // report groups on.
    const QString key = QLatin1String(decl.orders[qBound(0, order, int(decl.orders.size()) - 1)].key);
    QString by = QStringLiteral("ORDER BY ");
    // The sort must begin with the group key, or a group would break into pieces. By line with
    // personid this gives "ORDER BY personid,docdate,docno,rowitem"; for docdate the key is not
    // written twice, and a summary gives "ORDER BY docdate,docno".
    if (key != QLatin1String("docdate")) by += key + QLatin1Char(',');
    by += summary ? QStringLiteral("docdate,docno") : QStringLiteral("docdate,docno,rowitem");
    return buildQuery(summary ? decl.docSelect : decl.lineSelect, c, by);
}

// Works from its argument alone, because the constructor calls it to build the base, before m_decl
// exists.
DialogDecl DocumentListingDialog::dialogDecl(const ListingDecl& d) {
    QVector<RangePairDecl> pairs;
    for (const ListingRange& r : d.ranges) pairs << r.pair;
    return DialogDecl(d.form, d.caption, pairs);
}

DocumentListingDialog::DocumentListingDialog(const ListingDecl& decl) : ReportDialog(dialogDecl(decl)), m_decl(decl) {
    QStringList orders;
    // The choices are listed in the order of decl.orders, so the number chosen in optShow is the
    // index that order() uses.
    for (const ListingOrder& o : decl.orders) orders << u8(o.caption);
    addChoice(QStringLiteral("optShow"), QStringLiteral("เรียงข้อมูล"), orders);
    // The position is the meaning: 0 is by line and 1 is the summary. query and makeReport test
    // for non-zero, so swapping the two captions would swap the reports.
    addChoice(QStringLiteral("optData"), QStringLiteral("แสดงข้อมูล"), {QStringLiteral("แจกแจง"), QStringLiteral("สรุป")});
    if (decl.fullNames) addCheck(QStringLiteral("chkCanGrow"), QStringLiteral("แสดงชื่อลูกค้าเต็ม"), true);
}

int DocumentListingDialog::order(const ReportParams& p) const {
    const int i = p.option(QStringLiteral("optShow")).toInt();
    // A number outside the list, on either side, gives the last order: with three orders, 1 stays
    // 1, while 5 and -1 both become 2.
    return i >= 0 && i < m_decl.orders.size() ? i : int(m_decl.orders.size()) - 1;
}

ReportQuery DocumentListingDialog::query(const ReportParams& p) const {
    // Takes the order and the form from the options exactly as makeReport does. The two must stay
    // alike, since the report binds to columns of the select chosen here.
    return documentListingQuery(m_decl, order(p), p.option(QStringLiteral("optData")).toInt() != 0, p);
}

std::unique_ptr<Report> DocumentListingDialog::makeReport(const ReportParams& p) const {
    return makeDocumentListing(m_decl, order(p), p.option(QStringLiteral("optData")).toInt() != 0, p);
}

}  // namespace reports
