#pragma once
// Names and existence of codes by kind. The two procedures number their kinds apart:
// the same number can name different tables in each.
//
// Name kinds: 0 supplier, 1 supplier with title, 3 customer, 4 customer with title,
// 8 product group, 9 product, 10 unit, 11 store, 14 ledger account, 15 journal book,
// 16 posting template, 18 voucher pattern, 19 template variable, 20 title, 21 bank
// account type, 22 bank account, 23 transport, 24 branch, 25 employee type (tbemptype),
// 26 employee, 27 bank, 28 bank branch, 29 numbering rule, 31 user, 32 company person,
// 33 company person with title, 36 employee, 37 the code is the query, 39 tbCustomer,
// 40 product by FoodID.
//
// Existence kinds: 0 supplier, 2 payable creation document (sendno), 3 customer,
// 5 receivable creation document (sendno), 6 billing note, 7 customer receipt,
// 8 product group, 9 product, 10 unit, 11 store, 12 storage location, 13 stock count
// sheet, 14 ledger account, 15 journal book, 16 posting template, 20 title, 21 bank
// account type, 22 bank account, 23 transport, 24 branch, 25 employee type,
// 26 employee, 27 bank, 28 bank branch, 30 supplier's code for the company,
// 32 company person, 34 payable a document can refer to, 35 receivable a document can
// refer to.
#include <QString>
#include <QVariant>

// Key modes of the second key of name kinds 22 (acc_type), 28 (bankid), 40 (GroupID).
inline constexpr int kKeyModeColumn = 2;     // the extra column equals the second key
inline constexpr int kKeyModeCondition = 3;  // the second key is an SQL condition

// The name of a code, trimmed; empty text when the kind is not listed, no row matches
// or the name is NULL. The code is a bound parameter, compared as the database
// compares codes (case-blind; trailing blanks do not count).
// Kinds 22, 28 and 40 take an optional second key (an invalid QVariant: none): with
// kKeyModeColumn it must equal the kind's extra column; with kKeyModeCondition it is
// appended after " AND " as SQL text; with any other mode the answer is empty text
// without a query.
// Kind 37 runs the code itself as the query (single quotes doubled, so the query holds
// none), which must return a column FullName.
// SQL TEXT: the kind-37 code and a kKeyModeCondition second key are run as SQL. They
// must be written by the program, never taken from what a user typed or from a file.
// A failure is reported under "uf_GetName_Err" and gives what was read so far (empty
// text). The mouse pointer is back to the default on return.
QString uf_GetName_Err(int kind, const QString& code, const QVariant& code2 = QVariant(), int keymode = 0);

// True when a row of the kind's table has the code. A code that is blank after
// trimming answers True without a query (nothing to check). A failed query, and a
// kind that is not listed, are reported under "uf_getidexists_Err" and answer False,
// so that a save that depends on the check stops.
bool uf_getidexists_Err(int kind, const QString& code);
