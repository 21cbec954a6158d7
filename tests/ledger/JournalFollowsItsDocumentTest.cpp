// The journal's unposted copy of a document's voucher follows the document, for every family
// that stages one: a journal voucher read before its document was changed and transferred
// again is not saved over the later copy, even where the document's save removed the copy
// and the transfer made it again; a transfer running while the document's change is being
// saved copies the voucher that change stages, never the one it replaces; and one running
// while the document's delete is held copies nothing of it.
#include "core/Utf8.h"
#include "db/DbValue.h"
#include "documents/bank/BankDocument.h"
#include "documents/cheques/ChequeResult.h"
#include "documents/debts/DebtDocument.h"
#include "documents/debts/Settlement.h"
#include "documents/debts/SettlementStore.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/otherincome/OtherIncomeExpense.h"
#include "documents/trading/TradingDocument.h"
#include "ledger/LedgerRuns.h"
#include "opendebts/OpenDebts.h"
#include "runs/LedgerRun.h"
#include "support/CompanyDbFixture.h"
#include "support/KeptLedgerMonths.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"
#include "support/PlainDocuments.h"

#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// The voucher typed on the document's ledger page: `amount` from 1100 to 2100 in book JV,
// branch BR1.
LedgerEntry typedEntry(const QString& docno, const Decimal& amount) {
    LedgerEntry e;
    e.post = true;
    e.edit = true;
    e.edited = true;
    e.book = QStringLiteral("JV");
    e.branch = QStringLiteral("BR1");
    e.docno = docno;
    e.description = QStringLiteral("voucher");
    postings::VoucherLine dr;
    dr.accno = QStringLiteral("1100");
    dr.debit = amount;
    postings::VoucherLine cr;
    cr.accno = QStringLiteral("2100");
    cr.credit = amount;
    e.lines = {dr, cr};
    return e;
}

// A family's document numbered `docno` that stages the typed voucher: saved new, or the
// stored one read and saved with the voucher of another amount, inside the caller's
// transaction.
using SaveWithVoucher = std::function<void(Connection&, const Decimal& amount, bool isNew)>;

struct StagingCase {
    QString name;
    QString docno;
    SaveWithVoucher save;
    std::function<void(Connection&)> remove;  // the stored document deleted
};

// Saves `fresh` when new, else the stored document `load` reads, each with the voucher of
// `amount`; `store(c, doc, isNew)` saves.
template <class Doc, class Load, class Store>
SaveWithVoucher savedWith(Doc fresh, Load load, Store store) {
    return [=](Connection& c, const Decimal& amount, bool isNew) {
        Doc d = fresh;
        if (!isNew) {
            const std::optional<Doc> stored = load(c);
            if (!stored) throw std::runtime_error("the document was not read back");
            d = *stored;
        }
        d.ledger = typedEntry(d.docno, amount);
        store(c, d, isNew);
    };
}

class JournalFollowsItsDocumentTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        openPeriods(conn);
        const char* masters[] = {
            "INSERT INTO tb_ar_person (id, name) VALUES ('P01', 'customer')",
            "INSERT INTO tb_ap_person (id, name) VALUES ('P01', 'supplier')",
            "INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')",
            "INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')",
            "INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES ('G1', 'goods', 'U1')",
            "INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')",
            "INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('BR1', 'main')",
            "INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES ('1100', 'cash', 1, 0)",
            "INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES ('2100', 'payable', 1, 0)",
            "INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('BBL', 'bangkok')",
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no, bankid) VALUES ('B1', 'SAV', 'one', "
            "'1100', 'BBL')",
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no, bankid) VALUES ('B2', 'CUR', 'two', "
            "'1100', 'BBL')",
            "INSERT INTO tb_gl_template (tempid, tempname, bookid) VALUES ('TI', 'income', 'JV')",
            // A received cheque in the register, and a debt of 1,000 on each side.
            "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, docdate, personid, acc_id, "
            "bankid, chqno, chqdate, chqstatus, amount, inout, depositchq, status) VALUES ('CHQ', '', 'R1', '', 1, "
            "'2024-03-01', 'P01', NULL, 'BBL', '101', '2024-03-01', 'W', 1000, 'I', 'N', 'N')",
            "INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, afterdiscount, amountvat) "
            "VALUES ('M', 'OD1', '2024-02-01', 'P01', 'T-OD1', 1000, 0)",
            "INSERT INTO tb_ap_createap (apprecord, docno, docdate, personid, taxno, afterdiscount, amountvat) "
            "VALUES ('M', 'OD1', '2024-02-01', 'P01', 'T-OD1', 1000, 0)",
            // Numbers as typed.
            "UPDATE tb_sys_docruning SET running_yn = 0",
        };
        for (const char* sql : masters) conn.Execute(QString::fromUtf8(sql));
        ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    }

    void TearDown() override {
        other.Close();
        CompanyDbTest::TearDown();
    }

    // The families' documents, numbered D-1 on, each number followed by `suffix`.
    QVector<StagingCase> cases(const QString& suffix = QString());

    // The transfer of every module over the year, on `c`; its outcome, the message kept.
    RunOutcome transfer(Connection& c, QString* message = nullptr) {
        TransferOptions o;
        for (const TransferModule& m : transferModules()) o.modules << m.code;
        o.dateFrom = {2024, 1, 1};
        o.dateTo = {2024, 12, 31};
        o.employee = QStringLiteral("E01");
        LedgerRun r(c, QStringLiteral("gl_transfer"), 1);
        const RunOutcome outcome = r.run([&] { transferJournal(r, o, nullptr); });
        if (message) *message = r.message();
        return outcome;
    }

    // The journal's lines of voucher JV `docno` and its total, as "account debit credit"
    // and "total".
    QStringList journalOf(const QString& docno) {
        QStringList out;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT accno, amountdr, amountcr FROM tb_gl_transsub WHERE bookid = "
                                                "'JV' AND docno = ? ORDER BY rowitem"),
                                 {docno});
        while (q.next())
            out << textFromDb(q.value(0)) + u' ' + decimalFromDb(q.value(1)).toString() + u' ' +
                       decimalFromDb(q.value(2)).toString();
        const QVariant total =
            conn.Scalar(QStringLiteral("SELECT total FROM tb_gl_trans WHERE bookid = 'JV' AND docno = ?"), {docno});
        if (!total.isNull()) out << decimalFromDb(total).toString();
        return out;
    }
    static QStringList journalOf(int amount) {
        const QString a = Decimal(amount).toString(), zero = Decimal(0).toString();
        return {u8("1100 ") + a + u' ' + zero, u8("2100 ") + zero + u' ' + a, a};
    }

    // Runs `work` on conn in a transaction held uncommitted while workstation B runs the
    // transfer, then commits it: the transfer waits for it (on a server, seen waiting on a
    // lock through `watch`); the transfer's outcome, its message kept.
    RunOutcome transferWhileHeld(Connection& watch, const std::function<void()>& work, QString* message);

    Connection other;  // workstation B
};

