/*
 * Takes ranges of posted vouchers and a typed reason, asks for confirmation with the number of
 * vouchers found, and unposts them in one run. The count made for the question and the run itself
 * each read the ranges, so the number done can differ from the number asked about. The text box
 * handling keeps the reason within its length and gives Enter its two meanings.
 */
#include "ledger/frm_Gl_CancelPost.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "session/MenuRegistry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Counted in QString units, line breaks included.
constexpr int kReasonLength = 500;
}

frm_Gl_CancelPost::frm_Gl_CancelPost(QWidget* parent) : LedgerRunWindow(parent) {
    setObjectName(QStringLiteral("frm_Gl_CancelPost"));
    setWindowTitle(QStringLiteral("(ยกเลิก) เอกสารผ่านรายการ"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    // The condition narrows the voucher choice to those already posted, the only ones that can be
    // unposted.
    ranges = new VoucherRangeFields(QStringLiteral("postgl=1"), QStringLiteral("frm_Gl_Trans_P"), this);
    txtDescCancel = new QPlainTextEdit(this);
    txtDescCancel->setObjectName(QStringLiteral("txtDescCancel"));
    txtDescCancel->installEventFilter(this);
    connect(txtDescCancel, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtDescCancel->toPlainText();
        if (text.size() > kReasonLength) {
            // setPlainText fires textChanged again, but the second pass finds exactly 500
            // characters and stops. Pasting 20 characters onto a full text gives 520, and the last
            // 20 of the whole text are dropped, wherever the paste went in.
            txtDescCancel->setPlainText(text.left(kReasonLength));
            // Replacing the text puts the cursor at the start; without this, further typing would
            // land in front of the reason.
            txtDescCancel->moveCursor(QTextCursor::End);
        }
    });
    strip = new RunStrip(this);
    auto* buttons = startExitRow(cmdStart, cmdExit, [this] { cmdStart_Click(); });
    auto* box = new QVBoxLayout(this);
    box->addWidget(ranges);
    box->addWidget(new QLabel(QStringLiteral("สาเหตุยกเลิก"), this));
    box->addWidget(txtDescCancel, 1);
    box->addWidget(new QLabel(QStringLiteral("หมายเหตุ : Ctrl + Enter  ขึ้นบรรทัดใหม่"), this));
    box->addWidget(strip);
    box->addLayout(buttons);
    us_center_form_mdi(this);
}

bool frm_Gl_CancelPost::eventFilter(QObject* watched, QEvent* event) {
    // A plain Enter moves on; Ctrl+Enter breaks the line.
    if (watched == txtDescCancel && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier) {
                txtDescCancel->insertPlainText(QStringLiteral("\n"));
            } else {
                focusNextChild();
            }
            // Both cases swallow the key, otherwise the editor would add a line break of its own.
            return true;
        }
    }
    return LedgerRunWindow::eventFilter(watched, event);
}

void frm_Gl_CancelPost::cmdStart_Click() {
    // Keeps a second start from nesting inside a run that is still working.
    if (isRunning()) return;
    // Unposting vouchers asks what deleting one in the posted journal asks.
    if (!holdsWindowRight(objectName(), WindowRight::Delete, DbWork::Run)) return;
    // The question names how many vouchers the ranges hold; none, and nothing is asked.
    qint64 held = 0;
    if (!readBeforeRun(QStringLiteral("cmdStart_Click"),
                       [&] { held = postedVoucherCount(gobjConnection(), ranges->ranges()); }))
        return;
    if (held < 1) {
        MsgBox(noPostedVouchersText(), MsgStyle::Information);
        return;
    }
    // The second button, No, is the default, so a stray Enter cancels nothing.
    if (MsgBox(QStringLiteral("คุณต้องการ (ยกเลิก)เอกสารที่ผ่านรายการแล้ว ใช่หรือไม่?\r\nจำนวน %1 รายการ").arg(held),
               MsgStyle::YesNo + MsgStyle::Exclamation + MsgStyle::DefaultButton2) != MsgAnswer::Yes)
        return;
    int n = 0;
    LedgerRun run(gobjConnection(), QStringLiteral("gl_cancelpost"), 6, strip->progress());
    runLocked(run, strip, {cmdStart, cmdExit},
              [&] { n = cancelPosting(run, ranges->ranges(), txtDescCancel->toPlainText()); });
    // The vouchers counted above can be gone by the time the run reads them, for example unposted
    // at another workstation. That refusal is shown as plain information, not as an error, and has
    // to be tested before reportRun.
    if (run.outcome() == RunOutcome::Refused && run.message() == noPostedVouchersText()) {
        MsgBox(run.message(), MsgStyle::Information);
        return;
    }
    if (!reportRun(run, QStringLiteral("cmdStart_Click"))) return;
    // Reports n, the count returned by the run, not held, the count from before it.
    MsgBox(QStringLiteral("สิ้นสุด (ยกเลิก)เอกสารที่ผ่านรายการแล้ว..\r\nจำนวน %1 รายการ").arg(n), MsgStyle::Information);
}
