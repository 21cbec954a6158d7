// Whether each debt is still open, as its row keeps it, against what the open-debt rule leaves
// open of it read from the history (the debt statements' road), on both engines: after receipts
// saved, changed and deleted by several processes at once on the same few debts of every class,
// each receipt one transaction; after receipts moved to another person and lines stored before
// the debts' identity was kept; and a customer's open debts read through the person's index and
// that flag alone.
#include "core/SvError.h"
#include "documents/DocumentFault.h"
#include "documents/debts/SettlementStore.h"
#include "opendebts/KeptOpenDebts.h"
#include "support/CompanyDbFixture.h"
#include "support/KeptOpenFlags.h"
#include "support/OpenPeriods.h"

#include <QRegularExpression>

#include <algorithm>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kCustomer = QStringLiteral("C1");

class KeptOpenDebtsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        openPeriods(conn);
        for (const char* who : {"C1", "C2"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
                         {QLatin1String(who), QLatin1String(who)});
        // A debt of every class kept on its own row: an opening balance, a debt document and a
        // credit sale under one number, an increase; each small enough to be settled in full.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_beginterm (docno, docdate, personid, taxno, amount) VALUES "
                           "('B1', '2024-01-05', 'C1', 'T-B1', 60)"));
        for (const char* module : {"AR", "SAL"})
            conn.Execute(
                QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                               "afterdiscount, amountvat) VALUES (?, 'D1', '2024-02-01', 'C1', 'T-D1', 75, 5)"),
                {QLatin1String(module)});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_adjustar (apprecord, doctype, docno, docdate, personid, taxno, "
                           "afterdiscount, amountvat, doc_effact) VALUES ('AR', 'DI', 'J1', '2024-02-03', "
                           "'C1', 'T-J1', 50, 0, '+')"));
    }

    // A cash receipt of the customer's debts of those keys, each paid what is given.
    static Settlement receipt(Connection& c, const QString& docno, const QString& person,
                              const QVector<std::pair<DebtKey, Decimal>>& paid) {
        Settlement s;
        s.side = Side::Sales;
        s.docno = docno;
        s.docdate = QDate(2024, 3, 1);
        s.personid = person;
        s.productType = 1;
        s.ledger = LedgerEntry::unposted();
        QVector<DebtKey> keys;
        for (const auto& [key, pay] : paid) keys << key;
        const QVector<OpenDebt> debts = OpenDebts(c, Side::Sales).list({person, {}, {}, keys});
        for (const auto& [key, pay] : paid)
            for (const OpenDebt& d : debts)
                if (d.key.debtClass == key.debtClass && d.key.module == key.module && d.key.docno == key.docno) {
                    DocumentLine l = Settlement::lineOf(d);
                    l.setAmount(settleline::Payment, pay);
                    s.lines << l;
                    s.payCash += pay;
                }
        return s;
    }
    static void save(Connection& c, const Settlement& s, const QString& stored = {}) {
        Transaction tx(c);
        SettlementStore(c, Side::Sales).save(s, stored, {});
        tx.commit();
    }
    static void remove(Connection& c, const QString& docno) {
        const std::optional<Settlement> shown = SettlementStore(c, Side::Sales).load(docno);
        Transaction tx(c);
        SettlementStore(c, Side::Sales).remove(docno, shown ? shown->version : std::nullopt);
        tx.commit();
    }
    static QVector<DebtKey> keys() {
        return {{DebtClass::Opening, QStringLiteral("AR"), {}, QStringLiteral("B1")},
                {DebtClass::Creation, QStringLiteral("AR"), {}, QStringLiteral("D1")},
                {DebtClass::Creation, QStringLiteral("SAL"), {}, QStringLiteral("D1")},
                {DebtClass::Adjustment, QStringLiteral("AR"), QStringLiteral("DI"), QStringLiteral("J1")}};
    }
    QStringList openNumbers(const QString& person) {
        QStringList out;
        for (const OpenDebt& d : OpenDebts(conn, Side::Sales).list({person, {}, {}, {}}))
            out << d.key.module + QLatin1Char(' ') + d.key.docno + QLatin1Char(' ') + d.open.toString(2);
        return out;
    }

    // A workstation in a process of its own: `rounds` receipts of the customer, each one
    // transaction, paying a part or all of what is open on one or two of its debts, or changing
    // or deleting one of its own saved before. The faults it met (a failure that is no
    // refusal of the store: a deadlock, a conflict told raw), written to `out`.
    static int settleBeside(const QString& text, int workstation, int rounds, int out) {
        Connection c;
        if (!c.Open(text)) return 100;
        std::mt19937 random(7919u * unsigned(workstation) + 17u);
        QStringList mine;
        QStringList faults;
        for (int i = 0; i < rounds; ++i) {
            try {
                QVector<OpenDebt> debts = OpenDebts(c, Side::Sales).list({kCustomer, {}, {}, {}});
                // Each debt settled: one of its own receipts deleted opens one again.
                const unsigned pick = debts.isEmpty() ? 19 : random() % 20;
                if (mine.isEmpty() && debts.isEmpty()) continue;
                if (pick < 11 || mine.isEmpty()) {
                    std::shuffle(debts.begin(), debts.end(), random);
                    QVector<std::pair<DebtKey, Decimal>> paid;
                    for (int n = 0; n < std::min<int>(int(debts.size()), pick % 3 == 0 ? 2 : 1); ++n) {
                        const Decimal left = debts[n].open;
                        // All that is open now and then, else a part of it.
                        const Decimal part = Decimal(qint64(1 + random() % 20));
                        paid.push_back({debts[n].key, random() % 3 == 0 || part > left ? left : part});
                    }
                    const QString docno = QStringLiteral("W%1-%2").arg(workstation).arg(i);
                    save(c, receipt(c, docno, kCustomer, paid));
                    mine << docno;
                } else if (pick < 15) {
                    const QString docno = mine[int(random() % mine.size())];
                    std::optional<Settlement> s = SettlementStore(c, Side::Sales).load(docno);
                    if (!s || s->lines.isEmpty()) continue;
                    DocumentLine& l = s->lines.first();
                    const Decimal pay = Decimal(qint64(1 + random() % 15));
                    s->payCash += pay - l.amount(settleline::Payment);
                    l.setAmount(settleline::Payment, pay);
                    save(c, *s, docno);
                } else {
                    const qsizetype at = qsizetype(random() % mine.size());
                    remove(c, mine[at]);
                    mine.removeAt(at);
                }
            } catch (const DocumentFault&) {
                // Refused as the store refuses: paid beyond what another left open meanwhile.
            } catch (const DbLockTimeout&) {
            } catch (const std::exception& e) {
                faults << QString::fromUtf8(e.what());
            }
        }
        const QByteArray told = faults.join(QLatin1Char('\n')).toUtf8();
        if (!told.isEmpty() && ::write(out, told.constData(), size_t(told.size())) < 0) return 101;
        return faults.isEmpty() ? 0 : 1;
    }
};

