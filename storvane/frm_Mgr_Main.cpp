/*
 * Shows the company databases as a two-level tree, storage places on top and companies below, and
 * runs the commands on the selected company. us_refresh rebuilds the tree from m_service and looks
 * for the earlier selection again; a change of selection sets which commands are enabled. Backup
 * and restore first pass through groupForTool, which points the program-wide paths and company
 * record at the chosen group. Deletion looks the group up again, asks, closes the shared
 * connection and only then removes the company.
 */
#include "storvane/frm_Mgr_Main.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "db/clsDatabase.h"
#include "storvane/frm_Mgr_CreateDB.h"
#include "storvane/frm_Mgr_Users.h"
#include "storvane/mManager.h"
#include "tools/frm_Sys_BackUp.h"
#include "tools/frm_Sys_Restore.h"
#include "widgets/StandardIcon.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

namespace {
// Both roles are kept on column 0. A company row carries kGroupRole and a server row kServerRole,
// never both, so an empty kGroupRole marks a row that is no company.
constexpr int kGroupRole = Qt::UserRole;
constexpr int kServerRole = Qt::UserRole + 1;

// A stored date ("dd/mm/yyyy" of either era, or ISO) in the era of the settings; a text
// that is no date is shown as it stands.
QString shownDate(const QString& stored) {
    // One unreadable date must not stop the list from being filled, so whatever Date2Str throws
    // ends here.
    try {
        return gobjKeelwork().Date2Str(stored);
    } catch (...) {
        return stored;
    }
}
}  // namespace

frm_Mgr_Main::frm_Mgr_Main(const QString& dataFolder, const QString& managerUserId, QWidget* parent)
    : QMainWindow(parent), m_dataFolder(dataFolder), m_service(dataFolder) {
    setWindowTitle(QStringLiteral("Storvane - จัดการฐานข้อมูลบริษัท"));
    // Needs a value before a command runs, since calling an empty std::function throws.
    execDialog = [](QDialog& d) { return d.exec(); };

    tvwDatabase = new QTreeWidget(this);
    tvwDatabase->setObjectName(QStringLiteral("tvwDatabase"));
    tvwDatabase->setHeaderLabels({QStringLiteral("ข้อมูลบริษัท"), QStringLiteral("ชื่อบริษัท"), QStringLiteral("ฐานข้อมูล"),
                                  QStringLiteral("รุ่น"), QStringLiteral("วันที่สร้าง")});
    tvwDatabase->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setCentralWidget(tvwDatabase);

    auto action = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* a = new QAction(standardIcon(icon), text, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    cmdCreate = action("cmdCreate", QStringLiteral("สร้างฐานข้อมูล"), QStyle::SP_FileDialogNewFolder);
    cmdDelete = action("cmdDelete", QStringLiteral("ลบฐานข้อมูล"), QStyle::SP_TrashIcon);
    cmdBackup = action("cmdBackup", QStringLiteral("สำรองข้อมูล"), QStyle::SP_DialogSaveButton);
    cmdRestore = action("cmdRestore", QStringLiteral("นำข้อมูลสำรองกลับ"), QStyle::SP_DialogOpenButton);
    cmdSumvera = action("cmdSumvera", QStringLiteral("เข้าโปรแกรมบัญชี"), QStyle::SP_MediaPlay);
    cmdUsers = action("cmdUsers", QStringLiteral("ผู้ดูแลฐานข้อมูล"), QStyle::SP_DirHomeIcon);
    cmdRefresh = action("cmdRefresh", QStringLiteral("ปรับปรุงรายการ"), QStyle::SP_BrowserReload);
    cmdExit = action("cmdExit", QStringLiteral("ออก"), QStyle::SP_DialogCloseButton);

    QToolBar* bar = addToolBar(QStringLiteral("tbrMain"));
    bar->setObjectName(QStringLiteral("tbrMain"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);
    QMenu* menuData = menuBar()->addMenu(QStringLiteral("ฐานข้อมูล"));
    QMenu* menuTools = menuBar()->addMenu(QStringLiteral("เครื่องมือ"));
    // The same QAction sits in the toolbar and in the menu, so enabling or disabling it in
    // updateCommands shows in both places.
    for (QAction* a : {cmdCreate, cmdDelete, cmdBackup, cmdRestore}) {
        bar->addAction(a);
        menuData->addAction(a);
    }
    bar->addSeparator();
    menuData->addSeparator();
    menuData->addAction(cmdRefresh);
    menuData->addSeparator();
    menuData->addAction(cmdExit);
    for (QAction* a : {cmdSumvera, cmdUsers}) {
        bar->addAction(a);
        menuTools->addAction(a);
    }
    bar->addSeparator();
    bar->addAction(cmdExit);

    statusBar()->showMessage(
        QStringLiteral("ผู้ใช้ : %1    โฟลเดอร์ข้อมูล : %2").arg(managerUserId, QDir::toNativeSeparators(dataFolder)));

    connect(cmdCreate, &QAction::triggered, this, [this] { cmdCreate_Click(); });
    connect(cmdDelete, &QAction::triggered, this, [this] { cmdDelete_Click(); });
    connect(cmdBackup, &QAction::triggered, this, [this] { cmdBackup_Click(); });
    connect(cmdRestore, &QAction::triggered, this, [this] { cmdRestore_Click(); });
    connect(cmdSumvera, &QAction::triggered, this, [this] { cmdSumvera_Click(); });
    connect(cmdUsers, &QAction::triggered, this, [this] { cmdUsers_Click(); });
    connect(cmdRefresh, &QAction::triggered, this, [this] { us_refresh(); });
    connect(cmdExit, &QAction::triggered, this, &QWidget::close);
    connect(tvwDatabase, &QTreeWidget::currentItemChanged, this, [this] { updateCommands(); });
    // The command itself also works without a company; this test keeps a double-click on a server
    // row, which folds or unfolds it, from starting the program.
    connect(tvwDatabase, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!SelectedGroupID().isEmpty()) cmdSumvera_Click();
    });

    resize(820, 480);
    // Comes last because the refresh fills the tree and calls updateCommands, which needs the
    // actions to exist.
    us_refresh();
}

