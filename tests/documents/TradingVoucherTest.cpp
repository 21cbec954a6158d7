// The proposed voucher of the eight trading documents: for each kind and pattern variant
// the lines equal the expected ones and balance exactly; the staged voucher is found by
// the document's source; a rebuild reads the accounts it already has from memory.
#include "documents/DocumentTotals.h"
#include "documents/PostedState.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingVoucher.h"
#include "support/CompanyDbFixture.h"

#include <algorithm>
#include <random>

using postings::ProposedVoucher;
using postings::VoucherLines;

namespace {

Decimal money(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// A line as "account debit credit", amounts with two places.
QStringList texts(const VoucherLines& lines) {
    QStringList out;
    for (const auto& l : lines)
        out << QStringLiteral("%1 %2 %3").arg(l.accno, l.debit.toString(2), l.credit.toString(2));
    return out;
}

struct Line {
    const char* product;
    const char* amount;
    bool vat = true;
};

// A document of the kind with its lines and totals computed from them by the one totals
// function; payments are set by the case.
TradingDocument documentOf(TradingKind kind, int productType, VatMode mode, const char* discount,
                           std::initializer_list<Line> lines) {
    TradingDocument d;
    d.kind = kind;
    d.docno = QStringLiteral("D0001");
    d.personid = QStringLiteral("p1");
    d.productType = productType;
    d.vatType = int(mode);
    d.vatrate = Decimal(7);
    const LineDescriptor desc = salesLineDescriptor();
    QVector<TotalsLine> totalsLines;
    for (const Line& l : lines) {
        DocumentLine line = blankLine(desc);
        line.setText(salesline::ProductCode, QString::fromLatin1(l.product));
        line.setText(salesline::Name, QStringLiteral("รายการ ") + QString::fromLatin1(l.product));
        line.setText(salesline::VatMark, l.vat ? QStringLiteral("V") : QString());
        line.setAmount(salesline::Amount, money(l.amount));
        d.lines << line;
        totalsLines << TotalsLine{Decimal(), Decimal(), Decimal(), l.vat, money(l.amount)};
    }
    TotalsTerms terms;
    terms.vat = mode;
    terms.vatRate = Decimal(7);
    terms.discount = DocumentDiscount::amount(money(discount));
    const DocumentTotals t = computeTotals(totalsLines, terms);
    d.discount = t.discount;
    d.afterDiscount = t.afterDiscount;
    d.amountvat = t.vat;
    return d;
}

class TradingVoucherTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // P1 is a customer on 1130 and a supplier on 2110.
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, acc_no) VALUES ('P1', 'ลูกค้า', '1130')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name, acc_no) VALUES ('P1', 'ผู้ขาย', '2110')"));
        // Products: G1 and G2 share their accounts, S1 is a service, N1 has none.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product (productid, productname, acc_dr, acc_cr) VALUES "
                           "('G1', 'สินค้า 1', '1140', '4110'), ('G2', 'สินค้า 2', '1140', '4110'), "
                           "('S1', 'บริการ', '5100', '4120'), ('N1', 'ไม่มีบัญชี', NULL, NULL)"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, acc_no) "
                           "VALUES ('B1', 'ออมทรัพย์', '01', '1120')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname) VALUES "
                           "('4110', 'ขายสินค้า'), ('1120', 'เงินฝากธนาคาร'), ('1130', 'ลูกหนี้')"));
        conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00000'"));
        const char* const ten = "X1|X2|X3|X4|X5|X6|X7|X8|X9|X10";
        for (const char* id : {"$SAL01", "$PUR01"}) setPatternRows(QString::fromLatin1(id), QString::fromLatin1(ten));
        for (const char* id : {"$SAL02", "$SAL03", "$SAL04", "$SAL05", "$SAL06", "$SAL07", "$PUR02", "$PUR03", "$PUR04",
                               "$PUR05", "$PUR06", "$PUR07"})
            setPatternRows(QString::fromLatin1(id), QStringLiteral("X1|X2|X3|X4|X5"));
    }

    void setPatternRows(const QString& id, const QString& accounts) {
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = ?"), {id});
        const QStringList rows = accounts.split(QLatin1Char('|'));
        for (int i = 0; i < rows.size(); ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno, drcr) "
                                        "VALUES (?, ?, ?, 'D')"),
                         {id, (i + 1) * 10, rows[i]});
    }
};

