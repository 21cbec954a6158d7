#include "forms/AccountAmountGrid.h"

#include "catalog/LookupCatalog.h"
#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "widgets/CaptionLabel.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

constexpr int kF7 = 118;
constexpr int kF8 = 119;
constexpr int kF9 = 120;

// An amount cell: empty counts 0; nullopt for text that is no number.
std::optional<Decimal> cellAmount(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return Decimal();
    return Decimal::parse(t);
}

// Whether the debit and credit columns still sum within the range.
bool sumsFit(const Matrixpad& g, int colDebit, int colCredit) {
    try {
        Decimal dr, cr;
        for (int r = 1; r < g.Rows(); ++r) {
            dr += cellAmount(g.TextMatrix(r, colDebit)).value_or(Decimal());
            cr += cellAmount(g.TextMatrix(r, colCredit)).value_or(Decimal());
        }
    } catch (const std::overflow_error&) {
        return false;
    }
    return true;
}

struct Filling {
    explicit Filling(int& n) : n(n) { ++n; }
    ~Filling() { --n; }
    int& n;
};

}  // namespace

QString AccountAmountGrid::showAmount(const Decimal& value) {
    if (value.isZero() || value.isNegative()) return value.isZero() ? QString() : value.format(2);
    return value.format(value.hasPlacesBeyond(2) ? 4 : 2);
}

AccountAmountGrid::AccountAmountGrid(Options options, QWidget* parent) : QWidget(parent), m_options(options) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    auto* commands = new QHBoxLayout;
    makeRowCommands(this, commands);
    for (QPushButton* b : rowCommands()) b->setVisible(!options.readOnly);
    commands->addStretch();
    root->addLayout(commands);

    grd_Post2gl = new Matrixpad(this);
    grd_Post2gl->setObjectName(QStringLiteral("grd_Post2gl"));
    grd_Post2gl->setCols(colDescription + 1);
    grd_Post2gl->setRows(options.rows + 1);
    root->addWidget(grd_Post2gl, 1);

    QHBoxLayout* totals = options.totalsBesideCommands ? commands : new QHBoxLayout;
    if (!options.totalsBesideCommands) totals->addStretch();
    if (options.balanceCommand && !options.readOnly) {
        cmdBalance = gridCommand(this, "cmdBalance", QStringLiteral("สมดุลย์"));
        totals->addWidget(cmdBalance);
        connect(cmdBalance, &QPushButton::clicked, this, &AccountAmountGrid::balance);
    }
    totals->addWidget(new CaptionLabel(QStringLiteral("รวม"), this));
    txtSumDr = new TallyField(this);
    txtSumDr->setObjectName(QStringLiteral("txtSumDr"));
    txtSumCr = new TallyField(this);
    txtSumCr->setObjectName(QStringLiteral("txtSumCr"));
    for (TallyField* t : {txtSumDr, txtSumCr}) {
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->setFixedWidth(150);
        totals->addWidget(t);
    }
    if (totals != commands) root->addLayout(totals);
    setUpGrid();

    // Lines still to read come in idle time, as their rows come into sight, and before a row
    // command changes the rows (connected first, so that it runs before the command).
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(0);
    connect(m_idle, &QTimer::timeout, this, &AccountAmountGrid::readAllReported);
    for (QPushButton* b : rowCommands()) connect(b, &QPushButton::clicked, this, [this] { readAllReported(); });
    grd_Post2gl->table()->viewport()->installEventFilter(this);
    const QScrollBar* scroll = grd_Post2gl->table()->verticalScrollBar();
    connect(scroll, &QScrollBar::valueChanged, this, &AccountAmountGrid::readInSight);
    connect(scroll, &QScrollBar::rangeChanged, this, &AccountAmountGrid::readInSight);

    // Copying changes no amount; the other commands recompute the totals.
    connectRowCommands(
        this, grd_Post2gl,
        [this] {
            numberRows();
            edited();
        },
        [this] {
            numberRows();
            calcTotals();
            edited();
        });

    connect(grd_Post2gl, &Matrixpad::CellEnter, this, &AccountAmountGrid::onCellEnter);
    connect(grd_Post2gl, &Matrixpad::CellLeave, this, &AccountAmountGrid::onCellLeave);
    connect(grd_Post2gl, &Matrixpad::CellTextChanged, this, &AccountAmountGrid::onTextChanged);
    connect(grd_Post2gl, &Matrixpad::CellFindClick, this, &AccountAmountGrid::onFind);
    connect(grd_Post2gl, &Matrixpad::CellAddClick, this, &AccountAmountGrid::onAdd);
    connect(grd_Post2gl, &Matrixpad::GridKeyDown, this, &AccountAmountGrid::onKeyDown);
    connect(grd_Post2gl, &Matrixpad::GridKeyPress, this, [this](int& ascii) {
        if (ascii > 31) edited();
    });
}

