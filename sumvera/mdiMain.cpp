#include "sumvera/mdiMain.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Profile.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/clsDatabase.h"
#include "popups/frm_Sys_Wait.h"
#include "reportengine/ReportViewer.h"
#include "session/cUser.h"
#include "sumvera/HousekeepingWindows.h"
#include "sumvera/frm_Sys_DefaultDate.h"
#include "widgets/frmAbout.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

mdiMain* g_main = nullptr;

const QString kExitQuestion = QStringLiteral("คุณต้องการออกจากโปรแกรม ใช่หรือไม่?");
const QString kDefaultDateWindow = QStringLiteral("frm_Sys_DefaultDate");
const QString kAddinFile = QStringLiteral("/addin.ini");
const QString kAddinSection = QStringLiteral("ADDIN");
const QString kToolsCaption = QStringLiteral("TOOLS");
constexpr int kAddinBuffer = 255;
const QString kDefaultCalculator = QStringLiteral("gnome-calculator");

QString folded(const QString& s) { return s.trimmed().toCaseFolded(); }
QString actionKey(const QString& array, int index) { return folded(array) + QLatin1Char('#') + QString::number(index); }
// A caption as a menu shows it: '&' is no mnemonic here.
QString menuText(const QString& caption) { return QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")); }

void setCaption(QAction* a, const QString& caption) {
    a->setText(menuText(caption));
    a->setProperty(kMenuCaptionProperty, caption);
}

// A stored "Show" value read as the boolean it stands for; nothing readable counts as
// "do not show".
bool storedFlag(const QString& value) {
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (ok) return n != 0;
    if (value.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    return true;
}

// The window that stands in for one not built yet.
// Esc closes it, as it closes any window of the program.
class NotAvailableWindow : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    }
};

QWidget* notAvailableWindow(const QString& caption) {
    auto* w = new NotAvailableWindow;
    w->setObjectName(QStringLiteral("frmNotAvailable"));
    w->setWindowTitle(caption.trimmed());
    auto* title = new QLabel(caption.trimmed(), w);
    title->setObjectName(QStringLiteral("lblCaption"));
    auto* text = new QLabel(kNotAvailableText, w);
    text->setObjectName(QStringLiteral("lblNotAvailable"));
    text->setAlignment(Qt::AlignCenter);
    auto* box = new QVBoxLayout(w);
    box->addWidget(title);
    box->addWidget(text, 1);
    w->resize(420, 160);
    return w;
}

// Windows the main window itself brings, unless the registry already holds them.
void registerOwnWindows() {
    registerExistingWindows();
    if (!windowFactory(kDefaultDateWindow)) registerWindow(kDefaultDateWindow, [] { return new frm_Sys_DefaultDate; });
    if (!windowFactory(QStringLiteral("frmAbout")))
        registerWindow(QStringLiteral("frmAbout"), [] { return new frmAbout; });
}

void setQuitOnLastWindowClosed(bool on) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::setQuitOnLastWindowClosed(on);
}

}  // namespace

mdiMain::mdiMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mdiMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setShell(this);
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("MDIClient"));
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    // The first report's preview window is built once the main window is up and idle.
    QTimer::singleShot(0, this, [this] { rpt::ReportViewer::readySpare(this); });

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 6; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
    }
    bar->addWidget(m_panels[0], 1);
    bar->addWidget(m_panels[1], 1);
    for (int i = 2; i < 6; ++i) bar->addPermanentWidget(m_panels[i]);
    m_panels[2]->setText(QStringLiteral("NUM"));
    m_panels[3]->setText(QStringLiteral("CAPS"));
    updateLocks();
    updateClock();
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &mdiMain::updateClock);
    clock->start(1000);
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);

    g_main = this;
    setMdimain(this);
    MDIForm_Load();
}

mdiMain::~mdiMain() {
    if (g_main == this) g_main = nullptr;
    if (shell() == this) setShell(nullptr);
    if (getMdimain() == this) setMdimain(nullptr);
}

QLabel* mdiMain::StatusPanel(int panel) const { return panel >= 1 && panel <= 6 ? m_panels[panel - 1] : nullptr; }

