#pragma once
// The voucher of a posting document (a sale, purchase, receivable, payable, receipt,
// payment, other income or expense, cheque or bank document), printed from the document
// as its form holds it: the header fields, the ledger lines and the payment tab, handed
// over as values instead of read from the form's controls.
#include "core/Decimal.h"
#include "formprint/PaymentSlots.h"
#include "formprint/PrintSource.h"

#include <QVector>

class Connection;

namespace printsources {

struct PostingVoucher {
    struct Line {
        QString accNo;
        QString accName;  // the lines end at the first line without an account name
        Decimal debit;
        Decimal credit;
    };

    QString formName;  // the document form's name, e.g. "frm_Sal_Salecash"
    QString docDate;   // texts as the form shows them
    QString docNo;
    QString personName;
    QString descriptionGL;  // the ledger tab's description; the document's when blank
    QString description;
    QString taxNo;
    QString taxDate;
    QVector<Line> lines;
    Decimal sumDr;
    Decimal sumCr;
    // The payment tab of a cash document.
    Decimal payCash;
    Decimal payTransfer;
    Decimal transferAmount;
    QString bankName;  // of the transfer's bank book
    QString bankBranchName;
    QVector<formprint::ChequeEntry> cheques;
};

class PostingVoucherSource : public formprint::PrintSource {
public:
    PostingVoucherSource(Connection& conn, PostingVoucher voucher);
    QString name() const override { return QStringLiteral("Header_gl_voucher"); }
    QString sectionName(formprint::PrintSection section) const override {
        return section == formprint::PrintSection::Detail   ? QStringLiteral("Detail_gl_voucher")
               : section == formprint::PrintSection::Footer ? QStringLiteral("Footer_gl_voucher")
                                                            : name();
    }
    void fillHeader(formprint::PrintSlots& values) override;
    int rowCount() const override;
    void fillRow(int row, formprint::PrintSlots& values) override;
    void fillFooter(formprint::PrintSlots& values) override;

private:
    Connection& m_conn;
    PostingVoucher m_voucher;
};

}  // namespace printsources
