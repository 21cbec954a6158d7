/*
 * Drives an Inkfield, a text box with a find and an add button, through its methods, synthetic Qt
 * events and button clicks, then checks what it reports, draws, saves and raises. Most tests use a
 * fixture that makes a fresh box and hooks a Recorder to its signals, so that a test acts on the
 * box and compares the log, which proves the order of signals as well as their kind. The
 * switch-coupling cases and the tests that need a parent form or several boxes build their own.
 * The log grows over a whole test, so steps that compare it exactly clear it first. Refused values
 * are checked by number through errorNumber.
 */
#include "control/Inkfield.h"
#include "core/SvError.h"
#include "support/TestDb.h"
#include "widgets/mFormUtil.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// What a box raised, in order.
struct Recorder {
    // One string per signal, with its arguments after a space, such as "KeyDown 65 0". Tests
    // compare these strings literally, so a change of format here changes what they must expect.
    QStringList events;
    QStringList textsSeen;  // Text() as each Change handler saw it

    // The connections have no receiver object and hold the recorder's address, so they last as
    // long as the box does. The recorder must not be moved or copied elsewhere while the box can
    // still raise signals.
    void attach(Inkfield* box) {
        // Text() is read inside the handler, which proves that the new text is already in place
        // when Change is raised.
        QObject::connect(box, &Inkfield::Change, [this, box] {
            events << QStringLiteral("Change");
            textsSeen << box->Text();
        });
        QObject::connect(box, &Inkfield::cmdFindClick, [this] { events << QStringLiteral("cmdFindClick"); });
        QObject::connect(box, &Inkfield::cmdAddClick, [this] { events << QStringLiteral("cmdAddClick"); });
        // Qt calls handlers in the order they were connected. A recorder attached first therefore
        // logs the code as it arrived, even if a later handler sets it to 0 through the reference.
        QObject::connect(box, &Inkfield::KeyDown, [this](int& code, int& shift) {
            events << QStringLiteral("KeyDown %1 %2").arg(code).arg(shift);
        });
        QObject::connect(box, &Inkfield::KeyPress,
                         [this](int& ascii) { events << QStringLiteral("KeyPress %1").arg(ascii); });
        QObject::connect(box, &Inkfield::KeyUp, [this](int& code, int& shift) {
            events << QStringLiteral("KeyUp %1 %2").arg(code).arg(shift);
        });
        QObject::connect(box, &Inkfield::PropertyChanged,
                         [this](const QString& name) { events << QStringLiteral("PropertyChanged ") + name; });
    }
    // Matches whole entries only: "KeyPress 98" counts that one character, while "KeyPress" alone
    // would count nothing.
    int count(const QString& e) const { return int(events.count(e)); }
};

class InkfieldTest : public ::testing::Test {
protected:
    // The application object has to exist before any widget is built. The recorder is attached
    // after construction, so nothing raised while the box is being built can appear in a test's
    // log.
    void SetUp() override {
        ensureApplication();
        box = std::make_unique<Inkfield>();
        rec.attach(box.get());
    }

    // Sends a press and then a release straight to the inner text box. sendEvent works
    // synchronously and needs neither focus nor a shown window, so every signal has been raised by
    // the time this returns. The text argument is what gets inserted; the key code alone types
    // nothing.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        QKeyEvent down(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(box->Text1(), &down);
        QKeyEvent up(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(box->Text1(), &up);
    }
    void type(const QString& text) {
        for (QChar ch : text) {
            // Qt's codes for letter keys are those of the capitals, so "a" is sent as key 65 with
            // the text "a". Other characters use their own code, so "2" is sent as 50. No Shift is
            // sent for a capital, so KeyDown reports shift 0 for it too.
            const int k = ch.isLetter() && ch.unicode() < 128 ? ch.toUpper().unicode() : ch.unicode();
            key(k, Qt::NoModifier, QString(ch));
        }
    }

    std::unique_ptr<Inkfield> box;
    Recorder rec;
};

// Gives 0 when nothing is thrown, so a test that expects a number also fails if the call is
// accepted. Exceptions of other types pass through and fail the test.
int errorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const SvError& e) {
        return e.number();
    }
    return 0;
}

