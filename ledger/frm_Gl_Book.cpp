/*
 * Edits one journal book on the record form, where bound fields carry the stored columns and the
 * base does the loading and saving. What is added here is the numbering group, a switch with
 * prefix and counter that together preview the next voucher number, and the choice of a print form
 * file. The preview is rebuilt from its two parts whenever either text changes, whether typed or
 * loaded, so it has no column of its own. Checks stops a save that turns numbering on without
 * giving it a start.
 */
#include "ledger/frm_Gl_Book.h"

#include "core/Maincode.h"
#include "core/mUtil.h"
#include "widgets/mFormUtil.h"
#include "widgets/modCommonDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

RecordFormDescriptor frm_Gl_Book::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Gl_Book");
    d.heading = QStringLiteral("ข้อมูลสมุดบัญชี");
    d.table = QStringLiteral("tb_gl_book");
    // This is the column txtBookID is bound to in the constructor; the two have to stay the same
    // for the key box to hold the record's key.
    d.keyColumns = {QStringLiteral("bookid")};
    d.code = CodeKind::Book;
    d.findSearch = codeLookup(CodeKind::Book).search;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสสมุดบัญชี");
    d.duplicateKeyMessage = QStringLiteral("รหัสสมุดบัญชี %1 ซ้ำกับรหัสสมุดบัญชีที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสสมุดบัญชี  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Gl_Book::frm_Gl_Book(QWidget* parent) : RecordForm(Descriptor(), parent) {
    // The file dialog sits behind a replaceable function, so a caller can supply a path without a
    // window opening. cmdBrowse_Click calls it without a test, so it must not be left empty.
    choosePrintForm = [](QWidget* owner, const QString& title, const QString& folder, const QString& filter) {
        return chooseFile(owner, title, folder, filter);
    };

    txtBookID = AddTextField(QStringLiteral("รหัสสมุดบัญชี"), QStringLiteral("txtBookID"), QStringLiteral("bookid"));

    chkRunning_yn = new QCheckBox(QStringLiteral("เลขที่เอกสารอัตโนมัติ"), Body());
    chkRunning_yn->setObjectName(QStringLiteral("chkRunning_yn"));
    AddRow(chkRunning_yn);
    Bind(QStringLiteral("runyn"), chkRunning_yn);

    txtBookName = AddTextField(QStringLiteral("ชื่อสมุดบัญชี"), QStringLiteral("txtBookName"), QStringLiteral("bookname"));

    auto* form = new QHBoxLayout;
    txtFormName = new QLineEdit(Body());
    txtFormName->setObjectName(QStringLiteral("txtFormName"));
    cmdBrowse = new QPushButton(QStringLiteral("..."), Body());
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    form->addWidget(txtFormName, 1);
    form->addWidget(cmdBrowse);
    auto* formRow = new QWidget(Body());
    formRow->setLayout(form);
    form->setContentsMargins(0, 0, 0, 0);
    txtFormName->setParent(formRow);
    cmdBrowse->setParent(formRow);
    AddField(QStringLiteral("ชื่อฟอร์ม"), formRow);
    Bind(QStringLiteral("formname"), txtFormName);
    txtFormName->setMaxLength(100);
    // Lets eventFilter see F7 in this box before the line edit handles the key.
    txtFormName->installEventFilter(this);

    auto* numbers = new QHBoxLayout;
    auto* numbersRow = new QWidget(Body());
    numbersRow->setLayout(numbers);
    numbers->setContentsMargins(0, 0, 0, 0);
    txtprefix = new QLineEdit(numbersRow);
    txtprefix->setObjectName(QStringLiteral("txtprefix"));
    txtDocno = new QLineEdit(numbersRow);
    txtDocno->setObjectName(QStringLiteral("txtDocno"));
    txtLastNo = new QLineEdit(numbersRow);
    txtLastNo->setObjectName(QStringLiteral("txtLastNo"));
    txtLastNo->setReadOnly(true);
    // Together with read-only this keeps the preview out of the tab order and out of reach of the
    // mouse.
    txtLastNo->setFocusPolicy(Qt::NoFocus);
    // The longest number that can be composed: 5 characters of prefix and 15 of counter. If either
    // limit below grows, this one must grow too or the preview is cut short.
    txtLastNo->setMaxLength(20);
    txtLastNo->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
    // The text is derived, so its refresh must not mark the record as changed; an edit of prefix
    // or counter does that through their own bindings.
    IgnoreChanges(txtLastNo);
    numbers->addWidget(txtprefix);
    numbers->addWidget(txtDocno);
    numbers->addWidget(txtLastNo);
    numbers->addStretch();
    AddField(QStringLiteral("เลขที่ล่าสุด"), numbersRow);
    Bind(QStringLiteral("prefix"), txtprefix);
    Bind(QStringLiteral("docno"), txtDocno);
    txtprefix->setMaxLength(5);
    txtDocno->setMaxLength(15);
    // Digits and the full stop only.
    txtDocno->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), txtDocno));

    // The toggled signal also fires when loading a record changes the box, so the numbering fields
    // follow the stored value as well as the user's click.
    connect(chkRunning_yn, &QCheckBox::toggled, this, &frm_Gl_Book::chkRunning_yn_Click);
    connect(txtprefix, &QLineEdit::textChanged, this, &frm_Gl_Book::showNextNumber);
    connect(txtDocno, &QLineEdit::textChanged, this, &frm_Gl_Book::showNextNumber);
    connect(cmdBrowse, &QPushButton::clicked, this, &frm_Gl_Book::cmdBrowse_Click);
    // A new check box starts unticked and sends no signal for that, so the numbering fields are
    // disabled here by hand.
    chkRunning_yn_Click();
}

