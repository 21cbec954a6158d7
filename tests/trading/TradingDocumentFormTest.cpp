// The one form of the eight trading documents through its real widgets, on both engines:
// each kind opens from its menu window with its own title, tabs, header boxes, rights and
// proposed number; stored documents are shown through their store and moved through,
// found and refreshed; the save is refused with nothing written; a changed document asks
// before it is left; the header boxes follow the person, the credit term and the number.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/frmFormPrint.h"
#include "forms/LineGrid.h"
#include "session/MenuRegistry.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingFixture.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

using K = TradingKind;
const QString kSaveQuestion = QStringLiteral("ข้อมูลมีการเปลี่ยนแปลง คุณต้องการบันทึกก่อนหรือไม่?");
const QString kDeleteQuestion = QStringLiteral("คุณต้องการลบรายการนี้แน่ใจหรือไม่?");
// The company of these tests has no accounting period: every save is refused on its date.
const QString kOutsidePeriods = QStringLiteral("วันที่เอกสาร  [15/03/2024] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...");

// The control is placed on the form for the kind: no box above it up to the form is
// hidden, a tab page not shown aside.
bool placed(const QWidget* w, const QWidget* form) {
    for (const QWidget* p = w; p && p != form; p = p->parentWidget()) {
        if (qobject_cast<const QStackedWidget*>(p->parentWidget())) continue;
        if (p->isHidden()) return false;
    }
    return true;
}

QStringList captions(const QTabWidget* tabs) {
    QStringList c;
    for (int i = 0; i < tabs->count(); ++i) c << tabs->tabText(i) + (tabs->isTabEnabled(i) ? "" : " (off)");
    return c;
}

}  // namespace

class TradingDocumentFormTest : public TradingFormTest {
protected:
    void SetUp() override {
        TradingFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // The print choices the user keeps per form start unset on each engine's run.
        for (const TradingFormKind& k : tradingFormKinds())
            DeleteSetting(QStringLiteral("Norvel Sumvera ..."), tradingKind(k.kind).windowName);
        for (const char* table : {"tb_ar_person", "tb_ap_person"})
            conn.Execute(QStringLiteral("INSERT INTO %1 (id, prefixid, name, credit_term) VALUES "
                                        "('P01', '01', ?, 30), ('P02', '01', ?, 0)")
                             .arg(QLatin1String(table)),
                         {u8("สมชาย"), u8("สมหญิง")});
    }

    void numbering(const TradingKindRow& k, bool automatic, const QString& next) {
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = ?, lastdocno = ? WHERE id = ?"),
                     {automatic ? 1 : 0, next, seriesId(*k.series)});
    }

    void insertHeader(const TradingKindRow& k, const QString& docno, const QString& person, int creditTerm,
                      const QString& description) {
        QString columns = QStringLiteral("docno, docdate, personid, description, vatrate, amountvat");
        QString marks = QStringLiteral("?, ?, ?, ?, 7, 14");
        QVariantList values = {docno, QDate(2024, 2, 1), person, description};
        if (k.hasColumn(QStringLiteral("credit_term"))) {
            columns += QStringLiteral(", credit_term, duedate");
            marks += QStringLiteral(", ?, ?");
            values << creditTerm << QDate(2024, 2, 1).addDays(creditTerm);
        }
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(k.table, columns, marks), values);
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, productid, productname, quantity, total, rowitem) "
                                    "VALUES (?, 'PR1', ?, 2, 200, 1)")
                         .arg(k.lineTable()),
                     {docno, u8("สินค้า ") + docno});
    }

    int count(const QString& table) {
        return int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong());
    }

    QString lastNumber(const TradingKindRow& k) {
        return conn.Scalar(QStringLiteral("SELECT lastdocno FROM tb_sys_docruning WHERE id = ?"), {seriesId(*k.series)})
            .toString();
    }
};

