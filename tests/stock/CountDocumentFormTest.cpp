// The stock count windows on both engines, driven through their real widgets: on a
// company with a document of every stock kind, a store transfer and a sale among them,
// the count sheet's show button fills the book quantity of each product in each store as
// at the sheet's date, the quantities stock by store shows, limited by the ranges; the
// sheet saves under its series' number; a book stock that cannot be read is reported and
// shows no sheet; the count result copies a saved sheet, the difference follows each
// quantity counted (book minus counted), and its save moves no stock; the print button
// saves a new sheet and previews it on the count-sheet form.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "costing/StockByStore.h"
#include "documents/stock/StockDocument.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/frmFormPrint.h"
#include "forms/LineGrid.h"
#include "stock/CountDocumentForm.h"
#include "support/MasterFormFixture.h"
#include "support/OpenPeriods.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// For literals only: the result of parse is used unchecked, so the text must be a valid number.
// Going through text keeps figures such as 12.25 exact.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

// Tests put stock in place with everyKind(), press the window's buttons, and compare two maps
// keyed by product and store: bookOf() makes one from the window's or a saved document's lines,
// stockByStore() the other from the stock calculation itself. Keys are typed through real events,
// so the grid's own rules on what may be edited take part.
class CountDocumentFormTest : public MasterFormTest {
protected:
    CountDocumentFormTest() : MasterFormTest({QStringLiteral("407_S1"), QStringLiteral("408_S1")}, true) {}

    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // The same day as the stock documents of everyKind(). Tests that press show without
        // setting a date rely on it: P1 in S1 then comes to 55.5.
        gd_defaultdate = QDate(2024, 3, 15);
        openPeriods(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_person (id, name) VALUES ('E1', ?)"), {u8("ผู้ตรวจนับ")});
        for (const char* s : {"S1", "S2", "S3"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES (?, ?)"),
                         {QLatin1String(s), QLatin1String(s)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U', ?)"), {u8("ชิ้น")});
        // P3 never gets a movement. It stands for the product that is still listed once, without a
        // store, at quantity 0.
        for (const char* p : {"P1", "P2", "P3"})
            conn.Execute(
                QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES (?, ?, 'U')"),
                {QLatin1String(p), u8("สินค้า ") + QLatin1String(p)});
        // For these series lastdocno holds the number the next new document takes: a new sheet
        // opens as IC011-0001, and after its save the window shows IC011-0002. The sheet and the
        // result count in separate series.
        for (const char* id : {"IC011", "IC012"})
            conn.Execute(QStringLiteral(
                             "UPDATE tb_sys_docruning SET lastdocno = ?, pattern = NULL, running_yn = 1 WHERE id = ?"),
                         {QLatin1String(id) + QStringLiteral("-0001"), QLatin1String(id)});
    }

    // A stored stock document of the kind, one line per (product, quantity, store, store in).
    void saveDoc(StockKind kind, const char* docno, const QString& sign, const QDate& day,
                 std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>> lines) {
        StockDocument d;
        d.kind = kind;
        d.docno = QLatin1String(docno);
        d.sign = sign;
        d.docdate = day;
        const LineDescriptor desc = StockDocument::lineDescriptor(kind);
        for (const auto& [product, qty, store, storeIn] : lines) {
            DocumentLine l = blankLine(desc);
            // The product is filled in first, and the quantity and store are then set on the
            // filled line. A failed ASSERT leaves only this helper, not the test that called it;
            // nothing is stored in that case, because the save comes after the loop.
            ASSERT_TRUE(fillStockProduct(conn, kind, l, QLatin1String(product)));
            // A transfer line has two stores and its own column numbers, so the columns of the
            // other kinds cannot be used for it. For those other kinds the store in is ignored,
            // and callers pass "".
            if (stockKind(kind).shape == StockLineShape::Transfer) {
                l.setAmount(transferline::Quantity, dec(qty));
                l.setText(transferline::StoreOut, QLatin1String(store));
                l.setText(transferline::StoreIn, QLatin1String(storeIn));
            } else {
                l.setAmount(stockline::Quantity, dec(qty));
                l.setText(stockline::Store, QLatin1String(store));
            }
            d.lines << l;
        }
        // The save runs inside a transaction that has to be committed explicitly. The empty second
        // argument goes with a new document; a changed one is saved with its stored number
        // instead, as in the test with two workstations.
        Transaction tx(conn);
        StockDocumentStore(conn).save(d, {});
        tx.commit();
    }
    // A sale's or purchase's stock movement of one line.
    void movement(const char* doctype, const char* docno, const char* effect, const char* product, const char* store,
                  const char* qty) {
        // Written straight into the movement tables, with the direction given by effect. Its fixed
        // date, 10 March, lies before each date the sheets are shown for, so these lines always
        // count.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) VALUES (?, ?, ?, ?)"),
            {QLatin1String(docno), QLatin1String(doctype), QDate(2024, 3, 10), QLatin1String(effect)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, amount, "
                                    "rowitem) VALUES (?, ?, ?, ?, ?, 1)"),
                     {QLatin1String(docno), QLatin1String(doctype), QLatin1String(product), QLatin1String(store),
                      QVariant::fromValue(dec(qty))});
    }
    // Every kind of stock document for P1 and P2, a transfer among them, and an issue after the date.
    void everyKind() {
        const QString plus = QStringLiteral("+"), minus = QStringLiteral("-");
        const QDate day(2024, 3, 15);
        // Both products get the same documents and quantities, so a figure worked out for P1 holds
        // for P2 as well. The product's code begins each document number and keeps the two sets
        // apart.
        for (const char* p : {"P1", "P2"}) {
            const QByteArray n(p);
            saveDoc(StockKind::OpeningStock, n + "OB", plus, day, {{p, "100", "S1", ""}});
            // The sign stays "+" although an issue lowers the stock: for this kind the direction
            // comes from the kind, not from the sign. Only the adjustments below differ by sign.
            saveDoc(StockKind::GoodsIssue, n + "GI", plus, day, {{p, "30", "S1", ""}});
            // Has the same number as the issue above. The kind is what tells them apart, and both
            // must count: -30 + 5.
            saveDoc(StockKind::IssueReturn, n + "GI", plus, day, {{p, "5", "S1", ""}});
            saveDoc(StockKind::FinishedReceipt, n + "FR", plus, day, {{p, "10.25", "S2", ""}});
            saveDoc(StockKind::FinishedReturn, n + "FR", plus, day, {{p, "2", "S2", ""}});
            saveDoc(StockKind::Adjustment, n + "AJ", plus, day, {{p, "3", "S1", ""}});
            // The same kind and number as the line above but the opposite sign. Both must be kept
            // and counted, 3 - 1 = 2; if one replaced the other, S1 would be off.
            saveDoc(StockKind::Adjustment, n + "AJ", minus, day, {{p, "1", "S1", ""}});
            // Takes 20 out of S1 and puts them into S3, the only stock S3 ever gets.
            saveDoc(StockKind::StoreTransfer, n + "TR", plus, day, {{p, "20", "S1", "S3"}});
            // One day after the others. On 15 March it must not show; on 16 March it brings S1
            // from 55.5 down to 48.5.
            saveDoc(StockKind::GoodsIssue, n + "LATE", plus, QDate(2024, 3, 16), {{p, "7", "S1", ""}});
            movement("PC", n + "PC", "+", p, "S2", "4");
            movement("SC", n + "SC", "-", p, "S1", "1.5");
        }
    }

    // The sheet's lines as (product, store) -> book quantity; the other columns checked.
    static QMap<QPair<QString, QString>, Decimal> bookOf(const DocumentLines& lines) {
        QMap<QPair<QString, QString>, Decimal> out;
        for (const DocumentLine& l : lines) {
            // The grid's lines can include blank ones, known by their empty name; they are no part
            // of the sheet.
            if (l.text(countline::Name).isEmpty()) continue;
            EXPECT_EQ(l.text(countline::Name), u8("สินค้า ") + l.text(countline::ProductCode));
            EXPECT_EQ(l.text(countline::Unit), QStringLiteral("U"));
            // A second line for the same product and store would replace the first without a sign
            // of it, so a test that must rule out doubles has to count the rows as well.
            out[{l.text(countline::ProductCode), l.text(countline::Store)}] = l.amount(countline::Book);
        }
        return out;
    }
    QMap<QPair<QString, QString>, Decimal> stockByStore(const QDate& asAt, const QString& storeFrom = QString(),
                                                        const QString& storeTo = QString()) {
        QMap<QPair<QString, QString>, Decimal> out;
        // Asks the stock calculation directly, without the window. Both store limits are inclusive
        // and an empty one is open. P3 is not asked for, so a sheet over the whole range needs its
        // line added by the test.
        for (const char* p : {"P1", "P2"})
            for (const storeStock::StoreBalance& b : storeStock::stockByStore(conn, QLatin1String(p), asAt))
                if ((storeFrom.isEmpty() || b.storeId >= storeFrom) && (storeTo.isEmpty() || b.storeId <= storeTo))
                    out[{QLatin1String(p), b.storeId}] = b.quantity;
        return out;
    }

    static void gridKey(int key, const QString& text) {
        // The focus is asked for again at each key, so a key goes to whichever widget has it after
        // the key before. The events are sent directly and then processed, and the next line of a
        // test sees their effect.
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
        QApplication::processEvents();
    }
    static void typeCell(Matrixpad* g, int row, int col, const QString& text) {
        // The table must have the focus before the first key, or gridKey() would send it to some
        // other widget.
        g->table()->setFocus();
        g->GotoCell(row, col);
        // Qt's key codes for the digits equal their character codes, so these are passed on as
        // they are. Other characters, the decimal point for one, go with key 0 and count by their
        // text. The Return at the end finishes the entry.
        for (const QChar c : text) gridKey(c.isDigit() ? int(c.unicode()) : 0, QString(c));
        gridKey(Qt::Key_Return, QStringLiteral("\r"));
    }
    void renameTable(const char* from, const char* to) {
        // In SQLite a rename also rewrites the views and triggers that name the table. The legacy
        // setting leaves them alone, so they keep the old name and fit again once the table is
        // renamed back.
        if (!isPg()) conn.Execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
        conn.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(from), QLatin1String(to)));
    }
    qint64 count(const QString& sql) { return toInteger(conn.Scalar(sql)); }
};

