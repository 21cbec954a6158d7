// Stock documents as values on both engines, no widget created: every kind saved, read
// back, changed and deleted; two kinds sharing a table keep apart; a save whose line
// write fails leaves nothing written and the series where it was; returns never bring
// back more than their reference left; dates are strict.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "documents/stock/StockDocument.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"
#include "support/SentStatements.h"

#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

class StockDocumentStoreTest : public CompanyDbTest {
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
        for (const char* p : {"P1", "P2", "P7", "P9"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES (?, ?)"),
                         {QLatin1String(p), QLatin1String(p)});
    }

    static DocumentLine line(StockKind kind, const char* product, const char* qty, const char* cost,
                             const char* store = "S1", const char* storeIn = "S2") {
        DocumentLine l = blankLine(StockDocument::lineDescriptor(kind));
        if (stockKind(kind).shape == StockLineShape::Transfer) {
            l.setText(transferline::ProductCode, QLatin1String(product));
            l.setText(transferline::Name, u8("สินค้า ") + QLatin1String(product));
            l.setText(transferline::Unit, QStringLiteral("U"));
            l.setAmount(transferline::Quantity, dec(qty));
            l.setText(transferline::StoreOut, QLatin1String(store));
            l.setText(transferline::StoreIn, QLatin1String(storeIn));
            return l;
        }
        l.setText(stockline::ProductCode, QLatin1String(product));
        l.setText(stockline::Name, u8("สินค้า ") + QLatin1String(product));
        l.setText(stockline::Store, QLatin1String(store));
        l.setText(stockline::Unit, QStringLiteral("U"));
        l.setAmount(stockline::Quantity, dec(qty));
        l.setAmount(stockline::Cost, dec(cost));
        StockDocument::followLine(kind, l, stockline::Cost);
        return l;
    }

    static StockDocument document(StockKind kind, const QString& docno) {
        StockDocument d;
        d.kind = kind;
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        d.description = u8("เอกสาร ") + docno;
        d.emprec = QStringLiteral("E1");
        if (stockKind(kind).hasEmployee) d.empid = QStringLiteral("E1");
        d.lines = {line(kind, "P1", "2.5", "10.125"), line(kind, "P2", "3", "7")};
        return d;
    }

    TakenNumber save(const StockDocument& d, const StockDocumentKey& stored = {}, const QString& proposed = {}) {
        Transaction tx(conn);
        const TakenNumber n = StockDocumentStore(conn).save(d, stored, proposed);
        tx.commit();
        return n;
    }
    // The value with the version of the stored header, as a window holds it once it read the document.
    StockDocument asShown(StockDocument d, const StockDocumentKey& stored) {
        if (const std::optional<StockDocument> s = StockDocumentStore(conn).load(d.kind, stored))
            d.version = s->version;
        return d;
    }
    // Deleted as a window showing it now deletes it, or as one showed it at `shown`.
    void remove(StockKind kind, const StockDocumentKey& key) {
        const auto stored = StockDocumentStore(conn).load(kind, key);
        removeShown(kind, key, stored ? stored->version : std::nullopt);
    }
    void removeShown(StockKind kind, const StockDocumentKey& key, std::optional<qint64> shown) {
        Transaction tx(conn);
        StockDocumentStore(conn).remove(kind, key, shown);
        tx.commit();
    }
    // Takes a table away and brings it back, so that a write into it fails meanwhile.
    void renameTable(const char* from, const char* to) {
        // SQLite would check every view again, and one of the company's views is broken there.
        if (!isPg()) conn.Execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
        conn.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(from), QLatin1String(to)));
    }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return toInteger(conn.Scalar(sql, values)); }
};

