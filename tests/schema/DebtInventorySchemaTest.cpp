/*
 * Creates the receivable, payable and inventory tables from the registry's own statements and
 * probes them with real rows: keys, letter case, text lengths, NULLs, defaults, decimal places and
 * row numbering. The tests name only the columns they care about; the fixture's insert fills the
 * other required ones, so a refusal points at the value under test. Rows are then counted or read
 * back through the same connection. The last test touches no database and compares the registry's
 * column order with fixed lists.
 */
#include "core/Decimal.h"
#include "core/SvError.h"
#include "schema/SchemaRegistry.h"
#include "support/TestDb.h"

#include <QDate>
#include <QSqlQuery>

using namespace schema;

namespace {

// Turns each byte into one character, so it suits the plain ASCII names and codes here; Thai text
// has to come from QStringLiteral instead.
QString q(const char* s) { return QString::fromLatin1(s); }

// Throws on an unknown name instead of handing back null, so a misspelt table in a case fails with
// its name rather than crashing. The reference points into the registry and is not a copy.
const Table& tableOf(const QString& name) {
    const Table* t = Registry::instance().table(name);
    if (!t) throw std::runtime_error("table not declared: " + name.toStdString());
    return *t;
}

// The prefixes are matched with their letter case. The answer decides both which tables SetUp
// creates and which keyed tables must have a key case, so the two stay in step.
bool isDebtOrInventory(const QString& name) {
    return name.startsWith(QStringLiteral("tb_ar_")) || name.startsWith(QStringLiteral("tb_ap_")) ||
           name.startsWith(QStringLiteral("tb_ic_"));
}

// A column and the value a row gets in it.
using Values = QList<std::pair<QString, QVariant>>;

class DebtInventorySchema : public DbTest {
protected:
    // A fatal failure or a skip in the base SetUp only returns from that function, so it is
    // checked again here before conn is used.
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Only the receivable, payable and inventory tables.
        const Registry& r = Registry::instance();
        // The preparation for the dialect runs before the first table is created, so whatever the
        // table statements rely on from it is already there.
        for (const QString& sql : r.prepareStatements(conn.dialect())) conn.Execute(sql);
        for (const Table& t : r.tables())
            if (isDebtOrInventory(t.name))
                for (const QString& sql : r.createTableStatements(t, conn.dialect())) conn.Execute(sql);
    }

