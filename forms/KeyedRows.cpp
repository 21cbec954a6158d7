/*
 * Reads single rows of one table by key, or by stepping through the key's order, and hands each
 * out as a Recordset that knows its table and key for updates. The constructor checks the names
 * against the schema; the small text builders then assemble the SELECT, with values bound to
 * question marks and not written into the text. A table without a key is treated as holding one
 * row.
 */
#include "forms/KeyedRows.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "schema/SchemaRegistry.h"

namespace {

[[noreturn]] void refuse(const QString& text) { throw SvError(SvError::InvalidCall, text); }

}  // namespace

// With no key columns given, the schema's key is used. A table that has none either is accepted
// only with `keyless`, and an empty m_keys then marks it in the other methods.
KeyedRows::KeyedRows(QString table, QStringList keyColumns, const QStringList& columns, bool keyless)
    : m_table(std::move(table)), m_keys(std::move(keyColumns)) {
    const schema::Table* t = schema::Registry::instance().table(m_table);
    if (!t) refuse(QStringLiteral("the schema has no table \"%1\"").arg(m_table));
    if (m_keys.isEmpty()) m_keys = t->key;
    if (m_keys.isEmpty() && !keyless) refuse(QStringLiteral("table %1 has no key").arg(m_table));
    // Keys are added first, so the select list holds them whatever the caller asks for, and keyOf
    // can read them. Names take the schema's spelling and repeats are dropped regardless of case:
    // key "docno" with columns "DocNo" and "cdate" gives two columns.
    auto add = [&](const QString& name) {
        const schema::Column* c = t->column(name);
        if (!c) refuse(QStringLiteral("table %1 has no column \"%2\"").arg(m_table, name));
        if (!m_columns.contains(c->name, Qt::CaseInsensitive)) m_columns << c->name;
    };
    for (const QString& k : m_keys) add(k);
    for (const QString& c : columns) add(c);
}

QString KeyedRows::selectList() const { return m_columns.join(QStringLiteral(", ")); }

QString KeyedRows::keyOrder(bool descending) const {
    QStringList parts;
    // DESC applies to one column only, so it is put on each; otherwise a wider key would not run
    // in exact reverse.
    for (const QString& k : m_keys) parts << (descending ? k + QStringLiteral(" DESC") : k);
    return parts.join(QStringLiteral(", "));
}