TEST_P(StockDocumentStoreTest, EveryKindSavesShowsChangesAndDeletes) {
    for (const StockKindRow& k : stockKinds()) {
        SCOPED_TRACE(k.windowName.toStdString());
        StockDocument d = document(k.kind, QStringLiteral("D-1"));
        if (k.kind == StockKind::Adjustment) d.sign = QStringLiteral("-");
        ASSERT_EQ(save(d).number, QStringLiteral("D-1"));

        std::optional<StockDocument> read = StockDocumentStore(conn).load(k.kind, d.key());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->docdate, d.docdate);
        EXPECT_EQ(read->description, d.description);
        EXPECT_EQ(read->empid, d.empid);
        EXPECT_EQ(read->sign, d.sign);
        ASSERT_EQ(read->lines.size(), 2);
        for (int c = 0; c < StockDocument::lineDescriptor(k.kind).columns.size(); ++c)
            EXPECT_EQ(read->lines[0].values[c], d.lines[0].values[c]) << c;
        if (k.hasAmount) {
            // 2.5 x 10.125 = 25.3125 and 3 x 7.
            EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT amount FROM %1").arg(k.table))), dec("46.3125"));
        }

        // Changed: new number, one line less; the old number is gone with its lines.
        StockDocument changed = *read;
        changed.docno = QStringLiteral("D-2");
        changed.description = u8("แก้ไข");
        changed.lines.removeLast();
        save(changed, read->key());
        EXPECT_FALSE(StockDocumentStore(conn).load(k.kind, d.key()));
        read = StockDocumentStore(conn).load(k.kind, changed.key());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->description, u8("แก้ไข"));
        EXPECT_EQ(read->lines.size(), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.lineTable())), 1);

        remove(k.kind, changed.key());
        EXPECT_FALSE(StockDocumentStore(conn).load(k.kind, changed.key()));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.table)), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.lineTable())), 0);
    }
}

// A text longer than its column is refused naming the field and line; lines whose sum
// passes the range are a refusal with its message; nothing is written.
TEST_P(StockDocumentStoreTest, OverlongTextsAndSumsPastTheRangeAreRefused) {
    const Decimal max = dec("99999999999999.9999");
    const struct {
        const char* name;
        std::function<void(StockDocument&)> change;
        QString message;
        StockKind kind = StockKind::GoodsIssue;
    } cases[] = {
        {"store out of a transfer",
         [](StockDocument& d) { d.lines[0].setText(transferline::StoreOut, QStringLiteral("SSSSSS")); },
         u8("รายการสินค้า ลำดับที่ 1 คลังโอนออก ยาว 6 ตัวอักษร เกินกว่าที่เก็บได้ 5 ตัวอักษร โปรดระบุใหม่ "), StockKind::StoreTransfer},
        {"store into a transfer",
         [](StockDocument& d) { d.lines[1].setText(transferline::StoreIn, QStringLiteral("S1 S2 S3")); },
         u8("รายการสินค้า ลำดับที่ 2 คลังโอนเข้า ยาว 8 ตัวอักษร เกินกว่าที่เก็บได้ 5 ตัวอักษร โปรดระบุใหม่ "), StockKind::StoreTransfer},
        {"description", [](StockDocument& d) { d.description = QString(201, QLatin1Char('d')); },
         u8("อธิบาย ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร โปรดระบุใหม่ ")},
        {"typed number", [](StockDocument& d) { d.docno = QString(26, QLatin1Char('9')); },
         u8("เลขที่เอกสาร ยาว 26 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร โปรดระบุใหม่ ")},
        {"product name", [](StockDocument& d) { d.lines[1].setText(stockline::Name, QString(201, QChar(0x0e01))); },
         u8("รายการสินค้า ลำดับที่ 2 รายการ ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร โปรดระบุใหม่ ")},
        {"lines summing past the range",
         [max](StockDocument& d) {
             for (DocumentLine& l : d.lines) {
                 l.setAmount(stockline::Quantity, Decimal(1));
                 l.setAmount(stockline::Cost, max);
                 l.setAmount(stockline::Amount, max);
             }
         },
         decimalOutOfRangeMessage()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StockDocument d = document(c.kind, QStringLiteral("L-1"));
        c.change(d);
        const std::optional<DocumentFault> f = checkStockDocument(conn, d, {});
        if (c.message != decimalOutOfRangeMessage()) {
            ASSERT_TRUE(f);
            EXPECT_EQ(f->message, c.message);
        }
        try {
            save(d);
            ADD_FAILURE() << "saved";
        } catch (const DocumentFault& r) {
            EXPECT_EQ(r.message, c.message);
        }
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(stockKind(c.kind).table)), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(stockKind(c.kind).lineTable())), 0);
    }
}

