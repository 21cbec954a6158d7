#pragma once
// The other income (from a customer) and the other expense (to a supplier): one family,
// one row per kind. Code that differs by kind reads the row.
#include "catalog/LookupCatalog.h"
#include "core/Side.h"
#include "documents/KindHead.h"
#include "documents/LedgerEntry.h"
#include "schema/Series.h"

#include <QString>
#include <QVector>

enum class OtherKind { Income, Expense };

struct OtherKindRow : KindHead {
    OtherKind kind = OtherKind::Income;
    Side side = Side::Sales;
    QString name;  // "รายได้อื่น ๆ": the kind in lists of kinds (report captions, transfer steps)
    QString findView;     // "v_gl_sincome"
    QString postingKind;  // doctype of the staged voucher and the tax row, under module "SYS"
    int printKind = 0;    // cPrintForm kind
    CodeKind person = CodeKind::Customer;
    QString personCaption;                    // "รหัสลูกหนี้"
    QString noPersonMessage;                  // an empty code; empty: told as not found
    QString unknownPersonMessage;             // followed by the code and "]"
    bool taxFollowsDocument = false;          // with docsametax, a new document's tax number follows its number
    bool defaultWithholding = false;          // a new document takes the company's withholding rate
    bool withholdingRebuildsVoucher = false;  // a typed withholding amount proposes the voucher again

    QString taxSide() const { return statusTaxCode(side); }
    // An other income or expense may post a negative amount on its side (a refund).
    LedgerEntryRules ledger{};
};

// The module the staged vouchers and tax rows of the family carry.
QString otherIncomeModule();

const QVector<OtherKindRow>& otherKinds();
const OtherKindRow& otherKind(OtherKind kind);
