#include "upkeep/CompanyTransfer.h"

#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/DbValue.h"
#include "db/RowInserts.h"
#include "documents/DocumentNumbering.h"
#include "documents/bank/BankKinds.h"
#include "documents/cRuning.h"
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
#include "upkeep/CopyEngine.h"
#include "upkeep/DumpCodec.h"
#include "upkeep/LedgerRun.h"
#include "upkeep/mDbUpkeep.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QVersionNumber>

#include <algorithm>
#include <filesystem>

using schema::Column;
using schema::Table;

namespace transfer {

std::function<void(const QString& procedure)> CompanyTransfer::stepHook;

namespace {

// Rows read per batch between two looks at the cancel.
constexpr int kRowsPerLook = 4096;
// Key tuples per delete statement.
constexpr int kKeysPerDelete = 400;

using Row = QVector<QVariant>;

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
        const QString v = QLatin1String(value);
        return NamedRule{QLatin1String(column), ColumnRule::Mapped,
                         [v](const QVariant& x) { return x.isNull() ? QVariant(v) : x; }};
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

    // The bank-book documents: one table holds two kinds numbered apart, so a number names
    // one document of either kind.
    struct Bank {
        const char* procedure;
        const char* caption;
        BankKind first, second;
    };
    for (const Bank& b :
         {Bank{"uf_transfer_tb_chq_depositdraw", "ฝาก/ถอน เงินสด", BankKind::Deposit, BankKind::Withdrawal},
          Bank{"uf_transfer_tb_chq_incomeexpense", "รายได้/ค่าใช้จ่าย ธนาคาร", BankKind::Income, BankKind::Charge},
          Bank{"uf_transfer_tb_chq_transfer", "โอนเงินระหว่างบัญชี", BankKind::Transfer, BankKind::Transfer}}) {
        const BankKindRow& k = bankKind(b.first);
        s = step(b.procedure, b.caption, "tb_chq_x");
        s.table = k.table;
        s.dateColumn = QStringLiteral("docdate");
        QStringList kinds{k.postingKind};
        s.series << seriesOf(k.series);
        if (b.second != b.first) {
            kinds << bankKind(b.second).postingKind;
            s.series << seriesOf(bankKind(b.second).series);
        }
        s.owned = ownedBySource({chq, kinds, number});
        v << s;
    }
    return v;
}

QVector<TransferStep> buildOtherIncomeSteps() {
    QVector<TransferStep> v;
    for (const OtherKindRow& k : otherKinds()) {
        const bool income = k.kind == OtherKind::Income;
        // Keyed (apprecord, docno).
        TransferStep s = income ? step("uf_transfer_tb_gl_income", "รายได้อื่น ๆ", "tb_gl_income")
                                : step("uf_transfer_tb_gl_expense", "ค่าใช้จ่ายอื่น ๆ", "tb_gl_expense");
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
    return {s};
}

// A NULL of the column written as `value`.
NamedRule nullAs(const char* column, const QVariant& value) {
    return NamedRule{QLatin1String(column), ColumnRule::Mapped,
                     [value](const QVariant& x) { return x.isNull() ? value : x; }};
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
        const Table* t = schema::Registry::instance().table(k.table);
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

// The rows of a table, whole, each value as the registry's column type binds it.
struct TableRows {
    const Table* table = nullptr;
    QVector<const Column*> columns;  // in row order
    QVector<Row> rows;
};

const Table& tableOf(const schema::Registry& reg, const QString& name) {
    const Table* t = reg.table(name);
    if (!t)
        throw SvError(5, QStringLiteral("ไม่พบตาราง %1 ในโครงสร้างข้อมูล").arg(name), QStringLiteral("CompanyTransfer"));
    return *t;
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

QStringList untouchedTables() {
    return {QStringLiteral("tb_sys_user"),
            QStringLiteral("tb_sys_groupuser"),
            QStringLiteral("tb_sys_grouppermission"),
            QStringLiteral("tb_sys_userpermission"),
            QStringLiteral("tb_sys_employee"),
            QStringLiteral("tb_sys_emptype"),
            QStringLiteral("tb_ic_location"),
            QStringLiteral("tb_sys_docruning")};
}

QString ItemOutcome::text() const {
    switch (status) {
        case Status::NotRun:
            return QStringLiteral("ไม่ได้โอน");
        case Status::NoOption:
            return QStringLiteral("ไม่ได้โอน: ไม่มีทางเลือก (N, S หรือ R)");
        case Status::NotBuilt:
            return QStringLiteral("ไม่ได้โอน: ยังไม่มีการโอนข้อมูลกลุ่มนี้");
        case Status::Copied:
            return kept > 0 ? QStringLiteral("โอนแล้ว (เก็บรหัสที่ยังใช้อยู่ %1 รายการ)").arg(kept) : QStringLiteral("โอนแล้ว");
        case Status::RolledBack:
            return QStringLiteral("ยกเลิกทั้งกลุ่ม: %1: %2").arg(step, message);
        case Status::Cancelled:
            return QStringLiteral("ผู้ใช้ยกเลิก: ไม่มีข้อมูลกลุ่มนี้ถูกโอน");
    }
    return QString();
}

CompanyTransfer::CompanyTransfer(Connection& source, LedgerRun& run, const schema::Registry& registry)
    : m_source(source), m_run(run), m_dest(run.conn()), m_registry(registry) {}

namespace {

class StepCopier {
public:
    StepCopier(Connection& source, LedgerRun& run) : m_source(source), m_dest(run.conn()), m_run(run) {}

    // Throws RunCancel when the run was asked to stop.
    void look() const { m_run.checkCancel(); }

    // The source's rows of a table (narrowed by a condition), ordered by its key.
    TableRows read(const Table& t, const SqlCondition& where) {
        TableRows out;
        out.table = &t;
        QStringList names;
        QVector<BulkRead::Kind> kinds;
        for (const Column& c : t.columns) {
            out.columns << &c;
            names << c.name;
            kinds << dump::bulkKind(c);
        }
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), t.name);
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.text;
        if (!t.key.isEmpty()) sql += QStringLiteral(" ORDER BY ") + t.key.join(QLatin1Char(','));
        const int n = int(names.size());
        auto badValue = [&](int i, const QString& why) {
            return SvError(5, QStringLiteral("ค่าของฟิลด์ %1 ตาราง %2 อ่านไม่ได้: %3").arg(t.columns[i].name, t.name, why),
                           QStringLiteral("CompanyTransfer"));
        };
        std::unique_ptr<BulkRead> bulk;
        if (where.values.isEmpty()) bulk = m_source.dialect().bulkRead(m_source.database(), sql, kinds);
        if (bulk) {
            dump::Field f;
            while (bulk->next()) {
                Row r(n);
                for (int i = 0; i < n; ++i) {
                    if (bulk->isNull(i)) continue;
                    if (t.columns[i].type == schema::Type::Blob) {
                        r[i] = bulk->value(i).toByteArray();
                        continue;
                    }
                    f.v = bulk->value(i);
                    f.null = false;
                    QString why;
                    r[i] = dump::readValue(f, t.columns[i], &why);
                    if (!why.isEmpty()) throw badValue(i, why);
                }
                out.rows << r;
                if (out.rows.size() % kRowsPerLook == 0) look();
            }
            return out;
        }
        QSqlQuery q = m_source.Query(sql, where.values);
        while (q.next()) {
            Row r(n);
            for (int i = 0; i < n; ++i) {
                if (q.isNull(i)) continue;
                const QVariant v = q.value(i);
                if (t.columns[i].type == schema::Type::Blob) {
                    r[i] = v.toByteArray();
                    continue;
                }
                dump::Field f;
                const Column& c = t.columns[i];
                QByteArray text;
                if (c.type == schema::Type::DateTime)
                    text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                else if (c.type == schema::Type::Money)
                    text = decimalFromDb(v).toString().toUtf8();  // a real, a whole or a decimal text
                else if (c.isExactNumber() && v.typeId() == QMetaType::Double)
                    text = QString::number(v.toDouble(), 'f', c.scale).toUtf8();  // never "1e-04"
                else
                    text = v.toString().toUtf8();
                f.v = text;
                QString why;
                r[i] = dump::readValue(f, t.columns[i], &why);
                if (!why.isEmpty()) throw badValue(i, why);
            }
            out.rows << r;
            if (out.rows.size() % kRowsPerLook == 0) look();
        }
        return out;
    }

    // The source's values of some columns, one list per row.
    QVector<QVariantList> sourceValues(const QString& table, const QStringList& columns, const SqlCondition& where) {
        return values(m_source, table, columns, where);
    }

    // The destination's values of some columns, one list per row.
    QVector<QVariantList> destValues(const QString& table, const QStringList& columns, const SqlCondition& where) {
        return values(m_dest, table, columns, where);
    }

    static QVector<QVariantList> values(Connection& conn, const QString& table, const QStringList& columns,
                                        const SqlCondition& where) {
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), table);
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.text;
        QSqlQuery q = conn.Query(sql, where.values);
        QVector<QVariantList> out;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < columns.size(); ++i) r << q.value(i);
            out << r;
        }
        return out;
    }

    // Deletes the rows of the tuples (values of `columns`, compared as the columns compare).
    void deleteKeys(const QString& table, const QStringList& columns, const QVector<QVariantList>& keys,
                    const SqlCondition& where) {
        const int per = std::max(1, std::min<int>(kKeysPerDelete, m_dest.dialect().maxBoundParameters() /
                                                                      std::max<qsizetype>(1, columns.size() + 8)));
        QStringList each;
        for (const QString& c : columns) each << c + QStringLiteral(" = ?");
        const QString tuple = QLatin1Char('(') + each.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        for (qsizetype from = 0; from < keys.size(); from += per) {
            const qsizetype n = std::min<qsizetype>(per, keys.size() - from);
            QVariantList params;
            for (qsizetype i = from; i < from + n; ++i)
                for (const QVariant& v : keys[i]) params << v;
            QString sql = QStringLiteral("DELETE FROM %1 WHERE (%2)").arg(table, QStringList(n, tuple).join(" OR "));
            if (!where.isEmpty()) {
                sql += QStringLiteral(" AND (") + where.text + QLatin1Char(')');
                params += where.values;
            }
            m_dest.Execute(sql, params);
            look();
        }
    }

    void deleteAll(const QString& table, const SqlCondition& where) {
        QString sql = QStringLiteral("DELETE FROM ") + table;
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.text;
        m_dest.Execute(sql, where.values);
    }

