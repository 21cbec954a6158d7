// Two workstations open the same document; B saves first. A's save of what it was shown is
// refused, naming B's user, and B's change stays; A saves once it has read the document
// again. On both engines, for every trading kind, the purchase order, the quotation and
// the journal voucher and every stock kind.
#include "core/Utf8.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/ledger/LedgerLines.h"
#include "documents/orders/OrderDocument.h"
#include "documents/stock/StockDocument.h"
#include "documents/trading/CashPayment.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"
#include "support/PlainDocuments.h"

namespace {

using K = TradingKind;
using J = JournalVoucher;

const K kAll[] = {K::CashSale,     K::CreditSale,     K::SalesReturn,    K::SalesIncrease,
                  K::CashPurchase, K::CreditPurchase, K::PurchaseReturn, K::PurchaseIncrease};

// Plays both workstations in one thread: conn is A's connection and other is B's, open on the same
// company. The saves run one after another, each in its own transaction, so what is tested is a
// stale copy and not two transactions waiting on each other. The save helpers tell a new document
// from an edit by the key they pass, which is empty for a new one.
class DocumentVersionTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // P01 is entered both as a customer and as a supplier, since the kinds tested cover sales
        // and purchases and the orders below use that one id for both sides.
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('P01', ?)"), {u8("ลูกค้า")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('P01', ?)"), {u8("ผู้ขาย")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('G1', 'goods')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')"));
        for (const char* no : {"1100", "2100"})
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES (?, ?, 1, 0)"),
                {QLatin1String(no), QStringLiteral("acc ") + QLatin1String(no)});
        openPeriods(conn);
        ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    }

    // GoogleTest runs this even when SetUp stopped early, so Close may meet a connection that was
    // not opened. B's connection is closed before the base fixture's teardown, so that it is not
    // still open on the company by then.
    void TearDown() override {
        other.Close();
        CompanyDbTest::TearDown();
    }

    static TradingDocument document(K kind) { return plainTradingDocument(kind); }

    // The document comes in by const reference, so the caller's copy learns nothing from the save
    // and has to be loaded again before its next edit. When save throws, commit is not reached and
    // the exception goes on to the test, which then expects no transaction left open.
    static void saveTrading(Connection& c, const TradingDocument& d, bool isNew = false) {
        Transaction tx(c);
        TradingDocumentStore(c).save(d, isNew ? QVariantList() : QVariantList{d.docno}, QString());
        tx.commit();
    }

    static J voucher() { return plainJournalVoucher(); }

    // A voucher is found by book and number together, so an edit passes the two-part key where an
    // order passes its docno alone.
    static void saveJournal(Connection& c, const J& v, bool isNew = false) {
        Transaction tx(c);
        JournalVoucherStore(c).save(v, isNew ? QVariantList() : v.key());
        tx.commit();
    }

    // A saves its copy after B saved; the refusal names B's user and B's change stays.
    template <class Doc, class Save, class Load>
    void refusedAfterB(Doc a, Doc b, Save save, Load load) {
        // The first save just creates the row; both copies are then replaced by what each
        // connection loads, so that A and B start from the same stored state. The flag is passed
        // in each call because saveJournal arrives here as a function pointer, which does not
        // carry its default argument.
        save(conn, b, true);
        a = *load(conn);
        b = *load(other);
        b.description = QStringLiteral("by B");
        b.emprec = QStringLiteral("E2");
        save(other, b, false);
        a.description = QStringLiteral("by A");
        try {
            save(conn, a, false);
            ADD_FAILURE() << "A's save was not refused";
        } catch (const DocumentFault& r) {
            // The spaces around E2 make it match as a separate word. The name can come from the
            // stored row alone, because A's copy was loaded before B wrote E2.
            EXPECT_TRUE(r.message.contains(QStringLiteral(" E2 "))) << r.message.toStdString();
        }
        // The refusal must leave no transaction open on A's connection, or the reload and second
        // save below would run inside it.
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_EQ(load(conn)->description, QStringLiteral("by B"));
        // Loading again is what lets the same change through. The result is read over B's
        // connection, which shows that A's save was committed and is not just visible to A.
        a = *load(conn);
        a.description = QStringLiteral("by A");
        save(conn, a, false);
        EXPECT_EQ(load(other)->description, QStringLiteral("by A"));
    }

    // B saves a value it built over the row A saved, without reading it: refused, naming
    // A's user; the row stays as A saved it.
    template <class Doc, class Save, class Load>
    void refusedWithoutVersion(Doc d, Save save, Load load) {
        // The save cannot write back into d, so d stays a value built in memory even though its
        // row now exists. Saving it under the existing key has to be refused although nobody
        // changed the row in between: what counts is that d was not loaded.
        save(conn, d, true);
        const QString saved = load(conn)->description;
        d.description = QStringLiteral("by B");
        d.emprec = QStringLiteral("E2");
        try {
            save(other, d, false);
            ADD_FAILURE() << "B's save was not refused";
        } catch (const DocumentFault& r) {
            // The full text is compared, with the document's own number in it. It names E1, who
            // saved the row, and not E2, whom B's value carries.
            EXPECT_EQ(r.message, u8("เอกสารเลขที่ ") + d.docno +
                                     u8(" ถูกแก้ไขโดย E1 หลังจากที่เปิดขึ้นมาแล้ว\r\n"
                                        "โปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข.."));
        }
        EXPECT_EQ(other.TransactionLevel(), 0);
        EXPECT_EQ(load(conn)->description, saved);
    }

    Connection other;  // workstation B
};

