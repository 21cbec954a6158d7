#pragma once
// The queries of the ledger balance reports. Every balance report is one query from one
// account-balance function told its options: each side (opening balances, journal lines)
// is summed per account before it meets the chart, so that no join multiplies rows; the
// sums are the engine's exact ones and a NULL amount counts as 0.
#include "core/Side.h"
#include "reportengine/Criteria.h"

#include <QDate>
#include <QString>
#include <QVector>

class Connection;
class Dialect;

namespace reports {

// Which vouchers count: the journal choice "รายวันทั่วไป", "รายวันหลังผ่าน", "รายวันทั้งหมด".
enum class Posting { Unposted = 0, Posted = 1, All = 2 };

struct LedgerBalanceOptions {
    enum class Lines { Range, AsAt };
    enum class Accounts {
        Detail,         // the chart's detail accounts (of `types`, in the account range)
        Moved,          // the accounts that moved, whether in the chart or not
        MovedAndChart,  // those and every account of the chart
    };
    enum class Zero {
        Keep,
        Balance,   // left out when the debits equal the credits
        Movement,  // left out when no amount is other than 0
    };

    // Lines in the date range (either bound may be open) or up to the as-at date `to`
    // (undated lines too).
    Lines lines = Lines::Range;
    QDate from, to;
    // The opening balances count in the amount columns.
    bool opening = false;
    // amountbf_dr and amountbf_cr: the opening balances and the lines dated before `from`,
    // of the same posting state.
    bool broughtForward = false;
    Posting posting = Posting::All;
    QString accountFrom, accountTo;
    QString bookFrom, bookTo;  // journal lines only
    QVector<int> types;        // account types; empty: every type
    Accounts accounts = Accounts::Detail;
    Zero zero = Zero::Keep;
};

// One row per account in account order: accno, accname, accname_eng, typeid,
// amountbf_dr, amountbf_cr, amountdr, amountcr (0 where nothing counts).
rpt::ReportQuery ledgerBalances(const Dialect& d, const LedgerBalanceOptions& o);

// The general ledger: per detail account of the range, one row per journal line of the
// date range (posting state as chosen), ordered by department, project, date and number,
// with the account's brought-forward figures on every row (balancebf: the opening
// balances and the earlier lines of that posting state, debit less credit); an account
// without lines in the range gives one row with NULL line columns. Unless `everyAccount`,
// only accounts with lines in the range or a brought-forward amount are listed.
// Columns: accno, accname, accname_eng, balancebf, apprecord, depid, projectid, bookid,
// docno, docdate, description, amountdr, amountcr.
rpt::ReportQuery generalLedgerQuery(const Dialect& d, const LedgerBalanceOptions& o, bool everyAccount);

// The three-month trial balance of the open year from the period balances and the
// opening balances, each summed per account: per detail account of the range, the
// balance brought forward to period p − 2 (balancebf) and the movements of periods
// p − 2, p − 1 and p (month1..month3; 0 before period 1); accounts whose closing balance
// is 0 are left out.
rpt::ReportQuery trialThreeQuery(const Dialect& d, int period, const QString& accountFrom, const QString& accountTo);

// The twelve-month trial balance of a year, one row per detail account of the range:
// period1..period12 summed over its rows of the open year's period balances (openYear)
// or of that closed year's; rows whose year adds up to 0 are left out unless `keepZero`.
rpt::ReportQuery trialTwelveQuery(const Dialect& d, int year, bool openYear, const QString& accountFrom,
                                  const QString& accountTo, bool keepZero);

// The detailed journal listing's rows: one per voucher line of v_gl_rep_gltrans (a
// voucher without lines one row of NULL line columns), under the criteria, in the order.
rpt::ReportQuery journalLinesQuery(const rpt::Criteria& c, const QString& orderBy);

// The first day of a closed year as its balances record it; invalid when it has none.
QDate closedYearStart(Connection& conn, int year);

}  // namespace reports