QVector<StagingCase> JournalFollowsItsDocumentTest::cases(const QString& suffix) {
    QVector<StagingCase> out;
    int n = 0;
    const auto next = [&] { return QStringLiteral("D-%1").arg(++n) + suffix; };

    {
        BankDocument d;
        d.kind = bankKinds().first();
        d.docno = next();
        d.docdate = QDate(2024, 3, 15);
        d.bookId = QStringLiteral("B1");
        if (bankKind(d.kind).twoBooks) d.otherBookId = QStringLiteral("B2");
        d.amount = Decimal(1000);
        d.description = QStringLiteral("bank");
        d.emprec = QStringLiteral("E1");
        const BankKind kind = d.kind;
        const QString no = d.docno;
        out << StagingCase{u8("bank ") + bankKind(kind).table, no,
                           savedWith(
                               d, [=](Connection& c) { return BankDocumentStore(c).load(kind, no); },
                               [](Connection& c, const BankDocument& x, bool isNew) {
                                   BankDocumentStore(c).save(x, isNew ? QString() : x.docno);
                               }),
                           [=](Connection& c) {
                               BankDocumentStore(c).remove(kind, no, BankDocumentStore(c).load(kind, no)->version);
                           }};
    }
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const TradingKindRow* row = nullptr;
        for (const TradingKindRow& k : tradingKinds())
            if (k.side == side && k.terms == TradingTerms::Credit) {
                row = &k;
                break;
            }
        if (!row) continue;
        const TradingKind kind = row->kind;
        TradingDocument d = plainTradingDocument(kind);
        d.docno = next();
        const QString no = d.docno;
        out << StagingCase{u8("trading ") + row->table, no,
                           savedWith(
                               d, [=](Connection& c) { return TradingDocumentStore(c).load(kind, no); },
                               [](Connection& c, const TradingDocument& x, bool isNew) {
                                   TradingDocumentStore(c).save(x, isNew ? QVariantList() : x.key());
                               }),
                           [=](Connection& c) {
                               TradingDocumentStore(c).remove(kind, {no},
                                                              TradingDocumentStore(c).loadHeader(kind, no)->version);
                           }};
    }
    for (const ChequeResultDocKind kind : chequeResultKinds()) {
        const ChequeResultKindRow& k = chequeResultKind(kind);
        if (k.side == Side::Sales) {
            ChequeResultDocument d;
            d.kind = kind;
            d.docno = next();
            d.docdate = QDate(2024, 3, 15);
            d.bookId = QStringLiteral("B1");
            d.description = QStringLiteral("cheque result");
            d.emprec = QStringLiteral("E1");
            ChequeResultLine l;
            l.chqno = QStringLiteral("101");
            l.bankid = QStringLiteral("BBL");
            d.lines << l;
            const QString no = d.docno;
            out << StagingCase{u8("cheque result ") + k.doctype, no,
                               savedWith(
                                   d, [=](Connection& c) { return ChequeResultStore(c).load(kind, no); },
                                   [](Connection& c, const ChequeResultDocument& x, bool isNew) {
                                       ChequeResultStore(c).save(x, isNew ? QString() : x.docno);
                                   }),
                               [=](Connection& c) {
                                   ChequeResultStore(c).remove(kind, no, ChequeResultStore(c).load(kind, no)->version);
                               }};
            break;  // the register's one received cheque
        }
    }
    for (const Side side : {Side::Sales, Side::Purchase}) {
        Settlement x;
        x.side = side;
        x.productType = 1;
        x.docno = next();
        x.docdate = QDate(2024, 3, 1);
        x.taxno = QStringLiteral("TX-") + x.docno;
        x.personid = QStringLiteral("P01");
        x.description = QStringLiteral("settlement");
        x.emprec = QStringLiteral("E1");
        for (const OpenDebt& d : OpenDebts(conn, side).list({QStringLiteral("P01"), {}, {}, {}}))
            x.lines << Settlement::lineOf(d);
        x.payCash = Decimal(1000);
        const QString no = x.docno;
        out << StagingCase{
            u8("settlement ") + settlementKind(side).table, no,
            savedWith(
                x, [=](Connection& c) { return SettlementStore(c, side).load(no); },
                [side](Connection& c, const Settlement& y, bool isNew) {
                    SettlementStore(c, side).save(y, isNew ? QString() : y.docno);
                }),
            [=](Connection& c) { SettlementStore(c, side).remove(no, SettlementStore(c, side).load(no)->version); }};
    }
    {
        const DebtKindRow& k = debtKinds().first();
        DebtDocument d = DebtDocument::blank(k.kind);
        d.docno = next();
        d.docdate = QDate(2024, 3, 15);
        d.sendno = d.docno;
        d.taxno = QStringLiteral("T-") + d.docno;
        d.taxdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("P01");
        d.description = QStringLiteral("debt");
        d.total = Decimal(1000);
        d.calvat = Decimal(1000);
        d.vatRate = Decimal(7);
        d.applyAmounts(debtAmounts(d.amountTerms()));
        d.emprec = QStringLiteral("E1");
        const DebtKind kind = k.kind;
        const DebtDocumentKey key = d.key();
        out << StagingCase{u8("debt ") + k.table, d.docno,
                           savedWith(
                               d, [=](Connection& c) { return DebtDocumentStore(c).load(kind, key); },
                               [](Connection& c, const DebtDocument& x, bool isNew) {
                                   DebtDocumentStore(c).save(x, isNew ? DebtDocumentKey() : x.key());
                               }),
                           [=](Connection& c) {
                               DebtDocumentStore(c).remove(kind, key, DebtDocumentStore(c).load(kind, key)->version);
                           }};
    }
    {
        const OtherKindRow& k = otherKinds().first();
        OtherIncomeExpense d;
        d.kind = k.kind;
        d.docno = next();
        d.docdate = QDate(2024, 3, 15);
        d.taxno = QStringLiteral("TX-") + d.docno;
        d.taxdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("P01");
        d.description = QStringLiteral("other");
        d.amounts.vat = VatMode::Exclusive;
        d.amounts.vatRate = Decimal(7);
        d.amounts.total = Decimal(1000);
        d.amounts.calvat = Decimal(1000);
        d.tempid = QStringLiteral("TI");
        d.emprec = QStringLiteral("E1");
        const OtherKind kind = k.kind;
        const QString no = d.docno;
        out << StagingCase{u8("other ") + k.table, no,
                           savedWith(
                               d, [=](Connection& c) { return OtherIncomeExpenseStore(c).load(kind, no); },
                               [](Connection& c, const OtherIncomeExpense& x, bool isNew) {
                                   OtherIncomeExpenseStore(c).save(x, isNew ? QString() : x.docno);
                               }),
                           [=](Connection& c) {
                               OtherIncomeExpenseStore(c).remove(kind, no,
                                                                 OtherIncomeExpenseStore(c).load(kind, no)->version);
                           }};
    }
    return out;
}

