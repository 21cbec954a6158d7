/*
 * Checks the schema registry in two stages: first in memory, then against a database built from
 * it. The plain TEST cases cover lookup by name, the version history and the fingerprint that ties
 * a structure to its version. The SchemaDb cases call createSchema and compare the resulting
 * tables, keys, views and text rules with the same registry. A change to a table therefore shows
 * up twice, in the fingerprint test and, if the database disagrees with the registry, in the
 * comparison of columns.
 */
#include "core/SvError.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

using namespace schema;

namespace {
// Every table of a company database.
const char* const kAllTables[] = {"tb_ap_adjustap",
                                  "tb_ap_beginterm",
                                  "tb_ap_bill",
                                  "tb_ap_bill_sub",
                                  "tb_ap_createap",
                                  "tb_ap_payment",
                                  "tb_ap_payment_sub",
                                  "tb_ap_person",
                                  "tb_ar_adjustar",
                                  "tb_ar_beginterm",
                                  "tb_ar_bill",
                                  "tb_ar_bill_sub",
                                  "tb_ar_createar",
                                  "tb_ar_person",
                                  "tb_ar_receipt",
                                  "tb_ar_receipt_sub",
                                  "tb_chq_chequeresult",
                                  "tb_chq_chequeresult_sub",
                                  "tb_chq_chequetrans",
                                  "tb_chq_depositchq",
                                  "tb_chq_depositchq_sub",
                                  "tb_chq_depositdraw",
                                  "tb_chq_incomeexpense",
                                  "tb_chq_transfer",
                                  "tb_gl_accchart",
                                  "tb_gl_book",
                                  "tb_gl_expense",
                                  "tb_gl_income",
                                  "tb_gl_pattern_voucher",
                                  "tb_gl_pattern_voucher_sub",
                                  "tb_gl_template",
                                  "tb_gl_template_sub",
                                  "tb_gl_pattern",
                                  "tb_gl_pattern_sub",
                                  "tb_gl_trans2plm",
                                  "tb_gl_transsub2plm",
                                  "tb_gl_accum",
                                  "tb_gl_accum_year",
                                  "tb_gl_beginterm",
                                  "tb_gl_cancel",
                                  "tb_gl_cancelsub",
                                  "tb_gl_period",
                                  "tb_gl_periodsub",
                                  "tb_gl_trans",
                                  "tb_gl_trans_gone",
                                  "tb_gl_transsub",
                                  "tb_ic_adjuststock",
                                  "tb_ic_adjuststock_sub",
                                  "tb_ic_beginterm",
                                  "tb_ic_beginterm_sub",
                                  "tb_ic_calstock",
                                  "tb_ic_countstock",
                                  "tb_ic_countstock_doc",
                                  "tb_ic_countstock_doc_sub",
                                  "tb_ic_countstock_sub",
                                  "tb_ic_location",
                                  "tb_ic_moreunit",
                                  "tb_ic_product",
                                  "tb_ic_product_detail",
                                  "tb_ic_productgroup",
                                  "tb_ic_store",
                                  "tb_ic_unit",
                                  "tb_ic_stockcard",
                                  "tb_ic_trans",
                                  "tb_ic_trans_sub",
                                  "tb_ic_transdraw",
                                  "tb_ic_transdraw_sub",
                                  "tb_ic_transfer",
                                  "tb_ic_transfer_sub",
                                  "tb_ic_warehouse",
                                  "tb_ic_warehouse_sub",
                                  "tb_pur_purchase_cash",
                                  "tb_pur_purchase_cash_sub",
                                  "tb_pur_purchase_debit",
                                  "tb_pur_purchase_debit_sub",
                                  "tb_pur_purchase_inc",
                                  "tb_pur_purchase_inc_sub",
                                  "tb_pur_purchase_return",
                                  "tb_pur_purchase_return_sub",
                                  "tb_pur_purchase_sheet",
                                  "tb_pur_purchase_sheet_sub",
                                  "tb_sal_salecash",
                                  "tb_sal_salecash_sub",
                                  "tb_sal_saledebit",
                                  "tb_sal_saledebit_sub",
                                  "tb_sal_saleinc",
                                  "tb_sal_saleinc_sub",
                                  "tb_sal_salereturn",
                                  "tb_sal_salereturn_sub",
                                  "tb_sal_cancel",
                                  "tb_sal_cancel_sub",
                                  "tb_sys_vendercode",
                                  "tb_sys_bank",
                                  "tb_sys_bankbook",
                                  "tb_sys_bankbranch",
                                  "tb_sys_branch",
                                  "tb_sys_prefix",
                                  "tb_sys_transport",
                                  "tb_sys_transport_sub",
                                  "tb_sys_type_bankbook",
                                  "tb_sys_person",
                                  "tb_sys_docruning",
                                  "tb_sys_history",
                                  "tb_Sys_TransferMoney",
                                  "tb_vat_doctax",
                                  "tbAdjustPoint",
                                  "tb_sys_constant",
                                  "tb_ic_constant",
                                  "tb_sal_constant",
                                  "tb_pur_constant",
                                  "tb_sys_printform",
                                  "tb_sys_version",
                                  "tb_sys_user",
                                  "tb_sys_groupuser",
                                  "tb_sys_grouppermission",
                                  "tb_sys_userpermission",
                                  "tb_sys_menu",
                                  "tb_sys_employee",
                                  "tb_sys_emptype",
                                  "tb_gl_variable",
                                  "tb_ic_productdesc",
                                  "tb_ic_remain",
                                  "tb_ic_stockcardavg",
                                  "tb_sal_quotation",
                                  "tb_sal_quotation_sub",
                                  "tb_sal_pricelist",
                                  "tb_sal_pricelist_sub"};
}  // namespace

