// The sales documents on their one form, through the real widgets on both engines: lines
// typed into the sales grid reach the totals boxes; a stored document shows its lines,
// totals, transport and payments and reads back as the stored value; a new customer offers
// to price the lines again; a save its checks refuse writes nothing and keeps the typed
// document; a cash sale saves with its payments and postings and is deleted with them.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/SalesTotals.h"
#include "forms/LineGrid.h"
#include "numbering/DocumentNumbering.h"
#include "pages/PaymentRemainder.h"
#include "pages/PaymentTabs.h"
#include "session/MenuRegistry.h"
#include "support/CommitBetweenReads.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"
#include "support/WindowPresses.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingFixture.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"
#include "widgets/DateBox.h"
#include "widgets/RecordToolbar.h"
#include "widgets/TallyField.h"
#include "widgets/mFormUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <thread>

namespace {

using K = TradingKind;
using namespace salesline;
const QString kReprice = QStringLiteral("[มีการเปลี่ยนแปลง รหัสลูกค้า]\r\nคุณต้องการเปลี่ยนราคาตามระดับราคาขายด้วย ใช่หรือไม่?");

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// A line's columns as one text, amounts compared by value.
QString lineText(const DocumentLine& l) {
    QStringList parts;
    for (int c : {ProductCode, Name, VatMark, Store, Unit}) parts << l.text(c).trimmed();
    for (int c : {Quantity, Price, Discount, Amount, LineVat}) parts << l.amount(c).toString();
    return parts.join(QLatin1Char('|'));
}

QStringList linesText(const DocumentLines& lines) {
    QStringList t;
    for (const DocumentLine& l : lines)
        if (!l.text(Name).trimmed().isEmpty()) t << lineText(l);
    return t;
}

// What the header says of the amounts, the transport and the payments.
QString headerText(const TradingDocument& d) {
    return QStringList{d.docno,
                       d.personid,
                       QString::number(d.vatType),
                       d.vatrate.toString(),
                       d.discount.toString(),
                       d.discountPercent.toString(),
                       d.afterDiscount.toString(),
                       d.basevat.toString(),
                       d.amountvat.toString(),
                       d.transportId,
                       d.transportUnitId,
                       d.transportRate.toString(),
                       d.transportQty.toString(),
                       d.transportValue.toString(),
                       d.payCash.toString(),
                       d.payTransfer.toString()}
        .join(QLatin1Char('|'));
}

// Runs `seen` each time the object is sent an event of the type, while it lives.
class OnEvent : public QObject {
public:
    OnEvent(QObject* watched, QEvent::Type type, std::function<void()> seen)
        : m_watched(watched), m_type(type), m_seen(std::move(seen)) {
        m_watched->installEventFilter(this);
    }
    ~OnEvent() override { m_watched->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_watched && e->type() == m_type) m_seen();
        return false;
    }

private:
    QObject* m_watched;
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

}  // namespace

class TradingSalesFormTest : public TradingFormTest {
protected:
    void SetUp() override {
        TradingFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // C1 has a price-list rule for P1; C2 buys at level 1, C3 at level 2.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, pricesale_level) VALUES "
                           "('C1', '01', 'One', 2), ('C2', '01', 'Two', 1), ('C3', '01', 'Three', 2)"));
        tradingtest::addSalesMasters(conn);
    }

    void retypePerson(TradingDocumentForm* f, const QString& code) {
        f->txtPersonid->setText(QString());
        type(f->txtPersonid, code);
    }

    DocumentLine line(TradingDocumentForm* f, int row) { return f->lineGrid->lines().value(row - 1); }

    int count(const QString& table) {
        return int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong());
    }

    // A credit sale D-1 of two P1 from store S9 to C2, typed and saved on its window, unposted;
    // nullptr (with the failure) when it was not saved.
    TradingDocumentForm* storedCreditSale() {
        openPeriods(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S9', 'store')"));
        const TradingKindRow& k = tradingKind(K::CreditSale);
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = ?"), {seriesId(*k.series)});
        TradingDocumentForm* f = open(K::CreditSale);
        if (!f) return nullptr;
        type(f->txtDocno, QStringLiteral("D-1"));
        type(f->txtPersonid, QStringLiteral("C2"));
        type(f->txtTaxno, QStringLiteral("INV-D"));
        typeCell(f, 1, ProductCode, QStringLiteral("P1"));
        typeCell(f, 1, Store, QStringLiteral("S9"));
        typeCell(f, 1, Quantity, QStringLiteral("2"));
        f->chkPostGL->setChecked(false);
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        return shown.empty() ? f : nullptr;
    }

    // Another workstation's delete of the credit sale D-1, of the version it reads.
    static void deleteSaleD1(Connection& c) {
        const std::optional<TradingDocument> d = TradingDocumentStore(c).load(K::CreditSale, QStringLiteral("D-1"));
        TradingDocumentStore(c).remove(K::CreditSale, {QStringLiteral("D-1")}, d ? d->version : std::nullopt);
    }

    // The window shows storedCreditSale's D-1 whole, its line and its total, though it is gone.
    void expectSaleD1ShownWhole(TradingDocumentForm* f) {
        EXPECT_EQ(count(tradingKind(K::CreditSale).table), 0);
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("D-1"));
        EXPECT_EQ(f->lineGrid->lines().value(0).text(ProductCode), QStringLiteral("P1"));
        EXPECT_EQ(f->txtGrandTotal->Value(), Decimal(214));
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
    }
};

