// The receivable and payable creation, increase and decrease documents through their one
// window on both engines, every kind from one table: typed, saved with its tax row,
// shown, changed, copied and deleted; another module's rows shown and refused; a refused
// save keeps the typed document; a new document needs the add right; printing saves
// first and prints the saved document.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "db/DbValue.h"
#include "debts/DebtDocumentForm.h"
#include "documents/DocumentVersion.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/frmFormPrint.h"
#include "forms/AccountAmountGrid.h"
#include "opendebts/OpenDebts.h"
#include "pages/LedgerTab.h"
#include "support/FailsOnceAtCommit.h"
#include "support/LockWaits.h"
#include "support/MasterFormFixture.h"
#include "support/OpenPeriods.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <thread>

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

struct KindCase {
    DebtKind kind;
    const char* series;
    const char* foreignDoctype;  // the trading note an adjustment table also holds
};

const KindCase kKinds[] = {
    {DebtKind::ReceivableCreation, "AR003", ""},   {DebtKind::PayableCreation, "AP003", ""},
    {DebtKind::ReceivableIncrease, "AR004", "SI"}, {DebtKind::ReceivableDecrease, "AR005", "SR"},
    {DebtKind::PayableIncrease, "AP004", "PI"},    {DebtKind::PayableDecrease, "AP005", "PR"},
};

class DebtDocumentFormTest : public MasterFormTest {
protected:
    DebtDocumentFormTest() : MasterFormTest(rightsKeys(), true) {}

    static QStringList rightsKeys() {
        QStringList keys;
        for (const DebtKindRow& k : debtKinds()) keys << k.rightsKey;
        return keys;
    }

    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gd_defaultdate = QDate(2024, 3, 15);
        gbGlRealTime = false;
        openPeriods(conn);
        for (const char* t : {"tb_ar_person", "tb_ap_person"})
            conn.Execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES ('P01', ?)").arg(QLatin1String(t)),
                         {u8("ร้านทดสอบ")});
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0"));
    }

    DebtDocumentForm* open(DebtKind kind) {
        return openForm<DebtDocumentForm>([kind] { return new DebtDocumentForm(kind); });
    }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return toInteger(conn.Scalar(sql, values)); }
    Decimal amount(const QString& sql, const QVariantList& values) { return decimalFromDb(conn.Scalar(sql, values)); }

    // "บันทึกบัญชี" unticked: the document stages no voucher.
    static void notPosted(DebtDocumentForm* f) {
        if (f->chkPostGL->isChecked()) f->chkPostGL->click();
    }
    // A new document typed: number, person, delivery note or tax number, 1,000 with VAT on
    // top, not posted.
    void typeDocument(DebtDocumentForm* f, const QString& docno) {
        notPosted(f);
        type(f->txtDocno, docno);
        type(f->txtPersonid, QStringLiteral("P01"));
        // With the tax number following the document's, each number flows into the next.
        EXPECT_EQ(f->txtTaxno->text(), docno);
        if (f->txtsendno)
            retype(f->txtsendno, QStringLiteral("S-") + docno);
        else
            retype(f->txtTaxno, QStringLiteral("S-") + docno);
        f->txtDoc_Total->setFocus();
        f->txtDoc_Total->setValue(Decimal(1000));
    }
};

