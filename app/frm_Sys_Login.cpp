#include "frm_Sys_Login.h"

#include "Connection.h"
#include "Maincode.h"
#include "MsgBox.h"
#include "clsDatabase.h"
#include "clsIniFiles.h"
#include "mForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frm_Sys_Login::frm_Sys_Login(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("เข้าสู่ระบบ"));
    cboDataGroup = new QComboBox(this);
    cboDataGroup->setObjectName(QStringLiteral("cboDataGroup"));
    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblStatus = new QLabel(this);
    cmdOK = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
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

    clsIniFiles ini;
    ini.setIniFile(gs_configpath);
    for (const QString& id : ini.ReadSectionNames()) {
        m_groups << id;
        cboDataGroup->addItem(id + QStringLiteral(" : ") +
                              ini.ReadString(id, QStringLiteral("COMPANY"), QString()));
    }
    cboDataGroup->setCurrentIndex(-1);
    connect(cboDataGroup, &QComboBox::activated, this, [this] { cboDataGroup_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [] { us_end_program(0); });
    us_center_form_screen(this);
}

void frm_Sys_Login::cboDataGroup_Click() {
    const int i = cboDataGroup->currentIndex();
    if (i < 0) return;
    m_connected = uf_open_connection(gobjConnection(), m_groups[i]);
    if (!m_connected) {
        lblStatus->setText(QString());
        MsgBox(QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล ") + m_groups[i] + QStringLiteral(" ได้\n") +
                   gobjConnection().lastError(),
               vbExclamation);
        return;
    }
    lblStatus->setText(QStringLiteral("โครงสร้างฐานข้อมูล: ") + uf_get_dbversion());
}

void frm_Sys_Login::cmdOK_Click() {
    if (!m_connected) {
        MsgBox(QStringLiteral("โปรดเลือกข้อมูลบริษัท.."), vbExclamation);
        return;
    }
    if (uf_get_dbversion() != QLatin1String("4.0")) {
        MsgBox(QStringLiteral("โครงสร้างฐานข้อมูลไม่ใช่รุ่น 4.0\nโปรดสร้างฐานข้อมูลบริษัทด้วยโปรแกรมจัดการฐานข้อมูล"),
               vbExclamation);
        return;
    }
    gobjDatabase().setGroupDataID(m_groups[cboDataGroup->currentIndex()]);
    accept();
}
