/*
 * Takes a newly built company back to the older keys and columns of its posting tables, stores
 * rows in that shape and runs uf_verify_db_v4 over it. One list of old shapes drives both the
 * rebuilding in SetUp and the checks afterwards, while the expected new keys are read from the
 * schema registry. The tests follow a full upgrade and its repeat, the filling in of journal
 * books, and two runs that must stop with the old shape intact. SetUp has to reshape the tables
 * before it inserts, because the rows are meant to be stored under the old keys.
 */
#include "core/SvError.h"
#include "support/CompanyDbFixture.h"
#include "support/DroppedSchema.h"
#include "upgrade/PostingSourceKeys.h"
#include "upgrade/mDbUpkeep.h"

#include <algorithm>

namespace {

// The posting tables as the release before source columns left them.
const struct OldShape {
    // Also looked up in the registry, so it must name a table declared there.
    const char* table;
    // Columns the upgrade has to add: makeOldShapes takes them away, and the first test expects
    // them gone before the run and present after it.
    QStringList added;
    // The older primary key in its column order. It is compared directly with lowered names, so it
    // must be written in lower case.
    QStringList key;
} kOldShapes[] = {
    {"tb_Sys_TransferMoney", {"apprecord", "doctype", "bookid"}, {"docno_ref", "rowitem"}},
    {"tb_chq_chequetrans", {"doctype", "bookid"}, {"apprecord", "docno", "rowitem"}},
    {"tb_vat_doctax", {"doctype", "bookid"}, {"taxno", "personid", "statustax"}},
    {"tb_gl_trans2plm", {"doctype"}, {"bookid", "docno_ref"}},
    {"tb_gl_transsub2plm", {"app_rec", "doctype"}, {"bookid", "rowitem", "docno_ref"}},
    {"tb_ar_adjustar", {"doctype"}, {"apprecord", "docno"}},
    {"tb_ap_adjustap", {"doctype"}, {"apprecord", "docno"}},
};

// Works on its own copy of the list. PostgreSQL folds unquoted names to lower case and SQLite
// keeps them as declared, so keys are compared only after this.
QStringList lower(QStringList names) {
    for (QString& n : names) n = n.toLower();
    return names;
}

// Every test begins with the older shape and a few stored rows; each then adds its own rows or
// obstacle and starts the upgrade itself.
class PostingSourceKeysTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or skip in the base SetUp returns only from that function, so it has to
        // be checked here before the database is used.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // The older release had none of the debt views, which read the source columns.
        // Dependent views come later in the list, so they go first.
        const QStringList views = schema::debtViewNames();
        for (auto v = views.crbegin(); v != views.crend(); ++v)
            conn.Execute(QStringLiteral("DROP VIEW IF EXISTS %1").arg(*v));
        // Must come before the inserts. The two transfers below share D1 and differ only in
        // rowitem, which is just enough for the old key of docno_ref and rowitem.
        makeOldShapes();
        // Rows the older release stored: transfers numbered per document only, a cheque,
        // a tax row and a staged voucher whose header names no module.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_Sys_TransferMoney (docno_ref, acc_bookid, amount, flagstatus, "
                           "rowitem) VALUES ('D1', 'B1', 10, '+', 1), ('D1', 'B1', 20, '+', 2)"));
        // Names no doctype or bookid, as neither column exists at this point.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, chqno, inout, rowitem) "
                           "VALUES ('SAL', 'D1', 'BBL', 'C1', 'I', 1)"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, personid, statustax, docno_ref) "
                           "VALUES ('SAL', 'T1', 'P1', 'S', 'D1')"));
        // Leaves out app_rec, which makeOldShapes has made nullable without a default, so it is
        // stored as null.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_trans2plm (bookid, docno, docno_ref, post_yn, commitpost) "
                           "VALUES ('JV', 'V1', 'D1', 0, 0)"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_transsub2plm (bookid, docno, docno_ref, rowitem, drcr, amount) "
                           "VALUES ('JV', 'V1', 'D1', 1, 1, 10)"));
    }

    // For each listed table, derives the old declaration from today's, lets the dialect's
    // statements swap the primary key, then drops whichever added columns are still there. That
    // last step checks for each column first, since the key change may already have removed it. On
    // PostgreSQL the drop cascades to views that read the column.
    void makeOldShapes() {
        const schema::Registry& reg = schema::Registry::instance();
        Transaction tx(conn);
        for (const OldShape& s : kOldShapes) {
            // A copy, so the edits below leave the shared registry as the upgrade will read it.
            schema::Table old = *reg.table(QString::fromLatin1(s.table));
            old.key = s.key;
            // Names are matched without regard to case, because the registry's spelling may differ
            // from the list's.
            old.columns.erase(
                std::remove_if(old.columns.begin(), old.columns.end(),
                               [&](const schema::Column& c) { return s.added.contains(c.name, Qt::CaseInsensitive); }),
                old.columns.end());
            // This matters for tb_gl_trans2plm, which keeps app_rec; in tb_gl_transsub2plm the
            // column was erased just above.
            for (schema::Column& c : old.columns)
                if (c.name == QLatin1String("app_rec")) {
                    // Both go together: with the default left in place, a row that omits app_rec
                    // would not be stored as null.
                    c.notNull = false;
                    c.defaultValue.clear();
                }
            // Kept before the suffix is added, since the key statements need both the real name
            // and that of the replacement, such as tb_vat_doctax and tb_vat_doctax_old.
            const QString name = old.name;
            old.name += QStringLiteral("_old");
            for (const QString& sql : conn.dialect().replacePrimaryKeySql(
                     name, s.key, old.name, reg.createTableSql(old, conn.dialect()), old.columnNames()))
                conn.Execute(sql);
            // An older database has none of the views that read the added columns either.
            for (const QString& c : s.added)
                if (columnExists(name, c))
                    conn.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2%3")
                                     .arg(name, c, isPg() ? QStringLiteral(" CASCADE") : QString()));
            // Sets the same nullability and missing default directly on the PostgreSQL table, so
            // the voucher inserted without app_rec is accepted there too.
            if (isPg() && name == QLatin1String("tb_gl_trans2plm"))
                conn.Execute(
                    QStringLiteral("ALTER TABLE tb_gl_trans2plm ALTER COLUMN app_rec DROP NOT NULL, "
                                   "ALTER COLUMN app_rec DROP DEFAULT"));
        }
        tx.commit();
    }
};