TEST_P(StockDocumentStoreTest, KindsSharingATableOrANumberKeepApart) {
    // An issue and an issue return, and both signs of an adjustment, under one number.
    const std::pair<StockDocument, StockDocument> pairs[] = {
        {document(StockKind::GoodsIssue, QStringLiteral("X1")), document(StockKind::IssueReturn, QStringLiteral("X1"))},
        {document(StockKind::Adjustment, QStringLiteral("X1")), document(StockKind::Adjustment, QStringLiteral("X1"))},
    };
    for (auto [a, b] : pairs) {
        b.sign = QStringLiteral("-");
        b.lines = {line(b.kind, "P9", "1", "1")};
        b.docnoRef.clear();
        save(a);
        save(b);
        remove(a.kind, a.key());
        EXPECT_FALSE(StockDocumentStore(conn).load(a.kind, a.key()));
        const std::optional<StockDocument> kept = StockDocumentStore(conn).load(b.kind, b.key());
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->lines.size(), 1);
        EXPECT_EQ(kept->lines[0].text(stockline::ProductCode), QStringLiteral("P9"));
        remove(b.kind, b.key());
    }
    // An adjustment turned to the other sign moves with its lines; onto a key held, refused.
    StockDocument up = document(StockKind::Adjustment, QStringLiteral("A1"));
    save(up);
    StockDocument down = asShown(up, up.key());
    down.sign = QStringLiteral("-");
    save(down, up.key());
    EXPECT_FALSE(StockDocumentStore(conn).load(StockKind::Adjustment, up.key()));
    ASSERT_TRUE(StockDocumentStore(conn).load(StockKind::Adjustment, down.key()));
    EXPECT_EQ(StockDocumentStore(conn).load(StockKind::Adjustment, down.key())->lines.size(), 2);
    save(up);
    StockDocument clash = up;
    clash.sign = QStringLiteral("-");
    EXPECT_THROW(save(clash, up.key()), NumberRefused);

    // A number typed that the kind already holds is refused; the other kind's is free.
    save(document(StockKind::GoodsIssue, QStringLiteral("Y1")));
    EXPECT_THROW(save(document(StockKind::GoodsIssue, QStringLiteral("y1 "))), NumberRefused);
    StockDocument ret = document(StockKind::IssueReturn, QStringLiteral("Y1"));
    ret.docnoRef = QStringLiteral("Y1");
    EXPECT_NO_THROW(save(ret));
}

TEST_P(StockDocumentStoreTest, AFailedLineWriteLeavesNothingAndTheSeriesWhereItWas) {
    conn.Execute(QStringLiteral(
                     "UPDATE tb_sys_docruning SET lastdocno = 'GI-0001', pattern = NULL, running_yn = 1 WHERE id = ?"),
                 {QStringLiteral("IC007")});
    StockDocumentStore store(conn);
    const QString proposal = DocumentNumbering(conn).proposal(store.numberSource(StockKind::GoodsIssue));
    ASSERT_FALSE(proposal.isEmpty());
    const StockDocument stored = document(StockKind::GoodsIssue, QStringLiteral("KEEP"));
    save(stored);
    StockDocument changed = asShown(stored, stored.key());

    renameTable("tb_ic_transdraw_sub", "tb_ic_transdraw_sub_away");
    StockDocument fresh = document(StockKind::GoodsIssue, proposal);
    EXPECT_ANY_THROW(save(fresh, {}, proposal));
    changed.description = u8("ไม่ควรเห็น");
    EXPECT_ANY_THROW(save(changed, stored.key()));
    renameTable("tb_ic_transdraw_sub_away", "tb_ic_transdraw_sub");

    EXPECT_EQ(DocumentNumbering(conn).proposal(store.numberSource(StockKind::GoodsIssue)), proposal);
    EXPECT_FALSE(store.load(StockKind::GoodsIssue, fresh.key()));
    const std::optional<StockDocument> kept = store.load(StockKind::GoodsIssue, stored.key());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->description, stored.description);
    EXPECT_EQ(kept->lines.size(), 2);

    // Once the table is back, the proposal is taken and the series moves on.
    EXPECT_EQ(save(fresh, {}, proposal).number, proposal);
    EXPECT_NE(DocumentNumbering(conn).proposal(store.numberSource(StockKind::GoodsIssue)), proposal);
}

