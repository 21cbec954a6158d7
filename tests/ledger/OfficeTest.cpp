// An office at work, each workstation a process of its own: four save, change and delete
// documents of every kind that reaches the ledger (credit and cash sales, purchases, receipts
// and payments by cheque or transfer, debts, bank documents, clearings of the cheques in hand,
// other income and expense, journal vouchers), two more change and delete the documents of two of them at once with
// them (never a deadlock between a change and a delete of one document), while another transfers the journal, posts it
// and costs the stock again and again, its runs slowed at every step so that the saves meet them while they hold what
// they copy, each transfer telling passed over every voucher it read and left without its copy (another workstation
// deletes a module's copy in the journal window beside a transfer's notes where saves go beside them, so that every day
// passes one over and that telling is compared). At the end every
// journal voucher of a module, posted or not, is a copy of its document's staged voucher as it stands (none of a
// deleted document), each debt's kept flag of whether it is still open is what the open-debt
// rule leaves open of it, and once the last transfer and post have run the debtors, the creditors, the bank books and
// the cheques in hand equal their accounts in the ledger. So again with the company in the office's shared folder,
// where it keeps its rollback journal, there also with workstations killed at random as they work.
#include "ledger/LedgerRuns.h"
#include "ledger/OfficeDesk.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "support/CompanyDbFixture.h"
#include "support/KeptOpenFlags.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDesks = 4;
constexpr int kBeside = 2;  // the desks a second workstation works beside
constexpr int kSeconds = 8;

class OfficeTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        office::fillMasters(conn, kDesks);
    }

    RunOutcome runOn(Connection& c, const QString& name, const std::function<void(LedgerRun&)>& body) {
        LedgerRun run(c, name, 1);
        const RunOutcome o = run.run([&] { body(run); });
        message = run.message();
        return o;
    }
    // The office's day on the company of `c` (its connection text `text`) and the books checked
    // after it; where `killing`, workstations are killed at random as they work, each started
    // again in its place, and every write told saved is checked against the company.
    void workAnOffice(Connection& c, const QString& text, bool killing = false);
    // A company made and filled in a folder the office's accounts share, opened on `company`; its
    // connection text.
    QString inSharedFolder(Connection& company);
    QString message;
};

TEST_P(OfficeTest, EveryVoucherAndBookAgreesWithTheDocumentsAfterAnOfficeWorkedBesideTransfersAndPosts) {
    workAnOffice(conn, connectionText());
}

