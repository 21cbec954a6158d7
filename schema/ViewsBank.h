#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace schema {

// The views of the bank-statement lines, one per kind of movement and direction, each
// over one table with its book and date index; v_chq_bankstatement is their union.
const QStringList& bankStatementLineViews();

// A value of a bank table's flagstatus and how its row moves the book: the one declaration
// the bank views build their CASE expressions from, so that a kind's flag the views do not
// declare cannot be summed as 0 unnoticed (the kind tables' test asks for every bank kind's).
struct BankFlag {
    QString flag;     // "+"
    bool in = true;   // money into the book; else out of it
    QString caption;  // the statement line's description ("ฝากเงินสด")
};
// The flags of tb_chq_depositdraw, tb_chq_incomeexpense and tb_Sys_TransferMoney, and the
// document types of tb_chq_chequeresult that move a book (the clearings); none for another
// table.
const QVector<BankFlag>& bankFlags(const QString& table);

}  // namespace schema
