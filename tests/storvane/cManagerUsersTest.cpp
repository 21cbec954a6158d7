// The manager-user file is always a SQLite file of the data folder, whatever engine
// the company databases use, so these tests have no PostgreSQL variant.
#include "core/SvError.h"
#include "storvane/CompanyTestSupport.h"
#include "storvane/cManagerUsers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace mgrtest;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own empty folder
// and no manager file. The folder goes when the fixture is destroyed.
class ManagerUsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
    }
    // Expects the call to be refused with the refusal number.
    static void expectRefused(const std::function<void()>& call, const char* what) {
        // Only SvError is caught, and its number must match, so an SvError raised for another
        // reason, such as an unreadable file, does not pass as a refusal.
        try {
            call();
            ADD_FAILURE() << what << ": accepted";
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), cManagerUsers::kErrRefused) << what << ": " << e.description().toStdString();
        }
    }
    QTemporaryDir dir;
};

TEST_F(ManagerUsersTest, FirstUserCreatesOwnerOnlyFileWithHashedPassword) {
    cManagerUsers users(dir.path());
    EXPECT_EQ(users.FilePath(), QDir(dir.path()).filePath(QStringLiteral("config/UGX.db")));
    EXPECT_TRUE(users.needsFirstUser());
    // The blanks around the id are deliberate: the list read back below must hold it as "MGR", so
    // ids are trimmed before they are stored.
    users.createFirstUser(QStringLiteral(" MGR "), QStringLiteral("ผู้จัดการ"), QStringLiteral("p@ss ไทย"));
    EXPECT_FALSE(users.needsFirstUser());
    EXPECT_EQ(modeOf(users.FilePath()), kOwnerOnly);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("config"))).entryList(QDir::Files),
              QStringList{QStringLiteral("UGX.db")});

    EXPECT_TRUE(users.uf_verify(QStringLiteral("MGR"), QStringLiteral("p@ss ไทย")));
    EXPECT_TRUE(users.uf_verify(QStringLiteral("mgr"), QStringLiteral("p@ss ไทย")));  // ids are case-blind
    // The first four characters of the right password are not enough, so the blank and the Thai
    // letters after them count too.
    EXPECT_FALSE(users.uf_verify(QStringLiteral("MGR"), QStringLiteral("p@ss")));
    // A null password is a plain mismatch here and must not throw.
    EXPECT_FALSE(users.uf_verify(QStringLiteral("MGR"), QString()));
    EXPECT_FALSE(users.uf_verify(QStringLiteral("OTHER"), QStringLiteral("p@ss ไทย")));

    const QList<ManagerUser> list = users.users();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].userId, QStringLiteral("MGR"));
    EXPECT_EQ(list[0].userName, QStringLiteral("ผู้จัดการ"));

    // The file is opened directly, past cManagerUsers, to see what is really stored.
    Connection conn;
    ConnectionText t;
    t.dataSource = users.FilePath();
    ASSERT_TRUE(conn.Open(t.toString()));
    const QString stored = conn.Scalar(QStringLiteral("SELECT password FROM tbpassword")).toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << stored.toStdString();
    conn.Close();
    // Searching the raw bytes also finds plain text outside the password column. "p@ss" is the
    // ASCII start of the password, so its bytes are the same in UTF-8.
    EXPECT_FALSE(fileBytes(users.FilePath()).contains(QByteArray("p@ss")));
}

// An unknown manager id costs one hash check as a wrong password does.
TEST_F(ManagerUsersTest, AnUnknownIdIsCheckedAgainstTheDummyHash) {
    cManagerUsers users(dir.path());
    users.createFirstUser(QStringLiteral("MGR"), QStringLiteral("m"), QStringLiteral("right"));
    const struct {
        const char* userId;
        const char* password;
        bool accepted;
        bool dummy;
    } cases[] = {
        {"NOBODY", "right", false, true},
        {"MGR", "wrong", false, false},
        {"MGR", "right", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.userId) + " " + c.password);
        QStringList checked;
        // The watcher notes which hash it was given and then does the real check, so the accepted
        // result is still a true one.
        const PasswordCheck watch = [&checked](const QString& stored, const QString& plain) {
            checked << stored;
            return verifyPassword(stored, plain);
        };
        EXPECT_EQ(users.uf_verify(QString::fromLatin1(c.userId), QString::fromLatin1(c.password), watch), c.accepted);
        // Exactly one check is required in all three cases, none skipped and none doubled. It must
        // be an ASSERT because the next line reads the first entry.
        ASSERT_EQ(checked.size(), 1);
        EXPECT_EQ(checked[0] == dummyPasswordHash(), c.dummy);
    }
}

