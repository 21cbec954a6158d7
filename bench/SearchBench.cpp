// The search window over the customer table: filling the window, finding as the user
// types, sorting and moving to the last row, against the engine reading or finding the
// same rows itself. The user looks at the window after it opens and after a sort: the
// window's work in idle time meanwhile is timed apart. A user typing ahead (or a barcode
// scanner) finds right after the window opens: those finds are timed on the full table,
// on a tenth of it and on a table of 40 rows. The 40 rows lie inside the window's first
// read, so only the tenth, which the engine reads as it reads the full table, tells
// whether the time stays flat.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Customers.h"
#include "bench/ShownWindows.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/SearchData.h"
#include "widgets/StandardIcon.h"
#include "widgets/frmSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace bench {

namespace {

const QString kColumns = QStringLiteral("id, name, credit_money, credit_term, province");
const QString kCaptions = QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า,วงเงิน,เครดิต,จังหวัด|id,name,credit_money,credit_term,province");

QString currentId(frmSearch& w) {
    return w.Adodc1->CurrentRow() < 0 ? QString() : textFromDb(w.Adodc1->Value(QStringLiteral("id")));
}

// The engine alone: the query run and up to limit rows read (every value); -1 reads all.
// Run once to warm up and timed once, as the window's steps are.
double bareRead(Connection& conn, const QString& sql, const QVariantList& params = {}, int limit = -1) {
    const auto read = [&] {
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        require(q.prepare(sql), [&] { return q.lastError().text(); });
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
        require(q.exec(), [&] { return q.lastError().text(); });
        const int columns = q.record().count();
        for (int n = 0; (limit < 0 || n < limit) && q.next(); ++n)
            for (int c = 0; c < columns; ++c) q.value(c);
    };
    read();
    return msOf(read);
}

// Rows of the bare grid: each value read as the engine gives it; the headings given, if any.
class BareRowsModel : public QAbstractTableModel {
public:
    explicit BareRowsModel(int columns) : m_columns(columns) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex& i, int role) const override {
        return role == Qt::DisplayRole ? m_rows[i.row()][i.column()] : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headings.size())
            return m_headings[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    void setHeadings(QStringList headings) { m_headings = std::move(headings); }
    void take(QVector<QVector<QVariant>> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

private:
    int m_columns;
    QStringList m_headings;
    QVector<QVector<QVariant>> m_rows;
};

// The search window's own controls, added one at a time to the bare grid's window to tell
// what each of them costs; each level holds the ones before it.
enum BareLevel {
    kBareGrid = 0,  // the grid alone
    kHeadings,      // its headings as the window makes them
    kGridAsSet,     // the grid set as the window sets it: whole rows selected, alternate colours, fixed rows
    kFittedWidths,  // its columns as wide as their headings and the rows of the first screenful
    kFindBoxes,     // the search text, the column to search by and the two sort buttons
    kOptions,       // the two check boxes and the row count
    kButtons,       // next, OK and cancel
    kBareLevels
};

QString bareLevelName(int level) {
    switch (level) {
        case kHeadings:
            return QStringLiteral("its headings");
        case kGridAsSet:
            return QStringLiteral("its grid set as the window sets it");
        case kFittedWidths:
            return QStringLiteral("its columns' widths from the rows");
        case kFindBoxes:
            return QStringLiteral("its find boxes and sort buttons");
        case kOptions:
            return QStringLiteral("its check boxes and count");
        case kButtons:
            return QStringLiteral("its buttons");
        default:
            return QStringLiteral("the bare grid");
    }
}

QPushButton* bareButton(const QString& text, const QString& tip, QStyle::StandardPixmap icon) {
    auto* b = new QPushButton(standardIcon(icon), text);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

// A bare window of one grid as large as the search window, the floor of a window shown with
// rows and of a painted grid moved to other rows: a plain model of the rows read, a table view;
// up to `level`, the search window's own controls made as it makes them.
class BareGridWindow {
public:
    BareGridWindow(QSize size, int columns, int level = kBareGrid) : m_model(columns), m_level(level) {
        m_window.resize(size);
        auto* layout = new QVBoxLayout(&m_window);
        const QStringList headings = kCaptions.section(QLatin1Char('|'), 0, 0).split(QLatin1Char(','));
        if (level >= kHeadings) m_model.setHeadings(headings);
        m_view = new QTableView;
        if (level >= kGridAsSet) {
            m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
            m_view->setSelectionMode(QAbstractItemView::SingleSelection);
            m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            m_view->setWordWrap(false);
            m_view->setAlternatingRowColors(true);
            m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
            m_view->verticalHeader()->setVisible(false);
            m_view->horizontalHeader()->setHighlightSections(false);
            m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        }
        if (level >= kFindBoxes) {
            auto* top = new QHBoxLayout;
            top->addWidget(new QLabel(QStringLiteral("ข้อมูลค้นหา")));
            m_find = new QLineEdit;
            top->addWidget(m_find, 1);
            top->addWidget(new QLabel(QStringLiteral("ค้นหาตาม")));
            auto* column = new QComboBox;
            column->setMinimumContentsLength(14);
            column->addItems(headings);
            top->addWidget(column);
            top->addWidget(bareButton(QString(), QStringLiteral("เรียงน้อยไปมาก"), QStyle::SP_ArrowUp));
            top->addWidget(bareButton(QString(), QStringLiteral("เรียงมากไปน้อย"), QStyle::SP_ArrowDown));
            layout->addLayout(top);
        }
        if (level >= kOptions) {
            auto* options = new QHBoxLayout;
            options->addWidget(new QCheckBox(QStringLiteral("ค้นหาบางส่วน")));
            options->addWidget(new QCheckBox(QStringLiteral("จำค่าสุดท้าย")));
            options->addStretch(1);
            auto* count = new QLabel(QStringLiteral("ALL DATA : 000000"));
            count->setToolTip(QStringLiteral("จำนวนข้อมูลทั้งหมด"));
            options->addWidget(count);
            layout->addLayout(options);
        }
        layout->addWidget(m_view, 1);
        if (level >= kButtons) {
            auto* bottom = new QHBoxLayout;
            bottom->addWidget(bareButton(QStringLiteral("             F3 - ถัดไป"), QStringLiteral("รายการถัดไป"),
                                         QStyle::SP_ArrowForward));
            bottom->addStretch(1);
            bottom->addWidget(
                bareButton(QStringLiteral("        Enter - เลือก"), QStringLiteral("เลือก"), QStyle::SP_DialogOkButton));
            bottom->addWidget(
                bareButton(QStringLiteral("        Esc - ปิด"), QStringLiteral("ปิด"), QStyle::SP_DialogCancelButton));
            layout->addLayout(bottom);
        }
        m_view->setModel(&m_model);
    }
    // The rows given to the grid, the last one current and in sight.
    void take(QVector<QVector<QVariant>> rows, bool last) {
        m_model.take(std::move(rows));
        const int row = last ? m_model.rowCount() - 1 : 0;
        m_view->setCurrentIndex(m_model.index(row, 0));
        m_view->scrollTo(m_model.index(row, 0));
    }
    // Shown; the columns fitted as the window fits them once it is up, the search text focused.
    void show() {
        m_window.show();
        if (m_level >= kFittedWidths) {
            const int rowsOnView =
                std::max(25, m_view->height() / std::max(1, m_view->verticalHeader()->defaultSectionSize()) + 1);
            m_view->horizontalHeader()->setResizeContentsPrecision(rowsOnView);
            const int widest = m_view->fontMetrics().averageCharWidth() * 60;
            for (int c = 0; c < m_model.columnCount(); ++c) {
                m_view->resizeColumnToContents(c);
                if (m_view->columnWidth(c) > widest) m_view->setColumnWidth(c, widest);
            }
        }
        if (m_find) m_find->setFocus();
    }
    QWidget& window() { return m_window; }
    QTableView& view() { return *m_view; }

private:
    QWidget m_window;
    QTableView* m_view = nullptr;
    QLineEdit* m_find = nullptr;
    BareRowsModel m_model;
    int m_level;
};

// Up to limit rows of the query, every value read.
QVector<QVector<QVariant>> bareRows(Connection& conn, const QString& sql, const QVariantList& params, int limit) {
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    require(q.prepare(sql), [&] { return q.lastError().text(); });
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
    require(q.exec(), [&] { return q.lastError().text(); });
    const int columns = q.record().count();
    QVector<QVector<QVariant>> rows;
    while (int(rows.size()) < limit && q.next()) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c) row[c] = q.value(c);
        rows << row;
    }
    return rows;
}

// The rows of a screenful read by the engine and laid in a shown, painted bare grid of the
// window's size set as the window sets its grid, the first of them current (with `last`, read
// from the row up: the last) and in sight, unpainted: the floor of a find, which shows the screenful around its row in
// the window's grid and is timed before its paint. Run once to warm up and timed once.
double bareReadAndLaid(Connection& conn, const QString& sql, const QVariantList& params, int limit, QSize size,
                       int columns, bool last) {
    BareGridWindow w(size, columns, kGridAsSet);
    w.take(bareRows(conn, sql, params, limit), false);
    w.show();
    QCoreApplication::processEvents();  // shown and painted, as the window is when the user types
    const auto laid = [&] {
        QVector<QVector<QVariant>> rows = bareRows(conn, sql, params, limit);
        if (last) std::reverse(rows.begin(), rows.end());  // read from the row up, shown in the list's order
        w.take(std::move(rows), last);
    };
    laid();
    return msOf(laid);
}

// The window shown with its first rows, bare: the grid's window made, the rows read into it
// and shown, unpainted (as the search window is when the user's first key comes). Run once to
// warm up and timed once; with a level, the fastest of a few runs (the breakdown below).
double bareWindowShown(Connection& conn, const QString& sql, int limit, QSize size, int columns, int level = kBareGrid,
                       int runs = 1) {
    const auto shown = [&] {
        BareGridWindow w(size, columns, level);
        w.take(bareRows(conn, sql, {}, limit), false);
        w.show();
        w.window().hide();
    };
    shown();
    double fastest = msOf(shown);
    for (int run = 1; run < runs; ++run) fastest = std::min(fastest, msOf(shown));
    return fastest;
}

// The paints of a bare grid's window holding the first rows as it shows, timed as the search
// window's are (PaintMeter): the floor of the search window's first paint. Warmed once and
// timed once; with a level, the fastest of a few runs.
double bareWindowPainted(Connection& conn, const QString& sql, int limit, QSize size, int columns,
                         int level = kBareGrid, int runs = 1) {
    const auto painted = [&] {
        BareGridWindow w(size, columns, level);
        w.take(bareRows(conn, sql, {}, limit), false);
        PaintMeter paints;
        w.show();
        QCoreApplication::processEvents();
        return paints.ms();
    };
    painted();
    double fastest = painted();
    for (int run = 1; run < runs; ++run) fastest = std::min(fastest, painted());
    return fastest;
}

// The last page read by the engine into a shown, painted bare grid, its last row current and
// in sight, and the grid painted again: the floor of the window's move to the last row, whose
// grid is painted too. Run once to warm up and timed once.
double bareMoveToLast(Connection& conn, const QString& sql, int limit, QSize size, int columns) {
    BareGridWindow w(size, columns);
    w.take(bareRows(conn, sql, {}, limit), false);
    w.show();
    QCoreApplication::processEvents();  // shown and painted, as the window is after idle time
    const auto move = [&] {
        QVector<QVector<QVariant>> rows = bareRows(conn, sql, {}, limit);
        std::reverse(rows.begin(), rows.end());  // read from the end, shown in the list's order
        w.take(std::move(rows), true);
        w.view().viewport()->repaint();
    };
    move();
    return msOf(move);
}

constexpr int kSmallRows = 40;  // within the window's first read

// A find by key typed as soon as the window shows, and a find by name typed as soon as
// the window is sorted by name, both before its idle-time work; a first window warms up
// and the second is timed.
struct EarlyFinds {
    double byKey = 0;
    double byName = 0;
};

EarlyFinds findRightAfterOpening(const QString& sql, const QString& key, const QString& name) {
    EarlyFinds timed;
    for (int run = 0; run < 2; ++run) {
        QString atKey, nameFound;
        ScopedAnswers answers;
        answers.searchWindow([&](frmSearch& w) {
            w.chkSection->setChecked(false);
            Stopwatch t;
            w.txtFind->setText(key);
            timed.byKey = t.lap();
            atKey = currentId(w);
            w.txtFind->clear();
            w.DataGrid_HeadClick(1);
            t.lap();
            w.txtFind->setText(name);
            timed.byName = t.lap();
            if (w.Adodc1->CurrentRow() >= 0) nameFound = textFromDb(w.Adodc1->Value(QStringLiteral("name")));
            w.DataGrid_HeadClick(0);  // the next window opens sorted by key again
            w.cmdCancel->click();
        });
        SearchData(sql, QStringLiteral("id"), QString(), kCaptions, 10, QVariant());
        require(atKey == key, QStringLiteral("typing %1 right after opening found \"%2\"").arg(key, atKey));
        require(nameFound.startsWith(name),
                QStringLiteral("typing %1 right after sorting found the name \"%2\"").arg(name, nameFound));
    }
    return timed;
}

// The window's first paint alone, as the user looks after a find by name near the end: its
// idle-time work held off meanwhile, and the statements its paints send (the rows before the
// found row are read as they are shown). A first window warms up and the second is timed.
struct FirstPaint {
    double ms = 0;
    int statements = 0;
};

FirstPaint firstPaintAfterFind(const QString& sql, const QString& name) {
    FirstPaint timed;
    for (int run = 0; run < 2; ++run) {
        ScopedAnswers answers;
        answers.searchWindow([&](frmSearch& w) {
            w.chkSection->setChecked(false);
            w.DataGrid_HeadClick(1);
            w.txtFind->setText(name);
            w.Adodc1->setFetchInBackground(false);
            QStringList sent;
            gobjConnection().traceStatements(&sent);
            {
                PaintMeter paints;
                for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
                timed.ms = paints.ms();
            }
            gobjConnection().traceStatements(nullptr);
            timed.statements = int(std::count_if(sent.cbegin(), sent.cend(), [](const QString& st) {
                return !st.startsWith(QStringLiteral("prepare: "));
            }));
            w.Adodc1->setFetchInBackground(true);
            w.DataGrid_HeadClick(0);  // the next window opens sorted by key again
            w.cmdCancel->click();
        });
        SearchData(sql, QStringLiteral("id"), QString(), kCaptions, 10, QVariant());
    }
    return timed;
}

// The window's two reads as it opens, on a data control of their own: its first rows (the
// query's fields and whether it has rows), then the first page of its sort by the first column
// at activation. Warmed once and timed once.
struct WindowReads {
    double firstRows = 0;
    double sorted = 0;
};

WindowReads windowReads(const QString& sql, int firstRows) {
    WindowReads timed;
    for (int run = 0; run < 2; ++run) {
        QuerySource source;
        source.setConnection(&gobjConnection());
        source.setRecordSource(sql);
        source.setKeyFields({QStringLiteral("id")});
        source.setFirstRows(firstRows);
        Stopwatch t;
        source.RefreshFirstRows();
        timed.firstRows = t.lap();
        source.Sort(0, true);
        timed.sorted = t.lap();
        source.Close();
    }
    return timed;
}

// Counts the paints a widget is sent, handling none of them.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    ~PaintCount() override { m_widget->removeEventFilter(this); }
    PaintCount(const PaintCount&) = delete;
    PaintCount& operator=(const PaintCount&) = delete;
    int count() const { return m_count; }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++m_count;
        return false;
    }

