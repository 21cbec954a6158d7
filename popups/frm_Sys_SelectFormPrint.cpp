/*
 * Offers the print templates of one kind in a combo box and gives back the file picked,
 * remembering it in the user settings. choose() runs the sequence: the kind must be set before
 * us_getfileform, which uses it for both the list and the remembered name. The combo's current
 * index carries the answer, -1 meaning no choice, and chosenFile reads it after the dialog has
 * closed.
 */
#include "popups/frm_Sys_SelectFormPrint.h"

#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "core/mForm.h"
#include "formprint/PrintFormOptions.h"
#include "popups/PopupList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("frm_Sys_SelectFormPrint");
// Each kind has its own setting: kind 3 is kept under FormType_3.
QString keyOf(int kind) { return QStringLiteral("FormType_") + QString::number(kind); }
}  // namespace

frm_Sys_SelectFormPrint::frm_Sys_SelectFormPrint(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_SelectFormPrint"));
    setWindowTitle(QStringLiteral("แบบฟอร์มการพิมพ์"));
    auto* frame = new QGroupBox(QStringLiteral("ชื่อแบบฟอร์มการพิมพ์"), this);
    cboFormName = new QComboBox(frame);
    cboFormName->setMinimumWidth(300);
    (new QVBoxLayout(frame))->addWidget(cboFormName);
    cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    auto* buttons = popups::okCloseRow(this, cmdOk, cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, &frm_Sys_SelectFormPrint::cmdOk_Click);
    popups::enterActsAsTab(this);
    us_center_form_screen(this);
}

void frm_Sys_SelectFormPrint::us_getfileform() {
    cboFormName->clear();
    cboFormName->addItems(formprint::templatesOfKind(m_formType));
    // Filling an empty combo box selects its first item. The reset makes sure a template is
    // preselected only when it matches the remembered name.
    cboFormName->setCurrentIndex(-1);
    if (cboFormName->count() == 0) return;
    const QString remembered = GetSetting(kAppTitle, kSection, keyOf(m_formType)).trimmed();
    for (int i = 0; i < cboFormName->count(); ++i)
        if (cboFormName->itemText(i).trimmed() == remembered) {
            cboFormName->setCurrentIndex(i);
            return;
        }
}

QString frm_Sys_SelectFormPrint::chosenFile() const {
    return cboFormName->currentIndex() < 0 ? QString() : cboFormName->currentText();
}

void frm_Sys_SelectFormPrint::cmdOk_Click() {
    if (cboFormName->currentIndex() < 0) {
        MsgBox(QStringLiteral("โปรดระบุ ชื่อแบบฟอร์มการพิมพ์"), MsgStyle::Exclamation, kAppTitle);
        cboFormName->setFocus();
        return;
    }
    try {
        SaveSetting(kAppTitle, kSection, keyOf(m_formType), cboFormName->currentText());
    } catch (const std::exception&) {
        // the print goes on with the choice, which is only not remembered
    }
    accept();
}

// Accepting and rejecting both end here. Any result but Accepted drops the selection; otherwise
// chosenFile would return a merely preselected template after Close as if the user had confirmed
// it.
void frm_Sys_SelectFormPrint::done(int result) {
    if (result != Accepted) cboFormName->setCurrentIndex(-1);
    QDialog::done(result);
}

std::optional<QString> frm_Sys_SelectFormPrint::choose(int kind, QWidget* parent) {
    frm_Sys_SelectFormPrint w(parent);
    w.setFormType(kind);
    w.us_getfileform();
    w.exec();
    const QString file = w.chosenFile();
    if (file.isEmpty()) return std::nullopt;
    return file;
}
