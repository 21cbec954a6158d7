/*
 * Checks the money arithmetic of a sales document purely in memory, with no database or widget.
 * Test lines get their amounts from computeLineAmount, and salesTotals turns finished lines plus a
 * set of terms into totals. SalesTotals holds the same lines and terms as an open document and
 * must give the same result after each edit. The order of edits matters in that class: a typed
 * VAT, a percent discount and a transport quantity each react differently to a later change. The
 * free functions for VAT shares, packs, remainders and percent discounts are checked on their own
 * with worked numbers.
 */
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "documents/trading/SalesTotals.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// The amounts of a sales document on its line values: the line amount, the totals of the
// open document after each edit, the typed discount and VAT, the transport quantity, the
// lines' VAT shares, packs and the cash sale's remainders.
namespace {

using namespace salesline;
using namespace sales;

// A number that does not parse throws with its text, so a typing slip in a table stops the test
// instead of reading an empty optional.
Decimal dec(const char* text) {
    const auto d = Decimal::parse(QString::fromUtf8(text));
    if (!d) throw std::invalid_argument(text);
    return *d;
}

// Builds a line the way an edited row ends up: the texts and numbers first, computeLineAmount
// last. The name has to be set before that call, because a line whose name is blank gets no
// amount. Line "b" with 1 x 600 less 100 comes out at 500.
DocumentLine line(const char* name, const char* vat, const char* qty, const char* price, const char* discount = "0") {
    DocumentLine l = blankLine(salesLineDescriptor());
    l.setText(ProductCode, QStringLiteral("P"));
    l.setText(Name, QString::fromUtf8(name));
    l.setText(VatMark, QString::fromUtf8(vat));
    l.setAmount(Quantity, dec(qty));
    l.setAmount(Price, dec(price));
    l.setAmount(Discount, dec(discount));
    computeLineAmount(l);
    return l;
}

// The rate is 7 percent throughout, so expected VAT figures can be checked by hand. The discount
// goes in as an amount, not a percent, and therefore does not move with the lines.
TotalsTerms terms(VatMode mode, const char* discount = "0") {
    TotalsTerms t;
    t.vat = mode;
    t.vatRate = Decimal(7);
    t.discount = DocumentDiscount::amount(dec(discount));
    return t;
}

// Kept as text so that each figure goes through dec exactly, without a binary floating-point step.
struct Expected {
    const char* total;
    const char* vatLines;
    const char* afterDiscount;
    const char* baseVat;
    const char* vat;
    const char* grandTotal;
};

void expectTotals(const DocumentTotals& t, const Expected& e, const std::string& name) {
    EXPECT_EQ(t.total, dec(e.total)) << name;
    EXPECT_EQ(t.vatLines, dec(e.vatLines)) << name;
    EXPECT_EQ(t.afterDiscount, dec(e.afterDiscount)) << name;
    EXPECT_EQ(t.baseVat, dec(e.baseVat)) << name;
    EXPECT_EQ(t.vat, dec(e.vat)) << name;
    EXPECT_EQ(t.grandTotal, dec(e.grandTotal)) << name;
}

// The lines typed one after the other and the discount typed last: one recompute per edit
// ends where the worked example ends, the VAT rounded to the satang.
TEST(SalesTotals, WorkedExampleAfterEditsInEveryVatMode) {
    // The lines are 1000 with VAT and 500 without, and the discount of 150 is spread in
    // proportion, so 100 of it falls on the VAT lines and leaves 900. Exclusive adds 7 percent of
    // 900, 63, to 1350. Inclusive takes 900 x 7 / 107 = 58.88 out of 1350, giving a base of 841.12
    // and 1291.12 after discount. None keeps the base of 900 but charges nothing.
    const struct {
        VatMode mode;
        Expected expected;
    } cases[] = {
        {VatMode::Exclusive, {"1500", "1000", "1350", "900", "63", "1413"}},
        {VatMode::Inclusive, {"1500", "1000", "1291.12", "841.12", "58.88", "1350"}},
        {VatMode::None, {"1500", "1000", "1350", "900", "0", "1350"}},
    };
    for (const auto& c : cases) {
        SalesTotals doc;
        // The document opens empty and Exclusive, so the other two modes are reached through
        // setVatMode, and the totals pass through intermediate states before the last edit.
        doc.load({}, terms(VatMode::Exclusive));
        doc.setVatMode(c.mode);
        doc.setLine(0, line("a", "V", "4", "250"));
        doc.setLine(1, line("b", "N", "1", "600", "100"));
        doc.setDiscountAmount(dec("150"));
        const std::string name = "mode " + std::to_string(indexOf(c.mode));
        expectTotals(doc.totals(), c.expected, name);
        EXPECT_EQ(doc.totals().discount, dec("150")) << name;
        // The same as one computation over the final lines.
        const DocumentTotals once =
            salesTotals({line("a", "V", "4", "250"), line("b", "N", "1", "600", "100")}, doc.terms());
        EXPECT_EQ(once.grandTotal, doc.totals().grandTotal) << name;
        EXPECT_EQ(once.vat, doc.totals().vat) << name;
    }
}

// Covers the edges of one computation. With VAT, a discount is taken only from a positive total,
// so no lines stay at 0 and -200 stays -200; without VAT it is always taken, giving -50 and -210.
// A positive total may still go below zero: 100 less 150 is -50, with VAT of -3.5. In the
// four-place case the total 100.005 is kept as it is, while the amount after discount rounds to
// 100.01.
TEST(SalesTotals, TableOfDocuments) {
    const struct {
        const char* name;
        DocumentLines lines;
        TotalsTerms terms;
        Expected expected;
    } cases[] = {
        {"no lines, on top", {}, terms(VatMode::Exclusive, "50"), {"0", "0", "0", "0", "0", "0"}},
        {"no lines, included", {}, terms(VatMode::Inclusive, "50"), {"0", "0", "0", "0", "0", "0"}},
        {"no lines, no VAT: minus the discount", {}, terms(VatMode::None, "50"), {"0", "0", "-50", "0", "0", "-50"}},
        {"line discount larger than the line",
         {line("a", "V", "1", "100", "130"), line("b", "V", "1", "200")},
         terms(VatMode::Exclusive),
         {"170", "170", "170", "170", "11.9", "181.9"}},
        {"negative lines: no discount taken with VAT",
         {line("a", "V", "-2", "100")},
         terms(VatMode::Exclusive, "10"),
         {"-200", "-200", "-200", "-200", "-14", "-214"}},
        {"negative lines without VAT take the discount",
         {line("a", "V", "-2", "100")},
         terms(VatMode::None, "10"),
         {"-200", "-200", "-210", "-210", "0", "-210"}},
        {"lower-case v bears VAT",
         {line("a", "v", "1", "107"), line("b", "", "1", "10")},
         terms(VatMode::Inclusive),
         {"117", "107", "110", "100", "7", "117"}},
        {"discount larger than the total",
         {line("a", "V", "1", "100")},
         terms(VatMode::Exclusive, "150"),
         {"100", "100", "-50", "-50", "-3.5", "-53.5"}},
        {"amounts of four places, VAT to the satang",
         {line("a", "V", "3", "33.3333"), line("b", "N", "0.5", "0.0101")},
         terms(VatMode::Exclusive),
         {"100.005", "99.9999", "100.01", "100", "7", "107.01"}},
        {"a line of blanks only is not counted, the lines below a blank row are",
         {line("a", "V", "1", "10"), line("   ", "V", "1", "1000"), line("", "V", "1", "500"),
          line("b", "V", "1", "20")},
         terms(VatMode::Exclusive),
         {"30", "30", "30", "30", "2.1", "32.1"}},
    };
    for (const auto& c : cases) expectTotals(salesTotals(c.lines, c.terms), c.expected, c.name);

    TotalsTerms typedVat = terms(VatMode::Inclusive, "150");
    typedVat.typedVat = dec("60");
    // The computed VAT is 58.88, so the amount after discount is 1350 - 58.88 = 1291.12. The typed
    // 60 then gives a base of 900 - 60 = 840 and a grand total of 1291.12 + 60 = 1351.12, which is
    // no longer the 1350 of the included prices.
    const DocumentTotals t = salesTotals({line("a", "V", "1", "1000"), line("b", "N", "1", "500")}, typedVat);
    // The typed VAT reaches the base and the grand total; the amount after discount keeps
    // the computed VAT out.
    expectTotals(t, {"1500", "1000", "1291.12", "840", "60", "1351.12"}, "typed VAT, included");
}

TEST(SalesTotals, LineAmountKeepsFourPlacesAndATypedAmountStands) {
    DocumentLine l = line("a", "V", "1.5", "33.3333", "0.0001");
    EXPECT_EQ(l.amount(Amount), dec("49.9999"));  // 49.99995 - 0.0001, half away from zero

    // A line without text is not computed.
    DocumentLine blank = line("  ", "V", "2", "10");
    EXPECT_EQ(blank.amount(Amount), Decimal());

    // An amount typed over the computed one is what the totals add.
    DocumentLine typed = line("a", "V", "2", "10");
    // Set after the helper has computed 20. The totals must add the stored amount as it stands;
    // recomputing quantity x price would lose the 25.
    typed.setAmount(Amount, dec("25"));
    EXPECT_EQ(salesTotals({typed}, terms(VatMode::None)).total, dec("25"));

    // The grid's "#,##0.00" text of a value of four places reads back unrounded.
    cKeelwork k;
    // The two places are a minimum, not a limit: further digits must survive in the text, or a
    // value would change merely by being shown in the grid and read back.
    for (const char* v : {"1234.5678", "0.0001", "-1234567.125", "100"}) {
        const QString shown = showLineAmount(dec(v), 2);
        EXPECT_EQ(k.GetNumberFromGrid(shown), dec(v)) << shown.toStdString();
    }
    EXPECT_EQ(showLineAmount(dec("1234.5"), 2), QStringLiteral("1,234.50"));
}

// The discount remembers how it was entered. An amount of 100 holds while the total grows from
// 1000 to 2500, and its percent reads 0. Ten percent is taken afresh each time: 250 of 2500, then
// 200 once the line of 500 is removed.
TEST(SalesTotals, ATypedDiscountAmountStaysAndAPercentFollowsTheLines) {
    SalesTotals doc;
    doc.load({line("a", "V", "1", "1000")}, terms(VatMode::Exclusive));
    doc.setDiscountAmount(dec("100"));
    doc.setLine(0, line("a", "V", "2", "1000"));
    doc.setLine(1, line("b", "N", "1", "500"));
    EXPECT_EQ(doc.totals().discount, dec("100"));
    EXPECT_EQ(doc.totals().discountPercent, Decimal());

    doc.setDiscountPercent(dec("10"));
    EXPECT_EQ(doc.totals().discount, dec("250"));
    doc.removeLine(1);
    EXPECT_EQ(doc.totals().discount, dec("200"));
    EXPECT_EQ(doc.totals().discountPercent, dec("10"));

    // A stored document: the discount amount as stored when no percent was typed.
    doc.load({line("a", "V", "1", "1000")}, [] {
        TotalsTerms t = terms(VatMode::Exclusive);
        // A stored percent of zero means the amount was typed, so 33.33 must survive the total
        // rising to 3000.
        t.discount = DocumentDiscount::fromStored(dec("33.33"), Decimal());
        return t;
    }());
    doc.setLine(0, line("a", "V", "3", "1000"));
    EXPECT_EQ(doc.totals().discount, dec("33.33"));
}

// The typed 70.05 lies close to the computed 70 on purpose, yet no change in the table computes to
// it: even the added line of 1 gives 70.07. That lets the amount itself show whether the typed VAT
// was dropped.
TEST(SalesTotals, ATypedVatLastsUntilALineTheRateTheModeOrTheDiscountChanges) {
    const DocumentLines lines = {line("a", "V", "1", "1000")};
    const struct {
        const char* what;
        std::function<void(SalesTotals&)> change;
        bool kept;
    } cases[] = {
        {"transport", [](SalesTotals& d) { d.setTransport(dec("2"), dec("30")); }, true},
        {"a line", [](SalesTotals& d) { d.setLine(0, line("a", "V", "2", "1000")); }, false},
        {"a line added", [](SalesTotals& d) { d.setLine(1, line("b", "V", "1", "1")); }, false},
        {"the rate", [](SalesTotals& d) { d.setVatRate(dec("10")); }, false},
        {"the mode", [](SalesTotals& d) { d.setVatMode(VatMode::Inclusive); }, false},
        {"the discount", [](SalesTotals& d) { d.setDiscountAmount(dec("1")); }, false},
        {"the percent", [](SalesTotals& d) { d.setDiscountPercent(dec("1")); }, false},
    };
    for (const auto& c : cases) {
        SalesTotals doc;
        doc.load(lines, terms(VatMode::Exclusive));
        doc.setTypedVat(dec("70.05"));
        EXPECT_EQ(doc.totals().vat, dec("70.05")) << c.what;
        EXPECT_EQ(doc.totals().grandTotal, dec("1070.05")) << c.what;
        c.change(doc);
        EXPECT_EQ(doc.terms().typedVat.has_value(), c.kept) << c.what;
        EXPECT_EQ(doc.totals().vat == dec("70.05"), c.kept) << c.what;
    }
    // A stored document keeps the VAT it was saved with.
    TotalsTerms stored = terms(VatMode::Exclusive);
    stored.typedVat = dec("69.99");
    SalesTotals doc;
    doc.load(lines, stored);
    EXPECT_EQ(doc.totals().vat, dec("69.99"));
    // From the stored VAT amount: typed where it differs from the computed one.
    doc.load(lines, terms(VatMode::Exclusive), dec("69.99"));
    // A stored document carries only an amount, so load compares it with the computed 70: 69.99
    // becomes a typed VAT, while an equal 70 stays computed and follows later edits.
    EXPECT_EQ(doc.terms().typedVat, dec("69.99"));
    EXPECT_EQ(doc.totals().grandTotal, dec("1069.99"));
    doc.load(lines, terms(VatMode::Exclusive), dec("70"));
    EXPECT_FALSE(doc.terms().typedVat.has_value());
}

// The charge is quantity x rate, 3 x 12.5 = 37.5 at first. What clears the quantity is a different
// grand total, not the edit itself: renaming a line leaves 107 and keeps the 3, while a discount
// of 10 changes the grand total and sets the quantity to zero.
TEST(SalesTotals, AChangedGrandTotalClearsTheTransportQuantity) {
    TotalsTerms stored = terms(VatMode::Exclusive);
    stored.transportQuantity = dec("3");
    stored.transportRate = dec("12.5");
    SalesTotals doc;
    doc.load({line("a", "V", "1", "100")}, stored);
    EXPECT_EQ(doc.totals().transport, dec("37.5"));  // a load keeps it

    doc.setLine(0, line("a renamed", "V", "1", "100"));  // the grand total stays
    EXPECT_EQ(doc.terms().transportQuantity, dec("3"));
    doc.setTransport(dec("2.5"), dec("12.5"));
    EXPECT_EQ(doc.totals().transport, dec("31.25"));
    EXPECT_EQ(doc.totals().grandTotal, dec("107"));  // the charge is outside the grand total

    doc.setDiscountAmount(dec("10"));
    EXPECT_EQ(doc.terms().transportQuantity, Decimal());
    EXPECT_EQ(doc.totals().transport, Decimal());
}

TEST(SalesTotals, ARefusedChangeLeavesTheDocumentAsItWas) {
    SalesTotals doc;
    doc.load({line("a", "V", "1", "100")}, terms(VatMode::Exclusive));
    const DocumentTotals before = doc.totals();
    DocumentLine huge = line("b", "V", "1", "0");
    // The amount is put in directly, since this largest value cannot be added to the existing 100
    // without overflowing.
    huge.setAmount(Amount, Decimal::fromRaw(Decimal::kMaxRaw));
    EXPECT_THROW(doc.setLine(1, huge), SvError);
    // The new line must be gone again after the failure, otherwise every later recompute would
    // fail on it too.
    EXPECT_EQ(doc.lineCount(), 1);
    EXPECT_EQ(doc.totals().grandTotal, before.grandTotal);
    // Included VAT divides by 100 plus the rate, so the mode has to be Inclusive before a rate of
    // -100 can fail.
    doc.setVatMode(VatMode::Inclusive);
    EXPECT_THROW(doc.setVatRate(dec("-100")), SvError);  // divides by zero
    EXPECT_EQ(doc.terms().vatRate, Decimal(7));
}

// The discount leaves 93.33 of the 100 that bears VAT, so the document's VAT is 6.53. Three shares
// rounded separately would be 2.18 each, 6.54 together, so one line has to give up a satang. The
// first keeps 2.18, which puts the correction on a later VAT line; the line marked N gets none.
TEST(SalesTotals, LineVatsAddUpToTheDocumentVat) {
    DocumentLines lines = {line("a", "V", "1", "33.33"), line("b", "N", "1", "50"), line("c", "v", "1", "33.33"),
                           line("d", "V", "1", "33.34")};
    const DocumentTotals t = salesTotals(lines, terms(VatMode::Exclusive, "10"));
    setLineVats(lines, t);
    EXPECT_EQ(lines[1].amount(LineVat), Decimal());
    EXPECT_EQ(lines[0].amount(LineVat) + lines[2].amount(LineVat) + lines[3].amount(LineVat), t.vat);
    EXPECT_EQ(lines[0].amount(LineVat), dec("2.18"));
}

// Position -1, a list with nothing selected, gives no mode. The loop ties both directions
// together, so the list order cannot change in one of them alone.
TEST(SalesTotals, VatModesByListPosition) {
    EXPECT_EQ(vatModeAt(0), VatMode::Exclusive);
    EXPECT_EQ(vatModeAt(1), VatMode::Inclusive);
    EXPECT_EQ(vatModeAt(2), VatMode::None);
    EXPECT_EQ(vatModeAt(-1), std::nullopt);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(indexOf(*vatModeAt(i)), i);
}

// Both numbers are brought to hundredths before dividing, and any rest costs a whole pack: 2.51 /
// 1.25 is 251 / 125, so 3, but 2.5049 becomes 250 and needs only 2. A pack of 0.006 counts as
// 0.01, giving 500. A pack size of exactly 0 returns 0 packs instead of failing.
TEST(SalesTotals, PacksRoundUpToWholePacksOnHundredths) {
    const struct {
        const char* quantity;
        const char* pack;
        qint64 packs;
    } cases[] = {
        {"10", "3", 4},       {"9", "3", 3},         {"2.5", "1.25", 2},  {"2.51", "1.25", 3},
        {"12", "6", 2},       {"0", "6", 0},         {"5", "0", 0},       {"2.505", "1", 3},
        {"2.515", "2.52", 1}, {"2.5049", "1.25", 2}, {"5", "0.006", 500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(packsOf(dec(c.quantity), dec(c.pack)), c.packs) << c.quantity << " / " << c.pack;
    // A pack size whose hundredths come to 0 divides by zero; hundredths past 32 bits overflow.
    for (const char* pack : {"0.005", "0.004", "0.0001"}) {
        SCOPED_TRACE(pack);
        // Caught by hand because the error number matters as well as the type: callers get 11,
        // division by zero.
        try {
            packsOf(dec("5"), dec(pack));
            ADD_FAILURE() << "no failure";
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), 11);
        }
    }
    // In hundredths this is 2147483700, just above the 32-bit limit of 2147483647; the next lower
    // whole quantity gives 2147483600 and still fits.
    EXPECT_THROW(packsOf(dec("21474837"), dec("1")), SvError);
    EXPECT_EQ(packsOf(dec("21474836"), dec("1")), 21474836);
}

// Other income adds to what is due and the remaining entries reduce it: 1000 + 50 - 300 - 200 - 10
// - 30 = 510. Each remainder leaves out its own field, so asking again after filling it in gives
// the same answer. Overpayment is not cut off at zero: cheques of 2000 give -1190.
TEST(SalesTotals, CashAndTransferRemainders) {
    CashPayments p;
    p.grandTotal = dec("1000");
    EXPECT_EQ(cashRemainder(p), dec("1000"));
    p.otherIncome = dec("50");
    p.cheques = dec("300");
    p.transfer = dec("200");
    p.otherPayments = dec("10");
    p.withholding = dec("30");
    EXPECT_EQ(cashRemainder(p), dec("510"));
    p.cash = cashRemainder(p);
    EXPECT_EQ(cashRemainder(p), dec("510"));  // the cash itself is not subtracted
    // The transfer takes what the cash leaves; a transfer already entered is replaced.
    EXPECT_EQ(transferRemainder(p), dec("200"));
    p.cheques = dec("2000");
    EXPECT_EQ(cashRemainder(p), dec("-1190"));
}

// F9's discount: the percent of quantity x price, rounded once to the satang from the exact
// product (no rounding to four places on the way), half away from zero on either sign.
TEST(SalesTotals, LineDiscountOfAPercent) {
    const struct {
        const char *quantity, *price, *percent, *discount;
    } cases[] = {
        {"2", "90.25", "10", "18.05"}, {"3", "33.3333", "12.5", "12.5"},  // 12.4999875
        {"1", "0.1", "4.99", "0"},                                        // 0.00499, not 0.01 through 0.0050
        {"1", "1", "0.5", "0.01"},                                        // 0.005 up
        {"-1", "1", "0.5", "-0.01"},                                      // and down on a negative line
        {"0", "100", "10", "0"},       {"5", "20", "0", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineDiscountOfPercent(dec(c.quantity), dec(c.price), dec(c.percent)), dec(c.discount))
            << c.quantity << " x " << c.price << " x " << c.percent << "%";
    // The product of 8.1 x 10^17 must raise an error rather than come back as a wrapped amount.
    EXPECT_THROW(lineDiscountOfPercent(dec("900000000"), dec("900000000"), dec("10")), SvError);
}

}  // namespace
