#pragma once
// The text of a printed PDF as pdftotext reads it, blanks and line breaks taken out, so
// that a test finds what was printed wherever the layout placed it.
#include <QProcess>
#include <QRegularExpression>
#include <QString>

inline QString bare(const QString& s) { return QString(s).remove(QRegularExpression(QStringLiteral("\\s"))); }

inline QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return bare(QString::fromUtf8(p.readAllStandardOutput()));
}
