/*
 * Writes the ticked master items to one export file. The constructor fills the list from the
 * exporter's items and keeps each item's key in its row; tickedKeys reads the keys back, and
 * exportTables turns them into the tables that cmdOk_Click hands to a cExport one after another.
 * The file is opened before the transaction begins and closed after it commits, with the window
 * disabled in between. The path row and the button row come from free functions, because the
 * import window is built from the same pieces.
 */
#include "tools/frm_Sys_ExportDB.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "session/ReadWait.h"
#include "session/ShownFailure.h"
#include "upkeep/copying/cExport.h"
#include "widgets/modCommonDlg.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFilter = QStringLiteral("Export file (*.ef)|*.ef");
}  // namespace

// The extern declaration in the header gives this constant external linkage. Without it, a const
// at namespace scope would stay private to this file and the import window could not link to it.
const QString kExportFileName = QStringLiteral("exportdb.ef");

// The widgets get their parent here, but the row has none until the caller adds it to its own
// layout. Nothing is connected either: each window gives the browse button its own dialog, one for
// saving and one for opening.
ExportFilePath exportFilePath(QWidget* owner) {
    ExportFilePath f;
    f.path = new QLineEdit(owner);
    f.path->setObjectName(QStringLiteral("txtDataPath"));
    // The box shows the platform's separators, so code that reads the path turns it back with
    // fromNativeSeparators first.
    f.path->setText(QDir::toNativeSeparators(QDir(gs_apppath).filePath(kExportFileName)));
    f.browse = new QPushButton(QStringLiteral("..."), owner);
    f.browse->setObjectName(QStringLiteral("cmdBrown"));
    f.row = new QHBoxLayout;
    f.row->addWidget(new QLabel(QStringLiteral("ไฟล์"), owner));
    f.row->addWidget(f.path, 1);
    f.row->addWidget(f.browse);
    return f;
}

OkCloseButtons okCloseButtons(QWidget* owner) {
    OkCloseButtons b;
    b.ok = new QPushButton(QStringLiteral("ตกลง"), owner);
    b.ok->setObjectName(QStringLiteral("cmdOk"));
    b.close = new QPushButton(QStringLiteral("ปิด"), owner);
    b.close->setObjectName(QStringLiteral("cmdClose"));
    b.row = new QHBoxLayout;
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.close);
    return b;
}