// On SQLite a company on a network's file system keeps its rollback journal: there the run holds
// the write lock from a part's notes to its end, and its notes are its claims.
TEST_P(OfficeTest, TheSameHoldsForACompanyKeptInItsRollbackJournal) {
    if (isPg()) GTEST_SKIP() << "the server keeps no journal of a company's file";
    keepRollbackJournal();
    ASSERT_EQ(conn.Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    workAnOffice(conn, connectionText());
}

// The office's company in the folder its accounts share (a group's, set-group-id, 2770), where it
// keeps its rollback journal, emptied at each commit: the runs read beside the saves there too.
TEST_P(OfficeTest, TheSameHoldsInTheOfficesSharedFolder) {
    if (isPg()) GTEST_SKIP() << "the server keeps no file of the company beside the programs";
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the office's folder its group";
    Connection company;
    const QString text = inSharedFolder(company);
    if (HasFatalFailure()) return;
    workAnOffice(company, text);
}

// So again with workstations killed at random inside their work (a save's transaction, a run
// holding the write lock), each started again in its place: every write told saved is in the
// company, the journal a killed one left is rolled back by the next to open it, and the books agree.
TEST_P(OfficeTest, TheSameHoldsInTheOfficesSharedFolderWithWorkstationsKilled) {
    if (isPg()) GTEST_SKIP() << "the server keeps no file of the company beside the programs";
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the office's folder its group";
    Connection company;
    const QString text = inSharedFolder(company);
    if (HasFatalFailure()) return;
    workAnOffice(company, text, true);
}

QString OfficeTest::inSharedFolder(Connection& company) {
    const struct passwd* nobody = ::getpwnam("nobody");
    EXPECT_NE(nobody, nullptr);
    if (!nobody) return {};
    const QString folder = QDir(tempPath()).filePath(QStringLiteral("office"));
    const QByteArray path = QFile::encodeName(folder);
    EXPECT_EQ(::mkdir(path.constData(), 0700), 0);
    EXPECT_EQ(::chown(path.constData(), uid_t(-1), nobody->pw_gid), 0);
    EXPECT_EQ(::chmod(path.constData(), 02770), 0);
    ConnectionText t;
    t.engine = DbEngine::SQLite;
    t.dataSource = QDir(folder).filePath(QStringLiteral("SDB1.db"));
    // The company file its group's members may write, as the office's are.
    const int fd = ::open(QFile::encodeName(t.dataSource).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::fchmod(fd, 0660), 0);
    ::close(fd);
    EXPECT_TRUE(company.Open(t.toString())) << company.lastError().toStdString();
    schema::createSchema(company);
    schema::InitialAdmin admin;
    admin.passwordHash = adminHash();
    schema::insertInitialValues(company, admin);
    office::fillMasters(company, kDesks);
    EXPECT_EQ(company.Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("truncate"));
    return t.toString();
}

void OfficeTest::workAnOffice(Connection& c, const QString& text, bool killing) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every transfer in one part, its steps slowed where rows are claimed, so that the receipts
    // and payments changed and deleted a moment after their save meet a part holding them;
    // where one writer works at a time, every save waits for the run going anyway.
    env.insert(QStringLiteral("SUMVERA_TRANSFER_SPAN"), QStringLiteral("1000000"));
    env.insert(QStringLiteral("SUMVERA_RUN_STEP_MS"), isPg() ? QStringLiteral("300") : QStringLiteral("10"));
    // A workstation: its role (desk, beside, runs), the desk it works at, its process, its log.
    struct Workstation {
        QString role;
        int desk = 0;
        std::unique_ptr<QProcess> process;
        int log = -1;  // in logs
        bool killed = false;
    };
    std::vector<Workstation> workstations;
    QVector<office::WriteLog> logs;
    QElapsedTimer since;
    since.start();
    int started = 0;
    const auto start = [&](const QString& role, int desk) {
        Workstation w{role, desk, std::make_unique<QProcess>(), -1, false};
        w.process->setProcessEnvironment(env);
        // What is left of the day; a workstation started again in place of one killed numbers
        // its documents and its descriptions apart from the one before.
        const QString seconds = QString::number(std::max<qint64>(1, (kSeconds * 1000 - since.elapsed()) / 1000));
        const QString first = QString::number(10000 * (started++) + (role == QLatin1String("beside") ? 500000 : 0));
        QStringList args{text, role};
        if (role != QLatin1String("runs")) {
            w.log = int(logs.size());
            logs << office::WriteLog{QDir(tempPath()).filePath(QStringLiteral("writes-%1.txt").arg(started)), -1};
            args << QString::number(desk) << seconds << QString::number(7 * desk + 13 * started) << first
                 << logs.back().path;
        } else {
            args << seconds;
        }
        w.process->start(QStringLiteral(SUMVERA_OFFICE_WORKSTATION), args);
        w.process->waitForStarted();
        workstations.push_back(std::move(w));
    };
    for (int d = 1; d <= kDesks; ++d) start(QStringLiteral("desk"), d);
    for (int d = 1; d <= kBeside; ++d) start(QStringLiteral("beside"), d);
    start(QStringLiteral("runs"), 0);
    int kills = 0;
    if (killing) {
        // A workstation killed at random a moment at a time (most of a workstation's time is
        // spent inside a transaction: a save's, or a run's that holds the write lock), and one
        // started again in its place.
        std::mt19937 random(20240315);
        while (since.elapsed() < (kSeconds - 1) * 1000) {
            QThread::msleep(300 + random() % 700);
            std::vector<std::size_t> live;
            for (std::size_t i = 0; i < workstations.size(); ++i)
                if (!workstations[i].killed && workstations[i].process->state() == QProcess::Running) live.push_back(i);
            if (live.empty()) break;
            Workstation& w = workstations[live[random() % live.size()]];
            w.process->kill();
            ASSERT_TRUE(w.process->waitForFinished(10000)) << "a killed workstation did not end";
            w.killed = true;
            ++kills;
            if (w.log >= 0) logs[w.log].killedNs = office::monotonicNs();
            const QString role = w.role;
            start(role, w.desk);
        }
    }
    office::Tally all;
    QStringList told;     // each workstation's day, for a failure's message
    int besideActed = 0;  // changes and deletes of the workstations beside a desk
    for (const Workstation& w : workstations) {
        if (w.killed) continue;
        const auto& p = w.process;
        ASSERT_TRUE(p->waitForFinished(120000)) << "a workstation did not end";
        const office::Tally t = office::Tally::fromText(QString::fromUtf8(p->readAllStandardOutput()));
        EXPECT_EQ(p->exitCode(), 0) << QString::fromUtf8(p->readAllStandardError()).toStdString();
        EXPECT_EQ(t.faults, QStringList());
        told << t.text();
        all.saved += t.saved;
        all.changed += t.changed;
        all.deleted += t.deleted;
        all.done += t.done;
        all.staleRefused += t.staleRefused;
        all.passed += t.passed;
        if (w.role == QLatin1String("beside")) besideActed += t.changed + t.deleted;
    }
    // The office worked: documents of every kind came and went beside runs that went through.
    const std::string days = told.join(u'\n').toStdString();
    EXPECT_GT(all.changed, 0) << days;
    EXPECT_GT(all.deleted, 0) << days;
    EXPECT_GT(all.done, 1) << days;
    EXPECT_GT(besideActed, 0) << "no document was changed or deleted beside its desk\n" << days;
    if (killing) {
        EXPECT_GE(kills, 4);
    }
    EXPECT_GT(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequeresult")).toInt(), 0)
        << "no cheque was cleared";
    EXPECT_EQ(all.staleRefused, 0) << "a post met a voucher whose document changed or went since its transfer";
    EXPECT_EQ(office::journalFaults(c), QStringList());
    if (killing) {
        EXPECT_EQ(office::toldWriteFaults(c, logs), QStringList());
    }
    // Whether each debt is still open, as the workstations' saves, changes and deletes left it.
    for (const Side side : {Side::Sales, Side::Purchase}) EXPECT_EQ(openFlagFaults(c, side), QStringList());

    TransferOptions o;
    for (const TransferModule& m : transferModules()) o.modules << m.code;
    o.dateFrom = {2024, 1, 1};
    o.dateTo = {2024, 12, 31};
    ASSERT_EQ(runOn(c, QStringLiteral("gl_transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
              RunOutcome::Done)
        << message.toStdString();
    ASSERT_EQ(runOn(c, QStringLiteral("gl_post"), [&](LedgerRun& r) { postVouchers(r, {}, false); }), RunOutcome::Done)
        << message.toStdString();
    EXPECT_EQ(office::journalFaults(c), QStringList());
    EXPECT_EQ(office::bookFaults(c), QStringList());
}

}  // namespace

INSTANTIATE_DB_TEST(OfficeTest);
