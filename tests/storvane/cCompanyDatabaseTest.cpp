#include "core/Cp874.h"
#include "core/Profile.h"
#include "core/SvError.h"
#include "core/clsIniFiles.h"
#include "core/frmErrDes.h"
#include "db/CompanyUse.h"
#include "formprint/DefaultTemplates.h"
#include "schema/SchemaRegistry.h"
#include "storvane/CompanyTestSupport.h"
#include "storvane/cManagerUsers.h"
#include "support/FileRights.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace mgrtest;

namespace {

const QString kThaiCompany = QStringLiteral("บริษัท ตัวอย่าง จำกัด");

class CompanyDatabaseTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        data = QDir(tempPath()).filePath(QStringLiteral("data folder"));
        ASSERT_TRUE(QDir().mkpath(data));
    }
    void TearDown() override {
        for (const QString& name : created) pgDropDatabase(name);
        DbTest::TearDown();
    }

    NewCompany company(const QString& name) { return newCompany(engine(), name, &created); }
    QString configPath() const { return cCompanyDatabase(data).ConfigPath(); }
    QString readKey(const QString& group, const QString& key) const {
        clsIniFiles ini;
        ini.setIniFile(configPath());
        return ini.ReadString(group, key, QStringLiteral("<missing>"));
    }
    void writeConfig(const QByteArray& text) {
        QDir().mkpath(QDir(data).filePath(QStringLiteral("config")));
        QFile f(configPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Every file under the data folder except the data-group file.
    QStringList dataFiles() const {
        QStringList files;
        QDir dir(data);
        for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) files << fi.fileName();
        QDir sub(dir.filePath(QStringLiteral("data")));
        for (const QFileInfo& fi : sub.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
            files << QStringLiteral("data/") + fi.fileName();
        return files;
    }

    QString data;
    QStringList created;
};

TEST_P(CompanyDatabaseTest, CreateBuildsSchemaAndRegistersOwnerOnlyGroup) {
    cCompanyDatabase svc(data);
    NewCompany req = company(kThaiCompany);
    if (isPg()) req.dbName = req.dbName.toUpper();  // the server folds it; so must the group
    std::vector<int> steps;
    const QString id = svc.createCompany(req, [&](int p, const QString&) { steps.push_back(p); });
    EXPECT_EQ(id, QStringLiteral("SDB1"));
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), 100);

    // Keys as the accounting program reads them.
    EXPECT_EQ(readKey(id, QStringLiteral("COMPANY")), kThaiCompany);
    EXPECT_EQ(readKey(id, QStringLiteral("DBTYPE")), isPg() ? QStringLiteral("PGSQL") : QStringLiteral("SQLITE"));
    EXPECT_EQ(readKey(id, QStringLiteral("DBNAME")), isPg() ? req.dbName.toLower() : QStringLiteral("data/SDB1.db"));
    EXPECT_EQ(readKey(id, QStringLiteral("SERVERNAME")), isPg() ? pgServer() : QString());
    EXPECT_EQ(readKey(id, QStringLiteral("DBVER")), schema::kStructureVersion);
    EXPECT_EQ(readKey(id, QStringLiteral("USERID")), isPg() ? pgUser() : QString());
    EXPECT_EQ(readKey(id, QStringLiteral("PASSWORD")), isPg() ? pgPassword() : QString());
    EXPECT_EQ(readKey(id, QStringLiteral("CREATE")), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(modeOf(configPath()), kOwnerOnly);
    // The Thai name is stored in code page 874.
    EXPECT_TRUE(fileBytes(configPath()).contains(Cp874::fromUnicode(kThaiCompany)));

    Connection company;
    ASSERT_TRUE(openGroup(company, data, id)) << company.lastError().toStdString();
    EXPECT_EQ(uf_get_dbversion(company), schema::kStructureVersion);
    // The log-in shows the company under the name it was created with.
    EXPECT_EQ(company.Scalar(QStringLiteral("SELECT companyname FROM tb_sys_constant")).toString(), kThaiCompany);
    const QString hash = userHash(company, QStringLiteral("ADMIN"));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << hash.toStdString();
    EXPECT_TRUE(verifyPassword(hash, QStringLiteral("secret-1")));
    EXPECT_FALSE(verifyPassword(hash, QStringLiteral("secret-2")));
    // The trading documents print on the shipped templates, which the data folder now has.
    EXPECT_EQ(company.Scalar(QStringLiteral("SELECT filename FROM tb_sys_printform WHERE formid = 'S3'")).toString(),
              QStringLiteral("SALEDEBIT.S3"));
    EXPECT_TRUE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("FormPrint/SALEDEBIT.S3"))));
}

