// Stock documents on both engines: the stock by store agrees with the costing input
// after a mix of every kind, a transfer moving goods between stores without changing the
// product's total; and the goods issue driven through its real window: a product code
// typed fills the line, a quantity and cost typed make its amount and the total, the
// save takes the series' number, the saved issue shows again, changes and deletes, and a
// save that fails keeps the typed issue and the series.
#include "catalog/CompanyViews.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "costing/StockByStore.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/frmFormPrint.h"
#include "forms/LineGrid.h"
#include "stock/StockDocumentForm.h"
#include "support/CommitBetweenReads.h"
#include "support/MasterFormFixture.h"
#include "support/OpenPeriods.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

class StockDocumentFormTest : public MasterFormTest {
protected:
    StockDocumentFormTest() : MasterFormTest(rightsKeys(), true) {}

    static QStringList rightsKeys() {
        QStringList keys;
        for (const StockKindRow& k : stockKinds()) keys << k.rightsKey;
        return keys;
    }

    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gd_defaultdate = QDate(2024, 3, 15);
        openPeriods(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_person (id, name) VALUES ('E1', ?)"), {u8("ผู้เบิก")});
        for (const char* s : {"S1", "S2"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES (?, ?)"),
                         {QLatin1String(s), QLatin1String(s)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U', ?)"), {u8("ชิ้น")});
        for (const char* p : {"P1", "P2"})
            conn.Execute(
                QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES (?, ?, 'U')"),
                {QLatin1String(p), u8("สินค้า ") + QLatin1String(p)});
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_constant"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_constant (storeini, storedefault, setstore) VALUES (1, 'S1', 1)"));
        conn.Execute(
            QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'GI-0001', pattern = NULL, running_yn = 1 "
                           "WHERE id = 'IC007'"));
    }

    static void gridKey(Matrixpad* g, int key, const QString& text) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = g->table();
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &e);
        QApplication::processEvents();
    }
    static void typeCell(Matrixpad* g, int row, int col, const QString& text) {
        g->table()->setFocus();
        g->GotoCell(row, col);
        for (const QChar c : text) {
            const char16_t u = c.toUpper().unicode();
            gridKey(g, (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ? int(u) : int(c.unicode()), QString(c));
        }
        gridKey(g, Qt::Key_Return, QStringLiteral("\r"));
    }

    void saveDoc(StockKind kind, const char* docno, const QString& sign,
                 std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>> lines) {
        StockDocument d;
        d.kind = kind;
        d.docno = QLatin1String(docno);
        d.sign = sign;
        d.docdate = QDate(2024, 3, 15);
        const LineDescriptor desc = StockDocument::lineDescriptor(kind);
        for (const auto& [product, qty, store, storeIn] : lines) {
            DocumentLine l = blankLine(desc);
            ASSERT_TRUE(fillStockProduct(conn, kind, l, QLatin1String(product)));
            if (stockKind(kind).shape == StockLineShape::Transfer) {
                l.setAmount(transferline::Quantity, dec(qty));
                l.setText(transferline::StoreOut, QLatin1String(store));
                l.setText(transferline::StoreIn, QLatin1String(storeIn));
            } else {
                l.setAmount(stockline::Quantity, dec(qty));
                l.setAmount(stockline::Cost, dec("2"));
                l.setText(stockline::Store, QLatin1String(store));
                StockDocument::followLine(kind, l, stockline::Quantity);
            }
            d.lines << l;
        }
        ASSERT_FALSE(checkStockDocument(conn, d, {}));
        Transaction tx(conn);
        StockDocumentStore(conn).save(d, {});
        tx.commit();
    }

    // The costing input's balance of a product: what comes in less what goes out.
    Decimal costingBalance(const QString& product) {
        EXPECT_TRUE(uf_isexists_view(conn, QStringLiteral("v_ic_cal")));
        Decimal sum;
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT EFFACTSTOCK, AMOUNT FROM v_ic_cal WHERE PRODUCTID = ?"), {product});
        while (q.next())
            sum += q.value(0).toString() == QLatin1String("-") ? -decimalFromDb(q.value(1)) : decimalFromDb(q.value(1));
        return sum;
    }

    // Takes a table away and brings it back, so that a write into it fails meanwhile.
    void renameTable(const char* from, const char* to) {
        // SQLite would check every view again, and one of the company's views is broken there.
        if (!isPg()) conn.Execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
        conn.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(from), QLatin1String(to)));
    }
    qint64 count(const QString& sql) { return toInteger(conn.Scalar(sql)); }
};