// Each kind's window opens with its own title, tabs and captions, header boxes, rights
// and number; the kinds differ only by their rows.
TEST_P(TradingDocumentFormTest, EachKindOpensFromItsMenuWithItsOwnShape) {
    const QString item = u8("รายการสินค้า"), remarks = u8("    หมายเหตุ    "), lines = u8("     รายการ     "),
                  others = u8("       อื่น ๆ       "), transfers = u8("     เงินโอน    "), ledger = u8("  บันทึกบัญชี   "),
                  transport = u8("   การขนส่ง   ");
    const struct {
        K kind;
        const char* window;
        const char* menuId;
        QStringList outer;  // the outer control's pages
        QStringList inner;
        const char* rights;
        bool automatic;
    } cases[] = {
        {K::CashSale,
         "frm_Sal_Salecash",
         "303_S1",
         {lines, others, transfers, u8("     เช็ครับ      "), ledger},
         {item, u8(" การรับชำระ "), transport, remarks},
         "MIED",
         true},
        {K::CreditSale,
         "frm_Sal_Saledebit",
         "304_S1",
         {lines, others, ledger},
         {item, transport, remarks},
         "MI",
         false},
        {K::SalesReturn,
         "frm_Sal_Salereturn",
         "305_S1",
         {lines, others, ledger},
         {item, transport + " (off)", remarks},
         "ME",
         true},
        {K::SalesIncrease,
         "frm_Sal_Saleinc",
         "306_S1",
         {lines, others, ledger},
         {item, transport + " (off)", remarks},
         "M",
         false},
        {K::CashPurchase,
         "frm_Pur_Purchase_cash",
         "202_S1",
         {lines, others + " (off)", transfers, u8("     เช็คจ่าย     "), ledger},
         {item, u8(" การจ่ายชำระ"), remarks},
         "MD",
         true},
        {K::CreditPurchase,
         "frm_Pur_Purchase_debit",
         "203_S1",
         {lines, others, ledger},
         {item, remarks},
         "MIED",
         false},
        {K::PurchaseReturn, "frm_Pur_Purchase_return", "204_S1", {lines, others, ledger}, {item, remarks}, "MIE", true},
        {K::PurchaseIncrease, "frm_Pur_Purchase_inc", "205_S1", {lines, others, ledger}, {item, remarks}, "MI", false},
    };
    QStringList titles;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const TradingKindRow& k = tradingKind(c.kind);
        const QString window = QLatin1String(c.window);
        const MenuItem* fromMenu = nullptr;
        for (const MenuItem& m : allMenuItems())
            if (m.window == window) fromMenu = &m;
        ASSERT_NE(fromMenu, nullptr);
        EXPECT_EQ(fromMenu->menuId, QLatin1String(c.menuId));
        setRights(QLatin1String(c.menuId), QLatin1String(c.rights));
        numbering(k, c.automatic, QStringLiteral("N-00%1").arg(int(c.kind)));

        TradingDocumentForm* f = open(c.kind);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->objectName(), window);
        EXPECT_EQ(f->kind(), c.kind);
        EXPECT_EQ(f->rightsKey(), QLatin1String(c.menuId));
        titles << f->windowTitle();

        // Tabs: sales keep the lines on SSTab2, purchases on SSTab1.
        EXPECT_EQ(f->outerTabs->objectName(), k.isSale() ? QStringLiteral("SSTab2") : QStringLiteral("SSTab1"));
        EXPECT_EQ(captions(f->outerTabs), c.outer);
        EXPECT_EQ(captions(f->innerTabs), c.inner);
        EXPECT_EQ(f->outerTabs->currentIndex(), 0);
        EXPECT_EQ(f->innerTabs->currentIndex(), 0);

        // Header boxes of the kind.
        const bool sale = k.isSale(), note = k.terms == TradingTerms::Adjustment;
        const bool credit = c.kind != K::CashSale && c.kind != K::CashPurchase;
        EXPECT_TRUE(placed(f->txtPersonid, f));
        EXPECT_TRUE(placed(f->txtTaxno, f));
        EXPECT_EQ(placed(f->txtSaleID, f), sale);
        EXPECT_EQ(placed(f->txtDueDate, f), credit);
        EXPECT_EQ(placed(f->txtcredit_term, f), credit);
        EXPECT_EQ(placed(f->txttaxno_ref, f), note);
        EXPECT_EQ(placed(f->txtTaxvalue_ref, f), note);
        EXPECT_EQ(placed(f->cboEffactStock, f), note);
        EXPECT_EQ(placed(f->txtdocno_ref, f), c.kind == K::CashSale || c.kind == K::CreditSale);
        EXPECT_EQ(placed(f->txtdocdate_po, f), c.kind == K::CashPurchase || c.kind == K::CreditPurchase);
        EXPECT_EQ(placed(f->cboTaxType, f), c.kind == K::CashPurchase);
        EXPECT_EQ(placed(f->txtpay_chash, f), k.terms == TradingTerms::Cash);
        EXPECT_EQ(placed(f->txtTransport_Qty, f), sale);
        EXPECT_TRUE(placed(f->Matrixpad1, f));
        EXPECT_EQ(f->lineSet(0).lines.columns.size(), 15);
        EXPECT_EQ(f->lineSet(0).table->table, k.lineTable());

        // Rights, applied after the new document was prepared.
        const QString r = QLatin1String(c.rights);
        EXPECT_EQ(f->cmdAddNew->isEnabled(), r.contains('I'));
        EXPECT_EQ(f->cmdDelete->isEnabled(), r.contains('D'));
        EXPECT_EQ(f->cmdSave->isEnabled(), r.contains('I') || r.contains('E'));

        // A new document: its proposed number under automatic numbering, else a number to type.
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_FALSE(f->IsChanged());
        EXPECT_EQ(f->txtDocno->isEnabled(), !c.automatic);
        EXPECT_EQ(f->txtDocno->text(), c.automatic ? QStringLiteral("N-00%1").arg(int(c.kind)) : QString());
        EXPECT_EQ(f->txtDocdate->Date(), QDate(2024, 3, 15));
        EXPECT_TRUE(f->chkPostGL->isChecked());
        EXPECT_EQ(f->cboVatType->currentIndex(), gobjKeelwork().vattype());
        EXPECT_EQ(f->cboEffactStock->currentIndex(), 0);
        EXPECT_TRUE(f->lblCopyMode->isHidden());
    }
    titles.removeDuplicates();
    EXPECT_EQ(titles.size(), 8);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Stored documents are shown from their store, moved through in number order, found and