// The cash and the credit sale open from their menus with the sales grid, the totals panel,
// the transport page and (cash sale) the remainder buttons; a product and a quantity typed
// for a customer with a price rule reach the totals; a save its checks refuse (no
// accounting period holds the date) writes nothing, the typed lines staying on the form.
TEST_P(TradingSalesFormTest, TypedLinesReachTheTotalsAndTheSaveWritesNothing) {
    for (const K kind : {K::CashSale, K::CreditSale}) {
        const TradingKindRow& k = tradingKind(kind);
        SCOPED_TRACE(k.table.toStdString());
        TradingDocumentForm* f = open(kind);
        shown.clear();
        ASSERT_NE(f->lineGrid, nullptr);
        EXPECT_EQ(f->Matrixpad1, f->lineGrid);
        EXPECT_EQ(f->txttotal, f->totalsPanel->txttotal);
        EXPECT_EQ(f->txtTransport_Qty, f->totalsPanel->transport->txtTransport_Qty);
        EXPECT_TRUE(f->innerTabs->widget(f->pageIndex(InnerPage::Transport))->isAncestorOf(f->txtTransport_Qty));
        EXPECT_EQ(f->paymentRemainder != nullptr, kind == K::CashSale);

        f->cboVatType->setCurrentIndex(0);  // VAT on top
        f->txtvatrate->setValue(Decimal(7));
        type(f->txtPersonid, QStringLiteral("C1"));
        EXPECT_TRUE(shown.empty()) << shownList();  // no lines: nothing to reprice
        typeCell(f, 1, ProductCode, QStringLiteral("P1"));
        typeCell(f, 1, Quantity, QStringLiteral("2"));
        typeCell(f, 2, ProductCode, QStringLiteral("P2"));
        typeCell(f, 2, Quantity, QStringLiteral("1"));
        EXPECT_EQ(line(f, 1).amount(Price), dec("90.25"));
        EXPECT_EQ(line(f, 1).amount(Amount), dec("175.5"));
        EXPECT_EQ(f->txttotal->Value(), dec("225.5"));      // 175.50 + P2 at C1's level 2, 50.00
        EXPECT_EQ(f->txtAmountvat->Value(), dec("12.29"));  // 7% of 175.50, the one VAT line
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("237.79"));
        EXPECT_TRUE(f->IsChanged());

        // The value read back carries the totals and each line's share of the VAT.
        const TradingDocument d = f->document();
        EXPECT_EQ(d.afterDiscount, dec("225.5"));
        EXPECT_EQ(d.amountvat, dec("12.29"));
        EXPECT_EQ(d.basevat, dec("175.5"));
        ASSERT_GE(d.lines.size(), 2);
        EXPECT_EQ(d.lines[0].amount(LineVat), dec("12.29"));
        EXPECT_EQ(d.lines[1].amount(LineVat), Decimal());

        // The cash sale's "<--" fills the cash with the grand total left open.
        if (f->paymentRemainder) {
            f->paymentRemainder->cmdAutoPrice[0]->click();
            EXPECT_EQ(f->txtpay_chash->Value(), dec("237.79"));
            EXPECT_EQ(f->document().payCash, dec("237.79"));
        }

        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("วันที่เอกสาร  [15/03/2024] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน "
                                                           "โปรดตรวจสอบอีกครั้ง ...")});
        EXPECT_EQ(count(k.table), 0);
        EXPECT_EQ(count(k.lineTable()), 0);
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("237.79"));
        EXPECT_EQ(line(f, 2).text(ProductCode), QStringLiteral("P2"));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A stored document shows its lines, the totals with the VAT it was saved with (typed over
// the computed one), its transport and payments, and reads back as the stored value.
TEST_P(TradingSalesFormTest, AStoredDocumentShowsItsLinesAndTotalsAndMapsBack) {
    for (const K kind : {K::CashSale, K::CreditSale}) {
        const TradingKindRow& k = tradingKind(kind);
        SCOPED_TRACE(k.table.toStdString());
        QString columns = QStringLiteral(
            "docno, docdate, personid, vattype, vatrate, discount, discount_percent, afterdiscount, basevat, "
            "amountvat, transportid, transport_unitid, transport_rate, transport_qty, transport_value");
        QString marks = QStringLiteral("'S-1', ?, 'C1', 0, 7, 10, 0, 240, 192, 13.31, 'T1', 'U1', 12.5, 2, 25");
        if (kind == K::CashSale) {
            columns += QStringLiteral(", pay_chash, pay_transfer");
            marks += QStringLiteral(", 200, 53.31");
        }
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(k.table, columns, marks),
                     {QDate(2024, 2, 1)});
        // 200 bearing VAT and 50 without; the discount of 10 spread 8 and 2; VAT 7% of 192 is
        // 13.44, saved as 13.31.
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, rowitem, productid, productname, vattype, storeid, "
                                    "quantity, priceperunit, discount, total, unit, vat) VALUES "
                                    "('S-1', 1, 'P1', 'Product one', 'V', 'S1', 2, 100, 0, 200, 'U1', 13.31), "
                                    "('S-1', 2, 'P2', 'Product two', 'N', 'S1', 1, 50, 0, 50, 'U1', 0)")
                         .arg(k.lineTable()));
        const std::optional<TradingDocument> stored = TradingDocumentStore(conn).load(kind, QStringLiteral("S-1"));
        ASSERT_TRUE(stored.has_value());

        TradingDocumentForm* f = open(kind);
        f->cmdFirst->click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("S-1"));
        EXPECT_EQ(line(f, 1).text(Name), QStringLiteral("Product one"));
        EXPECT_EQ(f->txttotal->Value(), Decimal(250));
        EXPECT_EQ(f->txtdiscount->Value(), Decimal(10));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("13.31"));  // as saved, not the computed 13.44
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("253.31"));
        EXPECT_EQ(f->txtTransport_Qty->Value(), Decimal(2));
        EXPECT_EQ(f->txtTransport_Value->Value(), Decimal(25));
        EXPECT_EQ(f->lblTransportRate->text(), QStringLiteral("12.50"));
        EXPECT_FALSE(f->IsChanged());

        const TradingDocument back = f->document();
        EXPECT_EQ(headerText(back), headerText(*stored));
        EXPECT_EQ(linesText(back.lines), linesText(stored->lines));
        EXPECT_FALSE(f->IsChanged());
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The grid prices for the customer, the date and the quotation of the header: a price-list
// rule holds for its customer and dates; lines taken from a quotation keep the entry price.
TEST_P(TradingSalesFormTest, TheGridPricesForTheHeader) {
    const struct {
        const char* customer;
        QDate date;
        const char* quotation;
        const char* price;
    } cases[] = {
        {"C1", QDate(2024, 3, 15), "", "90.25"},    // the rule
        {"C1", QDate(2025, 1, 15), "", "95.5"},     // past the rule's dates: level 2
        {"C2", QDate(2024, 3, 15), "", "100"},      // level 1
        {"C1", QDate(2024, 3, 15), "QT1", "95.5"},  // from a quotation: the quantity keeps the price
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " " + c.quotation);
        TradingDocumentForm* f = open(K::CreditSale);
        f->txtDocdate->setDate(c.date);
        f->txtdocno_ref->setText(QString::fromLatin1(c.quotation));
        type(f->txtPersonid, QString::fromLatin1(c.customer));
        typeCell(f, 1, ProductCode, QStringLiteral("P1"));
        typeCell(f, 1, Quantity, QStringLiteral("2"));
        EXPECT_EQ(line(f, 1).amount(Price), dec(c.price));
        EXPECT_EQ(f->lineGrid->context().customerId, QString::fromLatin1(c.customer));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A known customer typed over the customer of a cash or credit sale with an amount asks
// whether to price the lines again: No keeps the prices, Yes takes the new customer's.
// The sales return has lines priced the same way but never asks.
TEST_P(TradingSalesFormTest, ANewCustomerOffersToRepriceTheLines) {
    for (const K kind : {K::CashSale, K::CreditSale, K::SalesReturn}) {
        SCOPED_TRACE(tradingKind(kind).table.toStdString());
        const bool asks = kind != K::SalesReturn;
        TradingDocumentForm* f = open(kind);
        type(f->txtPersonid, QStringLiteral("C1"));
        typeCell(f, 1, ProductCode, QStringLiteral("P1"));
        typeCell(f, 1, Price, QStringLiteral("90.25"));
        typeCell(f, 1, Quantity, QStringLiteral("2"));
        typeCell(f, 1, Discount, QStringLiteral("5"));
        ASSERT_EQ(line(f, 1).amount(Amount), dec("175.5"));

        shown.clear();
        answers = {MsgAnswer::No};
        retypePerson(f, QStringLiteral("C2"));
        EXPECT_EQ(shownTexts(), asks ? QStringList{kReprice} : QStringList{});
        EXPECT_EQ(line(f, 1).amount(Price), dec("90.25"));
        EXPECT_EQ(line(f, 1).amount(Discount), Decimal(5));

        shown.clear();
        answers = {MsgAnswer::Yes};
        retypePerson(f, QStringLiteral("C3"));
        EXPECT_EQ(shownTexts(), asks ? QStringList{kReprice} : QStringList{});
        EXPECT_EQ(line(f, 1).amount(Price), asks ? dec("95.5") : dec("90.25"));
        EXPECT_EQ(line(f, 1).amount(Discount), asks ? Decimal() : Decimal(5));
        EXPECT_EQ(f->txttotal->Value(), asks ? Decimal(191) : dec("175.5"));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The totals panel of a credit sale follows random edits of the real form as the totals of
// its lines computed afresh would: a line's quantity, price or product typed, a line added
// at the end or typed and then cancelled, a row inserted or deleted, a new customer with
// the lines priced again or not, the VAT mode, the discount typed, and the packs counted
// from the lines as the panel holds them.
TEST_P(TradingSalesFormTest, TheTotalsFollowRandomEditsAsTheLinesTotalsAfresh) {
    conn.Execute(QStringLiteral("UPDATE tb_ic_product SET WeightPack = 3 WHERE productid = 'P1'"));
    TradingDocumentForm* f = open(K::CreditSale);
    type(f->txtPersonid, QStringLiteral("C2"));
    LineGrid* grid = f->lineGrid->Matrixpad1;
    TradingTotalsPanel* panel = f->totalsPanel;
    const QString products[] = {QStringLiteral("P1"), QStringLiteral("P2")};
    for (int row = 1; row <= 4; ++row) {
        typeCell(f, row, ProductCode, products[row % 2]);
        typeCell(f, row, Quantity, QString::number(row));
    }
    const auto totalsText = [](const DocumentTotals& t) {
        return QStringList{
            t.total.toString(),           t.quantity.toString(),      t.vatLines.toString(), t.discount.toString(),
            t.discountPercent.toString(), t.afterDiscount.toString(), t.baseVat.toString(),  t.vat.toString(),
            t.grandTotal.toString(),      t.transport.toString()}
            .join(QLatin1Char('|'));
    };
    const auto typeBox = [](TallyField* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QApplication::processEvents();
    };

    std::mt19937 random(20250107);
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    for (int step = 0; step < 60; ++step) {
        const int lines = int(grid->lines().size());
        const int row = 1 + below(std::max(lines, 1));
        QString what;
        switch (below(10)) {
            case 0:
                what = QStringLiteral("quantity of line %1").arg(row);
                typeCell(f, row, Quantity, QString::number(1 + below(12)));
                break;
            case 1:
                what = QStringLiteral("price of line %1").arg(row);
                typeCell(f, row, Price, QStringLiteral("%1.%2").arg(10 + below(90)).arg(below(100)));
                break;
            case 2:
                what = QStringLiteral("product of line %1").arg(row);
                typeCell(f, row, ProductCode, products[below(2)]);
                break;
            case 3:
                what = QStringLiteral("a line added");
                typeCell(f, lines + 1, ProductCode, products[below(2)]);
                typeCell(f, lines + 1, Quantity, QString::number(1 + below(9)));
                break;
            case 4:
                what = QStringLiteral("a row inserted at %1").arg(row);
                grid->goToRow(row, Quantity);
                grid->cmdInsertRow->click();
                break;
            case 5:
                what = QStringLiteral("row %1 deleted").arg(row);
                grid->goToRow(row, Quantity);
                grid->cmdDelRow->click();
                break;
            case 6:
                what = QStringLiteral("the VAT mode");
                f->cboVatType->setCurrentIndex((f->cboVatType->currentIndex() + 1 + below(2)) % 3);
                break;
            case 7:
                what = QStringLiteral("the discount");
                typeBox(below(2) ? panel->txtDiscount_percent : panel->txtdiscount, QString::number(below(20)));
                break;
            case 8: {
                const QString other =
                    f->txtPersonid->Text() == QLatin1String("C2") ? QStringLiteral("C3") : QStringLiteral("C2");
                what = QStringLiteral("customer %1, then the price of line %2").arg(other).arg(row);
                if (!panel->totals().total.isZero()) answers.push_back(below(2) ? MsgAnswer::Yes : MsgAnswer::No);
                retypePerson(f, other);
                typeCell(f, row, Price, QString::number(20 + below(50)));
                break;
            }
            default: {
                what = QStringLiteral("quantity of line %1 typed and cancelled, then the packs counted").arg(row);
                grid->goToRow(row, Quantity);
                QApplication::processEvents();
                QTest::keyClicks(QApplication::focusWidget(), QString::number(10 + below(9)));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QApplication::processEvents();
                f->txtTransport_Qty->setValue(Decimal());
                panel->transport->cmdCalPack->click();
                qint64 packs = 0;  // P1 in packs of 3, P2 in none
                for (const DocumentLine& l : f->document().lines)
                    if (l.text(ProductCode) == QLatin1String("P1") && !l.text(Name).trimmed().isEmpty())
                        packs += (l.amount(Quantity).raw() + 3 * Decimal(1).raw() - 1) / (3 * Decimal(1).raw());
                EXPECT_EQ(panel->terms().transportQuantity, Decimal(packs)) << "step " << step;
                break;
            }
        }
        ASSERT_TRUE(answers.empty()) << what.toStdString();
        sales::SalesTotals fresh;
        fresh.load(f->document().lines, panel->terms());
        ASSERT_EQ(totalsText(panel->totals()), totalsText(fresh.totals()))
            << "step " << step << ": " << what.toStdString();
        EXPECT_EQ(f->txtGrandTotal->Value(), fresh.totals().grandTotal) << "step " << step;
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Each sales kind typed into the real form saves in one go (a cash sale paid by a cheque, a
// transfer and cash): its header, lines, tax row, stock movement and, by kind, cheque,
// transfer and receivable row under its number, the series moved on and a blank document
// opened. Shown again it is changed and saved in place, then deleted with all of them.
TEST_P(TradingSalesFormTest, EachSalesKindSavesChangesAndDeletesThroughTheForm) {
    openPeriods(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'bangkok')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S9', 'store')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                       "VALUES ('K1', 'saving', 'SA', 'BBL', '')"));
    // The invoice the notes correct.
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docdate, taxno, personid, afterdiscount) "
                                "VALUES ('ZZZ', ?, 'ORG-1', 'C2', 1400)"),
                 {QDate(2024, 1, 5)});
    const struct {
        K kind;
        const char* debtTable;  // the receivable row's table; none for the cash sale
        const char* stock;      // the movement's sign
        const char* tax;        // the tax row's effect
    } cases[] = {
        {K::CashSale, nullptr, "-", "+"},
        {K::CreditSale, "tb_ar_createar", "-", "+"},
        {K::SalesReturn, "tb_ar_adjustar", "+", "-"},
        {K::SalesIncrease, "tb_ar_adjustar", "-", "+"},
    };
    for (const auto& c : cases) {
        const TradingKindRow& k = tradingKind(c.kind);
        SCOPED_TRACE(k.table.toStdString());
        TradingDocumentForm* f = open(c.kind);
        ASSERT_TRUE(f);
        const QString number = f->txtDocno->text();
        f->cboVatType->setCurrentIndex(0);
        f->txtvatrate->setValue(Decimal(7));
        type(f->txtPersonid, QStringLiteral("C2"));
        type(f->txtTaxno, QStringLiteral("INV-") + k.stockType);
        if (c.kind == K::SalesReturn || c.kind == K::SalesIncrease) type(f->txttaxno_ref, QStringLiteral("ORG-1"));
        typeCell(f, 1, ProductCode, QStringLiteral("P1"));
        typeCell(f, 1, Store, QStringLiteral("S9"));  // a line that moves stock names its store
        typeCell(f, 1, Quantity, QStringLiteral("2"));
        if (line(f, 1).amount(Price).isZero()) typeCell(f, 1, Price, QStringLiteral("100"));  // notes: no price list
        ASSERT_EQ(f->txtGrandTotal->Value(), Decimal(214))
            << line(f, 1).amount(Quantity).toString().toStdString();  // 2 x 100 and 7% on top
        f->chkPostGL->setChecked(false);
        if (c.kind == K::CashSale) {
            PaymentTabs* p = f->paymentTabs;
            LineGrid* g = p->grd_Cheque;
            g->setValue(1, JournalVoucher::ciBank, QStringLiteral("BBL"));
            g->setValue(1, JournalVoucher::ciChqno, QStringLiteral("Q1"));
            g->setValue(1, JournalVoucher::ciAmount, QVariant::fromValue(Decimal(100)));
            g->setValue(1, JournalVoucher::ciPaid, QVariant::fromValue(Decimal(100)));
            p->txtAcc_bookid->setText(QStringLiteral("K1"));
            p->txtAmount->setValue(Decimal(50));
            p->txtAmount_Convention->setValue(Decimal(0));
            f->paymentRemainder->cmdAutoPrice[0]->click();
            ASSERT_EQ(f->txtpay_chash->Value(), Decimal(64));
        }

        shown.clear();
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_NE(f->txtDocno->text(), number);  // the series moved on
        const auto rows = [&] {
            QStringList out;
            out << rowsOf(
                QStringLiteral("SELECT docno, personid, taxno, description FROM %1 WHERE docno <> 'ZZZ'").arg(k.table));
            out << rowsOf(QStringLiteral("SELECT docno, productid, rowitem FROM %1").arg(k.lineTable()));
            out << rowsOf(QStringLiteral("SELECT docno, apprecord, doctype, chqno, personid FROM tb_chq_chequetrans"));
            out << rowsOf(QStringLiteral("SELECT docno_ref, apprecord, doctype, acc_bookid FROM tb_Sys_TransferMoney"));
            out << rowsOf(QStringLiteral("SELECT docno_ref, doctype, taxno, effact_tax FROM tb_vat_doctax"));
            out << rowsOf(QStringLiteral("SELECT docno, doctype, effactstock FROM tb_ic_warehouse"));
            for (const char* debt : {"tb_ar_createar", "tb_ar_adjustar"})
                out << rowsOf(QStringLiteral("SELECT docno, apprecord, doc_effact FROM %1").arg(QLatin1String(debt)));
            return out;
        };
        QStringList expected{number + QStringLiteral("|C2|INV-%1|").arg(k.stockType), number + QStringLiteral("|P1|1")};
        if (c.kind == K::CashSale)
            expected << number + QStringLiteral("|SAL|SC|Q1|C2") << number + QStringLiteral("|SAL|SC|K1");
        expected << number + QStringLiteral("|%1|INV-%1|%2").arg(k.stockType, QLatin1String(c.tax))
                 << number + QStringLiteral("|%1|%2").arg(k.stockType, QLatin1String(c.stock));
        if (c.debtTable) expected << number + QStringLiteral("|SAL|") + k.debtSign;
        EXPECT_EQ(rows(), expected);

        // Shown again, changed and saved in place.
        f->cmdRefresh->click();
        ASSERT_EQ(f->txtDocno->text(), number);
        f->txtDescription->clear();
        type(f->txtDescription, QStringLiteral("changed"));
        shown.clear();
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        expected[0] += QStringLiteral("changed");
        EXPECT_EQ(rows(), expected);

        f->cmdRefresh->click();
        ASSERT_EQ(f->txtDocno->text(), number);
        answers = {MsgAnswer::Yes};
        f->cmdDelete->click();
        EXPECT_TRUE(rows().isEmpty()) << rows().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        f->close();
    }
}

// Under automatic numbering the save takes the series' number: one taken by another
// workstation since it was proposed gives way to the next, and the tax-invoice number
// that follows the document's number follows the number taken.
TEST_P(TradingSalesFormTest, TheSaveTakesTheNextNumberWhenTheProposalWasTaken) {
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                       "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S9', 'store')"));
    conn.Execute(QStringLiteral("UPDATE tb_sal_constant SET docnosimilar = 1"));
    const TradingKindRow& k = tradingKind(K::CreditSale);
    TradingDocumentForm* f = open(K::CreditSale);
    ASSERT_TRUE(f);
    const QString proposed = f->txtDocno->text();
    ASSERT_FALSE(proposed.isEmpty());
    EXPECT_FALSE(f->txtDocno->isEnabled());
    EXPECT_EQ(f->txtTaxno->text(), proposed);
    conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, personid) VALUES (?, ?, 'C2')").arg(k.table),
                 {proposed, QDate(2024, 1, 5)});
    f->cboVatType->setCurrentIndex(0);
    f->txtvatrate->setValue(Decimal(7));
    type(f->txtPersonid, QStringLiteral("C2"));
    typeCell(f, 1, ProductCode, QStringLiteral("P1"));
    typeCell(f, 1, Store, QStringLiteral("S9"));
    typeCell(f, 1, Quantity, QStringLiteral("2"));
    f->chkPostGL->setChecked(false);
    shown.clear();
    f->cmdSave->click();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    const QStringList saved =
        rowsOf(QStringLiteral("SELECT docno, taxno FROM %1 WHERE docno <> ?").arg(k.table), {proposed});
    ASSERT_EQ(saved.size(), 1);
    const QString taken = saved[0].section(QLatin1Char('|'), 0, 0);
    EXPECT_FALSE(taken.isEmpty());
    // The user is told the number taken instead of the one shown.
    EXPECT_EQ(shownTexts(), QStringList{numberChangedMessage(proposed, taken)}) << shownList();
    EXPECT_EQ(saved[0], taken + QLatin1Char('|') + taken);  // the tax-invoice number is the number taken
}

