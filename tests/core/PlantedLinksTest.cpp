// Links another account may plant in the temporary folder and in the folders a group shares:
// the start's sweep of killed runs' folders and the giving of the group's rights change only
// what this account made, reached without a link, and leave what a link names as it was.
#include "core/ProcessFolders.h"
#include "core/SharedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

void ensureApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char arg0[] = "core_PlantedLinksTest";
    static char* argv[] = {arg0, nullptr};
    new QCoreApplication(argc, argv);
}

bool writeFile(const QString& path, const QByteArray& bytes, mode_t mode = 0600) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() &&
           ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? mode_t(st.st_mode & 07777) : mode_t(0);
}

bool link(const QString& target, const QString& at) {
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

// Every file and folder under the folder with its bytes and mode, to compare before and after.
QStringList contentsOf(const QString& folder) {
    QStringList all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        const QByteArray bytes = it.fileInfo().isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        all << QStringLiteral("%1 %2 %3")
                   .arg(QDir(folder).relativeFilePath(path))
                   .arg(modeOf(path), 4, 8, QLatin1Char('0'))
                   .arg(QString::fromUtf8(bytes));
    }
    all.sort();
    return all;
}

// A folder of another account's: its files, a subfolder with one of its own.
struct Victim {
    QTemporaryDir root;
    QString keep;
    QString secret;
    bool make() {
        keep = root.filePath(QStringLiteral("keep"));
        secret = root.filePath(QStringLiteral(".pgpass"));
        return root.isValid() && QDir().mkpath(keep + QStringLiteral("/sub")) &&
               writeFile(keep + QStringLiteral("/a.txt"), "a") && writeFile(keep + QStringLiteral("/sub/b.txt"), "b") &&
               writeFile(secret, "dbserver:5432:*:sumvera:change-me");
    }
};

// The temporary folder the test's processes take, for the scope.
class TempFolderScope {
public:
    explicit TempFolderScope(const QString& path) : m_old(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TempFolderScope() { qputenv("TMPDIR", m_old); }

private:
    QByteArray m_old;
};

// Another account's folder made and read, and a scratch folder of this account's where the
// links are planted.
class PlantedLinks : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(victim.make());
        victimsFiles = contentsOf(victim.root.path());
        ASSERT_TRUE(scratch.isValid());
    }

    Victim victim;
    QStringList victimsFiles;
    QTemporaryDir scratch;
};

// Names of killed runs' folders another account planted (a link to the victim's folder, one
// of its own), beside a real one of this account's with links inside: only this account's
// real folder goes, the links in it removed themselves; the victim's files stay whole. The
// same for a folder of make() removed with its holder.
TEST_F(PlantedLinks, TheSweepOfKilledRunsFoldersRemovesOnlyThisAccountsRealFolders) {
    const TempFolderScope scope(scratch.path());
    ASSERT_EQ(QDir::tempPath(), QDir(scratch.path()).absolutePath());
    for (const qint64 pid : {3999991, 3999992, 3999993}) ASSERT_FALSE(processfolders::processRuns(pid));

    const QString planted = scratch.filePath(QStringLiteral("sumvera-snapshot-3999991-AAAAAA"));
    ASSERT_TRUE(link(victim.keep, planted));
    const QString own = scratch.filePath(QStringLiteral("sumvera-snapshot-3999992-BBBBBB"));
    ASSERT_TRUE(QDir().mkpath(own + QStringLiteral("/deep")));
    ASSERT_TRUE(writeFile(own + QStringLiteral("/copy.db"), "x"));
    ASSERT_TRUE(link(victim.keep, own + QStringLiteral("/inner")));
    ASSERT_TRUE(link(victim.keep + QStringLiteral("/a.txt"), own + QStringLiteral("/deep/file")));
    ASSERT_TRUE(link(victim.keep + QStringLiteral("/sub"), own + QStringLiteral("/deep/sub")));
    // Root makes a real folder of another account; any other runner cannot.
    const QString others = scratch.filePath(QStringLiteral("sumvera-snapshot-3999993-CCCCCC"));
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_TRUE(QDir().mkdir(others));
        ASSERT_TRUE(writeFile(others + QStringLiteral("/theirs.db"), "t"));
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    }

    EXPECT_EQ(processfolders::removeLeftovers(QStringLiteral("sumvera-snapshot")), 1);
    EXPECT_EQ(contentsOf(victim.root.path()), victimsFiles);
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo(planted).isSymLink());
    if (asRoot) {
        EXPECT_TRUE(QFileInfo::exists(others + QStringLiteral("/theirs.db")));
    }

    QString made;
    {
        const processfolders::Folder folder(QStringLiteral("sumvera-fonts"));
        ASSERT_TRUE(folder.isValid());
        made = folder.path();
        ASSERT_TRUE(link(victim.keep, folder.filePath(QStringLiteral("faces"))));
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_EQ(contentsOf(victim.root.path()), victimsFiles);
}

