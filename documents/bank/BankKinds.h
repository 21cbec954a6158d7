#pragma once
// The bank documents that move money between the company's cash and its bank books, or
// between two bank books, outside the cheque registers: cash deposit and withdrawal,
// transfer between bank books, bank income and bank charge. One row per kind says what
// sets each apart: window, table and flag, series, rights, search, voucher pattern, the
// source kind of its postings and the fields it has. The twins (deposit and withdrawal,
// income and charge) differ only in their row.
#include "catalog/LookupCatalog.h"
#include "documents/KindHead.h"
#include "documents/LedgerEntry.h"
#include "schema/Series.h"

#include <QString>
#include <QStringList>
#include <QVector>

enum class BankKind { Deposit, Withdrawal, Transfer, Income, Charge };
inline constexpr int kBankKindCount = 5;

struct BankKindRow : KindHead {
    BankKind kind;
    QString flag;              // flagstatus of the kind's rows: "+" or "-"; empty: the table has none
    QString patternId;         // "$CQ01"
    QString postingKind;       // the kind of its postings under the module "CHQ" ("DP")
    bool twoBooks = false;     // a paying and a receiving book, two fees and a cheque number
    bool withholding = false;  // the tax withheld (amountpsd)
    QString withholdingCaption;
    QStringList columns;  // the table's columns the store reads and writes, in order

    bool hasFlag() const { return !flag.isEmpty(); }
    // A bank document may reverse an earlier one with a negative row on its side.
    LedgerEntryRules ledger{};
};

const BankKindRow& bankKind(BankKind kind);
const QVector<BankKind>& bankKinds();
