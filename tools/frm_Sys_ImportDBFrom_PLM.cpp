/*
 * Imports chosen items from a group of the outside ledger into the current company. cmdOk_Click
 * reads all choices from the widgets, then gives a worker thread a function that opens the source
 * and calls importGlLink on the run's connection. The results come back through local variables
 * captured by reference, which are read after exec has returned. Messages are shown only then, on
 * the window's thread. m_running spans the run and blocks a second start and each way of closing
 * the window.
 */
#include "tools/frm_Sys_ImportDBFrom_PLM.h"

#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/mForm.h"
#include "core/mGlSystem.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/OutsideSource.h"
#include "db/clsDatabase.h"
#include "session/cUser.h"
#include "upkeep/copying/GlLinkImport.h"
#include "widgets/LedgerRunWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The name under which a failed run is reported.
const QString kProcedure = QStringLiteral("cmdOk_Click");
const QString kError = QStringLiteral("ERROR...");

}  // namespace

frm_Sys_ImportDBFrom_PLM::frm_Sys_ImportDBFrom_PLM(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_ImportDBFrom_PLM"));
    setWindowTitle(QStringLiteral("โอนข้อมูลหลัก (โอนเข้า)"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());

    cboDataSource = new QComboBox(this);
    cboDataSource->setObjectName(QStringLiteral("cboDataSource"));
    cboDestination = new QComboBox(this);
    cboDestination->setObjectName(QStringLiteral("cboDestination"));
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    chkdeleteall = new QCheckBox(QStringLiteral("ลบข้อมูลเก่าทั้งหมด"), this);
    chkdeleteall->setObjectName(QStringLiteral("chkdeleteall"));
    chkdeleteall->setChecked(true);
    lblstatus = new QLabel(QStringLiteral("สถานะการดำเนินการ..."), this);
    lblstatus->setObjectName(QStringLiteral("lblstatus"));
    strip = new RunStrip(this);
    strip->lblProcess->hide();  // the run's steps are told on lblstatus
    cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* sides = new QGridLayout;
    sides->addWidget(new QLabel(QStringLiteral("ข้อมูลต้นทาง  GL SYSTEM "), this), 0, 0, 1, 2);
    sides->addWidget(new QLabel(QStringLiteral("กลุ่มข้อมูล"), this), 1, 0);
    sides->addWidget(cboDataSource, 1, 1);
    sides->addWidget(new QLabel(QStringLiteral("โอนข้อมูล  ------->"), this), 1, 2);
    sides->addWidget(new QLabel(QStringLiteral("ข้อมูลปลายทาง"), this), 0, 3, 1, 2);
    sides->addWidget(new QLabel(QStringLiteral("กลุ่มข้อมูล"), this), 1, 3);
    sides->addWidget(cboDestination, 1, 4);
    sides->setColumnStretch(1, 1);
    sides->setColumnStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkdeleteall);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addLayout(sides);
    box->addWidget(new QLabel(QStringLiteral("ข้อมูล"), this));
    box->addWidget(ListView1, 1);
    box->addWidget(lblstatus);
    box->addWidget(strip);
    box->addLayout(buttons);
    resize(640, 460);

    // A failure to list the groups is shown, but the window still opens. The source box may then
    // be empty, which cmdOk_Click catches by its index below zero.
    try {
        us_fill_glgroup(cboDataSource);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("Form_Load"), e);
    }
    // The only entry is the current company. It is there to be read: the run takes its target from
    // gobjConnection(), not from this box.
    cboDestination->addItem(gobjDatabase().GroupDataID() + QStringLiteral(" , ") + gobjDatabase().CompanyName());
    cboDestination->setCurrentIndex(0);
    us_showtablename();

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    us_center_form_screen(this);
}

// The rows must keep the order of glLinkItems(), because cmdOk_Click passes row numbers, not keys,
// to importGlLink. Sorting the list would import the wrong items.
void frm_Sys_ImportDBFrom_PLM::us_showtablename() {
    ListView1->clear();
    const QVector<GlLinkItem>& items = glLinkItems();
    for (int i = 0; i < items.size(); ++i) {
        auto* it = new QListWidgetItem(items[i].text, ListView1);
        it->setData(Qt::UserRole, items[i].key);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // Rows 0 and 1 start ticked, the others unticked.
        it->setCheckState(i < 2 ? Qt::Checked : Qt::Unchecked);
    }
}

