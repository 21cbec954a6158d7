/*
 * Reads tables of an outside database, an ODBC data source or an Access file, and writes to the
 * ODBC kind. targetOf turns a connection text into a target, Source::open connects to it, and read
 * then hands back a Rows object that knows its row count and is walked with next. Table and column
 * names from callers are first matched case-blind against the source's own lists, and for ODBC the
 * name found there is what gets escaped into the SQL, while values travel as bound marks. Failures
 * past opening are thrown as SvError; open itself reports through its return value and error text.
 */
#include "db/OutsideSource.h"

#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/AccessFile.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace outside {

namespace {

// Numbers the Qt connection names. Qt replaces a connection when another is added under the same
// name, so two open sources must not share one.
QAtomicInt g_connections;

SvError failure(const QString& text) { return SvError(SvError::InvalidCall, text, QStringLiteral("OutsideSource")); }

// The value of a key of a connection text ("DSN=x;"), keys compared case-blind.
QString keyValue(const QString& text, const QString& key) {
    // For "DSN = shop ; UID=x" the key dsn gives "shop". Only the first equals sign splits a part,
    // so a value may hold more of them. A missing key and an empty value both come back as an
    // empty string.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return part.mid(eq + 1).trimmed();
    }
    return QString();
}

// A number read as text (high precision), kept exact: Decimal where it fits four places.
QVariant exactNumber(const QVariant& v) {
    // Whole numbers are tried first, so "12" becomes a qint64 and "12.50" a Decimal. Text that
    // neither takes is returned as text instead of being rounded through a double.
    if (v.isNull()) return v;
    const QString text = v.toString().trimmed();
    bool whole = false;
    const qlonglong n = text.toLongLong(&whole);
    if (whole) return QVariant::fromValue(qint64(n));
    if (auto d = Decimal::parse(text)) return QVariant::fromValue(*d);
    return text;
}

QString textOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>().toString();
    return v.toString();
}

// Values equal as a condition compares them: numbers by value, else texts.
bool sameValue(const QVariant& a, const QVariant& b) {
    // As with SQL's =, null equals nothing, not even another null. Blanks around the value are
    // trimmed only for the attempt to read numbers: "A " and "A" stay different texts.
    if (a.isNull() || b.isNull()) return false;
    const auto da = Decimal::parse(textOf(a).trimmed());
    const auto db = Decimal::parse(textOf(b).trimmed());
    if (da && db) return *da == *db;
    return textOf(a) == textOf(b);
}

// Decimal is the program's own type, unknown to Qt's drivers, so it is bound as its text.
QVariant bindable(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>().toString();
    return v;
}

}  // namespace

// DATA SOURCE is looked for first and wins over DSN when a text has both. out is left untouched
// when false is returned.
bool targetOf(const QString& connectionText, Target& out) {
    const QString access = keyValue(connectionText, QStringLiteral("DATA SOURCE"));
    if (!access.isEmpty()) {
        out = Target{Kind::Access, access};
        return true;
    }
    const QString dsn = keyValue(connectionText, QStringLiteral("DSN"));
    if (!dsn.isEmpty()) {
        out = Target{Kind::Odbc, dsn};
        return true;
    }
    return false;
}