TEST_P(CountDocumentFormTest, TheSheetShowsTheStockByStoreOfItsRangesAsAtItsDate) {
    everyKind();
    auto* f = openForm<CountDocumentForm>([] { return new CountDocumentForm(CountKind::Sheet); });
    EXPECT_EQ(f->Label1->text(), u8("เอกสารตรวจนับสินค้า"));
    EXPECT_FALSE(f->txtDocno->isEnabled());
    // The number is already shown before the save, in a box that cannot be typed into.
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("IC011-0001"));
    const QDate day(2024, 3, 15);
    f->txtDocdate->setDate(day);
    f->cmdShow->click();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    const auto all = bookOf(f->Matrixpad1->lines());
    // The expected side is itself checked against figures worked out by hand, so that a mistake
    // shared by the window and the calculation does not pass as agreement.
    auto expected = stockByStore(day);
    // S1: 100 - 30 + 5 + 3 - 1 - 20 (transfer) - 1.5 (sale); S2: 10.25 - 2 + 4; S3: 20.
    EXPECT_EQ(expected.value({QStringLiteral("P1"), QStringLiteral("S1")}), dec("55.5"));
    EXPECT_EQ(expected.value({QStringLiteral("P1"), QStringLiteral("S2")}), dec("12.25"));
    EXPECT_EQ(expected.value({QStringLiteral("P1"), QStringLiteral("S3")}), dec("20"));
    expected[{QStringLiteral("P3"), QString()}] = Decimal();  // no movements: one line without store
    EXPECT_EQ(all, expected);

    // The product and store ranges limit the lines; the issue after the date counts a day later.
    type(f->txtProductID[0], QStringLiteral("P1"));
    type(f->txtProductID[1], QStringLiteral("P2"));
    type(f->txtstoreid[0], QStringLiteral("S1"));
    type(f->txtstoreid[1], QStringLiteral("S2"));
    // Moves the sheet to 16 March, the day of the late issue, while the ranges leave out P3 and
    // store S3.
    f->txtDocdate->setDate(day.addDays(1));
    f->cmdShow->click();
    EXPECT_EQ(bookOf(f->Matrixpad1->lines()), stockByStore(day.addDays(1), QStringLiteral("S1"), QStringLiteral("S2")));
    // The 55.5 of the day before less the 7 of the late issue. P2 is asked for here, which also
    // covers the upper end of the product range.
    EXPECT_EQ(bookOf(f->Matrixpad1->lines()).value({QStringLiteral("P2"), QStringLiteral("S1")}), dec("48.5"));

    // Saved under the series' number with its ranges and lines; a blank sheet follows.
    f->txtDescription->setText(QStringLiteral("March count"));
    // Copied before the save, because a successful save clears the grid for the next sheet.
    const DocumentLines shown = f->Matrixpad1->lines();
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("IC011-0002"));
    std::optional<CountDocument> saved = CountDocumentStore(conn).load(CountKind::Sheet, QStringLiteral("IC011-0001"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->docdate, day.addDays(1));
    EXPECT_EQ(saved->products.first, QStringLiteral("P1"));
    EXPECT_EQ(saved->stores.last, QStringLiteral("S2"));
    EXPECT_EQ(bookOf(saved->lines), bookOf(shown));
    // Two products in two stores. The rows are counted because the map compared above would hide a
    // double, and the count also shows that blank lines are not stored.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_countstock_doc_sub WHERE docno = 'IC011-0001'")), 4);

    // Shown again from the list.
    f->cmdFirst_Click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("IC011-0001"));
    EXPECT_EQ(f->txtstoreid[1]->Text(), QStringLiteral("S2"));
    // The lines come back as they were saved, after the window had already gone on to a blank
    // sheet.
    EXPECT_EQ(bookOf(f->Matrixpad1->lines()), bookOf(shown));
}

