/*
 * Runs the entry form for two kinds of stock count document: a sheet, whose lines come from the
 * book stock within product and store ranges, and a result, whose lines can be taken from a stored
 * sheet. The constructor builds different fields for each kind, so code that touches them must
 * check m_kind or the pointer first. document() gathers the screen into a CountDocument, which
 * CountDocumentStore saves. Loading runs through the line set's load function, which also keeps
 * the version that a later save or delete passes back.
 */
#include "stock/CountDocumentForm.h"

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
#include "popups/frm_Sys_ShowPicture.h"
#include "printsources/stock/CountSheetSource.h"
#include "session/cUser.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/SearchData.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

// Runs while the base class is still being constructed, so it must work from kind alone and touch
// no member of the form.
RecordFormDescriptor CountDocumentForm::Descriptor(CountKind kind) {
    RecordFormDescriptor d = kindDescriptor(countKind(kind));
    d.findKeyField = u8("docno");
    d.duplicateKeyMessage = u8("เลขที่เอกสาร %1\r\nซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..");
    return d;
}

CountDocumentForm::CountDocumentForm(CountKind kind, QWidget* parent)
    : DocumentForm(Descriptor(kind), parent), m_kind(kind) {
    Label1 = lblHeading;
    const bool sheet = kind == CountKind::Sheet;

    txtDocno = new QLineEdit(Body());
    txtDocno->setObjectName(u8("txtDocno"));
    AddField(u8("เลขที่เอกสาร"), txtDocno);
    Bind(u8("docno"), txtDocno);
    txtDocno->setMaxLength(15);
    // The number source is asked for through a callback, so it is read from the connection when
    // needed and not while the form is built.
    useSeries(txtDocno, [this] { return CountDocumentStore(conn()).numberSource(m_kind); });

    txtDocdate = new DateBox(Body());
    txtDocdate->setObjectName(u8("txtDocdate"));
    AddField(u8("วันที่เอกสาร"), txtDocdate);
    Bind(u8("docdate"), txtDocdate);

    if (sheet) {
        // The count conditions: product and store ranges, and the show button.
        auto* frame = new QGroupBox(u8("เงื่อนการตรวจนับ"), Body());
        auto* grid = new QGridLayout(frame);
        const char* columns[4] = {"productid_b", "productid_n", "storeid_b", "storeid_n"};
        // Two ranges of two boxes: i / 2 picks product or store and the grid row, i % 2 the start
        // or end. For i = 3 this is column storeid_n, box txtstoreid1, grid row 1, column 3.
        for (int i = 0; i < 4; ++i) {
            const bool product = i < 2;
            const QString index = QString::number(i % 2);
            m_ranges[i] = new LookupBox(frame, (product ? u8("txtProductID") : u8("txtstoreid")) + index,
                                        (product ? u8("lblProductID") : u8("lblstoreid")) + index,
                                        product ? CodeKind::Product : CodeKind::Store, [this] { MarkChanged(); });
            m_ranges[i]->label()->hide();  // the ranges show no names
            Bind(u8(columns[i]), m_ranges[i]->box());
            (product ? txtProductID : txtstoreid)[i % 2] = m_ranges[i]->box();
            if (i % 2 == 0)
                grid->addWidget(new QLabel(product ? u8("รหัสสินค้า") : u8("รหัสคลัง"), frame), i / 2, 0);
            else
                grid->addWidget(new QLabel(u8("ถึง"), frame), i / 2, 2);
            grid->addWidget(m_ranges[i]->row(), i / 2, i % 2 == 0 ? 1 : 3);
        }
        cmdShow = new QPushButton(u8("แสดง"), frame);
        cmdShow->setObjectName(u8("cmdShow"));
        grid->addWidget(cmdShow, 0, 4, 2, 1);
        AddRow(frame);
        connect(cmdShow, &QPushButton::clicked, this, &CountDocumentForm::us_showstock_remain);
    } else {
        txtdocno_ref = new Inkfield(Body());
        txtdocno_ref->setObjectName(u8("txtdocno_ref"));
        txtdocno_ref->setToolTip(u8("อ้างอิงเอกสารตรวจนับสินค้า"));
        cmdRetrieve_docref = new QPushButton(u8("แสดง"), Body());
        cmdRetrieve_docref->setObjectName(u8("cmdRetrieve_docref"));
        cmdRetrieve_docref->setToolTip(u8("แสดงรายการ เอกสารตรวจนับสินค้า"));
        auto* refRow = new QWidget(Body());
        auto* refLayout = new QHBoxLayout(refRow);
        refLayout->setContentsMargins(0, 0, 0, 0);
        refLayout->addWidget(txtdocno_ref, 1);
        refLayout->addWidget(cmdRetrieve_docref);
        AddField(u8("เอกสารอ้างอิง"), refRow);
        Bind(u8("docno_ref"), txtdocno_ref);
        connect(cmdRetrieve_docref, &QPushButton::clicked, this, &CountDocumentForm::cmdRetrieve_docref_Click);
        connect(txtdocno_ref, &Inkfield::cmdFindClick, this, [this] {
            // The reference is a count sheet, so the search and the add window use the sheet's
            // kind, not that of this form.
            const CodeSearch& s = countKind(CountKind::Sheet).search;
            try {
                // If the search throws, the assignment is not reached and the box keeps its text;
                // the focus returns to it either way.
                txtdocno_ref->setText(SearchData(s.sql, s.field, txtdocno_ref->Text(), s.captions, s.title, 0));
            } catch (const std::exception&) {
                // The search skips its failing steps without a word.
            }
            txtdocno_ref->setFocus(Qt::OtherFocusReason);
        });
        connect(txtdocno_ref, &Inkfield::cmdAddClick, this,
                [] { showMasterForm(countKind(CountKind::Sheet).windowName); });

        m_counter = AddLookupField(u8("ผู้ตรวจนับ"), u8("txtempcount"), u8("lblempcount"), CodeKind::CompanyPerson,
                                   u8("empcount"));
        txtempcount = m_counter->box();
        lblempcount = m_counter->label();
        m_counter->setTitled(true);
    }
    txtDescription = AddTextField(u8("อธิบาย"), u8("txtDescription"), u8("description"));

    Matrixpad1 = new LineGrid(CountDocument::lineDescriptor(kind), u8("Matrixpad1"), Body());
    AddRow(Matrixpad1, true);
    if (!sheet) cmdPrintForm->hide();  // the result has no paper form
    cmdPicture = namedToolButton(Matrixpad1, "cmdPicture", u8("รูปสินค้า"));
    Matrixpad1->tools->addWidget(cmdPicture);
    connect(cmdPicture, &QPushButton::clicked, this, &CountDocumentForm::cmdPicture_Click);

    auto* names = new QHBoxLayout;
    auto nameBox = [this, names](const char* name, const char* caption) {
        QLineEdit* box = namedShownBox(Body(), name);
        // These boxes are filled from the current row and hold nothing to store, so filling them
        // must not mark the document as changed.
        IgnoreChanges(box);
        names->addWidget(new QLabel(u8(caption), Body()));
        names->addWidget(box, 1);
        return box;
    };
    txtProductName = nameBox("txtProductName", "ชื่อสินค้า");
    txtUnitName = nameBox("txtUnitName", "หน่วยนับ");
    txtStoreName = nameBox("txtStoreName", "คลัง");
    AddRow(names);
    // Keeps the three name boxes in step with the row the user enters; code that replaces the
    // lines calls us_ShowRowNames itself.
    connect(Matrixpad1->grid, &Matrixpad::CellEnter, this, [this] { us_ShowRowNames(Matrixpad1->currentRow()); });

    Matrixpad1->setLineRule(
        [this](DocumentLine& line, int column, const QVariant&) { CountDocument::followLine(m_kind, line, column); });
    connect(Matrixpad1, &LineGrid::changed, this, [this] { MarkChanged(); });

    DocumentLineSet set;
    set.name = u8("us_MoveDetail2DB");
    set.loadName = u8("us_MoveDetail2FM");
    set.rowsName = u8("รายการสินค้า");
    set.lines = CountDocument::lineDescriptor(kind);
    set.editor = Matrixpad1;
    set.lengthsFrom = row().lineTable();
    // The lines and the version come from the same read, so the version belongs to the lines on
    // the screen. A document that is not found gives no lines and clears the version.
    set.load = [this](Connection& c, const QVariantList& key) {
        const std::optional<CountDocument> d = CountDocumentStore(c).load(m_kind, key.value(0).toString());
        m_shownVersion = d ? d->version : std::nullopt;  // what the save compares with the stored header
        return d ? d->lines : DocumentLines();
    };
    // The returned handle is what document() later uses to fetch the edited lines.
    m_linesSet = addLineSet(set);
    addField(u8("docdate"), txtDocdate);
    // The counter box is created for a result alone, so a sheet registers just its date.
    if (txtempcount) addField(u8("empcount"), txtempcount);
}