// Proves the old shape first, then upgrades, checks keys, columns and stored rows, and finally
// inserts rows that only the new keys can hold side by side.
TEST_P(PostingSourceKeysTest, AnOlderDatabaseGetsTheSourceColumnsAndKeys) {
    // Without this check a fixture that failed to take the tables back would let the test pass
    // with nothing upgraded.
    for (const OldShape& s : kOldShapes) {
        ASSERT_EQ(lower(conn.PrimaryKey(QString::fromLatin1(s.table))), s.key) << s.table;
        for (const QString& c : s.added) ASSERT_FALSE(columnExists(QString::fromLatin1(s.table), c));
    }
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    const schema::Registry& reg = schema::Registry::instance();
    for (const OldShape& s : kOldShapes) {
        SCOPED_TRACE(s.table);
        // The expected key comes from the registry, so a later change of a declared key is
        // followed here without editing the test.
        EXPECT_EQ(lower(conn.PrimaryKey(QString::fromLatin1(s.table))),
                  lower(reg.table(QString::fromLatin1(s.table))->key));
        for (const QString& c : s.added) EXPECT_TRUE(columnExists(QString::fromLatin1(s.table), c));
    }
    // The stored rows are kept, with no source.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord, doctype, docno_ref, rowitem FROM tb_Sys_TransferMoney "
                                    "ORDER BY rowitem")),
              (QStringList{QStringLiteral("||D1|1"), QStringLiteral("||D1|2")}));
    // The cheque keeps its module SAL, and the doctype added to it is blank.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord, doctype, chqno FROM tb_chq_chequetrans")),
              QStringList{QStringLiteral("SAL||C1")});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT doctype, taxno FROM tb_vat_doctax")), QStringList{QStringLiteral("|T1")});
    // rowsOf shows a null as <null>, so "||V1" means that the null app_rec stored by SetUp has
    // become an empty text.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT app_rec, doctype, docno FROM tb_gl_trans2plm")),
              QStringList{QStringLiteral("||V1")});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT app_rec, doctype, amount FROM tb_gl_transsub2plm")).size(), 1);
    // Views reading the tables still read them.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM v_used_tb_sys_bankbook WHERE ID = 'B1'")).toInt(), 2);
    // Two sources may now keep rows under one number.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_Sys_TransferMoney (docno_ref, acc_bookid, flagstatus, rowitem, "
                       "apprecord, doctype) VALUES ('D1', 'B1', '+', 1, 'SAL', 'SC'), "
                       "('D1', 'B1', '-', 1, 'PUR', 'PC')"));
    // V2 shares book JV and reference D1 with V1, which the old key of bookid and docno_ref would
    // refuse; PUR and PC now tell them apart.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans2plm (bookid, docno, docno_ref, app_rec, doctype) "
                       "VALUES ('JV', 'V2', 'D1', 'PUR', 'PC')"));
    // A return and an increase of one number each keep their receivable adjustment.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_adjustar (apprecord, doctype, docno) VALUES ('SAL', 'SR', 'D1'), "
                       "('SAL', 'SI', 'D1')"));
    // Repeats number, row, module and document type of the SAL transfer above, so the wider key
    // must still refuse a true duplicate.
    EXPECT_THROW(conn.Execute(QStringLiteral("INSERT INTO tb_Sys_TransferMoney (docno_ref, acc_bookid, flagstatus, "
                                             "rowitem, apprecord, doctype) VALUES ('D1', 'B1', '+', 1, 'SAL', 'SC')")),
                 SvError);
    // A second run changes nothing.
    const QStringList before = rowsOf(QStringLiteral("SELECT * FROM tb_Sys_TransferMoney ORDER BY apprecord, rowitem"));
    // By now the table holds four transfers, two without a source and one each from SAL and PUR.
    // Module and rowitem order them uniquely, so the two readings can be compared as lists.
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM tb_Sys_TransferMoney ORDER BY apprecord, rowitem")), before);
}

