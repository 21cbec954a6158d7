#pragma once
// Whether each debt is still open, kept on the debt's own row (isopen: 1 while what is open of
// it by the one open-debt rule is not zero, else 0), so that a person's open debts are read
// through the person's index and the flag: what is open, not every debt the person ever had.
// The writers keep it inside their transaction, after their rows are written: a settlement's
// save and delete over the debts its lines named before and name now, on the debts' rows it
// locked first; a debt's save with its own row (flagOf); the upgrade, a restore of an earlier
// structure and the company transfer over every debt. A row written without it is taken as open (the
// column's default), which the rule then reads. A cheque the bank returned keeps no flag (its
// person is its register's) and is always read.
#include "core/Side.h"
#include "opendebts/OpenDebts.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <utility>

class Connection;
class Dialect;

class KeptOpenDebts {
public:
    KeptOpenDebts(Connection& conn, Side side) : m_conn(conn), m_side(side) {}

    // The debts of these identities, as their persons' lines stand now: one statement for each
    // class, module and kind among them.
    void keep(const QVector<DebtKey>& keys);
    // The debts of these identities set open or not as given, by a writer that read what is open
    // on each under its lock and knows what its lines pay: one statement for each class, module
    // and kind among them.
    void set(const QVector<std::pair<DebtKey, bool>>& flags);
    // The person's debts bearing these numbers, of any class: those that lines stored before
    // the identity was kept name by number and tax number.
    void keepNumbers(const QString& personid, const QStringList& numbers);
    // Every debt of the side.
    void keepAll();

    // Whether a debt written with these values is still open, for the statement that writes its
    // row: an expression whose marks are bound to `values` in their order, its amount less what
    // its person's lines naming it paid not zero.
    struct Flag {
        QString sql;
        QVariantList values;
    };
    static Flag flagOf(const Dialect& d, Side side, const DebtKey& key, const QString& taxno, const QString& personid,
                       const Decimal& amount);

private:
    Connection& m_conn;
    Side m_side;
};
