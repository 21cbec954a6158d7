/*
 * Builds one window out of a descriptor and runs the repair that the descriptor points to. The
 * descriptor supplies the texts, the object names, the list of document kinds and the run
 * function, so the two repairs share all the window code. A click on start asks the question if
 * there is one, runs the repair on a worker and, only if that succeeds, puts the changed row
 * counts into the labels. Labels and counts are matched by position, so the kinds and the run's
 * results must keep the same order.
 */
#include "tools/TaxRepairWindow.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "db/Connection.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The descriptor is a function-local static, built on first use and kept until the program ends;
// windows hold a reference to it, so it must not become a temporary. Its question is empty, so
// this repair starts without asking.
const TaxRepairDescriptor& monthRepairDescriptor() {
    static const TaxRepairDescriptor d{QStringLiteral("frm_Sys_UpdateMonthSend"),
                                       QStringLiteral("UPDATE MONTH SEND.."),
                                       QStringLiteral("cmdOk"),
                                       QStringLiteral("&Ok"),
                                       QStringLiteral("cmdClose"),
                                       QStringLiteral("&Close"),
                                       QString(),
                                       QStringLiteral("สิ้นสุดการดำเนินการ..."),
                                       &monthRepairKinds,
                                       &repairTaxMonths};
    return d;
}

// Has a question, so its run begins only after a Yes.
const TaxRepairDescriptor& noVatDescriptor() {
    static const TaxRepairDescriptor d{QStringLiteral("frm_tmp_deletevat"),
                                       QStringLiteral("DELETE VAT"),
                                       QStringLiteral("cmdStart"),
                                       QStringLiteral("เริ่มต้น"),
                                       QStringLiteral("cmdClose"),
                                       QStringLiteral("ปิด"),
                                       QStringLiteral("คุณต้องการ ลบข้อมูลภาษีที่ไม่มีการคิดภาษีใช่หรือไม่?"),
                                       QStringLiteral("สิ้นสุดการลบข้อมูล..."),
                                       &noVatKinds,
                                       &removeNoVatTaxRows};
    return d;
}

TaxRepairWindow::TaxRepairWindow(const TaxRepairDescriptor& d, QWidget* parent) : LedgerRunWindow(parent), m_d(d) {
    setObjectName(d.windowName);
    setWindowTitle(d.caption);
    // The icon is taken from the main window when there is one; without it the default icon stays.
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    const QVector<TaxRowKind>& kinds = d.kinds();
    for (int i = 0; i < kinds.size(); ++i) {
        auto* caption = new QLabel(kinds[i].caption, frame);
        caption->setObjectName(QStringLiteral("lblTrans_%1").arg(i));
        auto* result = new QLabel(QStringLiteral("0"), frame);
        result->setObjectName(QStringLiteral("lblResult_%1").arg(i));
        result->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        result->setMinimumWidth(80);
        grid->addWidget(caption, i, 0);
        grid->addWidget(result, i, 1);
        lblTrans << caption;
        lblResult << result;
    }
    // Hidden until a run needs it; cmdStart_Click hands it to runOnWorker together with the two
    // buttons.
    strip = new RunStrip(this);
    strip->setVisible(false);
    cmdStart = new QPushButton(d.startText, this);
    cmdStart->setObjectName(d.startName);
    cmdClose = new QPushButton(d.closeText, this);
    cmdClose->setObjectName(d.closeName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addWidget(frame);
    box->addWidget(strip);
    box->addLayout(buttons);
    setMinimumSize(420, 300);
    resize(420, 300);
    connect(cmdStart, &QPushButton::clicked, this, &TaxRepairWindow::cmdStart_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    us_center_form_mdi(this);
}

// Takes the run from the question to the closing message. Each early return leaves the displayed
// counts untouched.
void TaxRepairWindow::cmdStart_Click() {
    if (!m_d.question.isEmpty() && MsgBox(m_d.question, MsgStyle::YesNo) != MsgAnswer::Yes) return;
    const QVector<TaxRowKind>& kinds = m_d.kinds();
    QVector<KindCount> counts;
    // The worker gets the connection's reopen text and the number of kinds; the repair itself uses
    // run.conn(), not the window's connection.
    LedgerRunWorker worker(gobjConnection().reopenText(), m_d.windowName, kinds.size());
    const RunOutcome outcome = runOnWorker(worker, strip, {cmdStart, cmdClose}, [&](LedgerRun& run) {
        // The callback reports one step per kind, matching the step total given to the worker. The
        // counts land in the local captured by reference, which is read for the labels only after
        // runOnWorker has returned.
        counts = m_d.run(run.conn(), [&run](const TaxRowKind& k) { run.step(k.caption.trimmed()); });
        for (const KindCount& c : counts) run.addRows(QStringLiteral("tb_vat_doctax"), c.rows);
    });
    if (!reportRun(outcome, worker.message(), m_d.startName + QStringLiteral("_Click"))) return;
    // Bounded by both lists, so a run that returns fewer counts than there are labels leaves the
    // remaining labels as they were.
    for (int i = 0; i < counts.size() && i < lblResult.size(); ++i)
        lblResult[i]->setText(QString::number(counts[i].rows));
    MsgBox(m_d.doneText, MsgStyle::Information);
}
