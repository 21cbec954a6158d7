/*
 * Gathers cheques in hand into the grid by date range, by typed number or by search, and keeps the
 * voucher page in step with them. document() reads the widgets into one value, which the check,
 * the save and the voucher page share. Showing a stored document goes the other way: the line set
 * loads the cheques, then MoveDb2FM adds the ledger entry and the version that a later save or
 * delete hands to the store. Person names are kept beside the grid in m_persons, and m_picked
 * carries a searched cheque over to the line rule.
 */
#include "bank/ChequeResultForm.h"

#include "bank/ChequeListConditions.h"
#include "bank/StagedVoucherPrint.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "documents/PostedState.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "pages/LedgerTab.h"
#include "session/cUser.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/SearchData.h"
#include "widgets/TallyField.h"
#include "widgets/mFormUtil.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Bank, branch, date, amount and person follow the number because the cheques listed together
// share that number and could not be told apart by it.
QString chequeText(const ChequeResultLine& l) {
    return l.chqno + u8("  ") + l.bankid + u8("  ") + l.branchName + u8("  ") + gobjKeelwork().Date2Str(l.chqdate) +
           u8("  ") + l.amount.format(2) + u8("  ") + l.personName;
}

// Trimmed and upper-cased, so " a12 " with "x1" and "A12" with "X1" give the same key. The line
// break between the parts keeps "1" with "23" apart from "12" with "3".
QString pairKey(const QString& chqno, const QString& bankid) {
    return chqno.trimmed().toUpper() + QLatin1Char('\n') + bankid.trimmed().toUpper();
}

}  // namespace

// Only the duplicate message is set here, the rest comes from the kind; its %1 is the place of the
// refused number.
RecordFormDescriptor ChequeResultForm::Descriptor(ChequeResultDocKind kind) {
    RecordFormDescriptor d = kindDescriptor(chequeResultKind(kind));
    d.duplicateKeyMessage = u8("เลขที่เอกสาร %1 ซ้ำกับเลขที่เอกสารมีอยู่แล้ว โปรดระบุใหม่..");
    return d;
}

