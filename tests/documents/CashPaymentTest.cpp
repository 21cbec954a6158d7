// How a cash sale and a cash purchase are settled, on values: the payments against the
// amount due compared exactly; the rest an F9 fills; and, on both engines, the guards
// that refuse another person's cheque and freeze a document whose cheque a later
// document deposited, cleared or returned, failing closed when they cannot run.
#include "core/SvError.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/trading/CashPayment.h"
#include "documents/trading/TradingDocument.h"
#include "postings/ChequeWriter.h"
#include "support/CompanyDbFixture.h"

#include <QSqlQuery>

namespace {

using namespace cashpayment;
using J = JournalVoucher;

// Takes its figures as text, not as floating point, so that values such as 1069.9999 reach the
// comparison exactly. The parse result is dereferenced unchecked, so the text must be a valid
// number.
Decimal money(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// A cheque line of the kind using `paid` of a cheque.
DocumentLine cheque(TradingKind kind, const char* chqno, const char* bankOrBook, const char* paid) {
    // The last-but-one argument depends on the direction: a received cheque is identified by its
    // bank, an issued one by the bank book it is drawn on.
    const LineDescriptor d = chequeDescriptor(kind);
    const ChequeColumns c = chequeColumns(kind);
    DocumentLine l = blankLine(d);
    l.setText(c.chqno, QString::fromLatin1(chqno));
    if (receivesCheques(kind)) {
        l.setText(J::ciBank, QString::fromLatin1(bankOrBook));
    } else {
        l.setText(J::coBook, QString::fromLatin1(bankOrBook));
        // An issued line gets this one bank whatever the caller passes; a test that needs another
        // must overwrite the bank column afterwards.
        l.setText(J::coBank, QStringLiteral("BBL"));
    }
    // Face and used amount are the same here, so the cheque is used up in full by this one line.
    l.setAmount(c.amount, money(paid));
    l.setAmount(c.paid, money(paid));
    return l;
}

// The common starting point: 1000 + 70 gives 1070 due before other income or expenses. The guard
// tests rely on D001 and P01 too, because their register rows are set up as the same or another
// document and person.
TradingDocument document(TradingKind kind) {
    TradingDocument d;
    d.kind = kind;
    d.docno = QStringLiteral("D001");
    d.personid = QStringLiteral("P01");
    d.afterDiscount = 1000;
    d.amountvat = 70;
    return d;
}

TEST(CashPayment, PaymentsMeetTheAmountDueExactly) {
    // A null fault means the payments are accepted. The accepted sale with extras balances as 80 +
    // 1000 + 10 + 10 = 1100 against 1070 + 30. The purchase reaches the same 1100 with the roles
    // of 10 and 30 exchanged; with the sale's figures unchanged it would pay 1120 against 1080 and
    // is refused.
    const struct {
        TradingKind kind;
        const char *cash, *cheques, *transfer, *other, *withholding, *income;
        bool chequeLine;
        const QString* fault;
    } cases[] = {
        {TradingKind::CashSale, "1070", "0", "0", "0", "0", "0", false, nullptr},
        {TradingKind::CashSale, "570", "500", "0", "0", "0", "0", true, nullptr},
        // Other expenses pay on a sale, other income adds to what is due.
        {TradingKind::CashSale, "80", "0", "1000", "10", "10", "30", false, nullptr},
        // A purchase exchanges them.
        {TradingKind::CashPurchase, "80", "0", "1000", "30", "10", "10", false, nullptr},
        {TradingKind::CashPurchase, "80", "0", "1000", "10", "10", "30", false, &kPaidDiffers},
        // A hundredth of a satang short, or over, does not meet.
        {TradingKind::CashSale, "1069.9999", "0", "0", "0", "0", "0", false, &kPaymentsDiffer},
        {TradingKind::CashSale, "1070.0001", "0", "0", "0", "0", "0", false, &kPaymentsDiffer},
        // The cheque box must hold the cheques' total.
        {TradingKind::CashSale, "1070", "500", "0", "0", "0", "0", false, &kChequeTotalDiffers},
        {TradingKind::CashPurchase, "1070", "0", "0", "0", "0", "0", true, &kChequeTotalDiffers},
    };
    for (const auto& c : cases) {
        TradingDocument d = document(c.kind);
        d.payCash = money(c.cash);
        d.payCheque = money(c.cheques);
        d.payTransfer = money(c.transfer);
        d.payOther = money(c.other);
        d.payWithholding = money(c.withholding);
        d.incomeOther = money(c.income);
        DocumentLines cheques;
        // The blank line stands for an unused grid row: it must add nothing, so the total stays
        // 500 and the case of 570 cash plus 500 cheque still meets 1070.
        if (c.chequeLine) cheques << cheque(c.kind, "C1", "BBL", "500") << blankLine(chequeDescriptor(c.kind));
        // The cheque total is judged before the sum of the payments. 1070 cash with 500 in the
        // cheque box and no cheque line also overpays, yet the fault expected is the cheque
        // total's; with an empty box and a 500 line the sum itself is right and only the total can
        // refuse.
        const auto fault = checkPayments(d, cheques);
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.kind)).arg(QLatin1String(c.cash)).toStdString());
        if (c.fault) {
            // Must be a fatal assertion, since the next line dereferences the fault.
            ASSERT_TRUE(fault);
            EXPECT_EQ(fault->message, *c.fault);
        } else {
            // The streamed message is evaluated only when the expectation fails, that is when a
            // fault exists to be read.
            EXPECT_FALSE(fault) << fault->message.toStdString();
        }
    }
}

