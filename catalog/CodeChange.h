#pragma once
// The change of a master code: a supplier, customer or product code renamed in every place
// of its kind (schema/CodePlaces.h), inside the caller's transaction. Codes are trimmed;
// the old master row is locked; a new code that any place of the kind already holds
// (compared case-blind, as codes compare) is refused, so two masters never merge; then one
// bound UPDATE per place, whose rows are counted per place.
#include "catalog/LookupCatalog.h"
#include "schema/CodePlaces.h"

#include <QString>
#include <QVector>

#include <functional>
#include <stdexcept>

class Connection;

// One row per kind the code change offers, in list order.
struct CodeChangeKind {
    schema::MasterKind kind;
    QString caption;  // "รหัสเจ้าหนี้"
    CodeKind lookup;  // the name look-up and search of the old code
};
const QVector<CodeChangeKind>& codeChangeKinds();
const CodeChangeKind& codeChangeKind(schema::MasterKind kind);

// A change refused: the message says which code and why; nothing was changed.
class CodeRefusal : public std::runtime_error {
public:
    // heldBy: the table of the place that holds the new code; empty for other refusals.
    explicit CodeRefusal(const QString& message, const QString& heldBy = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_heldBy(heldBy) {}
    const QString& message() const { return m_message; }
    const QString& heldBy() const { return m_heldBy; }

private:
    QString m_message;
    QString m_heldBy;
};

// The rows one place changed.
struct PlaceCount {
    QString table;
    QString column;
    int rows = 0;
};

// Throws CodeRefusal for an empty code, a new code too long for its master or held by a
// place of the kind; a database failure as it comes. An old code that no place holds
// changes nothing and counts 0 everywhere. `beforePlace` is called before each UPDATE
// (the caller's progress and cancel; it may throw). The caller commits or rolls back.
QVector<PlaceCount> changeCode(Connection& conn, schema::MasterKind kind, const QString& oldCode,
                               const QString& newCode,
                               const std::function<void(const schema::CodePlace&)>& beforePlace = {});

// ---- the product-code grid: pairs applied top to bottom ----------------------------------

using ProductCodeRefusal = CodeRefusal;

struct ProductCodePair {
    QString oldCode;
    QString newCode;
};

// Applies the pairs top to bottom inside the caller's transaction, codes trimmed; a pair
// whose old code names no product is passed over, one whose codes are the same (as the
// database compares codes) changes only the letters' case. Throws CodeRefusal for an empty
// new code or one in use; the caller rolls back. Returns the number of products changed.
int changeProductCodes(Connection& conn, const QVector<ProductCodePair>& pairs);