void pay(TradingDocument& d, const char* cash, const char* cheque, const char* transfer, const char* fee,
         bool feeBySeller) {
    d.payCash = money(cash);
    d.payCheque = money(cheque);
    d.payTransfer = money(transfer);
    d.transferFee = money(fee);
    d.feeBySeller = feeBySeller;
    d.transferBookId = QStringLiteral("b1");
}

TEST_P(TradingVoucherTest, EveryKindAndVariantProposesItsLinesInBalance) {
    using K = TradingKind;
    const auto V = VatMode::Exclusive;
    const auto I = VatMode::Inclusive;
    const auto N = VatMode::None;
    struct Case {
        const char* name;
        TradingDocument doc;
        QStringList lines;
        bool balanced = true;
        const char* patternRows = nullptr;  // the kind's pattern rows for this case only
    };
    QVector<Case> cases;
    {
        // Cash sale, the seller bearing the fee: the bank book takes the transfer less it.
        TradingDocument d = documentOf(K::CashSale, 0, V, "0", {{"G1", "600"}, {"G2", "400"}});
        pay(d, "500", "0", "570", "30", true);
        cases << Case{"cash sale, fee borne",
                      d,
                      {"X1 500.00 0.00", "1120 540.00 0.00", "X4 30.00 0.00", "4110 0.00 1000.00", "X9 0.00 70.00"}};
        d.feeBySeller = false;
        cases << Case{"cash sale, fee not borne",
                      d,
                      {"X1 500.00 0.00", "1120 570.00 0.00", "4110 0.00 1000.00", "X9 0.00 70.00"}};
    }
    {
        // Every payment row, VAT included, a service and a product without account: VAT
        // 105.00 on 1,605.00 of VAT lines, shared 70.00 and 35.00.
        TradingDocument d = documentOf(K::CashSale, 1, I, "0", {{"S1", "1070"}, {"G1", "535"}, {"N1", "100", false}});
        pay(d, "1200", "300", "200", "20", true);
        d.payWithholding = money("20");
        d.payOther = money("10");
        d.incomeOther = money("25");
        cases << Case{
            "cash sale, every payment, VAT included",
            d,
            {"X1 1200.00 0.00", "X2 300.00 0.00", "1120 180.00 0.00", "X4 20.00 0.00", "X5 20.00 0.00", "X6 10.00 0.00",
             " 0.00 100.00", "4110 0.00 500.00", "4120 0.00 1000.00", "X9 0.00 105.00", "X10 0.00 25.00"}};
        TradingDocument n = documentOf(K::CashSale, 0, N, "100", {{"G1", "1000"}});
        pay(n, "900", "0", "0", "30", true);
        // A fee the seller bears without a transfer still gives its row: the proposal is off.
        cases << Case{"cash sale, no VAT, discount, fee without transfer",
                      n,
                      {"X1 900.00 0.00", "X4 30.00 0.00", "X7 100.00 0.00", "4110 0.00 1000.00"},
                      false};
    }
    {
        TradingDocument d = documentOf(K::CreditSale, 0, V, "50", {{"S1", "600"}, {"G1", "150.25"}, {"G2", "249.75"}});
        cases << Case{"credit sale, goods, discount",
                      d,
                      {"1130 1016.50 0.00", "X2 50.00 0.00", "4110 0.00 400.00", "4120 0.00 600.00", "X4 0.00 66.50"}};
        d.productType = 1;
        d.kind = K::SalesIncrease;
        cases << Case{"sale increase, services",
                      d,
                      {"1130 1016.50 0.00", "X2 50.00 0.00", "4110 0.00 400.00", "4120 0.00 600.00", "X4 0.00 66.50"}};
    }
    cases << Case{"credit sale, VAT included",
                  documentOf(K::CreditSale, 1, I, "0", {{"G1", "1070"}}),
                  {"1130 1070.00 0.00", "4110 0.00 1000.00", "X4 0.00 70.00"}};
    cases << Case{"credit sale, no VAT",
                  documentOf(K::CreditSale, 0, N, "0", {{"G1", "1000"}}),
                  {"1130 1000.00 0.00", "4110 0.00 1000.00"}};
    cases << Case{"sales return, goods",
                  documentOf(K::SalesReturn, 0, V, "50", {{"G1", "1000"}}),
                  {"X1 1000.00 0.00", "X2 66.50 0.00", "1130 0.00 1016.50", "X4 0.00 50.00"}};
    cases << Case{"sales return, services, VAT included",
                  documentOf(K::SalesReturn, 1, I, "0", {{"S1", "1070"}}),
                  {"X1 1000.00 0.00", "X2 70.00 0.00", "1130 0.00 1070.00"}};
    {
        // The worked cash purchase: the buyer bears the fee, then the seller does.
        TradingDocument d = documentOf(K::CashPurchase, 0, V, "100", {{"G1", "1000"}, {"S1", "200"}, {"G2", "500"}});
        pay(d, "700", "0", "1012", "30", false);
        cases << Case{"cash purchase, fee by the buyer",
                      d,
                      {"1140 1500.00 0.00", "5100 200.00 0.00", "X2 112.00 0.00", "X4 30.00 0.00", "X5 0.00 700.00",
                       "1120 0.00 1042.00", "X9 0.00 100.00"}};
        d.feeBySeller = true;
        cases << Case{"cash purchase, fee by the seller",
                      d,
                      {"1140 1500.00 0.00", "5100 200.00 0.00", "X2 112.00 0.00", "X5 0.00 700.00", "1120 0.00 1012.00",
                       "X9 0.00 100.00"}};
        pay(d, "560", "92", "1000", "30", true);
        d.payWithholding = money("40");
        d.payOther = money("15");
        d.incomeOther = money("35");
        cases << Case{"cash purchase, cheque, withholding, other income and expenses",
                      d,
                      {"1140 1500.00 0.00", "5100 200.00 0.00", "X2 112.00 0.00", "X3 15.00 0.00", "X5 0.00 560.00",
                       "X6 0.00 92.00", "1120 0.00 1000.00", "X8 0.00 40.00", "X9 0.00 100.00", "X10 0.00 35.00"}};
    }
    {
        // A transfer below the fee the seller bears: a negative debit; a bank book not on
        // file: no account. Rows past the tenth are passed over.
        TradingDocument d = documentOf(K::CashSale, 0, N, "0", {{"G1", "1000"}});
        pay(d, "990", "0", "10", "30", true);
        d.transferBookId = QStringLiteral("NONE");
        cases << Case{"cash sale, fee above the transfer, twelve pattern rows",
                      d,
                      {"X1 990.00 0.00", " -20.00 0.00", "X4 30.00 0.00", "4110 0.00 1000.00"},
                      true,
                      "X1|X2|X3|X4|X5|X6|X7|X8|X9|X10|X11|X12"};
        // A pattern of nine rows never proposes the other income.
        TradingDocument p = documentOf(K::CashPurchase, 0, N, "0", {{"G1", "1000"}});
        pay(p, "1025", "0", "0", "0", true);
        p.incomeOther = money("25");
        cases << Case{"cash purchase, nine pattern rows",
                      p,
                      {"1140 1000.00 0.00", "X5 0.00 1025.00"},
                      false,
                      "X1|X2|X3|X4|X5|X6|X7|X8|X9"};
    }
    cases << Case{"credit purchase, goods, accounts in order",
                  documentOf(K::CreditPurchase, 0, V, "0", {{"G1", "600"}, {"S1", "200"}, {"G2", "400"}}),
                  {"1140 1000.00 0.00", "5100 200.00 0.00", "X2 84.00 0.00", "2110 0.00 1284.00"}};
    cases << Case{"purchase increase, services, discount",
                  documentOf(K::PurchaseIncrease, 1, V, "50", {{"G1", "1000"}}),
                  {"1140 1000.00 0.00", "X2 66.50 0.00", "2110 0.00 1016.50", "X4 0.00 50.00"}};
    cases << Case{"credit purchase, VAT included, a line without VAT",
                  documentOf(K::CreditPurchase, 0, I, "0", {{"G1", "1070"}, {"S1", "30", false}}),
                  {"1140 1000.00 0.00", "5100 30.00 0.00", "X2 70.00 0.00", "2110 0.00 1100.00"}};
    cases << Case{"purchase return, goods",
                  documentOf(K::PurchaseReturn, 0, V, "50", {{"G1", "1000"}}),
                  {"2110 1016.50 0.00", "X2 50.00 0.00", "X3 0.00 1000.00", "X4 0.00 66.50"}};
    cases << Case{"purchase return, services, VAT included",
                  documentOf(K::PurchaseReturn, 1, I, "0", {{"S1", "1070"}}),
                  {"2110 1070.00 0.00", "X3 0.00 1000.00", "X4 0.00 70.00"}};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pattern = c.doc.row().pattern(c.doc.productType);
        if (c.patternRows) setPatternRows(pattern, QString::fromLatin1(c.patternRows));
        const std::optional<ProposedVoucher> v = proposedVoucher(conn, c.doc);
        if (c.patternRows) setPatternRows(pattern, QStringLiteral("X1|X2|X3|X4|X5|X6|X7|X8|X9|X10"));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->bookid, QStringLiteral("JV"));
        EXPECT_EQ(texts(v->lines), c.lines);
        const auto totals = postings::totalsOf(v->lines);
        EXPECT_EQ(totals.balanced(), c.balanced)
            << totals.debit.toString(4).toStdString() << " / " << totals.credit.toString(4).toStdString();
    }
}

