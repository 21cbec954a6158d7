/*
 * Computes a document's totals in whole raw units through 128-bit integers, so that products are
 * exact and rounding happens once. Lines reach computeTotals as LineSums, made by a TotalsKeeper
 * whether the document is open or summed in one go. computeTotals then takes the discount off,
 * splits it between lines with and without VAT, and works out the VAT for the chosen mode.
 * lineVats runs afterwards, spreading the finished VAT back over the same lines. Results past the
 * range leave as SvError, including overflow_error raised by Decimal arithmetic.
 */
#include "documents/DocumentTotals.h"

#include "core/SvError.h"

#include <stdexcept>

// __extension__ keeps pedantic builds quiet about the non-standard type. The product of two 64-bit
// raws always fits in it.
__extension__ typedef __int128 Int128;

namespace {

[[noreturn]] void refuseOutOfRange() { throw SvError(SvError::Overflow, decimalOutOfRangeMessage()); }

// The range is tested before the narrowing cast, which would otherwise cut the high bits off and
// return a wrong amount.
Decimal checkedSum(Int128 raw) {
    if (raw > Decimal::kMaxRaw || raw < -Decimal::kMaxRaw) refuseOutOfRange();
    return Decimal::fromRaw(std::int64_t(raw));
}

// n / d rounded half away from zero; d != 0.
Int128 divRound(Int128 n, Int128 d) {
    const bool neg = (n < 0) != (d < 0);
    const Int128 an = n < 0 ? -n : n;
    const Int128 ad = d < 0 ? -d : d;
    Int128 q = an / ad;
    // Compares the remainder with what is left to the divisor, which is the half test without
    // doubling. 5 / 2 leaves 1 against 1 and gives 3; -5 / 2 gives -3, as the sign is put back
    // last.
    if (an % ad >= ad - an % ad) ++q;
    return neg ? -q : q;
}

Decimal toSatang(Decimal d) { return d.rounded(2); }

}  // namespace

Decimal mulDivToSatang(Decimal a, Decimal b, Decimal c) {
    if (c.isZero()) throw SvError(SvError::InvalidCall, QStringLiteral("อัตราภาษีไม่ถูกต้อง"));
    const Int128 product = Int128(a.raw()) * b.raw();
    // Raws carry four places, so a further division by 100 gives satang. 100 x 7 / 107 is 7
    // satang-hundreds short of no rounding loss: 1000000 x 70000 / 107000000 = 654.2, kept as 654
    // satang, 6.54.
    const Int128 satang = divRound(product, Int128(c.raw()) * 100);
    // An amount up to the largest stays one: where the satang above it does not exist, the
    // result is the largest satang amount below it.
    constexpr Int128 kLargestSatang = Decimal::kMaxRaw / 100;
    if ((satang > kLargestSatang || satang < -kLargestSatang)) {
        // The quotient at four places decides: if it fits, only the rounding went past the range
        // and the result is clamped; if not, checkedSum refuses it.
        const Int128 exact = divRound(product, Int128(c.raw()));
        if (exact <= Decimal::kMaxRaw && exact >= -Decimal::kMaxRaw)
            return Decimal::fromRaw(std::int64_t((satang < 0 ? -kLargestSatang : kLargestSatang) * 100));
    }
    return checkedSum(satang * 100);
}

DocumentDiscount DocumentDiscount::fromStored(Decimal amount, Decimal percent) {
    return percent.isZero() ? DocumentDiscount::amount(amount) : DocumentDiscount::percent(percent);
}

Decimal vatOf(Decimal base, Decimal rate) { return mulDivToSatang(base, rate, Decimal(100)); }

Decimal lineAmount(const TotalsLine& line) {
    // A typed amount returns before the multiplication, so quantity and price cannot overflow on
    // such a line.
    if (line.amount) return *line.amount;
    try {
        return line.quantity * line.price - line.discount;
    } catch (const std::overflow_error&) {
        refuseOutOfRange();
    }
}

LineSums sumLines(const QVector<TotalsLine>& lines) {
    // Goes through the keeper so that a one-off sum and an open document add up by the same code.
    TotalsKeeper keeper;
    keeper.setLines(lines);
    return keeper.sums();
}

