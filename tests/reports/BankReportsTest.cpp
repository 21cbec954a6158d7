// The bank-book reports through their dialogs, over one company with a movement of every
// kind, on both engines: each book's statement closes on its balance as at the last date,
// and both equal its brought-forward amount plus the movements the test adds up from the
// documents it wrote; the listings list every document once, dated once per date.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "reportengine/ReportFormat.h"
#include "reports/bank/BankLayouts.h"
#include "reports/bank/BankMovements.h"
#include "support/ModalAnswers.h"
#include "support/PdfText.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

using namespace rpt;
using namespace reports;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }
QVariant day(const char* iso) {
    return iso ? QVariant(QDate::fromString(QLatin1String(iso), Qt::ISODate)) : QVariant();
}
QString moneyText(const Decimal& d) { return formatNumber(d, QStringLiteral("#,##0.00;(#,##0.00)")); }
QString dayText(const char* iso) { return gobjKeelwork().Date2Str(QDate::fromString(QLatin1String(iso), Qt::ISODate)); }

// A movement of a book as the test reads it off a document.
struct Move {
    QString book;
    QDate date;  // null: undated
    Decimal in, out;
};

class BankReportsTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        fill();
    }

    void exec(const QString& sql, const QVariantList& v = {}) { conn.Execute(sql, v); }
    static QVariant amt(const char* a) { return a ? QVariant::fromValue(dec(a)) : QVariant(); }

    void book(const char* id, const char* type, const char* name, const char* bf) {
        exec(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, bankid, bankbranchid, bf_term) "
                            "VALUES (?, ?, ?, 'K1', 'BR1', ?)"),
             {QLatin1String(id), QLatin1String(type), QLatin1String(name), amt(bf)});
    }
    void cash(const char* no, const char* date, const char* bk, const char* flag, const char* a) {
        exec(QStringLiteral("INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {QLatin1String(no), day(date), QLatin1String(bk), amt(a), QLatin1String(flag)});
        const Decimal v = dec(a);
        moves << Move{QLatin1String(bk), day(date).toDate(), *flag == '+' ? v : Decimal(),
                      *flag == '-' ? v : Decimal()};
    }
    void transfer(const char* no, const char* date, const char* out, const char* in, const char* a,
                  const char* feeAccount, const char* feeCash) {
        exec(QStringLiteral("INSERT INTO tb_chq_transfer (docno, docdate, acc_id_out, acc_id_in, amount, fee_account, "
                            "fee_cash, chqno) VALUES (?, ?, ?, ?, ?, ?, ?, 'TQ1')"),
             {QLatin1String(no), day(date), QLatin1String(out), QLatin1String(in), amt(a), amt(feeAccount),
              amt(feeCash)});
        // The fee on the account leaves the paying book; the one paid in cash moves no book.
        moves << Move{QLatin1String(out), day(date).toDate(), {}, dec(a) + dec(feeAccount)};
        moves << Move{QLatin1String(in), day(date).toDate(), dec(a), {}};
    }
    void incomeExpense(const char* no, const char* date, const char* bk, const char* flag, const char* a,
                       const char* psd) {
        exec(QStringLiteral("INSERT INTO tb_chq_incomeexpense (docno, docdate, acc_id, amount, amountpsd, flagstatus, "
                            "description) VALUES (?, ?, ?, ?, ?, ?, 'bank')"),
             {QLatin1String(no), day(date), QLatin1String(bk), amt(a), amt(psd), QLatin1String(flag)});
        const Decimal net = dec(a) - dec(psd);
        moves << Move{QLatin1String(bk), day(date).toDate(), *flag == '+' ? net : Decimal(),
                      *flag == '-' ? net : Decimal()};
    }
    void cheque(const char* docno, const char* inout, const char* chqno, const char* a) {
        exec(QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, docdate, acc_id, bankid, chqno, "
                            "chqstatus, amount, inout, status, rowitem, doctype, bookid, paydesc) VALUES "
                            "('AR', ?, '2024-04-01', 'B1', 'K1', ?, 'W', ?, ?, 'N', 1, '', '', 'payee')"),
             {QLatin1String(docno), QLatin1String(chqno), amt(a), QLatin1String(inout)});
    }
    // A clearing document of one cheque of the chosen direction into or out of a book.
    void cleared(const char* no, const char* type, const char* date, const char* bk, const char* chqno, const char* a,
                 const char* fee) {
        exec(QStringLiteral("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) VALUES (?, ?, ?, ?)"),
             {QLatin1String(no), QLatin1String(type), day(date), QLatin1String(bk)});
        exec(QStringLiteral("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, feeamount, "
                            "rowitem) VALUES (?, ?, ?, 'K1', ?, ?, 1)"),
             {QLatin1String(no), QLatin1String(type), QLatin1String(chqno), amt(a), amt(fee)});
        const bool in = QLatin1String(type) == QLatin1String("IP");
        // Received: in less the fee; issued: out with it.
        moves << Move{QLatin1String(bk), day(date).toDate(), in ? dec(a) - dec(fee) : Decimal(),
                      in ? Decimal() : dec(a) + dec(fee)};
    }

    void fill() {
        exec(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('K1', 'Bank One')"));
        exec(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('BR1', 'Centre')"));
        book("B1", "AAA", "book one", "1000.1234");  // one number under two deposit types
        book("B1", "ZZZ", "other name", "500");
        book("B2", "AAA", "book two", nullptr);  // no brought-forward amount
        book("B3", "AAA", "book three", "-250");
        bf = {{"B1", dec("1500.1234")}, {"B2", Decimal()}, {"B3", dec("-250")}};

        cash("D0", "2024-04-30", "B1", "+", "200");
        cash("DU", nullptr, "B1", "+", "50");  // undated
        cash("D1", "2024-05-10", "B1", "+", "1000.5555");
        cash("D2", "2024-05-10", "B1", "+", "10");
        cash("D9", "2024-05-11", "BX", "+", "70");  // its book is not on file
        cash("W1", "2024-05-15", "B1", "-", "300.25");
        cash("E1", "2024-05-05", "B3", "+", "0.005");  // half a satang twice
        cash("E2", "2024-05-06", "B3", "+", "0.005");
        transfer("T1", "2024-05-20", "B1", "B2", "400", "2.5", "1");
        transfer("T2", "2024-05-21", "B2", "BY", "10", "0", "0");  // into a book not on file
        incomeExpense("I1", "2024-05-25", "B2", "+", "1000", "30");
        incomeExpense("C1", "2024-05-31", "B1", "-", "100", "3");
        incomeExpense("C2", "2024-06-01", "B1", "-", "10", "0");  // after the last date
        // A received and an issued cheque of one bank and number: each clears in its direction.
        cheque("RC1", "I", "Q100", "600");
        cheque("PC1", "O", "Q200", "250");
        cheque("RC2", "I", "Q200", "999");
        cleared("CP1", "IP", "2024-05-12", "B2", "Q100", "600", "5");
        cleared("CP2", "OP", "2024-05-18", "B1", "Q200", "250", "1.25");
    }

    // The book's balance as at the day, added up from the documents.
    Decimal balanceAt(const QString& bk, const QDate& d) const {
        Decimal b = bf.value(bk);
        for (const Move& m : moves)
            if (m.book == bk && (m.date.isNull() || m.date <= d)) b += m.in - m.out;
        return b;
    }

    void dates(const QDate& from, const QDate& to) {
        dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(from);
        dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(to);
    }

    QVector<Move> moves;
    QMap<QString, Decimal> bf;
};

const QDate kFrom(2024, 5, 1), kTo(2024, 5, 31);

TEST_P(BankReportsTest, StatementClosesOnTheBalanceAsAtItsLastDate) {
    const QStringList books{"B1", "B2", "B3"};
    QStringList closing, broughtForward;
    Decimal total;
    for (const QString& b : books) {
        closing << moneyText(balanceAt(b, kTo));
        total += balanceAt(b, kTo);
        const Decimal f = balanceAt(b, kFrom.addDays(-1));
        if (!f.isZero()) broughtForward << formatNumber(f, QStringLiteral("#,##0.00"));
    }
    // The balances as at the last date.
    open(QStringLiteral("Rep_Chq_AccRemain"));
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - ยอดคงเหลือ"));
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(kTo);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtAccID")), books);
    EXPECT_EQ(texts(QStringLiteral("txtAccName")), (QStringList{"book one", "book two", "book three"}));
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), closing);
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), QStringList{moneyText(total)});
    EXPECT_EQ(texts(QStringLiteral("txtCount_Grand")), QStringList{"3"});
    EXPECT_EQ(texts(QStringLiteral("Text12")), QStringList{u8("รายงาน ยอดคงเหลือ")});
    // Hand-checked: B3 is -250 and two half satangs, counted at four places.
    EXPECT_EQ(closing[2], QStringLiteral("(249.99)"));
    EXPECT_EQ(closing[0], moneyText(dec("1500.1234") + dec("200") + dec("50") + dec("1000.5555") + dec("10") -
                                    dec("300.25") - dec("402.5") - dec("97") - dec("251.25")));

    // The statement over the month: brought forward as at the day before, closing as above.
    open(QStringLiteral("Rep_Chq_BankStatement"));
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - BANK STATEMENT"));
    dates(kFrom, kTo);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtacc_id")), books);
    EXPECT_EQ(texts(QStringLiteral("txtacc_name")), (QStringList{"book one", "book two", "book three"}));
    EXPECT_EQ(texts(QStringLiteral("txtBF")), broughtForward);  // B2's 0 left blank
    EXPECT_EQ(broughtForward[0], QStringLiteral("1,750.12"));   // the undated deposit counts
    EXPECT_EQ(broughtForward[1], QStringLiteral("-250.00"));
    EXPECT_EQ(texts(QStringLiteral("txtSumBal")), closing);
    EXPECT_EQ(texts(QStringLiteral("txtGrandBal")), QStringList{moneyText(total)});
    // B1: D1, D2, W1, CP2, T1, C1; B2: CP1, T1, T2, I1; B3: E1, E2.
    EXPECT_EQ(texts(QStringLiteral("txtDocNo")),
              (QStringList{"D1", "D2", "W1", "CP2", "T1", "C1", "CP1", "T1", "T2", "I1", "E1", "E2"}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), (QStringList{"6", "4", "2"}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Grand")), QStringList{"12"});
    // Money in and out; a zero side blank.
    const QStringList in = texts(QStringLiteral("txtIN")), out = texts(QStringLiteral("txtOut"));
    EXPECT_EQ(in.size() + out.size(), 12);
    EXPECT_TRUE(out.contains(QStringLiteral("251.25")));  // the issued cheque with its fee
    EXPECT_TRUE(in.contains(QStringLiteral("595.00")));   // the received one less its fee
    EXPECT_TRUE(out.contains(QStringLiteral("402.50")));
    Decimal grandIn, grandOut;
    for (const Move& m : moves)
        if (bf.contains(m.book) && m.date >= kFrom && m.date <= kTo) {
            grandIn += m.in;
            grandOut += m.out;
        }
    EXPECT_EQ(texts(QStringLiteral("txtGrandIN")), QStringList{moneyText(grandIn)});
    EXPECT_EQ(texts(QStringLiteral("txtGrandOut")), QStringList{moneyText(grandOut)});
    // Each book on its own page, its page number in its heading; no print date or time.
    ASSERT_EQ(shown.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        int headings = 0;
        for (const DrawOp& op : shown.page(p)->ops) headings += op.itemName == QLatin1String("txtacc_id");
        EXPECT_EQ(headings, 1) << p;
        EXPECT_TRUE(shown.texts(p).contains(QString::number(p + 1))) << p;
    }
    EXPECT_EQ(shown.opsOf(QStringLiteral("Field14")).size(), 3);
    for (const DrawOp& op : shown.opsOf(QStringLiteral("Field14"))) EXPECT_EQ(op.section, SectionKind::GroupHeader);
    EXPECT_TRUE(texts(QStringLiteral("fldPrintDate")).isEmpty());
    EXPECT_TRUE(texts(QStringLiteral("txtTime")).isEmpty());
    EXPECT_TRUE(overlapping().isEmpty()) << overlapping().join(u'|').toStdString();

    // Without a first date: the book's own brought-forward amount, the undated line listed first.
    dates(QDate(), kTo);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtBF")), (QStringList{"1,500.12", "-250.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtDocNo")).mid(0, 3), (QStringList{"DU", "D0", "D1"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumBal")), closing);

    // A book range of one book, a one-day range past every line.
    setRange(QStringLiteral("txtaccid"), QStringLiteral("B2"), QStringLiteral("B2"));
    dates(QDate(2024, 7, 1), QDate(2024, 7, 1));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtacc_id")), QStringList{"B2"});
    EXPECT_EQ(texts(QStringLiteral("txtSumBal")), QStringList{moneyText(balanceAt(QStringLiteral("B2"), kTo))});
}

