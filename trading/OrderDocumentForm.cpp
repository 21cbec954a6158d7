/*
 * Edits one order document of the given kind: header, product lines, terms and totals, with
 * saving, cancelling, deleting and printing. A stored document comes in through MoveDb2FM, is kept
 * in m_shown and spread over the controls by showDocument; document() gathers the controls back
 * into a value, which is checked and then written. m_shown supplies the stored version and
 * cancelled state for later steps, so clearing must reset it. A save asks AcceptDocument first,
 * which decides between writing and cancelling and leaves that choice in m_cancelling for
 * writeDocument. Sale kinds have extra controls whose pointers are tested before use.
 */
#include "trading/OrderDocumentForm.h"

#include "catalog/CompanyViews.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "documents/trading/PersonRules.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/SalesTotals.h"
#include "formprint/DocumentPrint.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "forms/mLookup.h"
#include "popups/frm_Sys_IsDocRef.h"
#include "popups/frm_Sys_ShowPicture.h"
#include "printsources/orders/OrderDocumentSource.h"
#include "session/cPurConstant.h"
#include "session/cSaleConstant.h"
#include "session/cUser.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kCtrl = 2;

const QString kRepriceQuestion = u8("[มีการเปลี่ยนแปลง รหัสลูกค้า]\r\nคุณต้องการเปลี่ยนราคาตามระดับราคาขายด้วย ใช่หรือไม่?");
const QString kCancelQuestion =
    u8("คุณต้องการยกเลิก เอกสาร ใช่หรือไม่?\r\n[เอกสารที่ยกเลิกแล้ว จะไม่สามารถดำเนินการใด ๆ กับเอกสารนั้นได้]");
const QString kCancelled = u8("เอกสารยกเลิกแล้ว ไม่สามารถดำเนินการใด ๆ กับเอกสารนี้ได้..");

// Drops the fraction toward zero: 2.75 gives 2 and -2.75 gives -2.
int whole(const Decimal& d) { return int(d.raw() / Decimal::kUnit); }

// The options of the order's grid: the side's own, with lines that have no store; the
// quotation prices a line when its quantity is typed, as the price list or the customer's
// level gives it.
SalesGridOptions gridOptions(OrderKind kind, Connection& conn) {
    const OrderKindRow& k = orderKind(kind);
    SalesGridOptions o;
    // The name and side are set before the constants are read, so a failed read, which is
    // reported, still leaves a usable basis. A successful read replaces the whole value.
    o.formName = k.windowName;
    o.side = k.side;
    try {
        o = k.isSale() ? salesGridOptions(k.windowName, cSaleConstant(conn))
                       : purchaseGridOptions(k.windowName, cPurConstant(conn));
    } catch (const std::exception& e) {
        us_show_error(k.isSale() ? u8("cSaleConstant") : u8("cPurConstant"), e);
    }
    // These settings must come after the try block, or the side's own options would overwrite
    // them. They hold just as well when reading the constants failed.
    o.priceOnEntry = false;
    o.priceByQuantity = k.isSale();
    o.useDefaultStore = false;
    o.defaultStore.clear();
    // The descriptor depends on the two edit flags, so it is built once they have their final
    // values.
    o.lines = OrderDocument::lineDescriptor(kind, o.editProductName, o.editAmount);
    return o;
}

}  // namespace

RecordFormDescriptor OrderDocumentForm::Descriptor(OrderKind kind) {
    RecordFormDescriptor d = kindDescriptor(orderKind(kind));
    d.marksReferences = true;
    return d;
}