TEST_F(InkfieldTest, ReportsItsClassNameAndStartsFromTheDesignState) {
    EXPECT_STREQ(box->metaObject()->className(), "Inkfield");
    EXPECT_EQ(box->Text(), QString());
    EXPECT_TRUE(box->Enabled());
    EXPECT_TRUE(box->AllowSearch());
    EXPECT_TRUE(box->AllowAddnew());
    EXPECT_FALSE(box->Locked());
    EXPECT_EQ(box->MaxLength(), 0);
    // The top bit marks a system colour, which is looked up in the palette instead of being read
    // as red, green and blue. The colour test below checks that these two show the palette's Base
    // and Text.
    EXPECT_EQ(box->BackColor(), 0x80000005u);
    EXPECT_EQ(box->ForeColor(), 0x80000008u);
    EXPECT_EQ(box->BorderStyle(), Inkfield::Fixed_Single);
    EXPECT_EQ(box->Appearance(), Inkfield::Show_3D);
    EXPECT_EQ(box->cmdFind()->toolTip(), QStringLiteral("ค้นหาข้อมูล"));
    EXPECT_EQ(box->cmdNew()->toolTip(), QStringLiteral("เพิ่มข้อมูลใหม่"));
    // Focus that enters the control lands in the text box; the buttons take none.
    EXPECT_EQ(box->focusProxy(), box->Text1());
    EXPECT_EQ(box->cmdFind()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(box->cmdNew()->focusPolicy(), Qt::NoFocus);
    // A fresh box saves nothing: every value is its default.
    EXPECT_TRUE(box->WriteProperties().isEmpty());
    // The parts carry names no form uses for its own buttons.
    EXPECT_NE(box->cmdFind()->objectName().compare(QStringLiteral("cmdFind"), Qt::CaseInsensitive), 0);
}

// Enabled and the two Allow switches, applied in order on a fresh box.
struct CouplingCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    std::vector<std::function<void(Inkfield&)>> steps;
    // The switches and the usable parts are listed apart because they can differ. With a disabled
    // container all three switches still read true while no part is usable, and AllowSearch
    // written on a disabled box reads true while the find button stays off.
    bool enabled, allowSearch, allowAddnew;  // as the properties read
    bool textUsable, findUsable, addUsable;  // whether the part takes input / clicks
};

class InkfieldCoupling : public ::testing::TestWithParam<CouplingCase> {
protected:
    void SetUp() override { ensureApplication(); }
};

TEST_P(InkfieldCoupling, ButtonsFollowTheSwitches) {
    const CouplingCase& c = GetParam();
    QWidget form;
    // The box needs a parent because the container steps switch parentWidget(). The form owns the
    // box and deletes it.
    auto* box = new Inkfield(&form);
    Recorder rec;
    rec.attach(box);
    // Steps run after the recorder is attached, so their notices fill the log; it is cleared
    // before the clicks are counted.
    for (const auto& step : c.steps) step(*box);
    EXPECT_EQ(box->Enabled(), c.enabled);
    EXPECT_EQ(box->AllowSearch(), c.allowSearch);
    EXPECT_EQ(box->AllowAddnew(), c.allowAddnew);
    EXPECT_EQ(box->Text1()->isEnabled(), c.textUsable);
    EXPECT_EQ(box->cmdFind()->isEnabled(), c.findUsable);
    EXPECT_EQ(box->cmdNew()->isEnabled(), c.addUsable);
    // The buttons never hide; a switched-off one is only greyed.
    EXPECT_FALSE(box->cmdFind()->isHidden());
    // Asks isHidden and not isVisible because the form is never shown: isVisible would be false
    // for both buttons in every case, whether or not something had hidden them.
    EXPECT_FALSE(box->cmdNew()->isHidden());
    // A click raises the button's event exactly when the button is usable.
    rec.events.clear();
    // click() on a disabled button does nothing in Qt, so no signal is expected from a button that
    // is off.
    box->cmdFind()->click();
    box->cmdNew()->click();
    EXPECT_EQ(rec.count(QStringLiteral("cmdFindClick")), c.findUsable ? 1 : 0);
    EXPECT_EQ(rec.count(QStringLiteral("cmdAddClick")), c.addUsable ? 1 : 0);
    // What is saved at this moment follows the parts.
    const Inkfield::PropertyBag bag = box->WriteProperties();
    // Looks a name up in the saved list and gives an invalid QVariant when it is absent, which is
    // how a property left at its default shows up.
    const auto saved = [&bag](const char* name) {
        for (const auto& p : bag)
            if (p.first == QLatin1String(name)) return p.second;
        return QVariant();
    };
    // True is the default and is left out of the bag, so only false is stored. A box that was
    // disabled and enabled again saves false for both, although no step wrote either switch.
    EXPECT_EQ(saved("AllowSearch"), c.allowSearch ? QVariant() : QVariant(false));
    EXPECT_EQ(saved("AllowAddnew"), c.allowAddnew ? QVariant() : QVariant(false));
}

// Each of these makes a step for a case. The value is captured by copy because the step runs
// later, when the argument is long gone.
const auto enabled = [](bool v) { return [v](Inkfield& b) { b.setEnabled(v); }; };
const auto allowSearch = [](bool v) { return [v](Inkfield& b) { b.setAllowSearch(v); }; };
const auto allowAddnew = [](bool v) { return [v](Inkfield& b) { b.setAllowAddnew(v); }; };
// Names the base class explicitly, as code that knows the box only as a QWidget would call it. The
// case that uses it expects the same result as setEnabled: both buttons stay off after enabling.
const auto widgetEnabled = [](bool v) { return [v](Inkfield& b) { b.QWidget::setEnabled(v); }; };
// Switches the parent only. Qt then disables the children with it, but the box was not switched
// off itself, so its own three properties must keep their values.
const auto containerEnabled = [](bool v) { return [v](Inkfield& b) { b.parentWidget()->setEnabled(v); }; };