TEST_P(CompanyDatabaseTest, DeleteDropsOnlyItsOwnDatabaseAndSection) {
    // A hand-written group and a comment that must survive both writes.
    writeConfig("; groups of this office\r\n[OTHER]\r\nCOMPANY=Kept Co\r\nDBTYPE=SQLITE\r\nDBNAME=data/kept.db\r\n");
    cCompanyDatabase svc(data);
    const QString first = svc.createCompany(company(QStringLiteral("First Co")));
    const QString second = svc.createCompany(company(QStringLiteral("\"Quoted\" Co\"")));
    EXPECT_EQ(first, QStringLiteral("SDB1"));
    EXPECT_EQ(second, QStringLiteral("SDB2"));
    EXPECT_EQ(readKey(second, QStringLiteral("COMPANY")), QStringLiteral("\"Quoted\" Co\""));

    CompanyGroup g1, g2;
    ASSERT_TRUE(svc.group(first, g1));
    ASSERT_TRUE(svc.group(second, g2));
    clsIniFiles ini;
    ini.setIniFile(configPath());
    const QStringList secondBefore = ini.ReadSection(second);
    const QStringList otherBefore = ini.ReadSection(QStringLiteral("OTHER"));

    svc.deleteCompany(first);

    EXPECT_EQ(ini.ReadSectionNames(), (QStringList{QStringLiteral("OTHER"), second}));
    EXPECT_EQ(ini.ReadSection(second), secondBefore);
    EXPECT_EQ(ini.ReadSection(QStringLiteral("OTHER")), otherBefore);
    EXPECT_TRUE(fileBytes(configPath()).startsWith("; groups of this office\r\n"));
    EXPECT_EQ(modeOf(configPath()), kOwnerOnly);
    EXPECT_FALSE(databaseExists(data, g1));
    ASSERT_TRUE(databaseExists(data, g2));
    Connection kept;
    ASSERT_TRUE(openGroup(kept, data, second)) << kept.lastError().toStdString();
    EXPECT_EQ(uf_get_dbversion(kept), schema::kStructureVersion);
    kept.Close();

    // A number once used is not given again.
    EXPECT_EQ(svc.nextGroupid(), QStringLiteral("SDB3"));
    svc.deleteCompany(second);
    EXPECT_FALSE(databaseExists(data, g2));
    EXPECT_EQ(ini.ReadSectionNames(), QStringList{QStringLiteral("OTHER")});
}

TEST_P(CompanyDatabaseTest, DeleteRefusesDatabaseNamedByAnotherGroup) {
    cCompanyDatabase svc(data);
    const QString id = svc.createCompany(company(QStringLiteral("Shared Co")));
    CompanyGroup g;
    ASSERT_TRUE(svc.group(id, g));
    clsIniFiles ini;
    ini.setIniFile(configPath());
    // A second group on the same database, written by hand (server spelled differently).
    ini.WriteString(QStringLiteral("SDB9"), QStringLiteral("DBTYPE"), g.dbType.toLower());
    ini.WriteString(QStringLiteral("SDB9"), QStringLiteral("DBNAME"), g.dbName);
    ini.WriteString(QStringLiteral("SDB9"), QStringLiteral("SERVERNAME"), g.serverName.toUpper());
    const QByteArray before = fileBytes(configPath());

    try {
        svc.deleteCompany(id);
        FAIL() << "deleted a database another group uses";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), cCompanyDatabase::kErrRefused);
        EXPECT_TRUE(e.description().contains(QStringLiteral("SDB9"))) << e.description().toStdString();
    }
    EXPECT_EQ(fileBytes(configPath()), before);
    EXPECT_TRUE(databaseExists(data, g));
    // Unknown groups are refused too.
    EXPECT_THROW(svc.deleteCompany(QStringLiteral("SDB77")), SvError);
    EXPECT_EQ(fileBytes(configPath()), before);
}

