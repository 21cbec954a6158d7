#pragma once
// The files a test wrote, read back by command-line tools: a printed PDF's text as
// pdftotext reads it, blanks and line breaks taken out, so that a test finds what was
// printed wherever the layout placed it.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// What a command-line tool writes to its standard output (pdftotext, pdfinfo, python3).
inline QString toolOutput(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString bare(const QString& s) { return QString(s).remove(QRegularExpression(QStringLiteral("\\s"))); }

inline QString pdfText(const QString& pdf) {
    return bare(toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}
