#include "sumvera/frm_Sys_Login.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SharedFiles.h"
#include "core/clsIniFiles.h"
#include "core/mForm.h"
#include "db/CompanyList.h"
#include "db/Connection.h"
#include "db/clsDatabase.h"
#include "schema/SchemaRegistry.h"
#include "session/cUser.h"
#include "session/mLogin.h"
#include "sumvera/mdiMain.h"
#include "upgrade/mDbUpkeep.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

frm_Sys_Login::frm_Sys_Login(QWidget* parent, const QString& startGroup) : QDialog(parent) {
    setWindowTitle(QStringLiteral("เข้าสู่ระบบ"));
    cboDataGroup = new QComboBox(this);
    cboDataGroup->setObjectName(QStringLiteral("cboDataGroup"));
    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtUserID->setMaxLength(10);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblStatus = new QLabel(this);
    cmdOK = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ข้อมูลบริษัท"), cboDataGroup);
    form->addRow(QStringLiteral("รหัสผู้ใช้"), txtUserID);
    form->addRow(QStringLiteral("รหัสผ่าน"), txtPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(lblStatus);
    box->addLayout(buttons);

    // A company list this account may not read, or a link or other thing another account of
    // the group put in its place, lists no company: told why once the window shows.
    // The account's own list an earlier release kept from the group is given back to it first.
    m_listGiven = keepCompanyListShared(gs_configpath);
    m_listRefusal = companyListRefusal(gs_configpath);
    if (m_listRefusal.isEmpty()) {
        const QFileInfo list(gs_configpath);
        const SharedFolder folder(list.absolutePath());
        const SharedFile file = folder.open(list.fileName(), QIODevice::ReadOnly);
        const auto planted = [](SharedFault f) { return f == SharedFault::Link || f == SharedFault::NotAFile; };
        if (!folder.isOpen() && planted(folder.fault()))
            m_listRefusal = folder.faultText();
        else if (!file.isOpen() && planted(file.fault()))
            m_listRefusal = file.faultText();
    }
    clsIniFiles ini;
    ini.setIniFile(gs_configpath);
    for (const QString& id : m_listRefusal.isEmpty() ? ini.ReadSectionNames() : QStringList()) {
        m_groups << id;
        cboDataGroup->addItem(id + QStringLiteral(" : ") + ini.ReadString(id, QStringLiteral("COMPANY"), QString()));
    }
    // The group the program was started for, or the only one, stands chosen. It is opened
    // once the window is on screen, so that the window never waits for the database.
    int chosen = -1;
    for (int i = 0; i < m_groups.size() && !startGroup.isEmpty(); ++i)
        if (m_groups[i].compare(startGroup.trimmed(), Qt::CaseInsensitive) == 0) chosen = i;
    if (chosen < 0 && m_groups.size() == 1) chosen = 0;
    cboDataGroup->setCurrentIndex(chosen);
    m_pendingIndex = chosen;
    connect(cboDataGroup, &QComboBox::currentIndexChanged, this, [this] { cboDataGroup_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [] { endProgram(0); });
    us_center_form_screen(this);
}

void frm_Sys_Login::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_openPosted || (m_pendingIndex < 0 && m_listRefusal.isEmpty() && m_listGiven.isEmpty())) return;
    // After the first paint, so that the window is on screen before the database is reached.
    m_openPosted = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_listGiven.isEmpty()) MsgBox(std::exchange(m_listGiven, QString()), MsgStyle::Information);
        if (!m_listRefusal.isEmpty()) MsgBox(std::exchange(m_listRefusal, QString()), MsgStyle::Exclamation);
        const int index = m_pendingIndex;
        m_pendingIndex = -1;
        if (index >= 0 && cboDataGroup->currentIndex() == index && !m_connected) openGroup(index);
    });
}

bool frm_Sys_Login::openGroup(int index) {
    m_pendingIndex = -1;
    m_connected = false;
    m_connectedIndex = -1;
    lblStatus->clear();
    if (index < 0 || index >= m_groups.size()) return false;
    if (!uf_open_connection(gobjConnection(), m_groups[index])) {
        MsgBox(QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล ") + m_groups[index] + QStringLiteral(" ได้\n") +
                   gobjConnection().lastError(),
               MsgStyle::Exclamation);
        return false;
    }
    m_connected = true;
    m_connectedIndex = index;
    lblStatus->setText(QStringLiteral("โครงสร้างฐานข้อมูล: ") + uf_get_dbversion());
    return true;
}

