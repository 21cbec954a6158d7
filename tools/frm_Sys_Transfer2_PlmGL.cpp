/*
 * Collects a date range, a book range, a destination group and the skip option, and exports the
 * ledger link rows to that group. cmdOk_Click checks the input and resolves the destination first,
 * then runs exportGlLink inside a LedgerRunWorker. m_running and setIdle hold the window still for
 * the length of the run: a second start, a close and a reject are turned away until exec has
 * returned. What the run finds comes back through locals captured by reference, which are read
 * only after that.
 */
#include "tools/frm_Sys_Transfer2_PlmGL.h"

#include "catalog/LookupCatalog.h"
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/mForm.h"
#include "core/mGlSystem.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/OutsideSource.h"
#include "db/clsDatabase.h"
#include "session/MenuRegistry.h"
#include "upkeep/copying/GlLinkExport.h"
#include "widgets/DateBox.h"
#include "widgets/LedgerRunWindow.h"
#include "widgets/SearchData.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Names the procedure in the report that reportRunOutcome makes of a run.
const QString kProcedure = QStringLiteral("cmdOk_Click");

}  // namespace

frm_Sys_Transfer2_PlmGL::frm_Sys_Transfer2_PlmGL(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_Transfer2_PlmGL"));
    setWindowTitle(QStringLiteral("โอนข้อมูลการบันทึกบัญชี (โอนออก)"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());

    cboDataSource = new QComboBox(this);
    cboDataSource->setObjectName(QStringLiteral("cboDataSource"));
    cboDestination = new QComboBox(this);
    cboDestination->setObjectName(QStringLiteral("cboDestination"));
    chkSkip_PostYN = new QCheckBox(QStringLiteral("ข้ามข้อมูลที่ผ่านรายการ"), this);
    chkSkip_PostYN->setObjectName(QStringLiteral("chkSkip_PostYN"));
    chkSkip_PostYN->setChecked(true);

    auto* source = new QGroupBox(QStringLiteral("ข้อมูลต้นทาง"), this);
    auto* sourceGrid = new QGridLayout(source);
    sourceGrid->addWidget(new QLabel(QStringLiteral("กลุ่มข้อมูล"), source), 0, 0);
    sourceGrid->addWidget(cboDataSource, 0, 1, 1, 4);
    const char* dateLabels[] = {"วันที่เอกสาร", "ถึง"};
    const char* bookLabels[] = {"สมุดรายวัน", "ถึง"};
    for (int i = 0; i < 2; ++i) {
        txtDocdate[i] = new DateBox(source);
        txtDocdate[i]->setObjectName(QStringLiteral("txtDocdate_%1").arg(i));
        cmdDocDate[i] = new QPushButton(QStringLiteral("..."), source);
        cmdDocDate[i]->setFixedWidth(28);
        txtBookID[i] = new Inkfield(source);
        txtBookID[i]->setObjectName(QStringLiteral("txtBookID_%1").arg(i));
        txtBookID[i]->setAllowAddnew(false);
        txtBookID[i]->setAllowSearch(true);
        // Each end of the ranges takes three grid columns: label, box and button stand in 0, 1 and
        // 2 for the lower end and in 3, 4 and 5 for the upper. The stretch on columns 1 and 4
        // below therefore widens the boxes, and a change of this factor has to change those two
        // numbers as well.
        const int col = i * 3;
        sourceGrid->addWidget(new QLabel(QString::fromUtf8(dateLabels[i]), source), 1, col);
        sourceGrid->addWidget(txtDocdate[i], 1, col + 1);
        sourceGrid->addWidget(cmdDocDate[i], 1, col + 2);
        sourceGrid->addWidget(new QLabel(QString::fromUtf8(bookLabels[i]), source), 2, col);
        sourceGrid->addWidget(txtBookID[i], 2, col + 1, 1, 2);
        connect(cmdDocDate[i], &QPushButton::clicked, this, [this, i] { cmdDocDate_Click(i); });
        connect(txtBookID[i], &Inkfield::cmdFindClick, this, [this, i] { txtBookID_cmdFindClick(i); });
        // The book window is reached through the menu registry, not through its class, so nothing
        // happens when no factory is registered under that name. The window made has no owner here
        // and deletes itself on closing.
        connect(txtBookID[i], &Inkfield::cmdAddClick, this, [] {
            if (const WindowFactory f = windowFactory(QStringLiteral("frm_Gl_Book"))) {
                QWidget* w = f();
                if (!w) return;
                w->setAttribute(Qt::WA_DeleteOnClose);
                w->show();
                w->raise();
            }
        });
    }
    sourceGrid->setColumnStretch(1, 1);
    sourceGrid->setColumnStretch(4, 1);

    auto* destination = new QGroupBox(QStringLiteral("ข้อมูลปลายทาง  GL SYSTEM  "), this);
    auto* destinationGrid = new QGridLayout(destination);
    destinationGrid->addWidget(new QLabel(QStringLiteral("กลุ่มข้อมูล"), destination), 0, 0);
    destinationGrid->addWidget(cboDestination, 0, 1);
    destinationGrid->addWidget(chkSkip_PostYN, 1, 1);
    destinationGrid->setColumnStretch(1, 1);

    strip = new RunStrip(this);
    cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addWidget(source);
    box->addWidget(new QLabel(QStringLiteral("โอนข้อมูล  ------->"), this));
    box->addWidget(destination);
    box->addStretch();
    box->addWidget(strip);
    box->addLayout(buttons);
    resize(600, 360);

    // The source is fixed to the company logged in: one entry, and the box is disabled, which is
    // why setIdle leaves it out.
    cboDataSource->addItem(gobjDatabase().GroupDataID() + QStringLiteral(" , ") + gobjDatabase().CompanyName());
    cboDataSource->setCurrentIndex(0);
    cboDataSource->setEnabled(false);
    // A list of groups that can't be read is reported and the window still opens; cmdOk_Click then
    // refuses because no destination is selected.
    try {
        us_fill_glgroup(cboDestination);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("Form_Load"), e);
    }

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    us_center_form_screen(this);
}

