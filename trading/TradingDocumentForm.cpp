/*
 * Builds and runs the edit form shared by the trading document kinds, with the kind's descriptor
 * and table columns deciding which boxes, pages and payment tabs appear. The constructor takes the
 * line widgets first, then builds the header, then the pages, and connects signals once the
 * controls exist. Loading runs from MoveDb2FM through showDocument to showTotals, and saving goes
 * back through document(), header() and readTotals to the check and the store. m_shown keeps the
 * document last loaded or cleared, so values without a box survive a round trip. Kinds with a
 * sales grid keep their totals and transport in totalsPanel, and the others keep them in the
 * form's own boxes.
 */
#include "trading/TradingDocumentForm.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "documents/trading/CashPayment.h"
#include "documents/trading/PersonRules.h"
#include "documents/trading/PurchaseReferences.h"
#include "documents/trading/SalesReferences.h"
#include "documents/trading/SalesTotals.h"
#include "documents/trading/TradingPageSources.h"
#include "formprint/DocumentPrint.h"
#include "forms/AccountAmountGrid.h"
#include "forms/FieldBinding.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "pages/LedgerTab.h"
#include "pages/PaymentRemainder.h"
#include "pages/PaymentTabs.h"
#include "popups/frm_Sys_IsDocRef.h"
#include "popups/frm_Sys_ShowPicture.h"
#include "printsources/trading/TradingDocumentSource.h"
#include "session/cPurConstant.h"
#include "session/cSaleConstant.h"
#include "session/cUser.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"
#include "widgets/DateBox.h"
#include "widgets/SearchData.h"
#include "widgets/TallyField.h"
#include "widgets/mFormUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Form_KeyDown compares the whole shift value with this, so a shift state with any other value
// leaves the digit keys to the base form.
constexpr int kCtrl = 2;
// The key of the print choice for description lines, stored as "1" or "0" under the kind's window
// name. ClearData reads it and the constructor's toggled handler writes it, so both must use the
// same key and section.
const QString kRowDesc = QStringLiteral("ROWDESC");

// The order of the items is part of the stored data: the form saves the current index of these
// lists as the product type, tax type and VAT type, and reads stock effect from index 0. Add new
// entries at the end, or existing documents will show a different choice.
QComboBox* listBox(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

// The fraction is dropped, not rounded: a credit term of 30.75 becomes 30, and -1.5 becomes -1.
int whole(const Decimal& d) { return int(d.raw() / Decimal::kUnit); }

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    return b;
}

// The kinds whose later billing notes and receipts are listed in the trail and marked.
bool hasTrail(TradingKind kind) { return tradingKind(kind).terms != TradingTerms::Cash; }

// A box with its button beside it, as one row of a page: the button no taller than the
// box, so that its caption's marks do not make the row taller than the others.
QWidget* withButton(QWidget* page, QWidget* box, QWidget* button) {
    // The height is taken from the box's size hint, so the box needs its final font and style
    // before it comes here. Adding both widgets to the row's layout makes the row their parent,
    // which takes them away from wherever they were built.
    button->setMaximumHeight(box->sizeHint().height());
    auto* row = new QWidget(page);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(box, 1);
    h->addWidget(button);
    return row;
}

// The totals terms a stored document was saved with (its VAT amount aside).
TotalsTerms storedTerms(const TradingDocument& d) {
    // The sales helper covers VAT and discount, and the transport figures are added here because
    // it does not take them. The saved VAT amount is passed to setTerms separately by showTotals.
    TotalsTerms t = sales::storedTerms(d.vatType, d.vatrate, d.discount, d.discountPercent);
    t.transportQuantity = d.transportQty;
    t.transportRate = d.transportRate;
    return t;
}

// A page laid out as captioned rows; a control the kind does not have stays hidden.
// Captioned boxes of a page, four (or as given) to a column, so that a page stays low.
class PageRows {
public:
    // Each block of boxes uses three grid columns: caption, control and a narrow gap. The stretch
    // on column 5 takes up spare width, so the boxes stay together on the left.
    explicit PageRows(QWidget* page, int rows = 4) : m_layout(new QGridLayout(page)), m_rows(rows) {
        m_layout->setVerticalSpacing(2);
        compactVertically(m_layout);
        m_layout->setColumnStretch(5, 1);
        // The rows keep their own height at the top of a page the lines make tall.
        m_layout->setRowStretch(m_rows, 1);
    }
    // Boxes fill a column from top to bottom before the next one starts. A hidden control does not
    // advance the count, so a kind without it shows no hole.
    void add(const QString& caption, QWidget* control, bool shown) {
        if (!shown) {
            control->hide();
            return;
        }
        // With four rows to a column, the sixth shown box has m_count 5, so 5 / 4 * 3 gives grid
        // column 3 and 5 % 4 gives row 1. Its caption stands in column 3, its control in column 4,
        // and column 2 becomes the gap.
        const int column = (m_count / m_rows) * 3, row = m_count % m_rows;
        auto* label = new QLabel(caption, control->parentWidget());
        label->setBuddy(control);
        m_layout->addWidget(label, row, column);
        m_layout->addWidget(control, row, column + 1, Qt::AlignVCenter);
        if (column > 0) m_layout->setColumnMinimumWidth(column - 1, 12);
        ++m_count;
    }

private:
    QGridLayout* m_layout;
    int m_rows;
    int m_count = 0;
};

}  // namespace

// Works from its argument alone, because the constructor calls it to initialise the base class,
// when m_kind has not been set yet.
RecordFormDescriptor TradingDocumentForm::Descriptor(TradingKind kind) {
    const TradingKindRow& k = tradingKind(kind);
    RecordFormDescriptor d = kindDescriptor(k);
    d.marksReferences = hasTrail(kind);
    return d;
}