DocumentTotals computeTotals(const LineSums& sums, const TotalsTerms& terms) {
    try {
        DocumentTotals t;
        t.total = sums.total;
        t.vatLines = sums.vatLines;
        t.quantity = sums.quantity;
        if (terms.discount.kind == DiscountKind::Percent) {
            t.discountPercent = terms.discount.value;
            t.discount = mulDivToSatang(sums.total, terms.discount.value, Decimal(100));
        } else {
            t.discount = toSatang(terms.discount.value);
        }
        // The VAT-bearing lines take their share of the discount; the rest falls on the others.
        // With VAT on top or included a total of 0 or less (no lines, returns) takes no
        // discount; without VAT the discount is always taken off.
        const bool discounted = terms.vat == VatMode::None || sums.total > Decimal();
        const Decimal taken = discounted ? t.discount : Decimal();
        // A zero total would be a zero divisor, so the share is then 0. With a total of 300, 200
        // of it bearing VAT, and a discount of 30, the share is 20, leaving gross 270 and grossVat
        // 180.
        const Decimal vatShare =
            sums.total.isZero() || !discounted ? Decimal() : mulDivToSatang(taken, sums.vatLines, sums.total);
        const Decimal gross = toSatang(sums.total) - taken;
        const Decimal grossVat = toSatang(sums.vatLines) - vatShare;

        switch (terms.vat) {
            case VatMode::Exclusive:
                t.baseVat = grossVat;
                // Continuing at 7%: the VAT on 180 is 12.60 and the grand total 282.60.
                t.vat =
                    terms.typedVat ? toSatang(*terms.typedVat) : mulDivToSatang(grossVat, terms.vatRate, Decimal(100));
                t.afterDiscount = gross;
                break;
            case VatMode::Inclusive: {
                // The VAT is taken out of the price: 180 x 7 / 107 = 11.78, so the base is 168.22,
                // afterDiscount 258.22 and the grand total 270 again.
                const Decimal computed = mulDivToSatang(grossVat, terms.vatRate, Decimal(100) + terms.vatRate);
                t.vat = terms.typedVat ? toSatang(*terms.typedVat) : computed;
                t.baseVat = grossVat - t.vat;
                // Uses the computed VAT even when one is typed, so a typed 11.80 moves the grand
                // total to 270.02 while the base becomes 168.20.
                t.afterDiscount = gross - computed;
                break;
            }
            // t.vat keeps its default here, and a typed VAT is not read.
            case VatMode::None:
                t.baseVat = grossVat;
                t.afterDiscount = gross;
                break;
        }
        t.grandTotal = t.afterDiscount + t.vat;
        t.transport = terms.transportQuantity * terms.transportRate;
        return t;
    } catch (const std::overflow_error&) {
        refuseOutOfRange();
    }
}

DocumentTotals computeTotals(const QVector<TotalsLine>& lines, const TotalsTerms& terms) {
    return computeTotals(sumLines(lines), terms);
}

// The totals must come from these same lines, since each share is lineAmount over totals.vatLines.
// A VAT of 1.00 over three equal lines gives 0.33, 0.33 and 0.34. When vatLines is zero the last
// VAT-bearing line takes the whole VAT; with no such line the loop never runs.
QVector<Decimal> lineVats(const QVector<TotalsLine>& lines, const DocumentTotals& totals) {
    QVector<Decimal> out(lines.size());
    int last = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].bearsVat) last = i;
    Decimal given;
    for (int i = 0; i < last; ++i) {
        if (!lines[i].bearsVat || totals.vatLines.isZero()) continue;
        out[i] = mulDivToSatang(totals.vat, lineAmount(lines[i]), totals.vatLines);
        given += out[i];
    }
    if (last >= 0) out[last] = totals.vat - given;
    return out;
}

TotalsKeeper::Kept TotalsKeeper::keep(const TotalsLine& line) {
    return {lineAmount(line), line.quantity, line.bearsVat};
}

// Sign 1 puts a line into the sums and -1 takes it out. The kept values are used both ways, so a
// removal cancels exactly what was added.
void TotalsKeeper::add(const Kept& k, int sign) {
    m_total += sign * Int128(k.amount.raw());
    if (k.bearsVat) m_vatLines += sign * Int128(k.amount.raw());
    m_quantity += sign * Int128(k.quantity.raw());
}

void TotalsKeeper::setLines(const QVector<TotalsLine>& lines) {
    QVector<Kept> kept;
    kept.reserve(lines.size());
    // Every line is computed before clear(), so a refused amount throws while the old lines and
    // sums still stand.
    for (const TotalsLine& l : lines) kept.append(keep(l));
    clear();
    m_lines = kept;
    for (const Kept& k : m_lines) add(k, 1);
}

void TotalsKeeper::setLine(int row, const TotalsLine& line) {
    const Kept k = keep(line);
    // The old line must leave the sums before its slot is overwritten, as its amounts are kept
    // nowhere else.
    add(m_lines.at(row), -1);
    m_lines[row] = k;
    add(k, 1);
}

void TotalsKeeper::insertLine(int row, const TotalsLine& line) {
    const Kept k = keep(line);
    m_lines.insert(row, k);
    add(k, 1);
}

void TotalsKeeper::removeLine(int row) {
    add(m_lines.at(row), -1);
    m_lines.remove(row);
}

// The terms stay; only the lines and their sums go.
void TotalsKeeper::clear() {
    m_lines.clear();
    m_total = m_vatLines = m_quantity = 0;
}

LineSums TotalsKeeper::sums() const { return {checkedSum(m_total), checkedSum(m_vatLines), checkedSum(m_quantity)}; }