TEST_P(CompanyDatabaseTest, DeleteRefusesACompanyAWorkstationHasOpen) {
    cCompanyDatabase svc(data);
    const QString id = svc.createCompany(company(QStringLiteral("Busy Co")));
    CompanyGroup g;
    ASSERT_TRUE(svc.group(id, g));
    const QByteArray before = fileBytes(configPath());
    {
        // A workstation logged in to the company.
        Connection station;
        ASSERT_TRUE(openGroup(station, data, id)) << station.lastError().toStdString();
        ASSERT_TRUE(station.markInUse(QStringLiteral("WS-ACCOUNTS"))) << station.lastError().toStdString();
        try {
            svc.deleteCompany(id);
            FAIL() << "deleted a database a workstation has open";
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), cCompanyDatabase::kErrRefused);
            EXPECT_TRUE(e.description().contains(QStringLiteral("WS-ACCOUNTS"))) << e.description().toStdString();
        }
        EXPECT_EQ(fileBytes(configPath()), before);
        EXPECT_TRUE(databaseExists(data, g));
        // The workstation goes on working in its company.
        EXPECT_EQ(uf_get_dbversion(station), schema::kStructureVersion);
    }
    // Once it logged out the company goes, with the marks beside its file.
    svc.deleteCompany(id);
    EXPECT_FALSE(databaseExists(data, g));
    EXPECT_EQ(dataFiles(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("data/SDB1.db.inuse"))));
}

// Ways a creation can go wrong; each must leave the data-group file as it was and no
// database behind.
enum class Breakage { ExistingTarget, FailureInSchema, UnwritableGroupFile };

struct BreakCase {
    const char* name;
    Breakage breakage;
    bool groupFileExists;
};

class CompanyCreateFailureTest : public CompanyDatabaseTest {};

TEST_P(CompanyCreateFailureTest, FailedCreateLeavesNothingBehind) {
    const BreakCase cases[] = {
        {"existing target, no group file", Breakage::ExistingTarget, false},
        {"existing target, group file", Breakage::ExistingTarget, true},
        {"failure while building, no group file", Breakage::FailureInSchema, false},
        {"failure while building, group file", Breakage::FailureInSchema, true},
        {"group file cannot be written", Breakage::UnwritableGroupFile, true},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        if (c.groupFileExists && c.breakage != Breakage::UnwritableGroupFile)
            writeConfig("[SDB1]\r\nCOMPANY=Before\r\nDBTYPE=SQLITE\r\nDBNAME=data/old.db\r\n");
        if (c.breakage == Breakage::UnwritableGroupFile)
            QDir().mkpath(configPath());  // a folder where the file should be
        cCompanyDatabase svc(data);
        NewCompany req = company(QStringLiteral("Broken Co"));
        if (c.breakage == Breakage::ExistingTarget) {
            if (isPg()) {
                req.dbName = pgTestDatabase();
            } else {
                req.dbName = QStringLiteral("data/taken.db");
                QDir().mkpath(QDir(data).filePath(QStringLiteral("data")));
                QFile f(QDir(data).filePath(req.dbName));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("not ours");
            }
        }
        const QByteArray configBefore = fileBytes(configPath());
        const bool configExisted = QFileInfo::exists(configPath());
        const QStringList filesBefore = dataFiles();

        std::function<void(int, const QString&)> progress;
        if (c.breakage == Breakage::FailureInSchema)
            progress = [](int percent, const QString&) {
                if (percent >= 40) throw SvError(99, QStringLiteral("broken on purpose"));
            };
        try {
            svc.createCompany(req, progress);
            ADD_FAILURE() << "the creation went through";
        } catch (const SvError& e) {
            const int expected = c.breakage == Breakage::ExistingTarget    ? cCompanyDatabase::kErrRefused
                                 : c.breakage == Breakage::FailureInSchema ? 99
                                                                           : e.number();
            EXPECT_EQ(e.number(), expected) << e.description().toStdString();
        }

        EXPECT_EQ(QFileInfo::exists(configPath()), configExisted);
        EXPECT_EQ(fileBytes(configPath()), configBefore);
        EXPECT_EQ(dataFiles(), filesBefore);
        if (isPg()) {
            EXPECT_EQ(pgDatabaseExists(req.dbName), c.breakage == Breakage::ExistingTarget);
        } else if (c.breakage == Breakage::ExistingTarget) {
            EXPECT_EQ(fileBytes(QDir(data).filePath(req.dbName)), QByteArray("not ours"));
        }
    }
}

