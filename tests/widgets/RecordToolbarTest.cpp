#include "support/TestDb.h"
#include "widgets/RecordToolbar.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(RecordToolbar, ElevenButtonsWithTheirNamesTextsAndSignals) {
    ensureApplication();
    RecordToolbar bar;
    struct Case {
        QToolButton* button;
        const char* name;
        const char* caption;  // "" picture only
        const char* tip;
        void (RecordToolbar::*signal)();
    };
    const Case cases[] = {
        {bar.cmdRefresh, "cmdRefresh", "", "ดึงข้อมูลใหม่", &RecordToolbar::refreshClicked},
        {bar.cmdInfo, "cmdInfo", "", "ช่วยเหลือ", &RecordToolbar::infoClicked},
        {bar.cmdSave, "cmdSave", "บันทึก", "บันทึกข้อมูล", &RecordToolbar::saveClicked},
        {bar.cmdAddNew, "cmdAddNew", "เพิ่ม", "เพิ่มข้อมูล", &RecordToolbar::addNewClicked},
        {bar.cmdDelete, "cmdDelete", "ลบ", "ลบข้อมูล", &RecordToolbar::deleteClicked},
        {bar.cmdFind, "cmdFind", "ค้นหา", "ค้นหาข้อมูล", &RecordToolbar::findClicked},
        {bar.cmdFirst, "cmdFirst", "แรก", "ข้อมูลแรก", &RecordToolbar::firstClicked},
        {bar.cmdPrev, "cmdPrev", "ก่อน", "ข้อมูลก่อนหน้า", &RecordToolbar::prevClicked},
        {bar.cmdNext, "cmdNext", "ถัดไป", "ข้อมูลถัดไป", &RecordToolbar::nextClicked},
        {bar.cmdLast, "cmdLast", "ท้าย", "ข้อมูลสุดท้าย", &RecordToolbar::lastClicked},
        {bar.cmdExit, "cmdExit", "ปิด", "ปิด", &RecordToolbar::exitClicked},
    };
    ASSERT_EQ(bar.Buttons().size(), 11);
    QList<void (RecordToolbar::*)()> raised;
    for (const Case& c : cases) QObject::connect(&bar, c.signal, [&raised, s = c.signal] { raised << s; });

    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(bar.Buttons().at(i), c.button);
        EXPECT_EQ(bar.findChild<QToolButton*>(QString::fromLatin1(c.name)), c.button);
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.tip));
        EXPECT_FALSE(c.button->icon().isNull());
        raised.clear();
        c.button->click();
        ASSERT_EQ(raised.size(), 1);
        EXPECT_TRUE(raised.first() == c.signal);
        // A disabled button raises nothing.
        c.button->setEnabled(false);
        c.button->click();
        EXPECT_EQ(raised.size(), 1);
    }
}

}  // namespace