TEST(CashPayment, RemainderOfTheCashOrTheTransfer) {
    TradingDocument sale = document(TradingKind::CashSale);
    sale.incomeOther = 30;
    sale.payCheque = 500;
    sale.payTransfer = 100;  // does not count for the transfer's own rest
    // True asks for the cash. Due is 1070 + 30 = 1100; less the cheque's 500 and the transfer's
    // 100 leaves 500. The transfer's own rest ignores the 100 already in its box, hence 600.
    EXPECT_EQ(paymentRemainder(sale, true), Decimal(500));
    EXPECT_EQ(paymentRemainder(sale, false), Decimal(600));

    TradingDocument purchase = document(TradingKind::CashPurchase);
    purchase.afterDiscount = 1000;
    purchase.amountvat = 0;
    purchase.payOther = 20;     // other expenses add to what is due
    purchase.incomeOther = 50;  // other income pays
    // 1000 + 20 - 50 = 970; a sale would take the same two fields with opposite signs.
    EXPECT_EQ(paymentRemainder(purchase, false), Decimal(970));
}

TEST(CashPayment, ChequesOnlyOnTheTwoCashKinds) {
    for (TradingKind k : {TradingKind::CashSale, TradingKind::CashPurchase}) EXPECT_TRUE(hasPaymentTab(k));
    for (TradingKind k : {TradingKind::CreditSale, TradingKind::CreditPurchase, TradingKind::SalesReturn})
        EXPECT_FALSE(hasPaymentTab(k));
    // The cheque lines are filled through the journal voucher's column positions, such as
    // J::ciBank and J::coBook, so these grids may not have more or fewer columns than the
    // voucher's.
    EXPECT_EQ(chequeDescriptor(TradingKind::CashSale).columns.size(), J::descriptor(J::ChequesIn).columns.size());
    EXPECT_EQ(chequeDescriptor(TradingKind::CashPurchase).columns.size(), J::descriptor(J::ChequesOut).columns.size());
}

