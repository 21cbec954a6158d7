/*
 * Maintains a fixed set of voucher patterns: the user changes the header fields and the row
 * accounts, while the patterns themselves stay as they are. The descriptor turns off adding and
 * deleting, and PrepareForm disables the controls that would still allow more. Loading fills the
 * bound fields and then the row grid; a pattern found without rows opens the grid for new ones.
 * Before a save the checks look at the name, branch and book, and the grid is then turned into
 * rows that replace the stored ones.
 */
#include "ledger/frm_Gl_Pattern_SYS.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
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
#include <QToolButton>

RecordFormDescriptor frm_Gl_Pattern_SYS::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Gl_Pattern_SYS");
    d.heading = QStringLiteral("การบันทึกบัญชี (SYS)");
    d.table = QStringLiteral("tb_gl_pattern_voucher");
    d.keyColumns = {QStringLiteral("patternid")};
    d.code = CodeKind::VoucherPattern;
    d.opensOnFirstRow = true;
    d.canAddNew = false;
    // The class has no deleteDetails of its own, so nothing here would remove a pattern's rows if
    // deleting were turned on.
    d.canDelete = false;
    d.keyLocked = true;
    d.staysOnSavedRow = true;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสรูปแบบ");
    d.duplicateKeyMessage = QStringLiteral("รหัสรูปแบบ %1 ซ้ำกับรหัสรูปแบบที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.noInsertRightMessage = QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
    return d;
}

frm_Gl_Pattern_SYS::frm_Gl_Pattern_SYS(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtPatternID =
        AddTextField(QStringLiteral("รหัสรูปแบบ"), QStringLiteral("txtPatternID"), QStringLiteral("patternid"));

    txtPatternName =
        AddTextField(QStringLiteral("ชื่อรูปแบบ"), QStringLiteral("txtPatternName"), QStringLiteral("patternname"));

    m_branch = AddLookupField(QStringLiteral("รหัสสาขา"), QStringLiteral("txtBranchID"), QStringLiteral("lblbranchname"),
                              CodeKind::Branch, QStringLiteral("branchid"));
    txtBranchID = m_branch->box();

    m_book = AddLookupField(QStringLiteral("รหัสสมุดรายวัน"), QStringLiteral("txtBookID"), QStringLiteral("lblBookName"),
                            CodeKind::Book, QStringLiteral("bookid"));
    txtBookID = m_book->box();

    auto* description = new QHBoxLayout;
    description->setContentsMargins(0, 0, 0, 0);
    txtDescription = new QLineEdit(Body());
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    cmdVariable = new QPushButton(QStringLiteral("NAME"), Body());
    cmdVariable->setObjectName(QStringLiteral("cmdVariable"));
    cmdVariable->setToolTip(QStringLiteral("แสดงตัวแปร ชื่อ"));
    // Without this a click would take the focus out of the description before the variable is put
    // in.
    cmdVariable->setFocusPolicy(Qt::NoFocus);
    description->addWidget(txtDescription, 1);
    description->addWidget(cmdVariable);
    auto* descriptionRow = new QWidget(Body());
    descriptionRow->setLayout(description);
    AddField(QStringLiteral("คำอธิบาย"), descriptionRow);
    Bind(QStringLiteral("description"), txtDescription);
    connect(cmdVariable, &QPushButton::clicked, this, &frm_Gl_Pattern_SYS::cmdVariable_Click);

    rows = new PatternRowGrid(PatternRowGrid::Mode::System, Body());
    AddRow(rows, true);
    // The rows are not bound to a column, so an edit in them has to mark the record as changed
    // here.
    connect(rows, &PatternRowGrid::edited, this, [this] { MarkChanged(); });
}

// The catalogue is fixed: no add, delete, refresh button, pattern id or name, or row buttons
// (but for a pattern without rows, which takes new ones).
void frm_Gl_Pattern_SYS::PrepareForm() {
    rows->us_init_grid();
    rows->setLoaded(true);
    cmdRefresh->setEnabled(false);
    txtPatternName->setEnabled(false);
    rows->setRowButtonsEnabled(false);
    // The grey only shows that the boxes are closed. The name is disabled above, while the id is
    // locked through keyLocked in the descriptor.
    for (QLineEdit* e : {txtPatternID, txtPatternName}) e->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
}

void frm_Gl_Pattern_SYS::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    // A row whose account is empty or not in the chart shows "-" for its name.
    int stored = 0;
    // The reader notes the row count in a local variable held by reference, so it must run before
    // us_MoveDetail2FM returns; setRowsOpen below depends on that count.
    rows->us_MoveDetail2FM([this, &stored] {
        QVector<QVariantList> read = patternRows::voucherPatternRows(conn(), LoadedKey(), shownRows());
        stored = int(read.size());
        return read;
    });
    // Opening needs both a loaded pattern and no stored rows. A pattern with three rows stays
    // closed, and so does an empty form, where a count of 0 means only that nothing is loaded.
    rows->setRowsOpen(!LoadedKey().isEmpty() && stored == 0);
    txtBranchID->setFocus(Qt::OtherFocusReason);
}