    // Inserts one row with the given values; every other column that may not be empty
    // (and has no default) gets a filler.
    void insert(const char* table, const Values& values) {
        // The registry's declaration decides which columns need a filler, so a required column
        // added to a table later is filled here without touching the cases.
        const Table& t = tableOf(q(table));
        QStringList cols;
        QVariantList params;
        for (const auto& [name, value] : values) {
            cols << name;
            params << value;
        }
        for (const Column& c : t.columns) {
            // Nullable columns, numbered ones and ones with a default are left out of the
            // statement, so the database itself supplies NULL, the number or the default, which
            // the tests on defaults and numbering depend on. Names are compared without case,
            // since a second "rowitem" beside "ROWITEM" would make the INSERT invalid.
            if (!c.notNull || c.identity || !c.defaultValue.isEmpty() || cols.contains(c.name, Qt::CaseInsensitive))
                continue;
            cols << c.name;
            // One character fits even a column of length 1, such as tax_status. Fillers are the
            // same on each call, so a key column that a case does not name cannot be what makes
            // two rows differ.
            if (c.isText())
                params << QStringLiteral("1");
            else if (c.type == Type::DateTime)
                params << QDate(2024, 1, 31);
            else
                params << 1;
        }
        // One question mark for each column, so two columns give "VALUES (?, ?)". The values are
        // bound in the order of cols, which is why the loops above append to cols and params
        // together.
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(q(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     params);
    }

    // An empty condition counts the whole table. The condition goes into the SQL text as it
    // stands, with its values bound to the question marks in it.
    int count(const char* table, const QString& where = QString(), const QVariantList& params = {}) {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(q(table));
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
        return conn.Scalar(sql, params).toInt();
    }
};

// Letters of every text value turned to upper case.
Values upper(Values v) {
    // Works on the copy passed in, so the caller's row keeps its case. Only string values change:
    // docno "bl-1" with rowitem 1 becomes "BL-1" with rowitem 1, and column names stay as they
    // are.
    for (auto& [name, value] : v)
        if (value.typeId() == QMetaType::QString) value = value.toString().toUpper();
    return v;
}

// A key of a document or line table: a first row (codes in lower case), and a second row
// that differs from it in one key column only.
struct KeyCase {
    const char* table;
    Values first;
    // Must differ from the first row in exactly one key column; if it differed in two, the test
    // could not show that each of them belongs to the key.
    Values other;
};

QString s(const char* text) { return q(text); }

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for the loops that use it.
const QList<KeyCase>& keyCases() {
    // Each first row needs at least one letter in its codes. With only digits or signs, upper()
    // would change nothing and the letter case check would merely repeat the plain duplicate.
    static const QList<KeyCase> cases = {
        {"tb_ar_person", {{"id", s("c-001")}}, {{"id", s("c-002")}}},
        {"tb_ap_person", {{"id", s("s-001")}}, {{"id", s("s-002")}}},
        {"tb_ar_beginterm", {{"docno", s("bf-1")}}, {{"docno", s("bf-2")}}},
        {"tb_ap_beginterm", {{"docno", s("bf-1")}}, {{"docno", s("bf-2")}}},
        // A debt document is unique within its source module only.
        {"tb_ar_createar",
         {{"apprecord", s("ar")}, {"docno", s("d-1")}},
         {{"apprecord", s("sal")}, {"docno", s("d-1")}}},
        {"tb_ap_createap",
         {{"apprecord", s("ap")}, {"docno", s("d-1")}},
         {{"apprecord", s("pur")}, {"docno", s("d-1")}}},
        {"tb_ar_adjustar",
         {{"apprecord", s("ar")}, {"docno", s("d-1")}},
         {{"apprecord", s("sal")}, {"docno", s("d-1")}}},
        {"tb_ap_adjustap",
         {{"apprecord", s("ap")}, {"docno", s("d-1")}},
         {{"apprecord", s("pur")}, {"docno", s("d-1")}}},
        {"tb_ar_bill", {{"docno", s("bl-1")}}, {{"docno", s("bl-2")}}},
        {"tb_ap_bill", {{"docno", s("bl-1")}}, {{"docno", s("bl-2")}}},
        {"tb_ar_bill_sub", {{"docno", s("bl-1")}, {"rowitem", 1}}, {{"docno", s("bl-1")}, {"rowitem", 2}}},
        {"tb_ap_bill_sub", {{"docno", s("bl-1")}, {"rowitem", 1}}, {{"docno", s("bl-1")}, {"rowitem", 2}}},
        {"tb_ar_receipt", {{"docno", s("rc-1")}}, {{"docno", s("rc-2")}}},
        {"tb_ap_payment", {{"docno", s("py-1")}}, {{"docno", s("py-2")}}},
        {"tb_ar_receipt_sub", {{"docno", s("rc-1")}, {"rowitem", 1}}, {{"docno", s("rc-1")}, {"rowitem", 2}}},
        {"tb_ap_payment_sub", {{"docno", s("py-1")}, {"rowitem", 1}}, {{"docno", s("py-1")}, {"rowitem", 2}}},
        {"tb_ic_product", {{"productid", s("p-001")}}, {{"productid", s("p-002")}}},
        {"tb_ic_product_detail", {{"productid", s("p-001")}}, {{"productid", s("p-002")}}},
        {"tb_ic_productdesc", {{"productid", s("p-001")}}, {{"productid", s("p-002")}}},
        // One unit may stand at two levels of a product.
        {"tb_ic_moreunit",
         {{"productid", s("p-001")}, {"unitid", s("box")}, {"ratio_level", 1}},
         {{"productid", s("p-001")}, {"unitid", s("box")}, {"ratio_level", 2}}},
        {"tb_ic_productgroup", {{"groupid", s("g1")}}, {{"groupid", s("g2")}}},
        {"tb_ic_store", {{"storeid", s("st1")}}, {{"storeid", s("st2")}}},
        {"tb_ic_unit", {{"unitid", s("pc")}}, {{"unitid", s("box")}}},
        {"tb_ic_location", {{"LocationID", s("l1")}}, {{"LocationID", s("l2")}}},
        {"tb_ic_beginterm", {{"docno", s("ob-1")}}, {{"docno", s("ob-2")}}},
        {"tb_ic_beginterm_sub", {{"docno", s("ob-1")}, {"rowitem", 1}}, {{"docno", s("ob-1")}, {"rowitem", 2}}},
        // An increase and a decrease may share a number; so may an issue and its return.
        {"tb_ic_adjuststock", {{"doctype", s("+")}, {"docno", s("aj-1")}}, {{"doctype", s("-")}, {"docno", s("aj-1")}}},
        {"tb_ic_adjuststock_sub",
         {{"doctype", s("+")}, {"docno", s("aj-1")}, {"rowitem", 1}},
         {{"doctype", s("-")}, {"docno", s("aj-1")}, {"rowitem", 1}}},
        {"tb_ic_transdraw", {{"docno", s("is-1")}, {"flagdraw", s("o")}}, {{"docno", s("is-1")}, {"flagdraw", s("i")}}},
        {"tb_ic_transdraw_sub",
         {{"docno", s("is-1")}, {"rowitem", 1}, {"flagdraw", s("o")}},
         {{"docno", s("is-1")}, {"rowitem", 1}, {"flagdraw", s("i")}}},
        {"tb_ic_trans", {{"docno", s("fg-1")}, {"flagdraw", s("i")}}, {{"docno", s("fg-1")}, {"flagdraw", s("o")}}},
        {"tb_ic_trans_sub",
         {{"docno", s("fg-1")}, {"rowitem", 1}, {"flagdraw", s("i")}},
         {{"docno", s("fg-1")}, {"rowitem", 2}, {"flagdraw", s("i")}}},
        {"tb_ic_transfer", {{"docno", s("tr-1")}}, {{"docno", s("tr-2")}}},
        {"tb_ic_transfer_sub", {{"docno", s("tr-1")}, {"rowitem", 1}}, {{"docno", s("tr-1")}, {"rowitem", 2}}},
        {"tb_ic_countstock_doc", {{"docno", s("cs-1")}}, {{"docno", s("cs-2")}}},
        {"tb_ic_countstock_doc_sub", {{"docno", s("cs-1")}, {"rowitem", 1}}, {{"docno", s("cs-2")}, {"rowitem", 1}}},
        {"tb_ic_countstock", {{"docno", s("cr-1")}}, {{"docno", s("cr-2")}}},
        {"tb_ic_countstock_sub", {{"docno", s("cr-1")}, {"rowitem", 1}}, {{"docno", s("cr-1")}, {"rowitem", 2}}},
        // A sale and a purchase numbered alike keep a movement each.
        {"tb_ic_warehouse", {{"docno", s("x-1")}, {"doctype", s("sc")}}, {{"docno", s("x-1")}, {"doctype", s("pc")}}},
        {"tb_ic_warehouse_sub",
         {{"docno", s("x-1")}, {"rowitem", 1}, {"doctype", s("sc")}},
         {{"docno", s("x-1")}, {"rowitem", 1}, {"doctype", s("pc")}}},
    };
    return cases;
}

}  // namespace