// One named Qt connection with what was read of its catalogue. OdbcRows and Statement objects hold
// queries on this connection, so they should be gone before it is destroyed.
struct Source::Odbc {
    QString name;
    QSqlDatabase db;
    // Filled by Source::columns table by table and kept until the source closes, so a column added
    // meanwhile is not seen.
    QHash<QString, QStringList> columns;  // by table name folded
    QStringList tables;
    // Kept apart from the list so that a source with no tables is not asked again each time.
    bool tablesRead = false;
    ~Odbc() {
        if (db.isValid()) {
            db.close();
            // The handle is let go before removeDatabase, since Qt warns that a connection is
            // still in use while a copy of it lives.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
    }
};

struct Source::Access {
    accessdb::File file;
};

namespace {

// Rows of an executed ODBC query, with the count that Source::read took beforehand.
class OdbcRows : public Rows {
public:
    OdbcRows(QSqlQuery q, qint64 count) : m_q(std::move(q)), m_count(count) {
        const QSqlRecord rec = m_q.record();
        for (int i = 0; i < rec.count(); ++i) {
            // The column's type decides, not the value, because numbers may arrive as text under
            // the high precision policy. A text column holding "007" therefore stays text, while a
            // numeric column goes through exactNumber.
            const int t = rec.field(i).metaType().id();
            m_numeric << (t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int ||
                          t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong);
        }
    }
    qint64 rowCount() const override { return m_count; }
    bool next() override {
        if (m_q.next()) return true;
        // QSqlQuery::next gives false both at the end and on a failure; only lastError tells them
        // apart, and without this check a broken read would look complete.
        if (m_q.lastError().isValid()) throw failure(m_q.lastError().text());
        return false;
    }
    QVariant value(int column) const override {
        const QVariant v = m_q.value(column);
        if (m_numeric.value(column) && !v.isNull()) return exactNumber(v);
        return v;
    }

private:
    mutable QSqlQuery m_q;
    qint64 m_count;
    QVector<bool> m_numeric;
};

// Rows of an Access table, with the conditions checked here row by row instead of in SQL.
class AccessRows : public Rows {
public:
    AccessRows(accessdb::File& file, const QString& table, const QStringList& columns, const QVector<Equal>& where)
        : m_where(where) {
        // A condition's column is read once, also when it is asked for.
        QStringList all = columns;
        // Asked for A and B with conditions on b and C, the columns read are A, B, C and m_whereAt
        // is 1, 2. Extra columns go at the end, so the caller's column numbers still fit value.
        for (const Equal& e : where) {
            qsizetype at = -1;
            for (qsizetype i = 0; i < all.size() && at < 0; ++i)
                if (all[i].compare(e.column, Qt::CaseInsensitive) == 0) at = i;
            if (at < 0) {
                at = all.size();
                all << e.column;
            }
            m_whereAt << int(at);
        }
        if (where.isEmpty()) {
            // With no conditions each row holds, so the table's own count serves and one read is
            // enough.
            m_table = file.read(table, all);
            m_count = m_table->rowCount();
            return;
        }
        // A count of the rows that hold, then the rows.
        auto counting = file.read(table, all);
        // Counting uses up this reader, so the rows themselves are read by a second one from the
        // start.
        while (counting->next())
            if (holds(*counting)) ++m_count;
        m_table = file.read(table, all);
    }
    qint64 rowCount() const override { return m_count; }
    bool next() override {
        while (m_table->next())
            if (holds(*m_table)) return true;
        return false;
    }
    QVariant value(int column) const override { return m_table->value(column); }

private:
    // A row must meet all the conditions; one whose value is null lets no row through.
    bool holds(const accessdb::Table& t) const {
        for (qsizetype i = 0; i < m_where.size(); ++i)
            if (!sameValue(t.value(m_whereAt[i]), m_where[i].value)) return false;
        return true;
    }
    QVector<Equal> m_where;
    std::unique_ptr<accessdb::Table> m_table;
    QVector<int> m_whereAt;  // column of each condition
    qint64 m_count = 0;
};

}  // namespace

Source::Source() = default;

Source::~Source() { close(); }

// Any source open before is closed first, so a failed open leaves none open. The new connection is
// moved into its member only once it works, which keeps isOpen false until then.
bool Source::open(const Target& target, QString* error) {
    close();
    m_target = target;
    if (target.kind == Kind::Access) {
        auto a = std::make_unique<Access>();
        QString why;
        if (!a->file.open(target.name, &why)) {
            if (error) *error = why;
            return false;
        }
        m_access = std::move(a);
        return true;
    }
    auto o = std::make_unique<Odbc>();
    o->name = QStringLiteral("outside-%1").arg(g_connections.fetchAndAddRelaxed(1));
    o->db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), o->name);
    if (!o->db.isValid()) {
        if (error) *error = QStringLiteral("ไม่พบโปรแกรมขับ ODBC ของ Qt (libqt6sql6-odbc)");
        return false;
    }
    // The data source's entry names its driver; nothing else is passed (Qt's driver puts
    // "DSN=" before a bare name; a name that looks like more than one is refused).
    const QString dsn = target.name;
    if (dsn.contains(QLatin1Char(';')) || dsn.contains(QLatin1Char('=')) ||
        dsn.endsWith(QLatin1String(".dsn"), Qt::CaseInsensitive)) {
        if (error) *error = QStringLiteral("ชื่อแหล่งข้อมูล ODBC ไม่ถูกต้อง: %1").arg(dsn);
        return false;
    }
    o->db.setDatabaseName(dsn);
    if (!o->db.open()) {
        if (error) *error = o->db.lastError().text();
        return false;
    }
    m_odbc = std::move(o);
    return true;
}

