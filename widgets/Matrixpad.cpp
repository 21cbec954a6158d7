#include "widgets/Matrixpad.h"

#include "core/SvError.h"
#include "widgets/MeasuredHeads.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

// Layout: grid row 0 is the table's horizontal header, grid column 0 its vertical header,
// grid cell (r, c) with r, c >= 1 is table cell (r - 1, c - 1); the corner cell (0, 0) is
// kept as text only.
//
// Events: CellEnter follows every change of the current data cell, by the user or the
// program. A commit of the cell editor raises CellUpdate and CellTextChanged when the text
// changed, then CellLeave; moving away from a cell that had no commit since it was entered
// raises CellLeave first. A program write into the current cell raises CellUpdate and
// CellTextChanged while drawing and the editor are on; bulk fills turn drawing off and stay
// quiet. Row operations, Clear and the row/column counts raise no cell events.
//
// Keys: Enter (and Tab) commit and move to the next editable cell to the right, then on
// the following rows; Shift+Tab goes back; Home and End go to the row's first and last
// editable cell. F7/F8 are only passed on through GridKeyDown:
// the forms run their find and add handlers from there themselves.

namespace {
constexpr int kTwipsPerInch = 1440;
constexpr int kMaxEventDepth = 8;

int twipsToPx(int twips, int dpi) { return twips <= 0 ? 0 : qMax(1, qRound(twips * double(dpi) / kTwipsPerInch)); }
int pxToTwips(int px, int dpi) { return qRound(px * double(kTwipsPerInch) / dpi); }

Qt::Alignment qtAlignment(int a) {
    Qt::Alignment h = Qt::AlignLeft;
    if (a == 3 || a == 4 || a == 5)
        h = Qt::AlignHCenter;
    else if (a == 6 || a == 7 || a == 8)
        h = Qt::AlignRight;
    Qt::Alignment v = Qt::AlignVCenter;
    if (a == 0 || a == 3 || a == 6)
        v = Qt::AlignTop;
    else if (a == 2 || a == 5 || a == 8)
        v = Qt::AlignBottom;
    return h | v;
}

// A data cell or a heading: its text kept as a string of its own, so that a fill with the
// views told once afterwards writes it without telling the model cell by cell.
class CellItem final : public QTableWidgetItem {
public:
    static constexpr int kType = QTableWidgetItem::UserType + 1;
    explicit CellItem(const QString& text = QString()) : QTableWidgetItem(kType), m_text(text) {}
    QTableWidgetItem* clone() const override {
        auto* copy = new CellItem(m_text);
        static_cast<QTableWidgetItem&>(*copy) = *this;  // the roles and flags; the type stays
        return copy;
    }
    QVariant data(int role) const override {
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(m_text) : QTableWidgetItem::data(role);
    }
    void setData(int role, const QVariant& value) override {
        if (role != Qt::DisplayRole && role != Qt::EditRole) {
            QTableWidgetItem::setData(role, value);
            return;
        }
        const QString text = value.toString();
        if (text == m_text) return;
        m_text = text;
        // The model tells its views of a change through a role of the item's own.
        QTableWidgetItem::setData(kChangeRole, ++m_changes);
    }
    const QString& cellText() const { return m_text; }
    // Only while the views are told of the cell afterwards.
    void setTextUntold(const QString& text) { m_text = text; }

private:
    static constexpr int kChangeRole = Qt::UserRole + 0x4d50;
    QString m_text;
    quint64 m_changes = 0;
};

const CellItem* cellItem(const QTableWidgetItem* it) {
    return it && it->type() == CellItem::kType ? static_cast<const CellItem*>(it) : nullptr;
}

bool isNumberChar(int ch) { return (ch >= '0' && ch <= '9') || ch == '.' || ch == ',' || ch == '-' || ch == '+'; }

// The character a key event types, as GridKeyPress passes it (0: none).
int keyAscii(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    const int u = t.at(0).unicode();
    return u == 127 ? 0 : u;
}

// The heading column: at a fixed width its size hint is that width and one section's height,
// not the largest of the texts of every row (measured again after each change of them).
class RowHeads : public MeasuredHeads {
public:
    explicit RowHeads(QWidget* parent) : MeasuredHeads(Qt::Vertical, parent) {}

protected:
    QSize measure() const override {
        if (minimumWidth() != maximumWidth() || count() == 0) return QHeaderView::sizeHint();
        measuredFirstOnly();
        return QSize(maximumWidth(), sectionSizeFromContents(0).height());
    }
};

// The line editor of a cell: keys it does not use stay with it instead of reaching the form.
class MatrixEditor : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        QLineEdit::keyPressEvent(e);
        e->accept();
    }
};
}  // namespace

struct Matrixpad::Impl {
    class Table;
    class Delegate;

    struct Column {
        int kind = KindText;
        int alignment = AlignGeneral;
        bool editable = true;
        int twips = -1;  // -1: the table's own width
    };

    Matrixpad* q = nullptr;
    Table* table = nullptr;
    Delegate* delegate = nullptr;
    QToolButton* findButton = nullptr;
    QToolButton* addButton = nullptr;
    QToolButton* dateButton = nullptr;
    QPointer<QLineEdit> editor;
    QMetaObject::Connection focusConnection;

