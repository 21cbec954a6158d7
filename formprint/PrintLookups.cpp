/*
 * Answers small questions for printing from text cells, a form's grid or the database. The grid
 * overloads only gather cells or count rows and hand the result to the plain versions, so each
 * rule is kept in one place. The database look-ups report a missing record by leaving slots alone
 * or by a result with found false.
 */
#include "formprint/PrintLookups.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "formprint/FormPrintJob.h"
#include "widgets/Matrixpad.h"

#include <QSqlQuery>

#include <algorithm>

namespace formprint {

namespace {

QString dateText(const QVariant& value) {
    const QDate d = dateFromDb(value);
    return d.isValid() ? gobjKeelwork().Date2Str(d) : QString();
}

QString statusOf(Side side) { return statusTaxCode(side); }
QString openingTable(Side side) { return debtTablePrefix(side) + QStringLiteral("beginterm"); }

}  // namespace

int countRowDescriptions(const QStringList& cells) {
    return int(std::count_if(cells.begin(), cells.end(), [](const QString& c) { return !c.trimmed().isEmpty(); }));
}

// Reaching the limit is enough: with 10 rows per page, 10 lines give true and 9 give false.
bool isOverMaxRow(int lines, const QString& templateFile) { return lines >= FormPrintJob::rowsPerPageOf(templateFile); }

QStringList gridRowCells(const Matrixpad& grid, int row, std::span<const int> columns) {
    QStringList cells;
    // Empty cells are kept, so that cell i still belongs to columns[i].
    for (int c : columns) cells << grid.TextMatrix(row, c);
    return cells;
}

int countRowDescriptions(const Matrixpad& grid, int row, std::span<const int> columns) {
    return countRowDescriptions(gridRowCells(grid, row, columns));
}

int filledRows(const Matrixpad& grid, int column) {
    int row = 1;
    while (row < grid.Rows() && !grid.TextMatrix(row, column).isEmpty()) ++row;
    // With rows 1 to 3 filled the loop stops at 4 and gives 3; an empty first row gives 0. Filled
    // rows after a gap are not counted.
    return row - 1;
}

bool isOverMaxRow(const Matrixpad& grid, int column, const QString& templateFile) {
    return isOverMaxRow(filledRows(grid, column), templateFile);
}

void fillSendAddress(Connection& conn, const QString& customerId, PrintSlots& v) {
    QSqlQuery q = conn.Query(
        QStringLiteral(
            "SELECT send_address1, send_address2, send_address3, contactname FROM tb_ar_person WHERE id = ?"),
        {customerId});
    if (!nextRow(q)) return;
    // The slots follow the order of the selected columns, so the contact must stay fourth to land
    // in T53.
    for (int i = 0; i < 4; ++i) v.t[50 + i] = textFromDb(q.value(i));
}

ReferencedTax referencedTaxInvoice(Connection& conn, const QString& taxNo, const QString& personId, Side side) {
    ReferencedTax r;
    // A tax row keeps its amount unsigned beside its sign: a credit's amount is negative.
    QSqlQuery q = conn.Query(QStringLiteral("SELECT taxdate, amount, effact_tax FROM tb_vat_doctax "
                                            "WHERE personid = ? AND taxno = ? AND statustax = ?"),
                             {personId, taxNo, statusOf(side)});
    if (!nextRow(q)) {
        // The constant '+' fills the place of the sign column, so the code below reads both
        // queries alike and an opening amount is not negated.
        q = conn.Query(QStringLiteral("SELECT taxdate, basevat, '+' FROM %1 WHERE personid = ? AND taxno = ?")
                           .arg(openingTable(side)),
                       {personId, taxNo});
        if (!nextRow(q)) return r;
    }
    r.found = true;
    r.date = dateText(q.value(0));
    r.amount = decimalFromDb(q.value(1));
    if (textFromDb(q.value(2)).trimmed() == QLatin1String("-")) r.amount = -r.amount;
    return r;
}

}  // namespace formprint
