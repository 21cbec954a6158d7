// Where an SQLite company keeps its write-ahead log, as other accounts come to reach it: a
// table of layouts (a second name of the company at its owner's home, an ACL naming another
// account, a group that gains another account while the programs hold the company, the
// folder made the office's while they hold it, another program holding the company in its
// log in the office's folder). The first account's two writers save for a few seconds while
// the layout is made or changed and the other account cuts to nothing, every 50 ms, whatever
// lies beside the company: no writer dies, no save told as saved is lost, no writer maps an
// index the other account may write, one company is never kept in two logs; where the writes
// cannot go on soundly they are refused in Thai naming what to do, and once the cause is gone
// a save goes through. Real accounts (root makes them; without root the tests are skipped,
// save in CI), each program a process of its own.
#include "storvane/SharedFolderFixture.h"

#include <QRegularExpression>
#include <QThread>

using namespace sharedfolders;

namespace {

// A layout: where the first account's company is made, what is done to it before its writers
// start and while they save (shell text run as root: $1 the company file, $2 its folder, $3 the
// first account, $4 the second, $5 the office's group), and what its writers meet.
struct Layout {
    const char* what;
    bool own;  // the company in a folder of the first account's own (else the office's)
    const char* before;
    const char* whileHeld;
    bool secondName;    // the second writer opens the company by a second name at its owner's home
    bool otherProgram;  // the second account's own program holds the company in its log first
    const char* told;   // part of the Thai the writers' refused saves are told; nullptr: none refused
    bool bothAfter;     // the second account may write the company once the cause is gone
    bool secondFirst;   // ... and saves before the first account's next opening
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.what; }

// The second account's cuts: every side of the company cut to nothing every 50 ms for 2 s.
const char* const kCuts =
    "n=0; end=$(($(date +%s%N) + 2000000000)); while [ $(date +%s%N) -lt $end ]; do for s in -journal -wal -shm; "
    "do truncate -c -s 0 \"$1$s\" 2>/dev/null && [ -e \"$1$s\" ] && n=$((n + 1)); done; sleep 0.05; done; "
    "echo \"$n cut\"";

// The second account's own program holding the company in its log until its input ends (an
// earlier release, another tool: SQLite without the program's layer).
const char* const kHolder =
    "import sqlite3, sys\n"
    "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
    "c.execute('PRAGMA journal_mode = WAL')\n"
    "c.execute('CREATE TABLE IF NOT EXISTS tb_other (n INTEGER)')\n"
    "c.execute('INSERT INTO tb_other VALUES (1)')\n"
    "print('HOLDING', flush=True)\n"
    "sys.stdin.read()\n";

// The indexes the process maps that the account may write.
QStringList mappedIndexesWritableBy(SharedFolder& folder, const QString& account, qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    QSet<QString> indexes;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf('/');
        if (at >= 0 && line.trimmed().endsWith("-shm")) indexes.insert(QString::fromUtf8(line.mid(at).trimmed()));
    }
    QStringList writable;
    for (const QString& index : std::as_const(indexes))
        if (folder.runAs(account, QStringLiteral("/usr/bin/test"), {QStringLiteral("-w"), index}) == 0)
            writable << index;
    return writable;
}

class LogPlaces : public WithSharedFolder<::testing::TestWithParam<Layout>> {};