frm_Sys_ExportDB::frm_Sys_ExportDB(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_ExportDB"));
    setWindowTitle(QStringLiteral(" นำข้อมูลออก.."));

    const ExportFilePath file = exportFilePath(this);
    txtDataPath = file.path;
    cmdBrown = file.browse;

    lstTable = new QListWidget(this);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    for (const Item& it : items()) {
        // Naming the list as parent also appends the row, so the rows stand in the order of
        // items().
        auto* row = new QListWidgetItem(it.caption, lstTable);
        row->setData(Qt::UserRole, it.key);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // A row shows no check box until it has a check state, so the state is set even though it
        // is unticked.
        row->setCheckState(Qt::Unchecked);
    }
    cmdSelectAll = new QPushButton(QStringLiteral("เลือกทั้งหมด"), this);
    cmdDeSelectAll = new QPushButton(QStringLiteral("ยกเลิกทั้งหมด"), this);
    const OkCloseButtons buttons = okCloseButtons(this);
    cmdOk = buttons.ok;
    cmdClose = buttons.close;

    auto* ticks = new QHBoxLayout;
    ticks->addWidget(cmdSelectAll);
    ticks->addWidget(cmdDeSelectAll);
    ticks->addStretch();
    auto* box = new QVBoxLayout(this);
    box->addLayout(file.row);
    box->addWidget(lstTable, 1);
    box->addLayout(ticks);
    box->addLayout(buttons.row);
    resize(460, 480);

    connect(cmdBrown, &QPushButton::clicked, this, [this] { cmdBrown_Click(); });
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(cmdDeSelectAll, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    us_center_form_screen(this);
}

// The whole key is compared, without regard to case or outer blanks of the argument: " tb1 " finds
// TB1 and leaves TB10 alone. The first match ends the search.
bool frm_Sys_ExportDB::setTicked(const QString& key, bool ticked) {
    for (int i = 0; i < lstTable->count(); ++i) {
        QListWidgetItem* row = lstTable->item(i);
        if (row->data(Qt::UserRole).toString().compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
            row->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    }
    return false;
}

// The keys come in list order, whatever order the user ticked them in.
QStringList frm_Sys_ExportDB::tickedKeys() const {
    QStringList keys;
    for (int i = 0; i < lstTable->count(); ++i)
        if (lstTable->item(i)->checkState() == Qt::Checked) keys << lstTable->item(i)->data(Qt::UserRole).toString();
    return keys;
}

void frm_Sys_ExportDB::tickAll(bool ticked) {
    for (int i = 0; i < lstTable->count(); ++i) lstTable->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void frm_Sys_ExportDB::cmdBrown_Click() {
    // The name goes in as the suggestion and is read back as the chosen path. It begins with the
    // standard name even when the box holds another; only the folder is taken from the box.
    QString fileName = kExportFileName;
    QString title;
    QString filter = kFilter;
    int filterIndex = 1;
    int flags = 0;
    const QString folder = QFileInfo(QDir::fromNativeSeparators(txtDataPath->text().trimmed())).absolutePath();
    if (uf_show_savefile(fileName, title, true, filter, filterIndex, folder, windowTitle().trimmed(),
                         QStringLiteral("ef"), this, flags))
        txtDataPath->setText(QDir::toNativeSeparators(fileName));
}

void frm_Sys_ExportDB::cmdOk_Click() {
    const QString path = QDir::fromNativeSeparators(txtDataPath->text().trimmed());
    if (path.isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุไฟล์.."), MsgStyle::Exclamation);
        txtDataPath->setFocus();
        return;
    }
    // The test is on the tables, not the ticks, and comes before the file is opened, so an empty
    // choice never reaches the exporter.
    const QStringList tables = exportTables(tickedKeys());
    if (tables.isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุข้อมูลที่ต้องการนำออก.."), MsgStyle::Exclamation);
        lstTable->setFocus();
        return;
    }

    cExport exporter;
    exporter.showheader(true);
    // Opening has a try block of its own because the window is not yet disabled and the cursor not
    // yet changed: a failure here can return without calling ready().
    try {
        exporter.us_openfile(path);
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("cmdOk_Click"), e, DbWork::Export);
        return;
    }
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Undoes the two lines above. Both ways out of the export call it before showing a message,
    // since a message over a disabled window with a wait cursor would look like a hang.
    const auto ready = [this] {
        QApplication::restoreOverrideCursor();
        setEnabled(true);
    };
    try {
        Connection& conn = gobjConnection();
        // Its reads may wait on another workstation's write: the wait is shown.
        const ReadWait wait(conn);
        // One snapshot for every table, so that heads and their lines agree.
        Transaction tx(conn);
        // The snapshot statement is sent only when this transaction is the outermost one, and
        // before the first table is read. A dialect that needs no such statement returns an empty
        // text and is skipped.
        if (conn.TransactionLevel() == 1 && !conn.dialect().snapshotSql().isEmpty())
            conn.Execute(conn.dialect().snapshotSql());
        // Each section is headed by "#!" and the table name, for example "#!tb_ic_unit".
        for (const QString& t : tables) exporter.uf_export2file_tb(conn, t, QStringLiteral("#!") + t, true, 1);
        tx.commit();
        // Commit and close both stand inside the try block, so an error in either is reported and
        // the success message is not reached.
        exporter.us_closefile();
    } catch (const std::exception& e) {
        // A lost session is told as an export not done; a fault of the program as such. The file
        // written so far goes with the exporter: the earlier export and its sidecar stay.
        ready();
        showFailure(QStringLiteral("cmdOk_Click"), e, DbWork::Export);
        return;
    }
    ready();
    // A table can fail without an exception; the exporter then only lists it. The file is closed
    // with the other tables in it, and the user is told which are absent instead of seeing the
    // success message.
    if (!exporter.failedTables().isEmpty()) {
        MsgBox(QStringLiteral("นำข้อมูลออกไม่ครบ ตารางต่อไปนี้ไม่อยู่ในไฟล์:\r\n") +
                   exporter.failedTables().join(QStringLiteral(", ")),
               MsgStyle::Exclamation);
        return;
    }
    MsgBox(QStringLiteral("ทำการนำข้อมูลออก เสร็จเรียบร้อย.."), MsgStyle::Information);
}