// Compares both ways: the loop finds listed tables that the registry lacks, and the size check
// finds registry tables that the list lacks. The second part holds only while no name stands twice
// in kAllTables. A new table has to be added to the list as well as to the registry.
TEST(SchemaRegistry, HoldsEveryTableOfACompany) {
    const Registry& r = Registry::instance();
    // Gathers the absent names first, so one failure reports them all instead of stopping at the
    // first.
    QStringList missing;
    for (const char* name : kAllTables)
        if (!r.table(QString::fromLatin1(name))) missing << QString::fromLatin1(name);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(r.tables().size(), int(std::size(kAllTables)));
}

// Tables and views are found by their names in any case, each the one declared under it; a
// name none has finds nothing.
TEST(SchemaRegistry, FindsEachTableAndViewByItsNameInAnyCase) {
    const Registry& r = Registry::instance();
    // Compares addresses, not contents: the lookup must return the very element held in tables().
    // This also rules out two tables whose names differ only in case, since one of them would then
    // be found under the other's name.
    for (const Table& t : r.tables())
        for (const QString& name : {t.name, t.name.toUpper(), t.name.toLower()})
            EXPECT_EQ(r.table(name), &t) << name.toStdString();
    for (const View& v : r.views())
        for (const QString& name : {v.name, v.name.toUpper()}) EXPECT_EQ(r.view(name), &v) << name.toStdString();
    EXPECT_EQ(r.table(QStringLiteral("tb_no_such_table")), nullptr);
    EXPECT_EQ(r.table(QString()), nullptr);
    // Tables and views are looked up apart, so the name of a table finds no view.
    EXPECT_EQ(r.view(r.tables().first().name), nullptr);
}

// Every change of the structure is a new version: the registry is the one the program's
// version names, and two versions name the same one only where the later says what its
// stored rows mean otherwise.
TEST(SchemaRegistry, TheStructureVersionNamesThisRegistry) {
    // Ordered from the oldest version to the newest. The checks below rely on that: the last entry
    // has to be the current version, and neighbours are compared as earlier and later.
    const QVector<StructureVersion>& versions = structureVersions();
    ASSERT_FALSE(versions.isEmpty());
    EXPECT_EQ(versions.last().version, kStructureVersion);
    // The fingerprint is computed from the registry as it stands, while the expected one is the
    // entry recorded for the version. Editing a table, key, index or view without a new entry
    // fails here.
    EXPECT_EQ(Registry::instance().fingerprint(), versions.last().fingerprint)
        << "the registry changed: give it a new structure version, with the upgrade step to it";
    // Starts at the second entry because each one is compared with the entry before it; a history
    // with a single version passes without a comparison.
    for (qsizetype i = 1; i < versions.size(); ++i) {
        SCOPED_TRACE(versions[i].version.toStdString());
        // Strictly less, so a version can neither be repeated nor stand out of order.
        EXPECT_LT(compareStructureVersions(versions[i - 1].version, versions[i].version), 0);
        // An unchanged fingerprint is accepted only with a real explanation; the text is trimmed
        // first, so blanks alone do not count.
        EXPECT_TRUE(versions[i - 1].fingerprint != versions[i].fingerprint ||
                    !versions[i].rowsMeanOtherwise.trimmed().isEmpty());
    }
}

