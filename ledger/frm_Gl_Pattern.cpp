#include "ledger/frm_Gl_Pattern.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

constexpr int kF7 = 118;
constexpr int kF8 = 119;
constexpr int kF9 = 120;
constexpr int kEscape = 27;

QPushButton* rowButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QString amountText(const Decimal& value) { return value > Decimal() ? value.format(2) : QString(); }

}  // namespace

RecordFormDescriptor frm_Gl_Pattern::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Gl_Pattern");
    d.heading = QStringLiteral("ข้อมูลรูปแบบรายวัน");
    d.table = QStringLiteral("tb_gl_pattern");
    d.keyColumns = {QStringLiteral("patternid")};
    d.code = CodeKind::JournalPattern;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสรูปแบบ");
    d.duplicateKeyMessage = QStringLiteral("รหัสรูปแบบ %1 ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.noInsertRightMessage = QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
    return d;
}

frm_Gl_Pattern::frm_Gl_Pattern(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtPatternID = new QLineEdit(Body());
    txtPatternID->setObjectName(QStringLiteral("txtPatternID"));
    AddField(QStringLiteral("รหัสรูปแบบ"), txtPatternID);
    Bind(QStringLiteral("patternid"), txtPatternID);

    txtPatternName = new QLineEdit(Body());
    txtPatternName->setObjectName(QStringLiteral("txtPatternName"));
    AddField(QStringLiteral("ชื่อรูปแบบ"), txtPatternName);
    Bind(QStringLiteral("patternname"), txtPatternName);

    m_book = new LookupBox(Body(), QStringLiteral("txtBookID"), QStringLiteral("lblBookName"), CodeKind::Book,
                           [this] { MarkChanged(); });
    txtBookID = m_book->box();
    AddField(QStringLiteral("รหัสสมุดรายวัน"), m_book->row());
    Bind(QStringLiteral("bookid"), txtBookID);

    txtDescription = new QLineEdit(Body());
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    AddField(QStringLiteral("อธิบาย"), txtDescription);
    Bind(QStringLiteral("description"), txtDescription);
    txtDescription->installEventFilter(this);

    chkAllowcate = new QCheckBox(QStringLiteral("จัดสรรตามเปอร์เซ็นต์"), Body());
    chkAllowcate->setObjectName(QStringLiteral("chkAllowcate"));
    AddRow(chkAllowcate);
    Bind(QStringLiteral("allowcate"), chkAllowcate);

    auto* buttons = new QHBoxLayout;
    cmdInsertRow = rowButton(Body(), "cmdInsertRow", QStringLiteral("แทรกบรรทัด"));
    cmdDelRow = rowButton(Body(), "cmdDelRow", QStringLiteral("ลบบรรทัด"));
    cmdCopyRow = rowButton(Body(), "cmdCopyRow", QStringLiteral("คัดลอก"));
    cmdPasteRow = rowButton(Body(), "cmdPasteRow", QStringLiteral("วาง"));
    cmdCutRow = rowButton(Body(), "cmdCutRow", QStringLiteral("ตัด"));
    cmdDeletText = rowButton(Body(), "cmdDeletText", QStringLiteral("ลบ"));
    for (QPushButton* b : {cmdInsertRow, cmdDelRow, cmdCopyRow, cmdPasteRow, cmdCutRow, cmdDeletText})
        buttons->addWidget(b);
    buttons->addStretch();
    AddRow(buttons);

    grd_Post2gl = new Matrixpad(Body());
    grd_Post2gl->setObjectName(QStringLiteral("grd_Post2gl"));
    grd_Post2gl->setCols(7);
    grd_Post2gl->setRows(kLines + 1);
    grd_Post2gl->setMinimumHeight(240);
    AddRow(grd_Post2gl, true);

    auto* totals = new QHBoxLayout;
    cmdBalance = new QPushButton(QStringLiteral("สมดุลย์"), Body());
    cmdBalance->setObjectName(QStringLiteral("cmdBalance"));
    cmdBalance->setFocusPolicy(Qt::NoFocus);
    txtSumDr = new TallyField(Body());
    txtSumDr->setObjectName(QStringLiteral("txtSumDr"));
    txtSumCr = new TallyField(Body());
    txtSumCr->setObjectName(QStringLiteral("txtSumCr"));
    for (TallyField* t : {txtSumDr, txtSumCr}) {
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        IgnoreChanges(t);  // the totals follow the lines
    }
    totals->addStretch();
    totals->addWidget(cmdBalance);
    totals->addWidget(txtSumDr);
    totals->addWidget(txtSumCr);
    AddRow(totals);

    Matrixpad* g = grd_Post2gl;
    auto rowCommand = [this](QPushButton* b, void (Matrixpad::*op)()) {
        connect(b, &QPushButton::clicked, grd_Post2gl, [this, op] {
            (grd_Post2gl->*op)();
            us_calc_DrCr();
        });
    };
    rowCommand(cmdInsertRow, &Matrixpad::InsertRow);
    rowCommand(cmdDelRow, &Matrixpad::DeleteRow);
    rowCommand(cmdCutRow, &Matrixpad::CutRow);
    rowCommand(cmdPasteRow, &Matrixpad::PasteRow);
    rowCommand(cmdDeletText, &Matrixpad::DeleteText);
    connect(cmdCopyRow, &QPushButton::clicked, g, [g] { g->CopyRow(); });
    connect(cmdBalance, &QPushButton::clicked, this, &frm_Gl_Pattern::cmdBalance_Click);
    connect(g, &Matrixpad::GridKeyDown, this, &frm_Gl_Pattern::gridKeyDown);
    connect(g, &Matrixpad::CellTextChanged, this, &frm_Gl_Pattern::gridTextChanged);
    connect(g, &Matrixpad::CellFindClick, this, &frm_Gl_Pattern::gridFind);
    connect(g, &Matrixpad::CellAddClick, this, [] { showMasterForm(codeLookup(CodeKind::Account).window); });
    connect(g, &Matrixpad::GotFocus, this, [this] { m_gridPreview = false; });
    connect(g, &Matrixpad::LostFocus, this, [this] { m_gridPreview = true; });
}

