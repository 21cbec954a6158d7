// Products with their detail row, extra units and description lines: saved and deleted
// with the product row in one transaction, read back exactly, locked while in use.
#include "control/Inkfield.h"
#include "core/Decimal.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "masters/SysMasterFixture.h"
#include "masters/SysMasterFormFixture.h"
#include "masters/frm_Ic_Product.h"
#include "session/MenuRegistry.h"
#include "support/LockWaits.h"
#include "support/ModalAnswers.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"
#include "widgets/mFormUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {
using P = frm_Ic_Product;
}  // namespace

class IcProductTest : public SysMasterTest {
protected:
    void SetUp() override {
        SysMasterTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        grant(QStringLiteral("102_S1"), QStringLiteral("MIED"));
        for (const auto& [id, name] : {std::pair{"PCS", "ชิ้น"}, {"BOX", "กล่อง"}, {"CTN", "ลัง"}, {"PAL", "พาเลท"}})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES (?, ?)"),
                         {QLatin1String(id), u8(name)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_productgroup (groupid, groupname) VALUES ('G1', 'group')"));
    }

    frm_Ic_Product* open() { return openForm<frm_Ic_Product>(); }

    // A stored product with several units, its detail row and no extra units yet.
    void addProduct(const QString& id, const QString& manyUnits = QStringLiteral("Y")) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit, many_unit_yn, "
                                    "vattype, caltype, sale_flag) VALUES (?, ?, 'PCS', ?, 'V', 0, 'N')"),
                     {id, QStringLiteral("name ") + id, manyUnits});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product_detail (productid, pur_unit, sale_unit) "
                                    "VALUES (?, 'PCS', 'PCS')"),
                     {id});
    }

    // Every stored row of the four product tables, one text each, amounts to four places.
    QStringList stored() {
        QStringList rows = rowsOf(QStringLiteral(
            "SELECT productid, productname, groupid, vattype, caltype, default_unit, many_unit_yn, sale_flag "
            "FROM tb_ic_product ORDER BY productid"));
        QSqlQuery q = conn.Query(QStringLiteral(
            "SELECT productid, pur_min_qty, pur_max_qty, pur_unit, sale_price_level1, sale_price_level2, "
            "sale_price_level3, sale_unit FROM tb_ic_product_detail ORDER BY productid"));
        while (q.next())
            rows << QStringLiteral("detail %1 %2 %3 %4 %5 %6 %7 %8")
                        .arg(q.value(0).toString(), decimalFromDb(q.value(1)).toString(4),
                             decimalFromDb(q.value(2)).toString(4), q.value(3).toString(),
                             decimalFromDb(q.value(4)).toString(4), decimalFromDb(q.value(5)).toString(4),
                             decimalFromDb(q.value(6)).toString(4), q.value(7).toString());
        q = conn.Query(QStringLiteral(
            "SELECT productid, unitid, ratio, ratio_level FROM tb_ic_moreunit ORDER BY productid, ratio_level"));
        while (q.next())
            rows << QStringLiteral("unit %1 %2 %3 %4")
                        .arg(q.value(0).toString(), q.value(1).toString(), decimalFromDb(q.value(2)).toString(4),
                             q.value(3).toString());
        for (const QString& d : rowsOf(QStringLiteral("SELECT productid, desc_1, desc_2, desc_3, desc_4, desc_5 "
                                                      "FROM tb_ic_productdesc ORDER BY productid")))
            rows << QStringLiteral("desc ") + d;
        return rows;
    }

    static QStringList unitRows(frm_Ic_Product* f) {
        QStringList rows;
        for (int r = 1; r < f->Matrixpad1->Rows(); ++r)
            rows << QStringLiteral("%1|%2|%3")
                        .arg(f->Matrixpad1->TextMatrix(r, P::colUnitID), f->Matrixpad1->TextMatrix(r, P::colUnitName),
                             f->Matrixpad1->TextMatrix(r, P::colRatio));
        while (!rows.isEmpty() && rows.last() == QLatin1String("||")) rows.removeLast();
        return rows;
    }

    QWidget* gridEditor(Matrixpad* g) {
        for (QLineEdit* e : g->table()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }

    void gridKey(Matrixpad* g, int key, const QString& text = QString()) {
        QWidget* target = gridEditor(g);
        if (!target) target = g->table();
        target->setFocus();
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &e);
        QApplication::processEvents();
    }

    // Types a cell as the user does: go to it, type, Enter.
    void typeCell(Matrixpad* g, int row, int col, const QString& text) {
        auto* form = static_cast<frm_Ic_Product*>(m_form.get());
        form->SSTab1->setCurrentIndex(g == form->GrdDescription ? 3 : 0);
        g->table()->setFocus();
        g->GotoCell(row, col);
        for (const QChar c : text) {
            const char16_t u = c.toUpper().unicode();
            const int key = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ? int(u) : int(c.unicode());
            gridKey(g, key, QString(c));
        }
        gridKey(g, Qt::Key_Return, QStringLiteral("\r"));
    }

    void typeUnits(frm_Ic_Product* f) {
        typeCell(f->Matrixpad1, 1, P::colUnitID, QStringLiteral("BOX"));
        typeCell(f->Matrixpad1, 1, P::colRatio, QStringLiteral("12"));
        typeCell(f->Matrixpad1, 2, P::colUnitID, QStringLiteral("CTN"));
        typeCell(f->Matrixpad1, 2, P::colRatio, QStringLiteral("1,200.125"));
        typeCell(f->Matrixpad1, 3, P::colUnitID, QStringLiteral("PAL"));
        typeCell(f->Matrixpad1, 3, P::colRatio, QStringLiteral("0.0001"));
    }

    // Types over the whole number shown, as the user does after selecting it.
    void typeNumber(TallyField* box, const QString& text) {
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        sendText(box, text);
    }

    void typePrices(frm_Ic_Product* f) {
        f->SSTab1->setCurrentIndex(1);
        typeNumber(f->txtpur_min_qty, QStringLiteral("10.0005"));
        typeNumber(f->txtpur_max_qty, QStringLiteral("99999999999999.9999"));
        f->SSTab1->setCurrentIndex(2);
        typeNumber(f->txtsale_price_level1, QStringLiteral("1234.5678"));
        typeNumber(f->txtsale_price_level2, QStringLiteral("0.0001"));
        typeNumber(f->txtsale_price_level3, QStringLiteral("1,000,000.5"));
    }
};