private:
    Connection& m_source;
    Connection& m_dest;
    LedgerRun& m_run;
};

// Rows already read, handed to the copy engine as its source: the columns it asks for, by
// name, in its order.
class ReadRows final : public CopySource {
public:
    ReadRows(const TableRows& rows, const QStringList& columns) : m_rows(rows) {
        for (const QString& name : columns) {
            int at = -1;
            for (int i = 0; i < rows.columns.size(); ++i)
                if (rows.columns[i]->name.compare(name, Qt::CaseInsensitive) == 0) at = i;
            if (at < 0)
                throw SvError(5, QStringLiteral("ตาราง %1 ไม่มีฟิลด์ %2").arg(rows.table->name, name),
                              QStringLiteral("CompanyTransfer"));
            m_at << at;
        }
    }
    qint64 rowCount() const override { return m_rows.rows.size(); }
    bool next() override { return ++m_row < m_rows.rows.size(); }
    QVariant value(int column) const override { return m_rows.rows[m_row][m_at[column]]; }

private:
    const TableRows& m_rows;
    QVector<int> m_at;
    qsizetype m_row = -1;
};

// The copy engine's declaration of a table read whole: every column from the source's
// column of its name, NULL kept, the step's named rules applied.
CopyMapping mappingOf(const QString& caption, const Table& t, const QVector<NamedRule>& rules) {
    CopyMapping m;
    m.caption = caption;
    m.sourceTable = t.name;
    m.destination = t.name;
    m.nullAsEmptyText = false;
    for (const Column& c : t.columns) {
        const NamedRule* r = nullptr;
        for (const NamedRule& nr : rules)
            if (nr.column.compare(c.name, Qt::CaseInsensitive) == 0) r = &nr;
        const QVariant zero = c.isExactNumber() ? QVariant::fromValue(Decimal()) : QVariant(qlonglong(0));
        if (!r) {
            m.columns << CopyColumn::from(c.name, c.name);
            continue;
        }
        switch (r->rule) {
            case ColumnRule::TableDefault:
                break;
            case ColumnRule::LeftNull:
                m.columns << CopyColumn::fixed(c.name, QVariant());
                break;
            case ColumnRule::Zero:
                m.columns << CopyColumn::fixed(c.name, zero);
                break;
            case ColumnRule::NullAsZero:
                m.columns
                    << CopyColumn::from(c.name, c.name).with({QStringLiteral("NULL เป็น 0"), [zero](const QVariant& v) {
                                                                  return v.isNull() ? zero : v;
                                                              }});
                break;
            case ColumnRule::Mapped:
                m.columns << CopyColumn::from(c.name, c.name).with({r->column, r->map});
                break;
        }
    }
    return m;
}