TEST_P(KeptOpenDebtsTest, SeveralWorkstationsSettlingTheSameDebtsAtOnceLeaveEachFlagAsTheRuleSays) {
    constexpr int kWorkstations = 4;
    constexpr int kRounds = 40;
    const QString text = connectionText();
    struct Worker {
        pid_t process = -1;
        int told = -1;
    };
    std::vector<Worker> workers;
    for (int w = 1; w <= kWorkstations; ++w) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t p = ::fork();
        if (p == 0) {
            ::close(fds[0]);
            _exit(settleBeside(text, w, kRounds, fds[1]));
        }
        ::close(fds[1]);
        workers.push_back({p, fds[0]});
    }
    for (const Worker& w : workers) {
        QByteArray told;
        char buf[512];
        for (ssize_t n; (n = ::read(w.told, buf, sizeof buf)) > 0;) told.append(buf, n);
        ::close(w.told);
        int status = 0;
        ASSERT_EQ(::waitpid(w.process, &status, 0), w.process);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << told.toStdString();
    }
    // The workstations' receipts settled the debts, some of them wholly.
    EXPECT_GT(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ar_receipt")).toInt(), kWorkstations);
    EXPECT_EQ(openFlagFaults(conn, Side::Sales), QStringList());
}

// A receipt moved to another person no longer settles the first person's debts, and a line
// stored before the debts' identity was kept settles by number and tax number: both kept so
// when the receipt changes, and a person's open debts are those the flags leave.
TEST_P(KeptOpenDebtsTest, AReceiptMovedToAnotherPersonAndLinesOfBeforeTheIdentityKeepTheFlags) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                       "afterdiscount, amountvat) VALUES ('AR', 'D2', '2024-02-01', 'C2', 'T-D2', 30, 0)"));
    const QVector<DebtKey> k = keys();
    save(conn, receipt(conn, QStringLiteral("R1"), kCustomer, {{k[0], Decimal(60)}, {k[1], Decimal(80)}}));
    EXPECT_EQ(openNumbers(kCustomer), (QStringList{"SAL D1 80.00", "AR J1 50.00"}));
    // The same receipt now the other customer's: C1's debts are open again, C2's settled.
    Settlement moved = receipt(conn, QStringLiteral("R1"), QStringLiteral("C2"),
                               {{{DebtClass::Creation, QStringLiteral("AR"), {}, QStringLiteral("D2")}, Decimal(30)}});
    moved.version = SettlementStore(conn, Side::Sales).load(QStringLiteral("R1"))->version;
    save(conn, moved, QStringLiteral("R1"));
    EXPECT_EQ(openNumbers(kCustomer), (QStringList{"AR B1 60.00", "AR D1 80.00", "SAL D1 80.00", "AR J1 50.00"}));
    EXPECT_EQ(openNumbers(QStringLiteral("C2")), QStringList());
    // A line of before the identity, naming D1 by number and tax number (both D1 of the
    // customer), on a receipt an earlier program saved and the upgrade kept; its receipt then
    // changed by this one to pay B1.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_receipt (docno, docdate, personid) VALUES ('R0', '2024-02-10', 'C1')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, docno_ref, taxno_ref, payment) VALUES "
                       "('R0', 1, 'D1', 'T-D1', 80)"));
    {
        Transaction tx(conn);
        KeptOpenDebts(conn, Side::Sales).keepAll();
        tx.commit();
    }
    EXPECT_EQ(openNumbers(kCustomer), (QStringList{"AR B1 60.00", "AR J1 50.00"}));
    Settlement again = receipt(conn, QStringLiteral("R0"), kCustomer, {{k[0], Decimal(60)}});
    again.version = SettlementStore(conn, Side::Sales).load(QStringLiteral("R0"))->version;
    save(conn, again, QStringLiteral("R0"));
    EXPECT_EQ(openNumbers(kCustomer), (QStringList{"AR D1 80.00", "SAL D1 80.00", "AR J1 50.00"}));
    remove(conn, QStringLiteral("R0"));
    EXPECT_EQ(openFlagFaults(conn, Side::Sales), QStringList());
}

