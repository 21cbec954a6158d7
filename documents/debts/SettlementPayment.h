#pragma once
// The settlement behind the shared transfer and cheque pages: its direction (cheques
// received on a receipt, issued on a payment), its person, what the other payments leave
// open, and the person's earlier cheques with a remainder, the settlement's own rows left
// out by its source. A cheque of the number held by another person is refused.
#include "documents/PaymentLines.h"
#include "documents/debts/Settlement.h"

#include <functional>

class Connection;

class SettlementPayment : public PaymentSource {
public:
    // `storedNumber`: the number the settlement is stored under; empty for a new one.
    SettlementPayment(Connection& conn, Side side, std::function<Settlement()> document,
                      std::function<QString()> storedNumber)
        : m_conn(conn), m_side(side), m_document(std::move(document)), m_storedNumber(std::move(storedNumber)) {}

    postings::ChequeDirection direction() const override;
    QString personid() const override { return m_document().personid.trimmed(); }
    Decimal transferRemainder() const override;
    Decimal chequeRemainder(const DocumentLines& cheques, int row) const override;
    ChequeSearch earlierChequeSearch() const override;
    EarlierCheques earlierCheques(const QString& chqno) const override;

private:
    OwnChequeRows ownRows() const;

    Connection& m_conn;
    Side m_side;
    std::function<Settlement()> m_document;
    std::function<QString()> m_storedNumber;
};