CountDocument CountDocumentForm::document() const {
    CountDocument d;
    d.kind = m_kind;
    d.docno = txtDocno->text().trimmed();
    // An empty date box becomes an invalid QDate, so code that uses the date must test it first.
    d.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    d.description = txtDescription->text().trimmed();
    // The widgets read in each branch are created for that kind alone; reading those of the other
    // kind would use pointers the constructor did not set.
    if (m_kind == CountKind::Sheet) {
        d.products = {txtProductID[0]->Text().trimmed(), txtProductID[1]->Text().trimmed()};
        d.stores = {txtstoreid[0]->Text().trimmed(), txtstoreid[1]->Text().trimmed()};
    } else {
        d.empcount = txtempcount->Text().trimmed();
        d.docnoRef = txtdocno_ref->Text().trimmed();
    }
    // Without a logged-in user the recording employee is left empty.
    d.emprec = gobjUser ? gobjUser->EmpID() : QString();
    d.lines = lines(m_linesSet);
    // A new document carries no version, even when m_shownVersion still holds that of the document
    // shown before.
    if (!IsAddNew()) d.version = m_shownVersion;
    return d;
}

// ---- new document and numbering ---------------------------------------------------------------

void CountDocumentForm::ClearData() {
    DocumentForm::ClearData();
    // Set after the base has cleared the fields, so that clearing cannot remove it. The session's
    // default date wins when it is valid, otherwise today is used.
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
}

