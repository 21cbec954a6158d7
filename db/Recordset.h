#pragma once
// A client-side recordset in the manner of the classic ADO one: every row of a query
// held in memory, a current row with BOF and EOF, fields by name (case-blind), and
// AddNew / Update / Delete written to the base table by its primary key, a stored row only
// as it was read.
#include "core/Decimal.h"
#include "db/Connection.h"

#include <QBitArray>
#include <QDate>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class Recordset;

// A write of a stored row (Update, Delete, or the caller's own after LockAsRead) that found it
// otherwise than the recordset read it: on the row locked for the write a field read holds
// another value, as another connection changed the row, or deleted it and made another under
// its key. Nothing is written; the transaction is the caller's to roll back. Of the conflict's
// kind, so that a form tells it as another workstation's change.
class RowChangedMeanwhile : public DbConflict {
public:
    RowChangedMeanwhile(const QString& description, QStringList fields, QVector<QVariant> stored)
        : DbConflict(Connection::kErrorNumber, description, QStringLiteral("Recordset")),
          m_fields(std::move(fields)),
          m_stored(std::move(stored)) {}
    // The locked row's value of a field read (its name case-blind); invalid for one not read.
    QVariant stored(const QString& field) const;

private:
    QStringList m_fields;
    QVector<QVariant> m_stored;
};

// The same write that found no row under the key it read: another connection deleted the row
// or changed its key. Its description is the Thai text told to the user; nothing is written.
class RowGoneMeanwhile : public SvError {
public:
    using SvError::SvError;
};

// One field of the current row.
class Field {
public:
    Field(Recordset* rs, int index) : m_rs(rs), m_index(index) {}
    QString Name() const;
    QVariant Value() const;
    bool isNull() const;
    QString toString() const;   // null: empty text
    qint64 toLongLong() const;  // null: 0
    int toInt() const { return static_cast<int>(toLongLong()); }
    bool toBool() const { return toLongLong() != 0; }
    QDate toDate() const;  // null: invalid date
    QDateTime toDateTime() const;
    Field& operator=(const QVariant& value);
    Field& operator=(const Decimal& value) { return *this = QVariant::fromValue(value); }
    Field& operator=(const QString& value) { return *this = QVariant(value); }
    Field& operator=(const char* value) { return *this = QVariant(QString::fromUtf8(value)); }

private:
    Recordset* m_rs;
    int m_index;
};

class Recordset {
public:
    enum State { adStateClosed = 0, adStateOpen = 1 };
    enum EditMode { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
    // Failure numbers: no current row, and a write that found no row or no key.
    enum : int { NoCurrentRow = 3021, RowNotFound = -2147217864, NotUpdatable = 3251 };

    Recordset() = default;

    // Runs the query on the connection and keeps its rows; the first row is current.
    // The table that writes go to is taken from a plain "SELECT ... FROM table" text,
    // or set with SetUpdateTable. Throws SvError on failure.
    void Open(const QString& sql, Connection& conn, const QVariantList& params = {});
    // The same on a statement kept prepared on the connection for the next open of the same
    // text (Connection::QueryReused), values or none, and its Requery and its writes (Update,
    // Delete) on kept statements too: a read that comes again and again, as a record form's
    // first, last and next rows and the writes of its save.
    void OpenKept(const QString& sql, Connection& conn, const QVariantList& params = {});
    // Holds the query's current row, its columns from `firstColumn` on, as the row `sql`
    // read with `params` (run again by Requery), without running it: a read answered inside
    // another statement.
    // `kept`: its Requery and its writes on kept statements, as after OpenKept.
    void Hold(const QSqlQuery& row, int firstColumn, const QString& sql, Connection& conn,
              const QVariantList& params = {}, bool kept = false);
    void Close();
    int State() const { return m_conn ? adStateOpen : adStateClosed; }
    bool IsOpen() const { return m_conn != nullptr; }