ChequeResultForm::ChequeResultForm(ChequeResultDocKind kind, QWidget* parent)
    : PostingDocumentForm(Descriptor(kind), parent), m_kind(kind) {
    const ChequeResultKindRow& k = row();
    Label1 = lblHeading;
    cmdPrintForm->setText(u8("พิมพ์ Voucher"));

    // The number and date, the bank book and description in two columns: more cheques show.
    BeginTwoColumns();
    txtDocno = AddTextField(u8("เลขที่เอกสาร"), u8("txtDocno"), u8("docno"));
    txtDocno->setMaxLength(15);
    // The store is made anew on each call, so the series is asked for on the connection and kind
    // in force at that moment.
    useSeries(txtDocno, [this] { return ChequeResultStore(conn()).numberSource(m_kind); });
    txtDocdate = new DateBox(Body());
    txtDocdate->setObjectName(u8("txtDocdate"));
    AddField(u8("วันที่เอกสาร"), txtDocdate);
    Bind(u8("docdate"), txtDocdate);
    txtacc_id =
        AddLookupField(u8("เลขที่สมุดเงินฝาก"), u8("txtacc_id"), u8("lblacc_name"), CodeKind::BankBook, u8("acc_id"));
    txtDescription = AddTextField(u8("อธิบาย"), u8("txtDescription"), u8("description"));
    txtDescription->setMaxLength(200);

    // These boxes only choose which cheques to list and are no part of document(), hence the
    // IgnoreChanges on them.
    const ChequeListConditions conditions =
        makeChequeListConditions(Body(), true, [this](QWidget* w) { IgnoreChanges(w); });
    for (int i = 0; i < 2; ++i) {
        optDate[i] = conditions.optDate[i];
        txtDateChq[i] = conditions.txtDateChq[i];
    }
    cmdShow = conditions.cmdShow;
    AddRow(conditions.frame);

    SSTab1 = new QTabWidget(Body());
    SSTab1->setObjectName(u8("SSTab1"));
    auto* page = new QWidget(SSTab1);
    page->setObjectName(u8("fraPage_1"));
    auto* pageLayout = new QVBoxLayout(page);
    Matrixpad1 = new LineGrid(resultline::descriptor(kind), u8("Matrixpad1"), page);
    pageLayout->addWidget(Matrixpad1, 1);
    auto* details = new QGridLayout;
    // A caption takes the given column and its box the next one, so the calls with 0 and 2 fill
    // columns 0 to 3 of a single row.
    const auto detail = [&](const QString& caption, const char* name, int column) {
        auto* box = new QLineEdit(page);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        details->addWidget(new QLabel(caption, page), 0, column);
        details->addWidget(box, 0, column + 1);
        IgnoreChanges(box);
        return box;
    };
    txtBankName = detail(u8("ธนาคาร"), "txtBankName", 0);
    txtPersonName = detail(k.personCaption, "txtPersonName", 2);
    pageLayout->addLayout(details);
    SSTab1->addTab(page, u8("  รายการ  "));
    // The totals are the grid's own boxes, not new ones; they are only given names and captions
    // here.
    txtAmount = Matrixpad1->totalBox(resultline::Amount);
    txtFeeAmount = Matrixpad1->totalBox(resultline::Fee);
    txtNetAmount = Matrixpad1->totalBox(resultline::Net);
    txtAmount->setObjectName(u8("txtAmount"));
    txtFeeAmount->setObjectName(u8("txtFeeAmount"));
    txtNetAmount->setObjectName(u8("txtNetAmount"));
    txtAmount->setToolTip(k.amountCaption);
    Matrixpad1->setTotalCaption(resultline::Amount, k.amountCaption);
    Matrixpad1->setTotalCaption(resultline::Fee, u8("ค่าธรรมเนียม"));
    Matrixpad1->setTotalCaption(resultline::Net, u8("ยอดสุทธิ"));
    for (TallyField* t : {txtAmount, txtFeeAmount, txtNetAmount}) IgnoreChanges(t);

    // The voucher source calls document() whenever it is asked, so it works from the widgets as
    // they stand then and not from a copy made here.
    LedgerPageOptions ledger;
    ledger.number = txtDocno;
    ledger.description = txtDescription;
    ledger.focusesBook = true;
    addLedgerPage(SSTab1, std::make_unique<ChequeResultVoucherSource>(conn(), [this] { return document(); }), ledger);
    chkPostGL = ledgerTab->chkPostGL;
    chkEditGL = ledgerTab->chkEditGL;
    txtDescription_GL = ledgerTab->txtDescription_GL;
    sizeByShownPage(SSTab1);
    AddRow(SSTab1, true);

    // Closing the list without OK gives -1, which followLine takes as no choice. The member is
    // public, so a caller may put another chooser in its place.
    chooseCheque = [this](const QStringList& cheques) {
        bool ok = false;
        const QString picked = QInputDialog::getItem(this, kAppTitle, u8("เลือกเช็ค"), cheques, 0, false, &ok);
        return ok ? int(cheques.indexOf(picked)) : -1;
    };
    Matrixpad1->setLineRule([this](DocumentLine& line, int column, const QVariant&) { followLine(line, column); });
    constexpr int kF7 = 118;  // the grid's key code of F7
    Matrixpad1->setLineKey(kF7, resultline::Chqno, [this](DocumentLine& line) { findCheque(line); });
    // F8: the register of the kind's direction, to record a cheque that is missing.
    constexpr int kF8 = 119;
    Matrixpad1->setLineKey(kF8, resultline::Chqno, [this](DocumentLine&) {
        showMasterForm(row().side == Side::Sales ? u8("frm_Chq_Cheque_In") : u8("frm_Chq_Cheque_Out"));
    });
    // The ledger page follows only once ready() holds, while the change mark and the details below
    // the grid are brought up to date on every change.
    connect(Matrixpad1, &LineGrid::changed, this, [this] {
        MarkChanged();
        showChequeDetails();
        if (ready()) ledgerTab->followDocument();
    });
    connect(Matrixpad1->grid, &Matrixpad::CellEnter, this, &ChequeResultForm::showChequeDetails);
    connect(cmdShow, &QPushButton::clicked, this, &ChequeResultForm::cmdShow_Click);
    // The bank book is part of document(), so a new book can alter the voucher even when no line
    // changes.
    connect(txtacc_id->box(), &Inkfield::Change, this, [this] {
        if (ready()) ledgerTab->followDocument();
    });
    connect(SSTab1, &QTabWidget::currentChanged, this, &ChequeResultForm::onPageShown);

    DocumentLineSet set;
    set.name = u8("us_MoveDetail2DB");
    set.loadName = u8("us_MoveDetail2FM");
    // Only the part of the caption before its first space is used: "Cheques in hand" would give
    // "Cheques".
    set.rowsName = k.linesCaption.section(QLatin1Char(' '), 0, 0);
    set.lines = resultline::descriptor(kind);
    set.editor = Matrixpad1;
    set.lengthsFrom = u8("tb_chq_chequeresult_sub");
    // A number may appear twice as long as the banks differ; number and bank together identify a
    // cheque, as they do in pairKey.
    set.uniqueColumns = {resultline::Chqno, resultline::Bankid};
    // Reads on the connection it is handed. The names must be remembered here, because
    // showChequeDetails looks them up in m_persons; a document that is not found gives no lines.
    set.load = [this](Connection& c, const QVariantList& key) {
        const std::optional<ChequeResultDocument> d = ChequeResultStore(c).load(m_kind, key.value(0).toString());
        if (!d) return DocumentLines();
        remember(d->lines);
        return resultline::of(m_kind, d->lines);
    };
    m_linesSet = addLineSet(set);
    addField(u8("docno"), txtDocno);
    addField(u8("docdate"), txtDocdate);
    addField(u8("acc_id"), txtacc_id->box());
}

