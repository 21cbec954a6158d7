#include "schema/ViewGroups.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"

#include <QRegularExpression>
#include <QSqlQuery>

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

}  // namespace

QString personSearchSelect(const QString& table) { return personColumns(table, kJoined) + kJoin; }

QVector<KeyedPager::Group> viewGroups(Connection& conn, const QString& query, const QString& column) {
    if (column.compare(QLatin1String("prefixname"), Qt::CaseInsensitive) != 0) return {};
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
