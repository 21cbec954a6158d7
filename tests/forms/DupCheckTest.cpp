// Duplicate and reference checks of the saves, on a company database of either engine.
#include "core/SvError.h"
#include "forms/mCheck.h"
#include "support/CompanyDbFixture.h"
#include "widgets/Matrixpad.h"

#include <memory>

namespace {

// Runs the save checks against rows each test inserts, and compares their answers: a yes or no, a
// count, or a list of number/bank or number/person pairs. The checks take no connection, so SetUp
// creates the schema and calls openShared before a test body runs. Tests that drop a table cover
// failure: the duplicate, cheque and tax checks then answer as if something was found and leave
// their name in the errors list, while uf_have_post2gl throws.
class DupCheckTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it has
        // to be tested here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        openShared();
        grid = std::make_unique<Matrixpad>();
        // Column 0 plus the three that fill() writes.
        grid->setCols(4);
    }
    void TearDown() override {
        // The grid goes before the base tears down. Resetting is harmless when SetUp returned
        // early and no grid was made.
        grid.reset();
        CompanyDbTest::TearDown();
    }

    // Grid rows of columns 1, 2 and 3.
    void fill(const QList<QStringList>& rows) {
        // One row more than the data, as row 0 is left alone and data starts at row 1. A short
        // list leaves its remaining columns unwritten.
        grid->setRows(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) grid->setTextMatrix(r + 1, c + 1, rows[r][c]);
    }

    // The kind is P for a purchase invoice and S for a sales invoice; the module and reference
    // number together tell whose document the row belongs to.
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

    std::unique_ptr<Matrixpad> grid;
};

// A purchase number is a duplicate only together with its supplier, a sales number by itself.
// Surrounding blanks do not count for either, and the purchase check also ignores case in both
// values.
TEST_P(DupCheckTest, TaxInvoicePerSupplierAndKind) {
    taxRow("T001", "S01", "P", "PC001", "PUR");
    taxRow("T009", "C01", "S", "SC001", "SAL");
    EXPECT_TRUE(uf_check_taxduplicate(QStringLiteral("T001"), QStringLiteral("S01")));
    EXPECT_TRUE(uf_check_taxduplicate(QStringLiteral("  T001 "), QStringLiteral("S01")));
    EXPECT_TRUE(uf_check_taxduplicate(QStringLiteral("t001"), QStringLiteral("s01")));
    EXPECT_FALSE(uf_check_taxduplicate(QStringLiteral("T001"), QStringLiteral("S02")));  // another supplier
    EXPECT_FALSE(uf_check_taxduplicate(QStringLiteral("T009"), QStringLiteral("C01")));  // a sales invoice
    EXPECT_TRUE(uf_check_taxduplicate_sale(QStringLiteral("T009")));
    EXPECT_TRUE(uf_check_taxduplicate_sale(QStringLiteral(" T009")));
    EXPECT_FALSE(uf_check_taxduplicate_sale(QStringLiteral("T001")));  // a purchase invoice
    // A quote in the number has to be taken as data: the answer is no, and the final check
    // requires that no error was recorded.
    EXPECT_FALSE(uf_check_taxduplicate_sale(QStringLiteral("T'1")));
    EXPECT_TRUE(errors.isEmpty());
}

// With the table gone the question cannot be answered, so both checks say duplicate, which keeps a
// number from passing unchecked.
TEST_P(DupCheckTest, TaxInvoiceCheckFailsClosed) {
    dropTable(QStringLiteral("tb_vat_doctax"));
    EXPECT_TRUE(uf_check_taxduplicate(QStringLiteral("T001"), QStringLiteral("S01")));
    EXPECT_TRUE(uf_check_taxduplicate_sale(QStringLiteral("T001")));
    EXPECT_EQ(errors,
              (QStringList{QStringLiteral("uf_check_taxduplicate"), QStringLiteral("uf_check_taxduplicate_sale")}));
}

