#pragma once
// The files a test wrote, read back by command-line tools: a printed PDF's text as
// pdftotext reads it, blanks and line breaks taken out, so that a test finds what was
// printed wherever the layout placed it; a workbook's cells as its XML holds them.
#include <QFont>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>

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

// The parts of a workbook that make what a user sees, as text: every sheet (its columns and
// their widths, its cells, their values and styles) and the styles; the print date (`today`
// as the report writes it) and any time of day made neutral.
inline QString xlsxParts(const QString& xlsx, const QString& today) {
    static const char* script = R"py(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
out = []
for name in sorted(n for n in z.namelist() if n.startswith('xl/worksheets/') or n in ('xl/styles.xml', 'xl/sharedStrings.xml')):
    text = z.read(name).decode('utf-8').replace(sys.argv[2], '<today>')
    out.append(name + '\n' + re.sub(r'>[0-9][0-9]:[0-9][0-9]<', '><time><', text))
sys.stdout.write('\n'.join(out))
)py";
    return toolOutput(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), xlsx, today});
}

// The number and date cells of a workbook's first sheet too wide for their column, which a
// spreadsheet shows as "####": each as its cell, its text as the cell's format shows it and
// the column's width. A column's width counts the digits of the sheet's default font, 7
// pixels of 96 to the inch each, and 5 pixels more; a text needs its own width in the
// cell's font and the cell's margins.
inline QStringList xlsxNarrowCells(const QString& xlsx) {
    static const char* script = R"(
import re, sys, zipfile
import xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
styles = ET.fromstring(z.read('xl/styles.xml'))
codes = {int(f.get('numFmtId')): f.get('formatCode') for f in styles.iterfind('m:numFmts/m:numFmt', ns)}
fonts = []
for f in styles.iterfind('m:fonts/m:font', ns):
    sz, name = f.find('m:sz', ns), f.find('m:name', ns)
    fonts.append((float(sz.get('val')) if sz is not None else 11.0,
                  name.get('val') if name is not None else 'Calibri', f.find('m:b', ns) is not None))
xfs = [(int(x.get('numFmtId', 0)), int(x.get('fontId', 0))) for x in styles.iterfind('m:cellXfs/m:xf', ns)]
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
widths = {}
for c in sheet.iterfind('m:cols/m:col', ns):
    for i in range(int(c.get('min')), int(c.get('max')) + 1):
        widths[i] = float(c.get('width'))
def column(ref):
    n = 0
    for ch in re.match('[A-Z]+', ref).group(0):
        n = n * 26 + ord(ch) - 64
    return n
def shown(v, code):
    if code is None or code == 'General':
        return '%.10g' % v
    part = re.sub(r'\[[^\]]*\]', '', code.split(';')[0]).replace('"', '')
    if re.search('[dmy]', part, re.I):
        return re.sub('[dmy]', '0', part, flags=re.I)
    m = re.search(r'[0#,]+(\.([0#]+))?', part)
    if not m:
        return part
    places = len(m.group(2)) if m.group(2) else 0
    body = ('{:,.%df}' if ',' in m.group(0) else '{:.%df}') % places
    return ('-' if v < 0 else '') + part[:m.start()] + body.format(abs(v)) + part[m.end():]
for c in sheet.iterfind('.//m:sheetData/m:row/m:c', ns):
    v = c.find('m:v', ns)
    if c.get('t') is not None or v is None:
        continue
    fmt, font = xfs[int(c.get('s', 0))]
    size, name, bold = fonts[font]
    print('\t'.join([c.get('r'), str(widths.get(column(c.get('r')), 8.43)), name, str(size), '1' if bold else '0',
                     shown(float(v.text), codes.get(fmt))]))
print('read')
)";
    QStringList out;
    const QString cells =
        toolOutput(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), xlsx});
    for (const QString& line : cells.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 6) continue;
        QFont font(f[2]);
        font.setPixelSize(qRound(f[3].toDouble() * 96 / 72));
        font.setBold(f[4] == QLatin1String("1"));
        const double needs = QFontMetricsF(font).horizontalAdvance(f[5]) + 6;
        const double room = std::floor(f[1].toDouble() * 7 + 5);
        if (needs > room)
            out << QStringLiteral("%1 \"%2\" needs %3 px, its column %4 (%5 px)")
                       .arg(f[0], f[5])
                       .arg(needs)
                       .arg(f[1])
                       .arg(room);
    }
    if (!cells.endsWith(QStringLiteral("read\n"))) out << QStringLiteral("not read: ") + xlsx;
    return out;
}