// Returns the top row with this key, or adds one, so companies of one place share a row. The
// caption counts only when the row is made: with servers "DB1" and then "db1", the caller's key is
// PGSQL|db1 both times and the row keeps the name DB1.
QTreeWidgetItem* frm_Mgr_Main::serverItem(const QString& key, const QString& caption) {
    for (int i = 0; i < tvwDatabase->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tvwDatabase->topLevelItem(i);
        if (item->data(0, kServerRole).toString() == key) return item;
    }
    auto* item = new QTreeWidgetItem(tvwDatabase, {caption});
    item->setData(0, kServerRole, key);
    // Spanning and expanding take effect only on an item already in a tree; the constructor above
    // has put it there.
    item->setFirstColumnSpanned(true);
    item->setExpanded(true);
    return item;
}

void frm_Mgr_Main::us_refresh(const QString& selectGroupId) {
    // Must be read before clear(), which removes the current item. An id passed in wins over the
    // selection, which is how a newly created company becomes the selected one.
    const QString keep = selectGroupId.isEmpty() ? SelectedGroupID() : selectGroupId;
    tvwDatabase->clear();
    for (const CompanyGroup& g : m_service.groups()) {
        DbEngine engine;
        QTreeWidgetItem* parent;
        // engine has a value to rely on only when parseDbtype succeeds. A group with an unknown
        // type goes under the "?" row, so it stays visible and can still be selected. PostgreSQL
        // groups get one row for each server name, and SQLite groups share a single one.
        if (!parseDbtype(g.dbType, engine))
            parent = serverItem(QStringLiteral("?"), QStringLiteral("DBTYPE ไม่ถูกต้อง"));
        else if (engine == DbEngine::PostgreSQL)
            parent = serverItem(QStringLiteral("PGSQL|") + g.serverName.toLower(),
                                QStringLiteral("PostgreSQL : ") + g.serverName);
        else
            parent = serverItem(QStringLiteral("SQLITE"),
                                QStringLiteral("SQLite : ") + QDir::toNativeSeparators(m_dataFolder));
        auto* item = new QTreeWidgetItem(parent, {g.groupId, g.company, g.dbName, g.dbVer, shownDate(g.created)});
        item->setData(0, kGroupRole, g.groupId);
        parent->setExpanded(true);
    }
    if (!keep.isEmpty()) selectGroup(keep);
    // Called outright because the current item need not change after the rebuild, for instance
    // when the kept group is gone and selectGroup finds nothing.
    updateCommands();
}

