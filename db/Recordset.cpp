/*
 * Keeps a query's rows in memory and turns edits of the current row into INSERT, UPDATE and DELETE
 * statements. Each row carries two copies: values, which SetValue changes, and original, the row
 * as last read, which supplies the key of every WHERE and the comparison before a write. Opening
 * fills the rows through load, or Hold copies one from a running query; SetValue then marks bits
 * in m_changed, and Update, called directly or by a move, writes the marked columns. A stored row
 * is locked and compared by lockAsRead before its UPDATE or DELETE runs. Failures leave as
 * exceptions, except in OpenRecordset, which reports them.
 */
#include "db/Recordset.h"

#include "core/SvError.h"
#include "core/mUtil.h"
#include "db/DbValue.h"
#include "db/Dialect.h"

#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace {

// "SELECT ... FROM table [alias] [WHERE|ORDER|GROUP ...]" with no join or list of tables.
QString baseTableOf(const QString& sql) {
    // The pattern must reach the end of the text, so anything it does not know after the table
    // gives no match. "SELECT a FROM t x WHERE a = ?" yields t, with x taken as the alias; "FROM
    // t, u" and "FROM t LIMIT 1" yield nothing.
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s.+?\\sfrom\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(?:[A-Za-z_][A-Za-z0-9_]*\\s*)?"
                       "(?:where\\s.*|order\\s+by\\s.*|group\\s+by\\s.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // These words are looked for anywhere in the text, even in a WHERE subquery or a quoted value.
    // Such a recordset gets no table and can be written only after SetUpdateTable or
    // SetSingleRowTable.
    static const QRegularExpression join(QStringLiteral("\\bjoin\\b|\\bunion\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch() || join.match(sql).hasMatch()) return QString();
    return m.captured(1);
}

// The table of a statement kept for the next run of the same text: each text found once a
// thread, a record form opening its rows by the same few texts press after press.
QString keptBaseTableOf(const QString& sql) {
    thread_local QHash<QString, QString> found;
    auto it = found.constFind(sql);
    // An empty answer is stored as well, so a text with no single table is not parsed again
    // either.
    if (it == found.constEnd()) it = found.insert(sql, baseTableOf(sql));
    return *it;
}

// Both sides go through textFromDb, so a number matches its text form, and a null matches an empty
// text.
bool sameText(const QVariant& a, const QVariant& b) {
    return textFromDb(a).compare(textFromDb(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

QVariant RowChangedMeanwhile::stored(const QString& field) const {
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0) return m_stored.value(i);
    return QVariant();
}

// ---- Field ------------------------------------------------------------------------------

QString Field::Name() const { return m_rs->FieldName(m_index); }
// The value is looked up at each call, so a Field kept across a move reads the row that is current
// then, and throws when there is none. The recordset must outlive it.
QVariant Field::Value() const { return m_rs->Value(m_index); }
bool Field::isNull() const {
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}
QString Field::toString() const { return textFromDb(Value()); }
qint64 Field::toLongLong() const { return toInteger(Value()); }
QDate Field::toDate() const { return dateFromDb(Value()); }
QDateTime Field::toDateTime() const { return toDatetime(Value()); }
// Assigning changes only the row in memory and marks the column; the table is reached at the next
// Update or move.
Field& Field::operator=(const QVariant& value) {
    m_rs->SetValue(m_index, value);
    return *this;
}

// ---- Recordset ----------------------------------------------------------------------------

void Recordset::fail(int number, const QString& text) const {
    throw SvError(number, text, QStringLiteral("Recordset"));
}

void Recordset::Open(const QString& sql, Connection& conn, const QVariantList& params) {
    open(sql, conn, params, false);
}

void Recordset::OpenKept(const QString& sql, Connection& conn, const QVariantList& params) {
    open(sql, conn, params, true);
}

void Recordset::open(const QString& sql, Connection& conn, const QVariantList& params, bool kept) {
    // Close comes first so that keys, single-row mode and pending edits of the previous query do
    // not carry over. SetUpdateTable and SetSingleRowTable must therefore be called after opening.
    Close();
    m_conn = &conn;
    m_sql = sql;
    m_params = params;
    m_kept = kept;
    m_table = kept ? keptBaseTableOf(sql) : baseTableOf(sql);
    try {
        load(sql, params);
    } catch (...) {
        // The connection was set before load, which needs it; without this Close a failed open
        // would leave IsOpen true.
        Close();
        throw;
    }
}

// The query must stand on a valid row. The values are copied, so the caller may move the query on
// afterwards. With five columns and firstColumn 2, the fields are columns 2, 3 and 4, renumbered
// from 0.
void Recordset::Hold(const QSqlQuery& row, int firstColumn, const QString& sql, Connection& conn,
                     const QVariantList& params, bool kept) {
    Close();
    m_conn = &conn;
    m_sql = sql;
    m_params = params;
    m_kept = kept;
    m_table = kept ? keptBaseTableOf(sql) : baseTableOf(sql);
    const QSqlRecord rec = row.record();
    Row r;
    for (int i = firstColumn; i < rec.count(); ++i) {
        m_fields << rec.fieldName(i);
        r.values << row.value(i);
    }
    r.original = r.values;
    m_rows << r;
    m_pos = 0;
    m_mode = adEditNone;
    m_changed = QBitArray(m_fields.size());
}

// Also run by Requery, so it resets rows, position and edit state but leaves the table and key
// settings alone. The old rows are cleared only once the query has run; if it throws, they are
// still there.
void Recordset::load(const QString& sql, const QVariantList& params) {
    const auto read = [&](QSqlQuery& q) {
        const QSqlRecord rec = q.record();
        m_fields.clear();
        for (int i = 0; i < rec.count(); ++i) m_fields << rec.fieldName(i);
        m_rows.clear();
        while (nextRow(q)) {
            Row r;
            r.values.reserve(m_fields.size());
            for (int i = 0; i < m_fields.size(); ++i) r.values << q.value(i);
            // Values and original start equal; from here only values follows an edit.
            r.original = r.values;
            m_rows << r;
        }
    };
    // A query with values goes to a reused statement even when the recordset was not opened as
    // kept; only a plain text without values gets a fresh one.
    if (params.isEmpty() && !m_kept) {
        QSqlQuery q = m_conn->Query(sql, params);
        read(q);
    } else {  // one record by its key, again and again
        ReusedQuery q = m_conn->QueryReused(sql, params);
        read(*q);
    }
    m_pos = m_rows.isEmpty() ? -1 : 0;
    m_mode = adEditNone;
    m_changed = QBitArray(m_fields.size());
}

// Pending edits are dropped, not written. Call Update first to keep them.
void Recordset::Close() {
    m_conn = nullptr;
    m_sql.clear();
    m_params.clear();
    m_fields.clear();
    m_rows.clear();
    m_pos = -1;
    m_mode = adEditNone;
    m_table.clear();
    m_keys.clear();
    m_keysKnown = false;
    m_singleRow = false;
    m_kept = false;
}

int Recordset::write(const QString& sql, const QVariantList& params) {
    return m_kept ? m_conn->ExecuteReused(sql, params) : m_conn->Execute(sql, params);
}

void Recordset::SetUpdateTable(const QString& table, const QStringList& keyColumns) {
    m_table = table;
    m_keys = keyColumns;
    // With no key columns given, the primary key is asked of the connection at the first write.
    m_keysKnown = !keyColumns.isEmpty();
    m_singleRow = false;
}

void Recordset::SetSingleRowTable(const QString& table) {
    m_table = table;
    m_keys.clear();
    // Marking the empty key list as known keeps requireKeys from looking one up. The WHERE is then
    // empty and a write addresses the whole table, which is why lockAsRead checks that it holds
    // just one row.
    m_keysKnown = true;
    m_singleRow = true;
}

// A name as the row spells it is found by a plain comparison, which a name of another
// length ends at once; another spelling by one blind to case.
int Recordset::FieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i] == name) return i;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

Field Recordset::Fields(const QString& name) {
    const int i = FieldIndex(name);
    if (i < 0) fail(3265, QStringLiteral("ไม่พบฟิลด์ \"%1\" ในชุดข้อมูล").arg(name));
    return Field(this, i);
}

void Recordset::requireRow(const char* op) const {
    if (!IsOpen()) fail(3704, QStringLiteral("%1: the recordset is closed").arg(QLatin1String(op)));
    // An empty recordset counts as both BOF and EOF, so this also guards the indexing of m_rows by
    // every caller.
    if (IsBOF() || IsEOF())
        fail(NoCurrentRow, QStringLiteral("%1: either BOF or EOF is true, or the current record has been deleted")
                               .arg(QLatin1String(op)));
}

QVariant Recordset::Value(int index) const {
    requireRow("Value");
    if (index < 0 || index >= m_fields.size()) fail(3265, QStringLiteral("field %1 out of range").arg(index));
    return m_rows[m_pos].values[index];
}

QVariant Recordset::Value(const QString& name) const {
    const int i = FieldIndex(name);
    if (i < 0) fail(3265, QStringLiteral("ไม่พบฟิลด์ \"%1\" ในชุดข้อมูล").arg(name));
    return Value(i);
}

void Recordset::SetValue(int index, const QVariant& value) {
    requireRow("SetValue");
    if (index < 0 || index >= m_fields.size()) fail(3265, QStringLiteral("field %1 out of range").arg(index));
    // A row being added stays in adEditAdd, which is how Update knows to insert it.
    if (m_mode == adEditNone) m_mode = adEditInProgress;
    m_rows[m_pos].values[index] = value;
    // The mark is set even when the value equals the old one, so such a column still counts as
    // changed.
    m_changed.setBit(index);
}

void Recordset::SetValue(const QString& name, const QVariant& value) {
    const int i = FieldIndex(name);
    if (i < 0) fail(3265, QStringLiteral("ไม่พบฟิลด์ \"%1\" ในชุดข้อมูล").arg(name));
    SetValue(i, value);
}

// Callers run this before they touch m_pos, since Update writes the row at m_pos. If the write
// throws, the move does not happen and the edit stays pending.
void Recordset::flushPending() {
    if (m_mode != adEditNone) Update();
}

void Recordset::MoveFirst() {
    flushPending();
    m_pos = m_rows.isEmpty() ? -1 : 0;
}

void Recordset::MoveLast() {
    flushPending();
    // On an empty recordset this gives -1, the same position MoveFirst sets.
    m_pos = m_rows.size() - 1;
}

void Recordset::MoveNext() {
    if (IsEOF()) fail(NoCurrentRow, QStringLiteral("MoveNext: the recordset is at EOF"));
    flushPending();
    // From the last of three rows, position 2, this goes to 3, which is EOF; from BOF at -1 it
    // goes to the first row.
    ++m_pos;
}

void Recordset::MovePrevious() {
    if (IsBOF()) fail(NoCurrentRow, QStringLiteral("MovePrevious: the recordset is at BOF"));
    flushPending();
    --m_pos;
}

bool Recordset::Find(const QString& column, const QVariant& value) {
    const int c = FieldIndex(column);
    if (c < 0) fail(3265, QStringLiteral("ไม่พบฟิลด์ \"%1\" ในชุดข้อมูล").arg(column));
    flushPending();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (sameText(m_rows[i].values[c], value)) {
            m_pos = i;
            return true;
        }
    }
    // One past the last row is EOF. The row that was current before the search is not restored.
    m_pos = m_rows.size();
    return false;
}

// Must run before the WHERE helpers, which index a row by FieldIndex of each key without checking
// for -1.
void Recordset::requireKeys() {
    if (m_table.isEmpty()) fail(NotUpdatable, QStringLiteral("the recordset has no single table to write to"));
    if (m_singleRow) return;
    if (!m_keysKnown) {
        m_keys = m_conn->PrimaryKey(m_table);
        // Set even when no key was found, so the lookup is made once and later writes fail
        // straight away below.
        m_keysKnown = true;
    }
    if (m_keys.isEmpty()) fail(NotUpdatable, QStringLiteral("table %1 has no primary key").arg(m_table));
    for (const QString& k : m_keys)
        if (FieldIndex(k) < 0) fail(NotUpdatable, QStringLiteral("key column %1 is not in the recordset").arg(k));
}

// Uses the original values, so a row whose key is being changed from 7 to 8 is still found under
// 7. Values are appended to params in the order of the marks: keys a and b give "a = ? AND b = ?"
// with two values added.
QString Recordset::keyWhere(QVariantList& params, const Row& row) const {
    QStringList parts;
    for (const QString& k : m_keys) {
        parts << k + QStringLiteral(" = ?");
        params << row.original[FieldIndex(k)];
    }
    return parts.join(QStringLiteral(" AND "));
}

QString Recordset::rowWhere(QVariantList& params, const Row& row) const {
    const QString where = keyWhere(params, row);
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
}

QString Recordset::keyText(const Row& row) const {
    QStringList parts;
    for (const QString& k : m_keys) parts << textFromDb(row.original[FieldIndex(k)]).trimmed();
    return parts.join(QStringLiteral(", "));
}

// Looks the row up by its original key, so a caller that has changed the key must copy values to
// original first. The columns are selected in the order of m_fields, which lets value(i) line up.
// When no row is found the passed row is left untouched.
bool Recordset::rereadRow(Row& row) {
    QVariantList params;
    const QString where = rowWhere(params, row);
    ReusedQuery q = m_conn->QueryReused(
        QStringLiteral("SELECT %1 FROM %2%3").arg(m_fields.join(QStringLiteral(", ")), m_table, where), params);
    if (!nextRow(*q)) return false;
    for (int i = 0; i < m_fields.size(); ++i) row.values[i] = q->value(i);
    row.original = row.values;
    return true;
}

// The row under the key read, locked for the write (its lock lasting to the transaction's
// end), compared field by field with the row as read. Nothing is written here.
void Recordset::lockAsRead(const Row& row, bool deleting) {
    QVariantList params;
    const QString where = rowWhere(params, row);
    ReusedQuery q = m_conn->QueryReused(
        QStringLiteral("SELECT %1 FROM %2%3%4")
            .arg(m_fields.join(QStringLiteral(", ")), m_table, where, m_conn->dialect().lockRowsClause()),
        params);
    // The key goes into the message with a blank on each side; a single-row table has no key and
    // the message then names none.
    const QString key = keyText(row);
    const QString named = key.isEmpty() ? QString() : QLatin1Char(' ') + key + QLatin1Char(' ');
    if (!m_conn->fetch(*q))
        throw RowGoneMeanwhile(RowNotFound,
                               (deleting ? QStringLiteral("ไม่พบรายการ%1ที่จะลบ อาจถูกลบหรือเปลี่ยนรหัสโดยผู้ใช้อื่นแล้ว..")
                                         : QStringLiteral("ไม่พบรายการ%1ที่จะบันทึกการแก้ไข อาจถูกลบหรือเปลี่ยนรหัสโดยผู้ใช้อื่นแล้ว.."))
                                   .arg(named),
                               QStringLiteral("Recordset"));
    QVector<QVariant> stored;
    stored.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) stored << q->value(i);
    bool same = true;
    // Compares original, not values, so the caller's own pending edits are not mistaken for
    // another user's change.
    for (int i = 0; i < m_fields.size() && same; ++i) same = sameStoredValue(row.original[i], stored[i]);
    // A table of one row found holding two is not the row read either.
    if (same && m_singleRow) same = !m_conn->fetch(*q);
    if (!same)
        throw RowChangedMeanwhile(
            QStringLiteral("รายการ%1ถูกแก้ไขโดยผู้ใช้อื่นหลังจากที่เปิดขึ้นมาแล้ว โปรดเรียกข้อมูลใหม่อีกครั้ง..").arg(named), m_fields,
            stored);
}

