/*
 * Checks that a newly made company database has its starting rows, key rules and column defaults,
 * and that a fill which fails leaves no rows behind. Tests about the starting rows call build(),
 * which makes the schema and then fills it for the account that admin() describes. Tests about
 * keys, defaults and failed fills call createSchema() alone, so their tables begin empty. The
 * password text hashed in adminHash() and the one verified in the log-in test have to stay the
 * same. Results are read back with plain SQL, so the checks see the stored rows.
 */
#include "core/PasswordHash.h"
#include "core/SvError.h"
#include "schema/CompanySchema.h"
#include "support/TestDb.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>

using namespace schema;

namespace {

// The series ids that the numbering service maps its 68 kinds to.
const char* const kSeriesIds[] = {
    "AP002", "AP003", "AP006", "AP001", "AP005", "AP004", "AR002", "AR003", "AR001", "AR006", "AR005", "AR004",
    "AR007", "CHQ01", "CHQ02", "CHQ03", "CHQ04", "CHQ05", "CHQ06", "CHQ07", "CHQ09", "CHQ08", "CHQ10", "CHQ11",
    "CHQ12", "GL001", "GL002", "GL003", "GL004", "GL005", "GL006", "IC013", "IC012", "IC015", "IC016", "IC002",
    "IC001", "IC004", "IC014", "IC003", "IC006", "IC011", "IC009", "IC010", "IC007", "IC008", "PO001", "PO002",
    "PO003", "PO005", "PO004", "SL000", "SL001", "SL002", "SL003", "SL004", "SYS01", "SYS02", "SYS03", "SYS04",
    "SYS05", "SYS06", "SYS07", "SYS08", "SYS11", "SYS12", "SYS13", "VAT01"};

// The static local is filled on the first call and shared by every later one, so the password is
// hashed once per test run however many tests ask for an account.
const QString& adminHash() {
    static const QString hash = makePassword(QStringLiteral("ก้อนเมฆ-2567"));
    return hash;
}

// Returns a new, valid account on each call. A test may therefore spoil one field of its copy
// without touching what the other tests get.
InitialAdmin admin() {
    InitialAdmin a;
    a.userId = QStringLiteral("ADMIN");
    a.userName = QStringLiteral("ผู้ดูแลระบบ");
    a.passwordHash = adminHash();
    return a;
}

// Meant for COUNT queries, which give one whole number even for an empty table. toInt() turns a
// null or non-numeric value into 0, so other queries could not tell "none" from "no value" here.
int count(Connection& conn, const QString& sql, const QVariantList& params = {}) {
    return conn.Scalar(sql, params).toInt();
}

}  // namespace

// Making the schema is left to each test instead of a SetUp(), because some tests need the filled
// database and others need the same tables empty.
class SystemSchemaDb : public DbTest {
protected:
    // The order is fixed: the starting rows go into tables that createSchema() has to make first.
    void build() {
        createSchema(conn);
        insertInitialValues(conn, admin());
    }

    // The rights string of a user for one menu id, looked up as the current user does:
    // through v_sys_adetailuser by group, user and menu id.
    QString permission(const QString& group, const QString& user, const QString& menuId) {
        // A user without a row for the menu id gives an empty string, because a null value
        // converts to one. Callers check for that before they look at single letters.
        return conn
            .Scalar(QStringLiteral("SELECT Permission FROM v_sys_adetailuser "
                                   "WHERE GroupID = ? AND UserID = ? AND MenuID = ?"),
                    {group, user, menuId})
            .toString();
    }
};

