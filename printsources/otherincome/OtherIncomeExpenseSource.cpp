/*
 * Prints a document that has no item lines, so the header and the footer carry everything. The
 * constructor settles the figures and fills a complete header, which fillHeader then hands out as
 * a copy. The footer lays out the settled figures and works out only the net amount itself.
 */
#include "printsources/otherincome/OtherIncomeExpenseSource.h"

#include "core/cKeelwork.h"
#include "formprint/AmountWords.h"
#include "formprint/CompanyHeading.h"
#include "printsources/HeaderBlocks.h"

namespace printsources {

using formprint::PrintSection;
using formprint::PrintSlots;

// Stored totals win over calculated ones, so a saved document prints the figures it was saved
// with. m_totals is initialised from m_doc, not from the moved parameter, so m_doc must stay
// declared before it in the class.
OtherIncomeExpenseSource::OtherIncomeExpenseSource(Connection& conn, OtherIncomeExpense doc)
    : m_doc(std::move(doc)), m_totals(m_doc.stored ? *m_doc.stored : m_doc.totals()) {
    const Side side = m_doc.row().side;
    PrintSlots& v = m_header;
    fillCompanyBlock(conn, v);
    v.t[8] = m_doc.taxno.trimmed();
    v.t[9] = m_doc.docno.trimmed();
    v.d[1] = m_doc.docdate.isValid() ? gobjKeelwork().Date2Str(m_doc.docdate) : QString();
    v.t[10] = m_doc.personid.trimmed();
    v.t[11] = personName(conn, side, m_doc.personid.trimmed()).trimmed();
    v.t[49] = m_doc.description.trimmed();
    fillPersonBlock(conn, side, m_doc.personid.trimmed(), v, side == Side::Sales);
    formprint::setHeadCompany(conn, v);
}

QString OtherIncomeExpenseSource::sectionName(PrintSection section) const {
    // The template's sections are named after the kind's table: "Header_el_income".
    const QString stem = QStringLiteral("el_") + otherKind(m_doc.kind).table.section(QLatin1Char('_'), 2);
    switch (section) {
        case PrintSection::Header:
            return QStringLiteral("Header_") + stem;
        case PrintSection::Detail:
            return QStringLiteral("Detail_") + stem;
        case PrintSection::Footer:
            return QStringLiteral("Footer_") + stem;
    }
    return QString();
}

void OtherIncomeExpenseSource::fillFooter(PrintSlots& v) {
    const Decimal grand = m_totals.grandTotal;
    // With a grand total of 1,070 and a withholding of 30, N15, T27 and T35 show 1,070, while N55,
    // T152 and T153 show 1,040.
    const Decimal net = grand - m_totals.withholding;
    v.t[27] = formprint::amountInThaiWords(grand);
    v.t[35] = formprint::amountInEnglishWords(grand);
    v.n[9] = m_doc.amounts.total;
    v.n[11] = m_totals.discount;
    v.n[12] = m_totals.afterDiscount;
    v.n[13] = m_doc.amounts.vatRate;
    v.n[14] = m_totals.vat;
    v.n[15] = grand;
    v.n[53] = m_doc.amounts.withholdingPercent;
    v.n[54] = m_totals.withholding;
    v.n[55] = net;
    v.t[152] = formprint::amountInThaiWords(net);
    v.t[153] = formprint::amountInEnglishWords(net);
}

}  // namespace printsources
