#pragma once
// The copy engine: rows of a source table copied into a table of the company database as
// a declaration says, by one engine for every import (and the company transfer).
//
// A CopyMapping is a declaration row: a caption, the source table, the destination table
// of the schema registry and, per destination column, where its value comes from (a source
// column, perhaps through a named rule, or a constant), whether outer blanks are trimmed and
// whether a NULL source value fails the row. Destination columns the mapping does not list
// take their schema defaults.
//
// The engine reads the source forward (CopySource), turns each row into the destination's
// values and checks every value against its registry column (runs/ColumnValue.h: type,
// length, precision), and the destination key within the rows read, compared case-blind as
// codes compare; the first fault ends the copy with a CopyFailure naming the mapping's
// caption, the source row (from 1) and the column. Checked rows are written with bound
// the engine's bulk load (Dialect::bulkLoad: COPY on PostgreSQL, statements prepared on
// SQLite's handle), a batch at a time, inside the transaction of the run (runs/LedgerRun.h) on
// its connection; between batches and every few hundred rows read the run reports its rows
// and sees a cancel. The engine never commits, deletes or asks: what is emptied or kept
// before the rows go in is the caller's (an import, a transfer option), between read() and
// write().
#include "core/SvError.h"
#include "db/Dialect.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class Connection;
class LedgerRun;
namespace schema {
class Registry;
struct Table;
}  // namespace schema

// Where one destination column's value comes from.
struct CopyColumn {
    // A named rule applied to the source value before it is trimmed (a NULL stays NULL).
    struct Rule {
        QString name;  // told in failures: "RIGHT(code, 5)"
        std::function<QVariant(const QVariant&)> apply;
    };

    QString destination;    // column of the destination table
    QString source;         // source column; empty: the constant
    QVariant constant;      // the value when there is no source column
    bool trimmed = false;   // outer blanks of a text removed
    bool required = false;  // a NULL source value fails the row
    Rule rule;              // none when apply is empty
    QVariant nullAs;  // a NULL (after the rule) becomes this value, checked as a rule's result is; none when invalid

    // A column from the source, and a constant.
    static CopyColumn from(const QString& destination, const QString& source, bool trimmed = false,
                           bool required = false);
    static CopyColumn fixed(const QString& destination, const QVariant& value);
    // This column with a rule, and with a NULL's value.
    CopyColumn with(Rule r) const;
    CopyColumn withNullAs(const QVariant& value) const;
};

// The named rules of the declarations: the last n characters of a text (a shorter text
// whole; its blanks trimmed after, where the column is trimmed), and the first character of
// the text without its outer blanks.
CopyColumn::Rule lastChars(int n);
CopyColumn::Rule firstChar();

struct CopyMapping {
    QString caption;      // "ข้อมูลหน่วยนับ": named in questions, progress and failures
    QString sourceTable;  // table of the source, matched as the source matches names
    QString destination;  // table of the schema registry
    QVector<CopyColumn> columns;
    // A NULL that is not required is written as empty text (a number column then refuses
    // it, as an empty number); false: NULL stays NULL.
    bool nullAsEmptyText = true;
    // The source gives each column's value already read and checked as the destination's
    // column binds it (a table of the same registry read by its types: upkeep/DumpCodec.h's
    // readValue): such a value is taken as it is; a named rule's result and a constant are
    // checked still.
    bool typedSource = false;

    // The source columns the mapping reads, each once, in first-use order.
    QStringList sourceColumns() const;
};

// Rows of a source table read forward, a value per asked column (null QVariant for NULL).
class CopySource {
public:
    virtual ~CopySource() = default;
    // Rows in all; -1 when unknown.
    virtual qint64 rowCount() const = 0;
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // The current row's number in the table read (from 1), where the source leaves rows
    // out; 0: the rows are numbered as they come.
    virtual qint64 sourceRow() const { return 0; }
};

// Opens the source of a table with the columns asked, in their order. Throws SvError when
// the table or a column is missing.
using CopySourceOpener = std::function<std::unique_ptr<CopySource>(const QString& table, const QStringList& columns)>;

