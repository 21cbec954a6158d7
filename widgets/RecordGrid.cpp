#include "widgets/RecordGrid.h"

#include "widgets/MeasuredHeads.h"
#include "widgets/QuerySource.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <utility>

namespace {

// The table view, whose geometry (the scroll range) can be laid out again on its own, and
// whose own answer to a new count of rows can be given from the grid.
class GridView : public QTableView {
public:
    using QTableView::QTableView;
    // The scroll range laid out again for the rows the model has now. A scroll bar this moves to
    // its end asks the model for no more rows from inside the grid's own work (a sort, a find,
    // rows put in): the view looks again once the events in hand are handled, and asks only
    // where its last row is in sight.
    void layOutGeometry() {
        const QScopedValueRollback quiet(m_quietBar, true);
        updateGeometries();
    }
    void countRows(int oldCount, int newCount) { rowCountChanged(oldCount, newCount); }
    // The scroll bar moved to follow rows put in above the sight: the viewport, which shows the
    // same rows at the same places, is neither scrolled nor painted again, and nothing is asked
    // of the model. The scroll area still hears the move and keeps its offset with the bar's, so
    // that the next scroll (to a row put in above, say) scrolls from where the sight is.
    void followBar(int value) {
        const QScopedValueRollback following(m_following, true);
        verticalScrollBar()->setValue(value);
    }
    // The rows in sight handed to the model to be shown (KeyedPager::Shown: how).
    std::function<void(KeyedPager::Shown shown)> showSight;
    bool inKey() const { return m_inKey; }
    // The next move of the scroll bar is the user's.
    void userScrolls() { m_userScroll = true; }

protected:
    void scrollContentsBy(int dx, int dy) override {
        if (!m_following) QTableView::scrollContentsBy(dx, dy);
    }
    void verticalScrollbarValueChanged(int value) override {
        if (m_following || m_quietBar) return;
        QTableView::verticalScrollbarValueChanged(value);
        // The rows come into sight before they are painted: read in one statement where not held.
        if (showSight && !m_inKey)
            showSight(std::exchange(m_userScroll, false) ? KeyedPager::Shown::Stepped : KeyedPager::Shown::Held);
    }
    void paintEvent(QPaintEvent* event) override {
        // Rows held are painted only as the company stands now.
        if (showSight) showSight(KeyedPager::Shown::Painted);
        QTableView::paintEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Ctrl+End goes to the data control's last row, not the last of the rows read so far.
        auto* source = qobject_cast<QuerySource*>(model());
        if (source && event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier)) {
            try {
                if (showSight) showSight(KeyedPager::Shown::Stepped);
                source->MoveLast();
            } catch (...) {}
            event->accept();
            return;
        }
        const int key = event->key();
        const bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                           key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
        {
            const QScopedValueRollback inKey(m_inKey, true);
            // The move lands on the rows as they stand now, and shows what it reaches as it stands.
            if (moves && showSight) showSight(KeyedPager::Shown::Stepped);
            QTableView::keyPressEvent(event);
        }
        if (moves && showSight) showSight(KeyedPager::Shown::Held);
    }

private:
    bool m_following = false;
    bool m_quietBar = false;
    bool m_inKey = false;
    bool m_userScroll = false;
};

}  // namespace

