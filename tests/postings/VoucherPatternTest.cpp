#include "postings/PatternProposer.h"
#include "postings/TransferFee.h"
#include "postings/VoucherPattern.h"
#include "support/CompanyDbFixture.h"

using namespace postings;

namespace {

Decimal money(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// A line as "account debit credit", amounts with two places.
// A system pattern's proposal as a family's proposer makes it: the amounts given, the
// person's account read.
std::optional<ProposedVoucher> proposeFromPattern(Connection& conn, const QString& patternid,
                                                  const DocumentAmounts& amounts, const QString& personCode) {
    PatternProposer proposer(conn);
    return proposer.propose(patternid, [&](const PatternUse& use, DocumentAmounts& a, PatternAccounts& accounts) {
        a = amounts;
        if (use.uses(AccountFrom::Person)) accounts.person = proposer.personAccount(use.personSide(), personCode);
    });
}

QStringList texts(const VoucherLines& lines) {
    QStringList out;
    for (const VoucherLine& l : lines)
        out << QStringLiteral("%1 %2 %3").arg(l.accno, l.debit.toString(2), l.credit.toString(2));
    return out;
}

DocumentAmounts amountsOf(const char* afterDiscount, const char* vat, const char* grandTotal,
                          const char* discount = "0") {
    DocumentAmounts a;
    a.afterDiscount = money(afterDiscount);
    a.vat = money(vat);
    a.grandTotal = money(grandTotal);
    a.discount = money(discount);
    a.total = a.afterDiscount + a.discount;
    a.withholding = money("30");
    // Three lines on two product accounts, in no order.
    a.productLines = {{QStringLiteral("4120"), QStringLiteral("ขายบริการ"), money("600")},
                      {QStringLiteral("4110"), QStringLiteral("ขายสินค้า"), money("150.25")},
                      {QStringLiteral("4110"), QStringLiteral("ขายสินค้า"), money("249.75")}};
    return a;
}

class VoucherPatternTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // The person P1 is a customer on 1130 and a supplier on 2110.
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, acc_no) VALUES ('P1', 'ลูกค้า', '1130')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name, acc_no) VALUES ('P1', 'ผู้ขาย', '2110')"));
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

