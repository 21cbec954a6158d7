#include "tools/frmDelDocno.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "upkeep/clearing/mHousekeeping.h"
#include "widgets/LedgerRunWindow.h"
#include "widgets/WindowWriteWait.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmDelDocno::frmDelDocno(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDelDocno"));
    setWindowTitle(QStringLiteral("++ ลบเอกสารค้าง ++"));
    txtDocno = new QLineEdit(this);
    txtDocno->setObjectName(QStringLiteral("txtDocno"));
    chkOption[0] = new QCheckBox(QStringLiteral("ระบบบัญชี"), this);
    chkOption[1] = new QCheckBox(QStringLiteral("ระบบภาษี"), this);
    chkOption[0]->setObjectName(QStringLiteral("chkOption_0"));
    chkOption[1]->setObjectName(QStringLiteral("chkOption_1"));
    cmdOk = new QPushButton(QStringLiteral("ลบเอกสาร"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* number = new QHBoxLayout;
    number->addWidget(new QLabel(QStringLiteral("เลขที่เอกสาร"), this));
    number->addWidget(txtDocno, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(chkOption[0]);
    options->addWidget(chkOption[1]);
    options->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addLayout(number);
    box->addLayout(options);
    box->addLayout(buttons);

    for (QCheckBox* c : chkOption) connect(c, &QCheckBox::stateChanged, this, [this] { us_enable(); });
    connect(txtDocno, &QLineEdit::textChanged, this, [this] { us_enable(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    chkOption[0]->setChecked(true);
    chkOption[1]->setChecked(true);
    us_enable();
    adjustSize();
    us_center_form_screen(this);
}

void frmDelDocno::us_enable() {
    const bool ticked = chkOption[0]->checkState() == Qt::Checked || chkOption[1]->checkState() == Qt::Checked;
    cmdOk->setEnabled(ticked && !txtDocno->text().isEmpty());
}

void frmDelDocno::cmdOk_Click() {
    if (!cmdOk->isEnabled()) return;
    Connection& conn = gobjConnection();
    if (!checkMaintenanceRights(conn)) return;
    const QString typed = txtDocno->text();
    if (MsgBox(QStringLiteral("คุณต้องการลบเอกสาร [") + typed + QStringLiteral("] ใช่หรือไม่ ?"),
               MsgStyle::YesNo + MsgStyle::Critical) != MsgAnswer::Yes)
        return;
    if (typed.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุเลขที่เอกสาร.."), MsgStyle::Exclamation);
        txtDocno->setFocus();
        return;
    }
    try {
        WindowWriteWait wait(conn, this, runWaitText());
        // The number exactly as typed: blanks and quotes belong to it.
        wait.run([&] {
            deletePendingDoc(conn, typed, chkOption[0]->checkState() == Qt::Checked,
                             chkOption[1]->checkState() == Qt::Checked, m_hooks);
        });
    } catch (const DbLockTimeout&) {
        MsgBox(DbLockTimeout::deleteText(), MsgStyle::Exclamation);
        return;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdOk_Click"), QVariant(failedRunText(e)));
        return;
    }
    MsgBox(QStringLiteral("สิ้นสุดการลบข้อมูล.."), MsgStyle::Information);
}
