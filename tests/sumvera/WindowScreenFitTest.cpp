// Every registered window on the least screen of the scale it is drawn at (1366x768 up to
// 125%, 1920x1080 at 150%, 2560x1440 at 200%), placed as the main window places it: a child in
// the main window's client area in the frame that grows with it, a modal window on the screen.
// Each stands whole with its toolbar and buttons in every state it takes: its first, each page
// of its tabs, each option that shows more, each run strip waiting, stepping and following a
// run, each progress panel shown; and the stock costing window after a run with both its
// result lists. In each state: its frame within the room, never past it nor below its layout's
// least size; its body shown whole, or, at a scale above 100% and for a window other than the
// common ones, scrolled inside that frame with every part of it in reach of its scroll bars;
// each of its grids seen whole (the last row in sight and the scroll bar's end with it), no
// widget with a layout below that layout's least size, no box below its own, no two widgets of
// one layout laid over each other, no line box of a layout taller than its line, and every box
// and button as large as in the window's first state. Once a state has ended the window stands
// as it stood at first: its frame as large, every box and button where it was.
#include "control/Inkfield.h"
#include "forms/LookupBox.h"
#include "runs/LedgerRun.h"
#include "stock/frm_ic_calcstock.h"
#include "support/PlacedWindows.h"
#include "support/WindowShape.h"
#include "widgets/CSMeter.h"
#include "widgets/LedgerRunWindow.h"
#include "widgets/Matrixpad.h"
#include "widgets/ProgressPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The offscreen platform's one screen made the least screen of the scale drawn at (its own is
// 800x800), before the application starts: a modal window is placed on that screen.
class LeastScreenPlatform : public ::testing::Environment {
public:
    void SetUp() override {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (QCoreApplication::instance() || !(platform.isEmpty() || platform == "offscreen")) return;
        bool scaled = false;
        const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&scaled);
        const QSize screen = leastDeviceScreen(scaled && ratio > 0 ? ratio : 1.0);
        if (!m_config.open()) return;
        m_config.write(QStringLiteral(R"({"screens": [{"name": "least", "x": 0, "y": 0, "width": %1, "height": %2}]})")
                           .arg(screen.width())
                           .arg(screen.height())
                           .toUtf8());
        m_config.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + m_config.fileName().toLocal8Bit());
    }

private:
    QTemporaryFile m_config;
};

[[maybe_unused]] ::testing::Environment* const kLeastScreen =
    ::testing::AddGlobalTestEnvironment(new LeastScreenPlatform);

// The common windows: whole on the least screen of every scale, their bodies never scrolled.
const QStringList kWholeWindows = {QStringLiteral("frm_Ic_Product"),      QStringLiteral("frm_Ap_Person"),
                                   QStringLiteral("frm_Ar_Person"),       QStringLiteral("frm_Sys_Person"),
                                   QStringLiteral("frm_Sys_Constant"),    QStringLiteral("frm_Gl_Pattern_SYS"),
                                   QStringLiteral("frm_Gl_Pattern_USER"), QStringLiteral("Rep_Sal_SaleDebit")};

// Each layout asks its parent's once it has been laid out, and a scroll area shows or hides
// its bars a turn later: a few turns for the whole chain.
void settle() {
    for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
}

