#include "control/Inkfield.h"
#include "core/UserSettings.h"
#include "db/Connection.h"
#include "documents/trading/SalesLines.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "popups/frm_Sys_Lastprice.h"
#include "popups/frm_Sys_ProductRemain.h"
#include "popups/frm_Sys_RowDescription.h"
#include "support/CompanyDbFixture.h"
#include "support/ModalAnswers.h"
#include "trading/TradingFixture.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"
#include "widgets/Matrixpad.h"
#include "widgets/QuerySource.h"
#include "widgets/TallyField.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

// The sales line grid and its totals, driven through the real widgets on both engines.
namespace {

using namespace salesline;

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

class TradingLineGridTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        openShared();
        if (HasFatalFailure()) return;
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, name, pricesale_level) VALUES ('C1', 'Level two', 2)"));
        tradingtest::addSalesMasters(conn);
    }

    void TearDown() override {
        host.reset();
        CompanyDbTest::TearDown();
    }

    // A small host: the grid beside its totals, as the document form places them.
    void make(const QString& formName, bool editName = false) {
        ensureApplication();
        changes = 0;
        host = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(host.get());
        SalesGridOptions o;
        o.formName = formName;
        o.priceByQuantity = formName == QLatin1String("frm_Sal_Salecash");
        o.priceOnEntry = formName != QLatin1String("frm_Sal_Salereturn");
        o.editProductName = editName;
        grid = new TradingLineGrid(o, host.get());
        totals = new TradingTotalsPanel(host.get());
        totals->follow(grid);
        layout->addWidget(grid, 3);
        layout->addWidget(totals, 1);
        grid->setContext({QStringLiteral("C1"), QDate(2024, 6, 1), false});
        host->resize(1400, 600);
        host->show();
        QApplication::setActiveWindow(host.get());
        QObject::connect(grid, &TradingLineGrid::changed, [this] { ++changes; });
        QObject::connect(totals, &TradingTotalsPanel::changed, [this] { ++changes; });
    }

    static DocumentLine productLine(const char* code, const char* name, const char* vat, const char* qty,
                                    const char* price) {
        DocumentLine l = blankLine(salesLineDescriptor());
        l.setText(ProductCode, QString::fromLatin1(code));
        l.setText(Name, QString::fromUtf8(name));
        l.setText(VatMark, QString::fromLatin1(vat));
        l.setText(Store, QStringLiteral("S1"));
        l.setText(Unit, QStringLiteral("U1"));
        l.setAmount(Quantity, dec(qty));
        l.setAmount(Price, dec(price));
        l.setAmount(Amount, dec(qty) * dec(price));
        return l;
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    void type(int row, int column, const QString& text, bool enter = true) {
        grid->Matrixpad1->goToRow(row, column);
        for (const QChar ch : text) QTest::keyClicks(focused(), QString(ch));  // the editor opens on the first
        if (enter) QTest::keyClick(focused(), Qt::Key_Return);
    }
    DocumentLine line(int row) const { return grid->lines().value(row - 1); }

    std::unique_ptr<QWidget> host;
    TradingLineGrid* grid = nullptr;
    TradingTotalsPanel* totals = nullptr;
    int changes = 0;
};

