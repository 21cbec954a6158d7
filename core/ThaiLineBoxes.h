#pragma once
// The style both programs draw their windows with: the platform's own, with every line box
// (a text box, and so a look-up box, a number or date box, a spin box and an editable combo
// box) as high as its font needs for the Thai marks.
//
// A text box lays out one line of its font and clips at its contents' edges. Where the
// font's first face has no Thai (the usual Latin face), the Thai letters come from a Thai
// face whose line is higher: the box centres the first face's line and sets the Thai line
// up from it by the difference of their ascents, so the tone marks stacked over upper
// vowels reach above the contents of a box as high as the first face's line with Qt's
// margins ("ดื่ม" shows as "ดืม"), and a mark over a consonant loses its tip. The box is
// made as high as the marks of its font, shaped, need there, and no higher; rows of a
// layout stand closer for it (2 pixels apart), so that the windows keep to 1366x768.
#include <QProxyStyle>

#include <utility>

class ThaiLineBoxStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    // Where the ink of the font's most stacked Thai marks lies in a text box's contents of
    // that height, top and bottom row (as a QRect's), the line placed as a text box places it.
    static std::pair<int, int> markRows(const QFont& font, int contentsHeight);
};

// Makes it the application's style (once; the programs' application object does it).
void useThaiLineBoxes();
