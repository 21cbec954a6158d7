/*
 * Raises exceptions inside a key handler, a clicked button's slot and a timer slot, and checks
 * that each one ends in a single error report while the form and its typed text survive. The
 * parameterised test takes its cases from a table: each case raises its failure on a fresh form,
 * the error window's answer records module and description, and the form is then typed into again.
 * The remaining tests stand apart and check the naming of the local time zone and, with glibc, the
 * reuse of freed memory.
 */
#include "core/GuardedApplication.h"
#include "core/LocalTimeZone.h"
#include "core/ProcessMemory.h"
#include "core/SvError.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "support/ModalAnswers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <time.h>
#include <vector>

namespace {

// Built on the first call and shared by the tests after it. The platform is chosen before
// construction because Qt reads it there. The argument count and array are static because
// QApplication keeps referring to them for as long as it lives.
GuardedApplication& app() {
    static int argc = 1;
    static char name[] = "sumvera-test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static GuardedApplication* a = new GuardedApplication(argc, argv);
    return *a;
}

// A form with typed data, a box whose key handler throws and a button whose slot throws.
class Form : public QWidget {
public:
    class Box : public QLineEdit {
    public:
        using QLineEdit::QLineEdit;

    protected:
        // The throw comes before the base class sees the key, so a 9 never enters the text. Other
        // keys are typed as usual.
        void keyPressEvent(QKeyEvent* e) override {
            if (e->key() == Qt::Key_9) throw std::overflow_error("Decimal overflow");
            QLineEdit::keyPressEvent(e);
        }
    };

    Form() {
        setObjectName(QStringLiteral("frm_Gl_Trans"));
        auto* layout = new QVBoxLayout(this);
        typed = new QLineEdit(QStringLiteral("ข้อมูลที่พิมพ์"), this);
        box = new Box(this);
        button = new QPushButton(QStringLiteral("OK"), this);
        layout->addWidget(typed);
        layout->addWidget(box);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [] { throw SvError(SvError::Overflow, QStringLiteral("จำนวนเงินเกิน")); });
    }
    QLineEdit* typed;
    Box* box;
    QPushButton* button;
};

// sendEvent delivers within the call, so what the handler throws passes through the application's
// event delivery before this function returns.
void key(QWidget* target, Qt::Key k, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

// A button emits clicked on the release, and only after a press inside it, so both events are sent
// at the same point.
void click(QWidget* target) {
    const QPointF at = QPointF(target->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

struct ThrowCase {
    const char* name;
    std::function<void(Form&)> raise;
    const char* reported;
    bool inForm = true;  // reported under the form's name
};

const ThrowCase kCases[] = {
    {"key_handler", [](Form& f) { key(f.box, Qt::Key_9, QStringLiteral("9")); }, "Decimal overflow"},
    {"slot_of_a_click", [](Form& f) { click(f.button); }, "จำนวนเงินเกิน"},
    {"timer_slot_throwing_no_std_exception",
     [](Form&) {
         // An int has no what() to show, so this case expects the general text. The zero timer
         // fires only when events are processed, hence the call that follows.
         QTimer::singleShot(0, [] { throw 42; });
         QApplication::processEvents();
     },
     "เกิดข้อผิดพลาดที่ไม่ทราบสาเหตุ", false},
};

class GuardedApplicationTest : public ::testing::TestWithParam<ThrowCase> {
protected:
    void SetUp() override { app(); }
};

TEST_P(GuardedApplicationTest, ReportsTheFailureAndKeepsTheFormAndItsData) {
    ScopedAnswers answering;
    QStringList reported;
    answering.errorWindow([&](frmErrDes& w) {
        reported << w.errModule() + QStringLiteral(" | ") + w.errDescription();
        return int(ErrWindowDismiss);
    });
    // The guarded pointer turns null if anything deletes the form while the failure is handled,
    // which the check after the raise relies on.
    QPointer<Form> form = new Form;
    form->show();
    // The starting text shows what was typed later: the 9 that threw is not in it, and the 5 sent
    // afterwards makes "125".
    form->box->setText(QStringLiteral("12"));

    ASSERT_NO_THROW(GetParam().raise(*form));

    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.front().endsWith(QStringLiteral(" | ") + QString::fromUtf8(GetParam().reported)))
        << reported.front().toStdString();
    if (GetParam().inForm) {
        EXPECT_TRUE(reported.front().startsWith(QStringLiteral("frm_Gl_Trans | ")));
    }
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->typed->text(), QStringLiteral("ข้อมูลที่พิมพ์"));
    // The program goes on taking events.
    form->box->setFocus();
    key(form->box, Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(form->box->text(), QStringLiteral("125"));
    delete form;
}

INSTANTIATE_TEST_SUITE_P(Handlers, GuardedApplicationTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The local offsets of a few instants across a year, as the C library converts them now.
std::vector<long> localOffsets() {
    tzset();
    std::vector<long> offsets;
    // Thirteen instants, 30 days apart (days 0 to 360), so a zone with daylight saving gives both
    // of its offsets and not just today's.
    for (time_t t = 1735689600; t < 1735689600 + 366 * 86400; t += 30 * 86400) {
        tm local{};
        localtime_r(&t, &local);
        offsets.push_back(local.tm_gmtoff);
    }
    return offsets;
}

}  // namespace

TEST(LocalTimeZone, TheZoneIsNamedOnceAsItWasReadAndASetOneIsKept) {
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so whether
    // it was set is kept separately for the restore at the end.
    const QByteArray before = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    qunsetenv("TZ");
    const std::vector<long> unnamed = localOffsets();
    nameLocalTimeZone();
    EXPECT_TRUE(qEnvironmentVariableIsSet("TZ"));
    EXPECT_EQ(localOffsets(), unnamed);

    qputenv("TZ", QByteArrayLiteral("Asia/Bangkok"));
    nameLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Asia/Bangkok"));

    if (wasSet)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    tzset();
}

#if defined(__GLIBC__)
// A block of several MiB comes from the heap and, freed, stays there for the next one: the
// system is not asked to map and zero its pages again at every use.
TEST(ProcessMemory, AFreedBlockOfSomeMegabytesStaysForTheNext) {
    keepFreedMemoryForReuse();
    constexpr size_t kBlock = 16 * 1024 * 1024;
    // The arena figure counts only memory taken by growing the heap. A block mapped on its own
    // would leave it unchanged, so growth by the block's size shows where the block came from.
    const size_t heap = mallinfo2().arena;
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    EXPECT_GE(mallinfo2().arena, heap + kBlock);  // from the heap, not mapped on its own
    std::free(block);
    EXPECT_GE(mallinfo2().arena, heap + kBlock);  // kept, not given back
}
#endif