void frm_Gl_Pattern_SYS::ClearData() {
    // The grid is switched off before anything is cleared and on again as the last step, so the
    // steps between run with it off.
    rows->us_show_grid(false);
    RecordForm::ClearData();
    // The names beside the look-up boxes are cleared here in addition to the base's own clearing,
    // so that no branch or book name of the previous pattern stays behind.
    m_branch->label()->clear();
    m_book->label()->clear();
    rows->clearRows();
    rows->us_show_grid(true);
}

// The id and the name cannot be edited, so the branch is the first box that takes input.
QWidget* frm_Gl_Pattern_SYS::FirstField() const { return txtBranchID; }

RecordChecks frm_Gl_Pattern_SYS::Checks() {
    RecordChecks checks;
    // The text comes in as a function because the name is a plain line edit and the codes are
    // Inkfields, which are read by different calls. It is copied into the check, which is run
    // after this method has returned.
    auto given = [&checks](std::function<QString()> text, QWidget* focus, const QString& message) {
        RecordCheck c;
        c.holds = [text] { return !text().isEmpty(); };
        c.message = message;
        c.focus = focus;
        checks.append(c);
    };
    given([this] { return txtPatternName->text(); }, txtPatternName, QStringLiteral("ไม่มีการบันทึก ชื่อรูปแบบ"));
    given([this] { return txtBranchID->Text(); }, txtBranchID, QStringLiteral("ไม่มีการบันทึก รหัสสาขา"));
    given([this] { return txtBookID->Text(); }, txtBookID, QStringLiteral("ไม่มีการบันทึก รหัสสมุดรายวัน"));
    auto exists = [&checks](LookupBox* lookup, const QString& what) {
        RecordCheck c;
        c.holds = [lookup] { return lookup->exists(); };
        Inkfield* box = lookup->box();
        // The message is built when it is asked for, so it quotes the code then in the box: an
        // unknown branch 09 ends in "[09]".
        c.messageText = [box, what] {
            return QStringLiteral("ไม่พบ ") + what + QStringLiteral(" [") + box->Text() + QLatin1Char(']');
        };
        c.focus = box;
        checks.append(c);
    };
    // The look-up checks come after those for empty boxes, so a missing code has its own message
    // ahead of "not found".
    exists(m_branch, QStringLiteral("รหัสสาขา"));
    exists(m_book, QStringLiteral("รหัสสมุดรายวัน"));
    return checks;
}

void frm_Gl_Pattern_SYS::AfterSave() {
    MsgBox(QStringLiteral("ทำการบันทึกข้อมูลเรียบร้อย.."), MsgStyle::Information, kAppTitle);
}

// The rows replace the pattern's stored rows, renumbered 1, 2, 3 ... in grid order. A row
// without text is not written; a row whose account comes from the document keeps none.
void frm_Gl_Pattern_SYS::moveDetails2DB(RecordWrite& write) {
    Matrixpad& g = *rows->Matrixpad1;
    QVector<VoucherPatternRow> stored;
    // Row 0 holds the headings, so the rows start at 1.
    for (int r = 1; r < g.Rows(); ++r) {
        const QString text = g.TextMatrix(r, PatternRowGrid::colRowDesc).trimmed();
        if (text.isEmpty()) continue;
        const QString fill = PatternRowGrid::cellValue(g.TextMatrix(r, PatternRowGrid::colFilltype));
        // Fill kind "S" drops whatever the account cell shows, so a leftover number there is not
        // saved as a fixed account.
        const QString account = fill == QLatin1String("S")
                                    ? QStringLiteral("")
                                    : PatternRowGrid::cellValue(g.TextMatrix(r, PatternRowGrid::colSysAccno));
        // The grid shows DR and CR while the table keeps D and C: " dr " becomes "DR" and is
        // stored as "D". Anything else is stored as an empty side.
        const QString shown = g.TextMatrix(r, PatternRowGrid::colSysDrCr).trimmed().toUpper();
        const QString side = shown == QLatin1String("DR")   ? QStringLiteral("D")
                             : shown == QLatin1String("CR") ? QStringLiteral("C")
                                                            : QStringLiteral("");
        stored.append({text, account, side, fill});
    }
    // The rows go out on the save's own connection, with the loaded and the present key.
    patternRows::saveVoucherPatternRows(write.conn, write.oldKey.value(0), write.newKey.value(0), write.isNew, stored);
}

void frm_Gl_Pattern_SYS::cmdVariable_Click() {
    int caret = txtDescription->cursorPosition();
    txtDescription->setText(uf_show_variable(txtDescription->text(), caret));
    // The caret goes behind the last character, wherever it stood before; the focus then returns
    // to the box so that typing can go on.
    txtDescription->setCursorPosition(int(txtDescription->text().size()));
    txtDescription->setFocus(Qt::OtherFocusReason);
}
