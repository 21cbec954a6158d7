/*
 * Builds one entry window for whichever stock kind it is given, reading the kind's row to decide
 * which fields, columns and buttons exist. Edits flow from the widgets through document() into a
 * StockDocument value, which checkDocument and writeDocument hand on; loading runs the other way
 * through the line set's load callback. That callback also records the stored version, which a
 * later save or delete of the same document passes back, so the load has to come first. The form's
 * keys are lists whose second value depends on the kind, and stockKey and formKey translate
 * between them and the store's key.
 */
#include "stock/StockDocumentForm.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "formprint/DocumentPrint.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "popups/frm_Sys_ProductRemain.h"
#include "popups/frm_Sys_ShowPicture.h"
#include "printsources/stock/StockDocumentSource.h"
#include "session/cUser.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/SearchData.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// The adjustment is the kind whose sign belongs to its key, so this test decides how a key is
// built and read.
bool isAdjustment(StockKind kind) { return kind == StockKind::Adjustment; }

}  // namespace

// Static and given the kind as an argument because it runs in the base's initializer, before
// m_kind is set and row() can be used.
RecordFormDescriptor StockDocumentForm::Descriptor(StockKind kind) {
    const StockKindRow& k = stockKind(kind);
    RecordFormDescriptor d = kindDescriptor(k);
    // The flag goes behind the columns already in the descriptor; formKey puts it last too, and
    // the two orders must agree.
    if (k.keyHasFlag()) d.keyColumns << k.flagColumn;
    // An adjustment is found by number and sign together: number A1 with + and number A1 with -
    // are two different keys.
    d.findKeyField = isAdjustment(kind) ? u8("docno,doctype") : u8("docno");
    d.duplicateKeyMessage = u8("เลขที่เอกสาร %1\r\nซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..");
    return d;
}