// refreshed; a stored credit term and due date are shown as stored, not the person's.
TEST_P(TradingDocumentFormTest, MovesFindsAndRefreshesStoredDocuments) {
    for (const K kind : {K::CreditSale, K::PurchaseIncrease}) {
        const TradingKindRow& k = tradingKind(kind);
        SCOPED_TRACE(k.table.toStdString());
        insertHeader(k, QStringLiteral("D-002"), QStringLiteral("P01"), 7, u8("สอง"));
        insertHeader(k, QStringLiteral("D-001"), QStringLiteral("P02"), 0, u8("หนึ่ง"));
        insertHeader(k, QStringLiteral("D-003"), QStringLiteral("P01"), 15, u8("สาม"));
        TradingDocumentForm* f = open(kind);

        f->cmdFirst->click();
        EXPECT_EQ(f->txtDocno->text(), QStringLiteral("D-001"));
        EXPECT_EQ(f->txtDescription->text(), u8("หนึ่ง"));
        EXPECT_EQ(f->lblPersonname->text(), u8("คุณ สมหญิง"));
        EXPECT_EQ(f->txtDocno_gl->text(), QStringLiteral("D-001"));
        EXPECT_EQ(f->txtAmountvat->Value(), Decimal(14));
        EXPECT_FALSE(f->IsAddNew());
        f->cmdNext->click();
        EXPECT_EQ(f->txtDocno->text(), QStringLiteral("D-002"));
        EXPECT_EQ(f->txtcredit_term->Value(), Decimal(7));  // stored, not the person's 30
        EXPECT_EQ(f->txtDueDate->Date(), QDate(2024, 2, 8));
        const DocumentLines shown = f->lineSet(0).editor->lines();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown[0].text(1), u8("สินค้า D-002"));
        EXPECT_EQ(f->txttotal->Value(), Decimal(200));
        EXPECT_FALSE(f->IsChanged());
        f->cmdLast->click();
        f->cmdNext->click();
        EXPECT_EQ(f->txtDocno->text(), QStringLiteral("D-003"));
        f->cmdPrev->click();
        EXPECT_EQ(f->txtDocno->text(), QStringLiteral("D-002"));

        pickInSearch(0, QStringLiteral("D-003"));
        f->cmdFind->click();
        EXPECT_EQ(f->txtDocno->text(), QStringLiteral("D-003"));
        ASSERT_EQ(searchTitles.size(), 1);
        searchTitles.clear();

        // Another workstation's document shows after a refresh, which starts on the first.
        insertHeader(k, QStringLiteral("D-000"), QStringLiteral("P02"), 0, u8("ศูนย์"));
        f->cmdRefresh->click();
        EXPECT_EQ(f->txtDocno->text(), QStringLiteral("D-000"));
        EXPECT_EQ(f->txtDescription->text(), u8("ศูนย์"));
        EXPECT_TRUE(shownTexts().isEmpty()) << shownList();
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A purchase save the checks refuse writes nothing: no header, no lines, the series not
// advanced; the typed document stays on the form. A delete answered No removes nothing.
TEST_P(TradingDocumentFormTest, SaveAndDeleteAreRefusedAndWriteNothing) {
    for (const TradingKindRow& k : tradingKinds()) {
        if (k.isSale()) continue;
        SCOPED_TRACE(k.table.toStdString());
        numbering(k, true, QStringLiteral("A-0001"));
        TradingDocumentForm* f = open(k.kind);
        type(f->txtPersonid, QStringLiteral("P01"));
        type(f->txtDescription, QStringLiteral("typed"));
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{kOutsidePeriods});
        EXPECT_EQ(count(k.table), 0);
        EXPECT_EQ(count(k.lineTable()), 0);
        EXPECT_EQ(lastNumber(k), QStringLiteral("A-0001"));
        EXPECT_EQ(f->txtPersonid->Text(), QStringLiteral("P01"));
        EXPECT_EQ(f->txtDescription->text(), QStringLiteral("typed"));
        EXPECT_TRUE(f->IsAddNew());

        insertHeader(k, QStringLiteral("S-1"), QStringLiteral("P01"), 0, QStringLiteral("stored"));
        answers = {MsgAnswer::No};
        f->cmdRefresh->click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("S-1"));
        shown.clear();
        answers = {MsgAnswer::No};
        f->cmdDelete->click();
        EXPECT_EQ(shownTexts(), QStringList{kDeleteQuestion});
        EXPECT_EQ(count(k.table), 1);
        EXPECT_EQ(count(k.lineTable()), 1);
        EXPECT_TRUE(answers.empty());
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The first rule a save breaks is the one told: a document drawn into a billing note,
// receipt, supplier bill or payment before the rights (a new one by its typed number,
// before the insert right), the edit right before the period, and with numbers typed by
// hand the period before an empty number.
TEST_P(TradingDocumentFormTest, TheFirstRuleBrokenIsTheOneTold) {
    const QString drawn = u8("เลขที่เอกสาร  S-1\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    const QString noEdit = u8("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล ..");
    const struct {
        K kind;
        const char* drawnInto;  // the line table naming S-1; empty: none
        bool stored;            // S-1 shown, else a new document under the typed number
        const char* typed;
        const char* rights;
        QString first;
    } cases[] = {
        {K::CreditSale, "tb_ar_receipt_sub", true, "", "MI", drawn},
        {K::SalesReturn, "tb_ar_bill_sub", true, "", "MI", drawn},
        {K::CreditPurchase, "tb_ap_payment_sub", true, "", "MI", drawn},
        {K::PurchaseIncrease, "tb_ap_bill_sub", false, "S-1", "ME", drawn},
        {K::CreditSale, "", true, "", "MI", noEdit},
        {K::CreditSale, "", false, "", "MIE", kOutsidePeriods},
        {K::CashPurchase, "", false, "", "MIE", kOutsidePeriods},
    };
    for (const auto& c : cases) {
        const TradingKindRow& k = tradingKind(c.kind);
        SCOPED_TRACE(k.table.toStdString() + " " + c.drawnInto + " " + c.rights);
        setRights(tradingKind(c.kind).rightsKey, QLatin1String(c.rights));
        numbering(k, false, QString());
        if (c.stored) insertHeader(k, QStringLiteral("S-1"), QStringLiteral("P01"), 0, QStringLiteral("stored"));
        if (*c.drawnInto)
            conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docno_ref, rowitem) VALUES ('R-1', 'S-1', 1)")
                             .arg(QLatin1String(c.drawnInto)));
        TradingDocumentForm* f = open(c.kind);
        ASSERT_NE(f, nullptr);
        if (c.stored) {
            f->cmdFirst->click();
            ASSERT_EQ(f->txtDocno->text(), QStringLiteral("S-1"));
        } else {
            type(f->txtDocno, QLatin1String(c.typed));
        }
        type(f->txtDescription, QStringLiteral("typed"));
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{c.first});
        EXPECT_EQ(f->txtDescription->text().endsWith(QStringLiteral("typed")), true);
        for (const QString& table : {k.table, k.lineTable()}) conn.Execute(QStringLiteral("DELETE FROM %1").arg(table));
        if (*c.drawnInto) conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(c.drawnInto)));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A date typed that is no date is named as typed, on the page that holds its box, before
