/*
 * Checks the ledger side of a new company database against a live connection: the rows that
 * insertLedgerInitialValues writes, and the keys, required columns, lengths and defaults of the
 * ledger and tax tables. The fixture creates the schema before each test but leaves the initial
 * values out, so a test that needs them calls insertInitialValues first. The key and default tests
 * insert their own rows and read tables without a filter, which works because those tables start
 * empty. Expected Thai texts go through u8 and text read from the database is compared as QString.
 */
#include "core/Decimal.h"
#include "core/SvError.h"
#include "core/Utf8.h"
#include "db/DbValue.h"
#include "schema/CompanySchema.h"
#include "support/TestDb.h"

#include <QSqlQuery>

#include <cstring>
#include <vector>

using namespace schema;

namespace {

// The system pattern ids a new company must hold: prefix and count of each family.
QStringList expectedPatternIds() {
    // Numbers are padded to the given width, so $AP with count 16 and width 2 yields $AP01 to
    // $AP16. The padding matters to the range conditions tested below: compared as text, an
    // unpadded $AP10 would fall between $AP1 and $AP8, while the padded one sorts after $AP08. The
    // counts add up to 47 ids.
    const struct {
        const char* prefix;
        int count;
        int width;
    } families[] = {{"$SAL", 9, 2}, {"$PUR", 9, 2}, {"$AR", 4, 2}, {"$AP", 16, 2}, {"$CQ", 9, 2}};
    QStringList ids;
    for (const auto& f : families)
        for (int i = 1; i <= f.count; ++i)
            ids << QString::fromLatin1(f.prefix) + QStringLiteral("%1").arg(i, f.width, 10, QLatin1Char('0'));
    // The families are not listed in alphabetical order, so the list has to be sorted before it
    // can equal the sorted ids of the table.
    ids.sort();
    return ids;
}

// Runs the query with its bound parameters and returns the first field of each row as text, in the
// order the database delivers them. A NULL comes back as an empty string and an empty result as an
// empty list, so a caller that must tell NULL from empty has to read the value itself.
QStringList column(Connection& conn, const QString& sql, const QVariantList& params = {}) {
    QSqlQuery q = conn.Query(sql, params);
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

}  // namespace

// Fixture whose tests begin with the tables in place and the pattern and variable tables still
// empty.
class LedgerSchema : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal assertion or a skip in the base SetUp only returns from that function, not from
        // this one. Without this check createSchema would run on a connection that may never have
        // been opened.
        if (HasFatalFailure() || IsSkipped()) return;
        createSchema(conn);
    }

    // insertLedgerInitialValues leaves the commit to its caller. Without the commit here the
    // Transaction would roll back at the end of the scope and the tests would find no rows.
    void insertInitialValues() {
        Transaction tx(conn);
        insertLedgerInitialValues(conn);
        tx.commit();
    }
};

