// A settlement's VAT figures: an amount split by the VAT mode to the satang, the VAT button
// giving one result however often pressed, the calculation base of a service settlement
// and the VAT shared by payment when it is the settled documents' own.
#include "documents/debts/Settlement.h"

#include <gtest/gtest.h>

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

TEST(SettlementVatTest, TheButtonSplitsOnceHoweverOftenPressed) {
    const struct {
        const char* name;
        int mode;
        const char *base, *vat;          // the boxes before the press
        const char *wantBase, *wantVat;  // after one press and after a second
    } cases[] = {
        {"included", 1, "107", "0", "100.00", "7.00"},
        {"included, a new amount typed over a split", 1, "214", "7", "200.00", "14.00"},
        {"on top", 0, "107", "0", "107.00", "7.49"},
        {"on top rounds half away from zero", 0, "0.50", "0", "0.50", "0.04"},
        {"none", 2, "107", "5", "107.00", "0.00"},
        {"a decrease included", 1, "-107", "0", "-100.00", "-7.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VatSplit v = recalculatedVat({dec(c.base), dec(c.vat)}, dec("7"), c.mode);
        EXPECT_EQ(v.base.format(2), QString::fromLatin1(c.wantBase));
        EXPECT_EQ(v.vat.format(2), QString::fromLatin1(c.wantVat));
        v = recalculatedVat(v, dec("7"), c.mode);
        EXPECT_EQ(v.base.format(2), QString::fromLatin1(c.wantBase));
        EXPECT_EQ(v.vat.format(2), QString::fromLatin1(c.wantVat));
    }
}

TEST(SettlementVatTest, TheVatFollowsTheDocumentsOrTheTypedFigures) {
    Settlement s;
    s.productType = 1;
    auto line = [](const char* vatFlag, const char* amount, const char* pay, const char* base, const char* vat) {
        DocumentLine l = blankLine(Settlement::lineDescriptor());
        l.setText(settleline::DocnoRef, QStringLiteral("D"));
        l.setText(settleline::Vattype, QString::fromLatin1(vatFlag));
        l.setAmount(settleline::Amount, dec(amount));
        l.setAmount(settleline::Payment, dec(pay));
        l.setAmount(settleline::Basevat, dec(base));
        l.setAmount(settleline::Amountvat, dec(vat));
        return l;
    };
    // Half of an invoice of 1,070 (VAT 70), a decrease of 107 (VAT 7) wholly, a line without VAT.
    s.lines << line("V", "1070", "535", "1000", "70") << line("V", "-107", "-107", "100", "7")
            << line("N", "50", "50", "50", "0");
    EXPECT_EQ(s.baseVat(), dec("400"));
    EXPECT_EQ(s.vat(), dec("28"));
    EXPECT_EQ(s.calculationBase(), dec("428"));
    s.productType = 0;
    EXPECT_EQ(s.calculationBase(), Decimal());
    EXPECT_FALSE(s.recordsTaxInvoice());

    s.vatFromDocuments = false;
    s.typedBaseVat = dec("400");
    s.typedVat = dec("28");
    EXPECT_EQ(s.baseVat(), dec("400"));
    EXPECT_EQ(s.vat(), dec("28"));
    s.vatType = 2;
    EXPECT_EQ(s.vat(), Decimal());

    // A percent gives the discount of the total; 0 keeps the amount typed.
    s.discount = dec("10");
    EXPECT_EQ(s.grandTotal(), dec("468"));
    s.discountPercent = dec("2.5");
    EXPECT_EQ(s.discountTaken(), dec("11.95"));
    EXPECT_EQ(s.grandTotal(), dec("466.05"));
}

}  // namespace