StockDocumentForm::StockDocumentForm(StockKind kind, QWidget* parent)
    : DocumentForm(Descriptor(kind), parent), m_kind(kind) {
    const StockKindRow& k = row();
    Label1 = lblHeading;

    txtDocno = new QLineEdit(Body());
    txtDocno->setObjectName(u8("txtDocno"));
    AddField(u8("เลขที่เอกสาร"), txtDocno);
    Bind(u8("docno"), txtDocno);
    txtDocno->setMaxLength(15);
    // The sign is read when a number is asked for, not now, so the series follows the user's
    // current choice. cboDoctype is still null at this point and stays null for the other kinds,
    // which then pass an empty sign.
    useSeries(txtDocno, [this] {
        return StockDocumentStore(conn()).numberSource(m_kind,
                                                       cboDoctype ? cboDoctype->currentData().toString() : QString());
    });

    txtDocdate = new DateBox(Body());
    txtDocdate->setObjectName(u8("txtDocdate"));
    AddField(u8("วันที่เอกสาร"), txtDocdate);
    Bind(u8("docdate"), txtDocdate);

    if (isAdjustment(kind)) {
        cboDoctype = new QComboBox(Body());
        cboDoctype->setObjectName(u8("cboDoctype"));
        // The caption is for the user and the item data is the value: document() reads
        // currentData, so this entry gives just "+". Being first, it is also the sign ClearData
        // restores.
        cboDoctype->addItem(u8("+ ปรับปรุงเพิ่ม"), u8("+"));
        cboDoctype->addItem(u8("-  ปรับปรุงลด"), u8("-"));
        AddField(u8("ประเภทปรับปรุง"), cboDoctype);
        Bind(u8("doctype"), cboDoctype);
    } else if (k.keyHasFlag()) {
        // The flag is part of the key; the user never sees or types it.
        m_flag = new QLineEdit(Body());
        m_flag->setObjectName(u8("txtflagdraw"));
        m_flag->setVisible(false);
        Bind(k.flagColumn, m_flag);
        // ClearData writes the flag here itself, so the text must not count as an edit by the
        // user.
        IgnoreChanges(m_flag);
    }

    if (k.isReturn()) {
        txtdocno_ref = new Inkfield(Body());
        txtdocno_ref->setObjectName(u8("txtdocno_ref"));
        cmdRetrieve_docref = new QPushButton(u8("แสดง"), Body());
        cmdRetrieve_docref->setObjectName(u8("cmdRetrieve_docref"));
        auto* refRow = new QWidget(Body());
        auto* refLayout = new QHBoxLayout(refRow);
        refLayout->setContentsMargins(0, 0, 0, 0);
        refLayout->addWidget(txtdocno_ref, 1);
        refLayout->addWidget(cmdRetrieve_docref);
        AddField(k.referenceCaption, refRow);
        Bind(u8("docno_ref"), txtdocno_ref);
        connect(cmdRetrieve_docref, &QPushButton::clicked, this, &StockDocumentForm::cmdRetrieve_docref_Click);
        connect(txtdocno_ref, &Inkfield::cmdFindClick, this, &StockDocumentForm::findReference);
        // The reference is followed without a test because this button exists only for returns;
        // each return kind must therefore name the kind it refers to.
        connect(txtdocno_ref, &Inkfield::cmdAddClick, this,
                [this] { showMasterForm(stockKind(*row().references).windowName); });
    }

    if (k.hasEmployee) {
        m_employee =
            AddLookupField(k.employeeCaption, u8("txtempid"), u8("lblempname"), CodeKind::CompanyPerson, u8("empid"));
        // Shortcuts into the lookup. They stay null for kinds without an employee, so other
        // methods test txtempid before using it.
        txtempid = m_employee->box();
        lblempname = m_employee->label();
        m_employee->setTitled(true);  // the employee's name with its title
    }
    txtDescription = AddTextField(u8("อธิบาย"), u8("txtDescription"), u8("description"));

    Matrixpad1 = new LineGrid(StockDocument::lineDescriptor(kind), u8("Matrixpad1"), Body());
    AddRow(Matrixpad1, true);
    if (k.shape == StockLineShape::Costed) {
        txttotal = Matrixpad1->totalBox(stockline::Amount);
        if (txttotal) {
            txttotal->setObjectName(u8("txttotal"));
            // The total follows from the lines, and a change to those already marks the document
            // as changed.
            IgnoreChanges(txttotal);
        }
    }
    if (k.printKind == 0) cmdPrintForm->hide();  // the transfer has no paper form
    cmdProductRemain = namedToolButton(Matrixpad1, "cmdProductRemain", u8("สินค้าคงเหลือ"));
    cmdProductRemain->setToolTip(u8("สินค้าคงเหลือ แยกตามคลังสินค้า"));
    cmdPicture = namedToolButton(Matrixpad1, "cmdPicture", u8("รูปสินค้า"));
    Matrixpad1->tools->addWidget(cmdProductRemain);
    Matrixpad1->tools->addWidget(cmdPicture);
    connect(cmdProductRemain, &QPushButton::clicked, this, &StockDocumentForm::cmdProductRemain_Click);
    connect(cmdPicture, &QPushButton::clicked, this, &StockDocumentForm::cmdPicture_Click);

    // The names of the current line under the grid.
    auto* names = new QHBoxLayout;
    auto nameBox = [this, names](const char* name, const char* caption) {
        QLineEdit* box = namedShownBox(Body(), name);
        // These boxes show derived names, so filling them while the user moves through the grid
        // must not mark the document as changed.
        IgnoreChanges(box);
        names->addWidget(new QLabel(u8(caption), Body()));
        names->addWidget(box, 1);
        return box;
    };
    txtProductName = nameBox("txtProductName", "ชื่อสินค้า");
    txtUnitName = nameBox("txtUnitName", "หน่วยนับ");
    if (k.shape == StockLineShape::Transfer) {
        txtStoreName = nameBox("txtStoreName", "คลังโอนออก");
        txtStoreInName = nameBox("txtStoreInName", "คลังโอนเข้า");
    } else {
        txtStoreName = nameBox("txtStoreName", "คลัง");
    }
    AddRow(names);
    connect(Matrixpad1->grid, &Matrixpad::CellEnter, this, [this] { us_ShowRowNames(Matrixpad1->currentRow()); });
    // Editing a code in place changes the names without entering another cell, so CellEnter alone
    // would leave them stale.
    connect(Matrixpad1, &LineGrid::changed, this, [this] { us_ShowRowNames(Matrixpad1->currentRow()); });

    // The rule's value argument goes unused: followLine reads the new value from the line, which
    // must already hold it.
    Matrixpad1->setLineRule([this](DocumentLine& line, int column, const QVariant&) { followLine(line, column); });
    connect(Matrixpad1, &LineGrid::changed, this, [this] { MarkChanged(); });

    DocumentLineSet set;
    set.name = u8("us_MoveDetail2DB");
    set.loadName = u8("us_MoveDetail2FM");
    set.rowsName = u8("รายการสินค้า");
    // The grid was built from the same descriptor, which keeps the column numbers of editor and
    // stored lines the same.
    set.lines = StockDocument::lineDescriptor(kind);
    set.editor = Matrixpad1;
    set.lengthsFrom = k.lineTable();
    // The whole document is loaded although only its lines are returned, so that lines and version
    // come from the same load. A document that is not found gives no lines and clears the version.
    set.load = [this](Connection& c, const QVariantList& key) {
        const std::optional<StockDocument> d = StockDocumentStore(c).load(m_kind, stockKey(key));
        m_shownVersion = d ? d->version : std::nullopt;  // what the save compares with the stored header
        return d ? d->lines : DocumentLines();
    };
    // document() needs this index to fetch the grid's lines.
    m_linesSet = addLineSet(set);
    addField(u8("docdate"), txtDocdate);
    if (txtempid) addField(u8("empid"), txtempid);
    if (txtdocno_ref) addField(u8("docno_ref"), txtdocno_ref);
}

