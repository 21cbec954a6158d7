// The voucher of a posting document printed from the document's own values: header
// fields by the kind of form, ledger lines, totals in words and the payment tab.
#include "printsources/ledger/PostingVoucherSource.h"
#include "support/CompanyDbFixture.h"
#include "support/FilledSource.h"

using namespace formprint;
using namespace printsources;

namespace {

// Fills the slots of a voucher from a value built in memory and compares them one by one, without
// a template or a page. Each test takes the balanced sample from document(), changes the few
// fields it is about and passes it to fill(), which runs a PostingVoucherSource over it and
// returns the header, the rows and the footer. The database supplies just the company name and the
// bank and branch names, which SetUp stores. The form name in the voucher decides which tax and
// payment fields are filled, so the same values give different slots under different names.
class PostingVoucherSourceTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = 'บริษัท ตัวอย่าง จำกัด'"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('002', 'ธนาคารกรุงเทพ')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('01', 'สีลม')"));
    }

    // The lines balance: 1,070 debit against 1,000 + 70 credit. The two sums are set by hand and
    // do not follow a test's later changes to the lines.
    static PostingVoucher document(const char* form) {
        PostingVoucher d;
        d.formName = QString::fromLatin1(form);
        d.docDate = QStringLiteral("15/01/2569");
        d.docNo = QStringLiteral("DOC-1");
        d.personName = QStringLiteral("บริษัท ลูกค้าดี จำกัด");
        d.description = QStringLiteral("คำอธิบายเอกสาร");
        d.taxNo = QStringLiteral("TX-1");
        // Five days after docDate, so that the D3 checks can tell which of the two dates was
        // printed.
        d.taxDate = QStringLiteral("20/01/2569");
        d.lines = {{QStringLiteral("1110-01"), QStringLiteral("เงินสด"), Decimal(1070), Decimal()},
                   {QStringLiteral("4110-01"), QStringLiteral("ขาย"), Decimal(), Decimal(1000)},
                   {QStringLiteral("2150-01"), QStringLiteral("ภาษีขาย"), Decimal(), Decimal(70)}};
        d.sumDr = d.sumCr = Decimal(1070);
        return d;
    }

    using Filled = FilledSource;
    Filled fill(const PostingVoucher& d) {
        PostingVoucherSource s(conn, d);
        return fillSource(s);
    }
};

TEST_P(PostingVoucherSourceTest, HeaderFieldsByKindOfForm) {
    // The sale and the cash purchase print the document date as the tax date, the next three forms
    // the voucher's own tax date. The last two print neither number nor date, although the voucher
    // carries both.
    const struct {
        const char* form;
        const char* taxNo;
        const char* taxDate;
    } cases[] = {{"frm_Sal_Saledebit", "TX-1", "15/01/2569"}, {"frm_Pur_Purchase_cash", "TX-1", "15/01/2569"},
                 {"frm_Ap_CreateAp", "TX-1", "20/01/2569"},   {"frm_Ar_Receive", "TX-1", "20/01/2569"},
                 {"frm_GL_Income", "TX-1", "20/01/2569"},     {"frm_Gl_Trans", "", ""},
                 {"frm_Chq_Cheque_In_Pass", "", ""}};
    for (const auto& c : cases) {
        const Filled f = fill(document(c.form));
        EXPECT_EQ(f.header.t[1], QStringLiteral("บริษัท ตัวอย่าง จำกัด")) << c.form;
        EXPECT_EQ(f.header.d[1], QStringLiteral("15/01/2569")) << c.form;
        EXPECT_EQ(f.header.t[8], QStringLiteral("DOC-1")) << c.form;
        EXPECT_EQ(f.header.t[15], QString::fromLatin1(c.taxNo)) << c.form;
        EXPECT_EQ(f.header.d[3], QString::fromLatin1(c.taxDate)) << c.form;
        EXPECT_TRUE(f.header.t[230].isEmpty()) << c.form;
    }
    // The ledger description, when not blank, is printed with its blanks.
    PostingVoucher d = document("frm_Sal_Saledebit");
    EXPECT_EQ(fill(d).header.t[10], QStringLiteral("คำอธิบายเอกสาร"));
    // Three blanks count as no ledger description, so T10 falls back to the document's
    // description.
    d.descriptionGL = QStringLiteral("   ");
    EXPECT_EQ(fill(d).header.t[10], QStringLiteral("คำอธิบายเอกสาร"));
    d.descriptionGL = QStringLiteral(" บันทึกขาย ");
    EXPECT_EQ(fill(d).header.t[10], QStringLiteral(" บันทึกขาย "));
}