void AccountAmountGrid::setUpGrid() {
    Matrixpad& g = *grd_Post2gl;
    Filling filling(m_filling);
    // Headings, widths and row numbers told to the view at once, not cell by cell.
    g.setRedraw(false);
    const QStringList heads = {QStringLiteral("รหัสผังบัญชี"),   QStringLiteral("ชื่อผังบัญชี"), QStringLiteral("เดบิต (Dr)"),
                               QStringLiteral("เครดิต (Cr)"), QStringLiteral("แผนก"),    QStringLiteral("โครงการ"),
                               QStringLiteral("คำอธิบาย")};
    for (int c = colAccno; c <= colDescription; ++c) {
        g.setTextMatrix(0, c, heads[c - 1]);
        g.GotoCell(0, c);
        g.setCellAlignment(Matrixpad::AlignCenter);
        g.setCellFontBold(true);
    }
    const int widths[] = {480, 1575, 3690, 1420, 1420, 1340, 1340, 3000};
    for (int c = 0; c <= colDescription; ++c) g.setColWidth(c, widths[c]);
    if (!m_options.showDescription) g.setColWidth(colDescription, 0);
    g.setColAlignment(0, Matrixpad::AlignCenter);
    g.setColAlignment(colAccno, Matrixpad::AlignLeft);
    g.setColAlignment(colDebit, Matrixpad::AlignRight);
    g.setColAlignment(colCredit, Matrixpad::AlignRight);
    g.setColEditable(colAccname, false);
    for (int c : {colDepid, colProjectid}) g.setColEditable(c, m_options.editDimensions);
    if (m_options.readOnly)
        for (int c = colAccno; c <= colDescription; ++c) g.setColEditable(c, false);
    g.setColKind(colAccno, Matrixpad::KindCode);
    g.setColKind(colDebit, Matrixpad::KindNumber);
    g.setColKind(colCredit, Matrixpad::KindNumber);
    g.setRowHeight(0, 400);
    for (int r = 1; r < g.Rows(); ++r) g.setRowHeight(r, 350);
    numberRows();
    g.setRedraw(true);
    g.GotoCell(1, colAccno);
    // Every data row is blank, as setLines writes an empty line: the first lines shown (or the
    // empty grid of a new record) write only the cells that hold something.
    m_written = QVector<WrittenRow>(g.Rows() - 1);
    m_writtenAt = g.cellWrites();
}

void AccountAmountGrid::numberRows() {
    for (int r = 1; r < grd_Post2gl->Rows(); ++r) grd_Post2gl->setTextMatrix(r, 0, QString::number(r));
}

void AccountAmountGrid::setRowCount(int rows) {
    Matrixpad& g = *grd_Post2gl;
    const int before = g.Rows();
    if (rows + 1 == before) return;
    Filling filling(m_filling);
    // The rows added and numbered without a repaint or signal each.
    const bool redraw = g.Redraw();
    g.setRedraw(false);
    const quint64 writes = g.cellWrites();
    const bool known = m_writtenAt == writes && m_written.size() == before - 1 && !g.Editing();
    g.setRows(rows + 1);
    for (int r = before; r <= rows; ++r) g.setRowHeight(r, 350);
    // The rows kept hold what setLines wrote when nothing but the count changed them.
    const bool kept = known && g.cellWrites() == writes + 1;
    for (int r = before; r <= rows; ++r) g.setTextMatrix(r, 0, QString::number(r));
    g.setRedraw(redraw);
    if (!kept) return;
    m_written.resize(rows);
    m_writtenAt = g.cellWrites();
}