TEST_P(DupCheckTest, VoucherNumberInStaging) {
    conn.Execute(
        "INSERT INTO tb_gl_trans2plm (bookid, docno, docno_ref, app_rec) VALUES ('GL', 'JV001', 'SC001', 'SAL')");
    EXPECT_TRUE(uf_check_glduplicate(QStringLiteral("JV001"), 1));
    EXPECT_TRUE(uf_check_glduplicate(QStringLiteral(" jv001 "), 1));
    EXPECT_FALSE(uf_check_glduplicate(QStringLiteral("JV002"), 1));
    EXPECT_FALSE(uf_check_glduplicate(QStringLiteral("JV001"), 0));  // no voucher staged: not looked up

    EXPECT_TRUE(uf_have_post2gl(QStringLiteral("SC001")));
    EXPECT_FALSE(uf_have_post2gl(QStringLiteral("SC002")));
    EXPECT_TRUE(uf_have_post2gl(QStringLiteral("SC001"), QStringLiteral("SAL")));
    EXPECT_FALSE(uf_have_post2gl(QStringLiteral("SC001"), QStringLiteral("PUR")));  // another module's number
    EXPECT_TRUE(errors.isEmpty());

    dropTable(QStringLiteral("tb_gl_trans2plm"));
    // With the table gone, a count of 0 still gives no and no error, which shows that nothing is
    // looked up.
    EXPECT_FALSE(uf_check_glduplicate(QStringLiteral("JV001"), 0));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(uf_check_glduplicate(QStringLiteral("JV001"), 1));
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_check_glduplicate")});
    // Unlike the duplicate check, this one passes the failure on as an exception, so a caller has
    // to be ready for it.
    EXPECT_THROW(uf_have_post2gl(QStringLiteral("SC001")), SvError);
}

TEST_P(DupCheckTest, ChequeClearedOrDeposited) {
    for (int item : {1, 2})
        conn.Execute(
            "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, rowitem) VALUES (?, ?, ?, ?, ?)",
            {QStringLiteral("CL%1").arg(item), "IP", "C100", "BBL", item});
    // The answer is a count of clearing rows for the cheque at that bank: CL1 and CL2 both hold
    // C100 at BBL, giving 2.
    EXPECT_EQ(uf_get_adjustchq(QStringLiteral("C100"), QStringLiteral("BBL")), 2);
    EXPECT_EQ(uf_get_adjustchq(QStringLiteral("C100"), QStringLiteral("KTB")), 0);

    // Only this row is both received and deposited; each of the other two misses one condition.
    chequeRow("SAL", "SC001", 1, "C100", "BBL", "I", "N", "Y");
    chequeRow("SAL", "SC002", 1, "C200", "BBL", "I", "N", "N");
    chequeRow("PUR", "PC001", 1, "C300", "BBL", "O", "N", "Y");
    EXPECT_EQ(uf_get_depositcheque(QStringLiteral("C100"), QStringLiteral("BBL")), 1);
    EXPECT_EQ(uf_get_depositcheque(QStringLiteral("C200"), QStringLiteral("BBL")), 0);  // not deposited
    EXPECT_EQ(uf_get_depositcheque(QStringLiteral("C300"), QStringLiteral("BBL")), 0);  // issued
    EXPECT_EQ(uf_get_depositcheque(QStringLiteral("C100"), QStringLiteral("KTB")), 0);
    EXPECT_TRUE(errors.isEmpty());

    dropTable(QStringLiteral("tb_chq_chequeresult_sub"));
    dropTable(QStringLiteral("tb_chq_chequetrans"));
    // Only a value above zero is required after a failure, as no true count exists.
    EXPECT_GT(uf_get_adjustchq(QStringLiteral("C100"), QStringLiteral("BBL")), 0);
    EXPECT_GT(uf_get_depositcheque(QStringLiteral("C100"), QStringLiteral("BBL")), 0);
    EXPECT_EQ(errors, (QStringList{QStringLiteral("uf_get_adjustchq"), QStringLiteral("uf_get_depositcheque")}));
}

