/*
 * Edits a transport kind together with its charges per packing unit. The record-form base handles
 * the code and name, and the overrides here hang the grid on its steps: MoveDb2FM() fills the grid
 * after the header fields, ClearData() empties it, and moveDetails2DB() and deleteDetails() write
 * or remove the rate rows with the connection of the base's RecordWrite. A unit code is typed or
 * picked in a search, and both routes fill the name beside it, on which saving depends. The grid
 * is bound to no column, so its edits reach the base through MarkChanged().
 */
#include "masters/frm_Sys_Transport.h"

#include "core/Decimal.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/trading/TransportRates.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "schema/MenuIds.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kGridRows = 6;  // the header row and five empty rows
constexpr int kGridCols = 4;
constexpr int kOverflow = 6;
// 18 digits in all less 4 decimals leave 14 before the point; gridCharge() refuses a number with
// more.
constexpr int kChargeWholeDigits = 14;  // decimal(18,4)

QPushButton* rowCommand(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);  // the grid keeps its current cell and the focus
    return b;
}

}  // namespace

// Static, because the constructor passes the result to the base before any member of the form
// exists.
RecordFormDescriptor frm_Sys_Transport::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Transport");
    d.heading = QStringLiteral("ข้อมูลการขนส่ง");
    d.table = QStringLiteral("tb_sys_transport");
    d.keyColumns = {QStringLiteral("transportid")};
    d.code = CodeKind::Transport;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสการขนส่ง");
    d.duplicateKeyMessage = QStringLiteral("รหัสการขนส่ง %1 ซ้ำกับรหัสการขนส่งที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสการขนส่ง  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Sys_Transport::frm_Sys_Transport(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtTransportID =
        AddTextField(QStringLiteral("รหัสการขนส่ง"), QStringLiteral("txtTransportID"), QStringLiteral("transportid"));

    txtTransportName =
        AddTextField(QStringLiteral("ชื่อการขนส่ง"), QStringLiteral("txtTransportName"), QStringLiteral("transportname"));

    lblRates = new QLabel(QStringLiteral("อัตราค่าขนส่ง"), Body());
    lblRates->setObjectName(QStringLiteral("lblRates"));
    AddRow(lblRates);

    auto* commands = new QHBoxLayout;
    cmdInsertRow = rowCommand(Body(), "cmdInsertRow", QStringLiteral("แทรกบรรทัด"));
    cmdDelRow = rowCommand(Body(), "cmdDelRow", QStringLiteral("ลบบรรทัด"));
    cmdCopyRow = rowCommand(Body(), "cmdCopyRow", QStringLiteral("คัดลอก"));
    cmdCutRow = rowCommand(Body(), "cmdCutRow", QStringLiteral("ตัด"));
    cmdPasteRow = rowCommand(Body(), "cmdPasteRow", QStringLiteral("วาง"));
    cmdDeletText = rowCommand(Body(), "cmdDeletText", QStringLiteral("ลบ"));
    for (QPushButton* b : {cmdInsertRow, cmdDelRow, cmdCopyRow, cmdCutRow, cmdPasteRow, cmdDeletText})
        commands->addWidget(b);
    commands->addStretch();
    AddRow(commands);

    // The grid gets its size here and its headers, widths and cell kinds later, in PrepareForm().
    // ClearData() returns to the same number of rows.
    Matrixpad1 = new Matrixpad(Body());
    Matrixpad1->setObjectName(QStringLiteral("Matrixpad1"));
    Matrixpad1->setCols(kGridCols);
    Matrixpad1->setRows(kGridRows);
    Matrixpad1->setMinimumHeight(200);
    AddRow(Matrixpad1);

    // The row commands act on the grid's current row; all but copy change the rates.
    connect(cmdInsertRow, &QPushButton::clicked, Matrixpad1, [this] {
        Matrixpad1->InsertRow();
        // Heights and numbers go by position, so both are set again from row 1 once a row has been
        // pushed in.
        setRowHeights(1);
        numberRows();
        MarkChanged();
    });
    connect(cmdDelRow, &QPushButton::clicked, Matrixpad1, [this] {
        Matrixpad1->DeleteRow();
        numberRows();
        MarkChanged();
    });
    connect(cmdCopyRow, &QPushButton::clicked, Matrixpad1, [this] { Matrixpad1->CopyRow(); });
    connect(cmdCutRow, &QPushButton::clicked, Matrixpad1, [this] {
        Matrixpad1->CutRow();
        numberRows();
        MarkChanged();
    });
    connect(cmdPasteRow, &QPushButton::clicked, Matrixpad1, [this] {
        Matrixpad1->PasteRow();
        MarkChanged();
    });
    connect(cmdDeletText, &QPushButton::clicked, Matrixpad1, [this] {
        Matrixpad1->DeleteText();
        MarkChanged();
    });

    connect(Matrixpad1, &Matrixpad::CellFindClick, this, &frm_Sys_Transport::Matrixpad1_FindClick);
    connect(Matrixpad1, &Matrixpad::CellAddClick, this, &frm_Sys_Transport::Matrixpad1_AddClick);
    // The signal's number is dropped: the handler asks the grid itself for the current row and
    // column.
    connect(Matrixpad1, &Matrixpad::CellUpdate, this, [this](int) { Matrixpad1_CellUpdate(); });
    connect(Matrixpad1, &Matrixpad::GridKeyDown, this,
            [this](int& keyCode, int shift) { Matrixpad1_KeyDown(keyCode, shift); });
}

