#pragma once
// The open debts of a customer or supplier: every opening balance, creation and increase
// or decrease document of the person whose amount is not yet wholly settled, each with
// its identity, its amount, what is still open and its tax data. Bills, their generation,
// the selection dialog, receipts and payments read open amounts only here, so that one
// figure stands for one document everywhere.
//
// A debt is named by its identity (class, module, adjustment kind, number), never by its
// number alone: a credit sale and a receivable creation may share a number, and two
// persons may too. What is settled on a debt is the sum of the settlement lines of its
// person that name that identity; a line stored before the identity was kept counts for
// the debt of its person with its number and tax number.
#include "core/Decimal.h"
#include "core/Side.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

class Connection;
class Dialect;

// "A" opening balance, "B" creation, "C" increase or decrease, "E" a cheque the bank
// returned (module "CHQ", the cheque's bank as the kind, its number).
enum class DebtClass { Opening, Creation, Adjustment, ReturnedCheque };

struct DebtKey {
    DebtClass debtClass = DebtClass::Creation;
    QString module;  // apprecord of the debt ("SAL", "AR"); the side's own for an opening balance
    QString kind;    // an adjustment's kind within its module; empty otherwise
    QString docno;

    QString classCode() const;  // "A", "B", "C", "E"
    // None for a code that is no class.
    static std::optional<DebtClass> classOf(const QString& code);
    bool isEmpty() const { return docno.trimmed().isEmpty(); }
    friend bool operator==(const DebtKey&, const DebtKey&) = default;
};

struct OpenDebt {
    DebtKey key;
    QString personid;
    QDate docdate;
    QDate duedate;  // null: none
    QString taxno;
    int creditTerm = 0;
    QString description;  // "ยอดยกมา", "ตั้งหนี้", "เพิ่มหนี้", "ลดหนี้", "เช็คคืน"
    Decimal amount;       // signed: a decrease is negative
    Decimal open;         // amount less what is settled; signed like the amount
    QString vatFlag;      // "N" without VAT, else "V"
    Decimal baseVat;      // never negated
    Decimal vat;          // never negated
};

// Which debts of the person are asked for: all, those dated in the range (a bound left
// null is open), or those with the keys given.
// A bound query: its text with '?' placeholders and their values.
struct DebtQuery {
    QString sql;
    QVariantList values;
};

// How a report's query sums what the lines settled on each debt; both give the same rows.
enum class SettledShape {
    PerDebt,  // a subquery per debt, through the lines' index (SQLite)
    Grouped   // the lines summed once per debt identity, then joined (PostgreSQL)
};

struct OpenDebtFilter {
    QString personid;
    QDate from;
    QDate to;
    std::optional<QVector<DebtKey>> keys;
    // Only what a settlement line holds: the person, due date, credit term and
    // description are left empty.
    bool lineColumnsOnly = false;
    // For a caller that looks each key up among the debts itself: above the keys a
    // condition takes, the person's open debts are given whole, not picked first.
    bool keysLookedUpByCaller = false;
};

class OpenDebts {
public:
    OpenDebts(Connection& conn, Side side) : m_conn(conn), m_side(side) {}

    // The person's open debts (open amount not zero), ordered by date, class, number,
    // module and kind, so that two reads give the same order. An empty person gives none.
    // Throws SvError on failure.
    QVector<OpenDebt> list(const OpenDebtFilter& filter);
    // The person's debt with the key, open or not (a settled one shows an open zero);
    // none when the person has no such debt.
    std::optional<OpenDebt> find(const QString& personid, const DebtKey& key);
    // The person's open debts bearing the number (compared trimmed): none, one, or
    // several of different classes or modules for the caller to choose from.
    QVector<OpenDebt> withNumber(const QString& personid, const QString& docno);

    // The open debts of every person whose code lies in the range (an empty bound is
    // open; codes compare as text) dated in the range, ordered by person, then as list(),
    // with what a bill line takes: the credit term and the VAT data are left empty.
    QVector<OpenDebt> ofPersons(const QString& personFrom, const QString& personTo, const QDate& from, const QDate& to);