    QString corner;
    QVector<Column> columns;  // by grid column
    QVector<int> rowTwips;    // by grid row; -1: the table's own height
    int row = 1;
    int col = 1;
    bool redraw = true;
    bool showEditor = true;
    bool leaveDue = false;    // CellEnter raised for the current cell, CellLeave not yet
    int quiet = 0;            // no cell events, no current-cell tracking
    bool forwarding = false;  // a key the grid already raised is passed on
    bool formKeys = true;     // the form's key preview
    int eventDepth = 0;
    int moveSerial = 0;
    QStringList rowStore;
    bool hasRowStore = false;
    std::function<void()> pendingFill;  // cells not yet written, see deferFill
    bool ownerClears = false;
    quint64 cellWrites = 0;  // see Matrixpad::cellWrites
    int buttonsHeld = 0;     // the cell buttons placed once at the end, not per row sized
    int shownRows = 0;       // the lines kept room for, see setShownRows
    // While the grid is not redrawn its cells are written without a signal each; the views
    // hear of them in one signal per range (table rows from 0, header sections).
    struct Range {
        int first = -1, last = -1, left = -1, right = -1;
        void add(int r, int c) {
            first = first < 0 ? r : std::min(first, r);
            last = std::max(last, r);
            left = left < 0 ? c : std::min(left, c);
            right = std::max(right, c);
        }
    };
    Range cellsWritten, rowHeads, colHeads;

    int rows() const;
    int cols() const { return int(columns.size()); }
    bool isData(int r, int c) const { return r >= 1 && c >= 1 && r < rows() && c < cols(); }
    void checkCell(int r, int c, const char* member) const;
    bool canEdit(int c) const {
        return showEditor && c >= 1 && c < cols() && columns[c].editable && columns[c].twips != 0;
    }
    Qt::Alignment cellAlignment(const QModelIndex& index) const;

    QTableWidgetItem* item(int r, int c, bool create);
    // Sets the look of a cell (made if need be); while the grid is not redrawn, told with the
    // cells written, in one signal per range.
    void formatCell(int r, int c, const std::function<void(QTableWidgetItem*)>& format);
    void announce();
    QString cellText(int r, int c) const;
    QString editorText(const QLineEdit* ed) const;
    void writeCell(int r, int c, const QString& text);

    void commit(int r, int c, const QString& text);
    void finishEdit(bool commit);
    void onCurrentMoved(const QModelIndex& current);
    void syncCurrent();
    void moveToEditable(bool forward);
    // Moves to the current row's first (or last) editable shown cell; false when it has none.
    bool rowEndEditable(bool first);
    bool raiseKeys(QKeyEvent* e, QWidget* target);
    void changed();
    void updateButtons();
    int buttonWidth(const QRect& cell) const { return qMin(cell.height(), qMax(10, cell.width() / 4)); }
    // The kind of the current cell when it shows buttons: KindCode, KindDate or KindText (none).
    int buttonsWanted() const {
        if (!isData(row, col) || !canEdit(col)) return KindText;
        const int k = columns[col].kind;
        return k == KindCode || k == KindDate ? k : int(KindText);
    }
    void ensureHeaderItems();
    void applyColumnWidth(int c);
    void applyRowHeight(int r);
};

class Matrixpad::Impl::Table : public QTableWidget {
public:
    Table(Impl* d, QWidget* parent) : QTableWidget(parent), d(d) {}

    void commitAndClose(QWidget* ed, bool commit) {
        if (commit) commitData(ed);
        if (d->editor == ed) closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
    void navigate(QKeyEvent* e) {
        CursorAction a = MoveDown;
        switch (e->key()) {
            case Qt::Key_Up:
                a = MoveUp;
                break;
            case Qt::Key_PageUp:
                a = MovePageUp;
                break;
            case Qt::Key_PageDown:
                a = MovePageDown;
                break;
            default:
                break;
        }
        const QModelIndex i = moveCursor(a, e->modifiers());
        if (i.isValid()) setCurrentIndex(i);
    }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        // The base commits and closes an editor of the previous cell first.
        QTableWidget::currentChanged(current, previous);
        d->onCurrentMoved(current);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!d->forwarding && d->raiseKeys(e, this)) {
            e->accept();
            return;
        }
        switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                d->moveToEditable(true);
                e->accept();
                return;
            case Qt::Key_Tab:
            case Qt::Key_Backtab: {
                const int before = d->moveSerial;
                d->moveToEditable(e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier));
                // No cell left that way: the focus moves on to the next control.
                if (before == d->moveSerial)
                    e->ignore();
                else
                    e->accept();
                return;
            }
            case Qt::Key_Home:
            case Qt::Key_End:
                // The row's first or last cell that takes typing, not a locked or hidden one.
                if (!(e->modifiers() & Qt::ControlModifier) && d->isData(d->row, d->col) &&
                    d->rowEndEditable(e->key() == Qt::Key_Home)) {
                    e->accept();
                    return;
                }
                break;
            default:
                break;
        }
        const QString t = e->text();
        const bool typing = !t.isEmpty() && t.at(0).isPrint() &&
                            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typing && (!d->canEdit(d->col) || !currentIndex().isValid())) {
            e->accept();  // no search by typed letters
            return;
        }
        const bool was = d->forwarding;
        d->forwarding = true;
        QTableWidget::keyPressEvent(e);
        d->forwarding = was;
        e->accept();
    }
    // A click on the current cell opens its editor at once. The view's own click trigger
    // waits for a double click first and drops a key typed meanwhile.
    void mousePressEvent(QMouseEvent* e) override {
        const QModelIndex at = indexAt(e->position().toPoint());
        m_clickOnCurrent = at.isValid() && at == currentIndex() && e->button() == Qt::LeftButton;
        QTableWidget::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QTableWidget::mouseReleaseEvent(e);
        const QModelIndex at = indexAt(e->position().toPoint());
        if (m_clickOnCurrent && at.isValid() && at == currentIndex() && !d->editor) edit(at);
        m_clickOnCurrent = false;
    }
    void scrollContentsBy(int dx, int dy) override {
        QTableWidget::scrollContentsBy(dx, dy);
        d->updateButtons();
    }
    void updateGeometries() override {
        QTableWidget::updateGeometries();
        d->updateButtons();
    }