// Texts of a PDF printed with no gap between them: each pair of neighbouring words of a
// line, as pdftotext -bbox finds them, less than a point apart. The words of one text
// stand a blank apart, wider than that; words meeting at a Thai letter are left out, as
// pdftotext parts Thai texts by their marks.
inline QStringList pdfTouchingWords(const QString& pdf) {
    struct Word {
        double x0, y0, x1, y1;
        QString text;
    };
    QVector<Word> words;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const QString boxes = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    for (const QRegularExpressionMatch& m : word.globalMatch(boxes))
        words.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), m.captured(5)});
    QStringList out;
    for (const Word& a : words)
        for (const Word& b : words) {
            const bool sameLine = std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 0.5 * (a.y1 - a.y0);
            // pdftotext parts Thai words where a mark stands: only words that meet where
            // neither is Thai are told.
            const auto thai = [](QChar c) { return c.unicode() >= 0x0E00 && c.unicode() <= 0x0E7F; };
            if (a.text.isEmpty() || b.text.isEmpty() || thai(a.text.back()) || thai(b.text.front())) continue;
            if (sameLine && b.x0 >= a.x1 - 0.5 && b.x0 < a.x1 + 1) out << QStringLiteral("%1|%2").arg(a.text, b.text);
        }
    if (words.isEmpty()) out << QStringLiteral("no words read from ") + pdf;
    return out;
}

// The texts of a PDF as its pages set them: for each text object, the size its glyphs are
// drawn at in points and where it starts, in points from the page's top left corner.
struct PdfTextSize {
    double points, x, y;
};
inline QVector<PdfTextSize> pdfTextSizes(const QString& pdf) {
    static const char* script = R"py(
import re, sys, zlib
def mul(m, n):
    return [m[0]*n[0] + m[1]*n[2], m[0]*n[1] + m[1]*n[3], m[2]*n[0] + m[3]*n[2], m[2]*n[1] + m[3]*n[3],
            m[4]*n[0] + m[5]*n[2] + n[4], m[4]*n[1] + m[5]*n[3] + n[5]]
data = open(sys.argv[1], 'rb').read()
height = float(re.search(rb'/MediaBox\s*\[\s*[-\d.]+\s+[-\d.]+\s+[-\d.]+\s+([-\d.]+)', data).group(1))
token = re.compile(rb'<[0-9A-Fa-f\s]*>|\((?:\\.|[^\\)])*\)|\[|\]|/[^\s/\[\]<>()]+|[-+]?(?:\d+\.?\d*|\.\d+)|[A-Za-z\'"*]+')
for m in re.finditer(rb'<<((?:(?!>>).)*?)>>\s*stream\r?\n', data, re.S):
    length = re.search(rb'/Length (\d+)(\s+\d+\s+R)?', m.group(1))
    if not length:
        continue
    size = int(length.group(1))
    if length.group(2):
        held = re.search(rb'(?<!\d)%d 0 obj\s*(\d+)\s*endobj' % size, data)
        size = int(held.group(1)) if held else 0
    try:
        s = zlib.decompress(data[m.end():m.end() + size])
    except Exception:
        continue
    if b' Tf' not in s:
        continue
    ctm, stack, args, size, tm, tlm, told = [1, 0, 0, 1, 0, 0], [], [], 0, None, None, False
    for t in token.findall(s):
        if re.fullmatch(rb'[-+]?(?:\d+\.?\d*|\.\d+)', t):
            args.append(float(t))
            continue
        if t[:1] in b'/<([]':
            args.append(t)
            continue
        nums = [a for a in args if isinstance(a, float)]
        if t == b'q':
            stack.append(ctm)
        elif t == b'Q':
            ctm = stack.pop() if stack else ctm
        elif t == b'cm' and len(nums) >= 6:
            ctm = mul(nums[-6:], ctm)
        elif t == b'BT':
            tm, tlm, told = [1, 0, 0, 1, 0, 0], [1, 0, 0, 1, 0, 0], False
        elif t == b'Tf' and nums:
            size = nums[-1]
        elif t == b'Tm' and len(nums) >= 6:
            tm = tlm = nums[-6:]
        elif t == b'Td' and len(nums) >= 2:
            tm = tlm = mul([1, 0, 0, 1, nums[-2], nums[-1]], tlm)
        elif t in (b'Tj', b'TJ') and tm is not None and not told:
            full = mul(tm, ctm)
            scale = abs(full[0] * full[3] - full[1] * full[2]) ** 0.5
            print('%.3f %.2f %.2f' % (size * scale, full[4], height - full[5]))
            told = True
        args = []
print('read')
)py";
    QVector<PdfTextSize> out;
    const QString lines =
        toolOutput(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), pdf});
    for (const QString& line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() == 3) out.append({f[0].toDouble(), f[1].toDouble(), f[2].toDouble()});
    }
    if (!lines.endsWith(QStringLiteral("read\n"))) out.append({-1, 0, 0});
    return out;
}

