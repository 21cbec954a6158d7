// Other income and other expense as values: the amounts table (worked cases to the
// satang, the three VAT modes, totals of 0 and below, no mode, typed amounts kept,
// negative rates refused); and the store on both engines: both kinds saved, read back,
// changed and deleted with their tax row and voucher by source, a failure anywhere
// storing nothing, three documents of three kinds sharing a number, a posted voucher and
// a locked period refused, the tax invoice checked without its own rows.
#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "documents/DocumentSave.h"
#include "documents/PostedState.h"
#include "documents/otherincome/OtherIncomeExpense.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/TaxRowWriter.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"
#include "support/SentStatements.h"

#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// The parse result is dereferenced unchecked, so the text has to be a valid decimal. Going through
// text keeps a value such as 37.80 exact, where a double literal could miss it.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

// Puts no rule on the sides: a line with both or neither can be built, which the tests of refused
// vouchers and of the sale rely on to shape their own lines.
postings::VoucherLine voucherLine(const char* accno, Decimal debit, Decimal credit) {
    postings::VoucherLine l;
    l.accno = QLatin1String(accno);
    l.debit = debit;
    l.credit = credit;
    return l;
}

// ---- amounts ------------------------------------------------------------------------------------

struct AmountCase {
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // characters GoogleTest accepts there: no spaces or hyphens.
    const char* name;
    // Empty stands for a document with no VAT mode chosen, which the NoMode row expects to be
    // worked like VatMode::None: 1000 less 50 gives 950 with no VAT.
    std::optional<VatMode> mode;
    // Discount and withholding each come as a percent and an amount. A row sets one of the two and
    // leaves the other at "0"; a percent of 0 lets the typed amount stand.
    const char *rate, *total, *calvat, *discountPercent, *discount, *whPercent, *wh;
    const char *expDiscount, *expAfter, *expBase, *expVat, *expGrand, *expWh;
};

// Holds no state and opens no database: computeOtherTotals works on values alone, so these cases
// do not depend on an engine.
class OtherAmountsTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(OtherAmountsTest, WorkedToTheSatang) {
    const AmountCase& c = GetParam();
    OtherAmounts a;
    a.vat = c.mode;
    a.vatRate = dec(c.rate);
    a.total = dec(c.total);
    a.calvat = dec(c.calvat);
    // fromStored takes the amount first and the percent second, the reverse of the order in
    // AmountCase. Swapped, the 10 percent of the first row would turn into a discount of 10.00.
    a.discount = DocumentDiscount::fromStored(dec(c.discount), dec(c.discountPercent));
    a.withholdingPercent = dec(c.whPercent);
    a.withholding = dec(c.wh);
    const OtherTotals t = computeOtherTotals(a);
    // The discount is reported as entered even where it is not taken off: the NegativeTotal row
    // expects 100 here while the amount after discount stays at -1000.
    EXPECT_EQ(t.discount, dec(c.expDiscount));
    // In the inclusive mode this is net of the VAT inside the price: 1000 less 10 percent is 900,
    // less VAT of 35.33 gives 864.67.
    EXPECT_EQ(t.afterDiscount, dec(c.expAfter));
    EXPECT_EQ(t.baseVat, dec(c.expBase));
    // For InclusiveRounded the taxable 600 bears its share of the discount, giving 540, and 540 x
    // 7 / 107 = 35.327 rounds to 35.33. The base is what remains, 504.67, so base and VAT add up
    // to 540 again.
    EXPECT_EQ(t.vat, dec(c.expVat));
    EXPECT_EQ(t.grandTotal, dec(c.expGrand));
    // A rate is applied to the amount after discount, not to the grand total: 3 percent of 864.67
    // is 25.9401, kept as 25.94. With the rate at 0 the typed 12.34 comes back unchanged.
    EXPECT_EQ(t.withholding, dec(c.expWh));
}

// In the first row 10 percent takes 100 off 1000 and 60 off the taxable 600; VAT is 7 percent of
// 540 = 37.80, the grand total 900 + 37.80 and the withholding 3 percent of 900. The two
// zero-total rows differ on purpose: with VAT exclusive a discount of 50 leaves 0, without VAT it
// leaves -50 while the base stays 0.
const AmountCase kAmountCases[] = {
    {"Exclusive", VatMode::Exclusive, "7", "1000", "600", "10", "0", "3", "0", "100", "900", "540", "37.80", "937.80",
     "27"},
    {"InclusiveRounded", VatMode::Inclusive, "7", "1000", "600", "10", "0", "3", "0", "100", "864.67", "504.67",
     "35.33", "900", "25.94"},
    {"InclusiveWhole", VatMode::Inclusive, "7", "1070", "1070", "0", "0", "0", "0", "0", "1000", "1000", "70", "1070",
     "0"},
    {"NoVat", VatMode::None, "7", "1000", "1000", "0", "50", "0", "0", "50", "950", "950", "0", "950", "0"},
    {"ZeroTotalExclusive", VatMode::Exclusive, "7", "0", "0", "0", "50", "0", "0", "50", "0", "0", "0", "0", "0"},
    {"ZeroTotalNoVat", VatMode::None, "7", "0", "0", "0", "50", "0", "0", "50", "-50", "0", "0", "-50", "0"},
    // The VAT is charged on the base: a negative total takes no discount for either.
    {"NegativeTotal", VatMode::Exclusive, "7", "-1000", "-1000", "0", "100", "0", "0", "100", "-1000", "-1000", "-70",
     "-1070", "0"},
    {"NoMode", std::nullopt, "7", "1000", "1000", "0", "50", "0", "0", "50", "950", "950", "0", "950", "0"},
    {"TypedDiscountAndWithholdingKept", VatMode::Exclusive, "7", "1000", "1000", "0", "33.33", "0", "12.34", "33.33",
     "966.67", "966.67", "67.67", "1034.34", "12.34"},
};

// Names each test after its row instead of its index, so a failure tells which case broke even
// after rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Cases, OtherAmountsTest, ::testing::ValuesIn(kAmountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both rates are tried on one value, so the order matters: each refusal has to have a single
// cause.
TEST(OtherAmountsRefusal, NegativeRatesAreRefusedNotDividedByZero) {
    OtherAmounts a;
    a.vat = VatMode::Inclusive;
    a.total = a.calvat = dec("1070");
    // Inclusive VAT divides by 100 plus the rate, so -100 is the one rate that would make the
    // divisor 0.
    a.vatRate = dec("-100");
    EXPECT_THROW(computeOtherTotals(a), SvError);
    // Puts back a valid VAT rate; otherwise the next throw could still come from the rate above
    // and prove nothing about the withholding.
    a.vatRate = dec("7");
    a.withholdingPercent = dec("-1");
    EXPECT_THROW(computeOtherTotals(a), SvError);
}