// A save behind another workstation's save of the same number, still going on, waits no
// longer than the connection's limit, with the hourglass and (once it has waited a moment)
// the toolbar off meanwhile, and
// is refused in Thai as that conflict: nothing written, the typed document kept on the
// form, and what was clicked or typed on the window meanwhile dropped, never carried out
// after it. Saved again once the other workstation gave up, it is stored as typed.
TEST_P(TradingSalesFormTest, ASaveBehindAnotherWorkstationWaitsInItsLimitAndKeepsTheTypedDocument) {
    openPeriods(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S9', 'store')"));
    const TradingKindRow& k = tradingKind(K::CreditSale);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = ?"), {seriesId(*k.series)});
    TradingDocumentForm* f = open(K::CreditSale);
    ASSERT_TRUE(f);
    const QString proposed = QStringLiteral("W-1");
    type(f->txtDocno, proposed);
    f->cboVatType->setCurrentIndex(0);
    f->txtvatrate->setValue(Decimal(7));
    type(f->txtPersonid, QStringLiteral("C2"));
    type(f->txtTaxno, QStringLiteral("INV-W"));
    type(f->txtDescription, QStringLiteral("typed"));
    typeCell(f, 1, ProductCode, QStringLiteral("P1"));
    typeCell(f, 1, Store, QStringLiteral("S9"));
    typeCell(f, 1, Quantity, QStringLiteral("2"));
    f->chkPostGL->setChecked(false);
    const QStringList typedLines = linesText(f->lineGrid->lines());
    ASSERT_EQ(typedLines.size(), 1);

    // The other workstation is in the middle of a save of the same number.
    conn.BeginTrans();
    conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, personid) VALUES (?, ?, 'C1')").arg(k.table),
                 {proposed, QDate(2024, 3, 15)});
    gobjConnection().setLockTimeout(2500);
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    // A click on the save button and a key typed into the description while it waits, queued
    // for the window as the window system hands them over.
    QWindow* const window = f->window()->windowHandle();
    ASSERT_TRUE(window);
    const QPointF at = f->cmdSave->mapTo(f->window(), f->cmdSave->rect().center());
    f->txtDescription->setFocus();
    QEvent* const meanwhile[] = {
        new QMouseEvent(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier),
        new QMouseEvent(QEvent::MouseButtonRelease, at, window->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier),
        new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")),
    };
    std::atomic<bool> done{false}, hourglass{false}, toolbarOff{false};
    const QString text = connectionText();
    std::thread watcher([&] {
        if (pid > 0) {
            Connection watch;
            if (watch.Open(text))
                while (!done && !waitsOnALock(watch, pid)) std::this_thread::yield();
        }
        // The wait is shown once it has lasted a moment: looked at until it shows.
        seenUntil(done, [&] {
            hourglass = QApplication::overrideCursor() != nullptr;
            toolbarOff = !f->cmdSave->isEnabled();
            return hourglass && toolbarOff;
        });
        for (QEvent* e : meanwhile) QCoreApplication::postEvent(window, e);
    });
    shown.clear();
    QElapsedTimer clock;
    clock.start();
    f->cmdSave->click();
    const qint64 waited = clock.elapsed();
    done = true;
    watcher.join();
    QCoreApplication::processEvents();  // the window goes on with what was left queued
    EXPECT_GE(waited, 1400);
    EXPECT_LT(waited, 6000);
    EXPECT_TRUE(hourglass);
    EXPECT_TRUE(toolbarOff);
    EXPECT_TRUE(f->cmdSave->isEnabled());
    EXPECT_EQ(shownTexts(), QStringList{u8("เครื่องอื่นกำลังบันทึกข้อมูลเดียวกันนี้อยู่ ข้อมูลยังไม่ได้บันทึก "
                                           "โปรดลองบันทึกใหม่อีกครั้ง..")});
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->txtPersonid->Text(), QStringLiteral("C2"));
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("typed"));
    EXPECT_EQ(linesText(f->lineGrid->lines()), typedLines);
    conn.RollbackTrans();
    gobjConnection().setLockTimeout(0);
    EXPECT_EQ(count(k.table), 0);
    EXPECT_EQ(count(k.lineTable()), 0);

    shown.clear();
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, personid, taxno, description FROM %1").arg(k.table)),
              QStringList{proposed + QStringLiteral("|C2|INV-W|typed")});
}