// A changed quantity takes the price list's price and discount on a cash sale and keeps
// the price on a return; the amount and the totals follow every real change, and retyping
// a value in another notation changes nothing.
TEST_P(TradingLineGridTest, TypedQuantitiesPriceTheLineAndTheTotalsFollow) {
    const struct {
        const char* form;
        const char* price;  // of line 1 after its quantity was typed
        const char* discount;
        const char* amount;
        const char* grand;  // with line 2: 2 x 50 without VAT; VAT 7% on top of line 1
    } cases[] = {
        {"frm_Sal_Salecash", "90.25", "5", "265.75", "384.35"},  // 265.75 + 18.60 + 100
        {"frm_Sal_Salereturn", "95.5", "0", "286.5", "406.56"},  // 286.50 + 20.06 + 100
    };
    for (const auto& c : cases) {
        make(QLatin1String(c.form));
        grid->setLines(
            {productLine("P1", "สินค้า หนึ่ง", "V", "1", "95.5"), productLine("P2", "สินค้า สอง", "N", "2", "50")});
        EXPECT_EQ(changes, 0) << c.form;  // lines shown by the program are no edit
        EXPECT_EQ(totals->txttotal->Value(), dec("195.5")) << c.form;

        type(1, Quantity, QStringLiteral("3"));
        EXPECT_EQ(line(1).amount(Price), dec(c.price)) << c.form;
        EXPECT_EQ(line(1).amount(Discount), dec(c.discount)) << c.form;
        EXPECT_EQ(line(1).amount(Amount), dec(c.amount)) << c.form;
        EXPECT_EQ(totals->txtGrandTotal->Value(), dec(c.grand)) << c.form;
        EXPECT_EQ(totals->txtSumAmount->Value(), Decimal(5)) << c.form;
        QStringList quantityCaptions;
        for (const QLabel* l : totals->findChildren<QLabel*>())
            if (l->buddy() == totals->txtSumAmount) quantityCaptions << l->text();
        EXPECT_EQ(quantityCaptions, QStringList{QStringLiteral("จำนวน")}) << c.form;
        EXPECT_EQ(changes, 1) << c.form;
        // The same quantity in another notation: nothing runs.
        type(1, Quantity, QStringLiteral("3.00"));
        EXPECT_EQ(changes, 1) << c.form;
        // A typed price recomputes the amount only.
        type(2, Price, QStringLiteral("40"));
        EXPECT_EQ(line(2).amount(Amount), Decimal(80)) << c.form;
        EXPECT_EQ(line(2).amount(Discount), Decimal()) << c.form;
        EXPECT_EQ(changes, 2) << c.form;
        // The detail boxes show the current line.
        EXPECT_EQ(grid->txtProductName->text(), QStringLiteral("สินค้า สอง")) << c.form;
        EXPECT_EQ(grid->txtStoreName->text(), QStringLiteral("คลังหลัก")) << c.form;
        // A long name shows from its start, and whole as the box's tool tip.
        const QString longName = QStringLiteral("สินค้า สอง ") + QString(120, u'ก');
        grid->Matrixpad1->setValue(2, Name, longName);
        EXPECT_EQ(grid->txtProductName->text(), longName) << c.form;
        EXPECT_EQ(grid->txtProductName->cursorPosition(), 0) << c.form;
        EXPECT_EQ(grid->txtProductName->toolTip(), longName) << c.form;
        // Written again unchanged, as a form does on every move in the line.
        grid->txtProductName->setText(longName);
        EXPECT_EQ(grid->txtProductName->cursorPosition(), 0) << c.form;
    }
}

// An edit or a move within a line writes no box that shows its text already: the line's detail
// boxes are not emptied and filled again, and a total the edit leaves as it was keeps its box
// (its cursor where it stood), each text written being laid out again.
TEST_P(TradingLineGridTest, AnEditWithinALineWritesOnlyTheBoxesItChanges) {
    make(QStringLiteral("frm_Sal_Salecash"));
    grid->setLines({productLine("P1", "สินค้า หนึ่ง", "V", "1", "95.5"), productLine("P2", "สินค้า สอง", "N", "2", "50")});
    grid->Matrixpad1->goToRow(2, Quantity);
    int written = 0;
    for (QLineEdit* box : {grid->txtProductName, grid->txtStoreName, grid->txtLine_Description})
        QObject::connect(box, &QLineEdit::textChanged, [&] { ++written; });
    ASSERT_FALSE(totals->txtvatrate->isReadOnly());
    totals->txtvatrate->setCursorPosition(0);
    type(2, Price, QStringLiteral("40"));
    grid->Matrixpad1->goToRow(2, Discount);
    EXPECT_EQ(line(2).amount(Amount), Decimal(80));
    EXPECT_EQ(totals->txttotal->Value(), dec("175.5"));
    EXPECT_EQ(grid->txtProductName->text(), QStringLiteral("สินค้า สอง"));
    EXPECT_EQ(written, 0);
    EXPECT_EQ(totals->txtvatrate->cursorPosition(), 0);
    // Another line's texts are written.
    grid->Matrixpad1->goToRow(1, Quantity);
    EXPECT_EQ(grid->txtProductName->text(), QStringLiteral("สินค้า หนึ่ง"));
    EXPECT_EQ(written, 1);
}

