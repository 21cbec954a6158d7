#include "tools/frmCleanTransGL.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "upkeep/clearing/mHousekeeping.h"
#include "widgets/LedgerRunWindow.h"
#include "widgets/WindowWriteWait.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmCleanTransGL::frmCleanTransGL(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCleanTransGL"));
    setWindowTitle(QStringLiteral("ล้างข้อมูล & ตรวจสอบข้อมูลซ้ำ"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());

    cboAppName = new QComboBox(this);
    cboAppName->setObjectName(QStringLiteral("cboAppName"));
    us_fill_appname(cboAppName);
    lstDuplicate = new QTreeWidget(this);
    lstDuplicate->setObjectName(QStringLiteral("lstDuplicate"));
    lstDuplicate->setToolTip(QStringLiteral("ข้อมูลที่มีอยู่แล้ว ซึ่งบันทึกโดย GL เอง"));
    us_init_listview(lstDuplicate, {1049.95, 1110.05, 569.76, 3165.17});
    lblcount = new QLabel(QStringLiteral("จำนวน   0   รายการ"), this);
    lblcount->setObjectName(QStringLiteral("lblcount"));
    cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("ระบบ"), this));
    top->addWidget(cboAppName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblcount);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(lstDuplicate, 1);
    box->addLayout(buttons);
    resize(440, 320);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    us_center_form_screen(this);
}

void frmCleanTransGL::cmdOk_Click() {
    Connection& conn = gobjConnection();
    if (!checkMaintenanceRights(conn)) return;
    if (MsgBox(QStringLiteral("คุณต้องการล้างข้อมูล  ใช่หรือไม่?"), MsgStyle::YesNo + MsgStyle::Exclamation, kAppTitle) !=
        MsgAnswer::Yes)
        return;
    try {
        WindowWriteWait wait(conn, this, runWaitText());
        wait.run([&] { cleanTransGl(conn, getAppcode(cboAppName), m_hooks); });
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdOk_Click"), QVariant(failedRunText(e)));
        return;
    }
    us_showduplicate();
    MsgBox(QStringLiteral("สิ้นสุดการดำเนินการ.."), MsgStyle::Information);
}

void frmCleanTransGL::us_showduplicate() {
    lstDuplicate->setVisible(false);
    try {
        const int n = fillListview(lstDuplicate, gobjConnection(), duplicateSql(), {}, false);
        lblcount->setText(QStringLiteral("จำนวน   %1   รายการ").arg(n));
    } catch (const std::exception& e) {
        lstDuplicate->setVisible(true);
        us_show_error(QStringLiteral("us_showduplicate"), e);
    }
}