namespace {

// Records whether the control was painted while `armed`.
class PaintsOf : public QObject {
public:
    explicit PaintsOf(QWidget* w) : m_w(w) { qApp->installEventFilter(this); }
    ~PaintsOf() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (armed && o == m_w && e->type() == QEvent::Paint) painted = true;
        return false;
    }
    std::atomic<bool> armed{false}, painted{false};

private:
    QWidget* m_w;
};

// Counts the paints any widget is sent while it lives.
class PaintCount : public QObject {
public:
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

}  // namespace

// A stored sale deleted while another workstation holds it waits no longer than the
// connection's limit and is told as a delete, nothing deleted; while it waits, once a moment
// has passed, the window is painted again where the answered question stood, with the
// hourglass and the toolbar off.
TEST_P(TradingSalesFormTest, ADeleteBehindAnotherWorkstationIsToldAsADeleteAndTheAnsweredQuestionIsGone) {
    const TradingKindRow& k = tradingKind(K::CreditSale);
    TradingDocumentForm* f = storedCreditSale();
    ASSERT_TRUE(f);
    ASSERT_EQ(count(k.table), 1);
    ASSERT_TRUE(f->showKey({QStringLiteral("D-1")}));
    QApplication::processEvents();

    // The other workstation is in the middle of a save of the same sale.
    conn.BeginTrans();
    conn.Execute(QStringLiteral("UPDATE %1 SET description = 'other' WHERE docno = 'D-1'").arg(k.table));
    gobjConnection().setLockTimeout(2500);
    const int moment = gobjConnection().lockWaitMomentMs();
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    // What fills the middle of the window, where the question box stood.
    QWidget* middle = f->window()->childAt(f->window()->rect().center());
    while (middle && middle->parentWidget() != f->window()) middle = middle->parentWidget();
    ASSERT_TRUE(middle);
    ASSERT_FALSE(middle->inherits("RecordToolbar"));
    PaintsOf paints(middle);
    std::atomic<bool> done{false}, hourglass{false}, toolbarOff{false}, paintedMeanwhile{false};
    const QString text = connectionText();
    std::thread watcher([&] {
        if (pid > 0) {
            Connection watch;
            if (watch.Open(text))
                while (!done && !waitsOnALock(watch, pid)) std::this_thread::yield();
        }
        // Once the wait has lasted its moment: looked at until it shows.
        std::this_thread::sleep_for(std::chrono::milliseconds(moment));
        seenUntil(done, [&] {
            hourglass = QApplication::overrideCursor() != nullptr;
            toolbarOff = !f->cmdDelete->isEnabled();
            paintedMeanwhile = paints.painted.load();
            return hourglass && toolbarOff && paintedMeanwhile;
        });
    });
    shown.clear();
    answers = {MsgAnswer::Yes};
    paints.armed = true;
    f->cmdDelete->click();
    done = true;
    watcher.join();
    paints.armed = false;
    EXPECT_EQ(shownTexts(), (QStringList{uf_get_msgtext(0), u8("เครื่องอื่นกำลังบันทึกข้อมูลเดียวกันนี้อยู่ ข้อมูลยังไม่ได้ลบ "
                                                               "โปรดลองลบใหม่อีกครั้ง..")}));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_TRUE(hourglass);
    EXPECT_TRUE(toolbarOff);
    EXPECT_TRUE(paintedMeanwhile);
    EXPECT_TRUE(f->cmdDelete->isEnabled());
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("D-1"));
    conn.RollbackTrans();
    gobjConnection().setLockTimeout(0);
    EXPECT_EQ(count(k.table), 1);
}

