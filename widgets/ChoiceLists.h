#pragma once
// The small fixed choice lists of the forms. For the person tax kind, the product kind
// and the VAT mode the list position is the stored code; the cheque lists store one
// letter per position (state W, P, R; reference N, R).
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QComboBox;

// Entries of each list in list order.
QStringList persontypeEntries();
QStringList producttypeEntries();
QStringList vattypeEntries();
QStringList chequeStatusEntries();
QStringList chequeRefEntries();

// Each empties the combo, adds its entries and selects position 0. The first three pass
// a failure (a null combo, SvError 91) to the caller; the cheque fillers report it under
// their own name.
void us_fill_persontype(QComboBox* combo);
void us_fill_producttype(QComboBox* combo);
void us_fill_vattype(QComboBox* combo);
void us_fillcheque_status(QComboBox* combo);
void us_fillcheque_ref(QComboBox* combo);

// Letter of the selected entry: "W", "P", "R" for positions 0..2; "" for no selection
// or any other position. A failure is reported under the function's name and gives "".
QString uf_getcheque_statuss(QComboBox* combo);
// "N", "R" for positions 0, 1; "" otherwise.
QString uf_getcheque_refs(QComboBox* combo);

// Position of a stored letter, exact and case-sensitive: "W" 0, "P" 1, "R" 2, anything
// else -1 (no selection).
qint16 uf_setcheque_statuss(const QString& status);
// "N" 0, "R" 1, anything else -1.
qint16 uf_setcheque_refs(const QString& ref);
