/*
 * Builds the row of conditions above a list of cheques in hand, and turns its contents into
 * criteria for the caller's list function. The builder only creates the widgets; the window
 * connects the button and hands the boxes back to showChequesInHand().
 */
#include "bank/ChequeListConditions.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/mUtil.h"
#include "forms/LookupBox.h"
#include "widgets/DateBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

ChequeListConditions makeChequeListConditions(QWidget* parent, bool chequeDate,
                                              const std::function<void(QWidget*)>& ignore) {
    ChequeListConditions c;
    c.frame = new QGroupBox(u8("เงื่อนไขรายการเช็ค"), parent);
    c.frame->setObjectName(u8("fraCondition"));
    auto* row = new QHBoxLayout(c.frame);
    const char* options[] = {"วันที่เอกสาร", "วันที่เช็ค"};
    for (int i = 0; i < 2; ++i) {
        c.optDate[i] = new QRadioButton(u8(options[i]), c.frame);
        c.optDate[i]->setObjectName(QStringLiteral("optDate_%1").arg(i));
        row->addWidget(c.optDate[i]);
        // Each condition box is reported to the caller as it is made, the dates below as well; one
        // left out could mark the document changed when only the list is being filtered.
        ignore(c.optDate[i]);
    }
    c.optDate[chequeDate ? 1 : 0]->setChecked(true);
    row->addWidget(new QLabel(u8("วันที่"), c.frame));
    for (int i = 0; i < 2; ++i) {
        c.txtDateChq[i] = new DateBox(c.frame);
        c.txtDateChq[i]->setObjectName(QStringLiteral("txtDateChq_%1").arg(i));
        row->addWidget(c.txtDateChq[i]);
        ignore(c.txtDateChq[i]);
        if (i == 0) row->addWidget(new QLabel(u8("ถึง"), c.frame));
    }
    c.cmdShow = new QPushButton(u8("แสดง"), c.frame);
    c.cmdShow->setObjectName(u8("cmdShow"));
    row->addWidget(c.cmdShow);
    row->addStretch();
    return c;
}

void showChequesInHand(LookupBox* book, QRadioButton* const optDate[2], DateBox* const dates[2],
                       const std::function<bool(const InHandCriteria&)>& list) {
    if (book->box()->Text().trimmed().isEmpty()) {
        MsgBox(u8("โปรดระบุ เลขที่สมุดเงินฝาก.."), MsgStyle::Information, kAppTitle);
        book->box()->setFocus(Qt::OtherFocusReason);
        return;
    }
    InHandCriteria c;
    // Anything but a ticked first option means the cheque date.
    c.field = optDate[0]->isChecked() ? InHandDate::Document : InHandDate::Cheque;
    for (int i = 0; i < 2; ++i) {
        // An empty box leaves its end of the range unset: only a "from" date gives a list open
        // towards later days.
        if (dates[i]->IsEmpty()) continue;
        const QDate d = dates[i]->Date();
        if (!d.isValid()) {
            MsgBox(u8("วันที่  [") + dates[i]->Text() + u8("] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."), MsgStyle::Information,
                   kAppTitle);
            dates[i]->setFocus(Qt::OtherFocusReason);
            return;
        }
        (i == 0 ? c.from : c.to) = d;
    }
    try {
        // False means that nothing was found, which is a message and not an error.
        if (!list(c)) MsgBox(u8("ไม่พบข้อมูลตามที่ระบุ.."), MsgStyle::Information, kAppTitle);
    } catch (const std::exception& e) {
        us_show_error(u8("cmdShow_Click"), e);
    }
}
