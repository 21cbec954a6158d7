/*
 * Collects a new company's details, checks them and hands them to m_service.createCompany, showing
 * its progress while the click handler waits for it. The two radio buttons decide which storage
 * fields can be edited, which are checked and which name goes into the request. m_busy spans the
 * creation: it blocks a second start and the closing of the window, since the progress callback
 * lets events through. On success the group id is kept for the caller and the dialog accepts;
 * after an exception it stays open with the entries as typed, ready for another try.
 */
#include "storvane/frm_Mgr_CreateDB.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "storvane/mManager.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The object name lets findChild() reach the field, and secret hides what is typed. The parent
// owns the field and deletes it.
QLineEdit* lineEdit(QWidget* parent, const char* name, bool secret = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (secret) e->setEchoMode(QLineEdit::Password);
    return e;
}
}  // namespace

frm_Mgr_CreateDB::frm_Mgr_CreateDB(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), m_service(dataFolder) {
    setWindowTitle(QStringLiteral("สร้างฐานข้อมูลบริษัท"));
    txtCompany = lineEdit(this, "txtCompany");
    txtCompany->setMaxLength(cCompanyDatabase::kCompanyLength);
    optSQLite = new QRadioButton(QStringLiteral("แฟ้มในโฟลเดอร์ข้อมูล (SQLite)"), this);
    optSQLite->setObjectName(QStringLiteral("optSQLite"));
    optPgSQL = new QRadioButton(QStringLiteral("เครื่องแม่ข่าย PostgreSQL"), this);
    optPgSQL->setObjectName(QStringLiteral("optPgSQL"));
    optSQLite->setChecked(true);
    txtFile = lineEdit(this, "txtFile");
    txtFile->setMaxLength(cCompanyDatabase::kKeyLength);
    // Proposes a file named after the next group id: were that id "G1", the field would show
    // data/G1.db. The user may overwrite it; cmdOK_Click reads whatever stands there.
    txtFile->setText(QStringLiteral("data/") + m_service.nextGroupid() + QStringLiteral(".db"));
    txtServer = lineEdit(this, "txtServer");
    txtServer->setText(QStringLiteral("localhost:5432"));
    txtDBName = lineEdit(this, "txtDBName");
    txtDBName->setMaxLength(cCompanyDatabase::kKeyLength);
    txtDBUser = lineEdit(this, "txtDBUser");
    txtDBPassword = lineEdit(this, "txtDBPassword", true);
    txtAdminID = lineEdit(this, "txtAdminID");
    txtAdminID->setMaxLength(cCompanyDatabase::kAdminIdLength);
    txtAdminID->setText(QStringLiteral("ADMIN"));
    txtAdminPassword = lineEdit(this, "txtAdminPassword", true);
    txtAdminConfirm = lineEdit(this, "txtAdminConfirm", true);
    prgCreate = new QProgressBar(this);
    prgCreate->setObjectName(QStringLiteral("prgCreate"));
    prgCreate->setRange(0, 100);
    prgCreate->setValue(0);
    lblStep = new QLabel(this);
    cmdOK = new QPushButton(QStringLiteral("สร้าง"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* company = new QFormLayout;
    company->addRow(QStringLiteral("ชื่อบริษัท"), txtCompany);

    auto* where = new QGroupBox(QStringLiteral("ที่เก็บฐานข้อมูล"), this);
    auto* whereForm = new QFormLayout(where);
    whereForm->addRow(optSQLite);
    whereForm->addRow(QStringLiteral("แฟ้มฐานข้อมูล"), txtFile);
    whereForm->addRow(optPgSQL);
    whereForm->addRow(QStringLiteral("เครื่องแม่ข่าย (host:port)"), txtServer);
    whereForm->addRow(QStringLiteral("ชื่อฐานข้อมูล"), txtDBName);
    whereForm->addRow(QStringLiteral("ผู้ใช้ของเครื่องแม่ข่าย"), txtDBUser);
    whereForm->addRow(QStringLiteral("รหัสผ่านของเครื่องแม่ข่าย"), txtDBPassword);

    auto* admin = new QGroupBox(QStringLiteral("ผู้ดูแลระบบของโปรแกรมบัญชี"), this);
    auto* adminForm = new QFormLayout(admin);
    adminForm->addRow(QStringLiteral("รหัสผู้ใช้"), txtAdminID);
    adminForm->addRow(QStringLiteral("รหัสผ่าน"), txtAdminPassword);
    adminForm->addRow(QStringLiteral("ยืนยันรหัสผ่าน"), txtAdminConfirm);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(company);
    box->addWidget(where);
    box->addWidget(admin);
    box->addWidget(prgCreate);
    box->addWidget(lblStep);
    box->addLayout(buttons);

    // One signal is enough: the buttons exclude each other, so optSQLite toggles at each change of
    // engine, and Qt has already updated optPgSQL when the slot reads it.
    connect(optSQLite, &QRadioButton::toggled, this, [this] { optEngine_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frm_Mgr_CreateDB::reject);
    // optSQLite was checked before its signal was connected, so the first enabled state has to be
    // set by hand.
    optEngine_Click();
    us_center_form_screen(this);
}

// Escape, the window's close button and cmdCancel all end up here, so this one test holds the
// window open while m_service is still calling back into it.
void frm_Mgr_CreateDB::reject() {
    if (!m_busy) QDialog::reject();
}

// Disabled fields keep their text, so switching the engine back and forth loses nothing.
void frm_Mgr_CreateDB::optEngine_Click() {
    const bool pg = optPgSQL->isChecked();
    txtFile->setEnabled(!pg);
    for (QLineEdit* e : {txtServer, txtDBName, txtDBUser, txtDBPassword}) e->setEnabled(pg);
}

void frm_Mgr_CreateDB::setBusy(bool busy) {
    m_busy = busy;
    // findChildren() also reaches the fields inside the group boxes, so the boxes need no
    // switching of their own. The progress bar and step label stay enabled because they show the
    // running work.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != prgCreate && w != lblStep && !qobject_cast<QGroupBox*>(w)) w->setEnabled(!busy);
    // The loop has just enabled the fields of both engines; the choice of the radio buttons must
    // be applied again.
    if (!busy) optEngine_Click();
}

void frm_Mgr_CreateDB::cmdOK_Click() {
    if (m_busy) return;
    const bool pg = optPgSQL->isChecked();
    // A true condition means a refused entry. The pg flag leads the storage rows, so an empty
    // server name is no error with SQLite and an empty file is none with PostgreSQL. Passwords are
    // tested and compared as typed, blanks included.
    if (!checkRules({
            {txtCompany->text().trimmed().isEmpty(), QStringLiteral("โปรดระบุชื่อบริษัท.."), txtCompany},
            {!pg && txtFile->text().trimmed().isEmpty(), QStringLiteral("โปรดระบุแฟ้มฐานข้อมูล.."), txtFile},
            {pg && txtServer->text().trimmed().isEmpty(), QStringLiteral("โปรดระบุเครื่องแม่ข่าย.."), txtServer},
            {pg && txtDBName->text().trimmed().isEmpty(), QStringLiteral("โปรดระบุชื่อฐานข้อมูล.."), txtDBName},
            {pg && txtDBUser->text().trimmed().isEmpty(), QStringLiteral("โปรดระบุผู้ใช้ของเครื่องแม่ข่าย.."), txtDBUser},
            {txtAdminID->text().trimmed().isEmpty(), QStringLiteral("โปรดระบุรหัสผู้ดูแลระบบ.."), txtAdminID},
            {txtAdminPassword->text().isEmpty(), QStringLiteral("โปรดระบุรหัสผ่านของผู้ดูแลระบบ.."), txtAdminPassword},
            {txtAdminConfirm->text() != txtAdminPassword->text(),
             QStringLiteral("รหัสผ่านทั้งสองช่องไม่ตรงกัน โปรดระบุอีกครั้ง.."), txtAdminConfirm},
        }))
        return;

    NewCompany req;
    req.company = txtCompany->text();
    req.engine = pg ? DbEngine::PostgreSQL : DbEngine::SQLite;
    // dbName holds a database name or a file path, depending on the engine. The server fields are
    // copied either way, so with SQLite serverName still carries the text of its disabled field,
    // localhost:5432 unless it was changed.
    req.dbName = pg ? txtDBName->text() : txtFile->text();
    req.serverName = txtServer->text();
    req.userId = txtDBUser->text();
    req.password = txtDBPassword->text();
    req.adminUserId = txtAdminID->text();
    req.adminPassword = txtAdminPassword->text();

    setBusy(true);
    try {
        m_groupId = m_service.createCompany(req, [this](int percent, const QString& step) {
            prgCreate->setValue(percent);
            lblStep->setText(step);
            // The creation runs inside this click, so the window repaints only when events are
            // processed here. User input is held back, which keeps clicks and keys from acting on
            // the form in the middle of the work.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception& e) {
        // m_busy has to fall on this path too; otherwise reject() would go on refusing and the
        // window could not be closed.
        setBusy(false);
        prgCreate->setValue(0);
        lblStep->clear();
        reportFailure(QStringLiteral("frm_Mgr_CreateDB.cmdOK_Click"), e);
        return;
    }
    setBusy(false);
    txtAdminPassword->clear();
    txtAdminConfirm->clear();
    txtDBPassword->clear();
    // Both values go in with one arg() call, so a percent sign in either text is not taken for a
    // place marker.
    QString done = QStringLiteral("สร้างข้อมูลบริษัท %1 : %2 เรียบร้อย..").arg(m_groupId, req.company.trimmed());
    for (const QString& note : m_service.notes()) done += QStringLiteral("\n\n") + note;
    MsgBox(done, MsgStyle::Information);
    accept();
}
