#include "forms/LineGrid.h"

#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr int kF7 = 118;
constexpr int kF8 = 119;

struct Filling {
    explicit Filling(int& n) : n(n) { ++n; }
    ~Filling() { --n; }
    int& n;
};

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
        default:
            return QVariant(col.upper ? t.toUpper() : t);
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
    for (int c = 0; c < m_d.columns.size(); ++c) {
        if (!m_d.columns[c].summed) continue;
        tools->addWidget(new QLabel(m_d.columns[c].caption, this));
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
    connect(grid, &Matrixpad::GridKeyDown, this, &LineGrid::onKeyDown);
    connect(grid, &Matrixpad::GridKeyPress, this, [this](int& ascii) {
        if (ascii > 31) edited();
    });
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
    g.GotoCell(1, 1);
}

DocumentLines LineGrid::lines() const {
    DocumentLines out = m_lines;
    while (!out.isEmpty() && out.last().isBlank(m_d)) out.removeLast();
    return out;
}

void LineGrid::setLines(const DocumentLines& lines) {
    Filling filling(m_filling);
    grid->setRedraw(false);
    m_lines = DocumentLines(m_d.rows, blankLine(m_d));
    for (int r = 0; r < lines.size() && r < m_d.rows; ++r) m_lines[r] = lines[r];
    for (int r = 1; r <= m_d.rows; ++r) showLine(r);
    grid->setRedraw(true);
    calcTotals();
}

void LineGrid::showLine(int row) {
    const DocumentLine& l = m_lines[row - 1];
    for (int c = 0; c < m_d.columns.size(); ++c) grid->setTextMatrix(row, c + 1, cellText(m_d.columns[c], l, c));
}

int LineGrid::invalidRow() const {
    for (int r = 1; r <= m_d.rows; ++r)
        for (int c = 0; c < m_d.columns.size(); ++c)
            if (m_d.columns[c].editable && !cellValue(m_d.columns[c], grid->TextMatrix(r, c + 1))) return r;
    return 0;
}

void LineGrid::goToRow(int row, int column) {
    grid->GotoCell(row, column + 1);
    grid->SetFocus();
}

void LineGrid::commit() {
    grid->CommitEdit();
    Filling filling(m_filling);
    for (int r = 1; r <= m_d.rows; ++r) readRow(r);
    calcTotals();
}

Decimal LineGrid::total(int column) const {
    return column >= 0 && column < m_totals.size() && m_totals[column] ? m_totals[column]->Value() : Decimal();
}

TallyField* LineGrid::totalBox(int column) const {
    return column >= 0 && column < m_totals.size() ? m_totals[column] : nullptr;
}

void LineGrid::setValue(int row, int column, const QVariant& value) {
    if (row < 1 || row > m_d.rows) return;
    {
        Filling filling(m_filling);
        m_lines[row - 1].values[column] = value;
        grid->setTextMatrix(row, column + 1, cellText(m_d.columns[column], m_lines[row - 1], column));
    }
    if (m_d.columns[column].kind == LineKind::Code) fillNames(row, column);
    calcTotals();
    edited();
}

// The texts of a row into its line; a cell that is none of its kind keeps the old value.
void LineGrid::readRow(int row) {
    DocumentLine& l = m_lines[row - 1];
    for (int c = 0; c < m_d.columns.size(); ++c)
        if (const std::optional<QVariant> v = cellValue(m_d.columns[c], grid->TextMatrix(row, c + 1))) l.values[c] = *v;
}

void LineGrid::readAll() {
    Filling filling(m_filling);
    for (int r = 1; r <= m_d.rows; ++r) {
        m_lines[r - 1] = blankLine(m_d);
        readRow(r);
        grid->setTextMatrix(r, 0, QString::number(r));
    }
    calcTotals();
}

// A cell left is read into its line: a code fills its names, an amount is shown again
// with its places.
void LineGrid::onCellLeave() {
    const int r = grid->Row();
    const int c = grid->Col() - 1;
    if (r < 1 || c < 0 || c >= m_d.columns.size() || m_filling > 0) return;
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
    if (m_lines[r - 1].values == before.values) return;
    if (col.kind == LineKind::Code) fillNames(r, c);
    calcTotals();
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
    const LineColumn& col = m_d.columns[c];
    if (col.kind == LineKind::Code && col.code && col.editable) {
        const QString current = grid->Editing() ? grid->EditText() : grid->TextMatrix(r, c + 1);
        QString picked = current;
        try {
            picked = searchCode(*col.code, current);
        } catch (const std::exception&) {
            // The search reports its own failures; the cell keeps its text.
        }
        if (grid->Editing()) grid->setEditText(picked);
        grid->setTextMatrix(r, c + 1, picked);
        setValue(r, c, picked.trimmed());
    }
    grid->SetFocus();
}

void LineGrid::onAdd() {
    const int c = grid->Col() - 1;
    if (c < 0 || c >= m_d.columns.size()) return;
    const LineColumn& col = m_d.columns[c];
    if (col.kind == LineKind::Code && col.code && col.editable) showMasterForm(codeLookup(*col.code).window);
}

void LineGrid::onKeyDown(int& keyCode, int shift) {
    Q_UNUSED(shift);
    if (keyCode == kF7) onFind();
    if (keyCode == kF8) onAdd();
}

// A sum past the range (rows pasted) keeps the totals shown and says so.
void LineGrid::calcTotals() {
    if (!sumsFit(m_d, m_lines)) {
        MsgBox(decimalOutOfRangeMessage(), MsgStyle::OkOnly + MsgStyle::Exclamation);
        return;
    }
    for (int c = 0; c < m_totals.size(); ++c)
        if (m_totals[c]) m_totals[c]->setValue(sumOf(m_lines, c));
}

void LineGrid::edited() {
    if (m_filling == 0) emit changed();
}