// A key as compared: folded as codes compare (case-blind) on both engines.
QString foldKey(const QVariantList& row, const QVector<int>& cols) {
    QString k;
    for (int c : cols) {
        const QVariant& v = row[c];
        k += v.isNull() ? QString(QChar(0x1e)) : v.toString().toCaseFolded();
        k += QChar(0x1f);
    }
    return k;
}

QVector<int> columnsAt(const CopyRows& rows, const QStringList& names) {
    QVector<int> out;
    for (const QString& n : names) {
        int found = -1;
        for (int i = 0; i < rows.columns.size(); ++i)
            if (rows.columns[i].compare(n, Qt::CaseInsensitive) == 0) found = i;
        if (found < 0)
            throw SvError(5, QStringLiteral("ตาราง %1 ไม่มีฟิลด์ %2").arg(rows.table->name, n),
                          QStringLiteral("CompanyTransfer"));
        out << found;
    }
    return out;
}

// The rows of `all` at the indexes, in that order.
CopyRows pick(const CopyRows& all, const QVector<qsizetype>& at) {
    CopyRows out;
    out.table = all.table;
    out.columns = all.columns;
    out.keyColumns = all.keyColumns;
    out.rows.reserve(at.size());
    for (qsizetype i : at) {
        out.rows << all.rows[i];
        out.sourceRows << all.sourceRows[i];
    }
    return out;
}