// A product code typed (any case) or picked with F7 fills the line from the product with
// the customer's level price (0 on a return); a code no product has keeps the code alone.
TEST_P(TradingLineGridTest, ProductCodesTypedOrPickedFillTheLine) {
    ScopedAnswers answering;
    const struct {
        const char* form;
        int p1Price;
        int p2Price;
    } cases[] = {{"frm_Sal_Saledebit", 955, 500}, {"frm_Sal_Salereturn", 0, 0}};
    for (const auto& c : cases) {
        make(QLatin1String(c.form));
        type(1, ProductCode, QStringLiteral("p2"));
        EXPECT_EQ(line(1).text(ProductCode), QStringLiteral("P2")) << c.form;
        EXPECT_EQ(line(1).text(Name), QStringLiteral("สินค้า สอง")) << c.form;
        EXPECT_EQ(line(1).text(VatMark), QStringLiteral("N")) << c.form;
        EXPECT_EQ(line(1).text(Unit), QStringLiteral("U1")) << c.form;
        EXPECT_EQ(line(1).amount(Price), Decimal(c.p2Price) / Decimal(10)) << c.form;
        EXPECT_EQ(grid->txtunit->label()->text(), QStringLiteral("ชิ้น")) << c.form;
        type(1, Quantity, QStringLiteral("2"));
        EXPECT_EQ(line(1).amount(Amount), Decimal(2 * c.p2Price) / Decimal(10)) << c.form;

        type(2, ProductCode, QStringLiteral("NONE"));
        EXPECT_EQ(line(2).text(ProductCode), QStringLiteral("NONE")) << c.form;
        EXPECT_EQ(line(2).text(Name), QString()) << c.form;

        QStringList listed;
        answering.searchWindow([&listed](frmSearch& w) {
            w.Adodc1->FetchAll();
            for (int r = 0; r < w.Adodc1->FetchedCount(); ++r) listed << textFromDb(w.Adodc1->ValueAt(r, 0));
            w.cmdOk->click();
        });
        grid->Matrixpad1->goToRow(3, ProductCode);
        QTest::keyClick(focused(), Qt::Key_F7);
        answering.searchWindow(nullptr);
        // The search lists every product; OK takes the first listed.
        ASSERT_EQ(listed.size(), 2) << c.form;
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()),
                  (QSet<QString>{QStringLiteral("P1"), QStringLiteral("P2")}));
        EXPECT_EQ(line(3).text(ProductCode), listed.first()) << c.form;
        const int picked = listed.first() == QLatin1String("P1") ? c.p1Price : c.p2Price;
        EXPECT_EQ(line(3).amount(Price), Decimal(picked) / Decimal(10)) << c.form;
        EXPECT_EQ(changes, 4) << c.form;
        EXPECT_EQ(errors, QStringList()) << c.form;
    }
}

// F9 in the discount takes the number typed there as a percent of quantity x price when
// the user agrees; the amount follows.
TEST_P(TradingLineGridTest, PercentDiscountKeyAsksFirst) {
    make(QStringLiteral("frm_Sal_Saledebit"));
    grid->setLines({productLine("P1", "สินค้า หนึ่ง", "V", "3", "100")});
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        msgAnswer = answer;
        prompts.clear();
        type(1, Discount, QStringLiteral("10"), false);
        QTest::keyClick(focused(), Qt::Key_F9);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0], QStringLiteral("คำนวนส่วนลด [10.00] เป็นอัตราเปอร์เซ็น ใช่หรือไม่?"));
        const Decimal discount = answer == MsgAnswer::Yes ? Decimal(30) : Decimal(10);
        EXPECT_EQ(line(1).amount(Discount), discount);
        EXPECT_EQ(line(1).amount(Amount), Decimal(300) - discount);
        grid->Matrixpad1->goToRow(1, ProductCode);
    }
}

// A free text line (no product, a text of its own) is never priced or recomputed.
TEST_P(TradingLineGridTest, FreeTextLineIsLeftAlone) {
    make(QStringLiteral("frm_Sal_Salecash"), true);
    type(1, Name, QStringLiteral("note"));
    type(1, Quantity, QStringLiteral("2"));
    type(1, Price, QStringLiteral("10"));
    EXPECT_EQ(line(1).amount(Amount), Decimal());
    EXPECT_EQ(line(1).amount(Price), Decimal(10));
    EXPECT_EQ(changes, 3);
}