TEST_P(DebtDocumentFormTest, EveryKindTypedSavedShownChangedCopiedAndDeleted) {
    for (const KindCase& c : kKinds) {
        const DebtKindRow& k = debtKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        auto* f = open(c.kind);
        EXPECT_EQ(f->txtapprecord->text(), k.module);
        typeDocument(f, QStringLiteral("D-1"));
        EXPECT_EQ(f->txtTaxno->text(), QStringLiteral("S-D-1"));
        EXPECT_EQ(f->txtDoc_CalVat->Value(), Decimal(1000));
        EXPECT_EQ(f->txtAmountvat->Value(), Decimal(70));
        EXPECT_EQ(f->txtGrandTotal->Value(), Decimal(1070));
        EXPECT_EQ(f->txttaxtype_value->Value(), Decimal(30));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_TRUE(shown.empty()) << shownList();
        const QString where = k.isCreation() ? QStringLiteral(" WHERE apprecord = ? AND docno = ?")
                                             : QStringLiteral(" WHERE apprecord = ? AND docno = ? AND doctype = ?");
        QVariantList key{k.module, QStringLiteral("D-1")};
        if (!k.isCreation()) key << k.kindCode;
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT doc_effact, taxno FROM %1").arg(k.table) + where, key),
                  QStringList{k.sign + QStringLiteral("|S-D-1")});
        EXPECT_EQ(amount(QStringLiteral("SELECT total FROM %1").arg(k.table) + where, key), Decimal(1000));
        EXPECT_EQ(amount(QStringLiteral("SELECT amountvat FROM %1").arg(k.table) + where, key), Decimal(70));
        EXPECT_EQ(amount(QStringLiteral("SELECT taxtype_value FROM %1").arg(k.table) + where, key), Decimal(30));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT effact_tax, statustax, doctype FROM tb_vat_doctax WHERE docno_ref = "
                                        "'D-1' AND apprecord = ?"),
                         {k.module}),
                  QStringList{k.sign + QLatin1Char('|') + k.statusTax() + QLatin1Char('|') + k.kindCode});

        // Shown as stored; a typed withholding stays as stored; changed and saved again.
        conn.Execute(QStringLiteral("UPDATE %1 SET taxtype_value = 31.5").arg(k.table));
        f->cmdFirst_Click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("D-1"));
        EXPECT_EQ(f->txttaxtype_value->Value(), dec("31.5"));
        EXPECT_EQ(f->txtGrandTotal->Value(), Decimal(1070));
        EXPECT_EQ(f->lblPersonname->text(), u8("ร้านทดสอบ"));
        type(f->txtDescription, QStringLiteral("X"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM %1").arg(k.table) + where, key),
                  QStringList{QStringLiteral("X")});
        EXPECT_EQ(amount(QStringLiteral("SELECT taxtype_value FROM %1").arg(k.table) + where, key), dec("31.5"));

        // F12 copies it into a new document; its number typed anew.
        f->cmdFirst_Click();
        press(Qt::Key_F12);
        ASSERT_TRUE(f->lb_IsCopyMode);
        retype(f->txtDocno, QStringLiteral("D-2"));
        retype(f->txtTaxno, QStringLiteral("S-D-2"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE apprecord = ?").arg(k.table), {k.module}), 2);

        // The delete takes the document shown with its tax row, and no other.
        f->cmdFirst_Click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("D-1"));
        answers.push_back(MsgAnswer::Yes);
        f->cmdDelete_Click();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(k.table)), QStringList{QStringLiteral("D-2")});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno_ref FROM tb_vat_doctax")), QStringList{QStringLiteral("D-2")});
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
        conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax"));
        shown.clear();
    }
}

// The rows a credit sale or purchase (or its note) wrote are shown, never saved or deleted
// here; a copy of one is a new document of the kind.
TEST_P(DebtDocumentFormTest, AnotherModulesRowIsShownButRefused) {
    for (const KindCase& c : kKinds) {
        const DebtKindRow& k = debtKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        if (k.isCreation())
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, sendno, doc_effact) "
                                        "VALUES (?, 'F-1', '2024-03-01', 'P01', 'F-1', '+')")
                             .arg(k.table),
                         {k.foreignModule});
        else
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, doctype, docno, docdate, personid, doc_effact, "
                                        "total, calvat) VALUES (?, ?, 'F-1', '2024-03-01', 'P01', ?, 100, 100)")
                             .arg(k.table),
                         {k.foreignModule, QLatin1String(c.foreignDoctype), k.sign});
        auto* f = open(c.kind);
        f->cmdFirst_Click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("F-1"));
        EXPECT_EQ(f->txtapprecord->text(), k.foreignModule);
        type(f->txtDescription, QStringLiteral("X"));
        EXPECT_FALSE(f->cmdSave_Click());
        ASSERT_EQ(shown.size(), 1u) << shownList();
        EXPECT_TRUE(shown[0].text.contains(k.foreignModule)) << shownList();
        answers.push_back(MsgAnswer::No);  // the changes are given up
        f->cmdFirst_Click();
        shown.clear();
        f->cmdDelete_Click();  // refused before its question
        ASSERT_EQ(shown.size(), 1u) << shownList();
        EXPECT_TRUE(shown[0].text.contains(k.foreignModule)) << shownList();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord, COALESCE(description, '') FROM %1").arg(k.table)),
                  QStringList{k.foreignModule + QLatin1Char('|')});
        // Its copy is a new document of the kind.
        press(Qt::Key_F12);
        ASSERT_TRUE(f->lb_IsCopyMode);
        EXPECT_EQ(f->txtapprecord->text(), k.module);
        retype(f->txtTaxno, QStringLiteral("T-COPY"));
        EXPECT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE apprecord = ? AND docno = 'F-1'").arg(k.table),
                        {k.module}),
                  1);
        conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax"));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
        shown.clear();
    }
}

