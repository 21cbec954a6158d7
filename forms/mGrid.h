#pragma once
// The ledger accounts of master records for proposed vouchers, and small look-ups of the
// document forms.
#include "core/Decimal.h"

#include <QString>

class QComboBox;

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
