#include "core/SvError.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/orders/SalesPriceList.h"
#include "documents/trading/SalesPricing.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

// The sales price list's store on both engines: rules that overlap another of the same
// customer and product in both bands are refused with that rule named (within the list
// saved and against rules stored before), touching bands and other customers or products
// are not; the save is one transaction in the caller's; what is stored reads back and
// prices a sales line; a changed product code moves the rules and a delete takes them.
// Two workstations: a save of a list saved or deleted since it was shown is refused, a save
// and a delete at once wait for each other; nothing is written outside a transaction.
namespace {

using namespace priceline;

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

struct Rule {
    const char* customer;
    const char* fromQty;
    const char* toQty;
    QDate fromDate;
    QDate toDate;
    const char* price = "10";
};

DocumentLine ruleLine(const Rule& r) {
    DocumentLine l = blankLine(SalesPriceList::ruleDescriptor());
    l.setText(Customer, QString::fromUtf8(r.customer));
    l.setAmount(FromQty, r.fromQty ? dec(r.fromQty) : Decimal());
    l.setAmount(ToQty, r.toQty ? dec(r.toQty) : Decimal());
    l.setDate(FromDate, r.fromDate);
    l.setDate(ToDate, r.toDate);
    l.setAmount(Price, dec(r.price));
    return l;
}

SalesPriceList priceList(const char* product, std::initializer_list<Rule> rules) {
    SalesPriceList l;
    l.productId = QString::fromLatin1(product);
    l.unitId = QStringLiteral("U");
    for (const Rule& r : rules) l.rules << ruleLine(r);
    return l;
}

const QDate jan1(2024, 1, 1), jan31(2024, 1, 31), feb1(2024, 2, 1), feb29(2024, 2, 29);

class SalesPriceListTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('K', ?)"),
                     {QString::fromUtf8("คุณ")});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, pricesale_level) VALUES "
                           "('C1', 'K', 'One', 1), ('C2', NULL, 'Two', 1)"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES "
                           "('P1', 'Rice', 'BAG'), ('P2', 'Salt', 'KG')"));
    }

    void store(const SalesPriceList& l, const QString& stored = QString()) {
        Transaction tx(conn);
        SalesPriceListStore(conn).save(l, stored);
        tx.commit();
    }
    qint64 count(const QString& sql) { return toInteger(conn.Scalar(sql)); }
    // The list with the version of the stored header, as a window holds it once it read the list.
    SalesPriceList asShown(SalesPriceList l, const QString& stored) {
        if (const std::optional<SalesPriceList> s = SalesPriceListStore(conn).load(stored)) l.version = s->version;
        return l;
    }
    static void storeOn(Connection& c, const SalesPriceList& l, const QString& stored) {
        Transaction tx(c);
        SalesPriceListStore(c).save(l, stored);
        tx.commit();
    }
    // Deleted as a window showing it now deletes it, or as one showed it at `shown`.
    static void removeOn(Connection& c, const QString& product) {
        const std::optional<SalesPriceList> stored = SalesPriceListStore(c).load(product);
        removeOn(c, product, stored ? stored->version : std::nullopt);
    }
    static void removeOn(Connection& c, const QString& product, std::optional<qint64> shown) {
        Transaction tx(c);
        SalesPriceListStore(c).remove(product, shown);
        tx.commit();
    }
    // The price of P1's first rule as stored.
    Decimal storedPrice() {
        return decimalFromDb(
            conn.Scalar(QStringLiteral("SELECT pricesale FROM tb_sal_pricelist_sub WHERE rowitem = 1")));
    }
    // The refusal `run` ends in; empty when it ends without one.
    static QString refusalOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const DocumentFault& f) {
            return f.message;
        }
        return QString();
    }
    // A workstation of its own on the same database.
    void openOther(Connection& c) { ASSERT_TRUE(c.Open(connectionText())) << c.lastError().toStdString(); }
};

// The outcome of a store call on a workstation of its own, run on a thread.
struct Outcome {
    std::atomic<bool> done{false};
    QString refusal;  // a DocumentFault's message
    QString error;    // any other failure
};

