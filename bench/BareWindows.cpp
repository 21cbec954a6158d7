/*
 * Copies a live window's widget tree into a flat plan, then builds plain Qt windows from that plan
 * and drives them with texts and rows. The plan lists each parent before its children, and the
 * builder makes one widget per node in the same order, so a node's place serves as its widget's
 * place too. Table numbers rest on that order as well: tableOf() gives the number that setRows()
 * takes. Reading the plan, noting what a record changes and asking for a table use pointers into
 * the source window, so they must come while it lives; building does not. The search helpers at
 * the end combine ready-made windows with reads passed in as functions.
 */
#include "bench/BareWindows.h"

#include "bench/Bench.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace bench {

BareWindowPlan::BareWindowPlan(const QWidget& window) : m_size(window.size()) { read(window, -1); }

int BareWindowPlan::textFields() const {
    int n = 0;
    for (const Node& node : m_nodes) n += node.kind == Kind::Line || node.kind == Kind::Date || node.kind == Kind::Text;
    return n;
}

// Counts table nodes in plan order, the order in which BareWindow fills its own list of tables. If
// view is a container around the second table, the first is counted and passed, and 1 is returned.
int BareWindowPlan::tableOf(const QWidget* view) const {
    int n = 0;
    for (const Node& node : m_nodes) {
        if (node.kind != Kind::Table) continue;
        if (node.source && (node.source == view || view->isAncestorOf(node.source))) return n;
        ++n;
    }
    return -1;
}

namespace {

// The text a field or caption shows; a null text for any other widget.
QString shownText(const QWidget* w) {
    // Number and date boxes share the spin box branch, which gives the text as displayed and not
    // the value.
    if (auto* line = qobject_cast<const QLineEdit*>(w)) return line->text();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return spin->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(w)) return rich->toPlainText();
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    return QString();
}

}  // namespace

// Compares with the text kept when the plan was read. A line edit that was blank and now holds a
// name is marked; a caption that reads the same is not. Marks are never taken back, so repeated
// calls add up.
void BareWindowPlan::noteShown() {
    for (Node& n : m_nodes) {
        const bool text = n.kind == Kind::Line || n.kind == Kind::Date || n.kind == Kind::Text || n.kind == Kind::Label;
        if (text && n.source && shownText(n.source) != n.read) n.shown = true;
    }
    m_shownNoted = true;
}

int BareWindowPlan::shownFields() const {
    return int(std::count_if(m_nodes.cbegin(), m_nodes.cend(), [](const Node& n) { return n.shown; }));
}

int BareWindowPlan::tables() const {
    int n = 0;
    for (const Node& node : m_nodes) n += node.kind == Kind::Table;
    return n;
}

// Walks the tree depth first and appends a node before going into its children, so a parent's
// index is always lower than theirs.
void BareWindowPlan::read(const QWidget& w, int parent) {
    for (QObject* o : w.children()) {
        auto* c = qobject_cast<QWidget*>(o);
        // Layouts and other objects that are not widgets are passed over, and so are dialogs or
        // popups that merely belong to the form.
        if (!c || c->isWindow()) continue;
        Node n;
        n.parent = parent;
        n.geometry = c->geometry();
        n.hidden = c->isHidden();
        n.source = c;
        n.read = shownText(c);
        bool inside = false;  // its children read as well
        // The order of these tests matters because Qt's classes derive from one another. A date
        // box is also a spin box, and a label, a text box and an item view are also frames, so the
        // narrower kind must be asked first. Where inside stays false, the widget's inner parts,
        // such as a spin box's line edit, get no nodes.
        if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
            n.kind = Kind::Tabs;
            for (int i = 0; i < tabs->count(); ++i) n.items << tabs->tabText(i);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(c)) {
            n.kind = Kind::Table;
            if (const QAbstractItemModel* m = view->model()) {
                n.rows = m->rowCount();
                // The headings also carry the column count: the bare table is made with as many
                // columns as this list has entries.
                for (int col = 0; col < m->columnCount(); ++col)
                    n.items << m->headerData(col, Qt::Horizontal).toString();
            }
        } else if (qobject_cast<QTextEdit*>(c) || qobject_cast<QPlainTextEdit*>(c)) {
            n.kind = Kind::Text;
        } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
            n.kind = Kind::Combo;
            for (int i = 0; i < combo->count(); ++i) n.items << combo->itemText(i);
        } else if (qobject_cast<QDateTimeEdit*>(c)) {
            n.kind = Kind::Date;
        } else if (qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QLineEdit*>(c)) {
            n.kind = Kind::Line;
        } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            // A button that is none of the three named types is built as a push button.
            n.kind = qobject_cast<QCheckBox*>(c)      ? Kind::Check
                     : qobject_cast<QRadioButton*>(c) ? Kind::Radio
                     : qobject_cast<QToolButton*>(c)  ? Kind::Tool
                                                      : Kind::Push;
            n.text = b->text();
            n.hasIcon = !b->icon().isNull();
        } else if (auto* label = qobject_cast<QLabel*>(c)) {
            n.kind = Kind::Label;
            n.text = label->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(c)) {
            n.kind = Kind::Group;
            n.text = group->title();
            inside = true;
        } else {
            n.kind = qobject_cast<QFrame*>(c) ? Kind::Frame : Kind::Widget;
            // Qt's own parts of a composite widget are made by its bare counterpart.
            inside = !c->inherits("QAbstractScrollArea") && !c->inherits("QAbstractSlider");
        }
        // Taken before the append, so it is the index of this node, which its children record as
        // their parent.
        const int at = int(m_nodes.size());
        m_nodes << n;
        // A tab widget keeps its pages in an inner stack, so they are reached through widget(i)
        // and tied to the tab node directly. With the tabs at 3, the first page is node 4, the
        // widgets on it have parent 4, and the next page again has parent 3.
        if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
            for (int i = 0; i < tabs->count(); ++i) {
                QWidget* page = tabs->widget(i);
                Node p;
                p.kind = Kind::Page;
                p.parent = at;
                p.geometry = page->geometry();
                p.text = tabs->tabText(i);
                const int pageAt = int(m_nodes.size());
                m_nodes << p;
                read(*page, pageAt);
            }
        } else if (inside) {
            read(*c, at);
        }
    }
}