// The six values after the steps are enabled, allowSearch, allowAddnew, then text, find and add
// usable. The rule under test is that disabling clears both Allow switches, enabling restores
// neither, and only a write brings one back, before or after enabling. For example, add off,
// disable, enable, search on ends with the find button usable and the add button still off. The
// last lambda names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(
    Cases, InkfieldCoupling,
    ::testing::Values(
        CouplingCase{"Fresh", {}, true, true, true, true, true, true},
        CouplingCase{"Disabled", {enabled(false)}, false, false, false, false, false, false},
        CouplingCase{"DisabledThenEnabledKeepsButtonsOff",
                     {enabled(false), enabled(true)},
                     true,
                     false,
                     false,
                     true,
                     false,
                     false},
        CouplingCase{"ReEnabledWithBothAllowsWritten",
                     {enabled(false), enabled(true), allowSearch(true), allowAddnew(true)},
                     true,
                     true,
                     true,
                     true,
                     true,
                     true},
        CouplingCase{"AllowsWrittenBeforeEnabling",
                     {enabled(false), allowSearch(true), allowAddnew(true), enabled(true)},
                     true,
                     true,
                     true,
                     true,
                     true,
                     true},
        CouplingCase{"AddButtonOff", {allowAddnew(false)}, true, true, false, true, true, false},
        CouplingCase{"FindButtonOff", {allowSearch(false)}, true, false, true, true, false, true},
        CouplingCase{"BothOffBoxStillTakesText",
                     {allowSearch(false), allowAddnew(false)},
                     true,
                     false,
                     false,
                     true,
                     false,
                     false},
        CouplingCase{"EnablingDoesNotBringBackAnAllowOff",
                     {allowAddnew(false), enabled(false), enabled(true), allowSearch(true)},
                     true,
                     true,
                     false,
                     true,
                     true,
                     false},
        CouplingCase{
            "AllowWrittenOnADisabledBox", {enabled(false), allowSearch(true)}, false, true, false, false, false, false},
        CouplingCase{"WidgetSwitchActsLikeEnabled",
                     {widgetEnabled(false), widgetEnabled(true)},
                     true,
                     false,
                     false,
                     true,
                     false,
                     false},
        CouplingCase{
            "DisabledContainerLeavesTheSwitches", {containerEnabled(false)}, true, true, true, false, false, false},
        CouplingCase{"ReEnabledContainerBringsAllBack",
                     {containerEnabled(false), containerEnabled(true)},
                     true,
                     true,
                     true,
                     true,
                     true,
                     true},
        CouplingCase{
            "LockedLeavesTheButtons", {[](Inkfield& b) { b.setLocked(true); }}, true, true, true, true, true, true}),
    [](const ::testing::TestParamInfo<CouplingCase>& info) { return std::string(info.param.name); });

TEST_F(InkfieldTest, ButtonsRaiseTheirOwnEventsEvenWhenLocked) {
    box->cmdFind()->click();
    box->cmdNew()->click();
    box->setLocked(true);
    box->cmdFind()->click();
    box->cmdNew()->click();
    // Only the click entries are kept, since setLocked also puts a change notice in the log.
    QStringList clicks;
    for (const QString& e : rec.events)
        if (e.startsWith(QLatin1String("cmd"))) clicks << e;
    EXPECT_EQ(clicks, QStringList({"cmdFindClick", "cmdAddClick", "cmdFindClick", "cmdAddClick"}));
}

// F7 and F8 reach the form through KeyDown only: the box itself gives them no meaning,
// and they arrive whatever the buttons' states, so the form's find and add routines run
// also where a button is off.
// F7 searches and F8 adds new as the buttons do, after the form has seen the key; a form
// that takes the key (code set to 0) keeps it, and a switched-off button does nothing.
TEST_F(InkfieldTest, F7SearchesAndF8AddsUnlessTheFormTakesTheKey) {
    // The events are the complete log expected for F7, F8 and Shift+F8. The third key ends each
    // list as "KeyDown 119 1" with no click after it: with Shift held, F8 reaches the form but
    // does not add.
    struct Setup {
        const char* name;
        std::function<void(Inkfield&)> apply;
        QStringList events;
    };
    const Setup setups[] = {
        {"default",
         [](Inkfield&) {},
         {"KeyDown 118 0", "cmdFindClick", "KeyDown 119 0", "cmdAddClick", "KeyDown 119 1"}},
        {"buttons off",
         [](Inkfield& b) {
             b.setAllowSearch(false);
             b.setAllowAddnew(false);
         },
         {"KeyDown 118 0", "KeyDown 119 0", "KeyDown 119 1"}},
        {"locked",
         [](Inkfield& b) { b.setLocked(true); },
         {"KeyDown 118 0", "cmdFindClick", "KeyDown 119 0", "cmdAddClick", "KeyDown 119 1"}},
        {"the form takes the keys",
         [](Inkfield& b) { QObject::connect(&b, &Inkfield::KeyDown, [](int& code, int&) { code = 0; }); },
         {"KeyDown 118 0", "KeyDown 119 0", "KeyDown 119 1"}},
    };
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.name);
        Inkfield b;
        Recorder r;
        // Attached before the setup is applied, so in the last setup the log still shows 118 and
        // 119 although the form's handler then sets the code to 0.
        r.attach(&b);
        s.apply(b);
        // Drops the notices that the setup's own writes raised, leaving only what the keys cause.
        r.events.clear();
        // Only presses are sent, so no KeyUp is expected. The keys carry no text, so there is no
        // KeyPress either.
        for (auto [key, mods] :
             {std::pair{Qt::Key_F7, Qt::NoModifier}, {Qt::Key_F8, Qt::NoModifier}, {Qt::Key_F8, Qt::ShiftModifier}}) {
            QKeyEvent e(QEvent::KeyPress, key, mods);
            QApplication::sendEvent(b.Text1(), &e);
        }
        EXPECT_EQ(r.events, s.events);
        EXPECT_EQ(b.Text(), QString());
    }
}

