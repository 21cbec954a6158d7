#pragma once
// The store of the receipts and payments (Settlement.h).
//
// It works inside the caller's one transaction: it locks the stored row and refuses it
// when frozen (voucher posted, period locked, a cheque deposited, cleared or returned),
// removes its old lines, locks the settled debts in identity order and checks each payment
// again against what is open now, locks the bills it names, takes the number
// (DocumentNumbering), writes the header with totals from the lines, the lines, the bills'
// flags from their holder counts and the postings under its source (module "AR" or "AP",
// the kind's code, the number).
#include "documents/LedgerEntry.h"
#include "documents/debts/Settlement.h"
#include "numbering/DocumentNumbering.h"
#include "postings/StagedVoucherWriter.h"

#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <optional>

class Connection;
struct DeclaredPostings;

class SettlementStore {
public:
    SettlementStore(Connection& conn, Side side) : m_conn(conn), m_side(side) {}

    // The settlement with its lines, transfer and cheques, read at one moment; none when
    // there is none.
    std::optional<Settlement> load(const QString& docno);
    NumberSource numberSource() const;

    // Inside the caller's transaction. `storedNumber`: empty for a new settlement. The
    // voucher staged is the ledger entry when it was typed or is kept by hand, else the
    // pattern's proposal (settlementVoucher). Throws DocumentFault, NumberRefused,
    // PostingWriteError. Answers the number taken.
    TakenNumber save(const Settlement& s, const QString& storedNumber, const QString& proposed = QString());
    // Inside the caller's transaction: refuses a settlement gone, holding another version
    // than `shown` (the version the workstation showed) or frozen, removes its postings,
    // lines and header, and frees its bill when no other settlement holds it.
    void remove(const QString& docno, std::optional<qint64> shown);
    // Why the stored settlement may not be deleted (posted, period locked, a cheque
    // deposited, cleared or returned); none when it may. Asked before the delete's question;
    // remove() asks again under the lock.
    std::optional<DocumentFault> deleteRefusal(const QString& docno);

private:
    // The save's steps (DocumentSave).
    class Saving;

    // What freezes a stored settlement, read with its row.
    struct Frozen {
        bool posted = false;
        bool lockedPeriod = false;
    };
    // With `frozen`: the row as a save or delete needs it (locked inside a transaction), its
    // frozen state filled, its lines, transfer and cheques left unread.
    std::optional<Settlement> read(const QString& docno, Frozen* frozen);

    void refuseFrozen(const Settlement& stored, const Frozen& frozen, bool deleting);
    // The delete's removal step: the postings, the lines and the header, the bill flagged.
    void removeStored(const Settlement& stored);
    // The statements that lock the person's debts named, one for each run of one table and
    // code, in the one order every workstation locks them in; none where the transaction
    // holds every other writer off.
    struct DebtLock {
        QString locking;   // the rows named, locked, in number order
        QString unlocked;  // the same rows unlocked
        QVariantList params;
        QStringList listed;  // the numbers named
        bool few = false;    // kept prepared
    };
    QVector<DebtLock> debtLocks(const QString& personid, QVector<DebtKey> keys) const;
    // Locks the debts, the first run's rows given where another statement locked them
    // (`firstHeld`, the numbers it held); refuses a debt changed meanwhile as another
    // workstation's change.
    void lockDebts(const QVector<DebtLock>& locks, const std::optional<QSet<QString>>& firstHeld = std::nullopt);
    // The debts the stored settlement's lines name: by identity, and by number those stored
    // before the identity was kept.
    struct NamedDebts {
        QVector<DebtKey> keys;
        QStringList numbers;
    };
    NamedDebts namedBy(const QString& docno);
    // Once the lines are written or removed: whether each debt they pay (`settled`, with what it
    // has open after them, from what was open on it under its lock) and each other they named
    // before (`named`, under the person `before`) is still open, kept on the debt's row.
    void keepOpen(const QVector<std::pair<DebtKey, Decimal>>& settled, const QString& before, const NamedDebts& named);
    void flagBill(const QString& billno);
    DeclaredPostings postingsOf(const Settlement& s, const std::optional<postings::StagedVoucher>& voucher,
                                const VoucherCodesKnown& known = {});

    Connection& m_conn;
    Side m_side;
};
