#include "opendebts/OpenDebts.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/StoredRows.h"
#include "opendebts/SettledSql.h"

#include <QSet>
#include <QSqlQuery>

#include <optional>

namespace {

QString settledLines(Side side) {
    return side == Side::Sales ? QStringLiteral("tb_ar_receipt_sub") : QStringLiteral("tb_ap_payment_sub");
}
QString settledHeaders(Side side) {
    return side == Side::Sales ? QStringLiteral("tb_ar_receipt") : QStringLiteral("tb_ap_payment");
}

QString historyViewOf(Side side) {
    return side == Side::Sales ? QStringLiteral("v_ar_historyrec") : QStringLiteral("v_ap_historypay");
}

// What the person's settlement lines naming the debt h paid, under settlements meeting
// the further condition (empty: all).
// The settlement line l of the settlement r names the debt h.
const QString kNamesDebt = QStringLiteral(
    "l.docno_ref = h.docno_ref AND r.personid = h.personid\n"
    "     AND ((l.doctype_ref = h.doctype AND l.apprecord_ref = h.apprecord_ref AND l.kind_ref = h.kind_ref)\n"
    "       OR (l.doctype_ref = '' AND COALESCE(l.taxno_ref, '') = COALESCE(h.taxno_ref, '')))");

QString settledOn(Side side, const QString& condition) { return opendebts::settledSql(side, {}, condition); }

// The debt's rows with what the person's settlement lines paid on it, and the further
// columns given; with `lineColumnsOnly`, empty values in place of the columns no
// settlement line holds (texts not read are texts not converted).
QString selectDebts(const QString& view, Side side, const QString& settledCondition = QString(),
                    const QString& more = QString(), bool lineColumnsOnly = false) {
    return QStringLiteral(
               "SELECT h.doctype, h.apprecord_ref, h.kind_ref, h.docno_ref, %4, h.docdate_ref,\n"
               "  %5, h.taxno_ref, %6, %7, h.amount, h.vattype, h.basevat,\n"
               "  h.amountvat,\n"
               "  %2 AS settled%3\n"
               "FROM %1 h\n"
               "WHERE 1 = 1")
        .arg(view, settledOn(side, settledCondition), more,
             lineColumnsOnly ? QStringLiteral("''") : QStringLiteral("h.personid"),
             lineColumnsOnly ? QStringLiteral("NULL") : QStringLiteral("h.duedate_ref"),
             lineColumnsOnly ? QStringLiteral("0") : QStringLiteral("h.credit_term"),
             lineColumnsOnly ? QStringLiteral("''") : QStringLiteral("h.description_ref"));
}

// The columns a bill line takes: the identity, person, dates, tax number, description,
// amount and what was settled.
QString selectLineDebts(const QString& view, Side side) {
    return QStringLiteral(
               "SELECT h.doctype, h.apprecord_ref, h.kind_ref, h.docno_ref, h.personid, h.docdate_ref,\n"
               "  h.duedate_ref, h.taxno_ref, h.description_ref, h.amount,\n"
               "  %2 AS settled\n"
               "FROM %1 h\n"
               "WHERE 1 = 1")
        .arg(view, settledOn(side, QString()));
}

const QString kOrder = QStringLiteral(" ORDER BY h.docdate_ref, h.doctype, h.docno_ref, h.apprecord_ref, h.kind_ref");
const QString kByPerson =
    QStringLiteral(" ORDER BY UPPER(h.personid), h.docdate_ref, h.doctype, h.docno_ref, h.apprecord_ref, h.kind_ref");

// The date range, a null bound open.
void dateRange(const QDate& from, const QDate& to, QString& where, QVariantList& params) {
    if (from.isValid()) {
        where += QStringLiteral(" AND h.docdate_ref >= ?");
        params << from;
    }
    if (to.isValid()) {
        where += QStringLiteral(" AND h.docdate_ref <= ?");
        params << to;
    }
}

// A key's texts bound as texts, never as NULL: the views give '' where there is none.
// Above this many keys a list reads the person's debts and picks them.
constexpr int kKeysInCondition = 50;

// A debt's key as the engine compares it: codes without case, numbers trimmed. Built in
// one string raised to upper case in place: a long list asks for thousands.
QString keyText(const DebtKey& k) {
    const QStringView module = QStringView(k.module).trimmed();
    const QStringView kind = QStringView(k.kind).trimmed();
    const QStringView docno = QStringView(k.docno).trimmed();
    QString key;
    key.reserve(4 + module.size() + kind.size() + docno.size());
    key += k.classCode();
    key += QLatin1Char('\x1f');
    key += module;
    key += QLatin1Char('\x1f');
    key += kind;
    key += QLatin1Char('\x1f');
    key += docno;
    return std::move(key).toUpper();
}

QString bound(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("") : t;
}

// The debts named by their keys, and the keys' numbers, modules and classes as lists too: each
// source of the view is then read by its own key.
void keyedTerms(const Dialect& d, const QVector<DebtKey>& keys, QString& where, QVariantList& params) {
    QStringList any;
    QVariantList numbers, modules, kinds;
    const auto once = [](QVariantList& list, const QString& value) {
        if (!list.contains(value)) list << value;
    };
    QStringList classes;
    for (const DebtKey& k : keys) {
        // The class a code of the statement (one of four letters, never a value typed): a
        // plan kept for the statement reads only the view's sources of those classes.
        any << QStringLiteral("(h.doctype = '%1' AND h.apprecord_ref = ? AND h.kind_ref = ? AND h.docno_ref = ?)")
                   .arg(k.classCode());
        params << bound(k.module) << bound(k.kind) << bound(k.docno);
        numbers << bound(k.docno);
        once(modules, bound(k.module));
        once(kinds, bound(k.kind));
        if (!classes.contains(k.classCode())) classes << k.classCode();
    }
    const auto in = [](const QString& column, const QVariantList& v) {
        return QStringLiteral(" AND %1 IN (%2)")
            .arg(column, QStringList(int(v.size()), QStringLiteral("?")).join(QStringLiteral(", ")));
    };
    classes.sort();
    where += QStringLiteral(" AND (%1)").arg(any.join(QStringLiteral(" OR "))) +
             in(QStringLiteral("h.docno_ref"), numbers) + in(d.caseBlind(QStringLiteral("h.apprecord_ref")), modules) +
             in(d.caseBlind(QStringLiteral("h.kind_ref")), kinds) +
             QStringLiteral(" AND h.doctype IN ('%1')").arg(classes.join(QStringLiteral("', '")));
    params << numbers << modules << kinds;
}

// A range of one code: its bounds given and equal, case-blind.
bool isOnePerson(const QString& personFrom, const QString& personTo) {
    return !personFrom.trimmed().isEmpty() &&
           personFrom.trimmed().compare(personTo.trimmed(), Qt::CaseInsensitive) == 0;
}

// The person range on a person column, an empty bound open. With `exact`, a range of one
// code is an equality on the column (case-blind there), which the person indexes serve.
void personRange(const QString& column, const QString& personFrom, const QString& personTo, QString& where,
                 QVariantList& params, bool exact = false) {
    if (exact && isOnePerson(personFrom, personTo)) {
        where += QStringLiteral(" AND %1 = ?").arg(column);
        params << personFrom.trimmed();
        return;
    }
    if (!personFrom.trimmed().isEmpty()) {
        where += QStringLiteral(" AND UPPER(%1) >= UPPER(?)").arg(column);
        params << personFrom.trimmed();
    }
    if (!personTo.trimmed().isEmpty()) {
        where += QStringLiteral(" AND UPPER(%1) <= UPPER(?)").arg(column);
        params << personTo.trimmed();
    }
}

// The settlement lines l of settlements r.
QString linesWithSettlements(Side side) {
    return QStringLiteral("%1 l INNER JOIN %2 r ON r.docno = l.docno").arg(settledLines(side), settledHeaders(side));
}

// The line l of the settlement r names no debt of its person: neither by the identity it
// carries nor, stored before it was kept, by number and tax number. One test on the
// number and the person that the engine plans as an anti-join, the two ways of naming a
// debt checked on the few debts it finds (the class is never NULL). With `onePerson`,
// the debts looked among are those of the person bound after the text, read through the
// person indexes rather than all debts once per statement.
QString namesNoDebt(Side side, bool onePerson = false) {
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 h WHERE %2%3)")
        .arg(historyViewOf(side), kNamesDebt, onePerson ? QStringLiteral(" AND h.personid = ?") : QString());
}

}  // namespace

