/*
 * Lists the latest prices of one product for one person, on the sales or the purchase side as the
 * query says. The query is stored whole and read again at each load, so the button repeats the
 * same search. Both the product and the person must be known before anything is looked up, a rule
 * applied to the button and to the automatic load on opening alike.
 */
#include "popups/frm_Sys_Lastprice.h"

#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "popups/PopupList.h"
#include "widgets/Matrixpad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace popups;
using namespace priceHistory;

frm_Sys_Lastprice::frm_Sys_Lastprice(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_Lastprice"));
    setWindowTitle(QStringLiteral("ราคาสินค้า/บริการ ล่าสุด 10 รายการ"));
    // A placeholder that shows until setQuery writes the real code and name.
    lblProductName = new QLabel(QStringLiteral("[000] รายการสินค้า"), this);
    Matrixpad1 = new Matrixpad(this);
    Matrixpad1->setMinimumSize(640, 300);
    // The seven columns follow the order of the strings built in lastprice, and kLastPriceLines
    // sizes the list both here and when it is filled.
    layOutList(Matrixpad1,
               {{QStringLiteral("วันที่เอกสาร"), 1305, Matrixpad::AlignCenter},
                {QStringLiteral("เลขที่เอกสาร"), 1485, Matrixpad::AlignLeft},
                {QStringLiteral("หน่วยนับ"), 1140, Matrixpad::AlignCenter},
                {QStringLiteral("จำนวน"), 1260},
                {QStringLiteral("ราคา/หน่วย"), 1180},
                {QStringLiteral("ส่วนลด"), 1180},
                {QStringLiteral("จำนวนเงิน"), 1500}},
               kLastPriceLines);
    cmdShow = new QPushButton(QStringLiteral("แสดง"), this);
    cmdShow->setToolTip(QStringLiteral("แสดงรายการสินค้า/บริการ ล่าสุด"));
    // Stays off until setQuery receives both a product and a person, since there is nothing to
    // search for before that.
    cmdShow->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdShow);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProductName);
    layout->addWidget(Matrixpad1);
    layout->addLayout(buttons);
    connect(cmdShow, &QPushButton::clicked, this, &frm_Sys_Lastprice::lastprice);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    us_center_form_mdi(this);
}

void frm_Sys_Lastprice::setQuery(const LastPriceQuery& query, const QString& productName) {
    m_query = query;
    // Product P01 named Paper reads "[P01] Paper"; with an empty code the brackets hold a dash,
    // "[-] Paper".
    lblProductName->setText(QStringLiteral("[") + (query.productId.isEmpty() ? QStringLiteral("-") : query.productId) +
                            QStringLiteral("] ") + productName);
    cmdShow->setEnabled(!query.productId.isEmpty() && !query.personId.isEmpty());
}

// Rows are collected in full before the list is filled, so a failure part way leaves the previous
// lines in place.
void frm_Sys_Lastprice::lastprice() {
    try {
        QVector<QStringList> rows;
        for (const LastPriceLine& l : lastPrices(gobjConnection(), m_query))
            rows << QStringList{dateText(l.docDate),
                                l.docNo,
                                l.unitName,
                                amountText(l.quantity),
                                amountText(l.pricePerUnit),
                                amountText(l.discount),
                                amountText(l.total)};
        fillList(Matrixpad1, rows, kLastPriceLines);
    } catch (const std::exception& e) {
        // The side picks the name the error is reported under, which tells a failed sales lookup
        // from a purchase one.
        us_show_error(m_query.side == Side::Sales ? QStringLiteral("lastprice_sal") : QStringLiteral("lastprice_pur"),
                      e);
    }
}

void frm_Sys_Lastprice::open(const LastPriceQuery& query, const QString& productName, QWidget* parent) {
    frm_Sys_Lastprice w(parent);
    w.setQuery(query, productName);
    // Repeats the button's condition, so an incomplete query opens the window with its heading but
    // runs no search.
    if (!query.productId.isEmpty() && !query.personId.isEmpty()) w.lastprice();
    w.exec();
}
