/*
 * Serves three jobs chosen by Mode: entering the first manager, adding another and changing a
 * password. The mode shapes the form in the constructor and picks the m_users call in cmdOK_Click,
 * while the checks before that call are shared. Success keeps the id, empties both password fields
 * and accepts; an exception is reported and leaves the dialog open with its entries.
 */
#include "storvane/frm_Mgr_UserEdit.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "storvane/mManager.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frm_Mgr_UserEdit::frm_Mgr_UserEdit(const QString& dataFolder, Mode mode, const QString& userId, QWidget* parent)
    : QDialog(parent), m_users(dataFolder), m_mode(mode) {
    switch (mode) {
        case FirstUser:
            setWindowTitle(QStringLiteral("กำหนดผู้ดูแลฐานข้อมูลคนแรก"));
            break;
        case NewUser:
            setWindowTitle(QStringLiteral("เพิ่มผู้ดูแลฐานข้อมูล"));
            break;
        case ChangePassword:
            setWindowTitle(QStringLiteral("เปลี่ยนรหัสผ่าน"));
            break;
    }
    lblNote = new QLabel(this);
    lblNote->setWordWrap(true);
    if (mode == FirstUser) lblNote->setText(QStringLiteral("ยังไม่มีผู้ดูแลฐานข้อมูล โปรดกำหนดรหัสผู้ใช้และรหัสผ่านของผู้ดูแลคนแรก"));
    // Hidden in the other two modes, so the empty label takes up no room in the layout.
    lblNote->setVisible(mode == FirstUser);
    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtUserID->setMaxLength(cManagerUsers::kUserIdLength);
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtUserName->setMaxLength(cManagerUsers::kUserNameLength);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtConfirm = new QLineEdit(this);
    txtConfirm->setObjectName(QStringLiteral("txtConfirm"));
    txtConfirm->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    if (mode == ChangePassword) {
        // userId counts in this mode only; in the others the field starts empty whatever was
        // passed. It is read-only because cmdOK_Click takes the id from this field, and an edited
        // id would change another user's password.
        txtUserID->setText(userId);
        txtUserID->setReadOnly(true);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("รหัสผู้ใช้"), txtUserID);
    // The name field exists in each mode with the dialog as its parent. Left out of the form but
    // not hidden, it would appear in the window's top left corner.
    if (mode != ChangePassword)
        form->addRow(QStringLiteral("ชื่อผู้ใช้"), txtUserName);
    else
        txtUserName->hide();
    form->addRow(QStringLiteral("รหัสผ่าน"), txtPassword);
    form->addRow(QStringLiteral("ยืนยันรหัสผ่าน"), txtConfirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* box = new QVBoxLayout(this);
    box->addWidget(lblNote);
    box->addLayout(form);
    box->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    us_center_form_screen(this);
}

void frm_Mgr_UserEdit::cmdOK_Click() {
    // These checks hold for all three modes. The user name is not among them, so it may reach
    // m_users empty. The passwords must agree exactly, letter case and blanks included.
    if (!checkRules({
            {txtUserID->text().trimmed().isEmpty(), QStringLiteral("โปรดระบุรหัสผู้ใช้.."), txtUserID},
            {txtPassword->text().isEmpty(), QStringLiteral("โปรดระบุรหัสผ่าน.."), txtPassword},
            {txtConfirm->text() != txtPassword->text(), QStringLiteral("รหัสผ่านทั้งสองช่องไม่ตรงกัน โปรดระบุอีกครั้ง.."),
             txtConfirm},
        }))
        return;
    try {
        // Trimmed once here, so the id given to m_users and the one kept in m_userId are the same:
        // " ANN " becomes "ANN" in both.
        const QString id = txtUserID->text().trimmed();
        switch (m_mode) {
            case FirstUser:
                m_users.createFirstUser(id, txtUserName->text(), txtPassword->text());
                break;
            case NewUser:
                m_users.addUser(id, txtUserName->text(), txtPassword->text());
                break;
            // Passes no name, as the name field is hidden in this mode.
            case ChangePassword:
                m_users.changePassword(id, txtPassword->text());
                break;
        }
        // Reached only when the call above did not throw, so UserID() never names a user whose
        // entry failed.
        m_userId = id;
        txtPassword->clear();
        txtConfirm->clear();
        accept();
    } catch (const std::exception& e) {
        // Neither accept() nor the clearing has run at this point, so the user can correct the
        // entries and press the button again.
        reportFailure(QStringLiteral("frm_Mgr_UserEdit.cmdOK_Click"), e);
    }
}
