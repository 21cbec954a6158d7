#include "core/ThaiFace.h"

#include <QApplication>
#include <QScreen>

#include <cmath>

namespace {

bool isWhole(qreal ratio) { return std::abs(ratio - std::round(ratio)) < 0.01; }

}  // namespace

QFont thaiFace(qreal devicePixelRatio) {
    const bool whole = isWhole(devicePixelRatio);
    QFont face(QStringLiteral("Noto Sans Thai UI"));
    face.setPixelSize(whole ? 14 : 13);
    face.setHintingPreference(whole ? QFont::PreferFullHinting : QFont::PreferNoHinting);
    return face;
}

QFont thaiFace() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return thaiFace(screen ? screen->devicePixelRatio() : 1.0);
}

void useThaiFace() { QApplication::setFont(thaiFace()); }
