/*
 * Checks how the groups of a GL product are found and offered. The bound system picks the product,
 * 0 for the qtr files and 1 for the plm ones; its configuration file in the Windows folder names a
 * group folder, and the group file there supplies both the list entries and the connection texts.
 * The Windows folder and the bound system are state outside the fixture, so SetUp points them at
 * temporary data and TearDown puts them back. Tests write the files they need, because several
 * depend on one being absent.
 */
#include "core/Cp874.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mGlSystem.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture: a Windows folder with the products' configuration files, and each product's
// group folder with its group file.
class GlSystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        windows = dir.filePath(QStringLiteral("windows"));
        plm = dir.filePath(QStringLiteral("plm"));
        qtr = dir.filePath(QStringLiteral("qtr"));
        for (const QString& d : {windows, plm, qtr}) ASSERT_TRUE(QDir().mkpath(d));
        setGlWindowsdir(windows);
        // The object returned by gobjKeelwork outlives the test, so its value is kept for TearDown
        // to restore.
        savedBound = gobjKeelwork().Boundsystem();
        m_answers.msgBox([this](const QString& prompt, MsgStyle buttons, const QString& title) {
            prompts << prompt;
            promptButtons << buttons;
            titles << title;
            return MsgAnswer::Ok;
        });
    }
    void TearDown() override {
        setGlWindowsdir(QString());
        gobjKeelwork().setBoundsystem(savedBound);
    }

    // Returns void because ASSERT_TRUE needs that. A failed open ends only this helper, and the
    // calling test goes on.
    static void write(const QString& path, const QString& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text is copied because replace changes its string in place. Test texts can then use
        // a plain \n while the file gets CR LF in code page 874.
        f.write(Cp874::fromUnicode(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))));
    }

    // The two configuration files differ on purpose: section and key names vary in case, and only
    // the qtr path ends in a slash. Both must lead to their group file.
    void standardFiles() {
        write(windows + QStringLiteral("/PLMCFG.INI"), QStringLiteral("[Init]\nGroupPath=%1\n").arg(plm));
        write(windows + QStringLiteral("/qtrcfg.ini"), QStringLiteral("[INIT]\ngrouppath=%1/\n").arg(qtr));
        write(plm + QStringLiteral("/PLMGRPDB.INI"),
              QStringLiteral("[GroupList]\n"
                             "Group1=[FREE]\n"
                             "Group2=ACME,t,บริษัท เอ็กซ์ จำกัด|2547|x\n"
                             "Group3=DEMO,X,Demo without marker\n"
                             "Group5=LOST,T,Never listed|\n"
                             "[ACME]\nProvider=Microsoft.Jet.OLEDB.4.0\nDBServer=msaccess\nDSN=C:\\PLM\\ACME.MDB\n"
                             "[DEMO]\nDSN=DemoDsn\n"
                             "[PONLY]\nProvider=SQLOLEDB.1\n"
                             "[ODBC]\nProvider=MSDASQL.1\nDBServer=SQLSERVER\nDSN=Acct\n"));
        write(qtr + QStringLiteral("/QTRGRPDB.INI"),
              QStringLiteral("[GroupList]\nGroup1=Q1,T,Quintar One|\n[Q1]\nProvider=MSDASQL.1\nDSN=Q1DSN\n"));
    }

    QStringList items(const QComboBox& combo) const {
        QStringList out;
        for (int i = 0; i < combo.count(); ++i) out << combo.itemText(i);
        return out;
    }

    QTemporaryDir dir;
    QString windows, plm, qtr;
    // GoogleTest runs TearDown even when an assertion ends SetUp early, so this needs a value from
    // the start.
    int savedBound = 0;
    QStringList prompts;
    QList<MsgStyle> promptButtons;
    QStringList titles;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

