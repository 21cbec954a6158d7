// An office at work, each workstation a process of its own: four save, change and delete
// documents of every kind that reaches the ledger (credit and cash sales, purchases, receipts
// and payments by cheque or transfer, debts, bank documents, clearings of the cheques in hand,
// other income and expense, journal vouchers), two more change and delete the documents of two of them at once with
// them (never a deadlock between a change and a delete of one document), while another transfers the journal, posts it
// and costs the stock again and again, its runs slowed at every step so that the saves meet them while they hold what
// they copy, each transfer telling passed over every voucher it read and left without its copy. At the end every
// journal voucher of a module, posted or not, is a copy of its document's staged voucher as it stands (none of a
// deleted document), and once the last transfer and post have run the debtors, the creditors, the bank books and the
// cheques in hand equal their accounts in the ledger.
#include "ledger/LedgerRuns.h"
#include "ledger/OfficeDesk.h"
#include "runs/LedgerRun.h"
#include "support/CompanyDbFixture.h"

#include <QProcess>

#include <memory>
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

    RunOutcome runOn(const QString& name, const std::function<void(LedgerRun&)>& body) {
        LedgerRun run(conn, name, 1);
        const RunOutcome o = run.run([&] { body(run); });
        message = run.message();
        return o;
    }
    // The office's day and the books checked after it.
    void workAnOffice();
    QString message;
};

TEST_P(OfficeTest, EveryVoucherAndBookAgreesWithTheDocumentsAfterAnOfficeWorkedBesideTransfersAndPosts) {
    workAnOffice();
}

// On SQLite a company on a network's file system keeps its rollback journal: there the run holds
// the write lock from a part's notes to its end, and its notes are its claims.
TEST_P(OfficeTest, TheSameHoldsForACompanyKeptInItsRollbackJournal) {
    if (isPg()) GTEST_SKIP() << "the server keeps no journal of a company's file";
    keepRollbackJournal();
    ASSERT_EQ(conn.Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    workAnOffice();
}

void OfficeTest::workAnOffice() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every transfer in one part, its steps slowed where rows are claimed, so that the receipts
    // and payments changed and deleted a moment after their save meet a part holding them;
    // where one writer works at a time, every save waits for the run going anyway.
    env.insert(QStringLiteral("SUMVERA_TRANSFER_SPAN"), QStringLiteral("1000000"));
    env.insert(QStringLiteral("SUMVERA_RUN_STEP_MS"), isPg() ? QStringLiteral("300") : QStringLiteral("10"));
    std::vector<std::unique_ptr<QProcess>> workstations;
    const auto start = [&](const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(SUMVERA_OFFICE_WORKSTATION), QStringList{connectionText()} + args);
        workstations.push_back(std::move(p));
    };
    for (int d = 1; d <= kDesks; ++d)
        start({QStringLiteral("desk"), QString::number(d), QString::number(kSeconds), QString::number(7 * d)});
    for (int d = 1; d <= kBeside; ++d)
        start({QStringLiteral("beside"), QString::number(d), QString::number(kSeconds), QString::number(11 * d)});
    start({QStringLiteral("runs"), QString::number(kSeconds)});
    office::Tally all;
    QStringList told;     // each workstation's day, for a failure's message
    int besideActed = 0;  // changes and deletes of the workstations beside a desk
    for (std::size_t i = 0; i < workstations.size(); ++i) {
        const auto& p = workstations[i];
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
        if (i >= std::size_t(kDesks) && i < std::size_t(kDesks + kBeside)) besideActed += t.changed + t.deleted;
    }
    // The office worked: documents of every kind came and went beside runs that went through.
    const std::string days = told.join(u'\n').toStdString();
    EXPECT_GT(all.changed, 0) << days;
    EXPECT_GT(all.deleted, 0) << days;
    EXPECT_GT(all.done, 1) << days;
    EXPECT_GT(besideActed, 0) << "no document was changed or deleted beside its desk\n" << days;
    EXPECT_GT(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequeresult")).toInt(), 0)
        << "no cheque was cleared";
    EXPECT_EQ(all.staleRefused, 0) << "a post met a voucher whose document changed or went since its transfer";
    EXPECT_EQ(office::journalFaults(conn), QStringList());

    TransferOptions o;
    for (const TransferModule& m : transferModules()) o.modules << m.code;
    o.dateFrom = {2024, 1, 1};
    o.dateTo = {2024, 12, 31};
    ASSERT_EQ(runOn(QStringLiteral("gl_transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
              RunOutcome::Done)
        << message.toStdString();
    ASSERT_EQ(runOn(QStringLiteral("gl_post"), [&](LedgerRun& r) { postVouchers(r, {}, false); }), RunOutcome::Done)
        << message.toStdString();
    EXPECT_EQ(office::journalFaults(conn), QStringList());
    EXPECT_EQ(office::bookFaults(conn), QStringList());
}

}  // namespace

INSTANTIATE_DB_TEST(OfficeTest);
