#pragma once
// The per-report printer profile (REPORT.INI in the profile folder, one section per
// report, where a report without one takes the section of the defaults folder's REPORT.INI)
// and the per-layout margins of config/margin.ini. Paper sizes and
// orientations keep their classic codes: 1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5, 256 a
// paper of its own size (width and height in tenths of a millimetre); orientation 1
// portrait, 2 landscape.
#include "reportengine/ReportLayout.h"

#include <QString>

#include <functional>

class QPrinter;

namespace rpt {

struct PrinterSettings {
    QString deviceName;  // empty: the system's default printer
    QString port;
    int paperSize = 1;
    int orientation = 1;
    int paperWidth = 0;  // tenths of a millimetre, for paper size 256
    int paperHeight = 0;
    bool customMargins = false;  // the margins below apply (paper size 256)
    Margins margins;
};

// The paper of a classic paper size code on the layout (SetDefaultPapersize).
void setDefaultPaperSize(Layout& layout, int paperSize, int orientation);
// The printer's paper, orientation and device as the profile stores them.
PrinterSettings settingsOf(const QPrinter& printer);
// The stored paper and orientation on the layout; the device on the printer, when given.
void applySettings(const PrinterSettings& s, Layout& layout, QPrinter* printer);
// The stored device, paper and orientation on the printer, as settingsOf reads them back.
void applyToPrinter(const PrinterSettings& s, QPrinter& printer);

class PrintProfile {
public:
    // The profile written in profileFolder; the defaults folder's, read only, where that
    // has none for the report (no folder: none).
    PrintProfile(const QString& reportName, const QString& profileFolder, const QString& defaultsFolder = QString());

    QString reportName() const { return m_reportName; }
    QString fileName() const { return m_file; }  // folder + "/REPORT.INI"

    // Writes the settings into this report's section (through a temporary file); false
    // with the first failure's reason in *why.
    bool write(const PrinterSettings& s, QString* why = nullptr) const;
    // The stored settings (this report's section of the file, else of the defaults' file);
    // nullopt when neither has one (no Port key).
    std::optional<PrinterSettings> read() const;
    // Applies the stored settings to the layout and printer. A profile that cannot be
    // applied (its printer is gone) drops this report's section only, leaving every
    // other report's profile, and returns false.
    bool apply(Layout& layout, QPrinter* printer) const;

    // Whether a printer of that name exists; by default the system's list.
    void setPrinterCheck(std::function<bool(const QString&)> check) { m_printerExists = std::move(check); }

private:
    std::optional<PrinterSettings> readFrom(const QString& file) const;

    QString m_reportName;
    QString m_file;
    QString m_defaults;  // the defaults' REPORT.INI, or empty
    std::function<bool(const QString&)> m_printerExists;
};

// Applies the top and left margins stored for the layout's name in that section of the
// margin file: "top,left" in twips; a part that reads as 0 or no number leaves its
// margin, and a value without a comma changes nothing.
void applyMarginFile(Layout& layout, const QString& section, const QString& marginFile);

}  // namespace rpt
