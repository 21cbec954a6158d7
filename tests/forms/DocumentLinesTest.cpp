// A document's lines stored and read back by the document base on both engines: written
// under the new key numbered from 1 with blank lines left out, the old key's lines
// replaced, empty codes written as the table wants them, amounts exact, an empty date
// kept as none, and code names read by join; a fixed filter on the rows a form moves
// through.
#include "db/Recordset.h"
#include "documents/DocumentLines.h"
#include "forms/KeyedRows.h"
#include "support/CompanyDbFixture.h"

#include <QMap>
#include <QSqlQuery>

namespace {

class DocumentLinesTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES ('1100', 'cash', 1, 0)"));
    }

    // Account, its name, debit, credit, department.
    static LineDescriptor descriptor() {
        LineDescriptor d;
        LineColumn acc;
        acc.column = QStringLiteral("accno");
        acc.kind = LineKind::Code;
        acc.code = CodeKind::Account;
        LineColumn name;
        name.nameOf = 0;
        LineColumn dr;
        dr.column = QStringLiteral("amountdr");
        dr.kind = LineKind::Amount;
        LineColumn cr = dr;
        cr.column = QStringLiteral("amountcr");
        LineColumn dep;
        dep.column = QStringLiteral("depid");
        d.columns = {acc, name, dr, cr, dep};
        return d;
    }

    static DocumentLine line(const char* acc, const char* dr, const char* dep = "") {
        DocumentLine l = blankLine(descriptor());
        l.setText(0, QLatin1String(acc));
        l.setAmount(2, Decimal::parse(QString::fromLatin1(dr)).value());
        l.setText(4, QLatin1String(dep));
        return l;
    }

    static LineTable table() {
        LineTable t;
        t.table = QStringLiteral("tb_gl_transsub");
        t.keyColumns = {QStringLiteral("bookid"), QStringLiteral("docno")};
        t.fixed = {{QStringLiteral("apprecord"), QStringLiteral("GL")}};
        t.emptyAs = {{QStringLiteral("depid"), QStringLiteral("-")}};
        return t;
    }

    QStringList stored() {
        QStringList rows;
        QSqlQuery q = conn.Query(QStringLiteral(
            "SELECT docno, rowitem, accno, amountdr, depid FROM tb_gl_transsub ORDER BY docno, rowitem"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             decimalFromDb(q.value(3)).toString(4), q.value(4).toString());
        return rows;
    }
};

TEST_P(DocumentLinesTest, SavedUnderTheNewKeyAndReadBack) {
    const LineDescriptor d = descriptor();
    const DocumentLines first = {line("1100", "10.0001", "D1"), blankLine(d), line("9999", "2")};
    saveLines(conn, d, table(), {}, {QStringLiteral("JV"), QStringLiteral("A")}, first);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A|1|1100|10.0001|D1"), QStringLiteral("A|2|9999|2.0000|-")}));

    // A changed number replaces the lines under the old one.
    saveLines(conn, d, table(), {QStringLiteral("JV"), QStringLiteral("A")},
              {QStringLiteral("JV"), QStringLiteral("B")}, {line("1100", "3")});
    EXPECT_EQ(stored(), QStringList{QStringLiteral("B|1|1100|3.0000|-")});

    const DocumentLines read = loadLines(conn, d, table(), {QStringLiteral("JV"), QStringLiteral("B")});
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].text(1), QStringLiteral("cash"));
    EXPECT_EQ(read[0].amount(2), Decimal(3));
    EXPECT_EQ(read[0].text(4), QStringLiteral("-"));
    EXPECT_EQ(sumOf(read, 2), Decimal(3));

    // Rows of another source under the key are not the list's.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, rowitem) "
                       "VALUES ('SAL', 'JV', 'B', '1100', 9)"));
    EXPECT_EQ(loadLines(conn, d, table(), {QStringLiteral("JV"), QStringLiteral("B")}).size(), 1);
    deleteLines(conn, table(), {QStringLiteral("JV"), QStringLiteral("B")});
    EXPECT_EQ(stored(), QStringList{QStringLiteral("B|9|1100|0.0000|")});
}

