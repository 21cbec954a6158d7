/*
 * Turns a screen's scale into a 13 or 14 pixel font and sets it application-wide.
 */
#include "core/ThaiFace.h"

#include <QApplication>
#include <QScreen>

#include <cmath>

namespace {

// Less than 0.01 off counts as whole: 1.995 passes, 1.25 does not.
bool isWhole(qreal ratio) { return std::abs(ratio - std::round(ratio)) < 0.01; }

}  // namespace

QFont thaiFace(qreal devicePixelRatio) {
    QFont face(QStringLiteral("Noto Sans Thai UI"));
    // 125% a pixel smaller, so that its windows keep to a 1366x768 screen.
    face.setPixelSize(!isWhole(devicePixelRatio) && devicePixelRatio < 1.375 ? 13 : 14);
    face.setHintingPreference(QFont::PreferFullHinting);
    return face;
}

QFont thaiFace() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, a scale of 1 gives 14 pixels.
    return thaiFace(screen ? screen->devicePixelRatio() : 1.0);
}

void useThaiFace() { QApplication::setFont(thaiFace()); }
