#pragma once
// The database of the outside general-ledger product (Halvern): one interface over an ODBC
// data source (unixODBC through Qt's ODBC driver), which reads and writes, and over an
// Access file (db/AccessFile.h), which only reads: nothing in the program writes Access
// files.
//
// A group of the product's group file names its database (core/mGlSystem.h,
// uf_get_glgroup_constring): "DSN=" an ODBC data source, or "DATA SOURCE=" an Access file
// when the group's DBServer is MSACCESS. The group's Provider is not read: unixODBC finds
// the driver from the data source's own entry in odbc.ini.
//
// Tables and columns are found case-blind in the source's catalogue and sent quoted as the
// catalogue spells them ("GL_Trans" and "gl_trans" are one table; date, desc, month, no and
// type are reserved words). Only portable SQL is sent: a plain column list, equality
// conditions with bound values, bound INSERT and DELETE; anything else (distinct, abs, a
// joined text) is the caller's work in C++. Rows are read forward after a count of them.
// Numbers are read exactly: whole numbers as qint64, decimal numbers as Decimal (their exact
// text where they hold more than four places), never through a double.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class SvError;

namespace outside {

enum class Kind { Odbc, Access };

// Where a group's database is: an ODBC data source name, or an Access file's path.
struct Target {
    Kind kind = Kind::Odbc;
    QString name;
};

// The target of a group's connection text; false when the text names none (an empty text:
// the group cannot be reached).
bool targetOf(const QString& connectionText, Target& out);

// One equality condition of a read: column = value (bound; on an Access file compared in
// C++, a number with a number, a text with a text).
struct Equal {
    QString column;
    QVariant value;
};

// Rows of one read, forward; their number was counted before the first row.
class Rows {
public:
    virtual ~Rows() = default;
    virtual qint64 rowCount() const = 0;
    virtual bool next() = 0;
    // A null QVariant for NULL; Decimal, qint64, QString, QDate / QDateTime otherwise.
    virtual QVariant value(int column) const = 0;
};

// A bound statement prepared once on an ODBC source and run for row after row.
class Statement {
public:
    ~Statement();
    // Runs with the values bound in order; returns the rows it touched. Throws SvError.
    qint64 run(const QVariantList& values);

private:
    friend class Source;
    struct Query;
    explicit Statement(std::unique_ptr<Query> q);
    std::unique_ptr<Query> m_q;
};

class Source {
public:
    Source();
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Opens the target; false with the reason in *error. Closes first when open.
    bool open(const Target& target, QString* error);
    // Which side of a copy the outside database is, as its refusals name it: the source
    // ("ข้อมูลต้นทาง", the default) or the destination written ("ข้อมูลปลายทาง").
    enum class Side { Source, Destination };
    void setSide(Side side) { m_side = side; }
    void close();
    bool isOpen() const;
    Kind kind() const { return m_target.kind; }
    // Whether rows can be written (an ODBC source).
    bool canWrite() const { return isOpen() && m_target.kind == Kind::Odbc; }

    // The tables of the catalogue, as it spells them.
    QStringList tables() const;
    // A table's name as the catalogue spells it, found case-blind; empty when missing.
    QString tableName(const QString& table) const;
    // A table's columns as the catalogue spells them; empty when the table is missing.
    QStringList columns(const QString& table) const;

    // The named columns of a table where every condition holds, forward after a count.
    // Throws SvError naming the table or column the source lacks, or a failed read.
    std::unique_ptr<Rows> read(const QString& table, const QStringList& columns, const QVector<Equal>& where = {});

    // Writing (an ODBC source only; SvError otherwise and on a refusal). Values are bound.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Deletes the rows where every condition holds; returns their number.
    qint64 remove(const QString& table, const QVector<Equal>& where);
    // Inserts one row of the named columns.
    void insert(const QString& table, const QStringList& columns, const QVariantList& values);
    // The same, prepared once: an insert of the named columns, and a delete where each named
    // column equals its bound value.
    std::unique_ptr<Statement> prepareInsert(const QString& table, const QStringList& columns);
    std::unique_ptr<Statement> prepareDelete(const QString& table, const QStringList& whereColumns);

private:
    struct Odbc;
    Target m_target;
    std::unique_ptr<Odbc> m_odbc;
    struct Access;
    std::unique_ptr<Access> m_access;
    bool m_inTransaction = false;
    Side m_side = Side::Source;

    QString sideText() const;
    SvError missingTable(const QString& table) const;
    QString quotedTable(const QString& table) const;
    QStringList quotedColumns(const QString& table, const QStringList& columns) const;
    QString condition(const QString& table, const QVector<Equal>& where) const;
    void requireWritable() const;
};

}  // namespace outside
