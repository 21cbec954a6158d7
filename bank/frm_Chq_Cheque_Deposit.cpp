/*
 * Fills a deposit with cheques in hand, listed by date, typed by number or picked in a search, and
 * passes it as one value to the check and the store. document() builds that value from the
 * widgets, with the version MoveDb2FM kept from the row shown, so the store can compare it with
 * the stored header. A cheque picked in the search waits in m_picked until the line rule uses or
 * drops it. Lines are filled from the store's own cheques, not from what the search returns.
 */
#include "bank/frm_Chq_Cheque_Deposit.h"

#include "bank/ChequeListConditions.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "documents/DocumentVersion.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "session/cUser.h"
#include "widgets/DateBox.h"
#include "widgets/SearchData.h"
#include "widgets/TallyField.h"

#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The texts differ by bank, branch, date and amount, since the cheques offered together all have
// the typed number.
QString chequeText(const ChequeDepositLine& l) {
    return l.chqno + u8("  ") + l.bankid + u8("  ") + l.branchName + u8("  ") + gobjKeelwork().Date2Str(l.chqdate) +
           u8("  ") + l.amount.format(2);
}

}  // namespace

RecordFormDescriptor frm_Chq_Cheque_Deposit::Descriptor() {
    RecordFormDescriptor d;
    d.formName = u8("frm_Chq_Cheque_Deposit");
    d.heading = u8("นำฝากเช็ค");
    d.table = u8("tb_chq_depositchq");
    d.keyColumns = {u8("docno")};
    // The version is not bound to a widget, so it has to be asked for here; MoveDb2FM reads it
    // from the same recordset.
    d.extraColumns = {kVersionColumn};
    d.findSearch = depositSearch();
    d.rightsMenuId = u8("70202_S2");
    d.emptyKeyMessage = u8("ไม่มีการบันทึก เลขที่เอกสาร");
    d.duplicateKeyMessage = u8("เลขที่เอกสาร %1 ซ้ำกับเลขที่เอกสารมีอยู่แล้ว โปรดระบุใหม่..");
    d.noInsertRightMessage = u8("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
    return d;
}

frm_Chq_Cheque_Deposit::frm_Chq_Cheque_Deposit(QWidget* parent) : DocumentForm(Descriptor(), parent) {
    // The number and date, the bank book and description in two columns: more cheques show.
    BeginTwoColumns();
    txtDocno = AddTextField(u8("เลขที่เอกสาร"), u8("txtDocno"), u8("docno"));
    txtDocno->setMaxLength(15);
    cmdPrintForm->hide();  // the deposit has no paper form
    useSeries(txtDocno, [this] { return ChequeDepositStore(conn()).numberSource(); });

    auto date = [this](const char* name) {
        auto* box = new DateBox(Body());
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    txtDocdate = date("txtDocdate");
    AddField(u8("วันที่เอกสาร"), txtDocdate);
    Bind(u8("docdate"), txtDocdate);
    txtacc_id =
        AddLookupField(u8("เลขที่สมุดเงินฝาก"), u8("txtacc_id"), u8("lblacc_name"), CodeKind::BankBook, u8("acc_id"));
    txtDescription = AddTextField(u8("อธิบาย"), u8("txtDescription"), u8("description"));

    // The list conditions pick cheques and are not stored with the deposit, so they go through
    // IgnoreChanges.
    const ChequeListConditions conditions =
        makeChequeListConditions(Body(), false, [this](QWidget* w) { IgnoreChanges(w); });
    for (int i = 0; i < 2; ++i) {
        optDate[i] = conditions.optDate[i];
        txtDateChq[i] = conditions.txtDateChq[i];
    }
    cmdShow = conditions.cmdShow;
    AddRow(conditions.frame);

    Matrixpad1 = new LineGrid(depositline::descriptor(), u8("Matrixpad1"), Body());
    AddRow(Matrixpad1, true);
    txtAmount = Matrixpad1->totalBox(depositline::Amount);
    txtFeeAmount = Matrixpad1->totalBox(depositline::Fee);
    txtNetAmount = Matrixpad1->totalBox(depositline::Net);
    txtAmount->setObjectName(u8("txtAmount"));
    txtFeeAmount->setObjectName(u8("txtFeeAmount"));
    txtNetAmount->setObjectName(u8("txtNetAmount"));
    for (TallyField* t : {txtAmount, txtFeeAmount, txtNetAmount}) IgnoreChanges(t);

    // Gives the position of the chosen text in the list, or -1 when the dialog is cancelled.
    chooseCheque = [this](const QStringList& cheques) {
        bool ok = false;
        const QString picked = QInputDialog::getItem(this, kAppTitle, u8("เลือกเช็ค"), cheques, 0, false, &ok);
        return ok ? int(cheques.indexOf(picked)) : -1;
    };
    Matrixpad1->setLineRule([this](DocumentLine& line, int column, const QVariant&) { followLine(line, column); });
    // The number cell has two actions: the first searches the cheques in hand for this line, the
    // second opens the register of received cheques.
    Matrixpad1->setCellButtons(
        depositline::Chqno, [this](DocumentLine& line) { findCheque(line); },
        [] { showMasterForm(QStringLiteral("frm_Chq_Cheque_In")); });
    connect(Matrixpad1, &LineGrid::changed, this, [this] { MarkChanged(); });
    connect(cmdShow, &QPushButton::clicked, this, &frm_Chq_Cheque_Deposit::cmdShow_Click);

    DocumentLineSet set;
    set.name = u8("us_MoveDetail2DB");
    set.loadName = u8("us_MoveDetail2FM");
    set.rowsName = u8("รายการเช็ครับ");
    set.lines = depositline::descriptor();
    set.editor = Matrixpad1;
    set.lengthsFrom = u8("tb_chq_depositchq_sub");
    // Two lines may share a cheque number if their banks differ, but not both number and bank.
    set.uniqueColumns = {depositline::Chqno, depositline::Bankid};
    // Uses the connection passed in, and gives no lines when the deposit is not found.
    set.load = [](Connection& c, const QVariantList& key) {
        const std::optional<ChequeDeposit> d = ChequeDepositStore(c).load(key.value(0).toString());
        return d ? depositline::of(d->lines) : DocumentLines();
    };
    m_linesSet = addLineSet(set);
    addField(u8("docno"), txtDocno);
    addField(u8("docdate"), txtDocdate);
    addField(u8("acc_id"), txtacc_id->box());
}

ChequeDeposit frm_Chq_Cheque_Deposit::document() const {
    ChequeDeposit d;
    d.docno = txtDocno->text().trimmed();
    d.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    // The empty-date value is turned into an invalid QDate, the same as an empty box, so that the
    // check sees one kind of missing date.
    if (d.docdate == cKeelwork::EmptyDate()) d.docdate = QDate();
    d.bookId = txtacc_id->box()->Text();
    d.description = txtDescription->text().trimmed();
    d.lines = depositline::from(lines(m_linesSet));
    d.emprec = gobjUser ? gobjUser->EmpID() : QString();
    d.version = m_shownVersion;  // what the save compares with the stored header
    return d;
}

// The version is taken from the row just shown, so a save or delete speaks of the state the user
// saw.
void frm_Chq_Cheque_Deposit::MoveDb2FM(Recordset& rs) {
    DocumentForm::MoveDb2FM(rs);
    m_shownVersion = toInteger(rs.Value(kVersionColumn));
}

// An earlier pick is dropped first, so a search that ends without a result cannot leave an old
// cheque for the line rule. The line is changed only after a cheque has been found.
void frm_Chq_Cheque_Deposit::findCheque(DocumentLine& line) {
    m_picked.reset();
    const CodeSearch s = inHandSearch();
    const QStringList keys =
        SearchDataKeys(s.sql, SqlCondition(), s.field,
                       {line.text(depositline::Chqno).trimmed(), line.text(depositline::Bankid).trimmed()}, s.captions,
                       s.title, s.column);
    // Number and bank are both needed, because the number alone may belong to cheques of several
    // banks.
    if (keys.size() != 2 || keys[0].trimmed().isEmpty()) return;
    try {
        // The store is asked again by number and the bank decides, ignoring case and outer spaces.
        // On an error the message is shown and the line stays as it was.
        for (const ChequeDepositLine& l : ChequeDepositStore(conn()).inHandByNumber(keys[0]))
            if (l.bankid.trimmed().compare(keys[1].trimmed(), Qt::CaseInsensitive) == 0) m_picked = l;
    } catch (const std::exception& e) {
        us_show_error(u8("us_FillDetailOfChq_Err"), e);
        return;
    }
    if (!m_picked) return;  // deposited meanwhile
    line = depositline::of(*m_picked);
    MarkChanged();
}

// Only the cheque number is acted on, and not while the form is being filled; otherwise loaded
// lines would be looked up again as if typed.
void frm_Chq_Cheque_Deposit::followLine(DocumentLine& line, int column) {
    if (column != depositline::Chqno || IsFilling()) return;
    const QString typed = line.text(depositline::Chqno).trimmed();
    // The cheque the find chose, not the first of its number.
    if (m_picked && m_picked->chqno.trimmed() == typed) {
        line = depositline::of(*m_picked);
        m_picked.reset();
        return;
    }
    // A pick that does not match the typed number is dropped here, so it cannot fill some later
    // line.
    m_picked.reset();
    // Starting from a blank line removes the bank and amounts of the cheque that stood here
    // before; only the number is carried over.
    DocumentLine blank = blankLine(depositline::descriptor());
    blank.setText(depositline::Chqno, typed);
    line = blank;
    if (typed.isEmpty()) return;
    try {
        const QVector<ChequeDepositLine> found = ChequeDepositStore(conn()).inHandByNumber(typed);
        // With one cheque found, index 0 is taken without asking. With two or more the chooser
        // decides, and with none the line keeps its bare number.
        int chosen = found.size() == 1 ? 0 : -1;
        if (found.size() > 1) {
            QStringList texts;
            for (const ChequeDepositLine& l : found) texts << chequeText(l);
            chosen = chooseCheque ? chooseCheque(texts) : -1;
        }
        // The chooser can be replaced, so its answer is used only within the list: of 2 cheques, 0
        // and 1 count.
        if (chosen >= 0 && chosen < found.size()) line = depositline::of(found[chosen]);
    } catch (const std::exception& e) {
        us_show_error(u8("us_FillDetailOfChq_Err"), e);
    }
}

// The new lines replace the old ones only if the range holds a cheque; false reports an empty
// result and leaves the grid as it is.
void frm_Chq_Cheque_Deposit::cmdShow_Click() {
    showChequesInHand(txtacc_id, optDate, txtDateChq, [this](const InHandCriteria& c) {
        const QVector<ChequeDepositLine> found = ChequeDepositStore(conn()).inHand(c);
        if (found.isEmpty()) return false;
        Matrixpad1->setLines(depositline::of(found));
        MarkChanged();
        return true;
    });
}

// ---- new deposit, showing ---------------------------------------------------------------------

void frm_Chq_Cheque_Deposit::ClearData() {
    // The session's default date is used when it is valid, else today's. It is set after the base
    // class has cleared the form.
    DocumentForm::ClearData();
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
}

// With a number already proposed, typing starts at the date; without one the number has to be
// entered first.
void frm_Chq_Cheque_Deposit::AfterAddNew() {
    if (NumberProposed())
        txtDocdate->setFocus(Qt::OtherFocusReason);
    else
        txtDocno->setFocus(Qt::OtherFocusReason);
}

// ---- save and delete --------------------------------------------------------------------------

std::optional<DocumentFault> frm_Chq_Cheque_Deposit::checkDocument() {
    // The flag tells the check that the number is still to be taken by the store, which can hold
    // only for a new deposit.
    return checkChequeDeposit(conn(), document(), IsAddNew() && TakesOwnNumber());
}

// A new deposit passes an empty old number, a changed one the number it was stored under. The
// number the store took is shown on the form and returned as the key, since it need not be the
// proposed one.
QVariantList frm_Chq_Cheque_Deposit::writeDocument(RecordWrite& write) {
    const TakenNumber taken =
        ChequeDepositStore(write.conn)
            .save(document(), write.isNew ? QString() : write.oldKey.value(0).toString(), m_number->proposed());
    m_number->showTaken(write, taken);
    return {taken.number};
}

// Deletes by the stored key, not by the number in the box, which may have been edited since, and
// passes the version shown.
void frm_Chq_Cheque_Deposit::removeDocument(RecordWrite& write) {
    ChequeDepositStore(write.conn).remove(write.oldKey.value(0).toString(), m_shownVersion);
}