// The total and the search by id work together: 68 rows, with each of the 68 listed ids found
// exactly once, leave no room for a series that is not in kSeriesIds.
TEST_P(SystemSchemaDb, EverySeriesOfTheNumberingServiceIsThere) {
    build();
    EXPECT_EQ(count(conn, QStringLiteral("SELECT COUNT(*) FROM tb_sys_docruning")), 68);
    for (const char* id : kSeriesIds) {
        SCOPED_TRACE(id);
        EXPECT_EQ(count(conn, QStringLiteral("SELECT COUNT(*) FROM tb_sys_docruning WHERE id = ?"),
                        {QString::fromLatin1(id)}),
                  1);
    }
    // Every first number fits the series' maximum length and the number column, and no
    // two series start on the same number (several series share a document table).
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT id, pattern, lastdocno, running_yn, maxlength FROM tb_sys_docruning"));
    // Numbers are kept in upper case, so two that differ only in case count as the same. The
    // lookup has to come before the insert, or each number would clash with itself.
    QSet<QString> numbers;
    while (q.next()) {
        SCOPED_TRACE(q.value(0).toString().toStdString());
        const QString number = q.value(2).toString();
        EXPECT_FALSE(number.isEmpty());
        EXPECT_LE(number.size(), q.value(4).toInt());
        EXPECT_TRUE(q.value(1).toString().contains(QStringLiteral("@N")));
        EXPECT_FALSE(numbers.contains(number.toUpper())) << number.toStdString();
        numbers.insert(number.toUpper());
    }
}

TEST_P(SystemSchemaDb, SeriesStartOnTheirFirstNumber) {
    // Documents number automatically from today's month, in the Buddhist era of the
    // company row; master codes come with a pattern but are typed until switched on.
    const QDate today = QDate::currentDate();
    // The date is taken before the data is made and compared again after it. If midnight passes in
    // between, the stored numbers may carry either month, so the test is skipped instead of
    // failing by chance.
    build();
    if (QDate::currentDate() != today) GTEST_SKIP() << "the date changed while the data was made";
    // Two digits of the Buddhist year and two of the month, each padded with a zero. January 2025
    // gives 2025 + 543 = 2568, then 68 and 01, so "6801", and SL001 is expected to start on
    // "SC6801-0001".
    const QString yymm = QStringLiteral("%1%2")
                             .arg((today.year() + 543) % 100, 2, 10, QLatin1Char('0'))
                             .arg(today.month(), 2, 10, QLatin1Char('0'));
    // The expected number and automatic flag of one series. The rows with flag 0 hold no month, so
    // their numbers are the same on any day.
    struct Case {
        const char* id;
        QString lastdocno;
        int running;
    } const cases[] = {
        {"SL001", QStringLiteral("SC") + yymm + QStringLiteral("-0001"), 1},
        {"CHQ09", QStringLiteral("DP") + yymm + QStringLiteral("-0001"), 1},
        {"CHQ08", QStringLiteral("WD") + yymm + QStringLiteral("-0001"), 1},
        {"PO004", QStringLiteral("PO") + yymm + QStringLiteral("-0001"), 1},
        {"AP001", QStringLiteral("S0001"), 0},
        {"IC002", QStringLiteral("P00001"), 0},
        {"SYS04", QStringLiteral("001"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QSqlQuery q = conn.Query(QStringLiteral("SELECT lastdocno, running_yn FROM tb_sys_docruning WHERE id = ?"),
                                 {QString::fromLatin1(c.id)});
        // A missing series ends the test here, since there would be no row to read the two values
        // from.
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), c.lastdocno);
        EXPECT_EQ(q.value(1).toInt(), c.running);
    }
}

