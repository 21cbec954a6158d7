#pragma once
// What every kind row of a document family begins with: the facts its window, menu,
// rights, numbering, find list and paper form are found by. The window's descriptor is
// read from it by one function (forms/DocumentForm.h, kindDescriptor), and the kind
// tables' consistency test reads it for every family.
#include "catalog/LookupCatalog.h"
#include "schema/Series.h"

#include <QString>

#include <optional>

// The kind's rows in a header table that several kinds share: a column and its value.
struct KindFilter {
    QString column;  // "flagstatus"; empty: the kind has the table to itself
    QString value;   // "+"

    bool isEmpty() const { return column.isEmpty(); }
    // The condition on the table's rows ("flagstatus = '+'"); empty when the table is the kind's
    // alone. The value is the row's constant, never typed.
    QString condition() const { return isEmpty() ? QString() : QStringLiteral("%1 = '%2'").arg(column, value); }
};

struct KindHead {
    QString windowName;                // "frm_Chq_Deposit": the window, its menu row and rights row
    QString title;                     // the window's heading: "ฝากเงินสด"
    QString table;                     // the header table: "tb_chq_depositdraw"
    KindFilter filter;                 // the kind's rows in a shared table
    std::optional<RuningKind> series;  // the numbering series; none: the number is typed
    QString rightsKey;                 // the rights row: "70101_S2"
    CodeSearch search;                 // the find list of the kind's documents
    QString printCode;                 // the paper form's tb_sys_printform row: "AR1"; empty: none
};
