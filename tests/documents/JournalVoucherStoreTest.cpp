// A journal voucher as a value on both engines, no widget created: saved, read back and
// deleted with its lines and the postings of its tabs; its postings follow a changed
// number, and same-numbered vouchers of two books keep their own; a voucher posted by another workstation during the
// save or the delete stays as posted; the rules answer the first one broken.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "documents/DocumentVersion.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/ledger/LedgerLines.h"
#include "support/CompanyDbFixture.h"
#include "support/KeptLedgerMonths.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"

#include <QSqlQuery>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using J = JournalVoucher;

class JournalVoucherStoreTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')"));
        for (const char* no : {"1100", "2100"})
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES (?, ?, 1, 0)"),
                {QLatin1String(no), QStringLiteral("acc ") + QLatin1String(no)});
        openPeriods(conn,
                    {{1, QDate(2024, 1, 1), QDate(2024, 6, 30)}, {2, QDate(2024, 7, 1), QDate(2024, 12, 31), true}});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('BBL', 'bangkok')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                           "VALUES ('SA1', 'saving', 'S', 'BBL', '')"));
    }

    static DocumentLine ledgerLine(const char* accno, const char* dr, const char* cr) {
        DocumentLine l = blankLine(J::descriptor(J::Ledger));
        l.setText(ledgerline::accno, QLatin1String(accno));
        l.setAmount(ledgerline::amountdr, *Decimal::parse(QString::fromLatin1(dr)));
        l.setAmount(ledgerline::amountcr, *Decimal::parse(QString::fromLatin1(cr)));
        l.setText(ledgerline::depid, QStringLiteral("D1"));
        l.setText(ledgerline::projectid, QStringLiteral("P1"));
        return l;
    }

    // A balanced voucher with a transfer, a received cheque and a sales tax row.
    static J voucher(const QString& docno) {
        J v;
        v.book = QStringLiteral("JV");
        v.docno = docno;
        v.docdate = QDate(2024, 3, 15);
        v.description = u8("ค่าบริการ");
        v.emprec = QStringLiteral("E1");
        v.lines(J::Ledger) = {ledgerLine("1100", "107", "0"), ledgerLine("2100", "0", "107")};
        DocumentLine t = blankLine(J::descriptor(J::TransfersIn));
        t.setText(J::tfBook, QStringLiteral("SA1"));
        t.setAmount(J::tfAmount, Decimal(50));
        v.lines(J::TransfersIn) = {t};
        DocumentLine c = blankLine(J::descriptor(J::ChequesIn));
        c.setText(J::ciBank, QStringLiteral("BBL"));
        c.setText(J::ciKind, QStringLiteral("N"));
        c.setText(J::ciChqno, QStringLiteral("C-1"));
        c.setDate(J::ciDate, QDate(2024, 3, 20));
        c.setAmount(J::ciAmount, Decimal(57));
        c.setAmount(J::ciPaid, Decimal(57));
        v.lines(J::ChequesIn) = {c};
        DocumentLine x = blankLine(J::descriptor(J::TaxSales));
        x.setText(J::txNo, QStringLiteral("IV-1"));
        x.setDate(J::txDate, QDate(2024, 3, 15));
        x.setText(J::txEffect, QStringLiteral("+"));
        x.setAmount(J::txBase, Decimal(100));
        x.setAmount(J::txRate, Decimal(7));
        x.setAmount(J::txVat, Decimal(7));
        v.lines(J::TaxSales) = {x};
        return v;
    }

    static J withoutCheques(J v) {
        v.lines(J::ChequesIn).clear();
        return v;
    }

    TakenNumber save(const J& v, const QVariantList& storedKey = {}) {
        Transaction tx(conn);
        const TakenNumber n = JournalVoucherStore(conn).save(v, storedKey);
        tx.commit();
        return n;
    }

    // The value with the version of the stored header, as a window holds it once it read the voucher.
    J asShown(J v, const QVariantList& storedKey) {
        if (const std::optional<J> s = JournalVoucherStore(conn).loadHeader(storedKey)) v.version = s->version;
        return v;
    }

    // The version of the stored header, as a window showing the voucher holds it; none when gone.
    std::optional<qint64> shownVersion(const QVariantList& key, Connection* on = nullptr) {
        const std::optional<J> s = JournalVoucherStore(on ? *on : conn).loadHeader(key);
        return s ? s->version : std::nullopt;
    }

    // Deleted as shown now, or as shown at `shown`.
    void remove(const QVariantList& key, std::optional<std::optional<qint64>> shown = std::nullopt) {
        Transaction tx(conn);
        JournalVoucherStore(conn).remove(key, shown ? *shown : shownVersion(key));
        tx.commit();
    }

    // Rows of every table the voucher writes, as "table:number".
    QStringList rowsByNumber() {
        return rowsOf(QStringLiteral(
            "SELECT 'trans:' || docno FROM tb_gl_trans UNION ALL SELECT 'lines:' || docno FROM tb_gl_transsub "
            "UNION ALL SELECT 'transfer:' || docno_ref FROM tb_Sys_TransferMoney UNION ALL SELECT 'cheque:' || docno "
            "FROM "
            "tb_chq_chequetrans UNION ALL SELECT 'tax:' || docno_ref FROM tb_vat_doctax ORDER BY 1"));
    }
};