// The bank transfers of receipts, payments and cash documents move their book: in less the
// fee, or out plus the fee, where the company bears it; the statement lists them, and the
// balance report, the statement and the balance view agree.
TEST_P(BankReportsTest, DocumentTransfersMoveTheStatementAndTheBalance) {
    struct Transfer {
        const char *no, *module, *date, *flag, *amount, *fee, *charged;
        const char *in, *out;  // the book's movement
    };
    const Transfer rows[] = {{"RV1", "AR", "2024-05-22", "+", "1044", "10", "Y", "1034", "0"},
                             {"PV1", "AP", "2024-05-23", "-", "500", "20", "Y", "0", "520"},
                             {"PV2", "AP", "2024-05-24", "-", "300", "15", "N", "0", "300"},
                             {"SS1", "SAL", "2024-05-26", "+", "200", "20", "N", "200", "0"}};
    for (const Transfer& t : rows) {
        exec(QStringLiteral("INSERT INTO tb_Sys_TransferMoney (docno_ref, docdate_ref, acc_bookid, amount, "
                            "amount_Cenvention, flagstatus, feeeffact, rowitem, apprecord, doctype, bookid) "
                            "VALUES (?, ?, 'B2', ?, ?, ?, ?, 1, ?, '', '')"),
             {QLatin1String(t.no), day(t.date), amt(t.amount), amt(t.fee), QLatin1String(t.flag),
              QLatin1String(t.charged), QLatin1String(t.module)});
        moves << Move{QStringLiteral("B2"), day(t.date).toDate(), dec(t.in), dec(t.out)};
    }
    const QString closing = moneyText(balanceAt(QStringLiteral("B2"), kTo));

    open(QStringLiteral("Rep_Chq_AccRemain"));
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(kTo);
    preview();
    ASSERT_EQ(texts(QStringLiteral("txtAccID")).value(1), QStringLiteral("B2"));
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")).value(1), closing);

    open(QStringLiteral("Rep_Chq_BankStatement"));
    setRange(QStringLiteral("txtaccid"), QStringLiteral("B2"), QStringLiteral("B2"));
    dates(kFrom, kTo);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtDocNo")), (QStringList{"CP1", "T1", "T2", "RV1", "PV1", "PV2", "I1", "SS1"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumBal")), QStringList{closing});
    const QStringList in = texts(QStringLiteral("txtIN")), out = texts(QStringLiteral("txtOut"));
    EXPECT_TRUE(in.contains(QStringLiteral("1,034.00"))) << in.join(u'|').toStdString();
    EXPECT_TRUE(in.contains(QStringLiteral("200.00")));
    EXPECT_TRUE(out.contains(QStringLiteral("520.00"))) << out.join(u'|').toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("300.00")));
    EXPECT_TRUE(shown.texts(0).contains(u8("รับเงินโอน")));
    EXPECT_TRUE(shown.texts(0).contains(u8("จ่ายเงินโอน")));

    // The balance view reads the same lines.
    const Decimal moved = decimalFromDb(
        conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM v_chq_accremain WHERE acc_id = 'B2' AND docdate <= ?"),
                    {QDate(2024, 5, 31)}));
    EXPECT_EQ(moved, balanceAt(QStringLiteral("B2"), kTo));
}

