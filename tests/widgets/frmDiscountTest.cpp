/*
 * Checks a discount dialog that keeps a baht amount and a percentage of one total in step and
 * hands both back to the owner form on OK. The tests fill an OwnerForm, pass its widgets to the
 * dialog as a DiscountOwner, drive the dialog's boxes and buttons, then read the dialog or the
 * owner back. Most call the LostFocus handlers directly, since a dialog that isn't shown gets no
 * focus events. The owner is declared before the dialog and so outlives it, because OK writes
 * through the owner's pointers.
 */
#include "support/TestDb.h"
#include "widgets/TallyField.h"
#include "widgets/frmDiscount.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so the text must be a readable number such as
// "12.5".
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// A document form as the dialog sees it.
struct OwnerForm {
    // Must stay the first member: the widgets below are created as its children, and it deletes
    // them when it goes.
    QWidget form;
    TallyField* txttotal = new TallyField(&form);
    TallyField* txtdiscount = new TallyField(&form);
    QLabel* lblDiscountPercent = new QLabel(&form);

    OwnerForm(const char* total, const char* discount, const char* percentCaption) {
        txttotal->setValue(dec(total));
        txtdiscount->setValue(dec(discount));
        lblDiscountPercent->setText(QString::fromLatin1(percentCaption));
    }
    DiscountOwner owner() { return {txttotal, txtdiscount, lblDiscountPercent}; }
};

class DiscountTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
};

TEST_F(DiscountTest, AmountAndPercentageFollowEachOtherAndOkWritesTheOwner) {
    struct Case {
        const char* total;
        bool typeBaht;  // else the percentage is typed
        const char* typed;
        const char* otherBox;      // the other box after leaving the typed one
        const char* discountText;  // owner's discount box after OK
        const char* percentText;   // owner's percentage caption after OK
    };
    // The other box holds the exact result and the owner gets two decimals. 33.33 % of 80 is
    // 26.664 in the dialog and 26.66 on the owner.
    const Case cases[] = {
        {"2000", true, "250", "12.5", "250.00", "12.50%"},
        {"2000", false, "10", "200", "200.00", "10.00%"},
        {"100000", true, "1250", "1.25", "1,250.00", "1.25%"},
        {"3000", true, "250", "8.3333", "250.00", "8.33%"},  // not rounded while in step
        {"3000", false, "12.5", "375", "375.00", "12.50%"},
        {"80", false, "33.33", "26.664", "26.66", "33.33%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << (c.typeBaht ? " baht " : " percent ") << c.typed);
        OwnerForm owner(c.total, "0", "0%");
        frmDiscount dlg(owner.owner());
        TallyField* typedBox = c.typeBaht ? dlg.txtBaht : dlg.txtPercent;
        TallyField* otherBox = c.typeBaht ? dlg.txtPercent : dlg.txtBaht;
        // Setting the value stands for typing; the handler called next does what leaving the box
        // would do.
        typedBox->setValue(dec(c.typed));
        if (c.typeBaht)
            dlg.txtBaht_LostFocus();
        else
            dlg.txtPercent_LostFocus();
        EXPECT_EQ(otherBox->Value(), dec(c.otherBox));
        dlg.cmdOK->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(owner.txtdiscount->text(), QString::fromLatin1(c.discountText));
        // The owner's stored value is rounded along with its text: 26.66, not 26.664.
        EXPECT_EQ(owner.txtdiscount->Value(), dec(c.discountText));
        EXPECT_EQ(owner.lblDiscountPercent->text(), QString::fromLatin1(c.percentText));
    }
}

TEST_F(DiscountTest, LoadTakesTheOwnersValues) {
    OwnerForm owner("2000", "300", "15.00%");
    frmDiscount dlg(owner.owner());
    EXPECT_EQ(dlg.Total(), Decimal(2000));
    EXPECT_EQ(dlg.txtBaht->Value(), Decimal(300));
    EXPECT_EQ(dlg.txtPercent->Value(), Decimal(15));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ส่วนลด"));
}

TEST_F(DiscountTest, CloseAndEscLeaveTheOwnerAsItWas) {
    for (bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "close button");
        OwnerForm owner("2000", "100", "5.00%");
        frmDiscount dlg(owner.owner());
        // 500 of 2000 would be 25 %, so a dialog that wrote back early would change both owner
        // fields.
        dlg.txtBaht->setValue(Decimal(500));
        dlg.txtBaht_LostFocus();
        if (esc) {
            // Sent straight to the dialog, so the key arrives although the window is neither shown
            // nor active.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&dlg, &press);
        } else {
            dlg.cmdCancel->click();
        }
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(owner.txtdiscount->Value(), Decimal(100));
        EXPECT_EQ(owner.lblDiscountPercent->text(), QStringLiteral("5.00%"));
    }
}

TEST_F(DiscountTest, ZeroTotalKeepsThePercentageAndGivesNoAmount) {
    // A zero total cannot give a percentage by division, so the caption's 7.5 is used and the
    // owner's 50 counts as no amount.
    OwnerForm owner("0", "50", "7.5%");
    frmDiscount dlg(owner.owner());
    EXPECT_EQ(dlg.Percentage(), dec("7.5"));
    EXPECT_EQ(dlg.txtPercent->Value(), dec("7.5"));
    EXPECT_EQ(dlg.Amount(), Decimal(0));

    dlg.txtBaht->setValue(Decimal(80));
    EXPECT_EQ(dlg.Percentage(), dec("7.5"));
    // 20 % of a zero total is zero, which replaces the 80 set above.
    dlg.txtPercent->setValue(Decimal(20));
    dlg.txtPercent_LostFocus();
    EXPECT_EQ(dlg.txtBaht->Value(), Decimal(0));
}

TEST_F(DiscountTest, UnreadableCaptionAndMissingMembersCountAsZero) {
    {
        OwnerForm owner("0", "0", "n/a%");
        frmDiscount dlg(owner.owner());
        EXPECT_EQ(dlg.Percentage(), Decimal(0));
    }
    {
        frmDiscount dlg(DiscountOwner{});
        EXPECT_EQ(dlg.Total(), Decimal(0));
        EXPECT_EQ(dlg.Amount(), Decimal(0));
        EXPECT_EQ(dlg.Percentage(), Decimal(0));
        dlg.txtBaht->setValue(Decimal(10));
        dlg.cmdOK->click();  // nothing to write to; no failure
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

TEST_F(DiscountTest, EnterInTheBahtBoxMovesOnAndUpdatesThePercentage) {
    OwnerForm owner("2000", "0", "0%");
    frmDiscount dlg(owner.owner());
    dlg.show();
    // hasFocus() is true only inside the active window, so the dialog is shown and activated
    // first.
    QApplication::setActiveWindow(&dlg);
    dlg.txtBaht->setFocus();
    ASSERT_TRUE(dlg.txtBaht->hasFocus());
    dlg.txtBaht->setText(QStringLiteral("250"));  // typed, not yet taken
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // This one key has to take the text 250 as a value, move the focus and bring the percentage to
    // 250 / 2000 = 12.5 %.
    QCoreApplication::sendEvent(dlg.txtBaht, &enter);
    EXPECT_TRUE(dlg.txtPercent->hasFocus());
    EXPECT_EQ(dlg.txtBaht->Value(), Decimal(250));
    EXPECT_EQ(dlg.txtPercent->Value(), dec("12.5"));
    EXPECT_TRUE(dlg.isVisible());  // Enter did not press a button
}

}  // namespace