TEST_P(StockDocumentFormTest, StockByStoreAgreesWithTheCostingAfterEveryKind) {
    const QString plus = QStringLiteral("+"), minus = QStringLiteral("-");
    saveDoc(StockKind::OpeningStock, "OB1", plus, {{"P1", "100", "S1", ""}});
    saveDoc(StockKind::GoodsIssue, "GI1", plus, {{"P1", "30", "S1", ""}});
    saveDoc(StockKind::IssueReturn, "GI1", plus, {{"P1", "5", "S1", ""}});
    saveDoc(StockKind::FinishedReceipt, "FR1", plus, {{"P1", "10", "S2", ""}});
    saveDoc(StockKind::FinishedReturn, "FR1", plus, {{"P1", "2", "S2", ""}});
    saveDoc(StockKind::Adjustment, "AJ1", plus, {{"P1", "3", "S1", ""}});
    saveDoc(StockKind::Adjustment, "AJ1", minus, {{"P1", "1", "S1", ""}});
    saveDoc(StockKind::StoreTransfer, "TR1", plus, {{"P1", "20", "S1", "S2"}, {"P1", "0.5", "S2", "S1"}});

    const QVector<storeStock::StoreBalance> stores = storeStock::stockByStore(conn, QStringLiteral("P1"), QDate());
    ASSERT_EQ(stores.size(), 2);
    EXPECT_EQ(stores[0].storeId, QStringLiteral("S1"));
    EXPECT_EQ(stores[0].quantity, dec("57.5"));  // 100 - 30 + 5 + 3 - 1 - 20 + 0.5
    EXPECT_EQ(stores[1].storeId, QStringLiteral("S2"));
    EXPECT_EQ(stores[1].quantity, dec("27.5"));  // 10 - 2 + 20 - 0.5
    // The transfer moved stock between the stores; the product's total is the costing's.
    EXPECT_EQ(stores[0].quantity + stores[1].quantity, dec("85"));
    EXPECT_EQ(costingBalance(QStringLiteral("P1")), dec("85"));
}