// ---- keys -------------------------------------------------------------------------------------

StockDocumentKey StockDocumentForm::stockKey(const QVariantList& formKey) const {
    // An empty list means no stored document and gives an empty key, the same key checkDocument
    // passes for a new one.
    if (formKey.isEmpty()) return {};
    // The second value is a sign only for the adjustment: (A1, +) becomes number A1 with sign +.
    // For a flagged kind it is the flag, which is dropped here because the store is told the kind
    // separately.
    return StockDocumentKey{formKey.value(0).toString(),
                            isAdjustment(m_kind) ? formKey.value(1).toString() : QString()};
}

// The reverse of stockKey: number and sign for the adjustment, number and flag for a kind that
// shares its table, otherwise the number alone.
QVariantList StockDocumentForm::formKey(const QString& docno, const QString& sign) const {
    QVariantList key{docno};
    if (isAdjustment(m_kind))
        key << sign;
    else if (row().keyHasFlag())
        key << row().flag;
    return key;
}

// ---- the value --------------------------------------------------------------------------------

StockDocument StockDocumentForm::document() const {
    StockDocument d;
    d.kind = m_kind;
    d.docno = txtDocno->text().trimmed();
    // An impossible day stays invalid: the rules refuse it rather than roll it over.
    d.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    if (cboDoctype) d.sign = cboDoctype->currentData().toString();
    if (txtempid) d.empid = txtempid->Text().trimmed();
    if (txtdocno_ref) d.docnoRef = txtdocno_ref->Text();
    d.description = txtDescription->text().trimmed();
    // The person recorded is the user of the session, not the employee on the form; without a
    // session user it is empty.
    d.emprec = gobjUser ? gobjUser->EmpID() : QString();
    d.lines = lines(m_linesSet);
    // A new document goes without a version, since m_shownVersion may still hold that of the
    // document shown before.
    if (!IsAddNew()) d.version = m_shownVersion;
    return d;
}

// Runs in two steps: a changed product code first fills the line from the product, then the kind's
// own rule runs for whichever column changed.
void StockDocumentForm::followLine(DocumentLine& line, int column) {
    // Costed lines and transfer lines number their columns by different enums; the casts give both
    // branches one type.
    const int product =
        row().shape == StockLineShape::Costed ? int(stockline::ProductCode) : int(transferline::ProductCode);
    // While a stored document is being put on the form the product is not looked up, otherwise its
    // saved line values could be replaced by the product's present ones.
    if (column == product && !IsFilling()) {
        try {
            fillStockProduct(conn(), m_kind, line, line.text(product));
        } catch (const std::exception& e) {
            // Reported but not thrown on, so the edit stands and the rule below still runs.
            us_show_error(u8("us_FillDetailOfProduct_Err"), e);
        }
    }
    StockDocument::followLine(m_kind, line, column);
}

// ---- new document and numbering ---------------------------------------------------------------

void StockDocumentForm::ClearData() {
    // The base clears first, so the flag, sign and date set below are what remains.
    DocumentForm::ClearData();
    if (m_flag) m_flag->setText(row().flag);
    if (cboDoctype) cboDoctype->setCurrentIndex(0);
    // Without a valid default date the document starts on today's date.
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
}

void StockDocumentForm::AfterAddNew() {
    // A proposed number needs no typing, so the cursor goes straight to the date.
    if (NumberProposed())
        txtDocdate->setFocus(Qt::OtherFocusReason);
    else
        txtDocno->setFocus(Qt::OtherFocusReason);
}

// ---- save and delete --------------------------------------------------------------------------

std::optional<DocumentFault> StockDocumentForm::checkDocument() {
    // An existing document is checked together with the key it was loaded under, which may differ
    // from the number and sign now on the form. The last argument is true only for a new document
    // that takes its number from the series.
    return checkStockDocument(conn(), document(), IsAddNew() ? StockDocumentKey() : stockKey(LoadedKeyValues()),
                              IsAddNew() && TakesOwnNumber());
}

QVariantList StockDocumentForm::writeDocument(RecordWrite& write) {
    const StockDocument d = document();
    // The store works on write.conn, not conn(), so that its changes belong to the transaction of
    // the caller.
    const TakenNumber taken = StockDocumentStore(write.conn).save(d, stockKey(write.oldKey), m_number->proposed());
    m_number->showTaken(write, taken);
    // Built from the number actually taken, because that may differ from the one document() read
    // off the form.
    return formKey(taken.number, d.sign);
}

