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
        // The prefixes in the order of their codes, as the index holds them.
        QStringList codes, texts;
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT prefixid, COALESCE(prefixname, '') FROM tb_sys_prefix WHERE prefixid IS "
                                      "NOT NULL ORDER BY prefixid"));
        while (nextRow(q)) {
            codes << textFromDb(q.value(0));
            texts << textFromDb(q.value(1));
        }
        q.finish();
        auto inPlace = [&](const QString& rows) {
            QString out = query;
            out.replace(at, name.size(), QStringLiteral("(\n%1\n) %2").arg(rows, name));
            return out;
        };
        const QString key = QStringLiteral("p.prefixid");
        // Each text and code written in once, as the engine writes a constant text.
        const auto literal = [&](const QString& text) { return conn.dialect().textLiteral(text); };
        QVector<KeyedPager::Group> groups;
        // The rest, a group each: no prefix, and each stretch of codes before, between and
        // after the listed ones, so that each is one range of the index.
        QStringList rest{QStringLiteral("%1 IS NULL").arg(key)};
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const QString code = literal(codes[i]);
            // The prefix's text a constant of the statement, which lets the engine leave out a
            // group that no condition on the text can meet.
            groups << KeyedPager::Group{
                inPlace(personColumns(table, literal(texts[i])) + QStringLiteral(" WHERE %1 = %2").arg(key, code)),
                true};
            rest << (i == 0 ? QStringLiteral("%1 < %2").arg(key, code)
                            : QStringLiteral("%1 > %2 AND %1 < %3").arg(key, literal(codes[i - 1]), code));
        }
        if (!codes.isEmpty()) rest << QStringLiteral("%1 > %2").arg(key, literal(codes.last()));
        for (const QString& where : rest)
            groups << KeyedPager::Group{inPlace(personSearchSelect(table) + QStringLiteral(" WHERE ") + where), false};
        return groups;
    }
    return {};
}

}  // namespace schema
