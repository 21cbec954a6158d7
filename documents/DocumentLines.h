#pragma once
// The lines of a document: a descriptor of their columns and the lines themselves held as
// typed values (text for codes and texts, Decimal for every amount and quantity, QDate for
// dates). Totals, checks and writers read these values; a grid only shows and edits them,
// and its display format never rounds what is held.
//
// A list stored in a table of its own is read and replaced here: the lines of a document
// are deleted and inserted again numbered 1, 2, 3 ... inside the caller's transaction.
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "db/Dialect.h"
#include "db/RowInserts.h"
#include "documents/DocumentFault.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>
#include <utility>

class Connection;
namespace schema {
struct Table;
}

enum class LineKind { Code, Text, Amount, Date };

struct LineColumn {
    QString column;   // column of the line table; empty: shown only (the name of a code)
    QString caption;  // grid heading
    LineKind kind = LineKind::Text;
    std::optional<CodeKind> code;  // Code: the catalogue kind of its search, add-new and name
    int nameOf = -1;               // shown only: the name of the code held in that column
    int places = 2;                // Amount: places shown at least (more when the value has them)
    int width = 1200;              // twips; 0 hides the column
    bool editable = true;
    bool required = false;  // a line holding anything must give this column
    bool summed = false;    // Amount: totalled beside the grid
    bool upper = false;     // Code or Text: kept in capitals (a cheque kind)
};

// A column as most grids declare it: its stored column, heading, width in twips, kind and
// whether it takes input (texts in UTF-8).
LineColumn lineColumn(const char* column, const QString& caption, int width, LineKind kind, bool editable = false);
LineColumn lineColumn(const char* column, const char* caption, int width, LineKind kind, bool editable = false);
// A code column searched in the catalogue kind, and a column shown only: the name of the
// code held in column `of` (-1: none, filled by the form).
LineColumn codeColumn(const char* column, const char* caption, CodeKind kind, int width, bool required);
LineColumn nameColumn(int of, const char* caption, int width);
// An amount column, totalled beside the grid when `summed`.
LineColumn amountColumn(const char* column, const char* caption, int width, bool summed);

struct LineDescriptor {
    QVector<LineColumn> columns;
    int rows = 15;  // data rows the grid shows at first; it grows as lines are added
    // A row counts as a line (totalled, stored) only when this column, trimmed, holds text;
    // -1: every row does.
    int lineColumn = -1;
    // The column (a name) that takes the width the grid has beyond the other columns; it
    // is never narrower than its own width. -1: none.
    int fillColumn = -1;

    int index(const QString& column) const;  // -1 when no column has the name
};

// One line: a value per column of its descriptor.
class DocumentLine {
public:
    DocumentLine() = default;
    explicit DocumentLine(int columns) : values(columns) {}

    QVector<QVariant> values;

    QString text(int c) const;
    Decimal amount(int c) const;
    QDate date(int c) const;  // null: none
    void setText(int c, const QString& v) { values[c] = v; }
    void setAmount(int c, const Decimal& v) { values[c] = QVariant::fromValue(v); }
    void setDate(int c, const QDate& v) { values[c] = v; }
    // Nothing typed: every column that is stored is empty, zero or without a date.
    bool isBlank(const LineDescriptor& d) const;
};
using DocumentLines = QVector<DocumentLine>;

// A line with every column empty, of the right kinds.
DocumentLine blankLine(const LineDescriptor& d);
// The sum of an amount column.
Decimal sumOf(const DocumentLines& lines, int column);
// The rows that count as lines under the descriptor's line column, in order.
DocumentLines countedLines(const LineDescriptor& d, const DocumentLines& lines);
// The first line (from 1) holding something but missing a required column, and that
// column; {0, -1} when every line is complete.
QPair<int, int> incompleteLine(const LineDescriptor& d, const DocumentLines& lines);