// ---- the grid ---------------------------------------------------------------------------------

void frm_Sys_Transport::PrepareForm() { us_set_grid(); }

// Once at load: headers, widths, heights, alignment and the cell kinds.
void frm_Sys_Transport::us_set_grid() {
    Matrixpad& g = *Matrixpad1;
    g.setTextMatrix(0, colUnitID, QStringLiteral("รหัส"));
    g.setTextMatrix(0, colUnitName, QStringLiteral("ชื่อหน่วยบรรจุ"));
    g.setTextMatrix(0, colValue, QStringLiteral("ค่าขนส่ง(บาท)"));
    // The name is not for typing: it follows from the unit code, through Matrixpad1_FindClick() or
    // Matrixpad1_CellUpdate().
    g.setColEditable(colUnitName, false);
    g.setColWidth(colValue, 1605);
    g.setColWidth(colUnitName, 2445);
    g.setColWidth(colUnitID, 1170);
    g.setColWidth(0, 375);
    g.setColAlignment(colUnitID, Matrixpad::AlignCenter);
    setRowHeights(1);
    numberRows();
    g.setRowHeight(0, 400);
    // Alignment and bold are given to the current cell, so the loop walks that cell along the
    // header row. The GotoCell() at the end brings it back to the code column of the first rate
    // row.
    for (int c = 1; c < g.Cols(); ++c) {
        g.GotoCell(0, c);
        g.setCellAlignment(Matrixpad::AlignCenter);
        g.setCellFontBold(true);
    }
    g.setColKind(colUnitID, Matrixpad::KindCode);
    g.setColKind(colValue, Matrixpad::KindNumber);
    g.GotoCell(1, colUnitID);
}

void frm_Sys_Transport::setRowHeights(int fromRow) {
    // qMax keeps row 0 out, so the header row holds its own height of 400 whatever fromRow is.
    for (int r = qMax(1, fromRow); r < Matrixpad1->Rows(); ++r) Matrixpad1->setRowHeight(r, 350);
}

// Each switch-off needs its switch-on, on the failure path too, or the grid would go on without
// redrawing.
void frm_Sys_Transport::us_show_grid(bool on) { Matrixpad1->setRedraw(on); }

// The fixed column shows the row numbers.
void frm_Sys_Transport::numberRows() {
    for (int r = 1; r < Matrixpad1->Rows(); ++r) Matrixpad1->setTextMatrix(r, 0, QString::number(r));
}

