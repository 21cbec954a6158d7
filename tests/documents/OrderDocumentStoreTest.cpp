// The purchase order and the quotation through their store on both engines: each kind
// saves, reads back equal (its lines without a store, their VAT shares) and moves its lines
// when renumbered; a cancellation writes the mark alone; the checks refuse in order; a
// document a purchase or sale draws on is neither changed nor deleted, also when the
// purchase was saved on another workstation while the order was being saved.
#include "core/Maincode.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "documents/DocumentSave.h"
#include "documents/orders/OrderDocument.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/SalesTotals.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"

#include <QSqlQuery>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using K = OrderKind;
using namespace salesline;

// The result of parse is dereferenced unchecked, so the text must be a well-formed number; every
// caller here passes a literal.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

}  // namespace

// Fixture for the tests below, each run as a parameterized test on the connection conn of the
// base. The helpers save, cancel and remove open and commit a transaction of their own, so what a
// test reads afterwards is committed, and a store call that throws leaves its transaction
// uncommitted. drawOn and the plain SQL in the tests go past the store, to set up states as
// another program part would leave them.
class OrderDocumentStoreTest : public CompanyDbTest {
protected:
    // A fatal failure or a skip in the base SetUp does not stop this function by itself, hence the
    // early return before conn is used. The master rows come before any document because the
    // checks look up the person, the units and the products.
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // C1 exists among the customers alone and V1 among the suppliers alone. The cases for a
        // person not on file rely on this: they put C1 on an order and V1 on a quotation.
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C1', ?)"), {u8("ลูกค้า")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('V1', ?)"), {u8("ผู้ขาย")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')"));
        for (const char* g : {"G1", "G2"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES (?, ?)"),
                         {QLatin1String(g), QLatin1String(g)});
        openPeriods(conn);
        // An UPDATE changes nothing when its row is absent, so both running-number rows must
        // already be there after buildCompany. The two series start from different last numbers,
        // PO-0001 and QT-0001, which gives the proposals a known starting point.
        conn.Execute(
            QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'PO-0001', pattern = NULL, running_yn = 1 "
                           "WHERE id = 'PO004'"));
        conn.Execute(
            QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'QT-0001', pattern = NULL, running_yn = 1 "
                           "WHERE id = 'SL000'"));
    }

    // Two lines, one bearing VAT, with 7% on top and a discount of 10 typed as an amount;
    // the totals and the lines' VAT shares from the one totals function.
    static OrderDocument document(K kind, const QString& docno = QString()) {
        OrderDocument d;
        d.kind = kind;
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        // The person must come from the register that fits the kind, a customer for a quotation
        // and a supplier for an order; otherwise the valid cases would be refused.
        d.personid = kind == K::Quotation ? QStringLiteral("C1") : QStringLiteral("V1");
        d.saleid = kind == K::Quotation ? QStringLiteral("E1") : QString();
        d.senddate = QDate(2024, 3, 30);
        d.creditTerm = 30;
        // The quotation's days and end date agree with each other: 15 days from 15 March 2024 is
        // 30 March 2024. An order carries 0 and a null date, which must read back the same way.
        d.standday = kind == K::Quotation ? 15 : 0;
        d.enddate = kind == K::Quotation ? QDate(2024, 3, 30) : QDate();
        // Thai text with single quotes inside, so that a value pasted into the SQL instead of
        // bound, or stored in a narrow encoding, would not read back equal.
        d.description = u8("ใบ 'หนึ่ง'");
        d.remark1 = QStringLiteral("r1");
        d.emprec = QStringLiteral("E1");
        const LineDescriptor ld = OrderDocument::lineDescriptor(kind);
        auto line = [&](const char* code, const char* vat, const char* qty, const char* price) {
            DocumentLine l = blankLine(ld);
            l.setText(ProductCode, QLatin1String(code));
            l.setText(Name, u8("สินค้า ") + QLatin1String(code));
            l.setText(VatMark, QLatin1String(vat));
            l.setText(Unit, QStringLiteral("U1"));
            l.setAmount(Quantity, dec(qty));
            l.setAmount(Price, dec(price));
            // Quantity and price have to be set before this call, which works from what the line
            // holds by then. The lines multiply out to 2 x 100.5 = 201 and 1.5 x 40 = 60.
            sales::computeLineAmount(l);
            l.setText(Desc1, QStringLiteral("desc of ") + QLatin1String(code));
            return l;
        };
        d.lines = {line("G1", "V", "2", "100.5"), line("G2", "N", "1.5", "40")};
        TotalsTerms t;
        t.vatRate = Decimal(7);
        t.discount = DocumentDiscount::amount(Decimal(10));
        // The totals need finished line amounts, and setLineVats needs the totals, so the three
        // steps cannot be swapped. The header fields are copied from the same result, which is why
        // the shares of the lines can be compared with amountvat after loading.
        const DocumentTotals totals = sales::salesTotals(d.lines, t);
        d.vatrate = t.vatRate;
        d.total = totals.total;
        d.calvat = totals.vatLines;
        d.discount = totals.discount;
        d.afterDiscount = totals.afterDiscount;
        d.basevat = totals.baseVat;
        d.amountvat = totals.vat;
        sales::setLineVats(d.lines, totals);
        return d;
    }

    // An empty stored number means a new document; otherwise it is the number the document is
    // stored under, and d.docno may differ from it, which renumbers. proposed is the number
    // offered from the series, and the returned fromSource tells whether the number came from
    // there. When the store throws, commit is not reached.
    TakenNumber save(const OrderDocument& d, const QString& stored = QString(), const QString& proposed = QString()) {
        Transaction tx(conn);
        const TakenNumber n = OrderDocumentStore(conn).save(d, stored, proposed);
        tx.commit();
        return n;
    }
    // The value with the version of the stored header, as a window holds it once it read the order.
    OrderDocument asShown(OrderDocument d, const QString& stored) {
        // When nothing is stored under the number, the value comes back with the version it had.
        if (const std::optional<OrderDocument> s = OrderDocumentStore(conn).load(d.kind, stored))
            d.version = s->version;
        return d;
    }
    void cancel(K kind, const QString& docno) {
        Transaction tx(conn);
        // The version is read in the same transaction just before the write, so these calls do not
        // fail over an outdated version. For a missing document the version is empty and the store
        // is still called, which lets a test see how it answers.
        const std::optional<OrderDocument> shown = OrderDocumentStore(conn).load(kind, docno);
        OrderDocumentStore(conn).cancel(kind, docno, shown ? shown->version : std::nullopt);
        tx.commit();
    }
    void remove(K kind, const QString& docno) {
        Transaction tx(conn);
        // Reads the current version first, as cancel does, so a refusal met here comes from the
        // state of the document and not from an old version.
        const std::optional<OrderDocument> shown = OrderDocumentStore(conn).load(kind, docno);
        OrderDocumentStore(conn).remove(kind, docno, shown ? shown->version : std::nullopt);
        tx.commit();
    }
    // Turns the two refusal types into their message. An empty result means that run went through,
    // so comparing with an expected message also fails when nothing was refused. Exceptions of
    // other types pass on and fail the test.
    QString refusalOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const DocumentFault& r) {
            return r.message;
        } catch (const NumberRefused& r) {
            return r.message;
        }
        return QString();
    }
    // A credit purchase naming the order, or a credit sale naming the quotation.
    void drawOn(K kind, const QString& number) {
        // Writes just the purchase's or sale's own number and the reference to the document. The
        // numbers PD1 and SD1 are fixed, so a test that calls this again for the same kind clears
        // the tables first, as the cancellation test does.
        if (kind == K::PurchaseOrder)
            conn.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_debit (docno, docno_po) VALUES ('PD1', ?)"),
                         {number});
        else
            conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docno_ref) VALUES ('SD1', ?)"), {number});
    }
    // Flattens a line into one text, so a mismatch shows the whole line at once. Columns not
    // listed here are not compared, and the amounts are compared in their printed form. The casts
    // give the braced lists a single element type.
    static QString lineRow(const DocumentLine& l) {
        QStringList v;
        for (int c : {int(ProductCode), int(Name), int(VatMark), int(Unit), int(Desc1)}) v << l.text(c);
        for (int c : {int(Quantity), int(Price), int(Amount), int(LineVat)}) v << l.amount(c).toString();
        return v.join(QLatin1Char('|'));
    }
};