// Fills the cheque register around document D001 of P01, so that each guard meets rows it must
// react to beside near misses that differ in one respect: person, bank, direction or owning
// document.
class CashPaymentGuardTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base set-up returns only from that function, so without
        // this check the inserts below would run on a connection that may not be usable.
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        // A received cheque of another customer, one of P01 (in other case), one a journal
        // voucher holds without a person, the document's own, and an issued one.
        chequeRow("AR", "RC001", "C100", "BBL", "", "I", "P02");
        chequeRow("AR", "RC002", "C200", "BBL", "", "I", "p01");
        chequeRow("GL", "JV001", "C300", "BBL", "", "I", "-");
        chequeRow("SAL", "D001", "C400", "BBL", "", "I", "P09");
        chequeRow("AP", "PY001", "C500", "BBL", "B-01", "O", "S02");
        // C600 deposited; C700 cleared; C800 (issued) returned.
        chequeRow("SAL", "SC009", "C600", "KTB", "", "I", "P01", "Y");
        chequeRow("SAL", "SC010", "C700", "KTB", "", "I", "P01");
        // C700 is not marked as deposited and C800 has no register row at all, so these lines are
        // the only thing that can freeze a document holding either of them.
        conn.Execute(
            "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, rowitem) VALUES "
            "('CL1', 'IP', 'C700', 'KTB', 1), ('CL2', 'OR', 'C800', 'BBL', 1)");
    }

    // Status is fixed at N and no amount or cheque state is given. A test that depends on what is
    // left of a cheque therefore inserts its own rows.
    void chequeRow(const char* module, const char* docno, const char* chqno, const char* bank, const char* book,
                   const char* inout, const char* person, const char* deposited = "N") {
        conn.Execute(
            "INSERT INTO tb_chq_chequetrans (apprecord, docno, rowitem, chqno, bankid, acc_id, inout, "
            "personid, status, depositchq) VALUES (?, ?, 1, ?, ?, ?, ?, ?, 'N', ?)",
            {module, docno, chqno, bank, book, inout, person, deposited});
    }
};

// A received cheque is matched by number and bank, an issued one by number and bank book, and rows
// of the opposite direction do not count. An empty message means the cheque may be used.
TEST_P(CashPaymentGuardTest, AnotherPersonsChequeIsRefused) {
    const struct {
        TradingKind kind;
        const char *chqno, *bankOrBook;
        bool refused;
    } cases[] = {
        {TradingKind::CashSale, "C100", "BBL", true},
        {TradingKind::CashSale, "c100 ", "bbl", true},  // codes compare case-blind
        {TradingKind::CashSale, "C100", "KTB", false},  // another bank's cheque
        {TradingKind::CashSale, "C200", "BBL", false},  // the same customer
        {TradingKind::CashSale, "C300", "BBL", false},  // a voucher's cheque names nobody
        {TradingKind::CashSale, "C400", "BBL", false},  // the document's own row
        {TradingKind::CashSale, "C500", "BBL", false},  // issued, not received
        {TradingKind::CashPurchase, "C500", "B-01", true},
        {TradingKind::CashPurchase, "C500", "B-02", false},
        {TradingKind::CashPurchase, "C100", "BBL", false},
    };
    for (const auto& c : cases) {
        TradingDocument d = document(c.kind);
        // The line without a cheque number comes first: the guard has to pass over it and still
        // find the cheque on the second line.
        d.cheques = {cheque(c.kind, "", "", "0"), cheque(c.kind, c.chqno, c.bankOrBook, "10")};
        const QString message = chequeOfAnotherPerson(conn, d);
        EXPECT_EQ(!message.isEmpty(), c.refused) << c.chqno << " " << c.bankOrBook;
        if (c.refused) {
            // The number is looked for as typed, without its trailing blank. The search is
            // case-sensitive, so for "c100 " the message must show c100 and not the register's
            // C100.
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.chqno).trimmed()));
        }
    }
}

