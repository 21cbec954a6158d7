#pragma once
// How a printed figure is measured against its item, as a printer measures it: the fonts the
// pages are drawn in, the smallest size a figure shrinks to, the room its item gives it, and
// a ruler that gives a figure's width at a glance from its characters, so that every figure of
// a long report can be looked at as its pages are laid.
#include "reportengine/ReportLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>

#include <array>

namespace rpt {

// The pixel size (in twips, the pages' unit) of a text set at `pt` in a document drawn at
// `scale` times its layout's sizes.
int drawnPixels(double pt, double scale);
// The font a page's text is drawn in: its family, pixel size and weight, unhinted.
QFont drawnFont(const QString& family, int pixels, bool bold);
// The smallest size, in a layout's points, a figure is drawn at in a document drawn at `scale`.
double leastFigureSize(double scale);
// The room a figure has in an item of this width: the item less the gap the figure keeps from
// the edge it grows towards (both edges when it is centred).
double figureRoomIn(double itemWidth, Align align);

// A text's width in one font as QFontMetricsF::horizontalAdvance gives it, for the texts of
// figures: the sum of their characters' advances and of the kerning of each pair side by
// side, each measured once. A font whose figures its shaping lays otherwise (checked on a few
// figures as the ruler is made), and a figure of other characters (Thai digits), are measured
// whole.
class FigureRuler {
public:
    explicit FigureRuler(const QFont& font);
    double width(QStringView text) const;

private:
    static constexpr int kMarks = 18;  // "0123456789,.()-+% "
    static int markOf(QChar c);
    double pairsWidth(QStringView text) const;
    QFontMetricsF m_metrics;
    std::array<double, kMarks> m_advance{};
    std::array<double, kMarks * kMarks> m_kerning{};
    bool m_byPairs = true;
};

}  // namespace rpt