// "k > ?" for one key column, "(k1, k2) > (?, ?)" for more: both engines compare row
// values column by column with each column's own collation.
QString KeyedRows::compare(const char* op) const {
    if (m_keys.size() == 1) return QStringLiteral("%1 %2 ?").arg(m_keys[0], QLatin1String(op));
    QStringList marks;
    for (int i = 0; i < m_keys.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("(%1) %2 (%3)")
        .arg(m_keys.join(QStringLiteral(", ")), QLatin1String(op), marks.join(QStringLiteral(", ")));
}

// "WHERE condition" with the fixed filter added; empty when neither is given.
QString KeyedRows::where(const QString& condition) const {
    if (m_filter.isEmpty()) return condition.isEmpty() ? QString() : QStringLiteral("WHERE ") + condition;
    if (condition.isEmpty()) return QStringLiteral("WHERE (%1)").arg(m_filter);
    // The filter is bracketed so that an OR inside it cannot escape the AND. The condition is not,
    // so it must hold no bare OR; the ones built here are comparisons or joined by AND.
    return QStringLiteral("WHERE (%1) AND %2").arg(m_filter, condition);
}

std::unique_ptr<Recordset> KeyedRows::open(Connection& conn, const QString& tail, const QVariantList& params) const {
    auto rs = std::make_unique<Recordset>();
    rs->OpenKept(QStringLiteral("SELECT %1 FROM %2 %3").arg(selectList(), m_table, tail), conn, params);
    if (m_keys.isEmpty())
        rs->SetSingleRowTable(m_table);
    else
        rs->SetUpdateTable(m_table, m_keys);
    return rs;
}

std::unique_ptr<Recordset> KeyedRows::read(Connection& conn, Step step, const QVariantList& key) const {
    QString tail;
    QVariantList params;
    if (m_keys.isEmpty()) {
        // Step and key mean nothing without key columns: each step gives the same row, or null
        // when there is none.
        auto rs = open(conn, where(QString()) + QStringLiteral(" LIMIT 1"), {});
        return rs->RecordCount() > 0 ? std::move(rs) : nullptr;
    }
    switch (step) {
        case Step::First:
            tail = where(QString()) + QStringLiteral(" ORDER BY %1").arg(keyOrder());
            break;
        case Step::Last:
            tail = where(QString()) + QStringLiteral(" ORDER BY %1").arg(keyOrder(true));
            break;
        case Step::After:
        case Step::Before:
            // A key of the wrong size, such as the empty one when no record is shown, turns After
            // into First and Before into Last.
            if (key.size() != m_keys.size()) return read(conn, step == Step::After ? Step::First : Step::Last);
            // Before sorts downwards so that LIMIT 1 takes the nearest row: with keys 10, 20 and
            // 30, stepping before 30 gives 20, where an upward order would give 10.
            tail = where(compare(step == Step::After ? ">" : "<")) +
                   QStringLiteral(" ORDER BY %1").arg(keyOrder(step == Step::Before));
            params = key;
            break;
    }
    auto rs = open(conn, tail + QStringLiteral(" LIMIT 1"), params);
    if (rs->RecordCount() < 1) return nullptr;
    return rs;
}

// Finds a neighbour of a key in one statement. With rows 10 and 30 and the key 20, both sides give
// a row and 10 wins by near_side 0; with the key 5 only 30 is found. A row holding the key itself
// is not matched.
std::pair<QString, QVariantList> KeyedRows::nearRead(const QVariantList& key) const {
    if (m_keys.isEmpty() || key.size() != m_keys.size()) return {};
    // Each side its one row through the key's order; the side before wins.
    const auto side = [this](int at, const char* op) {
        return QStringLiteral("SELECT * FROM (SELECT %1 AS near_side, %2 FROM %3 %4 ORDER BY %5 LIMIT 1) s%1")
            .arg(QString::number(at), selectList(), m_table, where(compare(op)), keyOrder(at == 0));
    };
    // The outer SELECT leaves near_side out, so the recordset has the table's columns only. The
    // key is bound twice, once for each side's marks.
    return {QStringLiteral("SELECT %1 FROM (%2 UNION ALL %3) n ORDER BY near_side LIMIT 1")
                .arg(selectList(), side(0, "<"), side(1, ">")),
            key + key};
}

std::unique_ptr<Recordset> KeyedRows::readNear(Connection& conn, const QVariantList& key) const {
    const auto [sql, params] = nearRead(key);
    // Empty SQL means no key columns or a key of the wrong size; read handles both, giving the
    // single row or the last one.
    if (sql.isEmpty()) {
        std::unique_ptr<Recordset> rs = read(conn, Step::Before, key);
        return rs ? std::move(rs) : read(conn, Step::After, key);
    }
    auto rs = std::make_unique<Recordset>();
    rs->OpenKept(sql, conn, params);
    rs->SetUpdateTable(m_table, m_keys);
    if (rs->RecordCount() < 1) return nullptr;
    return rs;
}

// Wraps a row that the caller's query stands on, its columns starting at firstColumn. The update
// key is set without a keyless branch, so the table needs key columns.
std::unique_ptr<Recordset> KeyedRows::held(const QSqlQuery& row, int firstColumn, Connection& conn, const QString& sql,
                                           const QVariantList& params) const {
    auto rs = std::make_unique<Recordset>();
    rs->Hold(row, firstColumn, sql, conn, params, true);
    rs->SetUpdateTable(m_table, m_keys);
    return rs;
}

// For a keyless table an empty key passes this test, and readWhere then returns null for want of
// columns.
std::unique_ptr<Recordset> KeyedRows::readKey(Connection& conn, const QVariantList& key) const {
    if (key.size() != m_keys.size()) return nullptr;
    return readWhere(conn, m_keys, key);
}

std::unique_ptr<Recordset> KeyedRows::readWhere(Connection& conn, const QStringList& columns,
                                                const QVariantList& values) const {
    if (columns.isEmpty() || columns.size() != values.size()) return nullptr;
    const schema::Table* t = schema::Registry::instance().table(m_table);
    QStringList equal;
    for (const QString& c : columns) {
        const QString name = c.trimmed();
        // Column names go into the SQL text itself, so each must be one the schema knows. The
        // values are bound, and a NULL among them matches no row, as "= NULL" is never true in
        // SQL.
        if (!t->column(name)) refuse(QStringLiteral("table %1 has no column \"%2\"").arg(m_table, name));
        equal << name + QStringLiteral(" = ?");
    }
    // Where several rows match, the first in key order is returned.
    auto rs =
        open(conn, where(equal.join(QStringLiteral(" AND "))) + QStringLiteral(" ORDER BY %1 LIMIT 1").arg(keyOrder()),
             values);
    if (rs->RecordCount() < 1) return nullptr;
    return rs;
}

std::unique_ptr<Recordset> KeyedRows::empty(Connection& conn) const {
    // The condition holds for no row, which gives a recordset with the columns but no records; the
    // fixed filter is not needed.
    return open(conn, QStringLiteral("WHERE 1 = 0"), {});
}

bool KeyedRows::any(Connection& conn) const {
    // Asked at each find and each save of a single row: kept prepared, as the reads are.
    if (m_keys.isEmpty()) {
        ReusedQuery q =
            conn.QueryReused(QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(m_table, where(QString())), {});
        // COUNT returns a row even for an empty table, so its value has to be tested; the keyed
        // query below needs only to know whether a row came.
        return nextRow(*q) && q->value(0).toLongLong() > 0;
    }
    ReusedQuery q = conn.QueryReused(QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY %4 LIMIT 1")
                                         .arg(m_keys[0], m_table, where(QString()), keyOrder()),
                                     {});
    return nextRow(*q);
}

// The values follow the order of m_keys, the form in which read, readNear and readKey expect a
// key.
QVariantList KeyedRows::keyOf(const Recordset& rs) const {
    QVariantList values;
    for (const QString& k : m_keys) values << rs.Value(k);
    return values;
}
