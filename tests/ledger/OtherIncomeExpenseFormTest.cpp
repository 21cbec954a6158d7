// The other income and the other expense driven through their one window on both
// engines, a table of cases: the amounts typed give the VAT, the grand total and the
// withholding, the template proposes the voucher, the save stores the row with its tax row
// and staged voucher under the number taken, the stored document shows as stored and
// saves again unchanged (typed discount and withholding kept), prints on its own template
// from what is stored, and deletes with its rows; a refused save keeps the typed document.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "documents/PostedState.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/frmFormPrint.h"
#include "forms/AccountAmountGrid.h"
#include "ledger/OtherIncomeExpenseForm.h"
#include "pages/LedgerTab.h"
#include "postings/TaxRowWriter.h"
#include "support/MasterFormFixture.h"
#include "support/OpenPeriods.h"
#include "support/PdfText.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using formprint::PrintTarget;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

struct FormCase {
    const char* name;
    OtherKind kind;
    bool automatic;  // the series numbers the document
};

class OtherIncomeExpenseFormDbTest : public MasterFormTest {
protected:
    OtherIncomeExpenseFormDbTest() : MasterFormTest({QStringLiteral("901_S1"), QStringLiteral("902_S1")}, true) {}

    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gd_defaultdate = QDate(2024, 3, 15);
        gbGlRealTime = false;
        openPeriods(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, tax_status) VALUES ('C1', ?, '1')"),
                     {u8("ลูกค้าหนึ่ง")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name, tax_status) VALUES ('S1', ?, '2')"),
                     {u8("ผู้ขายหนึ่ง")});
        conn.Execute(QStringLiteral(
            "INSERT INTO tb_gl_book (bookid, bookname, formname) VALUES ('OX', 'other', 'VOUCHER.VOU')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('BR1', 'main')"));
        struct Row {
            const char *tempid, *accno, *drcr, *varid;
        };
        const Row rows[] = {{"TI", "1100", "DR", "C7"}, {"TI", "1200", "DR", "C5"}, {"TI", "4100", "CR", "C3"},
                            {"TI", "2100", "CR", "C4"}, {"TE", "5100", "DR", "C3"}, {"TE", "1300", "DR", "C4"},
                            {"TE", "2200", "CR", "C5"}, {"TE", "2000", "CR", "C7"}};
        for (const char* t : {"TI", "TE"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_template (tempid, tempname, branchid, bookid, description) "
                                        "VALUES (?, ?, 'BR1', 'OX', ?)"),
                         {QLatin1String(t), QLatin1String(t), u8("รายการของ @PER_NAME")});
        int n = 0;
        for (const Row& r : rows)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_template_sub (tempid, rowitem, accno, accname, drcr, varid) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {QLatin1String(r.tempid), ++n, QLatin1String(r.accno), QLatin1String(r.accno),
                          QLatin1String(r.drcr), QLatin1String(r.varid)});
        conn.Execute(
            QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'OI-0001', pattern = NULL WHERE id = "
                           "'GL004'"));
        conn.Execute(
            QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'OE-0001', pattern = NULL WHERE id = "
                           "'GL005'"));
    }

    OtherIncomeExpenseForm* open(OtherKind kind) {
        return openForm<OtherIncomeExpenseForm>([kind] { return new OtherIncomeExpenseForm(kind); });
    }
    void setAutomatic(OtherKind kind, bool on) {
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = ? WHERE id = ?"),
                     {on ? 1 : 0, kind == OtherKind::Income ? QStringLiteral("GL004") : QStringLiteral("GL005")});
    }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return toInteger(conn.Scalar(sql, values)); }
    // Every column of the stored row, for a comparison before and after.
    QVariantList storedRow(const QString& table, const QString& docno) {
        QSqlQuery q = conn.Query(QStringLiteral("SELECT * FROM %1 WHERE docno = ?").arg(table), {docno});
        QVariantList out;
        if (!q.next()) return out;
        for (int i = 0; i < q.record().count(); ++i)
            // Who saved it and how often.
            if (q.record().fieldName(i).compare(QLatin1String("emprec"), Qt::CaseInsensitive) != 0 &&
                q.record().fieldName(i).compare(QLatin1String("docversion"), Qt::CaseInsensitive) != 0)
                out << q.value(i).toString();
        return out;
    }
    // Types over the box's value, as the user does over its selected text.
    void typeNumber(TallyField* f, const char* text) {
        f->setFocus();
        f->selectAll();
        type(f, QLatin1String(text));
    }
    // Prints from the form, answering the preview; the texts it drew.
    QStringList printed(OtherIncomeExpenseForm* f) {
        QStringList texts;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* w = qobject_cast<formprint::frmFormPrint*>(QApplication::activeModalWidget());
            if (!w) return;
            for (const formprint::PrintedPage& page : w->pages())
                for (const formprint::PageOp& op : page.ops)
                    if (op.kind == formprint::PageOp::Kind::Text) texts << op.text;
            w->reject();
        });
        timer.start();
        f->cmdPrintForm->click();
        timer.stop();
        return texts;
    }
};

