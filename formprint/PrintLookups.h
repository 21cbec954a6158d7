#pragma once
// Small look-ups around form printing: description lines of an item row, whether a
// document outgrows its template's page, a customer's delivery address, and the tax
// invoice a printed document refers to.
#include "core/Decimal.h"
#include "core/Side.h"
#include "formprint/PrintSlots.h"

#include <QStringList>

#include <span>

class Connection;
class Matrixpad;

namespace formprint {

// The description cells of an item row that hold more than blanks.
int countRowDescriptions(const QStringList& cells);
// True when a document of `lines` lines reaches the template's rows per page (always for
// a template without one): such a document prints without a preview.
bool isOverMaxRow(int lines, const QString& templateFile);

// The same read from a document form's grid: the cells of data row `row` in the given
// columns (its description columns), and the filled rows of a grid, counted from row 1
// up to the first whose `column` cell is empty (blanks count as filled).
QStringList gridRowCells(const Matrixpad& grid, int row, std::span<const int> columns);
int countRowDescriptions(const Matrixpad& grid, int row, std::span<const int> columns);
int filledRows(const Matrixpad& grid, int column);
bool isOverMaxRow(const Matrixpad& grid, int column, const QString& templateFile);

// T50 to T52 the delivery address lines and T53 the contact of the customer; the slots
// stay as they are when there is no such customer.
void fillSendAddress(Connection& conn, const QString& customerId, PrintSlots& values);

struct ReferencedTax {
    bool found = false;
    QString date;  // date text in the working era
    Decimal amount;
};
// The tax invoice by number and person, from the tax rows (the amount negative for a row
// of the sign "-") or else the side's opening balances (their tax base as the amount).
ReferencedTax referencedTaxInvoice(Connection& conn, const QString& taxNo, const QString& personId, Side side);

}  // namespace formprint
