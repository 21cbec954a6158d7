/*
 * Runs the company-creating tool inside the test process, with argument lists and environments
 * built by hand, and checks its exit code, its output and what it leaves on disk. The argument
 * tests use plain temporary folders, while the parameterised ones repeat the same steps for each
 * database engine. In those, a successful run prints the id of the new company group, and the test
 * opens the company by that id to look at its contents. Passwords reach the tool only through the
 * environment, so each run needs an environment as well as arguments.
 */
#include "core/Maincode.h"
#include "core/clsIniFiles.h"
#include "session/cUser.h"
#include "session/mLogin.h"
#include "storvane/CompanyTestSupport.h"
#include "storvane/cMkCompany.h"
#include "support/FileRights.h"

#include <QDir>
#include <QProcessEnvironment>

using namespace mgrtest;

namespace {

// The program name goes first, as in a real argument list, so callers pass only the options. The
// tool always gets real strings to write to; the caller's pointers may be null, and they are
// filled on failure too.
int runTool(const QStringList& args, const QProcessEnvironment& env, QString* out = nullptr, QString* err = nullptr) {
    QString o, e;
    const int code = cMkCompany::run(QStringList{QStringLiteral("sumvera-mkcompany")} + args, env, &o, &e);
    if (out) *out = o;
    if (err) *err = e;
    return code;
}

// Starts from an empty environment, so nothing set on the developer's machine leaks in. A null
// password leaves the variable out, while an empty but non-null one sets it to nothing; the
// password test below needs both.
QProcessEnvironment adminEnv(const QString& password = QStringLiteral("demo")) {
    QProcessEnvironment env;
    if (!password.isNull()) env.insert(QStringLiteral("SUMVERA_ADMIN_PASSWORD"), password);
    return env;
}

TEST(MkCompanyArguments, UsageMistakesCreateNothing) {
    QTemporaryDir dir;
    const QString data = dir.path();
    // Options and values come in pairs, and the cases cut by position: mid(2) drops --data with
    // its folder, mid(0, 4) drops --admin-user with its value, and picking 0, 1, 4 and 5 drops
    // --company.
    const QStringList base = {QStringLiteral("--data"),       data,
                              QStringLiteral("--company"),    QStringLiteral("Co"),
                              QStringLiteral("--admin-user"), QStringLiteral("ADMIN")};
    struct Case {
        const char* name;
        QStringList args;
    } cases[] = {
        {"no data folder", base.mid(2)},
        {"no company", QStringList{base[0], base[1], base[4], base[5]}},
        {"no administrator", base.mid(0, 4)},
        {"both engines", base + QStringList{QStringLiteral("--sqlite"), QStringLiteral("a.db"),
                                            QStringLiteral("--pgsql"), QStringLiteral("h"), QStringLiteral("--db"),
                                            QStringLiteral("d"), QStringLiteral("--user"), QStringLiteral("u")}},
        {"server without database", base + QStringList{QStringLiteral("--pgsql"), QStringLiteral("h"),
                                                       QStringLiteral("--user"), QStringLiteral("u")}},
        {"database without server", base + QStringList{QStringLiteral("--db"), QStringLiteral("d")}},
        {"a password argument", base + QStringList{QStringLiteral("--password"), QStringLiteral("demo")}},
        {"a stray argument", base + QStringList{QStringLiteral("extra")}},
    };
    for (const Case& c : cases) {
        QString err;
        // The environment holds a good password, so only the arguments can cause the failure.
        // Usage is kept apart from Failed, which means the arguments were understood but the work
        // could not be done.
        EXPECT_EQ(runTool(c.args, adminEnv(), nullptr, &err), cMkCompany::Usage) << c.name;
        EXPECT_FALSE(err.isEmpty()) << c.name;
        EXPECT_TRUE(QDir(data).isEmpty()) << c.name;
    }
}

TEST(MkCompanyArguments, AdministratorPasswordOnlyFromTheEnvironment) {
    QTemporaryDir dir;
    const QStringList args = {QStringLiteral("--data"),       dir.path(),
                              QStringLiteral("--company"),    QStringLiteral("Co"),
                              QStringLiteral("--admin-user"), QStringLiteral("ADMIN")};
    QString err;
    // Null means the variable is absent, and the run further down has it present but empty. Both
    // must give Failed, as the arguments themselves are right.
    EXPECT_EQ(runTool(args, adminEnv(QString()), nullptr, &err), cMkCompany::Failed);
    EXPECT_TRUE(err.contains(QStringLiteral("SUMVERA_ADMIN_PASSWORD")));
    EXPECT_EQ(runTool(args, adminEnv(QStringLiteral("")), nullptr, &err), cMkCompany::Failed);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // A missing data folder is not made up.
    EXPECT_EQ(runTool({QStringLiteral("--data"), dir.filePath(QStringLiteral("nowhere")), QStringLiteral("--company"),
                       QStringLiteral("Co"), QStringLiteral("--admin-user"), QStringLiteral("ADMIN")},
                      adminEnv(), nullptr, &err),
              cMkCompany::Failed);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
}

// The tool's company file, named or by default, gives others no right whatever the umask.
TEST(MkCompanyArguments, TheCompanyFileGivesOthersNoRight) {
    ensureApplication();
    // With this umask a file created as 0666 would end up as 0644, readable by others and not
    // writable by the group. The 0660 expected below therefore cannot come from the umask alone;
    // the tool has to see to it.
    const UmaskScope umask(022);
    QTemporaryDir dir;
    const QStringList args = {QStringLiteral("--data"),       dir.path(),
                              QStringLiteral("--company"),    QStringLiteral("Co"),
                              QStringLiteral("--admin-user"), QStringLiteral("ADMIN")};
    QString err;
    // The first run leaves the file name to the tool and the second names one in a folder that
    // does not exist yet. Both use the same data folder and company name, so a repeated name is no
    // reason for refusal.
    ASSERT_EQ(runTool(args, adminEnv(), nullptr, &err), cMkCompany::Done) << err.toStdString();
    ASSERT_EQ(runTool(args + QStringList{QStringLiteral("--sqlite"), QStringLiteral("books/co.db")}, adminEnv(),
                      nullptr, &err),
              cMkCompany::Done)
        << err.toStdString();
    EXPECT_EQ(sqliteFileRights(dir.filePath(QStringLiteral("data/SDB1.db"))),
              QStringList{QStringLiteral("SDB1.db: 0660")});
    EXPECT_EQ(sqliteFileRights(dir.filePath(QStringLiteral("books/co.db"))),
              QStringList{QStringLiteral("co.db: 0660")});
}

class MkCompanyTest : public DbTest {
protected:
    // GoogleTest calls this even when an ASSERT has ended the test early, so server databases are
    // dropped after failures too.
    void TearDown() override {
        for (const QString& name : created) pgDropDatabase(name);
        DbTest::TearDown();
    }
    // On PostgreSQL, a new database of the test server for the tool's arguments and
    // environment; returns its name (empty on SQLite).
    QString onTheServer(QStringList& args, QProcessEnvironment& env) {
        // On SQLite the arguments and environment stay untouched, and callers use the empty result
        // to tell the engines apart.
        if (!isPg()) return QString();
        const QString dbName = uniqueDbName();
        // Noted before the tool runs, so that a database made by a run that fails halfway is still
        // dropped.
        created << dbName;
        args << QStringLiteral("--pgsql") << pgServer() << QStringLiteral("--db") << dbName << QStringLiteral("--user")
             << pgUser();
        env.insert(QStringLiteral("SUMVERA_DB_PASSWORD"), pgPassword());
        return dbName;
    }
    QStringList created;
};

TEST_P(MkCompanyTest, CreatesAndRegistersTheCompany) {
    const QString data = tempPath();
    QStringList args = {QStringLiteral("--data"),       data,
                        QStringLiteral("--company"),    QStringLiteral("บริษัท ตัวอย่าง จำกัด"),
                        QStringLiteral("--admin-user"), QStringLiteral("ADMIN")};
    QProcessEnvironment env = adminEnv();
    QString dbName = onTheServer(args, env);
    // Without --sqlite the tool picks this file itself and registers it relative to the data
    // folder, which is the text compared with dbName below.
    if (dbName.isEmpty()) dbName = QStringLiteral("data/SDB1.db");
    QString out, err;
    ASSERT_EQ(runTool(args, env, &out, &err), cMkCompany::Done) << err.toStdString();
    // The output is the bare group id with no line end, so a script can use it as it is.
    EXPECT_EQ(out, QStringLiteral("SDB1"));

    cCompanyDatabase svc(data);
    CompanyGroup g;
    ASSERT_TRUE(svc.group(QStringLiteral("SDB1"), g));
    EXPECT_EQ(g.company, QStringLiteral("บริษัท ตัวอย่าง จำกัด"));
    EXPECT_EQ(g.dbName, dbName);
    EXPECT_EQ(modeOf(svc.ConfigPath()), kOwnerOnly);
    Connection company;
    ASSERT_TRUE(openGroup(company, data, g.groupId)) << company.lastError().toStdString();
    // The administrator is stored in the company's own database, with a hash that matches the
    // password from the environment.
    EXPECT_TRUE(verifyPassword(userHash(company, QStringLiteral("ADMIN")), QStringLiteral("demo")));
    company.Close();

    // The same target again is refused and the file is left as it was.
    const QByteArray before = fileBytes(svc.ConfigPath());
    // On SQLite the first run chose its file by default, so the file must be named now to aim at
    // the same target. On PostgreSQL the arguments already name the database.
    if (!isPg()) args << QStringLiteral("--sqlite") << dbName;
    EXPECT_EQ(runTool(args, env, &out, &err), cMkCompany::Failed);
    EXPECT_FALSE(err.isEmpty());
    // Comparing bytes shows more than comparing groups would: a refused run may not even rewrite
    // the file with equal content.
    EXPECT_EQ(fileBytes(svc.ConfigPath()), before);
}

// The demo's rows go into the new company through the tool, the SQLite file named
// relative to the data folder as the run script names it.
TEST_P(MkCompanyTest, LoadsTheDemoRowsIntoTheNewCompany) {
    const QString data = tempPath();
    QStringList args = {QStringLiteral("--data"),       data,
                        QStringLiteral("--company"),    QStringLiteral("บริษัท ตัวอย่าง จำกัด"),
                        QStringLiteral("--admin-user"), QStringLiteral("ADMIN"),
                        QStringLiteral("--demo-rows"),  QStringLiteral(SUMVERA_SOURCE_DIR "/demo/company.rows")};
    QProcessEnvironment env = adminEnv();
    if (onTheServer(args, env).isEmpty()) args << QStringLiteral("--sqlite") << QStringLiteral("data/SDB1.db");
    // Empties the global path so that a value left by earlier code in this process cannot help to
    // find the relative file; the folder given with --data has to be enough.
    gs_apppath.clear();
    QString out, err;
    ASSERT_EQ(runTool(args, env, &out, &err), cMkCompany::Done) << err.toStdString();
    Connection company;
    ASSERT_TRUE(openGroup(company, data, out)) << company.lastError().toStdString();
    // An exact value from the demo rows proves that they were loaded, and the counts below show
    // that rows reached other tables as well.
    EXPECT_EQ(company.Scalar(QStringLiteral("SELECT tax_no FROM tb_sys_constant")).toString(),
              QStringLiteral("0105569000123"));
    EXPECT_GT(company.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_product")).toInt(), 0);
    EXPECT_GT(
        company.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_pattern_voucher_sub WHERE patternid = '$SAL01'"))
            .toInt(),
        0);
}

// The README's recipe for a user, a group and their rights, run as written on a new company
// with the hash the tool prints: the clerk logs in with the password and holds exactly the
// letters the recipe gives.
TEST_P(MkCompanyTest, TheReadmesUserRecipeMakesAClerkWhoLogsIn) {
    QFile readme(QStringLiteral(SUMVERA_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // Takes the first sql block of the README, so the recipe has to stay the first one. The
    // opening fence with its line end is 7 characters long, hence the 7 in the lines below: the
    // search for the closing fence starts after it, and the cut leaves both fences out.
    const qsizetype from = text.indexOf(QStringLiteral("```sql\n"));
    ASSERT_GE(from, 0);
    const qsizetype to = text.indexOf(QStringLiteral("```"), from + 7);
    ASSERT_GT(to, from);
    QString recipe = text.mid(from + 7, to - from - 7);

    QProcessEnvironment hashEnv;
    hashEnv.insert(QStringLiteral("SUMVERA_USER_PASSWORD"), QStringLiteral("ขายดี 1"));
    QString hash, err;
    // This mode needs no data folder, company or administrator, only the password in its own
    // variable.
    ASSERT_EQ(runTool({QStringLiteral("--password-hash")}, hashEnv, &hash, &err), cMkCompany::Done)
        << err.toStdString();
    // replace() does nothing when the text is not found, so a reworded placeholder would otherwise
    // show up only later, as a login that fails for no clear reason.
    ASSERT_TRUE(recipe.contains(QStringLiteral("<the printed hash>")));
    recipe.replace(QStringLiteral("<the printed hash>"), hash);

    const QString data = tempPath();
    QStringList args = {QStringLiteral("--data"),       data,
                        QStringLiteral("--company"),    QStringLiteral("บริษัท ก จำกัด"),
                        QStringLiteral("--admin-user"), QStringLiteral("ADMIN")};
    QProcessEnvironment env = adminEnv();
    onTheServer(args, env);
    QString group;
    ASSERT_EQ(runTool(args, env, &group, &err), cMkCompany::Done) << err.toStdString();
    Connection company;
    ASSERT_TRUE(openGroup(company, data, group)) << company.lastError().toStdString();
    // A plain split at semicolons, so no quoted text in the recipe may contain one. SkipEmptyParts
    // drops only parts of zero length; the trimmed check also skips the line end left after the
    // last statement.
    for (const QString& statement : recipe.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty()) company.Execute(statement);

    std::unique_ptr<cUser> clerk;
    // The wrong password shares its first five characters with the right one. Trying it first
    // shows that the login depends on the password and not just on the user id existing.
    EXPECT_EQ(checkLogin(company, QStringLiteral("SALE1"), QStringLiteral("ขายดีX"), clerk), LoginResult::Refused);
    ASSERT_EQ(checkLogin(company, QStringLiteral("SALE1"), QStringLiteral("ขายดี 1"), clerk), LoginResult::Accepted);
    EXPECT_EQ(clerk->GroupID(), QStringLiteral("SALES"));
    // The rows that expect no right at all matter as much as the others: they fail if the recipe,
    // or the reading of rights, gives the clerk too much. For 303_S1 everything but delete is
    // held.
    const struct {
        const char* menuId;
        bool menu, insert, edit, del;
    } rights[] = {{"300_M", true, false, false, false},
                  {"303_S1", true, true, true, false},
                  {"304_S1", false, false, false, false},
                  {"119_S1", false, false, false, false}};
    for (const auto& r : rights) {
        SCOPED_TRACE(r.menuId);
        const UserRights held = clerk->getRights(QLatin1String(r.menuId), company);
        EXPECT_EQ(held.menu, r.menu);
        EXPECT_EQ(held.insert, r.insert);
        EXPECT_EQ(held.edit, r.edit);
        EXPECT_EQ(held.del, r.del);
    }
}

// The TEST_P bodies above run only for the parameters supplied here.
INSTANTIATE_DB_TEST(MkCompanyTest);

}  // namespace