// The order of the steps matters. buildHeader asks whether there is a totals panel, buildPages
// needs the number and description boxes of the header for the ledger page, and the connections
// and placeFaults use the controls that both have created.
TradingDocumentForm::TradingDocumentForm(TradingKind kind, QWidget* parent)
    : PostingDocumentForm(Descriptor(kind), parent), m_kind(kind) {
    // The kind supplies its line widgets as one set. The sales grid and the totals panel come
    // together or not at all, and the rest of the form relies on that: it tests one of the two
    // pointers and then uses both.
    m_lines = formKind().lines(m_kind, conn(), Body());
    lineGrid = m_lines.sales;
    totalsPanel = m_lines.totals;
    // Cleared first because buildPages creates it just for kinds whose descriptor asks for it, and
    // the connection further down tests the pointer.
    paymentRemainder = nullptr;
    buildHeader();
    buildPages();
    // The number source belongs to a document, so a blank one of this kind is made to ask for it.
    // The kind is captured by value because the function outlives the constructor's argument.
    useSeries(txtDocno, [kind] {
        TradingDocument blank;
        blank.kind = kind;
        return blank.numberSource();
    });

    DocumentLineSet set;
    set.name = QStringLiteral("us_MoveDetail2DB");
    set.loadName = QStringLiteral("us_MoveDetail2FM");
    set.rowsName = QStringLiteral("รายการสินค้า");
    set.lines = TradingDocument::lineDescriptor(kind);
    set.editor = m_lines.editor;
    set.table = TradingDocument::lineTable(kind);
    // The returned index is how the form names its lines from here on: lines(m_linesSet) reads
    // them, and ShowLineSet compares against it.
    m_linesSet = addLineSet(set);
    placeFaults();

    // The person's and the salesperson's names are shown with their title.
    for (LookupBox* l : {m_person, m_sale}) l->setTitled(true);
    if (lineGrid) {
        // The grid prices for the header's customer and date, also while the form fills.
        connect(txtPersonid, &Inkfield::Change, this, &TradingDocumentForm::followHeader);
        connect(txtDocdate, &DateBox::Change, this, &TradingDocumentForm::followHeader);
        connect(txtdocno_ref, &Inkfield::Change, this, &TradingDocumentForm::followHeader);
        // Signals also arrive while the form is being filled, and the ready() test keeps those
        // from marking a freshly loaded document as changed. followHeader above has no such test
        // in its connection, since the grid needs the header's values during the fill too.
        const auto edited = [this] {
            if (ready()) MarkChanged();
        };
        connect(lineGrid, &TradingLineGrid::changed, this, edited);
        connect(totalsPanel, &TradingTotalsPanel::changed, this, edited);
        if (paymentRemainder) connect(paymentRemainder, &PaymentRemainder::changed, this, edited);
        connect(totalsPanel, &TradingTotalsPanel::totalsChanged, ledgerTab, &LedgerTab::followDocument);
    }
    connect(txtPersonid, &Inkfield::Change, this, &TradingDocumentForm::onPersonChanged);
    connect(txtcredit_term, &TallyField::Change, this, &TradingDocumentForm::onCreditTermChanged);
    // Goods and services post by their own patterns: the voucher follows the product type.
    connect(cboProductType, &QComboBox::currentIndexChanged, ledgerTab, &LedgerTab::followDocument);
    // In real time the voucher follows the payments as it follows the totals.
    for (TallyField* paid : {txtpay_chash, txtpay_cheque, txtpay_transfer, txtpay_other, txtpay_psd, txtincome_other})
        connect(paid, &TallyField::Change, ledgerTab, &LedgerTab::followDocument);
    connect(txtDocno, &QLineEdit::textChanged, this, &TradingDocumentForm::onDocnoChanged);
    connect(txtDescription, &QLineEdit::textChanged, this, &TradingDocumentForm::onDescriptionChanged);
    // Both tab widgets share one handler, which is told which widget changed, since an index alone
    // could mean a page of either.
    connect(outerTabs, &QTabWidget::currentChanged, this, [this](int i) { onPageShown(outerTabs, i); });
    connect(innerTabs, &QTabWidget::currentChanged, this, [this](int i) { onPageShown(innerTabs, i); });
    connect(cmdPicture, &QPushButton::clicked, this, &TradingDocumentForm::cmdPicture_Click);
    connect(cmdRetrieve_ref, &QPushButton::clicked, this, &TradingDocumentForm::cmdRetrieve_ref_Click);
    connect(cmdRetrieve_tax, &QPushButton::clicked, this, &TradingDocumentForm::cmdRetrieve_tax_Click);
    connect(cmdRetrieve_po, &QPushButton::clicked, this, &TradingDocumentForm::cmdRetrieve_po_Click);
    connect(cmdIsDocRef, &QPushButton::clicked, this, &TradingDocumentForm::cmdIsDocRef_Click);
    connect(txtdocno_ref, &Inkfield::cmdFindClick, this, &TradingDocumentForm::findQuotation);
    connect(txtdocno_ref, &Inkfield::cmdAddClick, this, [] { showMasterForm(QStringLiteral("frm_Sal_Quotation")); });
    connect(txttaxno_ref, &Inkfield::cmdFindClick, this, &TradingDocumentForm::findTaxInvoice);
    connect(txtDocno_Po, &Inkfield::cmdFindClick, this, &TradingDocumentForm::findOrder);
    connect(txtDocno_Po, &Inkfield::cmdAddClick, this,
            [] { showMasterForm(QStringLiteral("frm_Pur_Purchase_sheet")); });
    // The row-description print choice is the user's, kept per form (by the sales grid on
    // the sales kinds).
    IgnoreChanges(chkPrintRowDesc);
    // The sales grid brings its own check box and keeps the choice itself, so connecting it here
    // too would save the setting twice.
    if (!lineGrid)
        connect(chkPrintRowDesc, &QCheckBox::toggled, this, [this](bool on) {
            // A tick set while the form fills, as ClearData does from the stored setting, is not a
            // choice of the user and must not be written back.
            if (ready())
                SaveSetting(kAppTitle, tradingKind(m_kind).windowName, kRowDesc,
                            on ? QStringLiteral("1") : QStringLiteral("0"));
        });
    // eventFilter acts on the loss of focus in these two boxes. For the tax reference the filter
    // goes on the inner line edit, since that is the widget that holds the keyboard focus inside
    // the compound box.
    txtDescription->installEventFilter(this);
    m_taxReferenceEdit = txttaxno_ref->Text1();
    m_taxReferenceEdit->installEventFilter(this);
}

// The columns of the kind's table decide what the form shows. The header and the Others page hide
// a control whose column is absent, but the control itself still exists, so reading and filling
// code needs no test for the kind.
bool TradingDocumentForm::hasColumn(const char* column) const {
    return documentKind().hasColumn(QLatin1String(column));
}

