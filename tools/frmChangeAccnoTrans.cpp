/*
 * Lets the user replace one account code by another in voucher lines and shows how many lines were
 * changed. Each code box keeps a name label up to date, and the start of a run relies on these
 * labels to tell whether an account was given. The codes can be typed or picked through the
 * search, by button or F7, and both ways end in the same text change. The replacement itself is
 * done by replaceAccno, with the module and the journal option read from the controls.
 */
#include "tools/frmChangeAccnoTrans.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "forms/mLookup.h"
#include "upkeep/clearing/mHousekeeping.h"
#include "widgets/LedgerRunWindow.h"
#include "widgets/SearchData.h"
#include "widgets/WindowWriteWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kAccountSearch = 31;
}  // namespace

frmChangeAccnoTrans::frmChangeAccnoTrans(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChangeAccnoTrans"));
    setWindowTitle(QStringLiteral("เปลี่ยนผังบัญชี ในรายวัน.."));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());

    cboAppName = new QComboBox(this);
    cboAppName->setObjectName(QStringLiteral("cboAppName"));
    us_fill_appname(cboAppName);
    chkGlOnly = new QCheckBox(QStringLiteral("ระบบบัญชี"), this);
    chkGlOnly->setObjectName(QStringLiteral("chkGlOnly"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("ระบบ"), this), 0, 0);
    grid->addWidget(cboAppName, 0, 1);
    grid->addWidget(chkGlOnly, 0, 2, 1, 2);
    const QString labels[2] = {QStringLiteral("ผังบัญชี (เดิม)"), QStringLiteral("ผังบัญชี (ใหม่)")};
    for (int i = 0; i < 2; ++i) {
        txtAccno[i] = new QLineEdit(this);
        txtAccno[i]->setObjectName(QStringLiteral("txtAccno_%1").arg(i));
        txtAccno[i]->setMaxLength(10);
        // Sends the box's key presses through eventFilter first, which is how F7 is noticed there.
        txtAccno[i]->installEventFilter(this);
        cmdFind[i] = new QToolButton(this);
        cmdFind[i]->setText(QStringLiteral("..."));
        // Without focus the find button is left out of the Enter and Tab order, so Enter goes from
        // one code box towards the next.
        cmdFind[i]->setFocusPolicy(Qt::NoFocus);
        lblAccName[i] = new QLabel(this);
        lblAccName[i]->setObjectName(QStringLiteral("lblAccName_%1").arg(i));
        lblAccName[i]->setMinimumWidth(220);
        grid->addWidget(new QLabel(labels[i], this), i + 1, 0);
        grid->addWidget(txtAccno[i], i + 1, 1);
        grid->addWidget(cmdFind[i], i + 1, 2);
        grid->addWidget(lblAccName[i], i + 1, 3);
        // textChanged also fires for setText, so a code chosen in the search updates the name just
        // as typing does.
        connect(txtAccno[i], &QLineEdit::textChanged, this,
                [this, i](const QString& text) { lblAccName[i]->setText(codeName(CodeKind::Account, text)); });
        connect(cmdFind[i], &QToolButton::clicked, this, [this, i] { txtAccno_cmdFindClick(i); });
    }
    lblResult = new QLabel(QStringLiteral("จำนวน  0  รายการ"), this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // An auto-default push button takes Enter as a click. With this off, Enter on the button
    // reaches keyPressEvent and moves the focus, so a run cannot be started by pressing Enter
    // through the fields.
    cmdOk->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblResult);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(buttons);

    // clicked comes from user action and not from setChecked, so code that sets the box must bring
    // the module list into line itself.
    connect(chkGlOnly, &QCheckBox::clicked, this, [this] { chkGlOnly_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
    us_center_form_screen(this);
}

// Ticking and unticking both return the module list to its first entry; while ticked the list is
// also locked, so no single module can be chosen together with the journal option.
void frmChangeAccnoTrans::chkGlOnly_Click() {
    cboAppName->setCurrentIndex(0);
    cboAppName->setEnabled(chkGlOnly->checkState() != Qt::Checked);
}

void frmChangeAccnoTrans::keyPressEvent(QKeyEvent* e) {
    // Enter moves on to the next control.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // Other keys keep the dialog's own handling, such as Escape closing it.
    QDialog::keyPressEvent(e);
}

// Opens the search for the box in which F7 was pressed and swallows the key; everything else goes
// on to the base class.
bool frmChangeAccnoTrans::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F7) {
        for (int i = 0; i < 2; ++i)
            if (watched == txtAccno[i]) {
                txtAccno_cmdFindClick(i);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void frmChangeAccnoTrans::txtAccno_cmdFindClick(int index) {
    // Index 0 is the old account and 1 the new one; this method is public, so other values are
    // turned away before they reach the two-element arrays.
    if (index < 0 || index > 1) return;
    const QString chosen = SearchData(
        QStringLiteral("select accno,accname,typeid,(case flag when 0 then 'บัญชีย่อย' else 'บัญชีคุม' end) as flag "
                       "from tb_gl_accchart "),
        QStringLiteral("accno"), txtAccno[index]->text(),
        QStringLiteral("รหัสผังบัญชี,ชื่อผังบัญชี,หมวด,ประเภท|accno,accname,typeid,flag"), kAccountSearch, 1);
    // Replacing the text triggers the name lookup, so the label needs no separate update.
    txtAccno[index]->setText(chosen);
    txtAccno[index]->setFocus();
}

// Checks rights first, then asks, and only then validates the input, so a Yes can still end in a
// message and no run. Each failed check puts the focus on the box concerned.
void frmChangeAccnoTrans::cmdOk_Click() {
    Connection& conn = gobjConnection();
    if (!checkMaintenanceRights(conn)) return;
    if (MsgBox(QStringLiteral("คุณต้องการเปลี่ยนผังบัญชีในรายวัน  ใช่หรือไม่?"), MsgStyle::YesNo + MsgStyle::Information,
               kAppTitle) != MsgAnswer::Yes)
        return;
    // The name is tested rather than the code: a code for which the lookup gave no name is refused
    // just like an empty box.
    if (lblAccName[0]->text().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุ ผังบัญชี (เดิม).."), MsgStyle::Exclamation);
        txtAccno[0]->setFocus();
        return;
    }
    if (lblAccName[1]->text().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุ ผังบัญชี (ใหม่).."), MsgStyle::Exclamation);
        txtAccno[1]->setFocus();
        return;
    }
    // Compares the texts exactly as typed; replacing a code by itself is refused.
    if (txtAccno[0]->text() == txtAccno[1]->text()) {
        MsgBox(QStringLiteral("โปรดระบุ ผังบัญชีที่แตกต่างกัน.."), MsgStyle::Exclamation);
        txtAccno[0]->setFocus();
        return;
    }
    const bool glOnly = chkGlOnly->checkState() == Qt::Checked;
    // Declared outside the try block because the result is shown after it.
    int count = 0;
    try {
        WindowWriteWait wait(conn, this, runWaitText());
        // The codes, module and option are read inside the callback, when the replacement is
        // called, and the number it returns comes back through wait.run.
        count = wait.run([&] {
            return replaceAccno(conn, txtAccno[0]->text(), txtAccno[1]->text(), glOnly, getAppcode(cboAppName),
                                m_hooks);
        });
    } catch (const std::exception& e) {
        // Every standard exception from the wait or the replacement ends here; the return keeps
        // the previous count on display and skips the closing message.
        us_show_error(QStringLiteral("cmdOk_Click"), QVariant(failedRunText(e)));
        return;
    }
    lblResult->setText(QStringLiteral("จำนวน  %1  รายการ").arg(count));
    MsgBox(QStringLiteral("สิ้นสุดการดำเนินการ.."), MsgStyle::Information);
}
