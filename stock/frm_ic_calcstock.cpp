/*
 * Runs two jobs over one date box and one range of product codes: costing the stock and rebuilding
 * the remaining quantities. Both handlers return at once while a run is going, read the boxes, do
 * their work through runLocked with the same three buttons, and show the closing message only when
 * reportRun accepts the run. Costing also fills two lists of exceptions, hidden while they have no
 * rows, and keeps its result for lastResult(). It refuses to start without a valid date, while the
 * rebuild accepts an empty date box.
 */
#include "stock/frm_ic_calcstock.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "core/mForm.h"
#include "costing/RemainingQuantities.h"
#include "db/Connection.h"
#include "forms/LookupBox.h"
#include "widgets/DateBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A result list with every column as wide as its heading and its texts, and the list as wide
// as its columns, so that the window (and its frame) widens to show them.
void showWhole(QTreeWidget* list) {
    // Counts the frame on both sides and room for the vertical scroll bar, so the bar takes no
    // width from the columns. With a frame of 1, a bar of 16 and columns of 100 and 80, the result
    // is 2 + 16 + 180 = 198.
    int width = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < list->columnCount(); ++c) {
        // Must come before columnWidth is read, or the sum would use the old widths.
        list->resizeColumnToContents(c);
        width += list->columnWidth(c);
    }
    list->setMinimumWidth(width);
}

}  // namespace