    void SetUpdateTable(const QString& table, const QStringList& keyColumns = {});
    // The table keeps one row and no key: writes go to that row, whichever it is.
    void SetSingleRowTable(const QString& table);
    QString UpdateTable() const { return m_table; }
    QString Source() const { return m_sql; }

    int RecordCount() const { return m_rows.size(); }
    bool IsBOF() const { return m_rows.isEmpty() || m_pos < 0; }
    bool IsEOF() const { return m_rows.isEmpty() || m_pos >= m_rows.size(); }
    // 1-based number of the current row, or 0 at BOF or EOF.
    int AbsolutePosition() const { return IsBOF() || IsEOF() ? 0 : m_pos + 1; }
    int EditMode() const { return m_mode; }

    // Moving with pending changes writes them first, as the classic recordset does.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Moves to the first row (from the top) whose column equals the value, compared
    // as text, case-blind; false and EOF when none does.
    bool Find(const QString& column, const QVariant& value);

    int FieldCount() const { return m_fields.size(); }
    QString FieldName(int index) const { return m_fields.value(index); }
    int FieldIndex(const QString& name) const;  // -1 when missing
    Field Fields(const QString& name);
    Field operator[](const QString& name) { return Fields(name); }
    QVariant Value(int index) const;
    QVariant Value(const QString& name) const;
    void SetValue(int index, const QVariant& value);
    void SetValue(const QString& name, const QVariant& value);

    // Update of a stored row and Delete write only the row as the recordset read it: inside
    // the write's transaction (one of its own where the caller holds none) the row under the
    // key read is locked (on the server FOR UPDATE; SQLite's transaction holds the writer's
    // lock) and every field read compared with it as read, NULL with NULL, texts exactly
    // (their case and blanks too), numbers by their stored value. Another value there throws
    // RowChangedMeanwhile, no row RowGoneMeanwhile (RowNotFound), and nothing is written.
    // After an Update the row holds what the table stores.
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();
    // The same lock and comparison of the current stored row, for a write of the caller's own
    // inside the caller's transaction; `deleting` words a row gone for a delete.
    void LockAsRead(bool deleting = false);
    // Runs the query again; the first row becomes current.
    void Requery();
    // Reads the current row again from the table.
    void Resync();

private:
    struct Row {
        QVector<QVariant> values;
        QVector<QVariant> original;
    };

    void open(const QString& sql, Connection& conn, const QVariantList& params, bool kept);
    void load(const QString& sql, const QVariantList& params);
    // A write of the recordset: on a kept statement where it was opened so.
    int write(const QString& sql, const QVariantList& params);
    void requireRow(const char* op) const;
    void requireKeys();
    void flushPending();
    QString keyWhere(QVariantList& params, const Row& row) const;
    // " WHERE <key>" of the row, nothing for a single-row table.
    QString rowWhere(QVariantList& params, const Row& row) const;
    QString keyText(const Row& row) const;
    bool rereadRow(Row& row);
    void lockAsRead(const Row& row, bool deleting);
    [[noreturn]] void fail(int number, const QString& text) const;

    Connection* m_conn = nullptr;
    QString m_sql;
    QVariantList m_params;
    QStringList m_fields;
    QVector<Row> m_rows;
    int m_pos = -1;
    int m_mode = adEditNone;
    int m_posBeforeAdd = -1;
    QBitArray m_changed;
    QString m_table;
    QStringList m_keys;
    bool m_keysKnown = false;
    bool m_singleRow = false;  // the table is its one row (SetSingleRowTable)
    bool m_kept = false;       // its statements kept prepared on the connection (OpenKept)
};

// Opens the recordset on the SQL text (closing it first when open); failures are
// reported under "OpenRecordset". The mouse pointer goes back to the default.
void OpenRecordset(Recordset* rs, const QString& sql, Connection& conn);
// Closes and releases the recordset (an absent one is fine) and resets the mouse pointer.
void DesTroyRecordset(std::unique_ptr<Recordset>& rs);
