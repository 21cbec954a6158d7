/*
 * Sets the address flag over the supplier and customer tables and tells how many rows were marked
 * E and T in each. The constructor only lays out the window and connects the buttons; the work
 * starts in cmdOk_Click, which hands setAddressFlags to a LedgerRunWorker through runOnWorker and
 * gets the outcome back. The counts return through a local captured by reference, and only a run
 * that passes both outcome checks shows them and closes the window.
 */
#include "tools/frm_Sys_SetAddressThaiEng.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "db/Connection.h"
#include "upkeep/clearing/AddressFlag.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Any name other than tb_ap_person gets the customer caption, so a further table would need a
// branch of its own.
QString tableCaption(const QString& table) {
    return table == QLatin1String("tb_ap_person") ? QStringLiteral("เจ้าหนี้") : QStringLiteral("ลูกหนี้");
}

}  // namespace

frm_Sys_SetAddressThaiEng::frm_Sys_SetAddressThaiEng(QWidget* parent) : LedgerRunWindow(parent) {
    setObjectName(QStringLiteral("frm_Sys_SetAddressThaiEng"));
    setWindowTitle(QStringLiteral("ปรับปรุงข้อมูล (ที่อยู่ เจ้าหนี้/ลูกหนี้)"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    auto* frame = new QGroupBox(this);
    ProgressBar1 = new QProgressBar(frame);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    lblDisplay = new QLabel(frame);
    lblDisplay->setObjectName(QStringLiteral("lblDisplay"));
    auto* inside = new QVBoxLayout(frame);
    inside->addWidget(ProgressBar1);
    inside->addWidget(lblDisplay);
    cmdOk = new QPushButton(QStringLiteral("เริ่มต้น"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);
    strip = new RunStrip(this);
    strip->setVisible(false);
    auto* box = new QVBoxLayout(this);
    box->addWidget(frame);
    box->addWidget(strip);
    box->addLayout(buttons);
    setMinimumSize(420, 170);
    resize(420, 170);
    connect(cmdOk, &QPushButton::clicked, this, &frm_Sys_SetAddressThaiEng::cmdOk_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    us_center_form_screen(this);
}

void frm_Sys_SetAddressThaiEng::cmdOk_Click() {
    QVector<FlagCount> counts;
    LedgerRunWorker worker(gobjConnection().reopenText(), QStringLiteral("frm_Sys_SetAddressThaiEng"),
                           addressFlagTables().size());
    connect(&worker, &LedgerRunWorker::stepChanged, this, [this](int step, int steps, const QString& text) {
        // Steps count from 1 and the bar shows those already finished: with two steps it stands at
        // 0 during the first and at 50 during the second. The 100 is set only after a good
        // outcome. A step count of zero gives 0 instead of a division by zero.
        ProgressBar1->setValue(steps > 0 ? (step - 1) * 100 / steps : 0);
        lblDisplay->setText(text);
    });
    const RunOutcome outcome = runOnWorker(worker, strip, {cmdOk, cmdClose}, [&](LedgerRun& run) {
        // Each table reported becomes a step of the run under its caption. counts is filled here
        // and read only after runOnWorker has returned.
        counts = setAddressFlags(run.conn(), [&run](const QString& t) { run.step(tableCaption(t)); });
        for (const FlagCount& c : counts) run.addRows(c.table, c.english + c.thai);
    });
    // A failure is told here with the worker's own message, ahead of reportRun, and the window
    // stays open.
    if (outcome == RunOutcome::Failed) {
        MsgBox(QStringLiteral("Err :") + worker.message());
        return;
    }
    if (!reportRun(outcome, worker.message(), QStringLiteral("cmdOk_Click"))) return;
    ProgressBar1->setValue(100);
    QStringList lines;
    for (const FlagCount& c : counts)
        lines << QStringLiteral("%1  E %2 รายการ  T %3 รายการ").arg(tableCaption(c.table)).arg(c.english).arg(c.thai);
    lblDisplay->setText(lines.join(QStringLiteral(" , ")));
    MsgBox(QStringLiteral("สิ้นสุดการปรับปรุง..\r\n") + lines.join(QStringLiteral("\r\n")), MsgStyle::Information);
    close();
}