RecordGrid::RecordGrid(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new GridView(this);
    // The headings measured for their height once for their texts and looks: the view asks for
    // it at every layout of its scroll range, and a find lays the rows it read over those held.
    m_view->setHorizontalHeader(new MeasuredHeads(Qt::Horizontal, m_view));
    layout->addWidget(m_view);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setSortingEnabled(false);
    m_view->setAlternatingRowColors(true);
    // Fixed row heights keep a long list cheap to lay out.
    QHeaderView* vh = m_view->verticalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    vh->setVisible(false);
    // The view lays out and paints every row in sight again whenever the count of rows changes.
    // Rows added after the last row in sight change only the scroll range: that alone is laid
    // out again, and the rows in sight are not painted again. A long list's rows come a part
    // at a time in idle time: its scroll range is laid out again at once, then at most every
    // tenth of a second while more come, not (the scroll bar painted again) at every part.
    // Rows put in above the sight (a row found placed in idle time) lay the range out at once,
    // for the sight to follow them; the scroll bar is painted so too: at once, then at most
    // every tenth of a second, as it stands then.
    constexpr int kRangeEveryMs = 100;
    m_rangeLater = new QTimer(this);
    m_rangeLater->setSingleShot(true);
    m_rangeLater->setInterval(kRangeEveryMs);
    connect(m_rangeLater, &QTimer::timeout, this, [this] {
        const bool due = std::exchange(m_rangeDue, false);
        QScrollBar* bar = m_view->verticalScrollBar();
        const bool held = !bar->updatesEnabled();
        if (!due && !held) return;
        if (due) static_cast<GridView*>(m_view)->layOutGeometry();
        if (held) bar->setUpdatesEnabled(true);  // painted again as it stands now
        m_rangeLater->start();
    });
    static_cast<GridView*>(m_view)->showSight = [this](KeyedPager::Shown shown) { showSight(shown); };
    // The scroll bar dragged, clicked or wheeled by the user.
    connect(m_view->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { static_cast<GridView*>(m_view)->userScrolls(); });
    disconnect(vh, &QHeaderView::sectionCountChanged, m_view, nullptr);
    connect(vh, &QHeaderView::sectionCountChanged, this, [this](int oldCount, int newCount) {
        auto* view = static_cast<GridView*>(m_view);
        const int lastInSight = rowInSight(view->viewport()->height() - 1);
        if (newCount > oldCount && m_sightShift > 0) {
            view->layOutGeometry();
            if (m_rangeLater->isActive())
                view->verticalScrollBar()->setUpdatesEnabled(false);
            else
                m_rangeLater->start();
        } else if (newCount > oldCount && m_insertedFrom > lastInSight && lastInSight >= 0) {
            if (m_rangeLater->isActive()) {
                m_rangeDue = true;
            } else {
                view->layOutGeometry();
                m_rangeLater->start();
            }
        } else {
            m_rangeDue = false;
            view->countRows(oldCount, newCount);
        }
        m_insertedFrom = -1;
    });
    QHeaderView* hh = m_view->horizontalHeader();
    hh->setSectionsClickable(true);
    hh->setHighlightSections(false);
    hh->setStretchLastSection(false);
    hh->setSectionResizeMode(QHeaderView::Interactive);
    connect(hh, &QHeaderView::sectionClicked, this, [this](int col) {
        emit HeadClick(col);
        if (m_sortOnHeadClick && m_source) {
            try {
                Sort(col, true);
            } catch (...) {}
        }
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit DblClick();
    });
}

RecordGrid::~RecordGrid() = default;

void RecordGrid::setDataSource(QuerySource* source) {
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_view->setModel(source);
    if (!source) return;
    connect(source, &QuerySource::CurrentRowChanged, this, &RecordGrid::onCurrentRowChanged);
    connect(source, &QuerySource::ColumnsBuilt, this, &RecordGrid::InitColumnProps);
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &RecordGrid::saveWidths);
    connect(source, &QAbstractItemModel::modelReset, this, &RecordGrid::restoreWidths);
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                m_insertedFrom = parent.isValid() ? -1 : first;
                // Rows put in at or above the first row in sight move the rows in sight down
                // by as many: the sight follows them and paints nothing again.
                const int top = rowInSight(0);
                m_sightShift = m_insertedFrom >= 0 && top >= 0 && first <= top ? last - first + 1 : 0;
                m_sightShiftFrom = first;
            });
    connect(source, &QAbstractItemModel::rowsInserted, this, &RecordGrid::followSight);
    // Rows taken out above the sight move the rows in sight up by as many: the sight follows them.
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                const int top = rowInSight(0);
                m_sightShift = !parent.isValid() && top >= 0 && last < top ? first - last - 1 : 0;
                m_sightShiftFrom = first;
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this, &RecordGrid::followSight);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !m_source || !current.isValid()) return;
                m_syncing = true;
                m_source->setCurrentRow(current.row());
                m_syncing = false;
                // Reaching the row may put rows in or take them out around it: the grid shows the
                // row that is current, highlighted and in sight.
                const int now = m_source->CurrentRow();
                if (now >= 0 && (now != m_view->selectionModel()->currentIndex().row() || !whollyInSight(now)))
                    onCurrentRowChanged(now);
                // A row chosen by a click: the rows in sight as they stand now.
                if (!static_cast<GridView*>(m_view)->inKey()) showSight(KeyedPager::Shown::Stepped);
            });
    onCurrentRowChanged(source->CurrentRow());
}

