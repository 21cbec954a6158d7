#include "tools/frmClear.h"

#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/mForm.h"
#include "db/Connection.h"
#include "upkeep/clearing/mHousekeeping.h"
#include "widgets/LedgerRunWindow.h"
#include "widgets/WindowWriteWait.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

frmClear::frmClear(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmClear"));
    setWindowTitle(QStringLiteral("CLEAR DATA"));
    chkDelMaster = new QCheckBox(QStringLiteral("ลบข้อมูลหลัก"), this);
    chkDelMaster->setObjectName(QStringLiteral("chkDelMaster"));
    chkDelPatternGL = new QCheckBox(QStringLiteral("ลบรูปแบบการบันทึก บ/ช"), this);
    chkDelPatternGL->setObjectName(QStringLiteral("chkDelPatternGL"));
    QHBoxLayout* buttons =
        startCloseRow(this, cmdStart, cmdClose, QStringLiteral("CLEAR DATA"), QStringLiteral("CLOSE"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(chkDelMaster);
    box->addWidget(chkDelPatternGL);
    box->addLayout(buttons);

    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
    us_center_form_screen(this);
}

void frmClear::cmdStart_Click() {
    Connection& conn = gobjConnection();
    if (!checkMaintenanceRights(conn)) return;
    if (MsgBox(QStringLiteral("คุณต้องการล้างข้อมูลทั้งหมด?"), MsgStyle::YesNo + MsgStyle::Information) != MsgAnswer::Yes)
        return;
    // A greyed box counts as unticked.
    const bool master = chkDelMaster->checkState() == Qt::Checked;
    const bool pattern = chkDelPatternGL->checkState() == Qt::Checked;

    QString failure;
    try {
        WindowWriteWait wait(conn, this, runWaitText());
        wait.run([&] { clearData(conn, master, pattern, m_hooks); });
    } catch (const SvError& e) {
        failure = e.description();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (!failure.isEmpty()) {
        MsgBox(QStringLiteral("ล้างข้อมูลไม่สำเร็จ ข้อมูลในฐานข้อมูลยังคงเดิม\r\n") + failure,
               MsgStyle::OkOnly + MsgStyle::Critical);
        return;
    }
    MsgBox(QStringLiteral("สิ้นสุดการล้างฐานข้อมูล.."), MsgStyle::OkOnly);
}
