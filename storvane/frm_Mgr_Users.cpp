/*
 * Shows the manager users in a two-column list and lets the operator add one, change a password or
 * delete one. The rows are a copy of the last read, so the handlers take the user id from the
 * selected row and us_refresh() rebuilds the list when the set of users may have changed. Adding
 * and password changes are handed to frm_Mgr_UserEdit through execDialog, while a deletion goes
 * through this window's own m_users.
 */
#include "storvane/frm_Mgr_Users.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "storvane/frm_Mgr_UserEdit.h"
#include "storvane/mManager.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frm_Mgr_Users::frm_Mgr_Users(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), m_dataFolder(dataFolder), m_users(dataFolder) {
    setWindowTitle(QStringLiteral("ผู้ดูแลฐานข้อมูล"));
    lvwUsers = new QTreeWidget(this);
    lvwUsers->setObjectName(QStringLiteral("lvwUsers"));
    lvwUsers->setRootIsDecorated(false);
    lvwUsers->setHeaderLabels({QStringLiteral("รหัสผู้ใช้"), QStringLiteral("ชื่อผู้ใช้")});
    lvwUsers->header()->setStretchLastSection(true);
    cmdAdd = new QPushButton(QStringLiteral("เพิ่ม"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdPassword = new QPushButton(QStringLiteral("เปลี่ยนรหัสผ่าน"), this);
    cmdPassword->setObjectName(QStringLiteral("cmdPassword"));
    cmdDelete = new QPushButton(QStringLiteral("ลบ"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdPassword);
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* box = new QHBoxLayout(this);
    box->addWidget(lvwUsers, 1);
    box->addLayout(buttons);
    resize(480, 300);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdPassword, &QPushButton::clicked, this, [this] { cmdPassword_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    // Comes after the widgets are made because it fills lvwUsers; when the read fails the window
    // still opens, with an empty list.
    us_refresh();
    us_center_form_screen(this);
}

bool frm_Mgr_Users::us_refresh() {
    // Clearing before the read means a failure leaves no rows at all rather than outdated ones.
    lvwUsers->clear();
    try {
        // The list given as parent owns each item, and clear() deletes them.
        for (const ManagerUser& u : m_users.users()) new QTreeWidgetItem(lvwUsers, {u.userId, u.userName});
        if (lvwUsers->topLevelItemCount() > 0) lvwUsers->setCurrentItem(lvwUsers->topLevelItem(0));
        return true;
    } catch (const std::exception& e) {
        reportFailure(QStringLiteral("frm_Mgr_Users.us_refresh"), e);
    }
    return false;
}

QString frm_Mgr_Users::SelectedUserID() const {
    const QTreeWidgetItem* item = lvwUsers->currentItem();
    // Column 0 is the user id, as us_refresh() fills it. An empty list has no current item, so the
    // handlers get an empty string and ask for a selection.
    return item ? item->text(0) : QString();
}

void frm_Mgr_Users::cmdAdd_Click() {
    frm_Mgr_UserEdit edit(m_dataFolder, frm_Mgr_UserEdit::NewUser, QString(), this);
    // A cancelled window leaves the rows and the selection as they were.
    if (execDialog(edit) == QDialog::Accepted) us_refresh();
}

void frm_Mgr_Users::cmdPassword_Click() {
    const QString id = SelectedUserID();
    if (id.isEmpty()) {
        MsgBox(QStringLiteral("โปรดเลือกผู้ใช้.."), MsgStyle::Exclamation);
        return;
    }
    frm_Mgr_UserEdit edit(m_dataFolder, frm_Mgr_UserEdit::ChangePassword, id, this);
    // No refresh is needed here, since the list shows no password.
    if (execDialog(edit) == QDialog::Accepted)
        MsgBox(QStringLiteral("เปลี่ยนรหัสผ่านของ %1 เรียบร้อย..").arg(id), MsgStyle::Information);
}

void frm_Mgr_Users::cmdDelete_Click() {
    const QString id = SelectedUserID();
    if (id.isEmpty()) {
        MsgBox(QStringLiteral("โปรดเลือกผู้ใช้.."), MsgStyle::Exclamation);
        return;
    }
    // Counts the rows on screen: with one row the deletion stops before the question, with two it
    // goes on.
    if (lvwUsers->topLevelItemCount() <= 1) {
        MsgBox(QStringLiteral("ลบผู้ใช้คนสุดท้ายไม่ได้ ต้องมีผู้ใช้อย่างน้อยหนึ่งคน.."), MsgStyle::Exclamation);
        return;
    }
    // The second button, No, is the default, so pressing Enter by habit does not delete.
    if (MsgBox(QStringLiteral("ต้องการลบผู้ใช้ %1 ใช่หรือไม่?").arg(id),
               MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2) != MsgAnswer::Yes)
        return;
    try {
        m_users.deleteUser(id);
    } catch (const std::exception& e) {
        reportFailure(QStringLiteral("frm_Mgr_Users.cmdDelete_Click"), e);
    }
    // Runs after a failed deletion too, so the rows show what is stored either way.
    us_refresh();
}
