#include "core/ThaiFace.h"

#include <QApplication>

namespace {

constexpr int kPointSize = 9;

}  // namespace

QFont thaiFace() {
    QFont face(QStringLiteral("Kinnari"), kPointSize);
    face.setHintingPreference(QFont::PreferFullHinting);
    return face;
}

void useThaiFace() { QApplication::setFont(thaiFace()); }