void mdiMain::MDIForm_Load() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ProgramVersionInfo& v = gobjProgramInfo();
    setWindowTitle(QStringLiteral("Norvel Sumvera  ( VERSION. %1.%2.%3 )").arg(v.Major).arg(v.Minor).arg(v.Revision));
    refreshStatus();
    m_firstActivate = true;
    m_showDefaultDate =
        !storedFlag(GetSetting(kAppTitle, QStringLiteral("Defaultdate"), QStringLiteral("Show"), QStringLiteral("1")));
    registerOwnWindows();
    buildMenus();
    applyRights();
    us_set_addin_menu();
    // What every user keeps, whatever the rights decided.
    for (const MenuGroup& g : menuGroups())
        if (g.reshownAfterRights)
            if (QAction* a = groupAction(g.title)) a->setVisible(true);
    for (const MenuItem& it : allMenuItems())
        if (it.reshownAfterRights)
            if (QAction* a = menuAction(it.array, it.index)) a->setVisible(true);
    defaultPointer();
}

void mdiMain::refreshStatus() {
    m_panels[0]->setText(gobjDatabase().GroupDataID() + QStringLiteral(" : ") + gobjDatabase().CompanyName());
    const QString four = QStringLiteral("    ");
    const QString user = gobjUser ? gobjUser->UserID() : QString();
    const QString name = gobjUser ? gobjUser->UserName() : QString();
    m_panels[1]->setText(four + gs_servername + QStringLiteral(" / ") + user.toUpper() + QStringLiteral(" - ") +
                         name.toUpper() + four);
}