TEST_P(IcProductTest, ThreeUnitsAndPriceLevelsSaveAndReloadExactly) {
    addProduct(QStringLiteral("P1"));
    auto* f = open();
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->Matrixpad1->TextMatrix(0, P::colRatio), u8("อัตราส่วน"));
    EXPECT_FALSE(f->txtpur_unit->Enabled());
    f->cmdFirst->click();
    ASSERT_EQ(f->txtProductID->text(), QStringLiteral("P1"));
    EXPECT_TRUE(f->fraManyunit->isEnabled());
    retype(f->txtProductName, u8("สินค้าหนึ่ง"));
    typeUnits(f);
    EXPECT_EQ(f->Matrixpad1->TextMatrix(2, P::colUnitName), u8("ลัง"));
    typePrices(f);
    typeCell(f->GrdDescription, 1, 1, QStringLiteral("it's line one"));
    typeCell(f->GrdDescription, 3, 1, QStringLiteral("  three  "));
    f->cmdSave->click();
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
    EXPECT_TRUE(shown.empty()) << shownList();
    const QStringList expected{
        u8("P1|สินค้าหนึ่ง||V|0|PCS|Y|N"),
        QStringLiteral("detail P1 10.0005 99999999999999.9999 PCS 1234.5678 0.0001 1000000.5000 PCS"),
        QStringLiteral("unit P1 BOX 12.0000 1"),
        QStringLiteral("unit P1 CTN 1200.1250 2"),
        QStringLiteral("unit P1 PAL 0.0001 3"),
        QStringLiteral("desc P1|it's line one||three||"),
    };
    EXPECT_EQ(stored(), expected);

    // A new instance shows the stored values unrounded; saved again, nothing changes.
    f = open();
    f->cmdFirst->click();
    EXPECT_EQ(unitRows(f), (QStringList{u8("BOX|กล่อง|12.00"), u8("CTN|ลัง|1,200.125"), u8("PAL|พาเลท|0.0001")}));
    EXPECT_EQ(f->txtsale_price_level1->Value().toString(4), QStringLiteral("1234.5678"));
    EXPECT_EQ(f->txtpur_max_qty->Value().toString(4), QStringLiteral("99999999999999.9999"));
    EXPECT_EQ(f->GrdDescription->TextMatrix(1, 1), QStringLiteral("it's line one"));
    EXPECT_EQ(f->txtPur_last_day->text(), QStringLiteral("__/__/____"));
    EXPECT_FALSE(f->IsChanged());
    retype(f->txtDescription, QStringLiteral("x"));
    f->cmdSave->click();
    QStringList again = expected;
    EXPECT_EQ(stored(), again);
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();

    // Saved once more, it runs the statements kept from the save before (none prepared anew),
    // its three units going in by one of them.
    f->cmdFirst->click();
    retype(f->txtDescription, QStringLiteral("y"));
    Connection& shared = gobjConnection();
    const StatementCounts before = shared.statementCounts();
    QStringList sent;
    shared.traceStatements(&sent);
    f->cmdSave->click();
    shared.traceStatements(nullptr);
    EXPECT_EQ((shared.statementCounts() - before).prepared, 0) << sent.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sent.filter(QStringLiteral("INSERT INTO tb_ic_moreunit")).size(), 1)
        << sent.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(stored(), again);
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// A new product gets extra units once the user ticks the box; the grid keeps a free row
// after the last unit, loaded or typed, so that any number of units fits.
TEST_P(IcProductTest, TheUnitsGridGrowsAsUnitsAreAdded) {
    constexpr int kUnits = 7;
    for (int i = 1; i <= kUnits; ++i)
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES (?, ?)"),
                     {QStringLiteral("U%1").arg(i), QStringLiteral("unit %1").arg(i)});
    auto* f = open();
    type(f->txtProductID, QStringLiteral("N7"));
    type(f->txtProductName, QStringLiteral("seven units"));
    type(f->txtdefault_unit->Text1(), QStringLiteral("PCS"));
    ASSERT_TRUE(f->chkmany_unit_yn->isEnabled());
    EXPECT_FALSE(f->fraManyunit->isEnabled());
    f->chkmany_unit_yn->click();
    EXPECT_TRUE(f->fraManyunit->isEnabled());
    QStringList typed;
    for (int i = 1; i <= kUnits; ++i) {
        ASSERT_LT(i, f->Matrixpad1->Rows()) << "no free row for unit " << i;
        typeCell(f->Matrixpad1, i, P::colUnitID, QStringLiteral("U%1").arg(i));
        typeCell(f->Matrixpad1, i, P::colRatio, QString::number(i * 10));
        typed << QStringLiteral("U%1|unit %1|%2").arg(i).arg(i * 10);
    }
    EXPECT_EQ(unitRows(f), typed);
    typed.replaceInStrings(QRegularExpression(QStringLiteral("$")), QStringLiteral(".00"));
    f->cmdSave->click();
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
    QStringList expected{QStringLiteral("N7|seven units||V|0|PCS|Y|N"),
                         QStringLiteral("detail N7 0.0000 0.0000 PCS 0.0000 0.0000 0.0000 PCS")};
    for (int i = 1; i <= kUnits; ++i) expected << QStringLiteral("unit N7 U%1 %2.0000 %1").arg(i).arg(i * 10);
    EXPECT_EQ(stored(), expected);

    // Shown again: every unit and one free row after them, which takes one more.
    f = open();
    f->cmdFirst->click();
    ASSERT_EQ(f->txtProductID->text(), QStringLiteral("N7"));
    EXPECT_TRUE(f->chkmany_unit_yn->isChecked());
    EXPECT_TRUE(f->fraManyunit->isEnabled());
    EXPECT_EQ(unitRows(f), typed);
    ASSERT_EQ(f->Matrixpad1->Rows(), kUnits + 2);
    typeCell(f->Matrixpad1, kUnits + 1, P::colUnitID, QStringLiteral("BOX"));
    EXPECT_EQ(f->Matrixpad1->Rows(), kUnits + 3);
    f->cmdSave->click();
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
    EXPECT_TRUE(stored().contains(QStringLiteral("unit N7 BOX 0.0000 8")));

    // Unticked, the grid is closed and the flag is stored as "N".
    f->cmdFirst->click();
    ASSERT_TRUE(f->chkmany_unit_yn->isChecked());
    f->chkmany_unit_yn->click();
    EXPECT_FALSE(f->fraManyunit->isEnabled());
    EXPECT_TRUE(f->IsChanged());
    f->cmdSave->click();
    EXPECT_EQ(stored().value(0), QStringLiteral("N7|seven units||V|0|PCS|N|N"));
}