TEST_P(TradingVoucherTest, ShortOrMissingPatternsAndTheLinesAccounts) {
    TradingDocument d = documentOf(TradingKind::CreditSale, 0, VatMode::Exclusive, "0",
                                   {{"G1", "10.0001"}, {"N1", "5"}, {"", "0"}, {"S1", "3.0004"}, {"ZZ", "1.9995"}});
    d.lines[2].setText(salesline::Name, QStringLiteral("  "));  // a blank line between lines
    // The sums keep every place; unknown and account-less products share the empty account.
    std::optional<ProposedVoucher> v = proposedVoucher(conn, d);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->lines.size(), 5);
    EXPECT_EQ(v->lines[1].accno, QString());
    EXPECT_EQ(v->lines[1].credit, money("6.9995"));
    EXPECT_EQ(v->lines[2].accname, QStringLiteral("ขายสินค้า"));
    EXPECT_EQ(v->lines[2].credit, money("10.0001"));
    EXPECT_EQ(v->lines[3].credit, money("3.0004"));
    EXPECT_EQ(v->lines[0].accname, QStringLiteral("ลูกหนี้"));
    EXPECT_TRUE(postings::totalsOf(v->lines).balanced());
    // A pattern of two rows: the customer and the discount row only; beyond the fourth
    // row nothing; no pattern at all: none.
    setPatternRows(QStringLiteral("$SAL02"), QStringLiteral("X1|X2"));
    EXPECT_EQ(texts(proposedVoucher(conn, d)->lines), QStringList{"1130 21.40 0.00"});
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = '$SAL02'"));
    EXPECT_FALSE(proposedVoucher(conn, d));
    // A customer that does not exist: "-" and "-", the amount kept.
    d.productType = 1;
    d.personid = QStringLiteral("NOBODY");
    v = proposedVoucher(conn, d);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->lines[0].accno + v->lines[0].accname, QStringLiteral("--"));
    EXPECT_EQ(v->lines[0].debit, money("21.40"));
}