// A version beside this program's is later, earlier or neither; an empty one is neither,
// so a company or an archive that names none is neither refused nor upgraded for it.
TEST(SchemaRegistry, AVersionIsLaterOrEarlierThanThisStructure) {
    // The literals are chosen around the current version, which must lie above 4 and below 4.10
    // for the table to hold. When kStructureVersion passes one of these bounds, the rows have to
    // be adjusted. The entry with blanks around it and .0 at the end shows that outer spaces are
    // ignored and that a trailing zero part does not make a version later.
    const struct {
        QString version;
        bool later, earlier;
    } cases[] = {
        {QString(), false, false},
        {QStringLiteral("  "), false, false},
        {kStructureVersion, false, false},
        {QStringLiteral(" ") + kStructureVersion + QStringLiteral(".0 "), false, false},
        {QStringLiteral("9.1"), true, false},
        {QStringLiteral(" 9.1 "), true, false},
        {QStringLiteral("4.10"), true, false},
        {QStringLiteral("3.9"), false, true},
        {QStringLiteral("4"), false, true},
    };
    // Both functions are asked for each version, because a false from one does not imply a true
    // from the other: equal and empty versions give false twice.
    for (const auto& c : cases) {
        EXPECT_EQ(isLaterStructure(c.version), c.later) << c.version.toStdString();
        EXPECT_EQ(isEarlierStructure(c.version), c.earlier) << c.version.toStdString();
    }
}

TEST(SchemaRegistry, TheFingerprintSeesEveryPartOfTheStructure) {
    // Builds a small registry with one table, lets the caller change it, and returns its
    // fingerprint. The change runs before the Registry takes over the builder, so it becomes part
    // of the structure. Each call starts from a new Builder, so no case carries over the change of
    // another.
    const auto made = [](const std::function<void(Builder&, Builder::TableBuilder&)>& change) {
        Builder b;
        Builder::TableBuilder t = b.table(QStringLiteral("tb_x_one"));
        // amount is added last and has the default 0. The "not null" and "a default" cases name no
        // column, so they lean on the builder's state after this line; adding a column here could
        // change what they alter.
        t.varchar(QStringLiteral("code"), 20).money(QStringLiteral("amount")).def(QStringLiteral("0"));
        t.key({QStringLiteral("code")});
        // made({}) passes an empty function, and calling one would throw std::bad_function_call.
        if (change) change(b, t);
        return Registry(std::move(b)).fingerprint();
    };
    const QString base = made({});
    // The same structure built twice must give the same fingerprint. Without this, the
    // inequalities below would prove nothing, as a value that varied from call to call would pass
    // them too.
    EXPECT_EQ(made({}), base);
    using B = Builder;
    using T = Builder::TableBuilder;
    // Each entry alters one kind of part and nothing else, so a failure names the part that the
    // fingerprint overlooks. A new kind of part in the builder needs an entry here to be covered.
    const struct {
        const char* what;
        std::function<void(B&, T&)> change;
    } cases[] = {
        {"a column", [](B&, T& t) { t.integer(QStringLiteral("docversion")); }},
        {"a table", [](B& b, T&) { b.table(QStringLiteral("tb_x_two")).integer(QStringLiteral("id")); }},
        {"a key",
         [](B&, T& t) {
             // Widens the key from code alone to code and amount, while the columns stay as they
             // are.
             t.key({QStringLiteral("code"), QStringLiteral("amount")});
         }},
        {"not null", [](B&, T& t) { t.notNull(); }},
        {"a default", [](B&, T& t) { t.def(QStringLiteral("1")); }},
        {"an index",
         [](B& b, T&) {
             // Only the index is new; the table it refers to is unchanged, so the difference has
             // to come from the index itself.
             b.index(QStringLiteral("ix_x_amount"), QStringLiteral("tb_x_one"), {QStringLiteral("amount")});
         }},
        {"a view", [](B& b, T&) { b.view(QStringLiteral("v_x_one"), QStringLiteral("SELECT code FROM tb_x_one")); }},
    };
    for (const auto& c : cases) EXPECT_NE(made(c.change), base) << c.what;
    // The parts are compared as numbers: 10 is greater than 9, although as text "4.10" would sort
    // before "4.9".
    EXPECT_GT(compareStructureVersions(QStringLiteral("4.10"), QStringLiteral("4.9")), 0);
    // A part that is absent counts as 0, so "4" and "4.0" are the same version.
    EXPECT_EQ(compareStructureVersions(QStringLiteral("4.0"), QStringLiteral("4")), 0);
}