TEST_P(VoucherPatternTest, EveryPatternOfANewCompanyFillsItsLines) {
    const char* const all = "X1|X2|X3|X4|X5";
    const DocumentAmounts vat = amountsOf("1000", "70", "1070");
    const DocumentAmounts noVat = amountsOf("1000", "0", "1000");
    const DocumentAmounts sale = amountsOf("1000", "70", "1020", "50");
    DocumentAmounts bank;
    bank.bankAmount = money("1000");
    bank.withholding = money("30");
    bank.accountFee = money("20");
    bank.cashFee = money("15");
    // The persons of a cheque document's cheques: summed per account, in account order.
    bank.personLines = {{QStringLiteral("2110"), QString(), money("600")},
                        {QStringLiteral("1130"), QStringLiteral("debtors"), money("300")},
                        {QStringLiteral("2110"), QStringLiteral("creditors"), money("100")}};
    const struct {
        const char* id;
        const char* accounts;  // the pattern's rows in order; "" a row without an account
        const DocumentAmounts& amounts;
        QStringList lines;
    } cases[] = {
        // Payable creation: debits from rows 1 and 2, the credit on row 3, 4, or the supplier.
        {"$AP01", all, vat, {"X1 1000.00 0.00", "X2 70.00 0.00", "X3 0.00 1070.00"}},
        {"$AP01", "|X2|X3|X4|X5", vat, {"X2 70.00 0.00", "X3 0.00 1070.00"}},
        {"$AP01", "X1|X2|X3|X4|X5|X6", vat, {"X1 1000.00 0.00", "X2 70.00 0.00", "X3 0.00 1070.00"}},
        {"$AP02", "|X2|X3|X4|X5", vat, {" 1000.00 0.00", "X2 70.00 0.00", "X3 0.00 1070.00"}},
        {"$AP03", "X1|X2|||X5", vat, {"X1 1000.00 0.00", "X2 70.00 0.00", "2110 0.00 1070.00"}},
        {"$AP05", "X1|X2||X4|X5", vat, {"X1 1000.00 0.00", "X2 70.00 0.00", "X4 0.00 1070.00"}},
        {"$AP06", all, noVat, {"X1 1000.00 0.00", "X3 0.00 1000.00"}},
        {"$AP07", "X1||X3|X4|X5", vat, {"X1 1000.00 0.00", "X3 0.00 1070.00"}},
        {"$AP08", "X1|X2|||", vat, {"X1 1000.00 0.00", "X2 70.00 0.00", "2110 0.00 1070.00"}},
        {"$AP08", "X1|X2||", vat, {"X1 1000.00 0.00", "X2 70.00 0.00"}},
        // Three rows: pattern accounts debited, the person credited, or the other way.
        {"$AP04", all, vat, {"X1 1000.00 0.00", "X2 70.00 0.00", "2110 0.00 1070.00"}},
        {"$AP04", "X1|X2", vat, {"X1 1000.00 0.00", "X2 70.00 0.00"}},
        {"$AR03", "|X2|X3", noVat, {" 1000.00 0.00", "1130 0.00 1000.00"}},
        {"$AR04", all, vat, {"X1 1000.00 0.00", "X2 70.00 0.00", "1130 0.00 1070.00"}},
        {"$AP12", all, vat, {"2110 1070.00 0.00", "X2 0.00 1000.00", "X3 0.00 70.00"}},
        {"$AR01", all, vat, {"1130 1070.00 0.00", "X2 0.00 1000.00", "X3 0.00 70.00"}},
        {"$AR02", "X1|X2|", vat, {"1130 1070.00 0.00", "X2 0.00 1000.00"}},
        // Payable decrease: the debit on row 1, 2 or the supplier; credits from rows 4 and 5.
        {"$AP09", all, vat, {"X1 1070.00 0.00", "X4 0.00 1000.00", "X5 0.00 70.00"}},
        {"$AP09", "X1|X2|X3||X5", vat, {"X1 1070.00 0.00", "X5 0.00 70.00"}},
        {"$AP10", "|X2|X3||X5", vat, {"X2 1070.00 0.00", " 0.00 1000.00", "X5 0.00 70.00"}},
        {"$AP11", "||X3|X4|X5", vat, {"2110 1070.00 0.00", "X4 0.00 1000.00", "X5 0.00 70.00"}},
        {"$AP13", all, noVat, {"X1 1000.00 0.00", "X4 0.00 1000.00"}},
        {"$AP14", "|X2|X3|X4", vat, {"X2 1070.00 0.00", "X4 0.00 1000.00"}},
        {"$AP15", "||", vat, {"2110 1070.00 0.00"}},
        {"$AP16", "X1|X2|X3|X4|", vat, {"X1 1070.00 0.00", "X4 0.00 1000.00"}},
        // Credit sale and sale increase: customer, discount, lines per product account, VAT.
        {"$SAL02",
         all,
         sale,
         {"1130 1020.00 0.00", "X2 50.00 0.00", "4110 0.00 400.00", "4120 0.00 600.00", "X4 0.00 70.00"}},
        {"$SAL03", all, vat, {"1130 1070.00 0.00", "4110 0.00 400.00", "4120 0.00 600.00", "X4 0.00 70.00"}},
        {"$SAL06", "X1|X2", sale, {"1130 1020.00 0.00", "X2 50.00 0.00"}},
        {"$SAL07", all, noVat, {"1130 1000.00 0.00", "4110 0.00 400.00", "4120 0.00 600.00"}},
        // Cash sale: payments debited (only the tax withheld here), lines and VAT credited.
        {"$SAL01", all, vat, {"X5 30.00 0.00"}},
        // Sales return: the lines' total and the VAT debited, the customer credited.
        {"$SAL04", all, vat, {"X1 1000.00 0.00", "X2 70.00 0.00", "1130 0.00 1070.00"}},
        {"$SAL05", "X1|X2|X3|X4", sale, {"X1 1050.00 0.00", "X2 70.00 0.00", "1130 0.00 1020.00", "X4 0.00 50.00"}},
        // Receipts: the means of payment debited (only the tax withheld here); the customer
        // and the VAT's second row lie beyond five rows.
        {"$SAL08", all, vat, {"X5 30.00 0.00"}},
        {"$SAL09", all, vat, {"X5 30.00 0.00"}},
        {"$PUR01", all, vat, {"4110 400.00 0.00", "4120 600.00 0.00", "X2 70.00 0.00"}},
        // Credit purchase and purchase increase: lines per product account, VAT, supplier, discount.
        {"$PUR02", all, vat, {"4110 400.00 0.00", "4120 600.00 0.00", "X2 70.00 0.00", "2110 0.00 1070.00"}},
        {"$PUR03", "X1|X2", noVat, {"4110 400.00 0.00", "4120 600.00 0.00"}},
        // Purchase return: the supplier debited, the lines' total and the VAT credited.
        {"$PUR04", all, vat, {"2110 1070.00 0.00", "X3 0.00 1000.00", "X4 0.00 70.00"}},
        {"$PUR05", "X1|X2|X3", sale, {"2110 1020.00 0.00", "X2 50.00 0.00", "X3 0.00 1050.00"}},
        {"$PUR06",
         all,
         sale,
         {"4110 400.00 0.00", "4120 600.00 0.00", "X2 70.00 0.00", "2110 0.00 1020.00", "X4 0.00 50.00"}},
        {"$PUR07", "X1|X2|X3", sale, {"4110 400.00 0.00", "4120 600.00 0.00", "X2 70.00 0.00", "2110 0.00 1020.00"}},
        // Payments: the supplier debited with the total settled, the services' VAT on row 4.
        {"$PUR08", all, vat, {"2110 1000.00 0.00"}},
        {"$PUR09", all, vat, {"2110 1000.00 0.00", "X4 70.00 0.00"}},
        // The bank documents: the bank books (none given here) against the pattern's accounts.
        {"$CQ01", all, bank, {" 1000.00 0.00", "X2 0.00 1000.00"}},
        {"$CQ02", all, bank, {"X1 1000.00 0.00", " 0.00 1000.00"}},
        // Cheque clearing: the net to the bank book, the fee, the cheques in advance.
        {"$CQ03", all, bank, {" 980.00 0.00", "X2 20.00 0.00", "X3 0.00 1000.00"}},
        {"$CQ03", "X1|X2", vat, {}},
        {"$CQ05", all, bank, {"X1 1000.00 0.00", " 0.00 1000.00"}},
        // Cheque returns: each person's account with the sum of its cheques.
        {"$CQ04",
         all,
         bank,
         {"1130 300.00 0.00", "2110 700.00 0.00", "X2 20.00 0.00", " 0.00 20.00", "X4 0.00 1000.00"}},
        {"$CQ06",
         all,
         bank,
         {"X1 1000.00 0.00", "X2 20.00 0.00", " 0.00 20.00", "1130 0.00 300.00", "2110 0.00 700.00"}},
        {"$CQ07", all, bank, {" 1000.00 0.00", "X2 35.00 0.00", "X3 0.00 15.00", " 0.00 1020.00"}},
        {"$CQ08", all, bank, {" 970.00 0.00", "X2 30.00 0.00", "X3 0.00 1000.00"}},
        {"$CQ09", all, bank, {"X1 1000.00 0.00", " 0.00 970.00", "X3 0.00 30.00"}},
    };
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00000', "
                       "description = 'บันทึก @per_name'"));
    QSet<QString> covered;
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        SCOPED_TRACE(std::string(c.id) + " " + c.accounts);
        covered << id;
        setPatternRows(id, QString::fromLatin1(c.accounts));
        const std::optional<ProposedVoucher> v = proposeFromPattern(conn, id, c.amounts, QStringLiteral("P1"));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->bookid, QStringLiteral("JV"));
        EXPECT_EQ(v->branchid, QStringLiteral("00000"));
        EXPECT_EQ(withPersonName(v->description, QStringLiteral("ลูกค้า")), QStringLiteral("บันทึก ลูกค้า"));
        EXPECT_EQ(texts(v->lines), c.lines);
    }
    const QStringList ids = rowsOf(QStringLiteral("SELECT patternid FROM tb_gl_pattern_voucher"));
    EXPECT_EQ(ids.size(), 47);
    for (const QString& id : ids) EXPECT_TRUE(covered.contains(id)) << id.toStdString();
}