// any rule reads it; the document stays as typed and nothing is written.
TEST_P(TradingDocumentFormTest, AnImpossibleDateIsNamedAsTyped) {
    const struct {
        K kind;
        const char* box;
        const char* caption;
    } cases[] = {
        {K::CashSale, "txtDocdate", "วันที่เอกสาร"},
        {K::CreditPurchase, "txtDocdate", "วันที่เอกสาร"},
        {K::CreditSale, "txtDueDate", "วันนัดชำระ"},
        {K::CashPurchase, "txtdocdate_po", "วันที่ใบสั่งซื้อ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const TradingKindRow& k = tradingKind(c.kind);
        numbering(k, true, QStringLiteral("A-0001"));
        TradingDocumentForm* f = open(c.kind);
        auto* box = f->findChild<DateBox*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        type(f->txtPersonid, QStringLiteral("P01"));
        type(box, QStringLiteral("31022568"));
        ASSERT_EQ(box->Text(), QStringLiteral("31/02/2568"));
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8(c.caption) + u8(" [31/02/2568] ไม่ใช่วันที่ที่มีอยู่จริง โปรดระบุใหม่ ..")});
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->Text(), QStringLiteral("31/02/2568"));
        EXPECT_EQ(count(k.table), 0);
        EXPECT_EQ(lastNumber(k), QStringLiteral("A-0001"));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The person's name fills the room beside the code: a long name shown moves no box of the