// The rollback comes first because it needs the connection that the reset then destroys. Calling
// it on a closed source does nothing.
void Source::close() {
    if (m_odbc && m_inTransaction) m_odbc->db.rollback();
    m_inTransaction = false;
    m_odbc.reset();
    m_access.reset();
}

bool Source::isOpen() const { return m_odbc || m_access; }

QStringList Source::tables() const {
    if (m_access) return m_access->file.tables();
    if (m_odbc) {
        if (!m_odbc->tablesRead) {
            m_odbc->tables = m_odbc->db.tables(QSql::Tables);
            m_odbc->tablesRead = true;
        }
        return m_odbc->tables;
    }
    return {};
}

// Gives the name as the source spells it, or an empty string when there is no such table or no
// open source.
QString Source::tableName(const QString& table) const {
    for (const QString& t : tables())
        if (t.compare(table, Qt::CaseInsensitive) == 0) return t;
    return QString();
}

QStringList Source::columns(const QString& table) const {
    const QString name = tableName(table);
    // This also covers a closed source, whose table list is empty, so m_odbc is set wherever the
    // code below the Access case uses it.
    if (name.isEmpty()) return {};
    QStringList out;
    if (m_access) {
        return m_access->file.columns(name);
    }
    const QString key = name.toCaseFolded();
    const auto known = m_odbc->columns.constFind(key);
    if (known != m_odbc->columns.constEnd()) return *known;
    // Asked escaped, the driver takes the name as the catalogue spells it (else it folds
    // the name to the source's identifier case).
    const QSqlRecord rec = m_odbc->db.record(m_odbc->db.driver()->escapeIdentifier(name, QSqlDriver::TableName));
    for (int i = 0; i < rec.count(); ++i) out << rec.fieldName(i);
    m_odbc->columns.insert(key, out);
    return out;
}

QString Source::sideText() const {
    return m_side == Side::Destination ? QStringLiteral("ข้อมูลปลายทาง") : QStringLiteral("ข้อมูลต้นทาง");
}

SvError Source::missingTable(const QString& table) const {
    return failure(QStringLiteral("ไม่พบตาราง %1 ใน%2").arg(table, sideText()));
}

