/*
 * Builds a hidden strip with a text line and a meter, and drives it for a form during long work. A
 * run calls us_show_progressbar() once, us_step_progressbar() for each step and
 * us_hide_progressbar() at the end. The procedures keep no state of their own: each looks the
 * panel up again, and the progress lives in the meter.
 */
#include "widgets/ProgressPanel.h"

#include "core/SvError.h"
#include "widgets/CSMeter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ProgressPanel::ProgressPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ss_progressbar"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    lblButtom = new QLabel(this);
    lblButtom->setObjectName(QStringLiteral("lblButtom"));
    lblButtom->setFrameShape(QFrame::StyledPanel);
    lblButtom->setFrameShadow(QFrame::Sunken);

    fraMeter = new QFrame(this);
    fraMeter->setObjectName(QStringLiteral("fraMeter"));
    fraMeter->setFrameShape(QFrame::StyledPanel);
    fraMeter->setFrameShadow(QFrame::Sunken);
    CSM = new CSMeter(fraMeter);
    CSM->setObjectName(QStringLiteral("CSM"));
    auto* meterBox = new QHBoxLayout(fraMeter);
    meterBox->setContentsMargins(2, 2, 2, 2);
    meterBox->addWidget(CSM);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(2);
    box->addWidget(lblButtom);
    box->addWidget(fraMeter);

    // An explicit hide keeps the panel out of sight when its form is shown.
    hide();
}

// The form is tested first because findChild() searches only below it, at any depth.
ProgressPanel* findProgresspanel(QWidget* form) {
    if (!form) throw SvError(91, QStringLiteral("Object variable or With block variable not set"));
    if (auto* panel = qobject_cast<ProgressPanel*>(form)) return panel;
    if (auto* panel = form->findChild<ProgressPanel*>()) return panel;
    throw SvError(438, QStringLiteral("Object doesn't support this property or method"));
}

void us_show_progressbar(QWidget* form, bool showPercent, int minimum, int maximum, const QString&) {
    ProgressPanel* panel = findProgresspanel(form);
    panel->setVisible(true);
    panel->CSM->setUserValue(0);
    panel->CSM->setPercentMode(1);
    panel->CSM->setShowpercent(showPercent);
    panel->CSM->setMaxValue(maximum == 0 ? 1 : maximum);
    panel->CSM->setMinValue(minimum);
}

void us_step_progressbar(QWidget* form, const QString&, const QString&) {
    ProgressPanel* panel = findProgresspanel(form);
    panel->lblButtom->setText(QStringLiteral(" Loading..."));
    CSMeter* meter = panel->CSM;
    // Counted in 64 bits so that adding 1 to the largest int cannot overflow; at 10 of 10, next is
    // 11 and the meter stays at 10.
    const qint64 next = qint64(meter->UserValue()) + 1;
    meter->setUserValue(next > meter->MaxValue() ? meter->MaxValue() : int(next));
    // Paints at once, without waiting for the event loop, which a long load may not reach between
    // steps.
    form->repaint();
}

void us_hide_progressbar(QWidget* form) { findProgresspanel(form)->setVisible(false); }