void mdiMain::updateClock() {
    const QDateTime now = QDateTime::currentDateTime();
    // The date in the company's era.
    QString date;
    try {
        date = gobjKeelwork().Date2Str(now.date());
    } catch (...) {
        date = now.date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    const QString time = now.time().toString(QStringLiteral("HH:mm"));
    if (m_panels[4]->text() != date) m_panels[4]->setText(date);
    if (m_panels[5]->text() != time) m_panels[5]->setText(time);
}

// Qt reports no lock-key state, so the panels follow what key events reveal: a Latin
// letter typed with or without Shift shows Caps Lock, a keypad digit or movement key
// shows Num Lock. Pressing a lock key makes its state unknown until the next such key.
// A state not known is shown dimmed, like a lock that is off.
void mdiMain::updateLocks() {
    m_panels[2]->setEnabled(m_numLock == 1);
    m_panels[3]->setEnabled(m_capsLock == 1);
    m_panels[2]->setToolTip(m_numLock < 0 ? QStringLiteral("Num Lock: ?") : QString());
    m_panels[3]->setToolTip(m_capsLock < 0 ? QStringLiteral("Caps Lock: ?") : QString());
}

bool mdiMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const int num = m_numLock;
        const int caps = m_capsLock;
        const QString text = k->text();
        const int key = k->key();
        if (key == Qt::Key_CapsLock) {
            m_capsLock = -1;
        } else if (key == Qt::Key_NumLock) {
            m_numLock = -1;
        } else if (k->modifiers() & Qt::KeypadModifier) {
            if (text.size() == 1 && text.at(0).isDigit())
                m_numLock = 1;
            else if (text.isEmpty() && ((key >= Qt::Key_Home && key <= Qt::Key_PageDown) || key == Qt::Key_Insert ||
                                        key == Qt::Key_Delete || key == Qt::Key_Clear))
                m_numLock = 0;
        } else if (key >= Qt::Key_A && key <= Qt::Key_Z && text.size() == 1 && text.at(0).unicode() < 128 &&
                   text.at(0).isLetter() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool shift = k->modifiers() & Qt::ShiftModifier;
            m_capsLock = text.at(0).isUpper() != shift ? 1 : 0;
        }
        if (num != m_numLock || caps != m_capsLock) updateLocks();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- menus ------------------------------------------------------------------------------

void mdiMain::buildMenus() {
    QMenuBar* bar = menuBar();
    for (const MenuGroup& g : menuGroups()) {
        QMenu* menu = bar->addMenu(menuText(g.caption));
        menu->setObjectName(g.array);
        QAction* title = menu->menuAction();
        title->setObjectName(g.title);
        title->setProperty(kMenuTagProperty, g.menuId);
        title->setProperty(kMenuCaptionProperty, g.caption);
        m_groups.insert(folded(g.title), title);
        m_menus.insert(folded(g.array), menu);
        addArray(g.array, menu);
    }
}

void mdiMain::addArray(const QString& array, QMenu* menu) {
    for (const MenuItem& it : menuArray(array)) {
        QAction* a = nullptr;
        if (it.caption == QLatin1String("-")) {
            a = menu->addSeparator();
        } else if (it.how == MenuHow::Submenu && !m_menus.contains(folded(it.submenu))) {
            auto* sub = new QMenu(menuText(it.caption), menu);
            sub->setObjectName(it.submenu);
            m_menus.insert(folded(it.submenu), sub);
            a = menu->addMenu(sub);
            addArray(it.submenu, sub);
        } else {
            a = menu->addAction(menuText(it.caption));
            connect(a, &QAction::triggered, this,
                    [this, array = it.array, index = it.index] { menuClick(array, index); });
        }
        a->setObjectName(QStringLiteral("%1(%2)").arg(it.array).arg(it.index));
        a->setProperty(kMenuTagProperty, it.menuId);
        a->setProperty(kMenuCaptionProperty, it.caption);
        a->setVisible(it.initiallyVisible);
        a->setEnabled(it.initiallyEnabled);
        m_actions.insert(actionKey(it.array, it.index), a);
    }
}

void mdiMain::applyRights() {
    if (gobjUser) {
        // The wait window stands while the rights are applied, and goes even on a failure.
        frm_Sys_Wait wait;
        wait.show();
        gobjUser->fSetMenuPermission(this, gobjConnection(),
                                     {[&wait](int items) { wait.setCount(items); }, [&wait] { wait.advance(); }});
        return;
    }
    // Nobody logged in holds no rights.
    for (QAction* a : findChildren<QAction*>())
        if (a->property(kMenuTagProperty).isValid() && !a->isSeparator()) a->setVisible(false);
}

QMenu* mdiMain::menu(const QString& array) const { return m_menus.value(folded(array)); }

QAction* mdiMain::menuAction(const QString& array, int index) const { return m_actions.value(actionKey(array, index)); }

QAction* mdiMain::groupAction(const QString& title) const { return m_groups.value(folded(title)); }

void mdiMain::menuClick(const QString& array, int index) {
    const MenuItem* found = menuItem(array, index);
    if (!found) return;
    const MenuItem item = *found;
    auto run = [&] {
        switch (item.how) {
            case MenuHow::Action:
                if (item.action == QLatin1String("exit"))
                    exitProgram();
                else if (item.action == QLatin1String("calculator"))
                    startCalculator();
                else if (item.action == QLatin1String("logout"))
                    logout();
                break;
            case MenuHow::Child:
            case MenuHow::ChildShownOnly:
            case MenuHow::Modal:
                openWindow(item);
                break;
            case MenuHow::Submenu:
            case MenuHow::Nothing:
                break;
        }
    };
    if (item.ignoresFailures) {
        try {
            run();
        } catch (...) {}
        return;
    }
    try {
        run();
    } catch (const std::exception& e) {
        us_show_error(item.array + QStringLiteral("_Click"), e);
    }
}

// ---- add-in tools -----------------------------------------------------------------------

void mdiMain::us_set_addin_menu() {
    // The add-in array is the one whose items name keys of addin.ini; the entry opens it
    // and the separator stands right above the entry.
    QString addinArray;
    for (const MenuItem& it : allMenuItems())
        if (!it.addinKey.isEmpty()) {
            addinArray = it.array;
            break;
        }
    if (addinArray.isEmpty()) return;
    QAction* entry = nullptr;
    QAction* separator = nullptr;
    for (const MenuItem& it : allMenuItems())
        if (it.how == MenuHow::Submenu && folded(it.submenu) == folded(addinArray)) {
            entry = menuAction(it.array, it.index);
            const MenuItem* above = menuItem(it.array, it.index - 1);
            if (above && above->caption == QLatin1String("-")) separator = menuAction(above->array, above->index);
            break;
        }
    auto showEntry = [&](bool on) {
        if (separator) separator->setVisible(on);
        if (entry) entry->setVisible(on);
    };

    // An item with a menu id keeps what the rights step decided: offered only to a user who
    // holds its right. Every item stays hidden unless the file offers it.
    QSet<int> permitted;
    for (const MenuItem& it : menuArray(addinArray))
        if (QAction* a = menuAction(it.array, it.index)) {
            if (it.menuId.trimmed().isEmpty() || a->isVisible()) permitted.insert(it.index);
            a->setVisible(false);
        }

    try {
        const QString path = programFolder() + kAddinFile;
        const QFileInfo file(path);
        if (!file.isFile() || file.isHidden()) return;
        showEntry(true);
        int shown = 0;
        for (const MenuItem& it : menuArray(addinArray)) {
            QAction* a = menuAction(it.array, it.index);
            if (!a) continue;
            if (it.addinKey.isEmpty()) {
                a->setVisible(false);
                continue;
            }
            QString value;
            const int n = Profile::GetString(kAddinSection, it.addinKey, QString(), value, kAddinBuffer, path);
            if (n == 0 || !permitted.contains(it.index)) {
                a->setVisible(false);
                continue;
            }
            QString prefix = it.caption;
            if (prefix.endsWith(kToolsCaption)) prefix.chop(kToolsCaption.size());
            setCaption(a, prefix + value.left(n));
            a->setVisible(true);
            ++shown;
        }
        if (shown == 0) showEntry(false);
    } catch (...) {
        showEntry(false);
    }
}

// ---- windows ----------------------------------------------------------------------------

QString mdiMain::windowKey(const MenuItem& item) const {
    return item.window.trimmed().isEmpty() ? QStringLiteral("#") + actionKey(item.array, item.index)
                                           : folded(item.window);
}

QMdiSubWindow* mdiMain::childWindow(const QString& name) const {
    QMdiSubWindow* sub = m_children.value(folded(name)).data();
    return sub && sub->isVisible() ? sub : nullptr;
}

QWidget* mdiMain::openWindow(const MenuItem& item) {
    const WindowFactory factory = windowFactory(item.window);
    // A registered factory that gives no window has said why (the open right).
    if (item.how == MenuHow::Modal && factory) {
        showModal(factory());
        return nullptr;
    }
    const bool toFront = item.how != MenuHow::ChildShownOnly;
    const QString key = windowKey(item);
    QMdiSubWindow* sub = m_children.value(key).data();
    if (sub && !sub->isVisible()) sub = nullptr;  // closed, waiting for deletion
    if (!sub) {
        QWidget* w = factory ? factory() : nullptr;
        if (factory && !w) return nullptr;
        const bool standIn = !w;
        if (standIn) w = notAvailableWindow(item.caption);
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (w->windowTitle().isEmpty()) w->setWindowTitle(item.caption.trimmed());
        sub = addChildWindow(m_area, w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A window closed from inside (its own close button) takes its frame with it.
        QPointer<QMdiSubWindow> frame(sub);
        connect(w, &QObject::destroyed, sub, [frame] {
            QTimer::singleShot(0, frame, [frame] {
                if (frame && frame->isVisible()) frame->close();
            });
        });
        m_children.insert(key, sub);
        sub->show();
        if (standIn || w->property("mdiPlacement").toString() != QLatin1String("fit"))
            us_center_form_mdi(w);
        else
            uf_fit_form_to_mdi(w);
    } else {
        sub->show();
        if (sub->isMinimized()) sub->showNormal();
    }
    if (toFront) {
        m_area->setActiveSubWindow(sub);
        sub->raise();
    }
    return sub->widget();
}

void mdiMain::showModal(QWidget* window) { runModal(window, this, m_modalRunner); }

// ---- activation, closing, exit and log-out ----------------------------------------------

bool mdiMain::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_firstActivate)
        QMetaObject::invokeMethod(this, &mdiMain::MDIForm_Activate, Qt::QueuedConnection);
    return QMainWindow::event(event);
}