TEST_P(JournalVoucherStoreTest, SavedReadBackAndDeletedWithoutWidgets) {
    const J v = voucher(QStringLiteral("A-1"));
    EXPECT_EQ(save(v).number, QStringLiteral("A-1"));

    const std::optional<J> back = JournalVoucherStore(conn).load(v.key());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->docdate, v.docdate);
    EXPECT_EQ(back->description, v.description);
    EXPECT_FALSE(back->docdateRef.isValid());  // stored as the empty date, read as none
    EXPECT_EQ(back->total(), Decimal(107));
    for (int l = 0; l < J::kListCount; ++l) {
        const J::List list = J::List(l);
        ASSERT_EQ(back->lines(list).size(), v.lines(list).size()) << l;
        const LineDescriptor d = J::descriptor(list);
        for (int r = 0; r < v.lines(list).size(); ++r)
            for (int c = 0; c < d.columns.size(); ++c)
                if (!d.columns[c].column.isEmpty()) {
                    EXPECT_EQ(back->lines(list)[r].values[c].toString(), v.lines(list)[r].values[c].toString())
                        << "list " << l << " column " << c;
                }
    }
    EXPECT_EQ(back->lines(J::TransfersIn)[0].text(J::tfBookName), QStringLiteral("saving"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord, postgl FROM tb_gl_trans")), QStringList{"GL|0"});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT DISTINCT apprecord FROM tb_gl_transsub")), QStringList{"GL"});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT personid, paydesc FROM tb_chq_chequetrans")), QStringList{"-|-"});

    remove(v.key());
    EXPECT_TRUE(rowsByNumber().isEmpty()) << rowsByNumber().join(' ').toStdString();
}

// Workstation A shows a voucher; B deletes it (or A's save runs outside a transaction): A's
// save is refused before anything is written, and a new voucher of that number saves.
TEST_P(JournalVoucherStoreTest, ASaveOverAVoucherGoneOrOutsideATransactionWritesNothing) {
    struct Case {
        const char* name;
        bool deletedByB;
        bool inTransaction;
    };
    for (const Case& k :
         {Case{"deleted at another workstation", true, true}, Case{"no transaction open", false, false}}) {
        SCOPED_TRACE(k.name);
        const J v = voucher(QStringLiteral("A-1"));
        save(v);
        J shown = *JournalVoucherStore(conn).load(v.key());
        shown.lines(J::Ledger) << ledgerLine("1100", "5", "0") << ledgerLine("2100", "0", "5");
        if (k.deletedByB) {
            Connection b;
            ASSERT_TRUE(b.Open(connectionText())) << b.lastError().toStdString();
            Transaction tx(b);
            JournalVoucherStore(b).remove(v.key(), shownVersion(v.key(), &b));
            tx.commit();
        }
        const QStringList before = rowsByNumber();
        if (k.inTransaction) {
            try {
                save(shown, v.key());
                ADD_FAILURE() << "the save over a voucher gone was not refused";
            } catch (const DocumentFault& r) {
                EXPECT_EQ(r.message, u8("ไม่พบเอกสารเลขที่ A-1"));
            }
        } else {
            EXPECT_THROW(JournalVoucherStore(conn).save(shown, v.key()), std::logic_error);
        }
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_EQ(rowsByNumber(), before) << rowsByNumber().join(' ').toStdString();
        if (k.deletedByB) {
            EXPECT_EQ(save(v).number, QStringLiteral("A-1"));
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub")), QStringList{"2"});
        }
        remove(v.key());
    }
    // A new voucher is refused as well, before its header and lines are written.
    EXPECT_THROW(JournalVoucherStore(conn).save(voucher(QStringLiteral("A-2")), {}), std::logic_error);
    EXPECT_TRUE(rowsByNumber().isEmpty()) << rowsByNumber().join(' ').toStdString();
}