// Creates the header controls in the order the user reads them. The variable side picks one of
// three blocks and rows[] remembers how far each block is filled, so the code can return to the
// middle block after filling the right one.
void TradingDocumentForm::buildHeader() {
    const QString table = documentKind().table;
    QWidget* body = Body();
    // Three columns of captioned boxes, three rows high: the document on the left, its person
    // and kinds in the middle, its references on the right, so that the lines and the
    // voucher's page keep the window's height.
    auto* header = new QGridLayout;
    header->setColumnStretch(7, 1);
    int rows[3] = {0, 0, 0};
    int side = 0;
    // Each block is three grid columns wide, so block 2 puts its caption in column 6 and its
    // control in column 7, which is the column that stretches. The row counter of the current
    // block moves on after every placement.
    auto place = [&](const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, body);
        label->setBuddy(control);
        if (auto* list = qobject_cast<QComboBox*>(control)) list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        header->addWidget(label, rows[side], side * 3, Qt::AlignLeft | Qt::AlignVCenter);
        header->addWidget(control, rows[side], side * 3 + 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++rows[side];
    };
    // The width follows the size of the database column, so the column must exist before
    // fitToColumn is asked. A control without its column is hidden and takes no row.
    auto field = [&](const QString& caption, QWidget* control, const char* column) {
        if (!hasColumn(column)) {
            control->hide();
            return;
        }
        place(caption, control);
        fitToColumn(control, table, QLatin1String(column));
    };

    txtDocno = namedTextBox(body, "txtDocno");
    cmdIsDocRef = button(body, "cmdIsDocRef", QStringLiteral("..."), QStringLiteral("เส้นทางเอกสาร"));
    // The width is one and a half times the button's height hint, so a hint of 24 gives 36 pixels,
    // enough for the three dots without the usual width of a caption button.
    cmdIsDocRef->setFixedWidth(cmdIsDocRef->sizeHint().height() * 3 / 2);
    if (hasTrail(m_kind)) {
        place(QStringLiteral("เลขที่เอกสาร"), withButton(body, txtDocno, cmdIsDocRef));
    } else {
        cmdIsDocRef->hide();
        place(QStringLiteral("เลขที่เอกสาร"), txtDocno);
    }
    // The number is the one header value bound to the base form here, which handles it as the
    // record's key. The others travel through showDocument and header(), so a new header box has
    // to be added to both of those.
    Bind(QStringLiteral("docno"), txtDocno);
    txtDocdate = namedDateBox(body, "txtDocdate");
    field(QStringLiteral("วันที่เอกสาร"), txtDocdate, "docdate");
    txtTaxno = namedTextBox(body, "txtTaxno");
    field(QStringLiteral("เลขที่ใบกำกับ"), txtTaxno, "taxno");

    side = 1;
    header->setColumnMinimumWidth(2, 24);
    m_person = new LookupBox(body, QStringLiteral("txtPersonid"), QStringLiteral("lblPersonname"),
                             documentKind().personKind(), [this] { MarkChanged(); });
    txtPersonid = m_person->box();
    lblPersonname = m_person->label();
    place(formKind().personCaption, m_person->row());
    fitToColumn(txtPersonid, table, QStringLiteral("personid"));
    // The name takes the width the column has beside the code and no more: a name filled
    // in never widens the column and moves the boxes under the mouse.
    lblPersonname->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The column still gives a company's name of two dozen letters its whole width.
    const int name = lblPersonname->fontMetrics().horizontalAdvance(QString(24, QChar(u'ก')));
    // The minimum is the code box, the spacing and 24 letters of the name font added up. With 90,
    // 6 and 200 pixels the row never gets narrower than 296, whatever name is shown.
    m_person->row()->setMinimumWidth(txtPersonid->sizeHint().width() + m_person->row()->layout()->spacing() + name);
    // The person's row has just been placed in block 1, whose controls stand in grid column 4.
    // Replacing its alignment with a vertical one drops the left alignment, so the row fills the
    // width of the column instead of shrinking to its hint.
    if (QLayoutItem* item = header->itemAtPosition(rows[1] - 1, 4)) item->setAlignment(Qt::AlignVCenter);

    txtDescription = namedTextBox(body, "txtDescription");
    field(QStringLiteral("อธิบาย"), txtDescription, "description");
    side = 2;
    header->setColumnMinimumWidth(5, 24);
    // A reference box with its retrieve button.
    auto reference = [&](const QString& caption, Inkfield* box, QPushButton* retrieve, const char* column,
                         bool retrieves) {
        // Adding starts switched off for every reference box, and the calls after reference()
        // switch it on where the kind allows it. Those calls must stay after this one, or it would
        // undo them.
        box->setAllowAddnew(false);
        box->setAllowSearch(retrieves);
        if (!hasColumn(column)) {
            box->hide();
            retrieve->hide();
            return;
        }
        // A box that retrieves nothing is placed alone as plain text entry, and its button, though
        // hidden, still exists for the connections made in the constructor.
        if (retrieves) {
            place(caption, withButton(body, box, retrieve));
        } else {
            retrieve->hide();
            place(caption, box);
        }
        fitToColumn(box, table, QLatin1String(column));
        // Room for the text at its least and the two buttons after it.
        box->setMinimumWidth(box->Text1()->minimumWidth() + 2 * box->Text1()->sizeHint().height());
    };
    txtDocno_Po = new Inkfield(body);
    txtDocno_Po->setObjectName(QStringLiteral("txtDocno_Po"));
    cmdRetrieve_po = button(body, "cmdRetrieve_po", QStringLiteral("แสดง"), QStringLiteral("แสดงรายการใบสั่งซื้อ"));
    // A purchase takes an order's lines over; a sale keeps its customer's order number as text.
    const bool takesOrders = !documentKind().isSale() && hasColumn("docno_po");
    reference(QStringLiteral("เลขที่ใบสั่งซื้อ"), txtDocno_Po, cmdRetrieve_po, "docno_po", takesOrders);
    txtDocno_Po->setAllowAddnew(takesOrders);
    txtdocdate_po = namedDateBox(body, "txtdocdate_po");
    field(QStringLiteral("วันที่ใบสั่งซื้อ"), txtdocdate_po, "docdate_po");
    const bool sale = documentKind().isSale();
    txtdocno_ref = new Inkfield(body);
    txtdocno_ref->setObjectName(QStringLiteral("txtdocno_ref"));
    cmdRetrieve_ref = button(body, "cmdRetrieve_ref", QStringLiteral("แสดง"), QStringLiteral("แสดงรายการสินค้า"));
    reference(QStringLiteral("ใบเสนอราคา"), txtdocno_ref, cmdRetrieve_ref, "docno_ref", sale);
    txtdocno_ref->setAllowAddnew(sale && hasColumn("docno_ref"));
    txtdocdate_ref = namedDateBox(body, "txtdocdate_ref");
    field(QStringLiteral("วันที่ใบเสนอราคา"), txtdocdate_ref, "docdate_ref");
    txttaxno_ref = new Inkfield(body);
    txttaxno_ref->setObjectName(QStringLiteral("txttaxno_ref"));
    cmdRetrieve_tax = button(body, "cmdRetrieve_tax", QStringLiteral("แสดง"), QStringLiteral("แสดงรายการสินค้า"));
    reference(QStringLiteral("ใบกำกับอ้างอิง"), txttaxno_ref, cmdRetrieve_tax, "taxno_ref", true);
    txttaxdate_ref = namedDateBox(body, "txttaxdate_ref");
    field(QStringLiteral("วันที่ใบกำกับอ้างอิง"), txttaxdate_ref, "taxdate_ref");
    txtTaxvalue_ref = namedNumberBox(body, "txtTaxvalue_ref");
    txtTaxvalue_ref->setLocked(true);  // the referenced invoice's value, read with it
    field(QStringLiteral("มูลค่าตามใบกำกับ"), txtTaxvalue_ref, "taxvalue_ref");

    // Back to the middle block. rows[1] still holds the count from before, so the product type
    // goes under the person and the description.
    side = 1;
    cboProductType = listBox(body, "cboProductType", {QStringLiteral("สินค้า"), QStringLiteral("บริการ")});
    field(QStringLiteral("ประเภทสินค้า"), cboProductType, "product_type");
    // The sales kinds choose the VAT mode in their totals panel.
    if (totalsPanel) {
        // The form's pointer is set to the panel's own list, so code that uses cboVatType works on
        // both families of kinds and there is a single list to keep right.
        cboVatType = totalsPanel->cboVatType;
    } else {
        cboVatType = listBox(body, "cboVatType",
                             {QStringLiteral("ภาษีแยกนอก"), QStringLiteral("ภาษีรวมใน"), QStringLiteral("ไม่คิดภาษี")});
        field(QStringLiteral("ประเภทภาษี"), cboVatType, "vattype");
    }
    AddRow(header);
}