QString sizeText(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// The least a widget may be given: a least it was given stands over the one it asks for, and
// a most it was given (a button kept as low as the box beside it) over both.
QSize leastOf(const QWidget* w) {
    const QSize given = w->minimumSize();
    const QSize asked = w->minimumSizeHint();
    const QSize least(given.width() > 0 ? given.width() : asked.width(),
                      given.height() > 0 ? given.height() : asked.height());
    return least.boundedTo(w->maximumSize());
}

QString nameOf(const QWidget* w) {
    const QString name = w->objectName();
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

// Whether the layout, or one inside it, lays the widget out.
bool lays(const QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return true;
        if (const QLayout* inner = item->layout(); inner && lays(inner, w)) return true;
    }
    return false;
}

// What is wrong with a placed window as it stands, each fault named with the state.
QStringList fitFaults(QWidget& w, const PlacedWindow& shown, const QString& state) {
    QStringList faults;
    const auto fault = [&](const QString& what) {
        faults << QStringLiteral("%1 (%2): %3").arg(w.objectName(), state, what);
    };
    if (QMdiSubWindow* sub = shown.frame()) {
        const QRect room(QPoint(0, 0), shown.room());
        if (!room.contains(sub->geometry()))
            fault(QStringLiteral("frame %1 at %2,%3 in %4")
                      .arg(sizeText(sub->size()))
                      .arg(sub->x())
                      .arg(sub->y())
                      .arg(sizeText(room.size())));
        if (sub->width() < sub->minimumSizeHint().width() || sub->height() < sub->minimumSizeHint().height())
            fault(QStringLiteral("frame %1 below its least %2")
                      .arg(sizeText(sub->size()), sizeText(sub->minimumSizeHint())));
    } else {
        const QRect screen(QPoint(0, 0), leastScreen());
        if (!screen.contains(w.frameGeometry()))
            fault(QStringLiteral("window %1 at %2,%3 on %4")
                      .arg(sizeText(w.frameGeometry().size()))
                      .arg(w.frameGeometry().x())
                      .arg(w.frameGeometry().y())
                      .arg(sizeText(screen.size())));
    }
    // A body scrolled is in reach where its scroll bars take the viewport to its far edges; at
    // 100% and for the common windows it is shown whole.
    const bool whole =
        QGuiApplication::primaryScreen()->devicePixelRatio() <= 1.0 || kWholeWindows.contains(w.objectName());
    for (QScrollArea* scroll : w.findChildren<QScrollArea*>(QStringLiteral("fraBodyScroll"))) {
        const QWidget* body = scroll->widget();
        if (!scroll->isVisible() || !body) continue;
        const QSize view = scroll->viewport()->size();
        const auto reach = [](const QScrollBar* bar) { return bar->isVisible() ? bar->maximum() : 0; };
        if (body->width() > view.width() + reach(scroll->horizontalScrollBar()) ||
            body->height() > view.height() + reach(scroll->verticalScrollBar()))
            fault(QStringLiteral("body %1 past the reach of its scroll bars in %2")
                      .arg(sizeText(body->size()), sizeText(view)));
        if (whole && (body->width() > view.width() || body->height() > view.height()))
            fault(QStringLiteral("body scrolls %1 in %2").arg(sizeText(body->size()), sizeText(view)));
    }
    // A grid's table taller or wider than the grid is cut by it: its last rows and the end
    // of its scroll bar lie under what follows, and typing down to them shows nothing.
    for (Matrixpad* pad : w.findChildren<Matrixpad*>()) {
        const QTableWidget* t = pad->table();
        if (t && pad->isVisible() && (t->height() > pad->height() || t->width() > pad->width()))
            fault(QStringLiteral("grid %1 cut %2 to %3")
                      .arg(pad->objectName(), sizeText(t->size()), sizeText(pad->size())));
    }
    QList<QWidget*> holders{&w};
    holders += w.findChildren<QWidget*>();
    // A line box a layout gives more height than its line swells: its text floats in it, and a
    // look-up's buttons, squares of its height, take its width.
    for (QWidget* box : holders) {
        const bool line = qobject_cast<QLineEdit*>(box) || qobject_cast<QComboBox*>(box) ||
                          qobject_cast<QAbstractSpinBox*>(box) || qobject_cast<Inkfield*>(box);
        QWidget* holder = box->parentWidget();
        if (!line || !box->isVisible() || !windowshape::isBox(box) || !holder || !holder->layout() ||
            !lays(holder->layout(), box))
            continue;
        if (box->height() > box->sizeHint().height())
            fault(QStringLiteral("%1 %2 taller than its line %3")
                      .arg(nameOf(box), sizeText(box->size()), sizeText(box->sizeHint())));
    }
    // A box or button a layout gives less than its least cuts its text or its buttons.
    for (QWidget* box : holders) {
        QWidget* holder = box->parentWidget();
        if (!box->isVisible() || !windowshape::isBox(box) || !holder || !holder->layout() ||
            !lays(holder->layout(), box))
            continue;
        const QSize least = leastOf(box);
        if (box->width() < least.width() || box->height() < least.height())
            fault(QStringLiteral("%1 %2 below its least %3").arg(nameOf(box), sizeText(box->size()), sizeText(least)));
    }
    for (QWidget* holder : holders) {
        if (!holder->isVisible()) continue;
        // A layout given less than its least shrinks its boxes to slivers and lays its
        // widgets over each other, a scrolled body's too.
        if (QLayout* layout = holder->layout(); layout && layout->isEnabled()) {
            const QSize least = holder->minimumSizeHint();
            if (holder->width() < least.width() || holder->height() < least.height())
                fault(QStringLiteral("%1 %2 below its layout's least %3")
                          .arg(nameOf(holder), sizeText(holder->size()), sizeText(least)));
            QList<QWidget*> laid;
            for (QObject* o : holder->children())
                if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow() && c->isVisible() && lays(layout, c))
                    laid << c;
            for (int i = 0; i < laid.size(); ++i)
                for (int j = i + 1; j < laid.size(); ++j)
                    if (laid[i]->geometry().intersects(laid[j]->geometry()))
                        fault(QStringLiteral("%1 over %2 in %3").arg(nameOf(laid[i]), nameOf(laid[j]), nameOf(holder)));
        }
    }
    return faults;
}

