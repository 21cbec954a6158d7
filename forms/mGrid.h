#pragma once
// Item-grid helpers of the document forms (VAT and payment spreads, filled rows, row
// clearing) and the ledger accounts of master records for proposed vouchers.
#include "core/Decimal.h"

#include <QString>

class Matrixpad;
class QComboBox;

// VAT modes: the list index of the documents' VAT-mode choice.
inline constexpr int kVatExclusive = 0;
inline constexpr int kVatInclusive = 1;
inline constexpr int kVatNone = 2;

// Writes the line VAT column ("#,##0.00") of every item line (description cell not
// blank). A line whose VAT flag cell, trimmed, is "V" gets rate/100 x amount
// (exclusive), (amount - amount x discount / total) x rate / (rate + 100) (inclusive,
// 0 when the total is 0) or 0 (no VAT); a line without "V" gets 0.00. The last item
// line flagged "V" takes the document VAT less what the lines before it received, so
// the line VAT values always add up to the document VAT; when no line is flagged "V"
// the last item line takes it. Any other VAT mode leaves the cells of flagged lines
// before the last one as they are. Failures (a rate of -100 in inclusive mode)
// reach the caller.
void us_calc_vat_perline(Matrixpad* grid, int descCol, int vatFlagCol, const Decimal& docVat, const Decimal& vatRate,
                         int amountCol, int lineVatCol, int vatMode, const Decimal& docTotal,
                         const Decimal& docDiscount);

// Spreads an amount over the target column, row by row, taking at most each row's
// source amount; rows whose source reads 0 are passed over and keep their target. The
// last row with a source amount takes whatever is left, so the written parts add up to
// the amount. When the amount runs out earlier the walk stops there; the target cells
// of the rows after it are not touched.
void us_spread_payamount(Matrixpad* grid, int sourceCol, int targetCol, const Decimal& amount);

// Sum of a column's amounts over rows 1..Rows()-1 (cells "#,##0.00"; blank counts 0).
Decimal sumGridColumn(Matrixpad* grid, int col);

// Rows 1..Rows()-1 whose cell in the column is not blank after trimming.
int uf_count_filled_rows(Matrixpad* grid, int col);

// Empties the cells of a row from the first column to the last.
void us_clear_grid_row(Matrixpad* grid, int row, int firstCol);
void us_clear_grid_row2(Matrixpad* grid, int row, int firstCol);

// The product's debit-side account (side "D", any letter case) or credit-side account;
// empty text when the product is not on file, the account is NULL or the look-up fails.
QString uf_get_product_accno(const QString& productId, const QString& side);
// "account code,account name" of a bank book's ledger account; "," when the bank book
// is not on file or the look-up fails.
QString uf_get_bankbook_accno(const QString& bankbookId);
// "account code,account name" of a supplier's / customer's ledger account; "-,-" when
// the person is not on file; empty text when the look-up fails.
QString uf_get_ap_accno(const QString& supplierId);
QString uf_get_ar_accno(const QString& customerId);

// Sets use_yn of the purchase order to "Y" (used) or "N". A failure is reported under
// the procedure's name; the result tells the caller whether the row was written, so
// that a save can roll back.
bool uf_update_purchase_sheet_useyn_Err(const QString& docno, bool used);

// The product's pack weight; 0 when not on file or NULL. A failure is reported and
// gives 0.
Decimal uf_getweightpack(const QString& productId);

// Selects the first entry that reads the current year (Buddhist era when YearLang is
// Thai); the selection stays when no entry matches.
void uf_select_current_year(QComboBox* combo);