// The base unit becomes the purchase and the sale unit; a blank product gets no extra
// units and a detail row with the base unit.
TEST_P(IcProductTest, ANewProductTakesItsBaseUnitForBuyingAndSelling) {
    auto* f = open();
    EXPECT_EQ(f->cboVatType->currentIndex(), 1);
    EXPECT_EQ(f->cboCalType->currentIndex(), 0);
    EXPECT_FALSE(f->fraManyunit->isEnabled());
    type(f->txtProductID, QStringLiteral("N1"));
    type(f->txtProductName, QStringLiteral("new"));
    type(f->txtdefault_unit->Text1(), QStringLiteral("BOX"));
    EXPECT_EQ(f->lblUnitName->text(), u8("กล่อง"));
    EXPECT_EQ(f->txtpur_unit->Text(), QStringLiteral("BOX"));
    EXPECT_EQ(f->lblunitname_sale->text(), u8("กล่อง"));
    f->cboCalType->setCurrentIndex(1);
    f->cboVatType->setCurrentIndex(0);
    f->chkSaleFlag->setChecked(true);
    f->cmdSave->click();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("N1|new||N|1|BOX|N|Y"),
                                     QStringLiteral("detail N1 0.0000 0.0000 BOX 0.0000 0.0000 0.0000 BOX")}));
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// The units typed are looked for in the save's own transaction, after the product's row is
// written (no read of their own before the save): a unit another workstation removed since
// it was typed is refused in Thai and nothing is written.
TEST_P(IcProductTest, AUnitRemovedSinceItWasTypedIsRefusedInTheSavesTransaction) {
    auto* f = open();
    type(f->txtProductID, QStringLiteral("N1"));
    type(f->txtProductName, QStringLiteral("new"));
    type(f->txtdefault_unit->Text1(), QStringLiteral("BOX"));
    EXPECT_EQ(f->lblUnitName->text(), u8("กล่อง"));
    conn.Execute(QStringLiteral("DELETE FROM tb_ic_unit WHERE unitid = 'BOX'"));
    shown.clear();
    QStringList sent;
    gobjConnection().traceStatements(&sent);  // the form's connection
    f->cmdSave->click();
    gobjConnection().traceStatements(nullptr);
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่พบ หน่วยนับ [BOX]")});
    EXPECT_TRUE(f->focusWidget() == f->txtdefault_unit || f->txtdefault_unit->isAncestorOf(f->focusWidget()));
    EXPECT_TRUE(stored().isEmpty()) << stored().join(u'\n').toStdString();
    qsizetype written = -1, looked = -1;
    for (qsizetype i = 0; i < sent.size(); ++i) {
        if (written < 0 && sent[i].contains(QStringLiteral("INSERT INTO tb_ic_product "))) written = i;
        if (sent[i].contains(QStringLiteral("FROM tb_ic_unit"))) looked = i;
        EXPECT_FALSE(written < 0 && sent[i].contains(QStringLiteral("FROM tb_ic_unit"))) << sent[i].toStdString();
    }
    EXPECT_GE(written, 0) << sent.join(u'\n').toStdString();
    EXPECT_GT(looked, written) << sent.join(u'\n').toStdString();
}