TEST_P(SystemSchemaDb, AdministratorLogsInWithEveryRight) {
    build();
    // The log-in finds the user's row, not revoked, and checks the password hash.
    QSqlQuery q = conn.Query(QStringLiteral("SELECT groupid, password, empid, AllowSetPermission FROM tb_sys_user "
                                            "WHERE userid = ? AND Revoke = 'N'"),
                             {QStringLiteral("admin")});
    // The row is looked up as "admin" although the account was made as "ADMIN", so finding it also
    // shows that user ids compare case-blind.
    ASSERT_TRUE(q.next());
    // The group is taken from the stored row and not written out here, so the rights below are
    // looked up under the group the account really belongs to.
    const QString group = q.value(0).toString();
    EXPECT_TRUE(verifyPassword(q.value(1).toString(), QStringLiteral("ก้อนเมฆ-2567")));
    EXPECT_FALSE(verifyPassword(q.value(1).toString(), QStringLiteral("wrong")));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("Y"));
    // A user id may appear in more than one group, and this query does not name one. A second row
    // would make the group read above a matter of chance.
    EXPECT_FALSE(q.next());

    // Menu titles, items, submenu items, a nested submenu item, the store transfer's item and
    // rows of tools that no menu item carries.
    for (const char* id : {"100_M", "119_S1", "303_S1", "120_S1M", "70204_S2", "A130901_S2", "C04_S1", "410_S1",
                           "11901_S2", "11905_S2", "11913_S2"}) {
        SCOPED_TRACE(id);
        // The empty case must stop the test before p.at(0), which needs at least one letter. M has
        // to come first, while I, E and D may follow in any order here; the query after the loop
        // asks for exactly 'MIED' on every menu row.
        const QString p = permission(group, QStringLiteral("ADMIN"), QString::fromLatin1(id));
        ASSERT_FALSE(p.isEmpty());
        EXPECT_EQ(p.at(0), QLatin1Char('M'));
        for (QChar letter : QStringLiteral("IED")) EXPECT_TRUE(p.contains(letter)) << p.toStdString();
    }
    // Every menu item with an id is granted to the user and to the group.
    EXPECT_EQ(count(conn, QStringLiteral("SELECT COUNT(*) FROM tb_sys_menu m WHERE NOT EXISTS "
                                         "(SELECT 1 FROM tb_sys_userpermission p WHERE p.menuid = m.menuid "
                                         "AND p.userid = 'ADMIN' AND p.permission = 'MIED')")),
              0);
    // Goes from the user's rows to the group's and compares the rights text as well, so a group
    // row with other letters counts as missing.
    EXPECT_EQ(count(conn, QStringLiteral("SELECT COUNT(*) FROM tb_sys_userpermission p WHERE NOT EXISTS "
                                         "(SELECT 1 FROM tb_sys_grouppermission g WHERE g.groupid = p.groupid "
                                         "AND g.menuid = p.menuid AND g.permission = p.permission)")),
              0);
    // 244 menu items carry an id, the store transfer's and the six add-in tools' among them, and
    // seven tools of the maintenance panel have rows of their own.
    EXPECT_EQ(count(conn, QStringLiteral("SELECT COUNT(*) FROM tb_sys_menu")), 251);
    // As many rights rows as menu rows. Since every menu row was found to have its right, an equal
    // total means that no rights are left over for ids outside the menu.
    EXPECT_EQ(count(conn, QStringLiteral("SELECT COUNT(*) FROM tb_sys_userpermission")), 251);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT menuname1 FROM tb_sys_menu WHERE menuid = '11911_S2'")).toString(),
              QStringLiteral("(11) DELETE VAT"));
    // In this row and the next one checked, the type equals the part of the id after the
    // underscore: S2 for 11911_S2 and S1M for 120_S1M. The second shows that a three-letter type
    // is stored whole.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT menutype FROM tb_sys_menu WHERE menuid = '11911_S2'")).toString(),
              QStringLiteral("S2"));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT menutype FROM tb_sys_menu WHERE menuid = '120_S1M'")).toString(),
              QStringLiteral("S1M"));
    // A user that does not exist holds nothing.
    EXPECT_TRUE(permission(group, QStringLiteral("NOBODY"), QStringLiteral("303_S1")).isEmpty());
}

