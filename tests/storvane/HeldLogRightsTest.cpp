// The rights of a company held in its write-ahead log changed under its programs: a table of
// changes (the folder and all in it made the office's, an ACL naming another account, that
// account added to the group, the owner's recursive widening, a widening of a moment put
// back). The first account's two writers save while the change is made; the other account
// opens the log and its index the moment it may, and keeps what it opened; once the programs
// have met the change, it cuts both through those descriptors. No writer dies, no save told as
// saved is lost, and what the other account holds is no longer the company's log: the next
// opening saves beside it. Real accounts (root makes them; without root the tests are
// skipped, save in CI), each program a process of its own.
#include "storvane/SharedFolderFixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

using namespace sharedfolders;

namespace {

// A change: shell text run as root before the writers start and while they save ($1 the
// company file, $2 its folder, $3 the first account, $4 the second, $5 the office's group).
struct Change {
    const char* what;
    const char* name;
    const char* before;
    const char* change;
    bool openerAfter;  // the other account's opener starts once the change is made (it needs the group)
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

// The other account opens the log and its index to write, again and again, the moment it may
// (for two seconds at most), prints "OPENED" with the inode of each it holds, then cuts what it
// holds to nothing when a line comes and prints "CUT" with how many it cut.
const char* const kOpener =
    "import os, sys, time\n"
    "names = [sys.argv[1] + '-wal', sys.argv[1] + '-shm']\n"
    "held = {}\n"
    "print('LOOKING', flush=True)\n"
    "end = time.monotonic() + 2\n"
    "while time.monotonic() < end and len(held) < len(names):\n"
    "    for n in names:\n"
    "        if n not in held:\n"
    "            try:\n"
    "                held[n] = os.open(n, os.O_RDWR | os.O_NOFOLLOW | os.O_NONBLOCK)\n"
    "            except OSError:\n"
    "                pass\n"
    "print('OPENED ' + ' '.join('%s=%d' % (n, os.fstat(f).st_ino) for n, f in held.items()), flush=True)\n"
    "sys.stdin.readline()\n"
    "for f in held.values():\n"
    "    os.ftruncate(f, 0)\n"
    "print('CUT %d' % len(held), flush=True)\n"
    "sys.stdin.read()\n";

class HeldLogRights : public WithSharedFolder<::testing::TestWithParam<Change>> {};

TEST_P(HeldLogRights, NoWriterDiesNoToldSaveIsLostAndWhatTheOtherAccountOpenedIsNoLongerTheCompanys) {
    const Change& c = GetParam();
    const QString a = folder.accountA(), b = folder.accountB();
    const QString helper = folder.addKilledWorkstation();
    ASSERT_FALSE(helper.isEmpty());
    // The first account's own folder, which the second account may pass.
    QString data, file;
    ASSERT_NO_FATAL_FAILURE(makeFilledCompanyOfOwn(folder, a, helper, &data, &file));
    const auto asRoot = [&](const char* text) {
        return shellAsRoot(QLatin1String(text), {file, QFileInfo(file).absolutePath(), a, b, folder.group});
    };
    ASSERT_TRUE(asRoot(c.before));

    QVector<QProcess*> writers;
    for (const QString& name : {QStringLiteral("W1"), QStringLiteral("W2")}) {
        QProcess* p = folder.start(
            a, helper, {QStringLiteral("savefor"), data, QStringLiteral("SDB1"), name, QStringLiteral("5000")});
        const QString ready = SharedFolder::answer(p);
        ASSERT_TRUE(ready.startsWith(QStringLiteral("READY "))) << ready.toStdString();
        writers << p;
    }
    QThread::msleep(500);
    // Both writers hold the company in its log now.
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-shm")));
    const auto startOpener = [&] {
        QProcess* p =
            folder.start(b, QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(kOpener), file});
        EXPECT_EQ(SharedFolder::answer(p), QStringLiteral("LOOKING"));
        return p;
    };
    QProcess* opener = c.openerAfter ? nullptr : startOpener();
    ASSERT_TRUE(asRoot(c.change));
    if (!opener) opener = startOpener();
    const QString opened = SharedFolder::answer(opener);
    ASSERT_TRUE(opened.startsWith(QStringLiteral("OPENED"))) << opened.toStdString();
    // What the other account holds, by its name.
    QHash<QString, ino_t> held;
    for (const QString& one : opened.mid(7).split(u' ', Qt::SkipEmptyParts))
        held.insert(one.section(u'=', 0, 0), one.section(u'=', 1).toULongLong());
    // The programs meet the change: once none of what the other account holds stands under its
    // name any more (two seconds at most), it cuts what it holds.
    QElapsedTimer since;
    since.start();
    const auto stillNamed = [&] {
        for (auto it = held.begin(); it != held.end(); ++it) {
            struct stat st {};
            if (::lstat(QFile::encodeName(it.key()).constData(), &st) == 0 && st.st_ino == it.value()) return true;
        }
        return false;
    };
    while (stillNamed() && since.elapsed() < 2000) QThread::msleep(5);
    EXPECT_EQ(SharedFolder::answer(opener, "cut"), QStringLiteral("CUT %1").arg(held.size()));