void mdiMain::MDIForm_Activate() {
    const bool offer = m_firstActivate && m_showDefaultDate;
    m_firstActivate = false;
    if (!offer) return;
    if (const WindowFactory factory = windowFactory(kDefaultDateWindow)) showModal(factory());
}

bool mdiMain::closeCompanyWindows() {
    // Each child asks its own closing question, the most recent first; one that stays
    // open (its user cancelled) stops the closing there.
    QList<QMdiSubWindow*> children = m_area->subWindowList(QMdiArea::ActivationHistoryOrder);
    std::reverse(children.begin(), children.end());
    for (QMdiSubWindow* sub : children) {
        if (!sub->isVisible()) continue;
        m_area->setActiveSubWindow(sub);
        if (!sub->close()) return false;
    }
    return true;
}

bool mdiMain::closeWindows() {
    if (!closeCompanyWindows()) return false;
    // Other windows of the program; one that will not close is passed over.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || (w->windowFlags() & Qt::Popup) == Qt::Popup) continue;
        try {
            w->close();
        } catch (...) {}
    }
    return true;
}

void mdiMain::closeEvent(QCloseEvent* event) {
    if (!m_unloading &&
        MsgBox(kExitQuestion, MsgStyle::YesNoCancel + MsgStyle::Information, kAppTitle) != MsgAnswer::Yes) {
        event->ignore();
        return;
    }
    if (!closeWindows()) {
        event->ignore();
        return;
    }
    if (g_main == this) g_main = nullptr;
    if (shell() == this) setShell(nullptr);
    if (getMdimain() == this) setMdimain(nullptr);
    event->accept();
}

