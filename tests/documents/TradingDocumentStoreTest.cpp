// The eight trading documents as values on both engines, no widget created: the header of
// each kind read by its number (case-blind) into typed fields, with its lines; a number
// not on file reads as none; the stock-effect mark; the kind's search view lists the
// document with its person's name and total; a purchase kind's save refuses and writes nothing.
#include "core/Utf8.h"
#include "documents/trading/TradingDocument.h"
#include "postings/TransferWriter.h"
#include "support/CompanyDbFixture.h"

#include <QSqlQuery>

namespace {

// Each test gets its own company from SetUp, writes documents into the kinds' tables by plain SQL
// through insertDocument, and reads them back through the store, so the reading is checked without
// help from the store's own saving. What a kind should give back is worked out from its
// tradingKinds row (table, columns, terms, sale or purchase), which lets one loop cover the kinds.
// The person P01 must be there before the search view can show a name.
class TradingDocumentStoreTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, so without this
        // return the inserts below would run on a fixture that is not ready.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('01', ?)"), {u8("บริษัท")});
        // P01 goes into both person tables, so sale and purchase kinds can use the same id. Its
        // credit term of 30 differs from the 45 written on the documents, which shows that a
        // loaded term comes from the header and not from the person.
        for (const char* table : {"tb_ar_person", "tb_ap_person"})
            conn.Execute(QStringLiteral("INSERT INTO %1 (id, prefixid, name, credit_term) VALUES ('P01', '01', ?, 30)")
                             .arg(QLatin1String(table)),
                         {u8("ทดสอบ")});
    }

    // A header of the kind with the columns it has, and two lines.
    void insertDocument(const TradingKindRow& k, const QString& docno, const QString& effect = QStringLiteral("E")) {
        // Columns and values run in parallel: the n-th value belongs to the n-th name, so an entry
        // added to one list needs its partner at the same place in the other. The names here are
        // used for every kind; those that some kinds lack go through add below.
        QStringList columns = {QStringLiteral("docno"),    QStringLiteral("docdate"),     QStringLiteral("taxno"),
                               QStringLiteral("personid"), QStringLiteral("description"), QStringLiteral("vattype"),
                               QStringLiteral("vatrate"),  QStringLiteral("amountvat"),   QStringLiteral("remark_1"),
                               QStringLiteral("postgl")};
        QVariantList values = {docno,
                               QDate(2024, 3, 15),
                               QStringLiteral("T-") + docno,
                               QStringLiteral("P01"),
                               u8("ขายสินค้า"),
                               1,
                               QVariant::fromValue(Decimal(7)),
                               QVariant::fromValue(*Decimal::parse(u"70.0700")),
                               u8("หมายเหตุ"),
                               1};
        // Skips a column the kind's table does not have, since naming it would make the INSERT
        // fail; otherwise it appends name and value together and keeps the two lists in step.
        auto add = [&](const char* column, const QVariant& value) {
            if (!k.hasColumn(QLatin1String(column))) return;
            columns << QLatin1String(column);
            values << value;
        };
        // The header figures agree with each other: 7 % of 1001.00 is 70.07, and together they
        // give the 1071.07 expected as the grand total. They do not match the lines, which add up
        // to 300, so a total taken from the lines would show up.
        const QVariant amount = QVariant::fromValue(*Decimal::parse(u"1001.0000"));
        add("afterdiscount", amount);
        add("amount", amount);
        add("credit_term", 45);
        // 45 days after 15 March 2024: 16 days to the end of March, then 29 in April.
        add("duedate", QDate(2024, 4, 29));
        add("effactstock", effect);
        add("taxno_ref", QStringLiteral("REF-1"));
        add("pay_chash", QVariant::fromValue(*Decimal::parse(u"1071.07")));
        add("pay_convention", QStringLiteral("S"));
        add("transport_value", QVariant::fromValue(Decimal(50)));
        add("saleid", QStringLiteral("S01"));
        QStringList marks;
        // One placeholder for each column, counted only after the optional ones are in. Table and
        // column names cannot be bound, so they are put into the text, while the values are bound.
        for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(k.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values);
        // Row n is product PRn, quantity 1, with price and total 100 × n: PR1 at 100 and PR2 at
        // 200.
        for (int row = 1; row <= 2; ++row)
            conn.Execute(QStringLiteral("INSERT INTO %1 (docno, productid, productname, quantity, priceperunit, total, "
                                        "rowitem) VALUES (?, ?, ?, 1, ?, ?, ?)")
                             .arg(k.lineTable()),
                         {docno, QStringLiteral("PR%1").arg(row), u8("สินค้า"), QVariant::fromValue(Decimal(100 * row)),
                          QVariant::fromValue(Decimal(100 * row)), row});
    }

    int count(const QString& table) {
        return int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong());
    }
};

