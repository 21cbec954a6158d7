// The purchase order and the quotation through their one window on both engines: typed
// lines fill from the product (the quotation priced from the customer's price list when the
// quantity is typed), the totals follow, each kind saves under the series' number, shows,
// changes, copies with F12, cancels and deletes; a document a purchase or sale draws on
// shows "Ref." and is neither changed nor deleted; a save that fails keeps the typed
// document and the series.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "documents/trading/SalesLines.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/frmFormPrint.h"
#include "forms/LineGrid.h"
#include "schema/Series.h"
#include "support/OpenPeriods.h"
#include "trading/OrderDocumentForm.h"
#include "trading/TradingFixture.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using K = OrderKind;
using namespace salesline;

QStringList orderMenus() {
    QStringList ids;
    for (const OrderKindRow& k : orderKinds()) ids << k.rightsKey;
    return ids;
}

}  // namespace

class OrderDocumentFormTest : public MasterFormTest {
protected:
    OrderDocumentFormTest() : MasterFormTest(orderMenus(), true) {}

    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        registerTradingWindows();
        gd_defaultdate = QDate(2024, 3, 15);
        tradingtest::addSalesMasters(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, credit_term) VALUES ('C1', 'Customer', 45)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name, credit_term) VALUES ('V1', 'Vendor', 20)"));
        openPeriods(conn);
        for (const char* id : {"PO004", "SL000"})
            conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = ?, pattern = NULL, running_yn = 1 "
                                        "WHERE id = ?"),
                         {QLatin1String(id) + QStringLiteral("-0001"), QLatin1String(id)});
    }

    OrderDocumentForm* open(K kind) {
        const WindowFactory factory = windowFactory(orderKind(kind).windowName);
        EXPECT_TRUE(bool(factory));
        return openForm<OrderDocumentForm>([factory] { return factory(); });
    }
    void typeCell(OrderDocumentForm* f, int row, int column, const QString& text) {
        tradingtest::typeCell(f->lineGrid, row, column, text);
    }
    DocumentLine line(OrderDocumentForm* f, int row) { return f->lineGrid->lines().value(row - 1); }

    // Types the person and two lines: 2 of P1 (the quotation's price list gives 90.25 less 5;
    // the order is typed at 100) and 1 of P2 at 60.
    void typeDocument(OrderDocumentForm* f) {
        const bool quotation = f->kind() == K::Quotation;
        type(f->txtPersonid, quotation ? QStringLiteral("C1") : QStringLiteral("V1"));
        f->cboVatType->setCurrentIndex(0);
        f->txtvatrate->setValue(Decimal(7));
        typeCell(f, 1, ProductCode, QStringLiteral("P1"));
        typeCell(f, 1, Quantity, QStringLiteral("2"));
        if (!quotation) typeCell(f, 1, Price, QStringLiteral("100"));
        typeCell(f, 2, ProductCode, QStringLiteral("P2"));
        typeCell(f, 2, Quantity, QStringLiteral("1"));
        typeCell(f, 2, Price, QStringLiteral("60"));
    }
    QStringList stored(K kind) {
        const OrderKindRow& k = orderKind(kind);
        QStringList out =
            rowsOf(QStringLiteral(
                       "SELECT docno, personid, description, COALESCE(iscancel, 0), credit_term FROM %1 ORDER BY docno")
                       .arg(k.table));
        out << rowsOf(
            QStringLiteral("SELECT docno, productid, CAST(quantity AS INTEGER), CAST(total * 100 AS INTEGER), rowitem "
                           "FROM %1 ORDER BY docno, rowitem")
                .arg(k.lineTable()));
        return out;
    }
};