void CountDocumentForm::AfterAddNew() {
    // The cursor skips the number when one was proposed, and for a sheet in any case; just a
    // result without a proposed number starts in txtDocno.
    if (NumberProposed() || m_kind == CountKind::Sheet)
        txtDocdate->setFocus(Qt::OtherFocusReason);
    else
        txtDocno->setFocus(Qt::OtherFocusReason);
}

void CountDocumentForm::MoveDb2FM(Recordset& rs) {
    DocumentForm::MoveDb2FM(rs);
    // Fills the names for the first line of the record now shown, so that those of the record
    // before do not stay.
    us_ShowRowNames(1);
}

// ---- save and delete --------------------------------------------------------------------------

QVariantList CountDocumentForm::writeDocument(RecordWrite& write) {
    const CountDocument d = document();
    try {
        // The old key tells the store which document is being replaced; it is empty text when
        // oldKey has no entry. The proposed flag goes along because the store settles the final
        // number.
        const TakenNumber taken =
            CountDocumentStore(write.conn).save(d, write.oldKey.value(0).toString(), m_number->proposed());
        m_number->showTaken(write, taken);
        // The key handed back is the number the store took, which need not be the one in d.docno.
        return {taken.number};
    } catch (const NumberRefused& refused) {
        // Turns the store's refusal into the one the form's save understands, keeping message and
        // warning; other exceptions pass through unchanged.
        throw SaveRefused{refused.message, refused.warning};
    }
}

void CountDocumentForm::removeDocument(RecordWrite& write) {
    // Passes the version read when the document was loaded, along with the stored key and not the
    // number now in the box.
    CountDocumentStore(write.conn).remove(m_kind, write.oldKey.value(0).toString(), m_shownVersion);
}

// ---- the lines --------------------------------------------------------------------------------