// Workstation B shows a voucher; A deletes it (in a transaction, or in one statement where
// the engine allows) or moves it to another number, and types a new voucher under its
// number or moves another voucher onto it: B's save of what it showed is refused as another
// user's change, and the voucher now under the number stays as A saved it.
TEST_P(JournalVoucherStoreTest, AVoucherShownBeforeItsNumberWasDeletedAndTypedAgainIsNotSavedOverIt) {
    enum class Gone { Deleted, DeletedAtOnce, Renumbered, AnotherMovedOnto };
    const struct {
        const char* name;
        Gone gone;
    } cases[] = {{"deleted in a transaction", Gone::Deleted},
                 {"deleted in one statement", Gone::DeletedAtOnce},
                 {"moved to another number", Gone::Renumbered},
                 {"deleted, another voucher moved onto its number", Gone::AnotherMovedOnto}};
    Connection b;
    ASSERT_TRUE(b.Open(connectionText())) << b.lastError().toStdString();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const J v = withoutCheques(voucher(QStringLiteral("A-1")));
        save(v);
        if (k.gone == Gone::AnotherMovedOnto) save(asShown(v, v.key()), v.key());  // shown past its first version
        const std::optional<J> shown = JournalVoucherStore(b).load(v.key());
        ASSERT_TRUE(shown);
        if (k.gone == Gone::Renumbered) {
            J moved = asShown(v, v.key());
            moved.docno = QStringLiteral("A-9");
            save(moved, v.key());
        } else if (k.gone != Gone::DeletedAtOnce ||
                   !JournalVoucherStore(conn).removeAtOnce(v.key(), shownVersion(v.key()))) {
            remove(v.key());
        }
        ASSERT_FALSE(JournalVoucherStore(conn).loadHeader(v.key()));
        J typed = v;
        typed.description = QStringLiteral("typed again");
        typed.lines(J::TaxSales).clear();  // the moved voucher holds its tax invoice
        if (k.gone == Gone::AnotherMovedOnto) {
            // Another voucher, saved until its own version is one short of the one shown.
            const QVariantList other{QStringLiteral("JV"), QStringLiteral("A-5")};
            typed.docno = QStringLiteral("A-5");
            save(typed);
            while (asShown(typed, other).version.value_or(0) + 1 < shown->version.value_or(0))
                save(asShown(typed, other), other);
            J moved = asShown(typed, other);
            moved.docno = QStringLiteral("A-1");
            save(moved, other);
        } else {
            save(typed);
        }

        QString refusal;
        try {
            Transaction tx(b);
            JournalVoucherStore(b).save(*shown, v.key());
            tx.commit();
        } catch (const DocumentFault& f) {
            refusal = f.message;
        } catch (const DbConflict& e) {
            refusal = e.description();
        }
        EXPECT_EQ(refusal, changedByAnother(QStringLiteral("A-1"), typed.emprec).message);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM tb_gl_trans WHERE docno = 'A-1'")),
                  QStringList{"typed again"});
        remove(v.key());
        if (k.gone == Gone::Renumbered) remove({QStringLiteral("JV"), QStringLiteral("A-9")});
    }
}

// The journal's kept months follow a voucher saved, changed (redated, its lines, its number)
// and deleted: as a rebuild from the lines makes them.
TEST_P(JournalVoucherStoreTest, KeptMonthsFollowASaveAChangeAndADelete) {
    J v = voucher(QStringLiteral("A-1"));
    save(v);
    const auto [saved, savedRebuilt] = keptAndRebuiltLedgerMonths(conn);
    EXPECT_EQ(saved, savedRebuilt);
    EXPECT_EQ(saved, (QStringList{"1100 JV 0 202403 107.0000 0.0000", "2100 JV 0 202403 0.0000 107.0000"}));
    v.docdate = QDate(2024, 4, 2);
    v.docno = QStringLiteral("A-2");
    v.lines(J::Ledger) = {ledgerLine("1100", "50.5", "0"), ledgerLine("1200", "56.5", "0"),
                          ledgerLine("2100", "0", "107")};
    save(asShown(v, {QStringLiteral("JV"), QStringLiteral("A-1")}), {QStringLiteral("JV"), QStringLiteral("A-1")});
    const auto [changed, changedRebuilt] = keptAndRebuiltLedgerMonths(conn);
    EXPECT_EQ(changed, changedRebuilt);
    EXPECT_EQ(changed, (QStringList{"1100 JV 0 202404 50.5000 0.0000", "1200 JV 0 202404 56.5000 0.0000",
                                    "2100 JV 0 202404 0.0000 107.0000"}));
    remove(v.key());
    EXPECT_TRUE(keptLedgerMonths(conn).isEmpty()) << keptLedgerMonths(conn).join(' ').toStdString();
}

