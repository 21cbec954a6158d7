#pragma once
// The face both programs draw their texts in, chosen for the screen's scale.
//
// Noto Sans Thai UI (Debian's fonts-noto-ui-core), a sans made for screens: of the Thai faces
// Debian gives, the one that keeps every tone mark over ป ฝ ฟ and over an upper vowel clear of
// the letter at 100% and 200%, with figures as wide and dark as the sans the grids were drawn in
// ("1,070.00" 60 pixels at 100%) and a line low enough that the menus stand in one column on a
// 1366x768 screen (tests/core/FaceTable.cpp prints the table it was chosen by).
//
// Its size and hinting follow the screen's device pixel ratio. At a whole ratio the glyphs are
// fully hinted to the pixels at 14 pixels (10.5 pt at 96 dpi). At a fractional one (125%,
// 150%) Qt hints a glyph on the logical grid and then scales it, so that hinting puts the
// strokes between the screen's pixels and draws a mark onto its letter ("ป่า" as "ปา"): there
// the glyphs are drawn unhinted, at 13 pixels so that the windows keep to the screen.
#include <QFont>

// The face for a screen of that device pixel ratio.
QFont thaiFace(qreal devicePixelRatio);

// The face for the primary screen.
QFont thaiFace();

// Makes the primary screen's face the application's font (the programs' application object
// does it, before any window is made).
void useThaiFace();