// A failure in the third of the four tables keeps all four as they were and the typed
// product on the form: for a stored product and for a new one (a copy).
TEST_P(IcProductTest, AFailingWriteLeavesNothingWritten) {
    addProduct(QStringLiteral("P1"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) "
                       "VALUES ('P1', 'BOX', 6, 1)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_productdesc (productid, desc_1) VALUES ('P1', 'old')"));
    const QStringList before = stored();
    auto* f = open();
    f->cmdFirst->click();
    retype(f->txtProductName, QStringLiteral("typed"));
    typePrices(f);
    typeCell(f->GrdDescription, 1, 1, QStringLiteral("new line"));
    typeCell(f->Matrixpad1, 2, P::colUnitID, QStringLiteral("CTN"));
    typeCell(f->Matrixpad1, 2, P::colRatio, QStringLiteral("123456789012345"));  // too large for the column
    f->cmdSave->click();
    EXPECT_EQ(errors.size(), 1) << errorList().toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(f->txtProductName->text(), QStringLiteral("typed"));
    EXPECT_EQ(f->txtsale_price_level1->Value().toString(4), QStringLiteral("1234.5678"));
    EXPECT_EQ(f->GrdDescription->TextMatrix(1, 1), QStringLiteral("new line"));
    EXPECT_FALSE(f->IsAddNew());

    // A copy under a new code: no row of it is written.
    errors.clear();
    f->txtProductID->setFocus();
    answers = {MsgAnswer::No};  // the typed values are kept for the copy, not saved first
    press(Qt::Key_F12);
    ASSERT_TRUE(f->lb_IsCopyMode);
    ASSERT_TRUE(f->IsAddNew());
    retype(f->txtProductID, QStringLiteral("P2"));
    f->cmdSave->click();
    EXPECT_EQ(errors.size(), 1) << errorList().toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(f->txtProductID->text(), QStringLiteral("P2"));

    // Mended, the copy stores its own rows and the original keeps its own.
    typeCell(f->Matrixpad1, 2, P::colRatio, QStringLiteral("24"));
    errors.clear();
    f->cmdSave->click();
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
    const QStringList after = stored();
    EXPECT_TRUE(after.contains(QStringLiteral("unit P2 CTN 24.0000 2")));
    EXPECT_TRUE(after.contains(QStringLiteral("unit P1 BOX 6.0000 1")));
    EXPECT_TRUE(after.contains(QStringLiteral("desc P2|new line||||")));
    EXPECT_TRUE(after.contains(QStringLiteral("desc P1|old|<null>|<null>|<null>|<null>")))
        << after.join(QLatin1Char('\n')).toStdString();
}

