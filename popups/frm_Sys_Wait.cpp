/*
 * Drives a progress meter in a small window: the caller gives the number of items to setCount,
 * then calls advance once for each item.
 */
#include "popups/frm_Sys_Wait.h"

#include "core/mForm.h"
#include "widgets/CSMeter.h"

#include <QApplication>
#include <QFrame>
#include <QVBoxLayout>

frm_Sys_Wait::frm_Sys_Wait(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_Wait"));
    setWindowTitle(QStringLiteral("SET INITIAL VALUE.."));
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    CSWAIT = new CSMeter(panel);
    CSWAIT->setMinimumWidth(320);
    (new QVBoxLayout(panel))->addWidget(CSWAIT);
    (new QVBoxLayout(this))->addWidget(panel);
    QApplication::processEvents();
    us_center_form_screen(this);
}

void frm_Sys_Wait::setCount(int items) {
    CSWAIT->setMinValue(0);
    // At least 1, so that a count of 0 still gives the meter a range.
    CSWAIT->setMaxValue(std::max(items, 1));
    CSWAIT->setUserValue(0);
}

void frm_Sys_Wait::advance() {
    QApplication::processEvents();
    // Held at the maximum: after setCount(3) a fourth call leaves the meter at 3.
    CSWAIT->setUserValue(std::min(CSWAIT->UserValue() + 1, CSWAIT->MaxValue()));
}