// Entries refused before anything is made.
struct RefusedCase {
    const char* name;
    std::function<void(NewCompany&)> change;
    bool pgOnly;
    bool sqliteOnly;
};

TEST_P(CompanyDatabaseTest, RefusedEntriesMakeNothing) {
    const RefusedCase cases[] = {
        {"empty company", [](NewCompany& s) { s.company = QStringLiteral("   "); }, false, false},
        {"company outside code page 874", [](NewCompany& s) { s.company = QStringLiteral("Co \U0001F600"); }, false,
         false},
        {"company with a line break", [](NewCompany& s) { s.company = QStringLiteral("A\nB"); }, false, false},
        {"company too long", [](NewCompany& s) { s.company = QString(201, u'x'); }, false, false},
        {"no administrator", [](NewCompany& s) { s.adminUserId = QStringLiteral(" "); }, false, false},
        {"administrator id too long", [](NewCompany& s) { s.adminUserId = QStringLiteral("ADMINISTRATOR"); }, false,
         false},
        {"no administrator password", [](NewCompany& s) { s.adminPassword.clear(); }, false, false},
        {"file outside the data folder", [](NewCompany& s) { s.dbName = QStringLiteral("../escape.db"); }, false, true},
        {"absolute file", [](NewCompany& s) { s.dbName = QStringLiteral("/tmp/absolute.db"); }, false, true},
        {"file name too long", [](NewCompany& s) { s.dbName = QStringLiteral("data/") + QString(60, u'a'); }, false,
         true},
        {"database name with a dash", [](NewCompany& s) { s.dbName = QStringLiteral("my-co"); }, true, false},
        {"database name starting with a digit", [](NewCompany& s) { s.dbName = QStringLiteral("1co"); }, true, false},
        {"database name with a quote", [](NewCompany& s) { s.dbName = QStringLiteral("co\"; DROP"); }, true, false},
        {"server's own database", [](NewCompany& s) { s.dbName = QStringLiteral("Postgres"); }, true, false},
        {"port out of range", [](NewCompany& s) { s.serverName = QStringLiteral("localhost:99999"); }, true, false},
        {"no login", [](NewCompany& s) { s.userId.clear(); }, true, false},
    };
    for (const RefusedCase& c : cases) {
        if ((c.pgOnly && !isPg()) || (c.sqliteOnly && isPg())) continue;
        SCOPED_TRACE(c.name);
        NewCompany req = company(QStringLiteral("Refused Co"));
        c.change(req);
        try {
            cCompanyDatabase(data).createCompany(req);
            ADD_FAILURE() << "accepted";
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), cCompanyDatabase::kErrRefused) << e.description().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(configPath()));
        EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(u',').toStdString();
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute.db")));
        if (isPg() && cCompanyDatabase::validDbname(req.dbName) &&
            req.dbName.compare(QLatin1String("postgres"), Qt::CaseInsensitive) != 0) {
            EXPECT_FALSE(pgDatabaseExists(req.dbName.toLower()));
        }
    }
}

INSTANTIATE_DB_TEST(CompanyDatabaseTest);
INSTANTIATE_DB_TEST(CompanyCreateFailureTest);

// The file holds the books and every password hash: its owner's and group's alone,
// whatever the umask; its write-ahead log and the log's index, kept only where no other
// account may write, are its owner's alone to write (a group that gains a member later never
// reaches the index the writers map).
TEST(CompanyFileRights, ANewCompanyFileGivesOthersNoRight) {
    ensureApplication();
    const UmaskScope umask(022);
    QTemporaryDir dir;
    cCompanyDatabase svc(dir.path());
    svc.createCompany(newCompany(DbEngine::SQLite, kThaiCompany, nullptr));
    const QString file = dir.filePath(QStringLiteral("data/SDB1.db"));
    EXPECT_EQ(sqliteFileRights(file), QStringList{QStringLiteral("SDB1.db: 0660")});
    EXPECT_EQ(sqliteFileRightsWhileWriting(file),
              (QStringList{QStringLiteral("SDB1.db: 0660"), QStringLiteral("SDB1.db-wal: 0640"),
                           QStringLiteral("SDB1.db-shm: 0640")}));
}

