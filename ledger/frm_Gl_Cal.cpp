/*
 * Lets the user pick a first and a last period and runs the accumulation over them. The two combo
 * boxes hold the real input: the dates beside them are looked up for display and are not passed to
 * the run. Work goes through a LedgerRun, which reports to the strip while it runs and carries the
 * outcome that is told afterwards.
 */
#include "ledger/frm_Gl_Cal.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "db/Connection.h"
#include "widgets/DateBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frm_Gl_Cal::frm_Gl_Cal(QWidget* parent) : LedgerRunWindow(parent) {
    setObjectName(QStringLiteral("frm_Gl_Cal"));
    setWindowTitle(QStringLiteral("คำนวนยอดสะสม"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    auto* grid = new QGridLayout;
    const QString labels[2] = {QStringLiteral("จากงวด"), QStringLiteral("ถึงงวด")};
    for (int i = 0; i < 2; ++i) {
        cboPeriod[i] = new QComboBox(this);
        cboPeriod[i]->setObjectName(QStringLiteral("cboPeriod%1").arg(i));
        for (int n = 1; n <= 12; ++n) cboPeriod[i]->addItem(QString::number(n));
        txtBDate[i] = new DateBox(this);
        txtNDate[i] = new DateBox(this);
        grid->addWidget(new QLabel(labels[i], this), i, 0);
        grid->addWidget(cboPeriod[i], i, 1);
        grid->addWidget(txtBDate[i], i, 2);
        grid->addWidget(txtNDate[i], i, 3);
        connect(cboPeriod[i], &QComboBox::currentIndexChanged, this, [this, i] { cboPeriod_Click(i); });
    }
    strip = new RunStrip(this);
    strip->lblProcess->setText(QStringLiteral("คำนวนยอดสะสม"));
    auto* buttons = startExitRow(
        cmdStart, cmdClose, [this] { cmdStart_Click(); }, nullptr, "cmdClose");
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(strip);
    box->addLayout(buttons);
    us_center_form_mdi(this);
    // List positions count from 0, so March gives 2, which is the entry "3".
    const int month = QDate::currentDate().month() - 1;
    for (int i = 0; i < 2; ++i) {
        cboPeriod[i]->setCurrentIndex(month);
        // Called directly because setCurrentIndex sends no signal when the index stays the same:
        // in January the box already stands at 0 and its dates would otherwise stay unfilled.
        cboPeriod_Click(i);
    }
}

void frm_Gl_Cal::cboPeriod_Click(int i) {
    try {
        const PeriodDates d = periodSpan(gobjConnection(), cboPeriod[i]->currentIndex() + 1);
        // Both dates must be valid before either box is touched, so a pair never mixes two
        // periods.
        if (!d.begin.isValid() || !d.end.isValid()) return;
        txtBDate[i]->setDate(d.begin);
        txtNDate[i]->setDate(d.end);
    } catch (const std::exception&) {
        // the boxes keep their dates
    }
}

void frm_Gl_Cal::cmdStart_Click() {
    if (isRunning()) return;
    const int from = cboPeriod[0]->currentIndex() + 1;
    const int to = cboPeriod[1]->currentIndex() + 1;
    // Equal periods are allowed and accumulate that one period; 5 to 3 is refused and the focus
    // goes back to the first box.
    if (to < from) {
        MsgBox(QStringLiteral("โปรดตรวจสอบ การระบุงวดการคำนวน.."), MsgStyle::Critical);
        cboPeriod[0]->setFocus();
        return;
    }
    LedgerRun run(gobjConnection(), QStringLiteral("gl_accumulate"), 9, strip->progress());
    // The buttons listed are the ones held while the run works. The lambda borrows local
    // variables, which is sound because the outcome is read right after this call, in the same
    // function.
    runLocked(run, strip, {cmdStart, cmdClose}, [&] { accumulatePeriods(run, from, to); });
    strip->lblProcess->clear();
    // On a false result the failure has been dealt with there, and the closing message must not
    // follow.
    if (!reportRun(run, QStringLiteral("cmdStart_Click"))) return;
    MsgBox(QStringLiteral("สิ้นสุด การคำนวนยอดสะสม.."), MsgStyle::Information);
}