namespace opendebts {

// Driven by the debt's number alone: the lines naming it through their index, each line's
// settlement r (the condition's) looked up by its key for its person. Joined to the settlements
// instead, the person's index offers a second road, which PostgreSQL takes for a statement
// planned while the company is empty and keeps as it fills: every settlement of the person
// read again for each line.
QString settledSql(Side side, const DebtColumns& h, const QString& condition) {
    return QStringLiteral(
               "(SELECT SUM(COALESCE(l.payment, 0)) FROM %1 l\n"
               "   WHERE l.docno_ref = %4\n"
               "     AND ((l.doctype_ref = %5 AND l.apprecord_ref = %6 AND l.kind_ref = %7)\n"
               "       OR (l.doctype_ref = '' AND COALESCE(l.taxno_ref, '') = COALESCE(%8, '')))\n"
               "     AND (SELECT r.personid FROM %2 r WHERE r.docno = l.docno%3) = %9)")
        .arg(settledLines(side), settledHeaders(side), condition, h.docno, h.debtClass, h.module, h.kind, h.taxno,
             h.person);
}

}  // namespace opendebts

QString DebtKey::classCode() const {
    switch (debtClass) {
        case DebtClass::Opening:
            return QStringLiteral("A");
        case DebtClass::Creation:
            return QStringLiteral("B");
        case DebtClass::Adjustment:
            return QStringLiteral("C");
        case DebtClass::ReturnedCheque:
            return QStringLiteral("E");
    }
    return QString();
}

std::optional<DebtClass> DebtKey::classOf(const QString& code) {
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("A")) return DebtClass::Opening;
    if (c == QLatin1String("B")) return DebtClass::Creation;
    if (c == QLatin1String("C")) return DebtClass::Adjustment;
    if (c == QLatin1String("E")) return DebtClass::ReturnedCheque;
    return std::nullopt;
}

namespace {
// Runs `sql` and hands `add` the readers of each row's text, date, whole and exact values:
// straight from the engine's storage where it reads so, with no row of variants made first.
template <typename Add>
void readRows(Connection& conn, const QString& sql, const QVariantList& params, const QVector<BulkRead::Kind>& kinds,
              Add&& add) {
    readStoredRows(conn, sql, params, kinds, [&](const auto& row) {
        add([&](int c) { return row.text(c); }, [&](int c) { return row.date(c); }, [&](int c) { return row.whole(c); },
            [&](int c) { return row.exact(c); });
    });
}

// The columns every debt read starts with: class, key, person, dates and tax number.
template <typename Text, typename Date>
std::optional<OpenDebt> debtHead(Text&& text, Date&& date) {
    const std::optional<DebtClass> cls = DebtKey::classOf(text(0));
    if (!cls) return std::nullopt;
    OpenDebt d;
    d.key = DebtKey{*cls, text(1).trimmed(), text(2).trimmed(), text(3)};
    d.personid = text(4);
    d.docdate = date(5);
    d.duedate = date(6);
    d.taxno = text(7);
    return d;
}
}  // namespace