// A journal row stored without its book gets one only when a single book holds its voucher number;
// otherwise the book stays blank.
TEST_P(PostingSourceKeysTest, JournalRowsTakeTheBookOfTheirNumber) {
    // V1 is held by one book, V2 by two: only V1's rows can tell their voucher.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno) VALUES ('GL', 'JV', 'V1'), "
                       "('GL', 'JV', 'V2'), ('GL', 'PV', 'V2'), ('SAL', 'SV', 'D1')"));
    // Both cheques are row 1, which the old key allows because their document numbers differ.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, chqno, inout, rowitem) "
                       "VALUES ('GL', 'V1', 'BBL', 'C2', 'I', 1), ('GL', 'V2', 'BBL', 'C3', 'I', 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, personid, statustax, docno_ref) "
                       "VALUES ('GL', 'T2', 'P1', 'S', 'V1'), ('GL', 'T3', 'P1', 'S', 'V2')"));
    ASSERT_TRUE(uf_verify_db_v4(conn));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // In order of cheque number: C1 stays blank although book SV holds a D1, because it came from
    // SAL and not GL; C2 takes JV; C3 stays blank between JV and PV.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord, docno, bookid FROM tb_chq_chequetrans ORDER BY chqno")),
              (QStringList{QStringLiteral("SAL|D1|"), QStringLiteral("GL|V1|JV"), QStringLiteral("GL|V2|")}));
    // The tax rows follow the same rule, matched through docno_ref: T1 is blank, T2 takes JV and
    // T3 is blank.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno_ref, bookid FROM tb_vat_doctax ORDER BY taxno")),
              (QStringList{QStringLiteral("D1|"), QStringLiteral("V1|JV"), QStringLiteral("V2|")}));
}