private:
    Impl* d;
    bool m_clickOnCurrent = false;
};

class Matrixpad::Impl::Delegate : public QStyledItemDelegate {
public:
    Delegate(Impl* d, QObject* parent) : QStyledItemDelegate(parent), d(d) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int c = index.column() + 1;
        if (!d->canEdit(c)) return nullptr;
        auto* ed = new MatrixEditor(parent);
        ed->setFrame(false);
        ed->setAlignment(d->cellAlignment(index));
        if (d->columns[c].kind == KindNumber) {
            static const QRegularExpression number(QStringLiteral("[-+]?[0-9,]*\\.?[0-9]*"));
            ed->setValidator(new QRegularExpressionValidator(number, ed));
        } else if (d->columns[c].kind == KindDate) {
            ed->setInputMask(QStringLiteral("00/00/0000;_"));
        }
        QObject::connect(ed, &QLineEdit::textEdited, d->q, [q = d->q] { emit q->EditChange(); });
        d->editor = ed;
        d->leaveDue = true;
        for (QToolButton* b : {d->findButton, d->addButton, d->dateButton}) b->raise();
        return ed;
    }
    void setEditorData(QWidget* ed, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(ed)->setText(d->cellText(index.row() + 1, index.column() + 1));
    }
    void setModelData(QWidget* ed, QAbstractItemModel*, const QModelIndex& index) const override {
        d->commit(index.row() + 1, index.column() + 1, d->editorText(static_cast<QLineEdit*>(ed)));
    }
    void updateEditorGeometry(QWidget* ed, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QRect r = option.rect;
        const int c = index.column() + 1;
        if (d->columns.value(c).kind == KindCode) r.setRight(r.right() - 2 * d->buttonWidth(r));
        if (d->columns.value(c).kind == KindDate) r.setRight(r.right() - d->buttonWidth(r));
        ed->setGeometry(r);
    }
    void destroyEditor(QWidget* ed, const QModelIndex& index) const override {
        if (d->editor == ed) d->editor = nullptr;
        QStyledItemDelegate::destroyEditor(ed, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = d->cellAlignment(index);
    }
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::KeyPress && !d->forwarding) {
            auto* e = static_cast<QKeyEvent*>(ev);
            QPointer<QWidget> ed = qobject_cast<QWidget*>(obj);
            if (d->raiseKeys(e, ed)) return true;
            if (!ed || ed != d->editor) return true;  // a handler closed the editor
            switch (e->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    d->table->commitAndClose(ed, true);
                    d->moveToEditable(true);
                    return true;
                case Qt::Key_Tab:
                case Qt::Key_Backtab:
                    d->table->commitAndClose(ed, true);
                    d->moveToEditable(e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier));
                    return true;
                case Qt::Key_Up:
                case Qt::Key_Down:
                case Qt::Key_PageUp:
                case Qt::Key_PageDown:
                    d->table->commitAndClose(ed, true);
                    d->table->navigate(e);
                    return true;
                default:
                    break;
            }
        }
        return QStyledItemDelegate::eventFilter(obj, ev);
    }

private:
    Impl* d;
};

int Matrixpad::Impl::rows() const { return table->rowCount() + 1; }

void Matrixpad::Impl::checkCell(int r, int c, const char* member) const {
    if (r < 0 || c < 0 || r >= rows() || c >= cols())
        throw SvError(381, QStringLiteral("Subscript out of range"),
                      QStringLiteral("Matrixpad.") + QLatin1String(member));
}

