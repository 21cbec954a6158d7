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
//
// Its texts stand on the screen's pixels the same way wherever a window puts them. Qt places
// each glyph on whole device pixels, the letter and each mark over it rounded apart, so at a
// fractional scale (125%: a logical pixel is 1.25 device ones) a mark lands a pixel nearer
// its letter or farther from it by where the line happens to start: "ป๊ะ" shows its mai tri
// on the letter's stroke in three starts of four, and Noto's tone mark set a fraction of a
// pixel low over an upper vowel ("ปั้น") runs into the vowel. A text box's line and an item's
// text (a label's, a button's, a tab's) are moved by less than half a device pixel so that
// the line starts an eighth of a pixel past a pixel's left edge and its baseline lies five
// eighths down a row: the letters are rounded down onto the row below and a mark set low by
// less than three quarters of a pixel stays on its letter's row, clear of what is under it.
#include <QPointer>
#include <QProxyStyle>
#include <QRect>

#include <utility>

class QLineEdit;

class ThaiLineBoxStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

    // Where the ink of the font's most stacked Thai marks lies in a text box's contents of
    // that height, top and bottom row (as a QRect's), the line placed as a text box places it.
    static std::pair<int, int> markRows(const QFont& font, int contentsHeight);

    // How far, in logical pixels, a line drawn by `painter` from `pen` (its start on its
    // baseline) is moved to stand on the device's pixels as every text of the windows stands.
    static QPointF onDevicePixels(const QPainter& painter, const QPointF& pen);

private:
    // The text box whose panel was just drawn, the panel, and the painter its line is drawn
    // with next. A text box draws its panel, works out where its line goes and asks the
    // cursor's width for the same panel just before it draws the line with that painter: there
    // its line is moved onto the device's pixels, once.
    mutable QPointer<const QLineEdit> m_painting;
    mutable QPainter* m_linePainter = nullptr;
    mutable QRect m_panel;
};

// Makes it the application's style (once; the programs' application object does it).
void useThaiLineBoxes();