TEST_P(CountDocumentFormTest, ABookStockThatCannotBeReadShowsNoSheet) {
    everyKind();
    auto* f = openForm<CountDocumentForm>([] { return new CountDocumentForm(CountKind::Sheet); });
    f->cmdShow->click();
    // There must be lines on the window first; otherwise finding none after the failure would
    // prove nothing.
    ASSERT_FALSE(f->Matrixpad1->lines().value(0).text(countline::Name).isEmpty());
    // With one of its tables out of reach the book stock cannot be read as a whole. The table is
    // put back straight after the click, since the rest of the test uses the company again.
    renameTable("tb_ic_beginterm_sub", "tb_ic_beginterm_sub_away");
    f->cmdShow->click();
    renameTable("tb_ic_beginterm_sub_away", "tb_ic_beginterm_sub");
    // The window catches the failure itself and reports it under this name; it does not come out
    // of the click.
    EXPECT_TRUE(errors.contains(QStringLiteral("us_showstock_remain"))) << errors.join(QLatin1Char(',')).toStdString();
    // Not every product at 0 without a store, and not the lines shown before.
    for (const DocumentLine& l : f->Matrixpad1->lines()) EXPECT_TRUE(l.text(countline::Name).isEmpty());

    // No date: asked for one, and nothing is read.
    errors.clear();
    // An emptied date is a different case from a failed reading: the user is asked for it, and
    // errors stays empty.
    f->txtDocdate->setText(QString());
    f->cmdShow->click();
    EXPECT_TRUE(shownTexts().contains(u8("โปรดระบุ วันที่เอกสาร.."))) << shownList();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(CountDocumentFormTest, TheResultCopiesASheetAndTheDifferenceFollowsTheCount) {
    everyKind();
    auto* sheet = openForm<CountDocumentForm>([] { return new CountDocumentForm(CountKind::Sheet); });
    // Limits the sheet to P1, which gives three lines in the order S1, S2, S3. The row numbers
    // used below depend on this.
    type(sheet->txtProductID[0], QStringLiteral("P1"));
    type(sheet->txtProductID[1], QStringLiteral("P1"));
    sheet->cmdShow->click();
    ASSERT_TRUE(sheet->cmdSave_Click()) << shownList() << noErrors();
    // Taken after the sheet is saved and before the result is, so the comparison at the end
    // concerns the save of the result alone.
    const auto before = stockByStore(QDate());

    auto* f = openForm<CountDocumentForm>([] { return new CountDocumentForm(CountKind::Result); });
    EXPECT_EQ(f->Label1->text(), u8("บันทึกตรวจนับสินค้า"));
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("IC012-0001"));
    // Pressed with no reference typed yet: the user is asked for one. The same button does the
    // copying further down.
    f->cmdRetrieve_docref->click();
    EXPECT_TRUE(shownTexts().contains(u8("โปรดระบุเอกสารอ้างอิง.."))) << shownList();
    type(f->txtdocno_ref, QStringLiteral("IC011-0001"));
    type(f->txtempcount, QStringLiteral("E1"));
    EXPECT_EQ(f->lblempcount->text(), u8("ผู้ตรวจนับ"));
    f->cmdRetrieve_docref->click();
    const DocumentLines copied = f->Matrixpad1->lines();
    ASSERT_EQ(copied.value(0).text(countline::Store), QStringLiteral("S1"));
    EXPECT_EQ(copied.value(0).amount(countline::Book), dec("55.5"));
    // The copy brings the book quantity only; each count starts at 0 until it is typed.
    EXPECT_EQ(copied.value(0).amount(countline::Counted), Decimal());

    Matrixpad* g = f->Matrixpad1->grid;
    typeCell(g, 1, countline::Counted + 1, QStringLiteral("50.25"));  // fewer than the books: positive
    // Store S2: 12.25 in the books less 13 counted gives -0.75, so a surplus is shown as a
    // negative difference.
    typeCell(g, 2, countline::Counted + 1, QStringLiteral("13"));     // more: negative
    const DocumentLines counted = f->Matrixpad1->lines();
    EXPECT_EQ(counted.value(0).amount(countline::Difference), dec("5.25"));
    EXPECT_EQ(counted.value(1).amount(countline::Difference), dec("-0.75"));
    EXPECT_EQ(g->TextMatrix(2, countline::Difference + 1), QStringLiteral("-0.75"));
    // Only the count and the remark are typed into.
    typeCell(g, 1, countline::Book + 1, QStringLiteral("9"));
    EXPECT_EQ(f->Matrixpad1->lines().value(0).amount(countline::Book), dec("55.5"));

    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    // The difference is stored with its sign, not only shown. Row numbers in the table start at 1
    // like those of the grid, so rowitem 2 is store S2.
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT diffst FROM tb_ic_countstock_sub WHERE docno = "
                                                       "'IC012-0001' AND rowitem = 2"))),
              dec("-0.75"));
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT countst FROM tb_ic_countstock_sub WHERE docno = "
                                                       "'IC012-0001' AND rowitem = 1"))),
              dec("50.25"));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT docno_ref FROM tb_ic_countstock")).toString(),
              QStringLiteral("IC011-0001"));
    EXPECT_EQ(stockByStore(QDate()), before);  // the count records; it moves no stock

    // A counter not on file is refused.
    type(f->txtempcount, QStringLiteral("NOBODY"));
    // The number after the first save belongs to a new document, and the code typed into it
    // matches no person in tb_sys_person, where SetUp put only E1.
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_TRUE(shownTexts().contains(u8("ไม่พบ รหัสผู้ตรวจนับ [NOBODY]"))) << shownList();
}