TEST_F(InkfieldTest, KeyEventsComeInOrderAndHandlersCanChangeTheKey) {
    // One typed "a" shows the two kinds of code: KeyDown and KeyUp carry the key, 65, while
    // KeyPress carries the character, 97. Change comes between KeyPress and KeyUp, once the
    // character is in the text.
    type(QStringLiteral("a"));
    EXPECT_EQ(rec.events, QStringList({"KeyDown 65 0", "KeyPress 97", "Change", "KeyUp 65 0"}));
    EXPECT_EQ(box->Text(), QStringLiteral("a"));

    // KeyCode set to 0 drops the key: no character, no change.
    auto dropKey = QObject::connect(box.get(), &Inkfield::KeyDown, [](int& code, int&) {
        // KeyDown sees the key and not the character, so a typed "b" arrives here as 66, which is
        // 'B'.
        if (code == 'B') code = 0;
    });
    rec.events.clear();
    type(QStringLiteral("b"));
    EXPECT_EQ(box->Text(), QStringLiteral("a"));
    EXPECT_EQ(rec.count(QStringLiteral("Change")), 0);
    EXPECT_EQ(rec.count(QStringLiteral("KeyPress 98")), 0);
    QObject::disconnect(dropKey);

    // KeyAscii: 0 cancels the character, another value types that one instead.
    auto swapChar = QObject::connect(box.get(), &Inkfield::KeyPress, [](int& ascii) {
        if (ascii == 'x')
            ascii = 0;
        else if (ascii >= 'a' && ascii <= 'z')
            ascii -= 32;
    });
    // Starting from "a": c is 99 and becomes 67, "C"; x becomes 0 and is dropped; d is 100 and
    // becomes 68, "D". The result is "aCD".
    type(QStringLiteral("cxd"));
    EXPECT_EQ(box->Text(), QStringLiteral("aCD"));
    QObject::disconnect(swapChar);
}

TEST_F(InkfieldTest, ChangeIsRaisedForEveryChangeOfTheTextTypedOrWritten) {
    // A written text raises Change before the write returns, then the change notice.
    box->setText(QStringLiteral("A001"));
    EXPECT_EQ(rec.events, QStringList({"Change", "PropertyChanged Text"}));
    EXPECT_EQ(rec.textsSeen, QStringList({"A001"}));

    // The same text again changes nothing, so no Change; the notice still comes.
    rec.events.clear();
    // Change follows the text, the notice follows the write, so a repeated write raises only the
    // second.
    box->setText(QStringLiteral("A001"));
    EXPECT_EQ(rec.events, QStringList({"PropertyChanged Text"}));

    // Typing raises Change per character; Backspace too.
    rec.events.clear();
    rec.textsSeen.clear();
    type(QStringLiteral("2"));
    // Writing the text left the caret at its end, so the typed 2 gives "A0012" and Backspace takes
    // that same character away again.
    key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(rec.textsSeen, QStringList({"A0012", "A001"}));

    // The property system reaches the same write; clearing is a write of "".
    rec.textsSeen.clear();
    // setProperty returns true only for a property the class declares. For an unknown name Qt
    // would store a dynamic property and return false, so this also guards the name "Text".
    EXPECT_TRUE(box->setProperty("Text", QStringLiteral("B7")));
    box->setText(QString());
    EXPECT_EQ(rec.textsSeen, QStringList({"B7", ""}));

    // A Locked box takes no typing, but the program may still write it.
    box->setLocked(true);
    rec.textsSeen.clear();
    // The refused Z must raise no Change either: the list checked below holds only the "Q" written
    // by the program.
    type(QStringLiteral("Z"));
    EXPECT_EQ(box->Text(), QString());
    box->setText(QStringLiteral("Q"));
    EXPECT_EQ(rec.textsSeen, QStringList({"Q"}));
}

