#pragma once
// The totals of a document, computed in one place for every document: the line amounts,
// the discount, VAT added on top, included or none, and transport.
//
// Rounding: a line amount keeps four places (quantity x price - line discount, half away
// from zero). The VAT is computed on the base rounded to the satang and is itself rounded
// half away from zero to the satang, as is every total derived from it, so the printed
// invoice, the VAT register and the voucher agree.
#include "core/Decimal.h"

#include <QVector>

enum class VatMode { None, Exclusive, Inclusive };  // no VAT, added on top, included in the prices
enum class DiscountKind { Amount, Percent };

struct TotalsLine {
    Decimal quantity;
    Decimal price;
    Decimal discount;  // the line's own discount as an amount
};

struct TotalsInput {
    QVector<TotalsLine> lines;
    VatMode vat = VatMode::Exclusive;
    Decimal vatRate = Decimal(7);  // percent
    DiscountKind discountKind = DiscountKind::Amount;
    Decimal discount;   // the document's discount: an amount, or a percent of the lines' sum
    Decimal transport;  // added after the VAT, no VAT on it
};

struct DocumentTotals {
    QVector<Decimal> lineAmounts;  // four places each
    Decimal linesTotal;            // sum of the line amounts
    Decimal discount;              // the document's discount as an amount
    Decimal afterDiscount;         // linesTotal - discount
    Decimal base;                  // the VAT base, to the satang
    Decimal vat;                   // to the satang
    Decimal net;                   // base + vat + transport
};

// Four places, half away from zero.
Decimal lineAmount(const TotalsLine& line);
DocumentTotals computeTotals(const TotalsInput& input);