// The build order matters: buildPages moves the grid and the totals panel made by buildLines into
// the layout, and the line set and the named fields below need controls from these three methods.
OrderDocumentForm::OrderDocumentForm(OrderKind kind, QWidget* parent)
    : DocumentForm(Descriptor(kind), parent), m_kind(kind) {
    m_shown.kind = kind;
    buildLines();
    buildHeader();
    buildPages();

    DocumentLineSet set;
    set.name = u8("us_MoveDetail2DB");
    set.loadName = u8("us_MoveDetail2FM");
    set.rowsName = u8("รายการสินค้า");
    set.lines = OrderDocument::lineDescriptor(kind);
    set.editor = lineGrid->Matrixpad1;
    set.table = OrderDocument::lineTable(kind);
    // The returned number identifies the line set later, when lines are read back and when
    // ShowLineSet is asked to bring them into view.
    m_linesSet = addLineSet(set);
    addField(u8("docdate"), txtDocdate);
    addField(u8("personid"), txtPersonid);
    addField(u8("vatrate"), txtvatrate);
    addField(u8("docno"), txtDocno);

    // The person's and the salesperson's names are shown with their title.
    for (LookupBox* l : {m_person, m_sale})
        if (l) l->setTitled(true);
    // The grid prices for the header's customer and date, also while the form fills.
    connect(txtPersonid, &Inkfield::Change, this, &OrderDocumentForm::followHeader);
    connect(txtDocdate, &DateBox::Change, this, &OrderDocumentForm::followHeader);
    // Qt calls slots in the order they were connected, so followHeader has given the grid the new
    // customer before onPersonChanged may reprice the lines.
    connect(txtPersonid, &Inkfield::Change, this, &OrderDocumentForm::onPersonChanged);
    // Changes that arrive while the form is not ready, such as those from filling it, do not mark
    // the document as changed.
    const auto edited = [this] {
        if (ready()) MarkChanged();
    };
    connect(lineGrid, &TradingLineGrid::changed, this, edited);
    connect(totalsPanel, &TradingTotalsPanel::changed, this, edited);
    if (txtStandDay) connect(txtStandDay, &TallyField::Change, this, &OrderDocumentForm::onStandDayChanged);
    connect(chkIsCancel, &QCheckBox::toggled, this,
            [this](bool on) { chkIsCancel->setStyleSheet(on ? u8("color: red") : QString()); });
    connect(cmdPicture, &QPushButton::clicked, this, &OrderDocumentForm::cmdPicture_Click);
    connect(cmdIsDocRef, &QPushButton::clicked, this, &OrderDocumentForm::cmdIsDocRef_Click);
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1) txtRemark_1->setFocus(Qt::OtherFocusReason);
    });
    // Showing a page moves the focus to its main control, the grid editor or the credit term. Page
    // changes made while the form is not ready leave the focus alone.
    connect(SSTab2, &QTabWidget::currentChanged, this, [this](int i) {
        if (!ready()) return;
        QWidget* focus = i == 0 ? static_cast<QWidget*>(lineGrid->Matrixpad1) : txtcredit_term;
        focus->setFocus(Qt::OtherFocusReason);
    });
    // The focus-out events of this box are handled in eventFilter, which leads on into the lines.
    txtDescription->installEventFilter(this);
}

// The form's total and VAT members are shortcuts to controls the panel made, not further controls;
// a change through either name is the same change.
void OrderDocumentForm::buildLines() {
    lineGrid = new TradingLineGrid(gridOptions(m_kind, conn()), Body());
    totalsPanel = new TradingTotalsPanel(Body());
    totalsPanel->follow(lineGrid);
    totalsPanel->transport->hide();
    chkPrintRowDesc = lineGrid->chkPrintRowDesc;
    IgnoreChanges(chkPrintRowDesc);  // the user's print choice, kept per form
    cboVatType = totalsPanel->cboVatType;
    txttotal = totalsPanel->txttotal;
    txtCalVat = totalsPanel->txtCalVat;
    txtDiscount_percent = totalsPanel->txtDiscount_percent;
    txtdiscount = totalsPanel->txtdiscount;
    txtafterdiscount = totalsPanel->txtafterdiscount;
    txtBaseVat = totalsPanel->txtBaseVat;
    txtvatrate = totalsPanel->txtvatrate;
    txtAmountvat = totalsPanel->txtAmountvat;
    txtGrandTotal = totalsPanel->txtGrandTotal;
}