// A description line longer than its column stops the save, which names the line and
// writes nothing; cut to the column's length it is stored whole.
TEST_P(IcProductTest, ADescriptionLineLongerThanItsColumnIsRefused) {
    const int limit = 200;  // tb_ic_productdesc.desc_2
    auto* f = open();
    type(f->txtProductID, QStringLiteral("D1"));
    type(f->txtProductName, QStringLiteral("described"));
    typeCell(f->GrdDescription, 1, 1, QStringLiteral("first"));
    typeCell(f->GrdDescription, 2, 1, QString(limit + 1, QChar(0x0E02)));
    f->SSTab1->setCurrentIndex(0);
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("คำอธิบายการขาย บรรทัดที่ 2 ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร "
                                           "โปรดระบุใหม่ ")});
    EXPECT_EQ(f->SSTab1->currentIndex(), 3);
    EXPECT_EQ(f->GrdDescription->Row(), 2);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();

    shown.clear();
    f->GrdDescription->setTextMatrix(2, 1, QString(limit, QChar(0x0E02)));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(
        stored().contains(QStringLiteral("desc D1|first|") + QString(limit, QChar(0x0E02)) + QStringLiteral("|||")));
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// A code change carries the companion rows; a delete removes them with the product; a
// product in use is locked and kept.
TEST_P(IcProductTest, CodeChangeDeleteAndTheInUseLock) {
    addProduct(QStringLiteral("P1"));
    addProduct(QStringLiteral("P5"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) "
                       "VALUES ('P1', 'BOX', 6, 1)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_productdesc (productid, desc_1) VALUES ('P1', 'd')"));
    auto* f = open();
    f->cmdFirst->click();
    retype(f->txtProductID, QStringLiteral("P2"));
    f->cmdSave->click();
    EXPECT_EQ(stored(),
              (QStringList{QStringLiteral("P2|name P1||V|0|PCS|Y|N"), QStringLiteral("P5|name P5|<null>|V|0|PCS|Y|N"),
                           QStringLiteral("detail P2 0.0000 0.0000 PCS 0.0000 0.0000 0.0000 PCS"),
                           QStringLiteral("detail P5 0.0000 0.0000 PCS 0.0000 0.0000 0.0000 PCS"),
                           QStringLiteral("unit P2 BOX 6.0000 1"), QStringLiteral("desc P2|d||||")}));

    f->cmdFirst->click();
    ASSERT_EQ(f->txtProductID->text(), QStringLiteral("P2"));
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("P5|name P5|<null>|V|0|PCS|Y|N"),
                                     QStringLiteral("detail P5 0.0000 0.0000 PCS 0.0000 0.0000 0.0000 PCS")}));
    EXPECT_EQ(f->txtProductID->text(), QStringLiteral("P5"));

    // In use by a stock row: "Ref.", the code locked, the delete refused.
    shown.clear();
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_remain (productid, storeid, unitid) VALUES ('P5', 'S1', 'PCS')"));
    f->cmdRefresh->click();
    EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
    EXPECT_FALSE(f->txtProductID->isEnabled());
    const QStringList before = stored();
    f->cmdDelete->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(u8("รหัสสินค้า  P5\nมีการดึงไปใช้งานแล้ว"))) << shownList();
    EXPECT_EQ(stored(), before);
    // Its other fields still change.
    retype(f->txtProductName, QStringLiteral("still"));
    f->cmdSave->click();
    EXPECT_EQ(stored().value(0), QStringLiteral("P5|still||V|0|PCS|Y|N"));
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// Another workstation holds a row that the save or the delete reaches after its first write,
// longer than the first moment's wait: the transaction is rolled back and run again from what
// the window and the database hold, and is taken whole once the row is let go.
TEST_P(IcProductTest, ASaveOrDeleteRunAgainBehindAnotherWorkstationsRowIsTakenWhole) {
    grant(QStringLiteral("102_S1"), QStringLiteral("MIED"));
    struct Case {
        const char* name;
        const char* heldSql;  // the other workstation's write, held open
        std::function<void(frm_Ic_Product*)> press;
        QStringList stored;  // products, then detail rows
        bool asks;           // the delete's question
    };
    const Case cases[] = {
        {"code changed",
         "UPDATE tb_ic_product_detail SET pur_unit = pur_unit WHERE productid = 'B00Y'",
         [this](frm_Ic_Product* f) {
             retype(f->txtProductID, QStringLiteral("B00Z"));
             f->cmdSave->click();
         },
         {QStringLiteral("B00Z|name B00Y"), QStringLiteral("detail B00Z")},
         false},
        {"deleted",
         "UPDATE tb_ic_product SET productname = productname WHERE productid = 'B00Y'",
         [this](frm_Ic_Product* f) {
             answers = {MsgAnswer::Yes};
             f->cmdDelete->click();
         },
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"tb_ic_product", "tb_ic_product_detail"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        addProduct(QStringLiteral("B00Y"));
        auto* f = open();
        f->cmdFirst->click();
        ASSERT_EQ(f->txtProductID->text(), QStringLiteral("B00Y"));
        const qint64 pid =
            isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
        HeldUntilRunAgain other(connectionText(), QLatin1String(c.heldSql), pid);
        shown.clear();
        errors.clear();
        errorTexts.clear();
        c.press(f);
        other.release();
        if (isPg()) {
            EXPECT_TRUE(other.ranAgain());
        }
        QStringList rows = rowsOf(QStringLiteral("SELECT productid, productname FROM tb_ic_product"));
        for (const QString& id : rowsOf(QStringLiteral("SELECT productid FROM tb_ic_product_detail")))
            rows << QStringLiteral("detail ") + id;
        EXPECT_EQ(rows, c.stored);
        EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
        EXPECT_EQ(shownTexts(), c.asks ? QStringList{uf_get_msgtext(0)} : QStringList{});
    }
}

// The references are checked in order, each with its own message and box; the purchase
// and sale units bring their page forward.
TEST_P(IcProductTest, ReferencesMustExist) {
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname) VALUES ('1100', 'cash')"));
    addProduct(QStringLiteral("P1"));
    conn.Execute(QStringLiteral("UPDATE tb_ic_product_detail SET pur_unit = 'GONE', sale_unit = 'LOST'"));
    struct Case {
        std::function<void(frm_Ic_Product*)> prepare;
        const char* message;
        int page;  // -1: not changed
        std::function<QWidget*(frm_Ic_Product*)> focus;
    };
    const Case cases[] = {
        {[this](P* f) { type(f->txtacc_dr->Text1(), QStringLiteral("9")); }, "ไม่พบ ผังบัญชี Dr [9]", -1,
         [](P* f) { return f->txtacc_dr; }},
        {[this](P* f) { type(f->txtacc_cr->Text1(), QStringLiteral("9")); }, "ไม่พบ ผังบัญชี Cr [9]", -1,
         [](P* f) { return f->txtacc_cr; }},
        {[this](P* f) { type(f->txtGroupID->Text1(), QStringLiteral("G9")); }, "ไม่พบ รหัสหมวด [G9]", -1,
         [](P* f) { return f->txtGroupID; }},
        {[this](P* f) {
             type(f->txtacc_dr->Text1(), QStringLiteral("1100"));
             type(f->txtGroupID->Text1(), QStringLiteral("G1"));
         },
         "ไม่พบ หน่วยซื้อ [GONE]", 1, [](P* f) { return f->txtpur_unit; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto* f = open();
        f->cmdFirst->click();
        f->SSTab1->setCurrentIndex(3);
        shown.clear();
        c.prepare(f);
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8(c.message)});
        EXPECT_EQ(f->SSTab1->currentIndex(), c.page < 0 ? 3 : c.page);
        QWidget* focus = c.focus(f);
        EXPECT_TRUE(f->focusWidget() == focus || focus->isAncestorOf(f->focusWidget()) || !focus->isEnabled());
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT productname, acc_dr FROM tb_ic_product")),
                  QStringList{QStringLiteral("name P1|<null>")});
    }
    // Accounts and group known, the base unit typed again: the units follow it and it saves.
    auto* f = open();
    f->cmdFirst->click();
    retype(f->txtdefault_unit->Text1(), QStringLiteral("BOX"));
    type(f->txtacc_dr->Text1(), QStringLiteral("1100"));
    EXPECT_EQ(f->lblacc_dr_name->text(), QStringLiteral("cash"));
    shown.clear();
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(stored().value(1), QStringLiteral("detail P1 0.0000 0.0000 BOX 0.0000 0.0000 0.0000 BOX"));
}