QString OpenDebts::historyView(Side side) { return historyViewOf(side); }

QVector<OpenDebt> OpenDebts::read(const QString& personid, const QString& where, const QVariantList& params,
                                  bool openOnly, bool lineColumnsOnly, bool byKeys) {
    const QString person = personid.trimmed();
    if (person.isEmpty()) return {};
    QVariantList all{person};
    all << params;
    // Debts named by their keys are read by the sources' keys, never by a walk of the
    // person's debts, whatever the engine's statistics say of either. The person's open debts
    // are read through the flag each debt keeps of whether it is still open (KeptOpenDebts),
    // not from every debt the person ever had.
    const QString personTerm =
        byKeys ? m_conn.dialect().filterOnly(QStringLiteral("h.personid")) : QStringLiteral("h.personid");
    const QString stillOpen = openOnly && !byKeys ? QStringLiteral(" AND h.isopen = 1") : QString();
    return run(QStringLiteral(" AND %1 = ?").arg(personTerm) + stillOpen + where, all, kOrder, openOnly,
               lineColumnsOnly);
}

QVector<OpenDebt> OpenDebts::run(const QString& where, const QVariantList& params, const QString& order, bool openOnly,
                                 bool lineColumnsOnly) {
    QVector<OpenDebt> out;
    // The views come with the schema and the structure upgrade.
    const QString sql = selectDebts(historyView(), m_side, QString(), QString(), lineColumnsOnly) + where + order;
    const auto add = [&](auto&& text, auto&& date, auto&& whole, auto&& exact) {
        std::optional<OpenDebt> head = debtHead(text, date);
        if (!head) return;
        OpenDebt& d = *head;
        d.creditTerm = int(whole(8));
        d.description = text(9);
        d.amount = exact(10);
        d.vatFlag = text(11);
        d.baseVat = exact(12);
        d.vat = exact(13);
        d.open = d.amount - exact(14);
        if (openOnly && d.open.isZero()) return;
        out << std::move(d);
    };
    // A person's debts are read at every settlement's save.
    using K = BulkRead::Kind;
    readRows(m_conn, sql, params,
             {K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Whole, K::Text, K::Exact,
              K::Text, K::Exact, K::Exact, K::Exact},
             add);
    return out;
}

QVector<OpenDebt> OpenDebts::ofPersons(const QString& personFrom, const QString& personTo, const QDate& from,
                                       const QDate& to) {
    QString where = QStringLiteral(" AND h.isopen = 1");
    QVariantList params;
    personRange(QStringLiteral("h.personid"), personFrom, personTo, where, params);
    dateRange(from, to, where, params);
    const QString sql = selectLineDebts(historyView(), m_side) + where + kByPerson;
    QVector<OpenDebt> out;
    const auto add = [&](auto&& text, auto&& date, auto&&, auto&& exact) {
        std::optional<OpenDebt> head = debtHead(text, date);
        if (!head) return;
        OpenDebt& d = *head;
        d.description = text(8);
        d.amount = exact(9);
        d.open = d.amount - exact(10);
        if (!d.open.isZero()) out << std::move(d);
    };
    // Many rows in one read.
    using K = BulkRead::Kind;
    readRows(m_conn, sql, params,
             {K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Exact, K::Exact},
             add);
    return out;
}

SettledShape OpenDebts::shapeFor(const Dialect& d) {
    return d.groupsSumsBeforeJoin() ? SettledShape::Grouped : SettledShape::PerDebt;
}