namespace {

// The buttons' icon, made once and shared by every window, as a Qt program keeps its icons:
// the style's icon made anew for each button looks its theme up each time.
const QIcon& sharedIcon() {
    // Made at the first call, so the application must exist by then to supply its style.
    static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

}  // namespace

// The window is the Qt ancestor of every widget made for it and deletes them with itself; the
// lists only point at them and own nothing.
struct BareWindow::Widgets {
    QWidget window;
    QVector<QWidget*> textFields;
    QVector<QWidget*> shown;  // the fields and captions a show writes, where the plan noted them
    QVector<QTableWidget*> tables;
};

BareWindow::BareWindow(const BareWindowPlan& plan) : m_w(std::make_unique<Widgets>()) {
    using Kind = BareWindowPlan::Kind;
    m_w->window.resize(plan.m_size);
    // Runs in step with the plan's nodes: made[i] is the widget of node i. Each kind must
    // therefore yield exactly one widget, or later parents would be looked up wrongly.
    QVector<QWidget*> made;
    made.reserve(plan.m_nodes.size());
    for (const BareWindowPlan::Node& n : plan.m_nodes) {
        QWidget* parent = n.parent < 0 ? &m_w->window : made[n.parent];
        QWidget* w = nullptr;
        switch (n.kind) {
            case Kind::Widget:
                w = new QWidget(parent);
                break;
            case Kind::Frame:
                w = new QFrame(parent);
                break;
            case Kind::Group:
                w = new QGroupBox(n.text, parent);
                break;
            case Kind::Tabs:
                w = new QTabWidget(parent);
                break;
            case Kind::Page: {
                // Made without a parent because addTab() puts the page into the tab widget, which
                // owns it from then on.
                w = new QWidget;
                static_cast<QTabWidget*>(parent)->addTab(w, n.text);
                break;
            }
            case Kind::Label:
                w = new QLabel(n.text, parent);
                break;
            case Kind::Line:
                // Number boxes come here too, as the plan gives them the same kind as line edits,
                // and so they are set and read as plain text.
                w = new QLineEdit(parent);
                m_w->textFields << w;
                break;
            case Kind::Date:
                w = new QDateEdit(parent);
                m_w->textFields << w;
                break;
            case Kind::Text:
                w = new QPlainTextEdit(parent);
                m_w->textFields << w;
                break;
            case Kind::Combo: {
                auto* c = new QComboBox(parent);
                c->addItems(n.items);
                w = c;
                break;
            }
            case Kind::Check:
                w = new QCheckBox(n.text, parent);
                break;
            case Kind::Radio:
                w = new QRadioButton(n.text, parent);
                break;
            case Kind::Push:
            case Kind::Tool: {
                QAbstractButton* b = nullptr;
                if (n.kind == Kind::Push)
                    b = new QPushButton(n.text, parent);
                else
                    b = new QToolButton(parent);
                b->setText(n.text);
                if (n.hasIcon) b->setIcon(sharedIcon());
                w = b;
                break;
            }
            case Kind::Table: {
                // Starts with the source table's row count; its cells have no items until
                // setRows() fills them.
                auto* t = new QTableWidget(n.rows, int(n.items.size()), parent);
                t->setHorizontalHeaderLabels(n.items);
                t->setEditTriggers(QAbstractItemView::NoEditTriggers);
                m_w->tables << t;
                w = t;
                break;
            }
        }
        // A page's place is set by its tab widget, so the stored geometry is not applied to it.
        if (n.kind != Kind::Page) w->setGeometry(n.geometry);
        // A child hidden explicitly stays hidden when the window is shown; the others appear along
        // with it.
        if (n.hidden) w->hide();
        if (n.shown) m_w->shown << w;
        made << w;
    }
}

// Defined here because the unique_ptr can delete Widgets only where that type is complete.
BareWindow::~BareWindow() = default;

void BareWindow::show() {
    m_w->window.show();
    // show() only queues the events for layout and painting. Handling them here puts that work
    // inside this call and not in some later one.
    QApplication::processEvents();
}

void BareWindow::hide() { m_w->window.hide(); }

namespace {

// Covers the widget types that the constructor puts in the two field lists. A date is read from
// the first ten characters, so 2024-05-17T08:30:00 sets 2024-05-17.
void setShownText(QWidget* w, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(text);
    else if (auto* date = qobject_cast<QDateEdit*>(w))
        date->setDate(QDate::fromString(text.left(10), Qt::ISODate));
    else if (auto* box = qobject_cast<QPlainTextEdit*>(w))
        box->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
}

}  // namespace

void BareWindow::setTexts(const QStringList& texts) {
    // Also keeps the remainder below from dividing by zero.
    if (texts.isEmpty()) return;
    const QVector<QWidget*>& fields = m_w->shown.isEmpty() ? m_w->textFields : m_w->shown;
    // With two texts and five fields, the fields get texts 0, 1, 0, 1, 0.
    for (qsizetype i = 0; i < fields.size(); ++i) setShownText(fields[i], texts[i % texts.size()]);
}

void BareWindow::clearTexts() {
    for (QWidget* w : m_w->shown.isEmpty() ? m_w->textFields : m_w->shown) setShownText(w, QString());
}

void BareWindow::setRows(int table, const QVector<QStringList>& rows, int current) {
    // value() gives null for a number outside the list, so the -1 that tableOf() returns for no
    // table ends the call quietly.
    QTableWidget* t = m_w->tables.value(table);
    if (!t) return;
    // Shrinking deletes the items of the rows cut off; growing adds rows whose cells are still
    // without items.
    t->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < t->columnCount() && c < int(rows[r].size()); ++c) {
            // An item left from an earlier call is reused and only its text changes. A new one
            // passes to the table, which deletes it.
            if (QTableWidgetItem* item = t->item(r, c))
                item->setText(rows[r][c]);
            else
                t->setItem(r, c, new QTableWidgetItem(rows[r][c]));
        }
    // A negative current, or one past the last row, leaves the current cell alone; an empty table
    // always falls in this case.
    if (current >= 0 && current < t->rowCount()) t->setCurrentCell(current, 0);
}