// Builds the controls first, on a hidden spare widget, and then moves them to the pages the kind
// asks for. A control no page takes stays under the spare and out of sight, yet can still be
// filled and read.
void TradingDocumentForm::buildPages() {
    const TradingFormKind& f = formKind();
    outerTabs = new QTabWidget(Body());
    outerTabs->setObjectName(f.outerName);
    innerTabs = new QTabWidget(Body());
    innerTabs->setObjectName(f.innerName);
    // The kind tells which tab widget carries which name. SSTab1 may therefore be the outer or the
    // inner one, and it is the one that Ctrl with a digit switches in Form_KeyDown.
    SSTab1 = f.outerName == QLatin1String("SSTab1") ? outerTabs : innerTabs;
    SSTab2 = SSTab1 == outerTabs ? innerTabs : outerTabs;

    // Every control exists on every kind; those of pages the kind lacks stay hidden.
    QWidget* spare = new QWidget(Body());
    spare->hide();
    txtDueDate = namedDateBox(spare, "txtDueDate");
    txtcredit_term = namedNumberBox(spare, "txtcredit_term", 0);
    m_sale = new LookupBox(spare, QStringLiteral("txtSaleID"), QStringLiteral("lblSaleName"), CodeKind::CompanyPerson,
                           [this] { MarkChanged(); });
    txtSaleID = m_sale->box();
    lblSaleName = m_sale->label();
    cboEffactStock = listBox(spare, "cboEffactStock", {QStringLiteral("มีผลกับสต็อก"), QStringLiteral("ไม่มีผลกับสต็อก")});
    cboTaxType = listBox(spare, "cboTaxType",
                         {QStringLiteral("-- ระบุประเภท --"), QStringLiteral("นิติบุคคล"), QStringLiteral("บุคคลธรรมดา")});
    LedgerPageOptions ledger;
    ledger.parent = spare;  // the ledger tab takes it when the tabs are built
    ledger.number = txtDocno;
    ledger.description = txtDescription;
    ledger.describeOverTyped = true;
    ledger.followsDescription = false;  // a purchase's follows it, see onDescriptionChanged
    // Given as a function and not as a text, because the name changes with the document and has to
    // be read at the moment the ledger page wants it.
    ledger.personName = [this] { return lblPersonname->text().trimmed(); };
    // ledgerTab is used from the next statement on, and the constructor later connects signals to
    // it, so this call has to stay ahead of both. The header must be complete by now, since the
    // options point at its number and description boxes.
    addLedgerPage(outerTabs,
                  std::make_unique<TradingVoucherSource>(conn(), voucherReads(), tradingKind(m_kind).windowName),
                  ledger);
    chkPostGL = ledgerTab->chkPostGL;
    chkEditGL = ledgerTab->chkEditGL;
    txtDocno_gl = ledgerTab->txtDocno_gl;
    txtDescription_GL = ledgerTab->txtDescription_GL;
    txtpay_chash = namedNumberBox(spare, "txtpay_chash");
    txtpay_cheque = namedNumberBox(spare, "txtpay_cheque");
    txtpay_transfer = namedNumberBox(spare, "txtpay_transfer");
    txtpay_cheque->setLocked(true);  // the cheque total and the transfer page's amount
    txtpay_transfer->setLocked(true);
    txtpay_other = namedNumberBox(spare, "txtpay_other");
    txtpay_psd = namedNumberBox(spare, "txtpay_psd");
    txtincome_other = namedNumberBox(spare, "txtincome_other");
    chkPayConvention = namedCheckBox(spare, "chkPayConvention", QStringLiteral("ผู้ขายจ่ายค่าธรรมเนียม"));
    // Stays null on kinds without payment pages. ClearData, showDocument, header() and placeFaults
    // all test it before use.
    paymentTabs = nullptr;
    if (cashpayment::hasPaymentTab(m_kind)) {
        PaymentTabs::Form payForm;
        payForm.ready = [this] { return ready(); };
        payForm.payCheque = txtpay_cheque;
        payForm.payTransfer = txtpay_transfer;
        payForm.payConvention = chkPayConvention;
        // The source receives a function that reads the whole document from the form when called,
        // so it works with what is on the screen at that time and not with a copy from
        // construction.
        paymentTabs = new PaymentTabs(
            conn(), std::make_unique<TradingPaymentSource>(conn(), m_kind, [this] { return document(); }),
            std::move(payForm), spare);
        IgnoreChanges(paymentTabs->transferPage);  // the pages tell the user's changes themselves
        IgnoreChanges(paymentTabs->chequePage);
        connect(paymentTabs, &PaymentTabs::changed, this, [this] { MarkChanged(); });
    }
    // Both branches fill the same pointers. ClearData, the transport page and placeFaults can then
    // reach the transport boxes without asking which kind of form this is.
    if (totalsPanel) {
        // The sales kinds' transport boxes are their totals panel's.
        SalesTransportPanel* t = totalsPanel->transport;
        m_transport = t->txtTransportID;
        m_transportUnit = t->txtTransport_unitid;
        lblTransportRate = t->lblTransportRate;
        txtTransport_Qty = t->txtTransport_Qty;
        txtTransport_Value = t->txtTransport_Value;
    } else {
        m_transport = new LookupBox(spare, QStringLiteral("txtTransportID"), QStringLiteral("lblTransportName"),
                                    CodeKind::Transport, [this] { MarkChanged(); });
        m_transportUnit =
            new LookupBox(spare, QStringLiteral("txtTransport_unitid"), QStringLiteral("lblTransport_Unitname"),
                          CodeKind::Unit, [this] { MarkChanged(); });
        lblTransportRate = new QLabel(spare);
        lblTransportRate->setObjectName(QStringLiteral("lblTransportRate"));
        txtTransport_Qty = namedNumberBox(spare, "txtTransport_Qty");
        txtTransport_Value = namedNumberBox(spare, "txtTransport_Value");
    }
    txtTransportID = m_transport->box();
    txtTransport_unitid = m_transportUnit->box();
    txtRemark_1 = namedTextBox(spare, "txtRemark_1");
    txtRemark_2 = namedTextBox(spare, "txtRemark_2");
    txtRemark_3 = namedTextBox(spare, "txtRemark_3");
    // The column name is made from the object name: "txtRemark_1" loses its first three letters
    // and becomes "remark_1". Renaming one of these boxes therefore breaks the match with its
    // column.
    for (QLineEdit* r : {txtRemark_1, txtRemark_2, txtRemark_3})
        fitToColumn(r, documentKind().table, r->objectName().mid(3).toLower());

    // One tab is added for each entry, disabled ones included, in the order of the list. pageIndex
    // depends on this, as it returns a position in the list and its callers use it as a tab index.
    for (const TradingTab<OuterPage>& tab : f.outer) {
        auto* page = new QWidget(outerTabs);
        switch (tab.page) {
            case OuterPage::Lines: {
                auto* v = new QVBoxLayout(page);
                v->setContentsMargins(0, 0, 0, 0);
                Matrixpad1 = m_lines.widget;
                v->addWidget(m_lines.widget, 1);
                auto* tools = new QHBoxLayout;
                if (lineGrid) {
                    chkPrintRowDesc = lineGrid->chkPrintRowDesc;
                } else {
                    chkPrintRowDesc =
                        namedCheckBox(page, "chkPrintRowDesc", QStringLiteral("พิมพ์ อธิบายรายการ (ในฟอร์ม)"));
                    tools->addWidget(chkPrintRowDesc);
                }
                cmdPicture = new QPushButton(QStringLiteral("รูปสินค้า"), page);
                cmdPicture->setObjectName(QStringLiteral("cmdPicture"));
                cmdPicture->setFocusPolicy(Qt::NoFocus);  // the grid keeps its current line
                if (lineGrid) {
                    // Beside the grid's own commands: a row less under the lines.
                    lineGrid->Matrixpad1->tools->addWidget(cmdPicture);
                    // On this path the layout was never added to the page, so nothing owns it and
                    // it has to be deleted by hand. The picture button is not affected, having
                    // just moved to the grid's own row.
                    delete tools;
                    break;
                }
                tools->addWidget(cmdPicture);
                tools->addStretch(1);
                v->addLayout(tools);
                break;
            }
            case OuterPage::Others: {
                PageRows rows(page);
                // The third argument comes from the table's columns, so two kinds that share this
                // page can show different rows of it.
                rows.add(QStringLiteral("วันนัดชำระ"), txtDueDate, hasColumn("duedate"));
                rows.add(QStringLiteral("เครดิต (วัน)"), txtcredit_term, hasColumn("credit_term"));
                rows.add(QStringLiteral("พนักงานขาย"), m_sale->row(), hasColumn("saleid"));
                rows.add(QStringLiteral("สต็อกสินค้า"), cboEffactStock, hasColumn("effactstock"));
                rows.add(QStringLiteral("หัก ณ ที่จ่าย"), cboTaxType, hasColumn("taxtype"));
                break;
            }
            case OuterPage::Ledger: {
                // The ledger tab keeps a page's margins of its own.
                auto* v = new QVBoxLayout(page);
                v->setContentsMargins(0, 0, 0, 0);
                ledgerTab->setParent(page);
                v->addWidget(ledgerTab);
                break;
            }
            case OuterPage::Transfers:
            case OuterPage::Cheques:
                // A kind may list these pages without having payment tabs. The tab then appears
                // with an empty page, which keeps the positions of the tabs after it in step with
                // the list.
                if (paymentTabs) {
                    auto* v = new QVBoxLayout(page);
                    QWidget* shown =
                        tab.page == OuterPage::Transfers ? paymentTabs->transferPage : paymentTabs->chequePage;
                    shown->setParent(page);
                    v->addWidget(shown);
                }
                break;
        }
        outerTabs->addTab(page, tab.caption);
        outerTabs->setTabEnabled(outerTabs->count() - 1, tab.enabled);
    }
    for (const TradingTab<InnerPage>& tab : f.inner) {
        auto* page = new QWidget(innerTabs);
        switch (tab.page) {
            case InnerPage::Payment: {
                // Three to a column: the page stays within a 768-line screen under the lines.
                PageRows rows(page, 3);
                // These two start as the bare boxes and are replaced by a row of box and button
                // when the kind offers to fill in the remainder, so the rows.add calls below serve
                // both cases.
                QWidget* cash = txtpay_chash;
                QWidget* transfer = txtpay_transfer;
                if (f.paymentRemainder) {
                    // The function reads the boxes each time it is called. Without a totals panel,
                    // txtGrandTotal gets its box only at the end of buildPages, so the function
                    // must not run before that.
                    const auto payments = [this] {
                        sales::CashPayments p;
                        p.grandTotal = totalsPanel ? totalsPanel->totals().grandTotal : txtGrandTotal->Value();
                        // What adds to the amount due: the other income collected with a sale,
                        // the other expenses paid with a purchase; the other box lowers it.
                        const bool sale = documentKind().isSale();
                        // The two boxes swap roles between sales and purchases. With 50 in
                        // txtpay_other and 20 in txtincome_other, a purchase gives otherIncome 50
                        // and otherPayments 20, while a sale gives 20 and 50.
                        p.otherIncome = (sale ? txtincome_other : txtpay_other)->Value();
                        p.cheques = txtpay_cheque->Value();
                        p.cash = txtpay_chash->Value();
                        p.transfer = txtpay_transfer->Value();
                        p.otherPayments = (sale ? txtpay_other : txtincome_other)->Value();
                        p.withholding = txtpay_psd->Value();
                        return p;
                    };
                    // The transfer's button fills the transfer page's amount, which the
                    // payment box follows and the save reads.
                    TallyField* amount = paymentTabs ? paymentTabs->txtAmount : txtpay_transfer;
                    // It brings two buttons: the first belongs beside the cash box and the second
                    // beside the transfer amount. The code below has to place both, since the
                    // object does not know the layout around them.
                    paymentRemainder = new PaymentRemainder(page, payments, txtpay_chash, amount);
                    cash = withButton(page, txtpay_chash, paymentRemainder->cmdAutoPrice[0]);
                    if (paymentTabs) {
                        // The amount box's cell must be read before withButton moves the box into
                        // a new row widget, because its place in the grid is lost then. The
                        // transfer page has to keep a grid layout with the amount box directly in
                        // it for this lookup to work.
                        auto* g = qobject_cast<QGridLayout*>(paymentTabs->transferPage->layout());
                        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                        g->getItemPosition(g->indexOf(amount), &row, &column, &rowSpan, &columnSpan);
                        g->addWidget(withButton(paymentTabs->transferPage, amount, paymentRemainder->cmdAutoPrice[1]),
                                     row, column);
                    } else {
                        transfer = withButton(page, txtpay_transfer, paymentRemainder->cmdAutoPrice[1]);
                    }
                }
                // With three rows to a column, cash, cheque and transfer fill the first column and
                // the next three the second. On kinds without payment tabs the fee box is the
                // seventh entry, count 6, and so opens a third column at its top.
                rows.add(QStringLiteral("เงินสด"), cash, true);
                rows.add(QStringLiteral("เช็ค"), txtpay_cheque, true);
                rows.add(QStringLiteral("เงินโอน"), transfer, true);
                rows.add(QStringLiteral("อื่น ๆ"), txtpay_other, true);
                rows.add(QStringLiteral("ภาษีหัก ณ ที่จ่าย"), txtpay_psd, true);
                rows.add(QStringLiteral("รายได้อื่น"), txtincome_other, true);
                // The caption is empty because the check box carries its own text.
                if (!paymentTabs) rows.add(QString(), chkPayConvention, true);  // else on the transfer page
                break;
            }
            case InnerPage::Transport: {
                // The panel's transport part is moved here whole, with its boxes and their
                // connections. The explicit show() is needed because Qt hides a widget when it
                // changes parent.
                if (totalsPanel) {
                    auto* v = new QVBoxLayout(page);
                    v->setContentsMargins(0, 0, 0, 0);  // the panel keeps margins of its own
                    v->addWidget(totalsPanel->transport);
                    totalsPanel->transport->show();
                    break;
                }
                PageRows rows(page);
                rows.add(QStringLiteral("รหัสขนส่ง"), m_transport->row(), true);
                rows.add(QStringLiteral("หน่วยนับ"), m_transportUnit->row(), true);
                rows.add(QStringLiteral("อัตรา"), lblTransportRate, true);
                rows.add(QStringLiteral("จำนวน"), txtTransport_Qty, true);
                rows.add(QStringLiteral("ค่าขนส่ง"), txtTransport_Value, true);
                break;
            }
            case InnerPage::Remarks: {
                PageRows rows(page);
                rows.add(QStringLiteral("หมายเหตุ 1"), txtRemark_1, true);
                rows.add(QStringLiteral("หมายเหตุ 2"), txtRemark_2, true);
                rows.add(QStringLiteral("หมายเหตุ 3"), txtRemark_3, true);
                break;
            }
            // No controls are placed on this page, but its tab is still added below.
            case InnerPage::Item:
                break;
        }
        innerTabs->addTab(page, tab.caption);
        innerTabs->setTabEnabled(innerTabs->count() - 1, tab.enabled);
    }
    AddRow(outerTabs, true);
    sizeByShownPage(outerTabs);
    // The lines take the height the window has to spare.
    m_lines.widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The Maximum policy keeps the inner pages from growing past their size hint, so extra window
    // height is left to the lines, whose policy was set to expand.
    innerTabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // The sales kinds' totals panel beside the inner pages; the other kinds' totals boxes
    // under them.
    if (totalsPanel) {
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(innerTabs, 1);
        bottom->addWidget(totalsPanel, 0, Qt::AlignTop);
        AddRow(bottom);
        // From here the form's total pointers mean the panel's boxes. The early return matters:
        // the code after it would create a second set of boxes and point the form at those.
        txttotal = totalsPanel->txttotal;
        txtDiscount_percent = totalsPanel->txtDiscount_percent;
        txtdiscount = totalsPanel->txtdiscount;
        txtafterdiscount = totalsPanel->txtafterdiscount;
        txtvatrate = totalsPanel->txtvatrate;
        txtBaseVat = totalsPanel->txtBaseVat;
        txtAmountvat = totalsPanel->txtAmountvat;
        txtGrandTotal = totalsPanel->txtGrandTotal;
        return;
    }
    AddRow(innerTabs);
    auto* totals = new QHBoxLayout;
    // Makes a caption and a number box side by side and returns the box. The object names are the
    // same as the field names, which lets a box be found by name on either family of kinds.
    auto total = [&](const QString& caption, const char* name) {
        auto* box = namedNumberBox(Body(), name);
        auto* label = new QLabel(caption, Body());
        label->setBuddy(box);
        totals->addWidget(label);
        totals->addWidget(box);
        return box;
    };
    txttotal = total(QStringLiteral("รวมเงิน"), "txttotal");
    txtDiscount_percent = total(QStringLiteral("ส่วนลด %"), "txtDiscount_percent");
    txtdiscount = total(QStringLiteral("ส่วนลด"), "txtdiscount");
    txtafterdiscount = total(QStringLiteral("หลังหักส่วนลด"), "txtafterdiscount");
    txtvatrate = total(QStringLiteral("ภาษี %"), "txtvatrate");
    txtBaseVat = total(QStringLiteral("ฐานภาษี"), "txtBaseVat");
    txtAmountvat = total(QStringLiteral("ภาษีมูลค่าเพิ่ม"), "txtAmountvat");
    txtGrandTotal = total(QStringLiteral("รวมทั้งสิ้น"), "txtGrandTotal");
    totals->addStretch(1);
    AddRow(totals);
}