TEST_P(StockDocumentStoreTest, AReturnBringsBackNoMoreThanItsReferenceLeft) {
    for (const StockKind issued : {StockKind::GoodsIssue, StockKind::FinishedReceipt}) {
        const StockKind returned = issued == StockKind::GoodsIssue ? StockKind::IssueReturn : StockKind::FinishedReturn;
        SCOPED_TRACE(stockKind(returned).windowName.toStdString());
        StockDocument ref = document(issued, QStringLiteral("R-1"));
        ref.lines = {line(issued, "P1", "6", "1"), line(issued, "P1", "4", "1"), line(issued, "P2", "1", "1")};
        save(ref);

        const std::optional<StockReference> got = StockDocumentStore(conn).reference(returned, QStringLiteral(" r-1 "));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->empid, QStringLiteral("E1"));
        EXPECT_EQ(got->lines.size(), 3);

        auto ret = [&](const char* docno, const char* qty) {
            StockDocument r = document(returned, QLatin1String(docno));
            r.docnoRef = QStringLiteral("R-1");
            r.lines = {line(returned, "P1", qty, "1")};
            return r;
        };
        const StockDocument first = ret("B-1", "6");
        ASSERT_FALSE(checkStockDocument(conn, first, {}));
        save(first);
        // 10 issued, 6 back: 5 more is refused by the rules and by the store itself.
        const StockDocument second = ret("B-2", "5");
        const std::optional<DocumentFault> fault = checkStockDocument(conn, second, {});
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->row, 1);
        EXPECT_EQ(fault->column, int(stockline::Quantity));
        EXPECT_THROW(save(second), DocumentFault);
        EXPECT_FALSE(StockDocumentStore(conn).load(returned, second.key()));
        EXPECT_NO_THROW(save(ret("B-2", "4")));
        // The first return changed to all ten counts the other one: refused; to itself alone, not.
        StockDocument more = asShown(first, first.key());
        more.lines = {line(returned, "P1", "7", "1")};
        EXPECT_THROW(save(more, first.key()), DocumentFault);
        more.lines = {line(returned, "P1", "6", "1")};
        EXPECT_NO_THROW(save(more, first.key()));
        // A product the reference never moved, and a reference that does not exist.
        StockDocument other = ret("B-3", "1");
        other.lines = {line(returned, "P7", "1", "1")};
        EXPECT_TRUE(checkStockDocument(conn, other, {}));
        other.docnoRef = QStringLiteral("NONE");
        other.lines = {line(returned, "P1", "1", "1")};
        EXPECT_TRUE(checkStockDocument(conn, other, {}));
        EXPECT_FALSE(StockDocumentStore(conn).reference(returned, QStringLiteral("NONE")));
    }
}

TEST_P(StockDocumentStoreTest, TwoReturnsOfOneIssueAtOnceNeverPassItTogether) {
    StockDocument ref = document(StockKind::GoodsIssue, QStringLiteral("R-1"));
    ref.lines = {line(StockKind::GoodsIssue, "P1", "10", "1")};
    save(ref);
    auto ret = [](const char* docno) {
        StockDocument r = document(StockKind::IssueReturn, QLatin1String(docno));
        r.docnoRef = QStringLiteral("R-1");
        r.lines = {line(StockKind::IssueReturn, "P1", "6", "1")};
        return r;
    };
    // This workstation saves 6 back and holds its transaction open; the other one, also
    // bringing back 6, must wait for it and then find only 4 left (or be turned away).
    std::atomic<int> other{-1};
    {
        Transaction tx(conn);
        StockDocumentStore(conn).save(ret("B-1"), {});
        std::thread t([&] {
            Connection c;
            if (!c.Open(connectionText())) return;
            try {
                Transaction t2(c);
                StockDocumentStore(c).save(ret("B-2"), {});
                t2.commit();
                other = 1;
            } catch (const std::exception&) {
                other = 0;
            } catch (const DocumentFault&) {
                other = 0;
            }
        });
        EXPECT_TRUE(anotherWaitsFor(conn)) << "the other save did not wait";
        tx.commit();
        t.join();
    }
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw WHERE flagdraw = 'I'")), 1);
}

