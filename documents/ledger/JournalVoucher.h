#pragma once
// A journal voucher not yet posted, as a value: its header (tb_gl_trans), its ledger
// lines (tb_gl_transsub) and the lists kept through the posting writers under the
// voucher's source (module GL, kind JV, its number): transfers paid and received,
// cheques issued and received, purchase and sales tax rows. Its rules, its store and the
// postings derived from it need no widget.
#include "documents/DeclaredPostings.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "documents/PaymentLines.h"
#include "documents/PostedState.h"
#include "numbering/DocumentNumbering.h"
#include "postings/ChequeWriter.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <array>
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>

class Connection;
class QSqlQuery;

struct JournalVoucher {
    // The line lists, in the order the voucher shows and stores them.
    enum List { Ledger, TransfersOut, TransfersIn, ChequesOut, ChequesIn, TaxPurchase, TaxSales };
    static constexpr int kListCount = 7;
    static constexpr int kLedgerRows = 50;
    static constexpr int kTabRows = PaymentLines::kRows;
    static constexpr int kTaxRows = 50;

    // The payment lists' columns, as every money document's payment pages have them.
    using enum PaymentLines::TransferColumn;
    using enum PaymentLines::ChequeInColumn;
    using enum PaymentLines::ChequeOutColumn;
    enum TaxColumn { txNo, txDate, txEffect, txPerson, txPersonName, txDescription, txBase, txRate, txVat };

    // The module of vouchers entered in the ledger; another one belongs to that module's document.
    static const QString kLedgerSource;
    // The source of a journal voucher's postings and rows (GL, the voucher kind, number, book).
    static postings::PostingSource sourceFor(const QString& book, const QString& docno);

    QString book;
    QString docno;
    QDate docdate;
    QString docnoRef;
    QDate docdateRef;  // null: none
    QString description;
    QString pattern;
    QString source = kLedgerSource;  // apprecord
    QString emprec;                  // who saves it
    std::optional<qint64> version;   // the header's version as read; a save finding another is refused
    std::array<DocumentLines, kListCount> lists;
    bool payFeeOut = false;                        // the supplier pays the fee of the transfers paid
    bool payFeeIn = false;                         // the fee of the transfers received is charged
    QString chequeStateOut = QStringLiteral("W");  // "W" in hand, "P" cleared, "R" returned
    QString chequeStateIn = QStringLiteral("W");

    DocumentLines& lines(List l) { return lists[l]; }
    const DocumentLines& lines(List l) const { return lists[l]; }
    QVariantList key() const { return {book, docno}; }
    bool enteredInLedger() const { return source == kLedgerSource; }
    // The sum of the debits (stored as the voucher's total).
    Decimal total() const;

    // The descriptor of each list's lines.
    static LineDescriptor descriptor(List list);
    // The page of the document that shows the list.
    static DocumentPage page(List list);
    // Where its numbers come from: the book's counter.
    NumberSource numberSource() const;
    // The header that freezes the voucher once posted.
    static FrozenHeader frozenHeader();
    // The postings of the tabs, derived from the value.
    DeclaredPostings postings() const;
};

// The effect of a tax row as stored: "-" (tax decrease) for "-" or "_", "+" for anything else.
QString taxEffect(const QString& typed);

// The rules a voucher breaks, first one first, as the save asks them before it writes:
// the period and its lock, the book, the detail accounts of the lines, the balance, and
// the cheques and tax invoices the registers already hold for another document. The
// number's own rules belong to the numbering. `storedNumber`: the number stored before
// (empty for a new voucher).
// `registers` false: the cheques a later document holds and the cheques and tax invoices held
// elsewhere are left to the save, which checks them, its stored cheques with them, under its
// claims.
std::optional<DocumentFault> checkJournalVoucher(Connection& conn, const JournalVoucher& v, const QString& storedNumber,
                                                 bool registers = true);
// What a save of the voucher claims before the checks read: the cheques and sales tax
// invoices of its tabs (rules::chequeClaim, taxInvoiceClaims).
QStringList journalClaims(const JournalVoucher& v);

// The phrase telling that a later document holds one of the voucher's cheques (deposited,
// cleared or returned), ending in what is refused ("แก้ไข", "ลบ"); empty when none is held.
QString journalChequesHeld(Connection& conn, const JournalVoucher& v, const QString& deleteOrEdit);