// Moving off a changed product asks first; No keeps the stored product as it was.
TEST_P(IcProductTest, UnsavedChangesAreAskedAboutAndCtrlDigitsChoosePages) {
    addProduct(QStringLiteral("P1"));
    addProduct(QStringLiteral("P2"));
    auto* f = open();
    f->cmdFirst->click();
    typeCell(f->GrdDescription, 1, 1, QStringLiteral("typed"));
    EXPECT_TRUE(f->IsChanged());
    answers = {MsgAnswer::Cancel};
    f->cmdNext->click();
    EXPECT_EQ(f->txtProductID->text(), QStringLiteral("P1"));
    EXPECT_EQ(f->GrdDescription->TextMatrix(1, 1), QStringLiteral("typed"));
    answers = {MsgAnswer::No};
    f->cmdNext->click();
    EXPECT_EQ(f->txtProductID->text(), QStringLiteral("P2"));
    EXPECT_EQ(shownTexts(), (QStringList{kSaveFirst, kSaveFirst}));
    EXPECT_TRUE(rowsOf(QStringLiteral("SELECT desc_1 FROM tb_ic_productdesc")).isEmpty());

    // A copy that the question cancels does not start: the shown product stays stored as it is.
    retype(f->txtProductName, QStringLiteral("changed"));
    f->txtProductID->setFocus();
    answers = {MsgAnswer::Cancel};
    press(Qt::Key_F12);
    EXPECT_FALSE(f->lb_IsCopyMode);
    EXPECT_FALSE(f->IsAddNew());
    retype(f->txtProductID, QStringLiteral("P3"));
    f->cmdSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT productid, productname FROM tb_ic_product ORDER BY productid")),
              (QStringList{QStringLiteral("P1|name P1"), QStringLiteral("P3|changed")}));

    for (int page : {3, 1, 2, 0}) {
        f->txtProductName->setFocus();  // choosing a page moves the focus onto it
        press(Qt::Key_1 + page, Qt::ControlModifier, QString());
        EXPECT_EQ(f->SSTab1->currentIndex(), page);
    }
}

