// The rules of the documents on values, on a company database of either engine: the
// accounting periods and their locks, cheques and tax invoices the registers hold for
// another document, cheques held by later documents; a rule that cannot run throws.
#include "core/SvError.h"
#include "rules/DocumentRules.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"
#include "support/SentStatements.h"

#include <stdexcept>

namespace {

using namespace rules;

class DocumentRulesTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
    }

    // The year 2006 in periods of a month: January, February (locked), March and May;
    // April is a gap.
    void makePeriods() {
        openPeriods(conn, {{1, QDate(2006, 1, 1), QDate(2006, 1, 31)},
                           {2, QDate(2006, 2, 1), QDate(2006, 2, 28), true},
                           {3, QDate(2006, 3, 1), QDate(2006, 3, 31)},
                           {5, QDate(2006, 5, 1), QDate(2006, 5, 31)}});
    }

    void taxRow(const char* taxno, const char* person, const char* kind, const char* docnoRef, const char* module) {
        conn.Execute(
            "INSERT INTO tb_vat_doctax (taxno, personid, statustax, docno_ref, apprecord) VALUES (?, ?, ?, ?, ?)",
            {taxno, person, kind, docnoRef, module});
    }

    void chequeRow(const char* module, const char* docno, int item, const char* chqno, const char* bank,
                   const char* inout, const char* status, const char* deposited = "N") {
        conn.Execute(
            "INSERT INTO tb_chq_chequetrans (apprecord, docno, rowitem, chqno, bankid, inout, status, depositchq)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {module, docno, item, chqno, bank, inout, status, deposited});
    }
};

TEST_P(DocumentRulesTest, PeriodsAndTheirLocks) {
    EXPECT_TRUE(outsideAccountingPeriods(conn, QDate(2006, 1, 15)));  // no periods yet
    makePeriods();
    const struct {
        QDate date;
        bool outside, locked;
    } cases[] = {
        {QDate(2005, 12, 31), true, false},
        {QDate(2006, 1, 1), false, false},  // the first day
        {QDate(2006, 2, 1), false, true},
        {QDate(2006, 2, 28), false, true},  // both ends of a lock
        {QDate(2006, 3, 1), false, false},
        {QDate(2006, 4, 15), false, false},  // a gap counts as inside
        {QDate(2006, 5, 31), false, false},
        {QDate(2006, 6, 1), true, false},  // the last day, one after
        {QDate(), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outsideAccountingPeriods(conn, c.date), c.outside) << c.date.toString().toStdString();
        EXPECT_EQ(inLockedPeriod(conn, c.date), c.locked) << c.date.toString().toStdString();
    }
    dropView(QStringLiteral("v_gl_listperiod"));
    EXPECT_THROW(inLockedPeriod(conn, QDate(2006, 1, 15)), SvError);  // fails closed
}

TEST_P(DocumentRulesTest, ChequesHeldPerBankAndDirection) {
    chequeRow("SAL", "SC001", 1, "C100", "BBL", "I", "N");
    chequeRow("SAL", "SC002", 1, "C200", "KTB", "I", "R");  // refers to a registered cheque
    chequeRow("PUR", "PC001", 1, "C300", "BBL", "O", "N");
    chequeRow("AR", "SC001", 1, "C400", "SCB", "I", "N");  // another module's document of the same number
    const QVector<HeldNumber> asked = {{"C100", "BBL"}, {"C100", "KTB"}, {"C300", "BBL"}, {"C200", "KTB"},
                                       {"", "BBL"},     {"C'1", "BBL"},  {"c400 ", "scb"}};
    EXPECT_EQ(chequesHeld(conn, asked, QStringLiteral("I"), {}), (QStringList{"C100/BBL", "C400/SCB"}));
    // Editing SC001 of the sales module: its own cheques do not count; without the module
    // every row of the number is the document's own.
    EXPECT_EQ(chequesHeld(conn, asked, QStringLiteral("I"), {QStringLiteral("SC001"), QStringLiteral("SAL")}),
              QStringList{"C400/SCB"});
    EXPECT_TRUE(chequesHeld(conn, asked, QStringLiteral("I"), {QStringLiteral("SC001"), QString()}).isEmpty());
    EXPECT_EQ(chequesHeld(conn, asked, QStringLiteral("O"), {}), QStringList{"C300/BBL"});
    EXPECT_TRUE(chequesHeld(conn, {{"", "BBL"}}, QStringLiteral("I"), {}).isEmpty());
    dropTable(QStringLiteral("tb_chq_chequetrans"));
    EXPECT_THROW(chequesHeld(conn, asked, QStringLiteral("I"), {}), SvError);
}

TEST_P(DocumentRulesTest, TaxInvoicesHeld) {
    taxRow("T1", "S01", "P", "PC001", "PUR");
    taxRow("T2", "C01", "S", "SC001", "SAL");
    taxRow("T3", "S01", "P", "PC002", "AP");
    const QVector<HeldNumber> purchases = {{"T1", "S01"}, {"T1", "S02"}, {"T3", "S01"}, {"", "S01"}};
    EXPECT_EQ(taxInvoicesHeld(conn, purchases, QStringLiteral("P"), {}), (QStringList{"T1/S01", "T3/S01"}));
    EXPECT_EQ(taxInvoicesHeld(conn, purchases, QStringLiteral("P"), {QStringLiteral("PC001"), QStringLiteral("PUR")}),
              QStringList{"T3/S01"});
    // A sales tax invoice number counts whoever the customer.
    const QVector<HeldNumber> sales = {{"T2", "C99"}, {"T1", "S01"}};
    EXPECT_EQ(taxInvoicesHeld(conn, sales, QStringLiteral("S"), {}), QStringList{"T2/C01"});
    EXPECT_TRUE(taxInvoicesHeld(conn, sales, QStringLiteral("S"), {QStringLiteral("SC001"), QString()}).isEmpty());
    dropTable(QStringLiteral("tb_vat_doctax"));
    EXPECT_THROW(taxInvoicesHeld(conn, sales, QStringLiteral("S"), {}), SvError);
}

