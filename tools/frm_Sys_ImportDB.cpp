/*
 * Runs the import of an export file on the window's own thread and shows how far it has come.
 * cmdOk_Click checks the path and the user's rights, then passes the window itself to cExport as
 * its progress object. The importer calls back through that interface for captions, status text,
 * the meter and the confirming question. While it runs, m_busy keeps a second start out and the
 * window open.
 */
#include "tools/frm_Sys_ImportDB.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/mForm.h"
#include "db/Connection.h"
#include "tools/frm_Sys_ExportDB.h"
#include "upkeep/clearing/mHousekeeping.h"
#include "widgets/CSMeter.h"
#include "widgets/ProgressPanel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Finds the caption regardless of case and outer blanks: " TB_IC_UNIT " gives the same text as
// "tb_ic_unit". The keys in the table must therefore stay in lower case, or they would never be
// found.
QString frm_Sys_ImportDB::tableCaption(const QString& tableName) {
    // Built on the first call and kept for the later ones.
    static const QHash<QString, QString> captions = [] {
        static const char* const rows[][2] = {
            {"tb_ic_productgroup", "ข้อมูลกลุ่มสินค้า"},
            {"tb_ic_product", "ข้อมูลสินค้า(1)"},
            {"tb_ic_product_detail", "ข้อมูลสินค้า(2)"},
            {"tb_ic_store", "ข้อมูลคลังสินค้า"},
            {"tb_ic_unit", "ข้อมูลหน่วยนับ"},
            {"tb_sys_transport", "ข้อมูลการขนส่ง(1)"},
            {"tb_sys_transport_sub", "ข้อมูลการขนส่ง(2)"},
            {"tb_sys_prefix", "ข้อมูลคำนำหน้า"},
            {"tb_ap_person", "ข้อมูลเจ้าหนี้"},
            {"tb_ar_person", "ข้อมูลลูกหนี้"},
            {"tb_sys_bank", "ข้อมูลธนาคาร"},
            {"tb_sys_bankbranch", "ข้อมูลสาขาธนาคาร"},
            {"tb_sys_type_bankbook", "ข้อมูลประเภทเงินฝาก"},
            {"tb_sys_bankbook", "ข้อมูลบัญชีเงินฝาก"},
            {"tb_gl_book", "ข้อมูลสมุดบัญชี"},
            {"tb_gl_accchart", "ข้อมูลผังบัญชี"},
            {"tb_gl_pattern_voucher", "การบันทึกบัญชี(SYS)"},
            {"tb_gl_template", "การบันทึกบัญชี(USER)"},
            {"tb_sys_person", "ข้อมูลพนักงาน"},
            {"tb_sys_docruning", "ข้อมูลเลขที่อัตโนมัติ"},
            {"tb_sys_menu", "ข้อมูลเมนู"},
            {"tb_sys_employee", "ข้อมูลพนักงาน"},
            {"tb_sys_emptype", "ข้อมูลประเภทบุคคล"},
            {"tb_sys_grouppermission", "ข้อมูลสิทธิ์กลุ่มผู้ใช้งาน"},
            {"tb_sys_groupuser", "ข้อมูลกลุ่มผู้ใช้งาน"},
            {"tb_sys_user", "ข้อมูลผู้ใช้งาน"},
            {"tb_sys_userpermission", "ข้อมูลสิทธิ์ผู้ใช้งาน"},
            {"tb_gl_pattern", "ข้อมูลรูปแบบรายวัน"},
        };
        QHash<QString, QString> h;
        // The table names are plain ASCII, but the captions are Thai and are read as UTF-8, so the
        // source must be compiled with its strings in that encoding.
        for (const auto& r : rows) h.insert(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]));
        return h;
    }();
    return captions.value(tableName.trimmed().toLower());
}