// ---- the store ----------------------------------------------------------------------------------

class OtherIncomeExpenseStoreTest : public CompanyDbTest {
protected:
    // Builds the company that the store tests share: two periods, one customer, two suppliers, a
    // book, a branch and one voucher template for each kind.
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // Two periods let a test lock one and still save in the other: documents are dated 15
        // March 2024, in period 1, and 1 August falls in period 2.
        openPeriods(conn, {{1, QDate(2024, 1, 1), QDate(2024, 6, 30)}, {2, QDate(2024, 7, 1), QDate(2024, 12, 31)}});
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C1', ?)"), {u8("ลูกค้า")});
        // The second supplier is there for the rule that a purchase invoice number is held per
        // supplier.
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S1', ?), ('S2', ?)"),
                     {u8("ผู้ขาย"), u8("ผู้ขายสอง")});
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('OX', 'other')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('BR1', 'main')"));
        // Income: cash and withholding against income and VAT; expense the other way round.
        struct Row {
            // varid picks which of the document's amounts goes on the line and drcr the side it
            // goes to; accno doubles as the account name below.
            const char *tempid, *accno, *drcr, *varid;
        };
        // With 10000, VAT of 700 and 300 withheld, the income voucher is 10400 + 300 debit against
        // 10000 + 700 credit, and the expense voucher mirrors it. One side is written "dr" in
        // lower case, which has to be read as a debit for the income voucher to balance.
        const Row rows[] = {{"TI", "1100", "DR", "C7"}, {"TI", "1200", "dr", "C5"}, {"TI", "4100", "CR", "C3"},
                            {"TI", "2100", "CR", "C4"}, {"TE", "5100", "DR", "C3"}, {"TE", "1300", "DR", "C4"},
                            {"TE", "2200", "CR", "C5"}, {"TE", "2000", "CR", "C7"}};
        for (const char* t : {"TI", "TE"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_template (tempid, tempname, branchid, bookid, description) "
                                        "VALUES (?, ?, 'BR1', 'OX', ?)"),
                         {QLatin1String(t), QLatin1String(t), u8("รับจาก @PER_NAME")});
        // Runs on across both templates, so TI gets items 1 to 4 and TE 5 to 8. Only the order
        // within a template matters, and it follows the array.
        int n = 0;
        for (const Row& r : rows)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_template_sub (tempid, rowitem, accno, accname, drcr, varid) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {QLatin1String(r.tempid), ++n, QLatin1String(r.accno), QLatin1String(r.accno),
                          QLatin1String(r.drcr), QLatin1String(r.varid)});
        // With the series of both kinds off, a save keeps the number the test typed. Tests about
        // numbering switch running_yn back on for GL004 (income) or GL005 (expense).
        for (const char* id : {"GL004", "GL005"})
            conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = ?"),
                         {QLatin1String(id)});
    }

    // Makes an unsaved document that passes the rules as it stands. The default tax number is
    // shared, so a second document of the same kind and person needs another taxno unless the
    // clash is what is tested.
    OtherIncomeExpense document(OtherKind kind, const QString& docno, const QString& taxno = QStringLiteral("TX-1")) {
        OtherIncomeExpense d;
        d.kind = kind;
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        d.taxno = taxno;
        d.taxdate = QDate(2024, 3, 15);
        d.personid = kind == OtherKind::Income ? QStringLiteral("C1") : QStringLiteral("S1");
        // The quotes in the text would break any statement that pasted the value into its SQL, and
        // the Thai letters show that the encoding survives the round trip.
        d.description = u8("ค่าบริการ 'พิเศษ'");
        d.amounts.vat = VatMode::Exclusive;
        d.amounts.vatRate = dec("7");
        d.amounts.total = dec("10000");
        // Equal to the total, so the whole amount is taxable: VAT is 700 and the grand total
        // 10700.
        d.amounts.calvat = dec("10000");
        d.amounts.withholdingPercent = dec("3");
        d.tempid = kind == OtherKind::Income ? QStringLiteral("TI") : QStringLiteral("TE");
        d.ledger.book = QStringLiteral("OX");
        d.ledger.branch = QStringLiteral("BR1");
        d.ledger.description = d.description;
        // Has to come after the amounts and the template are set, since the voucher lines are
        // worked out from both.
        propose(d);
        return d;
    }
    // Replaces only the voucher lines and keeps book, branch and description. A test that changes
    // amounts calls it again, or the voucher would still carry the old figures.
    void propose(OtherIncomeExpense& d) {
        // The proposal is dereferenced directly, so d.tempid has to name a stored template.
        d.ledger.lines = postings::proposeFromTemplate(conn, d.tempid, d.templateAmounts())->lines;
    }

    // Saves in a transaction of its own. An empty `stored` means a new document, otherwise it is
    // the number the row has now; `proposed` is the number the series offered. When the store
    // throws, commit is not reached and the writes are rolled back.
    TakenNumber save(const OtherIncomeExpense& d, const QString& stored = {}, const QString& proposed = {}) {
        Transaction tx(conn);
        const TakenNumber n = OtherIncomeExpenseStore(conn).save(d, stored, proposed);
        tx.commit();
        return n;
    }
    // The value with the version of the stored row, as a window holds it once it read the row.
    OtherIncomeExpense asShown(OtherIncomeExpense d, const QString& stored) {
        // When no such row exists the value comes back with the version it had, and the save that
        // follows has to deal with it.
        if (const std::optional<OtherIncomeExpense> s = OtherIncomeExpenseStore(conn).load(d.kind, stored))
            d.version = s->version;
        return d;
    }
    // Deleted as a window showing it now deletes it, or as one showed it at `shown`.
    void remove(OtherKind kind, const QString& docno) {
        // Reads the current version first, so the delete is not refused for being out of date.
        // With no row there is no version to pass and the store is called all the same.
        const auto stored = OtherIncomeExpenseStore(conn).load(kind, docno);
        removeShown(kind, docno, stored ? stored->version : std::nullopt);
    }
    // Takes the version from the caller, so a test can keep the read apart from the delete, as the
    // statement count needs.
    void removeShown(OtherKind kind, const QString& docno, std::optional<qint64> shown) {
        Transaction tx(conn);
        OtherIncomeExpenseStore(conn).remove(kind, docno, shown);
        tx.commit();
    }
    // Key under which a document's tax row and voucher are found. The book is left empty, and the
    // tests still find vouchers staged in OX, OY and OZ with it.
    static postings::PostingSource source(OtherKind kind, const QString& docno) {
        return {QStringLiteral("SYS"), otherKind(kind).postingKind, docno, QString()};
    }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return toInteger(conn.Scalar(sql, values)); }
    // Returns the message of a refused save, or an empty text when it went through, in which case
    // the document is now really stored. Other exceptions are not caught and fail the test.
    QString refusal(const OtherIncomeExpense& d, const QString& stored = {}) {
        try {
            save(d, stored);
        } catch (const DocumentFault& f) {
            return f.message;
        }
        return QString();
    }

    // Makes every insert or update into the table fail until allowed again.
    void failWrites(const QString& table, const char* op) {
        // Table and operation are put into the statement as text because identifiers and keywords
        // cannot be bound as values.
        if (isPg()) {
            // PostgreSQL triggers call a function, so one is made first. OR REPLACE lets a later
            // call define it again, as allowWrites drops only the trigger.
            conn.Execute(
                QStringLiteral("CREATE OR REPLACE FUNCTION sv_injected() RETURNS trigger AS $$ BEGIN RAISE "
                               "EXCEPTION 'injected'; END $$ LANGUAGE plpgsql"));
            conn.Execute(QStringLiteral("CREATE TRIGGER sv_fail BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION "
                                        "sv_injected()")
                             .arg(QLatin1String(op), table));
        } else {
            // SQLite keeps the trigger's action in its body. RAISE(ABORT) fails the statement but
            // leaves the transaction open, so undoing the earlier writes is still up to the
            // rollback.
            conn.Execute(QStringLiteral("CREATE TRIGGER sv_fail BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, "
                                        "'injected'); END")
                             .arg(QLatin1String(op), table));
        }
    }
    // PostgreSQL names a trigger within its table, SQLite within the database. The one name
    // sv_fail is reused, so each failWrites has to be undone before the next.
    void allowWrites(const QString& table) {
        conn.Execute(isPg() ? QStringLiteral("DROP TRIGGER sv_fail ON %1").arg(table)
                            : QStringLiteral("DROP TRIGGER sv_fail"));
    }
};