// Every keyed table of the group refuses a second row with its key, also when the codes
// differ only in letter case, and takes a row that differs in one key column.
TEST_P(DebtInventorySchema, KeysRefuseDuplicatesWhateverTheCase) {
    // Gathers the tables covered by the cases, for the comparison with the registry at the end.
    QStringList keyed;
    for (const KeyCase& c : keyCases()) {
        SCOPED_TRACE(c.table);
        keyed << q(c.table);
        // Fatal, because without this row the refusals below would have nothing to collide with.
        ASSERT_NO_THROW(insert(c.table, c.first));
        EXPECT_THROW(insert(c.table, c.first), SvError);
        // For tb_ar_person this tries "C-001" after "c-001": the key has to treat both as one
        // code, or a customer could be entered twice.
        EXPECT_THROW(insert(c.table, upper(c.first)), SvError);
        EXPECT_NO_THROW(insert(c.table, c.other));
        // The first row and the differing one; the two refused inserts must have left nothing
        // behind.
        EXPECT_EQ(count(c.table), 2);
    }
    // No keyed table of the group is left out of the cases above.
    for (const Table& t : Registry::instance().tables()) {
        // A keyed table added to the group in the registry fails here until it gets a case in
        // keyCases().
        if (isDebtOrInventory(t.name) && !t.key.isEmpty()) {
            EXPECT_TRUE(keyed.contains(t.name, Qt::CaseInsensitive)) << t.name.toStdString();
        }
    }
}

