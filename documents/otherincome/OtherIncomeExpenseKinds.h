#pragma once
// The other income (from a customer) and the other expense (to a supplier): one family,
// one row per kind. Code that differs by kind reads the row.
#include "core/Side.h"
#include "documents/LedgerEntry.h"
#include "documents/LookupCatalog.h"
#include "schema/Series.h"

#include <QString>
#include <QVector>

enum class OtherKind { Income, Expense };

struct OtherKindRow {
    OtherKind kind;
    Side side;
    QString windowName;  // "frm_GL_Income"
    QString heading;     // window title
    QString table;       // "tb_gl_income"
    RuningKind series;
    QString rightsKey;    // "901_S1"
    QString findView;     // "v_gl_sincome"
    CodeSearch search;    // the find window over the view
    QString postingKind;  // doctype of the staged voucher and the tax row, under module "SYS"
    QString printCode;    // "E1": tb_sys_printform row and template extension
    int printKind;        // cPrintForm kind
    CodeKind person;
    QString personCaption;            // "รหัสลูกหนี้"
    QString noPersonMessage;          // an empty code; empty: told as not found
    QString unknownPersonMessage;     // followed by the code and "]"
    bool taxFollowsDocument;          // with docsametax, a new document's tax number follows its number
    bool defaultWithholding;          // a new document takes the company's withholding rate
    bool withholdingRebuildsVoucher;  // a typed withholding amount proposes the voucher again

    QString taxSide() const { return statusTaxCode(side); }
    // An other income or expense may post a negative amount on its side (a refund).
    LedgerEntryRules ledger{};
};

// The module the staged vouchers and tax rows of the family carry.
QString otherIncomeModule();

const QVector<OtherKindRow>& otherKinds();
const OtherKindRow& otherKind(OtherKind kind);