void OrderDocumentForm::buildHeader() {
    const OrderKindRow& k = row();
    QWidget* body = Body();
    auto* header = new QGridLayout;
    header->setColumnStretch(5, 1);
    header->setColumnMinimumWidth(2, 24);
    // One row counter per side. Side 0 uses grid columns 0 and 1, side 1 uses 3 and 4; column 2 is
    // the gap between them and column 5 takes the spare width.
    int rows[2] = {0, 0};
    auto place = [&](int side, const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, body);
        label->setBuddy(control);
        header->addWidget(label, rows[side], side * 3, Qt::AlignLeft | Qt::AlignVCenter);
        header->addWidget(control, rows[side], side * 3 + 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++rows[side];
    };

    txtDocno = namedTextBox(body, "txtDocno");
    // The number source is made anew from the current connection whenever it is asked for, not
    // held from construction.
    useSeries(txtDocno, [this] { return OrderDocumentStore(conn()).numberSource(m_kind); });
    place(0, u8("เลขที่เอกสาร"), txtDocno);
    Bind(u8("docno"), txtDocno);
    txtDocdate = namedDateBox(body, "txtDocdate");
    place(0, u8("วันที่เอกสาร"), txtDocdate);
    // The lookup box supplies both the code field and the name label. onPersonChanged reads an
    // empty label as an unknown person.
    m_person = new LookupBox(body, u8("txtPersonid"), u8("lblPersonname"), k.personKind(), [this] { MarkChanged(); });
    txtPersonid = m_person->box();
    lblPersonname = m_person->label();
    place(0, k.personCaption, m_person->row());
    fitToColumn(txtPersonid, k.table, u8("personid"));
    txtDescription = namedTextBox(body, "txtDescription");
    place(0, u8("อธิบาย"), txtDescription);
    fitToColumn(txtDescription, k.table, u8("description"));

    // The position in this list is the value stored as product type, 0 or 1, so the order of the
    // entries must not change.
    cboProductType = new QComboBox(body);
    cboProductType->setObjectName(u8("cboProductType"));
    cboProductType->addItems({u8("สินค้า"), u8("บริการ")});
    place(1, u8("ประเภท"), cboProductType);
    chkIsCancel = new QCheckBox(u8("ยกเลิก"), body);
    chkIsCancel->setObjectName(u8("chkIsCancel"));
    place(1, QString(), chkIsCancel);
    cmdIsDocRef = namedToolButton(body, "cmdIsDocRef", u8("เส้นทางเอกสาร"));
    place(1, QString(), cmdIsDocRef);
    AddRow(header);
}

void OrderDocumentForm::buildPages() {
    const OrderKindRow& k = row();
    SSTab2 = new QTabWidget(Body());
    SSTab2->setObjectName(u8("SSTab2"));
    SSTab1 = new QTabWidget(Body());
    SSTab1->setObjectName(u8("SSTab1"));

    // The lines, with the picture of the current line's product beside the grid's tools.
    auto* linesPage = new QWidget(SSTab2);
    auto* v = new QVBoxLayout(linesPage);
    v->setContentsMargins(0, 0, 0, 0);
    lineGrid->setParent(linesPage);
    v->addWidget(lineGrid, 1);
    cmdPicture = namedToolButton(linesPage, "cmdPicture", u8("รูปสินค้า"));
    lineGrid->Matrixpad1->tools->addWidget(cmdPicture);
    SSTab2->addTab(linesPage, u8("     รายการ     "));

    auto* others = new QWidget(SSTab2);
    auto* grid = new QGridLayout(others);
    grid->setColumnStretch(2, 1);
    int at = 0;
    auto add = [&](const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, others);
        label->setBuddy(control);
        grid->addWidget(label, at, 0);
        grid->addWidget(control, at, 1, Qt::AlignLeft);
        ++at;
    };
    txtcredit_term = namedNumberBox(others, "txtcredit_term", 0);
    add(u8("เครดิต (วัน)"), txtcredit_term);
    txtsenddate = namedDateBox(others, "txtsenddate");
    add(u8("วันกำหนดส่ง"), txtsenddate);
    // These controls exist for sale kinds alone. For a purchase kind their pointers stay unset,
    // which is why showing, gathering and the stand-day handling test them.
    if (k.isSale()) {
        m_sale = new LookupBox(others, u8("txtSaleID"), u8("lblSaleName"), CodeKind::CompanyPerson,
                               [this] { MarkChanged(); });
        txtSaleID = m_sale->box();
        lblSaleName = m_sale->label();
        add(u8("พนักงานขาย"), m_sale->row());
        txtStandDay = namedNumberBox(others, "txtStandDay", 0);
        add(u8("ยืนราคา (วัน)"), txtStandDay);
        txtEndDate = namedDateBox(others, "txtEndDate");
        add(u8("สิ้นสุด"), txtEndDate);
    }
    grid->setRowStretch(at, 1);
    SSTab2->addTab(others, u8("       อื่น ๆ       "));

    SSTab1->addTab(new QWidget(SSTab1), u8("รายการสินค้า"));
    auto* remarks = new QWidget(SSTab1);
    auto* r = new QVBoxLayout(remarks);
    r->setSpacing(2);
    compactVertically(r);
    txtRemark_1 = namedTextBox(remarks, "txtRemark_1");
    txtRemark_2 = namedTextBox(remarks, "txtRemark_2");
    txtRemark_3 = namedTextBox(remarks, "txtRemark_3");
    // The column is derived from the control's name by cutting the first three letters and
    // lowering the rest: txtRemark_1 gives remark_1. Renaming a box therefore changes the column
    // its length is taken from.
    for (QLineEdit* e : {txtRemark_1, txtRemark_2, txtRemark_3}) {
        fitToColumn(e, k.table, e->objectName().mid(3).toLower());
        r->addWidget(e);
    }
    // The remarks are page 1 of SSTab1; the focus handler in the constructor and the key handling
    // in Form_KeyDown count on that position.
    SSTab1->addTab(remarks, u8("    หมายเหตุ    "));

    AddRow(SSTab2, true);
    lineGrid->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    SSTab1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(SSTab1, 1);
    bottom->addWidget(totalsPanel, 0, Qt::AlignTop);
    AddRow(bottom);
}

