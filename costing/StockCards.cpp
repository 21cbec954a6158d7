// The two stock cards as values, fed one movement at a time.
#include "costing/StockCosting.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace costing {

namespace {

// 128 bits leave room for the product of two scaled 64-bit values before it is divided back down.
__extension__ typedef __int128 Int128;

Int128 divRound(Int128 n, Int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const bool neg = n < 0;
    const Int128 an = neg ? -n : n;
    Int128 q = an / d;
    // Rounds half away from zero: -25 by 10 leaves 2 and a remainder of 5, and 5 >= 10 - 5 lifts
    // it to 3, returned as -3. Comparing with d minus the remainder avoids doubling the remainder,
    // which could overflow.
    if (an % d >= d - an % d) ++q;
    return neg ? -q : q;
}

CardValue fit5(Int128 raw) {
    // The limit is the same on both sides of zero, so a value that fits can also be negated.
    if (raw > CardValue::kMaxRaw || raw < -CardValue::kMaxRaw)
        throw std::overflow_error("stock card value out of range");
    return CardValue::fromRaw(raw);
}

Int128 times(Int128 a, Int128 b) {
    Int128 r = 0;
    if (__builtin_mul_overflow(a, b, &r)) throw std::overflow_error("stock card value out of range");
    return r;
}

// Four places become five by a factor of 10, so nothing is rounded: 1.2345 is raw 12345 and
// becomes raw 123450.
CardValue d5(DecimalSum d) { return fit5(times(d.raw(), 10)); }

// A card value read back at four places, half away from zero.
DecimalSum d4(CardValue v) { return DecimalSum::fromRaw(divRound(v.raw(), 10)); }

// a × b of two four-place values, kept to five places.
CardValue product5(DecimalSum a, DecimalSum b) { return fit5(divRound(times(a.raw(), b.raw()), 1000)); }

// a ÷ b of two four-place values, to five places.
CardValue quotient5(DecimalSum a, DecimalSum b) {
    if (b.isZero()) throw std::domain_error("division by zero");
    // The scales of the two raw values cancel, and the factor sets five places: 10 by 3 is 100000
    // × 100000 / 30000, rounded to 333333, which is 3.33333.
    return fit5(divRound(times(a.raw(), 100000), b.raw()));
}

struct Triple {
    CardValue qty, cost, amount;
};

void setIn(CardRow& r, const Triple& t) {
    r.inQty = t.qty;
    r.inCost = t.cost;
    r.inAmount = t.amount;
}
void setOut(CardRow& r, const Triple& t) {
    r.outQty = t.qty;
    r.outCost = t.cost;
    r.outAmount = t.amount;
}
void setBal(CardRow& r, const Triple& t) {
    r.balQty = t.qty;
    r.balCost = t.cost;
    r.balAmount = t.amount;
}

Triple priced(CardValue qty, CardValue cost) { return {qty, cost, qty * cost}; }

CardRow blankRow(const Movement& m) {
    CardRow r;
    r.docno = m.docno;
    r.docdate = m.docdate;
    r.unitId = m.unitId;
    r.storeId = m.storeId;
    return r;
}

}  // namespace

// ---- first in, first out ------------------------------------------------------------------

void FifoCard::dropEmptyLayers() {
    // Layers used up by an issue stay in the list at quantity 0 until the next movement comes
    // through here.
    std::erase_if(m_layers, [](const Layer& l) { return l.qty.isZero(); });
}

CardRow FifoCard::row(const Movement& m) const { return blankRow(m); }

std::vector<Layer> FifoCard::closingLayers() const {
    std::vector<Layer> out;
    for (const Layer& l : m_layers)
        if (!l.qty.isZero()) out.push_back(l);
    return out;
}

namespace {

// The same key form serves for storing and looking up, so " inv1 " and "INV1" meet.
QString invoiceKey(const QString& taxno) { return taxno.trimmed().toUpper(); }

}  // namespace

