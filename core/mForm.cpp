#include "core/mForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSysInfo>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kMdiTopOffsetTwips = 500;  // a centred form stands this far above the centre
constexpr int kComputerNameMax = 63;
constexpr int kSqlNameMax = 30;

QPointer<QWidget>& mdiMain() {
    static QPointer<QWidget> window;
    return window;
}

// Nearest whole number, halves to the even neighbour.
int roundHalfEven(double x) {
    if (std::fabs(x - std::trunc(x)) == 0.5) return int(2.0 * std::round(x / 2.0));
    return int(std::round(x));
}

int twipsToPixels(int twips, int dpi) { return roundHalfEven(double(twips) * dpi / kTwipsPerInch); }

// The widget that is moved for a form: its sub-window when it sits in an MDI area.
QWidget* frameOf(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) return sub;
    return form;
}

// Moves a widget so that its outer top-left lands on a point given in global coordinates.
void moveToGlobal(QWidget* w, const QPoint& global) {
    if (w->isWindow() || !w->parentWidget())
        w->move(global);
    else
        w->move(w->parentWidget()->mapFromGlobal(global));
}

// The main window's client area: the MDI area's viewport, the central widget, or the
// window itself.
QWidget* clientArea(QWidget* mdi) {
    QWidget* client = mdi;
    if (auto* mw = qobject_cast<QMainWindow*>(mdi)) {
        if (mw->centralWidget()) client = mw->centralWidget();
    }
    if (auto* area = qobject_cast<QMdiArea*>(client)) client = area->viewport();
    return client;
}

// The top-left that keeps a frame of that size inside the area: where it fits, the
// wanted point moved in just enough; where it does not, the area's top-left.
QPoint keptInside(const QPoint& wanted, const QSize& frame, const QRect& area) {
    auto clamp = [](int v, int low, int size, int room) {
        return size >= room ? low : std::clamp(v, low, low + room - size);
    };
    return {clamp(wanted.x(), area.left(), frame.width(), area.width()),
            clamp(wanted.y(), area.top(), frame.height(), area.height())};
}

// A window larger than the area is made smaller, as far as its minimum size lets it.
void shrinkToFit(QWidget* w, const QRect& area) {
    const QSize margins = w->frameGeometry().size() - w->size();
    const QSize room = (area.size() - margins).expandedTo(w->minimumSize());
    if (w->width() > room.width() || w->height() > room.height()) w->resize(w->size().boundedTo(room));
}

QRect availableArea(QWidget* w) {
    QScreen* screen = w->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void placeOnScreen(QWidget* w, int aboveTwips) {
    const QRect area = availableArea(w);
    if (area.isEmpty()) return;
    shrinkToFit(w, area);
    const QSize frame = w->frameGeometry().size();
    const QPoint centred(area.left() + roundHalfEven((area.width() - frame.width()) / 2.0),
                         area.top() + roundHalfEven((area.height() - frame.height()) / 2.0) -
                             twipsToPixels(aboveTwips, w->logicalDpiY()));
    moveToGlobal(w, keptInside(centred, frame, area));
}

// A window centred before it is shown has no final size yet: its layout sizes it when
// it is shown. It is placed again then, once.
class PlaceWhenShown : public QObject {
public:
    static constexpr const char* kName = "placeWhenShown";
    PlaceWhenShown(QWidget* w, int aboveTwips) : QObject(w), m_above(aboveTwips) {
        setObjectName(QLatin1String(kName));
        w->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            placeOnScreen(static_cast<QWidget*>(watched), m_above);
            deleteLater();
        }
        return false;
    }

private:
    int m_above;
};

// The body a window declared to scroll where it is given less room than its layout needs.
class ScrollingBody : public QObject {
public:
    ScrollingBody(QWidget* window, QWidget* body) : QObject(window), body(body) {}
    QPointer<QWidget> body;
};

ScrollingBody* scrollingBodyOf(const QWidget* window) {
    for (QObject* child : window->children())
        if (auto* declared = dynamic_cast<ScrollingBody*>(child)) return declared;
    return nullptr;
}

