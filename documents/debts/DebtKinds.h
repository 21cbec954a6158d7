#pragma once
// The receivable and payable documents that set up, raise or lower a debt outside the
// trading documents, and what sets each apart: its side and table, its module and kind
// code (the source of its postings), its series, window and rights, its fixed sign, the
// voucher patterns it offers, its find list, its print form and the settlement lines
// that name it. One row per kind; code that differs by kind reads the row.
#include "catalog/LookupCatalog.h"
#include "core/Side.h"
#include "documents/KindHead.h"
#include "documents/LedgerEntry.h"
#include "postings/DebtRowWriter.h"
#include "schema/Series.h"

#include <QString>
#include <QStringList>
#include <QVector>

enum class DebtKind {
    ReceivableCreation,
    PayableCreation,
    ReceivableIncrease,
    ReceivableDecrease,
    PayableIncrease,
    PayableDecrease,
};
inline constexpr int kDebtKindCount = 6;

struct DebtKindRow : KindHead {
    DebtKind kind = DebtKind::ReceivableCreation;
    Side side = Side::Sales;
    postings::DebtRecord record = postings::DebtRecord::Creation;
    QString module;         // apprecord of the kind's own rows: "AR" or "AP"
    QString kindCode;       // doctype of its postings (and of its adjustment rows)
    QString foreignModule;  // the trading module whose rows the table also holds: "SAL" or "PUR"
    QString sign;           // doc_effact: "+" raises the debt, "-" lowers it
    QString firstPattern;   // the system voucher patterns offered, "$AR01" to "$AR02"
    QString lastPattern;
    CodeKind person = CodeKind::Customer;
    QString personCaption;  // "รหัสลูกหนี้"
    QString personNameCaption;
    std::optional<CodeKind> reference;  // an adjustment's reference to a creation document
    int printKind = 0;
    QStringList settlementTables;  // the bill and settlement lines naming a debt by number

    bool isCreation() const { return record == postings::DebtRecord::Creation; }
    bool lowers() const { return sign == QLatin1String("-"); }
    QString statusTax() const { return statusTaxCode(side); }
    // The key columns of the kind's rows: an adjustment's kind is part of its key.
    QStringList keyColumns() const;
    // The debt documents post their amounts on the sides their patterns name: a negative
    // row on the ledger page is a mistake.
    LedgerEntryRules ledger{.negativeRowsRefused = true};
};

// Every kind, in DebtKind order.
const QVector<DebtKindRow>& debtKinds();
const DebtKindRow& debtKind(DebtKind kind);