TEST_P(CashPaymentGuardTest, AHeldChequeFreezesTheDocument) {
    // The verb handed to the guard becomes part of its message. Both expected texts therefore
    // already contain the verb of the cases that use them: change for the deposit, delete for the
    // adjustment.
    const QString deposited = QStringLiteral("ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
    const QString adjusted = QStringLiteral("ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
    const struct {
        TradingKind kind;
        const char* chqno;
        const char* bank;
        const char* verb;
        QString message;
    } cases[] = {
        {TradingKind::CashSale, "C600", "KTB", "แก้ไข", deposited},
        {TradingKind::CashSale, "C700", "KTB", "ลบ", adjusted},
        {TradingKind::CashSale, "C200", "BBL", "ลบ", QString()},
        {TradingKind::CashPurchase, "C800", "BBL", "ลบ", adjusted},
        // An issued cheque is never deposited: only the clearing counts.
        {TradingKind::CashPurchase, "C600", "KTB", "ลบ", QString()},
    };
    for (const auto& c : cases) {
        TradingDocument d = document(c.kind);
        DocumentLine l = cheque(c.kind, c.chqno, "B-01", "10");
        // The helper has put B-01 in a received line's bank and BBL in an issued one's. The bank
        // is set again because the clearing lines name a cheque by number and bank, not by bank
        // book.
        l.setText(chequeColumns(c.kind).bank, QString::fromLatin1(c.bank));
        // The free cheque C200 stands before the one under test, so a guard that looked at the
        // first line only would let a held cheque through.
        d.cheques = {cheque(c.kind, "C200", "BBL", "5"), l};
        EXPECT_EQ(chequesHeldMessage(conn, d, QString::fromUtf8(c.verb)), c.message) << c.chqno;
    }
}

TEST_P(CashPaymentGuardTest, AGuardThatCannotRunStopsTheSave) {
    TradingDocument d = document(TradingKind::CashSale);
    d.cheques = {cheque(TradingKind::CashSale, "C100", "BBL", "10")};
    dropTable(QStringLiteral("tb_chq_chequeresult_sub"));
    // An empty message means the document is free, so a failed read must throw and not come back
    // empty. C100 carries no deposit mark, so the answer hangs on the table just dropped.
    EXPECT_THROW(chequesHeldMessage(conn, d, QStringLiteral("แก้ไข")), SvError);
    dropTable(QStringLiteral("tb_chq_chequetrans"));
    EXPECT_THROW(chequeOfAnotherPerson(conn, d), SvError);
}

// The store reads a cash document's cheques of its own direction back as lines, with names.
TEST_P(CashPaymentGuardTest, StoredChequesLoadWithTheDocument) {
    conn.Execute("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'Bangkok')");
    conn.Execute("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type) VALUES ('B-01', 'Current', 'CA')");
    // Stores a received and an issued cheque under the same document for either kind; loading must
    // return one line, the one whose direction fits the kind.
    for (TradingKind kind : {TradingKind::CashSale, TradingKind::CashPurchase}) {
        const TradingKindRow& k = tradingKind(kind);
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, personid) VALUES ('X1', ?, 'P01')").arg(k.table),
                     {QDate(2024, 3, 1)});
        TradingDocument d = document(kind);
        d.docno = QStringLiteral("X1");
        postings::ChequeRow in, out;
        in.direction = postings::ChequeDirection::Received;
        in.bankid = QStringLiteral("BBL");
        out.direction = postings::ChequeDirection::Issued;
        out.bankBook = QStringLiteral("B-01");
        out.accType = QStringLiteral("CA");
        out.bankid = QStringLiteral("BBL");
        for (postings::ChequeRow* r : {&in, &out}) {
            r->chqno = QStringLiteral("Q9");
            // Face and payment differ on purpose: the loaded line's paid column must show the 250
            // applied, not the face of 300.
            r->amount = 300;
            r->payment = 250;
        }
        conn.BeginTrans();
        postings::ChequeWriter(conn).write(d.postingSource(), {in, out});
        conn.CommitTrans();
        // Loaded as x1 although stored as X1, since document numbers are found without regard to
        // case.
        const std::optional<TradingDocument> loaded = TradingDocumentStore(conn).load(kind, QStringLiteral("x1"));
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->cheques.size(), 1) << k.table.toStdString();
        const DocumentLine& l = loaded->cheques.first();
        const ChequeColumns c = chequeColumns(kind);
        EXPECT_EQ(l.text(c.chqno), QStringLiteral("Q9"));
        EXPECT_EQ(l.amount(c.paid), Decimal(250));
        if (receivesCheques(kind)) {
            EXPECT_EQ(l.text(J::ciBankName), QStringLiteral("Bangkok"));
        } else {
            EXPECT_EQ(l.text(J::coBookName), QStringLiteral("Current"));
        }
        // The total adds what was applied: 300 would mean the face was summed, 500 that the other
        // direction's cheque was counted as well.
        EXPECT_EQ(chequeTotal(kind, loaded->cheques), Decimal(250));
    }
}