TEST_P(OrderDocumentStoreTest, EachKindSavesReadsBackAndMovesItsLinesWhenRenumbered) {
    // Both kinds run in the same database, and several queries below read a whole table without a
    // condition. They hold because each kind has its own tables and the document is deleted at the
    // end of its round.
    for (K kind : {K::PurchaseOrder, K::Quotation}) {
        SCOPED_TRACE(orderKind(kind).table.toStdString());
        const OrderDocument d = document(kind);
        // The proposal is read before the save and again after it. Reading it does not use the
        // number up; the second value differs because the save took the first.
        const QString proposed = DocumentNumbering(conn).proposal(OrderDocumentStore(conn).numberSource(kind));
        const TakenNumber n = save(d, QString(), proposed);
        EXPECT_TRUE(n.fromSource);
        EXPECT_EQ(n.number, proposed);
        const QString next = DocumentNumbering(conn).proposal(OrderDocumentStore(conn).numberSource(kind));
        EXPECT_NE(next, proposed);  // the series moved on once
        // Loaded by the number in lower case: the search must ignore case, while the document that
        // comes back carries the number as it was stored.
        const std::optional<OrderDocument> back = OrderDocumentStore(conn).load(kind, n.number.toLower());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->docno, n.number);
        EXPECT_EQ(back->personid, d.personid);
        EXPECT_EQ(back->saleid, d.saleid);
        EXPECT_EQ(back->docdate, d.docdate);
        EXPECT_EQ(back->senddate, d.senddate);
        EXPECT_EQ(back->enddate, d.enddate);
        EXPECT_EQ(back->standday, d.standday);
        EXPECT_EQ(back->creditTerm, 30);
        EXPECT_EQ(back->description, d.description);
        EXPECT_EQ(back->discount, Decimal(10));
        EXPECT_EQ(back->afterDiscount, d.afterDiscount);
        EXPECT_EQ(back->amountvat, d.amountvat);
        EXPECT_EQ(back->grandTotal(), d.grandTotal());
        // The quotation keeps its sums; the order recomputes them from its lines.
        EXPECT_EQ(back->total, kind == K::Quotation ? d.total : Decimal());
        // Fatal on a mismatch, because the loop below indexes both lines.
        ASSERT_EQ(back->lines.size(), 2);
        Decimal vats;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(lineRow(back->lines[i]), lineRow(d.lines[i]));
            vats += back->lines[i].amount(LineVat);
        }
        EXPECT_EQ(vats, d.amountvat);  // the shares add up to the document's VAT
        // The rows are numbered from 1 without gaps, in the order of the lines.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT rowitem FROM %1 ORDER BY rowitem").arg(orderKind(kind).lineTable())),
                  (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        if (kind == K::PurchaseOrder) {
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT use_yn FROM tb_pur_purchase_sheet")), QStringList{u8("N")});
        }

        // Renumbered: the lines follow the number; the series stays.
        OrderDocument renamed = *back;
        // renamed is a copy of the loaded document, so it carries the stored version along with
        // the new number. One line is dropped as well: the single row NEW-1|G1 then proves that no
        // line stayed under the old number and that the second one was removed.
        renamed.docno = QStringLiteral("NEW-1");
        renamed.lines.removeLast();
        EXPECT_EQ(save(renamed, n.number).number, QStringLiteral("NEW-1"));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, productid FROM %1").arg(orderKind(kind).lineTable())),
                  QStringList{u8("NEW-1|G1")});
        EXPECT_FALSE(OrderDocumentStore(conn).load(kind, n.number));
        // A typed number leaves the series alone, so the proposal is still the one seen after the
        // first save.
        EXPECT_EQ(DocumentNumbering(conn).proposal(OrderDocumentStore(conn).numberSource(kind)), next);
        remove(kind, QStringLiteral("NEW-1"));
        EXPECT_TRUE(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(orderKind(kind).lineTable())).isEmpty());
        EXPECT_FALSE(OrderDocumentStore(conn).load(kind, QStringLiteral("NEW-1")));
    }
}