private:
    QWidget* m_widget;
    int m_count = 0;
};

// The window opened, sorted by name and its idle-time work done in turns of the event loop;
// a first window warms up and each figure is the median of as many windows timed as the bare
// walk walks (medianOf).
IdleTurns idleAfterSort(const QString& sql) {
    QVector<IdleTurns> walks;
    for (int run = 0; run <= kIdleWalks; ++run) {
        ScopedAnswers answers;
        answers.searchWindow([&](frmSearch& w) {
            w.DataGrid_HeadClick(1);
            const IdleTurns turns = idleTurns([&] { return w.Adodc1->IsComplete(); });
            if (run > 0) walks << turns;
            w.DataGrid_HeadClick(0);  // the next window opens sorted by key again
            w.cmdCancel->click();
        });
        SearchData(sql, QStringLiteral("id"), QString(), kCaptions, 10, QVariant());
    }
    return medianOf(walks);
}

Result run(BenchDatabase& db, Size size) {
    const int rows = size == Size::Full ? 100000 : 2000;
    Connection& conn = db.conn;
    createCustomerTable(conn);
    Result r;
    const QString sql = QStringLiteral("SELECT %1 FROM tb_ar_person").arg(kColumns);
    require(gobjConnection().Open(db.connectionText().toString()), [] { return gobjConnection().lastError(); });
    // The first window of the run loads what every window shares.
    fillCustomers(conn, 0, 30);
    ScopedAnswers answers;
    answers.searchWindow([](frmSearch& w) { w.cmdCancel->click(); });
    SearchData(sql, QStringLiteral("id"), QString(), kCaptions, 10, QVariant());

    fillCustomers(conn, 30, kSmallRows);
    const EarlyFinds smallEarly =
        findRightAfterOpening(sql, customerKey(kSmallRows - 1), customerName(kSmallRows * 3 / 4).left(15));

    // A tenth of the rows (at least 1,000), far more than the window reads when it shows: the finds there
    // read the engine as the full table's do, so the two sizes show whether they stay flat.
    const int midRows = std::max(rows / 10, 1000);
    constexpr int kIdleRows = 1000;
    double fill = msOf([&] { fillCustomers(conn, kSmallRows, kIdleRows); });
    const IdleTurns smallIdle = idleAfterSort(sql);
    const BareWalk smallWalk = bareMarkWalk(conn);
    const double smallCount = bareRead(conn, QStringLiteral("SELECT COUNT(*) FROM tb_ar_person"));
    fill += msOf([&] { fillCustomers(conn, kIdleRows, midRows); });
    const EarlyFinds midEarly =
        findRightAfterOpening(sql, customerKey(midRows - 1), customerName(midRows * 3 / 4).left(15));
    fill += msOf([&] { fillCustomers(conn, midRows, rows); });
    r.notes << QStringLiteral("%1 customers written in %2 ms (one transaction, prepared insert)")
                   .arg(count(rows))
                   .arg(fill, 0, 'f', 0);

    const QString first = customerKey(10).left(6);  // among the first rows read
    const QString none = customerKey(1) + QLatin1Char('x');
    const QString last = customerKey(rows - 1);
    const QString part = customerName(rows * 3 / 4).mid(10, 5);      // inside a name
    const QString namePrefix = customerName(rows * 3 / 4).left(15);  // "Customer 123456"
    const EarlyFinds early = findRightAfterOpening(sql, last, namePrefix);

    double shown = 0, foundEarly = 0, foundNone = 0, foundHeld = 0, sorted = 0, foundName = 0, toLast = 0,
           foundPart = 0;
    IdleTurns idleShown;  // the window's work in idle time while the user looks
    int readWhenShown = 0;
    QSize windowSize;
    QStringList sentToLast;
    double toLastPaint = 0, painted = 0;
    int gridPaints = 0;
    int gridColumns = 0;
    QString countText, atEarly, atNone, atHeld, atName, atPart;
    const QString lateName = customerName(rows - 2);
    Stopwatch total;
    answers.searchWindow([&](frmSearch& w) {
        // Handed over once its activation has read its first rows, before its first paint.
        shown = total.lap();
        windowSize = w.size();
        gridColumns = w.DataGrid->view()->model()->columnCount();
        // The window's first read: what its grid shows and a screenful more.
        readWhenShown =
            w.Adodc1->FirstRows() > 0 ? std::min(w.Adodc1->FirstRows(), w.Adodc1->BatchSize()) : w.Adodc1->BatchSize();
        // Typed at once, as a user typing ahead or a scanner does: no idle-time work yet.
        w.chkSection->setChecked(false);
        Stopwatch t;
        w.txtFind->setText(first);
        foundEarly = t.lap();
        atEarly = currentId(w);
        w.txtFind->setText(none);
        foundNone = t.lap();
        atNone = currentId(w);
        w.txtFind->setText(last);  // the last row
        foundHeld = t.lap();
        atHeld = currentId(w);
        w.DataGrid_HeadClick(1);
        sorted = t.lap();
        w.txtFind->setText(lateName);
        foundName = t.lap();
        atName = currentId(w);
        // Its work in idle time while the user looks, less its paints (printed apart).
        {
            PaintCount grid(w.DataGrid->view()->viewport());
            idleShown = idleTurns([&] { return w.Adodc1->IsComplete(); });
            gridPaints = grid.count();
        }
        painted = idleShown.paintMs;
        countText = w.lblRecordCount->text();
        // The window has been painted while the user looked: the move paints its grid again.
        t.lap();
        gobjConnection().traceStatements(&sentToLast);
        w.Adodc1->MoveLast();
        gobjConnection().traceStatements(nullptr);
        const double moved = t.lap();
        w.DataGrid->view()->viewport()->repaint();
        toLastPaint = t.lap();
        toLast = moved + toLastPaint;
        require(w.Adodc1->CurrentRow() == rows - 1, QStringLiteral("the last row is not the last"));
        w.Adodc1->MoveFirst();
        t.lap();
        w.chkSection->setChecked(true);
        w.txtFind->setText(part);
        foundPart = t.lap();
        atPart = currentId(w);
        w.cmdOk->click();
    });
    const QString picked = SearchData(sql, QStringLiteral("id"), QString(), kCaptions, 10, QVariant());
    answers.searchWindow(nullptr);
    // Apart, after the window timed: its reads as it opens, and its first paint alone.
    const WindowReads reads = windowReads(sql, readWhenShown);
    const FirstPaint firstPaint = firstPaintAfterFind(sql, lateName);
    // The longest turn is judged over several windows sorted by name, as the bare walk's longest
    // stretch over as many walks: one window's longest turn is one turn, which other work on the
    // machine may stretch.
    const IdleTurns sortedIdle = idleAfterSort(sql);
    gobjConnection().Close();

    require(kSmallRows <= readWhenShown,
            QStringLiteral("the window reads %1 rows first, fewer than the small table's").arg(readWhenShown));
    require(countText == QStringLiteral("ALL DATA : ") + count(rows),
            QStringLiteral("the window counted \"%1\"").arg(countText));
    require(atEarly == customerKey(10), QStringLiteral("typing %1 found \"%2\"").arg(first, atEarly));
    require(atNone.isEmpty(), QStringLiteral("typing %1 found \"%2\"").arg(none, atNone));
    require(atHeld == last, QStringLiteral("typing %1 found \"%2\"").arg(last, atHeld));
    require(atName == customerKey(rows - 2), QStringLiteral("typing %1 found \"%2\"").arg(lateName, atName));
    require(!atPart.isEmpty() && picked == atPart,
            QStringLiteral("the part %1 found \"%2\" and the window gave \"%3\"").arg(part, atPart, picked));

    // The engine alone, on the same rows.
    const QString byKey = sql + QStringLiteral(" ORDER BY id");
    const double bareCount = bareRead(conn, QStringLiteral("SELECT COUNT(*) FROM tb_ar_person"));
    const BareWalk bareWalk = bareMarkWalk(conn);
    const double bareFirst = bareRead(conn, byKey + QStringLiteral(" LIMIT %1").arg(readWhenShown), {}, readWhenShown);
    const double bareAll = bareRead(conn, byKey);
    const QString nameKey = conn.dialect().textSortKey(QStringLiteral("name"));
    const double bareSeekLateName = bareRead(
        conn,
        QStringLiteral("SELECT %1 FROM tb_ar_person WHERE %2 >= ? ORDER BY %2, id LIMIT 1").arg(kColumns, nameKey),
        {lateName.toLower()});
    const double bareSeek = bareRead(
        conn, QStringLiteral("SELECT %1 FROM tb_ar_person WHERE id >= ? ORDER BY id LIMIT 1").arg(kColumns), {last});
    // What a find shows: the rows of a screenful read from the row found on, or (a row at the
    // end) up to it, in the order of the list.
    const auto bareShown = [&](const QString& where, const QString& order, const QVariant& from) {
        return bareRead(conn,
                        QStringLiteral("SELECT %1 FROM tb_ar_person WHERE %2 ORDER BY %3 LIMIT %4")
                            .arg(kColumns, where, order)
                            .arg(readWhenShown),
                        {from}, readWhenShown);
    };
    const QString nameOrder = QStringLiteral("%1, id").arg(conn.dialect().textSortKey(QStringLiteral("name")));
    const QString nameFrom = conn.dialect().textSortKey(QStringLiteral("name")) + QStringLiteral(" >= ?");
    const double shownEarly = bareShown(QStringLiteral("id >= ?"), QStringLiteral("id"), customerKey(10));
    const double shownLast = bareShown(QStringLiteral("id <= ?"), QStringLiteral("id DESC"), last);
    const double shownLateName = bareShown(nameFrom, nameOrder, lateName.toLower());
    const double shownName = bareShown(nameFrom, nameOrder, namePrefix.toLower());
    // The same screenfuls laid in a bare grid of the window's.
    const auto bareLaid = [&](const QString& where, const QString& order, const QVariant& from, bool upTo) {
        return bareReadAndLaid(conn,
                               QStringLiteral("SELECT %1 FROM tb_ar_person WHERE %2 ORDER BY %3 LIMIT %4")
                                   .arg(kColumns, where, order)
                                   .arg(readWhenShown),
                               {from}, readWhenShown, windowSize, gridColumns, upTo);
    };
    const double laidEarly = bareLaid(QStringLiteral("id >= ?"), QStringLiteral("id"), customerKey(10), false);
    const double laidLast = bareLaid(QStringLiteral("id <= ?"), QStringLiteral("id DESC"), last, true);
    const double laidLateName = bareLaid(nameFrom, nameOrder, lateName.toLower(), false);
    const double laidName = bareLaid(nameFrom, nameOrder, namePrefix.toLower(), false);
    const double bareByName = bareRead(conn, QStringLiteral("SELECT %1 FROM tb_ar_person ORDER BY %2, id LIMIT %3")
                                                 .arg(kColumns, nameKey)
                                                 .arg(readWhenShown));
    const QString lastPage = QStringLiteral("SELECT %1 FROM tb_ar_person ORDER BY %2 DESC, id DESC LIMIT %3")
                                 .arg(kColumns, nameKey)
                                 .arg(readWhenShown);
    const double bareLastPage = bareRead(conn, lastPage);
    const double bareLastPageShown = bareMoveToLast(conn, lastPage, readWhenShown, windowSize, gridColumns);
    const double bareFirstPainted = bareWindowPainted(conn, byKey + QStringLiteral(" LIMIT %1").arg(readWhenShown),
                                                      readWhenShown, windowSize, gridColumns);
    const double bareFirstShown = bareWindowShown(conn, byKey + QStringLiteral(" LIMIT %1").arg(readWhenShown),
                                                  readWhenShown, windowSize, gridColumns);
    // The search window's own controls added to the bare grid's window one at a time, each level
    // holding the ones before it: shown and painted, the fastest of a few runs each.
    constexpr int kLevelRuns = 5;
    QVector<double> levelShown, levelPainted;
    for (int level = kBareGrid; level < kBareLevels; ++level) {
        levelShown << bareWindowShown(conn, byKey + QStringLiteral(" LIMIT %1").arg(readWhenShown), readWhenShown,
                                      windowSize, gridColumns, level, kLevelRuns);
        levelPainted << bareWindowPainted(conn, byKey + QStringLiteral(" LIMIT %1").arg(readWhenShown), readWhenShown,
                                          windowSize, gridColumns, level, kLevelRuns);
    }
    const double bareSeekName = bareRead(
        conn,
        QStringLiteral("SELECT %1 FROM tb_ar_person WHERE %2 >= ? ORDER BY %2, id LIMIT 1").arg(kColumns, nameKey),
        {namePrefix.toLower()});
    // The pattern bound as the program binds it: SQLite compiles a kept statement again each
    // time a bare LIKE mark is bound anew. The list is sorted by name, so the first match is
    // the first sort key holding the text: on SQLite the sort key's index walked until a key
    // holds it, on PostgreSQL every row read in table order and the least match kept (each
    // index entry there costs a fetch of its row), the engine's faster road each, as the
    // window takes them.
    // It reads what the window's find reads: the row's columns and its sort key.
    const QString partOrder = db.isPg() ? QStringLiteral("(%1 || '')").arg(nameKey) : nameKey;
    const double barePart = bareRead(conn,
                                     QStringLiteral("SELECT %1, %2 AS sv_sortkey FROM tb_ar_person WHERE %2 LIKE "
                                                    "CAST(? AS TEXT) ESCAPE '\\' ORDER BY %3, id LIMIT 1")
                                         .arg(kColumns, nameKey, partOrder),
                                     {QLatin1Char('%') + part.toLower() + QLatin1Char('%')});

    r.notes << QStringLiteral(
                   "finds right after opening: the %1 rows lie inside the first %2 rows the window reads when it "
                   "opens, so they are no test of a flat time; the %3 rows are")
                   .arg(kSmallRows)
                   .arg(readWhenShown)
                   .arg(count(midRows));
    r.notes << QStringLiteral(
                   "idle time sorted by name: %1 ms in %2 turns (longest %3 ms) at %4 rows, %5 ms in %6 turns "
                   "(longest %7 ms) at %8; the bare walk %9 marks in %10 ms (longest step %11 ms) and %12 marks in "
                   "%13 ms (%14 ms); a bare count %15 and %16 ms")
                   .arg(idleShown.ms, 0, 'f', 2)
                   .arg(idleShown.turns)
                   .arg(idleShown.longestMs, 0, 'f', 2)
                   .arg(count(rows))
                   .arg(smallIdle.ms, 0, 'f', 2)
                   .arg(smallIdle.turns)
                   .arg(smallIdle.longestMs, 0, 'f', 2)
                   .arg(count(kIdleRows))
                   .arg(bareWalk.marks)
                   .arg(bareWalk.ms, 0, 'f', 2)
                   .arg(bareWalk.longestMs, 0, 'f', 2)
                   .arg(smallWalk.marks)
                   .arg(smallWalk.ms, 0, 'f', 2)
                   .arg(smallWalk.longestMs, 0, 'f', 2)
                   .arg(bareCount, 0, 'f', 2)
                   .arg(smallCount, 0, 'f', 2);
    r.notes << QStringLiteral(
                   "its longest turn: the median of %1 windows' longest, each window sorted by name (%2 ms in %3 "
                   "turns at %4 rows, the medians), against the median of %1 bare walks' longest stretch; the "
                   "finds' window above, one window, %5 ms")
                   .arg(kIdleWalks)
                   .arg(sortedIdle.ms, 0, 'f', 2)
                   .arg(sortedIdle.turns)
                   .arg(count(rows))
                   .arg(idleShown.longestMs, 0, 'f', 2);
    r.notes << QStringLiteral(
                   "window shown: its reads on their own %1 ms its first %2 rows, %3 ms its sort's first page "
                   "(the bare read of as many rows %4 ms)")
                   .arg(reads.firstRows, 0, 'f', 2)
                   .arg(readWhenShown)
                   .arg(reads.sorted, 0, 'f', 2)
                   .arg(bareFirst, 0, 'f', 2);
    r.notes << QStringLiteral(
                   "its paints while the user looks: the grid painted %1 times; the window's first paint alone "
                   "%2 ms, reads sent in it: %3 (the rows before the row found, read as they are shown)")
                   .arg(gridPaints)
                   .arg(firstPaint.ms, 0, 'f', 2)
                   .arg(firstPaint.statements);
    r.notes << QStringLiteral("move to the last row: %1 ms the move (%2 statements sent), %3 ms its grid painted again")
                   .arg(toLast - toLastPaint, 0, 'f', 2)
                   .arg(sentToLast.size())
                   .arg(toLastPaint, 0, 'f', 2);
    if (qEnvironmentVariableIsSet("BENCH_TRACE"))
        for (const QString& st : sentToLast) r.notes << QStringLiteral("  sent: ") + st.left(300);
    const QString readAll = QStringLiteral("read every row");
    const QString seek = QStringLiteral("find one row by key");
    const QString shownFrom = QStringLiteral("read the screenful shown from it");
    const QString shownUpTo = QStringLiteral("read the screenful shown up to it");
    const QString laid = QStringLiteral("the same read and laid in a bare grid of the window's");
    r.figures << Figure{QStringLiteral("window shown (query, first %1 rows)").arg(readWhenShown),
                        shown,
                        {{QStringLiteral("read as many rows"), bareFirst},
                         {QStringLiteral("read into a bare grid's window, shown unpainted"), bareFirstShown},
                         {QStringLiteral("the same, with the window's controls (fastest of %1)").arg(kLevelRuns),
                          levelShown[kButtons]}}}
              << Figure{QStringLiteral("find typed at once: match in the first rows"),
                        foundEarly,
                        {{seek, bareSeek, Judge::Other}, {shownFrom, shownEarly, Judge::Other}, {laid, laidEarly}}}
              << Figure{QStringLiteral("find typed at once: no match"),
                        foundNone,
                        {{seek, bareSeek}, {readAll, bareAll, Judge::Other}}}
              << Figure{QStringLiteral("find typed at once: the last row"),
                        foundHeld,
                        {{seek, bareSeek, Judge::Other}, {shownUpTo, shownLast, Judge::Other}, {laid, laidLast}}}
              << Figure{QStringLiteral("sort by another column"),
                        sorted,
                        {{QStringLiteral("read the first page by name"), bareByName}}}
              << Figure{QStringLiteral("find typed at once: a name near the end"),
                        foundName,
                        {{QStringLiteral("find one row by name"), bareSeekLateName, Judge::Other},
                         {shownFrom, shownLateName, Judge::Other},
                         {laid, laidLateName}}}
              << Figure{QStringLiteral("  then its paints while the user looks"),
                        painted,
                        {{QStringLiteral("a bare grid's window of its first rows painted"), bareFirstPainted}}}
              << Figure{QStringLiteral("  then in idle time: marks and count"),
                        idleShown.ms,
                        {{QStringLiteral("count the rows"), bareCount, Judge::Other},
                         {QStringLiteral("a bare keyset walk laying the same marks"), bareWalk.ms}}}
              << Figure{QStringLiteral("  its longest turn of idle time"),
                        sortedIdle.longestMs,
                        {{QStringLiteral("the bare walk's longest step"), bareWalk.longestMs, Judge::Other},
                         {QStringLiteral("the bare walk's longest stretch of a turn's marks"), bareWalk.longestTurnMs},
                         {QStringLiteral("on %1 rows: flat test").arg(count(kIdleRows)), smallIdle.longestMs,
                          Judge::Smaller}}}
              << Figure{QStringLiteral("move to the last row"),
                        toLast,
                        {{QStringLiteral("read the last page by name"), bareLastPage},
                         {QStringLiteral("read into a painted bare grid, painted again"), bareLastPageShown}}}
              << Figure{QStringLiteral("part of a name"),
                        foundPart,
                        {{QStringLiteral("find it with LIKE in the sort key's order"), barePart}}}
              << Figure{QStringLiteral("right after opening: find the last key"),
                        early.byKey,
                        {{seek, bareSeek, Judge::Other},
                         {shownUpTo, shownLast, Judge::Other},
                         {laid, laidLast},
                         {QStringLiteral("on %1 rows: flat test").arg(count(midRows)), midEarly.byKey, Judge::Smaller},
                         {QStringLiteral("on %1 rows, in first read").arg(kSmallRows), smallEarly.byKey, Judge::Other}}}
              << Figure{
                     QStringLiteral("right after a sort: find a name"),
                     early.byName,
                     {{QStringLiteral("find one row by name"), bareSeekName, Judge::Other},
                      {shownFrom, shownName, Judge::Other},
                      {laid, laidName},
                      {QStringLiteral("on %1 rows: flat test").arg(count(midRows)), midEarly.byName, Judge::Smaller},
                      {QStringLiteral("on %1 rows, in first read").arg(kSmallRows), smallEarly.byName, Judge::Other}}};
    // The bare window's own levels, for reading: what each of the window's controls adds.
    const qsizetype levelsFrom = r.figures.size();
    for (int level = kBareGrid + 1; level < kBareLevels; ++level)
        r.figures << Figure{
            QStringLiteral("bare grid's window and %1, shown").arg(bareLevelName(level)),
            levelShown[level],
            {{QStringLiteral("the bare grid's window shown (fastest of %1)").arg(kLevelRuns), levelShown[kBareGrid]}}};
    for (int level = kBareGrid + 1; level < kBareLevels; ++level)
        r.figures << Figure{QStringLiteral("bare grid's window and %1, painted").arg(bareLevelName(level)),
                            levelPainted[level],
                            {{QStringLiteral("the bare grid's window painted (fastest of %1)").arg(kLevelRuns),
                              levelPainted[kBareGrid]}}};
    makeInformative(r, levelsFrom);
    return r;
}

}  // namespace

Benchmark searchBenchmark() {
    return {QStringLiteral("search"),
            QStringLiteral(
                "the search window over 100,000 customers (small: 2,000) against the engine reading the same rows"),
            run};
}

}  // namespace bench