// Turns the -1 that pageIndex gives for a page the kind lacks into a null pointer, so placeFaults
// can chain the two calls without a test in between.
QWidget* TradingDocumentForm::page(QTabWidget* tabs, int index) const {
    return index < 0 ? nullptr : tabs->widget(index);
}

// Gives the tab's position, or -1 when the kind has no such page. Callers have to allow for -1.
int TradingDocumentForm::pageIndex(OuterPage page) const {
    const auto& tabs = formKind().outer;
    for (int i = 0; i < tabs.size(); ++i)
        if (tabs[i].page == page) return i;
    return -1;
}

int TradingDocumentForm::pageIndex(InnerPage page) const {
    const auto& tabs = formKind().inner;
    for (int i = 0; i < tabs.size(); ++i)
        if (tabs[i].page == page) return i;
    return -1;
}

// ---- opening, clearing and showing ------------------------------------------------------------

void TradingDocumentForm::PrepareForm() {
    // Both tab widgets go back to their first page, so the form does not open on the page last
    // used.
    outerTabs->setCurrentIndex(0);
    innerTabs->setCurrentIndex(0);
}

// A blank document takes the company's product type, VAT type and rate, the working date,
// the ledger tick and the user's print choice of the description lines.
void TradingDocumentForm::ClearData() {
    PostingDocumentForm::ClearData();
    // header() starts from a copy of m_shown, so without this reset a new document would inherit
    // the tax month, the tax year and the version of the one shown before. The kind has to be set
    // again afterwards, because the blank document does not carry the form's.
    m_shown = TradingDocument();
    m_taxReferenceRead.clear();
    m_shown.kind = m_kind;
    for (LookupBox* l : {m_person, m_sale, m_transport, m_transportUnit}) l->label()->clear();
    outerTabs->setCurrentIndex(0);
    innerTabs->setCurrentIndex(0);
    ledgerTab->reset();
    // The payment pages are cleared by showing them the blank document, which is why m_shown is
    // reset before this point.
    if (paymentTabs) paymentTabs->show(bankPayments(m_shown));
    chkPostGL->setChecked(true);
    lblTransportRate->setText(QStringLiteral("0.00"));
    const cKeelwork& settings = gobjKeelwork();
    // A setting outside the list is moved to the nearest entry: with two product types, 5 selects
    // index 1 and -1 selects index 0. Without the clamp, an invalid index would leave the list
    // with no choice, and header() would then store -1.
    cboProductType->setCurrentIndex(std::clamp(int(settings.producttype()), 0, cboProductType->count() - 1));
    cboEffactStock->setCurrentIndex(0);
    cboTaxType->setCurrentIndex(0);
    // The working date is used when one is set, otherwise today's date.
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
    if (lineGrid) {
        lineGrid->setLines({});
        totalsPanel->setTransportCodes(QString(), QString());
        // A blank document with the company's VAT type and rate is turned into terms by the same
        // function that serves stored ones, so discount and transport start from the document's
        // own defaults.
        TradingDocument blank;
        blank.vatType = int(settings.vattype());
        blank.vatrate = settings.vatrate();
        totalsPanel->setTerms(storedTerms(blank));
        lineGrid->loadPrintChoice();
        // The remaining statements fill boxes that the sales kinds keep in their panel and grid,
        // which have been set above.
        return;
    }
    cboVatType->setCurrentIndex(std::clamp(int(settings.vattype()), 0, cboVatType->count() - 1));
    txtvatrate->setValue(settings.vatrate());
    // Just the value 1 ticks the box. A user who has never made the choice gets the default "0"
    // and so no description lines.
    chkPrintRowDesc->setChecked(
        GetSetting(kAppTitle, tradingKind(m_kind).windowName, kRowDesc, QStringLiteral("0")).toInt() == 1);
}

