// The sales forms with the documents they refer to and that refer to them, through the
// real widgets on both engines: a stored credit sale, return or increase shows its lines in
// line order with their exact values and "Ref." while a billing note or receipt names it;
// the retrieve buttons take a quotation into a cash or credit sale and a tax invoice into a
// return or increase; the trail button lists what refers to the document.
#include "control/Inkfield.h"
#include "db/DbValue.h"
#include "documents/trading/SalesLines.h"
#include "popups/frm_Sys_IsDocRef.h"
#include "support/ModalAnswers.h"
#include "support/OpenPeriods.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingFixture.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"
#include "widgets/DateBox.h"
#include "widgets/QuerySource.h"
#include "widgets/TallyField.h"
#include "widgets/frmSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using K = TradingKind;
using namespace salesline;

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }
QVariant money(const char* text) { return QVariant::fromValue(dec(text)); }

QString num(const Decimal& d) {
    QString t = d.toString();
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

// The lines holding a product: code, quantity, price, discount, amount, store, VAT, first
// description.
QStringList linesText(const DocumentLines& lines) {
    QStringList t;
    for (const DocumentLine& l : lines)
        if (!l.text(ProductCode).trimmed().isEmpty())
            t << QStringList{l.text(ProductCode),    num(l.amount(Quantity)),
                             num(l.amount(Price)),   num(l.amount(Discount)),
                             num(l.amount(Amount)),  l.text(Store),
                             num(l.amount(LineVat)), l.text(Desc1)}
                     .join(QLatin1Char('|'));
    return t;
}

}  // namespace

class SalesReferenceFormTest : public TradingFormTest {
protected:
    void SetUp() override {
        TradingFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, credit_term) VALUES "
                           "('C1', '01', 'One', 15), ('C2', '01', 'Two', 60)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_person (id, name) VALUES ('SP1', 'Seller')"));
        // Retrieved lines take the default store.
        conn.Execute(QStringLiteral("UPDATE tb_sal_constant SET storeini = 1, storedefault = 'S1'"));
        tradingtest::addSalesMasters(conn);
    }

    // A stored document of the kind: its header and its lines (product, quantity, price,
    // discount, amount, VAT, row), NULL where a text is given as nullptr.
    struct Line {
        const char* product;
        const char* quantity;
        const char* price;
        const char* discount;
        const char* amount;
        const char* vat;
        int row;
    };
    void stored(K kind, const QString& docno, const QString& taxno, std::initializer_list<Line> lines) {
        const TradingKindRow& k = tradingKind(kind);
        QString columns = QStringLiteral(
            "docno, docdate, taxno, personid, saleid, vattype, vatrate, discount, "
            "discount_percent, amountvat");
        QString marks = QStringLiteral("?, ?, ?, 'C2', 'SP1', 0, 7, 0, 0, 13.31");
        columns +=
            k.hasColumn(QStringLiteral("amount")) ? QStringLiteral(", amount") : QStringLiteral(", afterdiscount");
        marks += QStringLiteral(", 190");
        if (k.hasColumn(QStringLiteral("effactstock"))) {
            columns += QStringLiteral(", effactstock");
            marks += QStringLiteral(", 'N'");
        }
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(k.table, columns, marks),
                     {docno, QDate(2024, 2, 1), taxno});
        for (const Line& l : lines) {
            const auto value = [](const char* v) { return v ? money(v) : QVariant(); };
            conn.Execute(QStringLiteral("INSERT INTO %1 (docno, productid, productname, vattype, storeid, quantity, "
                                        "priceperunit, discount, total, vat, unit, desc_1, rowitem) "
                                        "VALUES (?, ?, 'item', 'V', 'S1', ?, ?, ?, ?, ?, 'U1', 'note', ?)")
                             .arg(k.lineTable()),
                         {docno, QLatin1String(l.product), value(l.quantity), value(l.price), value(l.discount),
                          value(l.amount), value(l.vat), l.row});
        }
    }

    // A billing note or a receipt with one line naming the number.
    void referTo(const char* table, const QString& docno, const QString& ref) {
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES (?, ?)").arg(QLatin1String(table)),
                     {docno, QDate(2024, 3, 1)});
        conn.Execute(
            QStringLiteral("INSERT INTO %1_sub (docno, docno_ref, rowitem) VALUES (?, ?, 1)").arg(QLatin1String(table)),
            {docno, ref});
    }

    // A quotation of customer C1 with lines of P1 (10 at 100 less 5) and P2 (4 at 60).
    void quotation(const QString& docno) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sal_quotation (docno, docdate, personid, saleid, credit_term, "
                                    "product_type, vattype, vatrate, discount_percent, discount, afterdiscount, "
                                    "amountvat, iscancel) VALUES (?, ?, 'C1', 'SP1', 45, 1, 1, 7, 0, 20, 1215, 0, 0)"),
                     {docno, QDate(2024, 1, 10)});
        conn.Execute(QStringLiteral("INSERT INTO tb_sal_quotation_sub (docno, productid, productname, vattype, unit, "
                                    "desc_1, quantity, priceperunit, discount, rowitem) VALUES "
                                    "(?, 'P1', 'one', 'V', 'U1', 'q', 10, 100, 5, 1), "
                                    "(?, 'P2', 'two', 'N', 'U1', '', 4, 60, 0, 2)"),
                     {docno, docno});
    }
};