TEST_P(VoucherPatternTest, PatternsReadTheChartAndThePerson) {
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname) VALUES ('X1', 'ซื้อ, สินค้า')"));
    setPatternRows(QStringLiteral("$AP04"), QStringLiteral("X1|X2|X3"));
    const DocumentAmounts a = amountsOf("1000", "70", "1070");
    // The account's name comes from the chart (none for an account not in it); a person
    // that does not exist gives "-".
    const std::optional<ProposedVoucher> v = proposeFromPattern(conn, QStringLiteral("$AP04"), a, QStringLiteral("NO"));
    ASSERT_TRUE(v);
    ASSERT_EQ(v->lines.size(), 3);
    EXPECT_EQ(v->lines[0].accname, QStringLiteral("ซื้อ, สินค้า"));
    EXPECT_EQ(v->lines[1].accname, QString());
    EXPECT_EQ(v->lines[2].accno + v->lines[2].accname, QStringLiteral("--"));
    // An id differing only in letter case fills nothing; a pattern without rows is none.
    EXPECT_EQ(patternLayout(QStringLiteral("$ap04")), nullptr);
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = '$AP04'"));
    EXPECT_FALSE(proposeFromPattern(conn, QStringLiteral("$AP04"), a, QStringLiteral("P1")));
    EXPECT_FALSE(proposeFromPattern(conn, QStringLiteral("$NONE"), a, QStringLiteral("P1")));
}