TEST_P(TradingVoucherTest, ARebuildReadsOnlyWhatItHasNotReadAndRefreshReadsAgain) {
    TradingDocument d = documentOf(TradingKind::CashPurchase, 0, VatMode::None, "0", {{"G1", "100"}});
    pay(d, "100", "0", "0", "0", false);
    TradingVoucherBuilder builder(conn);
    EXPECT_EQ(texts(builder.propose(d)->lines), (QStringList{"1140 100.00 0.00", "X5 0.00 100.00"}));
    // The product's account changes in the books: the open proposal keeps what it read
    // until the refresh; an edited line is summed again at once.
    conn.Execute(QStringLiteral("UPDATE tb_ic_product SET acc_dr = '1150' WHERE productid = 'G1'"));
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'PV', description = 'ซื้อสด @PER_NAME' "
                       "WHERE patternid = '$PUR01'"));
    d.lines[0].setAmount(salesline::Amount, money("250"));
    d.payCash = money("250");
    std::optional<ProposedVoucher> v = builder.propose(d);
    EXPECT_EQ(texts(v->lines), (QStringList{"1140 250.00 0.00", "X5 0.00 250.00"}));
    EXPECT_EQ(v->bookid, QStringLiteral("JV"));
    builder.forget();
    v = builder.propose(d);
    EXPECT_EQ(texts(v->lines), (QStringList{"1150 250.00 0.00", "X5 0.00 250.00"}));
    EXPECT_EQ(v->bookid + v->description, QStringLiteral("PVซื้อสด @PER_NAME"));
}