TEST_P(OtherIncomeExpenseStoreTest, BothKindsSaveShowChangeAndDeleteWithTaxRowAndVoucher) {
    // Both kinds run through the same steps with the same numbers. That works because each pass
    // ends with its rows deleted.
    for (const OtherKindRow& k : otherKinds()) {
        SCOPED_TRACE(k.windowName.toStdString());
        const OtherIncomeExpense d = document(k.kind, QStringLiteral("D-1"));
        ASSERT_EQ(save(d).number, QStringLiteral("D-1"));

        std::optional<OtherIncomeExpense> read = OtherIncomeExpenseStore(conn).load(k.kind, QStringLiteral("D-1"));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->description, d.description);
        // document() sets neither year nor month; both come back as those of the tax date, 15
        // March 2024.
        EXPECT_EQ(read->taxYear, 2024);
        EXPECT_EQ(read->taxMonth, 3);
        ASSERT_TRUE(read->stored);
        // The totals stored with the row have to equal those computed from the amounts, or the
        // list and the window would show different figures.
        EXPECT_EQ(*read->stored, d.totals());
        EXPECT_EQ(read->stored->grandTotal, dec("10700"));
        // 3 percent of 10000, the amount before VAT, not of 10700.
        EXPECT_EQ(read->stored->withholding, dec("300"));
        EXPECT_EQ(read->ledger.lines.size(), 4);
        EXPECT_EQ(read->ledger.book, QStringLiteral("OX"));

        const QVector<postings::TaxRow> tax = postings::TaxRowWriter(conn).find(source(k.kind, QStringLiteral("D-1")));
        ASSERT_EQ(tax.size(), 1);
        // The side comes from the kind's own row, so an income and an expense land on their proper
        // sides of the register.
        EXPECT_EQ(tax[0].side, k.side);
        EXPECT_EQ(tax[0].amount, dec("10000"));
        EXPECT_EQ(tax[0].vat, dec("700"));
        EXPECT_EQ(tax[0].total, dec("10700"));
        EXPECT_EQ(tax[0].taxYear, 2024);
        EXPECT_EQ(tax[0].description, d.description);
        // Counts by kind without the number, so a second tax row written under another number
        // would show up here.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE apprecord = 'SYS' AND doctype = ?"),
                        {k.postingKind}),
                  1);

        // Renumbered and without VAT: the rows under the old number go, no tax row comes.
        OtherIncomeExpense changed = *read;
        // The copy keeps the version that was read, so the save counts as a change to the row D-1
        // and not as an outdated one.
        changed.docno = QStringLiteral("D-2");
        changed.amounts.vat = VatMode::None;
        // Without VAT the lines have to be worked out anew, or the voucher would still carry the
        // 700.
        propose(changed);
        // The old number goes in as `stored`, which tells the store which row to change and whose
        // voucher and tax row to clear.
        save(changed, QStringLiteral("D-1"));
        EXPECT_FALSE(OtherIncomeExpenseStore(conn).load(k.kind, QStringLiteral("D-1")));
        EXPECT_TRUE(postings::TaxRowWriter(conn).find(source(k.kind, QStringLiteral("D-2"))).isEmpty());
        EXPECT_FALSE(stagedVoucherOf(conn, source(k.kind, QStringLiteral("D-1"))));
        ASSERT_TRUE(stagedVoucherOf(conn, source(k.kind, QStringLiteral("D-2"))));

        remove(k.kind, QStringLiteral("D-2"));
        // These counts have no condition, so a row left behind under either number fails the test.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.table)), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub2plm")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax")), 0);
    }
}