// header, and the name is told whole by its tip.
TEST_P(TradingDocumentFormTest, APersonsNameMovesNothingInTheHeader) {
    const QString longName = u8("ห้างหุ้นส่วนจำกัด ร้านค้าส่งสินค้าอุปโภคบริโภคตัวอย่างชื่อยาวมาก สาขาสำนักงานใหญ่");
    conn.Execute(QStringLiteral("UPDATE tb_ar_person SET name = ? WHERE id = 'P01'"), {longName});
    conn.Execute(QStringLiteral("UPDATE tb_ap_person SET name = ? WHERE id = 'P01'"), {longName});
    for (K kind : {K::CashSale, K::CreditPurchase}) {
        SCOPED_TRACE(int(kind));
        TradingDocumentForm* f = open(kind);
        f->resize(1366, 690);
        QApplication::processEvents();
        QVector<QPoint> before;
        const QList<QWidget*> header = {f->txtDocno,       f->txtDocdate,  f->txtPersonid,
                                        f->txtDescription, f->txtDocno_Po, f->cboProductType};
        for (QWidget* w : header) before << w->mapTo(f, QPoint());
        const int codeWidth = f->txtPersonid->width();
        EXPECT_GE(codeWidth, f->txtPersonid->sizeHint().width());  // its buttons whole
        type(f->txtPersonid, QStringLiteral("P01"));
        QApplication::processEvents();
        ASSERT_FALSE(f->lblPersonname->text().isEmpty());
        EXPECT_TRUE(f->lblPersonname->toolTip().contains(longName));
        for (int i = 0; i < header.size(); ++i) EXPECT_EQ(header[i]->mapTo(f, QPoint()), before[i]) << i;
        EXPECT_EQ(f->txtPersonid->width(), codeWidth);
        EXPECT_GE(f->lblPersonname->width(), 10 * f->lblPersonname->fontMetrics().averageCharWidth());
    }

    // The salesperson's box on the others page keeps its own height, its buttons whole.
    TradingDocumentForm* f = open(K::SalesIncrease);
    f->resize(1366, 690);
    f->outerTabs->setCurrentIndex(f->pageIndex(OuterPage::Others));
    QApplication::processEvents();
    ASSERT_TRUE(f->txtSaleID->isVisible());
    EXPECT_LE(f->txtSaleID->height(), f->txtSaleID->sizeHint().height() + 4);
    EXPECT_GE(f->txtSaleID->width(), f->txtSaleID->sizeHint().width());
}

// A changed document asks before it is left: Cancel keeps it, No gives it up, Yes tries the
// save, which refuses, and the document stays.
TEST_P(TradingDocumentFormTest, AChangedDocumentAsksBeforeItIsLeft) {
    TradingDocumentForm* f = open(K::PurchaseReturn);
    type(f->txtDescription, QStringLiteral("changed"));
    ASSERT_TRUE(f->IsChanged());

    answers = {MsgAnswer::Cancel};
    f->cmdAddNew->click();
    EXPECT_EQ(shownTexts(), QStringList{kSaveQuestion});
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("changed"));
    EXPECT_TRUE(f->IsChanged());

    shown.clear();
    answers = {MsgAnswer::Yes};
    f->cmdExit->click();
    EXPECT_EQ(shownTexts(), (QStringList{kSaveQuestion, kOutsidePeriods}));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("changed"));

    shown.clear();
    answers = {MsgAnswer::No};
    f->cmdAddNew->click();
    EXPECT_EQ(shownTexts(), QStringList{kSaveQuestion});
    EXPECT_TRUE(f->txtDescription->text().isEmpty());
    EXPECT_FALSE(f->IsChanged());

    // Nothing changed: nothing asked.
    shown.clear();
    f->cmdAddNew->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(count(QStringLiteral("tb_sal_salereturn")), 0);
}