TEST_F(InkfieldTest, MaxLengthLimitsTypingButNotWritesOfTheProgram) {
    box->setMaxLength(5);
    type(QStringLiteral("ABCDEFG"));
    EXPECT_EQ(box->Text(), QStringLiteral("ABCDE"));

    // An inserted text keeps what fits.
    box->setText(QStringLiteral("AB"));
    box->setSelStart(1);
    // "AB" leaves room for 5 - 2 = 3 characters, so "123" goes in at the caret after A and "45" is
    // lost, giving "A123B". The B after the caret is kept and not pushed out.
    box->setSelText(QStringLiteral("12345"));
    EXPECT_EQ(box->Text(), QStringLiteral("A123B"));

    // Text written by the program is never cut; the user may shorten it, not lengthen it.
    box->setText(QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(box->Text(), QStringLiteral("ABCDEFGH"));
    type(QStringLiteral("X"));
    EXPECT_EQ(box->Text(), QStringLiteral("ABCDEFGH"));
    // Eight characters become seven, still over the limit of 5. Shortening is accepted even when
    // the result is too long.
    key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(box->Text(), QStringLiteral("ABCDEFG"));

    // 0 is no limit; MaxLength sends no change notice.
    rec.events.clear();
    box->setMaxLength(0);
    EXPECT_EQ(rec.count(QStringLiteral("PropertyChanged MaxLength")), 0);
    type(QStringLiteral("IJ"));
    EXPECT_EQ(box->Text(), QStringLiteral("ABCDEFGIJ"));

    // A negative limit and one that is too large fail with different numbers. Both are refused
    // before anything is stored, so the limit still reads 0 afterwards.
    EXPECT_EQ(errorNumber([&] { box->setMaxLength(-1); }), 380);
    EXPECT_EQ(errorNumber([&] { box->setMaxLength(40000); }), 6);
    EXPECT_EQ(box->MaxLength(), 0);
}

TEST_F(InkfieldTest, ColoursRoundTripAsColourNumbers) {
    struct ColourCase {
        // Red sits in the lowest byte and blue in the third, the reverse of the usual RRGGBB.
        // 0x00123456 is therefore red 0x56, green 0x34, blue 0x12.
        quint32 number;
        QColor colour;
    };
    const ColourCase cases[] = {
        {0x000000FF, QColor(255, 0, 0)},     {0x0000FF00, QColor(0, 255, 0)},        {0x00FF0000, QColor(0, 0, 255)},
        {0x00E0E0E0, QColor(224, 224, 224)}, {0x00123456, QColor(0x56, 0x34, 0x12)},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.number);
        rec.events.clear();
        box->setBackColor(c.number);
        box->setForeColor(c.number);
        EXPECT_EQ(box->BackColor(), c.number);
        EXPECT_EQ(box->ForeColor(), c.number);
        EXPECT_EQ(box->Text1()->palette().color(QPalette::Base), c.colour);
        // The group is named here because color() without one reads the palette's current group,
        // which depends on the state of the widget.
        EXPECT_EQ(box->Text1()->palette().color(QPalette::Active, QPalette::Text), c.colour);
        // Through the property system the value is a QColor, while BackColor() gives the number.
        EXPECT_EQ(box->property("BackColor").value<QColor>(), c.colour);
        EXPECT_EQ(Inkfield::ColorNumber(c.colour), c.number);
        // The exact list also shows that colouring the box raises no Change.
        EXPECT_EQ(rec.events, QStringList({"PropertyChanged BackColor", "PropertyChanged ForeColor"}));
    }

    // System colours keep their number and show the palette's colour.
    box->setBackColor(Inkfield::kDefaultBackColor);
    box->setForeColor(Inkfield::kDefaultForeColor);
    EXPECT_EQ(box->BackColor(), 0x80000005u);
    EXPECT_EQ(box->Text1()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(box->Text1()->palette().color(QPalette::Active, QPalette::Text),
              QApplication::palette().color(QPalette::Text));
    EXPECT_EQ(Inkfield::ColorOf(0x8000000F), QApplication::palette().color(QPalette::Button));

    // A QColor through the property system is stored as its number.
    EXPECT_TRUE(box->setProperty("BackColor", QColor(1, 2, 3)));
    EXPECT_EQ(box->BackColor(), 0x00030201u);

    // Numbers that are no colour are refused and change nothing.
    for (quint32 bad : {0x80000040u, 0x01000000u, 0xFF000000u}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(errorNumber([&] { box->setBackColor(bad); }), 380);
        EXPECT_EQ(box->BackColor(), 0x00030201u);
    }
    // A default-constructed QColor is invalid and so has no number to store.
    EXPECT_EQ(errorNumber([&] { box->setBackColor(QColor()); }), 380);
}

// A switched-off box with a grey back colour (a form's shown-only code) still draws its text
// plainly: the darkest ink of its text stands a good way from the back colour.
TEST_F(InkfieldTest, ASwitchedOffBoxShowsItsTextOnAGreyBackColour) {
    box->resize(160, 30);
    box->setBackColor(QColor(192, 192, 192));
    box->setEnabled(false);
    // The box has to be shown and its pending events handled before the grabs, so that the
    // pictures are taken at the final size and in the disabled look.
    box->show();
    QApplication::processEvents();
    // Writes a text, draws the text box into a grey picture and gives its darkest pixel. Only the
    // middle half of the width is scanned, which leaves out the frame's left and right edges. The
    // format has one byte per pixel, so x indexes a scan line directly.
    const auto darkest = [this](const QString& text) {
        box->setText(text);
        const QImage shown = box->Text1()->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
        int least = 255;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = shown.width() / 4; x < shown.width() * 3 / 4; ++x)
                least = std::min(least, int(shown.constScanLine(y)[x]));
        return least;
    };
    // The empty box is measured the same way first. Whatever else lies in the scanned area counts
    // in both values, so the difference comes from the text.
    const int back = darkest(QString());
    const int text = darkest(QStringLiteral("ชิ้น ชิ้น ชิ้น ชิ้น"));
    // If the empty box measures its plain 192, the text must reach 128 or darker to pass.
    EXPECT_GE(back - text, 64) << "text " << text << " on " << back;
}