// A sale the window shows, deleted at another workstation and made again there under its
// number (as made: counted by its saves, its version would be the one shown): neither the
// window's delete nor, shown again and made again once more meanwhile, its save of a change
// replaces or removes the other workstation's sale; each is refused in Thai as a stale edit.
TEST_P(TradingSalesFormTest, ASaleShownWhileAnotherWorkstationMadeItAgainIsNeitherDeletedNorSavedOver) {
    const TradingKindRow& k = tradingKind(K::CreditSale);
    TradingDocumentForm* f = storedCreditSale();
    ASSERT_TRUE(f);
    const auto madeAgain = [&](const QString& description) {
        TradingDocumentStore store(conn);
        const std::optional<TradingDocument> stored = store.load(K::CreditSale, QStringLiteral("D-1"));
        ASSERT_TRUE(stored);
        Transaction tx(conn);
        store.remove(K::CreditSale, {QStringLiteral("D-1")}, stored->version);
        TradingDocument again = *stored;
        again.description = description;
        again.version.reset();
        store.save(again, {});
        tx.commit();
    };
    const auto rows = [&] {
        return rowsOf(QStringLiteral("SELECT docno, description FROM %1").arg(k.table)) +
               rowsOf(QStringLiteral("SELECT docno, productid, quantity FROM %1").arg(k.lineTable()));
    };
    const auto refusedAsStale = [&] {
        return !shownTexts().isEmpty() && shownTexts().last().startsWith(u8("เอกสารเลขที่ D-1 ถูกแก้ไขโดย "));
    };

    ASSERT_TRUE(f->showKey({QStringLiteral("D-1")}));
    madeAgain(QStringLiteral("by B"));
    const QStringList bs = rows();
    shown.clear();
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_TRUE(refusedAsStale()) << shownList();
    EXPECT_EQ(rows(), bs);

    ASSERT_TRUE(f->showKey({QStringLiteral("D-1")}));
    ASSERT_EQ(f->txtDescription->text(), QStringLiteral("by B"));
    madeAgain(QStringLiteral("by B again"));
    const QStringList again = rows();
    f->txtDescription->clear();
    type(f->txtDescription, QStringLiteral("by A"));
    shown.clear();
    f->cmdSave->click();
    EXPECT_TRUE(refusedAsStale()) << shownList();
    EXPECT_EQ(rows(), again);
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("by A"));  // the typed document stays
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The window reads the sale it moves to, its header and its lines, at one moment: another
// workstation's delete committed between its reads (before the lines' read starts) leaves it
// showing the sale whole as it was, never its header over an empty grid.
TEST_P(TradingSalesFormTest, ASaleIsShownWithItsLinesBesideAnotherWorkstationsDelete) {
    const TradingKindRow& k = tradingKind(K::CreditSale);
    TradingDocumentForm* f = storedCreditSale();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->IsAddNew());
    Connection& shows = gobjConnection();
    const qint64 pid = isPg() ? shows.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    HeldWrite held(connectionText(), deleteSaleD1, k.lineTable(), pid);
    readBesideHeldDelete(shows, isPg(), k.lineTable(), held, [&] { f->cmdFirst_Click(); });
    expectSaleD1ShownWhole(f);
}

