// Message boxes shown for real: what each button answers, and what the answer sees.
#include "core/MsgBox.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct StyleCase {
    const char* name;
    MsgStyle style;
    std::vector<MsgAnswer> buttons;
};

const StyleCase kStyles[] = {
    {"ok", MsgStyle::OkOnly + MsgStyle::Information, {MsgAnswer::Ok}},
    {"ok_cancel", MsgStyle::OkCancel + MsgStyle::Question, {MsgAnswer::Ok, MsgAnswer::Cancel}},
    {"abort_retry_ignore", MsgStyle::AbortRetryIgnore, {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore}},
    {"yes_no_cancel",
     MsgStyle::YesNoCancel + MsgStyle::DefaultButton3,
     {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel}},
    {"yes_no", MsgStyle::YesNo + MsgStyle::Critical, {MsgAnswer::Yes, MsgAnswer::No}},
    {"retry_cancel", MsgStyle::RetryCancel + MsgStyle::Exclamation, {MsgAnswer::Retry, MsgAnswer::Cancel}},
};

class MsgBoxTest : public ::testing::TestWithParam<StyleCase> {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
};

// Each button gives its own answer, and the answer sees the prompt, style and title shown.
TEST_P(MsgBoxTest, EachButtonAnswersItsCode) {
    ScopedAnswers answering;
    const StyleCase& c = GetParam();
    for (const MsgAnswer button : c.buttons) {
        SCOPED_TRACE(int(button));
        QString prompt, title;
        MsgStyle style = MsgStyle::OkOnly;
        answering.msgBox([&](const QString& p, MsgStyle s, const QString& t) {
            prompt = p;
            style = s;
            title = t;
            return button;
        });
        EXPECT_EQ(MsgBox(QStringLiteral("บันทึกข้อมูล ?"), c.style, QStringLiteral("ทดสอบ")), button);
        EXPECT_EQ(prompt, QStringLiteral("บันทึกข้อมูล ?"));
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(title, QStringLiteral("ทดสอบ"));
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, MsgBoxTest, ::testing::ValuesIn(kStyles),
                         [](const auto& info) { return std::string(info.param.name); });

// A box no answer takes is closed and fails the test instead of waiting for a user.
TEST(UnansweredWindowTest, IsClosedAndFailsTheTest) {
    ensureApplication();
    ScopedAnswers answering;
    answering.msgBox(nullptr).unansweredAfter(50);
    MsgAnswer answer = MsgAnswer::None;
    EXPECT_NONFATAL_FAILURE(answer = MsgBox(QStringLiteral("ไม่มีใครตอบ"), MsgStyle::YesNo), "a window nobody answered");
    EXPECT_EQ(answer, MsgAnswer::Cancel);  // closed without a button
}

}  // namespace