// A company folder shared by one group as the README tells (its group set, the
// set-group-id bit on): what the manager makes in it lets a second account of the group
// read the company list and write the company under the usual umask; a umask that gives
// the group nothing is followed.
TEST(CompanyFileRights, TheSharedFolderRecipeGivesTheGroupWhatItNeeds) {
    ensureApplication();
    const struct {
        mode_t umask;
        const char *folder, *file;
    } cases[] = {{022, "2770", "0660"}, {002, "2770", "0660"}, {077, "2700", "0600"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 02770), 0);
        const UmaskScope umask(c.umask);
        cCompanyDatabase svc(dir.path());
        svc.createCompany(newCompany(DbEngine::SQLite, kThaiCompany, nullptr));
        EXPECT_EQ(octalMode(dir.filePath(QStringLiteral("data"))), QLatin1String(c.folder));
        EXPECT_EQ(octalMode(dir.filePath(QStringLiteral("config"))), QLatin1String(c.folder));
        EXPECT_EQ(octalMode(svc.ConfigPath()), QLatin1String(c.file));
        EXPECT_EQ(octalMode(dir.filePath(QStringLiteral("data/SDB1.db"))), QLatin1String(c.file));
        // A password an earlier release kept in the group's list never makes it its owner's
        // alone: the owner's next creation takes it out (one no connection reads, an SQLite
        // group's), and the list stays the group's; one the group may not read stays there.
        ASSERT_TRUE(Profile::WriteString(QStringLiteral("SDB9"), QStringLiteral("PASSWORD"), QStringLiteral("x"),
                                         svc.ConfigPath()));
        svc.createCompany(newCompany(DbEngine::SQLite, QStringLiteral("บริษัท สอง จำกัด"), nullptr));
        EXPECT_EQ(octalMode(svc.ConfigPath()), QLatin1String(c.file));
        EXPECT_EQ(fileBytes(svc.ConfigPath()).contains("PASSWORD=x"), c.umask == 077);
    }
}

// Every other folder and file the programs make in the shared folder follows the same rule:
// the company's lock files of a hold and of a run, the error log, a new INI file and the
// manager's users. The error log's folder keeps each account's names from the others (the
// sticky bit); the lock folder, holding SQLite files, does not.
TEST(CompanyFileRights, WhatElseTheProgramsMakeInTheSharedFolderIsTheGroups) {
    ensureApplication();
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 02770), 0);
    const UmaskScope umask(022);
    cCompanyDatabase svc(dir.path());
    svc.createCompany(newCompany(DbEngine::SQLite, kThaiCompany, nullptr));
    Connection company;
    ASSERT_TRUE(openGroup(company, dir.path(), QStringLiteral("SDB1"))) << company.lastError().toStdString();
    QStringList users;
    {
        const std::unique_ptr<UseMark> hold = company.holdAlone(&users, QStringLiteral("เครื่อง 1"));
        ASSERT_TRUE(hold);
        const std::unique_ptr<UseMark> run = company.runLock(QStringLiteral("post"));
        ASSERT_TRUE(run);
    }
    frmErrDes::appendToLog(QStringLiteral("proc"), QStringLiteral("text"));
    ASSERT_TRUE(Profile::WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"),
                                     dir.filePath(QStringLiteral("tfdata.ini"))));
    cManagerUsers(dir.path() + QStringLiteral("/manager"))
        .createFirstUser(QStringLiteral("MGR"), QStringLiteral("ผู้จัดการ"), QStringLiteral("p@ss 1"));
    const struct {
        const char *path, *mode;
    } made[] = {{"data/SDB1.db.inuse", "2770"},
                {"data/SDB1.db.inuse/gate", "0660"},
                {"data/SDB1.db.inuse/hold", "0660"},
                {"data/SDB1.db.inuse/run_post", "0660"},
                {"Errlog", "3770"},
                {"Errlog/ProcessErr.log", "0660"},
                {"tfdata.ini", "0660"},
                {"manager/config", "2770"},
                {"manager/config/UGX.db", "0660"}};
    for (const auto& m : made)
        EXPECT_EQ(octalMode(dir.filePath(QLatin1String(m.path))), QString::fromLatin1(m.mode)) << m.path;
}

