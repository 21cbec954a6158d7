#pragma once
// A deposit of received cheques into a bank book as a value: the header and one line per
// cheque (its bank and number, the register's date and amount, the fee). It stages no
// voucher and leaves the cheques' state alone; it marks them deposited.
//
// The store saves and deletes in the caller's one transaction: the stored header locked
// first, the number taken by compare-and-set, every line's cheque locked and found a
// received cheque in hand on no other deposit, the old lines released, then the header,
// the lines and the marks written. A deposit holding a cleared or returned cheque is
// frozen: neither changed nor deleted.
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "documents/cheques/ChequeLines.h"
#include "numbering/DocumentNumbering.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class Connection;

struct ChequeDepositLine {
    QString chqno;
    QString bankid;
    QString branchName;  // shown only
    QDate chqdate;       // null: none
    Decimal amount;
    Decimal fee;
    Decimal net() const { return amount - fee; }
    friend bool operator==(const ChequeDepositLine&, const ChequeDepositLine&) = default;
};

struct ChequeDeposit {
    QString docno;
    QDate docdate;   // null: none (refused)
    QString bookId;  // acc_id
    QString description;
    QVector<ChequeDepositLine> lines;  // lines without a cheque number are left out
    QString emprec;
    // The header's version as read; a save finding another is refused. None on a value
    // never read.
    std::optional<qint64> version;

    Decimal amount() const;  // the lines' cheque amounts
    Decimal fee() const;
    Decimal net() const { return amount() - fee(); }
};

extern const QString kDepositFrozen;

// The deposit's lines as a grid edits them: the cheque number typed, the rest from the
// register; the cheque amount, fee and net summed.
namespace depositline {
using enum chequelines::Column;
LineDescriptor descriptor();
DocumentLine of(const ChequeDepositLine& line);
// Row for row, so that a fault's line is the grid's row.
QVector<ChequeDepositLine> from(const DocumentLines& lines);
DocumentLines of(const QVector<ChequeDepositLine>& lines);
}  // namespace depositline

// The rules the header and lines break, first one first: the date (none, outside the
// accounting periods), the number (unless the series gives it), the bank book (blank,
// not on file), two lines of one cheque (row = the later line, from 1). A check that
// cannot run throws (SvError).
std::optional<DocumentFault> checkChequeDeposit(Connection& conn, const ChequeDeposit& doc,
                                                bool numberFromSeries = false);

class ChequeDepositStore {
public:
    explicit ChequeDepositStore(Connection& conn) : m_conn(conn) {}

    // The deposit with the number (any letter case) and its lines, read at one moment; none
    // when there is none.
    std::optional<ChequeDeposit> load(const QString& docno);
    // Every deposit's number, in order.
    QStringList numbers();
    NumberSource numberSource();

    // Inside the caller's transaction. `storedNumber` is empty for a new deposit. Throws
    // DocumentFault, NumberRefused.
    TakenNumber save(const ChequeDeposit& doc, const QString& storedNumber, const QString& proposed = QString());
    // Inside the caller's transaction: its cheques back in hand, its lines and header gone;
    // refused where it is gone or holds another version than `shown`, the version the
    // workstation showed.
    void remove(const QString& docno, std::optional<qint64> shown);

    // The received cheques in hand (introduced, not deposited), by cheque date and
    // number, all of them; fee 0.
    QVector<ChequeDepositLine> inHand(const InHandCriteria& criteria);
    // The cheques in hand with that number, one per bank (the user chooses among them).
    QVector<ChequeDepositLine> inHandByNumber(const QString& chqno);

private:
    std::optional<ChequeDeposit> read(const QString& docno, bool lock);
    QVector<ChequeDepositLine> readLines(const QString& docno);
    void refuseFrozen(const ChequeDeposit& stored);
    void release(const ChequeDeposit& stored);
    class Saving;

    Connection& m_conn;
};

// The deposits by number, with their bank book's name.
CodeSearch depositSearch();
// The received cheques in hand with their customers, giving back number and bank.
CodeSearch inHandSearch();