// The number (or the book) changed: every posting moves with it, none stays under the old one.
TEST_P(JournalVoucherStoreTest, PostingsFollowAChangedNumber) {
    J v = voucher(QStringLiteral("A-1"));
    save(v);
    v.docno = QStringLiteral("A-2");
    save(asShown(v, {QStringLiteral("JV"), QStringLiteral("A-1")}), {QStringLiteral("JV"), QStringLiteral("A-1")});
    EXPECT_EQ(rowsByNumber(),
              (QStringList{"cheque:A-2", "lines:A-2", "lines:A-2", "tax:A-2", "trans:A-2", "transfer:A-2"}));
    // A number another voucher holds is refused and nothing moves.
    J other = voucher(QStringLiteral("B-1"));
    other.lines(J::ChequesIn)[0].setText(J::ciChqno, QStringLiteral("C-2"));
    other.lines(J::TaxSales)[0].setText(J::txNo, QStringLiteral("IV-2"));
    save(other);
    v.docno = QStringLiteral("B-1");
    v = asShown(v, {QStringLiteral("JV"), QStringLiteral("A-2")});
    EXPECT_THROW(save(v, {QStringLiteral("JV"), QStringLiteral("A-2")}), NumberRefused);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_gl_trans ORDER BY docno")), (QStringList{"A-2", "B-1"}));
}

// The vouchers A-1 of two books keep their own transfer, cheque and tax rows through
// saves, changes and a delete.
TEST_P(JournalVoucherStoreTest, SameNumberInTwoBooksKeepsItsOwnRows) {
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('PV', 'payments')"));
    J general = voucher(QStringLiteral("A-1"));
    J payments = voucher(QStringLiteral("A-1"));
    payments.book = QStringLiteral("PV");
    payments.lines(J::TransfersIn)[0].setAmount(J::tfAmount, Decimal(40));
    payments.lines(J::ChequesIn)[0].setText(J::ciChqno, QStringLiteral("C-2"));
    payments.lines(J::TaxSales)[0].setText(J::txNo, QStringLiteral("IV-2"));
    save(general);
    // Numbers are taken across books, but two workstations typing one number at once (or
    // an older database) leave it in two books.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) "
                       "VALUES ('GL', 'PV', 'A-1', '2024-03-15', 0)"));
    save(asShown(payments, payments.key()), payments.key());
    general.description = u8("แก้ไข");
    save(asShown(general, general.key()), general.key());
    const auto own = [&](const J& v) {
        SCOPED_TRACE(v.book.toStdString());
        const std::optional<J> back = JournalVoucherStore(conn).load(v.key());
        ASSERT_TRUE(back);
        for (const J::List list : {J::TransfersIn, J::ChequesIn, J::TaxSales}) {
            ASSERT_EQ(back->lines(list).size(), 1) << list;
        }
        EXPECT_EQ(back->lines(J::TransfersIn)[0].amount(J::tfAmount), v.lines(J::TransfersIn)[0].amount(J::tfAmount));
        EXPECT_EQ(back->lines(J::ChequesIn)[0].text(J::ciChqno), v.lines(J::ChequesIn)[0].text(J::ciChqno));
        EXPECT_EQ(back->lines(J::TaxSales)[0].text(J::txNo), v.lines(J::TaxSales)[0].text(J::txNo));
    };
    own(general);
    own(payments);
    remove(payments.key());
    own(general);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT bookid || ':' || chqno FROM tb_chq_chequetrans")), QStringList{"JV:C-1"});
}

