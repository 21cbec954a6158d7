/*
 * Turns a posting document's voucher, held by value, into the numbered text, date and number slots
 * that a print template reads. One table keyed by form name decides both the tax fields of the
 * header and the payment marks of the footer, so a new form needs a single entry to set both. The
 * rows are copied straight from the voucher's lines. The connection is kept by reference for the
 * company block and the cheque list, so it must outlive the source.
 */
#include "printsources/ledger/PostingVoucherSource.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "formprint/AmountWords.h"
#include "formprint/PaymentSlots.h"
#include "printsources/HeaderBlocks.h"

namespace printsources {

using namespace formprint;

namespace {

enum class Group { Purchases, Sales, Payables, Receivables, IncomeExpense, Journals, Other };
enum class Payment { None, Paid, Received, CashOnly };

struct FormKind {
    const char* name;  // in capitals
    Group group;
    Payment payment;
};

// The posting document forms by name: which tax fields the header prints and which
// payment tab the footer reads.
constexpr FormKind kForms[] = {
    {"FRM_PUR_PURCHASE_CASH", Group::Purchases, Payment::Paid},
    {"FRM_PUR_PURCHASE_DEBIT", Group::Purchases, Payment::None},
    {"FRM_PUR_PURCHASE_RETURN", Group::Purchases, Payment::None},
    {"FRM_PUR_PURCHASE_INC", Group::Purchases, Payment::None},
    {"FRM_SAL_SALECASH", Group::Sales, Payment::Received},
    {"FRM_SAL_SALEDEBIT", Group::Sales, Payment::None},
    {"FRM_SAL_SALERETURN", Group::Sales, Payment::None},
    {"FRM_SAL_SALEINC", Group::Sales, Payment::None},
    {"FRM_AP_CREATEAP", Group::Payables, Payment::None},
    {"FRM_AP_INCREATEAP", Group::Payables, Payment::None},
    {"FRM_AP_DECREASEAP", Group::Payables, Payment::None},
    {"FRM_AP_PAYMENT", Group::Payables, Payment::Paid},
    {"FRM_AR_CREATEAR", Group::Receivables, Payment::None},
    {"FRM_AR_INCREATEAR", Group::Receivables, Payment::None},
    {"FRM_AR_DECREASEAR", Group::Receivables, Payment::None},
    {"FRM_AR_RECEIVE", Group::Receivables, Payment::Received},
    {"FRM_GL_INCOME", Group::IncomeExpense, Payment::CashOnly},
    {"FRM_GL_EXPENSE", Group::IncomeExpense, Payment::CashOnly},
    {"FRM_GL_TRANS", Group::Journals, Payment::None},
    {"FRM_GL_TRANS_P", Group::Journals, Payment::None},
    {"FRM_GL_TRANS_C", Group::Journals, Payment::None},
};

// The name is compared in capitals, so "frm_Sal_Salecash" finds FRM_SAL_SALECASH. A name not in
// the table gives Group::Other and Payment::None: the header then leaves T15 and D3 alone and the
// footer stops after the totals.
FormKind kindOf(const QString& formName) {
    const QByteArray upper = formName.toUpper().toLatin1();
    for (const FormKind& k : kForms)
        if (upper == k.name) return k;
    return {"", Group::Other, Payment::None};
}

QString mark(bool on) { return on ? QStringLiteral("X") : QString(); }

}  // namespace

PostingVoucherSource::PostingVoucherSource(Connection& conn, PostingVoucher voucher)
    : m_conn(conn), m_voucher(std::move(voucher)) {}

void PostingVoucherSource::fillHeader(PrintSlots& v) {
    const PostingVoucher& d = m_voucher;
    fillCompanyBlock(m_conn, v);
    v.d[1] = d.docDate;
    v.t[8] = d.docNo;
    v.t[9] = d.personName;
    // Only the blank test trims; the chosen text is printed with its spaces.
    v.t[10] = d.descriptionGL.trimmed().isEmpty() ? d.description : d.descriptionGL;
    switch (kindOf(d.formName).group) {
        case Group::Purchases:
        case Group::Sales:
            v.t[15] = d.taxNo;
            // Purchases and sales repeat the document date here, while the groups below print the
            // voucher's own tax date.
            v.d[3] = d.docDate;
            break;
        case Group::Payables:
        case Group::Receivables:
        case Group::IncomeExpense:
            v.t[15] = d.taxNo;
            v.d[3] = d.taxDate;
            break;
        default:
            break;
    }
}

// Counts up to the first empty account name, so lines named A, B, empty, C give 2 and C is not
// printed. A name made of spaces still counts.
int PostingVoucherSource::rowCount() const {
    int n = 0;
    while (n < m_voucher.lines.size() && !m_voucher.lines[n].accName.isEmpty()) ++n;
    return n;
}

void PostingVoucherSource::fillRow(int row, PrintSlots& v) {
    const PostingVoucher::Line& l = m_voucher.lines.at(row);
    v.t[11] = l.accNo;
    v.t[12] = l.accName;
    v.n[1] = l.debit;
    v.n[2] = l.credit;
}

void PostingVoucherSource::fillFooter(PrintSlots& v) {
    const PostingVoucher& d = m_voucher;
    v.n[3] = d.sumDr;
    v.n[4] = d.sumCr;
    // Both wordings are taken from the debit total alone; printPostingVoucher has by then refused
    // a voucher whose totals differ.
    v.t[13] = amountInThaiWords(v.n[3]);
    v.t[14] = amountInEnglishWords(v.n[3]);
    const Payment payment = kindOf(d.formName).payment;
    // An income or expense form gets its cash mark whatever payCash holds, and returns before the
    // transfer and cheque slots are touched.
    if (payment == Payment::CashOnly) {
        v.t[28] = QStringLiteral("X");
        return;
    }
    if (payment == Payment::None) return;
    // Any amount other than zero marks, a negative one too.
    if (!d.payTransfer.isZero()) {
        v.t[33] = d.bankName + QStringLiteral("-/-") + d.bankBranchName;
        v.t[30] = payment == Payment::Paid ? mark(!d.transferAmount.isZero()) : mark(!v.t[33].trimmed().isEmpty());
    }
    appendChequeList(m_conn, d.cheques, v, 20);
    // T20 is tested for cheque text, so this line has to stay below the call that appends the
    // cheque list.
    v.t[29] = mark(!v.t[20].trimmed().isEmpty());
    v.t[28] = mark(!d.payCash.isZero());
}

}  // namespace printsources
