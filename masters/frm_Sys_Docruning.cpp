#include "masters/frm_Sys_Docruning.h"

#include "core/MsgBox.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "numbering/cRuning.h"
#include "schema/MenuIds.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const char* const kTokens[5] = {"@YYYY", "@YY", "@MM", "@DD", "@N"};
const char* const kTokenCaptions[5] = {"@YYYY ", "@YY", "@MM", "@DD", "@N"};
const char* const kTokenMeanings[5] = {"ปี (4 หลัก)", "ปี (2 หลัก)", "เดือน", "วันที่", "เลขที่"};
constexpr int kDefaultMaxLength = 5;

void setTextColor(QWidget* w, QPalette::ColorRole role, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(role, color);
    w->setPalette(pal);
}

}  // namespace

RecordFormDescriptor frm_Sys_Docruning::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Docruning");
    d.heading = QStringLiteral("เลขที่อัตโนมัติ");
    d.table = QStringLiteral("tb_sys_docruning");
    d.keyColumns = {QStringLiteral("id")};
    d.code = CodeKind::NumberingRule;
    d.extraColumns = {QStringLiteral("maxlength")};  // NULL reads as 5
    d.opensOnFirstRow = true;
    d.canAddNew = false;
    d.canDelete = false;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสประเภทเอกสาร");
    d.duplicateKeyMessage = QStringLiteral("รหัสประเภทเอกสาร %1 ซ้ำกับรหัสประเภทเอกสารที่มีอยู่แล้ว โปรดระบุใหม่..");
    return d;
}

QString frm_Sys_Docruning::token(int index) {
    return index >= 0 && index < 5 ? QString::fromLatin1(kTokens[index]) : QString();
}

frm_Sys_Docruning::frm_Sys_Docruning(QWidget* parent) : RecordForm(Descriptor(), parent) {
    const QString readOnlyLook = QStringLiteral("background-color: rgb(192, 192, 192);");

    auto* idRow = new QWidget(Body());
    auto* idLine = new QHBoxLayout(idRow);
    idLine->setContentsMargins(0, 0, 0, 0);
    txtid = new QLineEdit(idRow);
    txtid->setObjectName(QStringLiteral("txtid"));
    txtid->setReadOnly(true);
    txtid->setStyleSheet(readOnlyLook);
    chkRunning_yn = new QCheckBox(QStringLiteral("แสดงเลขที่อัตโนมัติ"), idRow);
    chkRunning_yn->setObjectName(QStringLiteral("chkRunning_yn"));
    chkRunning_yn->setToolTip(QStringLiteral("แสดงเลขที่อัตโนมัติ"));
    idLine->addWidget(txtid);
    idLine->addWidget(chkRunning_yn);
    idLine->addStretch(1);
    AddField(QStringLiteral("รหัสประเภทเอกสาร"), idRow);

    txtname = new QLineEdit(Body());
    txtname->setObjectName(QStringLiteral("txtname"));
    txtname->setReadOnly(true);
    txtname->setStyleSheet(readOnlyLook);
    AddField(QStringLiteral("ชื่อประเภทเอกสาร"), txtname);

    txtpattern = new QLineEdit(Body());
    txtpattern->setObjectName(QStringLiteral("txtpattern"));
    AddField(QStringLiteral("รูปแบบอัตโนมัติ"), txtpattern);

    txtLastDocno = new QLineEdit(Body());
    txtLastDocno->setObjectName(QStringLiteral("txtLastDocno"));
    lblLastdocno = AddField(QStringLiteral("เลขที่ล่าสุด"), txtLastDocno);
    lblLastdocno->setObjectName(QStringLiteral("lblLastdocno"));

    txtMaxlength = new TallyField(Body());
    txtMaxlength->setObjectName(QStringLiteral("txtMaxlength"));
    txtMaxlength->setDecimalPlaces(0);
    txtMaxlength->setVisible(false);

    // The token legend.
    auto* legend = new QWidget(Body());
    auto* grid = new QGridLayout(legend);
    grid->setContentsMargins(0, 12, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("<หมายเหตุ (รูปแบบอัตโนมัติ)>"), legend), 0, 0, 1, 2);
    for (int i = 0; i < 5; ++i) {
        lblVariable[i] = new QLabel(QString::fromLatin1(kTokenCaptions[i]), legend);
        lblVariable[i]->setObjectName(QStringLiteral("lblVariable_%1").arg(i));
        lblVariable[i]->setCursor(Qt::PointingHandCursor);
        lblVariable[i]->setStyleSheet(QStringLiteral("color: blue;"));
        grid->addWidget(lblVariable[i], i + 1, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(kTokenMeanings[i]), legend), i + 1, 1);
    }
    grid->setColumnStretch(1, 1);
    AddRow(legend);

    // Shown in this order; the automatic box last, so that it keeps the stored flag.
    Bind(QStringLiteral("id"), txtid);
    Bind(QStringLiteral("name"), txtname);
    Bind(QStringLiteral("pattern"), txtpattern);
    Bind(QStringLiteral("lastdocno"), txtLastDocno);
    Bind(QStringLiteral("running_yn"), chkRunning_yn);

    connect(txtpattern, &QLineEdit::textChanged, this, &frm_Sys_Docruning::txtpattern_Change);
    connect(txtLastDocno, &QLineEdit::textChanged, this, &frm_Sys_Docruning::txtLastDocno_Change);
}

