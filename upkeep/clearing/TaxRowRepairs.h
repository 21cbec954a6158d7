#pragma once
// Repairs of the tax register (tb_vat_doctax) against the documents that wrote its rows.
// Each is set-based, one statement per document kind, on the document's own rows: found by
// source (module, kind and number; rows stored before their kind was kept belong to their
// number), never by the number alone. They run inside the caller's transaction and give
// the rows changed per kind.
#include <QString>
#include <QVector>

#include <functional>

class Connection;

// A kind of document whose tax rows a repair looks at.
struct TaxRowKind {
    QString caption;  // as the repair window shows it
    QString table;    // the document headers
    QString module;   // the tax rows' apprecord
    QString kind;     // the tax rows' doctype; empty: the document's own doctype column
    QString side;     // the tax rows' statustax, "P" or "S"
    bool ownModule;   // the document keeps its module (apprecord), which must be `module`
};

struct KindCount {
    QString caption;
    int rows = 0;
};

using BeforeKind = std::function<void(const TaxRowKind&)>;

// Sale returns and increases, payable and receivable creations and adjustments, in the
// window's row order.
const QVector<TaxRowKind>& monthRepairKinds();
// The filing month and year (taxmonth, taxyear) of each kind's tax rows set to the
// document's where either differs; a row or a document without its month is left alone,
// and a NULL on the document's side is never written.
QVector<KindCount> repairTaxMonths(Connection& conn, const BeforeKind& beforeKind = {});

// Cash and credit purchases and sales, payable and receivable creations.
const QVector<TaxRowKind>& noVatKinds();
// The tax rows of documents whose VAT type is 2 (no VAT) removed.
QVector<KindCount> removeNoVatTaxRows(Connection& conn, const BeforeKind& beforeKind = {});
