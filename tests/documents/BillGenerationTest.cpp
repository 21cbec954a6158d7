// Billing notes generated for a range of customers on both engines: one note per customer
// or per debt in a stable order with consecutive numbers, a number already held passed
// over, and a run failing at its last customer leaving no note and the series unmoved.
#include "documents/debts/BillGeneration.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

namespace {

class BillGenerationTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        openPeriods(conn);
        conn.Execute(
            QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'BL-001', pattern = NULL "
                           "WHERE id = 'AR007'"));
        for (const char* p : {"C1", "C2", "C3"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
                         {QLatin1String(p), QLatin1String(p)});
        // Stored out of order on purpose.
        debt("C2", "B2", "2024-02-05", 200);
        debt("C1", "B9", "2024-02-03", 90);
        debt("C1", "B1", "2024-02-03", 10);
        debt("C1", "B0", "2024-02-01", 5);
        debt("C3", "B3", "2024-04-01", 7);  // outside the range
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_beginterm (docno, docdate, personid, amount) "
                           "VALUES ('O1', '2024-02-03', 'C1', 40)"));  // an opening balance: class A first
    }
    void debt(const char* person, const char* docno, const char* date, int amount) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                                    "afterdiscount, amountvat) VALUES ('AR', ?, ?, ?, ?, ?, 0)"),
                     {QLatin1String(docno), QLatin1String(date), QLatin1String(person), QLatin1String(docno), amount});
    }
    BillGenerationRun run(bool perCustomer) {
        BillGenerationRun r;
        r.docdate = QDate(2024, 3, 1);
        r.description = QStringLiteral("it's due");
        r.emprec = QStringLiteral("E1");
        r.from = QDate(2024, 2, 1);
        r.to = QDate(2024, 2, 28);
        r.perCustomer = perCustomer;
        return r;
    }
    QStringList generate(const BillGenerationRun& r) {
        Transaction tx(conn);
        const QStringList made = generateBillingNotes(conn, r);
        tx.commit();
        return made;
    }
    QString proposal() { return DocumentNumbering(conn).proposal(BillStore(conn, Side::Sales).numberSource()); }
};

TEST_P(BillGenerationTest, OneNotePerCustomerInCodeOrderWithItsDebtsInDateClassAndNumberOrder) {
    // A number a note made by hand holds is passed over.
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_bill (docno, personid) VALUES ('BL-002', 'C3')"));
    const QStringList made = generate(run(true));
    EXPECT_EQ(made, (QStringList{"BL-001", "BL-003"}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, personid, CAST(amount AS INTEGER), description, use_yn, emprec "
                                    "FROM tb_ar_bill WHERE docno <> 'BL-002' ORDER BY docno")),
              (QStringList{"BL-001|C1|145|it's due|N|E1", "BL-003|C2|200|it's due|N|E1"}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno_ref, doctype_ref, rowitem FROM tb_ar_bill_sub WHERE docno = "
                                    "'BL-001' ORDER BY rowitem")),
              (QStringList{"B0|B|1", "O1|A|2", "B1|B|3", "B9|B|4"}));
    // The empty due date is kept as none.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM tb_ar_bill WHERE duedate = '1900-01-01'")), QStringList{"2"});
}

TEST_P(BillGenerationTest, OneNotePerDebtAndAFailureAtTheLastCustomerLeavesNothing) {
    BillGenerationRun r = run(false);
    r.personTo = QStringLiteral("c1");
    EXPECT_EQ(generate(r).size(), 4);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT MAX(rowitem), COUNT(*) FROM tb_ar_bill_sub")), QStringList{"1|4"});
    conn.Execute(QStringLiteral("DELETE FROM tb_ar_bill_sub"));
    conn.Execute(QStringLiteral("DELETE FROM tb_ar_bill"));

    // The last customer's debt belongs to no customer on file: its note is refused.
    debt("C9", "B99", "2024-02-20", 1);
    const QString before = proposal();
    EXPECT_THROW(generate(run(true)), DocumentFault);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM tb_ar_bill")), QStringList{"0"});
    EXPECT_EQ(proposal(), before);

    // Typed numbers, an empty range bound: refused before anything is read.
    BillGenerationRun noRange = run(true);
    noRange.to = QDate();
    EXPECT_THROW(generate(noRange), DocumentFault);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = 'AR007'"));
    EXPECT_EQ(checkBillGeneration(conn, run(true))->message,
              QString::fromUtf8("[เลขที่ใบวางบิล]  ต้องเป็นแบบ Runing เท่านั้น ..."));
}

}  // namespace

INSTANTIATE_DB_TEST(BillGenerationTest);