// Reads all text fields, even when the plan noted a smaller set for setTexts() to write.
QStringList BareWindow::texts() const {
    QStringList out;
    for (QWidget* w : m_w->textFields) {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            out << line->text();
        else if (auto* date = qobject_cast<QDateEdit*>(w))
            out << date->date().toString(Qt::ISODate);
        else if (auto* box = qobject_cast<QPlainTextEdit*>(w))
            out << box->toPlainText();
    }
    return out;
}

QWidget& BareWindow::window() { return m_w->window; }

QString renamedOrBack(const QString& text) {
    const QString renamed = QStringLiteral(" (renamed)");
    // Bolt becomes Bolt (renamed), and the next call gives Bolt again.
    return text.endsWith(renamed) ? text.chopped(renamed.size()) : text + renamed;
}

QVector<QStringList> bareTexts(QSqlQuery& q, const QVariantList& params, int limit) {
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
    if (!q.exec()) throw BenchFailure(q.lastError().text());
    QVector<QStringList> out;
    const int columns = q.record().count();
    // The limit is tested before next(), so with a limit of 2 a third row is never fetched.
    while (int(out.size()) < limit && q.next()) {
        QStringList row;
        for (int c = 0; c < columns; ++c) row << q.value(c).toString();
        out << row;
    }
    // Ends the result even when rows remain, so the caller can run the same prepared statement
    // again.
    q.finish();
    return out;
}

// The plan is kept by reference for windows made later in take(), so it must outlive this object.
BareSearchWindows::BareSearchWindows(const BareWindowPlan& plan, int count) : m_plan(plan) {
    for (int i = 0; i < count; ++i) m_made.push_back(std::make_unique<BareWindow>(plan));
}

std::unique_ptr<BareWindow> BareSearchWindows::take() {
    // Building a window here costs the caller the time that the ready ones save, so count should
    // cover the expected finds.
    if (m_made.empty()) return std::make_unique<BareWindow>(m_plan);
    std::unique_ptr<BareWindow> w = std::move(m_made.back());
    m_made.pop_back();
    return w;
}

// Takes the window over, so it is destroyed on return. Each read replaces the rows of table 0, and
// only the last read's rows are returned; with no reads the window is never shown and the result
// is empty.
QVector<QStringList> bareSearch(std::unique_ptr<BareWindow> window,
                                const QVector<std::function<QVector<QStringList>()>>& reads) {
    BareWindow& w = *window;
    QVector<QStringList> rows;
    for (qsizetype i = 0; i < reads.size(); ++i) {
        rows = reads[i]();
        // The rows go in before the first show, so the first paint already has them.
        w.setRows(0, rows);
        if (i == 0)
            w.show();
        else
            QApplication::processEvents();
    }
    w.hide();
    return rows;
}

}  // namespace bench