bool mdiMain::unload() {
    m_unloading = true;
    const bool closed = close();
    m_unloading = false;
    return closed;
}

void mdiMain::exitProgram() {
    if (MsgBox(kExitQuestion, MsgStyle::YesNoCancel + MsgStyle::Information, kAppTitle) != MsgAnswer::Yes) return;
    // Open windows may hold typed records: each closes through its own question first.
    if (!closeWindows()) return;
    if (gobjUser) gobjUser->fWriteLogOutHistory(gobjUser->EmpID());
    endProgram(0);
}

void mdiMain::logout() {
    // The program goes on with no window between the unload and the next log-in.
    setQuitOnLastWindowClosed(false);
    if (!unload()) {
        setQuitOnLastWindowClosed(true);
        return;
    }
    if (gobjUser) gobjUser->fWriteLogOutHistory(gobjUser->EmpID());
    gobjUser.reset();
    gobjConnection().Close();
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        Main();
        setQuitOnLastWindowClosed(true);
        if (!g_main || !g_main->isVisible()) QCoreApplication::quit();
    });
}

void mdiMain::startCalculator() {
    const QString command =
        GetSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("Calculator"), kDefaultCalculator).trimmed();
    QStringList args = QProcess::splitCommand(command);
    const QString program = args.isEmpty() ? QString() : args.takeFirst();
    if (program.isEmpty() || !QProcess::startDetached(program, args)) {
        MsgBox(QStringLiteral("ไม่สามารถเรียกโปรแกรมเครื่องคิดเลข \"") + command + QStringLiteral("\" ได้\n") +
                   QStringLiteral("โปรดตรวจสอบว่าติดตั้งโปรแกรมนี้แล้ว หรือกำหนดชื่อโปรแกรมเครื่องคิดเลขใหม่ (Setting / Calculator)"),
               MsgStyle::Exclamation, kAppTitle);
    }
}

// ---- the instance -----------------------------------------------------------------------

mdiMain& gfrmMain() {
    if (!g_main) new mdiMain;  // the constructor registers itself
    return *g_main;
}

mdiMain* mdimain() { return g_main; }
