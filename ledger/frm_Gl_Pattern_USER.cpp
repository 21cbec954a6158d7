/*
 * Edits user-made posting templates, each a header with a branch, a book and a description plus a
 * grid of account rows. The record-form base runs the load, save and delete, and the overrides add
 * the rows and the employee who recorded the template. Rows are read by the loaded key and written
 * back as a whole list under the old and new keys. Unlike a fixed catalogue, the form leaves
 * adding, deleting and changing the code open, so deletion has to take the rows along.
 */
#include "ledger/frm_Gl_Pattern_USER.h"

#include "control/Inkfield.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "documents/ledger/PatternRows.h"
#include "forms/LookupBox.h"
#include "forms/mPerson.h"
#include "ledger/PatternRowGrid.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

RecordFormDescriptor frm_Gl_Pattern_USER::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Gl_Pattern_USER");
    d.heading = QStringLiteral("การบันทึกบัญชี (USER)");
    d.table = QStringLiteral("tb_gl_template");
    d.keyColumns = {QStringLiteral("tempid")};
    // No field on the form is bound to emprec; MoveFM2DB fills it at each save.
    d.extraColumns = {QStringLiteral("emprec")};
    d.code = CodeKind::PostingTemplate;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสรูปแบบ");
    d.duplicateKeyMessage = QStringLiteral("รหัสรูปแบบ %1 ซ้ำกับรหัสรูปแบบที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.noInsertRightMessage = QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
    return d;
}

frm_Gl_Pattern_USER::frm_Gl_Pattern_USER(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtTempID = AddTextField(QStringLiteral("รหัสรูปแบบ"), QStringLiteral("txtTempID"), QStringLiteral("tempid"));

    txttempname = AddTextField(QStringLiteral("ชื่อรูปแบบ"), QStringLiteral("txttempname"), QStringLiteral("tempname"));

    m_branch = AddLookupField(QStringLiteral("รหัสสาขา"), QStringLiteral("txtBranchID"), QStringLiteral("lblbranchname"),
                              CodeKind::Branch, QStringLiteral("branchid"));
    txtBranchID = m_branch->box();

    m_book = AddLookupField(QStringLiteral("รหัสสมุด"), QStringLiteral("txtBookID"), QStringLiteral("lblBookName"),
                            CodeKind::Book, QStringLiteral("bookid"));
    txtBookID = m_book->box();

    auto* description = new QHBoxLayout;
    txtDescription = new QLineEdit(Body());
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    cmdVariable = new QPushButton(QStringLiteral("NAME"), Body());
    cmdVariable->setObjectName(QStringLiteral("cmdVariable"));
    cmdVariable->setToolTip(QStringLiteral("แสดงตัวแปร ชื่อ"));
    cmdVariable->setFocusPolicy(Qt::NoFocus);  // the caret stays where it is
    description->addWidget(txtDescription, 1);
    description->addWidget(cmdVariable);
    auto* descriptionRow = new QWidget(Body());
    descriptionRow->setLayout(description);
    description->setContentsMargins(0, 0, 0, 0);
    AddField(QStringLiteral("คำอธิบาย"), descriptionRow);
    Bind(QStringLiteral("description"), txtDescription);
    connect(cmdVariable, &QPushButton::clicked, this, &frm_Gl_Pattern_USER::cmdVariable_Click);

    rows = new PatternRowGrid(PatternRowGrid::Mode::Template, Body());
    AddRow(rows, true);
    // Edits in the grid reach the record's changed state only through this connection, since the
    // grid is not bound to a column.
    connect(rows, &PatternRowGrid::edited, this, [this] { MarkChanged(); });
}

void frm_Gl_Pattern_USER::PrepareForm() { rows->us_init_grid(); }

void frm_Gl_Pattern_USER::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);  // the look-up boxes show the branch and book names
    // The reader is passed as a function, so the grid decides when the query runs within its own
    // loading.
    rows->us_MoveDetail2FM([this] { return patternRows::templateRows(conn(), LoadedKey(), shownRows()); });
}

void frm_Gl_Pattern_USER::MoveFM2DB(Recordset& rs) {
    RecordForm::MoveFM2DB(rs);
    // This comes after the base has moved the bound fields and replaces the stored value with the
    // present user's id, also when an older template is saved again. Without a user object it
    // becomes an empty string.
    rs.SetValue(QStringLiteral("emprec"), gobjUser ? gobjUser->EmpID() : QString());
}

