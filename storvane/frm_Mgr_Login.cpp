/*
 * Asks for a manager's id and password and accepts only when m_users.uf_verify confirms the pair.
 * A refusal or an exception leaves the dialog open for another try, so UserID() is filled by a
 * successful log-in alone.
 */
#include "storvane/frm_Mgr_Login.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "storvane/mManager.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frm_Mgr_Login::frm_Mgr_Login(const QString& dataFolder, QWidget* parent) : QDialog(parent), m_users(dataFolder) {
    setWindowTitle(QStringLiteral("เข้าสู่ระบบจัดการฐานข้อมูล"));
    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtUserID->setMaxLength(cManagerUsers::kUserIdLength);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("รหัสผู้ใช้"), txtUserID);
    form->addRow(QStringLiteral("รหัสผ่าน"), txtPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    us_center_form_screen(this);
}

void frm_Mgr_Login::cmdOK_Click() {
    // The id is trimmed for the emptiness test, the password is not: blanks count as part of it.
    if (!checkRules({
            {txtUserID->text().trimmed().isEmpty(), QStringLiteral("โปรดระบุรหัสผู้ใช้.."), txtUserID},
            {txtPassword->text().isEmpty(), QStringLiteral("โปรดระบุรหัสผ่าน.."), txtPassword},
        }))
        return;
    try {
        if (!m_users.uf_verify(txtUserID->text(), txtPassword->text())) {
            MsgBox(QStringLiteral("รหัสผู้ใช้หรือรหัสผ่านไม่ถูกต้อง.."), MsgStyle::Exclamation);
            // The message is the same for an unknown id and a wrong password, so it does not tell
            // which was wrong. The id stays for correction; only the password has to be typed
            // again.
            txtPassword->clear();
            txtPassword->setFocus();
            return;
        }
        m_userId = txtUserID->text().trimmed();
        txtPassword->clear();
        accept();
    } catch (const std::exception& e) {
        // An exception means that the check itself could not be done. It is reported apart from a
        // wrong password, and both fields keep their text.
        reportFailure(QStringLiteral("frm_Mgr_Login.cmdOK_Click"), e);
    }
}