// The order and the quotation keep their numbers apart: one number may serve one of each.
// A text longer than its column is refused naming the field and line; nothing is written.
TEST_P(OrderDocumentStoreTest, OverlongTextsAreRefusedNamingTheField) {
    // Each case starts from a valid document and makes one text too long, so the message can have
    // one cause. The expected texts state the length found and the length allowed, for example 201
    // against 200.
    const struct {
        const char* name;
        K kind;
        std::function<void(OrderDocument&)> change;
        QString message;
    } cases[] = {
        {"description", K::PurchaseOrder, [](OrderDocument& d) { d.description = QString(201, QLatin1Char('d')); },
         u8("อธิบาย ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร โปรดระบุใหม่ ")},
        {"typed number", K::Quotation, [](OrderDocument& d) { d.docno = QString(26, QLatin1Char('9')); },
         u8("เลขที่เอกสาร ยาว 26 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร โปรดระบุใหม่ ")},
        {"product name", K::Quotation, [](OrderDocument& d) { d.lines[1].setText(Name, QString(201, QChar(0x0e01))); },
         u8("รายการสินค้า ลำดับที่ 2 รายการ ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร โปรดระบุใหม่ ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderDocument d = document(c.kind, QStringLiteral("L-1"));
        c.change(d);
        // The check is asked directly first and then through the save, and both must give the same
        // message. The product name case is 201 Thai letters, which take 603 bytes in UTF-8, yet
        // the message says 201: the length is counted in characters.
        const std::optional<DocumentFault> f = checkOrderDocument(conn, d);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->message, c.message);
        EXPECT_EQ(refusalOf([&] { save(d); }), c.message);
        // Level 0 shows that the transaction opened by save was ended when the refusal passed
        // through it. The table was empty before, so the count covers everything the failed save
        // could have left.
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(d.row().table))), 0);
    }
}