// The widgets shown, to tell an option that shows more.
QList<QWidget*> shownWidgets(QWidget& w) {
    QList<QWidget*> shown;
    for (QWidget* c : w.findChildren<QWidget*>())
        if (c->isVisible()) shown << c;
    return shown;
}

// A look at a window in a state, or once that state has ended.
enum class Moment { In, After };

// Takes the window through the states it reaches without data of its own, `look` told the
// state each time and again once it has been left as it was.
void throughStates(QWidget& w, const std::function<void(const QString&, Moment)>& look) {
    look(QStringLiteral("first"), Moment::In);
    for (QTabWidget* tabs : w.findChildren<QTabWidget*>()) {
        if (!tabs->isVisible()) continue;
        const int first = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == first || !tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            settle();
            look(QStringLiteral("page %1").arg(tabs->tabText(i).trimmed()), Moment::In);
        }
        tabs->setCurrentIndex(first);
        settle();
        look(QStringLiteral("pages of %1").arg(tabs->objectName()), Moment::After);
    }
    for (QAbstractButton* option : w.findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QCheckBox*>(option) && !qobject_cast<QRadioButton*>(option)) continue;
        if (!option->isVisible() || !option->isEnabled() || (option->isChecked() && option->autoExclusive())) continue;
        QAbstractButton* before = nullptr;
        if (option->autoExclusive() && option->parentWidget())
            for (QAbstractButton* b :
                 option->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
                if (b->autoExclusive() && b->isChecked()) before = b;
        const QList<QWidget*> shown = shownWidgets(w);
        option->click();
        settle();
        bool more = false;
        for (QWidget* c : shownWidgets(w))
            if (!shown.contains(c)) {
                look(QStringLiteral("option %1").arg(option->text()), Moment::In);
                more = true;
                break;
            }
        if (before)
            before->click();
        else if (!option->autoExclusive())
            option->click();
        settle();
        if (more) look(QStringLiteral("option %1").arg(option->text()), Moment::After);
    }
    for (RunStrip* strip : w.findChildren<RunStrip*>()) {
        const QString step = QStringLiteral("[P0001] สินค้าที่มีชื่อยาวพอสมควร");
        strip->waitShown()();
        look(QStringLiteral("a run waiting"), Moment::In);
        strip->progress()(1, 3, step);
        look(QStringLiteral("a run going"), Moment::In);
        LedgerRunWorker worker(QString(), QStringLiteral("fit"), 3);
        strip->follow(&worker);
        emit worker.stepChanged(1, 3, step);
        emit worker.rowsChanged(50, 100);
        settle();
        look(QStringLiteral("a run followed"), Moment::In);
        emit worker.finished();
        strip->setVisible(false);
        settle();
        look(QStringLiteral("a run"), Moment::After);
    }
    for (ProgressPanel* panel : w.findChildren<ProgressPanel*>()) {
        us_show_progressbar(panel, true, 0, 10);
        us_step_progressbar(panel);
        settle();
        look(QStringLiteral("progress shown"), Moment::In);
        us_hide_progressbar(panel);
        settle();
        look(QStringLiteral("progress"), Moment::After);
    }
}

}  // namespace