TEST_P(SystemSchemaDb, SettingsRowsAreReadyForTheLogIn) {
    build();
    EXPECT_EQ(count(conn, QStringLiteral("SELECT COUNT(*) FROM tb_sys_constant")), 1);
    // Values are fetched by name below, so the aliases matter: product_type is read as
    // producttype, and a computed yearlang needs its alias to be found at all.
    QSqlQuery q = conn.Query(QStringLiteral(
        "SELECT tax_no, companyname, address, telephone, fax, COALESCE(yearlang, 84) AS yearlang, "
        "product_type AS producttype, vattype, vat_rate, psd_rate, showdec, docsametax, boundsystem, gl_realtime, "
        "edittotalprice_s, editname_s, edittotalprice_p, editname_p, IsHeadOffice FROM tb_sys_constant"));
    ASSERT_TRUE(q.next());
    // COALESCE also gives 84 for a null, so this checks the value a reader gets, whether or not
    // the column was written.
    EXPECT_EQ(q.value(QStringLiteral("yearlang")).toInt(), 84);
    EXPECT_EQ(q.value(QStringLiteral("vat_rate")).toInt(), 7);
    EXPECT_EQ(q.value(QStringLiteral("psd_rate")).toInt(), 3);
    EXPECT_EQ(q.value(QStringLiteral("showdec")).toInt(), 2);
    EXPECT_EQ(q.value(QStringLiteral("vattype")).toString(), QStringLiteral("0"));
    EXPECT_EQ(q.value(QStringLiteral("producttype")).toInt(), 0);
    EXPECT_EQ(q.value(QStringLiteral("docsametax")).toString(), QStringLiteral("T"));
    EXPECT_EQ(q.value(QStringLiteral("IsHeadOffice")).toString(), QStringLiteral("Y"));
    // The name may still be empty at this point, but it must not be null.
    EXPECT_FALSE(q.value(QStringLiteral("companyname")).isNull());

    // One row in each module option table, as the option objects read it.
    const char* const options[] = {
        "SELECT docnosimilar, editproductname, editprice, setstore, storeini, storedefault FROM tb_sal_constant",
        "SELECT editproductname, editprice, setstore, storeini, storedefault FROM tb_pur_constant",
        "SELECT splitewarehouse, setstore, storeini, storedefault, pricedigit, qtydigit FROM tb_ic_constant"};
    for (const char* sql : options) {
        SCOPED_TRACE(sql);
        QSqlQuery o = conn.Query(QString::fromLatin1(sql));
        ASSERT_TRUE(o.next());
        EXPECT_EQ(o.value(QStringLiteral("storedefault")).toString(), QString());
        // Needed beside the comparison above, because a null also converts to an empty string. The
        // column has to hold real empty text.
        EXPECT_FALSE(o.value(QStringLiteral("storedefault")).isNull());
        EXPECT_FALSE(o.next());
    }
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT qtydigit FROM tb_ic_constant")).toInt(), 2);

    // One print row per code; the settings window loads each group by its code prefix.
    EXPECT_EQ(count(conn, QStringLiteral("SELECT COUNT(*) FROM tb_sys_printform")), 29);
    // The prefixes exclude each other, as LIKE matches from the start of the code: "P%" does not
    // take "AP" codes. The groups add up to 5 + 5 + 5 + 5 + 7 + 2 = 29, the whole table, so no
    // print row lies outside them.
    struct Group {
        const char* like;
        int rows;
    } const groups[] = {{"P%", 5}, {"S%", 5}, {"AP%", 5}, {"AR%", 5}, {"W%", 7}, {"E%", 2}};
    for (const Group& g : groups) {
        SCOPED_TRACE(g.like);
        EXPECT_EQ(count(conn, QStringLiteral("SELECT COUNT(*) FROM tb_sys_printform WHERE formid LIKE ?"),
                        {QString::fromLatin1(g.like)}),
                  g.rows);
    }
}