TEST_P(CountDocumentFormTest, ThePrintButtonSavesTheNewSheetAndPreviewsItOnTheCountForm) {
    everyKind();
    // This path is global to the program and is put back after the click. No ASSERT may stand in
    // between: it would leave the test early and hand the temporary folder on to later tests.
    const QString savedPath = gs_apppath;
    // The same folder the templates are installed into on the next line.
    gs_apppath = tempPath();
    formprint::installDefaultTemplates(tempPath());
    auto* f = openForm<CountDocumentForm>([] { return new CountDocumentForm(CountKind::Sheet); });
    type(f->txtProductID[0], QStringLiteral("P1"));
    type(f->txtProductID[1], QStringLiteral("P1"));
    f->cmdShow->click();
    QStringList previewed;
    QTimer timer;
    timer.setInterval(20);
    // The preview is modal, so the print click does not return until it is closed. The timer fires
    // inside the preview's own event loop, collects the text of each page and then closes it.
    // While no preview is open it does nothing and tries again 20 ms later.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* w = qobject_cast<formprint::frmFormPrint*>(QApplication::activeModalWidget());
        if (!w) return;
        for (const formprint::PrintedPage& page : w->pages())
            for (const formprint::PageOp& op : page.ops)
                if (op.kind == formprint::PageOp::Kind::Text) previewed << op.text;
        w->reject();
    });
    // Started before the click, since nothing after the click would run while the preview is open.
    timer.start();
    f->cmdPrintForm->click();
    timer.stop();
    gs_apppath = savedPath;
    // The save button was never pressed: the rows come from the print button. There are three, one
    // for each store of P1.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_countstock_doc_sub WHERE docno = 'IC011-0001'")), 3);
    // Quantities are printed with two decimals, so the 55.5 of the books must appear as 55.50. The
    // title and the product's name show that the Thai text reaches the page as well.
    for (const QString& t : {QStringLiteral("IC011-0001"), u8("สินค้า P1"), QStringLiteral("55.50"),
                             QStringLiteral("12.25"), u8("เอกสารตรวจนับสินค้า")})
        EXPECT_TRUE(previewed.contains(t)) << t.toStdString() << previewed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Two workstations show one count; B saves first. A's save through the window is refused