// The tables without a key take identical rows (the cost run writes such rows).
TEST_P(DebtInventorySchema, UnkeyedTablesTakeIdenticalRows) {
    const struct {
        const char* table;
        Values row;
    } cases[] = {
        {"tb_ic_remain", {{"doctype", s("BF")}, {"flagstatus", s("+")}, {"productid", s("P1")}, {"qty", 2}}},
        {"tb_ic_calstock", {{"PROID", s("P1")}, {"ITEMNO", 1}}},
        {"tb_ic_stockcardavg", {{"ITEMNO", 1}, {"DOCNO", s("D1")}}},
        {"tb_ic_constant", {{"setstore", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        insert(c.table, c.row);
        EXPECT_NO_THROW(insert(c.table, c.row));
        // Both copies must be there, so the second was neither refused nor silently dropped.
        EXPECT_EQ(count(c.table), 2);
    }
}

// Product, store and unit codes find their rows whatever the letter case, in a filter
// and in a join between a document line and the masters.
TEST_P(DebtInventorySchema, CodesCompareCaseBlind) {
    // The masters are stored in lower case and the document line in upper case, so each match
    // below has to cross the letter case.
    insert("tb_ic_product", {{"productid", s("ab-001")}, {"productname", QStringLiteral("สบู่")}});
    insert("tb_ic_store", {{"storeid", s("wh1")}});
    insert("tb_ic_warehouse_sub", {{"docno", s("SC-1")},
                                   {"rowitem", 1},
                                   {"doctype", s("SC")},
                                   {"productid", s("AB-001")},
                                   {"storeid", s("WH1")}});
    EXPECT_EQ(count("tb_ic_product", QStringLiteral("productid = ?"), {s("AB-001")}), 1);
    EXPECT_EQ(count("tb_ic_product", QStringLiteral("productid LIKE ?"), {s("AB-%")}), 1);
    // Compared byte by byte, "ab-001" sorts after "AC", because lower case letters follow upper
    // case ones, and the count would be 0. With case ignored it lies between "aa" and "ac".
    EXPECT_EQ(count("tb_ic_product", QStringLiteral("productid BETWEEN ? AND ?"), {s("AA"), s("AC")}), 1);
    // Both joins have to match, "AB-001" with "ab-001" and "WH1" with "wh1"; if either compared by
    // case, the count would be 0.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_warehouse_sub l "
                                         "JOIN tb_ic_product p ON p.productid = l.productid "
                                         "JOIN tb_ic_store w ON w.storeid = l.storeid"))
                  .toInt(),
              1);
    // Finds the name by the other spelling of the code and checks that the Thai text comes back
    // unchanged.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT productname FROM tb_ic_product WHERE productid = ?"), {s("AB-001")})
                  .toString(),
              QStringLiteral("สบู่"));
}