// The date range of a document step, bound.
SqlCondition dateCondition(const QString& column, const std::optional<QDate>& from, const std::optional<QDate>& to) {
    SqlCondition c;
    if (column.isEmpty()) return c;
    QStringList parts;
    if (from) {
        parts << column + QStringLiteral(" >= ?");
        c.values << QDateTime(*from, QTime(0, 0));
    }
    if (to) {
        parts << column + QStringLiteral(" < ?");
        c.values << QDateTime(to->addDays(1), QTime(0, 0));
    }
    c.text = parts.join(QStringLiteral(" AND "));
    return c;
}

// Both conditions (either may be empty).
SqlCondition both(const SqlCondition& a, const SqlCondition& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return SqlCondition{QLatin1Char('(') + a.text + QStringLiteral(") AND (") + b.text + QLatin1Char(')'),
                        a.values + b.values};
}

// The rows of a shared table that are not left to the documents of another item of the run.
SqlCondition notLeftOut(const SharedRows& shared, const QStringList& itemsRun, bool link) {
    SqlCondition c;
    if (shared.column.isEmpty() || !link) return c;
    QStringList marks;
    for (const ModuleItem& m : shared.modules)
        if (itemsRun.contains(m.item)) {
            marks << QStringLiteral("?");
            c.values << m.module;
        }
    if (marks.isEmpty()) return c;
    c.text = QStringLiteral("COALESCE(%1, '') NOT IN (%2)").arg(shared.column, marks.join(QLatin1Char(',')));
    if (!shared.always.isEmpty()) {
        c.text = QStringLiteral("(%1) OR (%2)").arg(c.text, shared.always.text);
        c.values += shared.always.values;
    }
    return c;
}

// A book's counter moves forward while prefix + counter is a voucher of that book in the
// destination's journal (never back).
void moveBookCounter(Connection& dest, const QVariant& book, const QString& prefix, const QString& start) {
    QSet<QString> held;
    QSqlQuery q = dest.Query(QStringLiteral("SELECT docno FROM tb_gl_trans WHERE bookid = ?"), {book});
    while (q.next()) held.insert(q.value(0).toString().trimmed().toCaseFolded());
    QString counter = start;
    for (int i = 0; i <= held.size() && held.contains((prefix + counter).trimmed().toCaseFolded()); ++i)
        counter = DocumentNumbering::nextBookCounter(counter);
    if (counter != start)
        dest.Execute(QStringLiteral("UPDATE tb_gl_book SET docno = ? WHERE bookid = ?"), {counter, book});
}