TEST_P(LedgerSchema, NewCompanyHoldsTheSystemPatternCatalogue) {
    insertInitialValues();

    // Sorted in C++ rather than by ORDER BY, so both lists follow the same QString order whatever
    // collation the database applies to the $ sign. Comparing whole lists also catches an extra or
    // a doubled id, which a count per family could miss.
    QStringList ids = column(conn, QStringLiteral("SELECT patternid FROM tb_gl_pattern_voucher"));
    ids.sort();
    EXPECT_EQ(ids, expectedPatternIds());
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_pattern_voucher "
                                         "WHERE patternname IS NULL OR patternname = ''"))
                  .toInt(),
              0);

    // The list conditions of the debt documents pick the families by text range.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_pattern_voucher "
                                         "WHERE patternid BETWEEN ? AND ?"),
                          {QStringLiteral("$AP01"), QStringLiteral("$AP08")})
                  .toInt(),
              8);
    // The two bounds are the last two of the four $AR ids, and BETWEEN includes both ends, hence
    // 2.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_pattern_voucher "
                                         "WHERE patternid BETWEEN ? AND ?"),
                          {QStringLiteral("$AR03"), QStringLiteral("$AR04")})
                  .toInt(),
              2);

    // The cheque-return and bank-document patterns come with rows.
    EXPECT_EQ(column(conn, QStringLiteral("SELECT DISTINCT patternid FROM tb_gl_pattern_voucher_sub "
                                          "ORDER BY patternid")),
              (QStringList{QStringLiteral("$CQ01"), QStringLiteral("$CQ02"), QStringLiteral("$CQ03"),
                           QStringLiteral("$CQ04"), QStringLiteral("$CQ05"), QStringLiteral("$CQ06"),
                           QStringLiteral("$CQ07"), QStringLiteral("$CQ08"), QStringLiteral("$CQ09")}));

    // One expected pattern. sides and fills hold one letter per row in rowitem order, so "DDCC"
    // with "SUSU" means four rows: D/S, D/U, C/S, C/U. Both strings must therefore have the same
    // length. lastDesc is the description of the final row only.
    struct Row {
        const char* id;
        const char* sides;
        const char* fills;
        const char* lastDesc;
    };
    const Row rows[] = {
        {"$CQ04", "DDCC", "SUSU", "เช็ครับล่วงหน้า"},
        {"$CQ06", "DDCC", "UUSS", "เจ้าหนี้การค้า  *** อ้างถึงบัญชี ตามรายละเอียดเจ้าหนี้"},
        {"$CQ01", "DC", "SU", "เงินสด"},
        {"$CQ07", "DDCC", "SUUS", "เงินฝากธนาคาร โอนออก  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก"},
        {"$CQ09", "DCC", "USU", "ภาษีหัก ณ ที่จ่ายค้างจ่าย"},
        {"$CQ03", "DDC", "SUU", "เช็ครับล่วงหน้า"},
        {"$CQ05", "DC", "US", "เงินฝากธนาคาร  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก"},
    };
    // Each pattern is read separately, so the order of the entries above does not matter and a new
    // one can be added anywhere.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // The documents read a pattern as header joined to rows, in row order.
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT s.rowitem, s.drcr, s.filltype, s.accno, s.row_desc "
                                      "FROM tb_gl_pattern_voucher h INNER JOIN tb_gl_pattern_voucher_sub s "
                                      "ON h.patternid = s.patternid WHERE h.patternid = ? ORDER BY s.rowitem"),
                       {u8(r.id)});
        // Collects drcr and filltype letter by letter, so a wrong, missing or swapped row shows up
        // as a different string.
        QString sides, fills, lastDesc;
        int n = 0;
        while (q.next()) {
            // Counted before the comparison, so rowitem has to start at 1 and rise by one without
            // gaps.
            ++n;
            EXPECT_EQ(q.value(0).toInt(), n);
            sides += q.value(1).toString();
            fills += q.value(2).toString();
            EXPECT_EQ(textFromDb(q.value(3)), QString()) << "accounts of new rows are left empty";
            // Overwritten on each pass, which leaves the description of the last row once the loop
            // ends.
            lastDesc = q.value(4).toString();
        }
        // Also catches a pattern whose header is missing: the inner join then gives no rows, n
        // stays 0 and the loop above has checked nothing.
        EXPECT_EQ(n, int(std::strlen(r.sides)));
        EXPECT_EQ(sides, QString::fromLatin1(r.sides));
        EXPECT_EQ(fills, QString::fromLatin1(r.fills));
        EXPECT_EQ(lastDesc, u8(r.lastDesc));
    }
}

TEST_P(LedgerSchema, NewCompanyHoldsTheEightTemplateVariables) {
    // The initial values are not part of createSchema, so without this call tb_gl_variable would
    // be empty.
    insertInitialValues();
    EXPECT_EQ(column(conn, QStringLiteral("SELECT varid FROM tb_gl_variable ORDER BY varid")),
              (QStringList{"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"}));
    // Templates store the variable upper-cased; the code compares case-blind anyway.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT varname FROM tb_gl_variable WHERE varid = ?"), {QStringLiteral("c7")})
                  .toString(),
              u8("ยอดหลังหัก ภาษี หัก/ถูกหัก ณ ที่จ่าย"));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT varname FROM tb_gl_variable WHERE varid = ?"), {QStringLiteral("C8")})
                  .toString(),
              QStringLiteral("DUMMY"));
}

TEST_P(LedgerSchema, InitialValuesFollowTheCallersTransaction) {
    {
        // The inner block exists to end the Transaction before the counts are taken; its
        // destructor does the rollback.
        Transaction tx(conn);
        insertLedgerInitialValues(conn);
        // Left without commit: the caller's failure takes every row back.
    }
    // Level 0 shows that the rollback closed the transaction, so the counts below see the lasting
    // state and not one still pending.
    EXPECT_EQ(conn.TransactionLevel(), 0);
    for (const char* table : {"tb_gl_pattern_voucher", "tb_gl_pattern_voucher_sub", "tb_gl_variable"})
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;
}

