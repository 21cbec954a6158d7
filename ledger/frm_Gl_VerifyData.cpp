/*
 * Runs the ledger check and shows its four lists of findings, one per tab, with a count for each
 * beside the buttons. The constructor builds the tabs and counters from one table. cmdStart_Click
 * hands the chosen ranges to verifyLedger, and once reportRun accepts the run, the result is
 * spread over pages and counters by index. That index ties everything together: table row, page,
 * counter and result list must keep the same order.
 */
#include "ledger/frm_Gl_VerifyData.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "db/Connection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

frm_Gl_VerifyData::frm_Gl_VerifyData(QWidget* parent) : LedgerRunWindow(parent) {
    setObjectName(QStringLiteral("frm_Gl_VerifyData"));
    setWindowTitle(QStringLiteral("ตรวจสอบรายการรายวัน"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    ranges = new VoucherRangeFields(QString(), QStringLiteral("frm_Gl_Trans"), this);

    // Used by both tabs that list single voucher lines, missing accounts and control accounts.
    // Names and widths pair up by position, five of each.
    const QStringList lines{QStringLiteral("วันที่เอกสาร"), QStringLiteral("เลขที่เอกสาร"), QStringLiteral("สมุด"),
                            QStringLiteral("รหัสผังบัญชี"), QStringLiteral("คำอธิบายรายการ")};
    const QVector<double> lineWidths{1050, 1110, 570, 1125, 2025};
    const QStringList vouchers{QStringLiteral("วันที่เอกสาร"), QStringLiteral("เลขที่เอกสาร"), QStringLiteral("สมุด"),
                               QStringLiteral("คำอธิบายรายการ")};
    struct Tab {
        QString caption;
        QStringList columns;
        QVector<double> widths;
        QString file, title, summary;
    };
    // Row i decides tab i, its page and its counter. Moving a row means moving the entry in the
    // lists array of cmdStart_Click and the object name set after the loop as well, or findings
    // appear under another caption.
    const Tab tabs[4] = {
        {QStringLiteral("ไม่พบรหัสผังบัญชี"), lines, lineWidths, QStringLiteral("err_accchart.txt"),
         QStringLiteral("ไม่พบ รหัสผังบัญชี"), QStringLiteral("ไม่พบรหัสผังบัญชี ")},
        {QStringLiteral("ยอดเอกสาร No Balance"),
         vouchers,
         {1050, 1110, 570, 3165},
         QStringLiteral("err_nobal.txt"),
         QStringLiteral("ยอดเอกสาร NO BALANCE"),
         QStringLiteral("ยอดเอกสาร No Balance ")},
        {QStringLiteral("ยอดยกมา No Balance"),
         {QStringLiteral("คำอธิบายรายการ"), QStringLiteral("เดบิต(Dr)"), QStringLiteral("เครดิต(Cr)"),
          QStringLiteral("ผลต่าง")},
         {2385, 1185, 1200, 1320},
         QStringLiteral("err_bfterm.txt"),
         QStringLiteral("ยอดยกมา NO BALANCE"),
         QStringLiteral("ยอดยกมา No Balance ")},
        {QStringLiteral("ใช้ผังบัญชีคุม"), lines, lineWidths, QStringLiteral("err_parentacc.txt"),
         QStringLiteral("ใช้ผังบัญชีคุม"), QStringLiteral("ใช้รหัสผังบัญชีคุม")},
    };
    SSTab1 = new QTabWidget(this);
    // The window is at least as wide as the tab captions, never shows them cut.
    SSTab1->setUsesScrollButtons(false);
    SSTab1->setElideMode(Qt::ElideNone);
    auto* summary = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        page[i] = new ListExportPage(tabs[i].columns, tabs[i].widths, tabs[i].file, tabs[i].title, SSTab1);
        SSTab1->addTab(page[i], tabs[i].caption);
        lblDisplay[i] = new QLabel(QStringLiteral("0"), this);
        summary->addWidget(new QLabel(tabs[i].summary, this), i, 0);
        summary->addWidget(lblDisplay[i], i, 1);
        summary->addWidget(new QLabel(QStringLiteral("รายการ"), this), i, 2);
    }
    page[0]->list->setObjectName(QStringLiteral("lstNoAccount"));
    page[1]->list->setObjectName(QStringLiteral("lstTrNoBalance"));
    page[2]->list->setObjectName(QStringLiteral("lstBfNoBalance"));
    page[3]->list->setObjectName(QStringLiteral("lstUsedParentAcc"));
    strip = new RunStrip(this);
    auto* buttons = startExitRow(
        cmdStart, cmdExit, [this] { cmdStart_Click(); }, summary);
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("ตรวจสอบรายการรายวัน"), this));
    box->addWidget(ranges);
    box->addWidget(SSTab1, 1);
    box->addWidget(strip);
    box->addLayout(buttons);
}

void frm_Gl_VerifyData::cmdStart_Click() {
    if (isRunning()) return;
    // Filled by the lambda through a reference, so it must outlive runLocked; it is read only
    // after reportRun has let the run through.
    VerifyResult v;
    LedgerRun run(gobjConnection(), QStringLiteral("gl_verify"), 4, strip->progress());
    runLocked(run, strip, {cmdStart, cmdExit}, [&] { v = verifyLedger(run, ranges->ranges()); });
    // When the run is not accepted, pages and counters keep what they showed before and no closing
    // message appears.
    if (!reportRun(run, QStringLiteral("cmdStart_Click"))) return;
    // Same order as the tabs table. Each count is the size of its list, so a list without findings
    // sets its counter back to 0.
    const RunRows* lists[4] = {&v.missingAccounts, &v.unbalanced, &v.opening, &v.controlAccounts};
    for (int i = 0; i < 4; ++i) {
        page[i]->setRows(*lists[i]);
        lblDisplay[i]->setText(QString::number(lists[i]->size()));
    }
    MsgBox(QStringLiteral("สิ้นสุดการตรวจสอบรายการรายวัน.."), MsgStyle::Information);
}
