// The sales price list window driven through its real widgets on both engines: a product
// typed brings its unit and name, rules typed in the grid bring their customers' names;
// the save stores header and rules and leaves a blank form; the list shows again, changes
// and deletes; a rule overlapping another of the same customer is refused with that rule
// named and the typed list kept; a failing rule write stores no header either; a list
// another workstation saved or deleted since it was shown is not saved over.
#include "control/Inkfield.h"
#include "db/DbValue.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "forms/LineGrid.h"
#include "session/MenuRegistry.h"
#include "support/MasterFormFixture.h"
#include "trading/TradingWindows.h"
#include "trading/frm_Sal_PriceList.h"
#include "widgets/Matrixpad.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>

namespace {

using namespace priceline;

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

class PriceListFormTest : public MasterFormTest {
protected:
    PriceListFormTest() : MasterFormTest({QStringLiteral("301_S1")}, true) {}

    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('K', ?)"), {u8("คุณ")});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES ('C1', 'K', ?), ('C2', NULL, ?)"),
            {u8("หนึ่ง"), u8("สอง")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('BAG', ?), ('KG', ?)"),
                     {u8("ถุง"), u8("กิโลกรัม")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES "
                                    "('P1', ?, 'BAG'), ('P2', ?, 'KG')"),
                     {u8("ข้าว"), u8("เกลือ")});
    }

    static void gridKey(int key, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
        QApplication::processEvents();
    }
    static void typeCell(Matrixpad* g, int row, int col, const QString& text) {
        g->table()->setFocus();
        g->GotoCell(row, col + 1);
        for (const QChar c : text) {
            const char16_t u = c.toUpper().unicode();
            gridKey((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ? int(u) : int(c.unicode()), QString(c));
        }
        gridKey(Qt::Key_Return, QStringLiteral("\r"));
    }
    // A rule typed cell by cell on its grid row.
    static void typeRule(Matrixpad* g, int row, const char* from, const char* to, const char* first, const char* last,
                         const char* customer, const char* price) {
        typeCell(g, row, FromQty, QLatin1String(from));
        typeCell(g, row, ToQty, QLatin1String(to));
        typeCell(g, row, FromDate, QLatin1String(first));
        typeCell(g, row, ToDate, QLatin1String(last));
        typeCell(g, row, Customer, QLatin1String(customer));
        typeCell(g, row, Price, QLatin1String(price));
    }
    qint64 count(const QString& sql) { return toInteger(conn.Scalar(sql)); }
    void renameTable(const char* from, const char* to) {
        if (!isPg()) conn.Execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
        conn.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(from), QLatin1String(to)));
    }
};

