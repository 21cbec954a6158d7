#pragma once
// Where each master code lives: per kind (supplier, customer, product) every table and
// column that holds the code, declared once. The code change renames the code in these
// places and refuses a new code any of them holds; the in-use views count the uses.
// Suppliers and customers have separate code spaces, yet the tax register, the stock
// movement headers and the cheque rows hold rows of both sides: there a place carries the
// condition that keeps to its own side.
#include <QString>
#include <QVector>

namespace schema {

enum class MasterKind { Supplier, Customer, Product };

enum class PlaceRole {
    Master,     // the master row itself, keyed by the code
    Companion,  // rows that belong to the master (its units, detail, texts); not a use
    Use         // a document or another master referring to the code
};

struct CodePlace {
    QString table;
    QString column;
    // SQL condition (no values) that keeps a shared table to this kind's side; empty: none.
    QString sideCondition;
    PlaceRole role = PlaceRole::Use;
};

// The places of a kind, the master first.
const QVector<CodePlace>& codePlaces(MasterKind kind);
// The master place of a kind (table and key column) and the code's length there.
const CodePlace& masterPlace(MasterKind kind);
int codeLength(MasterKind kind);

}  // namespace schema