TEST_P(OrderDocumentFormTest, EachKindSavesShowsChangesCopiesCancelsAndDeletes) {
    for (K kind : {K::PurchaseOrder, K::Quotation}) {
        const OrderKindRow& k = orderKind(kind);
        SCOPED_TRACE(k.windowName.toStdString());
        const bool quotation = kind == K::Quotation;
        OrderDocumentForm* f = open(kind);
        ASSERT_TRUE(f);
        const QString number = f->txtDocno->text();
        EXPECT_FALSE(number.isEmpty());
        EXPECT_FALSE(f->txtDocno->isEnabled());  // numbered by the series
        typeDocument(f);
        EXPECT_EQ(f->lblPersonname->text(), quotation ? QStringLiteral("Customer") : QStringLiteral("Vendor"));
        EXPECT_EQ(f->txtcredit_term->Value(), Decimal(quotation ? 45 : 20));
        // The quotation takes the customer's price-list price with its discount.
        EXPECT_EQ(line(f, 1).amount(Price), quotation ? *Decimal::parse(QStringLiteral("90.25")) : Decimal(100));
        EXPECT_EQ(line(f, 1).amount(Amount), quotation ? *Decimal::parse(QStringLiteral("175.5")) : Decimal(200));
        const Decimal lines = quotation ? *Decimal::parse(QStringLiteral("235.5")) : Decimal(260);
        EXPECT_EQ(f->txttotal->Value(), lines);
        EXPECT_TRUE(line(f, 1).text(Store).isEmpty());
        if (quotation) {
            f->SSTab2->setCurrentIndex(1);
            type(f->txtStandDay, QStringLiteral("30"));
            EXPECT_EQ(f->txtEndDate->Date(), QDate(2024, 4, 14));
        }

        shown.clear();
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_NE(f->txtDocno->text(), number);
        const QString credit = quotation ? QStringLiteral("45") : QStringLiteral("20");
        const QString first = number + QStringLiteral("|P1|2|%1|1").arg(quotation ? 17550 : 20000);
        const QString person = quotation ? QStringLiteral("C1") : QStringLiteral("V1");
        QStringList expected{number + QLatin1Char('|') + person + QStringLiteral("||0|") + credit, first,
                             number + QStringLiteral("|P2|1|6000|2")};
        EXPECT_EQ(stored(kind), expected);

        // Shown again, changed and saved in place.
        f->cmdRefresh->click();
        ASSERT_EQ(f->txtDocno->text(), number);
        EXPECT_EQ(f->lblUse_yn->text(), QString());
        EXPECT_EQ(f->txttotal->Value(), lines);
        if (quotation) {
            EXPECT_EQ(f->txtEndDate->Date(), QDate(2024, 4, 14));
        }
        type(f->txtDescription, QStringLiteral("changed"));
        f->lineGrid->Matrixpad1->setFocus();
        QApplication::processEvents();
        typeCell(f, 2, Quantity, QStringLiteral("3"));
        if (quotation) typeCell(f, 2, Price, QStringLiteral("60"));  // a new quantity is priced again
        shown.clear();
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        expected[0] = number + QLatin1Char('|') + person + QStringLiteral("|changed|0|") + credit;
        expected[2] = number + QStringLiteral("|P2|3|18000|2");
        EXPECT_EQ(stored(kind), expected);

        // F12 copies the shown document under the series' next number.
        f->cmdRefresh->click();
        press(Qt::Key_F12);
        EXPECT_TRUE(f->IsAddNew());
        const QString copy = f->txtDocno->text();
        EXPECT_NE(copy, number);
        EXPECT_EQ(f->lineGrid->lines().size() >= 2, true);
        f->cmdSave->click();
        EXPECT_EQ(stored(kind).size(), 6) << stored(kind).join(QLatin1Char(' ')).toStdString();

        // Cancelled: the mark alone is written; a cancelled document is not saved again.
        f->cmdRefresh->click();
        ASSERT_EQ(f->txtDocno->text(), number);
        type(f->txtDescription, QStringLiteral(" more"));
        f->chkIsCancel->setChecked(true);
        answers = {MsgAnswer::Yes};
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts().value(0).left(20), u8("คุณต้องการยกเลิก เอกสาร ใช่หรือไม่?").left(20));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT description, iscancel FROM %1 WHERE docno = ?").arg(k.table), {number}),
                  QStringList{QStringLiteral("changed|1")});
        f->cmdRefresh->click();
        ASSERT_EQ(f->txtDocno->text(), number);
        EXPECT_TRUE(f->chkIsCancel->isChecked());
        f->chkIsCancel->setChecked(false);
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8("เอกสารยกเลิกแล้ว ไม่สามารถดำเนินการใด ๆ กับเอกสารนี้ได้..")});

        // A cancelled document may be deleted.
        answers = {MsgAnswer::No};  // the untick is dropped
        f->cmdRefresh->click();
        ASSERT_EQ(f->txtDocno->text(), number);
        answers = {MsgAnswer::Yes};
        f->cmdDelete->click();
        EXPECT_TRUE(rowsOf(QStringLiteral("SELECT docno FROM %1 WHERE docno = ?").arg(k.table), {number}).isEmpty());
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        f->close();
    }
}

