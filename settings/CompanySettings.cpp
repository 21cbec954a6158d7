/*
 * Reads and writes the settings tables with SQL put together from column lists, while the values
 * are bound to placeholders. readOptions and replaceOptions both take their table and columns from
 * optionRow, so a row is written in the order in which it is read: switches, storedefault, extras.
 * The option and print-form reads go through ShownRows, the others query directly. Errors are not
 * caught here but pass to the caller, who owns the transaction.
 */
#include "settings/CompanySettings.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/ShownRows.h"

#include <QSqlQuery>

namespace {

// Describes one module's option table. Positions matter: values are matched to columns by their
// place in these lists.
struct OptionRow {
    const char* table;
    QStringList switches;
    QStringList extras;  // read after the store; written with extraValues
    // One value for each entry of extras, in the same order; a differing count would not fit the
    // placeholders of the INSERT.
    QVariantList extraValues;
};

const OptionRow& optionRow(ModuleOptions module) {
    static const OptionRow pur{"tb_pur_constant",
                               {QStringLiteral("editproductname"), QStringLiteral("editprice"),
                                QStringLiteral("setstore"), QStringLiteral("storeini")},
                               {},
                               {}};
    static const OptionRow sale{"tb_sal_constant",
                                {QStringLiteral("docnosimilar"), QStringLiteral("editproductname"),
                                 QStringLiteral("editprice"), QStringLiteral("setstore"), QStringLiteral("storeini")},
                                {},
                                {}};
    // Gives the columns splitewarehouse, setstore, storeini, storedefault, pricedigit, qtydigit; a
    // replacement writes both digits as 2, whatever was stored.
    static const OptionRow ic{
        "tb_ic_constant",
        {QStringLiteral("splitewarehouse"), QStringLiteral("setstore"), QStringLiteral("storeini")},
        {QStringLiteral("pricedigit"), QStringLiteral("qtydigit")},
        {2, 2}};
    switch (module) {
        case ModuleOptions::Purchase:
            return pur;
        case ModuleOptions::Sales:
            return sale;
        case ModuleOptions::Inventory:
            break;
    }
    // Inventory leaves the switch to end here, so that the function returns a row for any value of
    // module.
    return ic;
}

// marks(3) gives "?, ?, ?", one placeholder for each bound value.
QString marks(int n) {
    QStringList m;
    for (int i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

}  // namespace

namespace companySettings {

std::optional<QVariantMap> readConstants(Connection& conn, const QStringList& columns) {
    QSqlQuery q = conn.Query(QStringLiteral("SELECT %1 FROM tb_sys_constant").arg(columns.join(QStringLiteral(", "))));
    if (!nextRow(q)) return std::nullopt;
    QVariantMap row;
    // Keyed by the name just as the caller spelled it, which is also how it must be looked up.
    for (int i = 0; i < columns.size(); ++i) row.insert(columns[i], q.value(i));
    return row;
}

void writeConstants(Connection& conn, bool stored, const QStringList& columns, const QVariantList& values) {
    if (!stored) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_constant (%1) VALUES (%2)")
                         .arg(columns.join(QStringLiteral(", ")), marks(int(columns.size()))),
                     values);
        return;
    }
    QStringList sets;
    for (const QString& c : columns) sets << c + QStringLiteral(" = ?");
    // No WHERE is needed for a table of one row; values[i] goes to columns[i].
    conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET %1").arg(sets.join(QStringLiteral(", "))), values);
}

std::optional<QVariantList> readOptions(Connection& conn, ModuleOptions module, ShownRows& shown) {
    const OptionRow& r = optionRow(module);
    const QStringList cols = r.switches + QStringList{QStringLiteral("storedefault")} + r.extras;
    const QVector<QVariantList> rows = shown.read(conn, {QLatin1String(r.table), cols});
    if (rows.isEmpty()) return std::nullopt;
    return rows.front();
}

void replaceOptions(Connection& conn, ModuleOptions module, const QVector<int>& switches, const QString& store) {
    const OptionRow& r = optionRow(module);
    const QString table = QLatin1String(r.table);
    // Deleting first makes this work with or without a stored row. The DELETE and INSERT belong in
    // one transaction, since a failure between them would leave the module without options.
    conn.Execute(QStringLiteral("DELETE FROM %1").arg(table));
    const QStringList cols = r.switches + QStringList{QStringLiteral("storedefault")} + r.extras;
    QVariantList values;
    // The number of switches must match the module: Sales takes 5, which with the store fill its 6
    // columns.
    for (int s : switches) values << s;
    values << store;
    values += r.extraValues;
    conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, cols.join(QStringLiteral(", ")), marks(int(cols.size()))),
                 values);
}

QVector<PrintFormChoice> printForms(Connection& conn, ShownRows& shown) {
    const ShownRead read{
        QStringLiteral("tb_sys_printform"),
        {QStringLiteral("formid"), QStringLiteral("filename"), QStringLiteral("preview"), QStringLiteral("autoprint")},
        {},
        {},
        QStringLiteral("t.formid")};
    QVector<PrintFormChoice> rows;
    for (const QVariantList& r : shown.read(conn, read))
        rows.append({textFromDb(r[0]), textFromDb(r[1]), toInteger(r[2]) != 0, toInteger(r[3]) != 0});
    return rows;
}

void writePrintForm(Connection& conn, const PrintFormChoice& c) {
    // Shared by both statements: formid is bound last for the UPDATE and first for the INSERT.
    const QVariantList values = {c.fileName.isEmpty() ? QStringLiteral("") : c.fileName, c.preview ? 1 : 0,
                                 c.autoPrint ? 1 : 0};
    const int n = conn.Execute(
        QStringLiteral("UPDATE tb_sys_printform SET filename = ?, preview = ?, autoprint = ? WHERE formid = ?"),
        values + QVariantList{c.formId});
    if (n == 0)
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_printform (formid, filename, preview, autoprint) VALUES (?, ?, ?, ?)"),
            QVariantList{c.formId} + values);
}

QString chequeLayoutNumber(Connection& conn, const QString& bankId) {
    QSqlQuery q = conn.Query(QStringLiteral("SELECT COALESCE(chequeid, 0) FROM tb_sys_bank WHERE bankid = ?"),
                             {bankId.trimmed()});
    // No row gives empty text, whereas a NULL chequeid has become 0 in the query and gives "0".
    if (!nextRow(q)) return QString();
    return QString::number(toInteger(q.value(0)));
}

bool vendorCodeHeld(Connection& conn, const QString& personId, const QString& venderCode) {
    const QVariant n = conn.Scalar(
        QStringLiteral(
            "SELECT COUNT(vendercode) AS c_rowcount FROM tb_sys_vendercode WHERE personid = ? AND vendercode = ?"),
        {personId.trimmed(), venderCode.trimmed()});
    return toInteger(n) > 0;
}

}  // namespace companySettings