void runOn(const QString& connectionText, Outcome& out, const std::function<void(Connection&)>& work) {
    Connection c;
    if (!c.Open(connectionText)) {
        out.error = c.lastError();
    } else {
        try {
            work(c);
        } catch (const DocumentFault& f) {
            out.refusal = f.message;
        } catch (const std::exception& e) {
            out.error = QString::fromUtf8(e.what());
        }
    }
    out.done = true;
}

// One rule of C1 for P1 is stored: quantity 1-10 in January 2024. Each case saves the
// list again with a second rule, or saves another list, inside a transaction rolled back.
TEST_P(SalesPriceListTest, ARuleMeetingAnotherOfTheSameCustomerAndProductIsRefused) {
    const Rule first{"C1", "1", "10", jan1, jan31};
    store(priceList("P1", {first}));
    // A rule under P3 left without its header: it counts once P3 has a price list.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, rowitem, personid, BQty, NQty, BDate, NDate, "
                       "pricesale, discount) VALUES ('P3', 7, 'C1', 1, 10, ?, ?, 5, 0)"),
        {jan1, jan31});
    const struct {
        const char* name;
        const char* product;
        const char* stored;  // the list's stored code; empty: a new list
        Rule second;
        const char* names;  // the rule named in the refusal; nullptr: allowed
    } cases[] = {
        {"quantities touch", "P1", "P1", {"C1", "11", "20", jan1, jan31}, nullptr},
        {"dates touch", "P1", "P1", {"C1", "1", "10", feb1, feb29}, nullptr},
        {"both touch", "P1", "P1", {"C1", "11", "20", feb1, feb29}, nullptr},
        {"quantities meet, dates apart", "P1", "P1", {"C1", "5", "15", feb1, feb29}, nullptr},
        {"dates meet, quantities apart", "P1", "P1", {"C1", "10.0001", "20", jan1, feb29}, nullptr},
        {"other customer", "P1", "P1", {"C2", "1", "10", jan1, jan31}, nullptr},
        {"other product", "P2", "", {"C1", "1", "10", jan1, jan31}, nullptr},
        {"never applies (no last date)", "P1", "P1", {"C1", "1", "10", jan1, QDate()}, nullptr},
        {"same bands", "P1", "P1", {"C1", "1", "10", jan1, jan31}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"a shared last quantity", "P1", "P1", {"C1", "10", "20", jan1, jan31}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"a shared last day", "P1", "P1", {"C1", "1", "10", jan31, feb29}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"inside", "P1", "P1", {"C1", "3", "4", QDate(2024, 1, 10), QDate(2024, 1, 11)}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"around", "P1", "P1", {"C1", "0", "100", QDate(2023, 1, 1), QDate(2025, 1, 1)}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"no first date or quantity", "P1", "P1", {"C1", nullptr, "5", QDate(), jan1}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"customer in other case", "P1", "P1", {"c1", "2", "3", jan1, jan1}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"a rule stored before", "P3", "", {"C1", "10", "12", jan31, jan31}, "บันทึกไว้แล้ว รหัสสินค้า P3 ลำดับที่ 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction tx(conn);
        SalesPriceList l = priceList(c.product, {first, c.second});
        if (QLatin1String(c.product) != QLatin1String("P1")) l.rules.removeFirst();
        // A row without a customer is no rule: the refusal names lines as typed (the stored
        // rule of P1 is the second).
        l.rules.prepend(blankLine(SalesPriceList::ruleDescriptor()));
        std::optional<DocumentFault> refused;
        try {
            SalesPriceListStore(conn).save(asShown(l, QString::fromLatin1(c.stored)), QString::fromLatin1(c.stored));
        } catch (const DocumentFault& r) {
            refused = r;
        }
        if (!c.names) {
            EXPECT_FALSE(refused) << refused->message.toStdString();
            continue;
        }
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->row, int(l.rules.size()));
        EXPECT_TRUE(refused->message.contains(QString::fromUtf8(c.names))) << refused->message.toStdString();
    }
    // Every case was rolled back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P1'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist")), 1);
}