TEST_F(InkfieldTest, SelectionPropertiesConvertTheirValues) {
    box->setText(QStringLiteral("ABCDEF"));
    box->setSelStart(2);
    box->setSelLength(3);
    EXPECT_EQ(box->SelText(), QVariant(QStringLiteral("CDE")));
    EXPECT_EQ(box->SelStart(), QVariant(2));
    EXPECT_EQ(box->SelLength(), QVariant(3));
    // Replaces the selected "CDE" and leaves nothing selected, so a second write would insert
    // instead of replace.
    box->setSelText(QStringLiteral("xy"));
    EXPECT_EQ(box->Text(), QStringLiteral("ABxyF"));
    EXPECT_EQ(box->SelLength(), QVariant(0));

    // Past the end: the caret goes to the end; a length takes what there is.
    box->setSelStart(QStringLiteral("99"));
    EXPECT_EQ(box->SelStart(), QVariant(5));
    box->setSelStart(1);
    box->setSelLength(99);
    EXPECT_EQ(box->SelText(), QVariant(QStringLiteral("Bxy"
                                                      "F")));
    // Halves round to even; a number written as SelText becomes its text.
    box->setSelStart(2.5);
    EXPECT_EQ(box->SelStart(), QVariant(2));
    box->setSelText(7);
    EXPECT_EQ(box->Text(), QStringLiteral("AB7xyF"));

    EXPECT_EQ(errorNumber([&] { box->setSelStart(QStringLiteral("abc")); }), 13);
    // A value that converts but is out of range fails with 380; one that does not convert at all,
    // such as "abc" or a colour, fails with 13.
    EXPECT_EQ(errorNumber([&] { box->setSelLength(-1); }), 380);
    EXPECT_EQ(errorNumber([&] { box->setSelStart(QVariant::fromValue(QColor(Qt::red))); }), 13);
    EXPECT_EQ(errorNumber([&] { box->setSelText(QVariant::fromValue(QColor(Qt::red))); }), 13);
}

TEST_F(InkfieldTest, EveryWriteExceptMaxLengthSendsAChangeNotice) {
    // Several of these writes repeat a value the box already has, such as Enabled true or an empty
    // text. They must still send a notice, because it marks the write and not a difference.
    rec.events.clear();
    box->setBackColor(0xFFu);
    box->setForeColor(0u);
    box->setEnabled(true);
    box->setFont(box->Font());
    box->setBorderStyle(Inkfield::None);
    box->setText(QString());
    box->setLocked(false);
    box->setAppearance(Inkfield::Show_Flat);
    box->setAllowAddnew(true);
    box->setAllowSearch(true);
    // Written between properties that do notify, so its name would show up in the middle of the
    // list if it sent one.
    box->setMaxLength(3);
    box->setSelLength(0);
    box->setSelStart(0);
    box->setSelText(QString());
    // Keeps the order of the notices and cuts off the 16 characters of "PropertyChanged ", leaving
    // the bare property name.
    QStringList names;
    for (const QString& e : rec.events)
        if (e.startsWith(QLatin1String("PropertyChanged "))) names << e.mid(16);
    EXPECT_EQ(names, QStringList({"BackColor", "ForeColor", "Enabled", "Font", "BorderStyle", "Text", "Locked",
                                  "Appearance", "AllowAddnew", "AllowSearch", "SelLength", "SelStart", "SelText"}));
    EXPECT_FALSE(box->Text1()->hasFrame());
    // The casts make values that the enums do not name, one above and one below, to show that both
    // setters check their argument.
    EXPECT_EQ(errorNumber([&] { box->setBorderStyle(static_cast<Inkfield::eBorderStyle>(2)); }), 380);
    EXPECT_EQ(errorNumber([&] { box->setAppearance(static_cast<Inkfield::eAppearance>(-1)); }), 380);
}