// Every field of the lines, amounts with all their places.
QStringList exactTexts(const VoucherLines& lines) {
    QStringList out;
    for (const auto& l : lines)
        out << QStringLiteral("%1|%2|%3|%4").arg(l.accno, l.accname, l.debit.toString(4), l.credit.toString(4));
    return out;
}

TEST_P(TradingVoucherTest, TheLinesProductsReadAtOnceAreWhatEachLineReadsAlone) {
    // Codes in another case, repeated, not on file and without an account.
    for (const VatMode mode : {VatMode::Exclusive, VatMode::Inclusive}) {
        const TradingDocument d =
            documentOf(TradingKind::CreditSale, 0, mode, "0",
                       {{"g1", "10"}, {"G1", "5"}, {"s1", "3"}, {"ZZ", "2"}, {"N1", "1"}, {"g1", "1"}});
        const std::optional<ProposedVoucher> atOnce = proposedVoucher(conn, d);
        ASSERT_TRUE(atOnce);
        // The lines met one at a time, as they are typed: each line's product read alone.
        TradingVoucherBuilder builder(conn);
        TradingDocument typed = d;
        typed.lines.clear();
        std::optional<ProposedVoucher> alone;
        for (const DocumentLine& l : d.lines) {
            typed.lines << l;
            alone = builder.propose(typed);
        }
        ASSERT_TRUE(alone);
        EXPECT_EQ(exactTexts(atOnce->lines), exactTexts(alone->lines));
        if (mode == VatMode::Exclusive) {
            EXPECT_EQ(texts(atOnce->lines), (QStringList{"1130 23.54 0.00", " 0.00 3.00", "4110 0.00 16.00",
                                                         "4120 0.00 3.00", "X4 0.00 1.54"}));
        }
    }
}

