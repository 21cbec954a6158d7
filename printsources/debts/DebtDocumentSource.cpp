/*
 * Prints a debt document that either creates a debt or adjusts an earlier tax invoice. The
 * constructor prepares the header and, for an adjustment, looks up the referenced invoice, whose
 * value is kept for the footer. The footer later sets that value against the document's own total,
 * so both parts depend on the same lookup.
 */
#include "printsources/debts/DebtDocumentSource.h"

#include "core/cKeelwork.h"
#include "formprint/AmountWords.h"
#include "formprint/CompanyHeading.h"
#include "formprint/PrintLookups.h"
#include "printsources/HeaderBlocks.h"

namespace printsources {

using formprint::PrintSection;
using formprint::PrintSlots;

DebtDocumentSource::DebtDocumentSource(Connection& conn, DebtDocument doc) : m_doc(std::move(doc)) {
    const DebtKindRow& k = m_doc.row();
    PrintSlots& v = m_header;
    auto dateText = [](const QDate& d) { return d.isValid() ? gobjKeelwork().Date2Str(d) : QString(); };
    fillCompanyBlock(conn, v);
    v.t[35] = m_doc.docno;
    if (k.isCreation()) {
        v.t[9] = m_doc.taxno;
    } else {
        v.t[9] = m_doc.taxnoRef;
        const formprint::ReferencedTax ref =
            formprint::referencedTaxInvoice(conn, m_doc.taxnoRef.trimmed(), m_doc.personid.trimmed(), k.side);
        // Without a matching invoice, D2 is not written and m_referencedValue keeps its initial
        // value, which the footer then works from.
        if (ref.found) {
            v.d[2] = ref.date;
            m_referencedValue = ref.amount;
        }
    }
    v.d[1] = dateText(m_doc.docdate);
    v.t[10] = m_doc.personid;
    v.t[11] = personName(conn, k.side, m_doc.personid.trimmed()).trimmed();
    v.d[3] = dateText(m_doc.duedate);
    // A credit term of 0 prints as blank, not as "0".
    v.t[36] = m_doc.creditTerm == 0 ? QString() : QString::number(m_doc.creditTerm);
    v.t[49] = m_doc.description.trimmed();
    fillPersonBlock(conn, k.side, m_doc.personid.trimmed(), v, k.side == Side::Sales);
    formprint::setHeadCompany(conn, v);
}

// The routines are named after the side and the family of the kind.
QString DebtDocumentSource::name() const { return sectionName(PrintSection::Header); }

QString DebtDocumentSource::sectionName(PrintSection section) const {
    const DebtKindRow& k = m_doc.row();
    // The stem joins side and family, so a sales creation's header is "Header_ar_create".
    const QString stem =
        QStringLiteral("%1_%2").arg(k.side == Side::Sales ? QStringLiteral("ar") : QStringLiteral("ap"),
                                    k.isCreation() ? QStringLiteral("create") : QStringLiteral("adjust"));
    switch (section) {
        case PrintSection::Header:
            return QStringLiteral("Header_") + stem;
        case PrintSection::Detail:
            // There are no detail rows to print, so this section has an empty name.
            return QString();
        case PrintSection::Footer:
            return QStringLiteral("Footer_") + stem;
    }
    return QString();
}

void DebtDocumentSource::fillFooter(PrintSlots& v) {
    const Decimal grand = m_doc.grandTotal();
    v.t[27] = formprint::amountInThaiWords(grand);
    if (m_doc.row().isCreation()) {
        v.n[9] = m_doc.total;
        v.n[10] = m_doc.discountPercent;
        v.n[11] = m_doc.discount;
        v.n[12] = m_doc.afterDiscount;
    } else {
        v.t[28] = formprint::amountInEnglishWords(grand);
        v.n[9] = m_referencedValue;
        // N11 is the value after the adjustment. With 1000 referenced and a total of 200, a
        // lowering document gives 800 and a raising one 1200.
        v.n[11] = m_doc.lowers() ? m_referencedValue - m_doc.total : m_referencedValue + m_doc.total;
        // Reads N9 and N11 back, so it must follow them; abs() makes the difference 200 in both
        // directions.
        v.n[12] = (v.n[9] - v.n[11]).abs();
        // The note's own discount, and the difference after it that the VAT is on.
        v.n[16] = m_doc.discount;
        v.n[17] = m_doc.afterDiscount;
    }
    v.n[13] = m_doc.vatRate;
    v.n[14] = m_doc.amountVat;
    v.n[15] = grand;
    if (m_doc.row().isCreation()) v.n[50] = m_doc.total - m_doc.discount;
}

}  // namespace printsources