TEST_P(VoucherPatternTest, UserTemplatesFillFromTheirVariables) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_template (tempid, bookid, branchid, description) "
                       "VALUES ('T1', 'PV', '00000', 'จ่าย @PER_NAME'), ('T0', 'JV', '', '')"));
    const struct {
        const char* accno;
        const char* drcr;
        const char* varid;
    } rows[] = {
        {"5100", "DR", "C1"}, {"5200", "cr", "C2"}, {"5300", "Dr", "C3"}, {"1150", "DR", "C4"},
        {"2130", "CR", "C5"}, {"2110", "CR", "C6"}, {"1110", "CR", "C7"}, {"9999", "XX", "C8"},
        {"8888", "DR", "c1"}, {"7777", "DR", "C9"}, {"6666", "ZZ", "C1"},
    };
    int item = 0;
    for (const auto& r : rows)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_template_sub (tempid, accno, accname, drcr, varid, rowitem) "
                                    "VALUES ('T1', ?, ?, ?, ?, ?)"),
                     {QString::fromLatin1(r.accno), QStringLiteral("ชื่อ ") + QLatin1String(r.accno),
                      QString::fromLatin1(r.drcr), QString::fromLatin1(r.varid), ++item});
    DocumentAmounts a = amountsOf("1000", "70", "1070");
    a.discount = Decimal();  // a variable worth 0 leaves its row out
    a.total = money("1000");
    a.withholding = money("-30");  // a negative amount stays on its own side
    const std::optional<ProposedVoucher> v = proposeFromTemplate(conn, QStringLiteral("T1"), a);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->bookid, QStringLiteral("PV"));
    EXPECT_EQ(withPersonName(v->description, QStringLiteral("ก")), QStringLiteral("จ่าย ก"));
    EXPECT_EQ(texts(v->lines),
              (QStringList{"5100 1000.00 0.00", "5300 1000.00 0.00", "1150 70.00 0.00", "2130 0.00 -30.00",
                           "2110 0.00 1070.00", "1110 0.00 1100.00", "9999 0.00 0.00"}));
    EXPECT_TRUE(v->lines.last().placeholder);
    EXPECT_EQ(v->lines.first().accname, QStringLiteral("ชื่อ 5100"));
    // A template without rows gives its header and no lines; an unknown one gives none.
    const std::optional<ProposedVoucher> empty = proposeFromTemplate(conn, QStringLiteral("T0"), a);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->bookid, QStringLiteral("JV"));
    EXPECT_TRUE(empty->lines.isEmpty());
    EXPECT_FALSE(proposeFromTemplate(conn, QStringLiteral("T2"), a));
}