TEST_P(TradingDocumentStoreTest, EachKindReadsItsHeaderAndLinesByNumber) {
    for (const TradingKindRow& k : tradingKinds()) {
        SCOPED_TRACE(k.table.toStdString());
        insertDocument(k, QStringLiteral("Doc-001"));
        TradingDocumentStore store(conn);
        // Asked for in lower case but stored as Doc-001; the docno check below wants the stored
        // spelling back, not the one asked for.
        const std::optional<TradingDocument> d = store.load(k.kind, QStringLiteral("doc-001"));
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->kind, k.kind);
        EXPECT_EQ(d->docno, QStringLiteral("Doc-001"));
        EXPECT_EQ(d->docdate, QDate(2024, 3, 15));
        EXPECT_EQ(d->taxno, QStringLiteral("T-Doc-001"));
        EXPECT_EQ(d->personid, QStringLiteral("P01"));
        EXPECT_EQ(d->description, u8("ขายสินค้า"));
        EXPECT_EQ(d->vatType, 1);
        EXPECT_EQ(d->vatrate, Decimal(7));
        EXPECT_EQ(d->afterDiscount, Decimal(1001));  // afterdiscount, or a note's amount
        EXPECT_EQ(d->grandTotal().toString(2), QStringLiteral("1071.07"));
        EXPECT_EQ(d->remark1, u8("หมายเหตุ"));
        EXPECT_TRUE(d->ledger.post);
        // The credit term column decides both fields: a kind without it must load 0 days and a
        // null due date.
        const bool credit = k.hasColumn(QStringLiteral("credit_term"));
        EXPECT_EQ(d->creditTerm, credit ? 45 : 0);
        EXPECT_EQ(d->duedate, credit ? QDate(2024, 4, 29) : QDate());
        EXPECT_EQ(d->taxnoRef, k.terms == TradingTerms::Adjustment ? QStringLiteral("REF-1") : QString());
        EXPECT_EQ(d->payCash, k.terms == TradingTerms::Cash ? *Decimal::parse(u"1071.07") : Decimal());
        EXPECT_EQ(d->feeBySeller, k.terms == TradingTerms::Cash);
        EXPECT_EQ(d->transportValue, k.isSale() ? Decimal(50) : Decimal());
        EXPECT_EQ(d->saleid, k.isSale() ? QStringLiteral("S01") : QString());
        EXPECT_TRUE(d->affectsStock);
        // Fatal on purpose, as lines[1] is read next and must exist.
        ASSERT_EQ(d->lines.size(), 2);
        EXPECT_EQ(d->lines[1].text(0), QStringLiteral("PR2"));
        EXPECT_EQ(sumOf(d->lines, TradingDocument::lineDescriptor(k.kind).index(QStringLiteral("total"))),
                  Decimal(300));

        EXPECT_FALSE(store.loadHeader(k.kind, QStringLiteral("DOC-002")).has_value());
        // Another kind's table does not hold it.
        const TradingKind other = k.kind == TradingKind::CashSale ? TradingKind::CreditSale : TradingKind::CashSale;
        // The loop leaves its documents in place under the same number, so the other table may
        // already hold Doc-001 from an earlier round. The check counts only while that table is
        // still empty.
        if (count(tradingKind(other).table) == 0) {
            EXPECT_FALSE(store.loadHeader(other, QStringLiteral("Doc-001")).has_value());
        }
    }
}

