/*
 * Turns document lines into the values the totals functions read, and keeps an open document's
 * totals in step with its edits. The free functions convert stored figures and lines; SalesTotals
 * holds a keeper with the lines and terms, and beside it the last totals computed from them. Line
 * edits and changes of mode, rate, discount or typed VAT pass through change(), which applies,
 * recomputes and rolls back on a throw, while load() and setTransport() replace the state on their
 * own paths. packsOf() stands apart and touches no document.
 */
#include "documents/trading/SalesTotals.h"

#include "core/SvError.h"

#include <limits>
#include <stdexcept>

using namespace salesline;

namespace sales {

std::optional<VatMode> vatModeAt(int index) {
    switch (index) {
        case 0:
            return VatMode::Exclusive;
        case 1:
            return VatMode::Inclusive;
        case 2:
            return VatMode::None;
        default:
            return std::nullopt;
    }
}

int indexOf(VatMode mode) { return int(mode); }

bool isCounted(const DocumentLine& line) { return !line.text(Name).trimmed().isEmpty(); }

bool bearsVat(const DocumentLine& line) {
    // The mark is compared whole, without trimming: "v" bears VAT, "V" followed by a blank does
    // not.
    return line.text(VatMark).compare(QLatin1String("V"), Qt::CaseInsensitive) == 0;
}

void computeLineAmount(DocumentLine& line) {
    if (!isCounted(line)) return;
    line.setAmount(Amount, lineAmount({line.amount(Quantity), line.amount(Price), line.amount(Discount), false}));
}

TotalsLine totalsLineOf(const DocumentLine& line) {
    // An uncounted line still yields an entry, so entry i stays line i; setLineVats() and the row
    // numbers of the edits rely on that.
    if (!isCounted(line)) return {Decimal(), Decimal(), Decimal(), false, Decimal()};
    return {line.amount(Quantity), line.amount(Price), line.amount(Discount), bearsVat(line), line.amount(Amount)};
}

QVector<TotalsLine> totalsLinesOf(const DocumentLines& lines) {
    QVector<TotalsLine> out;
    out.reserve(lines.size());
    for (const DocumentLine& l : lines) out << totalsLineOf(l);
    return out;
}

DocumentTotals salesTotals(const DocumentLines& lines, const TotalsTerms& terms) {
    return computeTotals(totalsLinesOf(lines), terms);
}

// Example: 3 x 33.35 is 100.05, and 10 percent of it is 10.005, which gives 10.01.
Decimal lineDiscountOfPercent(const Decimal& quantity, const Decimal& price, const Decimal& percent) {
    Decimal gross;
    try {
        gross = quantity * price;
    } catch (const std::overflow_error&) {
        throw SvError(SvError::Overflow, decimalOutOfRangeMessage());
    }
    return mulDivToSatang(gross, percent, Decimal(100));
}

TotalsTerms storedTerms(int vatType, const Decimal& vatrate, const Decimal& discount, const Decimal& discountPercent) {
    // The typed VAT and the transport stay at their defaults here; a caller holding stored ones
    // sets them on the result.
    TotalsTerms t;
    t.vat = vatModeAt(vatType).value_or(VatMode::Exclusive);
    t.vatRate = vatrate;
    t.discount = DocumentDiscount::fromStored(discount, discountPercent);
    return t;
}

void setLineVats(DocumentLines& lines, const DocumentTotals& totals) {
    // The totals must come from these same lines, since the shares are matched back by index.
    const QVector<Decimal> vats = lineVats(totalsLinesOf(lines), totals);
    for (int i = 0; i < lines.size(); ++i) lines[i].setAmount(LineVat, vats[i]);
}

// ---- the open document ---------------------------------------------------------------------

SalesTotals::SalesTotals() { m_totals = m_keeper.totals(); }

void SalesTotals::load(const DocumentLines& lines, const TotalsTerms& terms) {
    // Built aside and copied in last, so a throw leaves the lines and totals as they were.
    TotalsKeeper keeper;
    keeper.setTerms(terms);
    keeper.setLines(totalsLinesOf(lines));
    const DocumentTotals totals = keeper.totals();
    m_keeper = keeper;
    m_totals = totals;
}

void SalesTotals::load(const DocumentLines& lines, const TotalsTerms& terms, const Decimal& storedVat) {
    TotalsTerms t = terms;
    // The first pass runs without a typed VAT to learn what the lines give. Where that is 7.00 and
    // 7.01 was stored, the second pass keeps 7.01 as typed.
    t.typedVat.reset();
    load(lines, t);
    if (m_totals.vat != storedVat) {
        t.typedVat = storedVat;
        load(lines, t);
    }
}

template <typename Change>
void SalesTotals::change(Change&& apply, bool dropTypedVat) {
    TotalsKeeper before = m_keeper;
    try {
        apply(m_keeper);
        // Read after the change is applied, so that writing the terms back keeps what it has just
        // set.
        TotalsTerms terms = m_keeper.terms();
        if (dropTypedVat) terms.typedVat.reset();
        m_keeper.setTerms(terms);
        DocumentTotals totals = m_keeper.totals();
        // m_totals still holds the totals from before the change. If the grand total goes from
        // 107.00 to 214.00 with a transport quantity of 5, the quantity becomes 0 and the totals
        // are taken again, so that the charge agrees with it.
        if (totals.grandTotal != m_totals.grandTotal && !terms.transportQuantity.isZero()) {
            terms.transportQuantity = Decimal();
            m_keeper.setTerms(terms);
            totals = m_keeper.totals();
        }
        m_totals = totals;
    } catch (...) {
        // Only the keeper needs restoring: m_totals is assigned last, after everything that can
        // refuse the change.
        m_keeper = before;
        throw;
    }
}

void SalesTotals::setLine(int row, const DocumentLine& line) {
    const TotalsLine t = totalsLineOf(line);
    change(
        [&](TotalsKeeper& k) {
            if (row == k.lineCount())
                k.insertLine(row, t);
            else
                k.setLine(row, t);
        },
        true);
}

void SalesTotals::insertLine(int row, const DocumentLine& line) {
    const TotalsLine t = totalsLineOf(line);
    change([&](TotalsKeeper& k) { k.insertLine(row, t); }, true);
}

void SalesTotals::removeLine(int row) {
    change([&](TotalsKeeper& k) { k.removeLine(row); }, true);
}

void SalesTotals::setLines(const DocumentLines& lines) {
    const QVector<TotalsLine> t = totalsLinesOf(lines);
    change([&](TotalsKeeper& k) { k.setLines(t); }, true);
}

namespace {
template <typename F>
auto onTerms(F f) {
    // Rewrites the whole terms with one value altered, so the others survive. The setters' lambdas
    // refer to their arguments, so the result must run before the setter returns, as change()
    // does.
    return [f](TotalsKeeper& k) {
        TotalsTerms t = k.terms();
        f(t);
        k.setTerms(t);
    };
}
}  // namespace

void SalesTotals::setVatMode(VatMode mode) {
    change(onTerms([&](TotalsTerms& t) { t.vat = mode; }), true);
}

void SalesTotals::setVatRate(const Decimal& rate) {
    change(onTerms([&](TotalsTerms& t) { t.vatRate = rate; }), true);
}

void SalesTotals::setDiscountAmount(const Decimal& amount) {
    change(onTerms([&](TotalsTerms& t) { t.discount = DocumentDiscount::amount(amount); }), true);
}

void SalesTotals::setDiscountPercent(const Decimal& percent) {
    change(onTerms([&](TotalsTerms& t) { t.discount = DocumentDiscount::percent(percent); }), true);
}

void SalesTotals::setTypedVat(const Decimal& vat) {
    // Passing true here would drop the VAT just typed.
    change(onTerms([&](TotalsTerms& t) { t.typedVat = vat; }), false);
}

void SalesTotals::setTransport(const Decimal& quantity, const Decimal& rate) {
    // Rolls back as change() does, but leaves a typed VAT alone and never resets the quantity just
    // entered.
    TotalsKeeper before = m_keeper;
    try {
        TotalsTerms t = m_keeper.terms();
        t.transportQuantity = quantity;
        t.transportRate = rate;
        m_keeper.setTerms(t);
        m_totals = m_keeper.totals();
    } catch (...) {
        m_keeper = before;
        throw;
    }
}

// ---- packs and payments --------------------------------------------------------------------

namespace {
// Hundredths of a four-place value, half to even.
constexpr int kDivisionByZero = 11;

qint64 hundredthsHalfEven(const Decimal& d) {
    const qint64 raw = d.raw();
    qint64 q = raw / 100;
    const qint64 r = raw % 100;
    const qint64 ar = r < 0 ? -r : r;
    // The remainder carries the sign of the value, hence the separate absolute value. 1.2350 gives
    // 123 rest 50, and odd 123 goes to 124; 1.2450 gives 124 rest 50 and stays.
    if (ar > 50 || (ar == 50 && (q % 2 != 0))) q += raw < 0 ? -1 : 1;
    return q;
}
}  // namespace

qint64 packsOf(const Decimal& quantity, const Decimal& packSize) {
    if (packSize.isZero()) return 0;
    const qint64 p = hundredthsHalfEven(packSize);
    const qint64 q = hundredthsHalfEven(quantity);
    constexpr qint64 kLongMax = std::numeric_limits<qint32>::max();
    // The limit applies to the hundredths, so a quantity above 21,474,836.47 is refused.
    if (p > kLongMax || p < -kLongMax - 1 || q > kLongMax || q < -kLongMax - 1)
        throw SvError(SvError::Overflow, QStringLiteral("Overflow"));
    // Reached by a pack size that is not zero but rounds to it, such as 0.0050; a true zero has
    // already returned 0 packs.
    if (p == 0) throw SvError(kDivisionByZero, QStringLiteral("Division by zero"));
    qint64 packs = q / p;
    // 25 pieces in packs of 12 are 2500 over 1200: 2 whole packs with a rest, so 3.
    if (q % p != 0) ++packs;
    return packs;
}

}  // namespace sales