void frm_Sys_Login::cboDataGroup_Click() {
    const int i = cboDataGroup->currentIndex();
    if (i < 0) return;
    openGroup(i);
}

namespace {

// A company whose structure a later release made is refused, told which version it needs.
bool refusedAsNewer() {
    const QString why = newerStructureRefusal(gobjConnection());
    if (why.isEmpty()) return false;
    MsgBox(why, MsgStyle::Exclamation);
    return true;
}

}  // namespace

bool frm_Sys_Login::acceptDbversion() {
    if (refusedAsNewer()) return false;
    bool current = false;
    try {
        current = structureIsCurrent(gobjConnection());
    } catch (const std::exception&) {
        // A structure that cannot be read is offered the upgrade, which reports what fails.
    }
    if (current) return true;
    // Another version, or this version without a later upgrade step.
    const QString what =
        uf_get_dbversion() == schema::kStructureVersion
            ? QStringLiteral("โครงสร้างฐานข้อมูลรุ่น ") + schema::kStructureVersion + QStringLiteral(" ยังปรับปรุงไม่ครบ")
            : QStringLiteral("โครงสร้างฐานข้อมูลไม่ใช่รุ่น ") + schema::kStructureVersion;
    const MsgAnswer answer = MsgBox(what + QStringLiteral(" ต้องปรับปรุงโครงสร้างฐานข้อมูลก่อนใช้งาน\n"
                                                          "โปรดสำรองข้อมูลก่อนทำการปรับปรุง\n\n"
                                                          "ต้องการปรับปรุงโครงสร้างฐานข้อมูลเดี๋ยวนี้หรือไม่?"),
                                    MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2);
    if (answer != MsgAnswer::Yes) return false;
    bool upgraded = false;
    {
        // The steps done are shown as they go, under the hourglass.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        upgraded = uf_verify_db_v4(gobjConnection(), schema::Registry::instance(), [this](int done, int steps) {
            lblStatus->setText(QStringLiteral("กำลังปรับปรุงโครงสร้างฐานข้อมูล %1/%2 ..").arg(done).arg(steps));
            lblStatus->repaint();
        });
        QApplication::restoreOverrideCursor();
    }
    lblStatus->setText(QStringLiteral("โครงสร้างฐานข้อมูล: ") + uf_get_dbversion());
    if (!upgraded) return false;
    MsgBox(QStringLiteral("ปรับปรุงโครงสร้างฐานข้อมูล เสร็จเรียบร้อย.."), MsgStyle::Information);
    return true;
}

void frm_Sys_Login::cmdOK_Click() {
    gobjUser.reset();
    const int index = cboDataGroup->currentIndex();
    if (index < 0) {
        MsgBox(QStringLiteral("โปรดเลือกข้อมูลบริษัท.."), MsgStyle::Exclamation);
        cboDataGroup->setFocus();
        return;
    }
    if ((!m_connected || m_connectedIndex != index) && !openGroup(index)) return;
    if (txtUserID->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุรหัสผู้ใช้.."), MsgStyle::Exclamation);
        txtUserID->setFocus();
        return;
    }

    std::unique_ptr<cUser> user;
    switch (checkLogin(gobjConnection(), txtUserID->text(), txtPassword->text(), user)) {
        case LoginResult::Accepted:
            break;
        case LoginResult::Refused:
            MsgBox(QStringLiteral("รหัสผู้ใช้ หรือ รหัสผ่าน ไม่ถูกต้อง..\nโปรดตรวจสอบอีกครั้ง.."), MsgStyle::Exclamation);
            txtPassword->clear();
            txtPassword->setFocus();
            return;
        case LoginResult::Failed:
            return;
    }
    // Only an accepted user may change the structure of the database.
    if (!acceptDbversion()) return;
    if (!markCompanyInUse(gobjConnection(), user->UserID())) return;

    gobjUser = std::move(user);
    const QString group = m_groups[index];
    gobjDatabase().setGroupDataID(group);
    us_setinitial_value(group);
    txtPassword->clear();
    accept();
    mdiMain& main = gfrmMain();
    main.refreshStatus();
    main.showMaximized();
}