// The book counter rule on every book written that numbers its vouchers.
void moveBookCounters(Connection& dest, const CopyRows& written) {
    const QVector<int> cols = columnsAt(written, {QStringLiteral("bookid"), QStringLiteral("runyn"),
                                                  QStringLiteral("prefix"), QStringLiteral("docno")});
    for (const QVariantList& r : written.rows) {
        if (r[cols[1]].toInt() != 1 || r[cols[2]].isNull() || r[cols[3]].isNull()) continue;
        moveBookCounter(dest, r[cols[0]], r[cols[2]].toString(), r[cols[3]].toString());
    }
}

// The same on the destination's book of every voucher written.
void moveVoucherBookCounters(Connection& dest, const CopyRows& written) {
    const int at = columnsAt(written, {QStringLiteral("bookid")}).first();
    QSet<QString> seen;
    for (const QVariantList& r : written.rows) {
        const QVariant& book = r[at];
        if (book.isNull() || seen.contains(book.toString())) continue;
        seen.insert(book.toString());
        QSqlQuery q =
            dest.Query(QStringLiteral("SELECT runyn, prefix, docno FROM tb_gl_book WHERE bookid = ?"), {book});
        if (!q.next() || q.value(0).toInt() != 1 || q.isNull(1) || q.isNull(2)) continue;
        moveBookCounter(dest, book, q.value(1).toString(), q.value(2).toString());
    }
}

// A series' stored next number moves forward while a row of the table under the series'
// holders holds it (compared as numbers compare: trimmed, case-blind), never back.
void moveSeriesCounter(Connection& dest, const QString& table, const SeriesCounter& c) {
    const QString id = cRuning::fGetRuningID(c.series);
    QSqlQuery row = dest.Query(QStringLiteral("SELECT lastdocno, pattern FROM tb_sys_docruning WHERE id = ?"), {id});
    if (!row.next() || row.isNull(0)) return;
    const QString start = row.value(0).toString();
    const QString pattern = row.value(1).toString();
    if (start.trimmed().isEmpty()) return;
    QSet<QString> held;
    QString sql = QStringLiteral("SELECT docno FROM %1").arg(table);
    if (!c.holders.isEmpty()) sql += QStringLiteral(" WHERE ") + c.holders.text;
    QSqlQuery q = dest.Query(sql, c.holders.values);
    while (q.next()) held.insert(q.value(0).toString().trimmed().toCaseFolded());
    QString counter = start;
    for (qsizetype i = 0; i <= held.size() && held.contains(counter.trimmed().toCaseFolded()); ++i) {
        const QString next = cRuning::fGetNextDocNO(counter, pattern);
        if (next.isEmpty() || next == counter) break;
        counter = next;
    }
    if (counter != start)
        dest.Execute(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = ? WHERE id = ?"), {counter, id});
}

// An outcome whose item left nothing: no counts.
ItemOutcome rolledBack(const QString& key, ItemOutcome::Status status) {
    ItemOutcome o;
    o.key = key;
    o.status = status;
    return o;
}

}  // namespace