// Codes lose their surrounding blanks; a description keeps what was typed, its leading
// blanks included, through the save and the load.
TEST_P(DocumentLinesTest, CodesAreTrimmedAndTextsKeptAsTyped) {
    LineDescriptor d = descriptor();
    LineColumn desc;
    desc.column = QStringLiteral("desc_1");
    d.columns << desc;
    DocumentLine l = blankLine(d);
    l.setText(0, QStringLiteral("  1100 "));
    l.setText(5, QStringLiteral("   - indented line"));
    saveLines(conn, d, table(), {}, {QStringLiteral("JV"), QStringLiteral("A")}, {l});
    QSqlQuery q = conn.Query(QStringLiteral("SELECT accno, desc_1 FROM tb_gl_transsub"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("1100"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("   - indented line"));

    const DocumentLines read = loadLines(conn, d, table(), {QStringLiteral("JV"), QStringLiteral("A")});
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].text(0), QStringLiteral("1100"));
    EXPECT_EQ(read[0].text(1), QStringLiteral("cash"));
    EXPECT_EQ(read[0].text(5), QStringLiteral("   - indented line"));
}

// Each kind of column read back as stored, whatever form the engine keeps the value in (a
// whole number, a text or a real for an amount; the empty date and NULL for a date; blanks
// around a code and inside a text), the rows of each key in line order when a read of the
// same text comes again for another key. On SQLite the lines are read on the engine's own
// handle: no statement of the driver is sent, so no row of variants is made for them.
TEST_P(DocumentLinesTest, StoredValuesOfEachKindReadBack) {
    LineDescriptor d;
    const auto column = [&d](const char* name, LineKind kind) {
        LineColumn c;
        c.column = QLatin1String(name);
        c.kind = kind;
        d.columns << c;
    };
    column("chqno", LineKind::Code);
    column("chqdate", LineKind::Date);
    column("amount", LineKind::Amount);
    column("description", LineKind::Text);
    LineTable t;
    t.table = QStringLiteral("tb_chq_chequetrans");
    t.keyColumns = {QStringLiteral("docno")};
    t.fixed = {{QStringLiteral("apprecord"), QStringLiteral("GL")}};
    const struct {
        const char* docno;
        int rowitem;
        const char* values;  // chqno, chqdate, amount, description as SQL
        const char* read;    // chqno|date|amount|description
    } cases[] = {
        {"A", 2, "' C-2 ', '1900-01-01', 500, '  two  '", "C-2||500.0000|  two  "},
        {"A", 1, "'C-1', '2024-03-20', '12.3456', 'one'", "C-1|2024-03-20|12.3456|one"},
        {"A", 3, "'C-3', NULL, NULL, NULL", "C-3||0.0000|"},
        {"B", 1, "'C-9', '2024-12-31', 2.5, 'ข้อความ'", "C-9|2024-12-31|2.5000|ข้อความ"},
        {"B", 2, "'C-10', '2024-01-01', -123456789012.3456, ''", "C-10|2024-01-01|-123456789012.3456|"},
    };
    for (const auto& c : cases)
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, rowitem, bankid, inout, chqno, "
                                    "chqdate, amount, description) VALUES ('GL', ?, ?, 'BBL', 'I', %1)")
                         .arg(QString::fromUtf8(c.values)),
                     {QLatin1String(c.docno), c.rowitem});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, rowitem, bankid, inout, chqno) VALUES ('AR', "
                       "'A', 4, 'BBL', 'I', 'X')"));
    const auto read = [&](const char* docno) {
        QStringList out;
        for (const DocumentLine& l : loadLines(conn, d, t, {QLatin1String(docno)}))
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(l.text(0), l.date(1).toString(Qt::ISODate), l.amount(2).toString(4), l.text(3));
        return out;
    };
    const auto expected = [&](const char* docno) {
        QMap<int, QString> byRow;
        for (const auto& c : cases)
            if (QLatin1String(c.docno) == QLatin1String(docno)) byRow[c.rowitem] = QString::fromUtf8(c.read);
        return QStringList(byRow.begin(), byRow.end());
    };
    const qint64 before = conn.statementCounts().executed;
    for (int round = 0; round < 2; ++round)
        for (const char* docno : {"A", "B"}) {
            SCOPED_TRACE(docno);
            EXPECT_EQ(read(docno), expected(docno));
        }
    if (!isPg()) {
        EXPECT_EQ(conn.statementCounts().executed, before);
    }
}

