// The costing's marks: each kind of write of what the costing input reads marks the documents and
// products it changes, one mark each however many lines it writes, as the costing sees them after
// the mark it noted, with the products a marked document's lines name now; a write the costing does
// not read marks nothing; a company without this release's marks (its triggers gone, or the table
// of an earlier release) is given them.
#include "schema/CostingMarks.h"
#include "support/CompanyDbFixture.h"

#include <QSqlQuery>

namespace {

class CostingMarksTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // A sale of A and B, an opening of C, an issue of A, a receipt by transfer of B, an
        // adjustment of C, and a second unit of A.
        conn.ExecuteAll({
            QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype) VALUES ('A', 'a', 0), "
                           "('B', 'b', 0), ('C', 'c', 1)"),
            QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) VALUES ('W1', 'SC', "
                           "'2024-03-01', '-')"),
            QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, amount, rowitem) VALUES "
                           "('W1', 'SC', 'A', 1, 1), ('W1', 'SC', 'B', 1, 2)"),
            QStringLiteral("INSERT INTO tb_sal_salecash (docno, taxno) VALUES ('W1', 'T1')"),
            QStringLiteral("INSERT INTO tb_ic_beginterm (docno, docdate) VALUES ('BF1', '2024-01-01')"),
            QStringLiteral(
                "INSERT INTO tb_ic_beginterm_sub (docno, productid, qty, rowitem) VALUES ('BF1', 'C', 5, 1)"),
            QStringLiteral("INSERT INTO tb_ic_transdraw (docno, flagdraw, docdate) VALUES ('T1', 'O', '2024-03-02')"),
            QStringLiteral("INSERT INTO tb_ic_transdraw_sub (docno, flagdraw, productid, qty, rowitem) VALUES ('T1', "
                           "'O', 'A', 1, 1)"),
            QStringLiteral("INSERT INTO tb_ic_trans (docno, flagdraw, docdate) VALUES ('X1', 'I', '2024-03-03')"),
            QStringLiteral("INSERT INTO tb_ic_trans_sub (docno, flagdraw, productid, qty, rowitem) VALUES ('X1', 'I', "
                           "'B', 1, 1)"),
            QStringLiteral("INSERT INTO tb_ic_adjuststock (doctype, docno, docdate) VALUES ('+', 'J1', '2024-03-04')"),
            QStringLiteral("INSERT INTO tb_ic_adjuststock_sub (doctype, docno, productid, qty, rowitem) VALUES ('+', "
                           "'J1', 'C', 1, 1)"),
            QStringLiteral("INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) VALUES ('A', 'BOX', 12, "
                           "1)"),
        });
    }

    struct Marked {
        QStringList marks;  // "product P", or "<header> <kind> <number>" of a document
        QStringList lines;  // "<number> <product>": what the marked documents' lines name now
        qint64 rows = 0;    // mark rows written
    };
    // What the costing sees marked since the mark noted before `writes`.
    Marked markedBy(const QStringList& writes) {
        const QString mark = conn.Scalar(schema::costingMarkNowSql(conn.dialect())).toString();
        conn.ExecuteAll(writes);
        const QString since = schema::changedSinceMarkSql(conn.dialect(), QStringLiteral("m"), QStringLiteral("?"));
        Marked m;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT productid, docsource, UPPER(dockind), UPPER(docno) FROM %1 m "
                                                "WHERE %2")
                                     .arg(schema::kCostingMarkTable, since),
                                 {mark});
        while (q.next()) {
            ++m.rows;
            const QString one = q.value(0).isNull()
                                    ? QStringLiteral("%1 %2 %3")
                                          .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString())
                                    : QStringLiteral("product ") + q.value(0).toString().toUpper();
            if (!m.marks.contains(one)) m.marks << one;
        }
        m.marks.sort();
        for (const QString& row :
             rowsOf(QStringLiteral("SELECT DISTINCT UPPER(docno) || ' ' || UPPER(productid) FROM (%1) l ORDER BY 1")
                        .arg(schema::markedDocumentLinesSql(since)),
                    {mark}))
            m.lines << row;
        return m;
    }
};