TEST_P(OrderDocumentStoreTest, AnOrderAndAQuotationMayShareANumber) {
    save(document(K::PurchaseOrder, QStringLiteral("X-1")));
    save(document(K::Quotation, QStringLiteral("X-1")));
    EXPECT_EQ(OrderDocumentStore(conn).load(K::PurchaseOrder, QStringLiteral("X-1"))->personid, QStringLiteral("V1"));
    EXPECT_EQ(OrderDocumentStore(conn).load(K::Quotation, QStringLiteral("X-1"))->personid, QStringLiteral("C1"));
    // x-1 collides with the stored X-1, so numbers that differ in case alone count as the same
    // within a kind. The message repeats the number as typed.
    EXPECT_EQ(refusalOf([&] { save(document(K::Quotation, QStringLiteral("x-1"))); }),
              u8("เลขที่เอกสาร x-1 ซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่.."));
}

// The cancellation writes the mark alone, refused while the document is drawn on; a
// cancelled one is neither saved again nor cancelled twice, and may be deleted.
TEST_P(OrderDocumentStoreTest, ACancellationWritesTheMarkAloneAndIsFinal) {
    for (K kind : {K::PurchaseOrder, K::Quotation}) {
        SCOPED_TRACE(orderKind(kind).table.toStdString());
        const QString n = QStringLiteral("C-%1").arg(int(kind));
        save(document(kind, n));
        drawOn(kind, n);
        // The stored version is taken over so that the save is refused because the document is
        // drawn on, not because the version is out of date.
        OrderDocument changed = asShown(document(kind, n), n);
        changed.description = QStringLiteral("changed");
        EXPECT_EQ(refusalOf([&] { save(changed, n); }), orderDrawnOnMessage(n));
        EXPECT_EQ(refusalOf([&] { cancel(kind, n); }),
                  u8("เลขที่เอกสาร  ") + n + u8("\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ยกเลิก .. "));
        EXPECT_FALSE(OrderDocumentStore(conn).load(kind, n)->cancelled);
        // Both tables are emptied whatever the kind, which frees the document for the
        // cancellation.
        conn.Execute(QStringLiteral("DELETE FROM tb_pur_purchase_debit"));
        conn.Execute(QStringLiteral("DELETE FROM tb_sal_saledebit"));
        cancel(kind, n);
        // Drawn on again after the cancellation, by plain SQL. The document now breaks two rules
        // at once, and the calls below show which one answers: a cancellation and a check report
        // the cancelled state, a delete reports the use.
        drawOn(kind, n);
        const std::optional<OrderDocument> back = OrderDocumentStore(conn).load(kind, n);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->cancelled);
        // The text is still the one first saved and both lines are there, so neither the refused
        // change nor the cancellation touched them.
        EXPECT_EQ(back->description, document(kind).description);
        EXPECT_EQ(back->lines.size(), 2);
        const QString cancelled = u8("เอกสารยกเลิกแล้ว ไม่สามารถดำเนินการใด ๆ กับเอกสารนี้ได้..");
        EXPECT_EQ(refusalOf([&] { cancel(kind, n); }), cancelled);
        // The check is given the number the document is stored under and the flag set, and it
        // answers with the cancelled message although the order is drawn on too.
        OrderCheckContext stored{n, true};
        const std::optional<DocumentFault> f = checkOrderDocument(conn, changed, stored);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->message, cancelled);
        // Still drawn on: the delete is refused; released, it goes.
        EXPECT_EQ(refusalOf([&] { remove(kind, n); }), orderDrawnOnMessage(n));
        conn.Execute(QStringLiteral("DELETE FROM tb_pur_purchase_debit"));
        conn.Execute(QStringLiteral("DELETE FROM tb_sal_saledebit"));
        remove(kind, n);
        EXPECT_FALSE(OrderDocumentStore(conn).load(kind, n));
    }
}