template <class Work>
void committed(Connection& c, Work work) {
    Transaction tx(c);
    work();
    tx.commit();
}

// Why the work failed; empty when it did not.
std::string failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const DocumentFault& f) {
        return "refused: " + f.message.toStdString();
    } catch (const SvError& e) {
        return "failed: " + e.description().toStdString();
    } catch (const std::exception& e) {
        return std::string("failed: ") + e.what();
    }
    return {};
}

// A document of 100 transferred; workstation B reads its voucher in the journal; the
// document changed to 300 (its save removes the journal's copy) and transferred again (the
// copy made anew). B's save of what it read is refused, the copy of 300 stays; read again,
// it saves.
TEST_P(JournalFollowsItsDocumentTest, AVoucherReadBeforeItsDocumentChangedAndWasTransferredAgainIsNotSavedOverIt) {
    const QVector<StagingCase> all = cases();
    // Bank, a sale and a purchase, a cheque result, a receipt and a payment, a debt, other income.
    ASSERT_EQ(all.size(), 8);
    for (const StagingCase& k : all) {
        SCOPED_TRACE(k.name.toStdString());
        ASSERT_EQ(failureOf([&] { committed(conn, [&] { k.save(conn, Decimal(100), true); }); }), "");
        QString message;
        ASSERT_EQ(transfer(conn, &message), RunOutcome::Done) << message.toStdString();
        ASSERT_EQ(journalOf(k.docno), journalOf(100));
        const QVariantList key{QStringLiteral("JV"), k.docno};
        const std::optional<JournalVoucher> shown = JournalVoucherStore(other).load(key);
        ASSERT_TRUE(shown);

        ASSERT_EQ(failureOf([&] { committed(conn, [&] { k.save(conn, Decimal(300), false); }); }), "");
        EXPECT_TRUE(journalOf(k.docno).isEmpty()) << "the document's save leaves the journal's copy";
        ASSERT_EQ(transfer(conn, &message), RunOutcome::Done) << message.toStdString();
        ASSERT_EQ(journalOf(k.docno), journalOf(300));

        bool refused = false;
        try {
            committed(other, [&] { JournalVoucherStore(other).save(*shown, key); });
        } catch (const DocumentFault&) {
            refused = true;
        } catch (const DbConflict&) {
            refused = true;
        }
        EXPECT_TRUE(refused) << "the voucher read before the document changed was saved over its new copy";
        EXPECT_EQ(journalOf(k.docno), journalOf(300));

        const std::optional<JournalVoucher> again = JournalVoucherStore(other).load(key);
        ASSERT_TRUE(again);
        EXPECT_EQ(failureOf([&] { committed(other, [&] { JournalVoucherStore(other).save(*again, key); }); }), "");
    }
}

