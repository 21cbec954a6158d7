#pragma once
// The product-code change: products given new codes throughout the company database, in
// every column of every table the schema registry declares with a product code, in one
// transaction. A new code that is empty, or that any row of any of those columns
// already carries (another product's code, or a code left in documents), is refused, so
// two products never merge; the whole change is then undone.
#include "schema/SchemaRegistry.h"

#include <QString>
#include <QVector>

#include <stdexcept>

class Connection;

struct ProductCodeColumn {
    QString table;
    QString column;
};

// Every column of the registry that holds a product code (productid, its range bounds
// productid_b and productid_n, and the cards' PROID), table by table in registry order.
QVector<ProductCodeColumn> productCodeColumns(const schema::Registry& reg = schema::Registry::instance());

struct ProductCodePair {
    QString oldCode;
    QString newCode;
};

// A pair refused: the message says which and why.
class ProductCodeRefusal : public std::runtime_error {
public:
    explicit ProductCodeRefusal(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Applies the pairs top to bottom inside the caller's transaction, codes trimmed; a pair
// whose old code names no product is passed over, one whose codes are the same (as the
// database compares codes) changes only the letters' case. Throws ProductCodeRefusal for
// an empty new code or one in use, other failures as they come; the caller rolls back.
// Returns the number of products changed.
int changeProductCodes(Connection& conn, const QVector<ProductCodePair>& pairs,
                       const schema::Registry& reg = schema::Registry::instance());
