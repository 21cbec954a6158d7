/*
 * Moves a bank document between its widgets and a BankDocument for all the bank kinds, with the
 * kind's row deciding which boxes exist. The constructor builds the document tab, then the ledger
 * tab, and joins them by signals, so that a changed book or amount can make the ledger page follow
 * the document. The check, the save and the voucher source all read the widgets through
 * document(); showDocument() is its counterpart for a loaded row. Boxes that a kind lacks stay
 * null, so shared code tests for them. The version remembered when a row is shown goes back to the
 * store with the save and the delete.
 */
#include "bank/BankDocumentForm.h"

#include "bank/StagedVoucherPrint.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "documents/PostedState.h"
#include "documents/bank/BankVoucher.h"
#include "documents/ledger/JournalVoucher.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "forms/mLookup.h"
#include "pages/LedgerTab.h"
#include "printsources/ledger/VoucherPrint.h"
#include "session/cUser.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

// Static, because the constructor passes its result to the base class before m_kind is set; it can
// depend on nothing but its argument.
RecordFormDescriptor BankDocumentForm::Descriptor(BankKind kind) { return kindDescriptor(bankKind(kind)); }

BankDocumentForm::BankDocumentForm(BankKind kind, QWidget* parent)
    : PostingDocumentForm(Descriptor(kind), parent), m_kind(kind) {
    const BankKindRow& k = row();
    Label1 = lblHeading;
    cmdPrintForm->setText(u8("พิมพ์ Voucher"));

    SSTab1 = new QTabWidget(Body());
    SSTab1->setObjectName(u8("SSTab1"));
    auto* page = new QWidget(SSTab1);
    page->setObjectName(u8("fraPage_1"));
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(2, 1);
    int at = 0;
    // Adds one row and moves `at` on, so the order of the calls is the order on screen. A kind
    // with one book and no withholding fills rows 0 to 4; one with two books and no withholding
    // fills rows 0 to 7, its description standing outside the grid.
    const auto place = [&](const QString& caption, QWidget* box, QWidget* beside = nullptr) {
        grid->addWidget(new QLabel(caption, page), at, 0);
        grid->addWidget(box, at, 1);
        if (beside) grid->addWidget(beside, at, 2);
        ++at;
    };

    txtDocno = new QLineEdit(page);
    txtDocno->setObjectName(u8("txtDocno"));
    Bind(u8("docno"), txtDocno);
    txtDocno->setMaxLength(15);
    place(u8("เลขที่เอกสาร"), txtDocno);
    // The number source is asked of the store when the closure is called, not fixed here.
    useSeries(txtDocno, [this] { return BankDocumentStore(conn()).numberSource(m_kind); });

    txtDocdate = new DateBox(page);
    txtDocdate->setObjectName(u8("txtDocdate"));
    Bind(u8("docdate"), txtDocdate);
    place(u8("วันที่เอกสาร"), txtDocdate);

    // Builds the row of one book and hands its lookup and bank label back through the reference
    // parameters. The handler connected inside captures only `this`, since those references and
    // locals are gone by the time it runs.
    const auto bookRow = [&](const QString& caption, const char* box, const char* label, const char* bank,
                             LookupBox*& lookup, QLabel*& bankLabel) {
        lookup = new LookupBox(page, QLatin1String(box), QLatin1String(label), CodeKind::BankBook,
                               [this] { MarkChanged(); });
        lookup->box()->setMaxLength(20);
        bankLabel = new NameLabel(page);
        bankLabel->setObjectName(QLatin1String(bank));
        place(caption, lookup->row(), bankLabel);
        // ledgerTab is made further down in the constructor, so ready() has to be tested before
        // the page is touched.
        connect(lookup->box(), &Inkfield::Change, this, [this] {
            showBookDetails();
            if (ready() && ledgerTab->realTime()) ledgerTab->followDocument();
        });
    };
    if (k.twoBooks) {
        bookRow(u8("จาก เลขที่สมุดเงินฝาก"), "txtAcc_id_out", "lblaccname_out", "lblBankName_out", m_bookOut,
                lblBankName_out);
        txtAcc_id_out = m_bookOut->box();
        lblaccname_out = m_bookOut->label();
        bookRow(u8("เข้า เลขที่สมุดเงินฝาก"), "txtAcc_id_in", "lblaccname", "lblBankName", m_book, lblBankName);
    } else {
        bookRow(u8("เลขที่สมุดเงินฝาก"), "txtacc_id", "lblaccname", "lblBankName", m_book, lblBankName);
    }
    // On a transfer m_book is the receiving book, so these two members are set for every kind,
    // while the paying side has its own pair.
    txtacc_id = m_book->box();
    lblaccname = m_book->label();

    txtAmount = namedNumberBox(page, "txtAmount");
    place(u8("จำนวนเงิน"), txtAmount);
    if (k.withholding) {
        txtAmountPSD = namedNumberBox(page, "txtAmountPSD");
        place(k.withholdingCaption, txtAmountPSD);
    }
    if (k.twoBooks) {
        txtFee_account = namedNumberBox(page, "txtFee_account");
        place(u8("ค่าธรรมเนียม (หักจากบัญชี)"), txtFee_account);
        txtFee_cash = namedNumberBox(page, "txtFee_cash");
        place(u8("ค่าธรรมเนียม (จ่ายเงินสด)"), txtFee_cash);
        txtChqNo = new QLineEdit(page);
        txtChqNo->setObjectName(u8("txtChqNo"));
        txtChqNo->setMaxLength(20);
        place(u8("เลขที่เช็ค"), txtChqNo);
    }
    // A transfer's description stands above the tabs, one line of 200 characters.
    txtDescription = new QLineEdit(k.twoBooks ? Body() : page);
    txtDescription->setObjectName(u8("txtDescription"));
    txtDescription->setMaxLength(k.twoBooks ? 200 : 100);
    if (k.twoBooks) {
        txtDescription->setMinimumWidth(txtDescription->fontMetrics().averageCharWidth() * 80);
        AddField(u8("อธิบาย"), txtDescription);
    } else {
        place(u8("อธิบาย"), txtDescription);
    }
    // `at` now stands one past the last filled row; that empty row takes the spare height and
    // keeps the boxes together at the top.
    grid->setRowStretch(at, 1);
    SSTab1->addTab(page, u8("  รายการ  "));

    LedgerPageOptions ledger;
    ledger.number = txtDocno;
    ledger.description = txtDescription;
    // Read at the time of the call, so it gives the name of the book then shown.
    ledger.personName = [this] { return lblaccname->text().trimmed(); };
    // A bank document's amounts propose its voucher again whatever the real-time setting
    // (its books only in real time).
    ledger.followsOutsideRealTime = true;
    ledger.focusesBook = true;
    // The source gets a closure and not a finished document, so each call reads the widgets as
    // they are then. The page must be added before the next lines, which take their widgets from
    // ledgerTab.
    addLedgerPage(SSTab1, std::make_unique<BankVoucherSource>(conn(), [this] { return document(); }), ledger);
    chkPostGL = ledgerTab->chkPostGL;
    chkEditGL = ledgerTab->chkEditGL;
    txtDescription_GL = ledgerTab->txtDescription_GL;
    AddRow(SSTab1, true);

    // Amounts that the kind lacks are null in this list and are skipped.
    for (TallyField* amount : {txtAmount, txtAmountPSD, txtFee_account, txtFee_cash})
        if (amount)
            connect(amount, &TallyField::Change, this, [this] {
                if (ready()) ledgerTab->followDocument();
            });
    connect(SSTab1, &QTabWidget::currentChanged, this, &BankDocumentForm::onPageShown);

    addField(u8("docno"), txtDocno);
    addField(u8("docdate"), txtDocdate);
    // The same box stands for acc_id_in on a transfer and for acc_id on the other kinds.
    addField(k.twoBooks ? u8("acc_id_in") : u8("acc_id"), txtacc_id);
    if (txtAcc_id_out) addField(u8("acc_id_out"), txtAcc_id_out);
    addField(u8("amount"), txtAmount);
    if (txtAmountPSD) addField(u8("amountpsd"), txtAmountPSD);
    if (txtFee_account) addField(u8("fee_account"), txtFee_account);
    if (txtFee_cash) addField(u8("fee_cash"), txtFee_cash);
}

