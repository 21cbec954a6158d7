#pragma once
// The posted journal vouchers (postgl = 1), shown read-only in the journal voucher view with
// their seven tabs, each tab the rows of the voucher's own source. Printing prints the
// voucher as stored on its book's template; the delete command cancels the posting of the
// voucher shown, keeping it in the cancel archive with the reason asked for.
#include "ledger/frm_Gl_Trans.h"

class frm_Gl_Trans_P : public frm_Gl_Trans {
    Q_OBJECT
public:
    explicit frm_Gl_Trans_P(QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor();

    // The reason for a cancel; by default asked by the reason dialog (frm_Gl_DescCancel).
    // None: nothing is cancelled. Whoever opens the form may give its own.
    std::function<std::optional<QString>(QWidget* owner)> askReason;

public slots:
    // After the question and the reason: the cancel of the voucher shown, one transaction;
    // the first posted voucher left is shown then.
    void cmdDelete_Click();
};