// Another workstation posts the voucher while holding its transaction open; the save and
// the delete wait for it, then find the voucher posted and change nothing.
TEST_P(JournalVoucherStoreTest, PostedDuringTheSaveOrDeleteStaysPosted) {
    const J v = voucher(QStringLiteral("A-1"));
    save(v);
    for (const bool deleting : {false, true}) {
        conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0"));
        std::atomic<bool> posting{false};
        std::atomic<bool> failed{false};
        std::atomic<bool> acted{false};
        std::thread run([&] {
            Connection other;
            if (!other.Open(connectionText())) {
                failed = true;
                posting = true;
                return;
            }
            Transaction tx(other);
            other.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE bookid = 'JV' AND docno = 'A-1'"));
            posting = true;
            // The post goes on once the save or delete waits for it.
            if (!anotherWaitsFor(other, &acted)) failed = true;
            tx.commit();
        });
        while (!posting) std::this_thread::yield();
        J changed = v;
        changed.description = QStringLiteral("changed");
        try {
            if (deleting)
                remove(v.key());
            else
                save(changed, v.key());
            ADD_FAILURE() << "a posted voucher was " << (deleting ? "deleted" : "saved");
        } catch (const DocumentFault& r) {
            EXPECT_EQ(r.message, deleting ? u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..")
                                          : u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล .."));
        }
        acted = true;
        run.join();
        ASSERT_FALSE(failed);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT description, postgl FROM tb_gl_trans")), QStringList{u8("ค่าบริการ|1")});
        EXPECT_EQ(rowsByNumber().size(), 6);
    }
}

// Two workstations save a voucher of one typed number in one book at once (their cheques and
// tax invoices apart): the later waits on the book's key and is refused as when the first had
// been saved before it, not with the engine's text; the first one's rows stay alone.
TEST_P(JournalVoucherStoreTest, TheLaterOfTwoVouchersOfOneNumberAtOnceIsRefusedInThai) {
    const J first = voucher(QStringLiteral("A-1"));
    J second = first;
    second.description = QStringLiteral("second");
    second.lines(J::ChequesIn)[0].setText(J::ciChqno, QStringLiteral("C-2"));
    second.lines(J::TaxSales)[0].setText(J::txNo, QStringLiteral("IV-2"));
    auto held = std::make_unique<Transaction>(conn);
    JournalVoucherStore(conn).save(first, {});
    std::atomic<qint64> pid{0};
    std::atomic<bool> done{false};
    QString refusal, failure;
    std::thread other([&] {
        Connection c;
        if (!c.Open(connectionText())) {
            failure = c.lastError();
            pid = -1;
            done = true;
            return;
        }
        pid = isPg() ? c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
        try {
            Transaction tx(c);
            JournalVoucherStore(c).save(second, {});
            tx.commit();
        } catch (const DocumentFault& r) {
            refusal = r.message;
        } catch (const NumberRefused& r) {
            refusal = r.message;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        done = true;
    });
    // The first commits once the other waits on a lock (at once on SQLite).
    waitedOnALock(conn, pid, done);
    held->commit();
    other.join();
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(refusal, u8("เลขที่เอกสาร A-1 ซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่.."));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM tb_gl_trans")), QStringList{first.description});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT chqno FROM tb_chq_chequetrans")), QStringList{QStringLiteral("C-1")});
}

