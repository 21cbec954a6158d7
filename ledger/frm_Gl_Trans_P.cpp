/*
 * Narrows the journal voucher form to posted vouchers and turns its delete command into a cancel
 * of the posting. The descriptor limits both the rows and the find dialog to postgl = 1. A cancel
 * goes from the question to the reason, then through a LedgerRun that calls cancelPostedVoucher,
 * and the outcome of that run decides which message appears. Only a finished run refreshes the
 * form.
 */
#include "ledger/frm_Gl_Trans_P.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/ledger/VoucherQueries.h"
#include "ledger/LedgerRuns.h"
#include "ledger/frm_Gl_DescCancel.h"
#include "session/cUser.h"
#include "widgets/LedgerRunWindow.h"
#include "widgets/RecordToolbar.h"
#include "widgets/mFormUtil.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

// Works on a copy of the catalog's search, so other users of the journal voucher lookup keep their
// own SQL. The condition is appended as plain text: the catalog's SQL must end in white space and
// have no WHERE of its own.
CodeSearch postedVoucherSearch() {
    CodeSearch search = codeLookup(CodeKind::JournalVoucher).search;
    search.sql += QStringLiteral("WHERE postgl = 1 ");
    search.field = QStringLiteral("bookid,docno");
    return search;
}

}  // namespace

RecordFormDescriptor frm_Gl_Trans_P::Descriptor() {
    RecordFormDescriptor d = frm_Gl_Trans::Descriptor();
    d.formName = QStringLiteral("frm_Gl_Trans_P");
    d.heading = QStringLiteral("รายวันหลังผ่านรายการ");
    // The same condition stands in postedVoucherSearch; change both together, or the find dialog
    // offers vouchers that the form does not hold.
    d.rowFilter = QStringLiteral("postgl = 1");
    d.findSearch = postedVoucherSearch();
    return d;
}

frm_Gl_Trans_P::frm_Gl_Trans_P(QWidget* parent)
    : frm_Gl_Trans(Descriptor(), VoucherView::Posted, parent), askReason(&frm_Gl_DescCancel::askModally) {
    // The delete command is the cancel.
    disconnect(ssToolsBar, &RecordToolbar::deleteClicked, this, nullptr);
    // This must follow the disconnect, which removes every link from deleteClicked to this form.
    // In the reverse order the new handler would be removed too and the button would do nothing.
    connect(ssToolsBar, &RecordToolbar::deleteClicked, this, &frm_Gl_Trans_P::cmdDelete_Click);
}

// Acts only on a stored voucher: nothing loaded, a new record, copy mode or a missing delete right
// ends it silently. The key is copied up front, so the run and the messages name the same voucher
// throughout.
void frm_Gl_Trans_P::cmdDelete_Click() {
    if (!IsLoaded() || IsAddNew() || lb_IsCopyMode || !canDelete()) return;
    const QVariantList key = LoadedKeyValues();
    if (key.size() != 2) return;
    try {
        const QString question = cancelPostedQuestion(key.value(0).toString(), key.value(1).toString(),
                                                      txtapprecord->text(), txtdocno_ref->text());
        if (MsgBox(question, MsgStyle::YesNo + MsgStyle::Question, kAppTitle) != MsgAnswer::Yes) return;
        // The reason dialog closed without OK cancels nothing.
        const std::optional<QString> reason = askReason ? askReason(this) : std::optional<QString>(QString());
        // Two cases look alike here. A dialog that returns no value stops the cancel, while an
        // unset askReason gives an empty string, which counts as a reason, and the cancel goes on.
        if (!reason) return;
        LedgerRun run(conn(), QStringLiteral("gl_cancelpost"), 5);
        runShowingWait(runWaitText(), [&] {
            run.run([&] {
                cancelPostedVoucher(run, key.value(0).toString(), key.value(1).toString(), *reason,
                                    gobjUser ? gobjUser->EmpID() : QString());
            });
        });
        // Every outcome except Done returns inside the switch, so the success message and the
        // refresh are reached only after a completed cancel. A failed run is checked against the
        // database first: if the voucher is no longer posted the user gets that explanation,
        // otherwise the run's own error.
        switch (run.outcome()) {
            case RunOutcome::Done:
                break;
            case RunOutcome::Failed:
                // A cancel that met another one's commit on PostgreSQL's snapshot is told so.
                if (!journalVoucherPosted(conn(), key.value(0).toString(), key.value(1).toString())) {
                    MsgBox(noLongerPostedText(key.value(0).toString(), key.value(1).toString()), MsgStyle::Exclamation,
                           kAppTitle);
                    return;
                }
                us_show_error(QStringLiteral("CmdDelete_Click"),
                              SvError(-1, run.message(), QStringLiteral("LedgerRuns")));
                return;
            default:
                MsgBox(run.message(), MsgStyle::Exclamation, kAppTitle);
                return;
        }
        MsgBox(QStringLiteral("ยกเลิกการผ่านรายการ เอกสาร %1 เรียบร้อยแล้ว..").arg(key.value(1).toString()),
               MsgStyle::Information, kAppTitle);
        // The cancelled voucher no longer meets the form's filter, so the form has to read again
        // rather than keep showing it.
        cmdRefresh_Click();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("CmdDelete_Click"), e);
    }
}