// A refused rule leaves nothing of the save behind once the caller rolls back: not the
// header of a new list, not the rules before it, not the removal of the stored ones.
TEST_P(SalesPriceListTest, ARefusedSaveLeavesTheStoredPriceListWhole) {
    store(priceList("P1", {{"C1", "1", "10", jan1, jan31, "7"}}));
    for (const char* stored : {"", "P1"}) {
        const SalesPriceList l = priceList(
            stored[0] ? "P1" : "P2",
            {{"C2", "1", "5", jan1, jan31}, {"C1", "1", "10", jan1, jan31}, {"C1", "10", "10", jan31, jan31}});
        {
            Transaction tx(conn);
            EXPECT_THROW(
                SalesPriceListStore(conn).save(asShown(l, QString::fromLatin1(stored)), QString::fromLatin1(stored)),
                DocumentFault);
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist")), 1);
        const std::optional<SalesPriceList> kept = SalesPriceListStore(conn).load(QStringLiteral("P1"));
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->rules.size(), 1);
        EXPECT_EQ(kept->rules[0].amount(Price), dec("7"));
    }
}

TEST_P(SalesPriceListTest, StoredRulesReadBackAndPriceASalesLine) {
    SalesPriceList l = priceList("P1", {{"C1", "1", "10", jan1, jan31, "12.3456"},
                                        {"", "1", "100", jan1, jan31, "99"},  // no customer: not stored
                                        {"C2", nullptr, nullptr, QDate(), QDate(), "3"},
                                        {"C9", "5", "6", feb1, feb29, "4"}});
    l.rules[0].setAmount(Discount, dec("0.5"));
    store(l);
    const std::optional<SalesPriceList> back = SalesPriceListStore(conn).load(QStringLiteral("p1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->productId, QStringLiteral("P1"));
    EXPECT_EQ(back->unitId, QStringLiteral("U"));
    ASSERT_EQ(back->rules.size(), 3);
    EXPECT_EQ(back->rules[0].text(CustomerName), QString::fromUtf8("คุณ One"));
    EXPECT_EQ(back->rules[0].amount(Price), dec("12.3456"));  // four places kept
    EXPECT_EQ(back->rules[0].amount(Discount), dec("0.5"));
    EXPECT_EQ(back->rules[0].date(ToDate), jan31);
    EXPECT_EQ(back->rules[1].text(CustomerName), QStringLiteral("Two"));
    EXPECT_EQ(back->rules[1].amount(ToQty), Decimal());
    EXPECT_FALSE(back->rules[1].date(FromDate).isValid());    // stored as the empty date, shown empty
    EXPECT_EQ(back->rules[2].text(CustomerName), QString());  // not a customer: stored, no name
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(rowitem) FROM tb_sal_pricelist_sub")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE BDate IS NULL OR "
                                   "pricesale IS NULL OR discount IS NULL")),
              0);

    // The sales line reads the rules as stored.
    sales::SalesPricer pricer(conn);
    const sales::LinePrice p = pricer.price(QDate(2024, 1, 31), QStringLiteral("C1"), QStringLiteral("P1"), dec("10"));
    EXPECT_EQ(int(p.source), int(sales::PriceSource::Rule));
    EXPECT_EQ(p.price, dec("12.3456"));
    EXPECT_EQ(p.discount, dec("0.5"));
    EXPECT_NE(int(pricer.price(QDate(2024, 2, 1), QStringLiteral("C1"), QStringLiteral("P1"), dec("10")).source),
              int(sales::PriceSource::Rule));

    // Under a new code the header and every rule move; the delete takes both.
    l.productId = QStringLiteral("P2");
    store(asShown(l, QStringLiteral("P1")), QStringLiteral("P1"));
    EXPECT_FALSE(SalesPriceListStore(conn).load(QStringLiteral("P1")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P2'")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub")), 3);
    {
        Transaction tx(conn);
        SalesPriceListStore(conn).remove(QStringLiteral("P2"),
                                         SalesPriceListStore(conn).load(QStringLiteral("P2"))->version);
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist")), 0);
    EXPECT_EQ(productDefaultUnit(conn, QStringLiteral("p2")), QStringLiteral("KG"));
    EXPECT_EQ(productDefaultUnit(conn, QStringLiteral("P9")), QString());
}

// A save over a price list another workstation deleted meanwhile writes nothing.
TEST_P(SalesPriceListTest, ASaveOverAGoneHeaderFails) {
    Transaction tx(conn);
    EXPECT_THROW(SalesPriceListStore(conn).save(priceList("P1", {{"C1", "1", "2", jan1, jan1}}), QStringLiteral("P1")),
                 DocumentFault);
}

// Workstations A and B show P1; B saves first. A's save of what it was shown is refused and
// B's price stays; read again, A's save goes through and B's stale copy is refused in turn.
// A list handed in without a version was never read: refused as well.
TEST_P(SalesPriceListTest, AListSavedByAnotherWorkstationSinceItWasShownIsNotSavedOverIt) {
    store(priceList("P1", {{"C1", "1", "10", jan1, jan31, "10"}}));
    Connection other;
    openOther(other);
    if (HasFatalFailure()) return;
    std::optional<SalesPriceList> a = SalesPriceListStore(conn).load(QStringLiteral("P1"));
    std::optional<SalesPriceList> b = SalesPriceListStore(other).load(QStringLiteral("P1"));
    ASSERT_TRUE(a && b);
    b->rules[0].setAmount(Price, dec("20"));
    storeOn(other, *b, QStringLiteral("P1"));
    a->rules[0].setAmount(Price, dec("30"));
    const QString changed = changedByAnother(QStringLiteral("P1")).message;
    EXPECT_EQ(refusalOf([&] { storeOn(conn, *a, QStringLiteral("P1")); }), changed);
    EXPECT_EQ(conn.TransactionLevel(), 0);
    EXPECT_EQ(storedPrice(), dec("20"));

    a = SalesPriceListStore(conn).load(QStringLiteral("P1"));
    a->rules[0].setAmount(Price, dec("30"));
    EXPECT_EQ(refusalOf([&] { storeOn(conn, *a, QStringLiteral("P1")); }), QString());
    EXPECT_EQ(storedPrice(), dec("30"));
    EXPECT_EQ(refusalOf([&] { storeOn(other, *b, QStringLiteral("P1")); }), changed);
    EXPECT_EQ(refusalOf([&] {
                  storeOn(other, priceList("P1", {{"C1", "1", "10", jan1, jan31, "40"}}), QStringLiteral("P1"));
              }),
              changed);
    EXPECT_EQ(storedPrice(), dec("30"));
}

// A and B show P1 and save at once: B's save waits for A's to commit, then finds the
// version A left and is refused.
TEST_P(SalesPriceListTest, TwoSavesOfOneListAtOnceNeverLoseTheFirst) {
    store(priceList("P1", {{"C1", "1", "10", jan1, jan31, "10"}}));
    SalesPriceList a = *SalesPriceListStore(conn).load(QStringLiteral("P1"));
    SalesPriceList b = a;
    a.rules[0].setAmount(Price, dec("20"));
    b.rules[0].setAmount(Price, dec("30"));
    Outcome out;
    {
        Transaction tx(conn);
        SalesPriceListStore(conn).save(a, QStringLiteral("P1"));
        std::thread t(runOn, connectionText(), std::ref(out),
                      [&b](Connection& c) { storeOn(c, b, QStringLiteral("P1")); });
        EXPECT_TRUE(anotherWaitsFor(conn, &out.done)) << "B's save did not wait for A's";
        tx.commit();
        t.join();
    }
    EXPECT_EQ(out.error, QString());
    EXPECT_EQ(out.refusal, changedByAnother(QStringLiteral("P1")).message);
    EXPECT_EQ(storedPrice(), dec("20"));
}

// A new price list for a product that has one, and a list moved to such a product's code, are
// refused naming the product, one after the other and when two workstations save a new list
// of one product at once (the second waits for the first, then meets its key); what is
// stored stays whole.
TEST_P(SalesPriceListTest, ASecondPriceListOfAProductIsRefusedNamingTheProduct) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES "
                       "('P3', 'Sugar', 'KG')"));
    store(priceList("P1", {{"C1", "1", "10", jan1, jan31, "10"}}));
    store(priceList("P2", {{"C1", "1", "10", jan1, jan31, "20"}}));
    const QString held = priceListHeldMessage(QStringLiteral("P1"));
    EXPECT_EQ(held, QStringLiteral("รหัสสินค้า P1ซ้ำกับรหัสสินค้าที่มีอยู่แล้ว โปรดระบุใหม่.."));
    std::optional<DocumentFault> refused;
    try {
        storeOn(conn, priceList("P1", {{"C2", "1", "10", jan1, jan31, "30"}}), QString());
    } catch (const DocumentFault& f) {
        refused = f;
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, held);
    EXPECT_EQ(refused->field, QStringLiteral("productid"));
    SalesPriceList moved = *SalesPriceListStore(conn).load(QStringLiteral("P2"));
    moved.productId = QStringLiteral("P1");
    EXPECT_EQ(refusalOf([&] { storeOn(conn, moved, QStringLiteral("P2")); }), held);
    EXPECT_EQ(conn.TransactionLevel(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub")), 2);
    EXPECT_EQ(storedPrice(), dec("10"));

    // At once: B's new list of P3 waits for A's, then meets it.
    Outcome out;
    {
        Transaction tx(conn);
        SalesPriceListStore(conn).save(priceList("P3", {{"C1", "1", "10", jan1, jan31, "40"}}), QString());
        std::thread t(runOn, connectionText(), std::ref(out), [](Connection& c) {
            storeOn(c, priceList("P3", {{"C2", "1", "10", jan1, jan31, "50"}}), QString());
        });
        EXPECT_TRUE(anotherWaitsFor(conn, &out.done)) << "B's save did not wait for A's";
        tx.commit();
        t.join();
    }
    EXPECT_EQ(out.error, QString());
    EXPECT_EQ(out.refusal, priceListHeldMessage(QStringLiteral("P3")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P3'")), 1);
    EXPECT_EQ(SalesPriceListStore(conn).loadRules(QStringLiteral("P3"))[0].text(Customer), QStringLiteral("C1"));
}

// A third workstation holds P1's header while A saves the list and B deletes it, both of what
// they were shown: each waits for the header and neither deadlocks on the other; whichever
// goes first acts, and the other, coming after it, is refused: A's save as gone, B's delete as
// of a version no longer stored.
TEST_P(SalesPriceListTest, ASaveAndADeleteOfOneListAtOnceWaitForEachOther) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        store(priceList("P1", {{"C1", "1", "10", jan1, jan31, "10"}, {"C2", "1", "10", jan1, jan31, "10"}}));
        SalesPriceList a = *SalesPriceListStore(conn).load(QStringLiteral("P1"));
        a.rules[0].setAmount(Price, dec("20"));
        const std::optional<qint64> shownToB = a.version;
        Outcome saved, deleted;
        {
            Connection holder;
            openOther(holder);
            if (HasFatalFailure()) return;
            Transaction hold(holder);
            holder.Query(QStringLiteral("SELECT productid FROM tb_sal_pricelist WHERE productid = 'P1'") +
                         holder.dialect().lockRowsClause());
            std::thread save(runOn, connectionText(), std::ref(saved),
                             [&a](Connection& c) { storeOn(c, a, QStringLiteral("P1")); });
            // The save waits for the holder before the delete begins.
            EXPECT_TRUE(anotherWaitsFor(holder, &saved.done)) << "the save did not wait";
            std::thread remove(runOn, connectionText(), std::ref(deleted),
                               [shownToB](Connection& c) { removeOn(c, QStringLiteral("P1"), shownToB); });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            hold.commit();
            save.join();
            remove.join();
        }
        EXPECT_EQ(saved.error, QString());
        EXPECT_EQ(deleted.error, QString());
        EXPECT_NE(saved.refusal.isEmpty(), deleted.refusal.isEmpty()) << "not one of them refused";
        if (!saved.refusal.isEmpty()) {
            EXPECT_EQ(saved.refusal, storedDocumentMissing(QStringLiteral("P1")).message);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist")), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub")), 0);
        } else {
            EXPECT_EQ(deleted.refusal, changedByAnother(QStringLiteral("P1"), QVariant(), ShownAct::Delete).message);
            EXPECT_EQ(storedPrice(), dec("20"));
            removeOn(conn, QStringLiteral("P1"));
        }
    }
}