// The checks in the order the save asks them; the first one broken answers.
TEST_P(OrderDocumentStoreTest, TheChecksRefuseInOrder) {
    // This order stays stored and drawn on for the whole test; the case that types the number USED
    // depends on it.
    save(document(K::PurchaseOrder, QStringLiteral("USED")));
    drawOn(K::PurchaseOrder, QStringLiteral("USED"));
    struct Case {
        const char* what;
        K kind;
        std::function<void(OrderDocument&)> change;
        const char* message;  // empty: no fault
        const char* field;
    };
    // Some cases break two rules on purpose, to fix the order: the number drawn on comes before
    // the date, and the date before the person. The others break one rule or none.
    const Case cases[] = {
        {"valid order", K::PurchaseOrder, [](OrderDocument&) {}, "", ""},
        {"valid quotation", K::Quotation, [](OrderDocument&) {}, "", ""},
        {"a new order under a number drawn on, before the date", K::PurchaseOrder,
         [](OrderDocument& d) {
             d.docno = QStringLiteral("USED");
             d.docdate = QDate(2020, 1, 1);
         },
         "เลขที่เอกสาร  USED\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ", ""},
        {"outside the periods, before the person", K::PurchaseOrder,
         [](OrderDocument& d) {
             d.docdate = QDate(2020, 1, 1);
             d.personid.clear();
         },
         "วันที่เอกสาร  [%1] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...", "docdate"},
        {"no date", K::Quotation, [](OrderDocument& d) { d.docdate = QDate(); },
         "วันที่เอกสาร  [__/__/____] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...", "docdate"},
        {"no supplier", K::PurchaseOrder, [](OrderDocument& d) { d.personid.clear(); }, "ไม่มีการบันทึก รหัสเจ้าหนี้",
         "personid"},
        {"no customer", K::Quotation, [](OrderDocument& d) { d.personid.clear(); }, "ไม่มีการบันทึก รหัสลูกหนี้", "personid"},
        {"a supplier not on file", K::PurchaseOrder, [](OrderDocument& d) { d.personid = QStringLiteral("C1"); },
         "ไม่พบ รหัสเจ้าหนี้ [C1]", "personid"},
        {"a customer not on file", K::Quotation, [](OrderDocument& d) { d.personid = QStringLiteral("V1"); },
         "ไม่พบ รหัสลูกหนี้ [V1]", "personid"},
        {"a unit not on file", K::Quotation, [](OrderDocument& d) { d.lines[1].setText(Unit, QStringLiteral("ZZ")); },
         "ไม่พบ รหัสหน่วยนับ [ZZ]", ""},
        {"a product not on file", K::PurchaseOrder,
         [](OrderDocument& d) { d.lines[1].setText(ProductCode, QStringLiteral("NOPE")); }, "ไม่พบ รหัสสินค้า [NOPE]", ""},
        {"a negative quantity", K::Quotation, [](OrderDocument& d) { d.lines[0].setAmount(Quantity, dec("-1")); },
         "รายการสินค้า ลำดับที่ 1 จำนวนติดลบ โปรดตรวจสอบอีกครั้ง ..", ""},
        {"a line without text is not looked at", K::PurchaseOrder,
         [](OrderDocument& d) {
             d.lines[1].setText(Name, QStringLiteral("  "));
             d.lines[1].setText(Unit, QStringLiteral("ZZ"));
         },
         "", ""},
        {"a quotation's rate of a fraction", K::Quotation, [](OrderDocument& d) { d.vatrate = dec("7.5"); },
         "อัตราภาษี [7.50] ต้องเป็นจำนวนเต็มไม่เกิน 99 โปรดตรวจสอบอีกครั้ง ...", "vatrate"},
        {"an order's rate of a fraction", K::PurchaseOrder, [](OrderDocument& d) { d.vatrate = dec("7.5"); }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document for each case, so no change carries over. The number N-1 can be reused
        // because the valid cases are not saved and the others are refused.
        OrderDocument d = document(c.kind, QStringLiteral("N-1"));
        c.change(d);
        const std::optional<DocumentFault> f = checkOrderDocument(conn, d);
        if (!*c.message) {
            EXPECT_FALSE(f) << f->message.toStdString();
            continue;
        }
        ASSERT_TRUE(f);
        // The out-of-period message has a %1 for the date, filled in with the program's own date
        // format; texts without it stay as they are. 1 January 2020 is the date those cases set.
        EXPECT_EQ(f->message, u8(c.message).replace(QStringLiteral("%1"), gobjKeelwork().Date2Str(QDate(2020, 1, 1))));
        // Faults of the header name their field, such as personid; faults of a line or of the
        // number leave it empty.
        EXPECT_EQ(f->field, QLatin1String(c.field));
        // The store refuses it as well, whoever hands it in, and writes nothing; it takes the
        // number first, so a new order under a number held is refused as the number taken.
        EXPECT_EQ(refusalOf([&] { save(d); }),
                  d.docno == QStringLiteral("USED") ? numberTakenMessage(d.docno) : f->message);
        if (d.docno != QStringLiteral("USED")) {
            EXPECT_FALSE(OrderDocumentStore(conn).load(c.kind, d.docno));
        }
        if (QLatin1String(c.what).startsWith(QLatin1String("a unit"))) {
            // Rows are counted from 1: the case changes lines[1], so the fault names row 2.
            EXPECT_EQ(f->row, 2);
        }
    }
}

// A purchase drawing on the order saved on another workstation while the order's save
// waits for its row: the order's save is then refused, never written over the drawn order.
TEST_P(OrderDocumentStoreTest, AnOrderSavedWhileAPurchaseDrawsOnItIsRefused) {
    if (!isPg()) GTEST_SKIP() << "one writer at a time on SQLite";
    save(document(K::PurchaseOrder, QStringLiteral("PO1")));
    // Read before the purchase starts, as a window would hold it. The purchase does not touch the
    // order's header, so this version is still current when the save goes on.
    const OrderDocument shown = asShown(document(K::PurchaseOrder, QStringLiteral("PO1")), QStringLiteral("PO1"));
    // The purchase needs a connection of its own, since its transaction must stay open while the
    // order is being saved on another one.
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    Transaction purchase(other);
    // Locks the order's row until the purchase commits. The inserted purchase stays invisible to
    // other connections until then, so an order save that checked without waiting for the row
    // would find nothing drawn on.
    other.Query(QStringLiteral("SELECT docno FROM tb_pur_purchase_sheet WHERE docno = 'PO1' FOR UPDATE"));
    other.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_debit (docno, docno_po) VALUES ('PD1', 'PO1')"));

    // Set by the thread and handed to the lock watch below, hence atomic. refusal needs no such
    // care, because it is read after the join.
    std::atomic<bool> done{false};
    QString refusal;
    std::thread order([&] {
        // A Qt database connection may be used only in the thread that created it, so the thread
        // opens its own.
        Connection c;
        if (!c.Open(connectionText())) return;
        OrderDocument changed = shown;
        changed.description = QStringLiteral("changed");
        // Everything is caught inside the thread, because an exception leaving a thread function
        // ends the whole program. Another kind of error puts its text into refusal, where the
        // comparison below shows it.
        try {
            Transaction tx(c);
            OrderDocumentStore(c).save(changed, QStringLiteral("PO1"));
            tx.commit();
        } catch (const DocumentFault& r) {
            refusal = r.message;
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
        }
        done = true;
    });
    // Not a fatal assertion: returning here would destroy a thread not yet joined, which ends the
    // program.
    EXPECT_TRUE(anotherWaitsFor(other, &done)) << "the order's save did not wait for the row";
    // The commit has to come before the join. It releases the row and makes the purchase visible;
    // joining first would wait for a thread that itself waits for this lock.
    purchase.commit();
    order.join();
    EXPECT_EQ(refusal, orderDrawnOnMessage(QStringLiteral("PO1")));
    EXPECT_EQ(OrderDocumentStore(conn).load(K::PurchaseOrder, QStringLiteral("PO1"))->description,
              document(K::PurchaseOrder).description);
}

// Every write asks for the caller's transaction before its first statement: a new
// document, a change, a cancellation and a delete, of each kind, write nothing without one.
TEST_P(OrderDocumentStoreTest, NothingIsWrittenOutsideATransaction) {
    for (K kind : {K::PurchaseOrder, K::Quotation}) {
        SCOPED_TRACE(orderKind(kind).table.toStdString());
        const OrderKindRow& k = orderKind(kind);
        save(document(kind, QStringLiteral("T-1")));
        OrderDocument changed = asShown(document(kind, QStringLiteral("T-1")), QStringLiteral("T-1"));
        changed.description = QStringLiteral("changed");
        // The store is called directly here, since the fixture's save, cancel and remove would
        // open a transaction. The change, the cancellation and the delete carry the current
        // version, so an outdated one cannot be the reason they fail.
        const std::function<void(OrderDocumentStore&)> writes[] = {
            [&](OrderDocumentStore& s) { s.save(document(kind, QStringLiteral("T-2")), QString()); },
            [&](OrderDocumentStore& s) { s.save(changed, QStringLiteral("T-1")); },
            [&](OrderDocumentStore& s) { s.cancel(kind, QStringLiteral("T-1"), changed.version); },
            [&](OrderDocumentStore& s) { s.remove(kind, QStringLiteral("T-1"), changed.version); },
        };
        for (const auto& write : writes) {
            OrderDocumentStore s(conn);
            EXPECT_THROW(write(s), std::logic_error);
        }
        // One row with the old text, no cancel mark and the same version covers all four writes:
        // T-2 is not there, and T-1 was not changed, cancelled or deleted. If no version had been
        // loaded, -1 would stand in the expected text.
        EXPECT_EQ(
            rowsOf(QStringLiteral("SELECT docno, description, COALESCE(iscancel, 0), docversion FROM %1").arg(k.table)),
            QStringList{QStringLiteral("T-1|") + document(kind).description + QStringLiteral("|0|") +
                        QString::number(changed.version.value_or(-1))});
        // Two lines are those of T-1; any from T-2 would raise the count, and a half-done delete
        // would lower it.
        EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.lineTable()))), 2);
    }
}

// An order another workstation deleted meanwhile is told gone, on a save and a cancellation.
TEST_P(OrderDocumentStoreTest, AnOrderDeletedMeanwhileIsToldGone) {
    for (K kind : {K::PurchaseOrder, K::Quotation}) {
        SCOPED_TRACE(orderKind(kind).table.toStdString());
        const QString n = save(document(kind, QStringLiteral("G-1"))).number;
        const OrderDocument shown = asShown(document(kind, n), n);
        // Deletes the header directly, after shown has taken its version. The save then arrives
        // with a version of a row that is gone, the cancellation with none because its load finds
        // nothing, and both must give the same message.
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(orderKind(kind).table), {n});
        EXPECT_EQ(refusalOf([&] { save(shown, n); }), storedDocumentMissing(n).message);
        EXPECT_EQ(refusalOf([&] { cancel(kind, n); }), storedDocumentMissing(n).message);
    }
}

// Parameterized tests do not run until they are instantiated; this supplies the engines for every
// TEST_P above.
INSTANTIATE_DB_TEST(OrderDocumentStoreTest);