TEST_P(StockDocumentFormTest, AGoodsIssueTypedSavedShownChangedAndDeleted) {
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('X1', ?)"), {u8("คุณ")});
    conn.Execute(QStringLiteral("UPDATE tb_sys_person SET prefixid = 'X1' WHERE id = 'E1'"));
    auto* f = openForm<StockDocumentForm>([] { return new StockDocumentForm(StockKind::GoodsIssue); });
    EXPECT_EQ(f->Label1->text(), u8("ข้อมูล เบิกสินค้า"));
    EXPECT_FALSE(f->txtDocno->isEnabled());
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("GI-0001"));
    type(f->txtempid, QStringLiteral("E1"));
    EXPECT_EQ(f->lblempname->text(), u8("คุณ ผู้เบิก"));  // the employee's name with its title
    f->txtDescription->setText(QStringLiteral("issue"));
    Matrixpad* g = f->Matrixpad1->grid;
    typeCell(g, 1, stockline::ProductCode + 1, QStringLiteral("P1"));
    EXPECT_EQ(g->TextMatrix(1, stockline::Name + 1), u8("สินค้า P1"));
    EXPECT_EQ(g->TextMatrix(1, stockline::Store + 1), QStringLiteral("S1"));  // the default store
    EXPECT_EQ(g->TextMatrix(1, stockline::Unit + 1), QStringLiteral("U"));
    EXPECT_EQ(f->txtProductName->text(), u8("สินค้า P1"));
    EXPECT_EQ(f->txtUnitName->text(), u8("ชิ้น"));
    typeCell(g, 1, stockline::Quantity + 1, QStringLiteral("3"));
    typeCell(g, 1, stockline::Cost + 1, QStringLiteral("12.5"));
    typeCell(g, 2, stockline::ProductCode + 1, QStringLiteral("P2"));
    typeCell(g, 2, stockline::Quantity + 1, QStringLiteral("1"));
    typeCell(g, 2, stockline::Cost + 1, QStringLiteral("0.25"));
    EXPECT_EQ(f->txttotal->Value(), dec("37.75"));

    // A failing line write: the issue stays typed, nothing is stored, the series stays.
    renameTable("tb_ic_transdraw_sub", "tb_ic_transdraw_sub_away");
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_FALSE(errors.isEmpty());
    renameTable("tb_ic_transdraw_sub_away", "tb_ic_transdraw_sub");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw")), 0);
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("GI-0001"));
    EXPECT_EQ(f->Matrixpad1->lines().value(1).text(stockline::ProductCode), QStringLiteral("P2"));

    ASSERT_TRUE(f->cmdSave_Click());
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("GI-0002"));  // a blank new issue follows
    EXPECT_TRUE(f->Matrixpad1->lines().value(0).text(stockline::ProductCode).isEmpty());
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT amount FROM tb_ic_transdraw WHERE docno = 'GI-0001' "
                                                       "AND flagdraw = 'O'"))),
              dec("37.75"));

    // Shown again from the list, changed and saved under its number.
    f->cmdFirst_Click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("GI-0001"));
    EXPECT_EQ(f->txtempid->Text(), QStringLiteral("E1"));
    EXPECT_EQ(f->txttotal->Value(), dec("37.75"));
    ASSERT_EQ(f->Matrixpad1->lines().value(1).text(stockline::ProductCode), QStringLiteral("P2"));
    typeCell(g, 2, stockline::Quantity + 1, QStringLiteral("4"));
    ASSERT_TRUE(f->cmdSave_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw")), 1);
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT qty FROM tb_ic_transdraw_sub WHERE rowitem = 2"))),
              dec("4"));

    // F12 copies the issue shown into a new one under the series' next number.
    f->cmdFirst_Click();
    press(Qt::Key_F12);
    EXPECT_TRUE(f->lb_IsCopyMode);
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("GI-0002"));
    ASSERT_TRUE(f->cmdSave_Click());
    EXPECT_EQ(StockDocumentStore(conn)
                  .load(StockKind::GoodsIssue, StockDocumentKey{QStringLiteral("GI-0002"), QString()})
                  ->lines.size(),
              2);

    // The delete takes the issue shown, its lines with it, and no other.
    f->cmdFirst_Click();
    answers.push_back(MsgAnswer::Yes);
    f->cmdDelete_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw WHERE docno = 'GI-0001'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw_sub WHERE docno = 'GI-0001'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw_sub")), 2);
}

