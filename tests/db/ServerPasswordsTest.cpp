// The account's server password file as the client library reads it: the first line that
// matches a login gives its password, so a password is added only where no line matches, and a
// line that gives another one first is left as it is and told; the file stays its owner's alone.
#include "db/ServerPasswords.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One state of the file before the call, with the answer and the bytes expected after it.
struct PasswordFileCase {
    const char* what;
    const char* before;  // nullptr: no file
    // Set by chmod on the file written first; without a file it is not used.
    mode_t mode;
    PasswordKept kept;
    const char* after;  // nullptr: as before
};

// GoogleTest finds this by the argument's type and prints the case's name in place of the struct's
// raw bytes.
void PrintTo(const PasswordFileCase& c, std::ostream* os) { *os << c.what; }

// Points PGPASSFILE at a file in a temporary folder for each case, so the account's real password
// file is neither read nor changed, and puts the variable back afterwards.
class ServerPasswordFile : public ::testing::TestWithParam<PasswordFileCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("pgpass"));
        saved = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", QFile::encodeName(path));
    }
    void TearDown() override {
        // qgetenv gives a null array for a variable not set and an empty one for a variable set to
        // nothing, so each is restored as it was.
        if (saved.isNull())
            qunsetenv("PGPASSFILE");
        else
            qputenv("PGPASSFILE", saved);
    }
    // A missing file reads as empty, the same as an empty one.
    QByteArray bytes() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString path;
    QByteArray saved;
};

TEST_P(ServerPasswordFile, KeepsThePasswordWhereTheFirstMatchingLineGivesIt) {
    const PasswordFileCase& c = GetParam();
    if (c.before) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.before);
        f.close();
        // The mode a new file gets depends on the umask, so the case's own is set explicitly.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
    }
    const ServerLogin login =
        serverLoginOf(QStringLiteral("db1:5433"), QStringLiteral("sumvera"), QStringLiteral("co1"));
    QString why;
    // The password holds both characters the file format escapes, a colon and a backslash: pa:ss\1
    // is stored as pa\:ss\\1.
    EXPECT_EQ(keepServerPassword(login, QStringLiteral("pa:ss\\1"), &why), c.kept) << why.toStdString();
    // A null "after" means the bytes must not have changed.
    EXPECT_EQ(bytes(), QByteArray(c.after ? c.after : c.before ? c.before : ""));
    struct stat st {};
    if (c.after || c.before) {
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Holds for a file that began as 0644 too: adding a password also narrows its rights to
        // the owner's.
        EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
    }
    if (c.kept == PasswordKept::OtherThere) {
        EXPECT_TRUE(why.contains(QStringLiteral("บรรทัดที่ 2"))) << why.toStdString();
    }
}

// The fields are server, port, database, user and password; the database is a wildcard, so co1
// does not appear in the line.
const char kAdded[] = "db1:5433:*:sumvera:pa\\:ss\\\\1\n";

// A line for port 5432 or one starting with # does not count as a match for db1:5433, and a last
// line without its newline gets one before the password is added, or the two would run together.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerPasswordFile,
    ::testing::Values(PasswordFileCase{"no file: made its owner's alone", nullptr, 0, PasswordKept::Added, kAdded},
                      PasswordFileCase{
                          "lines of other logins and a comment", "db1:5432:*:sumvera:x\n# db1:5433:*:sumvera:y\n", 0600,
                          PasswordKept::Added,
                          "db1:5432:*:sumvera:x\n# db1:5433:*:sumvera:y\ndb1:5433:*:sumvera:pa\\:ss\\\\1\n"},
                      PasswordFileCase{"the same password under wildcards", "*:*:co1:*:pa\\:ss\\\\1\n", 0600,
                                       PasswordKept::AlreadyThere, nullptr},
                      PasswordFileCase{"another password first",
                                       "other:1:*:x:y\n*:5433:*:sumvera:old\ndb1:5433:*:sumvera:pa\\:ss\\\\1\n", 0600,
                                       PasswordKept::OtherThere, nullptr},
                      PasswordFileCase{"a file others may read, its last line unended", "db2:5432:*:u:p", 0644,
                                       PasswordKept::Added, "db2:5432:*:u:p\ndb1:5433:*:sumvera:pa\\:ss\\\\1\n"}));

// A link in the file's place is never written through: what it names keeps its bytes.
TEST(ServerPasswordFileLink, ALinkInItsPlaceIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept\n");
    }
    const QString path = dir.filePath(QStringLiteral("pgpass"));
    // The target exists and could be written, so only the link itself is there to cause the
    // refusal.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    // This test has no fixture, so it saves and restores the variable by itself.
    const QByteArray saved = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", QFile::encodeName(path));
    QString why;
    EXPECT_EQ(keepServerPassword(serverLoginOf(QString(), QStringLiteral("u"), QStringLiteral("d")),
                                 QStringLiteral("p"), &why),
              PasswordKept::Failed);
    EXPECT_FALSE(why.isEmpty());
    if (saved.isNull())
        qunsetenv("PGPASSFILE");
    else
        qputenv("PGPASSFILE", saved);
    // Read by its own name, not through the link, to show that nothing was added to it.
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kept\n"));
}

}  // namespace