// The delete as the form sends it: in one statement where the store can, else in a
// transaction. Another workstation changes the voucher and holds its transaction open
// while the delete runs; the delete waits for it and then acts on what it committed.
TEST_P(JournalVoucherStoreTest, DeleteActsOnWhatAnotherWorkstationCommitted) {
    using Change = std::function<void(Connection&)>;
    const auto post = [](Connection& c) {
        c.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE bookid = 'JV' AND docno = 'A-1'"));
    };
    const auto addLine = [](Connection& c) {
        J more = voucher(QStringLiteral("A-1"));
        more.lines(J::Ledger) << ledgerLine("1100", "5", "0") << ledgerLine("2100", "0", "5");
        more.version = JournalVoucherStore(c).loadHeader(more.key())->version;
        JournalVoucherStore(c).save(more, more.key());
    };
    const auto drop = [](Connection& c) {
        const QVariantList key{QStringLiteral("JV"), QStringLiteral("A-1")};
        JournalVoucherStore(c).remove(key, JournalVoucherStore(c).loadHeader(key)->version);
    };
    struct Case {
        const char* name;
        Change before;  // committed before the delete
        Change other;   // held open while the delete runs
        bool commit;
        QString refusal;   // empty: deleted
        QStringList left;  // rows left by the delete
    };
    const QStringList all{"cheque:A-1", "lines:A-1", "lines:A-1", "tax:A-1", "trans:A-1", "transfer:A-1"};
    const QString posted = u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
    const Case cases[] = {
        {"posted before", post, {}, true, posted, all},
        {"posted meanwhile", {}, post, true, posted, all},
        {"posted meanwhile, rolled back", {}, post, false, {}, {}},
        // The version the delete was shown is no longer stored: the other's lines stay.
        {"lines added meanwhile",
         {},
         addLine,
         true,
         changedByAnother(QStringLiteral("A-1"), QStringLiteral("E1"), ShownAct::Delete).message,
         {"cheque:A-1", "lines:A-1", "lines:A-1", "lines:A-1", "lines:A-1", "tax:A-1", "trans:A-1", "transfer:A-1"}},
        {"deleted meanwhile", {}, drop, true, u8("ไม่พบเอกสารเลขที่ A-1"), {}},
        // A module's voucher: its postings are the module document's.
        {"a module's voucher",
         [](Connection& c) { c.Execute(QStringLiteral("UPDATE tb_gl_trans SET apprecord = 'AR'")); },
         {},
         true,
         {},
         {"cheque:A-1", "tax:A-1", "transfer:A-1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* table :
             {"tb_gl_transsub", "tb_gl_trans", "tb_Sys_TransferMoney", "tb_chq_chequetrans", "tb_vat_doctax"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        const J v = voucher(QStringLiteral("A-1"));
        save(v);
        if (k.before) k.before(conn);
        const std::optional<qint64> shown = shownVersion(v.key());
        std::atomic<bool> holding{!k.other};
        std::atomic<bool> failed{false};
        std::atomic<bool> removed{false};
        std::thread run;
        if (k.other)
            run = std::thread([&] {
                Connection other;
                try {
                    if (!other.Open(connectionText())) throw std::runtime_error("no second connection");
                    Transaction tx(other);
                    k.other(other);
                    holding = true;
                    // Let go once the delete waits for it.
                    if (!anotherWaitsFor(other, &removed)) failed = true;
                    if (k.commit) tx.commit();
                } catch (const std::exception&) {
                    failed = true;
                    holding = true;
                }
            });
        while (!holding) std::this_thread::yield();
        QString refusal;
        try {
            if (!JournalVoucherStore(conn).removeAtOnce(v.key(), shown)) remove(v.key(), shown);
        } catch (const DocumentFault& r) {
            refusal = r.message;
        }
        removed = true;
        if (run.joinable()) run.join();
        ASSERT_FALSE(failed);
        EXPECT_EQ(refusal, k.refusal);
        EXPECT_EQ(rowsByNumber(), k.left) << rowsByNumber().join(' ').toStdString();
    }
}

// On PostgreSQL the delete is one statement; a statement that fails is told as a failure
// and changes nothing, on either road.
TEST_P(JournalVoucherStoreTest, DeleteInOneStatementOrNotAtAll) {
    // A voucher holding cheques is deleted in a transaction, where the documents that hold
    // them are asked under their claims: nothing changes on the road of one statement.
    save(voucher(QStringLiteral("A-1")));
    EXPECT_FALSE(JournalVoucherStore(conn).removeAtOnce({QStringLiteral("JV"), QStringLiteral("A-1")},
                                                        shownVersion({QStringLiteral("JV"), QStringLiteral("A-1")})));
    EXPECT_EQ(rowsByNumber().size(), 6);
    remove({QStringLiteral("JV"), QStringLiteral("A-1")});
    const J v = withoutCheques(voucher(QStringLiteral("A-1")));
    save(v);
    const std::optional<qint64> shown = shownVersion(v.key());
    const qint64 before = conn.statementCounts().executed;
    EXPECT_EQ(JournalVoucherStore(conn).removeAtOnce(v.key(), shown), isPg());
    if (isPg()) {
        EXPECT_EQ(conn.statementCounts().executed - before, 1);
        EXPECT_TRUE(rowsByNumber().isEmpty()) << rowsByNumber().join(' ').toStdString();
        save(v);
    }
    EXPECT_EQ(rowsByNumber().size(), 5);
    conn.Execute(QStringLiteral("ALTER TABLE tb_vat_doctax RENAME TO tb_vat_doctax_gone"));
    EXPECT_ANY_THROW({
        if (!JournalVoucherStore(conn).removeAtOnce(v.key(), shownVersion(v.key()))) remove(v.key());
    });
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans UNION ALL SELECT COUNT(*) FROM tb_gl_transsub "
                                    "UNION ALL SELECT COUNT(*) FROM tb_chq_chequetrans")),
              (QStringList{"1", "2", "0"}));
}