// An issue the window shows, deleted at another workstation and made again there under its
// number (as made: counted by its saves, its version would be the one shown): neither the
// window's delete nor, shown again and made again once more meanwhile, its save of a change
// replaces or removes the other workstation's issue; each is refused in Thai as a stale edit.
TEST_P(StockDocumentFormTest, AnIssueShownWhileAnotherWorkstationMadeItAgainIsNeitherDeletedNorSavedOver) {
    const StockDocumentKey key{QStringLiteral("GI-0001"), QString()};
    saveDoc(StockKind::GoodsIssue, "GI-0001", QString(), {{"P1", "3", "S1", ""}});
    const auto madeAgain = [&](const char* product, const char* qty) {
        StockDocumentStore store(conn);
        const std::optional<StockDocument> stored = store.load(StockKind::GoodsIssue, key);
        ASSERT_TRUE(stored);
        {
            Transaction tx(conn);
            store.remove(StockKind::GoodsIssue, key, stored->version);
            tx.commit();
        }
        saveDoc(StockKind::GoodsIssue, "GI-0001", QString(), {{product, qty, "S2", ""}});
    };
    const auto rows = [&] {
        return QStringList{conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw")).toString()} +
               QStringList{conn.Scalar(QStringLiteral("SELECT productid || '|' || qty || '|' || storeid FROM "
                                                      "tb_ic_transdraw_sub"))
                               .toString()};
    };
    const auto refusedAsStale = [&] {
        return !shownTexts().isEmpty() && shownTexts().last().startsWith(u8("เอกสารเลขที่ GI-0001 ถูกแก้ไขโดย "));
    };
    auto* f = openForm<StockDocumentForm>([] { return new StockDocumentForm(StockKind::GoodsIssue); });

    f->cmdFirst_Click();
    ASSERT_EQ(f->txtDocno->text(), QStringLiteral("GI-0001"));
    madeAgain("P2", "5");
    const QStringList bs = rows();
    shown.clear();
    answers.push_back(MsgAnswer::Yes);
    f->cmdDelete_Click();
    EXPECT_TRUE(refusedAsStale()) << shownList();
    EXPECT_EQ(rows(), bs);

    f->cmdFirst_Click();
    ASSERT_EQ(f->Matrixpad1->lines().value(0).text(stockline::ProductCode), QStringLiteral("P2"));
    madeAgain("P1", "7");
    const QStringList again = rows();
    typeCell(f->Matrixpad1->grid, 1, stockline::Quantity + 1, QStringLiteral("9"));
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_TRUE(refusedAsStale()) << shownList();
    EXPECT_EQ(rows(), again);
    EXPECT_EQ(f->Matrixpad1->lines().value(0).amount(stockline::Quantity), dec("9"));  // the typed issue stays
}

// The window reads the issue it moves to, its header and its lines, at one moment: another
// workstation's delete committed between its reads (before the lines' read starts) leaves it
// showing the issue whole as it was, never its header over an empty grid.
TEST_P(StockDocumentFormTest, AnIssueIsShownWithItsLinesBesideAnotherWorkstationsDelete) {
    const StockDocumentKey key{QStringLiteral("GI-0001"), QString()};
    saveDoc(StockKind::GoodsIssue, "GI-0001", QString(), {{"P1", "3", "S1", ""}});
    auto* f = openForm<StockDocumentForm>([] { return new StockDocumentForm(StockKind::GoodsIssue); });
    ASSERT_TRUE(f->IsAddNew());
    Connection& shows = gobjConnection();
    const qint64 pid = isPg() ? shows.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    HeldWrite held(
        connectionText(),
        [&](Connection& c) {
            const std::optional<StockDocument> d = StockDocumentStore(c).load(StockKind::GoodsIssue, key);
            StockDocumentStore(c).remove(StockKind::GoodsIssue, key, d ? d->version : std::nullopt);
        },
        QStringLiteral("tb_ic_transdraw_sub"), pid);
    readBesideHeldDelete(shows, isPg(), QStringLiteral("tb_ic_transdraw_sub"), held, [&] { f->cmdFirst_Click(); });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw")), 0);
    ASSERT_EQ(f->txtDocno->text(), QStringLiteral("GI-0001"));
    EXPECT_EQ(f->Matrixpad1->lines().value(0).text(stockline::ProductCode), QStringLiteral("P1"));
    EXPECT_EQ(f->txttotal->Value(), dec("6"));
    EXPECT_TRUE(errorTexts.isEmpty()) << errorTexts.join(QLatin1Char('|')).toStdString();
}

TEST_P(StockDocumentFormTest, EveryKindTypedSavedShownAndDeletedThroughItsWindow) {
    for (const StockKindRow& k : stockKinds()) {
        SCOPED_TRACE(k.windowName.toStdString());
        auto* f = openForm<StockDocumentForm>([kind = k.kind] { return new StockDocumentForm(kind); });
        EXPECT_EQ(f->Label1->text(), k.title);
        QString number = f->txtDocno->text();
        if (f->txtDocno->isEnabled()) {
            number = QStringLiteral("K-1");
            type(f->txtDocno, number);
        }
        ASSERT_FALSE(number.isEmpty());
        if (f->cboDoctype) f->cboDoctype->setCurrentIndex(1);
        if (f->txtempid) type(f->txtempid, QStringLiteral("E1"));
        f->txtDescription->setText(k.windowName);
        Matrixpad* g = f->Matrixpad1->grid;
        typeCell(g, 1, 1, QStringLiteral("P2"));
        if (k.shape == StockLineShape::Transfer) {
            typeCell(g, 1, transferline::Quantity + 1, QStringLiteral("7"));
            typeCell(g, 1, transferline::StoreOut + 1, QStringLiteral("S1"));
            typeCell(g, 1, transferline::StoreIn + 1, QStringLiteral("S2"));
        } else {
            typeCell(g, 1, stockline::Quantity + 1, QStringLiteral("7"));
            typeCell(g, 1, stockline::Cost + 1, QStringLiteral("1.5"));
            EXPECT_EQ(f->txttotal->Value(), dec("10.5"));
        }
        ASSERT_TRUE(f->cmdSave_Click()) << (shown.empty() ? std::string() : shown.back().text.toStdString())
                                        << errorTexts.join(QLatin1Char('|')).toStdString();
        const QString sign = f->cboDoctype ? QStringLiteral("-") : QString();
        std::optional<StockDocument> saved = StockDocumentStore(conn).load(k.kind, StockDocumentKey{number, sign});
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->description, k.windowName);
        ASSERT_EQ(saved->lines.size(), 1);
        EXPECT_EQ(saved->lines[0].text(0), QStringLiteral("P2"));

        f->cmdLast_Click();
        EXPECT_EQ(f->txtDocno->text(), number);
        if (f->cboDoctype) {
            EXPECT_EQ(f->cboDoctype->currentIndex(), 1);
        }
        EXPECT_EQ(f->Matrixpad1->lines().value(0).text(0), QStringLiteral("P2"));
        answers.push_back(MsgAnswer::Yes);
        f->cmdDelete_Click();
        EXPECT_FALSE(StockDocumentStore(conn).load(k.kind, StockDocumentKey{number, sign}));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.lineTable())), 0);
    }
}