void StockDocumentForm::removeDocument(RecordWrite& write) {
    StockDocumentStore(write.conn).remove(m_kind, stockKey(write.oldKey), m_shownVersion);
}

// ---- paper form --------------------------------------------------------------------------------

// The stored document on the kind's paper form; the base has saved it first.
void StockDocumentForm::PrintDocument(const QVariantList& key) {
    // The print button is hidden for these kinds; this also stops a call that comes another way.
    if (row().printKind == 0) return;
    formprint::printOnPaperForm(*this, conn(), row().printKind, [&]() -> std::unique_ptr<formprint::PrintSource> {
        // Read back from the store instead of the widgets, so the paper shows what was saved. A
        // document that cannot be found gives no source.
        std::optional<StockDocument> doc = StockDocumentStore(conn()).load(m_kind, stockKey(key));
        if (!doc) return nullptr;
        return std::make_unique<printsources::StockDocumentSource>(conn(), std::move(*doc));
    });
}

// ---- the reference of a return ---------------------------------------------------------------

void StockDocumentForm::findReference() {
    const CodeSearch& s = stockKind(*row().references).search;
    try {
        // The search starts from the text already typed. If it throws, setText is not reached and
        // the field keeps that text.
        txtdocno_ref->setText(SearchData(s.sql, s.field, txtdocno_ref->Text(), s.captions, s.title, 0));
    } catch (const std::exception&) {
        // The search skips its failing steps without a word.
    }
    txtdocno_ref->setFocus(Qt::OtherFocusReason);
}

void StockDocumentForm::cmdRetrieve_docref_Click() {
    // The slot is public and exists for every kind, but only returns have the field.
    if (!txtdocno_ref) return;
    if (txtdocno_ref->Text().trimmed().isEmpty()) {
        MsgBox(row().referenceMissing, MsgStyle::Information, kAppTitle);
        txtdocno_ref->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        // Fetched before anything is written, so a failure here leaves the employee and the lines
        // as they were.
        const std::optional<StockReference> ref = StockDocumentStore(conn()).reference(m_kind, txtdocno_ref->Text());
        // Only the issue return takes over the employee. A reference that is not found clears the
        // employee here and the lines below.
        if (m_kind == StockKind::IssueReturn && txtempid) txtempid->setText(ref ? ref->empid : QString());
        Matrixpad1->setLines(ref ? ref->lines : DocumentLines());
        if (!IsAddNew()) MarkChanged();
    } catch (const std::exception& e) {
        us_show_error(u8("cmdRetrieve_docref_Click"), e);
    }
}

void StockDocumentForm::us_ShowRowNames(int r) {
    const DocumentLine l = r > 0 ? Matrixpad1->lines().value(r - 1) : DocumentLine();
    const bool transfer = row().shape == StockLineShape::Transfer;
    auto name = [&l](CodeKind kind, int column) {
        const QString code = l.text(column).trimmed();
        return code.isEmpty() ? QString() : codeName(kind, code);
    };
    // The product's name is held in the line itself, while the unit and stores hold codes whose
    // names have to be looked up.
    txtProductName->setText(l.text(transfer ? int(transferline::Name) : int(stockline::Name)));
    txtUnitName->setText(name(CodeKind::Unit, transfer ? int(transferline::Unit) : int(stockline::Unit)));
    txtStoreName->setText(name(CodeKind::Store, transfer ? int(transferline::StoreOut) : int(stockline::Store)));
    if (txtStoreInName) txtStoreInName->setText(name(CodeKind::Store, transferline::StoreIn));
}

// ---- pop-ups of the current line --------------------------------------------------------------

void StockDocumentForm::cmdProductRemain_Click() {
    const int r = Matrixpad1->currentRow();
    if (r < 1) return;
    const DocumentLine l = Matrixpad1->lines().value(r - 1);
    const QString code = l.text(0).trimmed();
    if (code.isEmpty()) return;
    // With no date entered the pop-up receives an invalid QDate.
    frm_Sys_ProductRemain::open(code, l.text(1).trimmed(), txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date(), this);
}

void StockDocumentForm::cmdPicture_Click() {
    const int r = Matrixpad1->currentRow();
    if (r < 1) return;
    // Taken from the grid, so a line that is not yet saved can show its picture too.
    const DocumentLine l = Matrixpad1->lines().value(r - 1);
    const QString code = l.text(0).trimmed();
    if (code.isEmpty()) return;
    frm_Sys_ShowPicture::open(code, l.text(1).trimmed(), this);
}
