#pragma once
// Document fields from the person and product masters (sale price, address, credit
// term, tax kind), list-entry codes, the export file types of report dialogs and the person-name pattern variable.
#include "core/Decimal.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QComboBox;
class QWidget;

// Price and discount of a sale line; both 0 when nothing applies.
struct PriceSale {
    Decimal pricesale;
    Decimal discount;
};

// The price rule of the customer for the product whose quantity band (BQty..NQty) and
// date band (BDate..NDate) hold the quantity and the date, both ends included; without
// one, the customer's level price (level 1 to 3 of the product detail) with discount 0.
// docDate is the typed "dd/mm/yyyy" (a year above 2400 is Buddhist). A failure (an
// impossible date, a level outside 0..3, a failed query) is reported under
// "uf_get_pricesale_pricelist" and the values found so far are returned.
PriceSale uf_get_pricesale_pricelist(const QString& docDate, const QString& customerId, const QString& productId,
                                     const Decimal& quantity);

// The six label lines of the person joined by single blanks, leading blanks removed;
// a NULL line is left out. Empty text when the person is not on file. Failures reach
// the caller (SvError).
QString uf_get_ap_address(const QString& supplierId);
QString uf_get_ar_address(const QString& customerId);

// Credit term in days; 0 when the person is not on file or the term is NULL.
qint16 uf_get_ap_creditterm(const QString& supplierId);
qint16 uf_get_ar_creditterm(const QString& customerId);

// Tax kind (0 not chosen, 1 juristic person, 2 natural person); 0 when NULL or the
// person is not on file.
qint16 uf_get_ap_taxstatus(const QString& supplierId);
qint16 uf_get_ar_taxstatus(const QString& customerId);

// The code part of a "code,name" entry: the text before the first comma, trimmed.
QString uf_get_listcode(const QString& entry);
// Index of the first entry whose code part equals the trimmed code (case-sensitive);
// -1 when none.
int uf_find_listcode(QComboBox* combo, const QString& code);

// The export file types of the report dialogs, in list order (index 0 PDF .. 3 text).
QStringList exportfileTypes();
// Fills the list with the four types and selects "Excel Format (.XLS)" (index 2).
void us_fill_exportfile_type(QComboBox* cbFileType);
// The same on a report dialog's combo box named "cbFileType"; nothing when it has none.
void us_fill_exportfile_type(QWidget* dialog);

// Shows the export-file chooser modally for the report dialog; the chooser installs
// itself here (it hands the dialog to its uf_setparent, then shows itself).
extern std::function<void(QWidget* dialog)> gfnShowExportfile;
void us_show_exportfile(QWidget* dialog);

// The pattern variable standing for the document's person name.
inline const QString kPersonNameVariable = QStringLiteral(" @PER_NAME ");
// The text with " @PER_NAME " inserted at the caret. A caret of 0 means the end of the
// text and is changed to the text's length. A negative caret leaves the text unchanged.
QString uf_show_variable(const QString& text, int& caret);