frm_Sys_ImportDB::frm_Sys_ImportDB(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_ImportDB"));
    setWindowTitle(QStringLiteral(" นำข้อมูลเข้า.."));

    const ExportFilePath file = exportFilePath(this);
    txtDataPath = file.path;
    // Lets eventFilter see the keys before the path box does.
    txtDataPath->installEventFilter(this);
    cmdBrown = file.browse;
    Label1 = new QLabel(QStringLiteral("<b>ควรทำการสำรองข้อมูลก่อนดำเนินการ</b>"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ss_progressbar = new ProgressPanel(this);
    ss_progressbar->setObjectName(QStringLiteral("ss_progressbar"));
    ss_progressbar->setVisible(true);
    // The label and the meter belong to the panel; these members are only short ways to them.
    lblButtom = ss_progressbar->lblButtom;
    lblButtom->clear();
    CSM = ss_progressbar->CSM;
    CSM->setMinValue(0);
    CSM->setUserValue(0);
    const OkCloseButtons buttons = okCloseButtons(this);
    cmdOk = buttons.ok;
    cmdClose = buttons.close;

    auto* box = new QVBoxLayout(this);
    box->addLayout(file.row);
    box->addWidget(Label1);
    box->addWidget(ss_progressbar);
    box->addLayout(buttons.row);
    resize(480, 180);

    connect(cmdBrown, &QPushButton::clicked, this, [this] { cmdBrown_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    us_center_form_screen(this);
}

// repaint draws at once instead of queuing the update. cmdOk_Click does not return to the event
// loop until the importer is done, so a queued update could show too late.
void frm_Sys_ImportDB::setProgressText(const QString& text) {
    lblButtom->setText(text);
    lblButtom->repaint();
}

// A maximum of zero or less becomes 1 so that the scale is never empty: setMeter(0, 0) shows 0 of
// 1. The maximum is set first so that the new value is measured against the new scale.
void frm_Sys_ImportDB::setMeter(int maxValue, int userValue) {
    CSM->setMaxValue(maxValue > 0 ? maxValue : 1);
    CSM->setUserValue(userValue);
    CSM->repaint();
}

// The plan writes the question and uses the function passed here to look up table captions. Any
// answer but Yes counts as a refusal.
bool frm_Sys_ImportDB::confirmImport(const ImportPlan& plan) {
    const QString text = plan.question([](const QString& table) { return tableCaption(table); });
    return MsgBox(text, MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2, kAppTitle) == MsgAnswer::Yes;
}

bool frm_Sys_ImportDB::eventFilter(QObject* watched, QEvent* event) {
    // A key typed into the path box opens the file dialog instead.
    if (watched == txtDataPath && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys without text, such as the arrows, pass through, and so do Tab, Backtab and Escape,
        // so the user can still leave the box or the window. Enter carries text and opens the
        // dialog. Returning true keeps the typed character out of the box.
        if (!key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
            key->key() != Qt::Key_Escape) {
            cmdBrown_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frm_Sys_ImportDB::cmdBrown_Click() {
    const QString current = QDir::fromNativeSeparators(txtDataPath->text().trimmed());
    // The dialog starts in the folder of the present path but suggests the standard file name, not
    // the one in the box.
    const QString path = QFileDialog::getOpenFileName(this, windowTitle().trimmed(),
                                                      QFileInfo(current).absoluteDir().filePath(kExportFileName),
                                                      QStringLiteral("Export file (*.ef)"));
    if (path.isEmpty()) return;  // cancelled: the path stays
    txtDataPath->setText(QDir::toNativeSeparators(path));
}

void frm_Sys_ImportDB::cmdOk_Click() {
    if (m_busy) return;
    const QString typed = txtDataPath->text();
    const QString path = QDir::fromNativeSeparators(typed.trimmed());
    // isFile is false for a folder as well as for a missing file. The message repeats the text as
    // it was typed, blanks included.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("ไม่พบไฟล์ ") + typed + QStringLiteral("\r\n") + QStringLiteral("โปรดตรวจสอบอีกครั้ง.."),
               MsgStyle::Exclamation, kAppTitle);
        txtDataPath->setFocus();
        return;
    }
    Connection& conn = gobjConnection();
    // Both checks return before the busy state is set, so there is nothing to undo.
    if (!checkMaintenanceRights(conn)) return;

    // The flag is needed besides the disabled buttons because Escape and the frame's close button
    // reach reject() without going through cmdClose.
    m_busy = true;
    cmdOk->setEnabled(false);
    cmdClose->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cExport importer;
    // The call returns when the import is over; the window's progress methods and confirmImport
    // are called from inside it.
    const bool done = importer.uf_import2db(path, conn, this);
    QApplication::restoreOverrideCursor();
    cmdOk->setEnabled(true);
    cmdClose->setEnabled(true);
    m_busy = false;
    // Only success is told here. Otherwise the window stays open with its path, ready for another
    // try.
    if (done) MsgBox(QStringLiteral("ทำการนำข้อมูลเข้า เสร็จเรียบร้อย.."), MsgStyle::Information);
}

void frm_Sys_ImportDB::reject() {
    if (m_busy) return;  // no closing in the middle of an import
    QDialog::reject();
}
