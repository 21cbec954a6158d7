#include "trading/TradingForms.h"

#include "core/mUtil.h"
#include "forms/LineGrid.h"
#include "session/cPurConstant.h"
#include "session/cSaleConstant.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"

namespace {

using O = OuterPage;
using I = InnerPage;

// The lines page of the eight kinds: the line grid of the kind's side with its options from
// the side's settings, and the totals panel following it. Options that cannot be read are
// reported and the grid opens with the defaults.
LinesPage gridLines(TradingKind kind, Connection& conn, QWidget* parent) {
    const QString formName = tradingFormKind(kind).windowName;
    const bool sale = tradingKind(kind).isSale();
    SalesGridOptions options;
    options.formName = formName;
    options.side = tradingKind(kind).side;
    options.priceOnEntry = sale;
    try {
        options =
            sale ? salesGridOptions(formName, cSaleConstant(conn)) : purchaseGridOptions(formName, cPurConstant(conn));
    } catch (const std::exception& e) {
        us_show_error(sale ? QStringLiteral("cSaleConstant") : QStringLiteral("cPurConstant"), e);
    }
    auto* grid = new TradingLineGrid(options, parent);
    auto* totals = new TradingTotalsPanel(parent);
    totals->follow(grid);
    LineGrid* lines = grid->Matrixpad1;
    return {grid, lines, [lines] { return lines->currentRow(); }, grid, totals};
}

const QString kLines = QStringLiteral("     รายการ     ");
const QString kOthers = QStringLiteral("       อื่น ๆ       ");
const QString kTransfers = QStringLiteral("     เงินโอน    ");
const QString kChequesIn = QStringLiteral("     เช็ครับ      ");
const QString kChequesOut = QStringLiteral("     เช็คจ่าย     ");
const QString kLedger = QStringLiteral("  บันทึกบัญชี   ");
const QString kItem = QStringLiteral("รายการสินค้า");
const QString kReceipt = QStringLiteral(" การรับชำระ ");
const QString kPayment = QStringLiteral(" การจ่ายชำระ");
const QString kTransport = QStringLiteral("   การขนส่ง   ");
const QString kRemarks = QStringLiteral("    หมายเหตุ    ");

QVector<TradingFormKind> buildKinds() {
    using K = TradingKind;
    const QString s1 = QStringLiteral("SSTab1"), s2 = QStringLiteral("SSTab2");
    const QVector<TradingTab<O>> saleCashOuter = {{O::Lines, kLines},
                                                  {O::Others, kOthers},
                                                  {O::Transfers, kTransfers},
                                                  {O::Cheques, kChequesIn},
                                                  {O::Ledger, kLedger}};
    const QVector<TradingTab<O>> creditOuter = {{O::Lines, kLines}, {O::Others, kOthers}, {O::Ledger, kLedger}};
    const QVector<TradingTab<O>> purchaseCashOuter = {{O::Lines, kLines},
                                                      {O::Others, kOthers, false},
                                                      {O::Transfers, kTransfers},
                                                      {O::Cheques, kChequesOut},
                                                      {O::Ledger, kLedger}};
    const QVector<TradingTab<I>> saleCashInner = {
        {I::Item, kItem}, {I::Payment, kReceipt}, {I::Transport, kTransport}, {I::Remarks, kRemarks}};
    const QVector<TradingTab<I>> saleCreditInner = {
        {I::Item, kItem}, {I::Transport, kTransport}, {I::Remarks, kRemarks}};
    // The notes offer no transport page.
    const QVector<TradingTab<I>> saleNoteInner = {
        {I::Item, kItem}, {I::Transport, kTransport, false}, {I::Remarks, kRemarks}};
    const QVector<TradingTab<I>> purchaseCashInner = {{I::Item, kItem}, {I::Payment, kPayment}, {I::Remarks, kRemarks}};
    const QVector<TradingTab<I>> purchaseInner = {{I::Item, kItem}, {I::Remarks, kRemarks}};

    const QString customer = QStringLiteral("รหัสลูกค้า"), debtor = QStringLiteral("รหัสลูกหนี้"),
                  supplier = QStringLiteral("รหัสเจ้าหนี้");
    // The sales forms name their outer tab control "SSTab2", the purchase forms "SSTab1".
    auto row = [&](K kind, const char* window, const char* title, const char* rights, const QString& person, bool sales,
                   const QVector<TradingTab<O>>& outer, const QVector<TradingTab<I>>& inner) {
        return TradingFormKind{kind,
                               QString::fromLatin1(window),
                               QString::fromUtf8(title),
                               QString::fromLatin1(rights),
                               person,
                               sales ? s2 : s1,
                               sales ? s1 : s2,
                               outer,
                               inner,
                               gridLines,
                               kind == K::CashSale || kind == K::CreditSale,
                               kind == K::CashSale || kind == K::CashPurchase};
    };
    auto sale = [&](K kind, const char* window, const char* title, const char* rights, const QString& person,
                    const QVector<TradingTab<O>>& outer, const QVector<TradingTab<I>>& inner) {
        return row(kind, window, title, rights, person, true, outer, inner);
    };
    auto purchase = [&](K kind, const char* window, const char* title, const char* rights,
                        const QVector<TradingTab<O>>& outer, const QVector<TradingTab<I>>& inner) {
        return row(kind, window, title, rights, supplier, false, outer, inner);
    };
    return {
        sale(K::CashSale, "frm_Sal_Salecash", "ข้อมูลการขายสด", "303_S1", customer, saleCashOuter, saleCashInner),
        sale(K::CreditSale, "frm_Sal_Saledebit", "ข้อมูลการขายเชื่อ", "304_S1", customer, creditOuter, saleCreditInner),
        sale(K::SalesReturn, "frm_Sal_Salereturn", "ข้อมูลการรับคืน,ลดหนี้(ขาย)", "305_S1", debtor, creditOuter,
             saleNoteInner),
        sale(K::SalesIncrease, "frm_Sal_Saleinc", "ข้อมูลการเพิ่มหนี้(ขาย)", "306_S1", debtor, creditOuter, saleNoteInner),
        purchase(K::CashPurchase, "frm_Pur_Purchase_cash", "ข้อมูลการซื้อสด", "202_S1", purchaseCashOuter,
                 purchaseCashInner),
        purchase(K::CreditPurchase, "frm_Pur_Purchase_debit", "ข้อมูลการซื้อเชื่อ", "203_S1", creditOuter, purchaseInner),
        purchase(K::PurchaseReturn, "frm_Pur_Purchase_return", "ข้อมูลการส่งคืน,ลดหนี้(ซื้อ)", "204_S1", creditOuter,
                 purchaseInner),
        purchase(K::PurchaseIncrease, "frm_Pur_Purchase_inc", "ข้อมูลการเพิ่มหนี้(ซื้อ)", "205_S1", creditOuter, purchaseInner),
    };
}

}  // namespace

const QVector<TradingFormKind>& tradingFormKinds() {
    static const QVector<TradingFormKind> kinds = buildKinds();
    return kinds;
}

const TradingFormKind& tradingFormKind(TradingKind kind) { return tradingFormKinds().at(int(kind)); }