void Recordset::LockAsRead(bool deleting) {
    requireRow("LockAsRead");
    requireKeys();
    // A row being added has no stored counterpart and its original values are empty, so there is
    // nothing to lock or compare.
    if (m_mode == adEditAdd) fail(NoCurrentRow, QStringLiteral("LockAsRead: the current row is not stored yet"));
    // The lock lasts only as long as the transaction, so without one it would not cover the
    // caller's write that follows.
    if (m_conn->TransactionLevel() == 0)
        fail(SvError::InvalidCall, QStringLiteral("LockAsRead: a row is locked inside a transaction"));
    lockAsRead(m_rows[m_pos], deleting);
}

void Recordset::AddNew() {
    if (!IsOpen()) fail(3704, QStringLiteral("AddNew: the recordset is closed"));
    flushPending();
    Row r;
    r.values.resize(m_fields.size());
    r.original.resize(m_fields.size());
    // Taken after the flush, and used by CancelUpdate to go back to the row that was current.
    m_posBeforeAdd = m_pos;
    m_rows << r;
    m_pos = m_rows.size() - 1;
    m_mode = adEditAdd;
    // Only columns set from now on enter the INSERT; the others are left to the table's defaults.
    m_changed.fill(false);
}

// With mode adEditNone it returns at once, even on a closed recordset. The edit mode and marks are
// cleared only at the end, so after a failed write the edit is still pending and can be retried or
// cancelled.
void Recordset::Update() {
    if (m_mode == adEditNone) return;
    requireRow("Update");
    requireKeys();
    Row& row = m_rows[m_pos];
    QStringList cols;
    QVariantList params;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_changed.testBit(i)) {
            cols << m_fields[i];
            params << row.values[i];
        }
    if (m_mode == adEditAdd) {
        QString sql;
        // Without any set column there is no list to write, and an INSERT with empty parentheses
        // is not portable SQL.
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table);
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        write(sql, params);
        // Read the stored row back so defaults and rounding show as the table holds them.
        row.original = row.values;
        try {
            rereadRow(row);
        } catch (const SvError&) {
            // The row is written; what was set stays as its values.
        }
    } else if (!cols.isEmpty()) {
        // A key column set to the very value it holds is left out while another column is
        // written: it names the row in the WHERE, and setting it would rewrite its index for
        // nothing. (A key changed only by its case is written.)
        const auto isKey = [&](int i) { return m_keys.contains(m_fields[i], Qt::CaseInsensitive); };
        const auto keptKey = [&](int i) {
            const QVariant& now = row.values[i];
            const QVariant& was = row.original[i];
            // The null check is needed because a null and an empty text both become empty text.
            return isKey(i) && now.isNull() == was.isNull() && textFromDb(now) == textFromDb(was);
        };
        bool others = false;
        // Tells whether a column outside the key was set. With id 7 set to 7 and a name set, only
        // the name goes into SET; with id alone set to 7, others is false and id is still written,
        // so SET is never empty.
        for (int i = 0; i < m_fields.size() && !others; ++i) others = m_changed.testBit(i) && !isKey(i);
        QStringList sets;
        params.clear();
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!m_changed.testBit(i) || (others && keptKey(i))) continue;
            sets << m_fields[i] + QStringLiteral(" = ?");
            params << row.values[i];
        }
        // Must follow the loop above, as the key values have to come after the SET values.
        // Changing the name of row 7 gives "SET name = ? WHERE id = ?" with the name first, then
        // 7.
        const QString where = rowWhere(params, row);
        std::optional<Transaction> own;
        // Lock, comparison and write have to share one transaction. A caller's open one is joined
        // and left for the caller to commit; otherwise one is opened here and committed after the
        // last step.
        if (m_conn->TransactionLevel() == 0) own.emplace(*m_conn);
        lockAsRead(row, false);
        const int n =
            write(QStringLiteral("UPDATE %1 SET %2%3").arg(m_table, sets.join(QStringLiteral(", ")), where), params);
        if (n == 0)
            fail(RowNotFound, QStringLiteral("ไม่พบรายการที่จะบันทึกการแก้ไข อาจถูกลบหรือเปลี่ยนรหัสโดยผู้ใช้อื่น (%1)").arg(m_table));
        // What the table stores now, for the next write's comparison (its rounding and its
        // texts as stored).
        row.original = row.values;
        rereadRow(row);
        if (own) own->commit();
    }
    m_mode = adEditNone;
    m_changed.fill(false);
}