StepResult CompanyTransfer::copyStep(const TransferStep& step, Option option, const std::optional<QDate>& from,
                                     const std::optional<QDate>& to, bool link) {
    StepCopier io(m_source, m_run);
    CopyEngine engine(m_run, m_registry);
    StepResult result;
    const Table& table = tableOf(m_registry, step.table);
    const QStringList keyNames = step.key.isEmpty() ? table.key : step.key;
    if (keyNames.isEmpty())
        throw SvError(5, QStringLiteral("ตาราง %1 ไม่มีคีย์").arg(table.name), QStringLiteral("CompanyTransfer"));

    // The source's rows as the copy engine checks and binds them, the named rules applied.
    io.look();
    const CopyMapping mapping = mappingOf(step.caption, table, step.rules);
    const bool document = !step.dateColumn.isEmpty();
    const SqlCondition own = notLeftOut(step.shared, m_itemsRun, link);
    const SqlCondition range = dateCondition(step.dateColumn, from, to);
    const TableRows read = io.read(table, both(own, range));
    ReadRows readRows(read, mapping.sourceColumns());
    const CopyRows src = engine.read(mapping, readRows);
    const QVector<int> keyCols = columnsAt(src, keyNames);

    // Children and owned rows of the source, by their parent's key.
    struct Linked {
        const LinkedRows* decl;
        CopyMapping mapping;
        CopyRows rows;
        QStringList on;
        QHash<QString, QVector<qsizetype>> byKey;
    };
    QVector<Linked> linked;
    auto addLinked = [&](const LinkedRows& l) {
        Linked x;
        x.decl = &l;
        const Table& lt = tableOf(m_registry, l.table);
        x.mapping = mappingOf(step.caption, lt, l.rules);
        const TableRows lr = io.read(lt, l.where);
        ReadRows lrRows(lr, x.mapping.sourceColumns());
        x.rows = engine.read(x.mapping, lrRows);
        x.on = l.on.isEmpty() ? keyNames : l.on;
        const QVector<int> on = columnsAt(x.rows, x.on);
        // Through another table: its rows name the linked rows' values under the step's key.
        QHash<QString, QString> parentOf;
        QVector<int> viaKey, viaNamed;
        for (int i = 0; i < l.viaOn.size(); ++i) viaKey << i;
        for (int i = 0; i < l.viaColumns.size(); ++i) viaNamed << int(l.viaOn.size()) + i;
        if (!l.via.isEmpty())
            for (const QVariantList& r : io.sourceValues(l.via, l.viaOn + l.viaColumns, l.viaWhere))
                parentOf.insert(foldKey(r, viaNamed), foldKey(r, viaKey));
        for (qsizetype i = 0; i < x.rows.rows.size(); ++i) {
            const QString k = foldKey(x.rows.rows[i], on);
            if (l.via.isEmpty())
                x.byKey[k] << i;
            else if (const auto it = parentOf.constFind(k); it != parentOf.cend())
                x.byKey[*it] << i;
        }
        linked << x;
    };
    for (const LinkedRows& l : step.children) addLinked(l);
    for (const LinkedRows& l : step.owned)
        if (!l.onlyWithLink || link) addLinked(l);

    // The destination's keys.
    QVector<int> all;
    for (int i = 0; i < keyNames.size(); ++i) all << i;
    QHash<QString, QVariantList> destKeys;
    for (const QVariantList& k : io.destValues(table.name, keyNames, {})) destKeys.insert(foldKey(k, all), k);
    QSet<QString> srcKeys;
    for (const QVariantList& r : src.rows) srcKeys.insert(foldKey(r, keyCols));

    // The rows to write, and the destination keys whose rows (and children) go first.
    QVector<qsizetype> toWrite;
    QVector<QVariantList> goKeys;
    QSet<QString> keepKeys;
    bool clearAll = false;
    switch (option) {
        case Option::Clear:
            if (document) {
                // The destination's documents inside the range, and those the source writes.
                QSet<QString> going;
                for (const QVariantList& k : io.destValues(table.name, keyNames, both(own, range))) {
                    going.insert(foldKey(k, all));
                    goKeys << k;
                }
                for (const QString& k : srcKeys) {
                    const auto it = destKeys.constFind(k);
                    if (it != destKeys.cend() && !going.contains(k)) goKeys << it.value();
                }
                for (qsizetype i = 0; i < src.rows.size(); ++i) toWrite << i;
                break;
            }
            {
                QSet<QString> used;
                if (!step.inUseView.isEmpty() && m_registry.view(step.inUseView)) {
                    QSqlQuery q = m_dest.Query(QStringLiteral("SELECT DISTINCT ID FROM %1").arg(step.inUseView));
                    while (q.next())
                        if (!q.isNull(0)) used.insert(foldKey({q.value(0)}, {0}));
                }
                for (auto it = destKeys.cbegin(); it != destKeys.cend(); ++it) {
                    if (!srcKeys.contains(it.key()) && used.contains(foldKey(it.value(), {0}))) {
                        keepKeys.insert(it.key());
                        result.keptCodes << it.value().first().toString();
                    } else {
                        goKeys << it.value();
                    }
                }
                clearAll = keepKeys.isEmpty();
                for (qsizetype i = 0; i < src.rows.size(); ++i) toWrite << i;
            }
            break;
        case Option::Skip:
            for (qsizetype i = 0; i < src.rows.size(); ++i)
                if (!destKeys.contains(foldKey(src.rows[i], keyCols))) toWrite << i;
            break;
        case Option::Replace:
            for (qsizetype i = 0; i < src.rows.size(); ++i) {
                const auto it = destKeys.constFind(foldKey(src.rows[i], keyCols));
                if (it != destKeys.cend()) goKeys << it.value();
                toWrite << i;
            }
            break;
    }
    result.kept = keepKeys.size();
    std::sort(result.keptCodes.begin(), result.keptCodes.end());

    // Away first: the rows replaced or cleared, and the linked rows of every row written
    // (a destination may hold lines of a key it has no header for); under N every linked
    // row but those of the rows kept.
    if (clearAll)
        io.deleteAll(table.name, {});
    else if (!goKeys.isEmpty())
        io.deleteKeys(table.name, keyNames, goKeys, {});
    QSet<QString> written;
    for (qsizetype i : toWrite) written.insert(foldKey(src.rows[i], keyCols));
    // A document's linked rows go with it: those of the documents removed and written.
    if (document)
        for (const QVariantList& k : goKeys) written.insert(foldKey(k, all));
    for (const Linked& l : linked) {
        if (clearAll) {
            io.deleteAll(l.decl->table, l.decl->where);
            continue;
        }
        QVector<QVariantList> keys;
        QSet<QString> seen;
        QVector<int> on;
        for (int i = 0; i < l.on.size(); ++i) on << i;
        if (!l.decl->via.isEmpty()) {
            // The destination's rows named by its rows of the other table under the keys going.
            const LinkedRows& d = *l.decl;
            QVector<int> viaKey, viaNamed;
            for (int i = 0; i < d.viaOn.size(); ++i) viaKey << i;
            for (int i = 0; i < d.viaColumns.size(); ++i) viaNamed << int(d.viaOn.size()) + i;
            for (const QVariantList& r : io.destValues(d.via, d.viaOn + d.viaColumns, d.viaWhere)) {
                if (!written.contains(foldKey(r, viaKey))) continue;
                const QString named = foldKey(r, viaNamed);
                if (seen.contains(named)) continue;
                seen.insert(named);
                keys << r.mid(d.viaOn.size());
            }
            io.deleteKeys(d.table, l.on, keys, d.where);
            continue;
        }
        for (const QVariantList& k : io.destValues(l.decl->table, l.on, l.decl->where)) {
            const QString key = foldKey(k, on);
            if (seen.contains(key)) continue;
            seen.insert(key);
            if (option == Option::Clear && !document ? !keepKeys.contains(key) : written.contains(key)) keys << k;
        }
        io.deleteKeys(l.decl->table, l.on, keys, l.decl->where);
    }

    // Then the rows and their linked rows, by the copy engine.
    const CopyRows rows = pick(src, toWrite);
    engine.write(mapping, rows);
    for (const Linked& l : linked) {
        QVector<qsizetype> at;
        for (qsizetype i : toWrite) {
            const auto it = l.byKey.constFind(foldKey(src.rows[i], keyCols));
            if (it != l.byKey.cend()) at += *it;
        }
        const CopyRows linkedRows = pick(l.rows, at);
        engine.write(l.mapping, linkedRows);
        if (l.decl->counter == CounterRule::VoucherBooks) moveVoucherBookCounters(m_dest, linkedRows);
        if (stepHook) stepHook(step.procedure + QLatin1Char('/') + l.decl->table);
    }
    for (const Column& c : table.columns)
        if (c.identity && !rows.rows.isEmpty()) {
            const QString sql = m_dest.dialect().resetIdentitySql(table.name, c.name);
            if (!sql.isEmpty()) m_dest.Execute(sql);
        }
    result.written = rows.rows.size();

    if (step.counter == CounterRule::BookCounter) moveBookCounters(m_dest, rows);
    if (step.counter == CounterRule::VoucherBooks) moveVoucherBookCounters(m_dest, rows);
    if (!rows.rows.isEmpty())
        for (const SeriesCounter& c : step.series) moveSeriesCounter(m_dest, table.name, c);
    if (stepHook) stepHook(step.procedure);
    return result;
}