Qt::Alignment Matrixpad::Impl::cellAlignment(const QModelIndex& index) const {
    const QVariant own = index.data(Qt::TextAlignmentRole);
    if (own.isValid()) return Qt::Alignment(own.toInt());
    const Column col = columns.value(index.column() + 1);
    if (col.alignment >= 0 && col.alignment <= 8) return qtAlignment(col.alignment);
    return (col.kind == KindNumber ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QTableWidgetItem* Matrixpad::Impl::item(int r, int c, bool create) {
    QTableWidgetItem* it = nullptr;
    if (r == 0)
        it = table->horizontalHeaderItem(c - 1);
    else if (c == 0)
        it = table->verticalHeaderItem(r - 1);
    else
        it = table->item(r - 1, c - 1);
    if (it || !create) return it;
    it = new CellItem;
    if (r == 0)
        table->setHorizontalHeaderItem(c - 1, it);
    else if (c == 0)
        table->setVerticalHeaderItem(r - 1, it);
    else
        table->setItem(r - 1, c - 1, it);
    return it;
}

void Matrixpad::Impl::formatCell(int r, int c, const std::function<void(QTableWidgetItem*)>& format) {
    std::optional<QSignalBlocker> quietModel;
    if (!redraw) {
        quietModel.emplace(table->model());
        (r == 0 ? colHeads : c == 0 ? rowHeads : cellsWritten).add(r - 1, c - 1);
    }
    if (QTableWidgetItem* it = item(r, c, true)) format(it);
}

QString Matrixpad::Impl::cellText(int r, int c) const {
    if (r == 0 && c == 0) return corner;
    const QTableWidgetItem* it = r == 0   ? table->horizontalHeaderItem(c - 1)
                                 : c == 0 ? table->verticalHeaderItem(r - 1)
                                          : table->item(r - 1, c - 1);
    if (const CellItem* cell = cellItem(it)) return cell->cellText();
    return it ? it->text() : QString();
}

// A date editor left without a digit holds no date; a half-typed one keeps its digits.
QString Matrixpad::Impl::editorText(const QLineEdit* ed) const {
    if (ed->inputMask().isEmpty()) return ed->text();
    const QString t = ed->text();
    for (QChar ch : t)
        if (ch.isDigit()) return t;
    return QString();
}

void Matrixpad::Impl::writeCell(int r, int c, const QString& text) {
    ++cellWrites;
    if (r == 0 && c == 0) {
        corner = text;
        return;
    }
    std::optional<QSignalBlocker> quietModel;
    if (!redraw) {
        quietModel.emplace(table->model());
        (r == 0 ? colHeads : c == 0 ? rowHeads : cellsWritten).add(r - 1, c - 1);
    }
    if (r >= 1 && c >= 1 && !text.isEmpty() && !table->item(r - 1, c - 1)) {
        table->setItem(r - 1, c - 1, new CellItem(text));  // one change, not two
        return;
    }
    QTableWidgetItem* it = item(r, c, !text.isEmpty());
    if (!it) return;
    // A heading too: the table's model looks a heading up among all the others at each change
    // it is told of, so that numbering every row one by one would take a time growing with
    // the square of the rows.
    auto* cell = it->type() == CellItem::kType ? static_cast<CellItem*>(it) : nullptr;
    if (cell && !redraw) {
        cell->setTextUntold(text);  // announce() tells the views of the range written
        return;
    }
    if (it->text() != text) it->setText(text);
}

// The cells and headings written while the grid was not redrawn, told to its views.
void Matrixpad::Impl::announce() {
    QAbstractItemModel* m = table->model();
    const int rowCount = table->rowCount(), colCount = table->columnCount();
    if (cellsWritten.last >= 0 && rowCount > 0 && colCount > 0) {
        const int first = std::min(cellsWritten.first, rowCount - 1), last = std::min(cellsWritten.last, rowCount - 1);
        const int left = std::min(cellsWritten.left, colCount - 1), right = std::min(cellsWritten.right, colCount - 1);
        emit m->dataChanged(m->index(first, left), m->index(last, right));
    }
    if (rowHeads.last >= 0 && rowCount > 0)
        emit m->headerDataChanged(Qt::Vertical, std::min(rowHeads.first, rowCount - 1),
                                  std::min(rowHeads.last, rowCount - 1));
    if (colHeads.right >= 0 && colCount > 0)
        emit m->headerDataChanged(Qt::Horizontal, std::min(colHeads.left, colCount - 1),
                                  std::min(colHeads.right, colCount - 1));
    cellsWritten = rowHeads = colHeads = Range();
}

void Matrixpad::Impl::changed() {
    if (eventDepth >= kMaxEventDepth) return;
    ++eventDepth;
    emit q->CellUpdate(0);
    emit q->CellTextChanged();
    --eventDepth;
}

void Matrixpad::Impl::commit(int r, int c, const QString& text) {
    const QString old = cellText(r, c);
    writeCell(r, c, text);
    if (quiet) return;
    // The editor belongs to the current cell; name it for the handlers either way.
    row = r;
    col = c;
    if (old != text) changed();
    leaveDue = false;
    emit q->CellLeave();
}

void Matrixpad::Impl::finishEdit(bool commitText) {
    if (QLineEdit* ed = editor) table->commitAndClose(ed, commitText);
}

void Matrixpad::Impl::onCurrentMoved(const QModelIndex& current) {
    if (quiet) return;
    const int serial = ++moveSerial;
    if (leaveDue && isData(row, col)) {
        leaveDue = false;
        emit q->CellLeave();
        if (serial != moveSerial) return;  // the handler moved the current cell itself
    }
    if (!current.isValid()) {
        updateButtons();
        return;
    }
    row = current.row() + 1;
    col = current.column() + 1;
    leaveDue = true;
    updateButtons();
    emit q->CellEnter();
}

void Matrixpad::Impl::syncCurrent() {
    ++quiet;
    if (row >= rows()) row = rows() - 1;
    if (col >= cols()) col = cols() - 1;
    if (isData(row, col))
        table->setCurrentCell(row - 1, col - 1);
    else
        table->setCurrentIndex(QModelIndex());
    --quiet;
    updateButtons();
}

void Matrixpad::Impl::moveToEditable(bool forward) {
    const int nc = cols();
    int r = row;
    int c = col;
    if (r < 1) {
        r = 1;
        c = forward ? 0 : nc;
    }
    for (;;) {
        c += forward ? 1 : -1;
        if (c >= nc) {
            c = 1;
            ++r;
        } else if (c < 1) {
            c = nc - 1;
            --r;
        }
        if (r < 1 || r >= rows()) break;
        if (canEdit(c) && !table->isColumnHidden(c - 1)) {
            q->GotoCell(r, c);
            return;
        }
    }
}

bool Matrixpad::Impl::rowEndEditable(bool first) {
    const int nc = cols();
    for (int i = 1; i < nc; ++i) {
        const int c = first ? i : nc - i;
        if (canEdit(c) && !table->isColumnHidden(c - 1)) {
            q->GotoCell(row, c);
            return true;
        }
    }
    return false;
}

bool Matrixpad::Impl::raiseKeys(QKeyEvent* e, QWidget* target) {
    if (eventDepth >= kMaxEventDepth) return false;
    ++eventDepth;
    bool swallowed = false;
    int code = keyCodeOf(e);
    formKeys = code == 27;
    if (code != 0) {
        emit q->GridKeyDown(code, shiftOf(e->modifiers()));
        swallowed = code == 0;
    }
    const int ascii = swallowed ? 0 : keyAscii(e);
    if (ascii != 0) {
        int a = ascii;
        emit q->GridKeyPress(a);
        if (a == 0) {
            swallowed = true;
        } else if (a >= 32 && columns.value(col).kind == KindNumber && isData(row, col) && !isNumberChar(a)) {
            swallowed = true;  // number cells take number characters only
        } else if (a != ascii && target) {
            // The handler put another character in place of the typed one.
            const int key = (a >= 'a' && a <= 'z') ? a - 32 : a;
            QKeyEvent other(QEvent::KeyPress, key, e->modifiers(), QString(QChar(char16_t(a))));
            const bool was = forwarding;
            forwarding = true;
            QCoreApplication::sendEvent(target, &other);
            forwarding = was;
            swallowed = true;
        }
    }
    --eventDepth;
    return swallowed;
}

// While the grid is not redrawn its buttons are left as they are (nothing of the table is
// painted meanwhile): turning the redraw on places them once for all the writes between.
void Matrixpad::Impl::updateButtons() {
    if (!findButton || buttonsHeld || !redraw) return;
    const int kind = buttonsWanted();
    bool show = kind != KindText && table->currentIndex().isValid() && !table->isColumnHidden(col - 1);
    QRect r;
    if (show) {
        r = table->visualRect(table->model()->index(row - 1, col - 1));
        show = r.isValid() && table->viewport()->rect().intersects(r);
    }
    const bool code = show && kind == KindCode;
    const bool date = show && kind == KindDate;
    findButton->setVisible(code);
    addButton->setVisible(code);
    dateButton->setVisible(date);
    if (!show) return;
    const int w = buttonWidth(r);
    if (code) {
        findButton->setGeometry(r.right() - 2 * w + 1, r.top(), w, r.height());
        addButton->setGeometry(r.right() - w + 1, r.top(), w, r.height());
        findButton->raise();
        addButton->raise();
    } else {
        dateButton->setGeometry(r.right() - w + 1, r.top(), w, r.height());
        dateButton->raise();
    }
}

// Blank headings in one signal per heading, not one per section.
void Matrixpad::Impl::ensureHeaderItems() {
    {
        const QSignalBlocker quietModel(table->model());
        for (int i = 0; i < table->rowCount(); ++i)
            if (!table->verticalHeaderItem(i)) {
                table->setVerticalHeaderItem(i, new CellItem);
                rowHeads.add(i, 0);
            }
        for (int i = 0; i < table->columnCount(); ++i)
            if (!table->horizontalHeaderItem(i)) {
                table->setHorizontalHeaderItem(i, new CellItem);
                colHeads.add(0, i);
            }
    }
    if (redraw) announce();
}

void Matrixpad::Impl::applyColumnWidth(int c) {
    const int twips = columns[c].twips;
    if (twips < 0) return;
    const int px = twipsToPx(twips, q->logicalDpiX());
    if (c == 0) {
        table->verticalHeader()->setVisible(px > 0);
        if (px > 0) table->verticalHeader()->setFixedWidth(px);
        return;
    }
    table->setColumnHidden(c - 1, px == 0);
    if (px > 0) table->setColumnWidth(c - 1, px);
}

void Matrixpad::Impl::applyRowHeight(int r) {
    const int twips = rowTwips.value(r, -1);
    if (twips < 0) return;
    const int px = twipsToPx(twips, q->logicalDpiY());
    if (r == 0) {
        table->horizontalHeader()->setVisible(px > 0);
        if (px > 0) table->horizontalHeader()->setFixedHeight(px);
        if (shownRows > 0) q->updateGeometry();
        return;
    }
    table->setRowHidden(r - 1, px == 0);
    if (px > 0) table->setRowHeight(r - 1, px);
}

Matrixpad::Matrixpad(QWidget* parent) : QWidget(parent), d(new Impl) {
    d->q = this;
    d->table = new Impl::Table(d, this);
    d->table->setItemPrototype(new CellItem);
    d->delegate = new Impl::Delegate(d, this);
    QTableWidget* t = d->table;
    t->setObjectName(QStringLiteral("table"));
    t->setHorizontalHeader(new MeasuredHeads(Qt::Horizontal, t));
    t->setVerticalHeader(new RowHeads(t));
    t->setItemDelegate(d->delegate);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    t->setTabKeyNavigation(true);
    t->setWordWrap(false);
    for (QHeaderView* h : {t->horizontalHeader(), t->verticalHeader()}) {
        h->setMinimumSectionSize(1);
        h->setHighlightSections(false);
        h->setSectionsClickable(false);
    }
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(t);
    setFocusProxy(t);

    d->findButton = new QToolButton(t->viewport());
    d->findButton->setObjectName(QStringLiteral("cmdCellFind"));
    d->findButton->setText(QStringLiteral("..."));
    d->addButton = new QToolButton(t->viewport());
    d->addButton->setObjectName(QStringLiteral("cmdCellAdd"));
    d->addButton->setText(QStringLiteral("+"));
    d->dateButton = new QToolButton(t->viewport());
    d->dateButton->setObjectName(QStringLiteral("cmdCellDate"));
    d->dateButton->setText(QStringLiteral("..."));
    d->dateButton->setToolTip(QStringLiteral("ปฏิทิน"));
    for (QToolButton* b : {d->findButton, d->addButton, d->dateButton}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
    }
    connect(d->findButton, &QToolButton::clicked, this, [this] {
        if (d->isData(d->row, d->col)) emit CellFindClick();
    });
    connect(d->addButton, &QToolButton::clicked, this, [this] {
        if (d->isData(d->row, d->col)) emit CellAddClick();
    });
    connect(d->dateButton, &QToolButton::clicked, this, [this] {
        if (d->isData(d->row, d->col)) emit CellDateClick();
    });
    connect(t->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { d->updateButtons(); });
    connect(t->verticalHeader(), &QHeaderView::sectionResized, this, [this](int row) {
        d->updateButtons();
        if (row < d->shownRows) updateGeometry();
    });

    d->focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        const bool was = inside(old);
        const bool is = inside(now);
        if (!was && is) {
            d->formKeys = false;
            emit GotFocus();
        } else if (was && !is) {
            d->formKeys = true;
            emit LostFocus();
        }
    });

    // The classic default: the header row, the fixed column and one data cell.
    d->columns.resize(2);
    d->rowTwips.fill(-1, 2);
    t->setRowCount(1);
    t->setColumnCount(1);
    d->ensureHeaderItems();
    d->syncCurrent();
}

