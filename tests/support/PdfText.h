#pragma once
// The files a test wrote, read back by command-line tools: a printed PDF's text as
// pdftotext reads it, blanks and line breaks taken out, so that a test finds what was
// printed wherever the layout placed it; a workbook's cells as its XML holds them.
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

// The printed lines of a PDF in reading order, top to bottom, each without blanks; empty
// lines left out.
inline QStringList pdfLines(const QString& pdf) {
    QStringList out;
    const QString text = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (const QString b = bare(line); !b.isEmpty()) out << b;
    return out;
}

// The index of the first line holding the text, -1 when none does.
inline int lineHolding(const QStringList& lines, const QString& text) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(bare(text))) return i;
    return -1;
}

// The first sheet of a workbook and its shared strings, as their XML.
inline QString xlsxXml(const QString& xlsx) {
    return toolOutput(QStringLiteral("python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import sys,zipfile;z=zipfile.ZipFile(sys.argv[1]);"
                                      "print(''.join(z.read(f).decode('utf-8') for f in z.namelist() "
                                      "if f in ('xl/sharedStrings.xml','xl/worksheets/sheet1.xml')))"),
                       xlsx});
}

// The stored values of the first sheet's cells (numbers as written), in order.
inline QStringList xlsxValues(const QString& xlsx) {
    QStringList out;
    static const QRegularExpression v(QStringLiteral("<v>([^<]*)</v>"));
    for (const QRegularExpressionMatch& m : v.globalMatch(xlsxXml(xlsx))) out << m.captured(1);
    return out;
}
