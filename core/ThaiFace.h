#pragma once
// The face both programs draw their texts in, chosen for the screen's scale.
//
// Noto Sans Thai UI (Debian's fonts-noto-ui-core), a sans made for screens: of the Thai faces
// Debian gives, the one that keeps every tone mark over ป ฝ ฟ and over an upper vowel clear of
// the letter at 100% and 200%, with figures as wide and dark as the sans the grids were drawn in
// ("1,070.00" 60 pixels at 100%) and a line low enough that the menus stand in one column on a
// 1366x768 screen (tests/core/FaceTable.cpp prints the table it was chosen by).
//
// It is fully hinted at every scale, 14 pixels (10.5 pt at 96 dpi), 13 at 125% so that the
// windows keep to a 1366x768 screen: the sizes at which, with each line put on the device's
// pixels as the programs' style puts it (core/ThaiLineBoxes.h), every tone mark stands clear
// of its letter and of the vowel under it and ข ช, บ ป, ม น, ล ถ ด differ by more than a
// stroke's end. At a fractional scale Qt hints a glyph on the logical grid, scales it and
// places each glyph on whole device pixels: unhinted (on subpixel places) a mark runs into
// its letter where the line starts on most fractions of a pixel; at 150% 13 pixels draw ข
// and ช alike and 12 ถ and ด.
#include <QFont>

// The face for a screen of that device pixel ratio.
QFont thaiFace(qreal devicePixelRatio);

// The face for the primary screen.
QFont thaiFace();

// Makes the primary screen's face the application's font (the programs' application object
// does it, before any window is made).
void useThaiFace();