// The scroll area a body stands in. It asks for the whole body (Qt's own asks for 36 by 24
// lines of text at most), so that a frame given room shows the body whole. The body takes the
// area's width less a vertical scroll bar's and the area's height, never less than its least:
// its boxes keep their width whether or not the bar shows, as its pages or its parts shown
// make it taller or lower.
class BodyScroll : public QScrollArea {
public:
    explicit BodyScroll(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("fraBodyScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(false);
    }

    QSize sizeHint() const override {
        const QWidget* body = widget();
        if (!body) return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return leastOf(body).expandedTo(body->sizeHint()) + QSize(frame + barWidth(), frame);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) fitBody();
        return QScrollArea::event(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        fitBody();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The body's layout asks again: its least or its wish may have changed, and what
        // the window's frame follows is this area's.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            fitBody();
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // A size the body was given stands over the least its layout asks for.
    static QSize leastOf(const QWidget* body) {
        const QSize given = body->minimumSize();
        const QSize asked = body->minimumSizeHint();
        return {given.width() > 0 ? given.width() : asked.width(),
                given.height() > 0 ? given.height() : asked.height()};
    }
    int barWidth() const { return verticalScrollBar()->sizeHint().width(); }

    void fitBody() {
        QWidget* body = widget();
        if (!body) return;
        const QSize least = leastOf(body);
        const QSize room = maximumViewportSize();
        const int width = std::max(least.width(), room.width() - barWidth());
        const int under = width > room.width() ? horizontalScrollBar()->sizeHint().height() : 0;
        const QSize size(width, std::max(least.height(), room.height() - under));
        if (body->size() != size) body->resize(size);
    }
};

// The scroll area a body stands in, if it stands in one.
QScrollArea* scrollAreaOf(const QWidget* body) {
    const QWidget* viewport = body->parentWidget();
    auto* scroll = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    return scroll && scroll->widget() == body ? scroll : nullptr;
}

// The focus of a box inside a body, given back once the body is in its new place.
class KeptFocus {
public:
    explicit KeptFocus(const QWidget* body) : m_focused(QApplication::focusWidget()) {
        if (m_focused && !body->isAncestorOf(m_focused)) m_focused = nullptr;
    }
    ~KeptFocus() {
        if (m_focused) m_focused->setFocus(Qt::OtherFocusReason);
    }
    KeptFocus(const KeptFocus&) = delete;
    KeptFocus& operator=(const KeptFocus&) = delete;

private:
    QPointer<QWidget> m_focused;
};

// Puts a body back where its scroll area stands in its parent's layout, and drops the area.
void putBodyBack(QScrollArea* scroll) {
    QWidget* holder = scroll->parentWidget();
    QLayout* layout = holder ? holder->layout() : nullptr;
    QWidget* body = scroll->widget();
    if (!layout || !body) return;
    const KeptFocus focus(body);
    const bool hidden = scroll->isHidden();
    scroll->takeWidget();
    body->removeEventFilter(scroll);
    body->setParent(holder);
    if (QLayoutItem* was = layout->replaceWidget(scroll, body)) delete was;
    if (!hidden && holder->isVisible()) body->show();
    scroll->hide();
    scroll->deleteLater();
}

// Keeps a window's frame fitted to what its layout wants (addChildWindow, fitToContent):
// grown as the layout comes to want more, within the room, and given back what it grew by
// once the layout wants less again. What it grew by counts its own growth and the growth a
// layout makes to its least; a size anyone else gives the frame (the user's, a placement's)
// is its size from then on, never taken back.
class FrameFitter : public QObject {
public:
    // `frame`: a child window's frame in an MDI area (its widget watched) or a window on the
    // screen (itself watched).
    static constexpr const char* kName = "frameFitter";
    explicit FrameFitter(QWidget* frame) : QObject(frame), m_frame(frame), m_wanted(frame->sizeHint()) {
        setObjectName(QLatin1String(kName));
        frame->installEventFilter(this);
        if (QWidget* w = content(); w != frame) w->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A layout that asks again has seen its content or its size hints change.
        if (event->type() == QEvent::LayoutRequest && watched == content()) fit();
        if (event->type() == QEvent::Show && watched == m_frame) fit();
        if (event->type() == QEvent::Resize && watched == m_frame && !m_resizing) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->oldSize().isValid() &&
                resize->size() == resize->oldSize().expandedTo(m_frame->minimumSizeHint()))
                m_grown += resize->size() - resize->oldSize();
            else
                m_grown = QSize(0, 0);
        }
        return false;
    }

private:
    QMdiSubWindow* sub() const { return qobject_cast<QMdiSubWindow*>(m_frame); }
    QWidget* content() const { return sub() ? sub()->widget() : m_frame.data(); }

    // The room the frame may take: the area's, or the screen's less the window's decoration.
    QRect room() const {
        if (QMdiSubWindow* s = sub()) {
            QMdiArea* area = s->mdiArea();
            return area ? QRect(QPoint(0, 0), area->viewport()->size()) : QRect();
        }
        const QRect screen = availableArea(m_frame);
        const QSize decoration = m_frame->frameGeometry().size() - m_frame->size();
        return screen.isEmpty() ? screen : QRect(screen.topLeft(), screen.size() - decoration);
    }