TEST_P(PostingSourceKeysTest, AFailureLeavesTheOlderShape) {
    // Rows that the new key refuses cannot exist in an old database; a broken table can.
    dropTable(QStringLiteral("tb_gl_transsub2plm"));
    // The failure has to come back as false with one reported error, not as an exception that
    // leaves the test.
    EXPECT_FALSE(uf_verify_db_v4(conn));
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_verify_db_v4")});
    // A transaction left open would keep its locks and take in whatever the connection runs next.
    EXPECT_EQ(conn.TransactionLevel(), 0);
    // Looks at a table other than the broken one, so a half-finished upgrade would show here.
    EXPECT_FALSE(columnExists(QStringLiteral("tb_Sys_TransferMoney"), QStringLiteral("doctype")));
    EXPECT_EQ(lower(conn.PrimaryKey(QStringLiteral("tb_Sys_TransferMoney"))),
              (QStringList{QStringLiteral("docno_ref"), QStringLiteral("rowitem")}));
}

// A table of another schema whose foreign key reads a key the upgrade changes stops it before
// any change, told in Thai naming it; the key and the reference stay.
TEST_P(PostingSourceKeysTest, AnOutsideReferenceToAChangedKeyIsToldBeforeAnyChange) {
    if (!isPg()) GTEST_SKIP() << "a foreign key of another schema";
    // Built from the current schema's name, so a run in schema abc uses abc_out and stays apart
    // from runs in other schemas.
    const QString out = conn.Scalar(QStringLiteral("SELECT current_schema()")).toString() + QStringLiteral("_out");
    const DroppedSchema dropped{conn, out};
    // The table is created from a query with no data, which copies the column types but no rows or
    // keys. The foreign key can then point at docno_ref and rowitem, the old primary key that the
    // upgrade has to replace.
    conn.ExecuteAll({QStringLiteral("CREATE SCHEMA %1").arg(out),
                     QStringLiteral("CREATE TABLE %1.tax_notes AS SELECT docno_ref, rowitem FROM tb_Sys_TransferMoney "
                                    "WITH NO DATA")
                         .arg(out),
                     QStringLiteral("ALTER TABLE %1.tax_notes ADD FOREIGN KEY (docno_ref, rowitem) "
                                    "REFERENCES tb_Sys_TransferMoney (docno_ref, rowitem)")
                         .arg(out)});
    EXPECT_FALSE(uf_verify_db_v4(conn));
    // This refusal reaches the user as a prompt and is not reported as an error.
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // Fatal on a mismatch, because the next check reads the first prompt.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("ปรับปรุงโครงสร้างฐานข้อมูลไม่ได้ ข้อมูลยังคงเดิม\n"
                                         "คีย์หลักของตาราง tb_Sys_TransferMoney ต้องเปลี่ยน แต่ตาราง %1.tax_notes "
                                         "ซึ่งไม่ใช่ของข้อมูลบริษัทอ้างถึงคีย์นั้นอยู่\n"
                                         "โปรดลบการอ้างถึงนั้นก่อน แล้วสร้างคืนหลังปรับปรุงโครงสร้างฐานข้อมูล..")
                              .arg(out));
    // The missing column and the old key together show that the run stopped before altering this
    // table.
    EXPECT_FALSE(columnExists(QStringLiteral("tb_Sys_TransferMoney"), QStringLiteral("doctype")));
    EXPECT_EQ(lower(conn.PrimaryKey(QStringLiteral("tb_Sys_TransferMoney"))),
              (QStringList{QStringLiteral("docno_ref"), QStringLiteral("rowitem")}));
}

// Parameterized tests run only once they are instantiated, so the cases above depend on this line.
INSTANTIATE_DB_TEST(PostingSourceKeysTest);

}  // namespace