// The header follows the user: a person brings the credit term (not on a credit sale taken
// from a quotation), the term the due date; the ledger tab follows the number, and on the
// sales documents with the option on, so does the tax-invoice number. Ctrl with a digit
// shows a page of SSTab1 that the kind offers.
TEST_P(TradingDocumentFormTest, HeaderBoxesFollowThePersonTheTermAndTheNumber) {
    TradingDocumentForm* f = open(K::CreditPurchase);
    type(f->txtPersonid, QStringLiteral("P01"));
    EXPECT_EQ(f->lblPersonname->text(), u8("คุณ สมชาย"));
    EXPECT_EQ(f->txtcredit_term->Value(), Decimal(30));
    EXPECT_EQ(f->txtDueDate->Date(), QDate(2024, 4, 14));
    f->txtcredit_term->setValue(Decimal(0));
    EXPECT_TRUE(f->txtDueDate->IsEmpty());
    f->txtDocno_Po->setText(QStringLiteral("PO-1"));  // taken from an order: the term stays
    f->txtPersonid->setText(QString());
    type(f->txtPersonid, QStringLiteral("P01"));
    EXPECT_EQ(f->txtcredit_term->Value(), Decimal(0));
    f->txtDocno->setText(QStringLiteral("X-9"));
    EXPECT_EQ(f->txtDocno_gl->text(), QStringLiteral("X-9"));
    EXPECT_TRUE(f->txtTaxno->text().isEmpty());
    f->txtDescription->setText(QStringLiteral("desc"));
    EXPECT_EQ(f->txtDescription_GL->text(), QStringLiteral("desc"));
    // Leaving the description goes on into the first line.
    f->txtDescription->setFocus();
    QApplication::processEvents();
    press(Qt::Key_Tab);
    EXPECT_TRUE(f->Matrixpad1->isAncestorOf(QApplication::focusWidget()));
    // Left by a click on another box, it stays with that box, which takes what is typed.
    f->txtDescription->setFocus();
    QApplication::processEvents();
    QTest::mouseClick(f->txtTaxno, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->txtTaxno);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("IV7"));
    EXPECT_EQ(f->txtTaxno->text(), QStringLiteral("IV7"));
    f->txtTaxno->clear();
    f->txtTaxno->setFocus();  // the grid keeps its keys from the form
    QApplication::processEvents();
    press(Qt::Key_3, Qt::ControlModifier, QStringLiteral("3"));
    EXPECT_EQ(f->SSTab1->currentIndex(), 2);
    press(Qt::Key_4, Qt::ControlModifier, QStringLiteral("4"));  // no fourth page
    EXPECT_EQ(f->SSTab1->currentIndex(), 2);

    // The cash sale under automatic numbering with the tax-invoice number following.
    conn.Execute(QStringLiteral("UPDATE tb_sal_constant SET docnosimilar = 1"));
    numbering(tradingKind(K::CashSale), true, QStringLiteral("CS-0042"));
    f = open(K::CashSale);
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("CS-0042"));
    EXPECT_EQ(f->txtTaxno->text(), QStringLiteral("CS-0042"));
    press(Qt::Key_4, Qt::ControlModifier, QStringLiteral("4"));
    EXPECT_EQ(f->SSTab1->currentIndex(), 3);  // the remarks page
    EXPECT_EQ(f->SSTab1, f->innerTabs);

    // The description lines' print choice is the user's, per form.
    EXPECT_FALSE(f->chkPrintRowDesc->isChecked());
    f->chkPrintRowDesc->click();
    f = open(K::CashSale);
    EXPECT_TRUE(f->chkPrintRowDesc->isChecked());
    f = open(K::CreditSale);
    EXPECT_FALSE(f->chkPrintRowDesc->isChecked());

    // On the sales return a person typed brings the credit term; the transport page is off.
    f = open(K::SalesReturn);
    type(f->txtPersonid, QStringLiteral("P01"));
    EXPECT_EQ(f->txtcredit_term->Value(), Decimal(30));
    press(Qt::Key_2, Qt::ControlModifier, QStringLiteral("2"));
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The print button prints the stored document on the template the kind's print settings
// name (a new company names the shipped one): told what is missing first, then previewed,
// or, for a kind not previewed, sent to the printer only when the user says it is ready.
TEST_P(TradingDocumentFormTest, PrintTellsWhatIsMissingThenPrintsTheStoredDocument) {
    const QString savedPath = gs_apppath;
    gs_apppath = tempPath();
    const TradingKindRow& k = tradingKind(K::CreditSale);
    insertHeader(k, QStringLiteral("P-1"), QStringLiteral("P01"), 0, QStringLiteral("stored"));
    TradingDocumentForm* f = open(K::CreditSale);
    const auto print = [&] {
        shown.clear();
        f->cmdPrintForm->click();
        return shownTexts();
    };
    EXPECT_EQ(print(), QStringList{u8("โปรดทำการบันทึกข้อมูลการทำการพิมพ์..")});  // the new document
    f->cmdFirst->click();
    const QString path = QDir::toNativeSeparators(QDir(tempPath()).filePath(QStringLiteral("FormPrint/SALEDEBIT.S3")));
    EXPECT_EQ(print(), QStringList{u8("ไม่พบไฟล์ ") + path});
    conn.Execute(QStringLiteral("UPDATE tb_sys_printform SET filename = '' WHERE formid = ?"), {k.printCode});
    EXPECT_EQ(print(), QStringList{u8("โปรดระบุฟอร์มที่ต้องการพิมพ์ก่อน \r\n  1. ข้อมูลหลัก/ข้อมูลค่าคงที่ระบบ..")});

    formprint::installDefaultTemplates(tempPath());
    conn.Execute(QStringLiteral("UPDATE tb_sys_printform SET filename = 'SALEDEBIT.S3', preview = 1 WHERE formid = ?"),
                 {k.printCode});
    // The preview shows the stored document, not what the boxes hold now.
    f->txtDescription->setText(QStringLiteral("typed, not saved"));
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
    EXPECT_TRUE(previewed.contains(QStringLiteral("P-1"))) << previewed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(previewed.contains(u8("สินค้า P-1")));
    EXPECT_FALSE(f->printedSheet());

    // Not previewed: the printer question; No prints nothing.
    conn.Execute(QStringLiteral("UPDATE tb_sys_printform SET preview = 0 WHERE formid = ?"), {k.printCode});
    answers.push_back(MsgAnswer::No);
    EXPECT_EQ(print(), QStringList{u8("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย..")});
    EXPECT_FALSE(f->printedSheet());
    gs_apppath = savedPath;
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Every header column of each kind, shown on the form and read back from its boxes, is
// the document as its store reads it: each value has its box, and showing it changes none
// (the person's credit term does not replace the stored one).
TEST_P(TradingDocumentFormTest, EachKindShowsItsStoredHeaderAndMapsItBack) {
    const QDate feb(2024, 2, 1);
    const auto money = [](const char* text) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(text))); };
    const QMap<QString, QVariant> values = {{"docdate", feb},
                                            {"taxno", "TX1"},
                                            {"docno_po", "PO1"},
                                            {"docdate_po", QDate(2024, 1, 20)},
                                            {"docno_ref", "QT1"},
                                            {"docdate_ref", QDate(2024, 1, 10)},
                                            {"taxno_ref", "TR1"},
                                            {"taxdate_ref", QDate(2024, 1, 5)},
                                            {"taxvalue_ref", money("500")},
                                            {"duedate", QDate(2024, 3, 1)},
                                            {"credit_term", 29},
                                            {"personid", "P01"},
                                            {"saleid", "SP1"},
                                            {"description", u8("ขายของ")},
                                            {"product_type", 1},
                                            {"vattype", 0},
                                            {"taxtype", 2},
                                            {"vatrate", money("7")},
                                            {"discount", money("3")},
                                            {"discount_percent", money("1.5")},
                                            {"afterdiscount", money("197")},
                                            {"amount", money("197")},
                                            {"basevat", money("197")},
                                            {"amountvat", money("13.8")},
                                            {"taxmonth", 2},
                                            {"taxyear", 2024},
                                            {"effactstock", "N"},
                                            {"pay_chash", money("50")},
                                            {"pay_cheque", money("10")},
                                            {"pay_transfer", money("20")},
                                            {"pay_other", money("5")},
                                            {"pay_psd", money("3")},
                                            {"pay_convention", "S"},
                                            {"income_other", money("1")},
                                            {"transportid", "T1"},
                                            {"transport_unitid", "U1"},
                                            {"transport_rate", money("12.5")},
                                            {"transport_qty", money("2")},
                                            {"transport_value", money("25")},
                                            {"remark_1", "r1"},
                                            {"remark_2", "r2"},
                                            {"remark_3", "r3"},
                                            {"postgl", 0},
                                            {"editgl", 1},
                                            {"emprec", "E1"}};
    const auto fingerprint = [](const TradingDocument& d) {
        const auto date = [](const QDate& x) { return x.toString(Qt::ISODate); };
        return QStringList{d.docno,
                           date(d.docdate),
                           d.taxno,
                           d.personid,
                           d.saleid,
                           d.description,
                           d.docnoPo,
                           date(d.docdatePo),
                           d.docnoRef,
                           date(d.docdateRef),
                           d.taxnoRef,
                           date(d.taxdateRef),
                           d.taxvalueRef.toString(),
                           date(d.duedate),
                           QString::number(d.creditTerm),
                           QString::number(d.productType),
                           QString::number(d.vatType),
                           QString::number(d.taxType),
                           d.vatrate.toString(),
                           d.discount.toString(),
                           d.discountPercent.toString(),
                           d.afterDiscount.toString(),
                           d.basevat.toString(),
                           d.amountvat.toString(),
                           QString::number(d.taxmonth),
                           QString::number(d.taxyear),
                           QString::number(d.affectsStock),
                           d.payCash.toString(),
                           d.payCheque.toString(),
                           d.payTransfer.toString(),
                           d.payOther.toString(),
                           d.payWithholding.toString(),
                           d.incomeOther.toString(),
                           QString::number(d.feeBySeller),
                           d.transportId,
                           d.transportUnitId,
                           d.transportRate.toString(),
                           d.transportQty.toString(),
                           d.transportValue.toString(),
                           d.remark1,
                           d.remark2,
                           d.remark3,
                           QString::number(d.ledger.post),
                           QString::number(d.ledger.edit),
                           QString::number(d.lines.size())}
            .join(QLatin1Char('|'));
    };
    for (const TradingKindRow& k : tradingKinds()) {
        SCOPED_TRACE(k.table.toStdString());
        insertHeader(k, QStringLiteral("M-1"), QStringLiteral("P02"), 0, QString());
        for (const QString& column : k.headerColumns)
            if (values.contains(column))
                conn.Execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(k.table, column), {values[column]});
        // The totals agree with the line (200 bearing VAT, 1.5% off, VAT 7% of 197 = 13.79),
        // the VAT saved typed over by a satang.
        conn.Execute(QStringLiteral("UPDATE %1 SET vattype = 'V'").arg(k.lineTable()));
        const std::optional<TradingDocument> stored = TradingDocumentStore(conn).load(k.kind, QStringLiteral("M-1"));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->creditTerm, k.hasColumn(QStringLiteral("credit_term")) ? 29 : 0);
        TradingDocumentForm* f = open(k.kind);
        f->cmdFirst->click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("M-1"));
        EXPECT_EQ(fingerprint(f->document()), fingerprint(*stored));
        EXPECT_FALSE(f->IsChanged());
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// F12 on a stored document starts a copy of it: every field and line stays, the number is
// the series' next under automatic numbering and stays as typed under manual numbering.
TEST_P(TradingDocumentFormTest, F12CopiesTheShownDocument) {
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "manual");
        const TradingKindRow& k = tradingKind(K::CreditPurchase);
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.lineTable()));
        numbering(k, automatic, QStringLiteral("CP-0009"));
        insertHeader(k, QStringLiteral("D-1"), QStringLiteral("P01"), 12, u8("ต้นฉบับ"));
        TradingDocumentForm* f = open(K::CreditPurchase);
        f->cmdFirst->click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("D-1"));
        press(Qt::Key_F12);
        EXPECT_TRUE(f->lb_IsCopyMode);
        EXPECT_FALSE(f->lblCopyMode->isHidden());
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_EQ(f->txtDocno->text(), automatic ? QStringLiteral("CP-0009") : QStringLiteral("D-1"));
        EXPECT_EQ(f->txtDescription->text(), u8("ต้นฉบับ"));
        EXPECT_EQ(f->txtcredit_term->Value(), Decimal(12));
        EXPECT_EQ(f->lineSet(0).editor->lines().value(0).text(1), u8("สินค้า D-1"));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The number box follows the series for the life of the form: locked and grey under