// ---- the value --------------------------------------------------------------------------------

BankDocument BankDocumentForm::document() const {
    BankDocument d;
    d.kind = m_kind;
    d.docno = txtDocno->text().trimmed();
    // An impossible day stays invalid: the rules refuse it rather than roll it over.
    d.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    // The empty date counts as not given too, which leaves the rules a single form of a missing
    // date: the invalid QDate.
    if (d.docdate == cKeelwork::EmptyDate()) d.docdate = QDate();
    d.bookId = txtacc_id->Text();
    // A field whose box the kind lacks keeps the value a fresh BankDocument gives it.
    if (txtAcc_id_out) d.otherBookId = txtAcc_id_out->Text();
    d.amount = txtAmount->Value();
    if (txtAmountPSD) d.withholding = txtAmountPSD->Value();
    if (txtFee_account) d.accountFee = txtFee_account->Value();
    if (txtFee_cash) d.cashFee = txtFee_cash->Value();
    if (txtChqNo) d.chqno = txtChqNo->text().trimmed();
    d.description = txtDescription->text().trimmed();
    d.ledger = ledgerTab->entry();
    d.emprec = gobjUser ? gobjUser->EmpID() : QString();
    d.version = m_shownVersion;  // what the save compares with the stored row
    return d;
}

// Fills the fields first and the ledger page last: whatever the change handlers of the fields may
// have put on that page is cleared before the document's own entry is shown.
void BankDocumentForm::showDocument(const BankDocument& d) {
    txtDocno->setText(d.docno);
    txtDocdate->setDate(d.docdate);
    txtacc_id->setText(d.bookId);
    if (txtAcc_id_out) txtAcc_id_out->setText(d.otherBookId);
    txtAmount->setValue(d.amount);
    if (txtAmountPSD) txtAmountPSD->setValue(d.withholding);
    if (txtFee_account) txtFee_account->setValue(d.accountFee);
    if (txtFee_cash) txtFee_cash->setValue(d.cashFee);
    if (txtChqNo) txtChqNo->setText(d.chqno);
    txtDescription->setText(d.description);
    ledgerTab->reset();
    ledgerTab->showEntry(d.ledger);
    // Without a stored entry the voucher's description starts as the document's own.
    if (!d.ledger.stored) txtDescription_GL->setText(d.description);
}