// A lock folder and gate left by an earlier version without the group's rights (2755, 0644)
// get them when their owner next passes the gate, so that the other accounts are not kept
// out for good.
TEST(CompanyFileRights, ALockFolderMadeWithoutTheGroupsRightsGetsThemFromItsOwner) {
    ensureApplication();
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 02770), 0);
    const UmaskScope umask(022);
    cCompanyDatabase svc(dir.path());
    svc.createCompany(newCompany(DbEngine::SQLite, kThaiCompany, nullptr));
    const QString folder = dir.filePath(QStringLiteral("data/SDB1.db.inuse"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile gate(folder + QStringLiteral("/gate"));
    ASSERT_TRUE(gate.open(QIODevice::WriteOnly));
    gate.close();
    ASSERT_EQ(octalMode(folder), QStringLiteral("2755"));
    ASSERT_EQ(octalMode(gate.fileName()), QStringLiteral("0644"));
    Connection company;
    ASSERT_TRUE(openGroup(company, dir.path(), QStringLiteral("SDB1"))) << company.lastError().toStdString();
    ASSERT_TRUE(company.markInUse(QStringLiteral("เครื่อง 1"))) << company.lastError().toStdString();
    EXPECT_EQ(octalMode(folder), QStringLiteral("2770"));
    EXPECT_EQ(octalMode(gate.fileName()), QStringLiteral("0660"));
}

// The print forms' folder and the error log left by an earlier version without the group's
// rights get them when their owner next adds a company or logs an error.
TEST(CompanyFileRights, PrintFormsAndTheErrorLogMadeWithoutTheGroupsRightsGetThemFromTheirOwner) {
    ensureApplication();
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 02770), 0);
    const UmaskScope umask(022);
    const QStringList forms = formprint::defaultTemplateNames();
    ASSERT_FALSE(forms.isEmpty());
    const QString form = dir.filePath(QStringLiteral("FormPrint/") + forms[0]);
    const QString log = dir.filePath(QStringLiteral("Errlog/ProcessErr.log"));
    for (const QString& file : {form, log}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const QString& file : {form, log}) {
        ASSERT_EQ(octalMode(QFileInfo(file).path()), QStringLiteral("2755"));
        ASSERT_EQ(octalMode(file), QStringLiteral("0644"));
    }
    const QString saved = gs_apppath;
    gs_apppath = dir.path();
    frmErrDes::appendToLog(QStringLiteral("proc"), QStringLiteral("text"));
    gs_apppath = saved;
    cCompanyDatabase(dir.path()).createCompany(newCompany(DbEngine::SQLite, kThaiCompany, nullptr));
    for (const QString& file : {form, log}) {
        EXPECT_EQ(octalMode(QFileInfo(file).path()), QStringLiteral("2770")) << file.toStdString();
        EXPECT_EQ(octalMode(file), QStringLiteral("0660")) << file.toStdString();
    }
}

TEST(CompanyGroupIds, NextIdFollowsTheHighestNumberInUse) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    cCompanyDatabase svc(dir.path());
    EXPECT_EQ(svc.nextGroupid(), QStringLiteral("SDB1"));
    QFile f(svc.ConfigPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SDB1]\r\nCOMPANY=A\r\n[sdb7]\r\nCOMPANY=B\r\n[SDB3]\r\n[SDBX]\r\n[OTHER12]\r\n");
    f.close();
    EXPECT_EQ(svc.nextGroupid(), QStringLiteral("SDB8"));
    const QList<CompanyGroup> groups = svc.groups();
    ASSERT_EQ(groups.size(), 5);
    EXPECT_EQ(groups[1].groupId, QStringLiteral("sdb7"));
    // A missing DBNAME names the group itself, as the connection reads it.
    EXPECT_EQ(groups[1].dbName, QStringLiteral("sdb7"));
}

TEST(CompanyGroupIds, DatabaseNames) {
    for (const char* good : {"a", "_x", "Co_2024", "sdb1"})
        EXPECT_TRUE(cCompanyDatabase::validDbname(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "1a", "a-b", "a b", "a\"b", "ก"})
        EXPECT_FALSE(cCompanyDatabase::validDbname(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(cCompanyDatabase::validDbname(QString(50, u'a')));
    EXPECT_TRUE(cCompanyDatabase::validDbname(QString(49, u'a')));
}

}  // namespace