// With numbers typed by hand, a date outside the accounting periods is told before an
// empty number; the opening stock, which takes any date, is told its number.
TEST_P(StockDocumentFormTest, ADateOutsideThePeriodsIsToldBeforeAnEmptyNumber) {
    const QString noNumber = u8("ไม่มีการบันทึก เลขที่เอกสาร");
    const struct {
        StockKind kind;
        QDate date;
        bool outside;  // the period's message, else the number's
    } cases[] = {
        {StockKind::Adjustment, QDate(2025, 1, 10), true},    {StockKind::StoreTransfer, QDate(2023, 12, 31), true},
        {StockKind::GoodsIssue, QDate(2025, 1, 10), true},    {StockKind::Adjustment, QDate(2024, 3, 20), false},
        {StockKind::OpeningStock, QDate(2025, 1, 10), false},
    };
    for (const auto& c : cases) {
        const StockKindRow& k = stockKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString() + " " + c.date.toString(Qt::ISODate).toStdString());
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = ?"), {seriesId(*k.series)});
        auto* f = openForm<StockDocumentForm>([kind = c.kind] { return new StockDocumentForm(kind); });
        ASSERT_TRUE(f->txtDocno->isEnabled());
        ASSERT_TRUE(f->txtDocno->text().isEmpty());
        f->txtDocdate->setDate(c.date);
        type(f->txtDescription, QStringLiteral("typed"));
        shown.clear();
        EXPECT_FALSE(f->cmdSave_Click());
        const QString outside =
            u8("วันที่เอกสาร  [") + f->txtDocdate->Text() + u8("] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...");
        EXPECT_EQ(shownTexts(), QStringList{c.outside ? outside : noNumber});
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.table)), 0);
    }
    EXPECT_TRUE(errorTexts.isEmpty()) << errorTexts.join(QLatin1Char('|')).toStdString();
}

