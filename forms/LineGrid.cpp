#include "forms/LineGrid.h"

#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"
#include "widgets/frmCalendar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtMath>

#include <stdexcept>

namespace {

constexpr int kF7 = 118;
constexpr int kF8 = 119;

struct Filling {
    explicit Filling(int& n) : n(n) { ++n; }
    ~Filling() { --n; }
    int& n;
};

struct Raised {
    explicit Raised(bool& on) : on(on) { on = true; }
    ~Raised() { on = false; }
    bool& on;
};

// The widest date a date cell shows.
const QString kWidestDate = QStringLiteral("20/12/2569");

// The value of a cell's text for a column; nullopt when the text is none of its kind.
std::optional<QVariant> cellValue(const LineColumn& col, const QString& text) {
    const QString t = text.trimmed();
    switch (col.kind) {
        case LineKind::Amount: {
            if (t.isEmpty()) return QVariant::fromValue(Decimal());
            const std::optional<Decimal> v = Decimal::parse(t);
            if (!v) return std::nullopt;
            return QVariant::fromValue(*v);
        }
        case LineKind::Date: {
            if (t.isEmpty() || t.startsWith(QLatin1Char('_'))) return QVariant(QDate());
            const QDate d = gobjKeelwork().Str2Date(t);
            if (!d.isValid()) return std::nullopt;
            return QVariant(d == gobjKeelwork().EmptyDate() ? QDate() : d);
        }
        case LineKind::Code:
            return QVariant(col.upper ? t.toUpper() : t);
        default:  // a text as typed, its leading blanks kept
            return QVariant(col.upper ? text.toUpper() : text);
    }
}

// Whether every summed column still sums within the range.
bool sumsFit(const LineDescriptor& d, const DocumentLines& lines) {
    try {
        for (int c = 0; c < d.columns.size(); ++c)
            if (d.columns[c].summed) sumOf(lines, c);
    } catch (const std::overflow_error&) {
        return false;
    }
    return true;
}

QString cellText(const LineColumn& col, const DocumentLine& l, int c) {
    switch (col.kind) {
        case LineKind::Amount:
            return showLineAmount(l.amount(c), col.places);
        case LineKind::Date:
            return l.date(c).isValid() ? gobjKeelwork().Date2Str(l.date(c)) : QString();
        default:
            return l.text(c);
    }
}

}  // namespace

LineGrid::LineGrid(LineDescriptor descriptor, const QString& gridName, QWidget* parent)
    : QWidget(parent), m_d(std::move(descriptor)) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    tools = new QHBoxLayout;
    makeRowCommands(this, tools);
    tools->addStretch();
    m_totals.resize(m_d.columns.size());
    m_totalCaptions.resize(m_d.columns.size());
    for (int c = 0; c < m_d.columns.size(); ++c) {
        if (!m_d.columns[c].summed) continue;
        m_totalCaptions[c] = new QLabel(m_d.columns[c].caption, this);
        tools->addWidget(m_totalCaptions[c]);
        auto* t = new TallyField(this);
        t->setObjectName(QStringLiteral("txtSum_") + m_d.columns[c].column);
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(t);
        m_totals[c] = t;
    }
    root->addLayout(tools);

    grid = new Matrixpad(this);
    grid->setObjectName(gridName);
    grid->setCols(int(m_d.columns.size()) + 1);
    grid->setRows(m_d.rows + 1);
    root->addWidget(grid, 1);
    // The focus given to the lines goes to their cells, where the keys typed are taken.
    setFocusProxy(grid);
    m_lines = DocumentLines(m_d.rows, blankLine(m_d));
    setUpGrid();

    const auto reread = [this] {
        readAll();
        edited();
    };
    connectRowCommands(this, grid, reread, reread);
    connect(grid, &Matrixpad::CellLeave, this, &LineGrid::onCellLeave);
    connect(grid, &Matrixpad::CellFindClick, this, &LineGrid::onFind);
    connect(grid, &Matrixpad::CellAddClick, this, &LineGrid::onAdd);
    connect(grid, &Matrixpad::CellDateClick, this, &LineGrid::onDate);
    connect(grid, &Matrixpad::EditChange, this, &LineGrid::calcTotals);
    connect(grid, &Matrixpad::GridKeyDown, this, &LineGrid::onKeyDown);
    grid->table()->viewport()->installEventFilter(this);
}