namespace {

// Per debt: what was settled on each debt read beside it.
void selectSettledPerDebt(DebtQuery& q, Side side, const QDate& asAt, const QDate& periodFrom) {
    const bool period = periodFrom.isValid();
    // Only a debt brought forward (dated before the period or undated) needs what was
    // paid before the period; a debt of the period is not read for it twice.
    const QString before =
        period ? QStringLiteral(",\n  CASE WHEN h.docdate_ref >= ? THEN NULL ELSE ") +
                     settledOn(side, QStringLiteral("\n     AND (r.docdate < ? OR r.docdate IS NULL)")) +
                     QStringLiteral(" END AS settled_before")
               : QString();
    q.sql = selectDebts(historyViewOf(side), side, QStringLiteral("\n     AND (r.docdate <= ? OR r.docdate IS NULL)"),
                        before);
    q.values << asAt;
    if (period) q.values << periodFrom << periodFrom;
}

// The lines summed once per person and debt identity, and apart those stored before the
// identity was kept, per number and tax number. The case-blind codes are grouped folded
// to lower-case text once, which compares as they do (case-blind texts otherwise fold
// both sides at every compare).
QStringList settledSums(DebtQuery& q, Side side, const QString& personFrom, const QString& personTo, const QDate& asAt,
                        const QDate& periodFrom) {
    const bool period = periodFrom.isValid();
    const QString sums = QStringLiteral(
                             "SELECT LOWER(CAST(r.personid AS TEXT)) AS personid,"
                             " LOWER(CAST(l.docno_ref AS TEXT)) AS docno_ref, %3,\n"
                             "  SUM(COALESCE(l.payment, 0)) AS settled%4\n"
                             "FROM %1 l INNER JOIN %2 r ON r.docno = l.docno\n"
                             "WHERE (r.docdate <= ? OR r.docdate IS NULL)")
                             .arg(settledLines(side), settledHeaders(side));
    const QString before = period ? QStringLiteral(
                                        ",\n  SUM(CASE WHEN r.docdate < ? OR r.docdate IS NULL"
                                        " THEN COALESCE(l.payment, 0) END) AS settled_before")
                                  : QString();
    const struct {
        QString keys;
        QString which;
        QString groupBy;
    } kinds[] = {{QStringLiteral("l.doctype_ref, LOWER(CAST(l.apprecord_ref AS TEXT)) AS apprecord_ref, l.kind_ref"),
                  QStringLiteral("<>"), QStringLiteral("1, 2, 3, 4, 5")},
                 {QStringLiteral("LOWER(CAST(COALESCE(l.taxno_ref, '') AS TEXT)) AS taxno_ref"), QStringLiteral("="),
                  QStringLiteral("1, 2, 3")}};
    QStringList ctes;
    for (const auto& k : kinds) {
        QString cte = sums.arg(k.keys, before);
        if (period) q.values << periodFrom;
        q.values << asAt;
        cte += QStringLiteral(" AND l.doctype_ref %1 ''").arg(k.which);
        personRange(QStringLiteral("r.personid"), personFrom, personTo, cte, q.values);
        ctes << cte + QStringLiteral("\nGROUP BY ") + k.groupBy;
    }
    return ctes;
}

// The sums that name no debt of their person, dated or not: only their lines can
// name no debt, so the lines are looked up among the debts only for these.
QString unnamedSums(Side side) {
    return QStringLiteral(
               "SELECT a.personid, a.docno_ref FROM by_identity a WHERE NOT EXISTS (SELECT 1 FROM %1 h\n"
               "  WHERE LOWER(CAST(h.personid AS TEXT)) = a.personid"
               " AND LOWER(CAST(h.docno_ref AS TEXT)) = a.docno_ref\n"
               "  AND h.doctype = a.doctype_ref AND LOWER(CAST(h.apprecord_ref AS TEXT)) = a.apprecord_ref"
               " AND h.kind_ref = a.kind_ref)\n"
               "UNION ALL\n"
               "SELECT b.personid, b.docno_ref FROM by_number b WHERE NOT EXISTS (SELECT 1 FROM %1 h\n"
               "  WHERE LOWER(CAST(h.personid AS TEXT)) = b.personid"
               " AND LOWER(CAST(h.docno_ref AS TEXT)) = b.docno_ref\n"
               "  AND LOWER(CAST(COALESCE(h.taxno_ref, '') AS TEXT)) = b.taxno_ref)")
        .arg(historyViewOf(side));
}

// The lines bearing the number of one of those sums, each line read once and joined
// to its settlement after; most lines are none of them.
QString unnamedSumLines(Side side) {
    return QStringLiteral(
               "SELECT l.docno, l.doctype_ref, l.apprecord_ref, l.kind_ref, l.docno_ref, l.taxno_ref, l.payment\n"
               "FROM %1 l WHERE l.doctype_ref IS NOT NULL"
               " AND LOWER(CAST(l.docno_ref AS TEXT)) IN (SELECT u.docno_ref FROM unnamed u)")
        .arg(settledLines(side));
}

// The debts joined to the sums: a debt meets at most one sum of each kind, so no row is repeated.
QString selectWithSums(Side side, bool period) {
    // NULL when no line names the debt, as a sum over no line.
    const auto both = [](const char* column) {
        return QStringLiteral(
                   "CASE WHEN a.%1 IS NULL AND b.%1 IS NULL THEN NULL"
                   " ELSE COALESCE(a.%1, 0) + COALESCE(b.%1, 0) END")
            .arg(QLatin1String(column));
    };
    return QStringLiteral(
               "SELECT h.doctype, h.apprecord_ref, h.kind_ref, h.docno_ref, h.personid, h.docdate_ref,\n"
               "  h.duedate_ref, h.taxno_ref, h.credit_term, h.description_ref, h.amount, h.vattype, h.basevat,\n"
               "  h.amountvat,\n"
               "  %2 AS settled%3\n"
               "FROM %1 h\n"
               "LEFT OUTER JOIN by_identity a ON a.personid = LOWER(CAST(h.personid AS TEXT))\n"
               "  AND a.docno_ref = LOWER(CAST(h.docno_ref AS TEXT)) AND a.doctype_ref = h.doctype\n"
               "  AND a.apprecord_ref = LOWER(CAST(h.apprecord_ref AS TEXT)) AND a.kind_ref = h.kind_ref\n"
               "LEFT OUTER JOIN by_number b ON b.personid = LOWER(CAST(h.personid AS TEXT))\n"
               "  AND b.docno_ref = LOWER(CAST(h.docno_ref AS TEXT))\n"
               "  AND b.taxno_ref = LOWER(CAST(COALESCE(h.taxno_ref, '') AS TEXT))\n"
               "WHERE 1 = 1")
        .arg(historyViewOf(side), both("settled"),
             period ? QStringLiteral(",\n  CASE WHEN h.docdate_ref >= ? THEN NULL ELSE %1 END AS settled_before")
                          .arg(both("settled_before"))
                    : QString());
}

// Which lines are looked at. PerDebt: every line. Grouped: only the lines of sums that
// name no debt, found by their folded number and person among those few sums, and
// apart the lines with a code missing, which are in no sum.
QStringList unnamedLineSources(Side side, SettledShape shape) {
    QStringList ways;
    if (shape == SettledShape::PerDebt)
        ways << QStringLiteral("FROM %1\nWHERE 1 = 1").arg(linesWithSettlements(side));
    else
        ways << QStringLiteral(
                    "FROM unnamed_lines l INNER JOIN %1 r ON r.docno = l.docno\n"
                    "WHERE (LOWER(CAST(r.personid AS TEXT)), LOWER(CAST(l.docno_ref AS TEXT)))"
                    " IN (SELECT u.personid, u.docno_ref FROM unnamed u)")
                    .arg(settledHeaders(side))
             << QStringLiteral("FROM %1\nWHERE (l.doctype_ref IS NULL OR l.docno_ref IS NULL)")
                    .arg(linesWithSettlements(side))
             << QStringLiteral(
                    "FROM %1\nWHERE r.personid IS NULL AND l.doctype_ref IS NOT NULL AND l.docno_ref IS NOT NULL")
                    .arg(linesWithSettlements(side));
    return ways;
}

// A line naming no debt of its person stands as a debt of its own ("U", amount 0)
// dated as its settlement, so that what was paid counts everywhere.
void unionUnnamedLines(DebtQuery& q, Side side, const QString& personFrom, const QString& personTo, const QDate& asAt,
                       const QDate& periodFrom, SettledShape shape, bool exact, bool onePerson) {
    for (const QString& way : unnamedLineSources(side, shape)) {
        q.sql +=
            QStringLiteral(
                "\nUNION ALL\n"
                "SELECT 'U', '', '', l.docno_ref, r.personid, r.docdate, NULL, l.taxno_ref, 0, '', 0, 'N', 0, 0,\n"
                "  COALESCE(l.payment, 0)%1\n%2\n  AND %3")
                .arg(periodFrom.isValid()
                         ? QStringLiteral(", CASE WHEN r.docdate < ? OR r.docdate IS NULL THEN COALESCE(l.payment, 0)"
                                          " ELSE 0 END")
                         : QString(),
                     way, namesNoDebt(side, onePerson));
        if (periodFrom.isValid()) q.values << periodFrom;
        if (onePerson) q.values << personFrom.trimmed();
        personRange(QStringLiteral("r.personid"), personFrom, personTo, q.sql, q.values, exact);
        q.sql += QStringLiteral(" AND (r.docdate <= ? OR r.docdate IS NULL)");
        q.values << asAt;
    }
}

}  // namespace