// A stored credit sale, return and increase show their lines on consecutive rows in line
// order, values kept to their four places (NULL as 0), the stock effect as stored and
// "Ref." exactly while a billing note or receipt names them; the cash sale has no mark.
TEST_P(SalesReferenceFormTest, AStoredDocumentShowsItsLinesAndItsReferenceMark) {
    for (const K kind : {K::CreditSale, K::SalesReturn, K::SalesIncrease, K::CashSale}) {
        const TradingKindRow& k = tradingKind(kind);
        SCOPED_TRACE(k.table.toStdString());
        stored(kind, QStringLiteral("D'1"), QStringLiteral("T1"),
               {{"P2", "1", "50", nullptr, "50", nullptr, 7},
                {"P1", "1234.5", "2.3456", "0.0001", "2895.6431", "13.3100", 1},
                {"P1", nullptr, "1", "0", "0", "0", 3}});
        stored(kind, QStringLiteral("D2"), QStringLiteral("T2"), {{"P1", "1", "1", "0", "1", "0", 1}});
        if (kind != K::CashSale)
            referTo(kind == K::SalesReturn ? "tb_ar_receipt" : "tb_ar_bill", QStringLiteral("B%1").arg(int(kind)),
                    QStringLiteral("D'1"));

        TradingDocumentForm* f = open(kind);
        EXPECT_EQ(f->lblUse_yn != nullptr, kind != K::CashSale);
        f->lb_IsCopyMode = true;
        f->cmdFirst->click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("D'1"));
        EXPECT_FALSE(f->lb_IsCopyMode);
        EXPECT_EQ(linesText(f->lineGrid->lines()), (QStringList{"P1|1234.5|2.3456|0.0001|2895.6431|S1|13.31|note",
                                                                "P1|0|1|0|0|S1|0|note", "P2|1|50|0|50|S1|0|note"}));
        const DocumentLine first = f->document().lines.value(0);
        EXPECT_EQ(first.amount(Quantity), dec("1234.5"));
        EXPECT_EQ(first.amount(Price), dec("2.3456"));
        EXPECT_EQ(first.amount(Amount), dec("2895.6431"));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("13.31"));
        if (k.hasColumn(QStringLiteral("effactstock"))) {
            EXPECT_EQ(f->cboEffactStock->currentIndex(), 1);
        }
        if (f->lblUse_yn) {
            EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
        }
        EXPECT_FALSE(f->IsChanged());

        f->cmdNext->click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("D2"));
        EXPECT_EQ(linesText(f->lineGrid->lines()), QStringList{"P1|1|1|0|1|S1|0|note"});
        if (f->lblUse_yn) {
            EXPECT_EQ(f->lblUse_yn->text(), QString());
        }
        f->cmdAddNew->click();
        if (f->lblUse_yn) {
            EXPECT_EQ(f->lblUse_yn->text(), QString());
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The retrieve button of a cash or credit sale: a blank number, an unknown one, a cancelled
// one and one fully delivered are told and change nothing; an open quotation brings its
// customer, salesperson, date, product type, VAT terms, discount, (credit sale) credit term
// and its open lines into the default store, replacing what the grid held, and asks no
// repricing question.
TEST_P(SalesReferenceFormTest, TheRetrieveButtonTakesAQuotationOver) {
    quotation(QStringLiteral("Q1"));
    quotation(QStringLiteral("QX"));
    conn.Execute(QStringLiteral("UPDATE tb_sal_quotation SET iscancel = 1 WHERE docno = 'QX'"));
    quotation(QStringLiteral("QS"));
    stored(K::CreditSale, QStringLiteral("SD1"), QString(),
           {{"P1", "10", "1", "0", "10", "0", 1}, {"P2", "4", "1", "0", "4", "0", 2}});
    stored(K::CashSale, QStringLiteral("SC1"), QString(),
           {{"P1", "3", "1", "0", "3", "0", 1}, {"P2", "4", "1", "0", "4", "0", 2}});
    conn.Execute(QStringLiteral("UPDATE tb_sal_saledebit SET docno_ref = 'QS'"));
    conn.Execute(QStringLiteral("UPDATE tb_sal_salecash SET docno_ref = 'Q1'"));  // 3 of P1, all of P2 taken

    const struct {
        const char* number;
        const char* message;  // empty: taken over
    } refusals[] = {{"  ", "โปรดระบุ ใบเสนอราคา..."},
                    {"NONE", "ไม่พบ ใบเสนอราคา [NONE]"},
                    {"QX", "ไม่พบ ใบเสนอราคา [QX]"},
                    {"QS", "ไม่พบ ใบเสนอราคา [QS]"}};
    for (const K kind : {K::CashSale, K::CreditSale}) {
        SCOPED_TRACE(tradingKind(kind).table.toStdString());
        TradingDocumentForm* f = open(kind);
        ASSERT_TRUE(f->cmdRetrieve_ref->isVisibleTo(f));
        EXPECT_FALSE(f->cmdRetrieve_tax->isVisibleTo(f));
        typeCell(f, 1, ProductCode, QStringLiteral("P2"));
        const QStringList typed = linesText(f->lineGrid->lines());
        for (const auto& r : refusals) {
            shown.clear();
            f->txtdocno_ref->setText(QString::fromUtf8(r.number));
            f->cmdRetrieve_ref->click();
            EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf8(r.message)});
            EXPECT_EQ(linesText(f->lineGrid->lines()), typed);
        }

        shown.clear();
        f->txtdocno_ref->setText(QStringLiteral("Q1"));
        f->cmdRetrieve_ref->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_EQ(linesText(f->lineGrid->lines()), QStringList{"P1|7|100|5|695|S1|0|q"});
        EXPECT_EQ(f->txtPersonid->Text(), QStringLiteral("C1"));
        EXPECT_TRUE(f->lblPersonname->text().contains(QStringLiteral("One")));
        EXPECT_EQ(f->txtSaleID->Text(), QStringLiteral("SP1"));
        EXPECT_EQ(f->txtdocdate_ref->Date(), QDate(2024, 1, 10));
        EXPECT_EQ(f->cboProductType->currentIndex(), 1);
        EXPECT_EQ(f->cboVatType->currentIndex(), 1);
        EXPECT_EQ(f->txtvatrate->Value(), Decimal(7));
        EXPECT_EQ(f->txtdiscount->Value(), Decimal(20));
        EXPECT_EQ(f->txttotal->Value(), Decimal(695));
        if (kind == K::CreditSale) {
            EXPECT_EQ(f->txtcredit_term->Value(), Decimal(45));                // not C1's 15
            EXPECT_EQ(f->txtDueDate->Date(), QDate(2024, 3, 15).addDays(45));  // the term's due date
        }
        EXPECT_TRUE(f->IsChanged());
        const TradingDocument d = f->document();
        EXPECT_EQ(d.docnoRef, QStringLiteral("Q1"));
        EXPECT_EQ(d.personid, QStringLiteral("C1"));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The retrieve button of a return or increase: a blank number is told; a credit sale's tax
// invoice brings every line at its full quantity with empty descriptions, its customer,
// salesperson, date, value and VAT terms; a number no sale has empties the grid and keeps
// the header.
TEST_P(SalesReferenceFormTest, TheRetrieveButtonTakesATaxInvoiceOver) {
    stored(K::CreditSale, QStringLiteral("SD1"), QStringLiteral("TX'1"),
           {{"P1", "10", "20", "1", "199", "13.93", 1},
            {"P2", "10", "5", "0", "50", "0", 2},
            {"P1", "10", "1", "0", "10", "0.7", 5}});
    for (const K kind : {K::SalesReturn, K::SalesIncrease}) {
        SCOPED_TRACE(tradingKind(kind).table.toStdString());
        TradingDocumentForm* f = open(kind);
        ASSERT_TRUE(f->cmdRetrieve_tax->isVisibleTo(f));
        EXPECT_FALSE(f->cmdRetrieve_ref->isVisibleTo(f));
        shown.clear();
        f->cmdRetrieve_tax->click();
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("โปรดระบุ เลขที่ใบกำกับอ้างอิง..")});

        typeCell(f, 1, ProductCode, QStringLiteral("P2"));
        f->txttaxno_ref->setText(QStringLiteral("TX'1"));
        f->cmdRetrieve_tax->click();
        EXPECT_EQ(linesText(f->lineGrid->lines()),
                  (QStringList{"P1|10|20|1|199|S1|13.93|", "P2|10|5|0|50|S1|0|", "P1|10|1|0|10|S1|0.7|"}));
        EXPECT_EQ(f->txtPersonid->Text(), QStringLiteral("C2"));
        EXPECT_EQ(f->txtSaleID->Text(), QStringLiteral("SP1"));
        EXPECT_EQ(f->txttaxdate_ref->Date(), QDate(2024, 2, 1));
        EXPECT_EQ(f->txtTaxvalue_ref->Value(), Decimal(190));
        EXPECT_EQ(f->cboVatType->currentIndex(), 0);
        EXPECT_EQ(f->totalsPanel->txtSumAmount->Value(), Decimal(30));
        EXPECT_EQ(f->txttotal->Value(), Decimal(259));
        EXPECT_EQ(f->txttaxno_ref->Text(), QStringLiteral("TX'1"));
        EXPECT_TRUE(f->IsChanged());

        f->txttaxno_ref->setText(QStringLiteral("NONE"));
        f->cmdRetrieve_tax->click();
        EXPECT_TRUE(linesText(f->lineGrid->lines()).isEmpty());
        EXPECT_EQ(f->txttotal->Value(), Decimal());
        EXPECT_EQ(f->txtPersonid->Text(), QStringLiteral("C2"));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A reference number typed and left brings its invoice's date and value without the
// button (the lines stay); a note without them is refused and keeps what was typed.
TEST_P(SalesReferenceFormTest, ATypedReferenceBringsItsDateAndValue) {
    stored(K::CreditSale, QStringLiteral("SD1"), QStringLiteral("TX1"), {{"P1", "10", "20", "1", "199", "13.93", 1}});
    openPeriods(conn);
    for (const K kind : {K::SalesReturn, K::SalesIncrease}) {
        SCOPED_TRACE(tradingKind(kind).table.toStdString());
        TradingDocumentForm* f = open(kind);
        f->txtDocdate->setDate(QDate(2024, 3, 1));
        f->chkPostGL->setChecked(false);
        type(f->txtPersonid, QStringLiteral("C1"));
        type(f->txtTaxno, QStringLiteral("N-") + tradingKind(kind).stockType);
        type(f->txttaxno_ref, QStringLiteral("NOPE"));
        typeCell(f, 1, ProductCode, QStringLiteral("P2"));
        EXPECT_EQ(f->txtTaxvalue_ref->Value(), Decimal());
        EXPECT_EQ(f->document().taxdateRef, QDate());
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{kNoTaxInvoiceReference});
        EXPECT_TRUE(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(tradingKind(kind).table)).isEmpty());
        EXPECT_EQ(f->txttaxno_ref->Text(), QStringLiteral("NOPE"));

        f->txttaxno_ref->Text1()->clear();
        type(f->txttaxno_ref, QStringLiteral("TX1"));
        f->txtDescription->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(f->txttaxdate_ref->Date(), QDate(2024, 2, 1));
        EXPECT_EQ(f->txtTaxvalue_ref->Value(), Decimal(190));
        EXPECT_EQ(f->lineGrid->lines().value(0).text(ProductCode), QStringLiteral("P2"));  // the lines are the button's
        EXPECT_EQ(f->txtPersonid->Text(), QStringLiteral("C1"));
        const TradingDocument d = f->document();
        EXPECT_EQ(d.taxdateRef, QDate(2024, 2, 1));
        EXPECT_EQ(d.taxvalueRef, Decimal(190));
        answers.push_back(MsgAnswer::No);
        f->close();
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The trail button of a credit sale, return or increase lists the billing notes and
// receipts that name the document shown; on a new document the list stays empty.
TEST_P(SalesReferenceFormTest, TheTrailButtonListsWhatRefersToTheDocument) {
    stored(K::CreditSale, QStringLiteral("SD1"), QString(), {});
    referTo("tb_ar_bill", QStringLiteral("B1"), QStringLiteral("SD1"));
    referTo("tb_ar_receipt", QStringLiteral("R1"), QStringLiteral("SD1"));
    QStringList seen;
    for (const K kind : {K::CreditSale, K::SalesReturn, K::SalesIncrease}) {
        TradingDocumentForm* f = open(kind);
        ASSERT_TRUE(f->cmdIsDocRef->isVisibleTo(f));
        f->cmdFirst->click();
        if (kind != K::CreditSale) f->txtDocno->setText(QString());  // a new document
        const WindowAnswer<frm_Sys_IsDocRef> trail([&](frm_Sys_IsDocRef& w) {
            seen << w.windowTitle();
            if (seen.size() == 1) seen << w.lblAmount->text();
            w.close();
        });
        f->cmdIsDocRef->click();
    }
    TradingDocumentForm* cash = open(K::CashSale);
    EXPECT_FALSE(cash->cmdIsDocRef->isVisibleTo(cash));
    EXPECT_EQ(seen,
              (QStringList{"เส้นทางเอกสาร : SD1", "จำนวนเอกสาร     2    รายการ", "เส้นทางเอกสาร : ", "เส้นทางเอกสาร : "}));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// F7 in a reference box lists what may be taken over (the quotations in force with
// something open; the sales' tax invoices) and the pick fills the box; nothing else changes
// until the retrieve button.
TEST_P(SalesReferenceFormTest, F7InAReferenceBoxFindsWhatMayBeTakenOver) {
    ScopedAnswers answering;
    quotation(QStringLiteral("Q1"));
    quotation(QStringLiteral("QX"));
    conn.Execute(QStringLiteral("UPDATE tb_sal_quotation SET iscancel = 1 WHERE docno = 'QX'"));
    stored(K::CashSale, QStringLiteral("SC1"), QStringLiteral("TX1"), {});
    const struct {
        K kind;
        Inkfield* TradingDocumentForm::*box;
        QStringList listed;
    } cases[] = {{K::CreditSale, &TradingDocumentForm::txtdocno_ref, {"Q1"}},
                 {K::SalesIncrease, &TradingDocumentForm::txttaxno_ref, {"TX1"}}};
    for (const auto& c : cases) {
        TradingDocumentForm* f = open(c.kind);
        Inkfield* box = f->*c.box;
        QStringList listed, titles;
        answering.searchWindow([&](frmSearch& w) {
            titles << w.windowTitle();
            w.Adodc1->FetchAll();
            for (int r = 0; r < w.Adodc1->FetchedCount(); ++r) listed << textFromDb(w.Adodc1->ValueAt(r, 0));
            w.cmdOk->click();
        });
        QTest::keyClick(box->Text1(), Qt::Key_F7);
        answering.searchWindow(nullptr);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(titles.size(), 1);
        EXPECT_EQ(box->Text(), c.listed.value(0));
        EXPECT_TRUE(linesText(f->lineGrid->lines()).isEmpty());
        EXPECT_EQ(f->txtPersonid->Text(), QString());
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A look-up that cannot run is reported under its step and changes nothing: the quotation
// is then not found, the tax invoice's lines stay as typed, the reference mark stays off.
TEST_P(SalesReferenceFormTest, ALookUpThatCannotRunIsReportedAndChangesNothing) {
    quotation(QStringLiteral("Q1"));
    stored(K::CreditSale, QStringLiteral("SD1"), QStringLiteral("TX1"), {{"P1", "1", "1", "0", "1", "0", 1}});
    referTo("tb_ar_bill", QStringLiteral("B1"), QStringLiteral("SD1"));
    dropView(QStringLiteral("v_sal_aunion_sale_sub"));
    dropTable(QStringLiteral("tb_ar_bill_sub"));

    TradingDocumentForm* sale = open(K::CreditSale);
    sale->cmdFirst->click();
    ASSERT_EQ(sale->txtDocno->text(), QStringLiteral("SD1"));
    EXPECT_EQ(sale->lblUse_yn->text(), QString());
    EXPECT_TRUE(errors.contains(QStringLiteral("us_set_lockcontrol"))) << noErrors();
    sale->cmdAddNew->click();
    typeCell(sale, 1, ProductCode, QStringLiteral("P2"));
    shown.clear();
    errors.clear();
    sale->txtdocno_ref->setText(QStringLiteral("Q1"));
    sale->cmdRetrieve_ref->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_exist_docno")});
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ไม่พบ ใบเสนอราคา [Q1]")});
    EXPECT_EQ(linesText(sale->lineGrid->lines()).size(), 1);
    EXPECT_EQ(sale->txtPersonid->Text(), QString());

    TradingDocumentForm* note = open(K::SalesReturn);
    typeCell(note, 1, ProductCode, QStringLiteral("P2"));
    const QStringList typed = linesText(note->lineGrid->lines());
    errors.clear();
    note->txttaxno_ref->setText(QStringLiteral("TX1"));
    note->cmdRetrieve_tax->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("cmdRetrieve_tax_Click")});
    EXPECT_EQ(linesText(note->lineGrid->lines()), typed);
}

INSTANTIATE_DB_TEST(SalesReferenceFormTest);
