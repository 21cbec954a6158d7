/*
 * Works out a discount in a small dialog where values flow one way: the percentage's handler
 * writes only the amount, and the amount's handler writes only the net price. Nothing writes back
 * to the percentage, so an amount typed by hand leaves the rate shown as it was. The total has to
 * be in place before either handler runs, since both calculate from it, and what leaves the dialog
 * is the amount.
 */
#include "popups/frm_Sys_Discount.h"

#include "core/mForm.h"
#include "popups/PopupList.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frm_Sys_Discount::frm_Sys_Discount(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_Discount"));
    setWindowTitle(QStringLiteral("DISCOUNT.."));
    setWindowIcon(QApplication::windowIcon());
    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    txtTotal = new TallyField(frame);
    txtDiscount_percent = new TallyField(frame);
    txtDiscount = new TallyField(frame);
    txtAfterDiscount = new TallyField(frame);
    txtTotal->setEnabled(false);
    txtAfterDiscount->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("ราคารวม"), frame), 0, 0);
    grid->addWidget(txtTotal, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ส่วนลด"), frame), 1, 0);
    grid->addWidget(txtDiscount_percent, 1, 1);
    grid->addWidget(txtDiscount, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ราคาสุทธิ"), frame), 2, 0);
    grid->addWidget(txtAfterDiscount, 2, 1, 1, 2);
    cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    // An auto-default button would be pressed by Enter in a dialog, while here Enter is meant to
    // move to the next field.
    for (QPushButton* b : {cmdOk, cmdClose}) b->setAutoDefault(false);
    auto* buttons = popups::okCloseRow(this, cmdOk, cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    setTabOrder(txtDiscount_percent, txtDiscount);
    setTabOrder(txtDiscount, cmdOk);
    setTabOrder(cmdOk, cmdClose);
    connect(txtDiscount_percent, &TallyField::Change, this, [this] {
        // A total of 200 at 7.5 percent gives 1500 / 100 = 15.
        try {
            // Multiplied before the division, so no places are lost on the way.
            txtDiscount->setValue(txtDiscount_percent->Value() * txtTotal->Value() / Decimal(100));
        } catch (const std::overflow_error&) {
            // a discount past the number's range stays as it was
        }
    });
    connect(txtDiscount, &TallyField::Change, this,
            [this] { txtAfterDiscount->setValue(txtTotal->Value() - txtDiscount->Value()); });
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    popups::enterActsAsTab(this);
    us_center_form_screen(this);
}

// The total goes in first because the handlers read it. The percentage is not derived from the
// starting discount.
void frm_Sys_Discount::inivalue(const Decimal& total, const Decimal& discount) {
    txtTotal->setValue(total);
    txtDiscount->setValue(discount);
    txtAfterDiscount->setValue(total - discount);
}

// The amount is read while the dialog still exists on the stack. An accepted discount of zero
// stays distinct from closing, which gives nullopt.
std::optional<Decimal> frm_Sys_Discount::ask(const Decimal& total, const Decimal& discount, QWidget* parent) {
    frm_Sys_Discount d(parent);
    d.inivalue(total, discount);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.txtDiscount->Value();
}
