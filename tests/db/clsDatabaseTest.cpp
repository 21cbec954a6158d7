/*
 * Checks how clsDatabase turns one group's section of config/configdb.ini into connection text,
 * and what it leaves behind when it can't. The fixture points the global gs_apppath at a temporary
 * folder and gives m_db old values, so the fields tell how far ConnectDbID got: the company name
 * is stored first, then the data path, and the group id on success. Failures come back as an empty
 * string, with the reason in gLastError(), which is shared by the whole program and so cleared
 * before a test starts. Closing is tested on the shared gobjDatabase() and gobjConnection()
 * instead of m_db.
 */
#include "core/LastError.h"
#include "core/Maincode.h"
#include "db/Connection.h"
#include "db/clsDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The failure descriptions are compared whole, so the space and line feed at the end count.
const QString kProblem = QStringLiteral("มีปัญหาในการติดต่อกับฐานข้อมูล \n");

class DatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // these must be static and not locals of this call. The application is made once and stays
        // for the whole process.
        static int argc = 1;
        static char arg0[] = "clsDatabaseTest";
        static char* argv[] = {arg0, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        // keep the user's own settings out of reach
        QStandardPaths::setTestModeEnabled(true);
        // Qt's connection registry must outlive the shared connection's static
        // instance, which removes its connection on destruction at exit.
        QSqlDatabase::connectionNames();
    }

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Saved before it is changed, because TearDown puts it back for whatever runs next in this
        // process.
        m_savedAppPath = gs_apppath;
        gs_apppath = m_dir.path();
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("config")));
        // Values that no list file written here contains, so a field that still holds them was not
        // touched by ConnectDbID.
        m_db.setCompanyName(QStringLiteral("Old Co"));
        m_db.setDatapath(QStringLiteral("/old/path.mdb"));
        m_db.setGroupDataID(QStringLiteral("OLD"));
        // The password belongs to the class and not to m_db, so one set by a test would carry over
        // into the next; it is reset here and again in TearDown.
        clsDatabase::setAccessPassword(QString());
        gLastError().clear();
    }

    void TearDown() override {
        gs_apppath = m_savedAppPath;
        clsDatabase::setAccessPassword(QString());
    }

    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }

    // WriteOnly empties an existing file, so a second call replaces the first content. It makes no
    // folders, hence the mkpath in SetUp. A failed ASSERT here leaves this helper but not the test
    // that called it.
    void writeFile(const QString& relative, const QByteArray& content) const {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    void writeList(const QByteArray& content, const QString& name = QStringLiteral("configdb.ini")) const {
        writeFile(QStringLiteral("config/") + name, content);
    }

    // The arguments are the values expected now, which after a partly successful call are a mix of
    // new and old ones.
    void expectUnchanged(const char* company, const char* datapath, const char* group) const {
        EXPECT_EQ(m_db.CompanyName(), QString::fromUtf8(company));
        EXPECT_EQ(m_db.Datapath(), QString::fromUtf8(datapath));
        EXPECT_EQ(m_db.GroupDataID(), QString::fromUtf8(group));
    }

    // The number needs 64 bits: 0x80040201 is 2147746305, above the largest signed 32-bit value of
    // 2147483647.
    static void expectError(qint64 number, const QString& description) {
        EXPECT_EQ(gLastError().number, number);
        EXPECT_EQ(gLastError().source, QStringLiteral("clsDatabase"));
        EXPECT_EQ(gLastError().description, description);
    }

    // A missing company and a missing data path share this text; the error number alone tells them
    // apart, 0x80040202 against 0x80040204.
    QString formatFailure(const QString& listFile) const {
        return kProblem + QStringLiteral("โปรดตรวจสอบ ") + listFile + QStringLiteral("\n ว่ารูปแบบของไฟล์ถูกต้องหรือไม่..");
    }

    QTemporaryDir m_dir;
    QString m_savedAppPath;
    clsDatabase m_db;
};