// A document a receipt or payment line names is marked "Ref." and neither saved nor deleted.
TEST_P(DebtDocumentFormTest, ASettledDocumentIsMarkedAndRefused) {
    for (const KindCase& c : {kKinds[0], kKinds[5]}) {
        const DebtKindRow& k = debtKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        auto* f = open(c.kind);
        typeDocument(f, QStringLiteral("U-1"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docno_ref, rowitem) VALUES ('RC-1', 'U-1', 1)")
                         .arg(k.settlementTables.last()));
        f->cmdFirst_Click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("U-1"));
        EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
        type(f->txtDescription, QStringLiteral("X"));
        EXPECT_FALSE(f->cmdSave_Click());
        f->cmdDelete_Click();  // refused before its question
        const QString used = debtDocumentUsedMessage(QStringLiteral("U-1"));
        QStringList refusals;
        for (const auto& s : shown)
            if (s.text == used) refusals << s.text;
        EXPECT_EQ(refusals.size(), 2) << shownList();
        EXPECT_EQ(shown.size(), 2u) << shownList();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COALESCE(description, '') FROM %1").arg(k.table)),
                  QStringList{QString()});
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.settlementTables.last()));
        shown.clear();
    }
}

// A refused save stores nothing and keeps what was typed; so does a new document of a
// user who may only edit.
TEST_P(DebtDocumentFormTest, ARefusedSaveKeepsTheTypedDocument) {
    for (const KindCase& c : {kKinds[0], kKinds[5]}) {
        const DebtKindRow& k = debtKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        auto* f = open(c.kind);
        typeDocument(f, QStringLiteral("R-1"));
        f->txtPersonid->setText(QStringLiteral("NONE"));
        EXPECT_FALSE(f->cmdSave_Click());
        EXPECT_EQ(shownTexts(), QStringList{u8("ไม่พบ ") + k.personCaption + QStringLiteral(" [NONE]")});
        EXPECT_EQ(f->txtDocno->text(), QStringLiteral("R-1"));
        EXPECT_EQ(f->txtGrandTotal->Value(), Decimal(1070));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.table)), 0);

        shown.clear();
        f->setRights(UserRights{true, false, true, true});
        f->txtPersonid->setText(QStringLiteral("P01"));
        EXPECT_FALSE(f->cmdSave_Click());
        EXPECT_EQ(shownTexts(), QStringList{u8("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..")});
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.table)), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax")), 0);
        shown.clear();
    }
}

// A discount and a VAT typed over the computed ones are taken as typed, key by key; the
// VAT is saved as typed, shown so, and kept by a save that changes only the description;
// a change of the amount computes it again.
TEST_P(DebtDocumentFormTest, ATypedDiscountAndVatAreSavedShownAndKeptUntilTheAmountChanges) {
    for (const KindCase& c : {kKinds[0], kKinds[5]}) {
        const DebtKindRow& k = debtKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        auto* f = open(c.kind);
        typeDocument(f, QStringLiteral("V-1"));
        retype(f->txtdiscount, QStringLiteral("12.5"));
        EXPECT_EQ(f->txtdiscount->Value(), dec("12.5"));
        EXPECT_EQ(f->txtafterdiscount->Value(), dec("987.5"));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("69.13"));
        retype(f->txtAmountvat, QStringLiteral("65"));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("65"));
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("1052.5"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        const QString vat = QStringLiteral("SELECT amountvat FROM %1 WHERE docno = 'V-1'").arg(k.table);
        EXPECT_EQ(amount(vat, {}), dec("65"));

        f->cmdFirst_Click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("V-1"));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("65"));
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("1052.5"));
        type(f->txtDescription, QStringLiteral("X"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(amount(vat, {}), dec("65"));

        f->cmdFirst_Click();
        retype(f->txtDoc_Total, QStringLiteral("2000"));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("139.13"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(amount(vat, {}), dec("139.13"));
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
        conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax"));
        shown.clear();
    }
}

// A person typed brings its address, credit term (and so the due date) and withholding
// kind; a stored document keeps its own.
TEST_P(DebtDocumentFormTest, ThePersonBringsItsTermsToANewDocumentOnly) {
    conn.Execute(QStringLiteral("UPDATE tb_ap_person SET address = ?, credit_term = 30, tax_status = '2'"),
                 {u8("๑๒ ถนนสุขุมวิท")});
    auto* f = open(DebtKind::PayableCreation);
    typeDocument(f, QStringLiteral("A-1"));
    EXPECT_TRUE(f->txtAddress->text().contains(u8("๑๒ ถนนสุขุมวิท"))) << f->txtAddress->text().toStdString();
    EXPECT_EQ(f->txtcredit_term->Value(), Decimal(30));
    EXPECT_EQ(f->txtDueDate->Date(), QDate(2024, 4, 14));
    EXPECT_EQ(f->cboTaxType->currentIndex(), 2);
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    conn.Execute(QStringLiteral("UPDATE tb_ap_person SET credit_term = 60"));
    f->cmdFirst_Click();
    EXPECT_EQ(f->txtcredit_term->Value(), Decimal(30));
    EXPECT_EQ(f->txtDueDate->Date(), QDate(2024, 4, 14));
    EXPECT_FALSE(f->txtAddress->text().isEmpty());
}

// The reference of an increase is a debt of its person; it follows a change of person.
TEST_P(DebtDocumentFormTest, TheReferenceIsTheNewPersonsDebt) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('P02', 'two')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, personid, sendno, taxno) VALUES ('AR', "
                       "'C-1', 'P01', 'REF', 'TX-1'), ('AR', 'C-2', 'P02', 'REF', 'TX-2')"));
    auto* f = open(DebtKind::ReceivableIncrease);
    type(f->txtPersonid, QStringLiteral("P01"));
    type(f->txtsendno_ref, QStringLiteral("REF"));
    EXPECT_EQ(f->txttaxno_ref->text(), QStringLiteral("TX-1"));
    f->txtPersonid->setText(QStringLiteral("P02"));
    EXPECT_EQ(f->txttaxno_ref->text(), QStringLiteral("TX-2"));
    f->txtPersonid->setText(QStringLiteral("P01"));
    EXPECT_EQ(f->txttaxno_ref->text(), QStringLiteral("TX-1"));
}