Matrixpad::~Matrixpad() {
    d->pendingFill = nullptr;
    disconnect(d->focusConnection);
    ++d->quiet;
    delete d->table;
    delete d;
}

int Matrixpad::Rows() const { return d->rows(); }

void Matrixpad::setRows(int rows) {
    flush();
    rows = qMax(1, rows);
    if (rows == d->rows()) return;
    // Rows added at the end leave a cell being typed open.
    if (rows <= d->row) d->finishEdit(true);
    d->announce();
    ++d->quiet;
    ++d->buttonsHeld;
    ++d->cellWrites;
    const int before = d->rows();
    d->table->setRowCount(rows - 1);
    d->rowTwips.resize(rows);
    for (int r = before; r < rows; ++r) {
        d->rowTwips[r] = before > 1 ? d->rowTwips[before - 1] : -1;
        if (before > 1) d->table->setRowHeight(r - 1, d->table->rowHeight(before - 2));
    }
    d->ensureHeaderItems();
    --d->buttonsHeld;
    --d->quiet;
    d->syncCurrent();
    if (std::min(before, rows) <= d->shownRows) updateGeometry();
}

void Matrixpad::setShownRows(int rows) {
    d->shownRows = qMax(0, rows);
    updateGeometry();
}

QSize Matrixpad::minimumSizeHint() const {
    QSize hint = QWidget::minimumSizeHint();
    if (d->shownRows <= 0) return hint;
    const QTableWidget* t = d->table;
    int height = 2 * t->frameWidth() + t->horizontalScrollBar()->sizeHint().height();
    const QHeaderView* heads = t->horizontalHeader();
    if (!heads->isHidden()) height += std::max(heads->sizeHint().height(), heads->minimumHeight());
    for (int r = 0; r < std::min(t->rowCount(), d->shownRows); ++r)
        if (!t->isRowHidden(r)) height += t->rowHeight(r);
    hint.setHeight(std::max(hint.height(), height));
    return hint;
}

