/*
 * Builds and runs the UPDATE statements that store the isopen flag on opening, creation and
 * adjustment debts. The flag comes by two roads: the database works it out from amount and
 * settlement lines, or the caller hands it over ready. Named keys are first gathered into runs, so
 * that one statement serves many numbers; a person's numbers, or a whole side, go straight to
 * every class table. A debt's own save instead receives an expression with its values, and nothing
 * is run here for it.
 */
#include "opendebts/KeptOpenDebts.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "opendebts/SettledSql.h"
#include "schema/SchemaRegistry.h"

#include <QHash>

namespace {

// A class of debt kept on its own table: its code, table and columns over the row d.
struct KeptClass {
    char code;
    QString table;
    // SQL texts, either columns of d or quoted literals, that settledSql pastes in to match
    // settlement lines with the row.
    opendebts::DebtColumns columns;
};

// The class codes here decide which debts carry a flag: runsOf drops a key whose code is not in
// this list. Opening and creation debts have no kind, so theirs is the empty literal.
QVector<KeptClass> keptClasses(Side side) {
    const QString p = debtTablePrefix(side);
    const QString own = side == Side::Sales ? QStringLiteral("ar") : QStringLiteral("ap");
    // The quotes are part of the text: Sales gives 'AR' as an SQL literal, which stands where the
    // other classes read d.apprecord.
    const QString opening = QStringLiteral("'%1'").arg(own.toUpper());
    return {{'A',
             p + QStringLiteral("beginterm"),
             {QStringLiteral("d.docno"), QStringLiteral("'A'"), opening, QStringLiteral("''"),
              QStringLiteral("d.taxno"), QStringLiteral("d.personid")}},
            {'B',
             p + QStringLiteral("create") + own,
             {QStringLiteral("d.docno"), QStringLiteral("'B'"), QStringLiteral("d.apprecord"), QStringLiteral("''"),
              QStringLiteral("d.taxno"), QStringLiteral("d.personid")}},
            {'C',
             p + QStringLiteral("adjust") + own,
             {QStringLiteral("d.docno"), QStringLiteral("'C'"), QStringLiteral("d.apprecord"),
              QStringLiteral("d.doctype"), QStringLiteral("d.taxno"), QStringLiteral("d.personid")}}};
}

// 1 while the amount less what the lines naming the debt of those columns paid is not zero, else 0.
QString flagSql(const Dialect& d, Side side, const QString& amount, const opendebts::DebtColumns& debt) {
    // SUM over no line is NULL, so COALESCE lets the amount alone decide for a debt nobody has
    // paid. The empty condition counts settlements of any date.
    const QString open = d.exactAdd(
        {amount, d.exactNegate(QStringLiteral("COALESCE(%1, 0)").arg(opendebts::settledSql(side, debt, {})))});
    // Not zero, rather than above zero: 100 paid with 100 gives 0, while 100 paid with 120 leaves
    // -20 and stays 1.
    return QStringLiteral("CASE WHEN %1 = 0 THEN 0 ELSE 1 END").arg(open);
}

// The statement that sets the flag of the class's rows d meeting `where` (" WHERE ..." or empty)
// from what the rule leaves open of each.
QString keepSql(const Dialect& d, Side side, const KeptClass& k, const QString& where) {
    return QStringLiteral("UPDATE %1 AS d SET isopen = %2%3")
        .arg(k.table, flagSql(d, side, schema::debtAmountSql(d, k.code, QStringLiteral("d")), k.columns), where);
}

}  // namespace

