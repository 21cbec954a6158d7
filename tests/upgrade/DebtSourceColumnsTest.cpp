// The structure upgrade gives bill and settlement lines stored before the debt's source
// was kept the identity of the one debt of their person that fits, and lists the lines
// that fit several or none instead of guessing.
#include "support/CompanyDbFixture.h"
#include "upgrade/DebtSourceColumns.h"

namespace {

// Each test starts from a company whose debt source columns have been dropped again, with lines
// that cover one fit, several fits, none, and a number shared by two people.
class DebtSourceColumnsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // Views go before the columns, since neither engine lets a column be dropped while a view
        // still reads it.
        dropAllViews();
        for (const QString& c : debtSourceColumns()) {
            // Each entry is written as table.column, so the parts give the two names of the ALTER
            // statement.
            const QStringList parts = c.split(QLatin1Char('.'));
            conn.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(parts[0], parts[1]));
        }
        for (const char* p : {"C1", "C2"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
                         {QLatin1String(p), QLatin1String(p)});
        // C1 has D1 twice, as a sale with tax number D1 and as a creation with T-D1. X1 exists
        // once for C1 and once for C2, so only the bill's person can settle it.
        creation("SAL", "D1", "C1", "D1");
        creation("AR", "D1", "C1", "T-D1");
        creation("AR", "P1", "C1", "T-P1");
        creation("AR", "X1", "C1", "T-X1");
        creation("SAL", "X1", "C2", "T-X1");
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_bill (docno, personid) VALUES ('BL1', 'C1')"));
        // Incremented before use, so D1 is row 1, P1 row 2, X1 row 3 and NONE row 4, the numbers
        // the expectations use.
        int row = 0;
        for (const char* ref : {"D1", "P1", "X1", "NONE"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_bill_sub (docno, rowitem, docno_ref) VALUES ('BL1', ?, ?)"),
                         {++row, QLatin1String(ref)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt (docno, personid) VALUES ('R1', 'C1')"));
        // Refers to the same D1 as bill row 1 but also carries tax number D1, which fits the sale
        // alone.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, docno_ref, taxno_ref, payment) "
                           "VALUES ('R1', 1, 'D1', 'D1', 10)"));
    }
    void creation(const char* module, const char* docno, const char* person, const char* taxno) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                                    "afterdiscount) VALUES (?, ?, '2024-03-01', ?, ?, 100)"),
                     {QLatin1String(module), QLatin1String(docno), QLatin1String(person), QLatin1String(taxno)});
    }
    // Joins the four source columns with slashes, so a line without a source reads "///". A row
    // that is not there reads "missing" and cannot pass for a blank one.
    QString source(const char* table, const char* docno, int row) {
        QSqlQuery q = conn.Query(QStringLiteral("SELECT doctype_ref, apprecord_ref, kind_ref, taxno_ref FROM %1 "
                                                "WHERE docno = ? AND rowitem = ?")
                                     .arg(QLatin1String(table)),
                                 {QLatin1String(docno), row});
        if (!q.next()) return QStringLiteral("missing");
        return QStringList{textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)),
                           textFromDb(q.value(3))}
            .join(QLatin1Char('/'));
    }
};

TEST_P(DebtSourceColumnsTest, StoredLinesTakeTheOneDebtThatFitsAndTheRestAreListed) {
    QStringList unresolved;
    {
        // The upgrade step runs in its caller's transaction; the block ends this one before the
        // checks and the second run.
        Transaction tx(conn);
        unresolved = addDebtSourceColumns(conn);
        tx.commit();
    }
    EXPECT_EQ(source("tb_ar_bill_sub", "BL1", 1), QStringLiteral("///"));  // a sale and a creation both fit
    EXPECT_EQ(source("tb_ar_bill_sub", "BL1", 2), QStringLiteral("B/AR//T-P1"));
    EXPECT_EQ(source("tb_ar_bill_sub", "BL1", 3), QStringLiteral("B/AR//T-X1"));   // the other person's is not asked
    EXPECT_EQ(source("tb_ar_receipt_sub", "R1", 1), QStringLiteral("B/SAL//D1"));  // the tax number tells them apart
    // SetUp dropped these views, so finding them shows the step made them again.
    for (const QString& v : schema::debtViewNames()) EXPECT_TRUE(conn.ViewExists(v)) << v.toStdString();
    EXPECT_EQ(unresolved, (QStringList{QStringLiteral("tb_ar_bill_sub BL1 row 1: D1"),
                                       QStringLiteral("tb_ar_bill_sub BL1 row 4: NONE")}));
    // A second run changes nothing and lists the same lines.
    Transaction tx(conn);
    // The columns now exist and rows 2 and 3 are filled, yet rows 1 and 4 must be listed again.
    EXPECT_EQ(addDebtSourceColumns(conn), unresolved);
    tx.commit();
    EXPECT_EQ(source("tb_ar_bill_sub", "BL1", 2), QStringLiteral("B/AR//T-P1"));
}

}  // namespace

INSTANTIATE_DB_TEST(DebtSourceColumnsTest);