TEST_P(LogPlaces, NoWriterDiesNoToldSaveIsLostAndNoIndexAnotherAccountMayWriteIsMapped) {
    const Layout& l = GetParam();
    const QString a = folder.accountA(), b = folder.accountB();
    const QString helper = folder.addKilledWorkstation();
    ASSERT_FALSE(helper.isEmpty());
    QString data = folder.data;
    if (l.own) {
        // The account's own folder, which the second account may pass (its home's rights).
        ASSERT_NO_FATAL_FAILURE(makeOwnDataFolder(folder, a, true, &data));
    }
    ASSERT_NO_FATAL_FAILURE(makeCompanyIn(folder, a, data));
    ASSERT_NO_FATAL_FAILURE(fillCompany(folder, a, helper, data));
    const QString file = QDir(data).filePath(QStringLiteral("data/SDB1.db"));
    const auto asRoot = [&](const char* text) {
        return shellAsRoot(QLatin1String(text), {file, QFileInfo(file).absolutePath(), a, b, folder.group});
    };
    // The second name, made by the company's owner in a folder of its own.
    const QString link = folder.home(a) + QStringLiteral("/own/link.db");
    if (l.secondName) {
        ASSERT_EQ(folder.runAs(
                      a, QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("mkdir -m 0700 \"$(dirname \"$2\")\" && ln \"$1\" \"$2\""),
                       QStringLiteral("sh"), file, link}),
                  0);
    }
    ASSERT_TRUE(asRoot(l.before));
    QProcess* holder = nullptr;
    if (l.otherProgram) {
        holder =
            folder.start(b, QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(kHolder), file});
        ASSERT_EQ(SharedFolder::answer(holder), QStringLiteral("HOLDING"));
    }

    // The first account's two writers, for three seconds.
    struct Writer {
        QString name;
        QProcess* process;
        qint64 pid;
        QString first;  // its first line
    };
    QVector<Writer> writers;
    for (const QString& name : {QStringLiteral("W1"), QStringLiteral("W2")}) {
        const QString company = l.secondName && name == QLatin1String("W2") ? link : QStringLiteral("SDB1");
        QProcess* p = folder.start(a, helper, {QStringLiteral("savefor"), data, company, name, QStringLiteral("3000")});
        const QString ready = SharedFolder::answer(p);
        writers << Writer{name, p, ready.startsWith(QStringLiteral("READY ")) ? ready.section(u' ', 1).toLongLong() : 0,
                          ready};
        if (!l.otherProgram) {
            EXPECT_TRUE(ready.startsWith(QStringLiteral("READY ")))
                << name.toStdString() << ": " << ready.toStdString();
        } else {
            // Refused at its opening, in Thai, naming what to do.
            EXPECT_TRUE(ready.contains(QString::fromUtf8(l.told))) << ready.toStdString();
        }
    }
    QThread::msleep(500);
    ASSERT_TRUE(asRoot(l.whileHeld));
    QProcess* cutter = folder.start(b, QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), QLatin1String(kCuts), QStringLiteral("sh"), file});
    // While the other account cuts: no writer maps an index it may write.
    for (int look = 0; look < 6; ++look) {
        QThread::msleep(300);
        for (const Writer& w : std::as_const(writers)) {
            if (w.pid) {
                EXPECT_EQ(mappedIndexesWritableBy(folder, b, w.pid), QStringList()) << w.name.toStdString();
            }
        }
    }
    EXPECT_TRUE(cutter->waitForFinished(30000));

    QHash<QString, Told> told;
    for (const Writer& w : std::as_const(writers)) {
        EXPECT_TRUE(w.process->waitForFinished(30000));
        // Ended by itself: no signal ended it (a cut index mapped would have).
        EXPECT_EQ(w.process->exitStatus(), QProcess::NormalExit) << w.name.toStdString();
        const Told t = toldIn(QStringList{w.first} +
                              QString::fromUtf8(w.process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts));
        if (!l.otherProgram) {
            EXPECT_EQ(w.process->exitCode(), 0) << w.name.toStdString();
        }
        if (l.told) {
            EXPECT_GT(t.refused, 0) << w.name.toStdString() << " saved on";
            EXPECT_TRUE(t.why.contains(QString::fromUtf8(l.told))) << t.why.toStdString();
        } else {
            EXPECT_EQ(t.refused, 0) << t.why.toStdString();
        }
        // Told in Thai, none of the engine's words.
        static const QRegularExpression engine(QStringLiteral("nable|error|readonly|BEGIN|INSERT|PRAGMA|database"));
        EXPECT_FALSE(t.why.contains(engine)) << t.why.toStdString();
        told.insert(w.name, t);
    }
    // The other program ends (its own account's cuts of its index may have ended it already).
    if (holder) SharedFolder::leave(holder);

    // Every save told as saved is in the company, which is whole, by either name.
    QString said, err;
    EXPECT_EQ(folder.runAs(a, helper, {QStringLiteral("check"), data, QStringLiteral("SDB1")}, &said), 0);
    EXPECT_EQ(said, QStringLiteral("OPEN\nWHOLE ok"));
    const QSet<QString> saved = journalVouchersIn(file);
    for (auto it = told.begin(); it != told.end(); ++it)
        EXPECT_EQ(missingOf(saved, it.key(), it.value()), 0)
            << it.key().toStdString() << ": of " << it.value().saved.size() << " told as saved";

    // Once the cause is gone (the writers closed, the second name removed), a save goes
    // through: the first account's, then the second's where it may write the company.
    if (l.secondName) {
        ASSERT_EQ(folder.runAs(a, QStringLiteral("/bin/rm"), {link}), 0);
    }
    for (const QString& account : !l.bothAfter    ? QStringList{a}
                                  : l.secondFirst ? QStringList{b, a}
                                                  : QStringList{a, b}) {
        EXPECT_EQ(folder.runAs(account, helper,
                               {QStringLiteral("savefor"), data, account == a ? QStringLiteral("SDB1") : file,
                                QStringLiteral("AFTER") + account, QStringLiteral("1")},
                               &said, &err),
                  0)
            << err.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("\nTOLD 1")) && said.endsWith(QStringLiteral("REFUSED 0")))
            << account.toStdString() << ": " << said.toStdString();
    }
}