TEST_P(BankReportsTest, ListingsListEveryDocumentOnceDatedOncePerDate) {
    struct Case {
        const char* form;
        const char* caption;
        const char* title;
        QStringList docnos;
        const char* item;  // a column to check
        QStringList values;
        const char* grand;
    };
    const Case cases[] = {
        {"Rep_Chq_Deposit",
         "รายงาน - ฝากเงินสด",
         "รายงาน ฝากเงินสด",
         {"E1", "E2", "D1", "D2", "D9"},
         "txtAccID",
         {"B3", "B3", "B1", "B1", "BX"},
         "1,080.57"},
        {"Rep_Chq_Draw", "รายงาน - ถอนเงินสด", "รายงาน ถอนเงินสด", {"W1"}, "txtNetAmount", {"300.25"}, "300.25"},
        {"Rep_Chq_TransferBook",
         "รายงาน - โอนเงินระหว่างบัญชี",
         "รายงาน โอนเงินระหว่างบัญชี",
         {"T1", "T2"},
         "txtAccID_IN",
         {"B2//book two", "BY//"},
         "410.00"},
        {"Rep_Chq_Income",
         "รายงาน - รายได้ธนาคาร",
         "รายงาน รายได้ธนาคาร",
         {"I1"},
         "txtNetAmount",
         {"1,000.00"},
         "1,000.00"},
        {"Rep_Chq_Expense",
         "รายงาน - ค่าใช้จ่ายธนาคาร",
         "รายงาน ค่าใช้จ่ายธนาคาร",
         {"C1"},
         "txtNetAmount",
         {"100.00"},
         "100.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        open(QLatin1String(c.form));
        EXPECT_EQ(dialog->windowTitle(), u8(c.caption));
        dates(kFrom, kTo);
        preview();
        EXPECT_EQ(texts(QStringLiteral("Text12")), QStringList{u8(c.title)});
        EXPECT_EQ(texts(QStringLiteral("txtDocNo")), c.docnos);
        EXPECT_EQ(texts(QLatin1String(c.item)), c.values);
        EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), QStringList{QLatin1String(c.grand)});
        EXPECT_EQ(texts(QStringLiteral("txtCount_Grand")), QStringList{QString::number(c.docnos.size())});
        EXPECT_TRUE(overlapping().isEmpty()) << overlapping().join(u'|').toStdString();
    }
    // Two deposits on one date: the date once, the date's count and total.
    open(QStringLiteral("Rep_Chq_Deposit"));
    dates(QDate(2024, 5, 10), QDate(2024, 5, 11));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtDocDate")), (QStringList{dayText("2024-05-10"), "", dayText("2024-05-11")}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), (QStringList{"2", "1"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumNetAmount")), (QStringList{"1,010.56", "70.00"}));
    // A transfer chosen by the book it leaves, that book kept with its name.
    open(QStringLiteral("Rep_Chq_TransferBook"));
    setRange(QStringLiteral("txtaccid"), QStringLiteral("B2"), QStringLiteral("B2"));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtAccID_Out")), QStringList{"B2//book two"});
}