// with the changed-by-another text naming B's user, and B's change stays.
TEST_P(CountDocumentFormTest, ACountChangedOnAnotherWorkstationIsNotSavedOverIt) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    // The sheet and the result are kept in separate tables, so both can use the number C-1. The
    // trace names the table when a check fails.
    for (const CountKind kind : {CountKind::Sheet, CountKind::Result}) {
        SCOPED_TRACE(countKind(kind).table.toStdString());
        CountDocument d;
        d.kind = kind;
        d.docno = QStringLiteral("C-1");
        d.docdate = QDate(2024, 3, 15);
        d.description = QStringLiteral("first");
        d.emprec = QStringLiteral("E1");
        if (kind == CountKind::Result) d.empcount = QStringLiteral("E1");
        {
            // The inner block ends the transaction before the window reads the document.
            Transaction tx(conn);
            CountDocumentStore(conn).save(d, QString());
            tx.commit();
        }
        auto* f = openForm<CountDocumentForm>([kind] { return new CountDocumentForm(kind); });
        // The window takes its copy here, before B saves. The order is what the test is about:
        // loaded any later, the window would already hold B's text and its save would not be
        // refused.
        f->cmdFirst_Click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("C-1"));

        // B loads the same first state through a connection of its own, so its save is up to date
        // and goes through.
        std::optional<CountDocument> b = CountDocumentStore(other).load(kind, QStringLiteral("C-1"));
        ASSERT_TRUE(b);
        b->description = QStringLiteral("by B");
        // This code is the one the refusal must name. Nobody is on file as E2 here, and the
        // message shows the code itself.
        b->emprec = QStringLiteral("E2");
        {
            Transaction tx(other);
            CountDocumentStore(other).save(*b, QStringLiteral("C-1"));
            tx.commit();
        }
        type(f->txtDescription, QStringLiteral("by A"));
        EXPECT_FALSE(f->cmdSave_Click());
        EXPECT_TRUE(
            shownTexts().contains(u8("เอกสารเลขที่ C-1 ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\n"
                                     "โปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข..")))
            << shownList();
        // Read from the table again and not from the window, which still holds A's text.
        EXPECT_EQ(CountDocumentStore(conn).load(kind, QStringLiteral("C-1"))->description, QStringLiteral("by B"));
    }
}

// Tests written with TEST_P run only for the parameters they are instantiated with, so this line
// has to stay for any of the above to run.
INSTANTIATE_DB_TEST(CountDocumentFormTest);

}  // namespace
