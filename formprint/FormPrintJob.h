#pragma once
// One print job of the form-template engine: a template file of the data folder's
// FormPrint folder, the document's print source, the value slots and the page accounting.
// A run walks the template's [HEADER], [DETAIL] and [FOOTER] sections, lets the source
// fill the slots and interprets every line into drawing commands of pages, which it
// hands to an output. The preview, a printer and a PDF are runs of the same job.
#include "formprint/PrintSlots.h"
#include "formprint/PrintSource.h"
#include "formprint/PrintedPage.h"

#include <QDate>
#include <QFontMetricsF>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <QVector>

#include <functional>
#include <optional>

namespace formprint {

// A template line that failed, or a run that could not start.
struct PrintDiagnostic {
    QString file;     // template file name, without folder
    int line = 0;     // 1-based; 0 for the run as a whole
    QString routine;  // the command that failed
    QString message;
    QString text() const;
};

// The full path of a template file name: data folder + "/FormPrint/" + name.
QString templatePath(const QString& fileName);

class FormPrintJob {
public:
    // What one template may cost: a larger file is refused as a whole, a longer line is
    // reported and left out.
    static constexpr qint64 kMaxTemplateBytes = 1024 * 1024;
    static constexpr int kMaxLineChars = 4096;

    // `templateFile` is a file name of the FormPrint folder or a path.
    explicit FormPrintJob(const QString& templateFile, PrintSource* source = nullptr);

    void setSource(PrintSource* source) { m_source = source; }
    // Failures go to the error reporter (once per template line and run) unless a
    // handler is set.
    void setDiagnosticHandler(std::function<void(const PrintDiagnostic&)> handler) { m_handler = std::move(handler); }
    // Today and now as the DATE and TIME fields print them (tests fix them).
    void setClock(const QDate& today, const QTime& now) {
        m_today = today;
        m_now = now;
    }

    // One run. False when the template cannot be read, is too large or prints nothing
    // at all, or when a figure cannot be printed whole and clear of its neighbours and rules
    // at the smallest size a reader reads (reported in Thai naming the figure, its field and
    // its template line; nothing output).
    bool run(PageSink& output);

    QString templateFile() const { return m_path; }
    QString printCode() const { return m_code; }
    const PrintSlots& values() const { return m_slots; }
    const QVector<PrintDiagnostic>& diagnostics() const { return m_diagnostics; }
    int rowsPerPage() const { return m_rowsPerPage; }
    int pageTop() const { return m_pageTop; }
    int pageCount() const { return m_pageNo; }
    int headerFills() const { return m_headerFills; }

    // Rows per page of a template: the second field of its .PAPERSIZE line. 0 when the
    // template cannot be read or names no rows per page, which is told in `problem`, or
    // reported under "uf_get_maxrow" when `problem` is null.
    static int rowsPerPageOf(const QString& templateFile, QString* problem = nullptr);

private:
    struct LineFailure {
        QString routine;
        QString message;
    };
    enum class Section { None, Header, Detail, Footer };

    // Template walk.
    void resetRun();
    void dispatch(const QString& section);
    void walkHeader();
    void walkDetail();
    void walkFooter();
    void printDetailRows();
    void printDetailLine();
    bool checkPrintFT();
    void nextPage();
    void finishPage();
    QString marker(const QString& line) const;

    // Line interpreter.
    void interpret(int lineIndex);
    QString classify(QString& line);
    QString fieldContent(const QString& text, qsizetype* openA = nullptr, qsizetype* closeB = nullptr) const;
    QString getValue(const QString& pattern, const QString& reference);
    QString fieldValue(const QString& pattern, const QString& reference);
    QString fitField(const QString& reference, const QString& value, int width);
    void getFormat(QString& text, QString& pattern, int& width);
    QString setText1(const QString& arg);
    QString setText2(const QString& arg);
    QString setNumDate(const QString& arg);
    QString setSpecial(const QString& arg);
    QString specialValue(const QString& name, const QString& pattern);
    void placeText(double x, double y, const QString& text);
    void drawBox(const QString& arg);
    void drawLine(const QString& arg);
    void styleLine(const QString& arg);
    void setPset(const QString& arg);
    void drawLogo(const QString& arg);
    void setScaleMode(const QString& arg);
    void setFont(const QString& arg);
    void setFontColor(const QString& arg);
    void sizeOfPaper(const QString& arg);
    QColor colorOf(const QString& name);

    // Output.
    void printText(const QString& text);
    void addLine(double x1, double y1, double x2, double y2, const QColor& color);
    double textWidth(const QString& text);
    double textHeight(const QString& text);
    const QFontMetricsF& metrics();  // of the current font, kept while the font stays
    double unitToTwips() const;      // horizontal
    double unitToTwipsY() const;
    void report(const QString& routine, const QString& message);
    void reportAt(int line, const QString& routine, const QString& message);

    QString m_path;
    QString m_fileName;
    QString m_code;
    PrintSource* m_source = nullptr;
    std::function<void(const PrintDiagnostic&)> m_handler;
    QVector<PrintDiagnostic> m_diagnostics;
    QSet<QString> m_reported;
    QDate m_today;
    QTime m_now;

    QStringList m_lines;
    int m_pos = 0;        // index of the next line to read
    int m_current = -1;   // index of the line being interpreted
    int m_headerPos = 0;  // index of the [HEADER] line
    int m_detailPos = 0;  // index of the [DETAIL] line
    Section m_section = Section::None;
    bool m_headerFilled = false;
    bool m_firstPsetDone = false;
    int m_headerFills = 0;

    QVector<PrintedPage> m_finished;  // the run's pages, handed on when it is not refused
    bool m_refused = false;           // a figure that cannot be printed whole and clear
    QString m_figureField;            // the number field of the text being printed

    PrintSlots m_slots;
    int m_pageLine = 0;
    int m_rowNo = 0;
    int m_pageNo = 1;
    int m_rowsPerPage = 7;
    int m_pageTop = 100;
    double m_curY = 100;  // the print row, in scale units

    // Drawing state of the surface, in scale units.
    PageSink* m_output = nullptr;
    PrintedPage m_page;
    int m_scaleMode = 1;
    double m_x = 0, m_y = 0;
    FontStyle m_font;
    QColor m_foreColor = Qt::black;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    int m_penWidth = 1;
    QString m_textAlign;  // LEFT, CENTER, RIGHT; carries over between runs of the job
    // Metrics of the fonts the template has used, and the last text measured.
    QVector<QPair<FontStyle, QFontMetricsF>> m_metrics;
    int m_metricsIndex = -1;
    QString m_measuredText;
    double m_measuredWidth = 0;
};

}  // namespace formprint
