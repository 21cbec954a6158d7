/*
 * Shows an Adodc data control as the model of a QTableView and keeps the control's current row and
 * the view's selected row in step. A move in the view goes to the control through setCurrentRow, a
 * move in the control comes back through onCurrentRowChanged, and m_syncing stops either from
 * echoing the other. Captions, field names and display kinds live in the control, so those
 * accessors pass through and give neutral values while no source is set. Widths live in the view's
 * header and are carried over a model reset by saveWidths and restoreWidths.
 */
#include "widgets/SSOleDBGrid.h"

#include "widgets/Adodc.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

SSOleDBGrid::SSOleDBGrid(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTableView(this);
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
    QHeaderView* hh = m_view->horizontalHeader();
    hh->setSectionsClickable(true);
    hh->setHighlightSections(false);
    hh->setStretchLastSection(false);
    hh->setSectionResizeMode(QHeaderView::Interactive);
    // HeadClick goes out before the sort. A failed sort is dropped here because an exception must
    // not pass out through Qt's signal delivery; direct callers of Sort still get it.
    connect(hh, &QHeaderView::sectionClicked, this, [this](int col) {
        emit HeadClick(col);
        if (m_sortOnHeadClick && m_source) {
            try {
                Sort(col, true);
            } catch (...) {
            }
        }
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit DblClick();
    });
}

SSOleDBGrid::~SSOleDBGrid() = default;

void SSOleDBGrid::setDataSource(Adodc* source) {
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_view->setModel(source);
    if (!source) return;
    connect(source, &Adodc::CurrentRowChanged, this, &SSOleDBGrid::onCurrentRowChanged);
    connect(source, &Adodc::ColumnsBuilt, this, &SSOleDBGrid::InitColumnProps);
    // Qt calls slots in the order of connection, and setModel has already connected the view, so
    // restoreWidths runs after the header has rebuilt its sections.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &SSOleDBGrid::saveWidths);
    connect(source, &QAbstractItemModel::modelReset, this, &SSOleDBGrid::restoreWidths);
    // setModel gives the view a new selection model, so this connection has to come after it; made
    // earlier it would listen to the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !m_source || !current.isValid()) return;
                m_syncing = true;
                m_source->setCurrentRow(current.row());
                m_syncing = false;
            });
    // Takes over the row the control already stands on, since no signal will come for it.
    onCurrentRowChanged(source->CurrentRow());
}

void SSOleDBGrid::onCurrentRowChanged(int row) {
    if (m_syncing || !m_source) return;
    m_syncing = true;
    QItemSelectionModel* sel = m_view->selectionModel();
    if (row < 0) {
        // Selection and current index are separate in Qt, so both are cleared.
        sel->clearSelection();
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        // Stays in the column the user was in, held within the fields: column 6 with a query of 4
        // fields becomes 3, and no current cell (-1) becomes 0.
        const int col = std::max(0, m_view->currentIndex().column());
        const QModelIndex index = m_source->index(row, std::min(col, std::max(0, m_source->FieldCount() - 1)));
        sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    }
    m_syncing = false;
}

// A query run again with the same fields keeps the widths the user gave the columns.
void SSOleDBGrid::saveWidths() {
    if (!m_source) return;
    m_savedFields.clear();
    m_savedWidths.clear();
    for (int i = 0; i < m_source->FieldCount(); ++i) {
        m_savedFields << m_source->FieldName(i);
        // Kept in pixels as the header has them, so no rounding through twips creeps in.
        m_savedWidths << m_view->horizontalHeader()->sectionSize(i);
    }
}

void SSOleDBGrid::restoreWidths() {
    if (!m_source) return;
    QStringList fields;
    for (int i = 0; i < m_source->FieldCount(); ++i) fields << m_source->FieldName(i);
    // The names must match in number, order and letter case; otherwise the saved widths are left
    // unused.
    if (fields == m_savedFields)
        for (int i = 0; i < m_savedWidths.size(); ++i) m_view->horizontalHeader()->resizeSection(i, m_savedWidths[i]);
}

int SSOleDBGrid::Cols() const { return m_source ? m_source->FieldCount() : 0; }

QString SSOleDBGrid::ColumnCaption(int col) const { return m_source ? m_source->Caption(col) : QString(); }

void SSOleDBGrid::setColumnCaption(int col, const QString& caption) {
    if (m_source) m_source->setCaption(col, caption);
}

QString SSOleDBGrid::ColumnName(int col) const { return m_source ? m_source->FieldName(col) : QString(); }

int SSOleDBGrid::ColumnIndex(const QString& name) const { return m_source ? m_source->FieldIndex(name) : -1; }

int SSOleDBGrid::ColumnFieldType(int col) const { return m_source ? m_source->FieldType(col) : Adodc::adEmpty; }

// Rounds to whole pixels, so widths need not come back exact: at 96 dpi, 100 twips become 7
// pixels, which read back as 105.
int SSOleDBGrid::twipsToPixels(int twips) const {
    return static_cast<int>(std::lround(double(twips) * logicalDpiX() / 1440.0));
}

int SSOleDBGrid::pixelsToTwips(int pixels) const {
    return static_cast<int>(std::lround(double(pixels) * 1440.0 / logicalDpiX()));
}

int SSOleDBGrid::ColumnWidth(int col) const {
    if (col < 0 || col >= Cols()) return 0;
    return pixelsToTwips(m_view->horizontalHeader()->sectionSize(col));
}

void SSOleDBGrid::setColumnWidth(int col, int twips) {
    if (col < 0 || col >= Cols() || twips < 0) return;
    m_view->horizontalHeader()->resizeSection(col, twipsToPixels(twips));
}

bool SSOleDBGrid::ColumnDateText(int col) const {
    return m_source && m_source->Display(col) == Adodc::DisplayDate;
}

void SSOleDBGrid::setColumnDateText(int col, bool on) {
    if (!m_source) return;
    // A column has one display kind, so this replaces a number format. Turning it off resets only
    // a date column and leaves a number format alone.
    if (on) m_source->setDisplay(col, Adodc::DisplayDate);
    else if (m_source->Display(col) == Adodc::DisplayDate) m_source->setDisplay(col, Adodc::DisplayValue);
}

QString SSOleDBGrid::ColumnNumberFormat(int col) const {
    return m_source && m_source->Display(col) == Adodc::DisplayNumber ? QStringLiteral("#,##0.00") : QString();
}

void SSOleDBGrid::setColumnNumberFormat(int col, const QString& format) {
    if (!m_source) return;
    // Just this one pattern is known; another text counts as off, and that leaves a date column as
    // it is.
    if (format == QLatin1String("#,##0.00")) m_source->setDisplay(col, Adodc::DisplayNumber);
    else if (m_source->Display(col) == Adodc::DisplayNumber) m_source->setDisplay(col, Adodc::DisplayValue);
}

int SSOleDBGrid::Row() const { return m_source ? m_source->CurrentRow() : -1; }

QVariant SSOleDBGrid::ColumnValue(const QString& name) const {
    return m_source ? m_source->Value(name) : QVariant();
}

QString SSOleDBGrid::CellText(int col) const {
    // With no current row there is no cell to ask for, so the text is empty.
    if (!m_source || m_source->CurrentRow() < 0) return QString();
    return m_source->DisplayText(col, m_source->ValueAt(m_source->CurrentRow(), col));
}

void SSOleDBGrid::Sort(int col, bool ascending) {
    if (m_source) m_source->Sort(col, ascending);
}