TEST_P(BankReportsTest, DatesAreCheckedAndAFailureShowsNoReport) {
    open(QStringLiteral("Rep_Chq_AccRemain"));
    EXPECT_EQ(dialog->dateBox(QStringLiteral("txtDate"), 0)->Date(), QDate::currentDate());
    for (const QString& typed : {DateBox::EmptyText(), QStringLiteral("31/02/2567")}) {
        dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(typed);
        prompts.clear();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
        EXPECT_EQ(prompts, QStringList{u8("โปรดระบุ วันที่")});
    }
    open(QStringLiteral("Rep_Chq_BankStatement"));
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(QStringLiteral("31/02/2567"));
    prompts.clear();
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    EXPECT_EQ(prompts.size(), 1);

    // The cleared cheques' lines gone: no statement and no balances, not the books alone.
    dropTable(QStringLiteral("tb_chq_chequeresult_sub"));
    for (const char* form : {"Rep_Chq_AccRemain", "Rep_Chq_BankStatement"}) {
        SCOPED_TRACE(form);
        open(QLatin1String(form));
        errorTexts.clear();
        prompts.clear();
        shown = ReportDocument();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
        EXPECT_EQ(shown.pageCount(), 0);
        EXPECT_EQ(errorTexts.size() + prompts.size(), 1);
    }
}

