/*
 * Lets the user tick database patches and runs them one after another on the shared connection.
 * patches() is the single source: the constructor makes one list row from each entry, and
 * cmdOK_Click() uses the row number as the index back into it. A patch answers true or false, and
 * the first false ends the run. A patch may also open a tool window, through the main window if
 * there is one, else through the runner or the dialog's own loop.
 */
#include "masters/frm_sys_updateprogram.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "db/Connection.h"
#include "forms/Shell.h"
#include "session/MenuRegistry.h"
#include "upgrade/mDbUpkeep.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A tool window of a module, shown modally; the patch goes on when it is closed.
void showModalByName(const QString& name, const ModalRunner& runner) {
    const WindowFactory factory = windowFactory(name);
    QWidget* w = factory ? factory() : nullptr;
    // An unknown name and a factory that gives no window end alike, in a message; the caller is
    // not told.
    if (!w) {
        MsgBox(QStringLiteral("หน้าต่าง %1 %2..").arg(name, kNotAvailableText), MsgStyle::Information, kAppTitle);
        return;
    }
    if (Shell* main = shell()) {
        main->showModal(w);
        return;
    }
    // The window may delete itself when it is closed. The guard then turns null, and the delete
    // below is skipped instead of freeing it twice.
    QPointer<QWidget> guard(w);
    if (runner)
        runner(*w);
    else if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->exec();
    if (guard) delete guard.data();
}

}  // namespace

// Built on the first call and kept, so references into it stay valid. The order is also the order
// of running, since ticked rows are taken from the top.
const QVector<frm_sys_updateprogram::Patch>& frm_sys_updateprogram::patches() {
    static const QVector<Patch> list = {
        {QStringLiteral("V4"), QStringLiteral("ปรับปรุงโครงสร้างฐานข้อมูล รุ่น 4.0"),
         [](Connection& c, const ModalRunner&) { return uf_verify_db_v4(c); }},
        {QStringLiteral("SP1"), QStringLiteral("รูปแบบการบันทึกบัญชี $CQ04, $CQ06 และตัวแปรจำนวนเงิน"),
         [](Connection& c, const ModalRunner&) { return updateSp1(c); }},
        {QStringLiteral("SP12"), QStringLiteral("ปรับปรุง การแสดงที่อยู่ เจ้าหนี้/ลูกหนี้"),
         [](Connection& c, const ModalRunner& runner) {
             // The address window follows a successful update only. Whatever happens in that
             // window, the patch still counts as done.
             if (!updateSp12(c)) return false;
             showModalByName(QStringLiteral("frm_Sys_SetAddressThaiEng"), runner);
             return true;
         }},
        {QStringLiteral("SP13"), QStringLiteral("ลำดับการปรับปรุงสต๊อกในการคำนวณต้นทุน (v_ic_caladjuststock)"),
         [](Connection& c, const ModalRunner&) { return updateSp13(c); }},
        {QStringLiteral("SP14"), QStringLiteral("สถานะการใช้ใบวางบิล ลูกหนี้/เจ้าหนี้"),
         [](Connection& c, const ModalRunner&) { return updateSp14(c); }},
        {QStringLiteral("IDX1"), QStringLiteral("ดัชนีค้นหาลูกหนี้ เจ้าหนี้ สินค้า และการใช้งานรหัสบัญชี/สินค้า"),
         [](Connection& c, const ModalRunner&) { return updateSearchIndexes(c); }},
    };
    return list;
}

frm_sys_updateprogram::frm_sys_updateprogram(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("UPDATE SCRIPT..."));
    lstPatch = new QListWidget(this);
    lstPatch->setObjectName(QStringLiteral("lstPatch"));
    for (const Patch& p : patches()) {
        auto* item = new QListWidgetItem(p.id + QStringLiteral(" : ") + p.caption, lstPatch);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    cmdOK = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addWidget(lstPatch);
    box->addLayout(buttons);
    resize(520, 260);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    us_center_form_screen(this);
}

void frm_sys_updateprogram::cmdOK_Click() {
    QVector<int> chosen;
    // The ticked rows are collected first, because the loop below clears ticks as it goes.
    for (int i = 0; i < lstPatch->count(); ++i)
        if (lstPatch->item(i)->checkState() == Qt::Checked) chosen << i;
    if (chosen.isEmpty()) {
        MsgBox(QStringLiteral("โปรดเลือกรายการที่ต้องการปรับปรุง.."), MsgStyle::Exclamation);
        return;
    }
    for (int i : chosen) {
        const Patch& p = patches()[i];
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool done = p.run(gobjConnection(), m_modalRunner);
        QApplication::restoreOverrideCursor();
        // A failure was reported by the patch; the ones after it are not run.
        if (!done) return;
        // Clearing the tick keeps a finished patch out of the next press of OK. With V4, SP1 and
        // SP12 ticked and SP1 failing, V4 is cleared while SP1 and SP12 stay ticked.
        lstPatch->item(i)->setCheckState(Qt::Unchecked);
        MsgBox(QStringLiteral("ทำการปรับปรุง ") + p.id + QStringLiteral(" เสร็จเรียบร้อย.."), MsgStyle::Information);
    }
}