// The row, the staged voucher, the tax row and the series' advance commit together or not at all.
TEST_P(OtherIncomeExpenseStoreTest, AFailureInAnyWriteStoresNothing) {
    // Switches the expense series on, since its advance is one of the writes made to fail.
    conn.Execute(
        QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'OE-0001', pattern = NULL, running_yn = 1 "
                       "WHERE id = 'GL005'"));
    OtherIncomeExpenseStore store(conn);
    const NumberSource numbers = store.numberSource(OtherKind::Expense);
    // Taken once and used in each round: a failed save must leave the series still offering this
    // same number.
    const QString proposal = DocumentNumbering(conn).proposal(numbers);
    ASSERT_FALSE(proposal.isEmpty());
    // One write for each part of a save: the document row, the voucher lines, the tax row and the
    // series. Failing each in turn shows that it shares the transaction with the others.
    for (const auto& [table, op] : {std::pair{"tb_gl_expense", "INSERT"}, std::pair{"tb_gl_transsub2plm", "INSERT"},
                                    std::pair{"tb_vat_doctax", "INSERT"}, std::pair{"tb_sys_docruning", "UPDATE"}}) {
        SCOPED_TRACE(table);
        failWrites(QLatin1String(table), op);
        // Any exception will do, as the error injected by the engine need not be a DocumentFault;
        // what counts is the state checked below.
        EXPECT_ANY_THROW(save(document(OtherKind::Expense, proposal), {}, proposal));
        allowWrites(QLatin1String(table));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_expense")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax")), 0);
        // The proposal would have moved on if the series had been advanced outside the rolled-back
        // transaction.
        EXPECT_EQ(DocumentNumbering(conn).proposal(numbers), proposal);
    }
    // The same save passes once no trigger is left, so the failures above came from the triggers
    // and not from the document.
    EXPECT_EQ(save(document(OtherKind::Expense, proposal), {}, proposal).number, proposal);
    EXPECT_NE(DocumentNumbering(conn).proposal(numbers), proposal);
}

// An other income, an other expense and a credit sale with one number keep their own rows
// through each other's saves and deletes.
TEST_P(OtherIncomeExpenseStoreTest, ThreeKindsSharingANumberKeepTheirRows) {
    const QString no = QStringLiteral("N-1");
    // The sale differs from the other two in apprecord and kind, not in number, so a delete by
    // number alone would take its rows too.
    const postings::PostingSource sale{QStringLiteral("SAL"), QStringLiteral("SD"), no, QStringLiteral("OX")};
    {
        Transaction tx(conn);
        postings::TaxRow r;
        r.taxno = QStringLiteral("SALE-TX");
        r.taxdate = QDate(2024, 3, 1);
        r.personid = QStringLiteral("C1");
        r.amount = dec("100");
        r.vat = dec("7");
        r.total = dec("107");
        postings::TaxRowWriter(conn).write(sale, {r});
        postings::StagedVoucher v;
        v.docno = no;
        v.docdate = QDate(2024, 3, 1);
        // 107 on both sides, the 100 and 7 of the tax row above, so the voucher balances.
        v.lines = {voucherLine("1100", dec("107"), Decimal()), voucherLine("4000", Decimal(), dec("107"))};
        postings::StagedVoucherWriter(conn).write(sale, v);
        tx.commit();
    }
    // The income and the expense stage their vouchers in other books, as their numbers may repeat there.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('OY', 'y'), ('OZ', 'z')"));
    // Each document gets its own tax number, so the tax-invoice rule cannot be what keeps them
    // apart.
    OtherIncomeExpense income = document(OtherKind::Income, no, QStringLiteral("IN-TX"));
    income.ledger.book = QStringLiteral("OY");
    OtherIncomeExpense expense = document(OtherKind::Expense, no, QStringLiteral("EX-TX"));
    expense.ledger.book = QStringLiteral("OZ");
    save(income);
    save(expense);
    // Saving again replaces the voucher and the tax row, the step most likely to hit rows of
    // another kind with the same number. asShown brings the stored version, without which the
    // change would be outdated.
    save(asShown(income, no), no);
    save(asShown(expense, no), no);
    // Sums up a source as the number of its tax rows and whether it has a voucher, so that each
    // check below is one comparison.
    const auto rowsOf = [&](const postings::PostingSource& s) {
        return std::pair{postings::TaxRowWriter(conn).find(s).size(), stagedVoucherOf(conn, s).has_value()};
    };
    EXPECT_EQ(rowsOf(sale), (std::pair{qsizetype(1), true}));
    EXPECT_EQ(rowsOf(source(OtherKind::Income, no)), (std::pair{qsizetype(1), true}));
    EXPECT_EQ(rowsOf(source(OtherKind::Expense, no)), (std::pair{qsizetype(1), true}));
    remove(OtherKind::Income, no);
    EXPECT_EQ(rowsOf(source(OtherKind::Income, no)), (std::pair{qsizetype(0), false}));
    EXPECT_EQ(rowsOf(source(OtherKind::Expense, no)), (std::pair{qsizetype(1), true}));
    EXPECT_EQ(rowsOf(sale), (std::pair{qsizetype(1), true}));
    remove(OtherKind::Expense, no);
    EXPECT_EQ(rowsOf(sale), (std::pair{qsizetype(1), true}));
}

// A voucher posted from another workstation and a locked period freeze the document.
TEST_P(OtherIncomeExpenseStoreTest, APostedVoucherAndALockedPeriodAreRefused) {
    const OtherIncomeExpense d = document(OtherKind::Expense, QStringLiteral("P-1"));
    save(d);
    {
        // A second connection plays the other workstation. With no Transaction around it the
        // insert is committed at once and is there for the first connection to see.
        Connection other;
        ASSERT_TRUE(other.Open(connectionText()));
        other.Execute(
            QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) "
                           "VALUES ('SYS', 'OX', 'P-1', 1)"));
        other.Close();
    }
    // Carries the current version, so the refusal can only come from the posting.
    OtherIncomeExpense changed = asShown(d, QStringLiteral("P-1"));
    changed.description = u8("แก้ไข");
    EXPECT_EQ(refusal(changed, QStringLiteral("P-1")), kOtherPostedEdit);
    try {
        remove(OtherKind::Expense, QStringLiteral("P-1"));
        // Reached only if remove did not throw; without it a delete that went through would let
        // the test pass.
        ADD_FAILURE() << "a posted document was deleted";
    } catch (const DocumentFault& f) {
        EXPECT_EQ(f.message, kOtherPostedDelete);
    }
    // Clears the posting so that the refusals below have the locked period as their only cause.
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans"));

    // Period 1 runs from January to June 2024 and holds the document date of 15 March.
    conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 1 WHERE glperiod = 1"));
    EXPECT_EQ(refusal(changed, QStringLiteral("P-1")), kOtherLockedPeriod);
    EXPECT_ANY_THROW(remove(OtherKind::Expense, QStringLiteral("P-1")));
    // Needs its own tax number, since P-1 still holds TX-1 for this supplier.
    OtherIncomeExpense fresh = document(OtherKind::Expense, QStringLiteral("P-2"), QStringLiteral("TX-2"));
    EXPECT_EQ(refusal(fresh), kOtherLockedPeriod);
    // Moves only the document date into the open period 2. The tax date stays in March and the
    // save passes, so the lock goes by the document date.
    fresh.docdate = QDate(2024, 8, 1);
    EXPECT_EQ(refusal(fresh), QString());
    // Neither the refused changes nor the refused deletes touched P-1.
    EXPECT_EQ(OtherIncomeExpenseStore(conn).load(OtherKind::Expense, QStringLiteral("P-1"))->description,
              d.description);
}