void frm_Gl_Book::chkRunning_yn_Click() {
    const bool on = chkRunning_yn->isChecked();
    // Switching numbering off disables the boxes but keeps their text, so switching it on again
    // brings the old prefix and counter back.
    for (QLineEdit* box : {txtDocno, txtprefix}) {
        box->setEnabled(on);
        us_set_enabled_color(box);
    }
}

// Plain joining of text: prefix "JV" and counter "0001" show "JV0001". The counter is not treated
// as a number, so its leading zeros survive.
void frm_Gl_Book::showNextNumber() { txtLastNo->setText(txtprefix->text() + txtDocno->text()); }

void frm_Gl_Book::cmdBrowse_Click() {
    try {
        const QString path =
            choosePrintForm(this, QStringLiteral("Form name.."), QDir(gs_apppath).filePath(QStringLiteral("FormPrint")),
                            QStringLiteral("Voucher Form (*.vou)"));
        if (path.isEmpty()) return;  // cancelled
        // Keeps the name without its folder: "FormPrint/receipt.vou" becomes "receipt.vou". A file
        // picked elsewhere loses its folder too.
        txtFormName->setText(QFileInfo(path).fileName());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdBrowse_Click"), e);
    }
}

RecordChecks frm_Gl_Book::Checks() {
    RecordCheck numbering;
    numbering.holds = [this] {
        // Holds when numbering is off or when either part has text; a prefix alone or a counter
        // alone is enough.
        return !chkRunning_yn->isChecked() || !txtprefix->text().isEmpty() || !txtDocno->text().isEmpty();
    };
    numbering.message = QStringLiteral("ไม่มีการบันทึก เลขที่เอกสารล่าสุด");
    numbering.focus = txtprefix;
    return {numbering};
}

// The name box is returned without looking at how the code is made.
QWidget* frm_Gl_Book::FirstField() const { return txtBookName; }

bool frm_Gl_Book::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFormName && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F7) {
        cmdBrowse_Click();
        // F7 ends here so the line edit does not handle it as well; other keys go on to the base
        // filter.
        return true;
    }
    return RecordForm::eventFilter(watched, event);
}
