// The module option pages of the company settings window: purchase, sales and inventory
// switches and their default stores.
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "forms/mLookup.h"
#include "masters/frm_Sys_Constant.h"
#include "session/MenuRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Tabs of the three pages on SSTab1.
constexpr int kTabPur = 5;
constexpr int kTabSale = 6;
constexpr int kTabIC = 7;

QString storeText(const Inkfield* box) {
    const QString t = box->Text().trimmed();
    return t.isEmpty() ? QStringLiteral("") : t;
}

QVector<int> switches(const QVector<QCheckBox*>& boxes) {
    QVector<int> values;
    for (const QCheckBox* b : boxes) values << (b->isChecked() ? 1 : 0);
    return values;
}

}  // namespace

// ---- showing the rows ----------------------------------------------------------------------

void frm_Sys_Constant::movePage2FM(const QString& procedure, ModuleOptions module, const QVector<QCheckBox*>& boxes,
                                   Inkfield* store) {
    try {
        const std::optional<QVariantList> row = companySettings::readOptions(gobjConnection(), module, shownRows());
        if (!row) return;
        for (int i = 0; i < boxes.size(); ++i) {
            const qint64 value = toInteger(row->value(i));
            // A check box holds 0, 1 or 2 (2 reads as on, like every reader of the flag).
            if (value < 0 || value > 2) throw SvError(380, QStringLiteral("Invalid property value"));
            boxes[i]->setChecked(value != 0);
        }
        store->setText(textFromDb(row->value(boxes.size())));
    } catch (const std::exception& e) {
        us_show_error(procedure, e);
    }
}

void frm_Sys_Constant::us_MovePur2FM() {
    movePage2FM(QStringLiteral("us_MovePur2FM"), ModuleOptions::Purchase, chkOptionPur, txtStorePur);
}

void frm_Sys_Constant::us_MoveSale2FM() {
    movePage2FM(QStringLiteral("us_MoveSale2FM"), ModuleOptions::Sales, chkOptionSale, txtStoreSale);
}

void frm_Sys_Constant::us_MoveIC2FM() {
    movePage2FM(QStringLiteral("us_MoveIC2FM"), ModuleOptions::Inventory, chkOptionIC, txtStoreIC);
}

// ---- writing the rows --------------------------------------------------------------------------

void frm_Sys_Constant::us_MovePur2DB() {
    companySettings::replaceOptions(gobjConnection(), ModuleOptions::Purchase, switches(chkOptionPur),
                                    storeText(txtStorePur));
}

void frm_Sys_Constant::us_MoveSale2DB() {
    companySettings::replaceOptions(gobjConnection(), ModuleOptions::Sales, switches(chkOptionSale),
                                    storeText(txtStoreSale));
}

void frm_Sys_Constant::us_MoveIC2DB() {
    companySettings::replaceOptions(gobjConnection(), ModuleOptions::Inventory, switches(chkOptionIC),
                                    storeText(txtStoreIC));
}

bool frm_Sys_Constant::checkStores() {
    struct Page {
        QCheckBox* item;
        Inkfield* store;
        int tab;
    };
    const Page pages[] = {{chkOptionPur.last(), txtStorePur, kTabPur},
                          {chkOptionSale.last(), txtStoreSale, kTabSale},
                          {chkOptionIC.last(), txtStoreIC, kTabIC}};
    for (const Page& p : pages) {
        if (!p.item->isChecked()) continue;
        const QString code = p.store->Text().trimmed();
        auto refuse = [&](const QString& message) {
            if (!message.isEmpty()) MsgBox(message, MsgStyle::Exclamation, kAppTitle);
            SSTab1->setCurrentIndex(p.tab);
            p.store->Text1()->setFocus();
            return false;
        };
        if (code.isEmpty()) return refuse(QStringLiteral("โปรดระบุรหัสคลังสินค้าเริ่มต้น.."));
        bool found = false;
        try {
            found = codeOnFile(gobjConnection(), CodeKind::Store, code);
        } catch (const std::exception& e) {
            us_show_error(QStringLiteral("CmdSave_Click"), e);
            return refuse(QString());
        }
        if (!found) return refuse(QStringLiteral("ไม่พบรหัสคลังสินค้า %1 ..").arg(code));
    }
    return true;
}

// ---- events of the pages -----------------------------------------------------------------------

void frm_Sys_Constant::optionClick(Inkfield* store, bool ticked) {
    store->setEnabled(ticked);
    if (ticked) {
        // Enabling the box does not switch its buttons back on.
        store->setAllowAddnew(true);
        store->setAllowSearch(true);
        try {
            store->SetFocus();
        } catch (...) {
            // Not shown yet, or another page is current.
        }
    } else {
        store->setText(QString());
    }
}

void frm_Sys_Constant::storeChange(Inkfield* store, QLabel* label) {
    label->setText(codeName(CodeKind::Store, store->Text()));
}

void frm_Sys_Constant::storeFind(Inkfield* store) {
    if (!store->Enabled() || !store->AllowSearch()) return;
    const QString chosen = searchCode(CodeKind::Store, store->Text());
    store->setText(chosen);
    try {
        store->SetFocus();
    } catch (...) {}
}

void frm_Sys_Constant::storeAdd() { showToolWindow(QStringLiteral("frm_Ic_Store"), false); }
