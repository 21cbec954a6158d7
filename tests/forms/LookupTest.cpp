// Names and existence of codes by kind, on a company database of either engine.
#include "forms/mLookup.h"
#include "support/CompanyDbFixture.h"

#include <QApplication>

namespace {

// Tests write rows through conn, while the functions under test take no connection argument:
// ClosedConnection shows that they depend on the connection behind gobjConnection(). The errors
// list records the name of each function that reports a failure, which lets a test tell an
// ordinary empty answer from a failed one.
class LookupTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp leaves only that function, so control still
        // comes back here. Without this check the schema would be created on a database that may
        // not be there.
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        openShared();
    }

    // Values are bound to the question marks instead of being pasted into the text, so a code such
    // as AB'C can be stored without escaping.
    void run(const QString& sql, const QVariantList& params) { conn.Execute(sql, params); }
};

// One master row per name kind, and the name each kind answers for its code.
TEST_P(LookupTest, NameOfEveryKind) {
    // Kinds 1, 4 and 33 put this prefix in front of the person's name, so the row must exist
    // before they are asked.
    run("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES (?, ?)", {"P1", "บริษัท"});
    // The blanks around the name are deliberate. Kind 0 answers the name trimmed at both ends.
    // Kind 1 expects three blanks after the prefix, one as separator and two from the stored name,
    // so the trim works on the joined text and not on the name before joining.
    run("INSERT INTO tb_ap_person (id, prefixid, name) VALUES (?, ?, ?)", {"S01", "P1", "  Supplier One  "});
    // No prefix row has the id ZZ. Kind 1 must still find the person, so a missing prefix may not
    // drop the row from the result.
    run("INSERT INTO tb_ap_person (id, prefixid, name) VALUES (?, ?, ?)", {"S02", "ZZ", "Lone Supplier"});
    run("INSERT INTO tb_ar_person (id, prefixid, name) VALUES (?, ?, ?)", {"C01", "P1", "Customer One"});
    run("INSERT INTO tb_ic_productgroup (groupid, groupname) VALUES (?, ?)", {"G1", "Group One"});
    run("INSERT INTO tb_ic_product (productid, productname) VALUES (?, ?)", {"PRD-1", "Product One"});
    run("INSERT INTO tb_ic_unit (unitid, unitname) VALUES (?, ?)", {"U1", "ชิ้น"});
    // The quote in the code would break a statement that pasted the code between quotes. Kind 11
    // has to find this row by exactly that code.
    run("INSERT INTO tb_ic_store (storeid, storename) VALUES (?, ?)", {"AB'C", "Quoted Store"});
    run("INSERT INTO tb_gl_accchart (accno, accname) VALUES (?, ?)", {"A1100", "เงินสด"});
    run("INSERT INTO tb_gl_book (bookid, bookname) VALUES (?, ?)", {"GL", "สมุดรายวันทั่วไป"});
    run("INSERT INTO tb_gl_template (tempid, tempname) VALUES (?, ?)", {"T1", "Template One"});
    run("INSERT INTO tb_gl_pattern_voucher (patternid, patternname) VALUES (?, ?)", {"PT1", "Pattern One"});
    run("INSERT INTO tb_gl_variable (varid, varname) VALUES (?, ?)", {"V1", "Variable One"});
    run("INSERT INTO tb_sys_type_bankbook (typeid, typename) VALUES (?, ?)", {"SAV", "ออมทรัพย์"});
    run("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name) VALUES (?, ?, ?)", {"BB1", "SAV", "Book One"});
    run("INSERT INTO tb_sys_transport (transportid, transportname) VALUES (?, ?)", {"TR1", "Truck"});
    run("INSERT INTO tb_sys_branch (branchid, branchname) VALUES (?, ?)", {"B1", "Head Office"});
    run("INSERT INTO tb_sys_employee (empid, empname) VALUES (?, ?)", {"E1", "Employee One"});
    run("INSERT INTO tb_sys_bank (bankid, bankname) VALUES (?, ?)", {"BBL", "Bangkok Bank"});
    run("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES (?, ?)", {"BR1", "Silom"});
    run("INSERT INTO tb_sys_docruning (id, name) VALUES (?, ?)", {"SC", "Cash sale"});
    // The table also carries a groupid, but kind 31 is asked with the userid alone.
    run("INSERT INTO tb_sys_user (groupid, userid, username) VALUES (?, ?, ?)", {"ADM", "U01", "User One"});
    run("INSERT INTO tb_sys_person (id, prefixid, name) VALUES (?, ?, ?)", {"SP1", "P1", "Sales Person"});

    // Kinds 0 and 1 read the same supplier, without and with the prefix; 3 and 4 do so for
    // customers, 32 and 33 for tb_sys_person. Kinds 26 and 36 give the same employee name. Kind 37
    // is the exception: its code is a whole SELECT statement, and the answer comes from the column
    // called FullName.
    const struct {
        int kind;
        const char* code;
        const char* name;
    } cases[] = {
        {0, "S01", "Supplier One"},
        {1, "S01", "บริษัท   Supplier One"},
        {1, "S02", "Lone Supplier"},  // prefix not on file: no leading blank
        {3, "C01", "Customer One"},
        {4, "C01", "บริษัท Customer One"},
        {8, "G1", "Group One"},
        {9, "PRD-1", "Product One"},
        {10, "U1", "ชิ้น"},
        {11, "AB'C", "Quoted Store"},
        {14, "A1100", "เงินสด"},
        {14, "a1100", "เงินสด"},    // codes compare case-blind
        {14, "A1100  ", "เงินสด"},  // trailing blanks do not count
        {14, " A1100", ""},        // leading ones do
        {15, "GL", "สมุดรายวันทั่วไป"},
        {16, "T1", "Template One"},
        {18, "PT1", "Pattern One"},
        {19, "V1", "Variable One"},
        {20, "P1", "บริษัท"},
        {21, "SAV", "ออมทรัพย์"},
        {22, "BB1", "Book One"},
        {23, "TR1", "Truck"},
        {24, "B1", "Head Office"},
        {26, "E1", "Employee One"},
        {27, "BBL", "Bangkok Bank"},
        {28, "BR1", "Silom"},
        {29, "SC", "Cash sale"},
        {31, "U01", "User One"},
        {32, "SP1", "Sales Person"},
        {33, "SP1", "บริษัท Sales Person"},
        {36, "E1", "Employee One"},
        {37, "SELECT MAX(bankname) AS FullName FROM tb_sys_bank", "Bangkok Bank"},
        // Not on file, empty code, unlisted kinds: empty text without a failure.
        {0, "S99", ""},
        {0, "", ""},
        {2, "S01", ""},
        {17, "S01", ""},
        {30, "S01", ""},
        {-1, "S01", ""},
        {41, "S01", ""},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows each kind that fails,
    // identified by the streamed kind and code.
    for (const auto& c : cases)
        EXPECT_EQ(uf_GetName_Err(c.kind, QString::fromUtf8(c.code)), QString::fromUtf8(c.name))
            << "kind " << c.kind << " code " << c.code;
    // The list is not cleared between cases, so this one check covers the whole table, including
    // the cases that answer empty text.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
}

TEST_P(LookupTest, NullNameIsEmpty) {
    // The name column is left out, so it holds NULL. A code on file without a name must look like
    // an empty name and not like a failure.
    run("INSERT INTO tb_ic_unit (unitid) VALUES (?)", {"U9"});
    EXPECT_EQ(uf_GetName_Err(10, QStringLiteral("U9")), QString());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(LookupTest, SecondKeyModes) {
    // Both rows share the acc_id BB1 and differ only in acc_type, so the right name can come back
    // only if the second key takes part in the search.
    run("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name) VALUES (?, ?, ?)", {"BB1", "SAV", "Savings"});
    run("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name) VALUES (?, ?, ?)", {"BB1", "CUR", "Current"});
    // In column mode the second key is a plain value compared with the account type: CUR picks the
    // second row.
    EXPECT_EQ(uf_GetName_Err(22, QStringLiteral("BB1"), QStringLiteral("CUR"), kKeyModeColumn),
              QStringLiteral("Current"));
    EXPECT_EQ(uf_GetName_Err(22, QStringLiteral("BB1"), QStringLiteral("FIX"), kKeyModeColumn), QString());
    // A quote in the second key stays a value.
    EXPECT_EQ(uf_GetName_Err(22, QStringLiteral("BB1"), QStringLiteral("S' OR '1'='1"), kKeyModeColumn), QString());
    // In condition mode the second key is SQL text that becomes part of the query, so callers must
    // build it themselves and may not pass raw user input.
    EXPECT_EQ(uf_GetName_Err(22, QStringLiteral("BB1"), QStringLiteral("acc_type = 'SAV'"), kKeyModeCondition),
              QStringLiteral("Savings"));
    // Another mode with a second key answers empty text without a query.
    EXPECT_EQ(uf_GetName_Err(22, QStringLiteral("BB1"), QStringLiteral("SAV"), 0), QString());
    EXPECT_TRUE(errors.isEmpty());
    // Kinds without a second key leave it aside.
    run("INSERT INTO tb_sys_bank (bankid, bankname) VALUES (?, ?)", {"BBL", "Bangkok Bank"});
    // Mode 0 with a second key empties the answer for kind 22 above, but kind 27 ignores both the
    // key and the mode and still finds the bank.
    EXPECT_EQ(uf_GetName_Err(27, QStringLiteral("BBL"), QStringLiteral("x"), 0), QStringLiteral("Bangkok Bank"));
    EXPECT_TRUE(errors.isEmpty());
}

// Each case must give empty text and exactly one report. The empty text alone proves nothing,
// since a code that is not on file gives the same answer without a report.
TEST_P(LookupTest, NameFailuresAreReportedAndGiveEmptyText) {
    // BR1 is on file, so the empty answer for kind 28 below comes from the second key that the
    // table cannot match, not from an absent code.
    run("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES (?, ?)", {"BR1", "Silom"});
    const struct {
        int kind;
        QString code;
        // An empty QVariant means that there is no second key.
        QVariant second;
        int mode;
    } cases[] = {
        {25, "E", {}, 0},                                 // tbemptype is not in the company database
        {39, "C1", {}, 0},                                // nor tbCustomer
        {40, "F1", {}, 0},                                // nor a FoodID column
        {28, "BR1", "BBL", kKeyModeColumn},               // bank branches have no bankid
        {37, "SELECT bankname FROM tb_sys_bank", {}, 0},  // no FullName column
        {37, "SELEC nonsense", {}, 0},
        {22, "BB1", "no_such_column = 1", kKeyModeCondition},
    };
    for (const auto& c : cases) {
        // Clearing before each call ties the report to this case; otherwise the entries of earlier
        // cases would add up and the exact comparison would fail.
        errors.clear();
        EXPECT_EQ(uf_GetName_Err(c.kind, c.code, c.second, c.mode), QString()) << "kind " << c.kind;
        EXPECT_EQ(errors, QStringList{QStringLiteral("uf_GetName_Err")}) << "kind " << c.kind;
    }
}

TEST_P(LookupTest, MousePointerIsRestored) {
    // Qt keeps override cursors on a stack, and overrideCursor() is null only when the stack is
    // empty. The lookup must therefore remove the cursor its caller has set; a lookup that undid
    // only a cursor of its own would leave this one behind. Kind 17 is unlisted and tests the
    // early way out.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    uf_GetName_Err(17, QStringLiteral("x"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The first call emptied the stack, so the cursor is set again before the failing lookup.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    uf_GetName_Err(25, QStringLiteral("x"));  // the failure path
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// One row per existence kind: its code exists, another code does not.
TEST_P(LookupTest, ExistenceOfEveryKind) {
    // The code looked for is not always the first key in the row. Kinds 2, 5, 34 and 35 search the
    // sendno, so INV-A is found while the docno is CA01, and kind 30 searches the vendercode
    // instead of the personid. Kind 25 has a table here, although the name lookup of the same
    // number fails.
    const struct {
        int kind;
        const char* insert;
        QVariantList params;
        const char* code;
    } cases[] = {
        {0, "INSERT INTO tb_ap_person (id, name) VALUES (?, ?)", {"S01", "x"}, "S01"},
        {2, "INSERT INTO tb_ap_createap (apprecord, docno, sendno) VALUES (?, ?, ?)", {"AP", "CA01", "INV-A"}, "INV-A"},
        {3, "INSERT INTO tb_ar_person (id, name) VALUES (?, ?)", {"C01", "x"}, "C01"},
        {5, "INSERT INTO tb_ar_createar (apprecord, docno, sendno) VALUES (?, ?, ?)", {"AR", "CR01", "INV-R"}, "INV-R"},
        {6, "INSERT INTO tb_ar_bill (docno) VALUES (?)", {"BL01"}, "BL01"},
        {7, "INSERT INTO tb_ar_receipt (docno) VALUES (?)", {"RE01"}, "RE01"},
        {8, "INSERT INTO tb_ic_productgroup (groupid) VALUES (?)", {"G1"}, "G1"},
        {9, "INSERT INTO tb_ic_product (productid) VALUES (?)", {"PRD-1"}, "PRD-1"},
        {10, "INSERT INTO tb_ic_unit (unitid) VALUES (?)", {"U1"}, "U1"},
        {11, "INSERT INTO tb_ic_store (storeid) VALUES (?)", {"AB'C"}, "AB'C"},
        {12, "INSERT INTO tb_ic_location (LocationID) VALUES (?)", {"L1"}, "L1"},
        {13, "INSERT INTO tb_ic_countstock_doc (docno) VALUES (?)", {"CS01"}, "CS01"},
        {14, "INSERT INTO tb_gl_accchart (accno) VALUES (?)", {"A1100"}, "A1100"},
        {15, "INSERT INTO tb_gl_book (bookid) VALUES (?)", {"GL"}, "GL"},
        {16, "INSERT INTO tb_gl_template (tempid) VALUES (?)", {"T1"}, "T1"},
        {20, "INSERT INTO tb_sys_prefix (prefixid) VALUES (?)", {"P1"}, "P1"},
        {21, "INSERT INTO tb_sys_type_bankbook (typeid) VALUES (?)", {"SAV"}, "SAV"},
        {22, "INSERT INTO tb_sys_bankbook (acc_id, acc_type) VALUES (?, ?)", {"BB1", "SAV"}, "BB1"},
        {23, "INSERT INTO tb_sys_transport (transportid) VALUES (?)", {"TR1"}, "TR1"},
        {24, "INSERT INTO tb_sys_branch (branchid) VALUES (?)", {"B1"}, "B1"},
        {25, "INSERT INTO tb_sys_emptype (emptype) VALUES (?)", {"E1"}, "E1"},
        {26, "INSERT INTO tb_sys_employee (empid) VALUES (?)", {"EMP1"}, "EMP1"},
        {27, "INSERT INTO tb_sys_bank (bankid) VALUES (?)", {"BBL"}, "BBL"},
        {28, "INSERT INTO tb_sys_bankbranch (bankbranchid) VALUES (?)", {"BR1"}, "BR1"},
        {30, "INSERT INTO tb_sys_vendercode (personid, vendercode) VALUES (?, ?)", {"C01", "VC-9"}, "VC-9"},
        {32, "INSERT INTO tb_sys_person (id) VALUES (?)", {"SP1"}, "SP1"},
        {34, "INSERT INTO tb_ap_beginterm (docno, sendno) VALUES (?, ?)", {"BA01", "OPEN-A"}, "OPEN-A"},
        {35,
         "INSERT INTO tb_ar_createar (apprecord, docno, sendno) VALUES (?, ?, ?)",
         {"AR", "CR02", "INV-R2"},
         "INV-R2"},
    };
    for (const auto& c : cases) {
        // Rows stay in place from case to case, so kinds that share a table need different keys:
        // kind 5 inserts CR01 and kind 35 inserts CR02 into tb_ar_createar.
        run(QString::fromUtf8(c.insert), c.params);
        const QString code = QString::fromUtf8(c.code);
        EXPECT_TRUE(uf_getidexists_Err(c.kind, code)) << "kind " << c.kind;
        EXPECT_TRUE(uf_getidexists_Err(c.kind, code.toLower())) << "kind " << c.kind << " in lower case";
        // The longer code, for example S01X after S01, must not match, which rules out a
        // comparison by leading characters.
        EXPECT_FALSE(uf_getidexists_Err(c.kind, code + QStringLiteral("X"))) << "kind " << c.kind;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
}

TEST_P(LookupTest, BlankCodeNeedsNoCheck) {
    // With the table gone, the empty error list at the end proves that a blank code is answered
    // before the database is touched.
    dropTable(QStringLiteral("tb_gl_accchart"));  // a query would fail
    for (const QString& code : {QString(), QStringLiteral("   ")}) {
        EXPECT_TRUE(uf_getidexists_Err(14, code));
        // Kind 1 is unlisted and would be refused with a real code, so the blank test has to come
        // before the test of the kind.
        EXPECT_TRUE(uf_getidexists_Err(1, code));
    }
    EXPECT_TRUE(errors.isEmpty());
}

// When the check cannot be carried out the answer is false with a report, so a caller never takes
// an unchecked code for an existing one.
TEST_P(LookupTest, ExistenceFailsClosed) {
    // An unlisted kind cannot check anything.
    for (int kind : {1, 4, 17, 29, 33, 36, -1}) {
        errors.clear();
        EXPECT_FALSE(uf_getidexists_Err(kind, QStringLiteral("S01"))) << "kind " << kind;
        EXPECT_EQ(errors, QStringList{QStringLiteral("uf_getidexists_Err")}) << "kind " << kind;
    }
    // A failed query.
    errors.clear();
    // The code is stored before the table is dropped, so false here stands for the failed query
    // and not for a missing row.
    run("INSERT INTO tb_sys_bank (bankid) VALUES (?)", {"BBL"});
    dropTable(QStringLiteral("tb_sys_bank"));
    EXPECT_FALSE(uf_getidexists_Err(27, QStringLiteral("BBL")));
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_getidexists_Err")});
}

TEST_P(LookupTest, ClosedConnection) {
    run("INSERT INTO tb_gl_accchart (accno, accname) VALUES (?, ?)", {"A1100", "Cash"});
    // Only the connection used by the lookups is closed, after the row was written. Both functions
    // must handle the failure themselves and let no exception out.
    gobjConnection().Close();
    EXPECT_FALSE(uf_getidexists_Err(14, QStringLiteral("A1100")));
    EXPECT_EQ(uf_GetName_Err(14, QStringLiteral("A1100")), QString());
    // The comparison includes the order, so the existence check has to report first, as it is
    // called first.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("uf_getidexists_Err"), QStringLiteral("uf_GetName_Err")}));
}

// TEST_P only defines a pattern; the tests run through this instantiation, once per database
// parameter.
INSTANTIATE_DB_TEST(LookupTest);

}  // namespace