namespace {

// A run of debts of one class, module and kind: their numbers, each with a flag given.
struct Run {
    // Points into the vector given to runsOf, which must outlive the runs.
    const KeptClass* kept = nullptr;
    DebtKey key;
    QStringList numbers;
    QStringList open;  // the numbers given open
};

// The keys in runs, in the order first named; a returned cheque's or a numberless one left out.
QVector<Run> runsOf(const QVector<KeptClass>& classes, const QVector<std::pair<DebtKey, bool>>& keys) {
    QVector<Run> runs;
    QHash<QString, qsizetype> runOf;
    for (const auto& [k, open] : keys) {
        const QString code = k.classCode();
        const KeptClass* kept = nullptr;
        for (const KeptClass& c : classes)
            if (QLatin1Char(c.code) == code) kept = &c;
        if (!kept || k.isEmpty()) continue;
        // The separator keeps neighbouring parts apart, and upper case puts "ar" and "AR" in one
        // run.
        const QString group =
            QStringList{code, k.module.trimmed().toUpper(), k.kind.trimmed().toUpper()}.join(QLatin1Char('\x1f'));
        auto it = runOf.constFind(group);
        if (it == runOf.cend()) {
            it = runOf.insert(group, runs.size());
            runs.push_back({kept, k, {}, {}});
        }
        Run& r = runs[*it];
        const QString number = k.docno.trimmed();
        if (!r.numbers.contains(number, Qt::CaseInsensitive)) r.numbers << number;
        // When a debt is named twice with different flags, open wins, whatever the order.
        if (open && !r.open.contains(number, Qt::CaseInsensitive)) r.open << number;
    }
    return runs;
}

// The run's rows d: " WHERE ..." over its numbers (bound first), module and kind.
QString runRows(const Dialect& d, const Run& r, QVariantList& params) {
    QString where =
        QStringLiteral(" WHERE d.docno IN (SELECT k.value FROM %1)").arg(d.textListTable(QStringLiteral("k")));
    // Values are appended in the order their marks stand in the text, after whatever the caller
    // has already put in.
    params << d.textListParam(r.numbers);
    // An opening debt's module is a literal, not a column of its table, so there is nothing to
    // compare.
    if (r.kept->code != 'A') {
        where += QStringLiteral(" AND d.apprecord = ?");
        params << r.key.module.trimmed();
    }
    if (r.kept->code == 'C') {
        where += QStringLiteral(" AND d.doctype = ?");
        params << r.key.kind.trimmed();
    }
    return where;
}

}  // namespace

void KeptOpenDebts::keep(const QVector<DebtKey>& keys) {
    const Dialect& d = m_conn.dialect();
    const QVector<KeptClass> classes = keptClasses(m_side);
    QVector<std::pair<DebtKey, bool>> named;
    // The false is never read: keepSql computes the flag from the rows and uses only the run's
    // numbers.
    for (const DebtKey& k : keys) named.push_back({k, false});
    for (const Run& r : runsOf(classes, named)) {
        QVariantList params;
        const QString where = runRows(d, r, params);
        m_conn.ExecuteReused(keepSql(d, m_side, *r.kept, where), params);
    }
}

void KeptOpenDebts::set(const QVector<std::pair<DebtKey, bool>>& flags) {
    const Dialect& d = m_conn.dialect();
    const QVector<KeptClass> classes = keptClasses(m_side);
    for (const Run& r : runsOf(classes, flags)) {
        // The open numbers go first because their mark stands in SET, ahead of those runRows adds
        // for WHERE. A number of the run absent from this list gets 0.
        QVariantList params{d.textListParam(r.open)};
        const QString where = runRows(d, r, params);
        m_conn.ExecuteReused(QStringLiteral("UPDATE %1 AS d SET isopen = CASE WHEN d.docno IN (SELECT o.value FROM "
                                            "%2) THEN 1 ELSE 0 END%3")
                                 .arg(r.kept->table, d.textListTable(QStringLiteral("o")), where),
                             params);
    }
}

void KeptOpenDebts::keepNumbers(const QString& personid, const QStringList& numbers) {
    if (numbers.isEmpty() || personid.trimmed().isEmpty()) return;
    const Dialect& d = m_conn.dialect();
    // The class of these numbers is unknown, so each table is tried; a table without a match
    // changes no row.
    for (const KeptClass& k : keptClasses(m_side))
        m_conn.Execute(keepSql(d, m_side, k,
                               QStringLiteral(" WHERE d.personid = ? AND d.docno IN (SELECT k.value FROM %1)")
                                   .arg(d.textListTable(QStringLiteral("k")))),
                       {personid.trimmed(), d.textListParam(numbers)});
}

void KeptOpenDebts::keepAll() {
    for (const KeptClass& k : keptClasses(m_side)) m_conn.Execute(keepSql(m_conn.dialect(), m_side, k, QString()));
}

KeptOpenDebts::Flag KeptOpenDebts::flagOf(const Dialect& d, Side side, const DebtKey& key, const QString& taxno,
                                          const QString& personid, const Decimal& amount) {
    const QString mark = QStringLiteral("?");
    // One value for each mark, in the order flagSql and settledSql write them: amount, number,
    // class, module, kind, tax number, person. Reordering the terms there means reordering this
    // list.
    return {flagSql(d, side, mark, {mark, mark, mark, mark, mark, mark}),
            {money(amount), key.docno.trimmed(), key.classCode(), key.module.trimmed(), key.kind.trimmed(),
             taxno.trimmed(), personid.trimmed()}};
}
