#pragma once
// What the period balances do differently per engine: one part per engine
// (BalancesSqlite.cpp, BalancesPg.cpp), handed out for the connection's dialect. The
// accumulation itself (PeriodBalances.cpp) asks the part and never the engine.
#include <QDate>
#include <QString>
#include <QVariantList>

class Connection;
class Dialect;
class LedgerRun;

// The temporary tables the accumulation works in.
inline const QString kBalanceVouchers = QStringLiteral("tmp_gl_accum_vouchers");
inline const QString kBalanceWork = QStringLiteral("tmp_gl_accum_run");
inline const QString kBalanceSums = QStringLiteral("tmp_gl_accum_sums");
inline const QString kBalanceChanged = QStringLiteral("tmp_gl_accum_changed");
inline const QString kBalanceRolled = QStringLiteral("tmp_gl_accum_rolled");

// The posted vouchers of periods from..to: `period` gives a voucher's period from its date
// (NULL outside them all), bound by `dates`; first..last spans every period.
struct PostedPeriods {
    int from = 0;
    int to = 0;
    QString period;
    QVariantList dates;
    QDate first;
    QDate last;
    QString net;  // the exact net of a line's debit and credit
};

class BalancesDialect {
public:
    virtual ~BalancesDialect() = default;
    // A code column compared by the codes as written, and a text compared again as a code.
    virtual QString codeKey(const QString& column) const = 0;
    virtual QString asCode(const QString& column) const = 0;
    // "accno <this>": the column is one of the codes the select gives.
    virtual QString oneOf(const QString& select) const = 0;
    // Whether a sum (an expression) is at least `bound` in size, roughly as a double would have
    // it, cheaply: a sum no double holds exactly is then read again exactly.
    virtual QString atLeastInSize(const QString& sum, const QString& bound) const = 0;
    // The column that names a balance row in its table while the run writes it (its place),
    // and the type a working table keeps it in.
    virtual QString placeColumn() const = 0;
    virtual QString placeType() const = 0;
    // The posted lines of the periods summed exactly per account, department and project,
    // the periods side by side (p<n>), a line without department or project counting as "-";
    // returns the temporary table holding the sums.
    virtual QString sumPostedLines(LedgerRun& run, const PostedPeriods& posted) const = 0;
    // The balance rows of periods from..to written from the sums where their values change,
    // the sums of the chart's accounts that met no row added as rows; the sums are dropped.
    virtual void writeBalanceRows(Connection& conn, int from, int to, const QString& sums) const = 0;
};

// The part of the dialect's engine.
const BalancesDialect& balancesDialect(const Dialect& dialect);

// Writes the balance rows from their sums: one pass meets each balance row with its sums and
// notes the rows whose values change, a row without sums getting nothing, by their place in
// the table, which then writes them. Each engine's part fills in how the rows are met and
// how the sums that met no row are found.
class BalanceRowWriter {
public:
    BalanceRowWriter(Connection& conn, const BalancesDialect& part, int from, int to, const QString& sums);
    virtual ~BalanceRowWriter() = default;

    // Notes, writes and adds the rows, then drops the working tables.
    void run();

protected:
    virtual void createChangedTable() = 0;
    virtual void write() = 0;

    QString key(const QString& column) const { return m_part.codeKey(column); }
    QString code(const QString& column) const { return m_part.asCode(column); }
    QString changedColumns() const;
    // The row insert of the sums of the chart's accounts, from `source` and `filter`, but
    // those left to the roll-up; `chartCode` spells a row without department and project.
    QString newRowsSql(const QString& chartCode, const QString& source, const QString& filter) const;
    // The noted rows written in place.
    void updateNoted();

    Connection& m_conn;
    const BalancesDialect& m_part;
    const int m_from;
    const int m_to;
    QString m_sums;
    const QString m_place;
    QString m_sameRow;
    QString m_rolledUp;
    QString m_changedRow;
    QString m_newValues;
};