// The date comes first because the number is normally proposed. AfterAddNew handles the case where
// it is not.
QWidget* TradingDocumentForm::FirstField() const { return txtDocdate; }

void TradingDocumentForm::AfterAddNew() {
    outerTabs->setCurrentIndex(0);
    innerTabs->setCurrentIndex(0);
    // Without a proposal the user has to type the number, so the focus goes there, and there is no
    // number yet for the tax invoice to follow.
    if (!NumberProposed()) {
        txtDocno->setFocus(Qt::OtherFocusReason);
        return;
    }
    onDocnoChanged();  // the tax-invoice number follows the proposal too
    FirstField()->setFocus(Qt::OtherFocusReason);
}

// The number and the lines through the base, the header as its store reads it.
void TradingDocumentForm::MoveDb2FM(Recordset& rs) {
    // The base has to run first: it loads the lines into the editor, and they are read back from
    // there a few statements below.
    PostingDocumentForm::MoveDb2FM(rs);
    // A cash document's transfer comes with it.
    TradingDocumentStore store(conn());
    const std::optional<TradingDocument> doc =
        withStoredEntry(conn(), cashpayment::hasPaymentTab(m_kind) ? store.load(m_kind, LoadedKey())
                                                                   : store.loadHeader(m_kind, LoadedKey()));
    // When the store finds no such document, the form keeps what the base has loaded, and m_shown
    // is left as it was.
    if (!doc) return;
    m_shown = *doc;
    // The lines come from the editor and not from the store, so that m_shown and the grid start
    // from the same rows, also on kinds where just the header was loaded.
    m_shown.lines = lines(m_linesSet);
    showDocument(m_shown);
}

// Fills the boxes from a document and is the counterpart of header(). A field added to one needs
// its line in the other, or it will be shown without being saved, or saved without being shown.
void TradingDocumentForm::showDocument(const TradingDocument& d) {
    txtDocno->setText(d.docno);
    txtDocdate->setDate(d.docdate);
    txtTaxno->setText(d.taxno);
    txtPersonid->setText(d.personid);
    txtDescription->setText(d.description);
    txtDocno_Po->setText(d.docnoPo);
    txtdocdate_po->setDate(d.docdatePo);
    txtdocno_ref->setText(d.docnoRef);
    txtdocdate_ref->setDate(d.docdateRef);
    txttaxno_ref->setText(d.taxnoRef);
    // Remembers the reference number that came with the document, next to the box that shows it.
    // ClearData empties both, so the pair starts equal after either a load or a clear.
    m_taxReferenceRead = d.taxnoRef;
    txttaxdate_ref->setDate(d.taxdateRef);
    txtTaxvalue_ref->setValue(d.taxvalueRef);
    cboProductType->setCurrentIndex(std::clamp(d.productType, 0, cboProductType->count() - 1));
    txtDueDate->setDate(d.duedate);
    txtcredit_term->setValue(Decimal(d.creditTerm));
    txtSaleID->setText(d.saleid);
    // Index 0 means that the document affects stock, and header() tests for the same index on the
    // way back. The order of the two list entries must not change.
    cboEffactStock->setCurrentIndex(d.affectsStock ? 0 : 1);
    cboTaxType->setCurrentIndex(std::clamp(d.taxType, 0, cboTaxType->count() - 1));
    ledgerTab->reset();
    ledgerTab->showEntry(d.ledger);
    // With no ledger entry stored, the voucher's description starts as the document's own. A
    // stored entry keeps the text that showEntry has put there.
    if (!d.ledger.stored) txtDescription_GL->setText(d.description);
    txtpay_chash->setValue(d.payCash);
    txtpay_cheque->setValue(d.payCheque);
    txtpay_transfer->setValue(d.payTransfer);
    txtpay_other->setValue(d.payOther);
    txtpay_psd->setValue(d.payWithholding);
    txtincome_other->setValue(d.incomeOther);
    chkPayConvention->setChecked(d.feeBySeller);
    if (paymentTabs) paymentTabs->show(bankPayments(d));
    txtRemark_1->setText(d.remark1);
    txtRemark_2->setText(d.remark2);
    txtRemark_3->setText(d.remark3);
    showTotals(d);
}

// The lines, totals and transport: through the sales grid and its totals panel (the VAT
// the document was saved with kept), or straight into the form's boxes.
void TradingDocumentForm::showTotals(const TradingDocument& d) {
    if (lineGrid) {
        // The lines go in before the terms, so that the panel has the rows to count from when the
        // discount, the VAT and the transport arrive.
        lineGrid->setLines(d.lines);
        totalsPanel->setTransportCodes(d.transportId, d.transportUnitId);
        totalsPanel->setTerms(storedTerms(d), d.amountvat);
        return;
    }
    cboVatType->setCurrentIndex(std::clamp(d.vatType, 0, cboVatType->count() - 1));
    txtTransportID->setText(d.transportId);
    txtTransport_unitid->setText(d.transportUnitId);
    // On these kinds the label is where the rate is kept while the form is open, and readTotals
    // parses it back from this text. The format used here must stay one that the parsing there can
    // read.
    lblTransportRate->setText(d.transportRate.format(2));
    txtTransport_Qty->setValue(d.transportQty);
    txtTransport_Value->setValue(d.transportValue);
    // The sum is counted from the lines, so lines of 100.00 and 250.50 show 350.50. Neither this
    // box nor the grand total is read back by readTotals.
    txttotal->setValue(sumOf(d.lines, TradingDocument::lineDescriptor(m_kind).index(QStringLiteral("total"))));
    txtDiscount_percent->setValue(d.discountPercent);
    txtdiscount->setValue(d.discount);
    txtafterdiscount->setValue(d.afterDiscount);
    txtvatrate->setValue(d.vatrate);
    txtBaseVat->setValue(d.basevat);
    txtAmountvat->setValue(d.amountvat);
    txtGrandTotal->setValue(d.grandTotal());
}

