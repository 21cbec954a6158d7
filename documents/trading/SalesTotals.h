#pragma once
// The amounts of a sales document (cash sale, credit sale, sales return, sales increase)
// over its lines, DocumentLine values over salesLineDescriptor(): each line's amount, the
// document totals through the one totals function (DocumentTotals), the lines' shares of
// the VAT, and the packs of the transport. Values
// only: no widgets and no SQL.
//
// A line counts once its text (the Name column) holds more than blanks, the lines the
// save keeps: a blank row between lines leaves the lines below it counted.
#include "core/Decimal.h"
#include "documents/DocumentLines.h"
#include "documents/DocumentTotals.h"
#include "documents/PaymentLines.h"
#include "documents/trading/SalesLines.h"

#include <optional>

namespace sales {

// The VAT mode at a position of the VAT type choice: 0 "ภาษีแยกนอก" (on top),
// 1 "ภาษีรวมใน" (included), 2 "ไม่คิดภาษี" (none); nullopt for no choice.
std::optional<VatMode> vatModeAt(int index);
int indexOf(VatMode mode);

// The line takes part in the amounts: its text holds more than blanks.
bool isCounted(const DocumentLine& line);
// The line bears VAT: its VAT mark reads "V" in any case.
bool bearsVat(const DocumentLine& line);

// Amount := quantity x price - discount, four places, half away from zero; a line that is
// not counted is left as it is. Throws SvError when the amount leaves the range.
void computeLineAmount(DocumentLine& line);

// The line as the totals read it: its Amount as it stands (computed, or typed over where
// the amount may be edited), its quantity and VAT mark; a line not counted reads as zero.
TotalsLine totalsLineOf(const DocumentLine& line);
QVector<TotalsLine> totalsLinesOf(const DocumentLines& lines);

// A line discount typed as a percent (F9 in the discount column): that percent of quantity
// x price (the gross taken to four places, as a line amount is), to the satang, half away
// from zero. Throws SvError out of range.
Decimal lineDiscountOfPercent(const Decimal& quantity, const Decimal& price, const Decimal& percent);

// The terms a document was stored with: its VAT type (as vatModeAt reads it, on top when
// none), its rate and its discount (a percent other than 0 was typed as such).
TotalsTerms storedTerms(int vatType, const Decimal& vatrate, const Decimal& discount, const Decimal& discountPercent);

// The totals of the lines under the terms; throws SvError out of range.
DocumentTotals salesTotals(const DocumentLines& lines, const TotalsTerms& terms);

// Writes each counted VAT line's share of the document VAT into its LineVat (the shares
// add up to the VAT, the last VAT line taking the remainder); 0 on the other lines.
void setLineVats(DocumentLines& lines, const DocumentTotals& totals);

// The open document's lines and totals terms, recomputed once after each change, so that
// the totals boxes show one consistent state. One line's edit costs the same whatever
// the number of lines (the sums are kept). Every change throws SvError when an amount
// leaves the range, and then leaves the document as it was.
class SalesTotals {
public:
    SalesTotals();

    // A stored document as it was saved, or a cleared one: the stored discount (as an
    // amount, or as the percent typed), a typed VAT and the transport are kept.
    void load(const DocumentLines& lines, const TotalsTerms& terms);
    // The same with the VAT amount the document was saved with: kept as typed where it
    // differs from the VAT the lines and terms give.
    void load(const DocumentLines& lines, const TotalsTerms& terms, const Decimal& storedVat);

    // Edits by the user. A change of a line, the rate, the mode or the discount drops a VAT
    // typed by hand; every change of the grand total sets the transport quantity to 0
    // (its charge follows). A discount typed as an amount stays whatever the lines become;
    // one typed as a percent is taken of the new total.
    void setLine(int row, const DocumentLine& line);  // row == lineCount() appends
    void insertLine(int row, const DocumentLine& line);
    void removeLine(int row);
    void setLines(const DocumentLines& lines);  // several rows at once (row tools, repricing)
    void setVatMode(VatMode mode);
    void setVatRate(const Decimal& rate);
    void setDiscountAmount(const Decimal& amount);
    void setDiscountPercent(const Decimal& percent);
    void setTypedVat(const Decimal& vat);
    // The transport quantity and rate: the charge follows, the grand total does not.
    void setTransport(const Decimal& quantity, const Decimal& rate);

    int lineCount() const { return m_keeper.lineCount(); }
    const TotalsTerms& terms() const { return m_keeper.terms(); }
    const DocumentTotals& totals() const { return m_totals; }

private:
    template <typename Change>
    void change(Change&& apply, bool dropTypedVat);

    TotalsKeeper m_keeper;
    DocumentTotals m_totals;
};

// Packs of one line for the transport: the quantity over the product's pack size, both
// taken to hundredths (half to even), rounded up to whole packs; 0 when the pack size is
// 0. Throws SvError when a pack size's hundredths come to 0 (division by zero) or either
// figure's hundredths pass the 32-bit range (overflow).
qint64 packsOf(const Decimal& quantity, const Decimal& packSize);

// The cash payments and their remainders belong to every money document (PaymentLines.h).
using ::CashPayments;
using ::cashRemainder;
using ::transferRemainder;

}  // namespace sales