// ---- opening, clearing and showing ------------------------------------------------------------

void OrderDocumentForm::PrepareForm() {
    // Each opening starts on the first pages, whatever was shown before.
    SSTab1->setCurrentIndex(0);
    SSTab2->setCurrentIndex(0);
    // A company made before the search view existed gets it here.
    uf_isexists_view(conn(), row().searchView);
}

// A blank document takes the company's product type, VAT type and rate, the working date
// and the user's print choice of the description lines.
void OrderDocumentForm::ClearData() {
    DocumentForm::ClearData();
    // Forgets the document shown before. A leftover cancelled mark or version would otherwise be
    // taken for that of the next document; the kind has to be put back because the fresh value
    // does not know it.
    m_shown = OrderDocument();
    m_shown.kind = m_kind;
    for (LookupBox* l : {m_person, m_sale})
        if (l) l->label()->clear();
    SSTab1->setCurrentIndex(0);
    SSTab2->setCurrentIndex(0);
    const cKeelwork& settings = gobjKeelwork();
    // The clamp keeps a setting outside the list from leaving the box without a choice: with two
    // entries, 5 becomes 1 and -1 becomes 0.
    cboProductType->setCurrentIndex(std::clamp(int(settings.producttype()), 0, cboProductType->count() - 1));
    chkIsCancel->setChecked(false);
    // Today's date stands in when no valid working date is set.
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
    lineGrid->setReady(false);
    lineGrid->setLines({});
    lineGrid->loadPrintChoice();
    lineGrid->setReady(true);
    // The last two zeros are the discount and its percentage, so a blank document starts without
    // either.
    totalsPanel->setTerms(sales::storedTerms(int(settings.vattype()), settings.vatrate(), Decimal(), Decimal()));
}

// With a number already proposed the user starts at the person; otherwise the number has to be
// typed first.
void OrderDocumentForm::AfterAddNew() {
    if (NumberProposed())
        txtPersonid->SetFocus();
    else
        txtDocno->setFocus(Qt::OtherFocusReason);
}

QWidget* OrderDocumentForm::FirstField() const { return txtDocdate; }

void OrderDocumentForm::MoveDb2FM(Recordset& rs) {
    // The base fills its part first. The header is then read again by the loaded key, while the
    // lines are taken from the line set; a document no longer found leaves m_shown and the
    // remaining controls as they are.
    DocumentForm::MoveDb2FM(rs);
    const std::optional<OrderDocument> doc = OrderDocumentStore(conn()).load(m_kind, LoadedKey());
    if (!doc) return;
    m_shown = *doc;
    m_shown.lines = lines(m_linesSet);
    showDocument(m_shown);
}