// A server row has no value under kGroupRole; its invalid QVariant turns into an empty string, the
// same answer as for no row.
QString frm_Mgr_Main::SelectedGroupID() const {
    const QTreeWidgetItem* item = tvwDatabase->currentItem();
    return item ? item->data(0, kGroupRole).toString() : QString();
}

// Compares ids without regard to case and makes the first match current, which in turn triggers
// updateCommands. groupId must not be empty, as a server row would match it; us_refresh tests this
// before the call.
bool frm_Mgr_Main::selectGroup(const QString& groupId) {
    for (QTreeWidgetItemIterator it(tvwDatabase); *it; ++it) {
        if ((*it)->data(0, kGroupRole).toString().compare(groupId, Qt::CaseInsensitive) == 0) {
            tvwDatabase->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

// cmdSumvera stays enabled, since the accounting program can also be started without a chosen
// company.
void frm_Mgr_Main::updateCommands() {
    const bool group = !SelectedGroupID().isEmpty();
    cmdDelete->setEnabled(group);
    cmdBackup->setEnabled(group);
    cmdRestore->setEnabled(group);
}

// An empty result means that the user has been told why, and the caller must stop. The shared
// paths and company record change only after the group has been found, so a failed lookup leaves
// them as they were. The id returned is the one in the record read, not the text of the tree.
QString frm_Mgr_Main::groupForTool(const QString& what) {
    const QString id = SelectedGroupID();
    if (id.isEmpty()) {
        MsgBox(QStringLiteral("โปรดเลือกข้อมูลบริษัทที่ต้องการ%1..").arg(what), MsgStyle::Exclamation);
        return QString();
    }
    CompanyGroup g;
    // The tree may be older than the data groups. A company that has vanished since is reported
    // and the tree is rebuilt.
    if (!m_service.group(id, g)) {
        MsgBox(QStringLiteral("ไม่พบข้อมูลบริษัท %1 โปรดตรวจสอบอีกครั้ง..").arg(id), MsgStyle::Exclamation);
        us_refresh();
        return QString();
    }
    // The shared backup and restore windows read the data groups and open connections
    // through the program-wide paths and company record.
    gs_apppath = m_dataFolder;
    gs_configpath = m_service.ConfigPath();
    gobjDatabase().setGroupDataID(g.groupId);
    gobjDatabase().setCompanyName(g.company);
    gobjDatabase().setDatapath(m_dataFolder);
    return g.groupId;
}

void frm_Mgr_Main::cmdCreate_Click() {
    frm_Mgr_CreateDB create(m_dataFolder, this);
    // GroupID() is read while the dialog still exists. A cancelled creation leaves the tree as it
    // is.
    if (execDialog(create) == QDialog::Accepted) us_refresh(create.GroupID());
}

void frm_Mgr_Main::cmdDelete_Click() {
    const QString id = SelectedGroupID();
    if (id.isEmpty()) {
        MsgBox(QStringLiteral("โปรดเลือกข้อมูลบริษัทที่ต้องการลบ.."), MsgStyle::Exclamation);
        return;
    }
    try {
        CompanyGroup g;
        // Read again so that the question names the company and database as they are recorded now.
        if (!m_service.group(id, g)) {
            MsgBox(QStringLiteral("ไม่พบข้อมูลบริษัท %1 โปรดตรวจสอบอีกครั้ง..").arg(id), MsgStyle::Exclamation);
            us_refresh();
            return;
        }
        // DefaultButton2 preselects No, so pressing Enter by habit deletes nothing; an answer
        // other than Yes ends the command before anything is touched.
        if (MsgBox(QStringLiteral("ต้องการลบข้อมูลบริษัท %1 : %2 ใช่หรือไม่?").arg(g.groupId, g.company) + QLatin1Char('\n') +
                       QStringLiteral("ฐานข้อมูล %1 จะถูกลบทิ้งทั้งหมด และนำกลับไม่ได้..").arg(g.dbName),
                   MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2) != MsgAnswer::Yes)
            return;
        // A backup or restore may have left the shared connection on this database.
        gobjDatabase().DisConnectDb();
        // The order matters: PostgreSQL refuses to drop a database while another session is
        // connected to it.
        m_service.deleteCompany(g.groupId);
        us_refresh();
        // g was filled before the deletion, so the company can still be named although its row is
        // gone.
        MsgBox(QStringLiteral("ลบข้อมูลบริษัท %1 : %2 เรียบร้อย..").arg(g.groupId, g.company), MsgStyle::Information);
    } catch (const std::exception& e) {
        reportFailure(QStringLiteral("frm_Mgr_Main.cmdDelete_Click"), e);
        // The deletion may have stopped part way, so the tree is read again to show what is
        // recorded now.
        us_refresh();
    }
}

void frm_Mgr_Main::cmdBackup_Click() {
    const QString id = groupForTool(QStringLiteral("สำรอง"));
    if (id.isEmpty()) return;
    // Built only after groupForTool has set the shared record. The group is handed over before the
    // window opens.
    frm_Sys_BackUp backup(this, BackupReach::AnyCompany);
    backup.setGroupID(id);
    execDialog(backup);
}

// Keeps the order of cmdBackup_Click: shared record first, then the window, its group and the
// modal run.
void frm_Mgr_Main::cmdRestore_Click() {
    const QString id = groupForTool(QStringLiteral("นำข้อมูลสำรองกลับ"));
    if (id.isEmpty()) return;
    frm_Sys_Restore restore(this, BackupReach::AnyCompany);
    restore.setGroupID(id);
    execDialog(restore);
}

void frm_Mgr_Main::cmdSumvera_Click() {
    const QString folder = programFolder();
    const QString program = QDir(folder).filePath(QStringLiteral("sumvera"));
    const QFileInfo info(program);
    // Tested beforehand so that a missing program gets its own message with the full path, apart
    // from a start that fails below.
    if (!info.isFile() || !info.isExecutable()) {
        MsgBox(QStringLiteral("ไม่พบโปรแกรมบัญชี %1").arg(QDir::toNativeSeparators(program)) + QLatin1Char('\n') +
                   QStringLiteral("โปรดตรวจสอบอีกครั้ง.."),
               MsgStyle::Exclamation);
        return;
    }
    // The chosen company stands chosen in the program's log-in window.
    const QString group = SelectedGroupID();
    // A selected group "G1" gives the two arguments --group and G1. As separate list entries they
    // need no quoting, even with blanks in the id.
    const QStringList args = group.isEmpty() ? QStringList() : QStringList{QStringLiteral("--group"), group};
    // The program runs detached, with its own folder as working directory, and goes on when this
    // window closes. False means that it could not be started.
    if (!QProcess::startDetached(program, args, folder))
        MsgBox(QStringLiteral("เริ่มโปรแกรมบัญชี %1 ไม่ได้..").arg(QDir::toNativeSeparators(program)), MsgStyle::Exclamation);
}

void frm_Mgr_Main::cmdUsers_Click() {
    frm_Mgr_Users users(m_dataFolder, this);
    execDialog(users);
}
