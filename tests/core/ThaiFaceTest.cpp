// The programs' face as the screen's scale shows it, read from its ink drawn by a label
// (support/FaceInk.h). The test runs again at 125%, 150% and 200% (QT_SCALE_FACTOR).
#include "core/ThaiFace.h"
#include "support/FaceInk.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

class ThaiFaceTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
    static QFont face() { return QApplication::font(); }
};

// A tone mark over a letter with a tall stroke or over an upper vowel drawn onto its stroke
// reads as no mark ("ป่า" as "ปา", "ญี่ปุ่น" as "ญีปุ่น"), and one run into the vowel under it
// ("ปั้น") as a blot: a lighter pixel stands between, wherever the word starts across and down.
TEST_F(ThaiFaceTest, EachToneMarkStandsClearOfTheLetterOrVowelUnderIt) {
    for (const QString& word : faceink::kMarkedWords)
        EXPECT_GE(faceink::markGap(face(), word), 1) << word.toStdString();
}

// The letters whose loop or flag tells them apart differ by pixels enough to be seen ("ลูกหนี้"
// read as "ถูกหนี้" where ล and ถ came out alike); บ ป and ม น differ by a stroke's end only, ข
// and ช by ช's notch on its right stem, near two pixels (one where they came out alike).
TEST_F(ThaiFaceTest, LettersReadAlikeAtSmallSizesAreDrawnApart) {
    const struct {
        const char *a, *b;
        double least;
    } pairs[] = {{"ล", "ถ", 8}, {"ล", "ด", 8}, {"ถ", "ด", 5}, {"ข", "ช", 1.75}, {"บ", "ป", 2.5}, {"ม", "น", 2.5}};
    for (const auto& p : pairs) {
        const QString a = QString::fromUtf8(p.a), b = QString::fromUtf8(p.b);
        EXPECT_GE(faceink::pixelsApart(faceink::inkOf(face(), a), faceink::inkOf(face(), b)), p.least) << p.a << p.b;
    }
}

// A grid's figures as wide and dark as the sans its columns were laid out for: "1,070.00" at
// least 52 logical pixels, each stroke's darkest pixel near black.
TEST_F(ThaiFaceTest, FiguresAreAsWideAndDarkAsTheGridsSans) {
    const faceink::Figures f = faceink::figuresOf(face());
    EXPECT_GE(f.width, 52);
    EXPECT_GE(f.stroke, 0.85);
}

// A menu row no higher than its line needs, so that the first menu's 31 rows stand in one
// column on a 1366x768 screen at 125% (MainWindowTest checks the menus themselves).
TEST_F(ThaiFaceTest, AMenuRowIsNoHigherThanTheMenusFitFor) {
    QMenu menu;
    QAction* row = menu.addAction(QStringLiteral("รายงานลูกหนี้คงค้าง"));
    menu.adjustSize();
    EXPECT_LE(menu.actionGeometry(row).height(), 27);
}

}  // namespace