// A posting decrease proposes its voucher from its sign's pattern on the ledger page, the
// customer credited; the amounts followed until the user types into it; saved under the
// document's source.
TEST_P(DebtDocumentFormTest, APostingDocumentStagesItsProposedVoucher) {
    gbGlRealTime = true;
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'journal')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00', 'head')"));
    conn.Execute(QStringLiteral("UPDATE tb_ar_person SET acc_no = '1130'"));
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00' WHERE patternid = '$AR03'"));
    for (const auto& [row, accno] : {std::pair{1, "4100"}, std::pair{2, "2150"}, std::pair{3, ""}})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno) VALUES "
                                    "('$AR03', ?, ?)"),
                     {row, QLatin1String(accno)});
    auto* f = open(DebtKind::ReceivableDecrease);
    typeDocument(f, QStringLiteral("V-1"));
    f->cboSys_Vou->setCurrentIndex(f->cboSys_Vou->findData(QStringLiteral("$AR03")));
    f->chkPostGL->click();
    f->SSTab1->setCurrentIndex(1);
    QVector<AccountLine> lines = f->ledgerTab->grid->lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2].accno, QStringLiteral("1130"));
    EXPECT_EQ(lines[2].credit, Decimal(1070));
    f->SSTab1->setCurrentIndex(0);
    f->txtDoc_Total->setValue(Decimal(2000));
    EXPECT_EQ(f->ledgerTab->grid->lines().value(2).credit, Decimal(2140));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT s.accno, s.drcr FROM tb_gl_transsub2plm s WHERE s.app_rec = 'AR' AND "
                                    "s.doctype = 'DD' AND s.docno_ref = 'V-1' ORDER BY s.rowitem")),
              (QStringList{QStringLiteral("4100|1"), QStringLiteral("2150|1"), QStringLiteral("1130|2")}));
    gbGlRealTime = false;
}