// 300 random edits of a kept builder's document, each proposal compared with a fresh
// count. `toldRow`: each proposal is told the row the edit was at, also when the edit
// inserted or deleted a line or changed the VAT mode.
void followRandomEdits(Connection& conn, bool toldRow) {
    const char* const products[] = {"G1", "G2", "S1", "N1", "ZZ", "", " G1 "};
    const char* const names[] = {"รายการ", "  ", ""};
    const LineDescriptor desc = salesLineDescriptor();
    std::mt19937 random(20240315);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto randomLine = [&] {
        DocumentLine l = blankLine(desc);
        l.setText(salesline::ProductCode, QString::fromLatin1(products[pick(7)]));
        l.setText(salesline::Name, QString::fromUtf8(names[pick(5) == 0 ? 1 + pick(2) : 0]));
        l.setText(salesline::VatMark, pick(2) ? QStringLiteral("V") : QString());
        l.setAmount(salesline::Amount, Decimal::fromRaw(qint64(pick(2000000)) - 200000));
        return l;
    };
    // A long document, and a short one whose few accounts come and go.
    for (const auto& [kind, extraLines] :
         {std::pair{TradingKind::CreditSale, 20}, std::pair{TradingKind::CreditPurchase, 20},
          std::pair{TradingKind::CreditSale, 1}}) {
        TradingDocument d = documentOf(kind, 0, VatMode::Exclusive, "3", {{"G1", "10"}, {"S1", "20"}});
        for (int i = 0; i < extraLines; ++i) d.lines << randomLine();
        TradingVoucherBuilder builder(conn);
        for (int edit = 0; edit < 300; ++edit) {
            const int row = pick(int(d.lines.size()));
            switch (pick(9)) {
                case 0:
                    d.lines.insert(row, randomLine());
                    break;
                case 1:
                    if (d.lines.size() > 1) d.lines.removeAt(row);
                    break;
                case 2:
                    d.lines << randomLine();
                    break;
                case 3:
                    d.vatType = pick(3);
                    break;
                case 4:
                    d.lines[row] = randomLine();
                    break;
                case 5:
                    d.lines[row].setText(salesline::ProductCode, QString::fromLatin1(products[pick(7)]));
                    break;
                case 6:
                    d.lines[row].setText(salesline::Name, QString::fromUtf8(names[pick(3)]));
                    break;
                default:
                    d.lines[row].setAmount(salesline::Amount, Decimal::fromRaw(qint64(pick(2000000))));
                    break;
            }
            const std::optional<ProposedVoucher> kept = toldRow ? builder.propose(d, row) : builder.propose(d);
            const std::optional<ProposedVoucher> fresh = proposedVoucher(conn, d);
            ASSERT_TRUE(kept && fresh);
            ASSERT_EQ(exactTexts(kept->lines), exactTexts(fresh->lines)) << "after edit " << edit;
        }
    }
}

TEST_P(TradingVoucherTest, AKeptBuilderFollowsRandomEditsAsAFreshCountDoes) { followRandomEdits(conn, false); }

TEST_P(TradingVoucherTest, AKeptBuilderToldTheEditedRowFollowsAsAFreshCountDoes) { followRandomEdits(conn, true); }

// A short document's accounts change while their count stays: each proposal after an edit
// has the accounts of its lines, also where the rows are written over those of before.
TEST_P(TradingVoucherTest, AKeptBuilderFollowsAccountsThatChangeWhileTheirCountStays) {
    const struct {
        int row;
        const char* product;  // none: the amount alone
        const char* amount;
    } edits[] = {{0, nullptr, "11"}, {1, "N1", "20"},    {1, nullptr, "21"}, {0, nullptr, "12"}, {0, "S1", "12"},
                 {1, nullptr, "22"}, {0, nullptr, "13"}, {1, "G2", "22"},    {1, nullptr, "23"}, {0, nullptr, "14"},
                 {0, "N1", "14"},    {1, nullptr, "24"}, {0, nullptr, "15"}};
    TradingDocument d = documentOf(TradingKind::CreditSale, 0, VatMode::Exclusive, "3", {{"G1", "10"}, {"S1", "20"}});
    TradingVoucherBuilder builder(conn);
    ASSERT_TRUE(builder.propose(d));
    for (const auto& e : edits) {
        SCOPED_TRACE(std::string(e.product ? e.product : "") + " " + e.amount);
        if (e.product) d.lines[e.row].setText(salesline::ProductCode, QString::fromLatin1(e.product));
        d.lines[e.row].setAmount(salesline::Amount, money(e.amount));
        const std::optional<ProposedVoucher> kept = builder.propose(d, e.row);
        const std::optional<ProposedVoucher> fresh = proposedVoucher(conn, d);
        ASSERT_TRUE(kept && fresh);
        ASSERT_EQ(exactTexts(kept->lines), exactTexts(fresh->lines));
    }
}