TEST_P(PostingVoucherSourceTest, LinesEndAtTheFirstLineWithoutAnAccountName) {
    PostingVoucher d = document("frm_Sal_Saledebit");
    // The nameless line goes in between the sale and the VAT line. Printing stops there, so the
    // VAT line is lost too although it has a name, and two rows remain of four.
    d.lines.insert(2, {QStringLiteral("9999"), QString(), Decimal(5), Decimal()});
    d.lines[1].accNo.clear();  // a line without a number still prints
    const Filled f = fill(d);
    ASSERT_EQ(f.rows.size(), 2);
    EXPECT_EQ(f.rows[0].n[1], Decimal(1070));
    EXPECT_TRUE(f.rows[1].t[11].isEmpty());
    EXPECT_EQ(f.rows[1].n[2], Decimal(1000));
    // A credit sale: totals and words, no payment marks.
    EXPECT_EQ(f.footer.n[3], Decimal(1070));
    EXPECT_EQ(f.footer.t[13], QStringLiteral("(หนึ่งพันเจ็ดสิบบาทถ้วน)"));
    for (int slot : {20, 28, 29, 30, 31, 32, 33}) EXPECT_TRUE(f.footer.t[slot].isEmpty()) << slot;
}

TEST_P(PostingVoucherSourceTest, PaymentTabOfCashDocuments) {
    PostingVoucher d = document("frm_Pur_Purchase_cash");
    d.payTransfer = Decimal(500);
    d.transferAmount = Decimal(500);
    d.bankName = QStringLiteral("ธนาคารกรุงเทพ");
    d.bankBranchName = QStringLiteral("สีลม");
    // The second cheque has a blank number and is dropped whole, so its date x does not reach D2.
    // The third has an unknown bank but keeps its place in each list. Joined, the numbers are "
    // 111 ,222", and trimming the ends leaves "111 ,222".
    d.cheques = {{QStringLiteral(" 111 "), QStringLiteral("01/02/2569"), QStringLiteral("002"), QStringLiteral("01")},
                 {QStringLiteral("  "), QStringLiteral("x"), QStringLiteral("002"), QStringLiteral("01")},
                 {QStringLiteral("222"), QStringLiteral("02/02/2569"), QStringLiteral("999"), QStringLiteral("01")}};
    Filled f = fill(d);
    EXPECT_EQ(f.footer.t[29], QStringLiteral("X"));
    EXPECT_EQ(f.footer.t[30], QStringLiteral("X"));
    EXPECT_EQ(f.footer.t[33], QStringLiteral("ธนาคารกรุงเทพ-/-สีลม"));
    EXPECT_EQ(f.footer.t[20], QStringLiteral("111 ,222"));       // numbers as typed; the list's ends trimmed
    EXPECT_EQ(f.footer.t[31], QStringLiteral("ธนาคารกรุงเทพ,"));  // an unknown bank gives an empty entry
    EXPECT_EQ(f.footer.t[32], QStringLiteral("สีลม,สีลม"));
    EXPECT_EQ(f.footer.d[2], QStringLiteral("01/02/2569,02/02/2569"));
    EXPECT_TRUE(f.footer.t[28].isEmpty());
    d.payCash = Decimal(-1);  // any amount other than zero marks
    EXPECT_EQ(fill(d).footer.t[28], QStringLiteral("X"));
    // A purchase marks the transfer by its amount box, a sale by the bank text.
    d.transferAmount = Decimal();
    // payTransfer is still 500 here, so on a purchase that amount alone does not set the mark.
    EXPECT_TRUE(fill(d).footer.t[30].isEmpty());
    PostingVoucher s = document("frm_Sal_Salecash");
    s.payTransfer = Decimal(100);
    Filled sale = fill(s);
    // With no bank or branch name the separators are still printed, and that text is enough to
    // mark the transfer.
    EXPECT_EQ(sale.footer.t[33], QStringLiteral("-/-"));
    EXPECT_EQ(sale.footer.t[30], QStringLiteral("X"));
    // No transfer amount: neither the mark nor the bank.
    s.payTransfer = Decimal();
    // A bank name is given so that the empty T33 can only come from the zero amount.
    s.bankName = QStringLiteral("ธนาคารกรุงเทพ");
    EXPECT_TRUE(fill(s).footer.t[33].isEmpty());
    // Other income and expense always show the cash mark.
    EXPECT_EQ(fill(document("frm_GL_Expense")).footer.t[28], QStringLiteral("X"));
}

INSTANTIATE_DB_TEST(PostingVoucherSourceTest);

}  // namespace
