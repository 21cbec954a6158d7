#pragma once
// What the read-only list windows share: their grid laid out from a column table, rows
// written in one pass with redrawing off, and the count and number texts.
#include "core/Decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <initializer_list>

class Matrixpad;
class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace popups {

struct ListColumn {
    QString header;
    int twips = 0;
    int alignment = 9;  // Matrixpad::Alignment
};

// Columns 1.. from the table, after a narrow fixed column 0; headers centred and bold,
// data columns not editable; `dataRows` empty rows below the header.
void layOutList(Matrixpad* grid, std::initializer_list<ListColumn> columns, int dataRows);
// Replaces the data rows by `rows` (one text per column 1..), redrawing off; the list
// keeps at least `minDataRows` rows and grows to hold every row.
void fillList(Matrixpad* grid, const QVector<QStringList>& rows, int minDataRows);

// "#,##0.00".
inline QString amountText(const Decimal& d) { return d.format(2); }
// A date as the settings show dates; empty for none.
QString dateText(const QDate& d);
// "จำนวนเอกสาร     n    รายการ".
QString documentCountText(int n);

// Enter moves the focus on as Tab does, in every field of the dialog.
void enterActsAsTab(QDialog* dialog);

// A dialog's OK and Close buttons in a row at its right; Close rejects.
QHBoxLayout* okCloseRow(QDialog* dialog, QPushButton* ok, QPushButton* close);

// A trail window: its list over the document count and the show and close buttons made
// here (show off until there is something to show; close rejects).
void layOutTrailDialog(QDialog* dialog, Matrixpad* list, QLabel*& count, QPushButton*& show, QPushButton*& close);

}  // namespace popups