// ---- the value --------------------------------------------------------------------------------

ChequeResultDocument ChequeResultForm::document() const {
    ChequeResultDocument d;
    d.kind = m_kind;
    d.docno = txtDocno->text().trimmed();
    // An impossible day stays invalid: the rules refuse it rather than roll it over.
    d.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    // An empty box and the empty-date value both become an invalid QDate, so the rules have one
    // form of "no date" to test.
    if (d.docdate == cKeelwork::EmptyDate()) d.docdate = QDate();
    d.bookId = txtacc_id->box()->Text();
    d.description = txtDescription->text().trimmed();
    d.lines = resultline::from(lines(m_linesSet));
    d.ledger = ledgerTab->entry();
    d.emprec = gobjUser ? gobjUser->EmpID() : QString();
    d.version = m_shownVersion;  // what the save compares with the stored header
    return d;
}

// A pair met again takes the newer name. Entries are not removed when lines go, which does no harm
// to the lookup, since it starts from the pair on the current line.
void ChequeResultForm::remember(const QVector<ChequeResultLine>& lines) {
    for (const ChequeResultLine& l : lines) m_persons.insert(pairKey(l.chqno, l.bankid), l.personName);
}

// Does nothing while the form is being filled, so stored lines are not looked up again among the
// cheques in hand. A fee recomputes the net only on a line with a cheque number; of the other
// columns, only the number has an effect.
void ChequeResultForm::followLine(DocumentLine& line, int column) {
    if (IsFilling()) return;
    if (column == resultline::Fee) {
        if (!line.text(resultline::Chqno).trimmed().isEmpty())
            line.setAmount(resultline::Net, row().net(line.amount(resultline::Amount), line.amount(resultline::Fee)));
        return;
    }
    if (column != resultline::Chqno) return;
    const QString typed = line.text(resultline::Chqno).trimmed();
    // The line is emptied down to the typed number before any lookup, so the bank, amounts and fee
    // of the former cheque cannot stay under a new number.
    DocumentLine blank = blankLine(resultline::descriptor(m_kind));
    blank.setText(resultline::Chqno, typed);
    line = blank;
    if (typed.isEmpty()) return;
    // A cheque from the search is taken as it is, without asking again which of several cheques
    // with this number is meant. It is used once; typing the number again later goes to the store.
    if (m_picked && m_picked->chqno == typed) {
        line = resultline::of(m_kind, *m_picked);
        m_picked.reset();
        return;
    }
    try {
        const QVector<ChequeResultLine> found =
            ChequeResultStore(conn()).inHandByNumber(m_kind, typed, txtacc_id->box()->Text());
        // One match is taken at once and several go to the chooser. With no match chosen stays -1
        // and the line keeps just its number.
        int chosen = found.size() == 1 ? 0 : -1;
        if (found.size() > 1) {
            QStringList texts;
            for (const ChequeResultLine& l : found) texts << chequeText(l);
            chosen = chooseCheque ? chooseCheque(texts) : -1;
        }
        // The index may come from a replaced chooser, so it is checked at both ends: with 3
        // cheques found, 0 to 2 are taken and -1 or 3 leave the line blank but for its number.
        if (chosen >= 0 && chosen < found.size()) {
            remember({found[chosen]});
            line = resultline::of(m_kind, found[chosen]);
        }
    } catch (const std::exception& e) {
        us_show_error(u8("us_FillDetailOfChq"), e);
    }
}

