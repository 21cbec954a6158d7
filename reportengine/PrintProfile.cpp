/*
 * Carries a report's printer settings between a QPrinter, a Layout in twips and a REPORT.INI
 * section named after the report. settingsOf() takes them from a printer, write() stores them, and
 * apply() reads them back, from the profile folder first and then the defaults folder, and sets
 * them on the layout. Paper size 256 means a size given by its own width and height in tenths of a
 * millimetre, and only with it are margins stored. applyMarginFile() stands apart and takes two
 * margins from another file.
 */
#include "reportengine/PrintProfile.h"

#include "core/Profile.h"

#include <QDir>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace rpt {

namespace {

// A width of 210 mm comes to about 11906 twips.
constexpr double kTwipsPerMm = 1440 / 25.4;

// Leading whole number of a text ("12abc" 12, "abc" 0).
int numberPrefix(const QString& text) {
    // Without leading digits, or with a number too large for an int, toInt() gives 0. "12.7" gives
    // 12 and "-5mm" gives -5.
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    while (i < t.size() && t[i].isDigit()) ++i;
    return t.left(i).toInt();
}

// Codes not listed, 1 and 256 among them, give Letter, so callers must deal with a custom size
// before they ask.
QPageSize::PageSizeId pageIdOf(int code) {
    switch (code) {
        case 5:
            return QPageSize::Legal;
        case 8:
            return QPageSize::A3;
        case 9:
            return QPageSize::A4;
        case 11:
            return QPageSize::A5;
        case 13:
            return QPageSize::JisB5;
        default:
            return QPageSize::Letter;
    }
}

// The reverse of pageIdOf() for the six sizes named; any other size becomes 256 and is then
// described by its measurements.
int codeOf(QPageSize::PageSizeId id) {
    switch (id) {
        case QPageSize::Legal:
            return 5;
        case QPageSize::A3:
            return 8;
        case QPageSize::A4:
            return 9;
        case QPageSize::A5:
            return 11;
        case QPageSize::Letter:
            return 1;
        case QPageSize::JisB5:
            return 13;
        default:
            return 256;
    }
}

QString get(const QString& section, const QString& key, const QString& def, const QString& file) {
    QString out;
    Profile::GetString(section, key, def, out, 255, file);
    return out;
}

}  // namespace

// Width and height stay those of the upright sheet, and landscape is told only by the flag. An
// orientation other than 2 counts as portrait.
void setDefaultPaperSize(Layout& layout, int paperSize, int orientation) {
    const QSizeF mm = QPageSize(pageIdOf(paperSize)).size(QPageSize::Millimeter);
    layout.paperWidth = mm.width() * kTwipsPerMm;
    layout.paperHeight = mm.height() * kTwipsPerMm;
    layout.landscape = orientation == 2;
}

PrinterSettings settingsOf(const QPrinter& printer) {
    PrinterSettings s;
    s.deviceName = printer.printerName();
    s.port = printer.printerName();
    const QPageLayout pl = printer.pageLayout();
    s.paperSize = codeOf(pl.pageSize().id());
    s.orientation = pl.orientation() == QPageLayout::Landscape ? 2 : 1;
    const QSizeF mm = pl.pageSize().size(QPageSize::Millimeter);
    // Tenths of a millimetre, so A4 gives 2100 by 2970, again for the upright sheet whatever the
    // orientation.
    s.paperWidth = qRound(mm.width() * 10);
    s.paperHeight = qRound(mm.height() * 10);
    if (s.paperSize == 256) {
        s.customMargins = true;
        s.margins = Margins{300, 300, 300, 300};
    }
    return s;
}

// A custom size lacking a width or height falls back to setDefaultPaperSize(), which makes it
// Letter. `printer` may be null; if given, it receives only the name, while its page is set by
// applyToPrinter().
void applySettings(const PrinterSettings& s, Layout& layout, QPrinter* printer) {
    if (s.paperSize == 256 && s.paperWidth > 0 && s.paperHeight > 0) {
        layout.paperWidth = s.paperWidth / 10.0 * kTwipsPerMm;
        layout.paperHeight = s.paperHeight / 10.0 * kTwipsPerMm;
        layout.landscape = s.orientation == 2;
    } else {
        setDefaultPaperSize(layout, s.paperSize, s.orientation);
    }
    if (s.customMargins) layout.margins = s.margins;
    if (printer && !s.deviceName.isEmpty()) printer->setPrinterName(s.deviceName);
}