// Every field of the lines, amounts with all their places.
QStringList allOf(const VoucherLines& lines) {
    QStringList out;
    for (const VoucherLine& l : lines)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                   .arg(l.accno, l.accname, l.debit.toString(4), l.credit.toString(4), l.description, l.depid,
                        l.projectid, l.placeholder ? QStringLiteral("P") : QString());
    return out;
}

// A proposer asked again and again writes each proposal's lines where it can: a caller's
// lines never change under it, and every proposal is what a fresh proposer gives.
TEST_P(VoucherPatternTest, AProposerAskedAgainGivesEachCallerLinesOfItsOwn) {
    setPatternRows(QStringLiteral("$SAL02"), QStringLiteral("X1|X2|X3|X4"));
    const QString g = QStringLiteral("ขายสินค้า");
    const QString s = QStringLiteral("ขายบริการ");
    // Accounts come and go, change their names and places; the discount and VAT rows too.
    const QVector<QVector<DocumentAmounts::ProductAmount>> steps = {
        {{"4110", g, money("400")}, {"4120", s, money("600")}, {"4130", s, money("1")}},
        {{"4110", g, money("400")}, {"4120", s, money("600.0001")}, {"4130", s, money("1")}},
        {{"4110", g, money("400")}},
        {{"4110", s, money("400")}, {"4140", g, money("2")}, {"4150", g, money("3")}, {"4160", g, money("4")}},
        {},
        {{"4120", s, money("5")}, {"4110", g, money("6")}, {"4120", s, money("7")}},
        {{"4111", g, money("400")}, {"4120", QString(), money("600")}},
    };
    PatternProposer proposer(conn);
    QVector<ProposedVoucher> held;
    QVector<QStringList> heldLines;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(round * 100 + i);
            DocumentAmounts a = amountsOf("1000", i % 2 ? "0" : "70", "1070", i % 3 ? "50" : "0");
            a.productLines = steps[i];
            a.productLinesByAccount = i != 5;  // the one step not in account order
            const std::optional<ProposedVoucher> v = proposer.propose(
                QStringLiteral("$SAL02"), [&](const PatternUse& use, DocumentAmounts& to, PatternAccounts& accounts) {
                    to = a;
                    accounts.person = proposer.personAccount(use.personSide(), QStringLiteral("P1"));
                });
            const std::optional<ProposedVoucher> fresh =
                proposeFromPattern(conn, QStringLiteral("$SAL02"), a, QStringLiteral("P1"));
            ASSERT_TRUE(v && fresh);
            EXPECT_EQ(allOf(v->lines), allOf(fresh->lines));
            // The first round's proposals are kept; some are changed by their callers.
            if (round > 0) continue;
            held << *v;
            heldLines << allOf(v->lines);
            if (i % 2 == 0 && !held.last().lines.isEmpty()) {
                VoucherLine& l = held.last().lines.first();
                l.description = QStringLiteral("typed");
                l.depid = QStringLiteral("D1");
                l.projectid = QStringLiteral("J1");
                l.placeholder = true;
                heldLines.last() = allOf(held.last().lines);
            }
        }
    for (int i = 0; i < held.size(); ++i) EXPECT_EQ(allOf(held[i].lines), heldLines[i]) << i;

    // Lines written over others: the rows there had other texts, fields the fill never sets,
    // and more or fewer rows than the fill's.
    const PatternLayout* layout = patternLayout(QStringLiteral("$SAL02"));
    ASSERT_TRUE(layout);
    const QVector<Account> rows = {{"X1", ""}, {"X2", "ส่วนลด"}, {"X3", ""}, {"X4", "ภาษีขาย"}};
    const Account person{QStringLiteral("1130"), QStringLiteral("ลูกหนี้")};
    for (const auto& lines : steps) {
        DocumentAmounts a = amountsOf("1000", "70", "1070", "50");
        a.productLines = lines;
        const QStringList fresh = allOf(fillPattern(*layout, rows, a, person));
        for (const qsizetype before : {0, 2, 5, 9}) {
            VoucherLines over;
            for (qsizetype r = 0; r < before; ++r)
                over << VoucherLine{QStringLiteral("41%1").arg(r),
                                    g,
                                    money("1"),
                                    money("2"),
                                    QStringLiteral("d"),
                                    r % 2 ? QStringLiteral("D") : QString(),
                                    QStringLiteral("J"),
                                    r % 3 == 0};
            fillPattern(over, *layout, rows, a, person, Account{}, Account{});
            EXPECT_EQ(allOf(over), fresh) << before;
        }
    }
}

