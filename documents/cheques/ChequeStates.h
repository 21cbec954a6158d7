#pragma once
// The one place that moves a cheque along its path: its rows in tb_chq_chequetrans locked
// first, then its state ("W" in hand, "P" cleared, "R" returned) set on every row of its
// direction, or the deposit mark ("N", "Y") on every received row. A cheque is its bank
// and number in one direction; a received and an issued cheque of one pair stay apart.
// Everything runs inside the caller's transaction.
#include "postings/ChequeWriter.h"

#include <QString>
#include <QVector>

class Connection;

namespace cheques {

struct ChequeKey {
    QString chqno;
    QString bankid;
    postings::ChequeDirection direction = postings::ChequeDirection::Received;
};

// What the locked rows of a cheque say.
struct HeldCheque {
    int rows = 0;             // its rows, of every module
    bool introduced = false;  // a row with status "N" exists
    QString chqstatus;        // of its "N" row (else of any row)
    bool deposited = false;   // a received row carries "Y"
    bool settled = false;     // a clearing or return line names the pair
    QDate chqdate;            // of its "N" row
    Decimal amount;           // of its "N" row
    QString bankBranchid;     // of its "N" row
    QString bookId;           // acc_id of its "N" row: an issued cheque's own bank book
    QString personId;         // of its "N" row
};

QString inoutCode(postings::ChequeDirection direction);

class ChequeStates {
public:
    explicit ChequeStates(Connection& conn) : m_conn(conn) {}

    // Locks the cheque's rows until the commit (another transaction that locks them waits)
    // and reads them. Throws std::logic_error outside a transaction.
    HeldCheque lock(const ChequeKey& cheque);
    // Locks every cheque as lock() does, in one order for every workstation (by number, bank
    // and direction, each once), so that two saves of the same cheques wait on each other
    // and never in a ring; what each holds, in the order of `cheques`.
    QVector<HeldCheque> lockAll(const QVector<ChequeKey>& cheques);
    // The names lock() claims for the cheques, for a save to claim before its locks.
    static QStringList claimsOf(const QVector<ChequeKey>& cheques);
    // The state on every row of the cheque's direction; answers the rows changed.
    int setState(const ChequeKey& cheque, const QString& chqstatus);
    // The deposit mark on every received row of the pair; answers the rows changed.
    int setDeposited(const QString& chqno, const QString& bankid, bool deposited);

private:
    Connection& m_conn;
};

}  // namespace cheques