// LayoutTwips is static and works on plain rectangles, so this test needs no widget, fixture or
// application.
TEST(InkfieldLayout, PartsArePlacedStepByStepInTwips) {
    struct LayoutCase {
        const char* name;
        // Height comes before width, in the same order as the arguments of LayoutTwips.
        float H, W;
        // expected after the step
        float textWidth, textHeight, buttonSide, findLeft, addLeft;
    };
    // Each case runs after a first sizing at 300 x 3000 twips.
    const LayoutCase cases[] = {
        {"normal", 300, 3000, 2414, 300, 293, 2414, 2707},
        {"wider and taller", 450, 6000, 6000 - 886, 450, 443, 5114, 5557},
        // Narrower than the two buttons: the text keeps its width, the buttons follow it.
        {"narrower than the buttons", 300, 400, 2414, 300, 293, 2414, 2707},
        // Less than 7 twips high: the buttons keep their size, the text takes the height.
        {"lower than the button offset", 5, 3000, 2414, 5, 293, 2414, 2707},
        {"exactly the buttons", 300, 586, 0, 300, 293, 0, 293},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rectangles carry over from one call to the next. A size that would come out negative
        // is not applied and the part keeps what it had, so the second result can depend on the
        // first.
        Inkfield::TwipsRect text, find, add;
        Inkfield::LayoutTwips(300, 3000, text, find, add);
        // At 300 x 3000 the button side is 300 - 7 = 293, the text width 3000 - 2 * 293 = 2414,
        // and the add button starts at 2414 + 293 = 2707. At width 400 the text would get 400 -
        // 586 = -186, so 2414 stays; at 586 it gets 0, which is still applied. At height 5 the
        // side would be -2, so 293 stays.
        Inkfield::LayoutTwips(c.H, c.W, text, find, add);
        EXPECT_FLOAT_EQ(text.left, 0);
        EXPECT_FLOAT_EQ(text.top, 0);
        EXPECT_FLOAT_EQ(text.width, c.textWidth);
        EXPECT_FLOAT_EQ(text.height, c.textHeight);
        EXPECT_FLOAT_EQ(find.width, c.buttonSide);
        EXPECT_FLOAT_EQ(find.height, c.buttonSide);
        EXPECT_FLOAT_EQ(add.width, c.buttonSide);
        EXPECT_FLOAT_EQ(add.height, c.buttonSide);
        EXPECT_FLOAT_EQ(find.top, 7);
        EXPECT_FLOAT_EQ(add.top, 7);
        EXPECT_FLOAT_EQ(find.left, c.findLeft);
        EXPECT_FLOAT_EQ(add.left, c.addLeft);
    }
}

TEST_F(InkfieldTest, WidgetPutsTheButtonsAtTheRightEnd) {
    box->resize(200, 22);
    box->show();
    const QRect text = box->Text1()->geometry();
    const QRect find = box->cmdFind()->geometry();
    const QRect add = box->cmdNew()->geometry();
    EXPECT_EQ(text.left(), 0);
    EXPECT_EQ(text.height(), 22);
    // QRect::right() is the last column inside the rectangle, so parts that touch without a gap
    // differ by one. For the same reason a box 200 wide ends at 199.
    EXPECT_EQ(find.left(), text.right() + 1);
    EXPECT_EQ(add.left(), find.right() + 1);
    EXPECT_EQ(add.right(), 199);
    // One pixel of tolerance is enough, since the 7 twips by which a button is smaller than the
    // height are under half a pixel at 96 dpi.
    EXPECT_NEAR(find.width(), 22, 1);
    EXPECT_NEAR(add.width(), 22, 1);
    EXPECT_GE(find.top(), 0);
    EXPECT_EQ(find.bottom(), 21);
}

TEST_F(InkfieldTest, SavedDesignLoadsWithItsQuirks) {
    // Names in any case; a disabled box loads with both buttons off whatever was stored.
    box->ReadProperties({{"enabled", false},
                         {"allowsearch", true},
                         {"ALLOWADDNEW", true},
                         {"maxlength", 5},
                         {"Text", QStringLiteral("B01")},
                         {"backcolor", qint64(0xE0E0E0)},
                         {"Locked", QStringLiteral("True")}});
    EXPECT_FALSE(box->Enabled());
    // Both switches were stored as true. The disabled state wins over them, just as switching the
    // box off does at run time.
    EXPECT_FALSE(box->AllowSearch());
    EXPECT_FALSE(box->AllowAddnew());
    EXPECT_EQ(box->MaxLength(), 5);
    EXPECT_EQ(box->Text(), QStringLiteral("B01"));
    EXPECT_EQ(box->BackColor(), 0xE0E0E0u);
    EXPECT_TRUE(box->Locked());
    // Loading raises Change once for the stored text, so a form's handler also runs while a design
    // is being loaded.
    EXPECT_EQ(rec.textsSeen, QStringList({"B01"}));

    // Saved in the fixed order, defaults left out.
    const Inkfield::PropertyBag bag = box->WriteProperties();
    QStringList names;
    for (const auto& p : bag) names << p.first;
    EXPECT_EQ(names,
              QStringList({"BackColor", "Enabled", "Text", "Locked", "MaxLength", "AllowAddnew", "AllowSearch"}));

    // What was saved loads back the same on a new box.
    Inkfield copy;
    copy.ReadProperties(bag);
    // Compares names, values and order, so a property that loads but is saved in another form or
    // place would be noticed.
    EXPECT_EQ(copy.WriteProperties(), bag);

    // A missing value takes its default; a stored value that does not convert fails.
    Inkfield plain;
    plain.ReadProperties({{"AllowAddnew", false}});
    EXPECT_TRUE(plain.Enabled());
    EXPECT_TRUE(plain.AllowSearch());
    EXPECT_FALSE(plain.AllowAddnew());
    // Here a present value that is no number raises the error; it does not quietly fall back to
    // the default.
    EXPECT_EQ(errorNumber([&] { plain.ReadProperties({{"MaxLength", QStringLiteral("five")}}); }), 13);
}

