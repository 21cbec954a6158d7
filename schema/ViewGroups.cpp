#include "schema/ViewGroups.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/NextRow.h"
#include "schema/SchemaRegistry.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace schema {

namespace {

// The view's columns of the table's persons; the prefix's text from its table, or as given.
QString personColumns(const QString& table, const QString& prefixText) {
    return QStringLiteral("SELECT p.id, %2 AS prefixname, p.name, COALESCE(p.tax_no, '') AS taxno\nFROM %1 p")
        .arg(table, prefixText);
}

const QString kJoined = QStringLiteral("COALESCE(x.prefixname, '')");
const QString kJoin = QStringLiteral(" LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid");

struct GroupedView {
    const char* view;
    const char* table;
};

const GroupedView kGroupedViews[] = {
    {"v_ar_sperson", "tb_ar_person"},
    {"v_ap_sperson", "tb_ap_person"},
};

// The prefix codes the prefixes' table lists, with their texts, and those of the table's persons
// that it does not list, up to a bound (persons of a code past it are read with those of codes
// added since), together in the order of the codes: the persons' read one after another on
// their index.
struct Code {
    QString code;
    bool listed = false;
    QString text;
};
QVector<Code> prefixCodes(Connection& conn, const QString& table) {
    constexpr int kUnlistedAtMost = 32;
    QSqlQuery q = conn.Query(
        QStringLiteral(
            "WITH RECURSIVE sv_codes (code) AS (SELECT MIN(prefixid) FROM %1 UNION ALL SELECT (SELECT "
            "MIN(p.prefixid) FROM %1 p WHERE p.prefixid > sv_codes.code) FROM sv_codes WHERE sv_codes.code IS NOT "
            "NULL) SELECT code, listed, text FROM (SELECT prefixid AS code, 1 AS listed, COALESCE(prefixname, '') AS "
            "text FROM tb_sys_prefix WHERE prefixid IS NOT NULL UNION ALL SELECT code, 0, '' FROM (SELECT code FROM "
            "sv_codes WHERE code IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tb_sys_prefix x WHERE x.prefixid = "
            "sv_codes.code) LIMIT %2) sv_unlisted) sv_known ORDER BY code")
            .arg(table)
            .arg(kUnlistedAtMost));
    QVector<Code> codes;
    while (nextRow(q)) codes << Code{textFromDb(q.value(0)), toInteger(q.value(1)) == 1, textFromDb(q.value(2))};
    q.finish();
    return codes;
}

// Values of a key's first column a table's rows sorted by it are read a value at a time up to:
// past them, one statement sorting the rows costs less than a statement a value.
constexpr int kValuesAtMost = 32;

// A query that reads one table whole (perhaps filtered): the table, where the query writes its
// name, and the columns it selects.
struct PlainRead {
    const Table* table = nullptr;
    qsizetype at = -1, length = 0;
    QStringList columns;
};
PlainRead plainRead(const QString& query) {
    static const QRegularExpression plain(
        QStringLiteral("^\\s*select\\s+([\\w\\s,]+?)\\s+from\\s+(\\w+)\\s*(where\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = plain.match(query);
    PlainRead r;
    if (!m.hasMatch()) return r;
    r.table = Registry::instance().table(m.captured(2));
    r.at = m.capturedStart(2);
    r.length = m.capturedLength(2);
    for (const QString& c : m.captured(1).split(QLatin1Char(','))) r.columns << c.trimmed();
    return r;
}

// An index of the search's gives the table's rows in the order of the column.
bool searchIndexed(const Table& table, const QString& column) {
    const QVector<SearchIndex>& indexes = Registry::instance().searchIndexes();
    return std::any_of(indexes.cbegin(), indexes.cend(), [&](const SearchIndex& i) {
        return i.table.compare(table.name, Qt::CaseInsensitive) == 0 &&
               i.column.compare(column, Qt::CaseInsensitive) == 0;
    });
}

// A table's rows sorted by the first column of its key, its values read a value at a time: the
// rows of each value the table holds now, one range of the key each, read in the order of the
// rest of it, then those of values come since, in the stretches between them. Empty when the
// query reads no table whole (perhaps filtered), the column is not its key's first, an index
// gives its order, or the table holds more values than groups are worth.
QVector<KeyedPager::Group> keyColumnGroups(Connection& conn, const QString& query, const QString& column) {
    const PlainRead read = plainRead(query);
    const Table* t = read.table;
    if (!t || t->key.size() < 2 || t->key.first().compare(column, Qt::CaseInsensitive) != 0 ||
        !read.columns.contains(column, Qt::CaseInsensitive) || searchIndexed(*t, column))
        return {};
    const QString table = t->name;
    const QString key = t->key.first();
    QSqlQuery q =
        conn.Query(QStringLiteral("WITH RECURSIVE sv_values (v) AS (SELECT MIN(%1) FROM %2 UNION ALL SELECT "
                                  "(SELECT MIN(%1) FROM %2 WHERE %1 > sv_values.v) FROM sv_values WHERE "
                                  "sv_values.v IS NOT NULL) SELECT v FROM sv_values WHERE v IS NOT NULL LIMIT %3")
                       .arg(key, table)
                       .arg(kValuesAtMost + 1));
    QStringList values;
    while (nextRow(q)) values << textFromDb(q.value(0));
    q.finish();
    if (values.isEmpty() || values.size() > kValuesAtMost) return {};
    auto inPlace = [&](const QString& where) {
        QString out = query;
        out.replace(read.at, read.length, QStringLiteral("(SELECT * FROM %1 WHERE %2) %1").arg(table, where));
        return out;
    };
    const auto literal = [&](const QString& text) { return conn.dialect().textLiteral(text); };
    QVector<KeyedPager::Group> groups;
    QStringList stretches;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString value = literal(values[i]);
        groups << KeyedPager::Group{inPlace(QStringLiteral("%1 = %2").arg(key, value)), true, values[i]};
        stretches << (i == 0 ? QStringLiteral("%1 < %2").arg(key, value)
                             : QStringLiteral("%1 > %2 AND %1 < %3").arg(key, literal(values[i - 1]), value));
    }
    stretches << QStringLiteral("%1 > %2").arg(key, literal(values.last()));
    // Rows of other values are seldom: the engine is told so. The stretches one group, each a
    // range of the key of its own.
    QStringList others;
    for (const QString& where : std::as_const(stretches)) others << inPlace(conn.dialect().fewRowsMeet(where));
    groups << KeyedPager::Group{others.join(QStringLiteral("\nUNION ALL\n")), false, QVariant()};
    return groups;
}

}  // namespace

QString personSearchSelect(const QString& table) { return personColumns(table, kJoined) + kJoin; }

QStringList orderKeys(const QString& query, const QStringList& keyFields) {
    const PlainRead read = plainRead(query);
    if (!read.table) return keyFields;
    const QStringList& key = read.table->key;
    const auto has = [](const QStringList& list, const QString& name) {
        return list.contains(name, Qt::CaseInsensitive);
    };
    for (const QString& k : key)
        if (!has(read.columns, k)) return keyFields;
    for (const QString& f : keyFields)
        if (!has(key, f)) return keyFields;
    return key;
}

bool orderIndexed(const QString& query, const QString& column) {
    const PlainRead read = plainRead(query);
    if (!read.table || !read.columns.contains(column, Qt::CaseInsensitive)) return true;
    return searchIndexed(*read.table, column);
}

QVector<KeyedPager::Group> viewGroups(Connection& conn, const QString& query, const QString& column) {
    if (column.compare(QLatin1String("prefixname"), Qt::CaseInsensitive) != 0)
        return keyColumnGroups(conn, query, column);
    for (const GroupedView& g : kGroupedViews) {
        const QString name = QString::fromLatin1(g.view);
        const QString table = QString::fromLatin1(g.table);
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(name), QRegularExpression::CaseInsensitiveOption);
        const qsizetype at = query.indexOf(word);
        if (at < 0) continue;
        if (query.indexOf(word, at + 1) >= 0) return {};
        // The view as the whole source, perhaps filtered: no alias, no join.
        static const QRegularExpression after(QStringLiteral("^\\s*(where\\b|$)"),
                                              QRegularExpression::CaseInsensitiveOption);
        if (!after.match(query.mid(at + name.size())).hasMatch()) return {};
        auto inPlace = [&](const QString& rows) {
            QString out = query;
            out.replace(at, name.size(), QStringLiteral("(\n%1\n) %2").arg(rows, name));
            return out;
        };
        const QString key = QStringLiteral("p.prefixid");
        // Each text and code written in once, as the engine writes a constant text.
        const auto literal = [&](const QString& text) { return conn.dialect().textLiteral(text); };
        // A group each: a listed prefix's persons with its text, a constant of the statement
        // (which lets the engine leave out a group that no condition on the text can meet); the
        // rest of no text, as the view gives them: those of no prefix, those of each code not
        // listed that persons have now, and any other code's, in the stretches of codes before,
        // between and after the known ones. Each code is one value of the index, its persons read
        // in the order of their codes.
        QVector<KeyedPager::Group> groups;
        QStringList rest{QStringLiteral("%1 IS NULL").arg(key)}, stretches;
        const QVector<Code> codes = prefixCodes(conn, table);
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const QString code = literal(codes[i].code);
            const QString one = QStringLiteral("%1 = %2").arg(key, code);
            if (codes[i].listed)
                groups << KeyedPager::Group{
                    inPlace(personColumns(table, literal(codes[i].text)) + QStringLiteral(" WHERE ") + one), true,
                    codes[i].text};
            else
                rest << one;
            // No code comes before the empty one.
            if (i > 0 || !codes[i].code.isEmpty())
                stretches << (i == 0
                                  ? QStringLiteral("%1 < %2").arg(key, code)
                                  : QStringLiteral("%1 > %2 AND %1 < %3").arg(key, literal(codes[i - 1].code), code));
        }
        stretches << (codes.isEmpty() ? QStringLiteral("%1 IS NOT NULL").arg(key)
                                      : QStringLiteral("%1 > %2").arg(key, literal(codes.last().code)));
        // Persons are seldom of another code: the engine is told so.
        for (QString& s : stretches) s = conn.dialect().fewRowsMeet(s);
        const QString none = personColumns(table, literal(QString())) + QStringLiteral(" WHERE ");
        for (const QString& where : rest) groups << KeyedPager::Group{inPlace(none + where), true, QStringLiteral("")};
        // The stretches one group, each a range of the index of its own (a condition of them all
        // would be read in the order of the codes, every person tried).
        QStringList others;
        for (const QString& where : stretches) others << none + where;
        groups << KeyedPager::Group{inPlace(others.join(QStringLiteral("\nUNION ALL\n"))), true, QStringLiteral("")};
        return groups;
    }
    return {};
}

}  // namespace schema
