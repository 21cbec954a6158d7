#pragma once
// Thai code page 874: the byte form of every stored text, INI file and log.
#include <QByteArray>
#include <QString>

namespace Cp874 {
// One byte per character. A character the code page lacks becomes '?'.
QByteArray fromUnicode(const QString& text);
// One character per byte. A byte the code page leaves undefined becomes U+FFFD.
QString toUnicode(const QByteArray& bytes);
// True when every character of the text has a byte in the code page.
bool canEncode(const QString& text);
}  // namespace Cp874
