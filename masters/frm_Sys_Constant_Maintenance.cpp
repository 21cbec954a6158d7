// The hidden maintenance panel of the company settings window.
#include "core/MsgBox.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "forms/Shell.h"
#include "masters/frm_Sys_Constant.h"
#include "masters/mMaintenance.h"
#include "session/MenuRegistry.h"
#include "session/cUser.h"
#include "upgrade/mDbUpkeep.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kRefused = QStringLiteral("คุณไม่สิทธ์ในการใช้งานส่วนนี้ !!!");

QString askPassword(QWidget* parent, const frm_Sys_Constant::PasswordAsk& ask) {
    const QString prompt = QStringLiteral("กรุณาใส่รหัสผ่านการใช้งาน");
    const QString title = QStringLiteral("PASSWORD..");
    if (ask) return ask(prompt, title);
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, title, prompt, QLineEdit::Password, QString(), &ok);
    return ok ? typed : QString();
}

// Rights first, then the password; either refusal shows the same message.
bool mayRun(QWidget* parent, const frm_Sys_Constant::PasswordAsk& ask, const MaintenanceItem& item) {
    if (!maintenanceAllowed(item, gobjUser.get(), gobjConnection()) ||
        !checkMaintenancePassword(askPassword(parent, ask))) {
        MsgBox(kRefused, MsgStyle::Exclamation, kProgramTitle);
        return false;
    }
    return true;
}

}  // namespace

void frm_Sys_Constant::us_fill_itemlist() {
    cboItem->clear();
    for (const MaintenanceItem& item : maintenanceItems()) cboItem->addItem(item.caption);
    cboItem->setCurrentIndex(0);
}

void frm_Sys_Constant::Image2_Click() {
    cboItem->setVisible(true);
    cmdRun->setVisible(true);
    cmdVerifyData->setVisible(true);
    cmdChangeProductID->setVisible(true);
    MsgBox(QStringLiteral("CONGRATULATION.."), MsgStyle::Information, kAppTitle);
}

void frm_Sys_Constant::cmdRun_Click() {
    const int index = cboItem->currentIndex();
    const auto& items = maintenanceItems();
    if (index < 0 || index >= items.size()) return;
    const MaintenanceItem& item = items[index];
    if (!mayRun(this, m_passwordAsk, item)) return;
    if (item.window.isEmpty())
        repairAddress();
    else
        showToolWindow(item.window, true);
}

void frm_Sys_Constant::cmdVerifyData_Click() {
    const MaintenanceItem& item = verifyDataItem();
    if (!mayRun(this, m_passwordAsk, item)) return;
    showToolWindow(item.window, true);
}

// Product codes move in every table that holds one: the rights and the password guard it
// as they guard the other maintenance commands. The window opens beside this one.
void frm_Sys_Constant::cmdChangeProductID_Click() {
    const MaintenanceItem& item = changeProductIdItem();
    if (!mayRun(this, m_passwordAsk, item)) return;
    showToolWindow(item.window, false);
}

void frm_Sys_Constant::repairAddress() {
    try {
        rebuildAddressViews(gobjConnection());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("repairAddress"), e);
        return;
    }
    MsgBox(QStringLiteral("สิ้นสุดการปรับปรุง.."), MsgStyle::Information, kAppTitle);
}

void frm_Sys_Constant::showToolWindow(const QString& name, bool modal) {
    try {
        Shell* main = shell();
        if (!modal && main) {
            // Through the menu's item, so that an open window comes to the front.
            for (const MenuItem& item : allMenuItems()) {
                if (item.window.compare(name, Qt::CaseInsensitive) == 0 && item.how == MenuHow::Child) {
                    main->openWindow(item);
                    return;
                }
            }
        }
        const WindowFactory factory = windowFactory(name);
        QWidget* w = factory ? factory() : nullptr;
        if (factory && !w) return;  // refused, and said why
        if (!w) {
            MsgBox(QStringLiteral("หน้าต่าง %1 %2..").arg(name, kNotAvailableText), MsgStyle::Information, kAppTitle);
            return;
        }
        if (!modal) {
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            w->raise();
            w->activateWindow();
            return;
        }
        if (main) {
            main->showModal(w);
            return;
        }
        runModal(w, this, m_modalRunner);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdRun_Click"), e);
    }
}
