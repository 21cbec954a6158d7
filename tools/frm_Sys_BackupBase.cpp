#include "tools/frm_Sys_BackupBase.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/clsIniFiles.h"
#include "core/mForm.h"
#include "db/Connection.h"
#include "db/clsDatabase.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString loggedInOnlyText() {
    return QStringLiteral(
        "สำรองและเรียกคืนได้เฉพาะข้อมูลบริษัทที่เข้าระบบอยู่\n"
        "ข้อมูลบริษัทอื่นใช้โปรแกรมจัดการฐานข้อมูล (storvane)..");
}

}  // namespace

frm_Sys_BackupBase::frm_Sys_BackupBase(const QString& caption, const QString& fileCaption, BackupReach reach,
                                       QWidget* parent)
    : QDialog(parent), m_reach(reach) {
    setWindowTitle(caption);
    cboDataGroup = new QComboBox(this);
    cboDataGroup->setObjectName(QStringLiteral("cboDataGroup"));
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setMinimumWidth(360);
    cmdBrowse = new QPushButton(QStringLiteral("..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    prgProgress = new QProgressBar(this);
    prgProgress->setObjectName(QStringLiteral("prgProgress"));
    prgProgress->setRange(0, 100);
    prgProgress->setValue(0);
    cmdOK = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFile, 1);
    fileRow->addWidget(cmdBrowse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ข้อมูลบริษัท"), cboDataGroup);
    form->addRow(fileCaption, fileRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(lblInfo);
    box->addWidget(prgProgress);
    box->addLayout(buttons);

    clsIniFiles ini;
    ini.setIniFile(gs_configpath);
    const QString loggedIn = gobjConnection().IsOpen() ? gobjDatabase().GroupDataID() : QString();
    for (const QString& id : ini.ReadSectionNames()) {
        if (reach == BackupReach::LoggedInCompany && (loggedIn.isEmpty() || id != loggedIn)) continue;
        m_groups << id;
        cboDataGroup->addItem(id + QStringLiteral(" : ") + ini.ReadString(id, QStringLiteral("COMPANY"), QString()));
    }
    const int current = m_groups.indexOf(gobjDatabase().GroupDataID());
    cboDataGroup->setCurrentIndex(current >= 0 ? current : (m_groups.isEmpty() ? -1 : 0));

    connect(cboDataGroup, &QComboBox::currentIndexChanged, this, [this] { cboDataGroup_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    us_center_form_screen(this);
}

QString frm_Sys_BackupBase::groupId() const {
    const int i = cboDataGroup->currentIndex();
    return i >= 0 && i < m_groups.size() ? m_groups[i] : QString();
}

bool frm_Sys_BackupBase::setGroupID(const QString& groupId) {
    const int i = m_groups.indexOf(groupId);
    if (i < 0) return false;
    cboDataGroup->setCurrentIndex(i);
    return true;
}

bool frm_Sys_BackupBase::isLoggedInGroup() const {
    const QString g = groupId();
    return !g.isEmpty() && g == gobjDatabase().GroupDataID() && gobjConnection().IsOpen();
}

Connection* frm_Sys_BackupBase::openConnection(std::unique_ptr<Connection>& own) {
    if (isLoggedInGroup()) return &gobjConnection();
    if (m_reach == BackupReach::LoggedInCompany) {
        MsgBox(loggedInOnlyText(), MsgStyle::Exclamation);
        return nullptr;
    }
    own = std::make_unique<Connection>();
    if (!uf_open_connection(*own, groupId())) {
        MsgBox(QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล ") + groupId() + QStringLiteral(" ได้\n") + own->lastError(),
               MsgStyle::Exclamation);
        own.reset();
        return nullptr;
    }
    return own.get();
}

void frm_Sys_BackupBase::setBusy(bool busy) {
    m_busy = busy;
    cboDataGroup->setEnabled(!busy);
    txtFile->setEnabled(!busy);
    cmdBrowse->setEnabled(!busy);
    cmdOK->setEnabled(!busy);
    cmdClose->setEnabled(!busy);
    if (busy) prgProgress->setValue(0);
}

void frm_Sys_BackupBase::showProgress(int percent) {
    prgProgress->setValue(percent);
    // The run is on this thread: let the window repaint, but take no clicks meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frm_Sys_BackupBase::reject() {
    if (!m_busy) QDialog::reject();
}

void frm_Sys_BackupBase::closeEvent(QCloseEvent* e) {
    if (m_busy)
        e->ignore();
    else
        QDialog::closeEvent(e);
}