// The print button saves the typed document first and previews the one saved.
TEST_P(DebtDocumentFormTest, PrintSavesFirstAndPrintsTheSavedDocument) {
    const QString savedPath = gs_apppath;
    gs_apppath = tempPath();
    formprint::installDefaultTemplates(tempPath());
    auto* f = open(DebtKind::ReceivableDecrease);
    typeDocument(f, QStringLiteral("PR-1"));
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
    f->cmdPrintForm->click();
    timer.stop();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ar_adjustar WHERE docno = 'PR-1'")), 1);
    EXPECT_FALSE(f->IsAddNew());  // the saved document stays shown
    for (const QString& t : {QStringLiteral("PR-1"), QStringLiteral("1,070.00")})
        EXPECT_TRUE(previewed.contains(t)) << t.toStdString() << previewed.join(QLatin1Char('|')).toStdString();
    gs_apppath = savedPath;
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The book, branch and description typed on the ledger page of a debt document, its rows
// untouched, are the ones staged; a row given an account and no amount stages no line.
TEST_P(DebtDocumentFormTest, TheLedgerPagesBookBranchAndDescriptionAreStaged) {
    gbGlRealTime = true;
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'journal'), ('GV', 'two')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00', 'head'), ('01', 'one')"));
    conn.Execute(QStringLiteral("UPDATE tb_ar_person SET acc_no = '1130'"));
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00' WHERE patternid = '$AR03'"));
    for (const auto& [row, accno] : {std::pair{1, "4100"}, std::pair{2, "2150"}, std::pair{3, ""}})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno) VALUES "
                                    "('$AR03', ?, ?)"),
                     {row, QLatin1String(accno)});
    auto* f = open(DebtKind::ReceivableDecrease);
    typeDocument(f, QStringLiteral("V-1"));
    f->cboSys_Vou->setCurrentIndex(f->cboSys_Vou->findData(QStringLiteral("$AR03")));
    f->chkPostGL->click();
    f->SSTab1->setCurrentIndex(1);
    LedgerTab* t = f->ledgerTab;
    ASSERT_EQ(t->entry().book, QStringLiteral("JV"));
    t->txtBookID->setText(QString());
    type(t->txtBookID, QStringLiteral("GV"));
    t->txtBranchID->setText(QString());
    type(t->txtBranchID, QStringLiteral("01"));
    retype(t->txtDescription_GL, QStringLiteral("typed"));
    f->SSTab1->setCurrentIndex(0);
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    const auto staged = [this] {
        return rowsOf(
            QStringLiteral("SELECT bookid, branchid, description FROM tb_gl_trans2plm WHERE app_rec = 'AR' "
                           "AND doctype = 'DD' AND docno_ref = 'V-1'"));
    };
    const auto lines = [this] {
        return rowsOf(
            QStringLiteral("SELECT s.accno, s.drcr FROM tb_gl_transsub2plm s WHERE s.app_rec = 'AR' AND "
                           "s.doctype = 'DD' AND s.docno_ref = 'V-1' ORDER BY s.rowitem"));
    };
    EXPECT_EQ(staged(), QStringList{QStringLiteral("GV|01|typed")});
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("4100|1"), QStringLiteral("2150|1"), QStringLiteral("1130|2")}));

    // An account typed into an empty row, with no amount, stages no line.
    f->cmdFirst_Click();
    f->SSTab1->setCurrentIndex(1);
    Matrixpad* g = t->grid->grd_Post2gl;
    g->table()->setFocus();
    g->GotoCell(4, AccountAmountGrid::colAccno);
    for (const QChar ch : QStringLiteral("5100")) {
        QKeyEvent e(QEvent::KeyPress, int(ch.unicode()), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &e);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    QApplication::processEvents();
    f->SSTab1->setCurrentIndex(0);
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(staged(), QStringList{QStringLiteral("GV|01|typed")});
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("4100|1"), QStringLiteral("2150|1"), QStringLiteral("1130|2")}));
    gbGlRealTime = false;
}

// Two windows show the same proposal of a new creation, its tax number following it; the
// other saves first. The window's save takes the next number, its tax number with it, and
// is never refused as a tax invoice held.
TEST_P(DebtDocumentFormTest, ANewDocumentWhoseProposalAnotherWindowSavedTakesTheNextWithItsTaxNumber) {
    for (const KindCase& c : {kKinds[0], kKinds[1]}) {
        const DebtKindRow& k = debtKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'N-0001', pattern = NULL, running_yn = 1 "
                                    "WHERE id = ?"),
                     {QLatin1String(c.series)});
        auto* a = open(c.kind);
        ASSERT_EQ(a->txtDocno->text(), QStringLiteral("N-0001"));
        notPosted(a);
        type(a->txtPersonid, QStringLiteral("P01"));
        ASSERT_EQ(a->txtTaxno->text(), QStringLiteral("N-0001"));
        a->txtDoc_Total->setFocus();
        a->txtDoc_Total->setValue(Decimal(1000));
        {
            auto b = std::make_unique<DebtDocumentForm>(c.kind);
            b->show();
            QApplication::processEvents();
            ASSERT_EQ(b->txtDocno->text(), QStringLiteral("N-0001"));
            notPosted(b.get());
            type(b->txtPersonid, QStringLiteral("P01"));
            b->txtDoc_Total->setFocus();
            b->txtDoc_Total->setValue(Decimal(1000));
            ASSERT_TRUE(b->cmdSave_Click()) << shownList() << noErrors();
        }
        EXPECT_TRUE(a->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno || '/' || taxno FROM %1 ORDER BY docno").arg(k.table)),
                  (QStringList{u8("N-0001/N-0001"), u8("N-0002/N-0002")}));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
        conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax"));
        shown.clear();
    }
}