// A cell editor still open commits when the window goes; this grid no longer listens.
LineGrid::~LineGrid() {
    grid->deferFill({});
    disconnect(grid, nullptr, this, nullptr);
}

void LineGrid::setUpGrid() {
    Matrixpad& g = *grid;
    Filling filling(m_filling);
    g.setColWidth(0, 375);
    g.setColAlignment(0, Matrixpad::AlignCenter);
    for (int c = 0; c < m_d.columns.size(); ++c) {
        const LineColumn& col = m_d.columns[c];
        const int gc = c + 1;
        g.setTextMatrix(0, gc, col.caption);
        g.GotoCell(0, gc);
        g.setCellAlignment(Matrixpad::AlignCenter);
        g.setCellFontBold(true);
        g.setColWidth(gc, col.width);
        g.setColEditable(gc, col.editable);
        if (col.kind == LineKind::Code) {
            g.setColKind(gc, Matrixpad::KindCode);
            g.setColAlignment(gc, Matrixpad::AlignLeft);
        } else if (col.kind == LineKind::Amount) {
            g.setColKind(gc, Matrixpad::KindNumber);
            g.setColAlignment(gc, Matrixpad::AlignRight);
        } else if (col.kind == LineKind::Date) {
            g.setColKind(gc, Matrixpad::KindDate);
            g.setColAlignment(gc, Matrixpad::AlignCenter);
        } else {
            g.setColAlignment(gc, Matrixpad::AlignLeft);
        }
    }
    g.setRowHeight(0, 400);
    for (int r = 1; r < g.Rows(); ++r) {
        g.setRowHeight(r, 350);
        g.setTextMatrix(r, 0, QString::number(r));
    }
    fitDateColumns();
    g.GotoCell(1, 1);
}

// A date column is at least as wide as its widest date beside the calendar button.
void LineGrid::fitDateColumns() {
    const QFontMetrics fm(grid->table()->font());
    const int dpi = grid->logicalDpiX() > 0 ? grid->logicalDpiX() : 96;
    const int rowPx = qRound(350 * double(grid->logicalDpiY() > 0 ? grid->logicalDpiY() : 96) / 1440);
    const int needPx = fm.horizontalAdvance(kWidestDate) + rowPx + 12;
    for (int c = 0; c < m_d.columns.size(); ++c) {
        if (m_d.columns[c].kind != LineKind::Date || m_d.columns[c].width == 0) continue;
        if (grid->table()->columnWidth(c) < needPx) grid->setColWidth(c + 1, qCeil(needPx * 1440.0 / dpi));
    }
    fitFillColumn();
}

int LineGrid::textWidth(const QFontMetrics& fm, const QString& text) {
    if (text.isEmpty()) return 0;
    if (const auto at = m_widths.constFind(text); at != m_widths.cend()) return *at;
    // Kept to the texts of a few screens' worth of documents.
    constexpr qsizetype kKeptWidths = 8192;
    if (m_widths.size() >= kKeptWidths) m_widths.clear();
    return *m_widths.insert(text, fm.horizontalAdvance(text));
}

// A code or amount column widens to its widest text (a code's beside its two buttons), so
// no number is shown cut; it never narrows below its own width.
void LineGrid::fitTexts(int firstRow, int lastRow) {
    if (const QFont font = grid->table()->font(); font != m_widthsFont) {
        m_widthsFont = font;
        m_widths.clear();
    }
    const QFontMetrics fm(m_widthsFont);
    const int dpi = grid->logicalDpiX() > 0 ? grid->logicalDpiX() : 96;
    const int rowPx = qRound(350 * double(grid->logicalDpiY() > 0 ? grid->logicalDpiY() : 96) / 1440);
    for (int c = 0; c < m_d.columns.size(); ++c) {
        const LineColumn& col = m_d.columns[c];
        if ((col.kind != LineKind::Code && col.kind != LineKind::Amount) || col.width == 0) continue;
        int widest = 0;
        for (int r = firstRow; r <= lastRow; ++r) widest = qMax(widest, textWidth(fm, grid->TextMatrix(r, c + 1)));
        if (widest == 0) continue;
        const int needPx = widest + (col.kind == LineKind::Code ? 2 * rowPx : 0) + 12;
        if (grid->table()->columnWidth(c) < needPx) grid->setColWidth(c + 1, qCeil(needPx * 1440.0 / dpi));
    }
    fitFillColumn();
}