TEST_F(InkfieldTest, MouseEventsCarryTwipsAndFocusGoesIntoTheText) {
    // Start values that the click cannot produce, so a MouseDown that never comes fails the
    // checks.
    float gotX = -1, gotY = -1;
    int gotButton = -1;
    QObject::connect(box.get(), &Inkfield::MouseDown, [&](int& b, int&, float& x, float& y) {
        gotButton = b;
        gotX = x;
        gotY = y;
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 4), QPointF(10, 4), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(box->Text1(), &press);
    EXPECT_EQ(gotButton, 2);
    // Positions are given in twips, 1440 to the inch. At 96 dpi the 10 pixels become 150 and the 4
    // pixels 60; the screen's real resolution is used so that the test holds on any display.
    EXPECT_FLOAT_EQ(gotX, float(10 * 1440.0 / box->Text1()->logicalDpiX()));
    EXPECT_FLOAT_EQ(gotY, float(4 * 1440.0 / box->Text1()->logicalDpiY()));

    QWidget form;
    auto* other = new QLineEdit(&form);
    auto* field = new Inkfield(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(other);
    layout->addWidget(field);
    form.show();
    // The focus is put on the other field first, so that SetFocus really has to move it.
    other->setFocus();
    field->SetFocus();
    // Asks the form and not the application, because the application has a focus widget only while
    // one of its windows is active, which a test run cannot count on.
    EXPECT_EQ(form.focusWidget(), field->Text1());
    field->setEnabled(false);
    EXPECT_EQ(errorNumber([&] { field->SetFocus(); }), 5);
    // Enabled again before hiding, so that the second failure can come only from the box being
    // hidden.
    field->setEnabled(true);
    field->hide();
    EXPECT_EQ(errorNumber([&] { field->SetFocus(); }), 5);
}

TEST_F(InkfieldTest, FormUtilitiesFindTheBoxByItsClassName) {
    QWidget form;
    auto* frame = new QFrame(&form);
    // Placed inside a frame and not directly on the form, so clearing has to reach nested
    // controls.
    auto* code = new Inkfield(frame);
    auto* find = new Inkfield(&form);
    find->setObjectName(QStringLiteral("TXTFIND"));
    Recorder codeRec;
    codeRec.attach(code);
    code->setText(QStringLiteral("C001"));
    find->setText(QStringLiteral("keep"));
    // Drops the entry from the write above, so the single "" expected below can come only from the
    // clearing.
    codeRec.textsSeen.clear();

    us_clear_form_controls(&form);
    EXPECT_EQ(code->Text(), QString());
    EXPECT_EQ(codeRec.textsSeen, QStringList({""}));
    // The box named TXTFIND keeps its text while the other one is emptied, so a search field
    // survives the clearing of a form.
    EXPECT_EQ(find->Text(), QStringLiteral("keep"));

    // Enabled colours: the system window colours; disabled: grey with white text.
    const QPalette system = QApplication::palette();
    us_set_enabled_color(code);
    EXPECT_EQ(code->BackColor(), Inkfield::ColorNumber(system.color(QPalette::Active, QPalette::Base)));
    EXPECT_EQ(code->ForeColor(), Inkfield::ColorNumber(system.color(QPalette::Active, QPalette::Text)));
    // Disabling alone does not give these colours; the utility has to be called again after each
    // switch to apply the pair for the new state.
    code->setEnabled(false);
    us_set_enabled_color(code);
    EXPECT_EQ(code->BackColor(), 0x808080u);
    EXPECT_EQ(code->ForeColor(), 0xFFFFFFu);
    EXPECT_EQ(code->Text1()->palette().color(QPalette::Base), QColor(128, 128, 128));
}

}  // namespace

// A form that fixes the text box's width for a long code keeps both buttons beside it.
TEST_F(InkfieldTest, AFixedWidthTextBoxKeepsItsButtonsBesideIt) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    // The row becomes the parent, and so a second owner, of a box that the fixture also holds. The
    // last line of the test has to undo this.
    box->setParent(&row);
    layout->addWidget(box.get());
    // Takes up the rest of the 800 pixels, so that the box is not widened to fill the row.
    layout->addStretch();
    box->Text1()->setFixedWidth(220);
    // Maximum makes the size hint the upper limit of the width. The vertical policy is passed back
    // unchanged.
    box->setSizePolicy(QSizePolicy::Maximum, box->sizePolicy().verticalPolicy());
    // Tells the row's layout that the box's size hint may have changed, so that it is asked for
    // again.
    box->updateGeometry();
    row.resize(800, 40);
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(box->Text1()->width(), 220);
    // right() is the last column of the text box, so the find button may start there or further
    // on, but must not lie over the text.
    EXPECT_GE(box->cmdFind()->x(), box->Text1()->geometry().right());
    EXPECT_LE(box->cmdNew()->geometry().right(), box->width());
    EXPECT_TRUE(box->cmdNew()->isVisible());
    // Takes the box back before the row is destroyed. Otherwise the row would delete it as a child
    // and the fixture's unique_ptr would delete it again. The checks above are EXPECT and not
    // ASSERT, so a failing one does not skip this line.
    box->setParent(nullptr);
}