// The store asks the rules itself: a value handed in past the form is refused, and
// nothing is written.
TEST_P(StockDocumentStoreTest, TheStoreRefusesWhatTheRulesRefuse) {
    const struct {
        const char* name;
        StockKind kind;
        DocumentLine line;
        QString message;
    } cases[] = {
        {"unknown product", StockKind::GoodsIssue, line(StockKind::GoodsIssue, "NOPE", "1", "1"),
         u8("ไม่พบ รหัสสินค้า [NOPE]")},
        {"negative quantity", StockKind::OpeningStock, line(StockKind::OpeningStock, "P1", "-1", "1"),
         u8("รายการสินค้า ลำดับที่ 2 จำนวนติดลบ โปรดตรวจสอบอีกครั้ง ..")},
        {"negative cost", StockKind::FinishedReceipt, line(StockKind::FinishedReceipt, "P1", "1", "-5"),
         u8("รายการสินค้า ลำดับที่ 2 ต้นทุน/หน่วยติดลบ โปรดตรวจสอบอีกครั้ง ..")},
        {"negative transfer", StockKind::StoreTransfer, line(StockKind::StoreTransfer, "P2", "-3", "0"),
         u8("รายการสินค้า ลำดับที่ 2 จำนวนติดลบ โปรดตรวจสอบอีกครั้ง ..")},
        {"outside the periods", StockKind::Adjustment, line(StockKind::Adjustment, "P1", "1", "1"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StockDocument d = document(c.kind, QStringLiteral("R-1"));
        d.lines = {line(c.kind, "P1", "1", "1"), c.line};
        QString message = c.message;
        if (message.isEmpty()) {
            d.docdate = QDate(2030, 1, 1);
            message = u8("วันที่เอกสาร  [") + gobjKeelwork().Date2Str(d.docdate) +
                      u8("] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...");
        }
        try {
            save(d);
            ADD_FAILURE() << "saved";
        } catch (const DocumentFault& r) {
            EXPECT_EQ(r.message, message);
        }
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_FALSE(StockDocumentStore(conn).load(c.kind, d.key()));
    }
}

TEST_P(StockDocumentStoreTest, RulesAnswerTheFirstBroken) {
    struct Case {
        const char* name;
        std::function<void(StockDocument&)> change;
        const char* field;
        int row;
    };
    const Case cases[] = {
        {"no date", [](StockDocument& d) { d.docdate = QDate(); }, "docdate", 0},
        {"impossible day stays refused", [](StockDocument& d) { d.docdate = QDate(2024, 2, 31); }, "docdate", 0},
        {"outside the periods", [](StockDocument& d) { d.docdate = QDate(2025, 1, 2); }, "docdate", 0},
        {"employee not on file", [](StockDocument& d) { d.empid = QStringLiteral("NOBODY"); }, "empid", 0},
        {"transfer into its own store",
         [](StockDocument& d) {
             d.kind = StockKind::StoreTransfer;
             d.lines = {line(StockKind::StoreTransfer, "P1", "1", "0", "S1", "S2"),
                        line(StockKind::StoreTransfer, "P1", "1", "0", "S2", "s2")};
         },
         "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockDocument d = document(StockKind::GoodsIssue, QStringLiteral("C-1"));
        c.change(d);
        const std::optional<DocumentFault> f = checkStockDocument(conn, d, {});
        ASSERT_TRUE(f);
        EXPECT_EQ(f->field, QLatin1String(c.field));
        EXPECT_EQ(f->row, c.row);
    }
    // The opening stock may be dated outside the periods, or not at all.
    for (const QDate& day : {QDate(), QDate(2019, 12, 31)}) {
        StockDocument opening = document(StockKind::OpeningStock, QStringLiteral("OB-1"));
        opening.docdate = day;
        EXPECT_FALSE(checkStockDocument(conn, opening, {}));
    }
    // Every line moves stock and names a store; one on file when the option says so; a
    // blank employee passes.
    StockDocument d = document(StockKind::GoodsIssue, QStringLiteral("C-1"));
    d.empid.clear();
    d.lines[1].setText(stockline::Store, QString());
    EXPECT_EQ(checkStockDocument(conn, d, {}).value_or(DocumentFault()).row, 2);
    d.lines[1].setText(stockline::Store, QStringLiteral("S9"));
    EXPECT_FALSE(checkStockDocument(conn, d, {}));
    conn.Execute(QStringLiteral("DELETE FROM tb_ic_constant"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_constant (setstore) VALUES (1)"));
    const std::optional<DocumentFault> f = checkStockDocument(conn, d, {});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->row, 2);
    EXPECT_EQ(f->column, int(stockline::Store));
}

// What a save of many lines, its change and a delete send: the rules' look-ups (the
// periods, the employee, the store option, every line's product and store) asked in one
// statement, the lines written in multi-row statements, so the count does not grow with
// the lines. Codes compare without regard to case, and
// the first line naming a product or store not on file is the one refused.
TEST_P(StockDocumentStoreTest, ASaveOfManyLinesSendsFewStatements) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_constant (setstore) VALUES (1)"));
    StockDocument d = document(StockKind::GoodsIssue, QStringLiteral("M-1"));
    d.lines.clear();
    for (int i = 0; i < 150; ++i)
        d.lines << line(StockKind::GoodsIssue,
                        i % 3 == 0   ? "P1"
                        : i % 3 == 1 ? "p2"
                                     : "P7",
                        "1", "2", i % 2 ? "S1" : "s2");
    // Statements run, begin and commit included, the same on both engines but SQLite's statement
    // of its own for a save's version stamp: the 150 lines go in four inserts.
    const StatementCaps c = isPg() ? StatementCaps{9, 10, 4} : StatementCaps{10, 11, 4};
    SentStatements sent(conn);
    EXPECT_LE(sent.count([&] { save(d); }), c.save) << sent.told();
    const std::optional<StockDocument> shown = StockDocumentStore(conn).load(d.kind, d.key());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->lines.size(), 150);
    StockDocument changed = *shown;
    changed.description = u8("แก้ไข");
    EXPECT_LE(sent.count([&] { save(changed, shown->key()); }), c.change) << sent.told();
    const std::optional<qint64> changedVersion = StockDocumentStore(conn).load(d.kind, d.key())->version;
    EXPECT_LE(sent.count([&] { removeShown(d.kind, d.key(), changedVersion); }), c.remove) << sent.told();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw_sub")), 0);

    const struct {
        const char* name;
        int column;
        const char* code;
    } missing[] = {{"product", stockline::ProductCode, "NOPE"}, {"store", stockline::Store, "S9"}};
    for (const auto& m : missing) {
        SCOPED_TRACE(m.name);
        StockDocument wrong = d;
        wrong.lines[120].setText(m.column, QLatin1String(m.code));
        wrong.lines[140].setText(m.column, QLatin1String(m.code));
        const std::optional<DocumentFault> f = checkStockDocument(conn, wrong, {});
        ASSERT_TRUE(f);
        EXPECT_EQ(f->row, 121);
        EXPECT_EQ(f->column, m.column);
        EXPECT_THROW(save(wrong), DocumentFault);
        EXPECT_FALSE(StockDocumentStore(conn).load(wrong.kind, wrong.key()));
    }
}

// Whether a line's product is on file is the product key's own answer for its code, also
// for letters whose case only some engines fold: the first line the key does not match is
// the one refused, and a line the key matches never is.
TEST_P(StockDocumentStoreTest, ALineIsRefusedAsTheProductKeyComparesItsCode) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES (?, 'x')"),
                 {QString::fromUtf8("é1")});
    StockDocument d = document(StockKind::GoodsIssue, QStringLiteral("K-1"));
    d.lines = {line(StockKind::GoodsIssue, "P1", "1", "1"), line(StockKind::GoodsIssue, "p2", "1", "1")};
    for (const char* code : {"é1", "É1"}) {
        DocumentLine l = d.lines[0];
        l.setText(stockline::ProductCode, QString::fromUtf8(code));
        d.lines << l;
    }
    int expected = 0;
    for (int i = 0; i < d.lines.size() && !expected; ++i)
        if (count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_product WHERE productid = ?"),
                  {d.lines[i].text(stockline::ProductCode)}) == 0)
            expected = i + 1;
    const std::optional<DocumentFault> f = checkStockDocument(conn, d, {});
    EXPECT_EQ(f ? f->row : 0, expected);
    if (f) {
        EXPECT_EQ(f->column, int(stockline::ProductCode));
    }
}

INSTANTIATE_DB_TEST(StockDocumentStoreTest);

}  // namespace