// The tax invoice counts other documents' rows only, an empty number none; the voucher
// must balance on its lines, one side each.
TEST_P(OtherIncomeExpenseStoreTest, TaxInvoiceAndVoucherRules) {
    const QString taxHeld = u8("เลขที่ใบกำกับ TX-1\r\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    save(document(OtherKind::Income, QStringLiteral("I-1")));
    // Loaded back rather than built again, so that it carries the version a change needs.
    OtherIncomeExpense again = *OtherIncomeExpenseStore(conn).load(OtherKind::Income, QStringLiteral("I-1"));
    EXPECT_EQ(refusal(again, QStringLiteral("I-1")), QString());  // its own row
    EXPECT_EQ(refusal(document(OtherKind::Income, QStringLiteral("I-2"))), taxHeld);
    // A purchase invoice is held per supplier.
    save(document(OtherKind::Expense, QStringLiteral("E-1")));
    // Uses TX-1 again but from supplier S2, so it is accepted; E-3 below goes back to S1 and is
    // refused.
    OtherIncomeExpense otherSupplier = document(OtherKind::Expense, QStringLiteral("E-2"));
    otherSupplier.personid = QStringLiteral("S2");
    EXPECT_EQ(refusal(otherSupplier), QString());
    EXPECT_EQ(refusal(document(OtherKind::Expense, QStringLiteral("E-3"))), taxHeld);
    // An empty tax number has to pass although nothing else sets this document apart, so it takes
    // no part in the search for duplicates.
    OtherIncomeExpense noVat = document(OtherKind::Expense, QStringLiteral("E-4"), QString());
    noVat.amounts.vat = VatMode::None;
    propose(noVat);
    EXPECT_EQ(refusal(noVat), QString());

    OtherIncomeExpense twoSided = document(OtherKind::Expense, QStringLiteral("E-5"), QStringLiteral("TX-5"));
    // The first line gets a credit equal to its debit of 10000 and a new line adds another 10000
    // debit. Both sides then total 20700, so a check of the totals alone would let it through.
    twoSided.ledger.lines[0].credit = twoSided.ledger.lines[0].debit;
    twoSided.ledger.lines << voucherLine("9999", twoSided.ledger.lines[0].debit, Decimal());
    // Makes sure that the refusal below is about the two-sided line and not about the balance.
    EXPECT_TRUE(postings::totalsOf(twoSided.ledger.lines).balanced());
    EXPECT_EQ(refusal(twoSided), u8("บรรทัดที่ 1 มีทั้งเดบิตและเครดิต โปรดระบุด้านเดียว"));
    OtherIncomeExpense unbalanced = document(OtherKind::Expense, QStringLiteral("E-6"), QStringLiteral("TX-6"));
    // One satang more on the debit, 10700.01 against 10700.00, is enough for a refusal: there is
    // no tolerance.
    unbalanced.ledger.lines[0].debit += dec("0.01");
    EXPECT_EQ(refusal(unbalanced), u8("การบันทึกบัญชีไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง.."));
    OtherIncomeExpense negative = document(OtherKind::Expense, QStringLiteral("E-7"), QStringLiteral("TX-7"));
    // The lines stay as proposed for 7 percent, so the voucher still balances and the rate is the
    // only thing wrong.
    negative.amounts.vatRate = dec("-100");
    EXPECT_EQ(refusal(negative), kOtherNegativeRate);
    // E-1, E-2 and E-4 were saved; the refused E-3, E-5, E-6 and E-7 left no row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_expense")), 3);
}

// The inclusive worked case reaches the register and the voucher as the same satang.
TEST_P(OtherIncomeExpenseStoreTest, TheRegisterAndTheVoucherAgreeToTheSatang) {
    // The document keeps its 3 percent withholding, so the voucher debits 864.67 + 35.33 = 900.00
    // against 25.94 withheld and 874.06 paid.
    OtherIncomeExpense d = document(OtherKind::Expense, QStringLiteral("R-1"));
    d.amounts.vat = VatMode::Inclusive;
    d.amounts.total = dec("1000");
    d.amounts.calvat = dec("600");
    d.amounts.discount = DocumentDiscount::percent(dec("10"));
    // Needed after the change of mode and amounts, as the lines made by document() are for 10000
    // with VAT on top.
    propose(d);
    save(d);
    const QVector<postings::TaxRow> tax = postings::TaxRowWriter(conn).find(source(OtherKind::Expense, d.docno));
    ASSERT_EQ(tax.size(), 1);
    EXPECT_EQ(tax[0].vat, dec("35.33"));
    EXPECT_EQ(tax[0].amount, dec("504.67"));
    const std::optional<postings::StagedVoucher> v = stagedVoucherOf(conn, source(OtherKind::Expense, d.docno));
    ASSERT_TRUE(v);
    // Stays 0 if no line has the VAT account, and the comparison with 35.33 then fails.
    Decimal vatLine;
    for (const postings::VoucherLine& l : v->lines)
        if (l.accno == QLatin1String("1300")) vatLine = l.debit;
    // Register and voucher round in their own paths; this would catch a difference of a single
    // satang.
    EXPECT_EQ(vatLine, tax[0].vat);
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT afterdiscount FROM tb_gl_expense"))), dec("864.67"));
}

// A filing year left NULL takes the tax date's year, shown and saved back so; the tax
// number that follows the document number follows the number the series really gave.
TEST_P(OtherIncomeExpenseStoreTest, AnEmptyFilingYearAndAFollowingTaxNumber) {
    save(document(OtherKind::Income, QStringLiteral("Y-1")));
    // Makes a row without a filing year, which a save through the store would have filled in.
    conn.Execute(QStringLiteral("UPDATE tb_gl_income SET taxyear = NULL"));
    OtherIncomeExpense read = *OtherIncomeExpenseStore(conn).load(OtherKind::Income, QStringLiteral("Y-1"));
    EXPECT_EQ(read.filingYear(), 2024);
    // Saving the value just as it was read writes the year that filingYear() showed, to the
    // document row and to the tax row alike.
    save(read, QStringLiteral("Y-1"));
    EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT taxyear FROM tb_gl_income"))), 2024);
    EXPECT_EQ(postings::TaxRowWriter(conn).find(source(OtherKind::Income, QStringLiteral("Y-1")))[0].taxYear, 2024);

    conn.Execute(
        QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'OI-0001', pattern = NULL, running_yn = 1 "
                       "WHERE id = 'GL004'"));
    OtherIncomeExpenseStore store(conn);
    const QString proposal = DocumentNumbering(conn).proposal(store.numberSource(OtherKind::Income));
    // Another workstation stores the proposed number first.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_income (apprecord, docno) VALUES ('SYS', ?)"), {proposal});
    // The tax number starts out as the proposed document number, and the flag below tells the
    // store to keep the two alike.
    OtherIncomeExpense d = document(OtherKind::Income, proposal, proposal);
    d.taxnoFollowsDocno = true;
    const TakenNumber taken = save(d, {}, proposal);
    // The series moved on to a free number. Without that the two checks below would hold even if
    // the tax number were not updated.
    ASSERT_NE(taken.number, proposal);
    const OtherIncomeExpense stored = *store.load(OtherKind::Income, taken.number);
    EXPECT_EQ(stored.taxno, taken.number);
    EXPECT_EQ(postings::TaxRowWriter(conn).find(source(OtherKind::Income, taken.number))[0].taxno, taken.number);
}