TEST_P(DocumentVersionTest, ATradingDocumentChangedSinceItWasShownIsNotSavedOverIt) {
    for (const K kind : kAll) {
        SCOPED_TRACE(tradingKind(kind).table.toStdString());
        saveTrading(conn, document(kind), true);
        std::optional<TradingDocument> a = TradingDocumentStore(conn).load(kind, QStringLiteral("D-1"));
        std::optional<TradingDocument> b = TradingDocumentStore(other).load(kind, QStringLiteral("D-1"));
        ASSERT_TRUE(a && b);
        b->description = QStringLiteral("by B");
        b->emprec = QStringLiteral("E2");
        saveTrading(other, *b);
        a->description = QStringLiteral("by A");
        try {
            saveTrading(conn, *a);
            ADD_FAILURE() << "A's save was not refused";
        } catch (const DocumentFault& r) {
            EXPECT_EQ(r.message, u8("เอกสารเลขที่ D-1 ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\n"
                                    "โปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข.."));
        }
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_EQ(TradingDocumentStore(conn).load(kind, QStringLiteral("D-1"))->description, QStringLiteral("by B"));
        // Read again, A's change is saved; B's stale copy is refused in turn.
        a = TradingDocumentStore(conn).load(kind, QStringLiteral("D-1"));
        a->description = QStringLiteral("by A");
        saveTrading(conn, *a);
        EXPECT_EQ(TradingDocumentStore(other).load(kind, QStringLiteral("D-1"))->description, QStringLiteral("by A"));
        // b was loaded before B's own save and has not been refreshed since, so it is behind by
        // two saves, B's and A's. The refusal therefore holds for the user who had saved first as
        // well.
        EXPECT_THROW(saveTrading(other, *b), DocumentFault);
    }
}