// A document a later purchase or sale names shows "Ref."; its save and delete are refused
// with its number, and both leave it stored as it was.
TEST_P(OrderDocumentFormTest, ADocumentDrawnOnShowsRefAndIsNeitherChangedNorDeleted) {
    for (K kind : {K::PurchaseOrder, K::Quotation}) {
        const OrderKindRow& k = orderKind(kind);
        SCOPED_TRACE(k.windowName.toStdString());
        OrderDocumentForm* f = open(kind);
        ASSERT_TRUE(f);
        const QString number = f->txtDocno->text();
        typeDocument(f);
        f->cmdSave->click();
        if (kind == K::PurchaseOrder)
            conn.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_cash (docno, docno_po) VALUES ('PC1', ?)"),
                         {number});
        else
            conn.Execute(QStringLiteral("INSERT INTO tb_sal_salecash (docno, docno_ref) VALUES ('SC1', ?)"), {number});
        f->cmdRefresh->click();
        ASSERT_EQ(f->txtDocno->text(), number);
        EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
        const QStringList before = stored(kind);
        type(f->txtDescription, QStringLiteral("changed"));
        shown.clear();
        f->cmdSave->click();
        const QString refusal = u8("เลขที่เอกสาร  ") + number + u8("\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
        EXPECT_EQ(shownTexts(), QStringList{refusal});
        EXPECT_FALSE(f->IsAddNew());  // the typed document stays
        EXPECT_TRUE(f->txtDescription->text().contains(QStringLiteral("changed")));
        answers = {MsgAnswer::No};  // the changes are dropped
        f->cmdRefresh->click();
        shown.clear();
        f->cmdDelete->click();
        EXPECT_EQ(shownTexts().value(0), refusal);
        EXPECT_EQ(stored(kind), before);
        f->close();
    }
}