int Matrixpad::Cols() const { return d->cols(); }

void Matrixpad::setCols(int cols) {
    cols = qMax(1, cols);
    if (cols == d->cols()) return;
    d->finishEdit(true);
    d->announce();
    ++d->quiet;
    ++d->cellWrites;
    d->table->setColumnCount(cols - 1);
    d->columns.resize(cols);
    d->ensureHeaderItems();
    --d->quiet;
    d->syncCurrent();
}

QString Matrixpad::TextMatrix(int row, int col) const {
    flush();
    d->checkCell(row, col, "TextMatrix");
    return d->cellText(row, col);
}

void Matrixpad::setTextMatrix(int row, int col, const QString& text) {
    flush();
    d->checkCell(row, col, "TextMatrix");
    const QString old = d->cellText(row, col);
    if (old == text) return;
    d->writeCell(row, col, text);
    if (row != d->row || col != d->col || !d->isData(row, col)) return;
    if (d->editor) d->editor->setText(text);
    if (!d->quiet && d->redraw && d->showEditor) d->changed();
}

int Matrixpad::Row() const { return d->row; }
void Matrixpad::setRow(int row) { GotoCell(row, d->col); }
int Matrixpad::Col() const { return d->col; }
void Matrixpad::setCol(int col) { GotoCell(d->row, col); }

void Matrixpad::GotoCell(int row, int col) {
    flush();
    d->checkCell(row, col, "GotoCell");
    const QModelIndex cur = d->table->currentIndex();
    if (row == d->row && col == d->col &&
        (d->isData(row, col) ? cur.row() == row - 1 && cur.column() == col - 1 : !cur.isValid()))
        return;
    d->finishEdit(true);
    if (d->isData(row, col)) {
        if (cur.row() == row - 1 && cur.column() == col - 1)
            d->onCurrentMoved(cur);  // the table is there already; the grid follows
        else
            d->table->setCurrentCell(row - 1, col - 1);
        return;
    }
    // A fixed cell: current for the program (header formatting), not for the user.
    ++d->moveSerial;
    if (d->leaveDue && d->isData(d->row, d->col)) {
        d->leaveDue = false;
        emit CellLeave();
    }
    d->row = row;
    d->col = col;
    d->syncCurrent();
}

bool Matrixpad::Redraw() const { return d->redraw; }

quint64 Matrixpad::cellWrites() const {
    flush();
    return d->cellWrites;
}