frm_ic_calcstock::frm_ic_calcstock(QWidget* parent) : LedgerRunWindow(parent) {
    setObjectName(QStringLiteral("frm_ic_calcstock"));
    setWindowTitle(QStringLiteral("คำนวนต้นทุนสินค้า"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    auto* grid = new QGridLayout;
    txtDocdate = new DateBox(this);
    txtDocdate->setObjectName(QStringLiteral("txtDocdate"));
    grid->addWidget(new QLabel(QStringLiteral("ณ วันที่"), this), 0, 0);
    grid->addWidget(txtDocdate, 0, 1, Qt::AlignLeft);
    const QString labels[2] = {QStringLiteral("รหัสสินค้า"), QStringLiteral("ถึง")};
    for (int i = 0; i < 2; ++i) {
        txtProductID[i] = new LookupBox(this, QStringLiteral("txtProductID%1").arg(i),
                                        QStringLiteral("lblProductName%1").arg(i), CodeKind::Product);
        // Row 0 holds the date, so the two codes take rows 1 and 2.
        grid->addWidget(new QLabel(labels[i], this), 1 + i, 0);
        grid->addWidget(txtProductID[i]->row(), 1 + i, 1);
    }
    strip = new RunStrip(this);
    // This text stands until the first run; both handlers clear the label once their run ends.
    strip->lblProcess->setText(QStringLiteral("คำนวนต้นทุนสินค้า"));
    lstBelowZero = new QTreeWidget(this);
    lstBelowZero->setObjectName(QStringLiteral("lstBelowZero"));
    lstBelowZero->setHeaderLabels(
        {QStringLiteral("รหัสสินค้า"), QStringLiteral("เลขที่เอกสาร"), QStringLiteral("วันที่"), QStringLiteral("คงเหลือ")});
    lstBelowZero->setRootIsDecorated(false);
    lstBelowZero->setVisible(false);
    lblBelowZero = new QLabel(QStringLiteral("เอกสารตัดสินค้าเกินยอดคงเหลือ (คิดต้นทุนเป็น 0)"), this);
    lblBelowZero->setVisible(false);
    lblZeroReturns = new QLabel(QStringLiteral("การรับคืนสินค้าที่ไม่พบต้นทุนขาย (คิดต้นทุนรับคืนเป็น 0)"), this);
    lblZeroReturns->setVisible(false);
    lstZeroReturns = new QTreeWidget(this);
    lstZeroReturns->setObjectName(QStringLiteral("lstZeroReturns"));
    lstZeroReturns->setHeaderLabels(
        {QStringLiteral("รหัสสินค้า"), QStringLiteral("เลขที่รับคืน"), QStringLiteral("วันที่"), QStringLiteral("ใบกำกับที่อ้างถึง")});
    lstZeroReturns->setRootIsDecorated(false);
    lstZeroReturns->setVisible(false);
    cmdRemain = new QPushButton(QStringLiteral("ปรับปรุงยอดคงเหลือ"), this);
    cmdRemain->setObjectName(QStringLiteral("cmdRemain"));
    connect(cmdRemain, &QPushButton::clicked, this, &frm_ic_calcstock::cmdRemain_Click);
    auto* left = new QHBoxLayout;
    left->addWidget(cmdRemain);
    auto* buttons = startExitRow(
        cmdStart, cmdClose, [this] { cmdStart_Click(); }, left, "cmdClose");
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(strip);
    box->addWidget(lblBelowZero);
    box->addWidget(lstBelowZero);
    box->addWidget(lblZeroReturns);
    box->addWidget(lstZeroReturns);
    box->addLayout(buttons);
    us_center_form_mdi(this);
    // Starting with today's date lets costing run without the user typing one.
    txtDocdate->setDate(QDate::currentDate());
}

void frm_ic_calcstock::cmdStart_Click() {
    if (isRunning()) return;
    // Checked before the lists are cleared, so a refused start leaves the previous exceptions on
    // view.
    if (txtDocdate->IsEmpty() || !txtDocdate->Date().isValid()) {
        MsgBox(QStringLiteral("โปรดระบุวันที่.."), MsgStyle::Information);
        txtDocdate->setFocus();
        return;
    }
    // Trimming turns a box of blanks into an empty text, which means no bound on that side.
    const costing::CostingRange range{txtProductID[0]->box()->Text().trimmed(),
                                      txtProductID[1]->box()->Text().trimmed()};
    // Both lists are emptied and hidden before the work starts. After a failed run they stay that
    // way, while m_result still holds the last good result.
    lstBelowZero->clear();
    lstBelowZero->setVisible(false);
    lblBelowZero->setVisible(false);
    lstZeroReturns->clear();
    lstZeroReturns->setVisible(false);
    lblZeroReturns->setVisible(false);
    // Filled inside the run but copied to m_result only after reportRun, so a failed run cannot
    // replace what lastResult() returns.
    costing::CostingResult result;
    // The single step is a starting value; the callback below sets the real number once the
    // product count is known.
    LedgerRun run(gobjConnection(), kCostingRun, 1, strip->progress());
    runLocked(run, strip, {cmdStart, cmdRemain, cmdClose}, [&] {
        result = costing::costStock(
            run.conn(), range,
            [&](int, int count, const QString& code, const QString& name) {
                // A count of 40 sets 41 steps, one more than the products, so the product count
                // alone does not use up the steps.
                run.setSteps(count + 1);
                run.step(QStringLiteral("[%1] %2").arg(code, name));
            },
            &run);
    });
    // Cleared before the outcome is looked at, so a failed run does not leave a product's name on
    // the strip.
    strip->lblProcess->clear();
    if (!reportRun(run, QStringLiteral("cmdStart_Click"))) return;
    m_result = result;
    for (const costing::BelowZero& b : result.belowZero) {
        auto* item = new QTreeWidgetItem(lstBelowZero);
        item->setText(0, b.productId);
        item->setText(1, b.docno);
        // An invalid document date gives an empty cell instead of being passed to Date2Str.
        item->setText(2, b.docdate.isValid() ? gobjKeelwork().Date2Str(b.docdate) : QString());
        item->setText(3, b.balance.format(2));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    QString message = QStringLiteral("สิ้นสุด การคำนวนต้นทุนสินค้า..");
    if (!result.belowZero.isEmpty()) {
        lstBelowZero->setVisible(true);
        lblBelowZero->setVisible(true);
        // Called after the rows are in, because the column widths are measured from their texts.
        showWhole(lstBelowZero);
        message += QStringLiteral("\nมีเอกสารตัดสินค้าเกินยอดคงเหลือ %1 รายการ ซึ่งคิดต้นทุนเป็น 0 (ดูรายการในหน้าต่าง)")
                       .arg(result.belowZero.size());
    }
    // With no such returns the loop adds nothing, and the list and its caption stay hidden as set
    // at the start of the handler.
    for (const costing::ZeroCostReturn& z : result.zeroCostReturns) {
        auto* item = new QTreeWidgetItem(lstZeroReturns);
        item->setText(0, z.productId);
        item->setText(1, z.docno);
        item->setText(2, z.docdate.isValid() ? gobjKeelwork().Date2Str(z.docdate) : QString());
        item->setText(3, z.taxnoRef);
    }
    if (!result.zeroCostReturns.isEmpty()) {
        lstZeroReturns->setVisible(true);
        lblZeroReturns->setVisible(true);
        showWhole(lstZeroReturns);
        message += QStringLiteral("\nมีการรับคืนสินค้า %1 รายการ ที่ไม่พบต้นทุนขาย จึงคิดต้นทุนรับคืนเป็น 0 (ดูรายการในหน้าต่าง)")
                       .arg(result.zeroCostReturns.size());
    }
    // One message covers both lists: the closing line, plus a further line with the count for each
    // list that has rows.
    MsgBox(message, MsgStyle::Information);
}

// Works under its own run name, kRemainRun, and leaves the exception lists and m_result alone, so
// the outcome of an earlier costing stays on view and in lastResult().
void frm_ic_calcstock::cmdRemain_Click() {
    if (isRunning()) return;
    // A box that holds no date sets no limit: every document counts.
    const QDate asAt = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    const costing::CostingRange range{txtProductID[0]->box()->Text().trimmed(),
                                      txtProductID[1]->box()->Text().trimmed()};
    // The step total is the number of remaining-quantity families, and each caption the rebuild
    // reports advances the run by one step.
    LedgerRun run(gobjConnection(), kRemainRun, int(remainFamilies().size()), strip->progress());
    runLocked(run, strip, {cmdStart, cmdRemain, cmdClose}, [&] {
        rebuildRemainingQuantities(run.conn(), range, asAt, [&](const QString& caption) { run.step(caption); });
    });
    strip->lblProcess->clear();
    // The name passed here is uf_calremain_qty, not that of this method; search for that text when
    // tracing a report back to this handler.
    if (!reportRun(run, QStringLiteral("uf_calremain_qty"))) return;
    MsgBox(QStringLiteral("สิ้นสุด การปรับปรุงยอดคงเหลือสินค้า.."), MsgStyle::Information);
}