QVector<ItemOutcome> CompanyTransfer::run(const QVector<TransferRow>& rows, bool link, const Hooks& hooks) {
    QVector<ItemOutcome> out;
    // One snapshot of the source for the whole run; nothing is written there.
    Transaction read(m_source);
    if (!m_source.dialect().snapshotSql().isEmpty()) m_source.Execute(m_source.dialect().snapshotSql());
    bool stopped = false;
    m_itemsRun.clear();
    for (const TransferRow& row : rows)
        if (row.ticked && optionOfLetter(row.option) && !stepsOf(row.key).isEmpty()) m_itemsRun << row.key;
    for (const TransferRow& row : rows) {
        ItemOutcome o;
        o.key = row.key;
        const std::optional<Option> option = optionOfLetter(row.option);
        const QVector<TransferStep>& steps = stepsOf(row.key);
        if (stopped || !row.ticked) {
            o.status = ItemOutcome::Status::NotRun;
        } else if (!option) {
            o.status = ItemOutcome::Status::NoOption;
        } else if (steps.isEmpty()) {
            o.status = ItemOutcome::Status::NotBuilt;
        } else {
            int done = 0;
            const TransferStep* current = nullptr;
            auto failedStep = [&] {
                return current ? QStringLiteral("%1 (%2)").arg(current->caption, current->procedure) : QString();
            };
            try {
                // The item's own transaction within the run's: it stands or goes whole.
                Transaction tx(m_dest);
                for (const TransferStep& s : steps) {
                    current = &s;
                    m_run.checkCancel();
                    if (hooks.progress) hooks.progress(row.text, s.caption, done * 100 / int(steps.size()));
                    const StepResult r = copyStep(s, *option, row.from, row.to, link);
                    o.count += r.written;
                    o.kept += r.kept;
                    ++done;
                }
                if (hooks.progress) hooks.progress(row.text, QString(), 100);
                tx.commit();
                o.status = ItemOutcome::Status::Copied;
            } catch (const RunCancel&) {
                o = rolledBack(row.key, ItemOutcome::Status::Cancelled);
                stopped = true;
            } catch (const SvError& e) {
                o = rolledBack(row.key, ItemOutcome::Status::RolledBack);
                o.step = failedStep();
                o.message = e.description();
            } catch (const std::exception& e) {
                o = rolledBack(row.key, ItemOutcome::Status::RolledBack);
                o.step = failedStep();
                o.message = QString::fromLocal8Bit(e.what());
            }
        }
        out << o;
    }
    // The cancel took back the item under way; the items before it stand with the run.
    m_run.setCancelFlag(nullptr);
    return out;
}