void CountDocumentForm::us_showstock_remain() {
    // A result has no range boxes or show button, so there is nothing to compute from.
    if (m_kind != CountKind::Sheet) return;
    if (txtDocdate->IsEmpty() || !txtDocdate->Date().isValid()) {
        MsgBox(u8("โปรดระบุ วันที่เอกสาร.."), MsgStyle::Information, kAppTitle);
        txtDocdate->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Taken from the screen, unsaved edits included, so the ranges need not be stored before the
    // stock is shown.
    const CountDocument d = document();
    try {
        // Replaces the whole grid, so counts already typed into the lines are lost.
        Matrixpad1->setLines(countSheetLines(conn(), d.docdate, d.products, d.stores));
    } catch (const std::exception& e) {
        // No sheet rather than a sheet of zeros: the book stock could not be read.
        Matrixpad1->setLines({});
        us_show_error(u8("us_showstock_remain"), e);
    }
    // Reached after a failure too: the grid was emptied then, which is also a change, and the
    // names of row 1 become blank.
    MarkChanged();
    us_ShowRowNames(1);
}

void CountDocumentForm::cmdRetrieve_docref_Click() {
    // The reference box exists on a result alone, so its pointer serves as the check of the kind.
    if (!txtdocno_ref) return;
    if (txtdocno_ref->Text().trimmed().isEmpty()) {
        MsgBox(u8("โปรดระบุเอกสารอ้างอิง.."), MsgStyle::Information, kAppTitle);
        txtdocno_ref->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        // The sheet is read before setLines runs, so a failed read leaves the present lines in
        // place, unlike in us_showstock_remain.
        Matrixpad1->setLines(CountDocumentStore(conn()).resultLinesOfSheet(txtdocno_ref->Text()));
        MarkChanged();
        // Puts the user on the counted quantity of the first line, ready for typing.
        Matrixpad1->goToRow(1, countline::Counted);
    } catch (const std::exception& e) {
        us_show_error(u8("cmdRetrieve_docref_Click"), e);
    }
}

void CountDocumentForm::us_ShowRowNames(int r) {
    // Rows count from 1 and the lines from 0, so r = 3 reads index 2. A row of 0 or past the last
    // line gives a default line, and the boxes are emptied instead of keeping old names.
    const DocumentLine l = r > 0 ? Matrixpad1->lines().value(r - 1) : DocumentLine();
    auto name = [&l](CodeKind kind, int column) {
        // A line with too few values, or a blank code, gives an empty name without a lookup.
        const QString code = column < l.values.size() ? l.text(column).trimmed() : QString();
        return code.isEmpty() ? QString() : codeName(kind, code);
    };
    txtProductName->setText(l.values.isEmpty() ? QString() : l.text(countline::Name));
    txtUnitName->setText(name(CodeKind::Unit, countline::Unit));
    txtStoreName->setText(name(CodeKind::Store, countline::Store));
}

void CountDocumentForm::cmdPicture_Click() {
    const int r = Matrixpad1->currentRow();
    // Below 1 there is no current line to show a picture for.
    if (r < 1) return;
    const DocumentLine l = Matrixpad1->lines().value(r - 1);
    // A row past the stored lines yields a default line without values, which has no product to
    // open.
    if (l.values.isEmpty()) return;
    frm_Sys_ShowPicture::open(l.text(countline::ProductCode).trimmed(), l.text(countline::Name).trimmed(), this);
}

// ---- paper form --------------------------------------------------------------------------------

// The stored sheet on the count-sheet paper form; the base has saved it first.
void CountDocumentForm::PrintDocument(const QVariantList& key) {
    // A printKind of 0 means that this kind of document has no paper form.
    if (row().printKind == 0) return;
    formprint::printOnPaperForm(*this, conn(), row().printKind, [&]() -> std::unique_ptr<formprint::PrintSource> {
        // The document is loaded again by its key, so the paper shows what is stored and not what
        // is on the screen. A null source is returned when it can no longer be found; otherwise
        // the source takes over the loaded document.
        std::optional<CountDocument> doc = CountDocumentStore(conn()).load(m_kind, key.value(0).toString());
        if (!doc) return nullptr;
        return std::make_unique<printsources::CountSheetSource>(conn(), std::move(*doc));
    });
}
