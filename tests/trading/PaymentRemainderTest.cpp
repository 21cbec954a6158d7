#include "pages/PaymentRemainder.h"
#include "support/TestDb.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The cash sale's remainder buttons and F9 in their boxes, on real widgets.
namespace {

TEST(PaymentRemainderTest, EachBoxTakesWhatTheOtherPaymentsLeaveOpen) {
    ensureApplication();
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* cash = new TallyField(&host);
    auto* transfer = new TallyField(&host);
    layout->addWidget(cash);
    layout->addWidget(transfer);
    CashPayments p;
    p.grandTotal = Decimal(1000);
    p.otherIncome = Decimal(50);
    p.cheques = Decimal(300);
    p.otherPayments = Decimal(20);
    p.withholding = Decimal(30);
    PaymentRemainder r(
        &host,
        [&] {
            CashPayments now = p;
            now.cash = cash->Value();
            now.transfer = transfer->Value();
            return now;
        },
        cash, transfer);
    int changes = 0;
    QObject::connect(&r, &PaymentRemainder::changed, [&] { ++changes; });
    host.show();
    QApplication::setActiveWindow(&host);

    transfer->setValue(Decimal(100));
    r.cmdAutoPrice[0]->click();
    EXPECT_EQ(cash->Value(), Decimal(600));  // 1000 + 50 - 300 - 100 - 20 - 30
    r.cmdAutoPrice[0]->click();
    EXPECT_EQ(cash->Value(), Decimal(600));  // the cash box itself does not count
    // F9 in the transfer box: the cash counts, the transfer entered is replaced.
    transfer->setFocus();
    QTest::keyClick(transfer, Qt::Key_F9);
    EXPECT_EQ(transfer->Value(), Decimal(100));
    cash->setValue(Decimal(1000));
    QTest::keyClick(transfer, Qt::Key_F9);
    EXPECT_EQ(transfer->Value(), Decimal(-300));  // more paid than due: negative
    EXPECT_EQ(changes, 4);
}

}  // namespace