TEST_P(DocumentVersionTest, AnOrderOrJournalVoucherChangedSinceItWasShownIsNotSavedOverIt) {
    for (const OrderKind kind : {OrderKind::PurchaseOrder, OrderKind::Quotation}) {
        SCOPED_TRACE(orderKind(kind).table.toStdString());
        OrderDocument d;
        d.kind = kind;
        d.docno = QStringLiteral("O-1");
        d.docdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("P01");
        d.emprec = QStringLiteral("E1");
        // Doc is named explicitly, while the types of the two lambdas are deduced. The same d
        // serves as both copies because the helper overwrites them with loaded ones.
        refusedAfterB<OrderDocument>(
            d, d,
            [](Connection& c, const OrderDocument& o, bool isNew) {
                Transaction tx(c);
                OrderDocumentStore(c).save(o, isNew ? QString() : o.docno);
                tx.commit();
            },
            [kind](Connection& c) { return OrderDocumentStore(c).load(kind, QStringLiteral("O-1")); });
    }
    refusedAfterB<J>(voucher(), voucher(), saveJournal, [](Connection& c) {
        return JournalVoucherStore(c).load({QStringLiteral("JV"), QStringLiteral("A-1")});
    });
}

TEST_P(DocumentVersionTest, AStockDocumentChangedSinceItWasShownIsNotSavedOverIt) {
    for (const StockKindRow& k : stockKinds()) {
        SCOPED_TRACE(k.table.toStdString());
        StockDocument d;
        d.kind = k.kind;
        d.docno = QStringLiteral("S-1");
        d.docdate = QDate(2024, 3, 15);
        d.emprec = QStringLiteral("E1");
        // A default StockDocumentKey marks a new document. The load lambda captures the kind and
        // the key by value, so it does not depend on d, which is copied into the helper.
        refusedAfterB<StockDocument>(
            d, d,
            [](Connection& c, const StockDocument& s, bool isNew) {
                Transaction tx(c);
                StockDocumentStore(c).save(s, isNew ? StockDocumentKey() : s.key());
                tx.commit();
            },
            [kind = k.kind, key = d.key()](Connection& c) { return StockDocumentStore(c).load(kind, key); });
    }
}

TEST_P(DocumentVersionTest, AValueNotReadFromTheStoredRowIsNotSavedOverIt) {
    for (const K kind : kAll) {
        SCOPED_TRACE(tradingKind(kind).table.toStdString());
        refusedWithoutVersion<TradingDocument>(document(kind), saveTrading, [kind](Connection& c) {
            return TradingDocumentStore(c).load(kind, QStringLiteral("D-1"));
        });
    }
    for (const OrderKind kind : {OrderKind::PurchaseOrder, OrderKind::Quotation}) {
        SCOPED_TRACE(orderKind(kind).table.toStdString());
        OrderDocument d;
        d.kind = kind;
        d.docno = QStringLiteral("O-1");
        d.docdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("P01");
        // Gives the first save a text of its own, so the final check shows that this text was kept
        // and does not merely compare two empty descriptions.
        d.description = QStringLiteral("first");
        d.emprec = QStringLiteral("E1");
        refusedWithoutVersion<OrderDocument>(
            d,
            [](Connection& c, const OrderDocument& o, bool isNew) {
                Transaction tx(c);
                OrderDocumentStore(c).save(o, isNew ? QString() : o.docno);
                tx.commit();
            },
            [kind](Connection& c) { return OrderDocumentStore(c).load(kind, QStringLiteral("O-1")); });
    }
    refusedWithoutVersion<J>(voucher(), saveJournal, [](Connection& c) {
        return JournalVoucherStore(c).load({QStringLiteral("JV"), QStringLiteral("A-1")});
    });
    for (const StockKindRow& k : stockKinds()) {
        SCOPED_TRACE(k.table.toStdString());
        StockDocument d;
        d.kind = k.kind;
        d.docno = QStringLiteral("S-1");
        d.docdate = QDate(2024, 3, 15);
        d.description = QStringLiteral("first");
        d.emprec = QStringLiteral("E1");
        refusedWithoutVersion<StockDocument>(
            d,
            [](Connection& c, const StockDocument& s, bool isNew) {
                Transaction tx(c);
                StockDocumentStore(c).save(s, isNew ? StockDocumentKey() : s.key());
                tx.commit();
            },
            [kind = k.kind, key = d.key()](Connection& c) { return StockDocumentStore(c).load(kind, key); });
    }
}

}  // namespace

INSTANTIATE_DB_TEST(DocumentVersionTest);