TEST_P(DocumentRulesTest, ChequesHeldByLaterDocuments) {
    conn.Execute("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, rowitem) VALUES (?, ?, ?, ?, ?)",
                 {"CL1", "IP", "C100", "BBL", 1});
    chequeRow("SAL", "SC001", 1, "C100", "BBL", "I", "N", "Y");
    chequeRow("SAL", "SC002", 1, "C200", "BBL", "I", "N", "N");
    chequeRow("PUR", "PC001", 1, "C300", "BBL", "O", "N", "Y");
    const struct {
        const char *chqno, *bank;
        bool adjusted, deposited;
    } cases[] = {{"C100", "BBL", true, true},
                 {"C100", "KTB", false, false},
                 {"C200", "BBL", false, false},   // not deposited
                 {"C300", "BBL", false, false}};  // issued
    for (const auto& c : cases) {
        EXPECT_EQ(chequeAdjusted(conn, c.chqno, c.bank), c.adjusted) << c.chqno << c.bank;
        EXPECT_EQ(chequeDeposited(conn, c.chqno, c.bank), c.deposited) << c.chqno << c.bank;
    }
}

// Codes of several kinds asked in one statement answer as the key's own equality answers
// each code alone: without case, blanks around a code not counting, whatever the code
// holds; a blank code is on file, one never asked is a fault of the caller.
TEST_P(DocumentRulesTest, CodesCheckedTogetherAnswerAsTheKeyComparesEach) {
    for (const QString& p : {QStringLiteral("P1"), QString::fromUtf8("é1"), QStringLiteral("q\"1,"),
                             QStringLiteral("t\tb"), QStringLiteral("b\\s}"), QString::fromUtf8("ไทย")})
        conn.Execute("INSERT INTO tb_ic_product (productid, productname) VALUES (?, 'x')", {p});
    conn.Execute("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'x')");
    const struct {
        CodeKind kind;
        QString code;
    } asked[] = {{CodeKind::Product, QStringLiteral("p1")},     {CodeKind::Product, QStringLiteral(" P1 ")},
                 {CodeKind::Product, QString::fromUtf8("É1")},  {CodeKind::Product, QString::fromUtf8("é1")},
                 {CodeKind::Product, QStringLiteral("Q\"1,")},  {CodeKind::Product, QStringLiteral("T\tB")},
                 {CodeKind::Product, QStringLiteral("B\\S}")},  {CodeKind::Product, QString::fromUtf8("ไทย")},
                 {CodeKind::Product, QStringLiteral("{NULL}")}, {CodeKind::Product, QStringLiteral("'")},
                 {CodeKind::Product, QStringLiteral("NOPE")},   {CodeKind::Unit, QStringLiteral("u1")},
                 {CodeKind::Unit, QStringLiteral("P1")},        {CodeKind::Store, QStringLiteral("   ")}};
    CodeChecks codes;
    for (const auto& a : asked) codes.need(a.kind, a.code);
    LookUps ask;
    const int period = ask.add(periodSpanPart(QDate(2006, 1, 1)));
    codes.addTo(ask, conn.dialect());
    SentStatements sent(conn);
    EXPECT_EQ(sent.count([&] { ask.run(conn); }), 1) << sent.told();
    codes.readFrom(ask);
    EXPECT_EQ(ask.count(period), 0);
    for (const auto& a : asked)
        EXPECT_EQ(codes.onFile(a.kind, a.code), codeOnFile(conn, a.kind, a.code)) << a.code.toStdString();
    EXPECT_TRUE(codes.onFile(CodeKind::Product, QStringLiteral("P1")));
    EXPECT_FALSE(codes.onFile(CodeKind::Product, QStringLiteral("NOPE")));
    EXPECT_FALSE(codes.onFile(CodeKind::Unit, QStringLiteral("P1")));
    EXPECT_TRUE(codes.onFile(CodeKind::Product, QStringLiteral("T\tB")));
    EXPECT_THROW(codes.onFile(CodeKind::Unit, QStringLiteral("U2")), std::logic_error);
    // A code needed after the look-up was built is not answered from it.
    codes.need(CodeKind::Unit, QStringLiteral("U2"));
    codes.readFrom(ask);
    EXPECT_THROW(codes.onFile(CodeKind::Unit, QStringLiteral("u1")), std::logic_error);
    // The check reads the look-up's rows, so it stands beside no rows of another reader.
    LookUps other;
    other.rows(QStringLiteral("SELECT 1 AS one"), {}, QStringLiteral("one"));
    EXPECT_THROW(codes.addTo(other, conn.dialect()), std::logic_error);
}

INSTANTIATE_DB_TEST(DocumentRulesTest);

}  // namespace