TEST_F(GlSystemTest, ProductList) {
    QComboBox combo;
    // Filling must replace what the box holds, not add to it.
    combo.addItem(QStringLiteral("stale"));
    us_fill_glsystem(&combo);
    EXPECT_EQ(items(combo), (QStringList{QStringLiteral("Quintar GL"), QStringLiteral("Pelmora GL")}));
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_F(GlSystemTest, GroupPathFollowsTheBoundSystemEveryCall) {
    standardFiles();
    gobjKeelwork().setBoundsystem(0);
    // The path comes back as written in the file, with its trailing slash.
    EXPECT_EQ(uf_get_glgrouppath(), qtr + QLatin1Char('/'));
    gobjKeelwork().setBoundsystem(1);
    EXPECT_EQ(uf_get_glgrouppath(), plm);
    // Removing the file between two calls shows that the path is read again each time and not
    // remembered.
    QFile::remove(windows + QStringLiteral("/PLMCFG.INI"));
    EXPECT_TRUE(uf_get_glgrouppath().isEmpty());
}

TEST_F(GlSystemTest, GroupNames) {
    struct Case {
        const char* value;
        const char* name;
    };
    // The name lies between the marker ,T, (in either case) and the next bar. The marker is
    // searched for, not expected as the second field, so A,B,T,name| gives name. Without the
    // marker or the bar the whole value comes back; with nothing between them the name is empty.
    const Case cases[] = {
        {"ACME,T,Acme Co|2547", "Acme Co"},
        {"ACME,t,Acme Co|x|y", "Acme Co"},
        {"A,B,T,name|", "name"},
        {"A,X,no marker|", "A,X,no marker|"},
        {"A,T,no bar", "A,T,no bar"},
        {"A,T,|", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uf_get_glgroup_name(QString::fromLatin1(c.value)), QString::fromLatin1(c.name)) << c.value;
}

TEST_F(GlSystemTest, GroupListInKeyOrderWithoutFreeSlots) {
    standardFiles();
    gobjKeelwork().setBoundsystem(1);
    QComboBox combo;
    combo.addItem(QStringLiteral("stale"));
    // An entry is the text before the first comma, then the name. The [FREE] slot is skipped
    // without ending the list, and the DEMO value has no marker, so all of it serves as the name.
    us_fill_glgroup(&combo);
    // Group4 is missing: Group5 is never read.
    EXPECT_EQ(items(combo), (QStringList{QStringLiteral("ACME , บริษัท เอ็กซ์ จำกัด"),
                                         QStringLiteral("DEMO , DEMO,X,Demo without marker")}));
    // A combo box selects the first item added to an empty list by itself, so the fill has to take
    // that selection back.
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(prompts.isEmpty());

    gobjKeelwork().setBoundsystem(0);
    // The same box now shows only the other product's group, found through the path that ends in a
    // slash.
    us_fill_glgroup(&combo);
    EXPECT_EQ(items(combo), QStringList{QStringLiteral("Q1 , Quintar One")});
}

TEST_F(GlSystemTest, GroupListMessagesLeaveTheListAlone) {
    gobjKeelwork().setBoundsystem(1);
    QComboBox combo;
    combo.addItem(QStringLiteral("kept"));
    // The configuration file is looked for before the box is cleared, so the old entry survives
    // the message.
    us_fill_glgroup(&combo);  // no configuration file
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0],
              QStringLiteral("ไม่พบการ ติดตั้งโปรแกรม GL SYSTEM ที่ต้องการเชื่อมโยงด้วย\nโปรดติดตั้งโปรแกรมก่อนดำเนินการ.."));
    EXPECT_EQ(promptButtons[0], MsgStyle::Information);
    EXPECT_EQ(titles[0], QStringLiteral("Norvel Sumvera ..."));

    write(windows + QStringLiteral("/PLMCFG.INI"), QStringLiteral("[Init]\nGroupPath=%1\n").arg(plm));
    // The configuration file now exists, so the search gets one step further and the message names
    // the full path of the group file.
    us_fill_glgroup(&combo);  // no group file
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], QStringLiteral("ไม่พบไฟล์ [%1/PLMGRPDB.INI]\nกรุณาตรวจสอบไฟล์ดังกล่าว..").arg(plm));
    EXPECT_EQ(items(combo), QStringList{QStringLiteral("kept")});
}

TEST_F(GlSystemTest, GroupValueWithoutCodeStopsTheFill) {
    gobjKeelwork().setBoundsystem(1);
    write(windows + QStringLiteral("/PLMCFG.INI"), QStringLiteral("[Init]\nGroupPath=%1\n").arg(plm));
    write(plm + QStringLiteral("/PLMGRPDB.INI"),
          QStringLiteral("[GroupList]\nGroup1=A,T,First|\nGroup2=broken\nGroup3=C,T,Third|\n"));
    QComboBox combo;
    try {
        us_fill_glgroup(&combo);
        // Reached only when the fill returns normally, which would mean the value without a comma
        // was accepted.
        ADD_FAILURE() << "no failure";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), SvError::InvalidCall);
    }
    // The failure comes midway: the old contents are gone, the first group is already in the box
    // and the third is never reached.
    EXPECT_EQ(items(combo), QStringList{QStringLiteral("A , First")});
}

TEST_F(GlSystemTest, ConnectionTextOfAGroup) {
    standardFiles();
    gobjKeelwork().setBoundsystem(1);
    struct Case {
        const char* entry;
        const char* text;
    };
    // The code is the entry up to its first comma, without outer blanks, and finds its section in
    // either case. The group with DBServer=msaccess gets DATA SOURCE, while the others that have a
    // DSN get DSN=. A missing key leaves out its part, so an unknown group gives an empty text.
    const Case cases[] = {
        {"ACME , Acme", "Provider=Microsoft.Jet.OLEDB.4.0;DATA SOURCE=C:\\PLM\\ACME.MDB;"},
        {"   ACME,whatever", "Provider=Microsoft.Jet.OLEDB.4.0;DATA SOURCE=C:\\PLM\\ACME.MDB;"},
        {"acme", "Provider=Microsoft.Jet.OLEDB.4.0;DATA SOURCE=C:\\PLM\\ACME.MDB;"},
        {"DEMO , Demo", "DSN=DemoDsn;"},
        {"PONLY", "Provider=SQLOLEDB.1;"},
        {"ODBC , x", "Provider=MSDASQL.1;DSN=Acct;"},
        {"NONE , x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uf_get_glgroup_constring(QString::fromLatin1(c.entry)), QString::fromLatin1(c.text)) << c.entry;

    // Without the group file the answer is an empty text and no message, unlike the fill of the
    // list.
    QFile::remove(plm + QStringLiteral("/PLMGRPDB.INI"));
    EXPECT_TRUE(uf_get_glgroup_constring(QStringLiteral("ACME")).isEmpty());
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(GlSystemTest, LongValuesAreCutAt253Characters) {
    gobjKeelwork().setBoundsystem(1);
    write(windows + QStringLiteral("/PLMCFG.INI"), QStringLiteral("[Init]\nGroupPath=%1\n").arg(plm));
    const QString dsn(300, QLatin1Char('d'));
    write(plm + QStringLiteral("/PLMGRPDB.INI"), QStringLiteral("[G]\nDSN=%1\n").arg(dsn));
    // The limit applies to the value read, not to the finished text: 4 characters of DSN=, 253 of
    // the 300 and the semicolon make 258.
    EXPECT_EQ(uf_get_glgroup_constring(QStringLiteral("G")), QStringLiteral("DSN=") + dsn.left(253) + QLatin1Char(';'));
}

}  // namespace
