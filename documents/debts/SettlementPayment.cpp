/*
 * Answers the transfer and cheque pages from a settlement obtained anew through m_document on each
 * call, so no amount is cached here.
 */
#include "documents/debts/SettlementPayment.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/PaymentLines.h"
#include "rules/DocumentRules.h"

using J = PaymentLines;

postings::ChequeDirection SettlementPayment::direction() const { return settlementKind(m_side).cheques; }

// unpaid() has already counted the transfer, so it is added back: 1000 due with 300 cash and 200
// transferred leaves 500, and the answer is 700.
Decimal SettlementPayment::transferRemainder() const {
    const Settlement s = m_document();
    return s.unpaid() + s.payTransfer;
}

// The cheque box is added back and the other rows taken off: with 200 unpaid, a box of 500 and
// rows of 200 and 300, the first row may take 400.
Decimal SettlementPayment::chequeRemainder(const DocumentLines& cheques, int row) const {
    Settlement s = m_document();
    s.cheques = cheques;
    const int paid = s.receives() ? int(J::ciPaid) : int(J::coPaid);
    const Decimal others = s.chequeTotal() - cheques.value(row).amount(paid);
    return s.unpaid() + s.payCheque - others;
}

OwnChequeRows SettlementPayment::ownRows() const {
    const Settlement s = m_document();
    const SettlementKind& k = s.kind();
    return {k.cheques, k.module, k.postingKind, rules::ownNumber(m_storedNumber().trimmed())};
}

ChequeSearch SettlementPayment::earlierChequeSearch() const {
    // The :: reaches the free function, which the member of the same name hides.
    return ::earlierChequeSearch(ownRows(), QStringLiteral("UPPER(personid) = UPPER(?)"), personid());
}

EarlierCheques SettlementPayment::earlierCheques(const QString& chqno) const {
    const Settlement doc = m_document();
    return ::earlierCheques(m_conn, ownRows(), Settlement::chequeDescriptor(doc.side), doc.personid, chqno);
}