    // Every debt, open or not, of the persons whose code lies in the range (an empty
    // bound is open; codes compare as text, case-blind), dated on or before the date or
    // undated, with what the person's lines naming it settled under settlements dated on
    // or before it or undated: the history view's columns and `settled` (NULL when
    // nothing). With a period start, also `settled_before`: for a debt dated before it
    // or undated, what settlements dated before it or undated paid (NULL for a debt of
    // the period). Unordered, for a report to wrap as a derived table.
    static DebtQuery asAtQuery(Side side, const QString& personFrom, const QString& personTo, const QDate& asAt,
                               const QDate& periodFrom = QDate(), SettledShape shape = SettledShape::PerDebt);
    // The shape the engine runs best.
    static SettledShape shapeFor(const Dialect& d);

    // For a report that sums asAtQuery() per person, the same sums with each settlement
    // line read once: the debts asAtQuery() gives (columns personid, doctype,
    // description_ref, docdate_ref, amount) with `settled` and `settled_before` NULL, and
    // per person one undated row of class "U" and amount 0 whose `settled` is what all the
    // person's lines as at the date paid on debts as at it or on none, and whose
    // `settled_before` is what of it asAtQuery() counts as paid before the period. The
    // period start must be given. Unordered.
    static DebtQuery perPersonQuery(Side side, const QString& personFrom, const QString& personTo, const QDate& asAt,
                                    const QDate& periodFrom);
    // The same sums in the shape the engine runs best: each line joined to the debts it
    // names (SQLite, above), or (where the engine groups sums before a join) the lines
    // summed once per person, number and the rest of what they name as written, compared
    // byte by byte, each sum then joined to the debts it names on its folded codes: the
    // engine sorts the lines once and folds and joins a tenth of them. There a person
    // whose receipts write its code in two cases has a row for each: the caller sums per
    // person, as codes compare.
    static DebtQuery perPersonQuery(const Dialect& d, Side side, const QString& personFrom, const QString& personTo,
                                    const QDate& asAt, const QDate& periodFrom);

    // The settlement lines naming a debt of the persons in the range, by identity, that
    // move its balance between the balance as at the day before `from` and the balance as
    // at `to` (a null bound open): the settlement dated up to `to` or undated, the debt
    // dated up to `to` or undated, and the settlement or the debt dated from `from` on.
    // Columns: personid, docno, docdate, taxno, description (of the settlement),
    // docno_ref, docdate_ref (of the debt), payment. Unordered. Either shape gives the same
    // rows: a union of the lines' joins and the lines naming no debt, or (Grouped) each
    // line read once through outer joins the engine hashes.
    static DebtQuery settlementLinesQuery(Side side, const QString& personFrom, const QString& personTo,
                                          const QDate& from, const QDate& to,
                                          SettledShape shape = SettledShape::PerDebt);

    // For a report read person by person: the common tables `person_debts`, every debt
    // of the person whatever its date (doctype, apprecord_ref, kind_ref, docno_ref,
    // taxno_ref, docdate_ref, description_ref, amount), and `person_lines`, each line of
    // the person's settlements read once (the settlement's docno, docdate, taxno and
    // description, the line's docno_ref and payment) with the debt of the person it
    // names as the rule above names it (debt_class, debt_docno, debt_date; NULL when it
    // names none; a line naming several debts by number once for each). The person's
    // code is the placeholder, bound twice. The indexes on the person serve both.
    static QString personLinesWith(Side side);
    // Over personLinesWith(): what asAtQuery() sums for the person as at the date, as
    // "SELECT amount, counted": its debts as at the date less what its lines under
    // settlements as at the date paid on them or on no debt, and how many debts and
    // lines that counts (0: asAtQuery() gives the person no row).
    static DebtQuery personBalanceAsAt(const Dialect& d, const QDate& asAt);
    // Over personLinesWith(): the rows settlementLinesQuery() gives for the person, with
    // the same columns but the person's code.
    static DebtQuery personSettlementLines(const QDate& from, const QDate& to);

    // The view of the side's debts.
    QString historyView() const { return historyView(m_side); }
    static QString historyView(Side side);

private:
    // byKeys: the where names debts by their keys (keyedTerms).
    QVector<OpenDebt> read(const QString& personid, const QString& where, const QVariantList& params, bool openOnly,
                           bool lineColumnsOnly = false, bool byKeys = false);
    QVector<OpenDebt> run(const QString& where, const QVariantList& params, const QString& order, bool openOnly,
                          bool lineColumnsOnly = false);

    Connection& m_conn;
    Side m_side;
};