// Every term typed into the totals is kept: a discount typed as an amount stays when the
// lines change, and a user's change of the grand total clears the transport quantity and
// charge, while a stored document shown keeps them.
TEST_P(TradingLineGridTest, TotalsKeepTypedTermsAndClearTheTransportOnUserChanges) {
    make(QStringLiteral("frm_Sal_Salecash"));
    TotalsTerms stored;
    stored.discount = DocumentDiscount::amount(Decimal(50));
    stored.transportQuantity = Decimal(4);
    stored.transportRate = Decimal(10);
    totals->setTerms(stored);
    grid->setLines({productLine("P1", "สินค้า หนึ่ง", "V", "1", "100"), productLine("P2", "สินค้า สอง", "N", "2", "50")});
    EXPECT_EQ(totals->transport->txtTransport_Value->Value(), Decimal(40));
    EXPECT_EQ(totals->txtdiscount->Value(), Decimal(50));
    EXPECT_EQ(totals->transport->lblTransportRate->text(), QStringLiteral("10.00"));
    EXPECT_EQ(changes, 0);

    type(2, Quantity, QStringLiteral("4"));
    EXPECT_EQ(totals->txtdiscount->Value(), Decimal(50));
    EXPECT_EQ(totals->terms().transportQuantity, Decimal());
    EXPECT_EQ(totals->transport->txtTransport_Value->Value(), Decimal());
    // 100 V and 200 N less 50 shared by amounts: VAT on 100 - 16.67 = 83.33 is 5.83.
    EXPECT_EQ(totals->txtafterdiscount->Value(), Decimal(250));
    EXPECT_EQ(totals->txtAmountvat->Value(), dec("5.83"));

    // The VAT mode and a typed percent.
    totals->cboVatType->setCurrentIndex(int(VatMode::None));
    EXPECT_EQ(totals->terms().vat, VatMode::None);
    EXPECT_EQ(totals->txtGrandTotal->Value(), Decimal(250));
    totals->txtDiscount_percent->setFocus();
    totals->txtDiscount_percent->selectAll();
    QTest::keyClicks(totals->txtDiscount_percent, QStringLiteral("10"));
    EXPECT_EQ(totals->txtdiscount->Value(), Decimal(30));
    EXPECT_EQ(totals->txtGrandTotal->Value(), Decimal(270));
    EXPECT_GE(changes, 3);

    // A stored document keeps the VAT it was saved with, until the user changes a term.
    TotalsTerms onTop;
    totals->setTerms(onTop, dec("21.5"));
    EXPECT_EQ(totals->txtAmountvat->Value(), dec("21.5"));
    EXPECT_EQ(totals->txtGrandTotal->Value(), dec("321.5"));
    totals->txtvatrate->setFocus();
    totals->txtvatrate->selectAll();
    QTest::keyClicks(totals->txtvatrate, QStringLiteral("10"));
    EXPECT_EQ(totals->txtAmountvat->Value(), Decimal(10));  // 10% of the 100 that bears VAT
}

// The row tools move whole lines, the hidden description columns with them, and the
// totals follow the lines left.
TEST_P(TradingLineGridTest, RowToolsMoveWholeLines) {
    make(QStringLiteral("frm_Sal_Saledebit"));
    DocumentLine first = productLine("P1", "สินค้า หนึ่ง", "V", "1", "100");
    first.setText(Desc1, QStringLiteral("สีแดง"));
    grid->setLines({first, productLine("P2", "สินค้า สอง", "N", "1", "50")});
    LineGrid* g = grid->Matrixpad1;

    g->goToRow(1, Quantity);
    g->cmdCutRow->click();
    EXPECT_EQ(totals->txttotal->Value(), Decimal(50));
    g->goToRow(2, Quantity);
    g->cmdPasteRow->click();
    EXPECT_EQ(line(2).text(Desc1), QStringLiteral("สีแดง"));
    EXPECT_EQ(totals->txttotal->Value(), Decimal(150));
    g->goToRow(1, Quantity);
    g->cmdInsertRow->click();
    // A blank line between lines does not stop the count (the save keeps every line).
    EXPECT_EQ(line(1).text(Name), QString());
    EXPECT_EQ(totals->txttotal->Value(), Decimal(150));
    EXPECT_EQ(grid->descriptionLineCount(), 1);
    g->goToRow(3, Quantity);
    g->cmdDeletText->click();
    EXPECT_EQ(totals->txttotal->Value(), Decimal(50));
    EXPECT_EQ(grid->descriptionLineCount(), 0);
    EXPECT_EQ(changes, 4);
}

