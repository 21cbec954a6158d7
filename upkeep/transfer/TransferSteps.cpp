#include "upkeep/transfer/TransferSteps.h"

#include "documents/bank/BankKinds.h"
#include "documents/cheques/ChequeRegister.h"
#include "documents/cheques/ChequeResultKinds.h"
#include "documents/debts/BillDocument.h"
#include "documents/debts/DebtKinds.h"
#include "documents/debts/OpeningBalance.h"
#include "documents/debts/Settlement.h"
#include "documents/orders/OrderKinds.h"
#include "documents/otherincome/OtherIncomeExpenseKinds.h"
#include "documents/stock/StockCount.h"
#include "documents/stock/StockKinds.h"
#include "documents/trading/TradingKinds.h"
#include "postings/PostingSource.h"
#include "schema/SchemaRegistry.h"

#include <QDateTime>

namespace transfer {

namespace {

TransferStep step(const char* procedure, const char* caption, const char* table) {
    TransferStep s;
    s.procedure = QLatin1String(procedure);
    s.caption = QString::fromUtf8(caption);
    s.table = QLatin1String(table);
    return s;
}

TransferStep& inUse(TransferStep& s, const char* view) {
    s.inUseView = QLatin1String(view);
    return s;
}

LinkedRows lines(const char* table, const char* on) {
    LinkedRows l;
    l.table = QLatin1String(table);
    l.on = QStringList{QLatin1String(on)};
    return l;
}

NamedRule rule(const char* column, ColumnRule r) { return NamedRule{QLatin1String(column), r, {}}; }

// A series whose numbers the step's rows hold, those under `where` (its values bound).
SeriesCounter seriesOf(RuningKind series, const QString& where = QString(), const QVariantList& values = {}) {
    return SeriesCounter{series, SqlCondition{where, values}};
}
SeriesCounter seriesOf(const std::optional<RuningKind>& series, const QString& where = QString(),
                       const QVariantList& values = {}) {
    return seriesOf(series.value(), where, values);  // every kind a step numbers from has its series
}

QVector<TransferStep> buildMasterSteps() {
    QVector<TransferStep> v;
    TransferStep s;

    s = step("uf_transfer_tb_ic_productgroup", "ข้อมูลกลุ่มสินค้า", "tb_ic_productgroup");
    v << inUse(s, "v_used_tb_ic_productgroup");

    s = step("uf_transfer_tb_ic_product", "ข้อมูลสินค้า", "tb_ic_product");
    s.children << lines("tb_ic_product_detail", "productid");
    s.rules << rule("sale_flag", ColumnRule::TableDefault) << rule("weightpack", ColumnRule::NullAsZero);
    v << inUse(s, "v_used_tb_ic_product");

    // Keyed (productid, ratio_level) by the registry.
    v << step("uf_transfer_tb_ic_moreunit", "ข้อมูลสินค้า", "tb_ic_moreunit");

    s = step("uf_transfer_tb_ic_store", "ข้อมูลคลังสินค้า", "tb_ic_store");
    v << inUse(s, "v_used_tb_ic_store");

    s = step("uf_transfer_tb_ic_unit", "ข้อมูลหน่วยนับ", "tb_ic_unit");
    v << inUse(s, "v_used_tb_ic_unit");

    s = step("uf_transfer_tb_sys_transport", "ข้อมูลการขนส่ง", "tb_sys_transport");
    s.children << lines("tb_sys_transport_sub", "transportid");
    v << inUse(s, "v_used_tb_sys_transport");

    s = step("uf_transfer_tb_sys_prefix", "ข้อมูลคำนำหน้า", "tb_sys_prefix");
    v << inUse(s, "v_used_tb_sys_prefix");

    s = step("uf_transfer_tb_ar_person", "ข้อมูลลูกหนี้", "tb_ar_person");
    for (const char* c : {"discount_ffa", "discount_ffd", "discount_nsd", "discount_redate"})
        s.rules << rule(c, ColumnRule::Zero);
    v << inUse(s, "v_used_tb_ar_person");

    s = step("uf_transfer_tb_ap_person", "ข้อมูลเจ้าหนี้", "tb_ap_person");
    v << inUse(s, "v_used_tb_ap_person");

    v << step("uf_transfer_tb_sys_branch", "ข้อมูลสาขา", "tb_sys_branch");

    s = step("uf_transfer_tb_sys_bank", "ข้อมูลธนาคาร", "tb_sys_bank");
    s.rules << rule("chequeid", ColumnRule::LeftNull);
    v << inUse(s, "v_used_tb_sys_bank");

    s = step("uf_transfer_tb_sys_bankbranch", "ข้อมูลสาขาธนาคาร", "tb_sys_bankbranch");
    v << inUse(s, "v_used_tb_sys_bankbranch");

    s = step("uf_transfer_tb_sys_type_bankbook", "ข้อมูลประเภทเงินฝาก", "tb_sys_type_bankbook");
    v << inUse(s, "v_used_tb_sys_type_bankbook");

    // Keyed (acc_id, acc_type) by the registry; in use by its account number.
    s = step("uf_transfer_tb_sys_bankbook", "ข้อมูลบัญชีเงินฝาก", "tb_sys_bankbook");
    v << inUse(s, "v_used_tb_sys_bankbook");

    s = step("uf_transfer_tb_gl_book", "ข้อมูลสมุดบัญชี", "tb_gl_book");
    s.counter = CounterRule::BookCounter;
    v << inUse(s, "v_used_tb_gl_book");

    s = step("uf_transfer_tb_gl_accchart", "ข้อมูลผังบัญชี", "tb_gl_accchart");
    v << inUse(s, "v_used_tb_gl_accchart");

    s = step("uf_transfer_tb_gl_pattern_voucher", "การบันทึกบัญชี(SYS)", "tb_gl_pattern_voucher");
    s.children << lines("tb_gl_pattern_voucher_sub", "patternid");
    v << s;

    s = step("uf_transfer_tb_gl_template", "การบันทึกบัญชี(USER)", "tb_gl_template");
    s.children << lines("tb_gl_template_sub", "tempid");
    v << s;

    s = step("uf_transfer_tb_gl_pattern", "ข้อมูลรูปแบบรายวัน", "tb_gl_pattern");
    s.children << lines("tb_gl_pattern_sub", "patternid");
    v << s;

    s = step("uf_transfer_tb_sys_person", "ข้อมูลพนักงาน", "tb_sys_person");
    v << inUse(s, "v_used_tb_sys_person");
    return v;
}

// Rows a document owns in a shared table: those of its module (and kind) whose `on`
// columns hold its key.
LinkedRows ownedRows(const char* table, QStringList on, const QString& module, bool onlyWithLink) {
    LinkedRows l;
    l.table = QLatin1String(table);
    l.on = std::move(on);
    l.where.text = QStringLiteral("apprecord = ?");
    l.where.values << module;
    l.onlyWithLink = onlyWithLink;
    return l;
}

// The modules the module items' documents stand for in the shared tables.
SharedRows sharedByModules(const char* column, bool withLedger) {
    SharedRows r;
    r.column = QLatin1String(column);
    r.modules = {{QStringLiteral("PUR"), QStringLiteral("D2")}, {QStringLiteral("SAL"), QStringLiteral("D3")},
                 {QStringLiteral("AP"), QStringLiteral("D5")},  {QStringLiteral("AR"), QStringLiteral("D6")},
                 {QStringLiteral("CHQ"), QStringLiteral("D7")}, {QStringLiteral("SYS"), QStringLiteral("D9")}};
    if (withLedger) r.modules << ModuleItem{QStringLiteral("GL"), QStringLiteral("D10")};
    return r;
}

// Where a step's rows name their documents' source: the module, the kinds a row may be of,
// and what each column of the step's key holds ("module", "kind" or "number"); the kind
// is bound among `kinds` where the key holds none (a table of kinds numbered apart).
struct SourceShape {
    QString module;
    QStringList kinds;
    QStringList roles;
};

// The named rules of cheque rows wherever they are written.
QVector<NamedRule> chequeRules() {
    auto nullAs = [](const char* column, const char* value) {
        return NamedRule{QLatin1String(column), ColumnRule::NullAs, QVariant(QString::fromLatin1(value))};
    };
    return {nullAs("acc_id", ""), nullAs("acc_type", ""), nullAs("depositchq", "N")};
}

// The linked table's columns naming a source, in the key's order, and the condition on its
// fixed parts.
LinkedRows sourceRows(const char* table, const SourceShape& shape, const char* moduleColumn, const char* kindColumn,
                      const char* numberColumn, bool onlyWithLink) {
    LinkedRows l;
    l.table = QLatin1String(table);
    for (const QString& role : shape.roles)
        l.on << QLatin1String(role == QLatin1String("module") ? moduleColumn
                              : role == QLatin1String("kind") ? kindColumn
                                                              : numberColumn);
    l.where.text = QStringLiteral("%1 = ?").arg(QLatin1String(moduleColumn));
    l.where.values << shape.module;
    if (!shape.roles.contains(QStringLiteral("kind"))) {
        l.where.text +=
            QStringLiteral(" AND %1 IN (%2)")
                .arg(QLatin1String(kindColumn), QStringList(shape.kinds.size(), QStringLiteral("?")).join(','));
        for (const QString& k : shape.kinds) l.where.values << k;
    }
    l.onlyWithLink = onlyWithLink;
    if (l.table == QLatin1String("tb_chq_chequetrans")) l.rules = chequeRules();
    return l;
}

// What a document owns in the shared tables, by its source: with links the journal copies
// of its staged vouchers with their lines (first, while the staged vouchers still name
// them), its tax rows, cheques and transfers; always its staged vouchers with their lines.
QVector<LinkedRows> ownedBySource(const SourceShape& shape) {
    QVector<LinkedRows> v;
    const LinkedRows staged = sourceRows("tb_gl_trans2plm", shape, "app_rec", "doctype", "docno_ref", false);
    for (const char* journal : {"tb_gl_trans", "tb_gl_transsub"}) {
        LinkedRows j;
        j.table = QLatin1String(journal);
        j.on = QStringList{QStringLiteral("bookid"), QStringLiteral("docno")};
        j.where.text = QStringLiteral("apprecord = ?");
        j.where.values << shape.module;
        j.onlyWithLink = true;
        j.via = staged.table;
        j.viaOn = staged.on;
        j.viaColumns = j.on;
        j.viaWhere = staged.where;
        if (j.table == QLatin1String("tb_gl_trans")) j.counter = CounterRule::VoucherBooks;
        v << j;
    }
    v << sourceRows("tb_vat_doctax", shape, "apprecord", "doctype", "docno_ref", true)
      << sourceRows("tb_chq_chequetrans", shape, "apprecord", "doctype", "docno", true)
      << sourceRows("tb_Sys_TransferMoney", shape, "apprecord", "doctype", "docno_ref", true) << staged
      << sourceRows("tb_gl_transsub2plm", shape, "app_rec", "doctype", "docno_ref", false);
    return v;
}

// The five steps of a debt item: opening balances, creations, increases and decreases,
// bills with their lines, settlements with their lines.
QVector<TransferStep> buildDebtSteps(Side side) {
    const bool ar = side == Side::Sales;
    const DebtKindRow& creation = debtKind(ar ? DebtKind::ReceivableCreation : DebtKind::PayableCreation);
    const SettlementKind& settlement = settlementKind(side);
    const char* foreign = ar ? "SAL" : "PUR";
    const char* foreignItem = ar ? "D3" : "D2";
    SharedRows shared;
    shared.column = QStringLiteral("apprecord");
    shared.modules << ModuleItem{QLatin1String(foreign), QLatin1String(foreignItem)};
    const QVector<NamedRule> ledgerFlags{rule("postgl", ColumnRule::NullAsZero),
                                         rule("editgl", ColumnRule::NullAsZero)};
    QVector<TransferStep> v;
    TransferStep s;

    s = ar ? step("uf_transfer_tb_ar_beginterm", "ลูกหนี้ยกมา", "tb_ar_beginterm")
           : step("uf_transfer_tb_ap_beginterm", "เจ้าหนี้ยกมา", "tb_ap_beginterm");
    s.dateColumn = QStringLiteral("docdate");
    s.series << seriesOf(openingBalanceKind(side).series);
    v << s;

    // Keyed (apprecord, docno): a creation and a trading document's row under one number apart.
    s = ar ? step("uf_transfer_tb_ar_createar", "ตั้งลูกหนี้", "tb_ar_createar")
           : step("uf_transfer_tb_ap_createap", "ตั้งเจ้าหนี้", "tb_ap_createap");
    s.dateColumn = QStringLiteral("docdate");
    s.shared = shared;
    s.owned =
        ownedBySource({creation.module, {creation.kindCode}, {QStringLiteral("module"), QStringLiteral("number")}});
    s.rules = ledgerFlags;
    const QString ownModule = QStringLiteral("apprecord = ?");
    s.series << seriesOf(creation.series, ownModule, {creation.module});
    v << s;

    // Keyed (apprecord, doctype, docno): the row's kind is its postings' kind.
    s = ar ? step("uf_transfer_tb_ar_adjustar", "เพิ่ม/ลด (ลูกหนี้)", "tb_ar_adjustar")
           : step("uf_transfer_tb_ap_adjustap", "เพิ่ม/ลด (เจ้าหนี้)", "tb_ap_adjustap");
    s.dateColumn = QStringLiteral("docdate");
    s.shared = shared;
    s.owned = ownedBySource(
        {creation.module, {}, {QStringLiteral("module"), QStringLiteral("kind"), QStringLiteral("number")}});
    s.rules = ledgerFlags;
    for (DebtKind k : ar ? QVector<DebtKind>{DebtKind::ReceivableIncrease, DebtKind::ReceivableDecrease}
                         : QVector<DebtKind>{DebtKind::PayableIncrease, DebtKind::PayableDecrease})
        s.series << seriesOf(debtKind(k).series, ownModule, {creation.module});
    v << s;

    s = ar ? step("uf_transfer_tb_ar_bill", "ใบวางบิล", "tb_ar_bill")
           : step("uf_transfer_tb_ap_bill", "รับวางบิล", "tb_ap_bill");
    s.dateColumn = QStringLiteral("docdate");
    LinkedRows billLines;
    billLines.table = s.table + QStringLiteral("_sub");
    s.children << billLines;
    if (billKind(side).series) s.series << seriesOf(*billKind(side).series);
    v << s;

    s = ar ? step("uf_transfer_tb_ar_receipt", "รับชำระหนี้", "tb_ar_receipt")
           : step("uf_transfer_tb_ap_payment", "จ่ายชำระหนี้", "tb_ap_payment");
    s.dateColumn = QStringLiteral("docdate");
    LinkedRows settled;
    settled.table = settlement.lineTable;
    s.children << settled;
    s.owned = ownedBySource({settlement.module, {settlement.postingKind}, {QStringLiteral("number")}});
    s.rules = ledgerFlags;
    s.series << seriesOf(settlement.series);
    v << s;
    return v;
}

QVector<TransferStep> buildBankSteps() {
    const QString chq = QStringLiteral("CHQ");
    const QStringList number{QStringLiteral("number")};
    QVector<TransferStep> v;
    TransferStep s;

    // The register, decided per source document (module, kind, number, book): the rows of
    // the documents another item of the run brings with links are left to it.
    s = step("uf_transfer_tb_chq_chequetrans", "เช็ครับ/เช็คจ่าย", "tb_chq_chequetrans");
    s.key = QStringList{QStringLiteral("apprecord"), QStringLiteral("doctype"), QStringLiteral("docno"),
                        QStringLiteral("bookid")};
    s.dateColumn = QStringLiteral("docdate");
    s.shared = sharedByModules("apprecord", true);
    // Its own entries belong to no other document.
    s.shared.always =
        SqlCondition{QStringLiteral("apprecord = ? AND doctype = ?"), {postings::module::Cheque, kRegisterKind}};
    s.rules = chequeRules();
    for (RuningKind k : {rkCHQ02, rkCHQ05})
        s.series << seriesOf(k, QStringLiteral("apprecord = ? AND doctype = ?"),
                             {postings::module::Cheque, kRegisterKind});
    v << s;

    s = step("uf_transfer_tb_chq_depositchq", "นำฝากเช็ค", "tb_chq_depositchq");
    s.dateColumn = QStringLiteral("docdate");
    LinkedRows deposited;
    deposited.table = QStringLiteral("tb_chq_depositchq_sub");
    s.children << deposited;
    s.series << seriesOf(rkCHQ01);
    v << s;

    // Keyed (docno, doctype): a cleared and a returned result under one number apart.
    s = step("uf_transfer_tb_chq_chequeresult", "ปรับสถานะเช็ค", "tb_chq_chequeresult");
    s.dateColumn = QStringLiteral("docdate");
    LinkedRows results;
    results.table = QStringLiteral("tb_chq_chequeresult_sub");
    s.children << results;
    s.owned = ownedBySource({chq, {}, {QStringLiteral("number"), QStringLiteral("kind")}});
    for (ChequeResultDocKind k : chequeResultKinds())
        s.series << seriesOf(chequeResultKind(k).series, QStringLiteral("doctype = ?"), {chequeResultKind(k).doctype});
    v << s;

    // The bank-book documents, one step per table: a table holding two kinds numbers them
    // apart, so a number names one document of either kind.
    struct BankTable {
        const char* table;
        const char* caption;
    };
    for (const BankTable& b :
         {BankTable{"tb_chq_depositdraw", "ฝาก/ถอน เงินสด"}, BankTable{"tb_chq_incomeexpense", "รายได้/ค่าใช้จ่าย ธนาคาร"},
          BankTable{"tb_chq_transfer", "โอนเงินระหว่างบัญชี"}}) {
        s = step("", b.caption, b.table);
        s.procedure = QStringLiteral("uf_transfer_") + s.table;
        s.dateColumn = QStringLiteral("docdate");
        QStringList kinds;
        for (BankKind kind : bankKinds()) {
            const BankKindRow& k = bankKind(kind);
            if (k.table != s.table) continue;
            kinds << k.postingKind;
            s.series << seriesOf(k.series);
        }
        s.owned = ownedBySource({chq, kinds, number});
        v << s;
    }
    return v;
}

QVector<TransferStep> buildOtherIncomeSteps() {
    QVector<TransferStep> v;
    for (const OtherKindRow& k : otherKinds()) {
        // Keyed (apprecord, docno).
        TransferStep s;
        s.procedure = QStringLiteral("uf_transfer_") + k.table;
        s.caption = k.name;
        s.table = k.table;
        s.dateColumn = QStringLiteral("docdate");
        s.owned =
            ownedBySource({otherIncomeModule(), {k.postingKind}, {QStringLiteral("module"), QStringLiteral("number")}});
        s.rules << rule("postgl", ColumnRule::NullAsZero) << rule("editgl", ColumnRule::NullAsZero);
        s.series << seriesOf(k.series, QStringLiteral("apprecord = ?"), {otherIncomeModule()});
        v << s;
    }
    return v;
}

QVector<TransferStep> buildTaxSteps() {
    // Keyed (taxno, personid, statustax): one number of two suppliers and of a sale apart.
    TransferStep s = step("uf_transfer_tb_vat_doctax", "ภาษีซื้อ/ภาษีขาย", "tb_vat_doctax");
    s.dateColumn = QStringLiteral("taxdate");
    s.shared = sharedByModules("apprecord", true);
    return {s};
}

QVector<TransferStep> buildLedgerSteps() {
    // The journal, keyed (bookid, docno): a voucher of the ledger brings its lines and the
    // cheques, transfers and tax rows filed under it (GL, its book, its number); a voucher
    // a document made, whose item does not bring it, comes with its lines only.
    TransferStep s = step("uf_transfer_tb_gl_trans", "รายวันทั่วไป", "tb_gl_trans");
    s.dateColumn = QStringLiteral("docdate");
    s.shared = sharedByModules("apprecord", false);
    LinkedRows lines;
    lines.table = QStringLiteral("tb_gl_transsub");
    s.children << lines;
    const QString gl = QStringLiteral("GL");
    LinkedRows cheques =
        ownedRows("tb_chq_chequetrans", {QStringLiteral("bookid"), QStringLiteral("docno")}, gl, false);
    cheques.rules = chequeRules();
    s.owned << cheques
            << ownedRows("tb_Sys_TransferMoney", {QStringLiteral("bookid"), QStringLiteral("docno_ref")}, gl, false)
            << ownedRows("tb_vat_doctax", {QStringLiteral("bookid"), QStringLiteral("docno_ref")}, gl, false);
    s.rules << rule("postgl", ColumnRule::NullAsZero);
    s.counter = CounterRule::VoucherBooks;
    // The last versions of removed vouchers, so that one made again there still takes a later
    // version than any read of the one removed.
    return {s, step("uf_transfer_tb_gl_trans_gone", "รายวันทั่วไป", "tb_gl_trans_gone")};
}

// A NULL of the column written as `value`.
NamedRule nullAs(const char* column, const QVariant& value) {
    return NamedRule{QLatin1String(column), ColumnRule::NullAs, value};
}

// The guarded date a NULL stands for.
QVariant firstGuardedDate() { return QDateTime(QDate(1900, 1, 1), QTime(0, 0)); }

// The rows of `table` whose `on` columns hold the document's number, narrowed by `where`.
LinkedRows numbered(const QString& table, const char* on, const QString& where, const QVariantList& values,
                    bool onlyWithLink) {
    LinkedRows l;
    l.table = table;
    l.on = QStringList{QLatin1String(on)};
    l.where.text = where;
    l.where.values = values;
    l.onlyWithLink = onlyWithLink;
    return l;
}

// The steps of the purchase or sales item: the order (quotation) with its lines, then the
// four trading kinds of the side, each with its lines and what it owns by its source: its
// staged voucher always; with links the journal copies, its tax rows, the cheques and
// transfers of a cash kind, its stock movement with its lines (number and kind) and its
// debt row (creation or adjustment under the module).
QVector<TransferStep> buildTradingSteps(Side side) {
    const bool sales = side == Side::Sales;
    QVector<TransferStep> v;
    TransferStep s;

    const OrderKindRow& order = orderKind(sales ? OrderKind::Quotation : OrderKind::PurchaseOrder);
    s = sales ? step("uf_transfer_tb_sal_quotation", "เสนอราคา", "tb_x")
              : step("uf_transfer_tb_pur_purchase_sheet", "ใบสั่งซื้อ", "tb_x");
    s.table = order.table;
    s.dateColumn = QStringLiteral("docdate");
    LinkedRows orderLines;
    orderLines.table = order.lineTable();
    if (sales)
        for (const char* c : {"desc_1", "desc_2", "desc_3", "desc_4", "desc_5"})
            orderLines.rules << nullAs(c, QStringLiteral(""));
    s.children << orderLines;
    s.series << seriesOf(order.series);
    v << s;

    struct Member {
        TradingKind kind;
        const char* procedure;
        const char* caption;
    };
    const QVector<Member> members =
        sales ? QVector<Member>{{TradingKind::CashSale, "uf_transfer_tb_sal_salecash", "ขายสด"},
                                {TradingKind::CreditSale, "uf_transfer_tb_sal_saledebit", "ขายเชื่อ"},
                                {TradingKind::SalesIncrease, "uf_transfer_tb_sal_saleinc", "เพิ่มหนี้(ขาย)"},
                                {TradingKind::SalesReturn, "uf_transfer_tb_sal_salereturn", "รับคืน,ลดหนี้(ขาย)"}}
              : QVector<Member>{{TradingKind::CashPurchase, "uf_transfer_tb_pur_purchase_cash", "ซื้อสด"},
                                {TradingKind::CreditPurchase, "uf_transfer_tb_pur_purchase_debit", "ซื้อเชื่อ"},
                                {TradingKind::PurchaseIncrease, "uf_transfer_tb_pur_purchase_inc", "เพิ่มหนี้(ซื้อ)"},
                                {TradingKind::PurchaseReturn, "uf_transfer_tb_pur_purchase_return", "ส่งคืน,ลดหนี้(ซื้อ)"}};
    const QString module = sales ? QStringLiteral("SAL") : QStringLiteral("PUR");
    for (const Member& m : members) {
        const TradingKindRow& k = tradingKind(m.kind);
        s = step(m.procedure, m.caption, "tb_x");
        s.table = k.table;
        s.dateColumn = QStringLiteral("docdate");
        LinkedRows kindLines;
        kindLines.table = k.lineTable();
        s.children << kindLines;
        const bool cash = k.terms == TradingTerms::Cash;
        for (const LinkedRows& l : ownedBySource({module, {k.stockType}, {QStringLiteral("number")}})) {
            const bool payment =
                l.table == QLatin1String("tb_chq_chequetrans") || l.table == QLatin1String("tb_Sys_TransferMoney");
            if (!payment || cash) s.owned << l;
        }
        for (const char* movement : {"tb_ic_warehouse", "tb_ic_warehouse_sub"})
            s.owned << numbered(QLatin1String(movement), "docno", QStringLiteral("doctype = ?"), {k.stockType}, true);
        if (k.terms == TradingTerms::Credit)
            s.owned << numbered(k.debtTable, "docno", QStringLiteral("apprecord = ?"), {module}, true);
        else if (k.terms == TradingTerms::Adjustment)
            s.owned << numbered(k.debtTable, "docno", QStringLiteral("apprecord = ? AND doctype = ?"),
                                {module, k.stockType}, true);
        s.rules << rule("postgl", ColumnRule::NullAsZero) << rule("editgl", ColumnRule::NullAsZero);
        const schema::Table* t = schema::Registry::instance().table(k.table);
        if (t && t->column(QStringLiteral("transportid"))) s.rules << nullAs("transportid", QStringLiteral(""));
        if (sales && k.terms != TradingTerms::Adjustment) s.rules << nullAs("docdate_ref", firstGuardedDate());
        if (sales && k.terms == TradingTerms::Adjustment) s.rules << nullAs("duedate", firstGuardedDate());
        s.series << seriesOf(k.series);
        v << s;
    }
    return v;
}

// The stock item's documents, each with its lines on its key (adjustments by sign and
// number, receipts and issues by number and direction).
QVector<TransferStep> buildStockSteps() {
    struct Member {
        const char* procedure;
        const char* caption;
        const char* table;
    };
    QVector<TransferStep> v;
    for (const Member& m : {Member{"uf_transfer_tb_ic_beginterm", "สินค้าคงเหลือยกมา", "tb_ic_beginterm"},
                            Member{"uf_transfer_tb_ic_countstock", "บันทึกตรวจนับสินค้า", "tb_ic_countstock"},
                            Member{"uf_transfer_tb_ic_countstock_doc", "เอกสารตรวจนับสินค้า", "tb_ic_countstock_doc"},
                            Member{"uf_transfer_tb_ic_adjuststock", "ปรับปรุงสินค้า เพิ่ม/ลด", "tb_ic_adjuststock"},
                            Member{"uf_transfer_tb_ic_trans", "รับ/คืน สินค้าสำเร็จรูป", "tb_ic_trans"},
                            Member{"uf_transfer_tb_ic_transdraw", "เบิก/คืน สินค้า", "tb_ic_transdraw"},
                            Member{"uf_transfer_tb_ic_transfer", "โอนย้ายคลัง", "tb_ic_transfer"}}) {
        TransferStep s = step(m.procedure, m.caption, m.table);
        s.dateColumn = QStringLiteral("docdate");
        LinkedRows l;
        l.table = s.table + QStringLiteral("_sub");
        s.children << l;
        // A kind told apart by a flag holds its numbers among its own rows.
        for (const StockKindRow& k : stockKinds())
            if (k.table == s.table)
                s.series << (k.flag.isEmpty() ? seriesOf(k.series)
                                              : seriesOf(k.series, k.flagColumn + QStringLiteral(" = ?"), {k.flag}));
        for (CountKind k : {CountKind::Sheet, CountKind::Result})
            if (countKind(k).table == s.table) s.series << seriesOf(countKind(k).series);
        v << s;
    }
    return v;
}

}  // namespace

std::optional<Option> optionOfLetter(const QString& letter) {
    const QString l = letter.trimmed().toUpper();
    if (l == QLatin1String("N")) return Option::Clear;
    if (l == QLatin1String("S")) return Option::Skip;
    if (l == QLatin1String("R")) return Option::Replace;
    return std::nullopt;
}

const QVector<TransferStep>& masterSteps() {
    static const QVector<TransferStep> steps = buildMasterSteps();
    return steps;
}

const QVector<TransferStep>& purchaseSteps() {
    static const QVector<TransferStep> steps = buildTradingSteps(Side::Purchase);
    return steps;
}

const QVector<TransferStep>& salesSteps() {
    static const QVector<TransferStep> steps = buildTradingSteps(Side::Sales);
    return steps;
}

const QVector<TransferStep>& stockSteps() {
    static const QVector<TransferStep> steps = buildStockSteps();
    return steps;
}

const QVector<TransferStep>& payableSteps() {
    static const QVector<TransferStep> steps = buildDebtSteps(Side::Purchase);
    return steps;
}

const QVector<TransferStep>& receivableSteps() {
    static const QVector<TransferStep> steps = buildDebtSteps(Side::Sales);
    return steps;
}

const QVector<TransferStep>& bankSteps() {
    static const QVector<TransferStep> steps = buildBankSteps();
    return steps;
}

const QVector<TransferStep>& otherIncomeSteps() {
    static const QVector<TransferStep> steps = buildOtherIncomeSteps();
    return steps;
}

const QVector<TransferStep>& taxSteps() {
    static const QVector<TransferStep> steps = buildTaxSteps();
    return steps;
}

const QVector<TransferStep>& ledgerSteps() {
    static const QVector<TransferStep> steps = buildLedgerSteps();
    return steps;
}

const QVector<TransferStep>& stepsOf(const QString& itemKey) {
    static const QVector<TransferStep> none;
    if (itemKey == QLatin1String("T1")) return masterSteps();
    if (itemKey == QLatin1String("D2")) return purchaseSteps();
    if (itemKey == QLatin1String("D3")) return salesSteps();
    if (itemKey == QLatin1String("D4")) return stockSteps();
    if (itemKey == QLatin1String("D5")) return payableSteps();
    if (itemKey == QLatin1String("D6")) return receivableSteps();
    if (itemKey == QLatin1String("D7")) return bankSteps();
    if (itemKey == QLatin1String("D8")) return taxSteps();
    if (itemKey == QLatin1String("D9")) return otherIncomeSteps();
    if (itemKey == QLatin1String("D10")) return ledgerSteps();
    return none;
}

const ItemCleanUp& cleanUpOf(const QString& itemKey) {
    static const ItemCleanUp none;
    auto rows = [](const char* table, const char* column, bool onlyWithLink) {
        return ModuleRows{QLatin1String(table), QLatin1String(column), onlyWithLink};
    };
    // Other income: its tax rows, its staged vouchers with their lines, its journal copies.
    static const ItemCleanUp otherIncome{
        otherIncomeModule(),
        {rows("tb_vat_doctax", "apprecord", true), rows("tb_gl_transsub2plm", "app_rec", false),
         rows("tb_gl_trans2plm", "app_rec", false), rows("tb_gl_trans", "apprecord", true),
         rows("tb_gl_transsub", "apprecord", true)}};
    // The ledger: the tax rows and cheques filed under its vouchers, its journal.
    static const ItemCleanUp ledger{
        QStringLiteral("GL"),
        {rows("tb_vat_doctax", "apprecord", true), rows("tb_gl_trans", "apprecord", false),
         rows("tb_gl_transsub", "apprecord", false), rows("tb_chq_chequetrans", "apprecord", true)}};
    if (itemKey == QLatin1String("D9")) return otherIncome;
    if (itemKey == QLatin1String("D10")) return ledger;
    return none;
}

namespace {

// The counters a step moves: a journal book's counter past its vouchers' numbers, a series'
// next number past the numbers the step's table holds.
const QVector<CounterRow>& counterRows() {
    static const QVector<CounterRow> rows{
        {QStringLiteral("tb_gl_book"), QStringLiteral("bookid"), QStringLiteral("docno"), QStringLiteral("runyn"),
         QStringLiteral("prefix"), QString(), false, QStringLiteral("tb_gl_trans"), QStringLiteral("docno"),
         QStringLiteral("bookid")},
        {QStringLiteral("tb_sys_docruning"), QStringLiteral("id"), QStringLiteral("lastdocno"), QString(), QString(),
         QStringLiteral("pattern"), true, QString(), QStringLiteral("docno"), QString()},
    };
    return rows;
}

}  // namespace

const CounterRow& bookCounterRow() { return counterRows()[0]; }
const CounterRow& seriesCounterRow() { return counterRows()[1]; }

}  // namespace transfer