TEST_P(TradingVoucherTest, TheStagedVoucherIsFoundByTheDocumentsSource) {
    using namespace postings;
    const TradingDocument sale = documentOf(TradingKind::CreditSale, 0, VatMode::None, "0", {{"G1", "100"}});
    TradingDocument purchase = sale;
    purchase.kind = TradingKind::CreditPurchase;
    EXPECT_FALSE(stagedVoucherOf(conn, sale.postingSource()));
    StagedVoucher staged;
    staged.branchid = QStringLiteral("00000");
    staged.docdate = QDate(2024, 1, 15);
    staged.docno = QStringLiteral("JV6701-0001");
    staged.description = QStringLiteral("ขายเชื่อ");
    staged.lines = proposedVoucher(conn, sale)->lines;
    PostingSource source = sale.postingSource();
    EXPECT_EQ(source, (PostingSource{module::Sales, QStringLiteral("SD"), QStringLiteral("D0001"), QString()}));
    source.book = QStringLiteral("JV");
    conn.BeginTrans();
    StagedVoucherWriter(conn).write(source, staged);
    conn.CommitTrans();
    // The purchase under the same number has none of it.
    EXPECT_FALSE(stagedVoucherOf(conn, purchase.postingSource()));
    const std::optional<StagedVoucher> found = stagedVoucherOf(conn, sale.postingSource());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->book, QStringLiteral("JV"));
    EXPECT_EQ(found->docno, staged.docno);
    EXPECT_EQ(texts(found->lines), texts(staged.lines));
}

// The lines staged from the ledger tab: a row with both sides or an amount without an
// account is refused, and the balance is checked exactly on the lines to be written (a
// row left out for its empty account cannot make up a difference).
TEST(StagedVoucherCheck, RefusesBothSidesAndImbalanceExactly) {
    auto line = [](const char* acc, const char* dr, const char* cr) {
        postings::VoucherLine l;
        l.accno = QString::fromLatin1(acc);
        l.debit = money(dr);
        l.credit = money(cr);
        return l;
    };
    struct Case {
        const char* name;
        VoucherLines rows;
        int keptLines;  // -1: refused
        const char* message = "";
    };
    const Case cases[] = {
        {"balanced", {line("1100", "107.00", "0"), line("", "0", "0"), line("4100", "0", "107.00")}, 2},
        {"account without amounts is a credit of 0", {line("1100", "0", "0")}, 1},
        {"both sides on one row", {line("1100", "100", "100")}, -1, "ทั้งเดบิตและเครดิต"},
        {"both sides that would cancel", {line("1100", "50", "0"), line("4100", "50", "100")}, -1, "ทั้งเดบิตและเครดิต"},
        {"one ten-thousandth off",
         {line("1100", "100.0001", "0"), line("4100", "0", "100")},
         -1,
         "การบันทึกบัญชีไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง.."},
        {"amount without account",
         {line("1100", "10", "0"), line("", "0", "10")},
         -1,
         "โปรดตรวจสอบ รูปแบบหรือการบันทึกบัญชี \r\nว่ามีการกำหนดผังบัญชีครบถ้วนถูกต้อง หรือไม่.."},
        {"unbalanced before an account missing",
         {line("", "10", "0"), line("4100", "0", "11")},
         -1,
         "การบันทึกบัญชีไม่ถูกต้อง"},
        {"negative debit balances a debit", {line("1100", "10", "0"), line("4100", "-10", "0")}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DocumentFault> f = ledgerEntryFault(c.rows, tradingKind(TradingKind::CashSale).ledger);
        if (c.keptLines >= 0) {
            EXPECT_FALSE(f) << f->message.toStdString();
            // The rows with an account pass; those with an amount are staged.
            const auto kept = std::count_if(c.rows.cbegin(), c.rows.cend(),
                                            [](const postings::VoucherLine& l) { return !l.accno.isEmpty(); });
            EXPECT_EQ(kept, c.keptLines);
            EXPECT_TRUE(postings::totalsOf(stagedRows(c.rows)).balanced());
        } else {
            if (!f)
                ADD_FAILURE() << "accepted";
            else
                EXPECT_TRUE(f->message.contains(QString::fromUtf8(c.message))) << f->message.toStdString();
        }
    }
}

INSTANTIATE_DB_TEST(TradingVoucherTest);

}  // namespace