// The picture is any image file Qt reads, kept by its full path.
TEST_P(IcProductTest, ThePictureIsKeptByItsPath) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("item.png"));
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file));
    QString chosen = file;
    auto* f = open();
    f->choosePictureFile = [&chosen](QWidget*) { return chosen; };
    type(f->txtProductID, QStringLiteral("P1"));
    f->cmdAddPicture->click();
    EXPECT_EQ(f->txtPictureName->text(), file);
    EXPECT_FALSE(f->imgProduct->pixmap().isNull());
    f->cmdSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT PictureName FROM tb_ic_product")), QStringList{file});
    chosen.clear();  // cancelled: nothing changes
    f->cmdFirst->click();
    f->cmdAddPicture->click();
    EXPECT_EQ(f->txtPictureName->text(), file);
    f->cmdClearPicture->click();
    EXPECT_TRUE(f->imgProduct->pixmap().isNull());
    EXPECT_TRUE(shown.empty()) << shownList();

    // A moved file is said when the product is shown.
    conn.Execute(QStringLiteral("UPDATE tb_ic_product SET PictureName = ?"), {file + QStringLiteral(".gone")});
    answers = {MsgAnswer::No};
    f->cmdRefresh->click();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().text.startsWith(u8("ไม่พบไฟล์รูปภาพใน ") + file)) << shownList();

    // A click on the picture opens the shared picture window on the product's code.
    QVariantMap given;
    QDialog* made = nullptr;
    registerWindow(QStringLiteral("frm_Sys_ShowPicture"), [&made] { return made = new QDialog; });
    {
        const WindowAnswer<QDialog> picture([&](QDialog& d) {
            EXPECT_EQ(&d, made);
            given = {{QStringLiteral("ProductID"), d.property("ProductID")},
                     {QStringLiteral("productname"), d.property("productname")}};
            d.accept();
        });
        QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(f->imgProduct, &click);
    }
    EXPECT_EQ(given.value(QStringLiteral("ProductID")).toString(), QStringLiteral("P1"));
    EXPECT_EQ(given.value(QStringLiteral("productname")).toString(), f->txtProductName->text());
    registerWindow(QStringLiteral("frm_Sys_ShowPicture"), nullptr);
}

