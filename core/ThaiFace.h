#pragma once
// The face both programs draw their texts in: a Thai face at the programs' 9 pt.
//
// The platform's "Sans Serif" has no Thai letters, and every Thai face it falls back to
// (Loma, Garuda, Waree, Umpush, Norasi) draws a tone mark over ป ฝ ฟ at 9 pt onto the
// letter's tall stroke, or a pixel from it with a grey one between: "ป่า" reads "ปา",
// "ฝ่าย" "ฝาย". Kinnari (Debian's fonts-thai-tlwg, which the package depends on) sets those
// marks farther from the stroke; drawn with full hinting its glyphs stand on whole pixels,
// so that every mark over a letter keeps a clear column or row from it wherever the text
// starts. Its own Latin letters and figures go with its Thai ones.
#include <QFont>

// The application's font: Kinnari 9 pt, fully hinted.
QFont thaiFace();

// Makes it the application's font (the programs' application object does it, before any
// window is made).
void useThaiFace();