TEST_F(DatabaseTest, FailureNumbersAreTheApplicationBasePlusCode) {
    EXPECT_EQ(clsDatabase::kErrNoListFile, 0x80040201LL);
    EXPECT_EQ(clsDatabase::kErrListFormat, 0x80040202LL);
    EXPECT_EQ(clsDatabase::kErrNoDatabase, 0x80040203LL);
    EXPECT_EQ(clsDatabase::kErrNoDataPath, 0x80040204LL);
}

TEST_F(DatabaseTest, MissingListFileIsRecorded) {
    EXPECT_EQ(m_db.ConnectDbID(QStringLiteral("G1")), QString());
    expectError(0x80040201LL, kProblem + QStringLiteral("โปรดตรวจสอบ ") + path("config/configdb.ini") +
                                  QStringLiteral("\nว่ามีไฟล์ดังกล่าวอยู่หรือ ไม่.."));
    expectUnchanged("Old Co", "/old/path.mdb", "OLD");
}

TEST_F(DatabaseTest, SectionWithoutCompanyIsAFormatFailure) {
    // The company of [OTHER] must not be borrowed for G1. The company is checked before the path,
    // so the number is the format failure and not the one for a database that isn't there.
    writeList("[OTHER]\r\nCompany=Other\r\n[G1]\r\nDataPath=/x.mdb\r\n");
    EXPECT_EQ(m_db.ConnectDbID(QStringLiteral("G1")), QString());
    expectError(0x80040202LL, formatFailure(path("config/configdb.ini")));
    expectUnchanged("Old Co", "/old/path.mdb", "OLD");

    // Cleared so that the number read below can't be left over from the first call. An unknown
    // section is reported like one without a company.
    gLastError().clear();
    EXPECT_EQ(m_db.ConnectDbID(QStringLiteral("NOSUCH")), QString());
    EXPECT_EQ(gLastError().number, 0x80040202LL);
}

TEST_F(DatabaseTest, MissingDataPathLeavesTheNewCompanyName) {
    writeList("[G1]\r\nCompany=New Co\r\n");
    EXPECT_EQ(m_db.ConnectDbID(QStringLiteral("G1")), QString());
    expectError(0x80040204LL, formatFailure(path("config/configdb.ini")));
    expectUnchanged("New Co", "/old/path.mdb", "OLD");
}

TEST_F(DatabaseTest, MissingDatabaseFileLeavesCompanyAndDatapath) {
    // The data folder is never made, so this file can't exist.
    const QString missing = path("data/none.mdb");
    writeList("[G1]\r\nCompany=New Co\r\nDataPath=" + missing.toUtf8() + "\r\n");
    EXPECT_EQ(m_db.ConnectDbID(QStringLiteral("G1")), QString());
    expectError(0x80040203LL, kProblem + QStringLiteral("ไม่พบฐานข้อมูล ") + missing);
    expectUnchanged("New Co", missing.toUtf8().constData(), "OLD");

    // A folder is no database file either.
    writeList("[G1]\r\nCompany=New Co\r\nDataPath=" + m_dir.path().toUtf8() + "\r\n");
    EXPECT_EQ(m_db.ConnectDbID(QStringLiteral("G1")), QString());
    EXPECT_EQ(gLastError().number, 0x80040203LL);
}

TEST_F(DatabaseTest, SuccessBuildsTheConnectionTextAndClearsTheLastError) {
    const QString mdb = path("shop.mdb");
    // One byte is enough: ConnectDbID wants the file to be there but does not open it as a
    // database.
    writeFile(QStringLiteral("shop.mdb"), "x");
    writeList("[G1]\r\nCompany=Shop Co\r\nDataPath=" + mdb.toUtf8() + "\r\n");
    // An earlier error is planted so that clearing it on success can be seen.
    gLastError().set(5, QStringLiteral("elsewhere"), QStringLiteral("earlier"));

    EXPECT_EQ(m_db.ConnectDbID(QStringLiteral("g1")),  // section names ignore case
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + mdb +
                  QStringLiteral(";Mode=ReadWrite;Persist Security Info=False;"
                                 "Jet OLEDB:Database Password=tevorkalin"));
    EXPECT_FALSE(gLastError().isSet());
    EXPECT_EQ(gLastError().source, QString());
    // The group id is kept as the caller spelled it, g1, and not as the section in the file has
    // it.
    expectUnchanged("Shop Co", mdb.toUtf8().constData(), "g1");

    clsDatabase::setAccessPassword(QStringLiteral("abcdefghij"));
    EXPECT_TRUE(
        m_db.ConnectDbID(QStringLiteral("G1")).endsWith(QStringLiteral(";Jet OLEDB:Database Password=abcdefghij")));
}