// Two workstations saving one tax invoice for two customers: the second is refused by the
// tax-invoice rule once the first commits, and leaves nothing written.
TEST_P(OtherIncomeExpenseStoreTest, OneTaxInvoiceFromTwoConnectionsIsStoredOnce) {
    // The test needs two write transactions open at the same time, which SQLite does not allow.
    if (!isPg()) GTEST_SKIP() << "one writer at a time on SQLite";
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C2', 'second')"));
    // Left open on purpose: its uncommitted W-1 is what the second save has to wait for.
    Transaction first(conn);
    OtherIncomeExpenseStore(conn).save(document(OtherKind::Income, QStringLiteral("W-1")), {});
    QString secondRefusal;
    // Atomic because the second thread sets it while the main thread watches it.
    std::atomic<bool> done = false;
    std::atomic<qint64> secondPid = 0;
    std::thread second([&] {
        // The destructor sets the flag on every way out of the thread, the early return included,
        // so that the watcher does not go on waiting for a lock wait that will never come.
        struct Done {
            std::atomic<bool>& flag;
            ~Done() { flag = true; }
        } finished{done};
        // Opened inside the thread, as Qt allows a database connection to be used only from the
        // thread that created it.
        Connection other;
        if (!other.Open(connectionText())) {
            secondRefusal = other.lastError();
            return;
        }
        // Tells the watcher which server process to look for among those waiting on a lock.
        secondPid = other.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        OtherIncomeExpense d = document(OtherKind::Income, QStringLiteral("W-2"));
        // Another customer with the same TX-1: sales tax numbers are unique over the customers,
        // unlike purchase ones, which are held per supplier.
        d.personid = QStringLiteral("C2");
        try {
            Transaction tx(other);
            OtherIncomeExpenseStore(other).save(d, {});
            tx.commit();
        } catch (const DocumentFault& f) {
            // Exceptions are turned into text here, because one that left the thread function
            // would end the whole program.
            secondRefusal = f.message;
        } catch (const std::exception& e) {
            secondRefusal = QString::fromUtf8(e.what());
        }
        other.Close();
    });
    // The second save gets as far as it can while the first is open: to its wait for a lock.
    Connection watch;
    // A third connection is needed: the first is inside its open transaction and the second is
    // blocked.
    ASSERT_TRUE(watch.Open(connectionText()));
    // Seeing the wait before the commit proves that the two saves overlapped. Otherwise the second
    // might merely have run after the first.
    EXPECT_TRUE(waitedOnALock(watch, secondPid, done)) << secondRefusal.toStdString();
    // Releases the lock. The second save goes on, now sees the committed TX-1 and is refused.
    first.commit();
    second.join();
    EXPECT_EQ(secondRefusal, u8("เลขที่ใบกำกับ TX-1\r\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่.."));
    // One row in each table means that the refused save left no document, tax row or voucher
    // behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_income")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm")), 1);
}

