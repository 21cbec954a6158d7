#pragma once
// The style's standard icons, each looked up once: the style searches the icon theme's
// folders for every one it is asked for, a few milliseconds a window full of buttons.
#include <QIcon>
#include <QStyle>

const QIcon& standardIcon(QStyle::StandardPixmap which);
// An icon of the icon theme, or `fallback` when the theme has none; looked up once.
const QIcon& themeIcon(const QString& name, QIcon (*fallback)());