class OtherIncomeExpenseFormCases : public OtherIncomeExpenseFormDbTest {};

TEST_P(OtherIncomeExpenseFormCases, BothKindsTypeSaveShowResavePrintAndDelete) {
    const QString savedPath = gs_apppath;
    gs_apppath = tempPath();
    formprint::installDefaultTemplates(tempPath());
    for (const FormCase& c :
         {FormCase{"IncomeAutomatic", OtherKind::Income, true}, FormCase{"ExpenseTyped", OtherKind::Expense, false}}) {
        SCOPED_TRACE(c.name);
        const OtherKindRow& k = otherKind(c.kind);
        setAutomatic(c.kind, c.automatic);
        OtherIncomeExpenseForm* f = open(c.kind);
        EXPECT_EQ(f->txtvatrate->Value(), dec("7"));
        EXPECT_EQ(f->txttaxtype_percent->Value(), c.kind == OtherKind::Income ? dec("3") : Decimal());
        const bool income = c.kind == OtherKind::Income;
        const QString docno = c.automatic ? QStringLiteral("OI-0001") : QStringLiteral("EX-9");
        if (c.automatic) {
            EXPECT_EQ(f->txtDocno->text(), docno);
            EXPECT_EQ(f->txtTaxno->text(), docno);  // the tax-invoice number follows the number
        } else {
            type(f->txtDocno, docno);
            type(f->txtTaxno, QStringLiteral("TX-9"));
            f->txtTaxdate->setDate(QDate(2024, 3, 15));  // the filing month and year follow
            typeNumber(f->txttaxtype_percent, "3");
        }
        type(f->txtPersonid, income ? QStringLiteral("C1") : QStringLiteral("S1"));
        EXPECT_EQ(f->cboTaxType->currentIndex(), income ? 1 : 2);  // the person's withholding type
        typeNumber(f->txtDoc_Total, "10000");
        EXPECT_EQ(f->txtDoc_CalVat->Value(), dec("10000"));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("700"));
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("10700"));
        EXPECT_EQ(f->txttaxtype_value->Value(), dec("300"));
        type(f->txtTempID, income ? QStringLiteral("TI") : QStringLiteral("TE"));
        EXPECT_EQ(f->ledgerTab->entry().lines.size(), 4);
        EXPECT_EQ(f->ledgerTab->entry().book, QStringLiteral("OX"));
        EXPECT_EQ(f->txtDescription->text(), (income ? u8("รายการของ ลูกค้าหนึ่ง") : u8("รายการของ ผู้ขายหนึ่ง")));

        // A typed discount amount and a typed withholding amount stand for themselves.
        typeNumber(f->txtdiscount, "100");
        EXPECT_EQ(f->txtDiscount_percent->Value(), Decimal());
        EXPECT_EQ(f->txtAmountvat->Value(), dec("693"));
        typeNumber(f->txttaxtype_value, "250");
        EXPECT_EQ(f->txttaxtype_percent->Value(), Decimal());
        if (!income) {
            EXPECT_EQ(f->ledgerTab->entry().lines.value(2).credit, dec("250"));  // the expense's voucher follows
        }
        f->ledgerTab->refresh();
        EXPECT_TRUE(postings::totalsOf(f->ledgerTab->entry().lines).balanced());

        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE docno = ? AND apprecord = 'SYS'").arg(k.table),
                        {docno}),
                  1);
        const postings::PostingSource source{QStringLiteral("SYS"), k.postingKind, docno, QString()};
        const QVector<postings::TaxRow> tax = postings::TaxRowWriter(conn).find(source);
        ASSERT_EQ(tax.size(), 1);
        EXPECT_EQ(tax[0].taxno, c.automatic ? docno : QStringLiteral("TX-9"));
        EXPECT_EQ(tax[0].vat, dec("693"));
        EXPECT_EQ(tax[0].amount, dec("9900"));
        const std::optional<postings::StagedVoucher> staged = stagedVoucherOf(conn, source);
        ASSERT_TRUE(staged);
        EXPECT_EQ(staged->lines.size(), 4);
        EXPECT_TRUE(f->IsAddNew());  // a blank document follows the save

        // Found through the kind's own search, shown as stored, saved again unchanged.
        const QVariantList before = storedRow(k.table, docno);
        pickInSearch(0, docno);
        f->cmdFind_click();
        ASSERT_FALSE(f->IsAddNew());
        EXPECT_EQ(f->txtDocno->text(), docno);
        ASSERT_FALSE(searchTitles.isEmpty());
        EXPECT_EQ(searchTitles.last(), income ? u8("ค้นหา รายได้อื่น ๆ..") : u8("ค้นหา ค่าใช้จ่ายอื่น ๆ.."));
        EXPECT_EQ(f->txtdiscount->Value(), dec("100"));
        EXPECT_EQ(f->txttaxtype_value->Value(), dec("250"));
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("10593"));
        EXPECT_EQ(f->ledgerTab->entry().lines.size(), 4);
        EXPECT_EQ(f->cboTaxYear->currentText(), QString::number(gobjKeelwork().Year2Default(2024)));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(storedRow(k.table, docno), before);
        EXPECT_EQ(stagedVoucherOf(conn, source)->lines, staged->lines);

        // Printed from what is stored, on the kind's own template.
        ASSERT_TRUE(f->showKey({docno, QStringLiteral("SYS")}));
        shown.clear();
        const QStringList texts = printed(f);
        EXPECT_TRUE(shown.empty()) << shownList();
        for (const QString& t :
             {docno, QStringLiteral("10,593.00"), QStringLiteral("10,343.00"), QStringLiteral("250.00")})
            EXPECT_TRUE(texts.contains(t)) << t.toStdString() << texts.join(QLatin1Char('|')).toStdString();

        // Its voucher on the book's voucher template, to PDF.
        const QString voucherPdf = tempPath() + QStringLiteral("/voucher-") + k.printCode + QStringLiteral(".pdf");
        EXPECT_TRUE(f->ledgerTab->printVoucher(PrintTarget::Pdf, voucherPdf)) << shownList();
        for (const QString& t : {docno, QStringLiteral("10,593.00")})
            EXPECT_TRUE(pdfText(voucherPdf).contains(t)) << t.toStdString();

        // Changed: the amount typed anew; the tax row and the voucher follow.
        typeNumber(f->txtDoc_Total, "20000");
        EXPECT_EQ(f->txtAmountvat->Value(), dec("1393"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(postings::TaxRowWriter(conn).find(source).value(0).vat, dec("1393"));
        EXPECT_EQ(postings::totalsOf(stagedVoucherOf(conn, source)->lines).debit, dec("21293"));

        // Copied (F12): a new document of the shown values under its own number.
        ASSERT_TRUE(f->showKey({docno, QStringLiteral("SYS")}));
        f->txtDescription->setFocus();
        press(Qt::Key_F12);
        ASSERT_TRUE(f->IsAddNew());
        EXPECT_EQ(f->txtDoc_Total->Value(), dec("20000"));
        const QString copy = c.automatic ? QStringLiteral("OI-0002") : QStringLiteral("EX-10");
        if (c.automatic) {
            EXPECT_EQ(f->txtDocno->text(), copy);
        } else {
            retype(f->txtDocno, copy);
            retype(f->txtTaxno, QStringLiteral("TX-10"));
        }
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        const postings::PostingSource copied = source.withDocno(copy);
        EXPECT_EQ(postings::TaxRowWriter(conn).find(copied).size(), 1);
        EXPECT_EQ(stagedVoucherOf(conn, copied)->lines.size(), 4);
        EXPECT_EQ(postings::TaxRowWriter(conn).find(source).size(), 1);

        for (const QString& no : {copy, docno}) {
            ASSERT_TRUE(f->showKey({no, QStringLiteral("SYS")}));
            answers.push_back(MsgAnswer::Yes);
            f->cmdDelete_Click();
            EXPECT_TRUE(postings::TaxRowWriter(conn).find(source.withDocno(no)).isEmpty());
            EXPECT_FALSE(stagedVoucherOf(conn, source.withDocno(no)));
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.table)), 0);
    }
    gs_apppath = savedPath;
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The window proposes a number that another workstation's save takes meanwhile: the
// window's save takes the next one and says so, and the blank document after it proposes a
// number still free.
TEST_P(OtherIncomeExpenseFormCases, ASaveThatLostItsNumberSaysWhichItTookAndTheNextProposalIsFree) {
    setAutomatic(OtherKind::Income, true);
    OtherIncomeExpenseForm* f = open(OtherKind::Income);
    ASSERT_EQ(f->txtDocno->text(), QStringLiteral("OI-0001"));
    type(f->txtPersonid, QStringLiteral("C1"));
    typeNumber(f->txtDoc_Total, "1000");
    type(f->txtTempID, QStringLiteral("TI"));
    {
        // The other workstation's save of the same kind, numbered by the series.
        OtherIncomeExpense other = f->document();
        Transaction tx(conn);
        try {
            ASSERT_EQ(OtherIncomeExpenseStore(conn).save(other, {}, QStringLiteral("OI-0001")).number,
                      QStringLiteral("OI-0001"));
        } catch (const DocumentFault& fault) {
            FAIL() << fault.message.toStdString();
        }
        tx.commit();
    }
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    const QString table = otherKind(OtherKind::Income).table;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE docno = 'OI-0002'").arg(table)), 1);
    ASSERT_EQ(shown.size(), 1u) << shownList();
    EXPECT_TRUE(shown.front().text.contains(QStringLiteral("OI-0002")) &&
                shown.front().text.contains(QStringLiteral("OI-0001")))
        << shownList();
    ASSERT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("OI-0003"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A save refused by a check keeps the typed document on the form; a missing template
// empties only the voucher, not the description typed.
TEST_P(OtherIncomeExpenseFormCases, ARefusedSaveKeepsTheTypedDocument) {
    setAutomatic(OtherKind::Expense, false);
    OtherIncomeExpenseForm* f = open(OtherKind::Expense);
    type(f->txtDocno, QStringLiteral("EX-1"));
    type(f->txtTaxno, QStringLiteral("TX-1"));
    type(f->txtPersonid, QStringLiteral("S1"));
    type(f->txtDescription, QStringLiteral("kept"));
    typeNumber(f->txtDoc_Total, "500");
    // A day that does not exist is refused, never rolled into March.
    const QString impossible = QStringLiteral("31/02/") + QString::number(gobjKeelwork().Year2Default(2024));
    f->txtDocdate->setText(impossible);
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(impossible)) << shownList();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_expense")), 0);
    f->txtDocdate->setDate(QDate(2024, 3, 15));
    // No template chosen: the message asks for one instead of naming an empty code.
    type(f->txtTempID, QString());
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่มีการบันทึก รหัสรูปแบบ")});
    type(f->txtTempID, QStringLiteral("NONE"));
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("kept"));
    EXPECT_TRUE(f->ledgerTab->entry().lines.isEmpty());
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่พบ รหัสรูปแบบ [NONE]")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_expense")), 0);
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("EX-1"));
    EXPECT_EQ(f->txtDoc_Total->Value(), dec("500"));
    EXPECT_TRUE(f->IsChanged());
    // Closing with Yes to the question: the refused save keeps the window and what it holds.
    answers.push_back(MsgAnswer::Yes);
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("EX-1"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The print button saves a new document first and prints the stored one; a print that
// fails then says the document is saved.
TEST_P(OtherIncomeExpenseFormCases, PrintSavesFirstAndTellsAFailedPrint) {
    const QString savedPath = gs_apppath;
    gs_apppath = tempPath();  // no templates
    setAutomatic(OtherKind::Expense, false);
    OtherIncomeExpenseForm* f = open(OtherKind::Expense);
    type(f->txtDocno, QStringLiteral("EX-2"));
    type(f->txtTaxno, QStringLiteral("TX-2"));
    type(f->txtPersonid, QStringLiteral("S1"));
    typeNumber(f->txtDoc_Total, "100");
    type(f->txtTempID, QStringLiteral("TE"));
    shown.clear();
    f->cmdPrintForm->click();
    const QString path =
        QDir::toNativeSeparators(QDir(tempPath()).filePath(QStringLiteral("FormPrint/OTHEREXPENSE.E2")));
    EXPECT_EQ(shownTexts(), (QStringList{u8("ไม่พบไฟล์ ") + path, u8("บันทึกเอกสารเรียบร้อยแล้ว แต่พิมพ์เอกสารไม่สำเร็จ..")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_expense WHERE docno = 'EX-2'")), 1);
    gs_apppath = savedPath;
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A stored row shows its own figures, even ones no computation of today would give; the
// loading works nothing out again.
TEST_P(OtherIncomeExpenseFormCases, AStoredRowShowsItsOwnFigures) {
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_gl_income (apprecord, docno, docdate, taxno, taxdate, taxmonth, taxyear, personid, vattype, "
        "total, calvat, vatrate, discount, discount_percent, afterdiscount, basevat, amountvat, taxtype_percent, "
        "taxtype_value, tempid, postgl) VALUES ('SYS', 'OLD-1', '2024-03-15', 'T-OLD', '2024-03-15', 3, NULL, 'C1', 1, "
        "1000, 600, 7, 100, 10, 864.6729, 504.6729, 35.3271, 3, 25.9402, 'TI', 0)"));
    OtherIncomeExpenseForm* f = open(OtherKind::Income);
    ASSERT_TRUE(f->showKey({QStringLiteral("OLD-1"), QStringLiteral("SYS")}));
    EXPECT_EQ(f->txtAmountvat->Value(), dec("35.3271"));
    EXPECT_EQ(f->txtafterdiscount->Value(), dec("864.6729"));
    EXPECT_EQ(f->txttaxtype_value->Value(), dec("25.9402"));
    EXPECT_EQ(f->cboTaxYear->currentText(), QString::number(gobjKeelwork().Year2Default(2024)));
    EXPECT_FALSE(f->IsChanged());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Figures whose totals pass an amount are refused through the window with the Thai message
// on the amount typed, nothing stored, the typed document kept.
TEST_P(OtherIncomeExpenseFormCases, TotalsPastAnAmountAreRefusedOnTheAmount) {
    setAutomatic(OtherKind::Expense, false);
    OtherIncomeExpenseForm* f = open(OtherKind::Expense);
    type(f->txtDocno, QStringLiteral("EX-1"));
    type(f->txtTaxno, QStringLiteral("TX-1"));
    type(f->txtPersonid, QStringLiteral("S1"));
    f->cboVatType->setCurrentIndex(int(VatMode::Exclusive));
    typeNumber(f->txtDoc_Total, "99999999999999.99");
    typeNumber(f->txtDoc_CalVat, "99999999999999.99");
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_EQ(shownTexts(), QStringList{decimalOutOfRangeMessage()});
    EXPECT_EQ(f->focusWidget(), f->txtDoc_Total->focusProxy() ? f->txtDoc_Total->focusProxy() : f->txtDoc_Total);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_expense")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax")), 0);
    EXPECT_EQ(f->txtDoc_Total->Value(), dec("99999999999999.99"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

INSTANTIATE_DB_TEST(OtherIncomeExpenseFormCases);

}  // namespace