DebtQuery OpenDebts::asAtQuery(Side side, const QString& personFrom, const QString& personTo, const QDate& asAt,
                               const QDate& periodFrom, SettledShape shape) {
    DebtQuery q;
    const bool period = periodFrom.isValid();
    QString paid;
    if (shape == SettledShape::PerDebt) {
        selectSettledPerDebt(q, side, asAt, periodFrom);
    } else {
        const QStringList ctes = settledSums(q, side, personFrom, personTo, asAt, periodFrom);
        paid = QStringLiteral(
                   "by_identity AS MATERIALIZED (\n%1),\nby_number AS MATERIALIZED (\n%2),\n"
                   "unnamed AS MATERIALIZED (\n%3),\nunnamed_lines AS MATERIALIZED (\n%4)")
                   .arg(ctes[0], ctes[1], unnamedSums(side), unnamedSumLines(side));
        q.sql = selectWithSums(side, period);
        if (period) q.values << periodFrom;
    }
    const bool exact = shape == SettledShape::PerDebt;
    const bool onePerson = exact && isOnePerson(personFrom, personTo);
    personRange(QStringLiteral("h.personid"), personFrom, personTo, q.sql, q.values, exact);
    q.sql += QStringLiteral(" AND (h.docdate_ref <= ? OR h.docdate_ref IS NULL)");
    q.values << asAt;
    unionUnnamedLines(q, side, personFrom, personTo, asAt, periodFrom, shape, exact, onePerson);
    // Read once: a report's condition on what was settled must not make the engine
    // repeat the sums for the condition.
    q.sql = (paid.isEmpty() ? QStringLiteral("WITH ") : QStringLiteral("WITH %1,\n").arg(paid)) +
            QStringLiteral("debts AS MATERIALIZED (\n%1)\nSELECT * FROM debts").arg(q.sql);
    return q;
}

namespace {

// The debts of the persons as at the date, for sums per person: each with its amount and
// no settlement.
DebtQuery debtsPerPerson(Side side, const QString& personFrom, const QString& personTo, const QDate& asAt) {
    DebtQuery q;
    q.sql = QStringLiteral(
                "SELECT h.personid, h.doctype, h.description_ref, h.docdate_ref, h.amount, NULL AS settled,"
                " NULL AS settled_before\nFROM %1 h\nWHERE 1 = 1")
                .arg(historyViewOf(side));
    personRange(QStringLiteral("h.personid"), personFrom, personTo, q.sql, q.values, true);
    q.sql += QStringLiteral(" AND (h.docdate_ref <= ? OR h.docdate_ref IS NULL)");
    q.values << asAt;
    return q;
}

}  // namespace