// A text longer than its column is refused, never cut; the full length, in Thai too, fits.
TEST_P(DebtInventorySchema, TextsLongerThanTheirColumnAreRefused) {
    const struct {
        const char* table;
        const char* column;
        int length;
    } cases[] = {
        {"tb_ic_product", "productid", 20},
        {"tb_ic_product", "productname", 200},
        {"tb_ic_unit", "unitid", 5},
        {"tb_ic_store", "storeid", 5},
        {"tb_ic_constant", "storedefault", 10},
        {"tb_ar_person", "id", 10},
        {"tb_ap_person", "tax_status", 1},
        {"tb_ar_createar", "apprecord", 10},
        {"tb_ic_transdraw_sub", "productid", 20},
        {"tb_ic_warehouse", "doctype", 10},
        {"tb_ar_receipt", "holdbill", 20},
        {"tb_ap_bill_sub", "description_ref", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // A Thai letter takes three bytes in UTF-8, so a 20 character code is 60 bytes long. It
        // fits only if the column's limit counts characters and not bytes.
        const QString fits(c.length, QChar(0x0E01));
        // One character over the limit, 21 for a length of 20. Every other required column gets a
        // short filler, so this text is the only reason for a refusal.
        EXPECT_THROW(insert(c.table, {{c.column, QString(c.length + 1, QLatin1Char('9'))}}), SvError);
        EXPECT_NO_THROW(insert(c.table, {{c.column, fits}}));
        // Filters on the text because a table may already hold the row of an earlier case, as
        // tb_ic_product does. Finding the full text also shows that it was not shortened.
        EXPECT_EQ(count(c.table, q(c.column) + QStringLiteral(" = ?"), {fits}), 1);
    }
    // The remaining-quantity families with seven-letter codes are stored whole.
    for (const char* family : {"BF", "PUR", "PUR_INC", "PUR_DEC", "SAL", "SAL_INC", "SAL_DEC", "TO", "TI", "FI", "FO"})
        insert("tb_ic_remain", {{"doctype", s(family)}, {"flagstatus", s("+")}});
    // Compares the whole code: a value cut to "PUR_IN" would not be found, and "PUR" and "PUR_DEC"
    // are not counted with it.
    EXPECT_EQ(count("tb_ic_remain", QStringLiteral("doctype = ?"), {s("PUR_INC")}), 1);
}

// Columns the documents and the cost run cannot do without refuse NULL.
TEST_P(DebtInventorySchema, RequiredColumnsRefuseNull) {
    const struct {
        const char* table;
        const char* column;
    } cases[] = {
        {"tb_ic_product", "caltype"},     {"tb_ic_moreunit", "unitid"}, {"tb_ic_calstock", "PROID"},
        {"tb_ic_calstock", "ITEMNO"},     {"tb_ic_stockcard", "DOCNO"}, {"tb_ic_stockcardavg", "DOCNO"},
        {"tb_ar_createar", "apprecord"},  {"tb_ic_trans", "flagdraw"},  {"tb_ic_warehouse_sub", "doctype"},
        {"tb_ap_payment_sub", "rowitem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // A null value still counts as given, so insert does not put a filler in its place and
        // NULL really reaches the database.
        EXPECT_THROW(insert(c.table, {{c.column, QVariant()}}), SvError);
        // Holds for the second case of tb_ic_calstock too, because the first one must have stored
        // nothing.
        EXPECT_EQ(count(c.table), 0);
    }
}

// A row written without these columns (imports, copies, the forms) gets the stated default.
TEST_P(DebtInventorySchema, DefaultsFillWhatAWriterLeavesOut) {
    const struct {
        const char* table;
        Values row;
        const char* column;
        QVariant expected;
    } cases[] = {
        {"tb_ar_person", {{"id", s("C1")}}, "thaieng", s("T")},
        {"tb_ar_person", {{"id", s("C2")}}, "IsHeadOffice", s("Y")},
        {"tb_ap_person", {{"id", s("S1")}}, "thaieng", s("T")},
        {"tb_ap_person", {{"id", s("S2")}}, "IsHeadOffice", s("Y")},
        {"tb_ic_product", {{"productid", s("P1")}}, "caltype", 0},
        {"tb_ic_product", {{"productid", s("P2")}}, "sale_flag", s("N")},
        {"tb_ar_bill", {{"docno", s("B1")}}, "use_yn", s("N")},
        {"tb_ap_bill", {{"docno", s("B1")}}, "use_yn", s("N")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        insert(c.table, c.row);
        // The first pair of each row is the key by which the row is read back. Cases on the same
        // table therefore need different codes, such as C1 and C2.
        const QVariant got = conn.Scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(c.column), q(c.table), c.row.first().first),
            {c.row.first().second});
        // Compared as text, so the number type a driver returns does not matter: a caltype of 0 is
        // "0" either way.
        EXPECT_EQ(got.toString(), c.expected.toString());
    }
    // A person without a branch number keeps it empty.
    EXPECT_TRUE(conn.Scalar(QStringLiteral("SELECT BranchID FROM tb_ar_person WHERE id = ?"), {s("C1")}).isNull());
}

// The working columns of the cost layers and the two stock cards keep five decimal places,
// which the costing needs to carry unit costs divided by unit ratios.
TEST_P(DebtInventorySchema, StockCardWorkingColumnsKeepFivePlaces) {
    // The nine quantity, cost and amount columns that both cards share; the average card adds
    // OUT_PRICESALE to them below.
    const QStringList card = {QStringLiteral("IN_QTY"),  QStringLiteral("IN_COST"),  QStringLiteral("IN_AMOUNT"),
                              QStringLiteral("BAL_QTY"), QStringLiteral("BAL_COST"), QStringLiteral("BAL_AMOUNT"),
                              QStringLiteral("OUT_QTY"), QStringLiteral("OUT_COST"), QStringLiteral("OUT_AMOUNT")};
    const struct {
        const char* table;
        QStringList columns;
        Values required;
    } cases[] = {
        {"tb_ic_calstock",
         {QStringLiteral("QTY"), QStringLiteral("COST"), QStringLiteral("AMOUNT")},
         {{"PROID", s("P1")}, {"ITEMNO", 1}}},
        {"tb_ic_stockcard", card, {{"ITEMNO", 1}, {"DOCNO", s("D1")}, {"ROWITEM", 1}}},
        {"tb_ic_stockcardavg",
         card + QStringList{QStringLiteral("OUT_PRICESALE")},
         {{"ITEMNO", 1}, {"DOCNO", s("D1")}}},
    };
    // The values need all five places. 100 divided by 12 is 8.33333, which four places would store
    // as 8.3333, and -0.00001 would become zero.
    for (const char* value : {"12345.67891", "-0.00001", "8.33333"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.table) + " " + value);
            // The read below has no filter and takes the first row, so the row of the previous
            // value has to go first.
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(q(c.table)));
            Values row = c.required;
            // Puts the same value in each working column, so one insert and one read cover them
            // all.
            for (const QString& col : c.columns) row.append({col, s(value)});
            insert(c.table, row);
            QSqlQuery back =
                conn.Query(QStringLiteral("SELECT %1 FROM %2").arg(c.columns.join(QStringLiteral(", ")), q(c.table)));
            ASSERT_TRUE(back.next());
            for (int i = 0; i < c.columns.size(); ++i) {
                // SQLite gives the stored double, PostgreSQL the decimal.
                const QVariant v = back.value(i);
                // A double cannot hold 12345.67891 exactly, so it is turned into a five-place
                // decimal before comparing; a value that arrives in another type is parsed from
                // its text.
                const auto got = v.typeId() == QMetaType::Double ? Decimal5::fromDouble(v.toDouble())
                                                                 : Decimal5::parse(v.toString());
                ASSERT_TRUE(got.has_value()) << v.toString().toStdString();
                // Both sides pass through Decimal5 and its text form, so a difference in how the
                // database writes the number does not count.
                EXPECT_EQ(got->toString(), Decimal5::parse(s(value))->toString()) << c.columns[i].toStdString();
            }
        }
    }
}

