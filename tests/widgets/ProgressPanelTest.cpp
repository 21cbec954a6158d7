#include "core/SvError.h"
#include "support/TestDb.h"
#include "widgets/CSMeter.h"
#include "widgets/ProgressPanel.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class ProgressPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        panel = new ProgressPanel(&form);
        auto* box = new QVBoxLayout(&form);
        box->addWidget(new QLabel(QStringLiteral("a field"), &form));
        box->addWidget(panel);
        form.show();
    }

    QWidget form;
    ProgressPanel* panel = nullptr;
};

TEST_F(ProgressPanelTest, ShowResetsTheMeterAndLeavesTheTextLineAlone) {
    EXPECT_FALSE(panel->isVisible());  // hidden until a run starts
    panel->lblButtom->setText(QStringLiteral("before"));
    panel->CSM->setUserValue(7);
    panel->CSM->setPercentMode(0);

    us_show_progressbar(&form, false, 2, 40, QStringLiteral("unused caption"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->CSM->UserValue(), 0);
    EXPECT_EQ(panel->CSM->PercentMode(), 1);
    EXPECT_FALSE(panel->CSM->Showpercent());
    EXPECT_FALSE(panel->CSM->isTextVisible());
    EXPECT_EQ(panel->CSM->MinValue(), 2);
    EXPECT_EQ(panel->CSM->MaxValue(), 40);
    EXPECT_EQ(panel->lblButtom->text(), QStringLiteral("before"));

    us_step_progressbar(&form);
    EXPECT_EQ(panel->lblButtom->text(), QStringLiteral(" Loading..."));

    us_hide_progressbar(&form);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ProgressPanelTest, StepsStopAtTheMaximum) {
    struct Case {
        int maximum;
        int steps;
        int value;
        int shownMaximum;
    };
    const Case cases[] = {{3, 5, 3, 3}, {3, 2, 2, 3}, {0, 1, 1, 1}, {0, 4, 1, 1}, {10, 10, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maximum << " after " << c.steps);
        us_show_progressbar(&form, true, 0, c.maximum);
        EXPECT_EQ(panel->CSM->MaxValue(), c.shownMaximum);
        for (int i = 0; i < c.steps; ++i) us_step_progressbar(&form, QString(), QString());
        EXPECT_EQ(panel->CSM->UserValue(), c.value);
        EXPECT_EQ(panel->CSM->value(), c.value);
        EXPECT_TRUE(panel->CSM->isTextVisible());
    }
}

TEST_F(ProgressPanelTest, MeterShowsPercentOrValue) {
    CSMeter meter;
    meter.setMaxValue(4);
    meter.setUserValue(1);
    meter.setPercentMode(1);
    EXPECT_EQ(meter.text(), QStringLiteral("25%"));
    meter.setPercentMode(0);
    EXPECT_EQ(meter.text(), QStringLiteral("1"));
    // The written value is kept even when it lies outside the range.
    meter.setUserValue(9);
    EXPECT_EQ(meter.UserValue(), 9);
    EXPECT_EQ(meter.value(), 4);
}

TEST_F(ProgressPanelTest, FormWithoutAPanelPassesTheFailureToTheCaller) {
    QWidget bare;
    for (auto call : {+[](QWidget* f) { us_show_progressbar(f, true, 0, 1); },
                      +[](QWidget* f) { us_step_progressbar(f); }, +[](QWidget* f) { us_hide_progressbar(f); }}) {
        EXPECT_THROW(call(&bare), SvError);
        EXPECT_THROW(call(nullptr), SvError);
    }
    // The panel itself may be passed as the form.
    us_show_progressbar(panel, true, 0, 2);
    us_step_progressbar(panel);
    EXPECT_EQ(panel->CSM->UserValue(), 1);
}

}  // namespace