void OrderDocumentForm::showDocument(const OrderDocument& d) {
    txtDocno->setText(d.docno);
    txtDocdate->setDate(d.docdate);
    // For a purchase kind this may fire onPersonChanged, which writes the supplier's own credit
    // term. The stored term is therefore set further down, after the person.
    txtPersonid->setText(d.personid);
    txtDescription->setText(d.description);
    cboProductType->setCurrentIndex(std::clamp(d.productType, 0, cboProductType->count() - 1));
    chkIsCancel->setChecked(d.cancelled);
    txtcredit_term->setValue(Decimal(d.creditTerm));
    txtsenddate->setDate(d.senddate);
    if (txtSaleID) txtSaleID->setText(d.saleid);
    if (txtStandDay) txtStandDay->setValue(Decimal(d.standday));
    // Set after the stand days, so the stored last day has the final word over one worked out from
    // them.
    if (txtEndDate) txtEndDate->setDate(d.enddate);
    txtRemark_1->setText(d.remark1);
    txtRemark_2->setText(d.remark2);
    txtRemark_3->setText(d.remark3);
    // The lines go in before the terms because the panel follows the grid. The stored VAT amount
    // is handed over with the terms, which a blank document does not do.
    lineGrid->setLines(d.lines);
    totalsPanel->setTerms(sales::storedTerms(d.vatType, d.vatrate, d.discount, d.discountPercent), d.amountvat);
}

// Builds a fresh value from the controls at each call, so the check in AcceptDocument and the
// write in writeDocument both see what the form holds at that moment. The kind and the version do
// not come from controls.
OrderDocument OrderDocumentForm::document() const {
    OrderDocument d;
    d.kind = m_kind;
    d.version = m_shown.version;  // what the save compares with the stored header
    d.docno = txtDocno->text().trimmed();
    // An impossible day stays invalid: the rules refuse it rather than roll it over.
    d.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    d.personid = txtPersonid->Text().trimmed();
    if (txtSaleID) d.saleid = txtSaleID->Text().trimmed();
    d.senddate = txtsenddate->IsEmpty() ? QDate() : txtsenddate->Date();
    // The number boxes hold decimals while these fields are whole days, so a fraction would be
    // dropped.
    d.creditTerm = whole(txtcredit_term->Value());
    if (txtStandDay) d.standday = whole(txtStandDay->Value());
    if (txtEndDate) d.enddate = txtEndDate->IsEmpty() ? QDate() : txtEndDate->Date();
    d.productType = cboProductType->currentIndex();
    d.description = txtDescription->text();
    d.remark1 = txtRemark_1->text();
    d.remark2 = txtRemark_2->text();
    d.remark3 = txtRemark_3->text();
    d.cancelled = chkIsCancel->isChecked();
    // Without a logged-in user the recorder stays empty.
    d.emprec = gobjUser ? gobjUser->EmpID() : QString();
    d.lines = lines(m_linesSet);
    // The terms and totals are taken from the panel as it has worked them out; nothing is summed
    // here.
    const TotalsTerms& terms = totalsPanel->terms();
    const DocumentTotals& t = totalsPanel->totals();
    d.vatType = sales::indexOf(terms.vat);
    d.vatrate = terms.vatRate;
    d.total = t.total;
    d.calvat = t.vatLines;
    d.discount = t.discount;
    d.discountPercent = t.discountPercent;
    d.afterDiscount = t.afterDiscount;
    d.basevat = t.baseVat;
    d.amountvat = t.vat;
    // Needs the lines and the totals in place, since it spreads the document's VAT over the lines;
    // it must stay the last step.
    sales::setLineVats(d.lines, t);
    return d;
}

// ---- header fields ----------------------------------------------------------------------------

void OrderDocumentForm::followHeader() {
    // Unlike document(), which passes an impossible date on for the check to refuse, the grid gets
    // a null date for an empty or impossible one.
    SalesContext c;
    c.customerId = txtPersonid->Text().trimmed();
    c.docDate = txtDocdate->IsEmpty() || !txtDocdate->IsValid() ? QDate() : txtDocdate->Date();
    lineGrid->setContext(c);
}

