#pragma once
// What the trading tests share: the eight forms' rights and windows with a customer
// prefix, and a few sales masters: store S1, unit U1, product P1 (VAT, level prices 100
// and 95.5) and P2 (no VAT, 60 and 50), and customer C1's rule for P1 (1 to 10 in 2024 at
// 90.25 less 5).
#include "core/Maincode.h"
#include "db/Connection.h"
#include "forms/LineGrid.h"
#include "session/MenuRegistry.h"
#include "support/MasterFormFixture.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingForms.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingWindows.h"

#include <QApplication>
#include <QDate>
#include <QStringList>
#include <QTest>

namespace tradingtest {

inline QStringList menuIds() {
    QStringList ids;
    for (const TradingFormKind& f : tradingFormKinds()) ids << tradingKind(f.kind).rightsKey;
    return ids;
}

inline void addSalesMasters(Connection& conn) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'คลังหลัก')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_product (productid, productname, vattype, default_unit) VALUES "
                       "('P1', 'สินค้า หนึ่ง', 'V', 'U1'), ('P2', 'สินค้า สอง', 'N', 'U1')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_product_detail (productid, sale_price_level1, sale_price_level2) "
                       "VALUES ('P1', 100, 95.5), ('P2', 60, 50)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_pricelist (productid) VALUES ('P1')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, rowitem, personid, BQty, NQty, BDate, NDate, "
                       "pricesale, discount) VALUES ('P1', 1, 'C1', 1, 10, ?, ?, 90.25, 5)"),
        {QDate(2024, 1, 1), QDate(2024, 12, 31)});
}

// Types the text into a cell of a trading line grid and ends it with Enter.
inline void typeCell(TradingLineGrid* grid, int row, int column, const QString& text) {
    grid->Matrixpad1->goToRow(row, column);
    QApplication::processEvents();
    for (const QChar ch : text) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
}

}  // namespace tradingtest

// A trading form test on a company whose user holds the eight forms' rights, on 15 March
// 2024, with the customer prefix '01'.
class TradingFormTest : public MasterFormTest {
protected:
    TradingFormTest() : MasterFormTest(tradingtest::menuIds(), true) {}

    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        registerTradingWindows();
        gd_defaultdate = QDate(2024, 3, 15);
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('01', ?)"),
                     {QStringLiteral("คุณ")});
    }

    // The kind's form, opened through the window registry as its menu opens it.
    TradingDocumentForm* open(TradingKind kind) {
        const WindowFactory factory = windowFactory(tradingKind(kind).windowName);
        EXPECT_TRUE(bool(factory));
        return openForm<TradingDocumentForm>([factory] { return factory(); });
    }

    // Types the text into a cell of the sales grid and ends it with Enter.
    void typeCell(TradingDocumentForm* f, int row, int column, const QString& text) {
        tradingtest::typeCell(f->lineGrid, row, column, text);
    }
};
