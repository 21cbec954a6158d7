#pragma once
// Kept monthly sums of the money movements, so that a brought-forward reads a book's or an
// account's earlier months instead of every earlier line:
// - tb_chq_bookmonth: per bank book and month the money in less the money out of its
//   statement lines (v_chq_bankstatement);
// - tb_gl_bookmonth: per account, journal book, posting state and month the debits and
//   credits of the journal lines (v_gl_listtrans); a voucher without a posting state is kept
//   under -1, which no posting filter asks for;
// - tb_gl_bookday: the posted lines (postgl 1) per account and day (dayno: year * 10000 +
//   month * 100 + day), so that the posted days of a part month are read a row a day.
// Undated lines are kept under month 0 and day 0. The database keeps them: triggers on every table the
// lines are read from add each change in the writing transaction, whoever writes. On
// PostgreSQL a statement's changes are set aside and added at commit, in key order, so that
// two workstations can never wait on each other's month rows. They are derived rows, outside
// the registry's tables: backup, restore, exports and transfers carry the movements only,
// and whatever loads the movements in bulk rebuilds them.
#include <QDate>
#include <QStringList>

#include <functional>

class Connection;
class Dialect;

namespace schema {

inline const QString kBookMonthTable = QStringLiteral("tb_chq_bookmonth");
inline const QString kLedgerMonthTable = QStringLiteral("tb_gl_bookmonth");
inline const QString kLedgerDayTable = QStringLiteral("tb_gl_bookday");

// A day as kept: year * 10000 + month * 100 + day; 0 for no date.
int bookDayOf(const QDate& day);

// A day's month as kept: year * 100 + month; 0 for no date.
int bookMonthOf(const QDate& day);

// The kept tables and their triggers, made again where they are unless `fresh` (a new
// company's schema); no rows.
QStringList bookMonthStatements(const Dialect& d, bool fresh = false);

// The statements that mark the triggers just made by bookMonthStatements as this release's
// (none on SQLite, which keeps their text).
QStringList bookMonthMark(const Dialect& d);

// Whether the database holds every kept table and every trigger of this release.
bool bookMonthsCurrent(Connection& conn);

// Makes the tables and triggers where they are missing or stale (a current database's schema
// is left as it is) and rebuilds the rows from the lines, inside the caller's transaction:
// every row there stays (a month the lines no longer hold at zero), only its amounts change
// where the lines differ.
void installBookMonths(Connection& conn);

// Runs `write`, a bulk change of the vouchers whose keys (bookid, docno) the select `keys`
// gives and of their lines, which leaves those keys as they are (a posting or its
// cancellation, new copies of the same vouchers), inside the caller's transaction. The
// journal's kept months' and days' triggers are held back meanwhile (for this transaction only) and the
// vouchers' lines are taken out of the months before and put back after, in two grouped
// statements instead of the triggers' work; on PostgreSQL those two are summed aside and
// added to the months at commit, in key order, with the rest of the transaction's change.
void writeJournalInBulk(Connection& conn, const QString& keys, const QVariantList& values,
                        const std::function<void()>& write);

// The same where the vouchers that go and those that come are known apart: while it lives,
// the journal months' triggers are held back for this transaction (where they can be: inside
// a transaction that set no row aside yet) and the writer tells it, as it writes, the vouchers
// (bookid, docno: the select `keys`) whose lines leave the months now (`leaving`, before they
// are removed or changed) and those whose lines come (`arriving`, once written). Only rows
// no other transaction changes meanwhile may be told so (the writer holds them, or made
// them). done() lets the triggers go again; a hold never let go goes with the transaction.
class JournalBulkWrite {
public:
    explicit JournalBulkWrite(Connection& conn);
    JournalBulkWrite(const JournalBulkWrite&) = delete;
    JournalBulkWrite& operator=(const JournalBulkWrite&) = delete;
    void leaving(const QString& keys, const QVariantList& values = {});
    // The same of vouchers every one of which the writer holds unposted (a post's): the kept
    // tables of the posted lines alone (the days) hold none of their lines, and are not read for
    // them.
    void leavingUnposted(const QString& keys, const QVariantList& values = {});
    void arriving(const QString& keys, const QVariantList& values = {});
    void done();
    // Whether the triggers are held back (else the calls do nothing, the triggers keep the months).
    bool held() const { return !m_held.isEmpty(); }

private:
    friend void writeJournalInBulk(Connection&, const QString&, const QVariantList&, const std::function<void()>&);
    // The lines of the vouchers of the keys taken out of their months (`undo`) or put in.
    void move(const QString& keys, const QVariantList& values, bool undo, bool unposted = false);

    Connection& m_conn;
    QStringList m_held;  // the kept tables held back
};

// Every kept row of every kept table present again from the lines, inside the caller's
// transaction.
void rebuildBookMonths(Connection& conn);

}  // namespace schema