// automatic numbering for a new, a stored and a copied document alike, open under manual
// numbering.
TEST_P(TradingDocumentFormTest, TheNumberBoxFollowsTheSeriesForEveryDocument) {
    const QColor grey(128, 128, 128);
    for (const K kind : {K::CashSale, K::CreditPurchase})
        for (const bool automatic : {true, false}) {
            const TradingKindRow& k = tradingKind(kind);
            SCOPED_TRACE(k.table.toStdString() + (automatic ? " automatic" : " manual"));
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.lineTable()));
            numbering(k, automatic, QStringLiteral("A-0001"));
            insertHeader(k, QStringLiteral("D-1"), QStringLiteral("P01"), 0, u8("เก็บไว้"));
            TradingDocumentForm* f = open(kind);
            const auto locked = [&](const char* step) {
                SCOPED_TRACE(step);
                EXPECT_EQ(f->txtDocno->isEnabled(), !automatic);
                EXPECT_EQ(f->txtDocno->palette().color(QPalette::Base) == grey, automatic);
            };
            locked("new");
            f->cmdFirst->click();
            ASSERT_EQ(f->txtDocno->text(), QStringLiteral("D-1"));
            ASSERT_FALSE(f->IsAddNew());
            locked("stored");
            f->cmdRefresh->click();
            ASSERT_EQ(f->txtDocno->text(), QStringLiteral("D-1"));
            locked("refreshed");
            press(Qt::Key_F12);
            ASSERT_TRUE(f->IsAddNew());
            locked("copied");
            press(Qt::Key_F12);
        }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// With no document of the kind: the moves show nothing, the find says there is nothing to
// find without asking to save, the refresh opens a blank document after the question.
TEST_P(TradingDocumentFormTest, AnEmptyKindHasNothingToMoveToOrFind) {
    TradingDocumentForm* f = open(K::PurchaseReturn);
    type(f->txtDescription, QStringLiteral("typed"));
    answers = {MsgAnswer::No};
    f->cmdNext->click();
    EXPECT_EQ(shownTexts(), QStringList{kSaveQuestion});
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("typed"));
    shown.clear();
    type(f->txtDescription, QStringLiteral("!"));
    f->cmdFind->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่มีข้อมูลให้ค้นหา..")});
    shown.clear();
    answers = {MsgAnswer::No};
    f->cmdRefresh->click();
    EXPECT_EQ(shownTexts(), QStringList{kSaveQuestion});
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_TRUE(f->txtDescription->text().isEmpty());
    EXPECT_TRUE(answers.empty());
}

INSTANTIATE_DB_TEST(TradingDocumentFormTest);