// Needs an open ODBC source: read comes here only after its Access case, and the writing methods
// after requireWritable.
QString Source::quotedTable(const QString& table) const {
    const QString name = tableName(table);
    if (name.isEmpty()) throw missingTable(table);
    return m_odbc->db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

// The result follows the order of asked, which callers rely on when they bind values to the marks.
// An unknown column throws before any statement is run.
QStringList Source::quotedColumns(const QString& table, const QStringList& asked) const {
    if (tableName(table).isEmpty()) throw missingTable(table);
    const QStringList have = columns(table);
    QStringList out;
    for (const QString& c : asked) {
        QString found;
        for (const QString& h : have)
            if (h.compare(c, Qt::CaseInsensitive) == 0) found = h;
        if (found.isEmpty()) throw failure(QStringLiteral("ไม่พบคอลัมน์ %1 ในตาราง %2").arg(c, table));
        out << m_odbc->db.driver()->escapeIdentifier(found, QSqlDriver::FieldName);
    }
    return out;
}

QString Source::condition(const QString& table, const QVector<Equal>& where) const {
    // No conditions means no WHERE at all: read then takes the whole table, and a delete empties
    // it.
    if (where.isEmpty()) return QString();
    QStringList names;
    for (const Equal& e : where) names << e.column;
    const QStringList q = quotedColumns(table, names);
    QStringList parts;
    // Marks stand in the order of where, so callers must bind the values in that same order.
    for (const QString& c : q) parts << c + QStringLiteral(" = ?");
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

std::unique_ptr<Rows> Source::read(const QString& table, const QStringList& cols, const QVector<Equal>& where) {
    if (!isOpen()) throw failure(QStringLiteral("ยังไม่ได้ติดต่อ") + sideText());
    if (m_access) {
        const QString name = tableName(table);
        if (name.isEmpty()) throw missingTable(table);
        return std::make_unique<AccessRows>(m_access->file, name, cols, where);
    }
    const QString from = quotedTable(table);
    const QString cond = condition(table, where);
    QSqlQuery count(m_odbc->db);
    count.setForwardOnly(true);
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + from + cond);
    for (const Equal& e : where) count.addBindValue(bindable(e.value));
    if (!count.exec() || !count.next()) throw failure(count.lastError().text());
    const qint64 n = count.value(0).toLongLong();
    // Ends the count's result before the next statement, as some ODBC drivers allow only one
    // active result on a connection.
    count.finish();
    QSqlQuery q(m_odbc->db);
    q.setForwardOnly(true);
    // Set before the query runs, so that numbers with decimals need not pass through a double;
    // OdbcRows turns them into exact values.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QStringList list = quotedColumns(table, cols);
    q.prepare(QStringLiteral("SELECT ") + list.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from + cond);
    for (const Equal& e : where) q.addBindValue(bindable(e.value));
    if (!q.exec()) throw failure(q.lastError().text());
    return std::make_unique<OdbcRows>(std::move(q), n);
}

// Each writing method calls this before it touches m_odbc. Past the first check the source is
// open, so a missing m_odbc means an Access file.
void Source::requireWritable() const {
    if (!isOpen()) throw failure(QStringLiteral("ยังไม่ได้ติดต่อข้อมูลปลายทาง"));
    if (!m_odbc) throw failure(QStringLiteral("ระบบนี้เขียนแฟ้ม Access ไม่ได้"));
}

void Source::begin() {
    requireWritable();
    if (!m_odbc->db.transaction()) throw failure(m_odbc->db.lastError().text());
    // Set only once the transaction has begun; close rolls back while it is true.
    m_inTransaction = true;
}

void Source::commit() {
    requireWritable();
    if (!m_odbc->db.commit()) throw failure(m_odbc->db.lastError().text());
    // Not reached when the commit fails, so the flag stays set and close still rolls back.
    m_inTransaction = false;
}

void Source::rollback() {
    requireWritable();
    m_odbc->db.rollback();
    m_inTransaction = false;
}

qint64 Source::remove(const QString& table, const QVector<Equal>& where) {
    requireWritable();
    QSqlQuery q(m_odbc->db);
    q.prepare(QStringLiteral("DELETE FROM ") + quotedTable(table) + condition(table, where));
    for (const Equal& e : where) q.addBindValue(bindable(e.value));
    if (!q.exec()) throw failure(q.lastError().text());
    // Qt gives -1 where the driver cannot tell the number of rows.
    return q.numRowsAffected();
}

// The marks are counted from cols, so values must hold one value a column, in the same order.
void Source::insert(const QString& table, const QStringList& cols, const QVariantList& values) {
    requireWritable();
    const QStringList list = quotedColumns(table, cols);
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
    QSqlQuery q(m_odbc->db);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quotedTable(table), list.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const QVariant& v : values) q.addBindValue(bindable(v));
    if (!q.exec()) throw failure(q.lastError().text());
}

struct Statement::Query {
    QSqlQuery q;
};

Statement::Statement(std::unique_ptr<Query> q) : m_q(std::move(q)) {}

Statement::~Statement() = default;

// Values go to the marks by position, in the order of the columns the statement was prepared with.
// It can be run again and again with new values.
qint64 Statement::run(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) m_q->q.bindValue(i, bindable(values[i]));
    if (!m_q->q.exec()) throw failure(m_q->q.lastError().text());
    return m_q->q.numRowsAffected();
}

// Names are checked and the SQL prepared once, so many rows can be inserted without repeating
// either; a refused statement throws here and not at the first run.
std::unique_ptr<Statement> Source::prepareInsert(const QString& table, const QStringList& cols) {
    requireWritable();
    const QStringList list = quotedColumns(table, cols);
    const QStringList marks(cols.size(), QStringLiteral("?"));
    auto q = std::make_unique<Statement::Query>(Statement::Query{QSqlQuery(m_odbc->db)});
    if (!q->q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quotedTable(table), list.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
        throw failure(q->q.lastError().text());
    return std::unique_ptr<Statement>(new Statement(std::move(q)));
}

std::unique_ptr<Statement> Source::prepareDelete(const QString& table, const QStringList& whereColumns) {
    requireWritable();
    QVector<Equal> where;
    // The null values are placeholders: condition uses only the column names, and the real values
    // come with each run.
    for (const QString& c : whereColumns) where << Equal{c, QVariant()};
    auto q = std::make_unique<Statement::Query>(Statement::Query{QSqlQuery(m_odbc->db)});
    if (!q->q.prepare(QStringLiteral("DELETE FROM ") + quotedTable(table) + condition(table, where)))
        throw failure(q->q.lastError().text());
    return std::unique_ptr<Statement>(new Statement(std::move(q)));
}

}  // namespace outside