RunOutcome JournalFollowsItsDocumentTest::transferWhileHeld(Connection& watch, const std::function<void()>& work,
                                                            QString* message) {
    std::atomic<qint64> backend{0};
    std::atomic<bool> done{false};
    RunOutcome outcome = RunOutcome::Failed;
    std::thread run;
    {
        Transaction tx(conn);
        const std::string failed = failureOf(work);
        EXPECT_EQ(failed, "");
        if (!failed.empty()) return RunOutcome::Failed;
        run = std::thread([&] {
            Connection c;
            if (c.Open(connectionText())) {
                backend = isPg() ? c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
                outcome = transfer(c, message);
            } else {
                backend = -1;
                *message = c.lastError();
            }
            done = true;
        });
        if (isPg()) {
            // The server's transfer passes over the voucher being saved: it ends meanwhile
            // (bounded: a transfer waiting for the save would wait here for ever).
            (void)watch;
            for (int i = 0; i < 20000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(done) << "the transfer waited for the document's save";
        } else {
            while (backend == 0) std::this_thread::yield();
            EXPECT_TRUE(anotherWaitsFor(conn, &done)) << "the transfer did not wait for the save";
        }
        tx.commit();
    }
    run.join();
    return outcome;
}

// A document of 100 staged and not yet transferred; its change to 300 held uncommitted while
// workstation B runs the transfer: on SQLite the transfer waits for the save and copies 300;
// on the server it passes over the voucher being saved and leaves it, the journal without a
// copy, to the next transfer, which copies 300. The journal never holds the voucher replaced.
TEST_P(JournalFollowsItsDocumentTest, ATransferWhileTheDocumentsChangeIsSavedCopiesTheChangedVoucher) {
    Connection watch;
    ASSERT_TRUE(watch.Open(connectionText()));
    for (const StagingCase& k : cases()) {
        SCOPED_TRACE(k.name.toStdString());
        ASSERT_EQ(failureOf([&] { committed(conn, [&] { k.save(conn, Decimal(100), true); }); }), "");
        QString message;
        const RunOutcome outcome = transferWhileHeld(
            watch, [&] { k.save(conn, Decimal(300), false); }, &message);
        ASSERT_EQ(outcome, RunOutcome::Done) << message.toStdString();
        EXPECT_EQ(journalOf(k.docno), isPg() ? QStringList() : journalOf(300))
            << "the journal holds the voucher the change replaced";
        ASSERT_EQ(transfer(conn, &message), RunOutcome::Done) << message.toStdString();
        EXPECT_EQ(journalOf(k.docno), journalOf(300));
    }
}

// A document of 100 staged and not yet transferred; its delete held uncommitted while
// workstation B runs the transfer: the transfer waits for the delete (SQLite) or passes over
// the voucher being deleted (the server) and copies nothing, so the journal keeps no voucher
// of a document that is gone.
TEST_P(JournalFollowsItsDocumentTest, ATransferWhileTheDocumentIsDeletedCopiesNothingOfIt) {
    Connection watch;
    ASSERT_TRUE(watch.Open(connectionText()));
    for (const StagingCase& k : cases()) {
        SCOPED_TRACE(k.name.toStdString());
        ASSERT_EQ(failureOf([&] { committed(conn, [&] { k.save(conn, Decimal(100), true); }); }), "");
        QString message;
        const RunOutcome outcome = transferWhileHeld(
            watch, [&] { k.remove(conn); }, &message);
        ASSERT_EQ(outcome, RunOutcome::Done) << message.toStdString();
        EXPECT_EQ(journalOf(k.docno), QStringList()) << "the journal keeps the voucher of a deleted document";
    }
}

// Vouchers of the bank module staged in bulk in the book given, one each day of March 2024
// cycled, two lines each, numbered V0 on.
static void stageBankVouchers(Connection& conn, const QString& book, int vouchers) {
    conn.Execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                                "INSERT INTO tb_gl_trans2plm (app_rec, doctype, bookid, docno, docno_ref, docdate, "
                                "description, branchid) SELECT 'CHQ', 'BT', ?, 'V' || x, 'V' || x, ?, 'bulk', "
                                "'BR1' FROM n"),
                 {vouchers - 1, book, QDate(2024, 3, 1)});
    conn.Execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                                "INSERT INTO tb_gl_transsub2plm (app_rec, doctype, bookid, docno, docno_ref, accno, "
                                "amount, drcr, rowitem) SELECT 'CHQ', 'BT', ?, 'V' || (x / 2), 'V' || (x / 2), "
                                "CASE WHEN x % 2 = 0 THEN '1100' ELSE '2100' END, 1, 1 + x % 2, 1 + x % 2 FROM n"),
                 {2 * vouchers - 1, book});
}