CardValue FifoCard::returnCost(const Movement& m) const {
    const auto named = m_invoices.constFind(invoiceKey(m.taxnoRef));
    // The cost of a sales return is sought in order: the average of the invoice it names, the
    // latest issue's cost, the oldest layer with stock, and finally zero.
    if (!invoiceKey(m.taxnoRef).isEmpty() && named != m_invoices.constEnd() && !named->qty.isZero())
        return named->amount / named->qty;
    if (m_lastIssueCost) return *m_lastIssueCost;
    for (const Layer& l : m_layers)
        if (l.qty > CardValue()) return l.cost;
    return CardValue();
}

// The cost of an issue is what its rows took off the layers over the quantity they took.
void FifoCard::noteIssue(const Movement& m, const std::vector<CardRow>& out, std::size_t firstRow) {
    Issued issued;
    // The vector may already hold rows of earlier movements, so the sum starts at this issue's
    // first row.
    for (std::size_t i = firstRow; i < out.size(); ++i) {
        if (out[i].outQty) issued.qty += *out[i].outQty;
        if (out[i].outAmount) issued.amount += *out[i].outAmount;
    }
    // An issue that took nothing leaves the latest cost as it was and avoids a division by zero.
    if (issued.qty.isZero()) return;
    m_lastIssueCost = issued.amount / issued.qty;
    const QString key = invoiceKey(m.taxno);
    if (key.isEmpty()) return;
    const auto held = m_invoices.constFind(key);
    // The former value is copied before the entry changes, so that backTo can restore it; nullopt
    // records that the key was new. The copy must also come before the [] below, which may insert
    // and invalidate the iterator.
    m_invoiceChanges.emplace_back(key, held == m_invoices.constEnd() ? std::nullopt : std::optional<Issued>(*held));
    Issued& sold = m_invoices[key];
    // Several issues on one invoice add up, so a return against it gets their average cost.
    sold.qty += issued.qty;
    sold.amount += issued.amount;
}

// The layers are copied, but for the invoices the length of the change list is enough, since
// backTo undoes the entries beyond it.
FifoCard::Point FifoCard::point() const {
    return {closingLayers(), m_lastRow, m_lastIssueCost, m_invoiceChanges.size()};
}

void FifoCard::backTo(const Point& p) {
    // Changes are undone newest first, so a key changed twice ends at its oldest recorded value.
    // The pop runs after the body, which still refers to the last entry.
    for (; m_invoiceChanges.size() > p.invoiceChanges; m_invoiceChanges.pop_back()) {
        const auto& [key, before] = m_invoiceChanges.back();
        if (before)
            m_invoices[key] = *before;
        else
            m_invoices.remove(key);
    }
    m_layers = p.layers;
    m_lastRow = p.lastRow;
    m_lastIssueCost = p.lastIssueCost;
}

bool FifoCard::post(const Movement& m, std::vector<CardRow>& out) {
    const std::size_t firstRow = out.size();
    const bool below = postMovement(m, out);
    if (m.effect == QLatin1Char('-')) noteIssue(m, out, firstRow);
    return below;
}

bool FifoCard::postMovement(const Movement& m, std::vector<CardRow>& out) {
    const bool receipt = m.effect == QLatin1Char('+');
    if (!receipt && m.effect != QLatin1Char('-')) return false;
    const CardValue ratio = d5(m.ratio);
    // Quantity and cost are brought to the base unit: 2 at ratio 12 and cost 120 become 24 at 10.
    const CardValue q = d5(m.quantity) * ratio;
    dropEmptyLayers();
    const CardValue c = receipt && m.salesReturn ? returnCost(m) : d5(m.unitCost) / ratio;

    if (receipt) {
        postReceipt(m, q, c, out);
        return false;
    }
    return postIssue(m, q, out);
}