void frm_Sys_Transfer2_PlmGL::cmdDocDate_Click(int index) {
    txtDocdate[index]->ShowCalendar();
    txtDocdate[index]->setFocus();
}

void frm_Sys_Transfer2_PlmGL::txtBookID_cmdFindClick(int index) {
    // The lookup's statement, field and captions come from the catalog entry for books, and the
    // box's present text goes in with them. The answer of the search replaces that text.
    const CodeSearch& s = codeLookup(CodeKind::Book).search;
    txtBookID[index]->setText(SearchData(s.sql, s.field, txtBookID[index]->Text(), s.captions, s.title, s.column));
    txtBookID[index]->setFocus();
}

// Covers the inputs as well as the two buttons, so that what the window shows during a run is what
// the run was started with. The strip is left out, since its cancel has to work while all of these
// are disabled.
void frm_Sys_Transfer2_PlmGL::setIdle(bool idle) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmdOk, cmdClose, cboDestination, chkSkip_PostYN, txtDocdate[0], txtDocdate[1],
                                         cmdDocDate[0], cmdDocDate[1], txtBookID[0], txtBookID[1]})
        w->setEnabled(idle);
}

void frm_Sys_Transfer2_PlmGL::cmdOk_Click() {
    // The button is disabled during a run, but the method is public and can be called without it,
    // so the flag is tested as well.
    if (m_running) return;
    if (MsgBox(QStringLiteral("คุณต้องการที่จะดำเนินการโอนข้อมูลการบันทึกบัญชี\nไป GL SYSTEM ใช่หรือไม่?"),
               MsgStyle::YesNo + MsgStyle::Information, kAppTitle) != MsgAnswer::Yes)
        return;
    if (cboDestination->currentIndex() < 0) {
        MsgBox(QStringLiteral("โปรดระบุกลุ่มข้อมูลปลายทาง.."), MsgStyle::Information, kAppTitle);
        cboDestination->setFocus();
        return;
    }
    // A date box holding something that is no date is refused; an empty one is no bound.
    GlExportOptions options;
    // The pointers let one loop fill both ends of the range. An end skipped for an empty box keeps
    // the value GlExportOptions gave it.
    QDate* bounds[2] = {&options.dateFrom, &options.dateTo};
    for (int i = 0; i < 2; ++i) {
        if (txtDocdate[i]->IsEmpty()) continue;
        const QDate d = txtDocdate[i]->Date();
        if (!d.isValid()) {
            MsgBox(QStringLiteral("วันที่ \"%1\" ไม่ถูกต้อง โปรดตรวจสอบ..").arg(txtDocdate[i]->Text()), MsgStyle::Exclamation,
                   kAppTitle);
            txtDocdate[i]->setFocus();
            return;
        }
        *bounds[i] = d;
    }
    // Trimmed, so that a box holding only blanks counts as empty.
    options.bookFrom = txtBookID[0]->Text().trimmed();
    options.bookTo = txtBookID[1]->Text().trimmed();
    options.skipPosted = chkSkip_PostYN->isChecked();

    strip->lblProcess->setText(QStringLiteral("กำลังทำการติดต่อข้อมูลปลายทาง.."));
    outside::Target target;
    // The name of the group is turned into a connection text and that into a target, both before
    // the worker exists. A text that gives no target ends here, with nothing opened.
    if (!outside::targetOf(uf_get_glgroup_constring(cboDestination->currentText()), target)) {
        strip->lblProcess->setText(QStringLiteral("ERROR..."));
        MsgBox(QStringLiteral("ไม่สามารถติดต่อข้อมูลปลายทางได้ โปรดตรวจสอบอีกครั้ง.."), MsgStyle::Information, kAppTitle);
        cboDestination->setFocus();
        return;
    }
    // Nothing here writes an Access file: refused before anything is opened.
    if (target.kind == outside::Kind::Access) {
        strip->lblProcess->setText(QStringLiteral("ERROR..."));
        MsgBox(glExportAccessText(), MsgStyle::Exclamation, kAppTitle);
        cboDestination->setFocus();
        return;
    }

    LedgerRunWorker worker(gobjConnection().reopenText(), QStringLiteral("gl_link_export"), 1);
    GlExportResult result;
    // Tells a destination that could not be opened from other failures: both end the run with an
    // exception, but this one gets its own message and puts the focus back on the destination.
    bool opened = true;
    QString openError;
    // Set before exec and cleared after it, because cmdOk_Click, reject and closeEvent all rely on
    // this flag while the run goes. The worker and the locals its function refers to live on this
    // stack frame, so the method must not return before exec has.
    m_running = true;
    setIdle(false);
    strip->follow(&worker);
    const RunOutcome outcome = worker.exec(
        [&](LedgerRun& run) {
            // The outside connection belongs to the worker's thread.
            outside::Source destination;
            if (!destination.open(target, &openError)) {
                opened = false;
                // The exception ends the run before exportGlLink is reached, so result stays as it
                // was constructed.
                throw SvError(SvError::InvalidCall, openError, QStringLiteral("uf_connect2destination"));
            }
            result = exportGlLink(run, destination, options);
        },
        runHooks());
    // Restored before the outcome is looked at, so that each of the return paths below leaves a
    // usable window.
    setIdle(true);
    m_running = false;

    if (!opened) {
        // The driver's own text is for whoever sets the data source up: in the details.
        strip->lblProcess->setText(QStringLiteral("ERROR..."));
        MsgBox(QStringLiteral("ไม่สามารถติดต่อข้อมูลปลายทางได้ โปรดตรวจสอบอีกครั้ง.."), MsgStyle::Information, kAppTitle,
               openError);
        cboDestination->setFocus();
        return;
    }
    // The summary is shown only for an outcome that reportRunOutcome lets through; otherwise
    // result may not have been filled.
    if (!reportRunOutcome(outcome, worker.message(), kProcedure)) return;
    strip->lblProcess->setText(QStringLiteral("สิ้นสุดการโอนข้อมูล.."));
    MsgBox(result.summary(), MsgStyle::Information, kAppTitle);
}

// Escape reaches a QDialog through reject and not through a click on Close, so it needs the same
// guard as closeEvent.
void frm_Sys_Transfer2_PlmGL::reject() {
    if (!m_running) QDialog::reject();
}

void frm_Sys_Transfer2_PlmGL::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