void frm_Gl_Pattern::us_init_grid() {
    Matrixpad& g = *grd_Post2gl;
    const QStringList captions = {QStringLiteral("รหัสบัญชี"),     QStringLiteral("ชื่อบัญชี"), QStringLiteral("เดบิต (Dr)"),
                                  QStringLiteral("เครดิต (Cr)"), QStringLiteral("แผนก"),  QStringLiteral("โครงการ")};
    const int widths[] = {375, 1500, 3500, 1500, 1500, 0, 0};
    for (int c = 1; c < g.Cols(); ++c) g.setTextMatrix(0, c, captions.value(c - 1));
    for (int c = 0; c < g.Cols(); ++c) g.setColWidth(c, widths[c]);
    g.setColKind(colAccno, Matrixpad::KindCode);
    g.setColKind(colDebit, Matrixpad::KindNumber);
    g.setColKind(colCredit, Matrixpad::KindNumber);
    for (int c : {colAccname, colDep, colProject}) g.setColEditable(c, false);
    for (int c = 1; c < g.Cols(); ++c) {
        g.GotoCell(0, c);
        g.setCellAlignment(Matrixpad::AlignCenter);
        g.setCellFontBold(true);
    }
    g.GotoCell(1, colAccno);
}

// Opening the form also removes the lines that lost their pattern.
void frm_Gl_Pattern::PrepareForm() {
    us_init_grid();
    us_del_error_not_deletesub();
}

void frm_Gl_Pattern::us_del_error_not_deletesub() {
    try {
        conn().Execute(QStringLiteral(
            "DELETE FROM tb_gl_pattern_sub WHERE patternid NOT IN (SELECT patternid FROM tb_gl_pattern)"));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_del_error_not_deletesub"), e);
    }
}

void frm_Gl_Pattern::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    Matrixpad& g = *grd_Post2gl;
    try {
        QSqlQuery q = conn().Query(
            QStringLiteral("SELECT tb_gl_pattern_sub.accno, tb_gl_accchart.accname, tb_gl_pattern_sub.amountdr, "
                           "tb_gl_pattern_sub.amountcr FROM tb_gl_pattern_sub LEFT OUTER JOIN tb_gl_accchart "
                           "ON tb_gl_pattern_sub.accno = tb_gl_accchart.accno "
                           "WHERE tb_gl_pattern_sub.patternid = ? ORDER BY tb_gl_pattern_sub.rowitem"),
            {LoadedKey()});
        g.setRedraw(false);
        int r = 1;
        while (q.next()) {
            if (r >= g.Rows()) g.setRows(r + 1);
            g.setTextMatrix(r, colAccno, textFromDb(q.value(0)));
            g.setTextMatrix(r, colAccname, textFromDb(q.value(1)));
            g.setTextMatrix(r, colDebit, amountText(decimalFromDb(q.value(2))));
            g.setTextMatrix(r, colCredit, amountText(decimalFromDb(q.value(3))));
            ++r;
        }
        g.setRedraw(true);
    } catch (const std::exception& e) {
        g.setRedraw(true);
        us_show_error(QStringLiteral("us_MoveDetail2FM"), e);
    }
    us_calc_DrCr();
}

void frm_Gl_Pattern::ClearData() {
    grd_Post2gl->setRedraw(false);
    RecordForm::ClearData();
    m_book->label()->clear();
    grd_Post2gl->ClearCells();
    if (grd_Post2gl->Rows() != kLines + 1) grd_Post2gl->setRows(kLines + 1);
    txtSumDr->setValue(Decimal());
    txtSumCr->setValue(Decimal());
    grd_Post2gl->setRedraw(true);
}