// A supplier brings its credit term whenever it is known (the stored term replaces it when
// a document is shown); a customer typed by the user brings its own, after the offer to
// price the quotation's lines again at its level.
void OrderDocumentForm::onPersonChanged() {
    // A sale reacts once the form is ready, so showing a stored quotation neither asks about
    // prices nor replaces its credit term.
    const bool sale = row().isSale();
    if (sale && !ready()) return;
    // A supplier code without a name, such as one half typed, causes no lookup and leaves the term
    // alone.
    if (!sale && lblPersonname->text().isEmpty()) return;
    // The question comes last in the condition, so it appears just for a known customer and a
    // total other than zero. Whatever the answer, the credit term is looked up next.
    if (sale && !lblPersonname->text().isEmpty() && !totalsPanel->totals().total.isZero() &&
        MsgBox(kRepriceQuestion, MsgStyle::YesNo + MsgStyle::Information, kAppTitle) == MsgAnswer::Yes)
        lineGrid->reprice(txtPersonid->Text());
    // The box is written after a successful lookup; on an error the term that stood there remains.
    int term = 0;
    try {
        term = rules::personCreditTerm(conn(), row().side, txtPersonid->Text().trimmed());
    } catch (const std::exception& e) {
        us_show_error(u8("txtPersonid_Change"), e);
        return;
    }
    txtcredit_term->setValue(Decimal(term));
}

// The days the quoted prices stand give the last day: the document date plus the days; none
// without days or a date.
void OrderDocumentForm::onStandDayChanged() {
    if (!ready() || !txtEndDate) return;
    // With a document date of 15 January, 30 days give 14 February. Zero days, or a missing or
    // impossible date, empty the last day so that no outdated one remains.
    const int days = whole(txtStandDay->Value());
    if (days != 0 && !txtDocdate->IsEmpty() && txtDocdate->IsValid())
        txtEndDate->setDate(txtDocdate->Date().addDays(days));
    else
        txtEndDate->setText(QString());
}

// ---- save, cancel and delete ------------------------------------------------------------------

bool OrderDocumentForm::askCancel() {
    return MsgBox(kCancelQuestion, MsgStyle::YesNo + MsgStyle::Exclamation, kAppTitle) == MsgAnswer::Yes;
}

// A document cancelled as stored is refused whatever its box shows, before the rights are
// asked.
bool OrderDocumentForm::AcceptBeforeRights() {
    // The test uses the state as loaded, so unticking the box does not reopen a cancelled
    // document. A new document passes, having no stored state.
    if (IsAddNew() || !m_shown.cancelled) return true;
    showFault(DocumentFault{kCancelled, QString(), DocumentPage::None, 0, -1, true});
    return false;
}

// A stored document with its box ticked is cancelled, once the user agrees, and nothing
// else of it is written. A new one cannot be saved cancelled.
bool OrderDocumentForm::AcceptDocument() {
    // Cleared at the start of every attempt, so an agreed cancel from an earlier save cannot turn
    // this one into a cancel.
    m_cancelling = false;
    if (chkIsCancel->isChecked()) {
        if (IsAddNew()) {
            showFault(DocumentFault{kCancelled, QString(), DocumentPage::None, 0, -1, true});
            return false;
        }
        // A cancel returns without checkOrderDocument, since the edited fields are not going to be
        // written.
        if (!askCancel()) return false;
        m_cancelling = true;
        return true;
    }
    // The check learns the stored number and state for an existing document alone; for a new one
    // those context fields keep their defaults.
    OrderCheckContext context;
    context.numberFromSeries = TakesOwnNumber();
    if (!IsAddNew()) {
        context.storedNumber = LoadedKey();
        context.storedCancelled = m_shown.cancelled;
    }
    const std::optional<DocumentFault> fault = checkOrderDocument(conn(), document(), context);
    if (!fault) return true;
    showFault(*fault);
    return false;
}

// Returns the key under which the document stands afterwards. It acts on the choice AcceptDocument
// left in m_cancelling and uses the connection that came with the write, not the form's own, so
// that its statements belong to the same write.
QVariantList OrderDocumentForm::writeDocument(RecordWrite& write) {
    if (m_cancelling) {
        // A cancel keeps the number, so the old key is returned. The version goes along to tell
        // which stored state the user was looking at.
        OrderDocumentStore(write.conn).cancel(m_kind, write.oldKey.value(0).toString(), m_shown.version);
        return write.oldKey;
    }
    const OrderDocument d = document();
    // On an empty key list value(0) gives an empty string rather than failing, so the same call
    // can serve a document without an old key.
    const TakenNumber taken =
        OrderDocumentStore(write.conn).save(d, write.oldKey.value(0).toString(), m_number->proposed());
    m_number->showTaken(write, taken);
    // The key is the number actually taken, which can differ from the one proposed.
    return {taken.number};
}

