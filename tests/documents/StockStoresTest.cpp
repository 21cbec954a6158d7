// The stock count's two documents and every stock document kind, through their stores with
// two workstations on both engines: a save of what another workstation changed or deleted
// since it was shown is refused and nothing is lost; a save and a delete of one document at
// once wait for each other, whichever comes first; a save or delete outside a transaction
// writes nothing. The count store asks its own rules.
#include "core/Utf8.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/stock/StockCount.h"
#include "documents/stock/StockDocument.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

const QString kNo = QStringLiteral("D-1");

CountDocument countDocument(CountKind kind) {
    CountDocument d;
    d.kind = kind;
    d.docno = kNo;
    d.docdate = QDate(2024, 3, 15);
    d.emprec = QStringLiteral("E1");
    if (kind == CountKind::Result) d.empcount = QStringLiteral("E1");
    DocumentLine l(kind == CountKind::Sheet ? countline::kSheetColumns : countline::kResultColumns);
    l.setText(countline::ProductCode, QStringLiteral("P1"));
    l.setText(countline::Name, QStringLiteral("goods"));
    l.setText(countline::Store, QStringLiteral("S1"));
    l.setAmount(countline::Book, Decimal(3));
    d.lines = {l, l};
    return d;
}

StockDocument stockDocument(StockKind kind) {
    StockDocument d;
    d.kind = kind;
    d.docno = kNo;
    d.docdate = QDate(2024, 3, 15);
    d.emprec = QStringLiteral("E1");
    if (stockKind(kind).hasEmployee) d.empid = QStringLiteral("E1");
    DocumentLine l = blankLine(StockDocument::lineDescriptor(kind));
    const bool transfer = stockKind(kind).shape == StockLineShape::Transfer;
    l.setText(0, QStringLiteral("P1"));
    l.setText(1, QStringLiteral("goods"));
    l.setAmount(transfer ? int(transferline::Quantity) : int(stockline::Quantity), Decimal(1));
    l.setText(transfer ? int(transferline::StoreOut) : int(stockline::Store), QStringLiteral("S1"));
    if (transfer) l.setText(transferline::StoreIn, QStringLiteral("S2"));
    d.lines = {l, l};
    return d;
}

// One document of a store, as a table row: its save (of what the workstation reads, or of
// a new one), its delete, its description as stored and its tables.
struct StoreCase {
    std::string name;
    QString header;
    QString lines;
    std::function<void(Connection&, bool isNew, const QString& description, const QString& emprec)> save;
    std::function<void(Connection&, std::optional<qint64> shown)> remove;  // as a window showed it at `shown`
    std::function<std::optional<QString>(Connection&)> description;        // none: no such document
    std::function<std::optional<qint64>(Connection&)> version;             // as stored; none: no such document
};

template <class Store, class Doc, class Key>
StoreCase storeCase(const std::string& name, const QString& header, const QString& lines, Doc doc, Key key) {
    const auto kind = doc.kind;
    return {name,
            header,
            lines,
            [=](Connection& c, bool isNew, const QString& description, const QString& emprec) {
                Doc d = doc;
                if (!isNew)
                    if (const std::optional<Doc> s = Store(c).load(kind, key)) d = *s;
                d.description = description;
                d.emprec = emprec;
                Store(c).save(d, isNew ? Key() : key);
            },
            [=](Connection& c, std::optional<qint64> shown) { Store(c).remove(kind, key, shown); },
            [=](Connection& c) -> std::optional<QString> {
                const std::optional<Doc> d = Store(c).load(kind, key);
                return d ? std::optional(d->description) : std::nullopt;
            },
            [=](Connection& c) -> std::optional<qint64> {
                const std::optional<Doc> d = Store(c).load(kind, key);
                return d ? d->version : std::nullopt;
            }};
}

std::vector<StoreCase> storeCases() {
    std::vector<StoreCase> out;
    for (const CountKind kind : {CountKind::Sheet, CountKind::Result}) {
        const CountKindRow& k = countKind(kind);
        out.push_back(
            storeCase<CountDocumentStore>(k.table.toStdString(), k.table, k.lineTable(), countDocument(kind), kNo));
    }
    for (const StockKindRow& k : stockKinds())
        out.push_back(storeCase<StockDocumentStore>(k.windowName.toStdString(), k.table, k.lineTable(),
                                                    stockDocument(k.kind), stockDocument(k.kind).key()));
    return out;
}