// The book is needed first because both the search and the lookup after it are made for that book.
void ChequeResultForm::findCheque(DocumentLine& line) {
    const QString book = txtacc_id->box()->Text().trimmed();
    if (book.isEmpty()) {
        MsgBox(u8("โปรดระบุ เลขที่สมุดเงินฝาก.."), MsgStyle::Information, kAppTitle);
        txtacc_id->box()->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        const ChequeInHandSearch s = chequeResultInHandSearch(m_kind, book);
        const QStringList picked = SearchDataKeys(s.search.sql, s.where, s.search.field, {}, s.search.captions,
                                                  s.search.title, s.search.column);
        // The search returns two keys, the cheque number and its bank. Any other count, or a blank
        // number, leaves the line as it was.
        if (picked.size() != 2 || picked[0].trimmed().isEmpty()) return;
        // The keys alone cannot fill a line, so the cheque is read from the store by number and
        // narrowed to the picked bank, ignoring case. If none matches, the line is left alone.
        for (const ChequeResultLine& l : ChequeResultStore(conn()).inHandByNumber(m_kind, picked[0], book)) {
            if (l.bankid.compare(picked[1].trimmed(), Qt::CaseInsensitive) != 0) continue;
            remember({l});
            m_picked = l;
            line = resultline::of(m_kind, l);
        }
    } catch (const std::exception& e) {
        us_show_error(u8("Matrixpad1_FindClick"), e);
    }
}

// Grid rows count from 1 and the lines from 0: row 2 shows shown[1]. Row 0, or a row past the last
// line, clears both boxes.
void ChequeResultForm::showChequeDetails() {
    const int r = Matrixpad1->currentRow();
    const DocumentLines shown = Matrixpad1->lines();
    if (r < 1 || r > shown.size()) {
        txtBankName->clear();
        txtPersonName->clear();
        return;
    }
    const DocumentLine& l = shown[r - 1];
    const QString bank = l.text(resultline::Bankid).trimmed();
    txtBankName->setText(bank.isEmpty() ? QString() : codeName(CodeKind::Bank, bank));
    // A pair that was never remembered gives an empty name, as for a number that matched no
    // cheque.
    txtPersonName->setText(m_persons.value(pairKey(l.text(resultline::Chqno), bank)));
}

// Returning false tells showChequesInHand that nothing was found, and the lines already in the
// grid then stay. Otherwise the names are remembered before the details are shown, which depend on
// them.
void ChequeResultForm::cmdShow_Click() {
    showChequesInHand(txtacc_id, optDate, txtDateChq, [this](const InHandCriteria& c) {
        const QVector<ChequeResultLine> found = ChequeResultStore(conn()).inHand(m_kind, c, txtacc_id->box()->Text());
        if (found.isEmpty()) return false;
        remember(found);
        Matrixpad1->setLines(resultline::of(m_kind, found));
        showChequeDetails();
        MarkChanged();
        if (ready()) ledgerTab->followDocument();
        return true;
    });
}

