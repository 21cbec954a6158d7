#pragma once
// Cancellation of posting: the posted vouchers of the ranges go back to unposted in one
// run, each kept in the cancel archive with the reason typed.
#include "ledger/LedgerRunWidgets.h"

class QPlainTextEdit;
class QPushButton;

class frm_Gl_CancelPost : public LedgerRunWindow {
    Q_OBJECT
public:
    explicit frm_Gl_CancelPost(QWidget* parent = nullptr);

    VoucherRangeFields* ranges;
    QPlainTextEdit* txtDescCancel;  // at most 500 characters; Ctrl+Enter breaks the line
    RunStrip* strip;
    QPushButton* cmdStart;
    QPushButton* cmdExit;

    void cmdStart_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