// F10 edits the row's five description lines (handed back trimmed; close keeps them),
// and the print choice is kept per user under the form's own name.
TEST_P(TradingLineGridTest, RowDescriptionsAndTheirPrintChoice) {
    make(QStringLiteral("frm_Sal_Saleinc"));
    grid->setLines({productLine("P1", "สินค้า หนึ่ง", "V", "1", "100")});
    {
        const WindowAnswer<frm_Sys_RowDescription> typed([](frm_Sys_RowDescription& d) {
            EXPECT_EQ(d.txtDescription[0]->text(), QString());
            d.txtDescription[0]->setText(QStringLiteral("  บรรทัด 1 "));
            d.txtDescription[4]->setText(QStringLiteral("5"));
            d.cmdOk->click();
        });
        grid->Matrixpad1->goToRow(1, Quantity);
        QTest::keyClick(focused(), Qt::Key_F10);
    }
    EXPECT_EQ(line(1).text(Desc1), QStringLiteral("บรรทัด 1"));
    EXPECT_EQ(line(1).text(Desc5), QStringLiteral("5"));
    EXPECT_EQ(line(1).amount(Amount), Decimal(100));  // no amount changes
    EXPECT_EQ(grid->txtLine_Description->text(), QStringLiteral("บรรทัด 1"));
    EXPECT_EQ(grid->descriptionLineCount(), 2);
    EXPECT_GE(changes, 1);
    {
        const WindowAnswer<frm_Sys_RowDescription> closed([](frm_Sys_RowDescription& d) {
            d.txtDescription[0]->setText(QStringLiteral("other"));
            d.cmdClose->click();
        });
        grid->cmdRowDesc->click();
    }
    EXPECT_EQ(line(1).text(Desc1), QStringLiteral("บรรทัด 1"));

    const QString app = QStringLiteral("Norvel Sumvera ...");
    DeleteSetting(app, QStringLiteral("frm_Sal_Saleinc"));
    grid->setReady(false);
    grid->chkPrintRowDesc->setChecked(true);  // the form filling itself stores nothing
    EXPECT_EQ(GetSetting(app, QStringLiteral("frm_Sal_Saleinc"), QStringLiteral("ROWDESC")), QString());
    grid->setReady(true);
    grid->chkPrintRowDesc->setChecked(false);
    grid->chkPrintRowDesc->setChecked(true);
    EXPECT_EQ(GetSetting(app, QStringLiteral("frm_Sal_Saleinc"), QStringLiteral("ROWDESC")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(app, QStringLiteral("frm_Sal_Salecash"), QStringLiteral("ROWDESC")), QString());
    grid->chkPrintRowDesc->setChecked(false);
    SaveSetting(app, QStringLiteral("frm_Sal_Saleinc"), QStringLiteral("ROWDESC"), QStringLiteral("1"));
    grid->loadPrintChoice();
    EXPECT_TRUE(grid->chkPrintRowDesc->isChecked());

    grid->setGridVisible(false);
    EXPECT_FALSE(grid->Matrixpad1->grid->isVisible());
    EXPECT_FALSE(grid->Matrixpad1->grid->Redraw());
    grid->setGridVisible(true);
    EXPECT_TRUE(grid->Matrixpad1->grid->isVisible());
}

// The last-price and stock pop-ups open on the current line's product, "-" standing for
// a line without one.
TEST_P(TradingLineGridTest, PopupsOpenOnTheCurrentLine) {
    make(QStringLiteral("frm_Sal_Salecash"));
    grid->setLines({productLine("P1", "สินค้า หนึ่ง", "V", "1", "100")});
    const struct {
        int row;
        QPushButton* TradingLineGrid::*button;
        const char* label;
    } cases[] = {
        {1, &TradingLineGrid::cmdLastPrice, "[P1] สินค้า หนึ่ง"},
        {2, &TradingLineGrid::cmdLastPrice, "[-] "},
        {1, &TradingLineGrid::cmdProductRemain, "[P1] สินค้า หนึ่ง"},
    };
    for (const auto& c : cases) {
        grid->Matrixpad1->goToRow(c.row, Quantity);
        QString shown;
        {
            const WindowAnswer<QDialog> popup([&shown](QDialog& w) {
                if (auto* prices = qobject_cast<frm_Sys_Lastprice*>(&w)) shown = prices->lblProductName->text();
                if (auto* stock = qobject_cast<frm_Sys_ProductRemain*>(&w)) shown = stock->lblProductName->text();
                w.reject();
            });
            (grid->*c.button)->click();
        }
        EXPECT_EQ(shown, QString::fromUtf8(c.label)) << c.row;
    }
    EXPECT_EQ(errors, QStringList());
}

// A document takes as many lines as it is given: nothing is cut at a hundred.
TEST_P(TradingLineGridTest, MoreThanAHundredLinesAreKept) {
    make(QStringLiteral("frm_Sal_Saledebit"));
    DocumentLines many;
    for (int i = 0; i < 120; ++i) many << productLine("P2", "สินค้า สอง", "N", "1", "1");
    grid->setLines(many);
    EXPECT_EQ(grid->lines().size(), 120);
    EXPECT_EQ(totals->txttotal->Value(), Decimal(120));
    type(121, Quantity, QStringLiteral("1"));
    EXPECT_EQ(grid->lines().size(), 121);
}

// Enter walks the editable cells of a line left to right (code, store, quantity, price,
// discount) and goes on with the next line; F8 opens a master form only from a code cell.
TEST_P(TradingLineGridTest, EnterOrderAndTheAddKey) {
    make(QStringLiteral("frm_Sal_Saledebit"));
    grid->Matrixpad1->goToRow(1, ProductCode);
    QVector<int> walked;
    for (int i = 0; i < 6; ++i) {
        walked << grid->Matrixpad1->currentRow() * 100 + grid->Matrixpad1->currentColumn();
        QTest::keyClick(focused(), Qt::Key_Return);
    }
    EXPECT_EQ(walked, (QVector<int>{100 + ProductCode, 100 + Store, 100 + Quantity, 100 + Price, 100 + Discount,
                                    200 + ProductCode}));
    EXPECT_EQ(changes, 0);  // walking changes nothing

    int shown = 0;
    for (const int column : {int(Quantity), int(ProductCode), int(Store)}) {
        prompts.clear();
        grid->Matrixpad1->goToRow(1, column);
        QTest::keyClick(focused(), Qt::Key_F8);
        // No master window is registered in this program: the attempt is said.
        shown += int(prompts.size());
        if (column == Quantity) {
            EXPECT_EQ(prompts.size(), 0);
        }
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(changes, 0);
}

// The transport rate follows the codes, the charge the quantity and the rate; the pack
// button counts the lines' packs; a user's edit of a line then clears both.
TEST_P(TradingLineGridTest, TransportChargeFollowsCodesQuantityAndPacks) {
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_transport (transportid, transportname) VALUES ('T1', 'รถบรรทุก')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_transport_sub (transportid, unitid, transport_value, row_item) VALUES "
                       "('T1', 'BOX', 40, 1), ('T1', 'U1', 12.5, 2)"));
    conn.Execute(QStringLiteral("UPDATE tb_ic_product SET WeightPack = 3 WHERE productid = 'P1'"));
    make(QStringLiteral("frm_Sal_Salecash"));
    grid->setLines({productLine("P1", "สินค้า หนึ่ง", "V", "10", "1"), productLine("P2", "สินค้า สอง", "N", "5", "1")});
    SalesTransportPanel* t = totals->transport;

    t->txtTransportID->box()->setText(QStringLiteral("t1"));
    EXPECT_EQ(t->txtTransportID->label()->text(), QStringLiteral("รถบรรทุก"));
    EXPECT_EQ(t->lblTransportRate->text(), QStringLiteral("0.00"));  // no unit yet
    t->txtTransport_unitid->box()->setText(QStringLiteral("U1"));
    EXPECT_EQ(t->lblTransportRate->text(), QStringLiteral("12.50"));
    t->txtTransport_Qty->setFocus();
    t->txtTransport_Qty->selectAll();
    QTest::keyClicks(t->txtTransport_Qty, QStringLiteral("3"));
    EXPECT_EQ(t->txtTransport_Value->Value(), dec("37.5"));
    t->cmdCalPack->click();  // 10 of pack size 3: 4 packs; P2 has no pack size
    EXPECT_EQ(totals->terms().transportQuantity, Decimal(4));
    EXPECT_EQ(t->txtTransport_Value->Value(), Decimal(50));
    EXPECT_EQ(totals->txtGrandTotal->Value(), dec("15.7"));  // the charge stays outside: 10 + 0.70 + 5
    EXPECT_EQ(changes, 4);

    type(2, Price, QStringLiteral("2"));
    EXPECT_EQ(totals->terms().transportQuantity, Decimal());
    EXPECT_EQ(t->txtTransport_Value->Value(), Decimal());
    EXPECT_EQ(totals->transportId(), QStringLiteral("t1"));
    EXPECT_EQ(errors, QStringList());
}