// The sale shown, picked again in the search window, is read again with its lines at one
// moment: another workstation's delete committed between its reads leaves it showing the sale
// whole as it was.
TEST_P(TradingSalesFormTest, ASalePickedAgainInTheSearchIsShownWithItsLinesBesideAnotherWorkstationsDelete) {
    const TradingKindRow& k = tradingKind(K::CreditSale);
    TradingDocumentForm* f = storedCreditSale();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->showKey({QStringLiteral("D-1")}));
    Connection& shows = gobjConnection();
    const qint64 pid = isPg() ? shows.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    HeldWrite held(connectionText(), deleteSaleD1, k.lineTable(), pid);
    pickInSearch(0, QStringLiteral("D-1"));
    readBesideHeldDelete(shows, isPg(), k.lineTable(), held, [&] { f->cmdFind->click(); });
    EXPECT_EQ(searchTitles.size(), 1u);
    expectSaleD1ShownWhole(f);
}

// A sale deleted on its window shows the sale before it, read with its lines at one moment:
// another workstation's delete of that sale, begun once the window's delete is committed
// (the toolbar given back after the delete waited on a third's row) and committed between
// the shown sale's reads, leaves the window showing it whole as it was.
TEST_P(TradingSalesFormTest, TheSaleShownAfterADeleteIsShownWithItsLinesBesideAnotherWorkstationsDelete) {
    const TradingKindRow& k = tradingKind(K::CreditSale);
    TradingDocumentForm* f = storedCreditSale();
    ASSERT_TRUE(f);
    type(f->txtDocno, QStringLiteral("D-2"));
    type(f->txtPersonid, QStringLiteral("C2"));
    type(f->txtTaxno, QStringLiteral("INV-E"));
    typeCell(f, 1, ProductCode, QStringLiteral("P2"));
    typeCell(f, 1, Store, QStringLiteral("S9"));
    typeCell(f, 1, Quantity, QStringLiteral("1"));
    f->chkPostGL->setChecked(false);
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    ASSERT_TRUE(f->showKey({QStringLiteral("D-2")}));
    Connection& shows = gobjConnection();
    const qint64 pid = isPg() ? shows.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    std::optional<HeldWrite> held;
    std::optional<CommitBeforeRead> between;
    OnEvent givenBack(f->ssToolsBar, QEvent::EnabledChange, [&] {
        if (held || !f->ssToolsBar->isEnabled()) return;
        held.emplace(connectionText(), deleteSaleD1, k.lineTable(), pid);
        if (!isPg()) between.emplace(shows, k.lineTable(), *held);
    });
    HeldUntilRunAgain other(connectionText(),
                            QStringLiteral("UPDATE %1 SET description = description WHERE docno = 'D-2'").arg(k.table),
                            pid, [f] { return !f->ssToolsBar->isEnabled(); });
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    other.release();
    ASSERT_TRUE(held) << "the delete did not wait";
    if (between) {
        EXPECT_TRUE(between->fired()) << "the lines were not read";
        between.reset();
    }
    EXPECT_EQ(held->failure(), QString());
    if (isPg()) {
        EXPECT_TRUE(held->readerWaited()) << "the window's read did not wait for the delete";
    }
    expectSaleD1ShownWhole(f);
}

// A stored sale changed while another workstation holds its receivable row, which the save
// writes last: past the first moment's wait the save is rolled back and run again from the
// window and the database, and is taken once, whole, when the row is let go.
TEST_P(TradingSalesFormTest, ASaveRunAgainBehindAnotherWorkstationsRowIsTakenOnce) {
    const TradingKindRow& k = tradingKind(K::CreditSale);
    TradingDocumentForm* f = storedCreditSale();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->showKey({QStringLiteral("D-1")}));
    const auto storedVersion = [&] {
        return TradingDocumentStore(conn).loadHeader(K::CreditSale, QStringLiteral("D-1"))->version;
    };
    const std::optional<qint64> shownVersion = storedVersion();
    retype(f->txtDescription, QStringLiteral("changed"));
    typeCell(f, 1, Quantity, QStringLiteral("3"));
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    HeldUntilRunAgain other(connectionText(),
                            QStringLiteral("UPDATE tb_ar_createar SET description = description WHERE docno = 'D-1'"),
                            pid);
    f->cmdSave->click();
    other.release();
    if (isPg()) {
        EXPECT_TRUE(other.ranAgain());
    }
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    // Saved once: a second save of what was shown would meet the version this one wrote.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, description FROM %1").arg(k.table)),
              QStringList{QStringLiteral("D-1|changed")});
    EXPECT_NE(storedVersion(), shownVersion);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, productid FROM %1").arg(k.lineTable())),
              QStringList{QStringLiteral("D-1|P1")});
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT quantity FROM %1").arg(k.lineTable()))), Decimal(3));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, description FROM tb_ar_createar")),
              QStringList{QStringLiteral("D-1|changed")});
    EXPECT_EQ(count(QStringLiteral("tb_vat_doctax")), 1);
}

