#pragma once
// The company's settings rows: the one row of tb_sys_constant, the option row of each
// module (purchase, sales, inventory), the print-form choices (tb_sys_printform), a
// bank's cheque layout and the vendor codes of customers.
// The writes run inside the caller's transaction.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <optional>

class Connection;
class ShownRows;

enum class ModuleOptions { Purchase, Sales, Inventory };

struct PrintFormChoice {
    QString formId;
    QString fileName;
    bool preview = false;
    bool autoPrint = false;
};

namespace companySettings {

// The columns of the one constants row, none when the table is empty.
std::optional<QVariantMap> readConstants(Connection& conn, const QStringList& columns);
// Writes the one row: inserted when none is stored, otherwise the row (the table has no
// key: the row is the table) updated.
void writeConstants(Connection& conn, bool stored, const QStringList& columns, const QVariantList& values);

// The option row of a module: its switches in their order, then the default store (the
// inventory row adds its price and quantity digits); none when the table is empty. Kept in
// `shown` as read, every row of its table.
std::optional<QVariantList> readOptions(Connection& conn, ModuleOptions module, ShownRows& shown);
// Replaces the option row with the switches (0 or 1, in readOptions' order) and store.
void replaceOptions(Connection& conn, ModuleOptions module, const QVector<int>& switches, const QString& store);

// The stored print-form choices in code order, kept in `shown` as read.
QVector<PrintFormChoice> printForms(Connection& conn, ShownRows& shown);
// Stores a choice; a database that lacks the code's row gets it.
void writePrintForm(Connection& conn, const PrintFormChoice& choice);

// The bank's cheque layout number: "0" for a bank without one; empty for an unknown bank.
QString chequeLayoutNumber(Connection& conn, const QString& bankId);
// True when the customer already holds the vendor code (codes compared as stored).
bool vendorCodeHeld(Connection& conn, const QString& personId, const QString& venderCode);

}  // namespace companySettings