// The customer's open debts are read through the person's index and the flag, whatever else
// the customer ever had: never a walk of every debt of the person.
TEST_P(KeptOpenDebtsTest, APersonsOpenDebtsAreReadThroughTheFlagsIndex) {
    QStringList sent;
    conn.traceStatements(&sent);
    OpenDebts(conn, Side::Sales).list({kCustomer, {}, {}, {}});
    conn.traceStatements(nullptr);
    QString sql;
    for (const QString& s : std::as_const(sent))
        if (s.contains(OpenDebts::historyView(Side::Sales))) sql = s;
    ASSERT_FALSE(sql.isEmpty()) << sent.join(QLatin1Char('\n')).toStdString();
    sql.remove(QRegularExpression(QStringLiteral("^(prepare|read): ")));
    int n = 0;
    if (isPg()) {
        for (int at = sql.indexOf(QLatin1Char('?')); at >= 0; at = sql.indexOf(QLatin1Char('?'), at))
            sql.replace(at, 1, QStringLiteral("$%1").arg(++n));
        conn.Execute(QStringLiteral("PREPARE open_read AS ") + sql);
        conn.Execute(QStringLiteral("SET enable_seqscan = off"));  // a few rows only
    }
    const QString plan = isPg() ? rowsOf(QStringLiteral("EXPLAIN EXECUTE open_read('C1')")).join(QLatin1Char('\n'))
                                : rowsOf(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {kCustomer}).join('\n');
    if (isPg()) conn.Execute(QStringLiteral("SET enable_seqscan = on"));
    for (const char* table : {"beginterm", "createar", "adjustar"}) {
        const QString index = QStringLiteral("ix_ar_%1_open").arg(QLatin1String(table));
        EXPECT_TRUE(plan.contains(isPg() ? index : index + QStringLiteral(" (personid=? AND isopen=?)")))
            << index.toStdString() << "\n"
            << plan.toStdString();
    }
}

}  // namespace

INSTANTIATE_DB_TEST(KeptOpenDebtsTest);