TEST(DocumentLineValues, RequiredColumnsAndShownAmounts) {
    LineDescriptor d;
    LineColumn no;
    no.column = QStringLiteral("chqno");
    no.required = true;
    LineColumn amount;
    amount.column = QStringLiteral("amount");
    amount.kind = LineKind::Amount;
    d.columns = {no, amount};
    DocumentLine withAmount = blankLine(d);
    withAmount.setAmount(1, Decimal(5));
    DocumentLine complete = withAmount;
    complete.setText(0, QStringLiteral("C-1"));
    EXPECT_EQ(incompleteLine(d, {complete, blankLine(d), withAmount}), (QPair<int, int>{3, 0}));
    EXPECT_EQ(incompleteLine(d, {complete, blankLine(d)}), (QPair<int, int>{0, -1}));

    EXPECT_EQ(showLineAmount(Decimal::parse(u"1234.5").value(), 2), QStringLiteral("1,234.50"));
    EXPECT_EQ(showLineAmount(Decimal::parse(u"0.125").value(), 2), QStringLiteral("0.125"));
    EXPECT_EQ(showLineAmount(Decimal::parse(u"-3.0001").value(), 2), QStringLiteral("-3.0001"));
    EXPECT_EQ(showLineAmount(Decimal(), 2), QString());
}

// A row counts as a line only with text beyond blanks in the line column, wherever it lies.
TEST(DocumentLineValues, CountedLinesSkipRowsWithoutTheLineColumn) {
    LineDescriptor d;
    LineColumn no;
    no.column = QStringLiteral("docno_ref");
    d.columns = {no};
    d.lineColumn = 0;
    const auto row = [&](const QString& text) {
        DocumentLine l = blankLine(d);
        l.setText(0, text);
        return l;
    };
    const auto texts = [](const DocumentLines& lines) {
        QStringList out;
        for (const DocumentLine& l : lines) out << l.text(0);
        return out;
    };
    const struct {
        DocumentLines lines;
        QStringList counted;
    } cases[] = {
        {{row("A"), row(" B ")}, {"A", " B "}},
        {{row("A"), row("  "), row("C"), DocumentLine(), row("\tD")}, {"A", "C", "\tD"}},
        {{row(""), row("B")}, {"B"}},
        {{row(" "), DocumentLine()}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(countedLines(d, c.lines)), c.counted);
}

// A filter keeps the moves and the finds to the rows a form may show.
TEST_P(DocumentLinesTest, FilteredRowsInKeyOrder) {
    for (const auto& [no, posted] : {std::pair{"A", 0}, {"B", 1}, {"C", 0}})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (bookid, docno, postgl) VALUES ('JV', ?, ?)"),
                     {QLatin1String(no), posted});
    KeyedRows rows(QStringLiteral("tb_gl_trans"), {}, {QStringLiteral("postgl")});
    rows.setFilter(QStringLiteral("COALESCE(postgl, 0) = 0"));
    auto docno = [](const std::unique_ptr<Recordset>& rs) {
        return rs ? textFromDb(rs->Value(QStringLiteral("docno"))) : QString();
    };
    EXPECT_EQ(docno(rows.read(conn, KeyedRows::Step::After, {QStringLiteral("JV"), QStringLiteral("A")})),
              QStringLiteral("C"));
    EXPECT_EQ(docno(rows.read(conn, KeyedRows::Step::Last)), QStringLiteral("C"));
    EXPECT_EQ(rows.readKey(conn, {QStringLiteral("JV"), QStringLiteral("B")}), nullptr);
    EXPECT_TRUE(rows.any(conn));
}

INSTANTIATE_DB_TEST(DocumentLinesTest);

}  // namespace