TEST_P(CostingMarksTest, EachWriteOfWhatTheCostingReadsMarksTheDocumentsAndProductsItChanges) {
    const QString sale = QStringLiteral("tb_ic_warehouse SC W1");
    const struct {
        const char* what;
        QStringList writes;
        QStringList marks, lines;
    } cases[] = {
        {"a sale saved again, its lines written anew as the posting writer writes them",
         {QStringLiteral("DELETE FROM tb_ic_warehouse WHERE docno = 'W1' AND doctype = 'SC'"),
          QStringLiteral("DELETE FROM tb_ic_warehouse_sub WHERE docno = 'W1' AND doctype = 'SC'"),
          QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) VALUES ('W1', 'SC', "
                         "'2024-03-01', '-')"),
          QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, amount, rowitem) VALUES ('W1', "
                         "'SC', 'c', 1, 1)")},
         {sale},
         {"W1 C"}},
        {"a sale's quantity changed in place",
         {QStringLiteral("UPDATE tb_ic_warehouse_sub SET amount = 3 WHERE productid = 'A'")},
         {sale},
         {"W1 A", "W1 B"}},
        {"a line given another product",
         {QStringLiteral("UPDATE tb_ic_warehouse_sub SET productid = 'C' WHERE productid = 'B'")},
         {sale},
         {"W1 A", "W1 C"}},
        {"a line moved to another document",
         {QStringLiteral("UPDATE tb_ic_transdraw_sub SET docno = 'T2'"),
          QStringLiteral("INSERT INTO tb_ic_transdraw (docno, flagdraw, docdate) VALUES ('T2', 'O', '2024-03-05')")},
         {QStringLiteral("tb_ic_transdraw O T1"), QStringLiteral("tb_ic_transdraw O T2")},
         {"T2 A"}},
        {"a sale deleted",
         {QStringLiteral("DELETE FROM tb_ic_warehouse WHERE docno = 'W1'")},
         {sale},
         {"W1 A", "W1 B"}},
        {"a movement's date",
         {QStringLiteral("UPDATE tb_ic_warehouse SET docdate = '2024-03-09' WHERE docno = 'W1'")},
         {sale},
         {"W1 A", "W1 B"}},
        {"a sale's tax invoice",
         {QStringLiteral("UPDATE tb_sal_salecash SET taxno = 'T9' WHERE docno = 'W1'")},
         {sale},
         {"W1 A", "W1 B"}},
        {"a sale's description", {QStringLiteral("UPDATE tb_sal_salecash SET description = 'x'")}, {}, {}},
        {"an opening's date",
         {QStringLiteral("UPDATE tb_ic_beginterm SET docdate = '2024-01-02'")},
         {QStringLiteral("tb_ic_beginterm  BF1")},
         {"BF1 C"}},
        {"an issue's kind",
         {QStringLiteral("UPDATE tb_ic_transdraw SET flagdraw = 'I' WHERE docno = 'T1'")},
         {QStringLiteral("tb_ic_transdraw I T1"), QStringLiteral("tb_ic_transdraw O T1")},
         {"T1 A"}},
        {"an issue deleted with its lines",
         {QStringLiteral("DELETE FROM tb_ic_transdraw"), QStringLiteral("DELETE FROM tb_ic_transdraw_sub")},
         {QStringLiteral("tb_ic_transdraw O T1")},
         {}},
        {"a transfer's line",
         {QStringLiteral("UPDATE tb_ic_trans_sub SET qty = 4")},
         {QStringLiteral("tb_ic_trans I X1")},
         {"X1 B"}},
        {"an adjustment saved again",
         {QStringLiteral("UPDATE tb_ic_adjuststock SET description = 'again'"),
          QStringLiteral("DELETE FROM tb_ic_adjuststock_sub"),
          QStringLiteral("INSERT INTO tb_ic_adjuststock_sub (doctype, docno, productid, qty, rowitem) VALUES ('+', "
                         "'J1', 'A', 1, 1), ('+', 'J1', 'B', 1, 2), ('+', 'J1', 'C', 1, 3)")},
         {QStringLiteral("tb_ic_adjuststock + J1")},
         {"J1 A", "J1 B", "J1 C"}},
        {"a unit's ratio", {QStringLiteral("UPDATE tb_ic_moreunit SET ratio = 6")}, {QStringLiteral("product A")}, {}},
        {"a unit added",
         {QStringLiteral(
             "INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) VALUES ('B', 'BOX', 6, 1)")},
         {QStringLiteral("product B")},
         {}},
        {"a product's costing method",
         {QStringLiteral("UPDATE tb_ic_product SET caltype = 1 WHERE productid = 'B'")},
         {QStringLiteral("product B")},
         {}},
        {"a product's name",
         {QStringLiteral("UPDATE tb_ic_product SET productname = 'n' WHERE productid = 'B'")},
         {},
         {}},
        {"a product made",
         {QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('D', 'd')")},
         {QStringLiteral("product D")},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each from the same stock, in a transaction rolled back after.
        Transaction tx(conn);
        const Marked m = markedBy(c.writes);
        EXPECT_EQ(m.marks, c.marks);
        EXPECT_EQ(m.lines, c.lines);
    }
}