// The creation documents raise or lower the debt as chosen, the adjustments as their kind;
// a decrease is stored, shown and kept as chosen (a save that changes only the description
// keeps it), its tax row and voucher follow the sign (the pattern mirrored) and so do the
// person's debts and card.
TEST_P(DebtDocumentFormTest, ACreationChosenAsADecreaseIsStoredShownAndKeptWithItsPostingsAndDebts) {
    for (const KindCase& c : kKinds) {
        const DebtKindRow& k = debtKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        auto* f = open(c.kind);
        const QString who = k.side == Side::Sales ? u8("ลูกหนี้") : u8("เจ้าหนี้");
        ASSERT_EQ(f->cboDoc_effact->count(), 2);
        EXPECT_EQ(f->cboDoc_effact->itemText(0), u8("เพิ่ม") + who + u8(" (+)"));
        EXPECT_EQ(f->cboDoc_effact->itemText(1), u8("ลด") + who + u8("  (-)"));
        EXPECT_EQ(f->cboDoc_effact->isEnabled(), k.isCreation());
        EXPECT_EQ(f->cboDoc_effact->currentIndex(), k.lowers() ? 1 : 0);
    }

    gbGlRealTime = true;
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'journal')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00', 'head')"));
    conn.Execute(QStringLiteral("UPDATE tb_ar_person SET acc_no = '1130'"));
    conn.Execute(QStringLiteral("UPDATE tb_ap_person SET acc_no = '2110'"));
    struct Case {
        const KindCase& kind;
        const char* docno;  // a voucher number of its own in the book
        const char* pattern;
        const char* rows[3];     // the pattern's accounts, "" the person's
        const char* raised[3];   // the staged lines of an increase
        const char* lowered[3];  // and of a decrease: the same, mirrored
    };
    const Case cases[] = {
        {kKinds[0],
         "M-1",
         "$AR01",
         {"", "4100", "2150"},
         {"1130|1", "4100|2", "2150|2"},
         {"1130|2", "4100|1", "2150|1"}},
        {kKinds[1],
         "M-2",
         "$AP04",
         {"5100", "1150", ""},
         {"5100|1", "1150|1", "2110|2"},
         {"5100|2", "1150|2", "2110|1"}},
    };
    for (const Case& c : cases) {
        const DebtKindRow& k = debtKind(c.kind.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        const QString pattern = QLatin1String(c.pattern);
        const QString docno = QLatin1String(c.docno);
        conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00' WHERE "
                                    "patternid = ?"),
                     {pattern});
        for (int row = 0; row < 3; ++row)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno) VALUES "
                                        "(?, ?, ?)"),
                         {pattern, row + 1, QLatin1String(c.rows[row])});
        const auto lines = [&](const char* const(&expected)[3]) {
            return QStringList{QLatin1String(expected[0]), QLatin1String(expected[1]), QLatin1String(expected[2])};
        };
        const auto staged = [&] {
            return rowsOf(QStringLiteral("SELECT s.accno, s.drcr FROM tb_gl_transsub2plm s WHERE s.app_rec = ? AND "
                                         "s.doctype = 'CR' AND s.docno_ref = ? ORDER BY s.rowitem"),
                          {k.module, docno});
        };
        const auto stored = [&] {
            return rowsOf(QStringLiteral("SELECT c.doc_effact, t.effact_tax FROM %1 c INNER JOIN tb_vat_doctax t ON "
                                         "t.docno_ref = c.docno AND t.apprecord = c.apprecord WHERE c.docno = ?")
                              .arg(k.table),
                          {docno});
        };
        const auto debt = [&] {
            OpenDebtFilter person;
            person.personid = QStringLiteral("P01");
            const QVector<OpenDebt> open = OpenDebts(conn, k.side).list(person);
            return open.size() == 1 ? open[0].open : Decimal(-999999);
        };
        // The card's debit and credit of the document.
        const auto card = [&] {
            const QString view = QStringLiteral("v_%1_list_create%1")
                                     .arg(k.side == Side::Sales ? QStringLiteral("ar") : QStringLiteral("ap"));
            return std::pair{amount(QStringLiteral("SELECT sumdr FROM %1 WHERE docno = ?").arg(view), {docno}),
                             amount(QStringLiteral("SELECT sumcr FROM %1 WHERE docno = ?").arg(view), {docno})};
        };

        auto* f = open(c.kind.kind);
        typeDocument(f, docno);
        f->cboSys_Vou->setCurrentIndex(f->cboSys_Vou->findData(pattern));
        ASSERT_EQ(f->cboSys_Vou->currentData().toString(), pattern);
        f->chkPostGL->click();
        // The decrease picked from the box with the keyboard.
        f->cboDoc_effact->setFocus();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(f->cboDoc_effact, &down);
        ASSERT_EQ(f->cboDoc_effact->currentIndex(), 1);
        f->SSTab1->setCurrentIndex(1);
        const QVector<AccountLine> page = f->ledgerTab->grid->lines();
        ASSERT_EQ(page.size(), 3);
        EXPECT_EQ(page[k.side == Side::Sales ? 0 : 2].credit + page[k.side == Side::Sales ? 0 : 2].debit,
                  Decimal(1070));
        f->SSTab1->setCurrentIndex(0);
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(stored(), QStringList{QStringLiteral("-|-")});
        EXPECT_EQ(staged(), lines(c.lowered));
        EXPECT_EQ(debt(), Decimal(-1070));
        EXPECT_EQ(card(), std::pair(Decimal(0), Decimal(1070)));

        // Shown as stored; a save of a changed description keeps the decrease.
        f->cmdFirst_Click();
        ASSERT_EQ(f->txtDocno->text(), docno);
        EXPECT_EQ(f->cboDoc_effact->currentIndex(), 1);
        EXPECT_EQ(f->cboDoc_effact->currentText(), f->cboDoc_effact->itemText(1));
        type(f->txtDescription, QStringLiteral("X"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(stored(), QStringList{QStringLiteral("-|-")});
        EXPECT_EQ(staged(), lines(c.lowered));
        EXPECT_EQ(debt(), Decimal(-1070));
        f->cmdFirst_Click();
        EXPECT_EQ(f->cboDoc_effact->currentIndex(), 1);

        // Chosen back as an increase, everything follows.
        f->cboDoc_effact->setCurrentIndex(0);
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(stored(), QStringList{QStringLiteral("+|+")});
        EXPECT_EQ(staged(), lines(c.raised));
        EXPECT_EQ(debt(), Decimal(1070));
        EXPECT_EQ(card(), std::pair(Decimal(1070), Decimal(0)));
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        shown.clear();
    }
    gbGlRealTime = false;
}