// Puts together the complete document as it stands on the screen, and is used for checking, for
// saving and by the payment pages. It reads the form anew on every call, so nothing has to be kept
// in step with the user's edits.
TradingDocument TradingDocumentForm::document() const {
    TradingDocument d = header();
    d.lines = lines(m_linesSet);
    // The VAT shares of the lines depend on the document's totals, so they are set on this copy
    // last, when lines and totals are both known. Kinds without a totals panel pass their lines on
    // unchanged.
    if (totalsPanel) sales::setLineVats(d.lines, totalsPanel->totals());
    return d;
}

// The voucher reads the lines' amounts and counts their VAT shares itself, so that one
// line's edit reads that line alone: its value leaves the shares as the grid holds them.
DocumentReads<TradingDocument> TradingDocumentForm::voucherReads() {
    // The functions capture the form and read it later. That matters for m_linesSet, which gets
    // its value after buildPages has handed these functions to the ledger page.
    DocumentReads<TradingDocument> r;
    // The header is read without its ledger entry, because the reader is the ledger page itself,
    // and asking it for its own entry while it builds one would run in a circle.
    r.header = [this] { return header(false); };
    r.lineCount = [this] { return m_lines.editor->lineCount(); };
    r.line = [this](int row) { return m_lines.editor->line(row); };
    r.lines = [this] { return lines(m_linesSet); };
    // Gives the row edited since the last call, or -1 when there is no editor to ask. Taking the
    // row is part of the call, so a second reader would miss the edit.
    r.editedLine = [this] { return m_lines.editor ? m_lines.editor->takeEditedLine() : -1; };
    return r;
}

TradingDocument TradingDocumentForm::header(bool withLedger) const {
    TradingDocument d = m_shown;  // the tax month and year as stored
    d.lines = DocumentLines();    // read apart
    d.kind = m_kind;
    d.docno = txtDocno->text().trimmed();
    // An empty date box is passed on as a null date, so that "no date" stays distinct from a real
    // one. The other dates below follow the same rule.
    d.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    // Both numbers are trimmed before they are compared below, so a stray space does not count as
    // a different number. A tax number the user has changed differs from the document number and
    // is saved as typed.
    d.taxno = txtTaxno->text().trimmed();
    // The tax number follows the number taken while its box still holds the number, or while
    // both boxes are empty and the series gives the number at the save.
    d.taxnoFollowsDocno =
        IsAddNew() && docnoSimilar() && d.taxno == d.docno && (d.taxno.isEmpty() ? TakesOwnNumber() : NumberProposed());
    d.personid = txtPersonid->Text().trimmed();
    d.description = txtDescription->text();
    d.docnoPo = txtDocno_Po->Text().trimmed();
    d.docdatePo = txtdocdate_po->IsEmpty() ? QDate() : txtdocdate_po->Date();
    d.docnoRef = txtdocno_ref->Text().trimmed();
    d.docdateRef = txtdocdate_ref->IsEmpty() ? QDate() : txtdocdate_ref->Date();
    d.taxnoRef = txttaxno_ref->Text().trimmed();
    d.taxdateRef = txttaxdate_ref->IsEmpty() ? QDate() : txttaxdate_ref->Date();
    d.taxvalueRef = txtTaxvalue_ref->Value();
    d.productType = cboProductType->currentIndex();
    d.duedate = txtDueDate->IsEmpty() ? QDate() : txtDueDate->Date();
    // The box holds a decimal and the document whole days, so any fraction is cut off here.
    d.creditTerm = whole(txtcredit_term->Value());
    d.saleid = txtSaleID->Text().trimmed();
    d.affectsStock = cboEffactStock->currentIndex() == 0;
    d.taxType = cboTaxType->currentIndex();
    // Left out for the voucher's own reading, see voucherReads. The copy then still carries the
    // entry of m_shown, which is the stored one and not what is on the ledger page.
    if (withLedger) d.ledger = ledgerTab->entry();
    d.payCash = txtpay_chash->Value();
    d.payCheque = txtpay_cheque->Value();
    d.payTransfer = txtpay_transfer->Value();
    d.payOther = txtpay_other->Value();
    d.payWithholding = txtpay_psd->Value();
    d.incomeOther = txtincome_other->Value();
    d.feeBySeller = chkPayConvention->isChecked();
    if (paymentTabs) setBankPayments(d, paymentTabs->read());
    d.remark1 = txtRemark_1->text();
    d.remark2 = txtRemark_2->text();
    d.remark3 = txtRemark_3->text();
    // With no user signed in the field is left empty.
    d.emprec = gobjUser ? gobjUser->EmpID() : QString();
    readTotals(d);
    return d;
}

// The totals and transport back: from the totals state, or from the form's boxes.
void TradingDocumentForm::readTotals(TradingDocument& d) const {
    if (totalsPanel) {
        // The terms are what the user chose and the totals are what was counted from them. The
        // discount amount and its percentage both come from the totals, so the saved pair belongs
        // to the same calculation.
        const TotalsTerms& terms = totalsPanel->terms();
        const DocumentTotals& t = totalsPanel->totals();
        d.vatType = sales::indexOf(terms.vat);
        d.vatrate = terms.vatRate;
        d.discount = t.discount;
        d.discountPercent = t.discountPercent;
        d.afterDiscount = t.afterDiscount;
        d.basevat = t.baseVat;
        d.amountvat = t.vat;
        d.transportId = totalsPanel->transportId();
        d.transportUnitId = totalsPanel->transportUnitId();
        d.transportRate = terms.transportRate;
        d.transportQty = terms.transportQuantity;
        d.transportValue = t.transport;
        return;
    }
    d.vatType = cboVatType->currentIndex();
    d.transportId = txtTransportID->Text().trimmed();
    d.transportUnitId = txtTransport_unitid->Text().trimmed();
    // The thousands separators must go before parsing: "1,250.00" becomes "1250.00" and then 1250.
    // A text that is not a number counts as zero.
    d.transportRate = Decimal::parse(lblTransportRate->text().remove(QLatin1Char(','))).value_or(Decimal());
    d.transportQty = txtTransport_Qty->Value();
    d.transportValue = txtTransport_Value->Value();
    d.discountPercent = txtDiscount_percent->Value();
    d.discount = txtdiscount->Value();
    d.afterDiscount = txtafterdiscount->Value();
    d.vatrate = txtvatrate->Value();
    d.basevat = txtBaseVat->Value();
    d.amountvat = txtAmountvat->Value();
}

// ---- save, delete and print -----------------------------------------------------------------

TradingCheckContext TradingDocumentForm::checkContext() const {
    TradingCheckContext c;
    // For a stored document the check is told the number, tax number and person it was loaded
    // with, so that it can tell kept values from changed ones. For a new document these stay
    // empty.
    if (!IsAddNew()) {
        c.storedNumber = LoadedKeyValues().value(0).toString();
        c.storedTaxno = m_shown.taxno;
        c.storedPersonid = m_shown.personid;
    }
    // Sales and purchases each have a store setting of their own. It is looked up again for every
    // check, so a change made while the form is open takes effect.
    c.storeRequired = documentKind().isSale() ? cSaleConstant(conn()).setstore() : cPurConstant(conn()).setstore();
    // Tells the check that the number will come from the series at the save, so an empty number
    // box need not be an error.
    c.numberFromSeries = IsAddNew() && TakesOwnNumber();
    return c;
}