void Matrixpad::setRedraw(bool on) {
    if (on == d->redraw) return;
    d->redraw = on;
    if (on) d->announce();
    d->table->setUpdatesEnabled(on);
    if (on) d->updateButtons();
}

int Matrixpad::ColWidth(int col) const {
    d->checkCell(0, col, "ColWidth");
    const int stored = d->columns[col].twips;
    if (col == 0) {
        QHeaderView* h = d->table->verticalHeader();
        const int px = h->isHidden() ? 0 : h->width();
        return stored >= 0 && twipsToPx(stored, logicalDpiX()) == px ? stored : pxToTwips(px, logicalDpiX());
    }
    const int px = d->table->isColumnHidden(col - 1) ? 0 : d->table->columnWidth(col - 1);
    return stored >= 0 && twipsToPx(stored, logicalDpiX()) == px ? stored : pxToTwips(px, logicalDpiX());
}

void Matrixpad::setColWidth(int col, int twips) {
    d->checkCell(0, col, "ColWidth");
    d->columns[col].twips = qMax(0, twips);
    d->applyColumnWidth(col);
    if (col == d->col && twips <= 0) d->finishEdit(true);
    d->updateButtons();
}

int Matrixpad::RowHeight(int row) const {
    d->checkCell(row, 0, "RowHeight");
    const int stored = d->rowTwips.value(row, -1);
    int px = 0;
    if (row == 0)
        px = d->table->horizontalHeader()->isHidden() ? 0 : d->table->horizontalHeader()->height();
    else
        px = d->table->isRowHidden(row - 1) ? 0 : d->table->rowHeight(row - 1);
    return stored >= 0 && twipsToPx(stored, logicalDpiY()) == px ? stored : pxToTwips(px, logicalDpiY());
}

void Matrixpad::setRowHeight(int row, int twips) {
    d->checkCell(row, 0, "RowHeight");
    // A height already applied is left alone: the buttons need no new place.
    if (row >= 1 && d->rowTwips[row] == qMax(0, twips) && twips > 0 && !d->table->isRowHidden(row - 1) &&
        d->table->rowHeight(row - 1) == twipsToPx(twips, logicalDpiY()))
        return;
    d->rowTwips[row] = qMax(0, twips);
    d->applyRowHeight(row);
    d->updateButtons();
}

int Matrixpad::ColAlignment(int col) const {
    d->checkCell(0, col, "ColAlignment");
    return d->columns[col].alignment;
}

void Matrixpad::setColAlignment(int col, int alignment) {
    d->checkCell(0, col, "ColAlignment");
    d->columns[col].alignment = alignment;
    if (col == 0 && alignment >= 0 && alignment <= 8)
        d->table->verticalHeader()->setDefaultAlignment(qtAlignment(alignment));
    d->table->viewport()->update();
}

void Matrixpad::setCellAlignment(int alignment) {
    flush();
    if (d->row == 0 && d->col == 0) return;
    d->formatCell(d->row, d->col, [alignment](QTableWidgetItem* it) {
        it->setTextAlignment(qtAlignment(alignment >= 0 && alignment <= 8 ? alignment : AlignLeft));
    });
}

void Matrixpad::setCellFontBold(bool bold) {
    flush();
    if (d->row == 0 && d->col == 0) return;
    d->formatCell(d->row, d->col, [bold](QTableWidgetItem* it) {
        QFont f = it->font();
        f.setBold(bold);
        it->setFont(f);
    });
}

bool Matrixpad::ColEditable(int col) const {
    d->checkCell(0, col, "ColEditable");
    return col >= 1 && d->columns[col].editable;
}

void Matrixpad::setColEditable(int col, bool editable) {
    d->checkCell(0, col, "ColEditable");
    d->columns[col].editable = editable;
    if (!editable && col == d->col) d->finishEdit(true);
    d->updateButtons();
}

int Matrixpad::ColKind(int col) const {
    d->checkCell(0, col, "ColKind");
    return d->columns[col].kind;
}

void Matrixpad::setColKind(int col, int kind) {
    d->checkCell(0, col, "ColKind");
    d->columns[col].kind = kind;
    d->table->viewport()->update();
    d->updateButtons();
}

QString Matrixpad::EditText() const {
    flush();
    if (d->editor) return d->editorText(d->editor);
    return d->cellText(d->row, d->col);
}

void Matrixpad::setEditText(const QString& text) {
    flush();
    if (d->editor)
        d->editor->setText(text);
    else
        setTextMatrix(d->row, d->col, text);
}

bool Matrixpad::ShowEditor() const { return d->showEditor; }

void Matrixpad::setShowEditor(bool show) {
    if (!show) d->finishEdit(true);
    d->showEditor = show;
    d->updateButtons();
}

void Matrixpad::Clear() {
    d->pendingFill = nullptr;  // the cells it would write are emptied anyway
    d->finishEdit(false);
    d->announce();
    ++d->quiet;
    ++d->cellWrites;
    // Item by item: a model reset would also reset the column widths and row heights.
    for (int r = 0; r < d->table->rowCount(); ++r)
        for (int c = 0; c < d->table->columnCount(); ++c)
            if (d->table->item(r, c)) delete d->table->takeItem(r, c);
    --d->quiet;
    d->syncCurrent();
}

void Matrixpad::ClearCells() { Clear(); }