// Product lines given again under one mark keep their accounts, so the proposer writes only
// the amounts over the rows it wrote before; whatever else changes between two proposals (a
// row's amount to 0 or back, the person, the pattern's rows, lines summed here) is written whole.
// A person's account and the lines are given copied in or where they are kept, alike.
TEST_P(VoucherPatternTest, AProposerFillingAgainUnderOneMarkGivesWhatAFreshFillGives) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, acc_no) VALUES ('P2', 'ลูกค้าสอง', '1131')"));
    const QString g = QStringLiteral("ขายสินค้า");
    const QString s = QStringLiteral("ขายบริการ");
    const QVector<DocumentAmounts::ProductAmount> one = {{"4110", g, money("0")}, {"4120", s, money("0")}};
    const QVector<DocumentAmounts::ProductAmount> other = {{"4110", s, money("0")}, {"4140", g, money("0")}};
    const QVector<DocumentAmounts::ProductAmount> unsorted = {{"4120", s, money("0")}, {"4110", g, money("0")}};
    const quint64 oneMark = newProductLinesMark();
    const quint64 otherMark = newProductLinesMark();
    const quint64 unsortedMark = newProductLinesMark();
    struct Step {
        const char* discount;
        const char* vat;
        const char* cash;
        const char* transfer;
        int lines;  // 0: one, 1: other, 2: unsorted (not one per account), 3: one without a mark
        const char* person;
        const char* patternRows;  // new rows for the pattern, or none
        bool held;                // the caller keeps this proposal
    };
    const Step steps[] = {
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"0", "70", "10", "0", 0, "P1", nullptr, false},
        {"0", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "5", 0, "P1", nullptr, false},
        {"50", "0", "0", "5", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 0, "P1", nullptr, true},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 0, "P2", nullptr, false},
        {"50", "70", "10", "0", 0, "P2", nullptr, false},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 1, "P1", nullptr, false},
        {"50", "70", "10", "0", 1, "P1", nullptr, true},
        {"50", "70", "10", "0", 1, "P1", nullptr, true},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 0, "P1", "X1|Y2|X3|Y4|X5|X6|X7|Y8|X9|X10", false},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 2, "P1", nullptr, false},
        {"50", "70", "10", "0", 2, "P1", nullptr, false},
        {"50", "70", "10", "0", 3, "P1", nullptr, false},
        {"50", "70", "10", "0", 3, "P1", nullptr, false},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 0, "P1", "X1|X2|X3|X4|X5", false},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
        {"50", "70", "10", "0", 0, "", nullptr, false},
        {"50", "70", "10", "0", 0, "", nullptr, false},
        {"50", "70", "10", "0", 0, "P1", nullptr, false},
    };
    for (const QString& id : {QStringLiteral("$SAL02"), QStringLiteral("$SAL01")}) {
        setPatternRows(id, QStringLiteral("X1|X2|X3|X4|X5|X6|X7|X8|X9|X10"));
        PatternProposer proposer(conn);
        QVector<ProposedVoucher> held;
        QVector<QStringList> heldLines;
        for (int i = 0; i < int(std::size(steps)); ++i) {
            SCOPED_TRACE(id.toStdString() + " " + std::to_string(i));
            const Step& step = steps[i];
            if (step.patternRows) {
                setPatternRows(id, QString::fromLatin1(step.patternRows));
                proposer.know(id, loadVoucherPattern(conn, id));
            }
            DocumentAmounts a = amountsOf("1000", step.vat, "1070", step.discount);
            a.cash = money(step.cash);
            a.transfer = money(step.transfer);
            a.otherIncome = money(i % 4 ? "0" : "3");
            a.productLines = step.lines == 1 ? other : step.lines == 2 ? unsorted : one;
            for (int l = 0; l < a.productLines.size(); ++l)
                a.productLines[l].amount = Decimal::fromRaw(qint64(i) * 10007 + l * 3 - (i == 4 ? 5000000 : 0));
            a.productLinesByAccount = step.lines != 2;
            a.productLinesMark = step.lines == 0   ? oneMark
                                 : step.lines == 1 ? otherMark
                                 : step.lines == 2 ? unsortedMark
                                                   : 0;
            const QString person = QString::fromLatin1(step.person);
            // Every other step gives the person's account and the lines where they are kept, not
            // copied in; a step without a person gives no person's account.
            const auto give = [&](PatternProposer& from, bool inPlace) {
                return [&, inPlace](const PatternUse& use, DocumentAmounts& to, PatternAccounts& accounts) {
                    to = a;
                    if (inPlace) {
                        to.productLines = {};
                        to.keptProductLines = &a.productLines;
                    }
                    if (!use.uses(AccountFrom::Person) || person.isEmpty()) return;
                    const Account& account = from.personAccount(use.personSide(), person);
                    if (inPlace)
                        accounts.keptPerson = &account;
                    else
                        accounts.person = account;
                };
            };
            const std::optional<ProposedVoucher> v = proposer.propose(id, give(proposer, i % 2 == 1));
            PatternProposer freshProposer(conn);
            const std::optional<ProposedVoucher> fresh = freshProposer.propose(id, give(freshProposer, false));
            ASSERT_TRUE(v && fresh);
            ASSERT_EQ(allOf(v->lines), allOf(fresh->lines));
            if (!step.held) continue;
            held << *v;
            heldLines << allOf(v->lines);
        }
        for (int i = 0; i < held.size(); ++i) EXPECT_EQ(allOf(held[i].lines), heldLines[i]) << i;
    }
}