// What an expense's save (with its tax row and voucher), change and delete send: the
// rules' look-ups in one statement. More are a slower save on a server (a round trip each).
TEST_P(OtherIncomeExpenseStoreTest, AnExpenseSendsFewStatements) {
    // A new expense on a server claims its voucher number first, in a statement of its own;
    // a change claims its tax invoice and its own name with the rows of its staged voucher in one
    // statement; a delete claims the document's name and those rows so. SQLite takes a save's
    // version stamp in a statement of its own.
    const StatementCaps c = isPg() ? StatementCaps{8, 11, 5} : StatementCaps{9, 16, 9};
    const int numberedSave = isPg() ? 10 : 11;  // the number taken from the series as well
    // Watches the fixture's own connection, the one that save and removeShown use.
    SentStatements sent(conn);
    OtherIncomeExpense d = document(OtherKind::Expense, QStringLiteral("OE-1"));
    // A cap and not an exact count: a save that needs fewer statements passes, and sent.told()
    // adds the recorded detail on a failure.
    EXPECT_LE(sent.count([&] { save(d); }), c.save) << sent.told();
    // Done outside the counted call, so that the load made by asShown does not add to the change's
    // statements.
    d = asShown(d, d.docno);
    d.description = QStringLiteral("changed");
    EXPECT_LE(sent.count([&] { save(d, d.docno); }), c.change) << sent.told();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE docno_ref = 'OE-1'")), 1);
    // Read beforehand for the same reason; remove() would load the row within the count.
    const std::optional<qint64> shown = asShown(d, d.docno).version;
    EXPECT_LE(sent.count([&] { removeShown(OtherKind::Expense, d.docno, shown); }), c.remove) << sent.told();
    EXPECT_FALSE(OtherIncomeExpenseStore(conn).load(OtherKind::Expense, d.docno));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE docno_ref = 'OE-1'")), 0);

    conn.Execute(
        QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'OE-0001', pattern = NULL, running_yn = 1 "
                       "WHERE id = 'GL005'"));
    const QString proposal =
        DocumentNumbering(conn).proposal(OtherIncomeExpenseStore(conn).numberSource(OtherKind::Expense));
    // The number equals the proposal, and the save below passes it as `proposed` too, so the
    // series has to advance in that save.
    OtherIncomeExpense numbered = document(OtherKind::Expense, proposal);
    numbered.taxno = QStringLiteral("TX-OE-2");
    QString taken;
    EXPECT_LE(sent.count([&] { taken = save(numbered, {}, proposal).number; }), numberedSave) << sent.told();
    // lastdocno holds the number to be given next: set to OE-0001 it gives OE-0001, and the save
    // moves it on to OE-0002.
    EXPECT_EQ(taken, QStringLiteral("OE-0001"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sys_docruning WHERE id = 'GL005' AND lastdocno = "
                                   "'OE-0002'")),
              1);
}

// Two workstations changing one document of each kind: the later save of what it read
// before the other's save is refused on the locked row, naming who saved first.
TEST_P(OtherIncomeExpenseStoreTest, TheSecondOfTwoWorkstationsChangingOneDocumentIsRefusedNamingTheFirst) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    for (const OtherKind kind : {OtherKind::Income, OtherKind::Expense}) {
        SCOPED_TRACE(otherKind(kind).table.toStdString());
        save(document(kind, QStringLiteral("V-1")));
        // Both connections read before either saves, so the two values hold the same version.
        OtherIncomeExpense mine = *OtherIncomeExpenseStore(conn).load(kind, QStringLiteral("V-1"));
        OtherIncomeExpense theirs = *OtherIncomeExpenseStore(other).load(kind, QStringLiteral("V-1"));
        theirs.description = QStringLiteral("theirs");
        // The name that the refusal of the later save has to show.
        theirs.emprec = QStringLiteral("E2");
        {
            Transaction tx(other);
            // Commits first and gives the row a new version, which leaves `mine` outdated.
            OtherIncomeExpenseStore(other).save(theirs, QStringLiteral("V-1"));
            tx.commit();
        }
        mine.description = QStringLiteral("mine");
        EXPECT_EQ(refusal(mine, QStringLiteral("V-1")),
                  u8("เอกสารเลขที่ V-1 ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\nโปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข.."));
        // Reading again brings the new version, and the same edit then passes: the refusal was for
        // the outdated value, not for the user or the text.
        OtherIncomeExpense stored = *OtherIncomeExpenseStore(conn).load(kind, QStringLiteral("V-1"));
        EXPECT_EQ(stored.description, QStringLiteral("theirs"));
        stored.description = QStringLiteral("mine");
        EXPECT_EQ(refusal(stored, QStringLiteral("V-1")), QString());
        // Clears the row and its tax invoice before the next kind runs with the same number.
        remove(kind, QStringLiteral("V-1"));
    }
}