DebtQuery OpenDebts::perPersonQuery(const Dialect& d, Side side, const QString& personFrom, const QString& personTo,
                                    const QDate& asAt, const QDate& periodFrom) {
    if (shapeFor(d) == SettledShape::PerDebt) return perPersonQuery(side, personFrom, personTo, asAt, periodFrom);
    DebtQuery q = debtsPerPerson(side, personFrom, personTo, asAt);
    // The lines summed per what they name as written, byte by byte: the number first, so
    // the sort meets few ties, and nothing folded yet. Each sum then meets the debts it
    // names on its folded codes, as a line would (by identity, or stored before it was
    // kept, by number and tax number): a tenth of the lines are folded, once each. One
    // naming a debt dated after the date counts nowhere, one naming none counts as its
    // own. Paid before the period: under a settlement dated before it or undated, on a
    // debt brought forward or on none. A person written in two cases gives a sum for
    // each, which the caller's sums per person, case-blind, add up.
    const auto text = [&](const QString& column) {
        return d.bytewiseText(QStringLiteral("CAST(%1 AS TEXT)").arg(column));
    };
    const auto folded = [&](const QString& column) {
        return d.bytewiseText(QStringLiteral("LOWER(CAST(%1 AS TEXT))").arg(d.storedText(column)));
    };
    q.sql += QStringLiteral(
                 "\nUNION ALL\n"
                 "SELECT %8, 'U', '', NULL, 0, SUM(s.settled),\n"
                 "  SUM(CASE WHEN h.docdate_ref >= ? THEN 0 ELSE s.settled_before END)\n"
                 "FROM (SELECT %2 AS docno_ref, %3 AS personid, %4 AS doctype_ref, %5 AS apprecord_ref,"
                 " %6 AS kind_ref, %7 AS taxno_ref,\n"
                 "  SUM(COALESCE(l.payment, 0)) AS settled,\n"
                 "  SUM(CASE WHEN r.docdate < ? OR r.docdate IS NULL THEN COALESCE(l.payment, 0) ELSE 0 END)"
                 " AS settled_before\n"
                 "  FROM %1\n  WHERE (r.docdate <= ? OR r.docdate IS NULL)")
                 .arg(linesWithSettlements(side), text(QStringLiteral("l.docno_ref")),
                      text(QStringLiteral("r.personid")), text(QStringLiteral("l.doctype_ref")),
                      text(QStringLiteral("l.apprecord_ref")), text(QStringLiteral("l.kind_ref")),
                      text(QStringLiteral("COALESCE(l.taxno_ref, '')")), d.storedText(QStringLiteral("s.personid")));
    q.values << periodFrom << periodFrom << asAt;
    personRange(QStringLiteral("r.personid"), personFrom, personTo, q.sql, q.values, true);
    q.sql += QStringLiteral(
                 "\n  GROUP BY 1, 2, 3, 4, 5, 6) s\n"
                 "LEFT OUTER JOIN %1 h ON %2 = %3 AND %4 = %5\n"
                 "  AND ((s.doctype_ref = h.doctype AND %6 = %7 AND s.kind_ref = h.kind_ref)\n"
                 "    OR (s.doctype_ref = '' AND %8 = %9))\n"
                 "WHERE h.doctype IS NULL OR h.docdate_ref <= ? OR h.docdate_ref IS NULL\n"
                 "GROUP BY s.personid")
                 .arg(historyViewOf(side), folded(QStringLiteral("s.docno_ref")), folded(QStringLiteral("h.docno_ref")),
                      folded(QStringLiteral("s.personid")), folded(QStringLiteral("h.personid")),
                      folded(QStringLiteral("s.apprecord_ref")), folded(QStringLiteral("h.apprecord_ref")),
                      folded(QStringLiteral("s.taxno_ref")), folded(QStringLiteral("COALESCE(h.taxno_ref, '')")));
    q.values << asAt;
    return q;
}

DebtQuery OpenDebts::perPersonQuery(Side side, const QString& personFrom, const QString& personTo, const QDate& asAt,
                                    const QDate& periodFrom) {
    DebtQuery q = debtsPerPerson(side, personFrom, personTo, asAt);
    // Each line joined to the debts it names (a line naming several counts for each, as
    // the sums per debt count it), those dated after the date left out; a line naming
    // none stays, on its settlement's date. What was paid before the period: a line on a
    // debt brought forward, or on none, under a settlement dated before it or undated.
    q.sql += QStringLiteral(
                 "\nUNION ALL\n"
                 "SELECT r.personid, 'U', '', NULL, 0, SUM(COALESCE(l.payment, 0)),\n"
                 "  SUM(CASE WHEN h.docdate_ref >= ? OR r.docdate >= ? THEN 0 ELSE COALESCE(l.payment, 0) END)\n"
                 "FROM %1\nLEFT OUTER JOIN %2 h ON %3\n"
                 "WHERE (r.docdate <= ? OR r.docdate IS NULL)"
                 " AND (h.doctype IS NULL OR h.docdate_ref <= ? OR h.docdate_ref IS NULL)")
                 .arg(linesWithSettlements(side), historyViewOf(side), kNamesDebt);
    q.values << periodFrom << periodFrom << asAt << asAt;
    personRange(QStringLiteral("r.personid"), personFrom, personTo, q.sql, q.values, true);
    q.sql += QStringLiteral("\nGROUP BY r.personid");
    return q;
}

