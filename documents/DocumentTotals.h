#pragma once
// The totals of a document, computed in one place for every document: the line amounts,
// the document discount (typed as an amount or as a percent), VAT added on top, included
// or none, and the transport charge.
//
// Rounding: a line amount keeps four places (quantity x price - line discount, half away
// from zero). The discount, the VAT base, the VAT and every total derived from them are
// rounded half away from zero to the satang, the VAT computed on the rounded base, so the
// printed invoice, the VAT register and the voucher agree.
//
// The discount is shared between the lines with and without VAT by their amounts. With
// VAT on top or included, a total of 0 or less (no lines, only returns) takes no
// discount; without VAT the discount is always taken off.
//
// Refusal: an amount or a sum past the columns' range (decimal(18,4)) and a VAT rate that
// divides by zero throw SvError, never a bare arithmetic exception: the caller reports
// its description and keeps the document as typed.
#include "core/Decimal.h"

#include <QString>
#include <QVector>

#include <optional>

// The positions stored in vattype: 0 VAT added on top, 1 included in the prices, 2 none.
enum class VatMode { Exclusive = 0, Inclusive = 1, None = 2 };
enum class DiscountKind { Amount, Percent };

struct TotalsLine {
    Decimal quantity;
    Decimal price;
    Decimal discount;      // the line's own discount, an amount
    bool bearsVat = true;  // the line's VAT kind is "V"
    // The amount as it stands on the line, where the user may type it over; when given,
    // the totals take it instead of quantity x price - discount.
    std::optional<Decimal> amount = std::nullopt;
};

// The document discount as the user typed it. A typed amount stays as typed whatever
// the lines become; a percent is taken of the lines' total at every computation.
struct DocumentDiscount {
    DiscountKind kind = DiscountKind::Amount;
    Decimal value;  // the amount, or the percent

    static DocumentDiscount amount(Decimal value) { return {DiscountKind::Amount, value}; }
    static DocumentDiscount percent(Decimal value) { return {DiscountKind::Percent, value}; }
    // From the stored discount and discount_percent: a percent other than 0 was typed as such.
    static DocumentDiscount fromStored(Decimal amount, Decimal percent);
};

// What the document says besides its lines.
struct TotalsTerms {
    VatMode vat = VatMode::Exclusive;
    Decimal vatRate = Decimal(7);  // percent
    DocumentDiscount discount;
    std::optional<Decimal> typedVat;  // a VAT amount typed over the computed one
    Decimal transportQuantity;
    Decimal transportRate;  // per packing unit
};

// The sums of the lines: what the document totals are computed from.
struct LineSums {
    Decimal total;     // sum of the line amounts
    Decimal vatLines;  // sum of the amounts of the lines that bear VAT
    Decimal quantity;  // sum of the quantities
};

struct DocumentTotals {
    Decimal total;            // total: sum of the line amounts
    Decimal quantity;         // sum of the line quantities
    Decimal vatLines;         // the VAT-bearing lines' amounts, before the discount
    Decimal discount;         // discount: the document discount as an amount, to the satang
    Decimal discountPercent;  // discount_percent: the percent typed, 0 for a typed amount
    Decimal afterDiscount;    // afterdiscount: after the discount, without the VAT
    Decimal baseVat;          // basevat: what the VAT is charged on, without the VAT
    Decimal vat;              // amountvat
    Decimal grandTotal;       // afterDiscount + vat
    Decimal transport;        // transport_value: quantity x rate, four places, outside the grand total
};

// a x b / c to the satang, half away from zero, from the exact product (rates and
// percents of an amount); a result up to the largest amount that would round past it is
// the largest satang amount. Throws SvError when c is 0 or the result leaves the range.
Decimal mulDivToSatang(Decimal a, Decimal b, Decimal c);

// quantity x price - discount, four places, half away from zero (the line's amount when given).
Decimal lineAmount(const TotalsLine& line);

// The VAT of a base at a rate (percent) to the satang, half away from zero, from the exact
// product; throws SvError when it leaves the range.
Decimal vatOf(Decimal base, Decimal rate);

// Sums the lines; throws SvError when a line amount or a sum leaves the range.
LineSums sumLines(const QVector<TotalsLine>& lines);
DocumentTotals computeTotals(const LineSums& sums, const TotalsTerms& terms);
DocumentTotals computeTotals(const QVector<TotalsLine>& lines, const TotalsTerms& terms);

// Each line's part of the document VAT (the lines' vat column), to the satang: the VAT
// shared over the VAT-bearing lines by their amounts, the last of them taking the
// remainder so that the parts add up to the document VAT; 0 on the other lines.
QVector<Decimal> lineVats(const QVector<TotalsLine>& lines, const DocumentTotals& totals);

// Keeps the line amounts and their sums of an open document so that one line's edit costs
// the same whatever the number of lines. Each call that changes a line recomputes only that
// line; totals() reads the sums. A line whose amount is refused leaves the keeper unchanged.
class TotalsKeeper {
public:
    void setTerms(const TotalsTerms& terms) { m_terms = terms; }
    const TotalsTerms& terms() const { return m_terms; }

    void setLines(const QVector<TotalsLine>& lines);
    void setLine(int row, const TotalsLine& line);     // row < lineCount()
    void insertLine(int row, const TotalsLine& line);  // row <= lineCount()
    void removeLine(int row);
    void clear();

    int lineCount() const { return int(m_lines.size()); }
    Decimal amount(int row) const { return m_lines.at(row).amount; }
    // Throws SvError when a sum leaves the range.
    LineSums sums() const;
    DocumentTotals totals() const { return computeTotals(sums(), m_terms); }

private:
    struct Kept {
        Decimal amount;
        Decimal quantity;
        bool bearsVat = false;
    };
    static Kept keep(const TotalsLine& line);
    void add(const Kept& k, int sign);

    TotalsTerms m_terms;
    QVector<Kept> m_lines;
    // Raw sums wider than a Decimal, so that a sum out of range on the way is no failure
    // and one out of range at the end is refused when read.
    __extension__ __int128 m_total = 0;
    __extension__ __int128 m_vatLines = 0;
    __extension__ __int128 m_quantity = 0;
};
