/*
 * Shows how much of one product each store holds at a given date, with the total below.
 * setProduct() must come before productremain(), as it stores the code and date that the query
 * uses; open() does both in that order and then runs the dialog modally. The show button repeats
 * the query for the same product and date.
 */
#include "popups/frm_Sys_ProductRemain.h"

#include "core/mForm.h"
#include "core/mUtil.h"
#include "costing/StockByStore.h"
#include "db/Connection.h"
#include "popups/PopupList.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace popups;
using namespace storeStock;

namespace {
constexpr int kShownRows = 5;  // data rows the list keeps when it holds fewer
const QString kCaption = QStringLiteral("สินค้าคงเหลือ แยกตามคลังสินค้า");
}  // namespace

frm_Sys_ProductRemain::frm_Sys_ProductRemain(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_ProductRemain"));
    setWindowTitle(kCaption);
    lblProductName = new QLabel(QStringLiteral("[000] รายการสินค้า"), this);
    Matrixpad1 = new Matrixpad(this);
    Matrixpad1->setMinimumSize(620, 260);
    // The column order must match the row built in productremain(): store code, store name, unit,
    // balance.
    layOutList(Matrixpad1,
               {{QStringLiteral("รหัสคลัง"), 1590, Matrixpad::AlignCenter},
                {QStringLiteral("ชื่อคลัง"), 4470, Matrixpad::AlignLeft},
                {QStringLiteral("หน่วยนับ"), 1170, Matrixpad::AlignCenter},
                {QStringLiteral("คงเหลือ"), 1635}},
               kShownRows);
    txtTotal = new TallyField(this);
    txtTotal->setEnabled(false);
    cmdShow = new QPushButton(QStringLiteral("แสดง"), this);
    cmdShow->setToolTip(QStringLiteral("แสดงรายการ"));
    // Enabled by setProduct() once there is a product code to query.
    cmdShow->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setToolTip(QStringLiteral("ปิด"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdShow);
    bottom->addWidget(cmdClose);
    bottom->addStretch();
    bottom->addWidget(txtTotal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProductName);
    layout->addWidget(Matrixpad1);
    layout->addLayout(bottom);
    connect(cmdShow, &QPushButton::clicked, this, &frm_Sys_ProductRemain::productremain);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    us_center_form_mdi(this);
}

void frm_Sys_ProductRemain::setProduct(const QString& productId, const QString& productName, const QDate& asAt) {
    m_productId = productId;
    m_asAt = asAt;
    // Code "A1" with name "Pen" gives "[A1] Pen"; an empty code gives "[-] Pen".
    lblProductName->setText(QStringLiteral("[") + (productId.isEmpty() ? QStringLiteral("-") : productId) +
                            QStringLiteral("] ") + productName);
    cmdShow->setEnabled(!productId.isEmpty());
    setWindowTitle(kCaption + QStringLiteral(" // ณ วันที่ ") + dateText(asAt));
}

// Errors are reported here and do not reach the caller, so open() still shows the dialog after a
// failed query.
void frm_Sys_ProductRemain::productremain() {
    try {
        const QVector<StoreBalance> balances = stockByStore(gobjConnection(), m_productId, m_asAt);
        QVector<QStringList> rows;
        Decimal total;
        for (const StoreBalance& b : balances) {
            rows << QStringList{b.storeId, b.storeName, b.unitName, amountText(b.quantity)};
            // Sums the Decimal quantities rather than the formatted texts, so the formatting of
            // the rows has no effect on the total.
            total += b.quantity;
        }
        // List and total are written only after all rows are ready, so a failing query leaves both
        // as they were.
        fillList(Matrixpad1, rows, kShownRows);
        txtTotal->setValue(total);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("productremain"), e);
    }
}

void frm_Sys_ProductRemain::open(const QString& productId, const QString& productName, const QDate& asAt,
                                 QWidget* parent) {
    // The dialog can live on the stack because exec() blocks until it is closed. It is filled
    // first, so it appears with its figures; without a product code it opens with no query run and
    // the show button off.
    frm_Sys_ProductRemain w(parent);
    w.setProduct(productId, productName, asAt);
    if (!productId.isEmpty()) w.productremain();
    w.exec();
}