// The first rule a save breaks is the one told: a document cancelled as stored before the
// edit right, the edit right before the rest, and with numbers typed by hand a date outside
// the periods before an empty number.
TEST_P(OrderDocumentFormTest, TheFirstRuleBrokenIsTheOneTold) {
    const QString cancelled = u8("เอกสารยกเลิกแล้ว ไม่สามารถดำเนินการใด ๆ กับเอกสารนี้ได้..");
    const QString noEdit = u8("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล ..");
    const QString noNumber = u8("ไม่มีการบันทึก เลขที่เอกสาร");
    const QString outside = u8("วันที่เอกสาร  [%1] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...");
    const struct {
        K kind;
        bool stored;  // X-1 shown (cancelled or not), else a new document without a number
        bool cancelled;
        QDate date;  // of the new document
        const char* rights;
        QString first;  // %1: the date as shown
    } cases[] = {
        {K::PurchaseOrder, true, true, {}, "MI", cancelled},
        {K::Quotation, true, true, {}, "MI", cancelled},
        {K::Quotation, true, false, {}, "MI", noEdit},
        {K::PurchaseOrder, false, false, QDate(2025, 1, 10), "MIE", outside},
        {K::Quotation, false, false, QDate(2025, 1, 10), "MIE", outside},
        {K::PurchaseOrder, false, false, QDate(2024, 3, 20), "MIE", noNumber},
    };
    for (const auto& c : cases) {
        const OrderKindRow& k = orderKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString() + " " + c.rights + (c.cancelled ? " cancelled" : ""));
        setRights(k.rightsKey, QLatin1String(c.rights));
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = ?"), {seriesId(*k.series)});
        if (c.stored)
            conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, personid, iscancel) VALUES ('X-1', ?, ?, ?)")
                             .arg(k.table),
                         {QDate(2024, 3, 15), c.kind == K::Quotation ? QStringLiteral("C1") : QStringLiteral("V1"),
                          c.cancelled ? 1 : 0});
        OrderDocumentForm* f = open(c.kind);
        ASSERT_TRUE(f);
        if (c.stored) {
            f->cmdFirst->click();
            ASSERT_EQ(f->txtDocno->text(), QStringLiteral("X-1"));
        } else {
            ASSERT_TRUE(f->txtDocno->isEnabled());
            ASSERT_TRUE(f->txtDocno->text().isEmpty());
            typeDocument(f);
            f->txtDocdate->setDate(c.date);
        }
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(),
                  QStringList{c.first.contains(QLatin1String("%1")) ? c.first.arg(f->txtDocdate->Text()) : c.first});
        EXPECT_TRUE(rowsOf(QStringLiteral("SELECT docno FROM %1 WHERE docno <> 'X-1'").arg(k.table)).isEmpty());
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A save that fails in the database keeps every typed value on the form and the series
// where it was; once the table is back the same document saves.
TEST_P(OrderDocumentFormTest, AFailedSaveKeepsTheTypedDocumentAndTheSeries) {
    OrderDocumentForm* f = open(K::Quotation);
    ASSERT_TRUE(f);
    const QString number = f->txtDocno->text();
    typeDocument(f);
    type(f->txtDescription, QStringLiteral("kept"));
    if (!isPg()) conn.Execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    conn.Execute(QStringLiteral("ALTER TABLE tb_sal_quotation_sub RENAME TO tb_sal_quotation_sub_x"));
    f->cmdSave->click();
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->txtDocno->text(), number);
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("kept"));
    EXPECT_EQ(line(f, 2).text(ProductCode), QStringLiteral("P2"));
    EXPECT_TRUE(rowsOf(QStringLiteral("SELECT docno FROM tb_sal_quotation")).isEmpty());
    conn.Execute(QStringLiteral("ALTER TABLE tb_sal_quotation_sub_x RENAME TO tb_sal_quotation_sub"));
    errors.clear();
    f->cmdSave->click();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, description FROM tb_sal_quotation")),
              QStringList{number + QStringLiteral("|kept")});
}

// The print button saves the new document first and previews the one saved, on the
// kind's shipped template.
TEST_P(OrderDocumentFormTest, ThePrintButtonSavesAndPreviewsTheSavedDocument) {
    const QString savedPath = gs_apppath;
    gs_apppath = tempPath();
    formprint::installDefaultTemplates(tempPath());
    for (K kind : {K::PurchaseOrder, K::Quotation}) {
        SCOPED_TRACE(orderKind(kind).windowName.toStdString());
        OrderDocumentForm* f = open(kind);
        ASSERT_TRUE(f);
        const QString number = f->txtDocno->text();
        typeDocument(f);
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
        shown.clear();
        f->cmdPrintForm->click();
        timer.stop();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(orderKind(kind).table)), QStringList{number});
        for (const QString& t : {number, u8("สินค้า หนึ่ง"), u8("สินค้า สอง")})
            EXPECT_TRUE(previewed.contains(t)) << t.toStdString() << previewed.join(QLatin1Char('|')).toStdString();
        f->close();
    }
    gs_apppath = savedPath;
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Tab from the description goes on into the first line; a click on another box keeps the
// focus in that box.
TEST_P(OrderDocumentFormTest, LeavingTheDescriptionByTabOrByAClick) {
    OrderDocumentForm* f = open(K::PurchaseOrder);
    f->txtDescription->setFocus();
    QApplication::processEvents();
    press(Qt::Key_Tab);
    EXPECT_TRUE(f->lineGrid->Matrixpad1->isAncestorOf(QApplication::focusWidget()));
    f->txtDescription->setFocus();
    QApplication::processEvents();
    QTest::mouseClick(f->txtPersonid->Text1(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->txtPersonid->Text1());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

INSTANTIATE_DB_TEST(OrderDocumentFormTest);