// What a save or delete was refused with: its message, or what else it threw; empty when done.
template <class Work>
QString refusalOf(Work work) {
    try {
        work();
    } catch (const DocumentFault& f) {
        return f.message;
    } catch (const NumberRefused& r) {
        return QStringLiteral("numbering: ") + r.message;
    } catch (const std::exception& e) {
        return QStringLiteral("failure: ") + QString::fromUtf8(e.what());
    }
    return QString();
}

class StockStoresTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        openPeriods(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_person (id, name) VALUES ('E1', 'emp')"));
        for (const char* s : {"S1", "S2"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES (?, ?)"),
                         {QLatin1String(s), QLatin1String(s)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('P1', 'goods')"));
        ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    }

    void TearDown() override {
        other.Close();
        CompanyDbTest::TearDown();
    }

    // The work in one transaction of its connection, committed.
    static void inTransaction(Connection& c, const std::function<void()>& work) {
        Transaction tx(c);
        work();
        tx.commit();
    }
    qint64 rows(const QString& table) {
        return toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table));
    }
    // The case's document stored anew: its header and two lines.
    void storeFirst(const StoreCase& s) {
        conn.Execute(QStringLiteral("DELETE FROM ") + s.lines);
        conn.Execute(QStringLiteral("DELETE FROM ") + s.header);
        inTransaction(conn, [&] { s.save(conn, true, QStringLiteral("first"), QStringLiteral("E1")); });
    }

    // While this workstation holds `first` uncommitted, the other one runs `second` in its own
    // transaction on a thread: it waits, then answers what it was refused with (empty: done).
    QString secondAfterFirst(const std::function<void(Connection&)>& first,
                             const std::function<void(Connection&)>& second) {
        std::atomic<bool> started{false};
        QString refused = QStringLiteral("not run");
        Transaction tx(conn);
        first(conn);
        std::thread t([&] {
            Connection c;
            const bool open = c.Open(connectionText());
            started = true;
            if (open) refused = refusalOf([&] { inTransaction(c, [&] { second(c); }); });
        });
        while (!started) std::this_thread::yield();
        EXPECT_TRUE(anotherWaitsFor(conn)) << "the second did not wait";
        tx.commit();
        t.join();
        return refused;
    }

    Connection other;  // workstation B
};

TEST_P(StockStoresTest, ACountChangedByAnotherWorkstationSinceItWasShownIsNotSavedOverIt) {
    const QString changedByE2 =
        u8("เอกสารเลขที่ D-1 ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\n"
           "โปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข..");
    for (const CountKind kind : {CountKind::Sheet, CountKind::Result}) {
        const StoreCase s = storeCases()[kind == CountKind::Sheet ? 0 : 1];
        SCOPED_TRACE(s.name);
        storeFirst(s);
        // Both read it; B saves first, then A saves what it read.
        CountDocument shown = *CountDocumentStore(conn).load(kind, kNo);
        shown.description = QStringLiteral("by A");
        const auto saveShown = [&] { inTransaction(conn, [&] { CountDocumentStore(conn).save(shown, kNo); }); };
        inTransaction(other, [&] { s.save(other, false, QStringLiteral("by B"), QStringLiteral("E2")); });
        EXPECT_EQ(refusalOf(saveShown), changedByE2);
        EXPECT_EQ(s.description(conn), QStringLiteral("by B"));
        // A value never read from the row is refused the same way.
        shown.version.reset();
        EXPECT_EQ(refusalOf(saveShown), changedByE2);
        // Read again, A's change is saved.
        inTransaction(conn, [&] { s.save(conn, false, QStringLiteral("by A"), QStringLiteral("E1")); });
        EXPECT_EQ(s.description(other), QStringLiteral("by A"));
        EXPECT_EQ(rows(s.lines), 2);
    }
}