// What the tables cannot hold, and a list gone since it was shown, are refused by the store
// naming the field; nothing is written.
TEST_P(SalesPriceListTest, WhatCannotBeStoredIsRefusedNamingTheField) {
    store(priceList("P1", {{"C1", "1", "10", jan1, jan31, "10"}}));
    const struct {
        const char* name;
        std::function<void(SalesPriceList&)> change;
        const char* stored;
        QString message;
        QString field;
        int row;
    } cases[] = {
        {"a unit too long", [](SalesPriceList& l) { l.unitId = QStringLiteral("CARTON"); }, "P1",
         QStringLiteral("รหัสหน่วยนับ ยาว 6 ตัวอักษร เกินกว่าที่เก็บได้ 5 ตัวอักษร โปรดระบุใหม่ "), QStringLiteral("unitid"), 0},
        {"a new product code too long", [](SalesPriceList& l) { l.productId = QString(21, QLatin1Char('P')); }, "",
         QStringLiteral("รหัสสินค้า ยาว 21 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร โปรดระบุใหม่ "), QStringLiteral("productid"), 0},
        {"a customer code too long, after a rule not kept",
         [](SalesPriceList& l) {
             l.rules.prepend(blankLine(SalesPriceList::ruleDescriptor()));
             l.rules[1].setText(Customer, QString(11, QLatin1Char('C')));
         },
         "P1", QStringLiteral("ราคาขาย ลำดับที่ 2 รหัสลูกค้า ยาว 11 ตัวอักษร เกินกว่าที่เก็บได้ 10 ตัวอักษร โปรดระบุใหม่ "), QString(),
         2},
        {"a stored code not on file", [](SalesPriceList&) {}, "P2", storedDocumentMissing(QStringLiteral("P2")).message,
         QStringLiteral("productid"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesPriceList l = *SalesPriceListStore(conn).load(QStringLiteral("P1"));
        c.change(l);
        std::optional<DocumentFault> refused;
        try {
            storeOn(conn, l, QString::fromLatin1(c.stored));
        } catch (const DocumentFault& f) {
            refused = f;
        }
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->message, c.message);
        EXPECT_EQ(refused->field, c.field);
        EXPECT_EQ(refused->row, c.row);
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist")), 1);
        EXPECT_EQ(SalesPriceListStore(conn).load(QStringLiteral("P1"))->unitId, QStringLiteral("U"));
    }
    // Shown on A, deleted on B: A's save writes nothing back, and B's second delete is refused.
    const SalesPriceList shown = *SalesPriceListStore(conn).load(QStringLiteral("P1"));
    Connection other;
    openOther(other);
    if (HasFatalFailure()) return;
    removeOn(other, QStringLiteral("P1"));
    const QString gone = storedDocumentMissing(QStringLiteral("P1")).message;
    EXPECT_EQ(refusalOf([&] { storeOn(conn, shown, QStringLiteral("P1")); }), gone);
    EXPECT_EQ(refusalOf([&] { removeOn(other, QStringLiteral("P1")); }), gone);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub")), 0);
}

// Every write asks for the caller's transaction before its first statement.
TEST_P(SalesPriceListTest, NothingIsWrittenOutsideATransaction) {
    store(priceList("P1", {{"C1", "1", "10", jan1, jan31, "10"}}));
    const SalesPriceList shown = *SalesPriceListStore(conn).load(QStringLiteral("P1"));
    SalesPriceList changed = shown;
    changed.rules[0].setAmount(Price, dec("20"));
    const std::function<void(SalesPriceListStore&)> writes[] = {
        [&](SalesPriceListStore& s) {
            s.save(priceList("P2", {{"C1", "1", "10", jan1, jan31}}), QString());
        },
        [&](SalesPriceListStore& s) { s.save(changed, QStringLiteral("P1")); },
        [&](SalesPriceListStore& s) { s.remove(QStringLiteral("P1"), changed.version); },
    };
    for (const auto& write : writes) {
        SalesPriceListStore s(conn);
        EXPECT_THROW(write(s), std::logic_error);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist")), 1);
    EXPECT_EQ(storedPrice(), dec("10"));
    EXPECT_EQ(SalesPriceListStore(conn).load(QStringLiteral("P1"))->version, shown.version);
}

INSTANTIATE_DB_TEST(SalesPriceListTest);

}  // namespace