// What is left of a cheque is one rule for the documents taking it over and for the
// remain view: its face less what documents applied, and nothing for a returned cheque.
TEST_P(CashPaymentGuardTest, AChequesRemainderIsTheViewsAndAReturnedChequeHasNone) {
    const char* insert =
        "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, rowitem, chqno, bankid, inout, personid, "
        "status, chqstatus, amount, chqpayment) VALUES (?, 'X', ?, 1, ?, 'BBL', 'I', 'P01', ?, ?, ?, ?)";
    // Both D100 rows carry the face of 1000, but it counts once: 1000 - 0 - 400 = 600. D200 would
    // have 500 left by arithmetic, so only its returned state takes it out.
    const struct {
        const char *module, *docno, *chqno, *status, *state, *amount, *used;
    } rows[] = {
        {"SAL", "SC1", "D100", "N", "W", "1000", "0"},
        {"AR", "RC1", "D100", "R", "W", "1000", "400"},  // 600 left
        {"SAL", "SC2", "D200", "N", "R", "500", "0"},    // returned
        {"SAL", "SC3", "D300", "N", "W", "300", "300"},  // used up
    };
    for (const auto& r : rows)
        conn.Execute(insert, {r.module, r.docno, r.chqno, r.status, r.state, QVariant::fromValue(money(r.amount)),
                              QVariant::fromValue(money(r.used))});
    const TradingDocument d = document(TradingKind::CashSale);
    const int remain = chequeColumns(TradingKind::CashSale).remain;
    const struct {
        const char* chqno;
        const char* left;  // nullptr: nothing left
    } cases[] = {{"D100", "600"}, {"D200", nullptr}, {"D300", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chqno);
        const EarlierCheques found = earlierCheques(conn, d, QString::fromLatin1(c.chqno));
        // The view has no row for a cheque with nothing left, so the scalar comes back null
        // instead of 0.
        const QVariant view = conn.Scalar(QStringLiteral("SELECT remain FROM v_chq_chqinremain WHERE chqno = ?"),
                                          {QString::fromLatin1(c.chqno)});
        if (!c.left) {
            EXPECT_TRUE(found.lines.isEmpty());
            EXPECT_TRUE(view.isNull());
            continue;
        }
        // D100 has two register rows but is one cheque, so it must be offered as a single line.
        ASSERT_EQ(found.lines.size(), 1);
        EXPECT_EQ(found.lines[0].amount(remain), money(c.left));
        EXPECT_EQ(decimalFromDb(view), money(c.left));
    }
    const ChequeSearch search = earlierChequeSearch(d);
    // The condition's values are bound by position, so they have to travel with its text when the
    // two parts of the search are joined.
    QSqlQuery q = conn.Query(search.select + QStringLiteral(" WHERE ") + search.where.text, search.where.values);
    QStringList offered;
    while (q.next()) offered << textFromDb(q.value(0));
    // D100 appears once, without the returned and the used-up cheque. C200 from the set-up also
    // belongs to P01, but was stored without an amount and so must not be offered.
    EXPECT_EQ(offered, QStringList{"D100"});
}

// Parameterised tests run only once instantiated. The CashPayment tests above work on plain
// values, need no database and so are not listed here.
INSTANTIATE_DB_TEST(CashPaymentGuardTest);

}  // namespace