// Where a list is stored when the base reads and writes it itself.
struct LineTable {
    QString table;
    QStringList keyColumns;  // the document key as named in the line table, in the header key's order
    QString rowColumn = QStringLiteral("rowitem");
    // Columns written with a fixed value; the list is the rows holding these values.
    QVector<QPair<QString, QVariant>> fixed;
    // Columns written with a fixed value that does not narrow the list (the rows' source).
    QVector<QPair<QString, QVariant>> written;
    // Written for an empty code or text of these columns ("-" for no department).
    QVector<QPair<QString, QString>> emptyAs;
};

// The stored lines of the document with the key, in row order; code names come from the
// catalogue tables by join. Throws SvError on failure.
DocumentLines loadLines(Connection& conn, const LineDescriptor& d, const LineTable& t, const QVariantList& key);
// The same read made once for a descriptor and a table, its statement, kinds and blank line
// kept for each document shown after.
class LinesRead {
public:
    LinesRead(const LineDescriptor& d, const LineTable& t);
    DocumentLines read(Connection& conn, const QVariantList& key) const;

private:
    LineDescriptor m_d;
    LineTable m_t;
    QString m_sql;
    QVector<int> m_fieldOf;
    QVector<BulkRead::Kind> m_kinds;
    DocumentLine m_blank;
};
// The stored lines of many documents of a table keyed by one column, in one statement:
// each document's in row order under its key trimmed and in lower case (a document
// without lines has no entry). Throws SvError on failure.
QHash<QString, DocumentLines> loadLinesOf(Connection& conn, const LineDescriptor& d, const LineTable& t,
                                          const QStringList& keys);
// Replaces the lines stored under oldKey (none for a new document) by those given,
// written under newKey numbered 1, 2, 3 ...; blank lines are left out. Inside the
// caller's transaction; throws SvError on failure.
void saveLines(Connection& conn, const LineDescriptor& d, const LineTable& t, const QVariantList& oldKey,
               const QVariantList& newKey, const DocumentLines& lines);
// The lines of new documents, each list under its key, written as saveLines() writes one
// document's, all in a few multi-row statements. Inside the caller's transaction.
void insertLines(Connection& conn, const LineDescriptor& d, const LineTable& t,
                 const QVector<QPair<QVariantList, DocumentLines>>& documents);
// The lines of a new document under its key, as saveLines() writes them, after `before` (its
// header's INSERT): both in one statement where the engine takes several writes in one.
void insertLines(Connection& conn, const WriteBefore& before, const LineDescriptor& d, const LineTable& t,
                 const QVariantList& key, const DocumentLines& lines);
void deleteLines(Connection& conn, const LineTable& t, const QVariantList& key);
// The statement deleteLines() runs, with its parameters.
std::pair<QString, QVariantList> linesRemoval(const LineTable& t, const QVariantList& key);

// The schema's table of that name (case-blind), or none.
const schema::Table* storedTable(const QString& name);
// The kinds its columns are read as (readStoredRows) as the schema declares them: a text, an
// exact number, a whole number or a date; a column the schema does not declare is read as a
// text. For a store's header read by its columns, made once.
QVector<BulkRead::Kind> storedKinds(const QString& table, const QStringList& columns);

// The first value its column in the schema's tables cannot hold: a text longer than the
// column or with a NUL or half a UTF-16 pair, a date outside those a document may hold
// (cKeelwork::LastDate), an amount beyond the column's digits, or an amount column whose
// total is beyond an amount. A header value (by its column in headerTable) first, then the
// lines (in lineTable, `rowsName` ลำดับที่ n and the column's caption, on `page`), or none.
std::optional<DocumentFault> unstorableValue(const QString& headerTable, const QHash<QString, QVariant>& header,
                                             const QString& lineTable, const LineDescriptor& d,
                                             const DocumentLines& lines, const QString& rowsName,
                                             DocumentPage page = DocumentPage::Lines);

// The same for one value of table.column, named by `caption`: the refusal's text, or empty
// when the column holds the value (and for a column the schema does not declare).
QString unstorableText(const QString& table, const QString& column, const QVariant& value, const QString& caption);

// An amount as a grid shows it: thousands separators and at least `places` places, all
// of the value's places when it has more; empty for zero.
QString showLineAmount(const Decimal& value, int places);
