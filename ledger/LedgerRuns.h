#pragma once
// The ledger batch runs apart from their windows, a file each: the journal transfer from
// the staged vouchers of the modules, the verification lists, posting and its
// cancellation and the year-end close; the period balances are below the modules
// (balances/PeriodBalances.h). Each write runs inside a LedgerRun (one transaction under the
// run's lock); every statement works on the whole range at once, its range conditions
// bound through the settings' range builders, its dates computed here and bound.
#include "balances/PeriodBalances.h"
#include "core/Decimal.h"
#include "core/SqlCondition.h"
#include "ledger/AccountingYear.h"
#include "runs/LedgerRun.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

// The date, book and number ranges of the batch windows, as typed (a bound left empty,
// or a date that is no real date, leaves its side open).
struct VoucherRanges {
    QString dateFrom, dateTo;
    QString bookFrom, bookTo;
    QString docFrom, docTo;
};

// The ranges on the given columns appended to `start`: date, then book, then number.
SqlCondition voucherCondition(const VoucherRanges& r, const QString& dateColumn, const QString& bookColumn,
                              const QString& docColumn, const SqlCondition& start = {});
// " WHERE " and the condition, or nothing for an empty one.
QString whereOf(const SqlCondition& c);

// ---- journal transfer ---------------------------------------------------------------

// The modules of the transfer in list order: list key, module code, caption.
struct TransferModule {
    QString key;
    QString code;
    QString caption;
};
const QVector<TransferModule>& transferModules();

struct TransferOptions {
    QStringList modules;  // module codes, in list order
    QDate dateFrom, dateTo;
    QString docFrom, docTo;  // empty: open
    bool skipPosted = true;
    // Posted journal vouchers the user agreed to replace (skip-posted off); the run is
    // refused when it would replace more.
    int postedAgreed = 0;
    QString employee;  // stamped on the journal headers
};

// Staged vouchers that carry the book and number of a manual journal voucher: module,
// date, number, book; at most `limit` rows, in module, number, book order.
RunRows transferConflicts(Connection& conn, int limit, bool* more = nullptr);
// Posted journal vouchers of the ticked modules and ranges that the transfer would replace
// (always 0 with skip-posted on).
int postedToReplace(Connection& conn, const TransferOptions& o);
// What a transfer did, per module code: the journal headers it wrote or kept, and the staged
// vouchers it passed over because another workstation was saving them (left as they were, for
// the next transfer to take).
struct TransferCounts {
    QMap<QString, int> written;
    QMap<QString, int> passed;
    // The vouchers counted in `passed`, by their module, book and number.
    struct Passed {
        QString module, bookid, docno;
    };
    QVector<Passed> passedVouchers;
    int passedInAll() const;
};

// The transfer inside `run`: refused when a staged voucher clashes with a manual voucher
// (the list in *conflicts) or when it would replace more posted vouchers than agreed. It goes
// in pieces of the journal's keys noted at its start (LedgerRun::endPart), copying what each
// piece read; at the end of the run, or of a part where a writer waits for it between two
// pieces (on a server, or saves beside it), it claims the staged vouchers it copied by their
// rows and commits: on a server it
// passes over those being saved or written since they were read (left, with their journal
// vouchers as they were, to a later run: counted in `passed`), so a save of one of its
// vouchers waits at most for the claims and the commit; on SQLite every writer waits for the
// piece going, then the part ends and the writer goes first. A journal copy that already says
// what its staged voucher says is kept, unless it or its staged voucher changed or went since
// it was read (then passed over): as its claims end, each voucher it read is copied as it
// stands, gone, or counted in `passed`.
TransferCounts transferJournal(LedgerRun& run, const TransferOptions& o, RunRows* conflicts);
// What the transfer's window tells at the end of a transfer done: that it ended, and where it
// passed vouchers over, how many of each module, why, and that the next transfer takes them.
QString transferEndText(const TransferCounts& counts);

// ---- verification -------------------------------------------------------------------

// The opening balances' totals when they differ: one row "ยอดยกมาต้นปี ไม่สมดุลย์",
// debit, credit and the difference, formatted; none when they agree or there are none.
RunRows unbalancedOpening(Connection& conn);

struct VerifyResult {
    RunRows missingAccounts, unbalanced, opening, controlAccounts;
};
// The four checks in one snapshot.
VerifyResult verifyLedger(LedgerRun& run, const VoucherRanges& r);

// ---- posting ------------------------------------------------------------------------

struct PostResult {
    RunRows passed;    // the vouchers posted: date, number, book, description
    RunRows problems;  // with the checks on: the flagged vouchers
    int posted = 0;
};
// Posts the unposted vouchers of the ranges; with the checks on, a voucher with a line
// on an account the chart lacks or whose sides differ stays unposted. Refused, naming
// them, while a transferred voucher of the ranges has lost its staged source or no longer
// agrees with it (its document changed or went after the transfer).
PostResult postVouchers(LedgerRun& run, const VoucherRanges& r, bool verify);
// The refusal's text, before the vouchers it names.
QString staleTransferText();

// ---- cancellation of posting --------------------------------------------------------

// Unposts the posted vouchers of the ranges, keeping each in the cancel archive with the
// reason; refused when the ranges hold none. Returns the vouchers unposted.
// Refused, naming the period, when a voucher of the ranges lies in a locked period.
int cancelPosting(LedgerRun& run, const VoucherRanges& r, const QString& reason);
// How many posted vouchers the ranges hold, for the question before the run. Throws SvError.
qint64 postedVoucherCount(Connection& conn, const VoucherRanges& r);
QString noPostedVouchersText();
// Unposts one posted voucher by its key (book, number), keeping it in the cancel archive as
// stored, with the reason, today's date and the canceller: its header row locked first and
// refused unless still posted, refused within a closed year or a locked period; then its
// earlier archive copy is replaced, the header and every line copied, and the voucher
// unposted, all in the run's one transaction.
void cancelPostedVoucher(LedgerRun& run, const QString& book, const QString& docno, const QString& reason,
                         const QString& canceller);
// The refusals' texts.
QString lockedPeriodText(int period, const QDate& from, const QDate& to);
QString noLongerPostedText(const QString& book, const QString& docno);
// The question before a cancel: the voucher, the document it came from (its module and
// reference number) and that the voucher goes back among the unposted ones while the
// document stands.
QString cancelPostedQuestion(const QString& book, const QString& docno, const QString& module,
                             const QString& sourceDocno);

// ---- year-end close -----------------------------------------------------------------

struct CloseYearOptions {
    int year = 0;             // Christian era
    QString retainedAccount;  // retained earnings, a detail account
    bool movePeriods = true;  // the periods move one year ahead, unlocked
    QString backupPath;       // the company's backup written before anything changes
};
// Unposted vouchers dated within the year (the year of periods 1 to 12).
int unpostedInYear(Connection& conn);
// The refusal of a close while the year holds that many unposted vouchers.
QString unpostedInYearText(int count);
// The close inside `run`, which must hold the journal lock alone. Refused, before anything
// is written, when the year is not the open one, is closed already or does not begin
// after the last closed year, when a period has no dates or does not begin the day after
// the one before, when the account is no detail account of the chart, or while a voucher
// of the year is unposted; refused after its work, with nothing kept, when the new
// opening balances would not balance (the message names the difference). Writes the
// backup, then accumulates the year's twelve periods itself, so that every posted voucher
// it deletes is carried into the new opening balances; the year's balance rows record
// that it is closed, with its first and last day.
void closeYear(LedgerRun& run, const CloseYearOptions& o);