    QHash<QString, Told> told;
    for (int w = 0; w < writers.size(); ++w) {
        QProcess* p = writers[w];
        const QString name = QStringLiteral("W%1").arg(w + 1);
        EXPECT_TRUE(p->waitForFinished(60000));
        // Ended by itself: no signal ended it (a cut index mapped would have).
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << name.toStdString();
        EXPECT_EQ(p->exitCode(), 0) << name.toStdString();
        const Told t = toldIn(QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts));
        // A refusal told in Thai, none of the engine's words.
        static const QRegularExpression engine(QStringLiteral("nable|error|readonly|BEGIN|INSERT|PRAGMA|database"));
        EXPECT_FALSE(t.why.contains(engine)) << t.why.toStdString();
        EXPECT_FALSE(t.saved.isEmpty()) << name.toStdString();
        told.insert(name, t);
    }
    SharedFolder::leave(opener);

    // Every save told as saved is in the company, which is whole.
    QString said, err;
    EXPECT_EQ(folder.runAs(a, helper, {QStringLiteral("check"), data, QStringLiteral("SDB1")}, &said), 0);
    EXPECT_EQ(said, QStringLiteral("OPEN\nWHOLE ok"));
    const QSet<QString> saved = journalVouchersIn(file);
    for (auto it = told.begin(); it != told.end(); ++it)
        EXPECT_EQ(missingOf(saved, it.key(), it.value()), 0)
            << it.key().toStdString() << ": of " << it.value().saved.size() << " told as saved";
    // The programs closed, the first account saves again, beside what the other account holds.
    EXPECT_EQ(folder.runAs(a, helper,
                           {QStringLiteral("savefor"), data, QStringLiteral("SDB1"), QStringLiteral("AFTER"),
                            QStringLiteral("1")},
                           &said, &err),
              0)
        << err.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("\nTOLD 1")) && said.endsWith(QStringLiteral("REFUSED 0")))
        << said.toStdString();
}

std::string changeName(const ::testing::TestParamInfo<Change>& info) { return info.param.name; }

// An ACL naming the second account ($4), as the system keeps it, set by python (the office's
// machine may lack setfacl) on every path given and, with `tree`, on everything under the
// folders given: the owner's rights, the account's and the mask `rights`, none to the group
// and others (a folder takes the account's search right too).
#define ACL_FOR(paths, tree)                                                                                    \
    "python3 -c \"import os, pwd, struct, sys\n"                                                                \
    "u = pwd.getpwnam(sys.argv[1]).pw_uid\n"                                                                    \
    "def acl(p):\n"                                                                                             \
    "  r = 7 if os.path.isdir(p) else 6\n"                                                                      \
    "  e = [(1, r, 0xffffffff), (2, r, u), (4, 0, 0xffffffff), (0x10, r, 0xffffffff), (0x20, 0, 0xffffffff)]\n" \
    "  os.setxattr(p, 'system.posix_acl_access', struct.pack('<I', 2) + b''.join(struct.pack('<HHI', *x) "      \
    "for x in e), follow_symlinks=False)\n"                                                                     \
    "for p in sys.argv[2:]:\n"                                                                                  \
    "  acl(p)\n"                                                                                                \
    "  for d, ds, fs in (os.walk(p) if " tree                                                                   \
    " else []):\n"                                                                                              \
    "    for n in ds + fs: acl(os.path.join(d, n))\n"                                                           \
    "\" \"$4\" " paths

INSTANTIATE_TEST_SUITE_P(
    Changes, HeldLogRights,
    ::testing::Values(
        Change{"the folder and all in it given the office's group, the folder 2770", "TheFolderMadeTheOffices", nullptr,
               "chgrp \"$5\" \"$2\" \"$2\"/* && chmod 2770 \"$2\" && chmod 0660 \"$2\"/*", false},
        Change{"an ACL naming the other account on the folder, the company and its log", "AnAclForTheOtherAccount",
               nullptr, ACL_FOR("\"$2\" \"$1\" \"$1-wal\" \"$1-shm\"", "False"), false},
        Change{"the other account added to the group of the folder and the company", "AMemberAddedToTheGroup",
               "chmod 2770 \"$2\" && chmod 0660 \"$1\"", "gpasswd -a \"$4\" \"$3\" >/dev/null", true},
        Change{"the owner's recursive ACL over the folder", "ARecursiveAcl", nullptr, ACL_FOR("\"$2\"", "True"), false},
        Change{"the owner's recursive chmod -R g+rwX over a folder of the office's group", "ARecursiveGroupWidening",
               "chgrp -R \"$5\" \"$2\" && chmod 2750 \"$2\" && chmod 0640 \"$1\"", "chmod -R g+rwX \"$2\"", false},
        Change{"the folder, the company and its log widened for 20 ms and put back", "AWideningOfAMomentPutBack",
               "chgrp -R \"$5\" \"$2\" && chmod 2750 \"$2\" && chmod 0640 \"$1\"",
               "chmod g+w \"$2\" \"$1\" \"$1-wal\" \"$1-shm\" && sleep 0.02 && "
               "chmod g-w \"$2\" \"$1\" && chmod -f g-w \"$1-wal\" \"$1-shm\"; true",
               false}),
    changeName);

}  // namespace
