// Programs that start together on a company no program holds: three writers of the first
// account, started at once with Debian's umask (022), 30 rounds, on its company in a folder of
// its own, where the company keeps its write-ahead log and a round's first writer makes its
// log and its index (where the last ones of the round before removed them). A side being made is never taken for
// another account's, no writer is left reading alone: every save of every writer is done, and kept. And six
// workstations of two accounts started at once on a company whose file says it is in its log, copied into the
// office's folder: one takes it back, the others wait for it, none is refused. Real accounts (root makes them;
// without root the tests are skipped, save in CI), each writer a process of its own.
#include "storvane/SharedFolderFixture.h"

#include <QElapsedTimer>

using namespace sharedfolders;

namespace {

constexpr int kRounds = 30;
constexpr int kWriters = 3;
constexpr int kSaves = 15;

using StartedTogether = WithSharedFolder<::testing::Test>;

TEST_F(StartedTogether, ThreeWritersStartedAtOnceOnACompanyNoProgramHoldsAreNeverRefused) {
    const QString a = folder.accountA();
    const QString helper = folder.addKilledWorkstation();
    ASSERT_FALSE(helper.isEmpty());
    ASSERT_EQ(folder.umask, QStringLiteral("022"));
    // The account's own data folder, in its home.
    QString data;
    ASSERT_NO_FATAL_FAILURE(makeOwnDataFolder(folder, a, false, &data));
    ASSERT_NO_FATAL_FAILURE(makeCompanyIn(folder, a, data));
    const QString file = QDir(data).filePath(QStringLiteral("data/SDB1.db"));
    ASSERT_NO_FATAL_FAILURE(fillCompany(folder, a, helper, data));

    int refusedWriters = 0;
    int indexMade = 0;  // rounds whose first writer made the log and its index
    QStringList firstRefusals;
    QHash<QString, Told> told;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(QStringLiteral("round %1").arg(round).toStdString());
        // No program holds the company; its log and index went with the last one, unless the
        // last two closed it at once (then neither could have it alone to remove them).
        if (!QFileInfo::exists(file + QStringLiteral("-shm"))) ++indexMade;
        QVector<QProcess*> writers;
        for (int w = 1; w <= kWriters; ++w) {
            QProcess* p = folder.start(a, helper,
                                       {QStringLiteral("together"), data, QStringLiteral("SDB1"),
                                        QStringLiteral("R%1W%2").arg(round).arg(w), QString::number(kSaves)});
            ASSERT_TRUE(SharedFolder::answer(p).startsWith(QStringLiteral("WAITING")));
            writers << p;
        }
        // All at once.
        for (QProcess* p : writers) p->write("go\n");
        for (QProcess* p : writers) p->waitForBytesWritten(10000);
        for (int w = 0; w < kWriters; ++w) {
            QProcess* p = writers[w];
            const QString name = QStringLiteral("R%1W%2").arg(round).arg(w + 1);
            EXPECT_TRUE(p->waitForFinished(60000));
            const Told t = toldIn(QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts));
            if (t.refused > 0 || t.saved.size() != kSaves) {
                ++refusedWriters;
                firstRefusals << t.why;
            }
            EXPECT_EQ(t.saved.size(), kSaves) << name.toStdString() << ": " << t.why.toStdString();
            told.insert(name, t);
        }
    }
    EXPECT_EQ(refusedWriters, 0) << "of " << kRounds * kWriters
                                 << " writers; the first refused: " << firstRefusals.value(0).toStdString();
    EXPECT_GT(indexMade, 0) << "no round made the company's log and index anew";
    // Every save told as saved, by the voucher's number.
    const QSet<QString> saved = journalVouchersIn(file);
    int missing = 0;
    for (auto it = told.begin(); it != told.end(); ++it) missing += missingOf(saved, it.key(), it.value());
    EXPECT_EQ(missing, 0);
}

}  // namespace

// A company last kept in its log (its file says so: made in an account's own folder, then copied
// into the office's folder) opened by six workstations of the office at once, half of them
// saving, 30 rounds, the file copied in anew each round: the first to have it alone takes it
// back to its journal, the others wait for that as they wait for a writer, and none is refused
// (none told of another program: there is none). Every save told is kept.
TEST_F(StartedTogether, SixWorkstationsOnACompanyInItsLogCopiedIntoTheOfficesFolderAreNeverRefused) {
    constexpr int kTogether = 6;
    const QString a = folder.accountA(), b = folder.accountB();
    const QString helper = folder.addKilledWorkstation();
    ASSERT_FALSE(helper.isEmpty());
    // The company in its log, as an account's own folder leaves it.
    QString own, ownFile;
    ASSERT_NO_FATAL_FAILURE(makeFilledCompanyOfOwn(folder, a, helper, &own, &ownFile));
    QByteArray inLog;
    {
        QFile f(ownFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        inLog = f.readAll();
    }
    ASSERT_GT(inLog.size(), 100);
    ASSERT_EQ(int(inLog[18]), 2) << "the company's file does not say it is in its log";
    // The office's company of that data group, replaced by the copy each round.
    ASSERT_NO_FATAL_FAILURE(makeCompanyIn(folder, a, folder.data));
    const QString file = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db"));

    int refusedWorkstations = 0;
    QStringList firstRefusals;
    QHash<QString, Told> told;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(QStringLiteral("round %1").arg(round).toStdString());
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(inLog) == inLog.size());
        }
        for (const char* side : {"-journal", "-wal", "-shm"}) QFile::remove(file + QLatin1String(side));
        QVector<QProcess*> stations;
        QStringList names;
        for (int w = 1; w <= kTogether; ++w) {
            const QString name = QStringLiteral("R%1W%2").arg(round).arg(w);
            QProcess* p = folder.start(w % 2 ? a : b, helper,
                                       {QStringLiteral("together"), folder.data, QStringLiteral("SDB1"), name,
                                        QString::number(w <= kTogether / 2 ? kSaves : 0)});
            ASSERT_TRUE(SharedFolder::answer(p).startsWith(QStringLiteral("WAITING")));
            stations << p;
            names << name;
        }
        for (QProcess* p : stations) p->write("go\n");
        for (QProcess* p : stations) p->waitForBytesWritten(10000);
        for (int w = 0; w < kTogether; ++w) {
            QProcess* p = stations[w];
            EXPECT_TRUE(p->waitForFinished(60000));
            const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            const Told t = toldIn(lines);
            // Its end told ("REFUSED 0" where nothing was refused).
            const bool ended = !lines.isEmpty() && lines.last().startsWith(QStringLiteral("REFUSED 0"));
            if (!ended || t.refused > 0) {
                ++refusedWorkstations;
                firstRefusals << t.why;
            }
            told.insert(names[w], t);
        }
    }
    EXPECT_EQ(refusedWorkstations, 0) << "of " << kRounds * kTogether
                                      << " workstations; the first refused: " << firstRefusals.value(0).toStdString();
    for (const QString& why : std::as_const(firstRefusals)) {
        EXPECT_FALSE(why.contains(QStringLiteral("โปรแกรมอื่น"))) << why.toStdString();
    }
    // The saves of the last round (each round's copy replaced the rounds before).
    const QSet<QString> saved = journalVouchersIn(file);
    int missing = 0;
    for (auto it = told.begin(); it != told.end(); ++it)
        if (it.key().startsWith(QStringLiteral("R%1W").arg(kRounds))) missing += missingOf(saved, it.key(), it.value());
    EXPECT_EQ(missing, 0);
}
