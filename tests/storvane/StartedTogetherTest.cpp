// Programs that start together on a company no program holds: three writers of the first
// account, started at once with Debian's umask (022), 30 rounds, on its company in a folder of
// its own, where the company keeps its write-ahead log and a round's first writer makes its
// log and its index (where the last ones of the round before removed them). A side being made is never taken for
// another account's, no writer is left reading alone: every save of every writer is done, and kept. Real accounts (root
// makes them; without root the test is skipped, save in CI), each writer a process of its own.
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
    const QString helper =
        folder.addProgram(QStringLiteral("killed-workstation"), QStringLiteral(SUMVERA_KILLED_WORKSTATION));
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
            Told t;
            for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
                if (line.startsWith(QStringLiteral("TOLD "))) t.saved << line.mid(5);
                if (line.startsWith(QStringLiteral("REFUSED "))) {
                    t.refused = line.section(u' ', 1, 1).toInt();
                    t.why = line.section(u' ', 2);
                }
            }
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
    QSet<QString> saved;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("together"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT docno FROM tb_gl_trans WHERE bookid = 'JV'")));
        while (q.next()) saved.insert(q.value(0).toString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("together"));
    int missing = 0;
    for (auto it = told.begin(); it != told.end(); ++it)
        for (const QString& n : it.value().saved) missing += saved.contains(it.key() + u'-' + n) ? 0 : 1;
    EXPECT_EQ(missing, 0);
}

}  // namespace
