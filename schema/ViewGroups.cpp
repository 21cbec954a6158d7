#include "schema/ViewGroups.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "schema/SchemaRegistry.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace schema {

namespace {

struct GroupedView {
    const char* view;
    const char* column;  // the view's column, the joined table's text
    const char* key;     // the view's reference to the joined table's row, in its text
};

const GroupedView kGroupedViews[] = {
    {"v_ar_sperson", "prefixname", "p.prefixid"},
    {"v_ap_sperson", "prefixname", "p.prefixid"},
};

QString literal(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

}  // namespace

QVector<KeyedPager::Group> viewGroups(Connection& conn, const QString& query, const QString& column) {
    for (const GroupedView& g : kGroupedViews) {
        const QString name = QString::fromLatin1(g.view);
        if (column.compare(QLatin1String(g.column), Qt::CaseInsensitive) != 0) continue;
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(name), QRegularExpression::CaseInsensitiveOption);
        const qsizetype at = query.indexOf(word);
        if (at < 0) continue;
        if (query.indexOf(word, at + 1) >= 0) return {};
        const View* view = Registry::instance().view(name);
        if (!view) return {};
        const QString select = view->select(conn.dialect());
        const QString key = QString::fromLatin1(g.key);
        // The prefixes in the order of their codes, as the index holds them.
        QStringList codes;
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT prefixid FROM tb_sys_prefix WHERE prefixid IS NOT NULL ORDER BY prefixid"));
        while (q.next()) codes << textFromDb(q.value(0));
        q.finish();
        auto inPlace = [&](const QString& where) {
            QString out = query;
            out.replace(at, name.size(), QStringLiteral("(\n%1\nWHERE %2\n) %3").arg(select, where, name));
            return out;
        };
        QVector<KeyedPager::Group> groups;
        // The rest: no prefix, or a code between the listed ones; each range of the index.
        QStringList rest{QStringLiteral("%1 IS NULL").arg(key)};
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const QString code = literal(codes[i]);
            groups << KeyedPager::Group{inPlace(QStringLiteral("%1 = %2").arg(key, code)), true};
            rest << (i == 0 ? QStringLiteral("%1 < %2").arg(key, code)
                            : QStringLiteral("(%1 > %2 AND %1 < %3)").arg(key, literal(codes[i - 1]), code));
        }
        if (!codes.isEmpty()) rest << QStringLiteral("%1 > %2").arg(key, literal(codes.last()));
        groups << KeyedPager::Group{inPlace(rest.join(QStringLiteral(" OR "))), false};
        return groups;
    }
    return {};
}

}  // namespace schema