INSTANTIATE_DB_TEST(VoucherPatternTest);

// Lines filled again over their plan, one amount changed (and changed back) at a time, are
// those of a fresh fill for every pattern: a row reads each amount it takes afresh.
TEST(PatternPlan, EachAmountChangedAloneFillsAsAFreshFillDoes) {
    QStringList ids;
    for (const auto& [prefix, count] :
         {std::pair{"$AP", 16}, std::pair{"$AR", 4}, std::pair{"$SAL", 9}, std::pair{"$PUR", 9}, std::pair{"$CQ", 9}})
        for (int i = 1; i <= count; ++i)
            ids << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'));
    DocumentAmounts base;
    Decimal DocumentAmounts::*const amounts[] = {
        &DocumentAmounts::total,       &DocumentAmounts::discount,      &DocumentAmounts::afterDiscount,
        &DocumentAmounts::vat,         &DocumentAmounts::withholding,   &DocumentAmounts::grandTotal,
        &DocumentAmounts::cash,        &DocumentAmounts::cheques,       &DocumentAmounts::transfer,
        &DocumentAmounts::transferFee, &DocumentAmounts::otherExpenses, &DocumentAmounts::otherIncome,
        &DocumentAmounts::bankAmount,  &DocumentAmounts::accountFee,    &DocumentAmounts::cashFee};
    for (int i = 0; i < int(std::size(amounts)); ++i) base.*amounts[i] = Decimal(100 * (i + 1));
    base.feeBySeller = true;
    base.productLines = {{"4110", "ขายสินค้า", money("400")}, {"4120", "ขายบริการ", money("600")}};
    base.productLinesByAccount = true;
    base.productLinesMark = newProductLinesMark();
    const Account person{QStringLiteral("1130"), QStringLiteral("ลูกหนี้")};
    const Account bank{QStringLiteral("1120"), QStringLiteral("ธนาคาร")};
    const Account other{QStringLiteral("1121"), QStringLiteral("ธนาคารสอง")};
    QVector<DocumentAmounts> changed;
    for (Decimal DocumentAmounts::*const amount : amounts)
        for (const char* to : {"0", "-3", "0.0001", "12345.6789"}) {
            changed << base;
            changed.last().*amount = money(to);
        }
    changed << base << base;
    changed[changed.size() - 2].vatIncluded = true;
    changed.last().feeBySeller = false;
    for (const QString& id : ids) {
        const PatternLayout* layout = patternLayout(id);
        ASSERT_TRUE(layout) << id.toStdString();
        for (const bool someEmpty : {false, true}) {
            QVector<Account> rows;
            for (int r = 0; r < 12; ++r)
                rows << Account{someEmpty && r % 2 == 0 ? QString() : QStringLiteral("X%1").arg(r), QString()};
            for (const DocumentAmounts& a : changed) {
                SCOPED_TRACE(id.toStdString() + (someEmpty ? " some empty" : ""));
                PatternPlan plan;
                VoucherLines lines;
                for (const DocumentAmounts* now : {&std::as_const(base), &a, &std::as_const(base)}) {
                    fillPattern(lines, plan, *layout, rows, *now, person, bank, other);
                    ASSERT_EQ(allOf(lines), allOf(fillPattern(*layout, rows, *now, person, bank, other)));
                }
            }
        }
    }
}

TEST(TransferFee, TwentyAndTenForEveryStartedTenThousand) {
    const struct {
        const char* amount;
        const char* fee;
    } cases[] = {
        {"0", "0"},        {"0.3", "20"},      {"0.5", "20"},         {"1", "30"},           {"10000", "30"},
        {"10000.5", "30"}, {"10000.51", "40"}, {"10001.5", "40"},     {"20000", "40"},       {"20001", "50"},
        {"25000", "50"},   {"100000", "120"},  {"32750000", "32770"}, {"50000000", "50020"},
    };
    for (const auto& c : cases) EXPECT_EQ(proposedTransferFee(money(c.amount)), money(c.fee)) << c.amount;
}

TEST(PersonName, EveryMarkerInAnyCaseIsReplaced) {
    EXPECT_EQ(withPersonName(QStringLiteral("@PER_NAME / @per_name / @Per_Name"), QStringLiteral("ก")),
              QStringLiteral("ก / ก / ก"));
    EXPECT_EQ(withPersonName(QStringLiteral("ขาย"), QStringLiteral("ก")), QStringLiteral("ขาย"));
}

}  // namespace
