/*
 * Lets the user pick modules, a date range and a document range, then transfers the staged
 * journals into the ledger in one run. The constructor builds the window and ticks each module.
 * cmdOk_Click does the rest in a fixed order: confirm, check the dates, gather the options, ask
 * about posted vouchers, run, and report. Clashing documents come back from the run as rows and
 * are listed under the options, while the written counts go beside the modules that were ticked.
 */
#include "ledger/frm_Gl_Transfer2Trans.h"

#include "catalog/LookupCatalog.h"
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "rules/DocumentRules.h"
#include "session/cUser.h"
#include "widgets/DateBox.h"
#include "widgets/SearchData.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

frm_Gl_Transfer2Trans::frm_Gl_Transfer2Trans(QWidget* parent) : LedgerRunWindow(parent, Keys::Shortcuts) {
    setObjectName(QStringLiteral("frm_Gl_Transfer2Trans"));
    setWindowTitle(QStringLiteral("โอนรายวันเข้าระบบบัญชี"));
    // Without a main window the form simply keeps its default icon.
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());

    fraMain = new QFrame(this);
    ListView1 = new QTreeWidget(fraMain);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("รายการ"), QStringLiteral("จำนวน")});
    for (const TransferModule& m : transferModules()) {
        auto* item = new QTreeWidgetItem(ListView1, {m.caption, QString()});
        // The key stored on the row is the only link back to the module. The find button and the
        // run both compare it with transferModules(), so the caption can change freely.
        item->setData(0, Qt::UserRole, m.key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("วันที่เอกสาร"), fraMain), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("เลขที่เอกสาร"), fraMain), 1, 0);
    // Index 0 is the start of the range and index 1 the end, here and wherever the arrays are
    // read. The column is 1 + 2 * i, so the start goes to column 1 and the end to column 3,
    // leaving column 2 for the word between them.
    for (int i = 0; i < 2; ++i) {
        txtDocdate[i] = new DateBox(fraMain);
        txtDocdate[i]->setObjectName(QStringLiteral("txtDocdate%1").arg(i));
        txtDocno[i] = new Inkfield(fraMain);
        txtDocno[i]->setObjectName(QStringLiteral("txtDocno%1").arg(i));
        txtDocno[i]->setAllowAddnew(false);
        grid->addWidget(txtDocdate[i], 0, 1 + 2 * i);
        grid->addWidget(txtDocno[i], 1, 1 + 2 * i);
        // The index is captured by value because the click comes long after the loop variable is
        // gone.
        connect(txtDocno[i], &Inkfield::cmdFindClick, this, [this, i] { txtDocno_cmdFindClick(i); });
    }
    grid->addWidget(new QLabel(QStringLiteral("ถึง"), fraMain), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("ถึง"), fraMain), 1, 2);
    chkOption = new QCheckBox(QStringLiteral("ข้ามรายการที่ผ่านรายการแยกประเภท"), fraMain);
    chkOption->setObjectName(QStringLiteral("chkOption"));
    chkOption->setChecked(true);
    cmdSelectAll = new QPushButton(QStringLiteral("เลือกทั้งหมด"), fraMain);
    cmdDeSelectAll = new QPushButton(QStringLiteral("ยกเลิกทั้งหมด"), fraMain);
    auto* frame = new QVBoxLayout(fraMain);
    frame->addWidget(ListView1);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(cmdSelectAll);
    ticks->addWidget(cmdDeSelectAll);
    ticks->addStretch();
    frame->addLayout(ticks);
    frame->addLayout(grid);
    frame->addWidget(chkOption);
    frame->addStretch(1);

    lblError = new QLabel(QStringLiteral(" === เอกสารซ้ำ กับระบบบัญชี  === "), this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setVisible(false);
    lstConflict = new QTreeWidget(this);
    lstConflict->setObjectName(QStringLiteral("lstConflict"));
    lstConflict->setRootIsDecorated(false);
    lstConflict->setHeaderLabels(
        {QStringLiteral("ระบบ"), QStringLiteral("วันที่เอกสาร"), QStringLiteral("เลขที่เอกสาร"), QStringLiteral("สมุด")});
    lstConflict->setVisible(false);
    strip = new RunStrip(this);
    // The run's strip keeps its room while hidden: a run never takes it from the module list.
    QSizePolicy keptRoom = strip->sizePolicy();
    keptRoom.setRetainSizeWhenHidden(true);
    strip->setSizePolicy(keptRoom);
    cmdOk = new QPushButton(QStringLiteral("เริ่มต้น"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdExit = new QPushButton(QStringLiteral("ปิด"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto* title = new QLabel(QStringLiteral("โอนรายวันเข้าระบบบัญชี"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdExit);
    auto* box = new QVBoxLayout(this);
    box->addWidget(title);
    box->addWidget(fraMain, 1);
    box->addWidget(lblError);
    box->addWidget(lstConflict, 1);
    box->addWidget(strip);
    box->addLayout(buttons);

    connect(cmdSelectAll, &QPushButton::clicked, this, [this] { cmdSelectAll_Click(); });
    connect(cmdDeSelectAll, &QPushButton::clicked, this, [this] { cmdDeSelectAll_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    // Comes before the columns are measured: an item shows its check box only once it has a check
    // state, and the box has to count towards the width of the first column.
    cmdSelectAll_Click();
    // Every module shown whole: its caption in full and no row below the list's end, at one
    // height whatever else the window shows (a run's meter, the documents that clash).
    ListView1->resizeColumnToContents(0);
    ListView1->resizeColumnToContents(1);
    // The frame is drawn on both sides, so it counts twice in the width and in the height.
    const int edges = 2 * ListView1->frameWidth();
    ListView1->setMinimumWidth(ListView1->columnWidth(0) + ListView1->columnWidth(1) + edges +
                               ListView1->verticalScrollBar()->sizeHint().width());
    // The height of the first row stands for all rows, so they must be equally tall. With a header
    // of 24, a frame of 1 and 8 rows of 20, the list is fixed at 24 + 2 + 160 = 186 pixels.
    ListView1->setFixedHeight(ListView1->header()->sizeHint().height() + edges +
                              ListView1->topLevelItemCount() * ListView1->sizeHintForRow(0));
}

void frm_Gl_Transfer2Trans::cmdSelectAll_Click() {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) ListView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void frm_Gl_Transfer2Trans::cmdDeSelectAll_Click() {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

// The search follows the highlighted row, not the ticks, because a find dialog can be narrowed to
// one module only. With no row highlighted the button does nothing. Index i tells which end of the
// range receives the number.
void frm_Gl_Transfer2Trans::txtDocno_cmdFindClick(int i) {
    const QTreeWidgetItem* item = ListView1->currentItem();
    if (!item) return;
    SqlCondition filter;
    for (const TransferModule& m : transferModules())
        if (m.key == item->data(0, Qt::UserRole).toString()) filter = stagedVouchersOfModule(m.code);
    const CodeSearch& search = codeLookup(CodeKind::StagedVoucher).search;
    txtDocno[i]->setText(SearchData(search.sql, filter, search.field, txtDocno[i]->Text(), search.captions,
                                    search.title, search.column));
    txtDocno[i]->setFocus();
}

void frm_Gl_Transfer2Trans::cmdOk_Click() {
    // A click that arrives during a run is dropped before any question is asked.
    if (isRunning()) return;
    if (MsgBox(QStringLiteral("คุณต้องการโอนรายวันเข้าระบบบัญชี ใช่หรือไม่?"), MsgStyle::YesNo + MsgStyle::Information) !=
        MsgAnswer::Yes)
        return;
    const QString bounds[2] = {QStringLiteral("โปรดระบุวันที่เอกสารเริ่มต้น.."), QStringLiteral("โปรดระบุวันที่เอกสารสิ้นสุด..")};
    // Both dates are required, and the focus goes to the first one that is empty or not a date.
    // The document numbers are not checked here; they go into the options as typed.
    for (int i = 0; i < 2; ++i) {
        const QDate d = txtDocdate[i]->Date();
        if (txtDocdate[i]->IsEmpty() || !d.isValid()) {
            MsgBox(bounds[i], MsgStyle::Exclamation);
            txtDocdate[i]->setFocus();
            return;
        }
    }
    // A separate pass, so the database is asked only once both dates are known to be filled in. A
    // failed read ends the command just as a date outside the accounting periods does; the
    // variable outside means something only when readBeforeRun returned true.
    for (int i = 0; i < 2; ++i) {
        bool outside = false;
        if (!readBeforeRun(QStringLiteral("cmdOk_Click"),
                           [&] { outside = rules::outsideAccountingPeriods(gobjConnection(), txtDocdate[i]->Date()); }))
            return;
        if (outside) {
            MsgBox(QStringLiteral("วันที่เอกสาร  [%1]   ไม่อยู่ในรอบบัญชีปัจจุบัน\r\nโปรดตรวจสอบอีกครั้ง ...")
                       .arg(txtDocdate[i]->Text()),
                   MsgStyle::Exclamation);
            txtDocdate[i]->setFocus();
            return;
        }
    }
    // Takes away the clash list of an earlier run, so that it cannot be taken for the result of
    // this one. Its rows are replaced only when new clashes arrive.
    lblError->setVisible(false);
    lstConflict->setVisible(false);

    TransferOptions o;
    QList<QTreeWidgetItem*> ticked;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        // The two lists grow together, so ticked[i] is always the row of o.modules[i]. If only the
        // first and third rows are ticked, index 1 means the third row in both. The counts written
        // after the run depend on this.
        for (const TransferModule& m : transferModules())
            if (m.key == item->data(0, Qt::UserRole).toString()) {
                o.modules << m.code;
                ticked << item;
            }
    }
    o.dateFrom = txtDocdate[0]->Date();
    o.dateTo = txtDocdate[1]->Date();
    o.docFrom = txtDocno[0]->Text();
    o.docTo = txtDocno[1]->Text();
    o.skipPosted = chkOption->isChecked();
    o.employee = gobjUser ? gobjUser->EmpID() : QString();
    Connection& conn = gobjConnection();
    // Runs last among the options because the count is taken for the whole selection in o. With 0
    // posted vouchers the transfer goes on without asking; with 3 the user must agree to replacing
    // 3, and that number travels to the run in postedAgreed. The default button is the second one,
    // so pressing Enter does not agree.
    if (!o.skipPosted) {
        if (!readBeforeRun(QStringLiteral("cmdOk_Click"), [&] { o.postedAgreed = postedToReplace(conn, o); })) return;
        if (o.postedAgreed > 0 &&
            MsgBox(QStringLiteral("ในช่วงที่ระบุมีเอกสารที่ผ่านรายการแยกประเภทแล้ว %1 รายการ\r\n"
                                  "ซึ่งจะถูกแทนที่ด้วยรายการที่ยังไม่ผ่านรายการ คุณต้องการดำเนินการต่อหรือไม่?")
                       .arg(o.postedAgreed),
                   MsgStyle::YesNo + MsgStyle::Exclamation + MsgStyle::DefaultButton2) != MsgAnswer::Yes)
            return;
    }

    // Declared outside the block below because they are filled by reference during the run and
    // read after it.
    RunRows conflicts;
    TransferCounts counts;
    LedgerRun run(conn, QStringLiteral("gl_transfer"), 1, strip->progress());
    run.setWaitShown(strip->waitShown());
    {
        // Busy lasts only to the end of this block, so it is gone before the result is reported.
        // The options and both buttons are disabled for the same stretch and enabled again
        // whatever the outcome of the run.
        Busy busy(this);
        cmdOk->setEnabled(false);
        cmdExit->setEnabled(false);
        fraMain->setEnabled(false);
        run.run([&] { counts = transferJournal(run, o, &conflicts); }, runHooks());
        cmdOk->setEnabled(true);
        cmdExit->setEnabled(true);
        fraMain->setEnabled(true);
        strip->setVisible(false);
    }
    // Done before the outcome is reported, so the list is already on the window when the message
    // opens. Clearing deletes the old rows, and each new item belongs to the list from its
    // construction.
    if (!conflicts.isEmpty()) {
        lstConflict->clear();
        for (const QStringList& r : conflicts) new QTreeWidgetItem(lstConflict, r);
        lblError->setVisible(true);
        lstConflict->setVisible(true);
    }
    // After a run that did not succeed the counts stay as they were, and the focus moves to the
    // clashing documents if there are some.
    if (!reportRun(run, QStringLiteral("cmdOk_Click"))) {
        if (!conflicts.isEmpty()) lstConflict->setFocus();
        return;
    }
    // Only the rows ticked for this run get a new count; the others keep the text they had.
    for (int i = 0; i < ticked.size(); ++i) ticked[i]->setText(1, QString::number(counts.written.value(o.modules[i])));
    // The closing text is shown as a warning as soon as one document is counted by passedInAll(),
    // otherwise as plain information.
    MsgBox(transferEndText(counts), counts.passedInAll() > 0 ? MsgStyle::Exclamation : MsgStyle::Information);
}