// Each side's bank and bank branch, as its book's first deposit type has them.
void BankDocumentForm::showBookDetails() {
    // Fills one side's label. The null test covers the kinds without a paying book, and an empty
    // code clears the label without a query, so no bank of an earlier book is left standing.
    const auto details = [this](Inkfield* box, QLabel* label) {
        if (!box || !label) return;
        const QString code = box->Text().trimmed();
        if (code.isEmpty()) {
            label->clear();
            return;
        }
        try {
            const BankBookNames names = readBankBook(conn(), code);
            // With neither name the label is blank instead of a lone separator; bank "A" and
            // branch "B" give "A / B".
            label->setText(names.bank.isEmpty() && names.branch.isEmpty()
                               ? QString()
                               : names.bank + QStringLiteral(" / ") + names.branch);
        } catch (const std::exception& e) {
            // Cleared before the error is shown, so that the label does not go on naming the
            // previous book's bank. The exception ends here because this runs from a change
            // signal.
            label->clear();
            us_show_error(QStringLiteral("us_get_detailbookid"), e);
        }
    };
    details(txtacc_id, lblBankName);
    details(txtAcc_id_out, lblBankName_out);
}

// ---- new document, showing --------------------------------------------------------------------

void BankDocumentForm::ClearData() {
    PostingDocumentForm::ClearData();
    SSTab1->setCurrentIndex(0);
    ledgerTab->reset();
    // Set after the reset, so a new document starts ticked for posting whatever the reset leaves
    // in the box.
    chkPostGL->setChecked(true);
    for (QLabel* l : {lblaccname, lblBankName, lblaccname_out, lblBankName_out})
        if (l) l->clear();
    // The default date of the session wins when it is valid; otherwise today is proposed.
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
}