    void fit() {
        if (m_frame->isMaximized() || m_frame->isMinimized() || m_frame->isFullScreen() || (sub() && sub()->isShaded()))
            return;
        const QRect area = room();
        if (area.isEmpty()) return;
        // A least the room does not hold puts the window's body in a scroll area: the frame
        // stays within the room and the body scrolls in it. Once the window wants less again
        // and its body's least fits the room, the body stands as it stood before.
        if (!fits(m_frame->minimumSizeHint(), area.size()))
            scrollDeclaredBody();
        else if (const QSize now = m_frame->sizeHint();
                 m_scrolled && (now.width() < m_wanted.width() || now.height() < m_wanted.height()))
            unscrollWhereItFits(area.size());
        const QSize wanted = m_frame->sizeHint();
        const QSize least = m_frame->minimumSizeHint();
        const QSize before = m_frame->size();
        QSize size = before;
        // A dimension the layout wants more of is given it as far as the room reaches; what
        // the content wanted already (or a size the user chose) stays as it is. One it wants
        // less of gives back what the frame grew by, down to what the layout still wants.
        const auto follow = [&](int want, int was, int room, int lowest, int& now, int& grown) {
            if (want > was) {
                const int to = std::max(now, std::min(want, room));
                grown += to - now;
                now = to;
            } else if (want < was && grown > 0) {
                const int back = std::clamp(now - std::max(want, lowest), 0, grown);
                grown -= back;
                now -= back;
            }
        };
        follow(wanted.width(), m_wanted.width(), area.width(), least.width(), size.rwidth(), m_grown.rwidth());
        follow(wanted.height(), m_wanted.height(), area.height(), least.height(), size.rheight(), m_grown.rheight());
        m_wanted = wanted;
        // Below the layout's least its widgets lie over each other: never within the room.
        // Past the room the frame is cut: never, whoever made it so large (its first size
        // is its content's wish).
        const QSize fitted = size.expandedTo(least).boundedTo(area.size());
        m_grown = (m_grown + fitted - size).expandedTo(QSize(0, 0));
        if (fitted == before) return;
        m_resizing = true;
        m_frame->resize(fitted);
        m_resizing = false;
        if (sub())
            m_frame->move(keptInside(m_frame->pos(), fitted, area));
        else
            moveToGlobal(m_frame, keptInside(m_frame->frameGeometry().topLeft(), m_frame->frameGeometry().size(),
                                             availableArea(m_frame)));
    }

    static bool fits(const QSize& size, const QSize& room) {
        return size.width() <= room.width() && size.height() <= room.height();
    }

    void settleContent() {
        if (QLayout* layout = content()->layout()) layout->activate();
    }

    // Puts the body the window declared in a scroll area, where it stands in none yet.
    void scrollDeclaredBody() {
        const ScrollingBody* declared = scrollingBodyOf(content());
        QWidget* body = declared ? declared->body.data() : nullptr;
        if (!body || scrollAreaOf(body)) return;
        m_scrolled = scrollBody(body);
        settleContent();
    }

    // Takes the body out of the scroll area this put it in where its least, as it stands
    // outside, fits the room; the first look is at the least as the body's would make it.
    void unscrollWhereItFits(const QSize& room) {
        QWidget* body = m_scrolled->widget();
        if (!body) return;
        const QSize outside = m_frame->minimumSizeHint() +
                              (body->minimumSizeHint() - m_scrolled->minimumSizeHint()).expandedTo(QSize(0, 0));
        if (!fits(outside, room)) return;
        putBodyBack(m_scrolled);
        settleContent();
        if (fits(m_frame->minimumSizeHint(), room)) return;
        m_scrolled = scrollBody(body);
        settleContent();
    }

    QPointer<QWidget> m_frame;
    QPointer<QScrollArea> m_scrolled;  // the scroll area this put the body in
    QSize m_wanted;
    QSize m_grown{0, 0};  // what the frame grew by with its content, not yet given back
    bool m_resizing = false;
};

}  // namespace

void setMdimain(QWidget* mainWindow) { mdiMain() = mainWindow; }

QWidget* getMdimain() { return mdiMain().data(); }

void us_center_form_mdi(QWidget* form) {
    QWidget* mdi = getMdimain();
    if (!form || !mdi) return;
    QWidget* w = frameOf(form);
    const QRect outer = mdi->frameGeometry();
    const QRect frame = w->frameGeometry();
    const int left = roundHalfEven((outer.width() - frame.width()) / 2.0);
    const int top =
        roundHalfEven((outer.height() - frame.height()) / 2.0) - twipsToPixels(kMdiTopOffsetTwips, form->logicalDpiY());
    if (w->isWindow()) {
        // over the main window, never off the screen
        const QRect screen = availableArea(w);
        const QPoint wanted = outer.topLeft() + QPoint(left, top);
        w->move(screen.isEmpty() ? wanted : keptInside(wanted, frame.size(), screen));
    } else {
        // inside the main window's client area; the title bar stays within reach
        w->move(std::max(left, 0), std::max(top, 0));
    }
}