// Adds no setup, so each test calls createSchema itself. That is deliberate in effect for
// AFailedCreateLeavesNothing, which has to place a clashing table before the schema is created.
class SchemaDb : public DbTest {};

TEST_P(SchemaDb, CreatedTablesMatchTheRegistry) {
    createSchema(conn);
    const Registry& r = Registry::instance();
    for (const Table& t : r.tables()) {
        SCOPED_TRACE(t.name.toStdString());
        // The condition is never true, so no rows are fetched, yet the result still describes the
        // columns that the table really has.
        QSqlQuery q = conn.Query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(t.name));
        const QSqlRecord rec = q.record();
        // Fatal, because the loop below uses the index of the database column for t.columns and
        // would run past its end if the table had more columns than the registry.
        ASSERT_EQ(rec.count(), t.columns.size());
        // Compared by position, so the order of the columns counts as well as their names. Both
        // sides are lowered because a database may report names in another case than they were
        // declared in.
        for (int i = 0; i < rec.count(); ++i) EXPECT_EQ(rec.fieldName(i).toLower(), t.columns[i].name.toLower());
        // The key is compared as a list, so its columns must also come in the declared order.
        QStringList keys = conn.PrimaryKey(t.name);
        for (QString& k : keys) k = k.toLower();
        QStringList expected = t.key;
        for (QString& k : expected) k = k.toLower();
        EXPECT_EQ(keys, expected);
    }
    // createSchema records the structure version it built, which this reads back.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT VersionID FROM tb_sys_version")).toString(), kStructureVersion);
}

TEST_P(SchemaDb, EveryViewRuns) {
    createSchema(conn);
    for (const View& v : Registry::instance().views()) {
        SCOPED_TRACE(v.name.toStdString());
        // Selecting from a view makes the database resolve the tables and columns its definition
        // names, so an error in the definition comes out even though no row is returned.
        EXPECT_NO_THROW(conn.Query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(v.name)));
    }
}

TEST_P(SchemaDb, TextsAreLengthCheckedAndCaseBlind) {
    createSchema(conn);
    const Table* version = Registry::instance().table(QStringLiteral("tb_sys_version"));
    // Makes sure the table used by the statements below is one the registry declares.
    ASSERT_NE(version, nullptr);
    // The tests below pin the length of VersionID from both sides: 51 letters are refused and 50
    // Thai characters accepted. Those 50 take 150 bytes in UTF-8, so a limit counted in bytes
    // would refuse them.
    const QString insert = QStringLiteral("INSERT INTO tb_sys_version (VersionID, neededversion) VALUES (?, '4.1')");
    EXPECT_THROW(conn.Execute(insert, {QString(51, QLatin1Char('x'))}), SvError);
    conn.Execute(insert, {QStringLiteral("abc")});
    // Stored as abc and searched as ABC. The count is 1 although createSchema has stored its own
    // version row, because the condition does not match that one.
    EXPECT_EQ(
        conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_version WHERE VersionID = ?"), {QStringLiteral("ABC")})
            .toInt(),
        1);
    // LIKE has to ignore case too; a database can treat it differently from the equals sign, so it
    // is checked on its own.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_version WHERE VersionID LIKE ?"),
                          {QStringLiteral("AB%")})
                  .toInt(),
              1);
    // Thai text counts characters, not bytes.
    EXPECT_NO_THROW(conn.Execute(insert, {QString(50, QChar(0x0E01))}));
}

TEST_P(SchemaDb, AFailedCreateLeavesNothing) {
    // Occupies the name of one table of the schema, so createSchema must fail when it reaches that
    // table.
    conn.Execute(QStringLiteral("CREATE TABLE tb_sys_version (x INTEGER)"));  // clashes with the schema
    EXPECT_THROW(createSchema(conn), SvError);
    // Another table of the schema stands for the rest: whether it comes before or after the clash,
    // it must not exist once the call has failed.
    EXPECT_FALSE(conn.TableExists(QStringLiteral("tb_sys_bank")));
    // The failed call must also close its own transaction; one left open would take in whatever
    // the connection does next.
    EXPECT_EQ(conn.TransactionLevel(), 0);
}

// Needed for the SchemaDb cases to run; the plain TEST cases above register themselves and do not
// depend on it.
INSTANTIATE_DB_TEST(SchemaDb);
