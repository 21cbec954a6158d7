/*
 * Builds one table of bank document kinds and hands out references into it, indexed by the integer
 * value of BankKind. The table is filled on the first call of bankKind and then kept, so a
 * returned reference stays valid while the program runs. For each kind, make fills the shared
 * fields and the code after it adds what sets the kind apart: its columns, a second book or the
 * tax withheld. The column lists are static objects of their own, so bankKind must first be called
 * after they are built.
 */
#include "documents/bank/BankKinds.h"

#include "core/Utf8.h"

#include <array>

namespace {

// The find list of a one-book kind: the bank book's name is that of its first deposit
// type, so a book kept under two types lists its documents once.
CodeSearch oneBookSearch(const char* table, const char* flag, int title) {
    // Table and flag go into the SQL as text, not as bound values, so they must stay constants of
    // this file.
    const QString t = u8(table);
    // A book with two types and three documents gives three rows here, where a join would give
    // six. Both caption lists, before and after the bar, follow the six selected columns in order,
    // so a column added to the select needs a caption in each.
    return CodeSearch{
        QStringLiteral("select d.docno,d.docdate,d.acc_id as accid,"
                       "(select b.acc_name from tb_sys_bankbook b where b.acc_id = d.acc_id order by b.acc_type "
                       "limit 1) as accname,d.description,d.amount from %1 d where (d.flagstatus = '%2') ")
            .arg(t, u8(flag)),
        u8("docno"),
        u8("เลขที่เอกสาร,วันที่เอกสาร,เลขที่สมุดฯ,ชื่อสมุดเงินฝาก,อธิบาย,จำนวนเงิน|docno,docdate,accid,accname,description,"
           "total"),
        title, 0};
}

// Shared by deposit and withdrawal, whose rows lie in the same table; flagstatus tells them apart.
const QStringList kDepositColumns = {u8("docno"),      u8("docdate"), u8("acc_id"), u8("amount"), u8("description"),
                                     u8("flagstatus"), u8("postgl"),  u8("editgl"), u8("emprec"), u8("docversion")};
const QStringList kIncomeColumns = {u8("docno"),     u8("docdate"),     u8("acc_id"),     u8("amount"),
                                    u8("amountpsd"), u8("description"), u8("flagstatus"), u8("postgl"),
                                    u8("editgl"),    u8("emprec"),      u8("docversion")};
// There is no flagstatus here, because transfers have a table to themselves; two books, two fees
// and the cheque number take the place of acc_id.
const QStringList kTransferColumns = {u8("docno"),     u8("docdate"), u8("description"), u8("acc_id_out"),
                                      u8("acc_id_in"), u8("amount"),  u8("fee_account"), u8("fee_cash"),
                                      u8("chqno"),     u8("postgl"),  u8("editgl"),      u8("emprec"),
                                      u8("docversion")};

BankKindRow make(BankKind kind, const char* window, const char* title, const char* table, const char* flag,
                 RuningKind series, const char* rights, const char* pattern, const char* postingKind,
                 CodeSearch search) {
    BankKindRow r;
    r.kind = kind;
    r.windowName = u8(window);
    r.title = u8(title);
    r.table = u8(table);
    r.flag = u8(flag);
    // The flag pointer must not be null: a kind without a flag passes an empty text, which leaves
    // the filter unset. With "+" the filter becomes flagstatus equal to "+".
    if (*flag) r.filter = {u8("flagstatus"), r.flag};
    r.series = series;
    r.rightsKey = u8(rights);
    r.patternId = u8(pattern);
    r.postingKind = u8(postingKind);
    r.search = std::move(search);
    return r;
}

const std::array<BankKindRow, kBankKindCount>& rows() {
    // A new kind needs its enumerator, a higher kBankKindCount and a block here; without the block
    // its entry would stay as default-constructed.
    static const std::array<BankKindRow, kBankKindCount> table = [] {
        std::array<BankKindRow, kBankKindCount> t;
        BankKindRow& dep = t[int(BankKind::Deposit)];
        dep = make(BankKind::Deposit, "frm_Chq_Deposit", "ฝากเงินสด", "tb_chq_depositdraw", "+", rkCHQ09, "70101_S2",
                   "$CQ01", "DP", oneBookSearch("tb_chq_depositdraw", "+", 18));
        dep.columns = kDepositColumns;

        BankKindRow& wd = t[int(BankKind::Withdrawal)];
        wd = make(BankKind::Withdrawal, "frm_Chq_Draw", "ถอนเงินสด", "tb_chq_depositdraw", "-", rkCHQ08, "70102_S2",
                  "$CQ02", "WD", oneBookSearch("tb_chq_depositdraw", "-", 19));
        wd.columns = kDepositColumns;

        BankKindRow& tr = t[int(BankKind::Transfer)];
        // A transfer writes its own search, since oneBookSearch reads acc_id and filters by flag,
        // and this table has neither.
        tr = make(
            BankKind::Transfer, "frm_Chq_TransferBook", "โอนเงินระหว่าง บ/ช", "tb_chq_transfer", "", rkCHQ12, "70103_S2",
            "$CQ07", "BT",
            CodeSearch{u8("select docno,docdate,acc_id_out,acc_id_in,chqno,description,amount from tb_chq_transfer "),
                       u8("docno"),
                       u8("เลขที่เอกสาร,วันที่เอกสาร,จาก เลขที่สมุดฯ,เข้า เลขที่สมุดฯ,เลขที่เช็ค,อธิบาย,จำนวนเงิน|docno,"
                          "docdate,from accid.,to accid.,chq no,description,total"),
                       20, 0});
        tr.twoBooks = true;
        tr.columns = kTransferColumns;

        BankKindRow& inc = t[int(BankKind::Income)];
        inc = make(BankKind::Income, "frm_Chq_Income", "รายได้ธนาคาร", "tb_chq_incomeexpense", "+", rkCHQ10, "70104_S2",
                   "$CQ08", "BI", oneBookSearch("tb_chq_incomeexpense", "+", 21));
        inc.withholding = true;
        inc.withholdingCaption = u8("ถูกหัก ณ ที่จ่าย");
        inc.columns = kIncomeColumns;

        BankKindRow& chg = t[int(BankKind::Charge)];
        chg = make(BankKind::Charge, "frm_Chq_Expense", "ค่าใช้จ่ายธนาคาร", "tb_chq_incomeexpense", "-", rkCHQ11,
                   "70105_S2", "$CQ09", "BE", oneBookSearch("tb_chq_incomeexpense", "-", 22));
        chg.withholding = true;
        chg.withholdingCaption = u8("หัก ณ ที่จ่าย");
        chg.columns = kIncomeColumns;
        return t;
    }();
    return table;
}

}  // namespace

// The index is not range checked, so the value must be one of the declared enumerators.
const BankKindRow& bankKind(BankKind kind) { return rows()[int(kind)]; }

const QVector<BankKind>& bankKinds() {
    static const QVector<BankKind> all = {BankKind::Deposit, BankKind::Withdrawal, BankKind::Transfer, BankKind::Income,
                                          BankKind::Charge};
    return all;
}
