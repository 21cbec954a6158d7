/*
 * Builds a window that looks for stock movements with an unknown product, unit or store code and
 * shows each kind on its own tab with a count. The kTabs table, the checks of the start handler,
 * the pages and the count labels share one index, 0 to 2, so a kind keeps its place in all of
 * them. A run gathers its rows in local lists, and the tabs change only after the run has been
 * reported as good.
 */
#include "stock/frm_Ic_VerifyData.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "costing/StockVerification.h"
#include "db/Connection.h"
#include "widgets/DateBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

struct Tab {
    const char* caption;
    const char* list;
    const char* file;
    const char* title;
    const char* step;
};
// The row order is tied to the checks array in cmdStart_Click: row 1 captions the unit tab and
// checks[1] is StockCodeCheck::Unit, so reorder both together.
const Tab kTabs[3] = {
    {"ไม่พบ รหัสสินค้า", "lstNoProductID", "err_productid.txt", "ไม่พบ รหัสสินค้า", "กำลังตรวจสอบรหัสสินค้า .. "},
    {"ไม่พบ รหัสหน่วยนับ", "lstNoUnitID", "err_unitid.txt", "ไม่พบ รหัสหน่วยนับ", "กำลังตรวจสอบรหัสหน่วยนับ .. "},
    {"ไม่พบ รหัสคลังสินค้า", "lstNoStoreID", "err_storeid.txt", "ไม่พบ รหัสคลังสินค้า ", "กำลังตรวจสอบรหัสคลังสินค้า .. "},
};

}  // namespace

frm_Ic_VerifyData::frm_Ic_VerifyData(QWidget* parent) : LedgerRunWindow(parent) {
    setObjectName(QStringLiteral("frm_Ic_VerifyData"));
    setWindowTitle(QStringLiteral("ตรวจสอบข้อมูลระบบสินค้า"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("วันที่เอกสาร"), this));
    for (int i = 0; i < 2; ++i) {
        txtDocdate[i] = new DateBox(this);
        txtDocdate[i]->setObjectName(QStringLiteral("txtDocdate%1").arg(i));
        if (i == 1) dates->addWidget(new QLabel(QStringLiteral("ถึง"), this));
        dates->addWidget(txtDocdate[i]);
    }
    dates->addStretch();
    const QStringList columns{QStringLiteral("วันที่เอกสาร"), QStringLiteral("เลขที่เอกสาร"), QStringLiteral("รหัสสินค้า"),
                              QStringLiteral("ชื่อสินค้า "),   QStringLiteral("รหัสหน่วย"),    QStringLiteral("รหัสคลัง"),
                              QStringLiteral("คำอธิบาย")};
    // Seven widths for the seven headings, matched by position: 2750, the fourth, belongs to the
    // product name.
    const QVector<double> widths{1050, 1200, 1440, 2750, 990, 990, 3000};
    SSTab1 = new QTabWidget(this);
    auto* summary = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        const Tab& t = kTabs[i];
        page[i] = new ListExportPage(columns, widths, QString::fromUtf8(t.file), QString::fromUtf8(t.title), SSTab1);
        page[i]->list->setObjectName(QLatin1String(t.list));
        SSTab1->addTab(page[i], QString::fromUtf8(t.caption));
        lblDisplay[i] = new QLabel(QStringLiteral("0"), this);
        summary->addWidget(new QLabel(QString::fromUtf8(t.caption), this), i, 0);
        summary->addWidget(lblDisplay[i], i, 1);
        summary->addWidget(new QLabel(QStringLiteral("รายการ"), this), i, 2);
    }
    strip = new RunStrip(this);
    // cmdStart and cmdExit get their buttons from this call; nothing else in the constructor sets
    // them.
    auto* buttons = startExitRow(
        cmdStart, cmdExit, [this] { cmdStart_Click(); }, summary);
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("ตรวจสอบข้อมูลระบบสินค้า"), this));
    box->addLayout(dates);
    box->addWidget(SSTab1, 1);
    box->addWidget(strip);
    box->addLayout(buttons);
    uf_fit_form_to_mdi(this);
}

void frm_Ic_VerifyData::cmdStart_Click() {
    if (isRunning()) return;
    // A box that holds no real date leaves its side open.
    QDate bounds[2];
    // With only the first box filled, bounds[0] holds its date and bounds[1] stays a null QDate.
    for (int i = 0; i < 2; ++i)
        if (!txtDocdate[i]->IsEmpty()) bounds[i] = txtDocdate[i]->Date();
    const StockCodeCheck checks[3] = {StockCodeCheck::Product, StockCodeCheck::Unit, StockCodeCheck::Store};
    QVector<QStringList> found[3];
    // The 3 matches the one step announced per check in the loop below.
    LedgerRun run(gobjConnection(), QStringLiteral("ic_verify"), 3, strip->progress());
    runLocked(run, strip, {cmdStart, cmdExit}, [&] {
        for (int i = 0; i < 3; ++i) {
            run.step(QString::fromUtf8(kTabs[i].step));
            found[i] = missingCodes(run.conn(), checks[i], bounds[0], bounds[1]);
        }
    });
    // Leaving here keeps the previous rows and counts on show, even if found was already partly
    // filled.
    if (!reportRun(run, QStringLiteral("cmdStart_Click"))) return;
    for (int i = 0; i < 3; ++i) {
        page[i]->setRows(found[i]);
        lblDisplay[i]->setText(QString::number(found[i].size()));
    }
    MsgBox(QStringLiteral("สิ้นสุดการตรวจสอบรายการรายวัน.."), MsgStyle::Information);
}