// Save pressed a second time while the first press is still handled (the sale stored, the
// form gone on to a blank one): the second press lands nowhere, and the first one's
// handling painted nothing itself (the paints are left to the message loop).
TEST_P(TradingSalesFormTest, ASecondPressOfSaveWhileTheFirstIsHandledIsDropped) {
    openPeriods(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S9', 'store')"));
    const TradingKindRow& k = tradingKind(K::CreditSale);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = ?"), {seriesId(*k.series)});
    TradingDocumentForm* f = open(K::CreditSale);
    ASSERT_TRUE(f);
    type(f->txtDocno, QStringLiteral("T-1"));
    type(f->txtPersonid, QStringLiteral("C2"));
    type(f->txtTaxno, QStringLiteral("INV-T"));
    type(f->txtDescription, QStringLiteral("typed"));
    typeCell(f, 1, ProductCode, QStringLiteral("P1"));
    typeCell(f, 1, Store, QStringLiteral("S9"));
    typeCell(f, 1, Quantity, QStringLiteral("2"));
    f->chkPostGL->setChecked(false);
    QApplication::processEvents();
    // The second press, queued for the window as the window system hands it over, once the
    // save has emptied the form for the next sale.
    QWindow* const window = f->window()->windowHandle();
    ASSERT_TRUE(window);
    const QPointF at = f->cmdSave->mapTo(f->window(), f->cmdSave->rect().center());
    bool pressed = false;
    QObject::connect(f->txtDescription, &QLineEdit::textChanged, f, [&](const QString& now) {
        if (pressed || !now.isEmpty()) return;
        pressed = true;
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, at, window->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, at, window->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    });
    shown.clear();
    int paintsInClick = 0;
    {
        PaintCount paints;
        f->cmdSave->click();
        paintsInClick = paints.paints;
    }
    QCoreApplication::processEvents();  // the window goes on with what was left queued
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, description FROM %1").arg(k.table)), QStringList{"T-1|typed"});
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(paintsInClick, 0);
}

// A double click on a toolbar button: the first press saves the filled sale (or deletes the
// stored one) and the form goes on; a second press of the same button within the platform's
// double-click interval after it lands nowhere, one after the interval is a press of its own.
TEST_P(TradingSalesFormTest, ASecondPressOfTheSameButtonRightAfterAClickThatWroteIsDropped) {
    openPeriods(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S9', 'store')"));
    const TradingKindRow& k = tradingKind(K::CreditSale);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = ?"), {seriesId(*k.series)});
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const QString deleteQuestion = uf_get_msgtext(0);
    struct Case {
        const char* name;
        bool deletes;  // the delete button, on the sale stored
        int pauseMs;   // from the end of the first click to the second press
        QStringList secondShows;
    };
    const Case cases[] = {
        {"save pressed again at once", false, 0, {}},
        {"save pressed again after the interval", false, interval + 100, {u8("ไม่มีการบันทึก เลขที่เอกสาร")}},
        {"delete pressed again at once", true, 0, {}},
        {"delete pressed again after the interval", true, interval + 100, {deleteQuestion}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.lineTable()));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
        TradingDocumentForm* f = open(K::CreditSale);
        ASSERT_TRUE(f);
        const auto fill = [&](const QString& docno) {
            type(f->txtDocno, docno);
            type(f->txtPersonid, QStringLiteral("C2"));
            type(f->txtTaxno, QStringLiteral("INV-") + docno);
            typeCell(f, 1, ProductCode, QStringLiteral("P1"));
            typeCell(f, 1, Store, QStringLiteral("S9"));
            typeCell(f, 1, Quantity, QStringLiteral("2"));
            f->chkPostGL->setChecked(false);
        };
        const QString docno = QStringLiteral("T-%1").arg(++n);
        fill(docno);
        QToolButton* button = f->cmdSave;
        if (c.deletes) {
            // Stored beside another: the delete goes on to that one.
            f->cmdSave->click();
            fill(docno + QStringLiteral("b"));
            f->cmdSave->click();
            ASSERT_TRUE(shown.empty()) << shownList();
            ASSERT_TRUE(f->showKey({docno}));
            button = f->cmdDelete;
            answers = {MsgAnswer::Yes};
        }
        QApplication::processEvents();
        const auto press = [&] { ASSERT_TRUE(pressAsTheWindowSystemDoes(button)); };
        // Pressed again "at once": within an interval no busy machine outlasts between two presses.
        struct Interval {
            const int was = QGuiApplication::styleHints()->mouseDoubleClickInterval();
            explicit Interval(int ms) { QGuiApplication::styleHints()->setMouseDoubleClickInterval(ms); }
            ~Interval() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(was); }
        } doubleClick(c.pauseMs > 0 ? interval : 60000);
        shown.clear();
        press();
        const QStringList firstShows = shownTexts();
        const bool blank = f->IsAddNew();
        shown.clear();
        answers = {MsgAnswer::No};
        if (c.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
        press();
        EXPECT_EQ(firstShows, c.deletes ? QStringList{deleteQuestion} : QStringList{});
        EXPECT_EQ(blank, !c.deletes);
        EXPECT_EQ(shownTexts(), c.secondShows) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_EQ(count(k.table), 1);
        answers.clear();
        shown.clear();
    }
}

// Two windows show the same proposal of a new credit sale, its tax number following it; the
// other saves first. The window's save takes the next number, its tax number with it, and
// is never refused as a tax invoice held.
TEST_P(TradingSalesFormTest, ANewSaleWhoseProposalAnotherWindowSavedTakesTheNextWithItsTaxNumber) {
    openPeriods(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S9', 'store')"));
    conn.Execute(QStringLiteral("UPDATE tb_sal_constant SET docnosimilar = 1"));
    const TradingKindRow& k = tradingKind(K::CreditSale);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'N-0001', pattern = NULL, running_yn = 1 "
                                "WHERE id = ?"),
                 {seriesId(*k.series)});
    const auto typed = [&](TradingDocumentForm* f) {
        f->cboVatType->setCurrentIndex(0);
        f->txtvatrate->setValue(Decimal(7));
        type(f->txtPersonid, QStringLiteral("C2"));
        typeCell(f, 1, ProductCode, QStringLiteral("P1"));
        typeCell(f, 1, Store, QStringLiteral("S9"));
        typeCell(f, 1, Quantity, QStringLiteral("2"));
        f->chkPostGL->setChecked(false);
    };
    TradingDocumentForm* a = open(K::CreditSale);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->txtDocno->text(), QStringLiteral("N-0001"));
    typed(a);
    ASSERT_EQ(a->txtTaxno->text(), QStringLiteral("N-0001"));
    {
        auto b = std::make_unique<TradingDocumentForm>(K::CreditSale);
        b->show();
        QApplication::processEvents();
        ASSERT_EQ(b->txtDocno->text(), QStringLiteral("N-0001"));
        typed(b.get());
        b->cmdSave->click();
        ASSERT_TRUE(shown.empty()) << shownList();
    }
    a->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{numberChangedMessage(QStringLiteral("N-0001"), QStringLiteral("N-0002"))})
        << shownList();
    // The blank document after the save proposes a number still free.
    EXPECT_EQ(a->txtDocno->text(), QStringLiteral("N-0003"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno || '/' || taxno FROM %1 ORDER BY docno").arg(k.table)),
              (QStringList{u8("N-0001/N-0001"), u8("N-0002/N-0002")}));
}

