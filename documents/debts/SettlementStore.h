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
#include "documents/debts/Settlement.h"
#include "numbering/DocumentNumbering.h"
#include "postings/StagedVoucherWriter.h"

#include <QString>

#include <optional>

class Connection;
struct DeclaredPostings;

class SettlementStore {
public:
    SettlementStore(Connection& conn, Side side) : m_conn(conn), m_side(side) {}

    std::optional<Settlement> load(const QString& docno);
    NumberSource numberSource() const;

    // Inside the caller's transaction. `storedNumber`: empty for a new settlement. The
    // voucher staged is the ledger entry when it was typed or is kept by hand, else the
    // pattern's proposal (settlementVoucher). Throws DocumentFault, NumberRefused,
    // PostingWriteError. Answers the number taken.
    TakenNumber save(const Settlement& s, const QString& storedNumber, const QString& proposed = QString());
    // Inside the caller's transaction: refuses a frozen settlement, removes its postings,
    // lines and header, and frees its bill when no other settlement holds it.
    void remove(const QString& docno);
    // Why the stored settlement may not be deleted (posted, period locked, a cheque
    // deposited, cleared or returned); none when it may. Asked before the delete's question;
    // remove() asks again under the lock.
    std::optional<DocumentFault> deleteRefusal(const QString& docno);

private:
    // What a save carries from one of its steps to the next.
    struct Saving;

    // What freezes a stored settlement, read with its row.
    struct Frozen {
        bool posted = false;
        bool lockedPeriod = false;
    };
    // With `frozen`: the row as a save or delete needs it (locked inside a transaction), its
    // frozen state filled, its lines, transfer and cheques left unread.
    std::optional<Settlement> read(const QString& docno, Frozen* frozen);

    // The steps of save(), in their order.
    // The stored row read and locked, refused when another workstation saved it since it
    // was shown or when it is frozen.
    void lockStored(Saving& w);
    // The rules, whether the number typed is held and whether a new settlement's source
    // holds rows already, in one look-up.
    void check(Saving& w);
    // The bill named: the person's own, locked, so that its bill's save waits for this one.
    void lockBill(Saving& w);
    // The lines as what is open now, without this settlement's old lines, under the debts'
    // locks; a line paying more than is open, or against its sign, refused.
    void settleLines(Saving& w);
    // The voucher to stage, from the settlement as settled: the entry as typed, else the
    // pattern's proposal.
    void stageVoucher(Saving& w);
    // The number taken, the tax number following it; a supplier's tax invoice recorded once.
    void takeNumber(Saving& w);
    // The header, its row version moved on.
    void writeHeader(Saving& w);
    // The lines, and the flags of the bills held before and now.
    void writeLines(Saving& w);
    // No cheque used beyond its face nor taken from another person, every use counted.
    void checkCheques(Saving& w);
    // The transfer, cheques, tax row and staged voucher under the settlement's source.
    void writePostings(Saving& w);
    void refuseFrozen(const Settlement& stored, const Frozen& frozen, bool deleting);
    void lockDebts(const QString& personid, QVector<DebtKey> keys);
    void flagBill(const QString& billno);
    DeclaredPostings postingsOf(const Settlement& s, const std::optional<postings::StagedVoucher>& voucher);

    Connection& m_conn;
    Side m_side;
};