// A quantity typed or counted takes the rate as the master holds it now; a pack size too
// small to count is a failure of the pack button that keeps the quantity.
TEST_P(TradingLineGridTest, TheRateIsReadAtEveryQuantityAndATinyPackFails) {
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_transport (transportid, transportname) VALUES ('T1', 'truck')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_transport_sub (transportid, unitid, transport_value, row_item) VALUES "
                       "('T1', 'U1', 10, 1)"));
    conn.Execute(QStringLiteral("UPDATE tb_ic_product SET WeightPack = 3 WHERE productid = 'P1'"));
    make(QStringLiteral("frm_Sal_Saledebit"));
    grid->setLines({productLine("P1", "สินค้า หนึ่ง", "V", "10", "1")});
    SalesTransportPanel* t = totals->transport;
    t->txtTransportID->box()->setText(QStringLiteral("T1"));
    t->txtTransport_unitid->box()->setText(QStringLiteral("U1"));
    EXPECT_EQ(t->lblTransportRate->text(), QStringLiteral("10.00"));

    conn.Execute(QStringLiteral("UPDATE tb_sys_transport_sub SET transport_value = 12 WHERE transportid = 'T1'"));
    t->txtTransport_Qty->setFocus();
    t->txtTransport_Qty->selectAll();
    QTest::keyClicks(t->txtTransport_Qty, QStringLiteral("2"));
    EXPECT_EQ(t->lblTransportRate->text(), QStringLiteral("12.00"));
    EXPECT_EQ(t->txtTransport_Value->Value(), Decimal(24));
    conn.Execute(QStringLiteral("UPDATE tb_sys_transport_sub SET transport_value = 15 WHERE transportid = 'T1'"));
    t->cmdCalPack->click();  // 10 of pack size 3
    EXPECT_EQ(totals->terms().transportQuantity, Decimal(4));
    EXPECT_EQ(t->txtTransport_Value->Value(), Decimal(60));
    EXPECT_EQ(errors, QStringList());

    for (const char* pack : {"0.005", "0.001"}) {
        SCOPED_TRACE(pack);
        errors.clear();
        conn.Execute(QStringLiteral("UPDATE tb_ic_product SET WeightPack = ? WHERE productid = 'P1'"),
                     {QString::fromLatin1(pack)});
        t->cmdCalPack->click();
        EXPECT_EQ(errors, QStringList{QStringLiteral("cmdCalPack_Click")});
        EXPECT_EQ(totals->terms().transportQuantity, Decimal(4));
        EXPECT_EQ(t->txtTransport_Qty->Value(), Decimal(4));
    }
}

// A new customer's prices for every line, as after an edit: the totals follow.
TEST_P(TradingLineGridTest, RepricingForAnotherCustomer) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, pricesale_level) VALUES ('C2', 'Level one', 1)"));
    make(QStringLiteral("frm_Sal_Saledebit"));
    grid->setLines({productLine("P1", "สินค้า หนึ่ง", "V", "3", "1"), productLine("P2", "สินค้า สอง", "N", "1", "1")});
    EXPECT_EQ(grid->reprice(QStringLiteral("C1")), (QVector<int>{1, 2}));
    EXPECT_EQ(line(1).amount(Amount), dec("265.75"));  // the rule: 3 x 90.25 - 5
    EXPECT_EQ(line(2).amount(Amount), Decimal(50));    // level 2
    EXPECT_EQ(totals->txttotal->Value(), dec("315.75"));
    EXPECT_EQ(grid->reprice(QStringLiteral("C2")), (QVector<int>{1, 2}));
    EXPECT_EQ(line(1).amount(Amount), Decimal(300));
    EXPECT_EQ(changes, 2);
}

INSTANTIATE_DB_TEST(TradingLineGridTest);

}  // namespace
