/*
 * Holds one constant table that tells the document form how each trading kind differs: its person
 * caption, tab control names, pages in order, two flags and the function that builds its lines
 * page. The table is built on the first lookup and then shared by every caller. It holds no
 * widgets: gridLines runs only when a caller invokes it through a row, and reads the side's
 * settings from the given connection at that moment.
 */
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
    const QString formName = tradingKind(kind).windowName;
    const bool sale = tradingKind(kind).isSale();
    SalesGridOptions options;
    // These three values matter only when reading the settings fails. A successful read replaces
    // the whole options object, while a throw leaves the assignment undone, so the grid still
    // knows its form name and side.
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
    // The values fill LinesPage by position. The row getter holds the grid pointer itself, so it
    // must not be called after the grid is destroyed.
    return {grid, lines, [lines] { return lines->currentRow(); }, grid, totals};
}

// The padding spaces are part of each caption, so text compared with one must include them.
const QString kLines = QStringLiteral("     รายการ     ");
const QString kOthers = QStringLiteral("       อื่น ๆ       ");
const QString kTransfers = QStringLiteral("     เงินโอน    ");
const QString kChequesIn = QStringLiteral("     เช็ครับ      ");
// Shares the cheques page with kChequesIn; only the caption depends on the side, as with kReceipt
// and kPayment.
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
    // Shared by six kinds, the credit documents and the notes of both sides, so a change here
    // reaches sales and purchases alike.
    const QVector<TradingTab<O>> creditOuter = {{O::Lines, kLines}, {O::Others, kOthers}, {O::Ledger, kLedger}};
    // The false withholds the others page but keeps its entry, so transfers stay third, as in the
    // cash sale's list.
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
    auto row = [&](K kind, const QString& person, bool sales, const QVector<TradingTab<O>>& outer,
                   const QVector<TradingTab<I>>& inner) {
        // Filled by position, so the order must match the struct's fields. The last two flags are
        // true, true for a cash sale; true, false for a credit sale; false, true for a cash
        // purchase; and false, false for the rest.
        return TradingFormKind{kind,
                               person,
                               sales ? s2 : s1,
                               sales ? s1 : s2,
                               outer,
                               inner,
                               gridLines,
                               kind == K::CashSale || kind == K::CreditSale,
                               kind == K::CashSale || kind == K::CashPurchase};
    };
    auto sale = [&](K kind, const QString& person, const QVector<TradingTab<O>>& outer,
                    const QVector<TradingTab<I>>& inner) { return row(kind, person, true, outer, inner); };
    auto purchase = [&](K kind, const QVector<TradingTab<O>>& outer, const QVector<TradingTab<I>>& inner) {
        return row(kind, supplier, false, outer, inner);
    };
    // The rows must stand in the order of the TradingKind values, because tradingFormKind uses the
    // value as an index.
    return {
        sale(K::CashSale, customer, saleCashOuter, saleCashInner),
        sale(K::CreditSale, customer, creditOuter, saleCreditInner),
        sale(K::SalesReturn, debtor, creditOuter, saleNoteInner),
        sale(K::SalesIncrease, debtor, creditOuter, saleNoteInner),
        purchase(K::CashPurchase, purchaseCashOuter, purchaseCashInner),
        purchase(K::CreditPurchase, creditOuter, purchaseInner),
        purchase(K::PurchaseReturn, creditOuter, purchaseInner),
        purchase(K::PurchaseIncrease, creditOuter, purchaseInner),
    };
}

}  // namespace

// The returned reference stays valid while the program runs. Do not call this from another file's
// static initializer: the caption constants above might not be constructed yet, and the table
// would keep what it copied.
const QVector<TradingFormKind>& tradingFormKinds() {
    static const QVector<TradingFormKind> kinds = buildKinds();
    return kinds;
}

// A kind without a row breaks the precondition of at(), so a new kind needs its row in buildKinds.
const TradingFormKind& tradingFormKind(TradingKind kind) { return tradingFormKinds().at(int(kind)); }