// Amounts that disagree are refused, in the check and in the save alike, naming the field:
// a taxable part outside the amount or on the other side of 0, a discount above the amount
// or below 0. A negative document keeps its taxable part between the amount and 0.
TEST_P(OtherIncomeExpenseStoreTest, AmountsThatDisagreeAreRefusedNamingTheField) {
    struct Case {
        const char* name;
        const char* total;
        const char* calvat;
        const char* discount;
        // The field a refusal has to name; an empty text marks the case that is saved.
        const char* field;  // empty: saved
    };
    // In the last case -600 does lie between -1000 and 0, so the taxable part is in order and the
    // refusal names the total itself. In the saved case 600 of 1000 is taxable and the discount of
    // 100 is below the amount.
    const Case cases[] = {
        {"taxable above the amount", "1000", "1200", "0", "calvat"},
        {"negative taxable", "1000", "-10", "0", "calvat"},
        {"positive taxable of a negative amount", "-1000", "10", "0", "calvat"},
        {"discount above the amount", "1000", "1000", "1500", "discount"},
        {"negative discount", "1000", "1000", "-5", "discount"},
        {"a part taxable", "1000", "600", "100", ""},
        {"a negative amount", "-1000", "-600", "0", "total"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtherIncomeExpense d = document(OtherKind::Income, QStringLiteral("A-1"));
        d.amounts.total = dec(c.total);
        d.amounts.calvat = dec(c.calvat);
        d.amounts.discount = DocumentDiscount::amount(dec(c.discount));
        // Makes the lines fit the changed amounts, so that the voucher's balance is not what gets
        // refused.
        propose(d);
        // The check alone, without writing; the save below has to come to the same answer.
        const std::optional<DocumentFault> f = checkOtherIncomeExpense(conn, d, QString());
        EXPECT_EQ(f ? f->field : QString(), QLatin1String(c.field));
        // `!*c.field` is true for an empty text, so a refusal is expected exactly where a field is
        // named.
        EXPECT_EQ(refusal(d).isEmpty(), !*c.field);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_income")), *c.field ? 0 : 1);
        // Only the saved case leaves a row, and the next case uses the number A-1 again.
        if (!*c.field) remove(OtherKind::Income, QStringLiteral("A-1"));
    }
    // Tax withheld above the amount, typed or by its rate; no date named as the empty mask.
    struct Spoil {
        const char* name;
        std::function<void(OtherIncomeExpense&)> change;
        QString message;
    };
    // The typed amounts come with a rate of 0, as a rate would be worked out in their place. The
    // limit is the 10000 before VAT: 10000.01 passes it by a satang, and a rate of 101 percent
    // gives 10100.
    const Spoil spoils[] = {
        {"withholding typed above the amount",
         [](OtherIncomeExpense& d) {
             d.amounts.withholdingPercent = Decimal();
             d.amounts.withholding = dec("10000.01");
         },
         u8("ภาษีหัก ณ ที่จ่าย ต้องไม่เกินยอดเงิน 10,000.00")},
        {"a negative withholding typed",
         [](OtherIncomeExpense& d) {
             d.amounts.withholdingPercent = Decimal();
             d.amounts.withholding = dec("-10");
         },
         u8("ภาษีหัก ณ ที่จ่าย ติดลบไม่ได้")},
        {"a withholding rate above 100", [](OtherIncomeExpense& d) { d.amounts.withholdingPercent = dec("101"); },
         u8("ภาษีหัก ณ ที่จ่าย ต้องไม่เกินยอดเงิน 10,000.00")},
        {"no date", [](OtherIncomeExpense& d) { d.docdate = QDate(); },
         u8("วันที่เอกสาร  [__/__/____] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...")},
    };
    for (const Spoil& c : spoils) {
        SCOPED_TRACE(c.name);
        OtherIncomeExpense d = document(OtherKind::Income, QStringLiteral("A-1"));
        // Runs before propose, so the lines are made from the spoiled amounts and belong to the
        // document being refused.
        c.change(d);
        propose(d);
        EXPECT_EQ(refusal(d), c.message);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_income")), 0);
    }
}

// Values the table cannot hold are refused before the engine sees them, in the check and
// in the save alike, each naming its field in Thai: texts longer than their columns, a
// date past the last one the era shows, month 13, figures whose totals pass an amount.
TEST_P(OtherIncomeExpenseStoreTest, ValuesTheTableCannotHoldAreRefusedNamingTheField) {
    // Builds the expected text with the program's own message function, so the test holds the
    // caption and the date but not the wording.
    const auto far = [](const char* caption) {
        return gobjKeelwork().DateOutOfRange(u8(caption), QDate(9999, 12, 31));
    };
    struct Case {
        const char* what;
        std::function<void(OtherIncomeExpense&)> change;
        QString message;  // the refusal starts with it
        const char* field;
    };
    // Each text is one character over its limit, such as 21 where 20 fit, which pins the limit
    // itself. In the last case total and taxable part are equal, so neither is above the other,
    // and 7 percent VAT on top carries the sum past what an amount can hold.
    const Case cases[] = {
        {"number", [](OtherIncomeExpense& d) { d.docno = QString(21, QLatin1Char('N')); },
         u8("เลขที่เอกสาร ยาว 21 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร"), "docno"},
        {"date", [](OtherIncomeExpense& d) { d.docdate = QDate(9999, 12, 31); }, far("วันที่เอกสาร"), "docdate"},
        {"tax invoice", [](OtherIncomeExpense& d) { d.taxno = QString(21, QLatin1Char('T')); },
         u8("เลขที่ใบกำกับ ยาว 21 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร"), "taxno"},
        {"tax date", [](OtherIncomeExpense& d) { d.taxdate = QDate(9999, 12, 31); }, far("วันที่ใบกำกับ"), "taxdate"},
        {"person", [](OtherIncomeExpense& d) { d.personid = QString(11, QLatin1Char('C')); },
         u8("รหัสบุคคล ยาว 11 ตัวอักษร เกินกว่าที่เก็บได้ 10 ตัวอักษร"), "personid"},
        {"description", [](OtherIncomeExpense& d) { d.description = QString(201, QLatin1Char('d')); },
         u8("อธิบาย ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร"), "description"},
        {"template", [](OtherIncomeExpense& d) { d.tempid = QString(11, QLatin1Char('T')); },
         u8("รหัสรูปแบบ ยาว 11 ตัวอักษร เกินกว่าที่เก็บได้ 10 ตัวอักษร"), "tempid"},
        {"month 13", [](OtherIncomeExpense& d) { d.taxMonth = 13; },
         u8("เดือนภาษี [13] ไม่ถูกต้อง ต้องเป็นเดือนที่ 1 ถึง 12 โปรดระบุใหม่"), "taxmonth"},
        {"total past an amount",
         [](OtherIncomeExpense& d) { d.amounts.total = d.amounts.calvat = dec("99999999999999.9999"); },
         decimalOutOfRangeMessage(), "total"},
    };
    for (const OtherKind kind : {OtherKind::Income, OtherKind::Expense}) {
        const QString table = otherKind(kind).table;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == OtherKind::Income ? " income" : " expense"));
            OtherIncomeExpense d = document(kind, QStringLiteral("A-1"));
            // propose() is not called after the change: the template of eleven letters is not
            // stored, so there would be no proposal to dereference.
            c.change(d);
            const std::optional<DocumentFault> f = checkOtherIncomeExpense(conn, d, QString());
            // Fatal, because the lines below dereference the result.
            ASSERT_TRUE(f);
            // Compares only the start, so a message may go on after the part that names the field
            // and its value.
            EXPECT_TRUE(f->message.startsWith(c.message)) << f->message.toStdString();
            EXPECT_EQ(f->field, QLatin1String(c.field));
            // Saves the same value without regard to the check above, which shows that the store
            // refuses it by itself before anything is written.
            const QString message = refusal(d);
            EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax")), 0);
        }
    }
}

// A document another workstation deleted meanwhile is told gone.
TEST_P(OtherIncomeExpenseStoreTest, ADocumentDeletedMeanwhileIsToldGone) {
    for (const OtherKindRow& k : otherKinds()) {
        SCOPED_TRACE(k.windowName.toStdString());
        // The kind is part of the number and of the tax number, as the tax row and voucher of the
        // first pass are still there during the second.
        const QString n = QStringLiteral("G-%1").arg(int(k.kind));
        ASSERT_EQ(save(document(k.kind, n, QStringLiteral("T") + n)).number, n);
        const OtherIncomeExpense shown = asShown(document(k.kind, n, QStringLiteral("T") + n), n);
        // Removes the document row behind the store's back, leaving its tax row and voucher.
        // `shown` still holds the version of a row that no longer exists.
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(k.table), {n});
        // The save must not fall back to inserting the document anew; it has to tell the user that
        // it is gone.
        EXPECT_EQ(refusal(shown, n), storedDocumentMissing(n).message);
    }
}

INSTANTIATE_DB_TEST(OtherIncomeExpenseStoreTest);

}  // namespace