// A save of the bank document on a connection and a thread of its own, started while a
// transfer's part goes: new, or its stored document changed to `amount`.
struct SaveBeside {
    std::atomic<qint64> pid{0};
    std::atomic<bool> done{false};
    std::string failure;
    std::thread thread;

    void start(const QString& text, bool pg, const StagingCase& doc, int amount, bool isNew) {
        thread = std::thread([this, text, pg, &doc, amount, isNew] {
            Connection c;
            c.LockTimeout = 60;
            if (c.Open(text)) {
                pid = pg ? c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
                failure = failureOf([&] { committed(c, [&] { doc.save(c, Decimal(amount), isNew); }); });
            } else {
                pid = -1;
                failure = c.lastError().toStdString();
            }
            done = true;
        });
    }
    // The same for any work of the document, committed.
    void startWork(const QString& text, bool pg, std::function<void(Connection&)> work) {
        thread = std::thread([this, text, pg, work = std::move(work)] {
            Connection c;
            c.LockTimeout = 60;
            if (c.Open(text)) {
                pid = pg ? c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
                failure = failureOf([&] { committed(c, [&] { work(c); }); });
            } else {
                pid = -1;
                failure = c.lastError().toStdString();
            }
            done = true;
        });
    }
    void join() {
        if (thread.joinable()) thread.join();
    }
};

