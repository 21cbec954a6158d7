#pragma once
// Checks the saves run before they write: tax invoice and voucher numbers already
// taken, staged vouchers of a document, cheques already cleared or deposited, values
// repeated within a grid, and a grid's cheques or tax invoices already registered by
// another document. Every value is a bound parameter and compares as the database
// compares codes (case-blind; trailing blanks do not count). A check that cannot run
// reports the failure under its own name and answers "duplicate" (or "in use"), so
// that the save stops. Two small text helpers of the same forms close the module.
#include <QString>

class Matrixpad;

// True when the supplier's purchase tax invoice (number trimmed) is registered.
bool uf_check_taxduplicate(const QString& taxno, const QString& personid);
// True when the sales tax invoice number (trimmed) is registered, whoever the customer.
bool uf_check_taxduplicate_sale(const QString& taxno);
// With postgl 1 (the form's ledger box ticked): True when a staged voucher already
// has the number (trimmed). Any other flag: False without a query.
bool uf_check_glduplicate(const QString& docno, int postgl);
// True when a staged voucher refers to the document. With apprecord (the source
// module, e.g. "SAL") only that module's vouchers count. Failures are thrown to the
// caller.
bool uf_have_post2gl(const QString& docno, const QString& apprecord = QString());
// Clearing and return lines of the cheque of that bank. A failure answers 1 (in use).
int uf_get_adjustchq(const QString& chqno, const QString& bankid);
// Register rows of the cheque as received and deposited. A failure answers 1 (in use).
int uf_get_depositcheque(const QString& chqno, const QString& bankid);

// The later row of the first value repeated in the column (trimmed, non-empty cells,
// compared case-blind), or 0. The pairs are tried row by row from the top: rows A, B,
// B, A give 4. The grid does not repaint meanwhile. Failures are thrown.
int uf_find_dup_gridrow(Matrixpad* grid, int col);
// The same over the pair of cells of two columns, compared as a pair (cells "AB","C"
// and "A","BC" differ); a row takes part when its first cell is not empty.
int uf_find_dup_gridrow2(Matrixpad* grid, int col1, int col2);

// The grid's cheques (rows with a cheque number whose reference cell is not "R") that
// the cheque register already holds for the same bank and direction (inout "I"
// received, "O" issued), leaving out register rows that refer to a cheque ("R") and,
// when newdoc is false, the rows of the document being edited (docno; with
// apprecord only that module's rows of the number). Each found cheque as
// number "/" bank, joined by ","; empty when none. After a failure (reported), every
// cheque that was asked about is answered, so the save stops.
QString uf_duplicate_chqno(Matrixpad* grid, const QString& inout, int chqcol, int bankcol, int statuscol,
                           const QString& docno, bool newdoc, const QString& apprecord = QString());
// The grid's tax invoices that the tax register already holds: kind "S" by number,
// any other kind by number and person. The edited document's rows (docno_ref, with
// apprecord that module's only) leave out when newdoc is false. Number "/"
// person, joined by ","; failures as uf_duplicate_chqno.
QString uf_duplicate_taxno(Matrixpad* grid, const QString& statustax, int taxcol, int personcol, const QString& docno,
                           bool newdoc, const QString& apprecord = QString());

// The amount text unchanged when the number it starts with is above 0, else "" (zero
// and negative amounts show as blank debit and credit cells). "1,250.00" reads as 1.
QString uf_getshow_drcr(const QString& amount);
// The data-group id of a list entry "{id} company": the text from the second character
// up to the first "}"; "" when there is no "}" or it comes first.
QString uf_getdbname(const QString& entry);