void Matrixpad::InsertRow() {
    flush();
    if (!d->isData(d->row, d->col)) return;
    d->finishEdit(true);
    d->announce();
    ++d->quiet;
    ++d->cellWrites;
    const int r = d->row;
    const int height = d->table->rowHeight(r - 1);
    d->table->insertRow(r - 1);
    d->table->setVerticalHeaderItem(r - 1, new CellItem);
    d->table->setRowHeight(r - 1, height);
    d->rowTwips.insert(r, d->rowTwips.value(r, -1));
    --d->quiet;
    d->syncCurrent();
}

void Matrixpad::DeleteRow() {
    flush();
    if (!d->isData(d->row, d->col)) return;
    d->finishEdit(true);
    d->announce();
    ++d->quiet;
    ++d->cellWrites;
    const int r = d->row;
    if (d->table->rowCount() <= 1) {
        for (int c = 1; c < d->cols(); ++c) delete d->table->takeItem(r - 1, c - 1);
    } else {
        d->table->removeRow(r - 1);
        d->rowTwips.remove(r);
    }
    --d->quiet;
    d->syncCurrent();
}

void Matrixpad::CopyRow() {
    flush();
    if (!d->isData(d->row, d->col)) return;
    d->finishEdit(true);
    d->rowStore.clear();
    for (int c = 1; c < d->cols(); ++c) d->rowStore << d->cellText(d->row, c);
    d->hasRowStore = true;
}

void Matrixpad::CutRow() {
    flush();
    if (!d->isData(d->row, d->col)) return;
    CopyRow();
    DeleteRow();
}

void Matrixpad::PasteRow() {
    flush();
    if (!d->hasRowStore || !d->isData(d->row, d->col)) return;
    d->finishEdit(true);
    ++d->quiet;
    for (int c = 1; c < d->cols(); ++c) d->writeCell(d->row, c, d->rowStore.value(c - 1));
    --d->quiet;
}

void Matrixpad::DeleteText() {
    flush();
    if (!d->isData(d->row, d->col)) return;
    d->finishEdit(true);
    ++d->quiet;
    for (int c = 1; c < d->cols(); ++c) d->writeCell(d->row, c, QString());
    --d->quiet;
}

void Matrixpad::SetRowBackColor(int row, const QColor& color) {
    flush();
    d->checkCell(row, 0, "SetRowBackColor");
    if (row == 0) return;
    for (int c = 1; c < d->cols(); ++c) d->item(row, c, true)->setBackground(color);
}

QColor Matrixpad::colorOf(qint64 color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

void Matrixpad::SetFocus() {
    flush();
    QWidget* f = QApplication::focusWidget();
    if (f && (f == this || isAncestorOf(f))) return;
    d->table->setFocus(Qt::OtherFocusReason);
}

bool Matrixpad::Editing() const { return !d->editor.isNull(); }

bool Matrixpad::FormSeesKeys() const { return d->formKeys; }

void Matrixpad::CommitEdit() {
    // Nothing being typed: a fill put off stays put off.
    if (!Editing()) return;
    flush();
    // Closing the editor commits it; the editor stays available afterwards.
    setShowEditor(false);
    setShowEditor(true);
}

namespace {

// Keys and the codes the forms see for them.
constexpr std::pair<int, int> kKeyCodes[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
    // Shifted characters: the code of their key.
    {Qt::Key_ParenRight, 48},
    {Qt::Key_Exclam, 49},
    {Qt::Key_At, 50},
    {Qt::Key_NumberSign, 51},
    {Qt::Key_Dollar, 52},
    {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54},
    {Qt::Key_Ampersand, 55},
    {Qt::Key_ParenLeft, 57},
    {Qt::Key_Underscore, 189},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Bar, 220},
    {Qt::Key_Colon, 186},
    {Qt::Key_QuoteDbl, 222},
    {Qt::Key_Less, 188},
    {Qt::Key_Greater, 190},
    {Qt::Key_Question, 191},
    {Qt::Key_AsciiTilde, 192},
};

// Keys the keypad gives a code of its own: key, code, code on the keypad.
struct KeypadCode {
    int key, code, onKeypad;
};
constexpr KeypadCode kKeypadCodes[] = {
    {Qt::Key_Asterisk, 56, 106}, {Qt::Key_Plus, 187, 107},  {Qt::Key_Minus, 189, 109},
    {Qt::Key_Period, 190, 110},  {Qt::Key_Slash, 191, 111},
};

}  // namespace

int Matrixpad::keyCodeOf(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return keypad ? 96 + (k - Qt::Key_0) : k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    for (const auto& [key, code] : kKeyCodes)
        if (key == k) return code;
    for (const KeypadCode& c : kKeypadCodes)
        if (c.key == k) return keypad ? c.onKeypad : c.code;
    // Other characters (Thai letters among them): their code point.
    if (k > 32 && k < 0x110000) return k;
    return 0;
}

int Matrixpad::shiftOf(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

QTableWidget* Matrixpad::table() const {
    flush();
    return d->table;
}

void Matrixpad::deferFill(std::function<void()> fill) { d->pendingFill = std::move(fill); }
bool Matrixpad::fillPending() const { return bool(d->pendingFill); }

void Matrixpad::setOwnerClears(bool on) { d->ownerClears = on; }
bool Matrixpad::ownerClears() const { return d->ownerClears; }

void Matrixpad::flush() const {
    if (!d->pendingFill) return;
    const std::function<void()> fill = std::move(d->pendingFill);
    d->pendingFill = nullptr;
    fill();
}

void Matrixpad::showEvent(QShowEvent* event) {
    flush();
    QWidget::showEvent(event);
    // Rows sized while the grid was out of sight told no layout: the room is asked anew.
    if (d->shownRows > 0) updateGeometry();
}