TEST_P(PriceListFormTest, APriceListTypedSavedShownChangedRefusedAndDeleted) {
    // Opened by name as the sales menu opens it, under the rights of its menu row.
    registerTradingWindows();
    const WindowFactory factory = windowFactory(QStringLiteral("frm_Sal_PriceList"));
    ASSERT_TRUE(bool(factory));
    auto* f = openForm<frm_Sal_PriceList>([factory] { return factory(); });
    EXPECT_EQ(f->objectName(), QStringLiteral("frm_Sal_PriceList"));
    EXPECT_EQ(f->rightsKey(), QStringLiteral("301_S1"));
    EXPECT_EQ(f->Label1->text(), u8("กำหนดราคาขาย"));
    EXPECT_FALSE(f->txtUnitID->isEnabled());

    // No product: nothing written.
    EXPECT_FALSE(f->cmdSave_Click());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, u8("ไม่มีการบันทึก รหัสสินค้า"));

    type(f->txtProductID, QStringLiteral("P1"));
    EXPECT_EQ(f->lblProductName->text(), u8("ข้าว"));
    EXPECT_EQ(f->txtUnitID->Text(), QStringLiteral("BAG"));
    EXPECT_EQ(f->lblUnitName->text(), u8("ถุง"));
    Matrixpad* g = f->Matrixpad1->grid;
    typeRule(g, 1, "1", "10", "01/01/2567", "31/01/2567", "C1", "12.5");
    EXPECT_EQ(g->TextMatrix(1, CustomerName + 1), u8("คุณ หนึ่ง"));
    typeRule(g, 2, "11", "20", "01/01/2567", "31/01/2567", "C1", "11");
    typeRule(g, 3, "1", "10", "01/01/2567", "31/01/2567", "C2", "13");
    EXPECT_EQ(g->TextMatrix(3, CustomerName + 1), u8("สอง"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_TRUE(f->txtProductID->Text().isEmpty());  // a blank price list follows
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist WHERE productid = 'P1' AND unitid = 'BAG'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P1'")), 3);
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT NDate FROM tb_sal_pricelist_sub WHERE rowitem = 1"))),
              QDate(2024, 1, 31));

    // Shown again, a price changed and saved under the same code.
    f->cmdFirst_Click();
    EXPECT_EQ(f->txtProductID->Text(), QStringLiteral("P1"));
    EXPECT_EQ(f->txtUnitID->Text(), QStringLiteral("BAG"));
    EXPECT_EQ(g->TextMatrix(2, FromQty + 1), QStringLiteral("11.00"));
    EXPECT_EQ(f->Matrixpad1->lines().value(1).date(FromDate), QDate(2024, 1, 1));
    EXPECT_EQ(g->TextMatrix(1, CustomerName + 1), u8("คุณ หนึ่ง"));
    typeCell(g, 2, Price, QStringLiteral("10.75"));
    EXPECT_TRUE(f->IsChanged());
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT pricesale FROM tb_sal_pricelist_sub WHERE rowitem = 2"))),
        dec("10.75"));

    // A rule sharing the last quantity of another of C1: refused with that rule named,
    // nothing written, the typed list kept and its rule current.
    f->cmdFirst_Click();
    typeRule(g, 4, "20", "30", "15/01/2567", "15/02/2567", "C1", "9");
    const size_t before = shown.size();
    EXPECT_FALSE(f->cmdSave_Click());
    ASSERT_GT(shown.size(), before);
    EXPECT_TRUE(shown.back().text.contains(u8("ราคาขายลำดับที่ 4 ของลูกค้า C1"))) << shown.back().text.toStdString();
    EXPECT_TRUE(shown.back().text.contains(u8("ซ้อนทับกับลำดับที่ 2 (จำนวน 11.00 - 20.00")))
        << shown.back().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub")), 3);
    EXPECT_EQ(f->Matrixpad1->currentRow(), 4);
    EXPECT_EQ(f->Matrixpad1->lines().value(3).amount(FromQty), dec("20"));
    EXPECT_EQ(f->txtProductID->Text(), QStringLiteral("P1"));
    // Touching bands are no overlap.
    typeCell(g, 4, FromQty, QStringLiteral("21"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub")), 4);

    // A new price list whose rules cannot be written: no header is left behind either,
    // and the typed list stays.
    type(f->txtProductID, QStringLiteral("P2"));
    EXPECT_EQ(f->txtUnitID->Text(), QStringLiteral("KG"));
    typeRule(g, 1, "1", "5", "01/01/2567", "31/12/2567", "C2", "4");
    renameTable("tb_sal_pricelist_sub", "tb_sal_pricelist_sub_away");
    EXPECT_FALSE(f->cmdSave_Click());
    renameTable("tb_sal_pricelist_sub_away", "tb_sal_pricelist_sub");
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist WHERE productid = 'P2'")), 0);
    EXPECT_EQ(f->txtProductID->Text(), QStringLiteral("P2"));
    EXPECT_EQ(f->Matrixpad1->lines().value(0).text(Customer), QStringLiteral("C2"));
    errors.clear();
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P2'")), 1);

    // A second price list for P1 is refused by its code.
    type(f->txtProductID, QStringLiteral("P1"));
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_EQ(shown.back().text, u8("รหัสสินค้า P1ซ้ำกับรหัสสินค้าที่มีอยู่แล้ว โปรดระบุใหม่.."));

    // The delete takes the price list shown with its rules, and no other.
    answers.push_back(MsgAnswer::No);  // the unsaved P1 typed above
    f->cmdFirst_Click();
    ASSERT_EQ(f->txtProductID->Text(), QStringLiteral("P1"));
    answers.push_back(MsgAnswer::Yes);
    f->cmdDelete_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist WHERE productid = 'P1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P2'")), 1);
    EXPECT_EQ(f->txtProductID->Text(), QStringLiteral("P2"));  // the one left is shown
    EXPECT_TRUE(answers.empty());
}

// F12 copies the shown price list: saved under a new code it stores a second list with
// the same rules and leaves the first as it was.
// Rules that name no customer are not kept, and the save says which.
TEST_P(PriceListFormTest, RulesWithoutACustomerAreNamedWhenTheSaveDropsThem) {
    auto* f = openForm<frm_Sal_PriceList>();
    type(f->txtProductID, QStringLiteral("P1"));
    Matrixpad* g = f->Matrixpad1->grid;
    typeRule(g, 1, "1", "10", "01/01/2567", "31/01/2567", "C1", "12.5");
    typeRule(g, 2, "11", "20", "01/01/2567", "31/01/2567", "", "11");
    typeRule(g, 3, "21", "30", "01/01/2567", "31/01/2567", "C2", "10");
    typeRule(g, 4, "31", "40", "01/01/2567", "31/01/2567", "", "9");
    shown.clear();
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, u8("ราคาขาย ลำดับที่ 2, 4 ไม่มีรหัสลูกค้า จึงไม่ได้บันทึก .."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P1'")), 2);

    // A list whose every rule names its customer saves without a word.
    f->cmdFirst_Click();
    typeCell(g, 1, Price, QStringLiteral("12"));
    shown.clear();
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_TRUE(shown.empty()) << shownList();
}

TEST_P(PriceListFormTest, ACopyUnderANewCodeKeepsTheFirst) {
    auto* f = openForm<frm_Sal_PriceList>();
    type(f->txtProductID, QStringLiteral("P1"));
    Matrixpad* g = f->Matrixpad1->grid;
    typeRule(g, 1, "1", "10", "01/01/2567", "31/01/2567", "C1", "12.5");
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    f->cmdFirst_Click();
    press(Qt::Key_F12);
    EXPECT_TRUE(f->lb_IsCopyMode);
    f->txtProductID->setText(QString());
    type(f->txtProductID, QStringLiteral("P2"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P1'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P2'")), 1);
}

// The list shown, another workstation saves (then deletes) it: the window's save is refused
// with the usual text, the other's data stays and the typed list is kept; shown again, the
// window's change goes through.
TEST_P(PriceListFormTest, AListChangedOrDeletedOnAnotherWorkstationIsNotSavedOver) {
    SalesPriceList l;
    l.productId = QStringLiteral("P1");
    l.unitId = QStringLiteral("BAG");
    DocumentLine rule = blankLine(SalesPriceList::ruleDescriptor());
    rule.setText(Customer, QStringLiteral("C1"));
    rule.setAmount(ToQty, dec("10"));
    rule.setDate(FromDate, QDate(2024, 1, 1));
    rule.setDate(ToDate, QDate(2024, 1, 31));
    rule.setAmount(Price, dec("10"));
    l.rules << rule;
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    const auto storeOther = [&](const SalesPriceList& list) {
        Transaction tx(other);
        SalesPriceListStore(other).save(list, QStringLiteral("P1"));
        tx.commit();
    };
    {
        Transaction tx(other);
        SalesPriceListStore(other).save(l, QString());
        tx.commit();
    }
    const auto price = [&] {
        return decimalFromDb(
            conn.Scalar(QStringLiteral("SELECT pricesale FROM tb_sal_pricelist_sub WHERE rowitem = 1")));
    };

    auto* f = openForm<frm_Sal_PriceList>();
    Matrixpad* g = f->Matrixpad1->grid;
    f->cmdFirst_Click();
    ASSERT_EQ(f->txtProductID->Text(), QStringLiteral("P1"));
    storeOther(*SalesPriceListStore(other).load(QStringLiteral("P1")));  // saved unchanged: a new version
    typeCell(g, 1, Price, QStringLiteral("12"));
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, changedByAnother(QStringLiteral("P1")).message);
    EXPECT_EQ(price(), dec("10"));
    EXPECT_EQ(f->Matrixpad1->lines().value(0).amount(Price), dec("12"));

    answers.push_back(MsgAnswer::No);  // the refused change is left
    f->cmdFirst_Click();
    typeCell(g, 1, Price, QStringLiteral("13"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(price(), dec("13"));

    f->cmdFirst_Click();
    {
        Transaction tx(other);
        SalesPriceListStore(other).remove(QStringLiteral("P1"),
                                          SalesPriceListStore(other).load(QStringLiteral("P1"))->version);
        tx.commit();
    }
    typeCell(g, 1, Price, QStringLiteral("14"));
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, storedDocumentMissing(QStringLiteral("P1")).message);
    EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist"))), 0);
    EXPECT_EQ(f->txtProductID->Text(), QStringLiteral("P1"));
    EXPECT_TRUE(answers.empty());
}

INSTANTIATE_DB_TEST(PriceListFormTest);

}  // namespace