// The fill column takes what the view has beyond the other columns, never less than its
// own width; the columns then end at the view's edge.
void LineGrid::fitFillColumn() {
    const int fill = m_d.fillColumn;
    if (fill < 0 || fill >= m_d.columns.size() || m_d.columns[fill].width <= 0) return;
    QTableWidget* t = grid->table();
    const int dpi = grid->logicalDpiX() > 0 ? grid->logicalDpiX() : 96;
    int others = 0;
    for (int c = 0; c < t->columnCount(); ++c)
        if (c != fill && !t->isColumnHidden(c)) others += t->columnWidth(c);
    const int ownPx = qRound(m_d.columns[fill].width * double(dpi) / 1440);
    const int wantPx = qMax(ownPx, t->viewport()->width() - others);
    if (t->columnWidth(fill) == wantPx) return;
    // Rounded down, so that the columns never pass the edge and call up a scroll bar.
    grid->setColWidth(fill + 1, wantPx == ownPx ? m_d.columns[fill].width : int(wantPx * 1440.0 / dpi));
}

bool LineGrid::eventFilter(QObject* watched, QEvent* event) {
    QTableWidget* t = grid->table();
    if (watched == t->viewport()) {
        if (event->type() == QEvent::Resize) {
            fitFillColumn();
        } else if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex at = t->indexAt(help->pos());
            const QString text = at.isValid() ? at.data().toString() : QString();
            const QRect cell = t->visualRect(at);
            // The cell's text with its margins as the grid draws it.
            const int textPx = t->fontMetrics().horizontalAdvance(text) +
                               2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
            if (!text.isEmpty() && textPx > cell.width()) {
                QToolTip::showText(help->globalPos(), text, t->viewport(), cell);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

int LineGrid::gridRows() const { return grid->Rows() - 1; }

// The list grows as lines are added: the grid keeps its first rows and one blank line
// after the last line that holds something, so a line can always be added at the end.
void LineGrid::fitRows() {
    int used = int(m_lines.size());
    while (used > 0 && m_lines[used - 1].isBlank(m_d)) --used;
    const int want = qMax(int(m_d.rows), used + 1);
    const int had = gridRows();
    if (want == had) return;
    Filling filling(m_filling);
    m_lines.resize(want, blankLine(m_d));
    grid->setRows(want + 1);
    for (int r = had + 1; r <= want; ++r) {
        grid->setRowHeight(r, 350);
        grid->setTextMatrix(r, 0, QString::number(r));
        showLine(r);
    }
}

std::optional<LineGrid::Typed> LineGrid::typedValue() const {
    if (!grid->Editing()) return std::nullopt;
    const int r = grid->Row();
    const int c = grid->Col() - 1;
    if (r < 1 || r > m_lines.size() || c < 0 || c >= m_d.columns.size() || !m_d.columns[c].editable)
        return std::nullopt;
    std::optional<QVariant> v = cellValue(m_d.columns[c], grid->EditText());
    if (!v) return std::nullopt;
    for (EditCount& e : m_edits) {
        e.note(r - 1);
        e.typedLine = r - 1;
        e.typedColumn = c;
        e.typedGiven = *v;
    }
    return Typed{r - 1, c, std::move(*v)};
}

DocumentLines LineGrid::lines() const {
    DocumentLines out = m_lines;
    // A cell still being typed counts with its text when that reads as a value.
    if (const std::optional<Typed> typed = typedValue()) out[typed->line].values[typed->column] = typed->value;
    while (!out.isEmpty() && out.last().isBlank(m_d)) out.removeLast();
    return out;
}

// The lines up to the last one that holds something; past it only the grid's first rows
// and the one blank line after it are looked at.
int LineGrid::lineCount() const {
    const std::optional<Typed> typed = typedValue();
    int n = int(m_lines.size());
    for (; n > 0; --n) {
        if (!typed || typed->line != n - 1) {
            if (!m_lines[n - 1].isBlank(m_d)) break;
            continue;
        }
        DocumentLine l = m_lines[n - 1];
        l.values[typed->column] = typed->value;
        if (!l.isBlank(m_d)) break;
    }
    return n;
}

DocumentLine LineGrid::line(int row) const {
    DocumentLine l = m_lines.at(row);
    if (const std::optional<Typed> typed = typedValue(); typed && typed->line == row)
        l.values[typed->column] = typed->value;
    return l;
}

void LineGrid::EditCount::note(int changed) {
    if (edits == Edits::None) {
        edits = Edits::One;
        line = changed;
    } else if (edits == Edits::One && line != changed) {
        edits = Edits::More;
    }
}

void LineGrid::noteEdit(int line) const {
    for (EditCount& e : m_edits) e.note(line);
}

void LineGrid::noteReplaced() {
    for (EditCount& e : m_edits) e.edits = Edits::More;
}

int LineGrid::editedLine(EditReader reader) const {
    const EditCount& e = m_edits[int(reader)];
    return e.edits == Edits::One ? e.line : -1;
}

int LineGrid::takeEditedLine(EditReader reader) {
    EditCount& e = m_edits[int(reader)];
    const int line = editedLine(reader);
    e.edits = Edits::None;
    // The typed text given may yet be cancelled or read otherwise, unless its line holds it.
    if (e.typedLine >= 0 &&
        (e.typedLine >= m_lines.size() || m_lines[e.typedLine].values[e.typedColumn] != e.typedGiven))
        e.note(e.typedLine);
    e.typedLine = -1;
    return line;
}

// The grid keeps its first rows and one blank line after the last line that holds
// something. A grid not on screen writes its cells when it is shown or read.
void LineGrid::setLines(const DocumentLines& lines) {
    noteReplaced();
    grid->deferFill({});  // what it would write is replaced
    int used = int(lines.size());
    while (used > 0 && lines[used - 1].isBlank(m_d)) --used;
    const int rows = qMax(int(m_d.rows), used + 1);
    m_lines = DocumentLines(rows, blankLine(m_d));
    for (int r = 0; r < qMin(int(lines.size()), rows); ++r) m_lines[r] = lines[r];
    {
        Filling filling(m_filling);
        if (grid->Rows() != rows + 1) grid->setRows(rows + 1);
    }
    if (grid->isVisible())
        showLines();
    else
        grid->deferFill([this] { showLines(); });
    // An empty list sums to nothing.
    if (used == 0 && !grid->Editing())
        for (TallyField* t : std::as_const(m_totals)) {
            if (t) t->setValue(Decimal());
        }
    else
        calcTotals();
}

void LineGrid::showLines() {
    Filling filling(m_filling);
    const bool redraw = grid->Redraw();
    grid->setRedraw(false);
    for (int r = 1; r <= gridRows(); ++r) {
        grid->setRowHeight(r, 350);
        grid->setTextMatrix(r, 0, QString::number(r));
        showLine(r);
    }
    fitTexts(1, gridRows());
    grid->setRedraw(redraw);
}

void LineGrid::showLine(int row) {
    const DocumentLine& l = m_lines[row - 1];
    for (int c = 0; c < m_d.columns.size(); ++c) grid->setTextMatrix(row, c + 1, cellText(m_d.columns[c], l, c));
}

int LineGrid::invalidRow() const {
    // Cells not yet written are read as they would be written.
    const bool pending = grid->fillPending();
    // Lines unchanged since commit() read them back share its scan's data.
    if (pending && !m_scanned.isEmpty() && m_scanned.constData() == m_lines.constData() &&
        m_scanned.size() == m_lines.size() && gridRows() == m_lines.size())
        return m_scannedInvalid;
    for (int r = 1; r <= gridRows(); ++r)
        for (int c = 0; c < m_d.columns.size(); ++c) {
            if (!m_d.columns[c].editable) continue;
            const QString text = pending ? cellText(m_d.columns[c], m_lines[r - 1], c) : grid->TextMatrix(r, c + 1);
            if (!cellValue(m_d.columns[c], text)) return r;
        }
    return 0;
}

void LineGrid::goToRow(int row, int column) {
    grid->GotoCell(row, column + 1);
    grid->SetFocus();
}

void LineGrid::commit() {
    noteReplaced();
    // Cells not yet written hold no typing: each line is read back as its cells would
    // give it, without writing them.
    if (grid->fillPending()) {
        m_scanned.clear();
        m_scannedInvalid = 0;
        for (qsizetype r = 0; r < m_lines.size(); ++r) {
            DocumentLine& l = m_lines[r];
            for (int c = 0; c < m_d.columns.size(); ++c) {
                const std::optional<QVariant> v = cellValue(m_d.columns[c], cellText(m_d.columns[c], l, c));
                if (v)
                    l.values[c] = *v;
                else if (m_d.columns[c].editable && !m_scannedInvalid)
                    m_scannedInvalid = int(r) + 1;
            }
        }
        // A value read back gives a text that reads back as it: the scan stands for
        // invalidRow() until the lines change.
        m_scanned = m_lines;
        calcTotals();
        return;
    }
    grid->CommitEdit();
    Filling filling(m_filling);
    for (int r = 1; r <= gridRows(); ++r) readRow(r);
    calcTotals();
}

Decimal LineGrid::total(int column) const {
    if (column < 0 || column >= m_totals.size() || !m_totals[column]) return Decimal();
    return m_totals[column]->Value();  // kept with every change, the cell being typed included
}

TallyField* LineGrid::totalBox(int column) const {
    return column >= 0 && column < m_totals.size() ? m_totals[column] : nullptr;
}

void LineGrid::setTotalCaption(int column, const QString& caption) {
    if (column >= 0 && column < m_totalCaptions.size() && m_totalCaptions[column])
        m_totalCaptions[column]->setText(caption);
}

void LineGrid::setValue(int row, int column, const QVariant& value) {
    if (row < 1 || row > gridRows() || column < 0 || column >= m_d.columns.size()) return;
    const QVariant before = m_lines[row - 1].values[column];
    if (before == value) return;
    {
        Filling filling(m_filling);
        m_lines[row - 1].values[column] = value;
        grid->setTextMatrix(row, column + 1, cellText(m_d.columns[column], m_lines[row - 1], column));
    }
    lineChanged(row, column, before);
}

// A value of a line changed: the names of a code, the rule, then the totals and changed().
void LineGrid::lineChanged(int row, int column, const QVariant& before) {
    noteEdit(row - 1);
    {
        Filling batch(m_batch);
        if (m_d.columns[column].kind == LineKind::Code) fillNames(row, column);
        if (m_rule && !m_inRule) {
            DocumentLine l = m_lines[row - 1];
            const DocumentLine ruled = l;
            {
                Raised inRule(m_inRule);
                m_rule(l, column, before);
            }
            m_lines[row - 1] = l;
            for (int c = 0; c < m_d.columns.size(); ++c) {
                if (l.values[c] == ruled.values[c]) continue;
                {
                    Filling filling(m_filling);
                    grid->setTextMatrix(row, c + 1, cellText(m_d.columns[c], l, c));
                }
                if (c != column && m_d.columns[c].kind == LineKind::Code) fillNames(row, c);
            }
        }
        fitRows();
        fitTexts(row, row);
        calcTotals();
    }
    edited();
}

// The texts of a row into its line; a cell that is none of its kind keeps the old value.
void LineGrid::readRow(int row) {
    DocumentLine& l = m_lines[row - 1];
    for (int c = 0; c < m_d.columns.size(); ++c)
        if (const std::optional<QVariant> v = cellValue(m_d.columns[c], grid->TextMatrix(row, c + 1))) l.values[c] = *v;
}

// After a row command: the grid's rows into the lines, and the grid back to the list's
// row count (a deleted row leaves a blank one at the end).
void LineGrid::readAll() {
    noteReplaced();
    Filling filling(m_filling);
    const int n = gridRows();
    m_lines = DocumentLines(n, blankLine(m_d));
    for (int r = 1; r <= n; ++r) {
        readRow(r);
        grid->setTextMatrix(r, 0, QString::number(r));
    }
    fitRows();
    calcTotals();
}

// A cell left is read into its line: a code fills its names, an amount is shown again
// with its places.
void LineGrid::onCellLeave() {
    const int r = grid->Row();
    const int c = grid->Col() - 1;
    if (r < 1 || r > gridRows() || c < 0 || c >= m_d.columns.size() || m_filling > 0) return;
    const DocumentLine before = m_lines[r - 1];
    const LineColumn& col = m_d.columns[c];
    const QString text = grid->TextMatrix(r, c + 1);
    readRow(r);
    // An amount past the column, or one that takes a total past it, is refused.
    if (col.kind == LineKind::Amount &&
        (Decimal::isPastRange(text) || (m_lines[r - 1].values != before.values && !sumsFit(m_d, m_lines)))) {
        m_lines[r - 1] = before;
        {
            Filling filling(m_filling);
            grid->setTextMatrix(r, c + 1, cellText(col, before, c));
        }
        MsgBox(decimalOutOfRangeMessage(), MsgStyle::OkOnly + MsgStyle::Exclamation);
        return;
    }
    if (cellValue(col, text) && col.kind != LineKind::Code && col.kind != LineKind::Text) {
        Filling filling(m_filling);
        grid->setTextMatrix(r, c + 1, cellText(col, m_lines[r - 1], c));
    } else if (col.upper && text != text.toUpper()) {
        Filling filling(m_filling);
        grid->setTextMatrix(r, c + 1, text.toUpper());
    }
    QVector<int> changedColumns;
    for (int n = 0; n < m_d.columns.size(); ++n)
        if (m_lines[r - 1].values[n] != before.values[n]) changedColumns << n;
    if (changedColumns.isEmpty()) return;
    {
        Filling batch(m_batch);
        for (int n : changedColumns) lineChanged(r, n, before.values[n]);
    }
    edited();
}

void LineGrid::fillNames(int row, int column) {
    const LineColumn& col = m_d.columns[column];
    for (int n = 0; n < m_d.columns.size(); ++n) {
        if (m_d.columns[n].nameOf != column || !col.code) continue;
        QString name;
        try {
            name = codeName(*col.code, m_lines[row - 1].text(column));
        } catch (const std::exception&) {
            // An unknown code shows no name.
        }
        Filling filling(m_filling);
        m_lines[row - 1].setText(n, name);
        grid->setTextMatrix(row, n + 1, name);
    }
    emit codeChanged(row, column);
}

void LineGrid::onFind() {
    const int r = grid->Row();
    const int c = grid->Col() - 1;
    if (r < 1 || c < 0 || c >= m_d.columns.size()) return;
    for (const CellButtons& b : std::as_const(m_buttons)) {
        if (b.column != c) continue;
        if (b.find) runOnLine(b.find, c);
        grid->SetFocus();
        return;
    }
    const LineColumn& col = m_d.columns[c];
    if (col.kind == LineKind::Date) return onDate();
    if (col.kind == LineKind::Code && col.code && col.editable) {
        const QString current = grid->Editing() ? grid->EditText() : grid->TextMatrix(r, c + 1);
        QString picked = current;
        try {
            picked = searchCode(*col.code, current);
        } catch (const std::exception&) {
            // The search reports its own failures; the cell keeps its text.
        }
        if (grid->Editing()) grid->setEditText(picked);
        setValue(r, c, picked.trimmed());
    }
    grid->SetFocus();
}

void LineGrid::onAdd() {
    const int c = grid->Col() - 1;
    if (c < 0 || c >= m_d.columns.size()) return;
    for (const CellButtons& b : std::as_const(m_buttons)) {
        if (b.column != c) continue;
        if (b.add) b.add();
        return;
    }
    const LineColumn& col = m_d.columns[c];
    if (col.kind == LineKind::Code && col.code && col.editable) showMasterForm(codeLookup(*col.code).window);
}

// The calendar of a date cell, opened on its date (today when it holds none).
void LineGrid::onDate() {
    const int r = grid->Row();
    const int c = grid->Col() - 1;
    if (r < 1 || c < 0 || c >= m_d.columns.size()) return;
    const LineColumn& col = m_d.columns[c];
    if (col.kind != LineKind::Date || !col.editable) return;
    const std::optional<QVariant> now = cellValue(col, grid->Editing() ? grid->EditText() : grid->TextMatrix(r, c + 1));
    const QDate start = now && now->toDate().isValid() ? now->toDate() : QDate::currentDate();
    const QString chosen = uf_f_ShowCalendar_Err(start, runCalendar);
    if (const std::optional<QVariant> v = cellValue(col, chosen); v && !chosen.isEmpty()) {
        if (grid->Editing())
            grid->setEditText(cellText(
                col,
                [&] {
                    DocumentLine l = m_lines[r - 1];
                    l.values[c] = *v;
                    return l;
                }(),
                c));
        setValue(r, c, *v);
    }
    grid->SetFocus();
}

void LineGrid::setLineKey(int keyCode, int column, LineKey action) {
    m_keys.append({keyCode, column, std::move(action)});
}

void LineGrid::setCellButtons(int column, LineKey find, std::function<void()> add) {
    m_buttons.append({column, std::move(find), std::move(add)});
    grid->setColKind(column + 1, Matrixpad::KindCode);
}

void LineGrid::runOnLine(const LineKey& action, int column) {
    const int r = currentRow();
    if (r < 1) return;
    grid->CommitEdit();
    const DocumentLine before = m_lines[r - 1];
    DocumentLine l = before;
    action(l);
    if (l.values == before.values) return;
    {
        Filling batch(m_batch);
        for (int c = 0; c < m_d.columns.size(); ++c)
            if (l.values[c] != before.values[c]) setValue(r, c, l.values[c]);
    }
    edited();
    if (grid->Editing()) grid->setEditText(grid->TextMatrix(r, column + 1));
}

int LineGrid::currentRow() const {
    const int r = grid->Row();
    return r >= 1 && r <= gridRows() ? r : 0;
}

int LineGrid::currentColumn() const { return grid->Col() - 1; }

void LineGrid::onKeyDown(int& keyCode, int shift) {
    Q_UNUSED(shift);
    for (const KeyCommand& k : std::as_const(m_keys)) {
        if (k.keyCode != keyCode || k.column != currentColumn()) continue;
        keyCode = 0;
        runOnLine(k.action, k.column);
        grid->SetFocus();
        return;
    }
    if (keyCode == kF7) {
        onFind();
        keyCode = 0;
    } else if (keyCode == kF8) {
        onAdd();
        keyCode = 0;
    }
}

// A sum past the range (rows pasted) keeps the totals shown and says so.
void LineGrid::calcTotals() {
    bool any = false;
    for (TallyField* t : m_totals) any = any || t;
    if (!any) return;
    const DocumentLines current = countedLines(m_d, lines());
    if (!sumsFit(m_d, current)) {
        // Said once the cell is left; while it is typed the totals only stay as they were.
        if (!grid->Editing()) MsgBox(decimalOutOfRangeMessage(), MsgStyle::OkOnly + MsgStyle::Exclamation);
        return;
    }
    for (int c = 0; c < m_totals.size(); ++c)
        if (m_totals[c]) m_totals[c]->setValue(sumOf(current, c));
}

// changed() once per change, after the outermost step; a handler's own writes raise no
// second one.
void LineGrid::edited() {
    if (m_filling > 0 || m_batch > 0 || m_emitting) return;
    Raised emitting(m_emitting);
    emit changed();
}