TEST_F(DatabaseTest, ValuesAreCutTo253Characters) {
    const QByteArray longName(300, 'C');
    writeList("[G1]\r\nCompany=" + longName + "\r\n");
    // With no DataPath the call fails, yet the company name is already stored and can be measured:
    // 253 of the 300 characters stay.
    EXPECT_EQ(m_db.ConnectDbID(QStringLiteral("G1")), QString());
    EXPECT_EQ(m_db.CompanyName(), QString(253, u'C'));
}

TEST_F(DatabaseTest, ListFileSpellings) {
    const QString mdb = path("a.mdb");
    writeFile(QStringLiteral("a.mdb"), "x");
    // Only the classic spelling present: it is read.
    writeList("[G1]\r\nCompany=Classic\r\nDataPath=" + mdb.toUtf8() + "\r\n", QStringLiteral("ConfigDB.ini"));
    EXPECT_FALSE(m_db.ConnectDbID(QStringLiteral("G1")).isEmpty());
    EXPECT_EQ(m_db.CompanyName(), QStringLiteral("Classic"));
    // Both present: the lower-case file wins.
    writeList("[G1]\r\nCompany=Lower\r\nDataPath=" + mdb.toUtf8() + "\r\n");
    EXPECT_FALSE(m_db.ConnectDbID(QStringLiteral("G1")).isEmpty());
    // Where the file system ignores case both names are one file, which the second write replaced,
    // so the result is the same.
    EXPECT_EQ(m_db.CompanyName(), QStringLiteral("Lower"));
}

TEST_F(DatabaseTest, DisConnectDbClosesTheSharedConnection) {
    // Never opened: nothing happens.
    EXPECT_EQ(gobjDatabase().DisConnectDb(), QString());
    EXPECT_FALSE(gobjConnection().IsOpen());

    writeFile(QStringLiteral("company.db"), QByteArray());  // an empty file is an empty database
    ConnectionText text;
    text.engine = DbEngine::SQLite;
    text.dataSource = path("company.db");
    ASSERT_TRUE(gobjConnection().Open(text.toString())) << gobjConnection().lastError().toStdString();
    ASSERT_TRUE(gobjConnection().IsOpen());
    // Must be closed before the test ends, as the connection outlives the fixture while the folder
    // holding its file is removed with it.
    EXPECT_EQ(gobjDatabase().DisConnectDb(), QString());
    EXPECT_FALSE(gobjConnection().IsOpen());
    // Again on a closed connection: still nothing.
    EXPECT_EQ(gobjDatabase().DisConnectDb(), QString());
}

TEST(DatabaseRecord, FieldsStartEmptyAndKeepWhatTheyAreGiven) {
    // A fresh record and not the fixture's, whose SetUp has already filled three of these fields.
    clsDatabase db;
    EXPECT_TRUE(db.GroupDataID().isEmpty());
    EXPECT_TRUE(db.Datapath().isEmpty());
    EXPECT_TRUE(db.CompanyName().isEmpty());
    EXPECT_TRUE(db.Address().isEmpty());
    EXPECT_TRUE(db.Telephone().isEmpty());
    EXPECT_TRUE(db.Fax().isEmpty());
    EXPECT_TRUE(db.TaxID().isEmpty());
}

}  // namespace
