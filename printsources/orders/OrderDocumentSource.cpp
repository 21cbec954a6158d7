/*
 * Prints purchase orders and quotations through one class, with the document's kind choosing the
 * section names, the slots and the footer wording. The constructor does the database reading: it
 * fills a complete header and then the item rows, and the later calls work from those members. The
 * row slot tables have to list the slots fillRow writes, because they name what is emptied before
 * description lines print. A slot added to fillRow therefore belongs in the table of its kind too.
 */
#include "printsources/orders/OrderDocumentSource.h"

#include "core/cKeelwork.h"
#include "formprint/AmountWords.h"
#include "formprint/CompanyHeading.h"
#include "printsources/HeaderBlocks.h"

namespace printsources {

namespace {

using formprint::numberSlot;
using formprint::PrintSection;
using formprint::PrintSlots;
using formprint::SlotRef;
using formprint::textSlot;

// The slots an item row fills, emptied before its description lines print. The order
// puts the unit code and name in T20 and T21, the quotation in T22 and T23.
constexpr SlotRef kOrderRowSlots[] = {numberSlot(1), textSlot(18),  textSlot(19),  textSlot(20),
                                      textSlot(21),  textSlot(151), numberSlot(2), numberSlot(3),
                                      numberSlot(4), numberSlot(5), numberSlot(51)};
// T160 is listed only here because fillRow writes it for a quotation alone.
constexpr SlotRef kQuotationRowSlots[] = {textSlot(18),  textSlot(19),  textSlot(22),  textSlot(23),
                                          textSlot(151), textSlot(160), numberSlot(1), numberSlot(2),
                                          numberSlot(3), numberSlot(4), numberSlot(5), numberSlot(51)};
constexpr int kOrderDescriptionSlots[] = {45, 46, 47, 48, 49};
// A quotation's header keeps the document's description in T49, so its description lines use a
// range apart from the order's T45 to T49.
constexpr int kQuotationDescriptionSlots[] = {81, 82, 83, 84, 85};

QString dateText(const QDate& date) { return date.isValid() ? gobjKeelwork().Date2Str(date) : QString(); }

}  // namespace

OrderDocumentSource::OrderDocumentSource(Connection& conn, OrderDocument doc, bool descriptions)
    : m_doc(std::move(doc)), m_descriptions(descriptions) {
    // Both reads work from m_doc, as the parameter has already been moved from.
    readHeader(conn);
    m_items = readPrintedItems(conn, m_doc.lines, false);
}

QString OrderDocumentSource::name() const { return sectionName(PrintSection::Header); }

QString OrderDocumentSource::sectionName(PrintSection section) const {
    const bool quotation = m_doc.kind == OrderKind::Quotation;
    switch (section) {
        case PrintSection::Header:
            return quotation ? QStringLiteral("Header_sal_quotation") : QStringLiteral("Header_pur_posheet");
        case PrintSection::Detail:
            return quotation ? QStringLiteral("Detail_sal_quototion") : QStringLiteral("Detail_pur_posheet");
        case PrintSection::Footer:
            return quotation ? QStringLiteral("Footer_sal_quototion") : QStringLiteral("Footer_pur_posheet");
    }
    return QString();
}

void OrderDocumentSource::readHeader(Connection& conn) {
    PrintSlots& v = m_header;
    const OrderDocument& d = m_doc;
    const OrderKindRow& k = d.row();
    // A term of 0 prints as blank, not as "0". A term of 30 gives a sale "30" in T36; a purchase
    // gets the worded "เครดิต 30 วัน" in T36 and the bare "30" in T37.
    const QString term = d.creditTerm == 0 ? QString() : QString::number(d.creditTerm);
    fillCompanyBlock(conn, v);
    v.t[9] = d.docno;
    v.d[1] = dateText(d.docdate);
    v.t[10] = d.personid;
    v.t[11] = personName(conn, k.side, d.personid);
    // The send date changes slot with the side: D3 for a sale, whose D2 holds the end date, and D2
    // for a purchase.
    if (k.isSale()) {
        v.d[3] = dateText(d.senddate);
        v.t[43] = d.saleid;
        v.t[44] = salespersonName(conn, d.saleid);
        v.t[49] = d.description.trimmed();
        v.t[36] = term;
        v.t[70] = QString::number(d.standday);
        v.d[2] = dateText(d.enddate);
    } else {
        v.d[2] = dateText(d.senddate);
        v.t[36] = term.isEmpty() ? QString() : QStringLiteral("เครดิต ") + term + QStringLiteral(" วัน");
        v.t[37] = term;
    }
    fillPersonBlock(conn, k.side, d.personid, v, k.isSale());
    formprint::setHeadCompany(conn, v);
}

void OrderDocumentSource::fillRow(int row, PrintSlots& v) {
    // `row` counts from 0 and must be below rowCount(); the printed item number is one higher.
    const PrintedItem& r = m_items.rows.at(row);
    const bool quotation = m_doc.kind == OrderKind::Quotation;
    v.n[1] = Decimal(row + 1);
    v.t[18] = r.code;
    v.t[19] = r.text;
    v.t[quotation ? 22 : 20] = r.unit;
    v.t[quotation ? 23 : 21] = r.unitName;
    // value(0) gives an empty text for an item without descriptions, where at(0) would be out of
    // range. The same first description also stays in the list rowDescriptions returns.
    if (quotation) v.t[160] = r.descriptions.value(0).trimmed();
    v.n[2] = r.quantity;
    v.n[3] = r.price;
    v.n[4] = r.discount;
    v.n[5] = r.amount;
    v.n[51] = r.discountPercent();
    // The text is made from N51, so the percentage has to be set first.
    v.t[151] = discountPercentText(v.n[51]);
}

std::optional<formprint::DescriptionLines> OrderDocumentSource::descriptionLines() const {
    // This is the switch for description lines: rowDescriptions returns an item's texts whether or
    // not they were asked for.
    if (!m_descriptions) return std::nullopt;
    if (m_doc.kind == OrderKind::Quotation)
        return formprint::DescriptionLines{kQuotationRowSlots, kQuotationDescriptionSlots};
    return formprint::DescriptionLines{kOrderRowSlots, kOrderDescriptionSlots};
}

QStringList OrderDocumentSource::rowDescriptions(int row) const { return m_items.rows.at(row).descriptions; }

void OrderDocumentSource::fillFooter(PrintSlots& v) {
    const OrderDocument& d = m_doc;
    // Worked out once, so the figure and its wording in the footer come from the same value.
    const Decimal grand = d.grandTotal();
    // The values are matched by position, so their order matters. The item total comes from the
    // rows read for printing, while the discount, VAT and grand total come from the document.
    fillFooterFigures({d.remark1, d.remark2, d.remark3, m_items.amountTotal, d.discountPercent, d.discount,
                       d.afterDiscount, d.vatrate, d.amountvat, grand},
                      v);
    // Both print the words of the grand total in T26; the order also in English in T27.
    v.t[26] = formprint::amountInThaiWords(grand);
    if (d.kind == OrderKind::PurchaseOrder) v.t[27] = formprint::amountInEnglishWords(grand);
}

}  // namespace printsources