DebtQuery OpenDebts::settlementLinesQuery(Side side, const QString& personFrom, const QString& personTo,
                                          const QDate& from, const QDate& to, SettledShape shape) {
    DebtQuery q;
    if (shape == SettledShape::Grouped) {
        // Each line read once and looked up among the debts by the identity it carries
        // and, stored before it was kept, by number and tax number: two outer joins on
        // equalities the engine hashes (a debt's class is never '', so a line meets
        // debts of one join at most), a line meeting none kept on its settlement's date.
        const QString none = QStringLiteral("a.doctype IS NULL AND b.doctype IS NULL");
        const QString debtDate = QStringLiteral("COALESCE(a.docdate_ref, b.docdate_ref)");
        q.sql =
            QStringLiteral(
                "SELECT r.personid, r.docno, r.docdate, r.taxno, r.description,\n"
                "  CASE WHEN %4 THEN l.docno_ref ELSE COALESCE(a.docno_ref, b.docno_ref) END AS docno_ref,\n"
                "  CASE WHEN %4 THEN r.docdate ELSE %5 END AS docdate_ref, COALESCE(l.payment, 0) AS payment\n"
                "FROM %1 l INNER JOIN %2 r ON r.docno = l.docno\n"
                "LEFT OUTER JOIN %3 a ON l.docno_ref = a.docno_ref AND r.personid = a.personid\n"
                "  AND l.doctype_ref = a.doctype AND l.apprecord_ref = a.apprecord_ref AND l.kind_ref = a.kind_ref\n"
                "LEFT OUTER JOIN %3 b ON l.doctype_ref = '' AND l.docno_ref = b.docno_ref\n"
                "  AND r.personid = b.personid AND COALESCE(l.taxno_ref, '') = COALESCE(b.taxno_ref, '')\n"
                "WHERE 1 = 1")
                .arg(settledLines(side), settledHeaders(side), historyViewOf(side), none, debtDate);
        if (to.isValid()) {
            q.sql += QStringLiteral(" AND (r.docdate <= ? OR r.docdate IS NULL)");
            q.values << to;
        }
        QString unresolved = QStringLiteral("1 = 1");
        QString resolved = QStringLiteral("1 = 1");
        QVariantList unresolvedValues;
        QVariantList resolvedValues;
        if (to.isValid()) {
            resolved += QStringLiteral(" AND (%1 <= ? OR %1 IS NULL)").arg(debtDate);
            resolvedValues << to;
        }
        if (from.isValid()) {
            unresolved += QStringLiteral(" AND r.docdate >= ?");
            unresolvedValues << from;
            resolved += QStringLiteral(" AND (r.docdate >= ? OR %1 >= ?)").arg(debtDate);
            resolvedValues << from << from;
        }
        q.sql += QStringLiteral(" AND CASE WHEN %1 THEN %2 ELSE %3 END").arg(none, unresolved, resolved);
        q.values << unresolvedValues << resolvedValues;
        personRange(QStringLiteral("CASE WHEN %1 THEN r.personid ELSE COALESCE(a.personid, b.personid) END").arg(none),
                    personFrom, personTo, q.sql, q.values);
        return q;
    }
    // A line names its debt by the identity it carries, or, stored before it was kept, by
    // number and tax number: two joins on equalities the engine looks up, never one on
    // their disjunction (the two never both hold: a debt's class is never '').
    const QString byIdentity = QStringLiteral(
        "l.docno_ref = h.docno_ref AND r.personid = h.personid AND l.doctype_ref = h.doctype\n"
        "    AND l.apprecord_ref = h.apprecord_ref AND l.kind_ref = h.kind_ref");
    const QString byNumber = QStringLiteral(
        "l.docno_ref = h.docno_ref AND r.personid = h.personid AND l.doctype_ref = ''\n"
        "    AND COALESCE(l.taxno_ref, '') = COALESCE(h.taxno_ref, '')");
    for (const QString& names : {byIdentity, byNumber}) {
        if (!q.sql.isEmpty()) q.sql += QStringLiteral("\nUNION ALL\n");
        q.sql += QStringLiteral(
                     "SELECT r.personid, r.docno, r.docdate, r.taxno, r.description, h.docno_ref, h.docdate_ref,\n"
                     "  COALESCE(l.payment, 0) AS payment\n"
                     "FROM %1 l INNER JOIN %2 r ON r.docno = l.docno INNER JOIN %3 h ON %4\n"
                     "WHERE 1 = 1")
                     .arg(settledLines(side), settledHeaders(side), historyViewOf(side), names);
        if (to.isValid()) {
            q.sql += QStringLiteral(
                " AND (r.docdate <= ? OR r.docdate IS NULL) AND (h.docdate_ref <= ? OR h.docdate_ref IS NULL)");
            q.values << to << to;
        }
        if (from.isValid()) {
            q.sql += QStringLiteral(" AND (r.docdate >= ? OR h.docdate_ref >= ?)");
            q.values << from << from;
        }
        personRange(QStringLiteral("h.personid"), personFrom, personTo, q.sql, q.values, true);
    }
    // The lines naming no debt of their person, on their settlement's date.
    q.sql += QStringLiteral(
                 "\nUNION ALL\n"
                 "SELECT r.personid, r.docno, r.docdate, r.taxno, r.description, l.docno_ref, r.docdate,\n"
                 "  COALESCE(l.payment, 0)\nFROM %1\nWHERE %2")
                 .arg(linesWithSettlements(side), namesNoDebt(side, isOnePerson(personFrom, personTo)));
    if (isOnePerson(personFrom, personTo)) q.values << personFrom.trimmed();
    if (to.isValid()) {
        q.sql += QStringLiteral(" AND (r.docdate <= ? OR r.docdate IS NULL)");
        q.values << to;
    }
    if (from.isValid()) {
        q.sql += QStringLiteral(" AND r.docdate >= ?");
        q.values << from;
    }
    personRange(QStringLiteral("r.personid"), personFrom, personTo, q.sql, q.values, true);
    return q;
}