// A copy that cannot go on; its description names caption, source row and column.
class CopyFailure : public SvError {
public:
    CopyFailure(const QString& caption, qint64 sourceRow, const QString& column, const QString& why);
    QString caption;
    qint64 sourceRow;  // from 1; 0 when no row is to blame (a missing table)
    QString column;    // source column, or destination column where no source column has it
};

// The rows of one mapping read and checked, ready to write.
struct CopyRows {
    const schema::Table* table = nullptr;
    QStringList columns;         // destination columns, in the mapping's order
    QVector<QVariantList> rows;  // values to bind
    QVector<qint64> sourceRows;  // source row number of each row (from 1)
    QVector<int> keyColumns;     // indexes into columns of the destination key
    // The destination key of a row, joined, folded as codes compare (case-blind).
    QString keyOf(qsizetype row) const;
};

class CopyEngine {
public:
    // Rows read, checked and written a batch at a time by the engine and by the company
    // transfer (between two looks at the cancel): what a copy holds in memory at once.
    static constexpr int kBatchRows = 4096;

    explicit CopyEngine(LedgerRun& run, const schema::Registry& registry);

    // Reads every row of the source as the mapping says and checks it. Throws CopyFailure.
    CopyRows read(const CopyMapping& mapping, CopySource& source);
    // Writes the rows into the destination inside the run's transaction; counts them in
    // the run (LedgerRun::addRows) and returns them. An engine refusal is a CopyFailure
    // of the batch's first source row.
    qint64 write(const CopyMapping& mapping, const CopyRows& rows);
    // read() then write().
    qint64 copy(const CopyMapping& mapping, CopySource& source);
    // The source's next rows, at most `most`, read and checked as read() reads them but
    // for the key, which the destination's own key refuses when it repeats across batches;
    // numbered on from *row, which moves on. No rows at the end of the source.
    CopyRows readSome(const CopyMapping& mapping, CopySource& source, qsizetype most, qint64* row);
    // readSome() then write() of the rows `keep` takes (all where none is given), but each
    // row goes to the engine's bulk load as soon as it is read and checked, so that the
    // destination loads the batch while the rest of it is read. Returns the rows written;
    // *row stays where no row was left to read.
    CopyRows copySome(const CopyMapping& mapping, CopySource& source, qsizetype most, qint64* row,
                      const std::function<bool(const CopyRows& rows, qsizetype at)>& keep = {});

private:
    // `each`, when given, is told of each row as it is added; `tellRows`: the run is told
    // of the rows read as they come.
    void readRows(const CopyMapping& mapping, CopySource& source, qsizetype most, qint64* row, bool compareKeys,
                  CopyRows& out, const std::function<void(CopyRows&)>& each = {}, bool tellRows = true);
    // A batch the engine refused, rolled back: written again row by row, so that the failure
    // names the row to blame.
    [[noreturn]] void blameRow(const CopyMapping& mapping, const CopyRows& rows, qsizetype from, qsizetype count,
                               const SvError& batch);

    LedgerRun& m_run;
    const schema::Registry& m_registry;
};

// The mapping's columns as a copy inside the engine writes them from the source's row
// under `alias` (AttachedSource::copy), from the one declaration read() reads: a source
// column as it is, a constant bound as read() checks it, a NULL's value by COALESCE, a named
// rule through the engine's value rule (the stored value read as its column, the rule
// applied and checked as read() checks a ruled value). None where SQL cannot give what
// read() gives: a trimmed or required column, NULL as empty text, a source not typed, a
// named rule on a column that is not text or a date, a constant the column refuses.
std::optional<SqlCopyColumns> sqlColumnsOf(const CopyMapping& mapping, const schema::Registry& registry,
                                           const AttachedSource& source, const Dialect& dialect, const QString& alias);

// Empties a destination table before rows go in, but for the codes of its key column that
// documents use (inUseView, a view of ID) and that `lacks` says the rows lack: those stay,
// returned as the table holds them.
QStringList emptyButUsed(Connection& conn, const QString& table, const QString& keyColumn, const QString& inUseView,
                         const std::function<bool(const QVariant& code)>& lacks);
// The same on a mapping's destination, the codes lacking from the rows read; how many stayed.
qint64 emptyButUsed(Connection& conn, const CopyMapping& mapping, const CopyRows& rows, const QString& keyColumn,
                    const QString& inUseView);