// A receipt of q at c: a new layer, or the one below zero brought back up; then a row per layer.
void FifoCard::postReceipt(const Movement& m, CardValue q, CardValue c, std::vector<CardRow>& out) {
    if (m_layers.empty()) {
        m_layers.push_back({1, q, c, q * c});
        CardRow r = row(m);
        r.itemNo = ++m_lastRow;
        setIn(r, priced(q, c));
        setBal(r, priced(q, c));
        out.push_back(r);
        return;
    }
    Layer& oldest = m_layers.front();
    // Empty layers are already gone, so a front layer that is not above zero is a shortfall, which
    // the receipt fills before any stock is kept.
    if (oldest.qty > CardValue()) {
        m_layers.push_back({m_layers.back().itemNo + 1, q, c, q * c});
    } else {
        const CardValue t = q + oldest.qty;
        // With -2 on the card, a receipt of 6 at 11 leaves a layer of 4 at 11. If the shortfall is
        // not exceeded, the layer is left alone here and the loop below adds the receipt.
        if (t > CardValue()) oldest = {oldest.itemNo, t, c, t * c};
    }
    bool first = true;
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        if (it->qty.isZero()) {
            it = m_layers.erase(it);
            continue;
        }
        CardRow r = row(m);
        r.itemNo = ++m_lastRow;
        if (it->qty > CardValue()) {
            setBal(r, {it->qty, it->cost, it->qty * it->cost});
        } else {
            // With -8 on the card, a receipt of 5 gives -3 here, shown without cost or amount. A
            // receipt of 8 gives 0, and the next movement drops that layer.
            it->qty = q + it->qty;
            setBal(r, {it->qty, CardValue(), CardValue()});
        }
        // The receipt stands on the first row only; on the others it would be counted again.
        if (first) setIn(r, priced(q, c));
        first = false;
        out.push_back(r);
        ++it;
    }
}

// An issue of q: on an empty card or one already below zero it only deepens the shortfall.
bool FifoCard::postIssue(const Movement& m, CardValue q, std::vector<CardRow>& out) {
    if (m_layers.empty()) {
        // The shortfall is kept as a layer with negative quantity and no cost, which later
        // receipts and issues recognise by its sign.
        m_layers.push_back({1, -q, CardValue(), CardValue()});
        CardRow r = row(m);
        r.itemNo = ++m_lastRow;
        setOut(r, {q, CardValue(), CardValue()});
        setBal(r, {-q, CardValue(), CardValue()});
        out.push_back(r);
        return -q < CardValue();
    }
    Layer& oldest = m_layers.front();
    if (oldest.qty < CardValue()) {
        // A shortfall of 3 and an issue of 4 give a balance of -7.
        const CardValue b = oldest.qty.abs() + q;
        oldest.qty = -b;
        CardRow r = row(m);
        r.itemNo = ++m_lastRow;
        setOut(r, {q, CardValue(), CardValue()});
        setBal(r, {-b, CardValue(), CardValue()});
        out.push_back(r);
        return -b < CardValue();
    }
    return takeFromLayers(m, q, out);
}

// An issue of q taken off the layers oldest first, a row per layer it reaches.
bool FifoCard::takeFromLayers(const Movement& m, CardValue q, std::vector<CardRow>& out) {
    // What is still to be taken. With layers of 5 at 10 and 3 at 12, an issue of 10 writes 5 at
    // 10, then 3 at 12, and 2 remain uncovered.
    CardValue x = q;
    const std::size_t firstRow = out.size();
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        Layer& l = *it;
        CardRow r = row(m);
        if (x > CardValue() && x == l.qty) {
            setOut(r, priced(l.qty, l.cost));
            setBal(r, {});
            x = CardValue();
            r.itemNo = ++m_lastRow;
            out.push_back(r);
            it = m_layers.erase(it);
            continue;
        }
        if (x > CardValue() && x < l.qty) {
            const CardValue rest = l.qty - x;
            setOut(r, priced(x, l.cost));
            // The layer keeps its number and cost; its amount is worked out again from the rest.
            l = {l.itemNo, rest, l.cost, rest * l.cost};
            setBal(r, {l.qty, l.cost, l.amount});
            x = CardValue();
        } else if (x > l.qty) {
            setOut(r, priced(l.qty, l.cost));
            setBal(r, {});
            x -= l.qty;
            // The used-up layer is emptied and not erased, because the last one may have to carry
            // the shortfall after the loop.
            l = {l.itemNo, CardValue(), CardValue(), CardValue()};
        } else if (x.isZero()) {
            // Once the issue is covered, the layers behind it get a row with their balance alone,
            // so the rows together show the stock left.
            setBal(r, priced(l.qty, l.cost));
        } else {
            ++it;  // a negative quantity meets no case: no row
            continue;
        }
        r.itemNo = ++m_lastRow;
        out.push_back(r);
        ++it;
    }
    if (x > CardValue() && out.size() > firstRow) {
        // The stock did not cover the issue: the rest stands only as the negative balance.
        out.back().balQty = -x;
        // In the example of 10 taken from 8, the last layer now stands at -2 without cost, ready
        // for the next receipt to fill.
        m_layers.back().qty = -x;
        return true;
    }
    return false;
}