std::string layoutName(const ::testing::TestParamInfo<Layout>& info) {
    static const char* const names[] = {"ASecondNameAtTheOwnersHome",
                                        "AnAclNamingAnotherAccount",
                                        "AGroupThatGainsAnotherAccountWhileHeld",
                                        "TheFolderMadeTheOfficesWhileHeld",
                                        "TheIndexRemovedByItsOwnerWhileHeld",
                                        "AnotherProgramHoldingTheLogInTheOfficesFolder"};
    return names[info.index];
}

// An ACL naming the second account ($4), as the system keeps it, set by python (the office's
// machine may lack setfacl): the owner's rights, the account's and the mask `rights`, none to
// the group and others.
#define ACL_FOR(path, attribute, owner, rights)                                                       \
    "python3 -c \"import os, pwd, struct, sys; u = pwd.getpwnam(sys.argv[2]).pw_uid; e = [(1, " owner \
    ", 0xffffffff), (2, " rights ", u), (4, 0, 0xffffffff), (0x10, " rights                           \
    ", 0xffffffff), (0x20, 0, 0xffffffff)]; "                                                         \
    "os.setxattr(sys.argv[1], 'system.posix_acl_" attribute                                           \
    "', struct.pack('<I', 2) + "                                                                      \
    "b''.join(struct.pack('<HHI', *x) for x in e))\" " path " \"$4\""

INSTANTIATE_TEST_SUITE_P(
    Layouts, LogPlaces,
    ::testing::Values(Layout{"a second name of the office's company at its owner's home", false, nullptr, nullptr, true,
                             false, "hard link", true, false},
                      Layout{"an ACL naming the other account on the folder and the company", true,
                             ACL_FOR("\"$2\"", "access", "7", "7") " && " ACL_FOR(
                                 "\"$2\"", "default", "6", "6") " && " ACL_FOR("\"$1\"", "access", "6", "6"),
                             nullptr, false, false, nullptr, false, false},
                      Layout{"a group that gains the other account while the programs hold the company", true,
                             "chmod 0750 \"$2\" && chmod 0660 \"$1\"", "gpasswd -a \"$4\" \"$3\" >/dev/null", false,
                             false, "ปิดทุกโปรแกรม", true, false},
                      Layout{"the folder made the office's while the programs hold the company", true, nullptr,
                             "chgrp \"$5\" \"$2\" \"$1\" && chmod 2770 \"$2\" && chmod 0660 \"$1\"", false, false,
                             "ปิดทุกโปรแกรม", true, true},
                      Layout{"the log's index removed by its owner's own hand while the programs hold the company",
                             true, nullptr, "rm -f \"$1-shm\"", false, false, "ปิดทุกโปรแกรม", false, false},
                      Layout{"another program holding the company in its log in the office's folder", false, nullptr,
                             nullptr, false, true, "ปิดทุกโปรแกรม", true, false}),
    layoutName);

}  // namespace