// Rows inserted one after the other; each either goes in or is refused by the key.
struct KeyCase {
    // Shown in the failure trace to tell the cases apart.
    const char* name;
    // Run once per row with that row's values bound to the question marks in order, so each value
    // list needs as many entries as the statement has placeholders.
    const char* sql;
    // The order counts: a refused row is a duplicate only because an earlier row of the same case
    // went in.
    std::vector<std::pair<QVariantList, bool>> rows;  // values, accepted
};

TEST_P(LedgerSchema, KeysRefuseOnlyRealDuplicates) {
    // Each case uses a table of its own, so no case sees rows of another and nothing is cleared in
    // between. In the first case, row 4 differs from row 1 only in doctype (SD against SC) and is
    // accepted, while row 5 repeats row 1 in lower case and is refused: the key covers doctype and
    // compares text without regard to case.
    const std::vector<KeyCase> cases = {
        {"staged voucher: one document number per book and source",
         "INSERT INTO tb_gl_trans2plm (bookid, docno, docno_ref, app_rec, doctype, post_yn, commitpost) "
         "VALUES (?, ?, ?, ?, ?, 0, 0)",
         {{{"JV", "D001", "D001", "SAL", "SC"}, true},
          {{"AR", "D001", "D001", "AR", "RC"}, true},
          {{"JV", "D001", "D001", "AR", "RC"}, true},
          {{"JV", "D001", "D001", "SAL", "SD"}, true},
          {{"jv", "d001", "d001", "sal", "sc"}, false}}},
        {"staged lines: one row number per book and document",
         "INSERT INTO tb_gl_transsub2plm (bookid, docno, docno_ref, rowitem, drcr, amount) "
         "VALUES (?, ?, ?, ?, 1, 10)",
         {{{"JV", "D001", "D001", 1}, true},
          {{"JV", "D001", "D001", 2}, true},
          {{"AR", "D001", "D001", 1}, true},
          {{"JV", "D001", "D001", 2}, false}}},
        {"journal lines: a repeated line number of a voucher",
         "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, rowitem, accno, amountdr, amountcr) "
         "VALUES ('GL', ?, ?, ?, '1100', 0, 0)",
         {{{"JV", "V001", 1}, true}, {{"JV", "V001", 2}, true}, {{"PV", "V001", 1}, true}, {{"JV", "V001", 1}, false}}},
        {"journal: the same number in another book",
         "INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) VALUES ('GL', ?, ?, 0)",
         {{{"JV", "V001"}, true}, {{"PV", "V001"}, true}, {{"JV", "v001"}, false}}},
        {"tax rows: one invoice number per person and kind",
         "INSERT INTO tb_vat_doctax (apprecord, taxno, personid, statustax) VALUES ('PUR', ?, ?, ?)",
         {{{"T001", "S01", "P"}, true},
          {{"T001", "S02", "P"}, true},
          {{"T001", "S01", "S"}, true},
          {{"T001", "S01", "P"}, false}}},
        {"other income: numbers are kept per source code",
         "INSERT INTO tb_gl_income (apprecord, docno, postgl) VALUES (?, ?, 0)",
         {{{"SYS", "I001"}, true}, {{"GL", "I001"}, true}, {{"SYS", "I001"}, false}}},
        {"journal patterns: one account may stand on several lines",
         "INSERT INTO tb_gl_pattern_sub (patternid, accno, rowitem) VALUES ('P1', ?, ?)",
         {{{"1100", 1}, true}, {{"1100", 2}, true}, {{"1100", 2}, false}}},
        {"opening balances: one row per account, department and project",
         "INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) "
         "VALUES (?, ?, '-', 0, 0, 1)",
         {{{"1100", "-"}, true}, {{"1100", "D1"}, true}, {{"1100", "-"}, false}}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        int i = 0;
        for (const auto& [values, accepted] : c.rows) {
            // Numbers the rows from 1 in the failure trace, since the values themselves are not
            // printed.
            SCOPED_TRACE(++i);
            bool ok = true;
            try {
                conn.Execute(QString::fromLatin1(c.sql), values);
            } catch (const SvError&) {
                // Whatever SvError is raised counts as a refusal, even one caused by a faulty
                // statement. That is why each case begins with a row that must be accepted: a
                // broken statement fails there first.
                ok = false;
            }
            EXPECT_EQ(ok, accepted);
        }
    }
}

TEST_P(LedgerSchema, StagedVoucherNeedsItsNumbers) {
    // docno is required although it is not part of the key.
    EXPECT_THROW(conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (bookid, docno_ref) VALUES (?, ?)"),
                              {QStringLiteral("JV"), QStringLiteral("D001")}),
                 SvError);
    // The line table is given its row number here, but again no docno.
    EXPECT_THROW(conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub2plm (bookid, docno_ref, rowitem) "
                                             "VALUES (?, ?, 1)"),
                              {QStringLiteral("JV"), QStringLiteral("D001")}),
                 SvError);
    // A branch of six characters fits the staging tables, not the pattern header.
    EXPECT_NO_THROW(conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, bookid, docno, docno_ref, "
                                                "totalbalance, post_yn, commitpost) VALUES (?, ?, ?, ?, ?, 0, 0)"),
                                 {QStringLiteral("BR0001"), QStringLiteral("JV"), QStringLiteral("D001"),
                                  QStringLiteral("D001"), QVariant::fromValue(*Decimal::parse(u"1234.5678"))}));
    // Read without a condition because this is the single row in the table: the earlier insert was
    // refused. The value has four decimals, so a column that keeps fewer would return a different
    // amount.
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT totalbalance FROM tb_gl_trans2plm"))),
              *Decimal::parse(u"1234.5678"));
    EXPECT_THROW(conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher (patternid, branchid) VALUES (?, ?)"),
                              {QStringLiteral("$X01"), QStringLiteral("BR0001")}),
                 SvError);
}