// The number a save took shows in its box once the save is committed: a save rolled back at
// its commit and run again takes its number afresh from what the window showed, its tax
// number with it, and the series goes on after it.
TEST_P(DebtDocumentFormTest, ASaveRunAgainAfterItsCommitFailedTakesItsNumberAfresh) {
    if (!isPg()) GTEST_SKIP() << "SQLite's writers take turns at the BEGIN: no commit there is run again";
    const KindCase& c = kKinds[0];
    const DebtKindRow& k = debtKind(c.kind);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'N-0001', pattern = NULL, running_yn = 1 "
                                "WHERE id = ?"),
                 {QLatin1String(c.series)});
    auto* a = open(c.kind);
    ASSERT_EQ(a->txtDocno->text(), QStringLiteral("N-0001"));
    notPosted(a);
    type(a->txtPersonid, QStringLiteral("P01"));
    a->txtDoc_Total->setFocus();
    a->txtDoc_Total->setValue(Decimal(1000));
    {
        auto b = std::make_unique<DebtDocumentForm>(c.kind);
        b->show();
        QApplication::processEvents();
        notPosted(b.get());
        type(b->txtPersonid, QStringLiteral("P01"));
        b->txtDoc_Total->setFocus();
        b->txtDoc_Total->setValue(Decimal(1000));
        ASSERT_TRUE(b->cmdSave_Click()) << shownList() << noErrors();
    }
    FailsOnceAtCommit once(conn, k.table, QStringLiteral("INSERT"));
    EXPECT_TRUE(a->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(once.commits(), 2);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno || '/' || taxno FROM %1 ORDER BY docno").arg(k.table)),
              (QStringList{u8("N-0001/N-0001"), u8("N-0002/N-0002")}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT lastdocno FROM tb_sys_docruning WHERE id = ?"), {QLatin1String(c.series)}),
              QStringList{QStringLiteral("N-0003")});
    EXPECT_EQ(a->txtDocno->text(), QStringLiteral("N-0003"));  // the next new document's
}

}  // namespace