Decimal frm_Gl_Pattern::cellAmount(int row, int col) const {
    return gobjKeelwork().GetNumberFromGrid(grd_Post2gl->TextMatrix(row, col));
}

void frm_Gl_Pattern::us_calc_DrCr() {
    Decimal dr;
    Decimal cr;
    for (int r = 1; r < grd_Post2gl->Rows(); ++r) {
        dr += cellAmount(r, colDebit);
        cr += cellAmount(r, colCredit);
    }
    const bool changed = dr != txtSumDr->Value() || cr != txtSumCr->Value();
    txtSumDr->setValue(dr);
    txtSumCr->setValue(cr);
    if (changed) MarkChanged();
}

void frm_Gl_Pattern::cmdBalance_Click() {
    try {
        const Decimal d = txtSumDr->Value() - txtSumCr->Value();
        if (d.isZero()) return;
        Matrixpad& g = *grd_Post2gl;
        for (int r = 1; r < g.Rows(); ++r) {
            if (!cellAmount(r, colDebit).isZero() || !cellAmount(r, colCredit).isZero()) continue;
            const Decimal shown = d.abs().rounded(2);
            g.setTextMatrix(r, d > Decimal() ? colCredit : colDebit, amountText(shown));
            break;
        }
        us_calc_DrCr();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdBalance_Click"), e);
    }
}

bool frm_Gl_Pattern::AcceptRecord() {
    if (txtSumDr->Value() != txtSumCr->Value()) {
        MsgBox(QStringLiteral("ยอดไม่สมดุล โปรดตรวจสอบอีกครั้ง.."), MsgStyle::Information, kAppTitle);
        return false;
    }
    return true;
}

// The lines replace those stored under the id as loaded; a line is stored when its
// account has a name, numbered 1, 2, 3 ... in grid order.
void frm_Gl_Pattern::moveDetails2DB(RecordWrite& write) {
    Matrixpad& g = *grd_Post2gl;
    if (!write.isNew)
        write.conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_sub WHERE patternid = ?"),
                           {write.oldKey.value(0)});
    const QVariant id = write.newKey.value(0);
    int n = 1;
    for (int r = 1; r < g.Rows(); ++r) {
        if (g.TextMatrix(r, colAccname).trimmed().isEmpty()) continue;
        write.conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_sub (patternid, accno, depid, projectid, "
                                          "amountdr, amountcr, rowitem) VALUES (?, ?, '-', '-', ?, ?, ?)"),
                           {id, g.TextMatrix(r, colAccno).trimmed(), QVariant::fromValue(cellAmount(r, colDebit)),
                            QVariant::fromValue(cellAmount(r, colCredit)), n});
        ++n;
    }
}

void frm_Gl_Pattern::deleteDetails(RecordWrite& write) {
    write.conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_sub WHERE patternid = ?"), {write.oldKey.value(0)});
}

void frm_Gl_Pattern::gridTextChanged() {
    Matrixpad& g = *grd_Post2gl;
    const int row = g.Row();
    if (row < 1) return;
    if (g.Col() == colAccno) g.setTextMatrix(row, colAccname, codeName(CodeKind::Account, g.TextMatrix(row, colAccno)));
    if (g.Col() == colDebit || g.Col() == colCredit) us_calc_DrCr();
}

void frm_Gl_Pattern::gridFind() {
    Matrixpad& g = *grd_Post2gl;
    if (g.Row() < 1 || g.Col() != colAccno) return;
    g.setTextMatrix(g.Row(), colAccno, searchCode(CodeKind::Account, g.EditText()));
    MarkChanged();
}

void frm_Gl_Pattern::gridKeyDown(int& keyCode, int shift) {
    Q_UNUSED(shift);
    m_gridPreview = keyCode == kEscape;
    const int col = grd_Post2gl->Col();
    if (col == colAccno && keyCode == kF7) gridFind();
    if (col == colAccno && keyCode == kF8) showMasterForm(codeLookup(CodeKind::Account).window);
    if ((col == colDebit || col == colCredit) && keyCode == kF9) {
        grd_Post2gl->CommitEdit();
        cmdBalance_Click();
    }
    if (keyCode > 31) MarkChanged();
}

void frm_Gl_Pattern::Form_KeyDown(int& keyCode, int shift) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == grd_Post2gl || grd_Post2gl->isAncestorOf(focus)) && !m_gridPreview) return;
    RecordForm::Form_KeyDown(keyCode, shift);
}

// Leaving the description goes on into the grid's first cell.
bool frm_Gl_Pattern::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtDescription && event->type() == QEvent::FocusOut && IsLoaded()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            grd_Post2gl->GotoCell(1, colAccno);
            grd_Post2gl->SetFocus();
        }
    }
    return RecordForm::eventFilter(watched, event);
}