// A voucher whose period another workstation locked after the window checked it is refused
// by the delete itself, on its locked row, nothing removed, on either road; once the period
// is open again it is deleted.
TEST_P(JournalVoucherStoreTest, AVoucherInAPeriodLockedMeanwhileIsNotDeleted) {
    const J v = withoutCheques(voucher(QStringLiteral("A-1")));
    save(v);
    const QStringList stored = rowsByNumber();
    ASSERT_EQ(stored.size(), 5);
    conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 1 WHERE glperiod = 1"));
    EXPECT_FALSE(JournalVoucherStore(conn).removeAtOnce(v.key(), shownVersion(v.key())));
    QString refusal;
    try {
        remove(v.key());
    } catch (const DocumentFault& f) {
        refusal = f.message;
    }
    EXPECT_EQ(refusal, u8("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน.."));
    EXPECT_EQ(rowsByNumber(), stored);
    conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 0 WHERE glperiod = 1"));
    if (!JournalVoucherStore(conn).removeAtOnce(v.key(), shownVersion(v.key()))) remove(v.key());
    EXPECT_TRUE(rowsByNumber().isEmpty()) << rowsByNumber().join(' ').toStdString();
}

// A read sent with the delete in one statement is answered from its snapshot when the
// voucher is deleted (found or not), and not at all when the delete is refused or not run.
TEST_P(JournalVoucherStoreTest, DeleteAnswersTheReadSentWithIt) {
    save(withoutCheques(voucher(QStringLiteral("A-1"))));
    J second = voucher(QStringLiteral("A-2"));
    for (J::List l : {J::TransfersIn, J::ChequesIn, J::TaxSales}) second.lines(l).clear();
    save(second);
    struct Case {
        const char* deleted;
        bool posted;
        const char* read;  // the other voucher the read finds; "" none
    };
    const Case cases[] = {{"A-2", false, "A-1"}, {"A-1", true, ""}, {"A-1", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        const QVariantList key{QStringLiteral("JV"), QLatin1String(c.deleted)};
        if (c.posted) conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = ?"), {key[1]});
        postings::ReadAlong along;
        along.sql =
            QStringLiteral("SELECT docno, description FROM tb_gl_trans WHERE docno <> ? ORDER BY docno LIMIT 1");
        along.params = {key[1]};
        QStringList taken;
        along.take = [&](const QSqlQuery& row, int first) {
            taken << row.value(first).toString() << row.value(first + 1).toString();
        };
        const std::optional<qint64> shown = shownVersion(key);
        const qint64 before = conn.statementCounts().executed;
        bool removed = false;
        QString refusal;
        try {
            removed = JournalVoucherStore(conn).removeAtOnce(key, shown, &along);
        } catch (const DocumentFault& r) {
            refusal = r.message;
        }
        EXPECT_EQ(conn.statementCounts().executed - before, isPg() ? 1 : 0);
        EXPECT_EQ(refusal.isEmpty(), !(isPg() && c.posted));
        EXPECT_EQ(removed, isPg() && !c.posted);
        EXPECT_EQ(along.answered, removed);
        EXPECT_EQ(taken, removed && *c.read ? (QStringList{QLatin1String(c.read), u8("ค่าบริการ")}) : QStringList());
        if (c.posted) conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0"));
        if (!removed && !c.posted) remove(key);
    }
    EXPECT_TRUE(rowsByNumber().isEmpty()) << rowsByNumber().join(' ').toStdString();
}

// The first rule broken is answered, with the place to mend it.
TEST_P(JournalVoucherStoreTest, RulesAnswerTheFirstBroken) {
    struct Case {
        const char* name;
        std::function<void(J&)> change;
        QString message;  // empty: no fault
        QString field;
        DocumentPage page;
        int row;
    };
    const Case cases[] = {
        {"valid", [](J&) {}, {}, {}, DocumentPage::None, 0},
        {"outside periods", [](J& v) { v.docdate = QDate(2023, 12, 31); },
         u8("วันที่เอกสาร  [%1] \nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...")
             .arg(gobjKeelwork().Date2Str(QDate(2023, 12, 31))),
         QStringLiteral("docdate"), DocumentPage::None, 0},
        {"locked period", [](J& v) { v.docdate = QDate(2024, 7, 1); },
         u8("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน.."), QStringLiteral("docdate"),
         DocumentPage::None, 0},
        {"no number", [](J& v) { v.docno.clear(); }, u8("ไม่มีการบันทึก เลขที่เอกสาร"), QStringLiteral("docno"),
         DocumentPage::None, 0},
        {"no book", [](J& v) { v.book.clear(); }, u8("ไม่มีการบันทึก รหัสสมุดรายวัน"), QStringLiteral("bookid"),
         DocumentPage::None, 0},
        {"unknown book", [](J& v) { v.book = QStringLiteral("ZZ"); }, u8("ไม่พบ รหัสสมุดรายวัน [ZZ]"),
         QStringLiteral("bookid"), DocumentPage::None, 0},
        {"unknown account",
         [](J& v) { v.lines(J::Ledger)[1].setText(ledgerline::accno, QStringLiteral("9")); },
         u8("รายการบัญชี ลำดับที่ 2 ไม่พบ รหัสผังบัญชี [9] โปรดระบุใหม่ "),
         {},
         DocumentPage::Ledger,
         2},
        {"unknown account among more codes than one read asks",
         [](J& v) {
             for (int i = 0; i < 120; ++i) {
                 v.lines(J::Ledger) << ledgerLine("1100", "0", "0");
                 v.lines(J::Ledger).last().setText(ledgerline::accno, QStringLiteral("X%1").arg(i));
             }
         },
         u8("รายการบัญชี ลำดับที่ 3 ไม่พบ รหัสผังบัญชี [X0] โปรดระบุใหม่ "),
         {},
         DocumentPage::Ledger,
         3},
        {"negative debit",  // -100 and 100 on one side balance nothing
         [](J& v) {
             v.lines(J::Ledger)[0].setAmount(ledgerline::amountdr, Decimal(-100));
             v.lines(J::Ledger) << ledgerLine("2100", "100", "0");
             v.lines(J::Ledger)[1].setAmount(ledgerline::amountcr, Decimal(0));
         },
         u8("รายการบัญชี ลำดับที่ 1 จำนวนเงินติดลบ โปรดบันทึกในอีกด้านหนึ่ง "),
         {},
         DocumentPage::Ledger,
         1},
        {"unbalanced",
         [](J& v) { v.lines(J::Ledger)[1].setAmount(ledgerline::amountcr, Decimal(106)); },
         u8("ยอดไม่สมดุลย์ โปรดตรวจสอบอีกครั้ง.."),
         {},
         DocumentPage::None,
         0},
        {"module's voucher",
         [](J& v) { v.source = QStringLiteral("SAL"); },
         u8("ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง \nถ้าต้องการแก้ไขให้แก้ไขที่ SAL"),
         {},
         DocumentPage::None,
         0},
    };
    for (const Case& c : cases) {
        J v = voucher(QStringLiteral("A-1"));
        c.change(v);
        const std::optional<DocumentFault> f = checkJournalVoucher(conn, v, QString());
        if (c.message.isEmpty()) {
            EXPECT_FALSE(f) << c.name << ": " << f->message.toStdString();
            continue;
        }
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->message, c.message) << c.name;
        EXPECT_EQ(f->field, c.field) << c.name;
        EXPECT_EQ(f->page, c.page) << c.name;
        EXPECT_EQ(f->row, c.row) << c.name;
    }
    // A cheque or tax invoice another voucher holds; the voucher's own rows do not count.
    save(voucher(QStringLiteral("A-1")));
    EXPECT_FALSE(checkJournalVoucher(conn, voucher(QStringLiteral("A-1")), QStringLiteral("A-1")));
    const std::optional<DocumentFault> f = checkJournalVoucher(conn, voucher(QStringLiteral("B-1")), QString());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, u8("รายการเช็ครับซ้ำ(เลขที่เช็ค/รหัสธนาคาร) ดังต่อไปนี้..\nC-1/BBL"));
    EXPECT_EQ(f->page, DocumentPage::ChequesReceived);
}

INSTANTIATE_DB_TEST(JournalVoucherStoreTest);

}  // namespace