TEST_P(LedgerSchema, OmittedColumnsTakeTheirDefaults) {
    // iscancel and rowitem are left out on purpose, and the query below reads what the database
    // filled in.
    conn.Execute(QStringLiteral("INSERT INTO tb_vat_doctax (taxno, personid, statustax) VALUES (?, ?, ?)"),
                 {QStringLiteral("T001"), QStringLiteral("S01"), QStringLiteral("P")});
    QSqlQuery v = conn.Query(QStringLiteral("SELECT iscancel, rowitem FROM tb_vat_doctax"));
    // Fatal, because reading values without a current row would make the checks below meaningless.
    ASSERT_TRUE(v.next());
    EXPECT_EQ(toInteger(v.value(0)), 0);
    EXPECT_EQ(toInteger(v.value(1)), 1);

    // A chart account typed with its code alone: level 1, detail account, no split.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno) VALUES (?)"), {QStringLiteral("1000")});
    // The values are read by position, so the indexes 0 to 8 below follow this column order and
    // must move with it.
    QSqlQuery a = conn.Query(QStringLiteral(
        "SELECT accname_eng, level_acc, parent, flag, usedep, usejob, status, accname, typeid FROM tb_gl_accchart"));
    ASSERT_TRUE(a.next());
    // Checked apart from the text, because toString gives an empty string for NULL as well. The
    // column must hold an empty string, not NULL; the same holds for parent at index 2.
    EXPECT_FALSE(a.value(0).isNull());
    EXPECT_EQ(a.value(0).toString(), QString());
    EXPECT_EQ(toInteger(a.value(1)), 1);
    EXPECT_FALSE(a.value(2).isNull());
    EXPECT_EQ(a.value(2).toString(), QString());
    EXPECT_EQ(toInteger(a.value(3)), 0);
    EXPECT_EQ(a.value(4).toString(), QStringLiteral("N"));
    EXPECT_EQ(a.value(5).toString(), QStringLiteral("N"));
    // Requires that status has some default without fixing which one.
    EXPECT_FALSE(a.value(6).isNull());
    // accname and typeid have no default, so leaving them out must give NULL and not an empty
    // string.
    EXPECT_TRUE(a.value(7).isNull());
    EXPECT_TRUE(a.value(8).isNull());
}

// TEST_P only defines the bodies; they run once the suite is instantiated, so this line has to
// stay for the tests above to take part.
INSTANTIATE_DB_TEST(LedgerSchema);