// ---- new document, showing --------------------------------------------------------------------

void ChequeResultForm::ClearData() {
    // The base class clears first and the defaults are set on top of it. The posting box belongs
    // to the ledger page, so it is ticked after that page's reset.
    PostingDocumentForm::ClearData();
    SSTab1->setCurrentIndex(0);
    ledgerTab->reset();
    chkPostGL->setChecked(true);
    txtBankName->clear();
    txtPersonName->clear();
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
}

void ChequeResultForm::AfterAddNew() {
    SSTab1->setCurrentIndex(0);
    if (NumberProposed())
        txtDocdate->setFocus(Qt::OtherFocusReason);
    else
        txtDocno->setFocus(Qt::OtherFocusReason);
}

QWidget* ChequeResultForm::FirstField() const { return txtDocdate; }

// The base class shows the record; the document is then read through the store for its ledger
// entry and version. If it is not found, the version is emptied and the ledger page is left
// untouched.
void ChequeResultForm::MoveDb2FM(Recordset& rs) {
    PostingDocumentForm::MoveDb2FM(rs);
    const std::optional<ChequeResultDocument> d =
        withStoredEntry(conn(), ChequeResultStore(conn()).load(m_kind, LoadedKey()));
    m_shownVersion = d ? d->version : std::nullopt;
    if (!d) return;
    ledgerTab->reset();
    ledgerTab->showEntry(d->ledger);
    // Without a stored entry the document's own description stands in for the voucher's.
    if (!d->ledger.stored) txtDescription_GL->setText(d->description);
    showChequeDetails();
}

// Leaving the ledger page puts the cursor in the grid. Before ready() holds, a change of tab does
// not move the focus.
void ChequeResultForm::onPageShown(int index) {
    if (ready() && SSTab1->widget(index) != ledgerTab) Matrixpad1->grid->setFocus(Qt::OtherFocusReason);
}

// ---- save and delete --------------------------------------------------------------------------

std::optional<DocumentFault> ChequeResultForm::checkDocument() {
    // The last argument is true just for a new document whose number is automatic; for a stored
    // one m_number is not consulted.
    return checkChequeResult(conn(), document(), IsAddNew() && m_number->automatic(conn()));
}

// The store checks the document again on its locked header, takes its number, moves its
// cheques and stages its voucher: the entry of the ledger page when it was typed or is
// kept by hand (read with the document), else the pattern's proposal.
QVariantList ChequeResultForm::writeDocument(RecordWrite& write) {
    // An empty stored number marks a new document. For a changed one the old key is passed, so the
    // store can find the row even if the number on the form was edited. Writing goes through
    // write.conn, the connection of the running save, and the key returned is the number actually
    // taken, which may differ from the proposed one.
    const QString stored = write.isNew ? QString() : write.oldKey.value(0).toString();
    const TakenNumber taken = ChequeResultStore(write.conn).save(document(), stored, m_number->proposed());
    m_number->showTaken(write, taken);
    return {taken.number};
}

void ChequeResultForm::removeDocument(RecordWrite& write) {
    ChequeResultStore(write.conn).remove(m_kind, write.oldKey.value(0).toString(), m_shownVersion);
}

// ---- print ------------------------------------------------------------------------------------

void ChequeResultForm::PrintDocument(const QVariantList& key) {
    // Prints what is stored, not what is typed. PrintFailed covers both a document that is not
    // found and a voucher that did not reach the preview.
    const std::optional<ChequeResultDocument> d = ChequeResultStore(conn()).load(m_kind, key.value(0).toString());
    if (!d ||
        !printStagedVoucher(conn(), {row().windowName, d->docno, d->docdate, d->description, d->postingSource()}, this))
        PrintFailed();
}
