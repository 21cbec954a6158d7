#pragma once
// The check of receipts and payments against the debts they settle, read only: the
// settlement lines whose debt document belongs to another person (a person missing on
// either side counts as a person of its own), and the lines whose number is no debt
// document of their side. Bound queries over the tables, no object created, so that
// workstations checking at once do not meet; a failed query throws (SvError).
#include "core/Side.h"

#include <QString>
#include <QVector>

class Connection;

struct SettlementLineFault {
    QString docno;        // the receipt or payment
    QString personid;     // its person
    QString docnoRef;     // the debt document it names
    QString personidRef;  // that document's person (mismatches only)
    friend bool operator==(const SettlementLineFault&, const SettlementLineFault&) = default;
};

class SettlementCheck {
public:
    SettlementCheck(Connection& conn, Side side) : m_conn(conn), m_side(side) {}

    // Lines settling a debt document of another person, once per line and document, by
    // number and debt number. A line names its debt by identity (class, module, kind,
    // number); one stored without that source, every debt of its number.
    QVector<SettlementLineFault> otherPersons();
    // Lines naming a number that is no debt document of the side; lines naming none are
    // left out.
    QVector<SettlementLineFault> unknownDebts();

private:
    QString debtsSql() const;
    Connection& m_conn;
    Side m_side;
};
