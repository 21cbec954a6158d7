#pragma once
// Plain documents that two-workstation tests save, change and delete: no voucher, one line.
#include "documents/ledger/JournalVoucher.h"
#include "documents/ledger/LedgerLines.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"

#include <tuple>

// A trading document "D-1" of the kind without a voucher, of customer or supplier "P01":
// one line of goods "G1" (unit "U1", store "S1") of 100 with 7% VAT, a cash document paid
// in cash, an adjustment naming invoice "INV-1".
inline TradingDocument plainTradingDocument(TradingKind kind) {
    TradingDocument d;
    d.kind = kind;
    d.docno = QStringLiteral("D-1");
    d.docdate = QDate(2024, 3, 15);
    d.taxno = d.row().stockType + QStringLiteral("-1");
    d.personid = QStringLiteral("P01");
    d.description = QStringLiteral("first");
    d.vatrate = Decimal(7);
    d.afterDiscount = d.basevat = Decimal(100);
    d.amountvat = Decimal(7);
    d.duedate = QDate(2024, 4, 14);
    d.creditTerm = 30;
    d.ledger.post = false;
    d.emprec = QStringLiteral("E1");
    if (d.row().terms == TradingTerms::Adjustment) {
        d.taxnoRef = QStringLiteral("INV-1");
        d.taxdateRef = QDate(2024, 2, 1);
        d.taxvalueRef = Decimal(1000);
    }
    if (d.row().terms == TradingTerms::Cash) d.payCash = Decimal(107);
    DocumentLine l = blankLine(TradingDocument::lineDescriptor(kind));
    l.setText(salesline::ProductCode, QStringLiteral("G1"));
    l.setText(salesline::Name, QStringLiteral("goods"));
    l.setText(salesline::VatMark, QStringLiteral("V"));
    l.setText(salesline::Store, QStringLiteral("S1"));
    l.setText(salesline::Unit, QStringLiteral("U1"));
    l.setAmount(salesline::Quantity, Decimal(1));
    l.setAmount(salesline::Price, Decimal(100));
    l.setAmount(salesline::Amount, Decimal(100));
    l.setAmount(salesline::LineVat, Decimal(7));
    d.lines << l;
    return d;
}

// A journal voucher "A-1" of book "JV": 107 from account 1100 to 2100.
inline JournalVoucher plainJournalVoucher() {
    using J = JournalVoucher;
    J v;
    v.book = QStringLiteral("JV");
    v.docno = QStringLiteral("A-1");
    v.docdate = QDate(2024, 3, 15);
    v.description = QStringLiteral("first");
    v.emprec = QStringLiteral("E1");
    for (const auto& [accno, dr, cr] : {std::tuple{"1100", 107, 0}, std::tuple{"2100", 0, 107}}) {
        DocumentLine l = blankLine(J::descriptor(J::Ledger));
        l.setText(ledgerline::accno, QLatin1String(accno));
        l.setAmount(ledgerline::amountdr, Decimal(dr));
        l.setAmount(ledgerline::amountcr, Decimal(cr));
        v.lines(J::Ledger) << l;
    }
    return v;
}