// The numbers 1, 2 and 3 in the calls are the grid columns of cheque, bank and letter. An empty
// document number goes with true, the number of the document being edited with false.
TEST_P(DupCheckTest, ChequesAlreadyRegisteredPerBankAndDirection) {
    chequeRow("SAL", "SC001", 1, "C100", "BBL", "I", "N");
    chequeRow("SAL", "SC002", 1, "C200", "KTB", "I", "R");  // refers to a registered cheque
    chequeRow("PUR", "PC001", 1, "C300", "BBL", "O", "N");
    chequeRow("AR", "SC001", 1, "C400", "SCB", "I", "N");  // another module's document of the same number

    // Cheque, bank, reference letter.
    fill({{"C100", "BBL", "N"},  // registered
          {"C100", "KTB", ""},   // other bank
          {"C300", "BBL", "N"},  // registered as issued, asked as received
          {"C200", "KTB", "N"},  // registered only as a reference
          {"C100", "BBL", "R"},  // a reference in the grid is not asked
          {"", "BBL", "N"},      // no cheque number
          {"C'1", "BBL", "N"},
          {"c400 ", "scb", "N"}});  // case and trailing blanks do not count
    // The grid's "c400 " and "scb" come back as C400/SCB, the spelling of the stored row. C200 is
    // left out because its only stored row has status R.
    EXPECT_EQ(uf_duplicate_chqno(grid.get(), QStringLiteral("I"), 1, 2, 3, QString(), true),
              QStringLiteral("C100/BBL,C400/SCB"));
    // Editing SC001 of the sales module: its own cheques do not count.
    EXPECT_EQ(uf_duplicate_chqno(grid.get(), QStringLiteral("I"), 1, 2, 3, QStringLiteral("SC001"), false,
                                 QStringLiteral("SAL")),
              QStringLiteral("C400/SCB"));
    // Without the module, every row of the number is the document's own.
    EXPECT_EQ(uf_duplicate_chqno(grid.get(), QStringLiteral("I"), 1, 2, 3, QStringLiteral("SC001"), false), QString());
    // The same grid asked for issued cheques finds only C300, since C100 and C400 are stored as
    // received.
    EXPECT_EQ(uf_duplicate_chqno(grid.get(), QStringLiteral("O"), 1, 2, 3, QString(), true),
              QStringLiteral("C300/BBL"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(DupCheckTest, ChequeListFailsClosed) {
    dropTable(QStringLiteral("tb_chq_chequetrans"));
    // Nothing to ask: no statement runs.
    fill({{"", "BBL", "N"}, {"C9", "BBL", "R"}});
    // The table is already gone, so an empty error list shows that blank numbers and references
    // are dropped before any statement is sent.
    EXPECT_EQ(uf_duplicate_chqno(grid.get(), QStringLiteral("I"), 1, 2, 3, QString(), true), QString());
    EXPECT_TRUE(errors.isEmpty());
    // The statement fails: every cheque asked about is answered.
    fill({{"C1", "BBL", "N"}, {" C2 ", "KTB", ""}});
    // With no stored rows to read, the pairs come from the grid, trimmed: " C2 " becomes C2. An
    // empty letter is asked about like N.
    EXPECT_EQ(uf_duplicate_chqno(grid.get(), QStringLiteral("I"), 1, 2, 3, QString(), true),
              QStringLiteral("C1/BBL,C2/KTB"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_duplicate_chqno")});
    // The failure path must also leave the grid redrawing, or the form would stay frozen after the
    // error.
    EXPECT_TRUE(grid->Redraw());
}

TEST_P(DupCheckTest, TaxInvoicesAlreadyRegistered) {
    taxRow("T1", "S01", "P", "PC001", "PUR");
    taxRow("T2", "C01", "S", "SC001", "SAL");
    taxRow("T3", "S01", "P", "PC002", "AP");

    // Tax number, person.
    fill({{"T1", "S01"}, {"T1", "S02"}, {"T3", "S01"}, {"", "S01"}});
    // T1 with S02 is not listed, because a purchase number counts per supplier, and the row
    // without a number is not asked.
    EXPECT_EQ(uf_duplicate_taxno(grid.get(), QStringLiteral("P"), 1, 2, QString(), true),
              QStringLiteral("T1/S01,T3/S01"));
    // Leaving out PC001 of PUR removes T1; T3 stays because it belongs to PC002 of AP.
    EXPECT_EQ(uf_duplicate_taxno(grid.get(), QStringLiteral("P"), 1, 2, QStringLiteral("PC001"), false,
                                 QStringLiteral("PUR")),
              QStringLiteral("T3/S01"));
    // A sales tax invoice number counts whoever the customer.
    fill({{"T2", "C99"}, {"T1", "S01"}});
    // The person in the answer is the stored customer C01, not the C99 in the grid. T1 is absent
    // because it is stored as a purchase.
    EXPECT_EQ(uf_duplicate_taxno(grid.get(), QStringLiteral("S"), 1, 2, QString(), true), QStringLiteral("T2/C01"));
    // Without a module, the document number alone marks T2 as the document's own row.
    EXPECT_EQ(uf_duplicate_taxno(grid.get(), QStringLiteral("S"), 1, 2, QStringLiteral("SC001"), false), QString());
    EXPECT_TRUE(errors.isEmpty());

    dropTable(QStringLiteral("tb_vat_doctax"));
    // After the failure the grid's own C99 appears, as there is no stored row to name the
    // customer, and T1 is listed too because nothing could rule it out.
    EXPECT_EQ(uf_duplicate_taxno(grid.get(), QStringLiteral("S"), 1, 2, QString(), true),
              QStringLiteral("T2/C99,T1/S01"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_duplicate_taxno")});
}

INSTANTIATE_DB_TEST(DupCheckTest);

}  // namespace
