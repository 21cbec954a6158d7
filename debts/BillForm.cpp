#include "debts/BillForm.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "debts/OpenDebtDialog.h"
#include "documents/DocumentVersion.h"
#include "formprint/DocumentPrint.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "opendebts/OpenDebts.h"
#include "popups/frm_Sys_IsDocRef.h"
#include "printsources/debts/BillSource.h"
#include "rules/Trails.h"
#include "session/cUser.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

RecordFormDescriptor BillForm::Descriptor(Side side) {
    const BillKind& k = billKind(side);
    RecordFormDescriptor d = kindDescriptor(k);
    d.extraColumns = {kVersionColumn};
    d.marksReferences = true;
    d.duplicateKeyMessage = k.numberCaption + u8(" %1 ซ้ำกับ") + k.numberCaption + u8("ที่มีอยู่แล้ว โปรดระบุใหม่..");
    return d;
}

BillForm::BillForm(Side side, QWidget* parent) : DocumentForm(Descriptor(side), parent), m_side(side) {
    const BillKind& k = kind();

    txtDocno = new QLineEdit(Body());
    txtDocno->setObjectName(u8("txtDocno"));
    txtDocno->setMaxLength(15);
    cmdIsDocRef = new QPushButton(u8("..."), Body());
    cmdIsDocRef->setObjectName(u8("cmdIsDocRef"));
    cmdIsDocRef->setToolTip(u8("เส้นทางเอกสาร"));
    cmdIsDocRef->setFocusPolicy(Qt::NoFocus);
    cmdIsDocRef->setFixedWidth(cmdIsDocRef->sizeHint().height() * 3 / 2);
    auto* numberRow = new QHBoxLayout;
    numberRow->setContentsMargins(0, 0, 0, 0);
    numberRow->addWidget(txtDocno);
    numberRow->addWidget(cmdIsDocRef);
    numberRow->addStretch();
    auto* numberBox = new QWidget(Body());
    numberBox->setLayout(numberRow);
    AddField(k.numberCaption, numberBox);
    Bind(u8("docno"), txtDocno);
    if (k.series) useSeries(txtDocno, [this] { return BillStore(conn(), m_side).numberSource(); });

    auto date = [this](const char* name) {
        auto* box = new DateBox(Body());
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    txtDocdate = date("txtDocdate");
    AddField(k.dateCaption, txtDocdate);
    Bind(u8("docdate"), txtDocdate);
    txtPersonid = AddLookupField(k.personCaption, u8("txtPersonid"), u8("lblPersonname"), k.person, u8("personid"));
    txtPersonid->setTitled(true);
    txtDueDate = date("txtDueDate");
    AddField(u8("วันนัดชำระ"), txtDueDate);
    Bind(u8("duedate"), txtDueDate);
    txtDescription = AddTextField(u8("อธิบาย"), u8("txtDescription"), u8("description"));
    txtDescription->setMaxLength(200);

    // The range of the listed debts: no column of the bill.
    auto* range = new QHBoxLayout;
    range->setContentsMargins(0, 0, 0, 0);
    txtSaledate[0] = date("txtSaledate_0");
    txtSaledate[1] = date("txtSaledate_1");
    cmdShowlist = new QPushButton(u8("แสดง"), Body());
    cmdShowlist->setObjectName(u8("cmdShowlist"));
    range->addWidget(txtSaledate[0]);
    range->addWidget(new QLabel(u8("ถึง"), Body()));
    range->addWidget(txtSaledate[1]);
    range->addWidget(cmdShowlist);
    cmdAr_remain = new QPushButton(k.remainButton, Body());
    cmdAr_remain->setObjectName(side == Side::Sales ? u8("cmdAr_remain") : u8("cmdAp_remain"));
    range->addWidget(cmdAr_remain);
    range->addStretch();
    auto* rangeBox = new QWidget(Body());
    rangeBox->setLayout(range);
    AddField(u8("ระหว่างวันที่"), rangeBox);
    for (DateBox* b : txtSaledate) IgnoreChanges(b);

    Matrixpad1 = new LineGrid(BillDocument::lineDescriptor(side), u8("Matrixpad1"), Body());
    AddRow(Matrixpad1, true);
    txttotal = Matrixpad1->totalBox(billline::Holdbill);
    txttotal->setObjectName(u8("txttotal"));
    IgnoreChanges(txttotal);

    Matrixpad1->setLineRule([this](DocumentLine& line, int column, const QVariant&) { followLine(line, column); });
    connect(Matrixpad1, &LineGrid::changed, this, [this] { MarkChanged(); });
    connect(cmdShowlist, &QPushButton::clicked, this, &BillForm::cmdShowlist_Click);
    connect(cmdAr_remain, &QPushButton::clicked, this, &BillForm::cmdAr_remain_Click);
    connect(cmdIsDocRef, &QPushButton::clicked, this,
            [this] { frm_Sys_IsDocRef::open(txtDocno->text(), trails::trailKindOf(kind().trailCode), this); });

    DocumentLineSet set;
    set.name = u8("us_MoveDetail2DB");
    set.loadName = u8("us_MoveDetail2FM");
    set.rowsName = u8("รายการเอกสาร");
    set.lines = BillDocument::lineDescriptor(side);
    set.editor = Matrixpad1;
    set.lengthsFrom = k.lineTable;
    set.load = [this](Connection& c, const QVariantList& key) {
        const std::optional<BillDocument> b = BillStore(c, m_side).load(key.value(0).toString());
        return b ? b->lines : DocumentLines();
    };
    m_linesSet = addLineSet(set);
    addField(u8("docdate"), txtDocdate);
    addField(u8("personid"), txtPersonid->box());
}

BillDocument BillForm::document() const {
    BillDocument b;
    b.side = m_side;
    b.docno = txtDocno->text().trimmed();
    b.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    b.duedate = txtDueDate->IsEmpty() ? QDate() : txtDueDate->Date();
    b.personid = txtPersonid->box()->Text().trimmed();
    b.description = txtDescription->text().trimmed();
    b.emprec = gobjUser ? gobjUser->EmpID() : QString();
    b.version = m_shownVersion;  // what the save compares with the stored header
    b.lines = lines(m_linesSet);
    return b;
}

bool BillForm::personGiven() {
    if (!txtPersonid->box()->Text().trimmed().isEmpty()) return true;
    MsgBox(kind().noPersonMessage, MsgStyle::Information, kAppTitle);
    txtPersonid->box()->setFocus(Qt::OtherFocusReason);
    return false;
}

void BillForm::followLine(DocumentLine& line, int column) {
    if (column != billline::DocnoRef || IsFilling()) return;
    const QString typed = line.text(billline::DocnoRef).trimmed();
    DocumentLine blank = blankLine(BillDocument::lineDescriptor(m_side));
    blank.setText(billline::DocnoRef, typed);
    if (typed.isEmpty()) {
        line = blank;
        return;
    }
    try {
        const std::optional<OpenDebt> found =
            typedOpenDebt(conn(), m_side, txtPersonid->box()->Text().trimmed(), typed);
        line = found ? BillDocument::lineOf(m_side, *found) : blank;
    } catch (const std::exception& e) {
        line = blank;
        us_show_error(u8("uf_fill_allselect_Err"), e);
    }
}

void BillForm::cmdShowlist_Click() {
    if (!personGiven()) return;
    const QString ar[] = {u8("โปรดระบุวันที่ตั้งหนี้เริ่มต้น.."), u8("โปรดระบุวันที่ตั้งหนี้สิ้นสุด..")};
    for (int i = 0; i < 2; ++i)
        if (txtSaledate[i]->IsEmpty() || !txtSaledate[i]->Date().isValid()) {
            MsgBox(ar[i], MsgStyle::Information, kAppTitle);
            txtSaledate[i]->setFocus(Qt::OtherFocusReason);
            return;
        }
    try {
        DocumentLines lines;
        for (const OpenDebt& d : OpenDebts(conn(), m_side)
                                     .list({txtPersonid->box()->Text().trimmed(), txtSaledate[0]->Date(),
                                            txtSaledate[1]->Date(), std::nullopt}))
            lines << BillDocument::lineOf(m_side, d);
        Matrixpad1->setLines(lines);
        MarkChanged();
        if (lines.isEmpty()) MsgBox(u8("ไม่พบข้อมูลตามเงื่อนไขที่ระบุ .."), MsgStyle::Information, kAppTitle);
    } catch (const std::exception& e) {
        us_show_error(u8("us_MoveDetail2FM"), e);
    }
}

bool BillForm::rangeBound(int index, QDate& bound) {
    DateBox* box = txtSaledate[index];
    bound = QDate();
    if (box->IsEmpty()) return true;
    bound = box->Date();
    if (bound.isValid()) return true;
    MsgBox(u8("วันที่  [") + box->Text() + u8("] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."), MsgStyle::Information, kAppTitle);
    box->setFocus(Qt::OtherFocusReason);
    return false;
}

void BillForm::cmdAr_remain_Click() {
    if (!personGiven()) return;
    QDate from, to;
    if (!rangeBound(0, from) || !rangeBound(1, to)) return;
    const QString person = txtPersonid->box()->Text().trimmed();
    auto* dialog = new OpenDebtDialog(m_side, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!dialog->retrieve(conn(), person, from, to)) {
        dialog->close();
        return;
    }
    connect(dialog, &QDialog::accepted, this, [this, dialog, person] {
        try {
            const QVector<DebtKey> keys = dialog->chosen();
            DocumentLines lines;
            for (const OpenDebt& d : OpenDebts(conn(), m_side).list({person, {}, {}, keys}))
                lines << BillDocument::lineOf(m_side, d);
            Matrixpad1->setLines(lines);
            MarkChanged();
        } catch (const std::exception& e) {
            us_show_error(u8("uf_fill_allselect_Err"), e);
        }
    });
    dialog->open();
}

// ---- new bill and numbering -------------------------------------------------------------------

void BillForm::ClearData() {
    DocumentForm::ClearData();
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
}

void BillForm::AfterAddNew() {
    if (NumberProposed())
        txtDocdate->setFocus(Qt::OtherFocusReason);
    else
        txtDocno->setFocus(Qt::OtherFocusReason);
}

void BillForm::MoveDb2FM(Recordset& rs) {
    DocumentForm::MoveDb2FM(rs);
    m_shownVersion = toInteger(rs.Value(kVersionColumn));
    if (txtDueDate->Date() == cKeelwork::EmptyDate()) txtDueDate->setText(DateBox::EmptyText());
}

bool BillForm::IsReferenced() {
    return BillStore(conn(), m_side).holders(LoadedKeyValues().value(0).toString(), false) > 0;
}

// ---- save and delete --------------------------------------------------------------------------

std::optional<DocumentFault> BillForm::checkDocument() {
    const QString stored = IsAddNew() ? QString() : LoadedKeyValues().value(0).toString();
    return checkBill(conn(), document(), stored, IsAddNew() && TakesOwnNumber());
}

QVariantList BillForm::writeDocument(RecordWrite& write) {
    const BillDocument b = document();
    const TakenNumber taken =
        BillStore(write.conn, m_side)
            .save(b, write.oldKey.value(0).toString(), m_number ? m_number->proposed() : QString());
    if (m_number) m_number->showTaken(write, taken);
    return {taken.number};
}

void BillForm::removeDocument(RecordWrite& write) {
    BillStore(write.conn, m_side).remove(write.oldKey.value(0).toString(), m_shownVersion);
}

// ---- paper form --------------------------------------------------------------------------------

void BillForm::PrintDocument(const QVariantList& key) {
    formprint::printOnPaperForm(*this, conn(), kind().printType, [&]() -> std::unique_ptr<formprint::PrintSource> {
        std::optional<BillDocument> bill = BillStore(conn(), m_side).load(key.value(0).toString());
        if (!bill) return nullptr;
        return std::make_unique<printsources::BillSource>(conn(), std::move(*bill));
    });
}