TEST_P(BankReportsTest, EveryMenuItemOpensItsDialogAndExportsReadBack) {
    ScopedAnswers answering;
    QStringList forms;
    for (const MenuItem& item : menuArray(QStringLiteral("mS74_rep")))
        if (item.how == MenuHow::Child) forms << item.window;
    EXPECT_EQ(forms.size(), 7);
    const QString base = QDir(tempPath()).filePath(QStringLiteral("bank"));
    const QString tables = isPg() ? QStringLiteral(
                                        "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                        "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v')")
                                  : QStringLiteral("SELECT COUNT(*) FROM sqlite_master");
    const qint64 before = conn.Scalar(tables).toLongLong();
    for (const QString& form : forms) {
        SCOPED_TRACE(form.toStdString());
        ASSERT_TRUE(windowFactory(form));
        open(form);
        EXPECT_EQ(dialog->objectName(), form);
        if (form == QLatin1String("Rep_Chq_AccRemain"))
            dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(kTo);
        else
            dates(kFrom, kTo);
        for (int kind : {1, 2, 3, 4}) {  // PDF, RTF, .xlsx, text
            answering.saveFile([&](const SaveFileRequest&) {
                return SaveFileAnswer{true, base + QStringLiteral(".x"), kind};
            });
            dialog->cmdExportFile->click();
            ASSERT_TRUE(dialog->lastRunDone()) << kind << errorTexts.join(u'|').toStdString();
        }
        const QString pdf = pdfText(base + QStringLiteral(".PDF"));
        const QString xlsx = xlsxXml(base + QStringLiteral(".XLSX"));
        const QString title = bankListing(form)                            ? bankListing(form)->title
                              : form == QLatin1String("Rep_Chq_AccRemain") ? u8("รายงาน ยอดคงเหลือ")
                                                                           : QStringLiteral("BANK STATEMENT");
        EXPECT_TRUE(pdf.contains(bare(title))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(bare(u8("บริษัท ทดสอบ จำกัด"))));
        EXPECT_TRUE(xlsx.contains(title)) << form.toStdString();
        const QStringList touching = pdfTouchingWords(base + QStringLiteral(".PDF"));
        EXPECT_TRUE(touching.isEmpty()) << touching.join(u'\n').toStdString();
        const QStringList narrow = xlsxNarrowCells(base + QStringLiteral(".XLSX"));
        EXPECT_TRUE(narrow.isEmpty()) << narrow.join(u'\n').toStdString();
        QFile txt(base + QStringLiteral(".TXT"));
        ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(txt.readAll()).contains(title));
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".RTF")));
        if (form == QLatin1String("Rep_Chq_AccRemain")) {
            EXPECT_TRUE(pdf.contains(QStringLiteral("(249.99)")));
            EXPECT_TRUE(pdf.contains(bare(u8("ณ วันที่"))));
        }
        if (form == QLatin1String("Rep_Chq_BankStatement")) {
            EXPECT_TRUE(pdf.contains(QStringLiteral("1,750.12")));
            EXPECT_TRUE(pdf.contains(bare(u8("ยอดยกมา"))));
            EXPECT_FALSE(pdf.contains(bare(u8("วันที่พิมพ์"))));
        }
    }
    // No run leaves a table or view behind.
    EXPECT_EQ(conn.Scalar(tables).toLongLong(), before);
}

