#pragma once
// The program's order of texts: Thai dictionary order (ICU's Thai collation, so that
// "เงิน" sorts under ง, before "ห"), texts that it ranks alike told apart by their UTF-8
// bytes. PostgreSQL's collation "th-TH-x-icu" and the collation THAI given to SQLite order
// texts the same way, so an index in either serves this order.
#include <QByteArrayView>
#include <QString>

// Below zero when a sorts before b, zero when they are the same text, above zero after.
int compareText(const QString& a, const QString& b);
int compareTextUtf8(QByteArrayView a, QByteArrayView b);

// A character that sorts after every text starting with the same characters: a text t
// starts, in this order, with the characters of p exactly when p <= t < p + textOrderTop().
QChar textOrderTop();