// The database numbers the rows of the first-in-first-out card in the order they are written.
TEST_P(DebtInventorySchema, StockCardRowsAreNumberedInWriteOrder) {
    // The numbers are written out of alphabetical order, so that sorting by DOCNO, which gives D1,
    // D2, D3, cannot be mistaken for write order. ROWITEM is not given, which leaves the numbering
    // to the database.
    for (const char* docno : {"D3", "D1", "D2"})
        insert("tb_ic_stockcard", {{"ITEMNO", 1}, {"DOCNO", s(docno)}, {"PROID", s("P1")}});
    QSqlQuery rows = conn.Query(QStringLiteral("SELECT DOCNO, ROWITEM FROM tb_ic_stockcard ORDER BY ROWITEM"));
    QStringList order;
    QList<int> numbers;
    while (rows.next()) {
        order << rows.value(0).toString();
        numbers << rows.value(1).toInt();
    }
    EXPECT_EQ(order, (QStringList{s("D3"), s("D1"), s("D2")}));
    // Fatal, because the next lines index the list.
    ASSERT_EQ(numbers.size(), 3);
    // Only a strict rise is asked for, not 1, 2, 3, so gaps in the numbering are allowed.
    EXPECT_LT(numbers[0], numbers[1]);
    EXPECT_LT(numbers[1], numbers[2]);
}