QString OpenDebts::personLinesWith(Side side) {
    // A line meets the person's few debts on its number, hashed, and the two ways of
    // naming one are checked on those (a debt's class is never '', so they never both hold).
    return QStringLiteral(
               "person_debts AS MATERIALIZED (SELECT h.doctype, h.apprecord_ref, h.kind_ref, h.docno_ref,"
               " h.taxno_ref, h.docdate_ref, h.description_ref, h.amount FROM %1 h WHERE h.personid = ?),\n"
               "person_lines AS MATERIALIZED (SELECT r.docno, r.docdate, r.taxno, r.description, l.docno_ref,"
               " COALESCE(l.payment, 0) AS payment, h.doctype AS debt_class, h.docno_ref AS debt_docno,"
               " h.docdate_ref AS debt_date\n"
               "FROM %2 LEFT OUTER JOIN person_debts h ON l.docno_ref = h.docno_ref\n"
               "  AND ((l.doctype_ref = h.doctype AND l.apprecord_ref = h.apprecord_ref AND l.kind_ref = h.kind_ref)\n"
               "    OR (l.doctype_ref = '' AND COALESCE(l.taxno_ref, '') = COALESCE(h.taxno_ref, '')))\n"
               "WHERE r.personid = ?)")
        .arg(historyViewOf(side), linesWithSettlements(side));
}

DebtQuery OpenDebts::personBalanceAsAt(const Dialect& d, const QDate& asAt) {
    return {QStringLiteral("SELECT %1 AS amount, COUNT(*) AS counted FROM (\n"
                           "SELECT h.amount AS debit, NULL AS credit FROM person_debts h"
                           " WHERE h.docdate_ref <= ? OR h.docdate_ref IS NULL\n"
                           "UNION ALL\n"
                           "SELECT NULL, s.payment FROM person_lines s WHERE (s.docdate <= ? OR s.docdate IS NULL)"
                           " AND (s.debt_class IS NULL OR s.debt_date <= ? OR s.debt_date IS NULL)) b")
                .arg(d.netSum(QStringLiteral("b.debit"), QStringLiteral("b.credit"))),
            {asAt, asAt, asAt}};
}

DebtQuery OpenDebts::personSettlementLines(const QDate& from, const QDate& to) {
    // As settlementLinesQuery(): a line naming a debt moves its balance in the range when
    // both are dated up to its end and either from its start on; a line naming none, when
    // its settlement is dated in it.
    DebtQuery q;
    QString named = QStringLiteral("1 = 1");
    QString unnamed = QStringLiteral("1 = 1");
    QVariantList namedValues, unnamedValues;
    if (to.isValid()) {
        named += QStringLiteral(" AND (s.debt_date <= ? OR s.debt_date IS NULL)");
        namedValues << to;
    }
    if (from.isValid()) {
        named += QStringLiteral(" AND (s.docdate >= ? OR s.debt_date >= ?)");
        namedValues << from << from;
        unnamed += QStringLiteral(" AND s.docdate >= ?");
        unnamedValues << from;
    }
    q.sql = QStringLiteral(
                "SELECT s.docno, s.docdate, s.taxno, s.description,"
                " CASE WHEN s.debt_class IS NULL THEN s.docno_ref ELSE s.debt_docno END AS docno_ref,"
                " CASE WHEN s.debt_class IS NULL THEN s.docdate ELSE s.debt_date END AS docdate_ref, s.payment\n"
                "FROM person_lines s WHERE CASE WHEN s.debt_class IS NULL THEN %1 ELSE %2 END")
                .arg(unnamed, named);
    q.values << unnamedValues << namedValues;
    if (to.isValid()) {
        q.sql += QStringLiteral(" AND (s.docdate <= ? OR s.docdate IS NULL)");
        q.values << to;
    }
    return q;
}

QVector<OpenDebt> OpenDebts::list(const OpenDebtFilter& filter) {
    QString where;
    QVariantList params;
    dateRange(filter.from, filter.to, where, params);
    if (filter.keys) {
        if (filter.keys->isEmpty()) return {};
        // Many keys: the person's debts in one indexed read, picked here, rather than a
        // condition the engine must plan term by term (SQLite refuses one of 1,000 terms).
        if (filter.keys->size() > kKeysInCondition) {
            if (filter.keysLookedUpByCaller) return read(filter.personid, where, params, true, filter.lineColumnsOnly);
            QSet<QString> wanted;
            for (const DebtKey& k : *filter.keys) wanted.insert(keyText(k));
            QVector<OpenDebt> picked;
            for (OpenDebt& d : read(filter.personid, where, params, true, filter.lineColumnsOnly))
                if (wanted.contains(keyText(d.key))) picked << std::move(d);
            return picked;
        }
        keyedTerms(m_conn.dialect(), *filter.keys, where, params);
        return read(filter.personid, where, params, true, filter.lineColumnsOnly, true);
    }
    return read(filter.personid, where, params, true, filter.lineColumnsOnly);
}

std::optional<OpenDebt> OpenDebts::find(const QString& personid, const DebtKey& key) {
    QString where;
    QVariantList params;
    keyedTerms(m_conn.dialect(), {key}, where, params);
    const QVector<OpenDebt> found = read(personid, where, params, false, false, true);
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}

QVector<OpenDebt> OpenDebts::withNumber(const QString& personid, const QString& docno) {
    if (docno.trimmed().isEmpty()) return {};
    return read(personid, QStringLiteral(" AND TRIM(h.docno_ref) = ?"), {docno.trimmed()}, true);
}