QWidget* frm_Sys_Docruning::FirstField() const { return txtpattern; }

// ---- the pattern --------------------------------------------------------------------------

void frm_Sys_Docruning::lblVariable_Click(int index) {
    const QString added = token(index);
    if (added.isEmpty()) return;
    txtpattern->setText(txtpattern->text() + added);  // the box's limit cuts it
    txtpattern->setCursorPosition(txtpattern->text().size());
    txtpattern->setFocus(Qt::OtherFocusReason);
    MarkChanged();
}

void frm_Sys_Docruning::txtpattern_Change() {
    if (!m_shown) return;
    const QString first = cRuning::fGetFirstDocNO(txtpattern->text(), QDate::currentDate());
    txtLastDocno->setText(first);  // the box's limit cuts it
    setLastdocnoColor(Decimal(int(first.size())) > txtMaxlength->Value());
}

void frm_Sys_Docruning::txtLastDocno_Change() { chkRunning_yn->setChecked(!txtLastDocno->text().trimmed().isEmpty()); }

void frm_Sys_Docruning::setLastdocnoColor(bool tooLong) {
    const QColor color = tooLong ? QColor(192, 0, 0) : QApplication::palette().color(QPalette::ButtonText);
    setTextColor(txtLastDocno, QPalette::Text, color);
    setTextColor(lblLastdocno, QPalette::WindowText, color);
}

bool frm_Sys_Docruning::eventFilter(QObject* watched, QEvent* event) {
    if (IsLoaded() && event->type() == QEvent::MouseButtonPress)
        for (int i = 0; i < 5; ++i)
            if (watched == lblVariable[i]) {
                lblVariable_Click(i);
                break;
            }
    return RecordForm::eventFilter(watched, event);
}

// ---- showing, clearing and writing -----------------------------------------------------------

void frm_Sys_Docruning::MoveDb2FM(Recordset& rs) {
    m_shown = false;
    m_rowWritten = false;
    RecordForm::MoveDb2FM(rs);
    const QVariant maxLength = rs.Value(QStringLiteral("maxlength"));
    txtMaxlength->setValue(maxLength.isNull() ? Decimal(kDefaultMaxLength) : decimalFromDb(maxLength));
    m_shown = true;
}

void frm_Sys_Docruning::ClearData() {
    RecordForm::ClearData();
    setLastdocnoColor(false);
    chkRunning_yn->setChecked(true);
}

void frm_Sys_Docruning::MoveFM2DB(Recordset& rs) {
    RecordForm::MoveFM2DB(rs);  // maxlength is not bound: never written
    m_rowWritten = true;
    m_focusAtSave = QApplication::focusWidget();
}

RecordChecks frm_Sys_Docruning::Checks() {
    m_rowWritten = false;

    RecordCheck numberGiven;
    numberGiven.holds = [this] { return !chkRunning_yn->isChecked() || !txtLastDocno->text().trimmed().isEmpty(); };
    numberGiven.message = QStringLiteral("ไม่มีการบันทึก เลขที่ล่าสุด");
    numberGiven.focus = txtLastDocno;

    RecordCheck notTooLong;
    notTooLong.holds = [this] { return Decimal(int(txtLastDocno->text().trimmed().size())) <= txtMaxlength->Value(); };
    notTooLong.messageText = [this] {
        return QStringLiteral("เลขที่เอกสารสูงสุดไม่เกิน ") + txtMaxlength->Value().toString(0) +
               QStringLiteral(" ตัวอักษร \nโปรดระบุไหม่..");
    };

    return {numberGiven, notTooLong};
}

// After a save the form stays on the saved row and says so; otherwise (copy mode, a
// refresh of an empty table) the new record starts in the pattern box.
void frm_Sys_Docruning::AfterAddNew() {
    const bool stay = m_rowWritten && !lb_IsCopyMode;
    m_rowWritten = false;
    if (!stay) {
        txtpattern->setFocus(Qt::OtherFocusReason);
        return;
    }
    QPointer<QWidget> focus = m_focusAtSave;
    m_focusAtSave.clear();
    showCurrentRow();  // the row just written
    if (focus && isAncestorOf(focus)) focus->setFocus(Qt::OtherFocusReason);
    MsgBox(QStringLiteral("ทำการบันทึกข้อมูลเรียบร้อย.."), MsgStyle::Information, kAppTitle);
}