void us_center_form_screen(QWidget* form, int aboveTwips) {
    if (!form) return;
    QWidget* w = frameOf(form);
    placeOnScreen(w, aboveTwips);
    if (w->isWindow() && !w->isVisible() &&
        !w->findChild<QObject*>(QLatin1String(PlaceWhenShown::kName), Qt::FindDirectChildrenOnly))
        new PlaceWhenShown(w, aboveTwips);
}

void uf_fit_form_to_mdi(QWidget* form) {
    QWidget* mdi = getMdimain();
    if (!form || !mdi) return;
    if (!(mdi->windowState() & Qt::WindowMaximized)) {
        mdi->setWindowState((mdi->windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) | Qt::WindowMaximized);
        // let the new size arrive and the client area follow it
        if (mdi->isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (mdi->layout()) mdi->layout()->activate();
    }
    QWidget* client = clientArea(mdi);
    QWidget* w = frameOf(form);
    w->resize(client->width(), w->height());
    w->resize(w->width(), client->height());
    moveToGlobal(w, client->mapToGlobal(QPoint(0, 0)));
}

QMdiSubWindow* addChildWindow(QMdiArea* area, QWidget* window) {
    QMdiSubWindow* frame = area->addSubWindow(window);
    new FrameFitter(frame);
    return frame;
}

void fitToContent(QWidget* window) {
    if (window && window->isWindow() &&
        !window->findChild<QObject*>(QLatin1String(FrameFitter::kName), Qt::FindDirectChildrenOnly))
        new FrameFitter(window);
}

void setScrollingBody(QWidget* window, QWidget* body) {
    if (!window || !body) return;
    if (ScrollingBody* declared = scrollingBodyOf(window))
        declared->body = body;
    else
        new ScrollingBody(window, body);
}

QScrollArea* scrollBody(QWidget* body) {
    if (!body) return nullptr;
    if (QScrollArea* scroll = scrollAreaOf(body)) return scroll;
    QWidget* holder = body->parentWidget();
    QLayout* layout = holder ? holder->layout() : nullptr;
    if (!layout) return nullptr;
    // Taking the body out of its parent takes the focus from a box inside it: given back.
    const KeptFocus focus(body);
    const bool hidden = body->isHidden();
    auto* scroll = new BodyScroll(holder);
    QLayoutItem* was = layout->replaceWidget(body, scroll);
    if (!was) {
        delete scroll;
        return nullptr;
    }
    delete was;
    scroll->setWidget(body);
    if (hidden)
        scroll->hide();
    else if (holder->isVisible())
        scroll->show();
    return scroll;
}

// No Windows folder here: the system configuration folder stands in for it.
QString uf_get_windowsdir() { return QStringLiteral("/etc"); }

QString uf_get_computername() { return QSysInfo::machineHostName().left(kComputerNameMax); }

QString workstationLabel(const QString& userId) {
    QString who;
    if (const struct passwd* pw = ::getpwuid(::geteuid())) who = QString::fromLocal8Bit(pw->pw_name);
    const QString user = userId.trimmed();
    if (!user.isEmpty()) who += (who.isEmpty() ? QString() : QStringLiteral(" ")) + user;
    const QString host = uf_get_computername();
    return who.isEmpty() ? host : QStringLiteral("%1 (%2)").arg(host, who);
}

bool labelNamesUser(const QString& label, const QString& userId) {
    const QString user = userId.trimmed();
    if (user.isEmpty() || !label.endsWith(QLatin1Char(')'))) return false;
    const QString inside = label.left(label.size() - 1);
    return inside.endsWith(QLatin1Char(' ') + user, Qt::CaseInsensitive) ||
           inside.endsWith(QLatin1Char('(') + user, Qt::CaseInsensitive);
}

namespace {
QString& loggedIn() {
    static QString user;
    return user;
}
}  // namespace

void setLoggedInUser(const QString& userId) { loggedIn() = userId.trimmed(); }
QString loggedInUser() { return loggedIn(); }

QString getComputernameSql() { return getComputernameSql(uf_get_computername()); }

QString getComputernameSql(const QString& computerName) {
    QString name;
    for (char32_t u : computerName.toUcs4()) {  // one '_' per character, pairs included
        if (name.size() == kSqlNameMax) break;
        const bool keep = (u >= U'A' && u <= U'Z') || (u >= U'a' && u <= U'z') || (u >= U'0' && u <= U'9') || u == U'_';
        name += keep ? QChar(char16_t(u)) : QChar(u'_');
    }
    return name.isEmpty() ? QStringLiteral("PC") : name;
}

// No Windows version on this platform.
int uf_get_osversion() { return 0; }
