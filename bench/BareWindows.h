#pragma once
// A window of Qt's own widgets laid out as one of the program's: the same kinds of widgets,
// of the same sizes in the same places, hidden where the program's are, its tab pages, its
// combo boxes' items and its tables' columns; none of the program's code in it. The floor of
// a form's own widgets beside the engine's reads: a bare step reads what the form shows and
// sets it into the bare window's fields.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;
class QWidget;

namespace bench {

// The layout of a window as it stands, read once from the program's window (untimed).
class BareWindowPlan {
public:
    BareWindowPlan() = default;
    explicit BareWindowPlan(const QWidget& window);
    bool isEmpty() const { return m_nodes.isEmpty(); }
    QSize size() const { return m_size; }
    // The text fields (line edits, date and number boxes, text boxes) and the tables.
    int textFields() const;
    int tables() const;
    // The place among the tables of the program's table `view` (or of the one inside it), read
    // while the window it was read from lives; -1 when it holds none.
    int tableOf(const QWidget* view) const;
    // Notes the text fields and captions whose texts now differ from those they held when the
    // plan was read (a blank new record then, a record shown now), read while the window it
    // was read from lives: those a show of a record writes. Once noted, a bare window's
    // setTexts and clearTexts touch only those, as the program's show does; before, every
    // text field. A second note adds those that differ again.
    void noteShown();
    bool shownNoted() const { return m_shownNoted; }
    int shownFields() const;

private:
    enum class Kind {
        Widget,
        Frame,
        Group,
        Tabs,
        Page,
        Label,
        Line,
        Date,
        Text,
        Combo,
        Check,
        Radio,
        Push,
        Tool,
        Table
    };
    struct Node {
        Kind kind = Kind::Widget;
        int parent = -1;  // -1: the window
        QRect geometry;
        bool hidden = false;
        QString text;
        QString read;        // a text field's or caption's text when the plan was read
        bool shown = false;  // written by a show of a record (noteShown)
        QStringList items;   // a combo box's items, a table's headings, a tab widget's tab texts
        int rows = 0;
        bool hasIcon = false;
        const QWidget* source = nullptr;  // the program's widget, while its window lives
    };
    void read(const QWidget& w, int parent);
    QSize m_size;
    QVector<Node> m_nodes;
    bool m_shownNoted = false;
    friend class BareWindow;
};

// A bare window made from a plan, as a form is made when it opens.
class BareWindow {
public:
    explicit BareWindow(const BareWindowPlan& plan);
    ~BareWindow();
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;

    // Shown, and its first paint made, as a window opened and looked at is.
    void show();
    void hide();
    // Each field a show writes (every text field where the plan noted none) given the next of
    // `texts` in turn, from the first again when they run out.
    void setTexts(const QStringList& texts);
    // The same fields emptied, as a blank new record shows them.
    void clearTexts();
    // The table's rows, each a list of its cells' texts; the first row current.
    void setRows(int table, const QVector<QStringList>& rows, int current = 0);
    // Every text field's text, as a save reads its fields.
    QStringList texts() const;
    QWidget& window();

private:
    struct Widgets;
    std::unique_ptr<Widgets> m_w;
};

// The text with " (renamed)" after it, or without it where it has it: a save's changed field,
// changed back at the next save (the engine writes nothing where a row is written with the
// values it holds).
QString renamedOrBack(const QString& text);

// Up to `limit` rows of the prepared statement run with `params`, every value as the text a
// window shows.
QVector<QStringList> bareTexts(QSqlQuery& q, const QVariantList& params, int limit);

// A find through a search window, bare: a bare window of the search window's plan shown with
// the rows the first read gives it, then each later read's rows set into its grid and painted,
// as the window shows the rows it sorts and the row it finds; then closed and gone. The rows
// of the last read. The window is one made ahead (BareSearchWindows), as the program makes its
// next search's window in idle time after a search.
QVector<QStringList> bareSearch(std::unique_ptr<BareWindow> window,
                                const QVector<std::function<QVector<QStringList>()>>& reads);

// Bare search windows made ahead, before the finds that take them are timed; one made at the
// find when they run out.
class BareSearchWindows {
public:
    BareSearchWindows(const BareWindowPlan& plan, int count);
    std::unique_ptr<BareWindow> take();

private:
    const BareWindowPlan& m_plan;
    std::vector<std::unique_ptr<BareWindow>> m_made;
};

}  // namespace bench