// Links another member of the group planted in a shared folder (a lock folder, the print
// forms, the error log) to this account's password file, and a shared folder that is itself a
// link: the group's rights go to this account's real files only, the password file keeps its
// mode, and the log is not written through a link.
TEST_F(PlantedLinks, GivingTheGroupItsRightsLeavesWhatALinkNamesAlone) {
    const QString folder = scratch.filePath(QStringLiteral("SDB1.db.inuse"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    const QString gate = folder + QStringLiteral("/gate");
    ASSERT_TRUE(writeFile(gate, "", 0644));
    const struct {
        const char* name;
        QString target;
    } planted[] = {
        {"zz1", victim.secret},
        {"zz2", victim.keep},
        {"zz3", victim.keep + QStringLiteral("/a.txt")},
    };
    for (const auto& p : planted) ASSERT_TRUE(link(p.target, folder + u'/' + QLatin1String(p.name)));
    const QString folderLink = scratch.filePath(QStringLiteral("FormPrint"));
    ASSERT_TRUE(link(victim.keep, folderLink));

    shareOwnedFolder(folder);
    shareOwnedFolder(folderLink);
    for (const auto& p : planted) shareOwned(folder + u'/' + QLatin1String(p.name));
    shareOwned(folderLink);
    EXPECT_EQ(contentsOf(victim.root.path()), victimsFiles);
    // This account's own real files take the rule's rights.
    const bool group = sharedRights().testFlag(QFileDevice::ReadGroup);
    EXPECT_EQ(modeOf(gate), group ? mode_t(0660) : mode_t(0600));
    EXPECT_EQ(modeOf(folder), group ? mode_t(0770) : mode_t(0700));

    // The error log: a link in its place or in its folder's is not opened, nothing written
    // to what it names.
    const QString log = scratch.filePath(QStringLiteral("ProcessErr.log"));
    ASSERT_TRUE(link(victim.secret, log));
    for (const QString& path : {log, folderLink + QStringLiteral("/a.txt")}) {
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        EXPECT_FALSE(openSharedFile(f, QIODevice::WriteOnly | QIODevice::Append));
    }
    EXPECT_EQ(contentsOf(victim.root.path()), victimsFiles);
    // A real log is appended to.
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(writeFile(log, "first\n", 0660));
    QFile real(log);
    ASSERT_TRUE(openSharedFile(real, QIODevice::WriteOnly | QIODevice::Append));
    EXPECT_EQ(real.write("second\n"), 7);
    real.close();
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("first\nsecond\n"));
}

// A second name of this account's password file put in a shared folder (a lock folder, the
// print forms, the error log), where the system lets another member make one: the giving of
// the group's rights and the error log leave the file as it was; a real file of this
// account's there still takes the rule's rights.
TEST_F(PlantedLinks, AFileWithASecondNameIsNotTheSharedFoldersToShare) {
    const QString lockFolder = scratch.filePath(QStringLiteral("SDB1.db.inuse"));
    const QString forms = scratch.filePath(QStringLiteral("FormPrint"));
    const QString logs = scratch.filePath(QStringLiteral("Errlog"));
    for (const QString& f : {lockFolder, forms, logs}) ASSERT_TRUE(QDir().mkdir(f));
    const QString gate = lockFolder + QStringLiteral("/gate");
    ASSERT_TRUE(writeFile(gate, "", 0644));
    const QStringList seconds{lockFolder + QStringLiteral("/zz1"), forms + QStringLiteral("/NOTICE.LT"),
                              logs + QStringLiteral("/ProcessErr.log")};
    for (const QString& at : seconds)
        ASSERT_EQ(::link(QFile::encodeName(victim.secret).constData(), QFile::encodeName(at).constData()), 0);

    for (const QString& f : {lockFolder, forms, logs}) shareOwnedFolder(f);
    for (const QString& at : seconds) shareOwned(at);
    QFile log(seconds.last());
    EXPECT_FALSE(openSharedFile(log, QIODevice::WriteOnly | QIODevice::Append));
    EXPECT_EQ(contentsOf(victim.root.path()), victimsFiles);
    EXPECT_EQ(modeOf(gate), sharedRights().testFlag(QFileDevice::ReadGroup) ? mode_t(0660) : mode_t(0600));
}

// Another member, in a loop, gives the name a rename was asked for now this account's file and
// now a link to the victim's file, while this account renames that name again and again, over
// a name standing and where none stands: a rename that went through gave the new name the
// file it checked, never the link, and one that met the link is told as such or as swapped.
TEST_F(PlantedLinks, ARenameGivesTheNewNameTheFileItCheckedNeverOneSwappedIn) {
    const QByteArray target = QFile::encodeName(victim.root.filePath(QStringLiteral("notes")));
    ASSERT_TRUE(writeFile(scratch.filePath(QStringLiteral("from")), "mine"));
    const SharedFolder folder(scratch.path());
    ASSERT_TRUE(folder.isOpen());
    std::atomic<bool> stop{false};
    std::thread other([&] {
        const int at = ::open(QFile::encodeName(scratch.path()).constData(), O_RDONLY | O_DIRECTORY);
        while (!stop) {
            ::symlinkat(target.constData(), at, "swap-link");
            ::renameat(at, "swap-link", at, "from");
            const int made = ::openat(at, "swap-file", O_CREAT | O_WRONLY, 0600);
            if (made >= 0) ::close(made);
            ::renameat(at, "swap-file", at, "from");
        }
        ::close(at);
    });
    // The entry the other account swaps in often takes the inode its victim's freed a moment
    // before: a move checked by device and inode alone then takes it for the one looked at.
    int renamed = 0, refused = 0;
    QString wrong;
    for (int i = 0; i < 200000 && wrong.isEmpty(); ++i) {
        const bool replace = i % 2 == 0;
        if (!replace) ::unlink(QFile::encodeName(scratch.filePath(QStringLiteral("to"))).constData());
        SharedFault why = SharedFault::None;
        if (folder.rename(QStringLiteral("from"), QStringLiteral("to"), replace, &why)) {
            ++renamed;
            struct stat st {};
            if (::lstat(QFile::encodeName(scratch.filePath(QStringLiteral("to"))).constData(), &st) != 0)
                wrong = QStringLiteral("nothing took the new name at try %1").arg(i);
            else if (!S_ISREG(st.st_mode))
                wrong = QStringLiteral("a link took the new name at try %1").arg(i);
        } else {
            ++refused;
        }
    }
    stop = true;
    other.join();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString();
    EXPECT_GT(renamed, 0);
    EXPECT_EQ(contentsOf(victim.root.path()), victimsFiles);
}

}  // namespace
