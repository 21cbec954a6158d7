/*
 * Builds the window of the general-ledger posting run and carries the run out on request. The
 * constructor lays out the voucher ranges, the check option, one result page for posted vouchers
 * and one for problems, and a count for each. cmdStart_Click asks for confirmation, hands the
 * ranges and the option to postVouchers inside a LedgerRun, and then fills the pages and counts
 * from the PostResult. Pages and counts share an index: 0 is posted, 1 is problems.
 */
#include "ledger/frm_Gl_Post.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "db/Connection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

frm_Gl_Post::frm_Gl_Post(QWidget* parent) : LedgerRunWindow(parent) {
    setObjectName(QStringLiteral("frm_Gl_Post"));
    setWindowTitle(QStringLiteral("ผ่านรายการแยกประเภท"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    ranges = new VoucherRangeFields(QStringLiteral("postgl=0"), QStringLiteral("frm_Gl_Trans"), this);
    chkVerifyData = new QCheckBox(QStringLiteral("ตรวจสอบข้อมูลก่อนผ่านรายการแยกประเภท"), this);
    chkVerifyData->setObjectName(QStringLiteral("chkVerifyData"));
    const QStringList columns{QStringLiteral("วันที่เอกสาร"), QStringLiteral("เลขที่เอกสาร"), QStringLiteral("สมุด"),
                              QStringLiteral("คำอธิบายรายการ")};
    const QVector<double> widths{1050, 1110, 570, 3165};
    SSTab2 = new QTabWidget(this);
    page[0] =
        new ListExportPage(columns, widths, QStringLiteral("pass.txt"), QStringLiteral("รายการ ผ่านรายการ"), SSTab2);
    page[1] = new ListExportPage(columns, widths, QStringLiteral("error.txt"), QStringLiteral("รายการ มีปัญหา"), SSTab2);
    page[0]->list->setObjectName(QStringLiteral("lstPass"));
    page[1]->list->setObjectName(QStringLiteral("lstError"));
    SSTab2->addTab(page[0], QStringLiteral("รายการ ผ่านรายการ"));
    SSTab2->addTab(page[1], QStringLiteral("   รายการ มีปัญหา   "));
    auto* counts = new QHBoxLayout;
    const QString heads[2] = {QStringLiteral("ผ่านรายการ"), QStringLiteral("รายการ มีปัญหา")};
    for (int i = 0; i < 2; ++i) {
        lblDisplay[i] = new QLabel(QStringLiteral("0"), this);
        lblDisplay[i]->setObjectName(QStringLiteral("lblDisplay%1").arg(i));
        // Room for a count of seven figures from the start: the window keeps the size it opened
        // at, so a count that grew would otherwise take its room from the words beside it.
        lblDisplay[i]->setText(QStringLiteral("0000000"));
        lblDisplay[i]->setMinimumWidth(lblDisplay[i]->sizeHint().width());
        // The seven zeros served only for measuring; the minimum width stays once the text is back
        // to 0.
        lblDisplay[i]->setText(QStringLiteral("0"));
        lblDisplay[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counts->addWidget(new QLabel(heads[i], this));
        counts->addWidget(lblDisplay[i]);
        counts->addWidget(new QLabel(QStringLiteral("รายการ"), this));
    }
    strip = new RunStrip(this);
    // Sets both buttons, which cmdStart_Click later passes to runLocked; the counts go into the
    // same row.
    auto* buttons = startExitRow(
        cmdStart, cmdExit, [this] { cmdStart_Click(); }, counts);
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("ผ่านรายการแยกประเภท"), this));
    box->addWidget(ranges);
    box->addWidget(chkVerifyData);
    box->addWidget(SSTab2, 1);
    box->addWidget(strip);
    box->addLayout(buttons);
}

void frm_Gl_Post::cmdStart_Click() {
    // Tested before the question, so a click during a run neither asks again nor starts a second
    // one.
    if (isRunning()) return;
    if (MsgBox(QStringLiteral("คุณต้องการ ผ่านรายการแยกประเภท ใช่หรือไม่?"), MsgStyle::YesNo + MsgStyle::Information) !=
        MsgAnswer::Yes)
        return;
    // Read once, so the run and the filling of the problem page below follow the same choice even
    // if the box changes meanwhile.
    const bool verify = chkVerifyData->isChecked();
    PostResult result;
    LedgerRun run(gobjConnection(), QStringLiteral("gl_post"), 4, strip->progress());
    // The work writes result by reference, and it is read only after this call returns and
    // reportRun has accepted the run.
    runLocked(run, strip, {cmdStart, cmdExit}, [&] { result = postVouchers(run, ranges->ranges(), verify); });
    // A run not accepted here leaves both lists and both counts as they were, and the closing
    // message is not shown.
    if (!reportRun(run, QStringLiteral("cmdStart_Click"))) return;
    page[0]->setRows(result.passed);
    // With the checks off this page is not refilled: rows from an earlier checked run stay, and
    // the count below includes them.
    if (verify) page[1]->setRows(result.problems);
    // Counted from the rows the lists hold, not from result, so each figure matches its page.
    lblDisplay[0]->setText(QString::number(page[0]->list->topLevelItemCount()));
    lblDisplay[1]->setText(QString::number(page[1]->list->topLevelItemCount()));
    MsgBox(QStringLiteral("สิ้นสุด ผ่านรายการแยกประเภท.."), MsgStyle::Information);
}