using WindowScreenFitTest = RegisteredWindowsTest;

TEST_P(WindowScreenFitTest, EveryWindowFitsTheLeastScreenOfItsScale) {
    int placed = 0;
    int states = 0;
    QStringList faults;
    for (const QString& name : registeredWindows()) {
        const WindowFactory factory = windowFactory(name);
        std::unique_ptr<QWidget> w(factory ? factory() : nullptr);
        if (!w) continue;
        ++placed;
        const PlacedWindow shown(*w, name);
        settle();
        QWidget& frame = shown.frame() ? *static_cast<QWidget*>(shown.frame()) : *w;
        WindowShape first;
        throughStates(*w, [&](const QString& state, Moment moment) {
            ++states;
            const WindowShape now = shapeOf(*w, frame);
            if (state == QLatin1String("first")) first = now;
            const QString where = QStringLiteral("%1 (%2)").arg(name, state);
            if (moment == Moment::After) {
                faults << shapeChanges(first, now, QStringLiteral("%1 ended").arg(where));
                return;
            }
            faults << fitFaults(*w, shown, state) << boxesResized(first, now, where);
        });
    }
    EXPECT_GT(placed, 150);
    EXPECT_GT(states, placed);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// The costing window after a run that found issues past the stock and returns with no cost:
// both lists shown under the boxes, in the frame grown for them.
TEST_P(WindowScreenFitTest, TheCostingWindowFitsWithBothItsResultLists) {
    // Codes and numbers as long as their columns hold.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype) VALUES "
                       "('PRODUCT-000000000001', 'ป่าไม้', 0)"));
    // A return before any cost is known, then an issue past what is left.
    const auto move = [this](const char* kind, const char* docno, const QDate& date, const char* effect, int qty) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, docdate, effactstock, doctype) VALUES "
                                    "(?, ?, ?, ?)"),
                     {QLatin1String(docno), date, QLatin1String(effect), QLatin1String(kind)});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, unitid, "
                           "amount, costperunit, rowitem) VALUES (?, ?, 'PRODUCT-000000000001', 'S1', 'U', ?, 4, 1)"),
            {QLatin1String(docno), QLatin1String(kind), qty});
    };
    move("SR", "SR-RETURN-0000000001", QDate(2024, 3, 1), "+", 1);
    move("SC", "SC-CASHSALE-00000001", QDate(2024, 3, 2), "-", 3);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sal_salereturn (docno, taxno_ref) VALUES "
                       "('SR-RETURN-0000000001', 'TAX-INVOICE-00000001')"));
    auto* w = new frm_ic_calcstock;
    std::unique_ptr<QWidget> owner(w);
    const PlacedWindow shown(*w, QStringLiteral("frm_ic_calcstock"));
    QApplication::processEvents();
    const QSize first = shown.frame()->size();
    w->cmdStart->click();
    QApplication::processEvents();
    ASSERT_TRUE(w->lstBelowZero->isVisible()) << prompts.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(w->lstZeroReturns->isVisible()) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fitFaults(*w, shown, QStringLiteral("after a run")), QStringList{});
    EXPECT_GT(shown.frame()->height(), first.height());
    // Each list shows its headings and its row whole, not a sliver: every column as wide as
    // its heading, and all of them within the list's width.
    for (QTreeWidget* list : {w->lstBelowZero, w->lstZeroReturns}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_EQ(list->topLevelItemCount(), 1);
        const QRect row = list->visualItemRect(list->topLevelItem(0));
        EXPECT_TRUE(row.top() >= 0 && row.bottom() < list->viewport()->height())
            << "row " << row.top() << ".." << row.bottom() << " in " << list->viewport()->height();
        int columns = 0;
        for (int c = 0; c < list->columnCount(); ++c) {
            EXPECT_GE(list->columnWidth(c), list->header()->sectionSizeHint(c)) << "column " << c;
            columns += list->columnWidth(c);
        }
        EXPECT_LE(columns, list->viewport()->width());
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(WindowScreenFitTest);