// The rate rows of a transport kind, in the order they were saved.
void frm_Sys_Transport::us_MoveDetail2FM(const QString& transportId) {
    Matrixpad& g = *Matrixpad1;
    try {
        const QVector<TransportRate> rates = transportRates::load(conn(), transportId, shownRows());
        us_show_grid(false);
        g.Clear();
        int n = 0;
        for (const TransportRate& rate : rates) {
            ++n;
            // Rows() counts the header row, so n rates need n + 1 rows. Starting from 6 rows,
            // rates 1 to 5 find a place and the 6th grows the grid to 7; the added row then needs
            // its height and number.
            if (n >= g.Rows()) {
                g.setRows(n + 1);
                setRowHeights(n);
                g.setTextMatrix(n, 0, QString::number(n));
            }
            g.setTextMatrix(n, colUnitID, rate.unitId);
            g.setTextMatrix(n, colUnitName, rate.unitName);
            g.setTextMatrix(n, colValue, showCharge(rate.charge));
        }
        us_show_grid(true);
    } catch (const std::exception& e) {
        // The exception may have come while drawing was off, so it is turned on again before the
        // error is shown.
        us_show_grid(true);
        us_show_error(QStringLiteral("us_MoveDetail2FM"), e);
    }
}

void frm_Sys_Transport::Matrixpad1_FindClick() {
    Matrixpad& g = *Matrixpad1;
    const int row = g.Row();
    if (row < 1 || row >= g.Rows()) return;
    const QString current = g.TextMatrix(row, colUnitID);
    // Starts as the present code, so a search that throws leaves the cell as it was. The name is
    // looked up again in either case.
    QString picked = current;
    try {
        picked = searchCode(CodeKind::Unit, current);
    } catch (const std::exception&) {
        // The search reports its own failures; the cell keeps its text.
    }
    g.setTextMatrix(row, colUnitID, picked);
    g.setTextMatrix(row, colUnitName, codeName(CodeKind::Unit, picked));
    MarkChanged();
}

void frm_Sys_Transport::Matrixpad1_AddClick() { showMasterForm(codeLookup(CodeKind::Unit).window); }

void frm_Sys_Transport::Matrixpad1_CellUpdate() {
    Matrixpad& g = *Matrixpad1;
    const int row = g.Row();
    // An edited unit code calls for a lookup; an edited charge leaves the name alone, and the
    // header row is never written to.
    if (g.Col() != colUnitID || row < 1 || row >= g.Rows()) return;
    g.setTextMatrix(row, colUnitName, codeName(CodeKind::Unit, g.TextMatrix(row, colUnitID)));
}

void frm_Sys_Transport::Matrixpad1_KeyDown(int& keyCode, int shift) {
    Q_UNUSED(shift);
    // In the code column F7 and F8 do the same as the cell's find and add requests.
    if (Matrixpad1->Col() == colUnitID) {
        if (keyCode == 118)
            Matrixpad1_FindClick();  // F7
        else if (keyCode == 119)
            Matrixpad1_AddClick();  // F8
    }
    // Every key but the control keys (Backspace, Tab, Enter, Esc) counts as an edit.
    if (keyCode > 31) MarkChanged();
}

// Keys inside the grid are the grid's: the form's keyboard and shortcuts stay out.
void frm_Sys_Transport::Form_KeyDown(int& keyCode, int shift) {
    // Holds for the grid itself and for a child widget inside it. The early return leaves keyCode
    // as it came.
    if (QWidget* focus = QApplication::focusWidget(); focus && (focus == Matrixpad1 || Matrixpad1->isAncestorOf(focus)))
        return;
    RecordForm::Form_KeyDown(keyCode, shift);
}

// ---- moves ----------------------------------------------------------------------------------

void frm_Sys_Transport::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    // Goes by LoadedKey(), read after the base call, and not by the text in the code box, which
    // the user can edit.
    us_MoveDetail2FM(LoadedKey());
}