void RecordGrid::onCurrentRowChanged(int row) {
    if (m_syncing || !m_source) return;
    m_syncing = true;
    QItemSelectionModel* sel = m_view->selectionModel();
    if (row < 0) {
        sel->clearSelection();
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const int col = std::max(0, m_view->currentIndex().column());
        const QModelIndex index = m_source->index(row, std::min(col, std::max(0, m_source->FieldCount() - 1)));
        // Rows just added (before the row, too) count in the scroll range it is scrolled in, which
        // the view does as the row becomes current: a range short of them would stop the scroll
        // at its end, where the view asks for more rows. The rows in sight are painted again by
        // the view's own layout where they changed.
        m_rangeDue = false;
        static_cast<GridView*>(m_view)->layOutGeometry();
        sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // A row in sight already is not scrolled to: the view would paint it again. A row found
        // goes to the top of the sight, where the rows read with it follow it: rows held above
        // it were read before.
        if (m_foundAtTop && rowInSight(0) != row)
            m_view->scrollTo(index, QAbstractItemView::PositionAtTop);
        else if (!m_foundAtTop && !whollyInSight(row))
            m_view->scrollTo(index);
    }
    m_syncing = false;
}

void RecordGrid::showSight(KeyedPager::Shown shown) {
    const int top = rowInSight(0);
    int bottom = rowInSight(m_view->viewport()->height() - 1);
    if (bottom < 0) bottom = m_view->verticalHeader()->count() - 1;
    if (!m_source || top < 0 || bottom < top) return;
    try {
        m_source->ShowRows(top, bottom, shown);
    } catch (...) {}
}

int RecordGrid::rowHeight() const { return std::max(1, m_view->verticalHeader()->defaultSectionSize()); }

int RecordGrid::rowInSight(int y) const {
    const QScrollBar* bar = m_view->verticalScrollBar();
    const int row = m_view->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? bar->value() + y / rowHeight()
                                                                                     : (bar->value() + y) / rowHeight();
    return y >= 0 && row < m_view->verticalHeader()->count() ? row : -1;
}

bool RecordGrid::whollyInSight(int row) const {
    const int h = rowHeight();
    const int value = m_view->verticalScrollBar()->value();
    const int y =
        m_view->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? (row - value) * h : row * h - value;
    return row < m_view->verticalHeader()->count() && y >= 0 && y + h <= m_view->viewport()->height();
}

// The rows in sight moved by rows put in or taken out above them: the scroll bar and the rows' offset
// follow them, and the viewport, which shows the same rows at the same places, is not
// scrolled or painted again.
void RecordGrid::followSight() {
    const int by = std::exchange(m_sightShift, 0);
    if (by == 0) return;
    QScrollBar* bar = m_view->verticalScrollBar();
    QHeaderView* vh = m_view->verticalHeader();
    const bool perItem = m_view->verticalScrollMode() == QAbstractItemView::ScrollPerItem;
    const int moved = perItem  ? by
                      : by < 0 ? by * rowHeight()
                               : vh->sectionPosition(m_sightShiftFrom + by) - vh->sectionPosition(m_sightShiftFrom);
    static_cast<GridView*>(m_view)->followBar(bar->value() + moved);
    if (perItem)
        vh->setOffsetToSectionPosition(bar->value());
    else
        vh->setOffset(bar->value());
}

