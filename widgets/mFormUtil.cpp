/*
 * Serves data-entry forms without knowing their classes: buttons, handlers and properties are
 * looked up by name at run time through Qt's object tree and meta-object system. A key press is
 * reduced to a key code and shift state, then ends in a handler call, a posted focus key, a close
 * or a copy-mode switch. Clearing walks the widget tree and picks the reset by widget type. The
 * month, folder, paper and drop-down helpers stand apart from that path. Lasting state sits in the
 * widgets (properties, palettes, size policies), so calls can be repeated.
 */
#include "widgets/mFormUtil.h"

#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <cstring>
#include <exception>

namespace {

// Month tables are indexed by month - 1 and read through monthText, which checks the range. The
// Thai ones rely on the source being compiled as UTF-8.
const char* const kMonthEnglish[12] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
const char* const kMonthThai[12] = {"มกราคม",  "กุมภาพันธ์", "มีนาคม",  "เมษายน", "พฤษภาคม",  "มิถุนายน",
                                    "กรกฎาคม", "สิงหาคม",  "กันยายน", "ตุลาคม",  "พฤศจิกายน", "ธันวาคม"};
const char* const kMonthThaiShort[12] = {"มค.", "กพ.", "มีค.", "เมย.", "พค.", "มิย.",
                                         "กค.", "สค.", "กย.", "ตค.",  "พย.", "ธค."};

// Whether the control's class name without namespaces is `lowerName` in any letter case, read
// without a copy: every control of a form is asked when it clears.
bool isClassNamed(const QObject* o, const char* lowerName) {
    // className() names the most derived class that has Q_OBJECT, so a subclass with its own macro
    // does not match here, unlike with qobject_cast.
    const char* full = o->metaObject()->className();
    const char* colon = std::strrchr(full, ':');
    // The last colon ends any namespace prefix: "a::b::Box" is compared as "Box", and a name
    // without a colon is compared whole.
    return qstricmp(colon ? colon + 1 : full, lowerName) == 0;
}

// Marks the search box by object name, so that clearing the form leaves the user's search text in
// place.
bool isTxtFind(const QObject* o) { return o->objectName().compare(QLatin1String("txtfind"), Qt::CaseInsensitive) == 0; }

// Name of a property of the object, matched without regard to letter case (static
// properties first, then dynamic ones); empty when it has none.
QByteArray propertyName(const QObject* o, const char* name) {
    // The spelling found is what callers must use: setProperty() is case-sensitive, and "Text" set
    // on an object that declares "text" would create a new dynamic property and leave the real one
    // unchanged.
    const QMetaObject* mo = o->metaObject();
    const int exact = mo->indexOfProperty(name);
    if (exact >= 0) return QByteArray(name);
    // Counting down meets the properties of the derived class before those of its bases.
    for (int i = mo->propertyCount() - 1; i >= 0; --i) {
        const QByteArray n = mo->property(i).name();
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    }
    for (const QByteArray& n : o->dynamicPropertyNames())
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return QByteArray();
}

// The form's child control of that name (letter case not significant).
QWidget* control(QWidget* form, const char* name) {
    const QString wanted = QString::fromLatin1(name);
    // The search is recursive, so controls inside frames and tab pages are found too. If two names
    // match, the first one in Qt's search order is taken.
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* w : children)
        if (w->objectName().compare(wanted, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

// A button counts as enabled unless it is on the form and disabled there.
bool buttonEnabled(QWidget* form, const char* name) {
    QWidget* w = control(form, name);
    // isEnabledTo() looks at the control and its parents below the form, but not at the form
    // itself. A button in a disabled frame counts as disabled, while disabling the whole form
    // changes nothing here.
    return !w || w->isEnabledTo(form);
}

// Runs the form's handler of that name (a slot or invokable method without arguments,
// letter case not significant); nothing when the form has none.
void callHandler(QWidget* form, const char* name) {
    const QMetaObject* mo = form->metaObject();
    // Methods of the derived class have the higher indexes, so its handler is found before one of
    // the same name in a base class.
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        // Overloads with parameters are passed over because no arguments are supplied, and signals
        // because invoking one would emit it instead of running a handler.
        if (m.parameterCount() != 0 || m.methodType() == QMetaMethod::Signal ||
            m.methodType() == QMetaMethod::Constructor)
            continue;
        if (m.name().compare(name, Qt::CaseInsensitive) != 0) continue;
        try {
            // A direct call runs the handler to its end before returning, which is also what lets
            // an exception it throws reach the catch below.
            m.invoke(form, Qt::DirectConnection);
        } catch (const std::exception& e) {
            us_show_error(QString::fromLatin1(name), e);
        }
        // One match is enough: further methods of the same name are not run, even if this one
        // failed.
        return;
    }
}

// Text of a control given through its "Text"/"text" property, or its invokable setText.
void setControlText(QObject* o, const QString& text) {
    // Used for controls recognised only by class name, whose C++ type is not included here, so the
    // text has to go through the meta-object system.
    const QByteArray name = propertyName(o, "Text");
    if (!name.isEmpty()) {
        o->setProperty(name.constData(), text);
        return;
    }
    QMetaObject::invokeMethod(o, "setText", Qt::DirectConnection, Q_ARG(QString, text));
}

// Posts the focus key to the widget that has the focus, as if typed.
void sendFocusKey(QWidget* form, bool backwards) {
    // The application's focus widget comes first. The form's own last focus child is the fallback
    // when no window of the program has the focus.
    QWidget* target = QApplication::focusWidget();
    if (!target) target = form->focusWidget();
    if (!target) return;
    const int key = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers mods = backwards ? Qt::ShiftModifier : Qt::NoModifier;
    // Posted events are delivered from the event loop after the present key has been handled, and
    // the queue takes ownership of them, so they must come from new and must not be deleted here.
    // Backtab carries Shift, as it does when typed.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, mods));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, mods));
}

void switchCopyMode(QWidget* form) {
    const QByteArray name = propertyName(form, "lb_IsCopyMode");
    if (name.isEmpty()) {
        // Without the flag the test cannot be read, so it counts as passed.
        callHandler(form, "cmdAddNew_Click");
        return;
    }
    const bool copyMode = !form->property(name.constData()).toBool();
    // The flag is stored and the label shown before the handler runs, so cmdAddNew_Click already
    // sees the new mode. Leaving copy mode runs no handler.
    form->setProperty(name.constData(), copyMode);
    if (QWidget* label = control(form, "lblCopyMode")) label->setVisible(copyMode);
    if (copyMode) callHandler(form, "cmdAddNew_Click");
}

// Goes depth first and picks a reset by type. The program's own inputs are tested before the Qt
// classes, so a control that derives from one of those still gets its own reset. Spin boxes and
// item views are not entered, because their children are inner parts and not inputs of the form.
void clearControls(QWidget* parent, const QList<const QWidget*>& kept) {
    const QObjectList children = parent->children();  // a copy: a clear may change the list
    for (QObject* o : children) {
        // Layouts, actions and timers are children too. This test is what makes the static cast
        // below valid.
        if (!o->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(o);
        // A kept container is skipped with everything inside it, since the descent stops here.
        if (kept.contains(w)) continue;
        // A caption or a command button without children holds no input: most of a form.
        if (w->children().isEmpty() &&
            (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)))
            continue;
        if (auto* tally = qobject_cast<TallyField*>(w)) {
            tally->setValue(Decimal());
        } else if (auto* date = qobject_cast<DateBox*>(w)) {
            date->setText(DateBox::EmptyText());
        } else if (isClassNamed(w, "inkfield")) {
            if (!isTxtFind(w)) setControlText(w, QString());
        } else if (auto* grid = qobject_cast<Matrixpad*>(w)) {
            // A grid whose owner clears it is left alone, and its children are not visited either,
            // because this branch has already claimed it.
            if (!grid->ownerClears()) grid->Clear();
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (!isTxtFind(w)) edit->clear();
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
            if (!isTxtFind(w)) text->clear();
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            if (!isTxtFind(w)) rich->clear();
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            check->setCheckState(Qt::Unchecked);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A drop-down list keeps its selection.
            if (combo->isEditable()) {
                // Emptying the text alone would leave the old entry as the current index, so the
                // selection is dropped first.
                combo->setCurrentIndex(-1);
                combo->setEditText(QString());
            }
        } else if (!w->children().isEmpty() && !qobject_cast<QAbstractSpinBox*>(w) &&
                   !qobject_cast<QAbstractItemView*>(w)) {
            // Frames, group boxes, tab pages and other containers hold further inputs.
            clearControls(w, kept);
        }
    }
}

// Taking the table as a reference to an array of 12 makes a table of another length fail to
// compile. Month 3 reads names[2]; month 0, which an invalid QDate reports, gives empty text.
QString monthText(const char* const (&names)[12], int month) {
    if (month < 1 || month > 12) return QString();
    return QString::fromUtf8(names[month - 1]);
}

// The page size of a printer paper code.
bool pageSizeOf(int paperSize, QPageSize::PageSizeId& id) {
    // On an unknown code id stays unassigned, so callers may read it only after true.
    // orientationOf follows the same rule.
    switch (paperSize) {
        case 1:
            id = QPageSize::Letter;
            return true;
        case 5:
            id = QPageSize::Legal;
            return true;
        case 8:
            id = QPageSize::A3;
            return true;
        case 9:
            id = QPageSize::A4;
            return true;
        case 11:
            id = QPageSize::A5;
            return true;
        default:
            return false;
    }
}

bool orientationOf(int orientation, QPageLayout::Orientation& o) {
    switch (orientation) {
        case 1:
            o = QPageLayout::Portrait;
            return true;
        case 2:
            o = QPageLayout::Landscape;
            return true;
        default:
            return false;
    }
}

void paperError(int number, const QString& description) {
    // Paper code 7, for instance, is in no case above and shows "ERR NUM:380" with "DESC:Invalid
    // property value".
    MsgBox(QStringLiteral("[SetDefaultPapersize]\nERR NUM:%1\nDESC:%2").arg(number).arg(description),
           MsgStyle::Information, kProgramTitle);
}

const QString kInvalidProperty = QStringLiteral("Invalid property value");
constexpr int kInvalidPropertyNumber = 380;

}  // namespace

void us_clear_form_controls(QWidget* form, const QList<const QWidget*>& kept) {
    if (form) clearControls(form, kept);
}

void us_handle_shortcut_keys(QWidget* form, int& keyCode, int shift) {
    if (!form) return;
    // This is an equality and not a bit test: Ctrl with Shift is 3, so it goes on to the second
    // switch, where Down still moves the focus.
    if (shift == ShiftMask::Ctrl) {
        switch (keyCode) {
            case KeyCode::Left:
                // Navigation depends on cmdFind; the state of the cmdPrev button itself is not
                // asked.
                if (buttonEnabled(form, "cmdFind")) callHandler(form, "cmdPrev_Click");
                break;
            case KeyCode::Up:
                if (buttonEnabled(form, "cmdFind")) callHandler(form, "cmdFirst_Click");
                break;
            case KeyCode::Right:
                if (buttonEnabled(form, "cmdFind")) callHandler(form, "cmdNext_Click");
                break;
            case KeyCode::Down:
                if (buttonEnabled(form, "cmdFind")) callHandler(form, "cmdLast_Click");
                break;
            // Letters are compared as capital codes ('A' is 65). A caller that passes 'a' (97)
            // reaches the default and nothing happens.
            case 'A':
                if (buttonEnabled(form, "cmdAddNew")) callHandler(form, "cmdAddNew_Click");
                break;
            case 'D':
                if (buttonEnabled(form, "cmdDelete")) callHandler(form, "cmdDelete_Click");
                break;
            case 'F':
                callHandler(form, "cmdFind_click");
                break;
            case 'R':
                if (buttonEnabled(form, "cmdFind")) callHandler(form, "cmdRefresh_Click");
                break;
            case 'S':
                if (buttonEnabled(form, "cmdSave")) callHandler(form, "cmdSave_Click");
                break;
            case 'X':
                callHandler(form, "cmdExit_Click");
                break;
            default:
                break;
        }
        // Without this return, Ctrl+Down would go to the last record and then move the focus as
        // well.
        return;
    }
    switch (keyCode) {
        case KeyCode::Return:
        case KeyCode::Down:
            sendFocusKey(form, false);
            break;
        case KeyCode::Up:
            sendFocusKey(form, true);
            break;
        case KeyCode::Escape:
            // close() goes through the form's close event, so the form can still refuse, for
            // example over unsaved changes.
            form->close();
            break;
        case KeyCode::F12:
            switchCopyMode(form);
            break;
        default:
            break;
    }
}

void us_handle_shortcut_keys(QWidget* form, const QKeyEvent* event) {
    int keyCode = Matrixpad::keyCodeOf(event);
    // A key code of 0 stands for a key without a code here and is dropped. The local variable
    // exists because the other overload takes the code by reference.
    if (keyCode != 0) us_handle_shortcut_keys(form, keyCode, Matrixpad::shiftOf(event->modifiers()));
}

QString uf_get_msgtext(int msgNo) {
    switch (msgNo) {
        case 0:
            return QStringLiteral("คุณต้องการลบรายการนี้แน่ใจหรือไม่?");
        case 1:
            return QStringLiteral("ข้อมูลมีการเปลี่ยนแปลง คุณต้องการบันทึกก่อนหรือไม่?");
        case 2:
            return QStringLiteral("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล..");
        case 3:
            return QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
        default:
            return QString();
    }
}

MsgAnswer uf_ask_save_changes(bool changed) {
    // Nothing is shown in this case, so callers must handle None besides the three answers of the
    // box.
    if (!changed) return MsgAnswer::None;
    return MsgBox(uf_get_msgtext(1), MsgStyle::YesNoCancel + MsgStyle::Question, kAppTitle);
}

QString uf_get_monthname(int month) {
    // The language is read at each call, so a change shows in the next name asked for, but not in
    // texts already filled in.
    return gi_language == kLangEnglish ? monthText(kMonthEnglish, month) : monthText(kMonthThai, month);
}

QString uf_get_monthname_th(const QDate& date) { return monthText(kMonthThai, date.month()); }

void us_fill_month(QComboBox* combo, bool shortNames, const QDate& today) {
    if (!combo) return;
    combo->clear();
    // Entries go into an emptied box in month order, so an entry's index is its month - 1: May is
    // at 4. If today is invalid, the selection stays as the filling left it.
    for (int m = 1; m <= 12; ++m) combo->addItem(shortNames ? monthText(kMonthThaiShort, m) : monthText(kMonthThai, m));
    if (today.isValid()) combo->setCurrentIndex(today.month() - 1);
}

bool uf_checkexist_directory(const QString& path) {
    // An empty path asks for no folder and counts as present.
    if (path.isEmpty() || QFileInfo::exists(path)) return true;
    const QFileInfo info(path);
    // mkdir() creates the last level only. For "C:/a/b" without "C:/a" it fails, and the missing
    // parent then selects "Path not found"; with "C:/a" present the message is the access error.
    if (QDir().mkdir(path)) return true;
    const QString description =
        info.dir().exists() ? QStringLiteral("Path/File access error") : QStringLiteral("Path not found");
    us_show_error(QStringLiteral("uf_checkexist_directory"), description + QStringLiteral(": ") + path);
    return false;
}

void SetDefaultPapersize(QPageLayout& layout, int paperSize, int orientation) {
    QPageSize::PageSizeId id;
    if (!pageSizeOf(paperSize, id)) {
        paperError(kInvalidPropertyNumber, kInvalidProperty);
        return;
    }
    // The size is applied before the orientation is checked: paper 9 with orientation 3 gives A4
    // in the old orientation, then the error box.
    layout.setPageSize(QPageSize(id));
    QPageLayout::Orientation o;
    if (!orientationOf(orientation, o)) {
        paperError(kInvalidPropertyNumber, kInvalidProperty);
        return;
    }
    layout.setOrientation(o);
}

void SetDefaultPapersize(QPrinter* printer, int paperSize, int orientation) {
    QPageSize::PageSizeId id;
    if (!pageSizeOf(paperSize, id)) {
        paperError(kInvalidPropertyNumber, kInvalidProperty);
        return;
    }
    QPageLayout::Orientation o;
    // An unknown orientation does not stop the size from being set; it is reported last. o holds a
    // value only when this is true.
    const bool orientationKnown = orientationOf(orientation, o);
    // Evaluation stops at the first refusal, so a size may already be set when the orientation is
    // refused. The printer pointer must not be null.
    if (!printer->isValid() || !printer->setPageSize(QPageSize(id)) ||
        (orientationKnown && !printer->setPageOrientation(o))) {
        // The printer refused the setting: it is not ready.
        MsgBox(QStringLiteral("[เครื่องพิมพ์ไม่พร้อม]\nPRINTER:%1\nPORT:%2")
                   .arg(printer->printerName(), printer->outputFileName()),
               MsgStyle::Information, kProgramTitle);
        return;
    }
    if (!orientationKnown) paperError(kInvalidPropertyNumber, kInvalidProperty);
}

void us_set_combo_dropwidth(QComboBox* combo, int maxWidth) {
    if (!combo) return;
    if (maxWidth <= 0) {
        const QScreen* screen = combo->screen() ? combo->screen() : QGuiApplication::primaryScreen();
        // Without any screen the limit is 0, which caps the width to 0 and leaves the list as it
        // is.
        maxWidth = screen ? screen->geometry().width() : 0;
    }
    const QFontMetrics metrics(combo->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) widest = qMax(widest, metrics.horizontalAdvance(combo->itemText(i)) + 8);
    // With texts of 180 and 240 pixels the widest is 248. A limit of 200 cuts it to 200, and a box
    // 150 wide then gets a list of 200.
    if (widest > maxWidth) widest = maxWidth;
    if (combo->width() < widest) us_set_dropped_width(combo, widest);
}

void widenColumnsToContents(QTreeView* list, const QList<int>& columns) {
    for (int c : columns) {
        // The width is read before the resize overwrites it. A column of 120 with contents of 80
        // shrinks to 80 and is put back to 120; contents of 160 leave it at 160.
        const int least = list->columnWidth(c);
        list->resizeColumnToContents(c);
        if (list->columnWidth(c) < least) list->setColumnWidth(c, least);
    }
}

void us_set_dropped_width(QComboBox* combo, int width) {
    // The minimum is set on the popup's view, so the list grows while the box on the form keeps
    // its size.
    if (combo && combo->view()) combo->view()->setMinimumWidth(width);
}

void us_set_enabled_color(QWidget* control) {
    if (!control) return;
    // The control's own Enabled, whatever its container's.
    const bool enabled = !control->testAttribute(Qt::WA_ForceDisabled);
    // Colours come from the application's palette because the control's own may still hold the
    // grey of an earlier call.
    const QPalette system = QApplication::palette();
    const QColor back = enabled ? system.color(QPalette::Active, QPalette::Base) : QColor(128, 128, 128);
    const QColor fore = enabled ? system.color(QPalette::Active, QPalette::Text) : QColor(255, 255, 255);
    // Colours set already are left as they are: a palette set again is passed on to every
    // child of the control and laid out anew, and a form sets its key box's at each record.
    QPalette pal = control->palette();
    // Matching colours are not enough on their own: without WA_SetPalette they are only inherited,
    // and a later change in the parent would alter them.
    if (!control->testAttribute(Qt::WA_SetPalette) || pal.color(QPalette::Base) != back ||
        pal.color(QPalette::Window) != back || pal.color(QPalette::Text) != fore ||
        pal.color(QPalette::WindowText) != fore) {
        // setColor() without a colour group writes active, inactive and disabled alike, so Qt's
        // own disabled shade does not replace these. Both background roles are set because text
        // inputs paint with Base and other widgets with Window.
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Window, back);
        pal.setColor(QPalette::Text, fore);
        pal.setColor(QPalette::WindowText, fore);
        control->setPalette(pal);
    }
    // A look-up box passes its colours on to its inner text box.
    if (isClassNamed(control, "inkfield")) {
        // These are written even when the palette was already right. A control without the
        // property is skipped, since setProperty() would otherwise add a dynamic one.
        const QByteArray backName = propertyName(control, "BackColor");
        if (!backName.isEmpty()) control->setProperty(backName.constData(), back);
        const QByteArray foreName = propertyName(control, "ForeColor");
        if (!foreName.isEmpty()) control->setProperty(foreName.constData(), fore);
    }
}

// Call this after the pages have been added: a page inserted later keeps its own size policy until
// the shown page next changes.
void sizeByShownPage(QTabWidget* tabs) {
    // Ignored makes the layout disregard a page's size hint, so hidden pages stop adding to the
    // height. With no page the index is -1 and the loop does not run.
    const auto follow = [tabs](int current) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                           i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    };
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, follow);
    // currentChanged reports changes only, so the page already showing needs this first call.
    follow(tabs->currentIndex());
}