void frm_Sys_Transport::ClearData() {
    us_show_grid(false);
    RecordForm::ClearData();  // empties the grid too
    // A kind with 8 rates leaves the grid at 9 rows; this takes it back to 6, and numberRows()
    // writes 1 to 5 into the fixed column.
    if (Matrixpad1->Rows() != kGridRows) Matrixpad1->setRows(kGridRows);
    numberRows();
    us_show_grid(true);
}

// The rate rows replace those of the kind as it was loaded, in the save's transaction.
// A row counts when its unit name is filled; row_item numbers the stored rows 1..n.
void frm_Sys_Transport::moveDetails2DB(RecordWrite& write) {
    const Matrixpad& g = *Matrixpad1;
    QVector<TransportRate> rates;
    for (int r = 1; r < g.Rows(); ++r) {
        // Skipped rows leave no gap in the list: with rows 1 and 3 filled and row 2 blank, two
        // rates are passed on. A row with a charge but no unit name is dropped as well.
        if (g.TextMatrix(r, colUnitName).trimmed().isEmpty()) continue;
        // gridCharge() throws on an oversized charge. That happens while the list is still being
        // built, so save() has not been reached and no rate row has been replaced.
        rates.append({g.TextMatrix(r, colUnitID).trimmed(), g.TextMatrix(r, colUnitName).trimmed(),
                      gridCharge(g.TextMatrix(r, colValue))});
    }
    // Both codes are passed because the code box may have been edited since the record was loaded.
    transportRates::save(write.conn, write.oldKey.value(0), write.newKey.value(0), write.isNew, rates);
}

// Goes by the old key, the code under which the rows were stored, not by what the code box now
// holds.
void frm_Sys_Transport::deleteDetails(RecordWrite& write) { transportRates::remove(write.conn, write.oldKey.value(0)); }

// ---- charges --------------------------------------------------------------------------------

Decimal frm_Sys_Transport::gridCharge(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return Decimal();
    // Text that parses is finished here. The steps below see just the text that was refused, and
    // must tell a number that is too large from text that is no number.
    if (const std::optional<Decimal> value = Decimal::parse(t)) return *value;
    // A plain number that does not fit the column is refused, not read as 0.
    QString digits = t;
    // Commas and one leading sign are taken off before counting. If "-123,456,789,012,345" did not
    // parse, it becomes 123456789012345, whose 15 whole digits exceed 14, and the charge is
    // refused.
    digits.remove(QLatin1Char(','));
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) digits.remove(0, 1);
    const QString whole = digits.section(QLatin1Char('.'), 0, 0);
    // An empty whole part, as in ".5" or a lone "-", does not count as a plain number here, nor
    // does text with a letter in it.
    bool allDigits = !whole.isEmpty();
    for (const QChar c : digits)
        if (!c.isDigit() && c != QLatin1Char('.')) allDigits = false;
    // Leading zeros take no room in the column, so "0005" counts as one digit.
    QString significant = whole;
    while (significant.startsWith(QLatin1Char('0'))) significant.remove(0, 1);
    if (allDigits && digits.count(QLatin1Char('.')) <= 1 && significant.size() > kChargeWholeDigits)
        throw SvError(kOverflow, QStringLiteral("ค่าขนส่ง \"%1\" มากเกินกว่าที่เก็บได้").arg(t));
    // What is left, such as "abc" or "1.2.3", is read by the general grid rule instead of being
    // refused.
    return gobjKeelwork().GetNumberFromGrid(t);
}

QString frm_Sys_Transport::showCharge(const Decimal& value) {
    // Looks for the fewest decimals, from two up, that lose nothing. 12.5 is unchanged at two
    // places and shows as 12.50; 12.345 changes at two but not at three, so it shows as 12.345. A
    // value that needs the full scale falls out of the loop.
    for (int places = 2; places < Decimal::kScale; ++places)
        if (value.rounded(places) == value) return value.format(places);
    return value.format(Decimal::kScale);
}