// The TEST_P cases above run only through this instantiation; the plain TEST below does not depend
// on it.
INSTANTIATE_DB_TEST(DebtInventorySchema);

// The company-to-company copy, the backup and the imports move rows by the column order of
// these lists; each table keeps that order.
TEST(DebtInventorySchemaOrder, ColumnsKeepTheExchangeOrder) {
    // The placeholder marks where the customer table has six more columns, between credit_term and
    // thaieng. Its argument brings its own trailing comma, so the supplier table can pass an empty
    // string without leaving a double comma.
    const QString person = QStringLiteral(
        "id,prefixid,name,address,moo,soi,road,district,zone,province,postcode,telephone,fax,country,tumbontype,"
        "aumpertype,email,contactname,tax_no,tax_status,send_address1,send_address2,send_address3,comment,acc_no,"
        "credit_money,credit_term,%1thaieng,IsHeadOffice,BranchID");
    // The first placeholder takes sendno or the pair sendno_ref,taxno_ref. The second takes
    // "voucherid," for tb_ar_createar and nothing for the others.
    const QString debt = QStringLiteral(
        "apprecord,docno,docdate,%1,taxno,taxdate,taxmonth,taxyear,personid,description,duedate,credit_term,"
        "product_type,taxtype,taxtype_percent,taxtype_value,vattype,total,calvat,vatrate,discount,discount_percent,"
        "afterdiscount,basevat,amountvat,%2doc_effact,sys_vou,user_vou,postgl,editgl,emprec");
    const QString settlement = QStringLiteral(
        "docno,docdate,taxno,taxdate,personid,description,holdbill,product_type,taxtype,total,discount,"
        "discount_percent,grandtotal,pay_chash,pay_cheque,pay_transfer,pay_other,pay_psd,pay_convention,"
        "income_other,refmas,vattype,basevat,vatrate,amountvat,remark_1,remark_2,remark_3,postgl,editgl,emprec");
    // The first argument ends with a comma because it stands before PROID; the second begins with
    // one because it closes the list, as in ",ROWITEM".
    const QString card = QStringLiteral(
        "ITEMNO,DOCNO,DOCDATE,IN_QTY,IN_COST,IN_AMOUNT,BAL_QTY,BAL_COST,BAL_AMOUNT,OUT_QTY,OUT_COST,OUT_AMOUNT,%1"
        "PROID,UNITID,STOREID%2");
    const struct {
        const char* table;
        QString columns;
    } cases[] = {
        {"tb_ap_person", person.arg(QString())},
        {"tb_ar_person", person.arg(QStringLiteral(
                             "pricesale_level,black_list,discount_FFA,discount_FFD,discount_NSD,discount_REDATE,"))},
        {"tb_ap_createap", debt.arg(QStringLiteral("sendno"), QString())},
        {"tb_ar_createar", debt.arg(QStringLiteral("sendno"), QStringLiteral("voucherid,"))},
        // The document kind, added to the key after the exchange columns.
        {"tb_ap_adjustap", debt.arg(QStringLiteral("sendno_ref,taxno_ref"), QString()) + QStringLiteral(",doctype")},
        {"tb_ar_adjustar", debt.arg(QStringLiteral("sendno_ref,taxno_ref"), QString()) + QStringLiteral(",doctype")},
        {"tb_ap_payment", settlement},
        {"tb_ar_receipt", settlement},
        {"tb_ap_beginterm",
         QStringLiteral("docno,docdate,personid,product_type,vattype,vatrate,sendno,senddate,taxno,taxdate,"
                        "credit_term,due_date,basevat,vat,amount,emprec")},
        {"tb_ic_product",
         QStringLiteral("productid,productname,acc_dr,acc_cr,groupid,description,PictureName,vattype,default_unit,"
                        "many_unit_yn,WeightPack,caltype,sale_flag")},
        {"tb_ic_stockcard", card.arg(QString(), QStringLiteral(",ROWITEM"))},
        {"tb_ic_stockcardavg", card.arg(QStringLiteral("OUT_PRICESALE,"), QString())},
        {"tb_ic_transdraw_sub",
         QStringLiteral("docno,productid,productname,storeid,unitid,qty,costperunit,total,rowitem,flagdraw")},
        {"tb_ic_warehouse_sub",
         QStringLiteral("docno,productid,productname,storeid,unitid,amount,costperunit,totalamount,rowitem,doctype")},
    };
    // Settlement headers end with the version their saves compare; the debts with whether each
    // is still open, after it.
    const QStringList versioned{"tb_ap_payment",  "tb_ar_receipt",  "tb_ap_createap",
                                "tb_ar_createar", "tb_ap_adjustap", "tb_ar_adjustar"};
    // A table may stand in both lists: the four debt tables get both closing columns, while the
    // opening balances get only isopen.
    const QStringList kept{"tb_ap_createap", "tb_ar_createar",  "tb_ap_adjustap",
                           "tb_ar_adjustar", "tb_ap_beginterm", "tb_ar_beginterm"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The order of the two additions matters. tb_ap_adjustap ends in
        // emprec,doctype,docversion,isopen, tb_ar_receipt in emprec,docversion and tb_ap_beginterm
        // in emprec,isopen.
        const QString columns =
            c.columns + (versioned.contains(QLatin1String(c.table)) ? QStringLiteral(",docversion") : QString()) +
            (kept.contains(QLatin1String(c.table)) ? QStringLiteral(",isopen") : QString());
        // Names, order and number of columns must all agree; only letter case is ignored. A column
        // added to one of these tables, even at its end, fails here until the list above has it
        // too.
        EXPECT_EQ(tableOf(q(c.table)).columnNames().join(QLatin1Char(',')).toLower(), columns.toLower());
    }
}