TEST_F(ManagerUsersTest, FirstUserIsRefusedOnceTheFileExists) {
    cManagerUsers users(dir.path());
    users.createFirstUser(QStringLiteral("MGR"), QString(), QStringLiteral("one"));
    // The id and password are valid in themselves, so only the existing file can be the reason for
    // the refusal. The checks after it show that the first user is still the only one.
    expectRefused([&] { users.createFirstUser(QStringLiteral("EVIL"), QString(), QStringLiteral("two")); },
                  "second first user");
    EXPECT_TRUE(users.uf_verify(QStringLiteral("MGR"), QStringLiteral("one")));
    EXPECT_FALSE(users.uf_verify(QStringLiteral("EVIL"), QStringLiteral("two")));
    EXPECT_EQ(users.users().size(), 1);
}

TEST_F(ManagerUsersTest, BadFirstEntriesMakeNoFile) {
    // Each case breaks one rule and keeps the others. The id of two blanks counts as empty once
    // trimmed.
    struct Case {
        const char* name;
        QString id;
        QString userName;
        QString password;
    } cases[] = {
        {"empty id", QStringLiteral("  "), QString(), QStringLiteral("x")},
        {"id of eleven", QStringLiteral("ABCDEFGHIJK"), QString(), QStringLiteral("x")},
        {"id with a tab", QStringLiteral("A\tB"), QString(), QStringLiteral("x")},
        {"name too long", QStringLiteral("A"), QString(51, u'n'), QStringLiteral("x")},
        {"empty password", QStringLiteral("A"), QString(), QString()},
    };
    cManagerUsers users(dir.path());
    for (const Case& c : cases) {
        expectRefused([&] { users.createFirstUser(c.id, c.userName, c.password); }, c.name);
        // Checked after every case because the object is shared: if one bad entry left a file
        // behind, the next would be refused for that file and not for its own mistake.
        EXPECT_TRUE(users.needsFirstUser()) << c.name;
    }
    // The longest values allowed: ten characters of id and fifty of name pass, where eleven and
    // fifty-one were refused above.
    users.createFirstUser(QStringLiteral("ABCDEFGHIJ"), QString(50, u'n'), QStringLiteral("x"));
    EXPECT_TRUE(users.uf_verify(QStringLiteral("ABCDEFGHIJ"), QStringLiteral("x")));
}

TEST_F(ManagerUsersTest, AddChangePasswordAndDeleteButNeverTheLast) {
    cManagerUsers users(dir.path());
    users.createFirstUser(QStringLiteral("MGR"), QString(), QStringLiteral("one"));
    users.addUser(QStringLiteral("ops"), QStringLiteral("Operations"), QStringLiteral("two"));
    // "OPS" clashes with the "ops" just added, since ids are compared without regard to case. The
    // check that follows shows that the refused call did not replace the password.
    expectRefused([&] { users.addUser(QStringLiteral("OPS"), QString(), QStringLiteral("three")); }, "same id");
    EXPECT_TRUE(users.uf_verify(QStringLiteral("OPS"), QStringLiteral("two")));

    users.changePassword(QStringLiteral("Ops"), QStringLiteral("new"));
    EXPECT_FALSE(users.uf_verify(QStringLiteral("ops"), QStringLiteral("two")));
    EXPECT_TRUE(users.uf_verify(QStringLiteral("ops"), QStringLiteral("new")));
    EXPECT_TRUE(users.uf_verify(QStringLiteral("MGR"), QStringLiteral("one")));  // only that user changed
    expectRefused([&] { users.changePassword(QStringLiteral("NOBODY"), QStringLiteral("x")); }, "unknown user");
    expectRefused([&] { users.changePassword(QStringLiteral("ops"), QString()); }, "empty password");

    // Two managers exist at this point, so this refusal comes from the unknown id and not from the
    // rule about the last manager.
    expectRefused([&] { users.deleteUser(QStringLiteral("NOBODY")); }, "unknown user");
    // The first user has no special standing and can be deleted while another remains.
    users.deleteUser(QStringLiteral("MGR"));
    EXPECT_FALSE(users.uf_verify(QStringLiteral("MGR"), QStringLiteral("one")));
    expectRefused([&] { users.deleteUser(QStringLiteral("ops")); }, "last manager");
    ASSERT_EQ(users.users().size(), 1);
    EXPECT_TRUE(users.uf_verify(QStringLiteral("ops"), QStringLiteral("new")));
}

TEST_F(ManagerUsersTest, UnreadableFileIsAFailureNotAWrongPassword) {
    cManagerUsers users(dir.path());
    // No first user is created here, so the config folder does not exist yet, and QFile would not
    // make it when opening the file.
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    QFile f(users.FilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A SQLite file starts with a fixed header text, so 4096 bytes of 'x' cannot be read as one.
    f.write(QByteArray(4096, 'x'));
    f.close();
    // The answer is no even though the content is garbage, so a damaged file does not lead to the
    // creation of a new first user.
    EXPECT_FALSE(users.needsFirstUser());
    EXPECT_THROW(users.uf_verify(QStringLiteral("MGR"), QStringLiteral("one")), SvError);
    EXPECT_THROW(users.users(), SvError);
}

}  // namespace