// Two windows showing one document: the later save of what it showed before the other's
// save is refused, naming who saved first; it keeps what was typed, and saves once the
// document is shown again.
TEST_P(DebtDocumentFormTest, TheSecondOfTwoWindowsChangingOneDocumentIsRefused) {
    for (const KindCase& c : {kKinds[0], kKinds[5]}) {
        const DebtKindRow& k = debtKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        auto* f = open(c.kind);
        typeDocument(f, QStringLiteral("D-1"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        f->cmdFirst_Click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("D-1"));
        {
            auto other = std::make_unique<DebtDocumentForm>(c.kind);
            other->show();
            QApplication::processEvents();
            other->cmdFirst_Click();
            ASSERT_EQ(other->txtDocno->text(), QStringLiteral("D-1"));
            type(other->txtDescription, QStringLiteral("B"));
            ASSERT_TRUE(other->cmdSave_Click()) << shownList() << noErrors();
        }
        type(f->txtDescription, QStringLiteral("A"));
        EXPECT_FALSE(f->cmdSave_Click());
        EXPECT_EQ(shownTexts(), QStringList{u8("เอกสารเลขที่ D-1 ถูกแก้ไขโดย ผู้ใช้อื่น หลังจากที่เปิดขึ้นมาแล้ว\r\n"
                                               "โปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข..")});
        EXPECT_EQ(f->txtDescription->text(), QStringLiteral("A"));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM %1").arg(k.table)), QStringList{QStringLiteral("B")});
        shown.clear();
        auto* again = open(c.kind);
        again->cmdFirst_Click();
        retype(again->txtDescription, QStringLiteral("A"));
        ASSERT_TRUE(again->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM %1").arg(k.table)), QStringList{QStringLiteral("A")});
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
        conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax"));
        shown.clear();
    }
}

// A deadlock met inside a posting writer: another workstation holds the document's tax
// row and then asks for its header while the window's save waits on that row. When the
// server gives up the window's save, the window tells it as another user's change, in its
// own words, and keeps what was typed. (The server gives up the one that waited first once
// its check finds the ring; on a busy machine that may be the other one: tried again.)
TEST_P(DebtDocumentFormTest, ADeadlockInsideAPostingWriterIsToldAsAnotherUsersChange) {
    if (!isPg()) GTEST_SKIP() << "SQLite's writers take turns: no save there meets a deadlock";
    auto* f = open(DebtKind::ReceivableCreation);
    typeDocument(f, QStringLiteral("D-1"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    const qint64 window = gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    bool windowGivenUp = false;
    for (int attempt = 0; attempt < 5 && !windowGivenUp; ++attempt) {
        SCOPED_TRACE(attempt);
        f->cmdFirst_Click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("D-1"));
        const QString typed = QStringLiteral("A%1").arg(attempt);
        retype(f->txtDescription, typed);
        std::atomic<bool> holding{false};
        QString failure;
        bool otherGivenUp = false;
        std::thread other([&] {
            Connection c;
            if (!c.Open(connectionText())) {
                failure = c.lastError();
                holding = true;
                return;
            }
            try {
                Transaction tx(c);
                c.Query(QStringLiteral("SELECT docno_ref FROM tb_vat_doctax WHERE docno_ref = 'D-1' FOR UPDATE"));
                holding = true;
                // Once the window's save waits on the tax row, the header it holds is asked for.
                while (!waitsOnALock(c, window)) std::this_thread::yield();
                c.Query(QStringLiteral("SELECT docno FROM tb_ar_createar WHERE docno = 'D-1' FOR UPDATE"));
                tx.commit();
            } catch (const DbConflict&) {
                otherGivenUp = true;
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        });
        while (!holding) std::this_thread::yield();
        const bool saved = f->cmdSave_Click();
        other.join();
        EXPECT_EQ(failure, QString());
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_EQ(saved, otherGivenUp);  // the one the server did not give up goes on
        if (otherGivenUp) continue;
        windowGivenUp = true;
        EXPECT_EQ(shownTexts(), QStringList{changedByAnother(QStringLiteral("D-1")).message});
        EXPECT_EQ(f->txtDescription->text(), typed);
        EXPECT_FALSE(rowsOf(QStringLiteral("SELECT description FROM tb_ar_createar")).contains(typed));
    }
    EXPECT_TRUE(windowGivenUp);
}

INSTANTIATE_DB_TEST(DebtDocumentFormTest);