// ---- checks ---------------------------------------------------------------------------------

namespace {

QString sqliteFile(Connection& c) {
    QSqlQuery q = c.Query(QStringLiteral("PRAGMA database_list"));
    while (q.next())
        if (q.value(1).toString() == QLatin1String("main")) return q.value(2).toString();
    return QString();
}

}  // namespace

bool sameDatabase(Connection& a, Connection& b) {
    if (a.engine() != b.engine()) return false;
    if (a.engine() == DbEngine::SQLite) {
        const QString fa = sqliteFile(a), fb = sqliteFile(b);
        if (fa.isEmpty() || fb.isEmpty()) return false;
        std::error_code ec;
        const bool same = std::filesystem::equivalent(std::filesystem::path(fa.toStdString()),
                                                      std::filesystem::path(fb.toStdString()), ec);
        if (ec) throw SvError(5, QString::fromStdString(ec.message()), QStringLiteral("sameDatabase"));
        return same;
    }
    const QString where = QStringLiteral("SELECT current_database() || '/' || current_schema()");
    if (a.Scalar(where).toString() != b.Scalar(where).toString()) return false;
    // One server when the other connection sees a lock this one takes.
    const qint32 k1 = qint32(QRandomGenerator::global()->bounded(1 << 30));
    const qint32 k2 = qint32(QRandomGenerator::global()->bounded(1 << 30));
    a.Scalar(QStringLiteral("SELECT pg_advisory_lock(CAST(? AS integer), CAST(? AS integer))"), {k1, k2});
    qint64 seen = 0;
    try {
        seen = b.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                                       "CAST(classid AS bigint) = ? AND CAST(objid AS bigint) = ? AND objsubid = 2"),
                        {qint64(k1), qint64(k2)})
                   .toLongLong();
    } catch (...) {
        a.Scalar(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))"), {k1, k2});
        throw;
    }
    a.Scalar(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))"), {k1, k2});
    return seen > 0;
}

Structure structureOf(Connection& conn, QString* version) {
    const QString v = uf_get_dbversion(conn).trimmed();
    if (version) *version = v;
    const QVersionNumber have = QVersionNumber::fromString(v);
    const QVersionNumber ours = QVersionNumber::fromString(schema::kStructureVersion);
    if (v.isEmpty() || have.isNull()) return Structure::Unknown;
    if (have < ours) return Structure::Older;
    if (have > ours) return Structure::Newer;
    try {
        return structureIsCurrent(conn) ? Structure::Current : Structure::Older;
    } catch (...) {
        return Structure::Unknown;
    }
}

}  // namespace transfer