// A document of many lines written, rewritten and removed is one mark a write of its header: the
// marks cost what its header's write costs, not a row a line.
TEST_P(CostingMarksTest, ADocumentOfManyLinesIsOneMarkAWrite) {
    QStringList lines;
    for (int i = 0; i < 500; ++i) lines << QStringLiteral("('BIG', 'O', 'P%1', 1, %2)").arg(i % 7).arg(i + 1);
    const QStringList writes{
        QStringLiteral("INSERT INTO tb_ic_transdraw (docno, flagdraw, docdate) VALUES ('BIG', 'O', '2024-03-02')"),
        QStringLiteral("INSERT INTO tb_ic_transdraw_sub (docno, flagdraw, productid, qty, rowitem) VALUES ") +
            lines.join(QStringLiteral(", ")),
        QStringLiteral("UPDATE tb_ic_transdraw SET description = 'again' WHERE docno = 'BIG'"),
        QStringLiteral("DELETE FROM tb_ic_transdraw_sub WHERE docno = 'BIG'"),
        QStringLiteral("DELETE FROM tb_ic_transdraw WHERE docno = 'BIG'"),
    };
    Transaction tx(conn);
    const Marked m = markedBy(writes);
    EXPECT_EQ(m.marks, QStringList{QStringLiteral("tb_ic_transdraw O BIG")});
    EXPECT_EQ(m.rows, 3);
}

// A company whose marks' triggers are gone (made by an earlier release, or one dropped), or whose
// marks' table is an earlier release's, is not current, and is given them whole.
TEST_P(CostingMarksTest, ACompanyWithoutTheMarksIsGivenThem) {
    const auto install = [&] {
        Transaction tx(conn);
        schema::installCostingMarks(conn);
        tx.commit();
    };
    ASSERT_TRUE(schema::costingMarksCurrent(conn));
    conn.Execute(QStringLiteral("DROP TRIGGER tg_icmark_tb_ic_trans_sub_upd%1")
                     .arg(isPg() ? QStringLiteral(" ON tb_ic_trans_sub") : QString()));
    EXPECT_FALSE(schema::costingMarksCurrent(conn));
    install();
    EXPECT_TRUE(schema::costingMarksCurrent(conn));
    EXPECT_EQ(markedBy({QStringLiteral("UPDATE tb_ic_trans_sub SET qty = 4")}).marks,
              QStringList{QStringLiteral("tb_ic_trans I X1")});
    dropTable(schema::kCostingMarkTable);
    EXPECT_FALSE(schema::costingMarksCurrent(conn));
    install();
    EXPECT_TRUE(schema::costingMarksCurrent(conn));
    EXPECT_EQ(markedBy({QStringLiteral("DELETE FROM tb_ic_warehouse WHERE docno = 'W1'")}).marks,
              QStringList{QStringLiteral("tb_ic_warehouse SC W1")});
    // The table as the release before made it: a product a stock line written.
    dropTable(schema::kCostingMarkTable);
    conn.Execute(isPg()
                     ? QStringLiteral("CREATE TABLE tb_ic_costing_marks (productid citext NOT NULL, writer BIGINT NOT "
                                      "NULL DEFAULT txid_current())")
                     : QStringLiteral("CREATE TABLE tb_ic_costing_marks (seq INTEGER PRIMARY KEY, productid TEXT NOT "
                                      "NULL)"));
    EXPECT_FALSE(schema::costingMarksCurrent(conn));
    install();
    EXPECT_TRUE(schema::costingMarksCurrent(conn));
    EXPECT_EQ(markedBy({QStringLiteral("UPDATE tb_ic_moreunit SET ratio = 6")}).marks,
              QStringList{QStringLiteral("product A")});
}

}  // namespace

INSTANTIATE_DB_TEST(CostingMarksTest);