// The words of a PDF as pdftotext -bbox reads them: each with its box in points from its
// page's top left corner and its page (0-based).
struct PdfWord {
    double x0, y0, x1, y1;
    QString text;
    int page;
};
inline QVector<PdfWord> pdfWords(const QString& pdf) {
    QVector<PdfWord> words;
    static const QRegularExpression item(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const QString boxes = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    int page = -1;
    for (const QRegularExpressionMatch& m : item.globalMatch(boxes)) {
        if (m.capturedLength(1) == 0) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), text, page});
    }
    return words;
}

// A rule down a page: where it stands across and the rows it runs over, in points from the
// page's top left corner.
struct PdfRule {
    int page;
    double x, top, bottom;
};

// The figures of a PDF's words a reader cannot read as printed, each told with what is wrong: a
// figure that is not whole ("1," above "025,601,580.47": broken across rows; cut short by an
// ellipsis; two figures or a figure and a text run into one word), one that stands nearer
// than kNeighbourGap to another word of its row, or nearer than kRuleGap to a rule down the
// page that crosses its row. A figure is a word with a mark between two digits
// ("1,025.47") or a number ending in a mark ("1,").
inline constexpr double kNeighbourGap = 2;  // points; a blank is wider
inline constexpr double kRuleGap = 2.4;     // points; the forms place their figures 2.5 from a rule
inline QStringList unreadableFigures(const QVector<PdfWord>& words, const QVector<PdfRule>& rules) {
    static const QRegularExpression figure(QStringLiteral("\\d[,.\\x{2026}]\\d|^[(-]?\\d+[,.\\x{2026}]$|\\d\\x{2026}"));
    static const QRegularExpression whole(QStringLiteral("^[(-]?(0|[1-9]\\d{0,2}(,\\d{3})*)(\\.\\d+)?\\)?%?$"));
    QStringList out;
    if (words.isEmpty()) return {QStringLiteral("no words read")};
    const auto where = [](const PdfWord& w) {
        return QStringLiteral("\"%1\" (page %2 at %3-%4, %5 pt)")
            .arg(w.text)
            .arg(w.page + 1)
            .arg(w.x0, 0, 'f', 1)
            .arg(w.x1, 0, 'f', 1)
            .arg(w.y0, 0, 'f', 1);
    };
    for (const PdfWord& w : words) {
        if (!figure.match(w.text).hasMatch()) continue;
        if (!whole.match(w.text).hasMatch()) out << QStringLiteral("not whole: ") + where(w);
        const auto sameRow = [&](double top, double bottom) {
            return std::min(bottom, w.y1) - std::max(top, w.y0) > 0.5 * (w.y1 - w.y0);
        };
        for (const PdfWord& o : words) {
            if (&o == &w || o.page != w.page || !sameRow(o.y0, o.y1)) continue;
            const double gap = std::max(o.x0 - w.x1, w.x0 - o.x1);
            if (gap < kNeighbourGap)
                out << QStringLiteral("%1 pt from its neighbour ").arg(gap, 0, 'f', 2) + where(o) +
                           QStringLiteral(": ") + where(w);
        }
        for (const PdfRule& r : rules) {
            if (r.page != w.page || std::min(r.bottom, w.y1) - std::max(r.top, w.y0) < 1) continue;
            const double gap = std::max(r.x - w.x1, w.x0 - r.x);
            if (gap < kRuleGap)
                out << QStringLiteral("%1 pt from the rule at %2 pt: ").arg(gap, 0, 'f', 2).arg(r.x, 0, 'f', 1) +
                           where(w);
        }
    }
    return out;
}
