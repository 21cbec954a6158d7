// Workstations of the office killed inside their transactions: an SQLite company in the
// office's folder (2770, its rollback journal in TRUNCATE mode), the first account's saves and
// each kind of run (post, transfer, costing, backup, restore) killed at a random moment, 30
// rounds, each round's kill leaving a journal as SQLite leaves one (its header not synced yet,
// synced and hot, emptied). After each round the second account opens the company: never
// refused, it finds the company whole and every save and run told as done there. Real
// accounts (root makes them; without root the tests are skipped, save in CI), each program a
// process of its own.
#include "storvane/SharedFolderFixture.h"
#include "storvane/cMkCompany.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <iostream>
#include <map>
#include <random>

using namespace sharedfolders;

namespace {

constexpr int kRounds = 30;
constexpr int kFilled = 40;

// What a kill inside a transaction of each kind is, and whether a saver works beside it.
struct Killing {
    const char* what;
    const char* kind;  // "saves", or the run's kind of the workstation's "run"
};

void PrintTo(const Killing& k, std::ostream* os) { *os << k.what; }

// A program of the round: its process, the helper's own process it reports, what it told.
struct Worker {
    explicit Worker(const QString& n = {}) : name(n) {}
    QString name;
    QProcess* process = nullptr;
    qint64 pid = 0;
    QStringList lines;
};

// The journal as the kill left it, as SQLite reads it.
QString journalLeft(const QString& file) {
    QFile j(file + QStringLiteral("-journal"));
    if (!j.exists()) return QStringLiteral("none");
    if (!j.open(QIODevice::ReadOnly)) return QStringLiteral("unreadable");
    const QByteArray head = j.read(16);
    if (head.isEmpty()) return QStringLiteral("emptied");
    if (head.startsWith(QByteArray::fromHex("d9d505f920a163d7"))) return QStringLiteral("hot");
    if (head.size() == 16 && head.left(12) == QByteArray(12, '\0') && head.mid(12) != QByteArray(4, '\0'))
        return QStringLiteral("header not synced");
    return QStringLiteral("zero");
}

// Rows of a query of the company file, read as root once the other account has opened it.
QStringList readColumn(const QString& file, const QString& sql) {
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killed-read"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql))
                while (q.next()) out << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killed-read"));
    return out;
}

QSet<QString> toSet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

class KilledInsideTheirTransactions : public WithSharedFolder<::testing::TestWithParam<Killing>> {};

TEST_P(KilledInsideTheirTransactions, TheOtherAccountOpensTheCompanyWholeWithEverythingToldDone) {
    const Killing& k = GetParam();
    const QString kind = QLatin1String(k.kind);
    const QString a = folder.accountA(), b = folder.accountB();
    const QString helper = folder.addKilledWorkstation();
    ASSERT_FALSE(helper.isEmpty());
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString file = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db"));
    ASSERT_EQ(
        folder.runAs(a, helper, {QStringLiteral("fill"), folder.data, QStringLiteral("SDB1"), QString::number(kFilled)},
                     &out, &err),
        0)
        << out.toStdString() << err.toStdString();
    ASSERT_EQ(out, QStringLiteral("FILLED"));
    const bool restore = kind == QLatin1String("restore");
    if (restore) {
        ASSERT_EQ(folder.runAs(a, folder.helper,
                               {QStringLiteral("backup"), folder.data, QStringLiteral("SDB1"), QStringLiteral("ADMIN"),
                                QDir(folder.data).filePath(QStringLiteral("restored.zip"))},
                               &out, &err),
                  0)
            << out.toStdString() << err.toStdString();
    }

    std::mt19937 random(20240315u + unsigned(qHash(kind)));
    std::map<QString, int> left;  // how each round's kill left the journal
    int refusedOpenings = 0;
    QStringList toldRuns;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(QStringLiteral("round %1").arg(round).toStdString());
        // Two savers; or the run and a saver beside it; the restore alone (it holds the company).
        QVector<Worker> workers;
        const QString tag = QStringLiteral("R%1").arg(round);
        if (kind == QLatin1String("saves")) {
            workers << Worker(tag + QStringLiteral("A1")) << Worker(tag + QStringLiteral("A2"));
        } else {
            workers << Worker(tag + QStringLiteral("K"));
            if (!restore) workers << Worker(tag + QStringLiteral("S"));
        }
        for (Worker& w : workers) {
            const bool run = w.name.endsWith(u'K');
            w.process =
                folder.start(a, helper,
                             run ? QStringList{QStringLiteral("run"), folder.data, QStringLiteral("SDB1"), kind,
                                               restore ? QStringLiteral("restored") : w.name}
                                 : QStringList{QStringLiteral("save"), folder.data, QStringLiteral("SDB1"), w.name});
            const QString ready = SharedFolder::answer(w.process);
            ASSERT_TRUE(ready.startsWith(QStringLiteral("READY ")))
                << w.name.toStdString() << ": " << ready.toStdString();
            w.pid = ready.section(u' ', 1).toLongLong();
        }
        // At a random moment the first (the run, or a saver); the other a moment later, after
        // saving on beside what the first left (none of its saves refused).
        QThread::msleep(std::uniform_int_distribution<int>(20, 600)(random));
        for (const Worker& w : workers) {
            ::kill(pid_t(w.pid), SIGKILL);
            QThread::msleep(std::uniform_int_distribution<int>(50, 300)(random));
        }
        for (Worker& w : workers) {
            EXPECT_TRUE(w.process->waitForFinished(30000));
            w.lines = QString::fromUtf8(w.process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        }
        ++left[journalLeft(file)];

        // The other account opens the company: never refused, the company whole.
        QString said, why;
        folder.runAs(b, helper, {QStringLiteral("check"), folder.data, QStringLiteral("SDB1")}, &said, &why);
        if (!said.startsWith(QStringLiteral("OPEN"))) ++refusedOpenings;
        EXPECT_EQ(said, QStringLiteral("OPEN\nWHOLE ok")) << why.toStdString();

        // Every save told as saved is there, and what each run told it did: what a post told
        // done had saved before it posted, what a transfer told done had sold before it is in
        // the journal.
        const QStringList vouchers = readColumn(
            file, QStringLiteral("SELECT docno || ' ' || COALESCE(postgl, 0) FROM tb_gl_trans WHERE bookid = 'JV' AND "
                                 "docno LIKE '%1%'")
                      .arg(tag));
        QHash<QString, QString> posted;
        for (const QString& v : vouchers) posted.insert(v.section(u' ', 0, 0), v.section(u' ', 1));
        const QSet<QString> journal = toSet(readColumn(file, QStringLiteral("SELECT docno FROM tb_gl_trans")));
        const QSet<QString> sales = toSet(
            readColumn(file, QStringLiteral("SELECT docno FROM tb_sal_saledebit WHERE docno LIKE '%1%'").arg(tag)));
        for (const Worker& w : workers) {
            QStringList told, sold;
            for (const QString& line : w.lines) {
                if (line.startsWith(QStringLiteral("TOLD "))) told << w.name + u'-' + line.mid(5);
                if (line.startsWith(QStringLiteral("SOLD "))) sold << w.name + u'-' + line.mid(5);
                if (line.startsWith(QStringLiteral("DONE "))) toldRuns << line;
                if (line.startsWith(QStringLiteral("DONE post"))) {
                    for (const QString& docno : std::as_const(told))
                        EXPECT_EQ(posted.value(docno), QStringLiteral("1"))
                            << docno.toStdString() << " was told posted";
                }
                if (line.startsWith(QStringLiteral("DONE transfer"))) {
                    for (const QString& docno : std::as_const(sold))
                        EXPECT_TRUE(journal.contains(docno)) << docno.toStdString() << " was told transferred";
                }
                EXPECT_FALSE(line.startsWith(QStringLiteral("REFUSED")))
                    << w.name.toStdString() << ": " << line.toStdString();
            }
            for (const QString& docno : std::as_const(told))
                EXPECT_TRUE(posted.contains(docno)) << docno.toStdString() << " was told saved";
            for (const QString& docno : std::as_const(sold))
                EXPECT_TRUE(sales.contains(docno)) << docno.toStdString() << " was told saved";
        }
        // A restore killed is taken back whole, one told done leaves the archive's company.
        if (restore) {
            EXPECT_EQ(readColumn(file, QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE bookid = 'JV'")),
                      QStringList{QString::number(kFilled)});
        }
    }
    std::cout << "[ journals ] " << k.what << ":";
    for (const auto& [how, count] : left) std::cout << " " << how.toStdString() << " " << count;
    std::cout << "; openings refused " << refusedOpenings << " of " << kRounds << "; runs told done " << toldRuns.size()
              << std::endl;
    EXPECT_EQ(refusedOpenings, 0);
    if (kind != QLatin1String("saves")) {
        EXPECT_GT(toldRuns.size(), 0) << "no run was told done in any round";
    }
}

std::string killingName(const ::testing::TestParamInfo<Killing>& info) {
    static const char* const names[] = {"TwoSavers", "APost", "ATransfer", "ACosting", "ABackup", "ARestore"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledInsideTheirTransactions,
                         ::testing::Values(Killing{"two savers", "saves"}, Killing{"a post beside a saver", "post"},
                                           Killing{"a transfer beside a saver", "transfer"},
                                           Killing{"a costing beside a saver", "costing"},
                                           Killing{"a backup beside a saver", "backup"},
                                           Killing{"a restore", "restore"}),
                         killingName);

}  // namespace