bool AccountAmountGrid::fits(int count) const { return count <= grd_Post2gl->Rows() - 1; }

void AccountAmountGrid::setLines(const QVector<AccountLine>& lines) { setLines(lines, -1); }

void AccountAmountGrid::setLines(const QVector<AccountLine>& lines, int rowCount) {
    if (!writeFirstLines(lines, rowCount)) writeLines(lines, rowCount);
}

// The sums of the lines' amounts as their cells show them (a negative amount shows two
// places); none past the range.
std::optional<std::pair<Decimal, Decimal>> AccountAmountGrid::shownSums(const QVector<AccountLine>& lines) {
    const auto shown = [](const Decimal& v) {
        return v.isNegative() ? cellAmount(showAmount(v)).value_or(Decimal()) : v;
    };
    try {
        std::pair<Decimal, Decimal> sums;
        for (const AccountLine& l : lines) {
            sums.first += shown(l.debit);
            sums.second += shown(l.credit);
        }
        return sums;
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

// A long list on a grid in sight: the lines in sight and a screenful below them written now,
// the rest kept to be written in idle time, once the grid has shown the first ones (or as
// soon as they come into sight, or anything reads, checks or changes the lines). The rows
// past the first keep what they held until then.
bool AccountAmountGrid::writeFirstLines(const QVector<AccountLine>& lines, int rowCount) {
    Matrixpad& g = *grd_Post2gl;
    // What a list shown before left to write is replaced.
    g.deferFill({});
    m_later.reset();
    if (m_reading || !isVisible() || g.Editing()) return false;
    const int first = 2 * rowsInSight();
    if (lines.size() <= first + first / 2) return false;
    const std::optional<std::pair<Decimal, Decimal>> sums = shownSums(lines);
    if (!sums) return false;
    const int n = int(lines.size());
    writeLines(lines.first(first), rowCount >= 0 ? std::max(rowCount, n) : std::max(g.Rows() - 1, n), first);
    m_linesRead = first;
    txtSumDr->setValue(sums->first);
    txtSumCr->setValue(sums->second);
    m_later = LaterLines{n, sums->first, sums->second, [lines](int from, int count) { return lines.mid(from, count); }};
    m_idleAfterPaint = true;
    // A read of the grid's cells by another hand writes the rest first.
    g.deferFill([this] { readAllReported(); });
    return true;
}

void AccountAmountGrid::writeLines(const QVector<AccountLine>& lines, int rowCount, int upTo) {
    Matrixpad& g = *grd_Post2gl;
    g.deferFill({});  // what it would write is replaced
    Filling filling(m_filling);
    m_later.reset();
    m_idleAfterPaint = false;
    m_idle->stop();
    g.setRedraw(false);
    // A cell being typed is dropped with the old lines.
    if (g.Editing()) g.ClearCells();
    // The rows asked for, or more lines than rows: the grid grows to hold them all.
    if (rowCount >= 0)
        setRowCount(std::max(rowCount, int(lines.size())));
    else if (lines.size() > g.Rows() - 1)
        setRowCount(int(lines.size()));
    // Every cell written in one pass; one that keeps its text is left as it is, and while
    // nothing else has written the grid since the last pass, a cell whose value is the one
    // written then is not looked at. The totals are summed from the amounts as written, as
    // calcTotals reads them back.
    const int n = int(lines.size());
    const int rows = g.Rows() - 1;
    const bool known = m_writtenAt == g.cellWrites() && m_written.size() == rows;
    if (!known) m_written = QVector<WrittenRow>(rows);
    std::optional<std::pair<Decimal, Decimal>> sums{{Decimal(), Decimal()}};
    const AccountLine blank;
    std::optional<std::pair<Decimal, Decimal>> none;
    // Rows left unwritten keep their cells; they are taken as unknown unless they held what
    // was noted of them.
    const int last = upTo < 0 || !known ? rows : std::min(upTo, rows);
    for (int r = 1; r <= last; ++r) writeRow(r, r <= n ? lines[r - 1] : blank, known, r <= n ? sums : none);
    if (!known) numberRows();
    m_writtenAt = g.cellWrites();
    g.setRedraw(true);
    if (upTo >= 0) return;  // the caller shows the sums of every line
    if (!sums) {
        calcTotals();  // tells the sum past the range
        return;
    }
    txtSumDr->setValue(sums->first);
    txtSumCr->setValue(sums->second);
}

void AccountAmountGrid::writeRow(int r, const AccountLine& l, bool known,
                                 std::optional<std::pair<Decimal, Decimal>>& sums) {
    Matrixpad& g = *grd_Post2gl;
    WrittenRow& w = m_written[r - 1];
    const auto text = [&](int col, const QString& now, QString& was) {
        if (known && now == was) return;
        g.setTextMatrix(r, col, now);
        was = now;
    };
    const auto amount = [&](int col, const Decimal& now, Decimal& was, QString& shown, std::optional<Decimal>& value) {
        if (known && now == was) return;
        const QString t = showAmount(now);
        g.setTextMatrix(r, col, t);
        was = now;
        if (!known || t != shown) value = cellAmount(t);
        shown = t;
    };
    text(colAccno, l.accno, w.line.accno);
    text(colAccname, l.accname, w.line.accname);
    amount(colDebit, l.debit, w.line.debit, w.debit, w.debitValue);
    amount(colCredit, l.credit, w.line.credit, w.credit, w.creditValue);
    text(colDepid, l.depid, w.line.depid);
    text(colProjectid, l.projectid, w.line.projectid);
    text(colDescription, l.description, w.line.description);
    if (sums) try {
            sums->first += w.debitValue.value_or(Decimal());
            sums->second += w.creditValue.value_or(Decimal());
        } catch (const std::overflow_error&) {
            sums.reset();
        }
}

QVector<AccountLine> AccountAmountGrid::lines() {
    readAll();
    const Matrixpad& g = *grd_Post2gl;
    QVector<AccountLine> out;
    for (int r = 1; r < g.Rows(); ++r) {
        AccountLine l;
        l.accno = g.TextMatrix(r, colAccno).trimmed();
        l.accname = g.TextMatrix(r, colAccname).trimmed();
        const QString dr = g.TextMatrix(r, colDebit).trimmed();
        const QString cr = g.TextMatrix(r, colCredit).trimmed();
        l.debit = cellAmount(dr).value_or(Decimal());
        l.credit = cellAmount(cr).value_or(Decimal());
        l.depid = g.TextMatrix(r, colDepid).trimmed();
        l.projectid = g.TextMatrix(r, colProjectid).trimmed();
        l.description = g.TextMatrix(r, colDescription).trimmed();
        l.row = r;
        if (l.accno.isEmpty() && dr.isEmpty() && cr.isEmpty() && l.depid.isEmpty() && l.projectid.isEmpty() &&
            l.description.isEmpty())
            continue;
        out.append(l);
    }
    return out;
}

void AccountAmountGrid::setLines(const QVector<AccountLine>& first, LaterLines later) {
    // The grid grows to hold every line, read or not.
    if (later.total > grd_Post2gl->Rows() - 1) setRowCount(later.total);
    writeLines(first, -1);
    if (first.size() >= later.total || !later.read) return;
    m_linesRead = int(first.size());
    txtSumDr->setValue(later.debit);
    txtSumCr->setValue(later.credit);
    m_later = std::move(later);
    // The idle reading starts once the grid has shown the first lines.
    m_idleAfterPaint = true;
}

bool AccountAmountGrid::eventFilter(QObject* watched, QEvent* event) {
    if (m_idleAfterPaint && event->type() == QEvent::Paint && m_later) {
        m_idleAfterPaint = false;
        m_idle->start();
    }
    return QWidget::eventFilter(watched, event);
}

int AccountAmountGrid::rowsInSight() const {
    const QTableWidget* t = grd_Post2gl->table();
    int height = t->viewport()->height();
    if (!t->isVisible() || height <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        height = screen ? screen->availableGeometry().height() : 1080;
    }
    const int row = std::max(1, t->rowCount() > 0 ? t->rowHeight(0) : 1);
    return height / row + 1;
}

// The rest is read with the first lines again, all in one statement, so that the grid
// holds the lines of one moment: another workstation's save between the first read and
// this one leaves no mix of the two.
void AccountAmountGrid::readAll() {
    if (!m_later || m_reading) return;
    Filling reading(m_reading);
    const QVector<AccountLine> all = m_later->read(0, std::numeric_limits<int>::max());
    writeLines(all, -1);
}

bool AccountAmountGrid::readAllReported() {
    try {
        readAll();
        return true;
    } catch (const std::exception& e) {
        m_idle->stop();
        us_show_error(QStringLiteral("AccountAmountGrid"), e);
        return false;
    }
}

void AccountAmountGrid::readInSight() {
    if (!m_later) return;
    const QTableWidget* t = grd_Post2gl->table();
    const int below = t->rowAt(t->viewport()->height() - 1);
    const int last = below < 0 ? t->rowCount() : below + 1;
    // The rows in sight and a screenful below them hold lines read.
    if (last + rowsInSight() > m_linesRead) readAllReported();
}

int AccountAmountGrid::invalidAmountRow() {
    readAll();
    const Matrixpad& g = *grd_Post2gl;
    for (int r = 1; r < g.Rows(); ++r)
        if (!cellAmount(g.TextMatrix(r, colDebit)) || !cellAmount(g.TextMatrix(r, colCredit))) return r;
    return 0;
}

void AccountAmountGrid::clear() { writeLines({}, -1); }

Decimal AccountAmountGrid::totalDebit() const { return txtSumDr->Value(); }
Decimal AccountAmountGrid::totalCredit() const { return txtSumCr->Value(); }

// A sum past the range (rows pasted) keeps the totals shown and says so.
void AccountAmountGrid::calcTotals() {
    if (!readAllReported()) return;
    const Matrixpad& g = *grd_Post2gl;
    if (!sumsFit(g, colDebit, colCredit)) {
        MsgBox(decimalOutOfRangeMessage(), MsgStyle::OkOnly + MsgStyle::Exclamation);
        return;
    }
    Decimal dr, cr;
    for (int r = 1; r < g.Rows(); ++r) {
        dr += cellAmount(g.TextMatrix(r, colDebit)).value_or(Decimal());
        cr += cellAmount(g.TextMatrix(r, colCredit)).value_or(Decimal());
    }
    txtSumDr->setValue(dr);
    txtSumCr->setValue(cr);
}

void AccountAmountGrid::balance() {
    if (!readAllReported()) return;
    Matrixpad& g = *grd_Post2gl;
    calcTotals();
    const Decimal diff = totalDebit() - totalCredit();
    const Decimal shown = diff.abs().rounded(2);
    if (shown.isZero()) return;
    for (int r = 1; r < g.Rows(); ++r) {
        if (!cellAmount(g.TextMatrix(r, colDebit)).value_or(Decimal()).isZero() ||
            !cellAmount(g.TextMatrix(r, colCredit)).value_or(Decimal()).isZero())
            continue;
        {
            Filling filling(m_filling);
            g.setTextMatrix(r, diff.isNegative() ? colDebit : colCredit, showAmount(shown));
        }
        calcTotals();
        edited();
        return;
    }
}

void AccountAmountGrid::goToRow(int row, int col) {
    readAllReported();
    grd_Post2gl->GotoCell(row, col);
    grd_Post2gl->SetFocus();
}

void AccountAmountGrid::edited() {
    if (m_filling == 0) emit changed();
}

void AccountAmountGrid::onCellEnter() {
    const Matrixpad& g = *grd_Post2gl;
    const int r = g.Row();
    if (r < 1) return;
    m_oldAccno = g.TextMatrix(r, colAccno);
    m_oldDebit = g.TextMatrix(r, colDebit);
    m_oldCredit = g.TextMatrix(r, colCredit);
}

// An amount left is shown formatted; a changed account or amount recomputes the totals.
void AccountAmountGrid::onCellLeave() {
    Matrixpad& g = *grd_Post2gl;
    const int r = g.Row();
    const int c = g.Col();
    if (r < 1 || m_filling > 0) return;
    QString old;
    if (c == colAccno) {
        old = m_oldAccno;
    } else if (c == colDebit || c == colCredit) {
        const QString text = g.TextMatrix(r, c);
        old = c == colDebit ? m_oldDebit : m_oldCredit;
        // An amount past the column, or one that takes a total past it, is refused.
        if (text != old && (Decimal::isPastRange(text) || !sumsFit(g, colDebit, colCredit))) {
            {
                Filling filling(m_filling);
                g.setTextMatrix(r, c, old);
            }
            MsgBox(decimalOutOfRangeMessage(), MsgStyle::OkOnly + MsgStyle::Exclamation);
            return;
        }
        if (const std::optional<Decimal> v = cellAmount(text); v && !text.trimmed().isEmpty()) {
            Filling filling(m_filling);
            g.setTextMatrix(r, c, v->isZero() ? QString() : v->format(v->hasPlacesBeyond(2) ? 4 : 2));
        }
    } else {
        return;
    }
    if (g.TextMatrix(r, c) != old) {
        calcTotals();
        if (c == colAccno) m_oldAccno = g.TextMatrix(r, c);
        if (c == colDebit) m_oldDebit = g.TextMatrix(r, c);
        if (c == colCredit) m_oldCredit = g.TextMatrix(r, c);
        edited();
    }
}

void AccountAmountGrid::onTextChanged() {
    Matrixpad& g = *grd_Post2gl;
    if (g.Col() != colAccno || g.Row() < 1) return;
    const QString code = g.Editing() ? g.EditText() : g.TextMatrix(g.Row(), colAccno);
    QString name;
    try {
        name = codeName(CodeKind::Account, code.trimmed());
    } catch (const std::exception&) {
        // An unknown account shows no name.
    }
    g.setTextMatrix(g.Row(), colAccname, name);
}

void AccountAmountGrid::onFind() {
    Matrixpad& g = *grd_Post2gl;
    const int r = g.Row();
    if (r < 1 || m_options.readOnly || !readAllReported()) return;
    if (g.Col() == colAccno) {
        const QString current = g.Editing() ? g.EditText() : g.TextMatrix(r, colAccno);
        QString picked = current;
        try {
            picked = searchCode(CodeKind::Account, current);
        } catch (const std::exception&) {
            // The search reports its own failures; the cell keeps its text.
        }
        if (g.Editing()) g.setEditText(picked);
        g.setTextMatrix(r, colAccno, picked);
        onTextChanged();
        if (picked != m_oldAccno) calcTotals();
        edited();
    }
    g.SetFocus();
}

void AccountAmountGrid::onAdd() {
    if (grd_Post2gl->Col() == colAccno && !m_options.readOnly) showMasterForm(codeLookup(CodeKind::Account).window);
}

void AccountAmountGrid::onKeyDown(int& keyCode, int shift) {
    Q_UNUSED(shift);
    // A key may change the lines: the rest come first.
    if (!readAllReported()) {
        keyCode = 0;
        return;
    }
    const int col = grd_Post2gl->Col();
    if (keyCode == kF9 && m_options.balanceCommand && !m_options.readOnly && (col == colDebit || col == colCredit)) {
        grd_Post2gl->CommitEdit();
        balance();
    }
    if (col != colAccno) return;
    if (keyCode == kF7) onFind();
    if (keyCode == kF8) onAdd();
}