void frm_Sys_ImportDBFrom_PLM::cmdOk_Click() {
    if (m_running) return;
    if (MsgBox(QStringLiteral("การโอนข้อมูลเข้าสู่ระบบจะมีผลกับข้อมูลหลักโดยตรง ซึ่งไม่สามารถกู้คืนได้ !!!\n"
                              "คุณต้องการที่จะดำเนินการต่อใช่หรือไม่?"),
               MsgStyle::YesNo + MsgStyle::Exclamation, kAppTitle) != MsgAnswer::Yes)
        return;
    if (cboDataSource->currentIndex() < 0) {
        MsgBox(QStringLiteral("โปรดระบุกลุ่มข้อมูลต้นทาง.."), MsgStyle::Information, kAppTitle);
        cboDataSource->setFocus();
        return;
    }
    lblstatus->setText(QStringLiteral("กำลังทำการติดต่อข้อมูลต้นทาง.."));
    outside::Target target;
    // Only the target is worked out here; the connection is opened later, on the worker thread. A
    // false result ends the attempt before anything is locked or disabled.
    if (!outside::targetOf(uf_get_glgroup_constring(cboDataSource->currentText()), target)) {
        lblstatus->setText(kError);
        MsgBox(QStringLiteral("ไม่สามารถติดต่อข้อมูลต้นทางได้ โปรดตรวจสอบอีกครั้ง.."), MsgStyle::Information, kAppTitle);
        cboDataSource->setFocus();
        return;
    }
    // The ticks, the delete choice and the employee id are copied out of the widgets and the
    // session now, because the worker thread must not touch widgets. Ticks on rows 0 and 3 give
    // the list 0, 3.
    QVector<int> items;
    for (int i = 0; i < ListView1->count(); ++i)
        if (ListView1->item(i)->checkState() == Qt::Checked) items << i;
    const bool deleteAll = chkdeleteall->isChecked();
    // Without a logged-in user the id is an empty string.
    const QString empId = gobjUser ? gobjUser->EmpID() : QString();

    Connection& conn = gobjConnection();
    // The journal item holds the journal lock alone, as the year-end close does.
    LedgerRunWorker worker(conn.reopenText(), QStringLiteral("gl_link_import"), 1, RunLockMode::Alone);
    GlLinkResult result;
    // Written on the worker thread and read here only after exec has returned, so the two sides
    // never use them at the same time.
    bool sourceOpen = true;
    QString sourceError;
    m_running = true;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdOk, cmdClose, cboDataSource, ListView1, chkdeleteall})
        w->setEnabled(false);
    // The strip and the label are attached before exec so that they do not miss the first steps.
    strip->follow(&worker);
    // The label is the context object, so a signal sent from the worker thread is queued and the
    // text is set on the window's thread.
    connect(&worker, &LedgerRunWorker::stepChanged, lblstatus,
            [this](int, int, const QString& text) { lblstatus->setText(text); });
    const RunOutcome outcome = worker.exec(
        [&](LedgerRun& run) {
            // The source's connection belongs to the worker's thread.
            outside::Source source;
            // The flag sets a source that cannot be reached apart from an error during the import.
            // The exception is still needed to end the run before importGlLink is called.
            if (!source.open(target, &sourceError)) {
                sourceOpen = false;
                throw SvError(SvError::InvalidCall, sourceError, QStringLiteral("uf_connect2source"));
            }
            // The company's side is the run's own connection, opened on the worker's thread.
            run.step(QStringLiteral("กำลังทำการติดต่อข้อมูลปลายทาง.."));
            result = importGlLink(run, source, items, deleteAll, empId);
        },
        runHooks());
    // Enabled again before the outcome is looked at, so each return below leaves a usable window.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdOk, cmdClose, cboDataSource, ListView1, chkdeleteall})
        w->setEnabled(true);
    m_running = false;

    // Tested before the outcome: the exception thrown for an unopened source also fails the run,
    // and reportRunOutcome would otherwise report it as an ordinary error.
    if (!sourceOpen) {
        lblstatus->setText(kError);
        // The driver's own text is for whoever sets the data source up: in the details.
        MsgBox(QStringLiteral("ไม่สามารถติดต่อข้อมูลต้นทางได้ โปรดตรวจสอบอีกครั้ง.."), MsgStyle::Information, kAppTitle,
               sourceError);
        return;
    }
    // Past this line the run has succeeded and result is filled in; on any other outcome the user
    // gets no summary.
    if (!reportRunOutcome(outcome, worker.message(), kProcedure)) return;
    lblstatus->setText(QStringLiteral("สิ้นสุดการโอนข้อมูล.."));
    // A refused journal does not end the report: the summary of the run still follows.
    if (result.journalRefused) MsgBox(glLinkDuplicateText(), MsgStyle::Exclamation, kAppTitle);
    const QString summary = result.summary();
    if (summary.trimmed().isEmpty())
        MsgBox(QStringLiteral("ไม่พบข้อมูลที่จะโอน.."), MsgStyle::Information, kAppTitle);
    else
        MsgBox(QStringLiteral("ได้ทำการนำเข้าข้อมูล\n") + summary, MsgStyle::Information, kAppTitle);
}

// Escape arrives here directly, without a close event, so the test is needed in both places.
void frm_Sys_ImportDBFrom_PLM::reject() {
    if (!m_running) QDialog::reject();
}

void frm_Sys_ImportDBFrom_PLM::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// An Enter that reaches QDialog would press the default button and could start the import; here it
// only moves the focus.
void frm_Sys_ImportDBFrom_PLM::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