// ---- moving average ------------------------------------------------------------------------

bool AverageCard::post(const Movement& m, std::vector<CardRow>& out) {
    const bool receipt = m.effect == QLatin1Char('+');
    if (!receipt && m.effect != QLatin1Char('-')) return false;
    const DecimalSum q = DecimalSum(m.quantity) * DecimalSum(m.ratio);
    DecimalSum c = DecimalSum(m.unitCost) / DecimalSum(m.ratio);
    // The amount is taken from the document's own quantity and cost, so rounding in the cost per
    // base unit does not reach it.
    DecimalSum total = DecimalSum(m.quantity) * DecimalSum(m.unitCost);
    const bool returned = receipt && m.salesReturn;
    if (returned) {
        // Back at the running average; a balance of exactly 0 has none left, so the goods
        // come back at the cost the latest issue took them off at.
        c = m_started && (!m_qty.isZero() || !m_lastIssueCost) ? m_cost : m_lastIssueCost.value_or(DecimalSum());
        total = q * c;
    }
    CardRow r = blankRow(m);
    if (!m_started) {
        r.itemNo = 1;
        const Triple own{d5(q), d5(c), d5(total)};
        if (receipt) {
            setIn(r, own);
            setBal(r, own);
        } else {
            setOut(r, own);
            r.outPriceSale = d5(c);
            // Nothing was held before, so the balance goes below zero with neither cost nor
            // amount.
            setBal(r, {-d5(q), CardValue(), CardValue()});
        }
    } else {
        r.itemNo = m_lastRow + 1;
        // These columns are priced at the average held before this movement, except for a return,
        // which uses the cost chosen above.
        const Triple moved =
            returned ? Triple{d5(q), d5(c), product5(q, c)} : Triple{d5(q), d5(m_cost), product5(q, m_cost)};
        if (receipt) {
            setIn(r, moved);
            const DecimalSum balance = q + m_qty;
            // At a balance of 0 the row's balance stays unset, which avoids the division and
            // starts the next average afresh. Otherwise 10 held for 50 plus 10 received for 70
            // give 20 at 6, amount 120.
            if (!balance.isZero()) {
                const DecimalSum amount = total + m_amount;
                setBal(r, {d5(balance), quotient5(amount, balance), d5(amount)});
            }
        } else {
            setOut(r, moved);
            // The movement's own cost per base unit is kept beside the average at which the goods
            // leave.
            r.outPriceSale = d5(c);
            const DecimalSum balance = m_qty - q;
            if (!balance.isZero()) {
                // A − q × C exactly, at eight places, before it is kept or divided.
                const Int128 amount8 = times(m_amount.raw(), 10000) - times(q.raw(), m_cost.raw());
                // Holding 30 at 3.3333 for 100, an issue of 10 leaves an amount of 66.66700 and a
                // cost of 3.33335 for the remaining 20.
                setBal(r,
                       {d5(balance), fit5(divRound(times(amount8, 10), balance.raw())), fit5(divRound(amount8, 1000))});
            }
        }
    }
    // A first issue leaves the balance's amount at 0: it took nothing off at cost.
    if (!receipt) m_lastIssueCost = m_started ? m_cost : DecimalSum();
    // The latest issue cost had to be set first, as it reads the started flag and the average as
    // they were before this movement.
    m_started = true;
    m_lastRow = r.itemNo;
    // The state carried on is the row's balance rounded to four places, so a cost shown as 3.33335
    // enters the next movement as 3.3334.
    m_qty = d4(r.balQty);
    m_cost = d4(r.balCost);
    m_amount = d4(r.balAmount);
    out.push_back(r);
    return !receipt && r.balQty < CardValue();
}

}  // namespace costing