// A new sale whose number box is empty while its series numbers by itself (as when reading
// the proposal failed: a lost server connection) takes the series' number at the save,
// never refused for the empty box.
TEST_P(TradingSalesFormTest, ANewSaleWithoutItsProposalTakesTheSeriesNumberAtTheSave) {
    openPeriods(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S9', 'store')"));
    const TradingKindRow& k = tradingKind(K::CreditSale);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'N-0001', pattern = NULL, running_yn = 1 "
                                "WHERE id = ?"),
                 {seriesId(*k.series)});
    TradingDocumentForm* f = open(K::CreditSale);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->txtDocno->isEnabled());
    f->txtDocno->setText(QString());
    type(f->txtPersonid, QStringLiteral("C2"));
    type(f->txtTaxno, QStringLiteral("INV-E"));
    typeCell(f, 1, ProductCode, QStringLiteral("P1"));
    typeCell(f, 1, Store, QStringLiteral("S9"));
    typeCell(f, 1, Quantity, QStringLiteral("2"));
    f->chkPostGL->setChecked(false);
    shown.clear();
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, taxno FROM %1").arg(k.table)), QStringList{u8("N-0001|INV-E")});
}

// With the tax-invoice number following the number, each sales kind proposes its number in
// both boxes; a tax number typed over the proposal is the one saved, in the header and the
// tax register, the number itself the proposal; one left as proposed follows it.
TEST_P(TradingSalesFormTest, ATaxNumberTypedOverTheProposalIsSavedAsTyped) {
    openPeriods(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S9', 'store')"));
    conn.Execute(QStringLiteral("UPDATE tb_sal_constant SET docnosimilar = 1"));
    // The invoice the notes correct.
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docdate, taxno, personid, afterdiscount) "
                                "VALUES ('ZZZ', ?, 'ORG-1', 'C2', 1400)"),
                 {QDate(2024, 1, 5)});
    for (const K kind : {K::CashSale, K::CreditSale, K::SalesReturn, K::SalesIncrease}) {
        const TradingKindRow& k = tradingKind(kind);
        ASSERT_TRUE(k.isSale());
        for (const bool typedOver : {true, false}) {
            SCOPED_TRACE(k.table.toStdString() + (typedOver ? " typed over" : " as proposed"));
            TradingDocumentForm* f = open(kind);
            ASSERT_TRUE(f);
            const QString number = f->txtDocno->text();
            ASSERT_FALSE(number.isEmpty());
            ASSERT_EQ(f->txtTaxno->text(), number);
            const QString taxno = typedOver ? QStringLiteral("INV-77") + k.stockType : number;
            f->cboVatType->setCurrentIndex(0);
            f->txtvatrate->setValue(Decimal(7));
            type(f->txtPersonid, QStringLiteral("C2"));
            if (typedOver) retype(f->txtTaxno, taxno);
            if (kind == K::SalesReturn || kind == K::SalesIncrease) type(f->txttaxno_ref, QStringLiteral("ORG-1"));
            typeCell(f, 1, ProductCode, QStringLiteral("P1"));
            typeCell(f, 1, Store, QStringLiteral("S9"));
            typeCell(f, 1, Quantity, QStringLiteral("2"));
            if (line(f, 1).amount(Price).isZero()) typeCell(f, 1, Price, QStringLiteral("100"));
            if (kind == K::CashSale) f->paymentRemainder->cmdAutoPrice[0]->click();
            f->chkPostGL->setChecked(false);
            ASSERT_EQ(f->txtTaxno->text(), taxno);
            shown.clear();
            f->cmdSave->click();
            EXPECT_TRUE(shown.empty()) << shownList();
            EXPECT_TRUE(errors.isEmpty()) << noErrors();
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, taxno FROM %1 WHERE docno = ?").arg(k.table), {number}),
                      QStringList{number + u8("|") + taxno});
            EXPECT_EQ(
                rowsOf(QStringLiteral("SELECT docno_ref, taxno FROM tb_vat_doctax WHERE docno_ref = ?"), {number}),
                QStringList{number + u8("|") + taxno});
            f->close();
        }
    }
}

// With the tax-invoice number following the number, a new sale of any kind whose number box
// is empty (its series numbering it at the save) is not refused for its empty tax number:
// the number the save takes is its tax number too, in the header and the tax register.
TEST_P(TradingSalesFormTest, ANewSaleWithAnEmptyNumberBoxTakesTheSeriesNumberAsItsTaxNumber) {
    openPeriods(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S9', 'store')"));
    conn.Execute(QStringLiteral("UPDATE tb_sal_constant SET docnosimilar = 1"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docdate, taxno, personid, afterdiscount) "
                                "VALUES ('ZZZ', ?, 'ORG-1', 'C2', 1400)"),
                 {QDate(2024, 1, 5)});
    for (const K kind : {K::CashSale, K::CreditSale, K::SalesReturn, K::SalesIncrease}) {
        const TradingKindRow& k = tradingKind(kind);
        SCOPED_TRACE(k.table.toStdString());
        TradingDocumentForm* f = open(kind);
        ASSERT_TRUE(f);
        const QString number = f->txtDocno->text();
        ASSERT_FALSE(number.isEmpty());
        EXPECT_FALSE(f->txtDocno->isEnabled());
        f->txtDocno->setText(QString());
        f->cboVatType->setCurrentIndex(0);
        f->txtvatrate->setValue(Decimal(7));
        type(f->txtPersonid, QStringLiteral("C2"));
        if (kind == K::SalesReturn || kind == K::SalesIncrease) type(f->txttaxno_ref, QStringLiteral("ORG-1"));
        typeCell(f, 1, ProductCode, QStringLiteral("P1"));
        typeCell(f, 1, Store, QStringLiteral("S9"));
        typeCell(f, 1, Quantity, QStringLiteral("2"));
        if (line(f, 1).amount(Price).isZero()) typeCell(f, 1, Price, QStringLiteral("100"));
        if (kind == K::CashSale) f->paymentRemainder->cmdAutoPrice[0]->click();
        f->chkPostGL->setChecked(false);
        ASSERT_EQ(f->txtTaxno->text(), QString());
        shown.clear();
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, taxno FROM %1 WHERE docno = ?").arg(k.table), {number}),
                  QStringList{number + u8("|") + number});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno_ref, taxno FROM tb_vat_doctax WHERE docno_ref = ?"), {number}),
                  QStringList{number + u8("|") + number});
        f->close();
    }
}

INSTANTIATE_DB_TEST(TradingSalesFormTest);
