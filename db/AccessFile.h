#pragma once
// An Access database (.mdb, Jet 3 and Jet 4) read through Debian's mdbtools library
// (libmdb3), read-only: nothing in the program writes Access files.
//
// Why the library, and not mdbtools' ODBC driver or mdb-export: the library is in the
// process and reads the file where it is (no temporary file, no second program, no text
// to parse back), tells each column's Access type, and gives Currency and Numeric values
// as their exact decimal text, which become Decimal without passing through a double.
// The ODBC driver would reach us through Qt's ODBC layer, which hands numbers as doubles
// unless told otherwise and depends on a DSN set-up; mdb-export prints CSV from another
// process, to be parsed again with its own quoting rules.
//
// Only plain columns are read, table by table and row by row in the file's own order
// (mdbtools has only a limited SQL subset): a caller that wants RIGHT(code, 5) or a code's
// first character takes them in C++. Table and column names are matched case-blind, as
// Jet does. Jet 3 (Access 97) text is read as code page 874 (mdbtools would assume 1252);
// Jet 4 text is Unicode. mdbtools gives an empty text back as NULL, as it reads it.
//
// A damaged file is refused, not read in part: a row whose slot is neither deleted nor
// readable, or a table that gives another number of rows than its header counts, throws.
// The format carries no checksum, so a changed value inside a row that still reads cannot
// be seen.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace accessdb {

// The kinds of value a column gives: Text (Text, Memo: QString), Whole (Byte, Integer,
// Long Integer: qint64), Exact (Currency, Numeric: Decimal when its scale is at most four
// places, else its exact decimal text as QString), Float (Single, Double: double), DateTime
// (QDateTime), Bool (bool, never NULL), Bytes (Binary, OLE, replication ids: QByteArray).
enum class Kind { Text, Whole, Exact, Float, DateTime, Bool, Bytes };

struct ColumnInfo {
    QString name;  // as the file spells it
    Kind kind = Kind::Text;
    int length = 0;     // Text: characters
    int precision = 0;  // Numeric
    int scale = 0;      // Currency 4; Numeric its places
};

class Table;

class File {
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the file read-only; false with the reason in *error (a path that names no
    // file, a file that is no Access database, a file cut short).
    bool open(const QString& path, QString* error);
    bool isOpen() const { return m_mdb != nullptr; }
    void close();
    // "JET3", "JET4" ... of the open file.
    QString version() const;
    // The user tables, in the file's order.
    QStringList tables() const;
    // A table's columns as the file spells them, in its order. Throws SvError when missing.
    QStringList columns(const QString& table);
    // A forward reader of the named columns of a table, in the order asked. Throws SvError
    // naming the table or column the file lacks.
    std::unique_ptr<Table> read(const QString& table, const QStringList& columns);

private:
    void* m_mdb = nullptr;  // MdbHandle
    qint64 m_pages = 0;     // whole pages in the open file
};

// Rows of one table read forward; valid while its file is open.
class Table {
public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const QString& name() const { return m_name; }
    int columnCount() const { return int(m_columns.size()); }
    const ColumnInfo& column(int i) const { return m_columns[i]; }
    // Rows in the table, as its header counts them.
    qint64 rowCount() const { return m_rows; }
    // Moves to the next row; false after the last. Throws SvError on a value that does not
    // read, on a row that does not read, and at the end when the rows read are not rowCount().
    bool next();
    // The value of a column of the current row: a null QVariant for NULL, else as Kind says.
    const QVariant& value(int i) const { return m_values[i]; }
    bool isNull(int i) const { return m_values[i].isNull(); }

private:
    friend class File;
    Table() = default;
    // The next row bound, false after the last slot.
    bool fetch();
    QString m_name;
    QVector<ColumnInfo> m_columns;
    QVector<QVariant> m_values;
    qint64 m_rows = 0;
    qint64 m_read = 0;        // rows given so far
    qint64 m_pages = 0;       // whole pages in the file
    void* m_table = nullptr;  // MdbTableDef
    struct Bound;
    std::unique_ptr<Bound> m_bound;
};

}  // namespace accessdb