// A cash document carries its transfer's bank book and fee; the transfer of another
// kind under the same number is not its own.
TEST_P(TradingDocumentStoreTest, ACashDocumentCarriesItsTransfer) {
    const TradingKindRow& cash = tradingKind(TradingKind::CashPurchase);
    insertDocument(cash, QStringLiteral("C-1"));
    TradingDocumentStore store(conn);
    EXPECT_EQ(store.load(cash.kind, QStringLiteral("C-1"))->transferBookId, QString());
    postings::TransferRow row;
    row.docdate = QDate(2024, 3, 15);
    row.bankBook = QStringLiteral("B1");
    row.amount = Decimal(1000);
    row.fee = Decimal(30);
    row.flow = postings::MoneyFlow::Out;
    conn.BeginTrans();
    // Same number and same row, but posted under Sales and SC: the cash purchase must still show
    // no bank book. Only the posting under Purchase and PC below, with nothing else changed, makes
    // book B1 and the fee of 30 appear.
    postings::TransferWriter(conn).write(
        postings::PostingSource{postings::module::Sales, QStringLiteral("SC"), QStringLiteral("C-1"), QString()},
        {row});
    conn.CommitTrans();
    EXPECT_EQ(store.load(cash.kind, QStringLiteral("C-1"))->transferBookId, QString());
    conn.BeginTrans();
    postings::TransferWriter(conn).write(
        postings::PostingSource{postings::module::Purchase, QStringLiteral("PC"), QStringLiteral("C-1"), QString()},
        {row});
    conn.CommitTrans();
    const std::optional<TradingDocument> d = store.load(cash.kind, QStringLiteral("C-1"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->transferBookId, QStringLiteral("B1"));
    EXPECT_EQ(d->transferFee, Decimal(30));
}

// Only "E" moves stock; "N", a lower-case "e" and NULL do not.
TEST_P(TradingDocumentStoreTest, OnlyTheMarkEMovesStock) {
    const TradingKindRow& k = tradingKind(TradingKind::SalesReturn);
    const struct {
        const char* docno;
        QVariant mark;
        bool moves;
    } cases[] = {{"R1", QStringLiteral("E"), true},
                 {"R2", QStringLiteral("N"), false},
                 {"R3", QStringLiteral("e"), false},
                 {"R4", QVariant(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.docno);
        insertDocument(k, QLatin1String(c.docno), c.mark.toString());
        // An invalid QVariant turns into a null QString on its way through insertDocument, so the
        // column is set to NULL outright here. The table is named directly and has to be the one
        // of the SalesReturn kind.
        if (!c.mark.isValid())
            conn.Execute(QStringLiteral("UPDATE tb_sal_salereturn SET effactstock = NULL WHERE docno = ?"),
                         {QLatin1String(c.docno)});
        EXPECT_EQ(TradingDocumentStore(conn).loadHeader(k.kind, QLatin1String(c.docno))->affectsStock, c.moves);
    }
}

// The find of each kind lists its documents with the person's name and the total.
TEST_P(TradingDocumentStoreTest, EachKindsSearchListsItsDocuments) {
    for (const TradingKindRow& k : tradingKinds()) {
        SCOPED_TRACE(k.table.toStdString());
        insertDocument(k, QStringLiteral("S-1"));
        QSqlQuery q = conn.Query(k.search.sql);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(QStringLiteral("docno")).toString(), QStringLiteral("S-1"));
        EXPECT_EQ(q.value(QStringLiteral("personname")).toString(), u8("บริษัท ทดสอบ"));
        EXPECT_EQ(decimalFromDb(q.value(QStringLiteral("total"))).toString(2), QStringLiteral("1071.07"));
        // The captions follow the first bar, parted by commas, and there must be one for each
        // column of the query: "x|a,b,c" would need three columns.
        EXPECT_EQ(q.record().count(), k.search.captions.section(QLatin1Char('|'), 1).split(QLatin1Char(',')).size());
        // One document was inserted for the kind, so a second row would mean that a join repeats
        // it or that another kind's S-1 has slipped in.
        EXPECT_FALSE(q.next());
    }
}

// A purchase the checks refuse (this company has no accounting period) writes nothing.
TEST_P(TradingDocumentStoreTest, APurchaseSaveIsRefusedAndWritesNothing) {
    // Compared whole, so the two spaces before the bracket, the day/month/year date and the line
    // break all count. The text depends on the company having no accounting period; giving the
    // fixture one would change the outcome.
    const QString outside = QStringLiteral("วันที่เอกสาร  [15/03/2024] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...");
    for (const TradingKindRow& k : tradingKinds()) {
        if (k.isSale()) continue;
        SCOPED_TRACE(k.table.toStdString());
        TradingDocument d;
        d.kind = k.kind;
        d.docno = QStringLiteral("NEW-1");
        d.docdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("P01");
        // The check is called alone first, then through save, and both must give the same message:
        // one returns the fault, the other throws it.
        const std::optional<DocumentFault> fault = checkTradingDocument(conn, d);
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->message, outside);
        try {
            // Declared inside the try, so the transaction has ended before the handler runs and
            // before the rows are counted.
            Transaction tx(conn);
            TradingDocumentStore(conn).save(d, {});
            // Reached only if save returns without throwing; the failure is not fatal, so the
            // counts below are still checked.
            ADD_FAILURE() << "saved";
        } catch (const DocumentFault& refused) {
            EXPECT_EQ(refused.message, outside);
        }
        EXPECT_EQ(count(k.table), 0);
        EXPECT_EQ(count(k.lineTable()), 0);
    }
}

}  // namespace

// TEST_P only defines the cases; this line supplies the parameters they run with.
INSTANTIATE_DB_TEST(TradingDocumentStoreTest);
