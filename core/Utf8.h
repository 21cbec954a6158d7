#pragma once
// Text written in the sources (UTF-8, Thai included) as a QString.
#include <QString>

inline QString u8(const char* text) { return QString::fromUtf8(text); }