// A range of books: a book without a line in the dates comes with one empty line and its
// brought-forward, and a clearing document of two cheques gives a line for each, in the order
// of their numbers.
TEST_P(BankReportsTest, StatementOfABookRangeKeepsABookWithoutLinesAndEveryClearedCheque) {
    cheque("RC3", "I", "Q400", "40");
    cheque("RC4", "I", "Q300", "100");
    exec(QStringLiteral("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) VALUES ('CP3', 'IP', ?, "
                        "'B2')"),
         {QDate(2024, 5, 12)});
    exec(QStringLiteral(
        "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, feeamount, "
        "rowitem) VALUES ('CP3', 'IP', 'Q400', 'K1', 40, 0, 1), ('CP3', 'IP', 'Q300', 'K1', 100, 0, 2)"));
    open(QStringLiteral("Rep_Chq_BankStatement"));
    setRange(QStringLiteral("txtaccid"), QStringLiteral("B2"), QStringLiteral("B3"));
    dates(QDate(2024, 5, 7), kTo);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtacc_id")), (QStringList{"B2", "B3"}));
    EXPECT_EQ(texts(QStringLiteral("txtDocNo")), (QStringList{"CP1", "CP3", "CP3", "T1", "T2", "I1", ""}));
    EXPECT_EQ(texts(QStringLiteral("txtChqNo")).mid(0, 3), (QStringList{"Q100", "Q300", "Q400"}));
    EXPECT_EQ(texts(QStringLiteral("txtBF")), QStringList{QStringLiteral("-249.99")});
    EXPECT_EQ(texts(QStringLiteral("txtSumBal")),
              (QStringList{moneyText(balanceAt(QStringLiteral("B2"), kTo) + dec("140")),
                           moneyText(balanceAt(QStringLiteral("B3"), kTo))}));
}