void applyToPrinter(const PrinterSettings& s, QPrinter& printer) {
    // The printer is chosen first, so that the size and orientation below are set on the one that
    // will print.
    if (!s.deviceName.isEmpty()) printer.setPrinterName(s.deviceName);
    const QPageSize page = s.paperSize == 256 && s.paperWidth > 0 && s.paperHeight > 0
                               ? QPageSize(QSizeF(s.paperWidth / 10.0, s.paperHeight / 10.0), QPageSize::Millimeter)
                               : QPageSize(pageIdOf(s.paperSize));
    printer.setPageSize(page);
    printer.setPageOrientation(s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// An empty defaults folder leaves m_defaults empty, which read() takes as having no second file to
// try; building a path from it would point into the current directory.
PrintProfile::PrintProfile(const QString& reportName, const QString& profileFolder, const QString& defaultsFolder)
    : m_reportName(reportName),
      m_file(QDir(profileFolder).filePath(QStringLiteral("REPORT.INI"))),
      m_defaults(defaultsFolder.isEmpty() ? QString() : QDir(defaultsFolder).filePath(QStringLiteral("REPORT.INI"))) {
    m_printerExists = [](const QString& name) { return !QPrinterInfo::printerInfo(name).isNull(); };
}

// A failed key does not stop the others. The result is false if one of them failed, and `why`
// holds the reason of the first failure.
bool PrintProfile::write(const PrinterSettings& s, QString* why) const {
    bool ok = true;
    auto put = [&](const char* key, const QString& value) {
        QString reason;
        const bool written = Profile::WriteString(m_reportName, QString::fromLatin1(key), value, m_file, &reason);
        if (!written && ok && why) *why = reason;
        ok = written && ok;
    };
    put("PaperSize", QString::number(s.paperSize));
    // The port must not be stored empty, because readFrom() takes an empty port to mean that
    // nothing was saved.
    put("Port", s.port.isEmpty() ? QStringLiteral("default") : s.port);
    put("PaperHeight", QString::number(s.paperHeight));
    put("PaperWidth", QString::number(s.paperWidth));
    put("Orientation", QString::number(s.orientation));
    put("DeviceName", s.deviceName);
    // Margins are rounded because numberPrefix() reads back whole numbers only. For other sizes,
    // margin keys from an earlier save may remain, but readFrom() does not look at them.
    if (s.paperSize == 256) {
        put("PageLeftMargin", QString::number(qRound(s.margins.left)));
        put("PageRightMargin", QString::number(qRound(s.margins.right)));
        put("PageTopMargin", QString::number(qRound(s.margins.top)));
        put("PageBottomMargin", QString::number(qRound(s.margins.bottom)));
    }
    return ok;
}

// The choice is between whole files: once the report's own file has a port, keys it lacks are not
// looked for in the defaults.
std::optional<PrinterSettings> PrintProfile::read() const {
    if (std::optional<PrinterSettings> own = readFrom(m_file)) return own;
    if (!m_defaults.isEmpty()) return readFrom(m_defaults);
    return std::nullopt;
}

std::optional<PrinterSettings> PrintProfile::readFrom(const QString& file) const {
    const QString port = get(m_reportName, QStringLiteral("Port"), QString(), file);
    if (port.isEmpty()) return std::nullopt;
    PrinterSettings s;
    s.port = port;
    s.orientation = numberPrefix(get(m_reportName, QStringLiteral("Orientation"), QStringLiteral("1"), file));
    s.deviceName = get(m_reportName, QStringLiteral("DeviceName"), QString(), file);
    // A missing size reads as 1 and a text that is no number as 0; both end as Letter.
    s.paperSize = numberPrefix(get(m_reportName, QStringLiteral("PaperSize"), QStringLiteral("1"), file));
    if (s.paperSize == 256) {
        s.customMargins = true;
        s.margins.left = numberPrefix(get(m_reportName, QStringLiteral("PageLeftMargin"), QStringLiteral("300"), file));
        // The defaults differ by side: 300 for left and top, 0 for right and 10 for bottom.
        s.margins.right = numberPrefix(get(m_reportName, QStringLiteral("PageRightMargin"), QStringLiteral("0"), file));
        s.margins.top = numberPrefix(get(m_reportName, QStringLiteral("PageTopMargin"), QStringLiteral("300"), file));
        s.margins.bottom =
            numberPrefix(get(m_reportName, QStringLiteral("PageBottomMargin"), QStringLiteral("10"), file));
        // A size missing here becomes 0, which applySettings() and applyToPrinter() take as not
        // given.
        s.paperHeight = numberPrefix(get(m_reportName, QStringLiteral("PaperHeight"), QStringLiteral("0"), file));
        s.paperWidth = numberPrefix(get(m_reportName, QStringLiteral("PaperWidth"), QStringLiteral("0"), file));
    }
    return s;
}

// Having no saved settings is a success that leaves the layout as it was. False means the saved
// printer was not found, and then neither layout nor printer has been changed.
bool PrintProfile::apply(Layout& layout, QPrinter* printer) const {
    const std::optional<PrinterSettings> s = read();
    if (!s) return true;
    if (!s->deviceName.isEmpty() && !m_printerExists(s->deviceName)) {
        Profile::WriteString(m_reportName, QString(), QString(), m_file);
        return false;
    }
    applySettings(*s, layout, printer);
    return true;
}

// The value is read under the layout's name as top, then left: "720,360" sets 720 and 360. A
// single number is ignored, as are parts after the second.
void applyMarginFile(Layout& layout, const QString& section, const QString& marginFile) {
    const QString value = get(section, layout.name, QString(), marginFile);
    if (value.isEmpty()) return;
    const QStringList parts = value.split(u',');
    if (parts.size() < 2) return;
    // Zero, or a part that is no number, leaves the margin as it is, so ",360" changes only the
    // left one.
    if (const int top = numberPrefix(parts[0])) layout.margins.top = top;
    if (const int left = numberPrefix(parts[1])) layout.margins.left = left;
}

}  // namespace rpt