void Recordset::CancelUpdate() {
    if (m_mode == adEditAdd) {
        m_rows.removeAt(m_pos);
        m_pos = m_posBeforeAdd;
        // Adding from EOF of three rows saved position 3; once the new row is removed, 3 is past
        // the end and the last row, 2, becomes current rather than EOF.
        if (m_pos >= m_rows.size()) m_pos = m_rows.size() - 1;
    } else if (m_mode == adEditInProgress) {
        m_rows[m_pos].values = m_rows[m_pos].original;
    }
    m_mode = adEditNone;
    m_changed.fill(false);
}

void Recordset::Delete() {
    if (m_mode == adEditAdd) {
        // The added row was never stored, so dropping it from memory is the whole delete.
        CancelUpdate();
        return;
    }
    requireRow("Delete");
    requireKeys();
    QVariantList params;
    // Built from the original key, so pending edits of the row play no part; they vanish with it.
    const QString where = rowWhere(params, m_rows[m_pos]);
    std::optional<Transaction> own;
    if (m_conn->TransactionLevel() == 0) own.emplace(*m_conn);
    lockAsRead(m_rows[m_pos], true);
    const int n = write(QStringLiteral("DELETE FROM %1%2").arg(m_table, where), params);
    if (n == 0) fail(RowNotFound, QStringLiteral("ไม่พบรายการที่จะลบ อาจถูกลบโดยผู้ใช้อื่นแล้ว (%1)").arg(m_table));
    if (own) own->commit();
    // Done only after the database steps, so a failed delete leaves the row in memory. Position
    // stays put: deleting row 1 of 0 to 2 brings the old row 2 to position 1.
    m_rows.removeAt(m_pos);
    m_mode = adEditNone;
    m_changed.fill(false);
    // The row after the deleted one becomes current (EOF when it was the last).
}