void frm_Gl_Pattern_USER::ClearData() {
    // Clearing runs with the grid switched off, and it is switched on again only when the rows are
    // empty.
    rows->us_show_grid(false);
    RecordForm::ClearData();
    // The labels hold looked-up names rather than record data, so they are emptied here by hand.
    m_branch->label()->clear();
    m_book->label()->clear();
    rows->clearRows();
    rows->us_show_grid(true);
}

// Builds four checks: branch and book filled in, then both found by their look-ups. The template's
// name is not among them, so this list does not stop a save without one.
RecordChecks frm_Gl_Pattern_USER::Checks() {
    RecordChecks checks;
    auto given = [&checks](Inkfield* box, const QString& message) {
        RecordCheck c;
        // The box is captured by value as a pointer, because the check runs after this method has
        // returned; the text is read at that time.
        c.holds = [box] { return !box->Text().isEmpty(); };
        c.message = message;
        c.focus = box;
        checks.append(c);
    };
    given(txtBranchID, QStringLiteral("ไม่มีการบันทึก รหัสสาขา"));
    given(txtBookID, QStringLiteral("ไม่มีการบันทึก รหัสสมุดรายวัน"));
    auto exists = [&checks](LookupBox* lookup, const QString& what) {
        RecordCheck c;
        c.holds = [lookup] { return lookup->exists(); };
        Inkfield* box = lookup->box();
        // A function instead of a fixed text lets the message quote the code as it stands when the
        // check fails, such as "[B7]" for an unknown book B7.
        c.messageText = [box, what] {
            return QStringLiteral("ไม่พบ ") + what + QStringLiteral(" [") + box->Text() + QLatin1Char(']');
        };
        c.focus = box;
        checks.append(c);
    };
    exists(m_branch, QStringLiteral("รหัสสาขา"));
    exists(m_book, QStringLiteral("รหัสสมุดรายวัน"));
    return checks;
}

// The rows replace those stored under the code as loaded: a changed code takes them along.
// A row is stored when its account name is filled, numbered 1, 2, 3 ... in grid order.
void frm_Gl_Pattern_USER::moveDetails2DB(RecordWrite& write) {
    const Matrixpad& g = *rows->Matrixpad1;
    QVector<TemplateRow> stored;
    for (int r = 1; r < g.Rows(); ++r) {
        // The account name decides, not the number: a row with only a number is left out. The trim
        // makes a cell of blanks count as empty.
        if (g.TextMatrix(r, PatternRowGrid::colAccname).trimmed().isEmpty()) continue;
        // Side and variable are put in capitals, so "dr" and "c1" are passed on as "DR" and "C1".
        // The side keeps its two letters and is not shortened to D or C.
        stored.append({PatternRowGrid::cellValue(g.TextMatrix(r, PatternRowGrid::colAccno)),
                       PatternRowGrid::cellValue(g.TextMatrix(r, PatternRowGrid::colAccname)),
                       PatternRowGrid::cellValue(g.TextMatrix(r, PatternRowGrid::colDrCr).toUpper()),
                       PatternRowGrid::cellValue(g.TextMatrix(r, PatternRowGrid::colVarid).toUpper())});
    }
    // For a template loaded as T1 and saved as T2 the old key is T1 and the new one T2, which lets
    // the save find the former rows.
    patternRows::saveTemplateRows(write.conn, write.oldKey.value(0), write.newKey.value(0), write.isNew, stored);
}

// Removes the rows on the connection of the running delete, by the key as loaded; an edited code
// in the box has no influence.
void frm_Gl_Pattern_USER::deleteDetails(RecordWrite& write) {
    patternRows::removeTemplateRows(write.conn, write.oldKey.value(0));
}

void frm_Gl_Pattern_USER::cmdVariable_Click() {
    int caret = txtDescription->cursorPosition();
    // The whole text is replaced, which moves the caret, so the next lines put it at the end and
    // give the box the focus back.
    txtDescription->setText(uf_show_variable(txtDescription->text(), caret));
    txtDescription->setCursorPosition(int(txtDescription->text().size()));
    txtDescription->setFocus(Qt::OtherFocusReason);
}
