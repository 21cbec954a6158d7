/*
 * Copies a document's staged voucher into the form the voucher printer takes, adding up debits and
 * credits line by line, and opens the preview. With no staged voucher it shows a message and
 * returns false before anything is printed.
 */
#include "bank/StagedVoucherPrint.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "documents/PostedState.h"
#include "forms/mLookup.h"
#include "printsources/ledger/VoucherPrint.h"

bool printStagedVoucher(Connection& conn, const PrintedDocument& doc, QWidget* parent) {
    const std::optional<postings::StagedVoucher> v = stagedVoucherOf(conn, doc.source);
    if (!v) {
        MsgBox(QStringLiteral("เอกสารนี้ไม่มีการบันทึกบัญชี .."), MsgStyle::Information, kAppTitle);
        return false;
    }
    printsources::PostingVoucher p;
    p.formName = doc.formName;
    p.docDate = gobjKeelwork().Date2Str(doc.docdate);
    p.docNo = doc.docno;
    p.descriptionGL = v->description;
    p.description = doc.description;
    for (const postings::VoucherLine& l : v->lines) {
        QString name = l.accname;
        // The name stored with the line comes first; only a blank one is looked up from the
        // account number.
        if (name.trimmed().isEmpty()) name = codeName(CodeKind::Account, l.accno);
        p.lines.append({l.accno, name, l.debit, l.credit});
        p.sumDr += l.debit;
        p.sumCr += l.credit;
    }
    bool printed = false;
    return printsources::printPostingVoucher(conn, v->book, p, formprint::PrintTarget::Preview, QString(), parent,
                                             &printed);
}