// A transfer of more vouchers than a part takes (five parts at the least); workstation B saves
// a new bank document while the transfer's first part goes. On the server the save is taken
// at once, the part going on: it claims no voucher of the part's. On SQLite, one writer, it
// waits for that part alone: the part commits because the save waits, and the save goes first.
// Either way the save is through while later parts go; the transfer copies the vouchers it
// found at its start, and the next one copies the save's.
TEST_P(JournalFollowsItsDocumentTest, ASaveOfAnotherDocumentBesideATransferIsTakenAtOnceOrAfterThePart) {
    const StagingCase bank = cases().first();
    stageBankVouchers(conn, QStringLiteral("BK"), 4500);
    const QString stagedOfSave =
        QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm WHERE bookid = 'JV' AND docno_ref = ?");
    Connection run;
    ASSERT_TRUE(run.Open(connectionText()));
    SaveBeside save;
    bool takenInThePart = false, seenInAPart = false;
    LedgerRun::Hooks hooks;
    hooks.stepped = [&](const QString&, int step) {
        if (step == 2 && !save.thread.joinable()) {
            save.start(connectionText(), isPg(), bank, 100, true);
            if (isPg()) {
                // Bounded: a save that waited for the part would wait here for ever.
                for (int i = 0; i < 20000 && !save.done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                takenInThePart = save.done;
            } else {
                while (save.pid == 0) std::this_thread::yield();
                // The save is through (the part still reads beside the writers) or waits for it.
                anotherWaitsFor(run, &save.done);
            }
        } else if (step > 2 && !seenInAPart) {
            seenInAPart = run.Scalar(stagedOfSave, {bank.docno}).toInt() == 1;
        }
    };
    TransferOptions o;
    for (const TransferModule& m : transferModules()) o.modules << m.code;
    o.dateFrom = {2024, 1, 1};
    o.dateTo = {2024, 12, 31};
    LedgerRun r(run, QStringLiteral("gl_transfer"), 1);
    const RunOutcome outcome = r.run([&] { transferJournal(r, o, nullptr); }, hooks);
    save.join();
    EXPECT_EQ(outcome, RunOutcome::Done) << r.message().toStdString();
    EXPECT_EQ(save.failure, "");
    if (isPg()) {
        EXPECT_TRUE(takenInThePart) << "the save waited for the transfer's part";
    }
    EXPECT_TRUE(seenInAPart) << "the save waited for the whole transfer";
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE bookid = 'BK'")).toInt(), 4500);
    QString message;
    ASSERT_EQ(transfer(conn, &message), RunOutcome::Done) << message.toStdString();
    EXPECT_EQ(journalOf(bank.docno), journalOf(100));
}

// The bank document transferred at 100, changed to 300 by workstation B as a transfer of five
// pieces at the least begins its second piece's copy, held while the save goes, the first piece having
// read and copied again the document's voucher (its book JV before the bulk's ZK). On the server
// the change is taken at once: a save never waits for a piece's copy, only for a part's claims
// and its commit; the transfer passes the voucher over at its end, counts it, and the next one
// copies 300. On SQLite, one writer, the change waits for the piece going; the part ends and
// commits, and the change is saved while the later pieces go.
TEST_P(JournalFollowsItsDocumentTest, ASaveOfTheDocumentBeingCopiedWaitsForNoPiecesCopy) {
    const StagingCase bank = cases().first();
    ASSERT_EQ(failureOf([&] { committed(conn, [&] { bank.save(conn, Decimal(100), true); }); }), "");
    stageBankVouchers(conn, QStringLiteral("ZK"), 4500);
    Connection run;
    ASSERT_TRUE(run.Open(connectionText()));
    SaveBeside save;
    bool takenDuringTheCopy = false, savedDuringTheRun = false;
    // A piece's copy follows its notes; the second one is held while the save goes.
    QString last;
    int copies = 0;
    LedgerRun r(run, QStringLiteral("gl_transfer"), 1, [&](int, int, const QString& text) {
        const bool copy = text.startsWith(QStringLiteral("โอนรายการ (")) && last == QStringLiteral("ตรวจสอบข้อมูล...");
        last = text;
        if (copy && ++copies == 2) {
            // The copy is held until the save is through, or waits for it (on SQLite, one
            // writer); a minute at most: a save that waited for the copy would wait for ever.
            save.start(connectionText(), isPg(), bank, 300, false);
            if (isPg()) {
                for (int i = 0; i < 60000 && !save.done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                while (save.pid == 0) std::this_thread::yield();
                EXPECT_TRUE(anotherWaitsFor(run, &save.done)) << "the save did not wait for the piece";
            }
            takenDuringTheCopy = save.done;
        } else if (copies > 2 && save.done) {
            savedDuringTheRun = true;
        }
    });
    r.setPartMs(1);  // every piece after the first a span: a piece's end after the slowed copy
    TransferOptions o;
    for (const TransferModule& m : transferModules()) o.modules << m.code;
    o.dateFrom = {2024, 1, 1};
    o.dateTo = {2024, 12, 31};
    TransferCounts counts;
    const RunOutcome outcome = r.run([&] { counts = transferJournal(r, o, nullptr); });
    save.join();
    EXPECT_EQ(outcome, RunOutcome::Done) << r.message().toStdString();
    EXPECT_EQ(save.failure, "");
    EXPECT_EQ(takenDuringTheCopy, isPg()) << "the save waited for a piece's copy";
    EXPECT_TRUE(savedDuringTheRun) << "the save waited for the whole transfer";
    EXPECT_EQ(counts.passed.value(QStringLiteral("CHQ")), isPg() ? 1 : 0);
    EXPECT_EQ(journalOf(bank.docno), QStringList()) << "the journal keeps the copy of the voucher replaced";
    QString message;
    ASSERT_EQ(transfer(conn, &message), RunOutcome::Done) << message.toStdString();
    EXPECT_EQ(journalOf(bank.docno), journalOf(300));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE bookid = 'ZK'")).toInt(), 4500);
}

// Every family's document staged at 100 (its voucher copied into the journal before, or not),
// then changed to 300 or deleted by workstation B while a transfer's only part goes: B starts
// before the part copies, after it copied and before it claims what it copied, or once it has
// claimed them and only its commit is left (B then waits for it). Whatever the order, the run
// and B's work end well (no deadlock, no refusal) and the journal never keeps the voucher
// replaced nor the copy of a deleted document; the next transfer brings the journal to the
// document.
TEST_P(JournalFollowsItsDocumentTest, AChangeOrDeleteBesideThePartHoldingItsVoucherLeavesNoStaleCopy) {
    Connection watch;
    ASSERT_TRUE(watch.Open(connectionText()));
    // The steps of a run of one part: its check, then the part's notes, its copy, its claims.
    const struct {
        int step;
        const char* name;
    } moments[] = {{3, "before the copy"}, {4, "before the claims"}, {5, "after the claims"}};
    int round = 0;
    for (const bool deleted : {false, true}) {
        for (const auto& at : moments) {
            for (const bool copiedBefore : {false, true}) {
                for (const StagingCase& k : cases(QStringLiteral("-%1").arg(++round))) {
                    SCOPED_TRACE(k.name.toStdString() + (deleted ? " deleted " : " changed ") + at.name +
                                 (copiedBefore ? ", copied before" : ""));
                    ASSERT_EQ(failureOf([&] { committed(conn, [&] { k.save(conn, Decimal(100), true); }); }), "");
                    if (copiedBefore) {
                        ASSERT_EQ(transfer(conn), RunOutcome::Done);
                    }
                    SaveBeside save;
                    const auto work = [&](Connection& c) {
                        if (deleted)
                            k.remove(c);
                        else
                            k.save(c, Decimal(300), false);
                    };
                    Connection run;
                    ASSERT_TRUE(run.Open(connectionText()));
                    TransferOptions o;
                    for (const TransferModule& m : transferModules()) o.modules << m.code;
                    o.dateFrom = {2024, 1, 1};
                    o.dateTo = {2024, 12, 31};
                    bool started = false;
                    LedgerRun r(run, QStringLiteral("gl_transfer"), 1, [&](int step, int, const QString&) {
                        if (step != at.step || started) return;
                        started = true;
                        save.startWork(connectionText(), isPg(), work);
                        // Waits on the part (SQLite: for the write lock), or is taken at once where
                        // the part holds nothing of it yet.
                        if (isPg())
                            (void)waitedOnALock(watch, save.pid, save.done);
                        else
                            while (!save.done && !run.dialect().writersWaiting(run)) std::this_thread::yield();
                    });
                    const RunOutcome outcome = r.run([&] { transferJournal(r, o, nullptr); });
                    save.join();
                    EXPECT_TRUE(started);
                    EXPECT_EQ(outcome, RunOutcome::Done) << r.message().toStdString();
                    EXPECT_EQ(save.failure, "");
                    const QStringList after = journalOf(k.docno);
                    EXPECT_TRUE(after.isEmpty() || (!deleted && after == journalOf(300)))
                        << "the journal keeps " << after.join(u'|').toStdString();
                    // The months keep no copy the part took back.
                    const auto [kept, rebuilt] = keptAndRebuiltLedgerMonths(conn);
                    EXPECT_EQ(kept, rebuilt);
                    ASSERT_EQ(transfer(conn), RunOutcome::Done);
                    EXPECT_EQ(journalOf(k.docno), deleted ? QStringList() : journalOf(300));
                    // The register's cheque and the debts free for the next round.
                    if (!deleted) {
                        ASSERT_EQ(failureOf([&] { committed(conn, [&] { k.remove(conn); }); }), "");
                    }
                }
            }
        }
    }
}

// A transfer's part that has claimed the vouchers it copies and goes on long (held up here
// at its end): a save of one of those documents that waits past its limit is told that a run
// holds what it saves, not that another workstation is saving it; the run goes on.
TEST_P(JournalFollowsItsDocumentTest, ASaveWaitingPastItsLimitBehindATransferIsToldARunHoldsIt) {
    if (!isPg()) GTEST_SKIP() << "SQLite's saves wait at the write lock, a part of the transfer at most";
    const StagingCase saved = cases().first();
    ASSERT_EQ(failureOf([&] { committed(conn, [&] { saved.save(conn, Decimal(100), true); }); }), "");
    QString told;
    LedgerRun::Hooks hooks;
    hooks.stepped = [&](const QString&, int step) {
        if (step != 1 + 3 + 1) return;  // the run's check, the part's notes, copy and claims
        std::thread save([&] {
            other.setLockTimeout(1500);
            try {
                committed(other, [&] { saved.save(other, Decimal(300), false); });
            } catch (const DbLockTimeout& e) {
                told = e.description();
            } catch (const std::exception& e) {
                told = QString::fromLocal8Bit(e.what());
            }
            other.setLockTimeout(0);
        });
        save.join();
    };
    Connection run;
    ASSERT_TRUE(run.Open(connectionText()));
    TransferOptions o;
    for (const TransferModule& m : transferModules()) o.modules << m.code;
    o.dateFrom = {2024, 1, 1};
    o.dateTo = {2024, 12, 31};
    LedgerRun r(run, QStringLiteral("gl_transfer"), 1);
    EXPECT_EQ(r.run([&] { transferJournal(r, o, nullptr); }, hooks), RunOutcome::Done) << r.message().toStdString();
    EXPECT_EQ(told, DbLockTimeout::behindRunText());
    EXPECT_EQ(journalOf(saved.docno), journalOf(100));
}

}  // namespace

INSTANTIATE_DB_TEST(JournalFollowsItsDocumentTest);