// The newest cash or credit purchase line is shown; returns and other products are not.
TEST_P(IcProductTest, TheLastPurchaseAndSaleAreShown) {
    addProduct(QStringLiteral("P1"));
    auto purchase = [&](const char* head, const char* lines, const char* docno, QDate day, const char* product,
                        const char* qty, const char* price) {
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES (?, ?)").arg(QLatin1String(head)),
                     {QLatin1String(docno), QDateTime(day, QTime(0, 0))});
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, productid, rowitem, quantity, priceperunit) "
                                    "VALUES (?, ?, 1, ?, ?)")
                         .arg(QLatin1String(lines)),
                     {QLatin1String(docno), QLatin1String(product),
                      QVariant::fromValue(*Decimal::parse(QString::fromLatin1(qty))),
                      QVariant::fromValue(*Decimal::parse(QString::fromLatin1(price)))});
    };
    purchase("tb_pur_purchase_cash", "tb_pur_purchase_cash_sub", "PC1", QDate(2024, 1, 5), "P1", "3", "10.5");
    purchase("tb_pur_purchase_debit", "tb_pur_purchase_debit_sub", "PD1", QDate(2024, 3, 7), "P1", "2.5", "11.1234");
    purchase("tb_pur_purchase_return", "tb_pur_purchase_return_sub", "PR1", QDate(2024, 5, 1), "P1", "9", "9");
    purchase("tb_pur_purchase_cash", "tb_pur_purchase_cash_sub", "PC2", QDate(2024, 6, 1), "P9", "8", "8");
    auto* f = open();
    f->cmdFirst->click();
    EXPECT_EQ(f->txtPur_last_day->text(), gobjKeelwork().Date2Str(QDateTime(QDate(2024, 3, 7), QTime(0, 0))));
    EXPECT_EQ(f->txtPur_last_qty->Value().toString(4), QStringLiteral("2.5000"));
    EXPECT_EQ(f->txtPur_last_price->Value().toString(4), QStringLiteral("11.1234"));
    EXPECT_EQ(f->txtSale_last_day->text(), QStringLiteral("__/__/____"));
    EXPECT_EQ(f->txtSale_last_qty->Value().toString(4), QStringLiteral("0.0000"));
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

INSTANTIATE_DB_TEST(IcProductTest);
