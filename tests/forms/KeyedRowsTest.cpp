// Rows of a table read one at a time in key order, on both engines: the moves of the
// record forms, over a two-column key and with codes that differ only in letter case.
#include "core/SvError.h"
#include "db/Recordset.h"
#include "forms/KeyedRows.h"
#include "support/CompanyDbFixture.h"

#include <memory>

namespace {

class KeyedRowsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
    }

    void addPair(const char* person, const char* code) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_vendercode (personid, vendercode) VALUES (?, ?)"),
                     {QString::fromLatin1(person), QString::fromLatin1(code)});
    }

    // "person/code" of the row read, or "-" for none.
    static QString text(const std::unique_ptr<Recordset>& rs) {
        if (!rs) return QStringLiteral("-");
        EXPECT_EQ(rs->RecordCount(), 1);
        return textFromDb(rs->Value(QStringLiteral("personid"))) + QLatin1Char('/') +
               textFromDb(rs->Value(QStringLiteral("vendercode")));
    }
};

struct StepCase {
    KeyedRows::Step step;
    const char* person;  // the key the step starts from; nullptr: none
    const char* code;
    const char* expected;
};

TEST_P(KeyedRowsTest, EachStepReadsTheNeighbourInKeyOrder) {
    const KeyedRows rows(QStringLiteral("tb_sys_vendercode"), {}, {QStringLiteral("vendercode")});
    EXPECT_EQ(rows.keyColumns(), (QStringList{QStringLiteral("personid"), QStringLiteral("vendercode")}));
    EXPECT_FALSE(rows.any(conn));
    EXPECT_EQ(text(rows.read(conn, KeyedRows::Step::First)), QStringLiteral("-"));
    EXPECT_EQ(text(rows.readNear(conn, {QStringLiteral("C1"), QStringLiteral("b")})), QStringLiteral("-"));

    addPair("C2", "a");
    addPair("C1", "b");
    addPair("c1", "A");  // no clash: the second column differs
    addPair("C10", "a");
    using S = KeyedRows::Step;
    const StepCase cases[] = {
        {S::First, nullptr, nullptr, "c1/A"}, {S::Last, nullptr, nullptr, "C2/a"}, {S::After, "c1", "A", "C1/b"},
        {S::After, "C1", "b", "C10/a"},       {S::After, "C10", "a", "C2/a"},      {S::After, "C2", "a", "-"},
        {S::Before, "C2", "a", "C10/a"},      {S::Before, "C1", "B", "c1/A"},      {S::Before, "c1", "a", "-"},
        {S::After, "C1", "a", "C1/b"},  // a key not stored
        {S::After, "C0", "z", "c1/A"},        {S::Before, "C9", "", "C2/a"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::string(c.person ? c.person : "") + "/" + (c.code ? c.code : ""));
        QVariantList key;
        if (c.person) key = {QString::fromLatin1(c.person), QString::fromLatin1(c.code)};
        EXPECT_EQ(text(rows.read(conn, c.step, key)), QString::fromLatin1(c.expected));
    }
    // The row a delete leaves the form on: the one before, else the one after.
    const StepCase near[] = {{S::Before, "C10", "a", "C1/b"},
                             {S::Before, "c1", "A", "C1/b"},
                             {S::Before, "C1", "b", "c1/A"},
                             {S::Before, "C3", "a", "C2/a"}};
    for (const StepCase& c : near) {
        SCOPED_TRACE(std::string("near ") + c.person + "/" + c.code);
        EXPECT_EQ(text(rows.readNear(conn, {QString::fromLatin1(c.person), QString::fromLatin1(c.code)})),
                  QString::fromLatin1(c.expected));
    }
    EXPECT_TRUE(rows.any(conn));
    // By key and by columns: codes compare case-blind; a quote is an ordinary character.
    EXPECT_EQ(text(rows.readKey(conn, {QStringLiteral("c10"), QStringLiteral("A")})), QStringLiteral("C10/a"));
    EXPECT_EQ(text(rows.readKey(conn, {QStringLiteral("C1'"), QStringLiteral("b")})), QStringLiteral("-"));
    EXPECT_EQ(text(rows.readWhere(conn, {QStringLiteral("vendercode")}, {QStringLiteral("A")})),
              QStringLiteral("c1/A"));
    // The row read writes back to its table by its key.
    std::unique_ptr<Recordset> row = rows.readKey(conn, {QStringLiteral("C2"), QStringLiteral("a")});
    ASSERT_TRUE(row);
    row->SetValue(QStringLiteral("vendercode"), QStringLiteral("z"));
    row->Update();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT vendercode FROM tb_sys_vendercode WHERE personid = 'C2'")),
              QStringList{QStringLiteral("z")});
}

TEST_P(KeyedRowsTest, NamesTheSchemaDoesNotKnowAreRefused) {
    struct Case {
        const char* table;
        const char* column;
    };
    const Case cases[] = {{"tb_sys_vendercodes", "vendercode"},
                          {"tb_sys_vendercode", "vender_code"},
                          {"tb_sys_constant", "companyname"}};  // no key: only a single-row reader
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_THROW(KeyedRows(QString::fromLatin1(c.table), {}, {QString::fromLatin1(c.column)}), SvError);
    }
    const KeyedRows rows(QStringLiteral("tb_sys_vendercode"), {}, {});
    EXPECT_THROW(rows.readWhere(conn, {QStringLiteral("nope")}, {1}), SvError);
    // A keyless table read as its one row.
    const KeyedRows one(QStringLiteral("tb_sys_constant"), {}, {QStringLiteral("companyname")}, true);
    EXPECT_TRUE(one.keyColumns().isEmpty());
    EXPECT_EQ(one.any(conn), one.read(conn, KeyedRows::Step::First) != nullptr);
}

INSTANTIATE_DB_TEST(KeyedRowsTest);

}  // namespace