// The statement of every book reaches its first page without sorting every book's lines:
// each kind of line is read through its book index and the lines are sorted within a day.
TEST_P(BankReportsTest, StatementOfEveryBookReadsEachBookThroughItsIndexes) {
    ReportQuery q = statementQuery(conn.dialect(), QDate(2024, 1, 1), QDate(2024, 12, 31), {});
    QString plan;
    if (isPg()) {
        // PostgreSQL explains no prepared statement: the values go in as literals.
        for (const QVariant& v : q.values)
            q.sql.replace(q.sql.indexOf(QLatin1Char('?')), 1,
                          v.typeId() == QMetaType::Int
                              ? QString::number(v.toInt())
                              : QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\''));
        conn.Execute(QStringLiteral("SET enable_seqscan = off"));  // a few rows only
        plan = rowsOf(QStringLiteral("EXPLAIN ") + q.sql).join(QLatin1Char('\n'));
        conn.Execute(QStringLiteral("SET enable_seqscan = on"));
        EXPECT_TRUE(plan.contains(QStringLiteral("Presorted Key"))) << plan.toStdString();
        // The preview's cursor gets its lines in book and date order from the indexes, so that
        // only the lines of the first page's days are sorted, not the whole of the first book.
        plan = rowsOf(QStringLiteral("EXPLAIN DECLARE sv_plan NO SCROLL CURSOR FOR ") + q.sql).join(QLatin1Char('\n'));
        const QRegularExpression presorted(QStringLiteral("Presorted Key: [^\n,]+, [^\n,]+"));
        EXPECT_TRUE(plan.contains(presorted)) << plan.toStdString();
    } else {
        plan = rowsOf(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.values).join(QLatin1Char('\n'));
        EXPECT_FALSE(plan.contains(QStringLiteral("B-TREE FOR ORDER BY"))) << plan.toStdString();
        // Each book drives its lines' index as it is reached: no kind of line first lists
        // every book.
        EXPECT_FALSE(plan.contains(QStringLiteral("LIST SUBQUERY"))) << plan.toStdString();
    }
    EXPECT_TRUE(plan.contains(QStringLiteral("ix_chq_chequeresult_book"))) << plan.toStdString();
}

INSTANTIATE_DB_TEST(BankReportsTest);

}  // namespace
