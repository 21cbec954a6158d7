#pragma once
// The rules of the documents that read company tables, on values: the accounting
// periods and their locks, cheques and tax invoices the registers already hold for
// another document, cheques held by later documents. Every value is a bound parameter;
// codes compare as the database compares them (case-blind, trailing blanks not
// counting). A rule that cannot run throws (SvError), so that the save stops.
#include "catalog/LookupCatalog.h"
#include "db/DbValue.h"
#include "postings/ChequeWriter.h"
#include "postings/PostingSource.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <optional>
#include <utility>

class Connection;
class Dialect;

namespace rules {

// True when a code of the kind is on file, or the code is blank (nothing to look up).
bool codeOnFile(Connection& conn, CodeKind kind, const QString& code);
// The same for several codes in one look-up, answered in their order.
QVector<bool> codesOnFile(Connection& conn, const QVector<std::pair<CodeKind, QString>>& codes);

// True when the date lies outside the span from the first day of the first accounting
// period to the last day of the last one; also for a null date and while there are no
// periods.
bool outsideAccountingPeriods(Connection& conn, const QDate& date);
// True when the date lies in a locked period (both ends count).
bool inLockedPeriod(Connection& conn, const QDate& date);
// Both of the above, as a check that asks them one after the other reads them.
struct PeriodPlace {
    bool outside = true;
    bool locked = false;
};
// The refusal of a date outside the periods, "__/__/____" shown for an empty or invalid date;
// the shown text as it stands. The ledger's own voucher breaks the line with "\n" alone.
QString outsidePeriodsMessage(const QDate& date, QStringView lineBreak = u"\r\n");
QString outsidePeriodsMessage(const QString& shownDate, QStringView lineBreak = u"\r\n");
// The refusal of a document number its voucher's book already holds for another source.
QString voucherNumberUsedMessage(const QString& docno);

// A number a document holds (a cheque's or a tax invoice's) with its bank or person.
struct HeldNumber {
    QString number;
    QString other;
};
// The document whose own register rows do not count; empty docno: a new document.
struct OwnRows {
    QString docno;
    QString module;  // empty: every module's rows of the number
};

// The names a save claims (Connection::claim, declared in its claim step) before its checks
// find these free, so that two workstations saving the same one at once take turns and the
// later finds it held: sales tax invoices by number ("S"), a cheque (number, bank, "I"
// received or "O" issued), a voucher number (whatever its book: the book may be the
// pattern's, known only once the voucher is staged). What a table's key holds once needs
// none (the engine refuses the later row, DbDuplicateKey): a document's own number, a
// purchase tax invoice (number, supplier and side are the register's key).
QStringList taxInvoiceClaims(const QVector<HeldNumber>& invoices, const QString& statustax);
QString chequeClaim(const QString& chqno, const QString& bankid, const QString& inout);
QString voucherNumberClaim(const QString& number);
// The name of a stored document that stages a voucher (its module, kind and number), claimed
// by its change and by its delete or cancel before either locks a row of it, so that the two
// take turns there: the staged voucher a change replaces is new rows, which a claim of them by
// their rows begun before that change committed passes over and never holds.
QString storedDocumentClaim(const postings::PostingSource& source);
// The claims of the cheques the source stores, for a save or a delete that may drop them.
QStringList storedChequeClaims(Connection& conn, const postings::PostingSource& source);

// Why a text cannot be stored under `caption` (db/DbValue.h).
using ::unstorableCharacters;

// The refusal of a tax invoice number another document holds, the number shown as it is
// kept (trimmed), whatever blanks were typed around it.
QString taxInvoiceHeldMessage(const QString& taxno);

// The cheques the register already holds for the same bank and direction ("I" received,
// "O" issued), rows that refer to a cheque ("R") left out, each as "number/bank".
QStringList chequesHeld(Connection& conn, const QVector<HeldNumber>& cheques, const QString& inout, const OwnRows& own);
// The refusal of the new cheques of the direction that chequesHeld found, the list as it gave
// it after `lineBreak`.
QString chequesHeldMessage(const QString& inout, const QStringList& held,
                           const QString& lineBreak = QStringLiteral("\r\n"));
// The tax invoices the register already holds: a sales one ("S") by number, a purchase
// one by number and supplier; each as "number/person".
QStringList taxInvoicesHeld(Connection& conn, const QVector<HeldNumber>& invoices, const QString& statustax,
                            const OwnRows& own);

// True when a later document holds the cheque: cleared or returned, or (received) deposited.
bool chequeAdjusted(Connection& conn, const QString& chqno, const QString& bankid);
bool chequeDeposited(Connection& conn, const QString& chqno, const QString& bankid);

// True when a line of any of the tables (notes and receipts or payments that settle
// documents) names the number in its `docno_ref`; false for a blank number.
bool listedByNumber(Connection& conn, const QString& docno, const QStringList& lineTables);

// The cheques' rows locked at once, as chequeDeposited and chequeAdjusted do for one: the
// cheques (as chequeText names them) of which a received row is deposited, and those that
// a clearance or return names or whose rows say cleared ("P") or returned ("R"); named
// holds only those a clearance or return names, as chequeAdjusted tells.
// A valid lockedOn is asked in the same read: locked tells whether it lies in a locked
// period, as inLockedPeriod does.
struct LaterCheques {
    QSet<QString> deposited;
    QSet<QString> adjusted;
    QSet<QString> named;
    bool locked = false;
};
// "NUMBER/BANK": trailing blanks dropped, without case.
QString chequeText(const QString& chqno, const QString& bankid);
// With a direction, only the cheques of that direction count (a cheque is its bank, number
// and direction).
LaterCheques laterCheques(Connection& conn, const QVector<std::pair<QString, QString>>& cheques,
                          const QDate& lockedOn = QDate(),
                          std::optional<postings::ChequeDirection> direction = std::nullopt);
// The same for the cheques of the direction a query names (`own`: their chqno and bankid,
// as ChequeWriter::numbersPart gives them), read with them in one statement.
LaterCheques laterChequesOf(Connection& conn, const postings::SqlPart& own, postings::ChequeDirection direction);

// Several look-ups of one check asked in one statement (one round trip): each part is a
// scalar subquery of its own parameters, read back by the number add() gave it. A part may
// read rows a WITH query locks first (the locks are taken as the statement runs).
class LookUps {
public:
    struct Part {
        Part() = default;
        Part(QString sql, QVariantList params) : sql(std::move(sql)), params(std::move(params)) {}
        QString sql;  // "(SELECT ...)", one value
        QVariantList params;
    };
    int add(const Part& part);
    // A WITH query ("name AS (SELECT ...)") the parts may read.
    void with(const QString& query, const QVariantList& params);
    // Runs the statement; throws SvError when it cannot.
    void run(Connection& conn);
    bool asked(int part) const { return part >= 0 && part < m_values.size(); }
    qint64 count(int part) const;
    QString text(int part) const;
    // Rows read in the same statement beside the parts: `query` selects them, `order` names
    // one of its columns that is never NULL. Read back after the parts' values, one row each.
    void rows(const QString& query, const QVariantList& params, const QString& order);
    const QVector<QVector<QVariant>>& rowValues() const { return m_rows; }
    bool asksRows() const { return !m_rowQuery.isEmpty(); }

private:
    QStringList m_with;
    QVariantList m_withParams;
    QStringList m_parts;
    QVariantList m_params;
    QVector<QVariant> m_values;
    QString m_rowQuery;
    QString m_rowOrder;
    QVariantList m_rowParams;
    QVector<QVector<QVariant>> m_rows;
};

// Codes of several kinds asked in one look-up beside the other parts of a check: the
// distinct codes of each kind go as one list parameter, whatever their number, and the
// look-up's rows are those of them that are not on file, each judged by its table's key
// as the database compares it (case-blind), so that a document whose codes are all on file
// reads back no rows. The check takes the look-up's rows: a caller asks no rows of its own.
class CodeChecks {
public:
    // A code the check will ask; a blank one is on file without asking.
    void need(CodeKind kind, const QString& code);
    // Before the look-up runs (on a connection of the dialect); after it, readFrom() takes
    // the answer.
    void addTo(LookUps& ask, const Dialect& dialect);
    void readFrom(const LookUps& ask);
    // As codeOnFile() answers; throws std::logic_error for a code not needed before addTo().
    bool onFile(CodeKind kind, const QString& code) const;

private:
    struct Kind {
        CodeKind kind;
        QStringList codes;            // trimmed, each once as typed, in the order needed
        QHash<QString, bool> onFile;  // the same codes: whether on file, once read
    };
    Kind& kindOf(CodeKind kind);
    QVector<Kind> m_kinds;  // in the order first needed
    bool m_added = false;   // every code needed is in the look-up
    bool m_read = false;
};

// The parts of the rules above, for LookUps. Each answers a count; the caller leaves out
// what the rule above leaves out (a blank code, a null date, a blank number).
// Days of the accounting periods' span holding the date (0: outside).
LookUps::Part periodSpanPart(const QDate& date);
// Locked periods holding the date.
LookUps::Part lockedPeriodPart(const QDate& date);
// Codes of the kind on file equal to the code.
LookUps::Part codeOnFilePart(CodeKind kind, const QString& code);
// Tax invoices held as taxInvoicesHeld() finds them (the number not blank).
LookUps::Part taxInvoicesHeldPart(const HeldNumber& invoice, const QString& statustax, const OwnRows& own);
// 1 when a bill or settlement line of the tables ("..._sub", their header the name without
// "_sub") names the debt of the identity (class code, module, kind, number) of the person,
// else 0. A line stored before identities were kept names the number alone; a line whose
// header is gone counts for every person.
LookUps::Part listedDebtPart(const QString& classCode, const QString& module, const QString& kind, const QString& docno,
                             const QString& personid, const QStringList& lineTables);
// Locked periods holding the date an SQL expression gives (a column of the row read).
QString lockedPeriodCount(const QString& dateExpression);
// 1 when the series (its id) numbers automatically.
LookUps::Part seriesAutomaticPart(const QString& seriesId);
// Staged vouchers of other sources using the number in the book: the source's own (under
// the number or the stored one) do not count.
LookUps::Part voucherNumberUsedPart(const QString& book, const QString& number, const postings::PostingSource& own,
                                    const QString& storedNumber);
// The ledger account of a bank book and its name (texts), as postings::bankBookAccount().
LookUps::Part bankBookAccountPart(const QString& bookCode);
LookUps::Part bankBookAccountNamePart(const QString& bookCode);
// 1 when a row of the tax register or a staged voucher is stored under the source (any
// book; a voucher's lines are written and removed with their header), else 0.
LookUps::Part taxOrVoucherRowsPart(const postings::PostingSource& source);
// voucherNumberUsedPart() asked alone.
qint64 voucherNumberUses(Connection& conn, const QString& book, const QString& number,
                         const postings::PostingSource& own, const QString& storedNumber);
// A document's own number as it is bound to leave its own rows out (`NOT (... docno IN (?, ?))`):
// a new document's missing number binds as '' so the comparison is false, never NULL (a NULL
// would leave out every row of the kind).
QString ownNumber(const QString& docno);
// SQL condition: a clearing or return line of the direction holds the cheque whose number and
// bank the two SQL expressions give (a cheque is its bank, number and direction).
QString chequeSettledSql(const QString& chqno, const QString& bankid, postings::ChequeDirection direction);
// The clearing or return document holding the cheque, or an empty text: such a cheque is
// frozen for every later document.
QString chequeSettledBy(Connection& conn, const QString& chqno, const QString& bankid,
                        postings::ChequeDirection direction);
// "เช็คเลขที่ ... ผ่านหรือคืนแล้ว ..." for a cheque chequeSettledBy() finds.
QString chequeSettledMessage(const QString& chqno, const QString& holder);

// "เดือนภาษี [13] ไม่ถูกต้อง ..." for a filing month outside 1 to 12.
QString taxMonthMessage(int month);

}  // namespace rules