// On every costed kind an unknown code typed over a filled line leaves only that code:
// the row is no longer a line, so neither the total shown nor the store counts it, and
// neither counts an amount typed on a row without a name.
TEST_P(StockDocumentFormTest, AnUnknownCodeOverAFilledLineLeavesOnlyTheCode) {
    int costed = 0;
    for (const StockKindRow& k : stockKinds()) {
        if (k.shape != StockLineShape::Costed) continue;
        ++costed;
        SCOPED_TRACE(k.windowName.toStdString());
        auto* f = openForm<StockDocumentForm>([kind = k.kind] { return new StockDocumentForm(kind); });
        QString number = f->txtDocno->text();
        if (f->txtDocno->isEnabled()) {
            number = QStringLiteral("K-1");
            type(f->txtDocno, number);
        }
        if (f->txtempid) type(f->txtempid, QStringLiteral("E1"));
        Matrixpad* g = f->Matrixpad1->grid;
        for (int row : {1, 2}) {
            typeCell(g, row, stockline::ProductCode + 1, row == 1 ? QStringLiteral("P1") : QStringLiteral("P2"));
            typeCell(g, row, stockline::Quantity + 1, QStringLiteral("3"));
            typeCell(g, row, stockline::Cost + 1, row == 1 ? QStringLiteral("12.5") : QStringLiteral("2"));
        }
        ASSERT_EQ(f->txttotal->Value(), dec("43.5"));

        typeCell(g, 1, stockline::ProductCode + 1, QStringLiteral("NOPE"));
        const DocumentLine l = f->Matrixpad1->lines().value(0);
        EXPECT_EQ(l.text(stockline::ProductCode), QStringLiteral("NOPE"));
        for (int c : {stockline::Name, stockline::Store, stockline::Unit}) EXPECT_TRUE(l.text(c).isEmpty()) << c;
        for (int c : {stockline::Quantity, stockline::Cost, stockline::Amount}) EXPECT_TRUE(l.amount(c).isZero()) << c;
        for (int c = stockline::Name + 1; c <= stockline::Amount + 1; ++c)
            EXPECT_TRUE(g->TextMatrix(1, c).isEmpty()) << c << " " << g->TextMatrix(1, c).toStdString();
        EXPECT_TRUE(f->txtProductName->text().isEmpty());
        EXPECT_EQ(f->txttotal->Value(), dec("6"));

        // Figures on a row without a name make no line and no total.
        typeCell(g, 3, stockline::Quantity + 1, QStringLiteral("5"));
        typeCell(g, 3, stockline::Cost + 1, QStringLiteral("2"));
        EXPECT_EQ(f->txttotal->Value(), dec("6"));

        ASSERT_TRUE(f->cmdSave_Click()) << (shown.empty() ? std::string() : shown.back().text.toStdString())
                                        << errorTexts.join(QLatin1Char('|')).toStdString();
        const QString sign = f->cboDoctype ? f->cboDoctype->currentData().toString() : QString();
        const std::optional<StockDocument> saved =
            StockDocumentStore(conn).load(k.kind, StockDocumentKey{number, sign});
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->lines.size(), 1);
        EXPECT_EQ(saved->lines[0].text(stockline::ProductCode), QStringLiteral("P2"));
        EXPECT_EQ(saved->total(), dec("6"));
        {
            Transaction tx(conn);
            StockDocumentStore(conn).remove(k.kind, StockDocumentKey{number, sign}, saved->version);
            tx.commit();
        }
    }
    EXPECT_EQ(costed, 6);
}