void Recordset::Requery() {
    if (!IsOpen()) fail(3704, QStringLiteral("Requery: the recordset is closed"));
    // Pending edits are discarded, unlike in the moves, which write them.
    load(m_sql, m_params);
}

void Recordset::Resync() {
    requireRow("Resync");
    if (m_mode == adEditAdd) {
        CancelUpdate();
        return;
    }
    requireKeys();
    Row& row = m_rows[m_pos];
    // Edits are undone before the read, so if the row is gone the error leaves it in memory as
    // last read, with nothing pending.
    row.values = row.original;
    m_mode = adEditNone;
    m_changed.fill(false);
    if (!rereadRow(row)) fail(RowNotFound, QStringLiteral("รายการนี้ถูกลบโดยผู้ใช้อื่นแล้ว (%1)").arg(m_table));
}

// ---- shared helpers -------------------------------------------------------------------------

namespace {
// Override cursors form a stack, so the loop pops them until none is left. The cast skips this in
// a program without a widgets application.
void restoreMousePointer() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}
}  // namespace

void OpenRecordset(Recordset* rs, const QString& sql, Connection& conn) {
    try {
        // Thrown inside the try, so a null pointer is reported to the user like any other failure.
        if (!rs) throw SvError(91, QStringLiteral("Object variable not set"));
        if (rs->IsOpen()) rs->Close();
        rs->Open(sql, conn);
    } catch (const SvError& e) {
        // An InvalidCall error is passed over without a message. Callers get no exception or
        // result for the errors caught here and have to test IsOpen; a failed open leaves the
        // recordset closed.
        if (e.number() != SvError::InvalidCall) us_show_error(QStringLiteral("OpenRecordset"), e.description());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("OpenRecordset"), QString::fromLocal8Bit(e.what()));
    }
    restoreMousePointer();
}

void DesTroyRecordset(std::unique_ptr<Recordset>& rs) {
    if (rs) {
        rs->Close();
        rs.reset();
    }
    // Runs for an absent recordset too, so the call can also serve to end a wait cursor.
    restoreMousePointer();
}