// Keys that the documents and forms rely on: a second row with the same key is refused,
// one that differs in a single key column is taken.
TEST_P(SystemSchemaDb, KeysRefuseDuplicatesOnly) {
    createSchema(conn);
    // The first row is inserted twice and must be refused the second time; otherKey is then
    // inserted with the same statement and must be taken.
    struct Case {
        const char* name;
        const char* insert;
        QVariantList first;
        QVariantList otherKey;
    } const cases[] = {
        {"bank book under a second deposit type",
         "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name) VALUES (?, ?, ?)",
         {"123-4-56789", "SAV", "บัญชีออมทรัพย์"},
         {"123-4-56789", "CUR", "บัญชีกระแสรายวัน"}},
        {"user id in a second group",
         "INSERT INTO tb_sys_user (groupid, userid, username, Revoke) VALUES (?, ?, ?, 'N')",
         {"ACC", "somchai", "สมชาย"},
         {"MGR", "somchai", "สมชาย"}},
        {"cheque row of another module",
         "INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, chqno, inout, rowitem) VALUES (?, ?, ?, ?, ?, 1)",
         {"SAL", "SC6801-0001", "B01", "1234567", "I"},
         {"PUR", "SC6801-0001", "B01", "7654321", "O"}},
        {"cheque result of another type",
         "INSERT INTO tb_chq_chequeresult (docno, doctype, amount) VALUES (?, ?, ?)",
         {"CIR6801-0001", "IR", 100},
         {"CIR6801-0001", "OR", 100}},
        {"rights of the same menu id for another user",
         "INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) VALUES (?, ?, ?, ?)",
         {"ACC", "somchai", "303_S1", "MIED"},
         {"ACC", "somsri", "303_S1", "M"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = QString::fromLatin1(c.insert);
        conn.Execute(sql, c.first);
        EXPECT_THROW(conn.Execute(sql, c.first), SvError);
        // Runs after the refused insert on the same connection, so it also shows that a refusal
        // does not keep later statements from working.
        EXPECT_NO_THROW(conn.Execute(sql, c.otherKey));
    }
    // Key codes compare case-blind, as the documents look them up.
    EXPECT_THROW(
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type) VALUES ('123-4-56789', 'sav')")),
        SvError);
}

TEST_P(SystemSchemaDb, UnwrittenColumnsTakeTheirDefaults) {
    createSchema(conn);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, chqno, inout) "
                       "VALUES ('CHQ', 'CI6801-0001', 'B01', '1234567', 'I')"));
    QSqlQuery q = conn.Query(QStringLiteral("SELECT rowitem, amount, chqremain, chqpayment FROM tb_chq_chequetrans"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // The three amounts come back as zero although the insert named none of them. Zero is exact in
    // a double, so a plain comparison is enough.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(q.value(i).toDouble(), 0.0);

    // A transfer row written without its line number is line 1; a second one clashes.
    const QString transfer = QStringLiteral(
        "INSERT INTO tb_Sys_TransferMoney (docno_ref, acc_bookid, amount, "
        "amount_Cenvention, flagstatus, feeeffact) VALUES (?, ?, 500, 0, ?, 'N')");
    conn.Execute(transfer, {QStringLiteral("SC6801-0001"), QStringLiteral("123-4-56789"), QStringLiteral("+")});
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT rowitem FROM tb_Sys_TransferMoney")).toInt(), 1);
    EXPECT_THROW(
        conn.Execute(transfer, {QStringLiteral("SC6801-0001"), QStringLiteral("123-4-56789"), QStringLiteral("-")}),
        SvError);

    conn.Execute(QStringLiteral("INSERT INTO tb_sys_constant (companyname) VALUES ('บริษัท ทดสอบ จำกัด')"));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT IsHeadOffice FROM tb_sys_constant")).toString(), QStringLiteral("Y"));
}

// The three cases run on one schema without remaking it, so each relies on the one before having
// left the tables empty.
TEST_P(SystemSchemaDb, AFailedFillLeavesNothing) {
    createSchema(conn);
    struct Case {
        const char* name;
        InitialAdmin admin;
    };
    // Each copy starts from a valid account and has one field spoiled, which ties the refusal to
    // that field.
    InitialAdmin longId = admin();
    longId.userId = QStringLiteral("ADMINISTRATOR");  // longer than a user id
    InitialAdmin noHash = admin();
    noHash.passwordHash.clear();
    InitialAdmin noId = admin();
    // Two spaces and not an empty string: an id made of blanks counts as no id.
    noId.userId = QStringLiteral("  ");
    const Case cases[] = {{"user id too long", longId}, {"no password", noHash}, {"no user id", noId}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(insertInitialValues(conn, c.admin), SvError);
        // The failed fill must also close its transaction. One left open would carry over into the
        // next case and into the counts below.
        EXPECT_EQ(conn.TransactionLevel(), 0);
        // Includes tables that have nothing to do with the account, such as the series and print
        // rows, so a fill that kept part of its work would show up here.
        for (const char* table : {"tb_sys_docruning", "tb_sys_printform", "tb_sys_constant", "tb_sys_menu",
                                  "tb_sys_user", "tb_sys_userpermission"})
            EXPECT_EQ(count(conn, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))), 0)
                << table;
    }
}

INSTANTIATE_DB_TEST(SystemSchemaDb);