// Every costed line moves stock: without a store it is refused, the store option off too.
TEST_P(StockDocumentFormTest, ACostedLineWithoutAStoreIsRefusedWhateverTheOption) {
    conn.Execute(QStringLiteral("UPDATE tb_ic_constant SET storeini = 0, setstore = 0"));
    for (const StockKindRow& k : stockKinds()) {
        if (k.shape != StockLineShape::Costed) continue;
        SCOPED_TRACE(k.windowName.toStdString());
        StockDocument d;
        d.kind = k.kind;
        d.docno = QStringLiteral("K-1");
        d.docdate = QDate(2024, 3, 15);
        DocumentLine l = blankLine(StockDocument::lineDescriptor(k.kind));
        ASSERT_TRUE(fillStockProduct(conn, k.kind, l, QStringLiteral("P1")));
        EXPECT_TRUE(l.text(stockline::Store).isEmpty());
        l.setAmount(stockline::Quantity, dec("1"));
        d.lines << l;
        const std::optional<DocumentFault> f = checkStockDocument(conn, d, {});
        ASSERT_TRUE(f);
        EXPECT_EQ(f->message, u8("โปรดระบุคลังสินค้า .."));
        EXPECT_EQ(f->row, 1);
        d.lines[0].setText(stockline::Store, QStringLiteral("S9"));  // not on file: the option's to refuse
        EXPECT_FALSE(checkStockDocument(conn, d, {}));
    }
}

TEST_P(StockDocumentFormTest, AnIssueReturnTakesItsIssueAndBringsBackNoMore) {
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = 'IC008'"));
    saveDoc(StockKind::GoodsIssue, "GI-9", QStringLiteral("+"), {{"P1", "10", "S1", ""}, {"P2", "2", "S1", ""}});
    conn.Execute(QStringLiteral("UPDATE tb_ic_transdraw SET empid = 'E1' WHERE docno = 'GI-9'"));
    auto* f = openForm<StockDocumentForm>([] { return new StockDocumentForm(StockKind::IssueReturn); });
    ASSERT_TRUE(f->txtDocno->isEnabled());
    type(f->txtDocno, QStringLiteral("RT-1"));

    // No reference: asked for one, nothing taken.
    f->cmdRetrieve_docref->click();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, u8("โปรดระบุเลขที่ใบเบิก.."));
    type(f->txtdocno_ref, QStringLiteral("GI-9"));
    f->cmdRetrieve_docref->click();
    f->cmdRetrieve_docref->click();  // twice: the lines once
    EXPECT_EQ(f->txtempid->Text(), QStringLiteral("E1"));
    EXPECT_EQ(f->lblempname->text(), u8("ผู้เบิก"));
    ASSERT_EQ(f->Matrixpad1->lines().value(1).text(stockline::ProductCode), QStringLiteral("P2"));
    EXPECT_TRUE(f->Matrixpad1->lines().value(2).text(stockline::ProductCode).isEmpty());
    EXPECT_EQ(f->txttotal->Value(), dec("24"));

    // More than was issued: refused with the line shown, nothing stored, the entry kept.
    Matrixpad* g = f->Matrixpad1->grid;
    typeCell(g, 1, stockline::Quantity + 1, QStringLiteral("11"));
    const size_t before = shown.size();
    EXPECT_FALSE(f->cmdSave_Click());
    ASSERT_GT(shown.size(), before);
    EXPECT_TRUE(shown.back().text.contains(u8("คืนเกิน"))) << shown.back().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw WHERE flagdraw = 'I'")), 0);
    EXPECT_EQ(f->Matrixpad1->lines().value(0).amount(stockline::Quantity), dec("11"));

    // An impossible day is refused, not rolled into March.
    typeCell(g, 1, stockline::Quantity + 1, QStringLiteral("4"));
    f->txtDocdate->setText(QStringLiteral("31/02/2567"));
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_TRUE(shown.back().text.startsWith(u8("วันที่เอกสาร"))) << shown.back().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw WHERE flagdraw = 'I'")), 0);

    f->txtDocdate->setText(QStringLiteral("20/03/2567"));
    ASSERT_TRUE(f->cmdSave_Click());
    const std::optional<StockDocument> saved =
        StockDocumentStore(conn).load(StockKind::IssueReturn, StockDocumentKey{QStringLiteral("RT-1"), QString()});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->docnoRef, QStringLiteral("GI-9"));
    EXPECT_EQ(saved->docdate, QDate(2024, 3, 20));
    EXPECT_EQ(saved->lines.value(0).amount(stockline::Quantity), dec("4"));
    // The issue itself is untouched.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw_sub WHERE flagdraw = 'O'")), 2);
}