// A save and a delete of one document at once, both of what their windows showed: the second
// waits for the first. A save after the delete is refused as the document gone and writes
// nothing; a delete after the save is refused as of a version no longer stored, and the header
// and every line the save wrote stay.
TEST_P(StockStoresTest, ASaveAndADeleteOfOneDocumentAtOnceWaitForEachOther) {
    for (const bool deleteFirst : {true, false}) {
        for (const StoreCase& s : storeCases()) {
            SCOPED_TRACE(s.name + (deleteFirst ? " delete first" : " save first"));
            storeFirst(s);
            const std::optional<qint64> shown = s.version(conn);
            const auto save = [&](Connection& c) { s.save(c, false, QStringLiteral("changed"), QStringLiteral("E2")); };
            const auto remove = [&](Connection& c) { s.remove(c, shown); };
            const QString refused = deleteFirst ? secondAfterFirst(remove, save) : secondAfterFirst(save, remove);
            EXPECT_EQ(refused, deleteFirst ? storedDocumentMissing(kNo).message
                                           : changedByAnother(kNo, u8("E2"), ShownAct::Delete).message);
            EXPECT_EQ(rows(s.header), deleteFirst ? 0 : 1);
            EXPECT_EQ(rows(s.lines), deleteFirst ? 0 : 2);
        }
    }
}

TEST_P(StockStoresTest, OutsideATransactionASaveOrDeleteThrowsAndWritesNothing) {
    for (const StoreCase& s : storeCases()) {
        SCOPED_TRACE(s.name);
        conn.Execute(QStringLiteral("DELETE FROM ") + s.lines);
        conn.Execute(QStringLiteral("DELETE FROM ") + s.header);
        EXPECT_THROW(s.save(conn, true, QStringLiteral("first"), QStringLiteral("E1")), std::logic_error);
        EXPECT_EQ(rows(s.header), 0);
        EXPECT_EQ(rows(s.lines), 0);
        storeFirst(s);
        EXPECT_THROW(s.save(conn, false, QStringLiteral("changed"), QStringLiteral("E1")), std::logic_error);
        EXPECT_THROW(s.remove(conn, s.version(conn)), std::logic_error);
        EXPECT_EQ(s.description(conn), QStringLiteral("first"));
        EXPECT_EQ(rows(s.lines), 2);
    }
}

// The count store refuses what its rules refuse, whoever hands the value in: nothing is
// written and no number is taken.
TEST_P(StockStoresTest, TheCountStoreRefusesWhatItsRulesRefuse) {
    struct Case {
        const char* name;
        CountKind kind;
        std::function<void(CountDocument&)> change;
        QString message;
    };
    const Case cases[] = {
        {"no date", CountKind::Sheet, [](CountDocument& d) { d.docdate = QDate(); },
         rules::outsidePeriodsMessage(QDate())},
        {"outside the periods", CountKind::Result, [](CountDocument& d) { d.docdate = QDate(2031, 1, 1); },
         rules::outsidePeriodsMessage(QDate(2031, 1, 1))},
        {"counter not on file", CountKind::Result, [](CountDocument& d) { d.empcount = QStringLiteral("NOBODY"); },
         u8("ไม่พบ รหัสผู้ตรวจนับ [NOBODY]")},
        {"description too long", CountKind::Sheet,
         [](CountDocument& d) { d.description = QString(201, QLatin1Char('x')); },
         u8("อธิบาย ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร โปรดระบุใหม่ ")},
        {"line text too long", CountKind::Result,
         [](CountDocument& d) { d.lines[1].setText(countline::Remark, QString(201, QLatin1Char('x'))); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountDocument d = countDocument(c.kind);
        d.docno.clear();  // numbered from the series
        c.change(d);
        const NumberSource series = CountDocumentStore(conn).numberSource(c.kind);
        const QString proposed = DocumentNumbering(conn).proposal(series);
        QString refused;
        try {
            inTransaction(conn, [&] { CountDocumentStore(conn).save(d, QString(), proposed); });
        } catch (const DocumentFault& f) {
            refused = f.message;
        }
        EXPECT_FALSE(refused.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(refused, c.message);
        }
        EXPECT_EQ(rows(d.row().table), 0);
        EXPECT_EQ(rows(d.row().lineTable()), 0);
        EXPECT_EQ(DocumentNumbering(conn).proposal(series), proposed);
    }
}

INSTANTIATE_DB_TEST(StockStoresTest);

}  // namespace