// What refuses a delete of the voucher, asked in one read: its date in a locked period, and
// (askCheques) the phrase journalChequesHeld gives for a delete ("ลบ"), empty when none is held.
struct JournalDeleteHold {
    bool locked = false;
    QString cheques;
};
JournalDeleteHold journalDeleteHold(Connection& conn, const JournalVoucher& v, bool askCheques);

// A journal pattern's book, description and lines. A percentage pattern spreads the
// amount `spread()` gives (asked only for such a pattern) over its lines, rounded to the
// satang, each side's last line taking what the rounding left. None when no pattern has the id.
struct JournalPatternFill {
    QString book;
    QString description;
    DocumentLines lines;
};
std::optional<JournalPatternFill> fillFromJournalPattern(Connection& conn, const QString& patternId,
                                                         const std::function<Decimal()>& spread);

// A stored voucher's head from a row whose first eight columns are apprecord, bookid,
// docno, docdate, docno_ref, docdate_ref, patterngl and description.
void readVoucherHead(const QSqlQuery& row, JournalVoucher& v);

class JournalVoucherStore {
public:
    explicit JournalVoucherStore(Connection& conn) : m_conn(conn) {}

    // The stored voucher with the key (book, number), every list read, all at one moment;
    // none when gone. Throws SvError on failure.
    std::optional<JournalVoucher> load(const QVariantList& key);
    // The header alone, lists left empty; none when gone.
    std::optional<JournalVoucher> loadHeader(const QVariantList& key);
    // Reads one list of the voucher (and the tab's state: fee box, cheque state).
    void loadList(JournalVoucher& v, JournalVoucher::List list);
    // The same with the tabs' rows of another source (a module's voucher: the document it
    // was staged from); none: the tabs stay empty.
    void loadList(JournalVoucher& v, JournalVoucher::List list, const std::optional<postings::PostingSource>& rowsOf);
    // Every tab list (transfers paid and received, cheques issued and received, purchase and
    // sales tax): each pair's rows by one read, the names of all their codes by one more. A
    // pair whose rows cannot be read is left empty; what it failed with is answered under
    // both its lists, the other pairs being read.
    using TabFailures = std::array<std::exception_ptr, JournalVoucher::kListCount>;
    TabFailures loadTabs(JournalVoucher& v, const std::optional<postings::PostingSource>& rowsOf);
    // The same with the voucher's own tab rows.
    TabFailures loadTabs(JournalVoucher& v);

    // Inside the caller's transaction: refuses a voucher posted meanwhile (on its locked
    // header row, before anything is written: DocumentFault), takes its number
    // (NumberRefused), then writes the header, the lines and the postings of its tabs
    // (removing those stored under the old number). `storedKey` is empty for a new
    // voucher; `proposed` the number the book proposed to it. Answers the number taken.
    TakenNumber save(const JournalVoucher& v, const QVariantList& storedKey, const QString& proposed = QString());
    // Inside the caller's transaction: refuses a voucher gone or holding another version
    // than `shown` (the version the workstation showed), a posted voucher or one dated in a
    // locked period, on its locked row (DocumentFault), then
    // removes its lines, the postings of its tabs when it was entered in the ledger (those
    // of a module's voucher belong to the module's document) and its header.
    void remove(const QVariantList& key, std::optional<qint64> shown);
    // The same delete as one statement, its own transaction, where the engine allows it
    // (PostgreSQL, no transaction open): true when the voucher is deleted; DocumentFault
    // when it is posted, found on its locked row. False, nothing changed: delete it by
    // remove inside a transaction (another engine, a module's voucher, one dated in a locked
    // period, a voucher gone, of another version than `shown` or changed by another
    // workstation meanwhile). Throws SvError on failure, nothing changed.
    // `along`, a read sent with the delete, is answered when it is deleted.
    bool removeAtOnce(const QVariantList& key, std::optional<qint64> shown, postings::ReadAlong* along = nullptr);

private:
    class Saving;
    void loadLists(JournalVoucher& v, std::initializer_list<JournalVoucher::List> lists,
                   const std::optional<postings::PostingSource>& rowsOf);

    Connection& m_conn;
};