// The agreement to cancel holds for one attempt; after a failure the user is asked again.
void OrderDocumentForm::AfterFailedSave() {
    m_cancelling = false;
    DocumentForm::AfterFailedSave();
}

// An error in this query goes on to the caller, whereas AcceptDelete catches its own.
bool OrderDocumentForm::IsReferenced() { return orderDrawnOn(conn(), m_kind, LoadedKey()); }

// Deleting is refused when the order has been drawn on, and also when that could not be found out,
// because an error returns false.
bool OrderDocumentForm::AcceptDelete() {
    bool drawn = false;
    try {
        drawn = orderDrawnOn(conn(), m_kind, LoadedKey());
    } catch (const std::exception& e) {
        us_show_error(u8("CmdDelete_Click"), e);
        return false;
    }
    if (!drawn) return true;
    MsgBox(orderDrawnOnMessage(txtDocno->text()), MsgStyle::Information, kAppTitle);
    return false;
}

// The version read when the document was shown goes with the removal, as it does with a cancel.
void OrderDocumentForm::removeDocument(RecordWrite& write) {
    OrderDocumentStore(write.conn).remove(m_kind, write.oldKey.value(0).toString(), m_shown.version);
}

// ---- paper form and pop-ups -------------------------------------------------------------------

// The stored document on the kind's paper form; the base has saved it first.
void OrderDocumentForm::PrintDocument(const QVariantList& key) {
    // The print choice is read from the box, while the document itself is loaded again by its key,
    // so the paper shows what is stored. A document that cannot be found gives a null source.
    const bool descriptions = chkPrintRowDesc->isChecked();
    formprint::printOnPaperForm(
        *this, conn(), row().printKind,
        [&]() -> std::unique_ptr<formprint::PrintSource> {
            std::optional<OrderDocument> doc = OrderDocumentStore(conn()).load(m_kind, key.value(0).toString());
            if (!doc) return nullptr;
            return std::make_unique<printsources::OrderDocumentSource>(conn(), std::move(*doc), descriptions);
        },
        formprint::rowDescriptionLines);
}

void OrderDocumentForm::cmdPicture_Click() {
    const int r = lineGrid->Matrixpad1->currentRow();
    const DocumentLine l = lineGrid->lines().value(r - 1);
    const bool any = r > 0 && !l.values.isEmpty();
    frm_Sys_ShowPicture::open(any ? l.text(salesline::ProductCode).trimmed() : QString(),
                              any ? l.text(salesline::Name).trimmed() : QString(), this);
}

void OrderDocumentForm::cmdIsDocRef_Click() {
    try {
        frm_Sys_IsDocRef::open(txtDocno->text(), trails::trailKindOf(row().trailKind), this);
    } catch (const std::exception& e) {
        us_show_error(u8("cmdIsDocRef_Click"), e);
    }
}

// Brings the page with the grid to the front; other set numbers are ignored.
void OrderDocumentForm::ShowLineSet(int set) {
    if (set == m_linesSet) SSTab2->setCurrentIndex(0);
}

// Ctrl+1 and Ctrl+2 show the pages of SSTab1.
void OrderDocumentForm::Form_KeyDown(int& keyCode, int shift) {
    // The digit is turned into a page index: '1' gives 0 and '2' gives 1. Setting keyCode to 0
    // tells the caller the key is used up; other keys go on to the base.
    if (shift == kCtrl && (keyCode == '1' || keyCode == '2')) {
        SSTab1->setCurrentIndex(keyCode - '1');
        keyCode = 0;
        return;
    }
    DocumentForm::Form_KeyDown(keyCode, shift);
}

// Leaving the description forward (Tab, Enter) goes on into the first line; a click on
// another box keeps the focus there.
bool OrderDocumentForm::eventFilter(QObject* watched, QEvent* event) {
    // The event is watched, not swallowed: it still goes to the base, so the box loses its focus
    // in the normal way.
    if (watched == txtDescription && event->type() == QEvent::FocusOut && ready()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Going backward with Shift+Tab has a different reason and is left alone, as is leaving
        // while the other page hides the grid.
        if (reason == Qt::TabFocusReason && SSTab2->currentIndex() == 0) lineGrid->Matrixpad1->goToRow(1, 0);
    }
    return DocumentForm::eventFilter(watched, event);
}