// A query run again with the same fields keeps the widths the user gave the columns.
void RecordGrid::saveWidths() {
    if (!m_source) return;
    m_savedFields.clear();
    m_savedWidths.clear();
    for (int i = 0; i < m_source->FieldCount(); ++i) {
        m_savedFields << m_source->FieldName(i);
        m_savedWidths << m_view->horizontalHeader()->sectionSize(i);
    }
}

void RecordGrid::restoreWidths() {
    if (!m_source) return;
    QStringList fields;
    for (int i = 0; i < m_source->FieldCount(); ++i) fields << m_source->FieldName(i);
    if (fields == m_savedFields)
        for (int i = 0; i < m_savedWidths.size(); ++i) m_view->horizontalHeader()->resizeSection(i, m_savedWidths[i]);
}

int RecordGrid::Cols() const { return m_source ? m_source->FieldCount() : 0; }

QString RecordGrid::ColumnCaption(int col) const { return m_source ? m_source->Caption(col) : QString(); }

void RecordGrid::setColumnCaption(int col, const QString& caption) {
    if (m_source) m_source->setCaption(col, caption);
}

QString RecordGrid::ColumnName(int col) const { return m_source ? m_source->FieldName(col) : QString(); }

int RecordGrid::ColumnIndex(const QString& name) const { return m_source ? m_source->FieldIndex(name) : -1; }

int RecordGrid::ColumnFieldType(int col) const { return m_source ? m_source->FieldType(col) : QuerySource::adEmpty; }

int RecordGrid::twipsToPixels(int twips) const {
    return static_cast<int>(std::lround(double(twips) * logicalDpiX() / 1440.0));
}

int RecordGrid::pixelsToTwips(int pixels) const {
    return static_cast<int>(std::lround(double(pixels) * 1440.0 / logicalDpiX()));
}

int RecordGrid::ColumnWidth(int col) const {
    if (col < 0 || col >= Cols()) return 0;
    return pixelsToTwips(m_view->horizontalHeader()->sectionSize(col));
}

void RecordGrid::setColumnWidth(int col, int twips) {
    if (col < 0 || col >= Cols() || twips < 0) return;
    m_view->horizontalHeader()->resizeSection(col, twipsToPixels(twips));
}

bool RecordGrid::ColumnDateText(int col) const {
    return m_source && m_source->Display(col) == QuerySource::DisplayDate;
}

void RecordGrid::setColumnDateText(int col, bool on) {
    if (!m_source) return;
    if (on)
        m_source->setDisplay(col, QuerySource::DisplayDate);
    else if (m_source->Display(col) == QuerySource::DisplayDate)
        m_source->setDisplay(col, QuerySource::DisplayValue);
}

QString RecordGrid::ColumnNumberFormat(int col) const {
    return m_source && m_source->Display(col) == QuerySource::DisplayNumber ? QStringLiteral("#,##0.00") : QString();
}

void RecordGrid::setColumnNumberFormat(int col, const QString& format) {
    if (!m_source) return;
    if (format == QLatin1String("#,##0.00"))
        m_source->setDisplay(col, QuerySource::DisplayNumber);
    else if (m_source->Display(col) == QuerySource::DisplayNumber)
        m_source->setDisplay(col, QuerySource::DisplayValue);
}

int RecordGrid::Row() const { return m_source ? m_source->CurrentRow() : -1; }

QVariant RecordGrid::ColumnValue(const QString& name) const { return m_source ? m_source->Value(name) : QVariant(); }

QString RecordGrid::CellText(int col) const {
    if (!m_source || m_source->CurrentRow() < 0) return QString();
    return m_source->DisplayText(col, m_source->ValueAt(m_source->CurrentRow(), col));
}

void RecordGrid::showFound(int row) {
    if (!m_source) return;
    const QScopedValueRollback atTop(m_foundAtTop, true);
    // The find read the rows of the row's sight, which come into sight.
    m_source->setCurrentRow(row);
}

void RecordGrid::Sort(int col, bool ascending) {
    if (m_source) m_source->Sort(col, ascending);
}