// Where the pages and the header values of a fault stand on the kind's form.
void TradingDocumentForm::placeFaults() {
    // The keys are the field names that a fault carries, and the widgets are where the form sends
    // the user. A check that reports a new field name needs an entry here, or the fault has no box
    // to point to.
    const QHash<QString, QWidget*> fields{{QStringLiteral("docdate"), txtDocdate},
                                          {QStringLiteral("taxno"), txtTaxno},
                                          {QStringLiteral("personid"), txtPersonid},
                                          {QStringLiteral("saleid"), txtSaleID},
                                          {QStringLiteral("docno_po"), txtDocno_Po},
                                          {QStringLiteral("transportid"), txtTransportID},
                                          {QStringLiteral("transport_unitid"), txtTransport_unitid},
                                          {QStringLiteral("pay_chash"), txtpay_chash},
                                          {QStringLiteral("pay_cheque"), txtpay_cheque}};
    for (auto it = fields.begin(); it != fields.end(); ++it) addField(it.key(), it.value());
    addPage(DocumentPage::Others, page(outerTabs, pageIndex(OuterPage::Others)));
    addPage(DocumentPage::Payment, page(innerTabs, pageIndex(InnerPage::Payment)));
    addPage(DocumentPage::Transport, page(innerTabs, pageIndex(InnerPage::Transport)));
    if (paymentTabs) {
        const bool sale = documentKind().isSale();
        // The two payment pages are the same widgets on both sides, but faults name them
        // differently for money received and money paid.
        addPage(sale ? DocumentPage::TransfersReceived : DocumentPage::TransfersPaid, paymentTabs->transferPage);
        // Row and column come from the fault. A fault about the whole row can have a negative
        // column, and max() turns that into the first one, so the grid still goes to the right
        // cheque.
        addPage(sale ? DocumentPage::ChequesReceived : DocumentPage::ChequesPaid, paymentTabs->chequePage,
                [this](int row, int column) { paymentTabs->grd_Cheque->goToRow(row, std::max(0, column)); });
        addField(QStringLiteral("acc_bookid"), paymentTabs->txtAcc_bookid);
    }
}

// A document drawn into use is refused whoever saves it, before the rights are asked.
bool TradingDocumentForm::AcceptBeforeRights() {
    // Just the stored number is given here and not the full context of checkContext, because this
    // early guard looks at the number alone. The complete check follows later in checkDocument.
    TradingCheckContext context;
    if (!IsAddNew()) context.storedNumber = LoadedKeyValues().value(0).toString();
    const std::optional<DocumentFault> fault = tradingGuardFault(conn(), m_kind, txtDocno->text(), context);
    if (!fault) return true;
    showFault(*fault);
    return false;
}

// This check runs on the form's own connection and lets the user correct a fault before a
// transaction is opened.
std::optional<DocumentFault> TradingDocumentForm::checkDocument() {
    return checkTradingDocument(conn(), document(), checkContext());
}

// In the save's transaction the store checks the document again, takes its number and
// writes it with every posting; the ledger tab's entry is staged as typed when it was typed
// or is kept by hand, else the store proposes.
QVariantList TradingDocumentForm::writeDocument(RecordWrite& write) {
    // The connection must be that of the write, not conn(), or the store's work would fall outside
    // the transaction. The old key identifies the record being replaced, which matters when the
    // user has changed the number.
    const TakenNumber taken =
        TradingDocumentStore(write.conn).save(document(), write.oldKey, m_number->proposed(), checkContext());
    // The number taken can differ from the one proposed, so the form is told which one it became.
    // The same number is returned as the record's new key.
    m_number->showTaken(write, taken);
    return {taken.number};
}

bool TradingDocumentForm::AcceptDelete() {
    // The answer starts as a refusal and is replaced only when saving is open for this kind, so a
    // closed kind cannot reach the delete.
    QString refusal = kTradingDeleteUnavailable;
    if (tradingSaveOpen(m_kind)) {
        // The decision is made on the document as stored, looked up by its loaded key, so edits
        // that have not been saved do not influence it.
        const std::optional<TradingDocument> stored =
            TradingDocumentStore(conn()).load(m_kind, LoadedKeyValues().value(0).toString());
        // An empty text means there is no objection. A document that is no longer stored gives
        // none either, and the delete goes on to removeDocument.
        refusal = stored ? tradingDeleteRefusal(conn(), *stored) : QString();
    }
    if (refusal.isEmpty()) return true;
    MsgBox(refusal, MsgStyle::Information, kAppTitle);
    return false;
}

void TradingDocumentForm::removeDocument(RecordWrite& write) {
    // The version is the one read when the document was shown, not one fetched now, so the store
    // works against the state the user saw.
    TradingDocumentStore(write.conn).remove(m_kind, write.oldKey, m_shown.version);
}

// The kind's paper form through the shared print flow, the stored document's lines with
// their description lines when the form asks for them.
void TradingDocumentForm::PrintDocument(const QVariantList& key) {
    // The tick is read once, before the print flow starts, so a change of the box during a preview
    // does not alter the run.
    const bool descriptions = chkPrintRowDesc->isChecked();
    const formprint::PaperPrint run = formprint::printOnPaperForm(
        conn(), documentKind().printKind,
        [&]() -> std::unique_ptr<formprint::PrintSource> {
            std::optional<TradingDocument> doc =
                TradingDocumentStore(conn()).load(formKind().kind, key.value(0).toString());
            if (!doc) return nullptr;
            return std::make_unique<printsources::TradingDocumentSource>(conn(), std::move(*doc), descriptions);
        },
        this, formprint::rowDescriptionLines);
    // The sheet mark is updated after a print or a preview. Other outcomes, such as a cancelled
    // dialog, leave it untouched.
    if (run.outcome == formprint::PaperPrintOutcome::Printed || run.outcome == formprint::PaperPrintOutcome::Previewed)
        uf_setisprintsheet(run.onPaper);
}

void TradingDocumentForm::cmdPicture_Click() {
    // Rows count from 1, and 0 stands for no current row. Row 3 is therefore read from index 2.
    const int row = m_lines.currentRow ? m_lines.currentRow() : 0;
    const DocumentLine line = m_lines.editor->lines().value(row - 1);
    // Without a current row, or on a row with no values yet, the picture window opens with empty
    // texts. The test also keeps the columns of an empty line from being read.
    const bool any = row > 0 && !line.values.isEmpty();
    frm_Sys_ShowPicture::open(any ? line.text(0).trimmed() : QString(), any ? line.text(1).trimmed() : QString(), this);
}

void TradingDocumentForm::ShowLineSet(int set) {
    // The base may ask for any line set by its index, and this form answers for its own alone, by
    // bringing the page with the lines to the front.
    if (set == m_linesSet) outerTabs->setCurrentIndex(pageIndex(OuterPage::Lines));
}

// ---- header fields ----------------------------------------------------------------------------

void TradingDocumentForm::Form_KeyDown(int& keyCode, int shift) {
    if (shift == kCtrl && keyCode >= '1' && keyCode <= '9') {
        // The digit's distance from '1' is the tab's index, so Ctrl+3 gives 2 and shows the third
        // tab. Tabs that are missing or disabled are passed over.
        const int index = keyCode - '1';
        if (index < SSTab1->count() && SSTab1->isTabEnabled(index)) SSTab1->setCurrentIndex(index);
        // The key counts as used even when no tab was switched, so it does not go on as input to
        // the box that has the focus.
        keyCode = 0;
        return;
    }
    PostingDocumentForm::Form_KeyDown(keyCode, shift);
}

// Leaving the description forward (Tab, Enter) goes on into the first line, when the lines
// are shown; a click on another box keeps the focus there, so what is typed next lands in it.
bool TradingDocumentForm::eventFilter(QObject* watched, QEvent* event) {
    if (m_taxReferenceEdit && watched == m_taxReferenceEdit && event->type() == QEvent::FocusOut && ready()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup menu also takes the focus away, but the
        // user has not finished with the box then. Those two reasons are left out, so the
        // reference is handled when the user really moves on.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) taxReferenceLeft();
    }
    if (watched == txtDescription && event->type() == QEvent::FocusOut && ready()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Shift+Tab has a reason of its own in Qt and so moves back to the previous box as usual.
        // The jump goes to the first line, since the editor's rows count from 1.
        if (reason == Qt::TabFocusReason && outerTabs->currentIndex() == pageIndex(OuterPage::Lines))
            m_lines.editor->goToRow(1, 0);
    }
    // The event is passed on in every case. Both boxes still have to process their loss of focus
    // themselves, and the base may be watching them as well.
    return PostingDocumentForm::eventFilter(watched, event);
}

// ---- references: quotation, tax invoice, trail ------------------------------------------------