// The print button saves a new or changed document first and prints the one saved; a
// failed save prints nothing; a print that fails leaves the document saved and says so.
TEST_P(StockDocumentFormTest, PrintSavesFirstAndAFailedPrintLeavesTheDocumentSaved) {
    const QString savedPath = gs_apppath;
    gs_apppath = tempPath();  // no templates yet
    auto* f = openForm<StockDocumentForm>([] { return new StockDocumentForm(StockKind::GoodsIssue); });
    const auto print = [&] {
        shown.clear();
        f->cmdPrintForm->click();
        return shownTexts();
    };
    // Refused by the save (an employee not on file): nothing stored, nothing printed.
    type(f->txtempid, QStringLiteral("E9"));
    EXPECT_EQ(print().size(), 1) << shownList();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw")), 0);

    f->txtempid->setText(QStringLiteral("E1"));
    Matrixpad* g = f->Matrixpad1->grid;
    typeCell(g, 1, stockline::ProductCode + 1, QStringLiteral("P1"));
    typeCell(g, 1, stockline::Quantity + 1, QStringLiteral("3"));
    typeCell(g, 1, stockline::Cost + 1, QStringLiteral("12.5"));
    const QString path = QDir::toNativeSeparators(QDir(tempPath()).filePath(QStringLiteral("FormPrint/STOCKDRAW.W2")));
    EXPECT_EQ(print(), (QStringList{u8("ไม่พบไฟล์ ") + path, u8("บันทึกเอกสารเรียบร้อยแล้ว แต่พิมพ์เอกสารไม่สำเร็จ..")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw_sub WHERE docno = 'GI-0001'")), 1);
    EXPECT_FALSE(f->IsAddNew());  // the saved issue stays shown
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("GI-0001"));
    // Printed again unchanged: not saved again, the failure told once.
    EXPECT_EQ(print(), QStringList{u8("ไม่พบไฟล์ ") + path});

    // A changed issue is saved, then previewed as stored.
    formprint::installDefaultTemplates(tempPath());
    typeCell(g, 1, stockline::Quantity + 1, QStringLiteral("4"));
    QStringList previewed;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* w = qobject_cast<formprint::frmFormPrint*>(QApplication::activeModalWidget());
        if (!w) return;
        for (const formprint::PrintedPage& page : w->pages())
            for (const formprint::PageOp& op : page.ops)
                if (op.kind == formprint::PageOp::Kind::Text) previewed << op.text;
        w->reject();
    });
    timer.start();
    EXPECT_TRUE(print().isEmpty()) << shownList();
    timer.stop();
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT qty FROM tb_ic_transdraw_sub WHERE docno = 'GI-0001'"))),
              dec("4"));
    for (const QString& t : {QStringLiteral("GI-0001"), u8("สินค้า P1"), QStringLiteral("50.00")})
        EXPECT_TRUE(previewed.contains(t)) << t.toStdString() << previewed.join(QLatin1Char('|')).toStdString();
    gs_apppath = savedPath;
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_DB_TEST(StockDocumentFormTest);

}  // namespace
