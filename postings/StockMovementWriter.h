#pragma once
// The stock movement of a trading document: a header in tb_ic_warehouse and one row per
// product line in tb_ic_warehouse_sub, stored under the document's number with its kind
// as doctype. Runs inside the caller's transaction.
#include "core/Decimal.h"
#include "postings/PostingSource.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class Connection;

namespace postings {

enum class StockEffect { In, Out, None };  // "+", "-", and services: no movement

struct StockLine {
    QString productid;
    QString productname;  // a line with a blank name is not stored
    QString storeid;
    QString unitid;
    Decimal quantity;
    Decimal costPerUnit;
    Decimal total;
    friend bool operator==(const StockLine&, const StockLine&) = default;
};

struct StockMovement {
    QDate docdate;  // none: stored as 1 January 1900
    QString personid;
    QString description;
    StockEffect effect = StockEffect::Out;
    QString emprec;
    QVector<StockLine> lines;
    friend bool operator==(const StockMovement&, const StockMovement&) = default;
};

class StockMovementWriter {
public:
    explicit StockMovementWriter(Connection& conn) : m_conn(conn) {}
    // Replaces the source's movement; StockEffect::None leaves it with none.
    void write(const PostingSource& source, const StockMovement& movement, Earlier earlier = Earlier::Replace);
    std::optional<StockMovement> find(const PostingSource& source);
    void remove(const PostingSource& source);
    // The same as parts of one statement, where writes go in parts (removeDocumentPostings).
    QVector<SqlPart> removalParts(const PostingSource& source) const;

private:
    Connection& m_conn;
};

}  // namespace postings