// A proposed number needs no typing, so the focus goes on to the date; without one it starts at
// the number.
void BankDocumentForm::AfterAddNew() {
    SSTab1->setCurrentIndex(0);
    if (NumberProposed())
        txtDocdate->setFocus(Qt::OtherFocusReason);
    else
        txtDocno->setFocus(Qt::OtherFocusReason);
}

QWidget* BankDocumentForm::FirstField() const { return txtDocdate; }

void BankDocumentForm::MoveDb2FM(Recordset& rs) {
    PostingDocumentForm::MoveDb2FM(rs);
    // The row is read again through the store by the loaded key, which gives the whole document
    // with its ledger entry, and not only the bound columns.
    const std::optional<BankDocument> d = withStoredEntry(conn(), BankDocumentStore(conn()).load(m_kind, LoadedKey()));
    // Taken from the same load that fills the widgets, so the version belongs to the values on
    // screen. When the row is not found the version is emptied and the widgets keep what the base
    // class left in them.
    m_shownVersion = d ? d->version : std::nullopt;
    if (d) showDocument(*d);
}

void BankDocumentForm::onPageShown(int index) {
    // Coming back to the document tab puts the focus on the number, or on the date when the number
    // is disabled. The cast gives both branches of the conditional one pointer type.
    if (ready() && SSTab1->widget(index) != ledgerTab)
        (txtDocno->isEnabled() ? static_cast<QWidget*>(txtDocno) : txtDocdate)->setFocus(Qt::OtherFocusReason);
}

// ---- save and delete --------------------------------------------------------------------------

std::optional<DocumentFault> BankDocumentForm::checkDocument() {
    // The last argument is true only for a new document that takes its number from the series.
    return checkBankDocument(conn(), document(), IsAddNew() && TakesOwnNumber());
}

// The store checks the document again on its locked row, takes its number and stages its
// voucher: the entry of the ledger page when it was typed or is kept by hand (read with
// the document), else the pattern's proposal.
QVariantList BankDocumentForm::writeDocument(RecordWrite& write) {
    // Works on the connection of the write, not on conn(), so that it belongs to the save under
    // way. An empty old number marks a new document.
    const TakenNumber taken =
        BankDocumentStore(write.conn)
            .save(document(), write.isNew ? QString() : write.oldKey.value(0).toString(), m_number->proposed());
    m_number->showTaken(write, taken);
    // The key returned is the number the store took, which need not be the one in the box.
    return {taken.number};
}

// Deletes by the stored key, not by the number in the box, and passes the version that was shown.
void BankDocumentForm::removeDocument(RecordWrite& write) {
    BankDocumentStore(write.conn).remove(m_kind, write.oldKey.value(0).toString(), m_shownVersion);
}

// ---- print ------------------------------------------------------------------------------------

// The saved document's staged voucher, every line of it, on its book's template.
void BankDocumentForm::PrintDocument(const QVariantList& key) {
    // Prints from the stored row, so unsaved typing does not reach the paper. A missing row and a
    // print that answers false both end in PrintFailed(); the row is tested first because the
    // second operand dereferences it.
    const std::optional<BankDocument> d = BankDocumentStore(conn()).load(m_kind, key.value(0).toString());
    if (!d ||
        !printStagedVoucher(conn(), {row().windowName, d->docno, d->docdate, d->description, d->postingSource()}, this))
        PrintFailed();
}
