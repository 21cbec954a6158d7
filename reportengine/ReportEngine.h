#pragma once
// The banded engine: runs a report over its rows and records the pages. It runs in
// slices (step) so that a caller can keep its window alive, show progress and cancel.
#include "reportengine/Report.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportDocument.h"

#include <QFontMetricsF>
#include <QHash>

#include <memory>

namespace rpt {

class ReportEngine {
public:
    ReportEngine(Report& report, const ReportRows& rows);
    ~ReportEngine();

    // Report start, the first page and the report header.
    void start();
    // Runs up to maxRows further rows; after the last row it ends the report. Returns
    // true when the report is complete.
    bool step(int maxRows);
    // Stops a run: the report ends where it stands and the document says so.
    void cancel();
    bool finished() const { return m_finished; }
    int rowsDone() const { return m_next; }
    int rowCount() const { return m_rows.count(); }

    // The whole run at once.
    ReportDocument run();
    ReportDocument takeDocument() { return std::move(m_doc); }
    // The pages so far; the last one is still being filled until the report is complete.
    const ReportDocument& document() const { return m_doc; }

    // Height in twips that the text needs in a box of that width.
    double textHeight(const QString& text, const TextFont& font, double width, bool wrap);

private:
    friend class SectionRun;
    struct Plan;
    struct Accumulator {
        int column = -1;
        SumScope scope = SumScope::None;
        int level = -1;
        Decimal value;
    };

    void planSection(Plan& plan, const Section& s, int level);
    void printSection(Plan& plan, int row, bool more);
    void newPage(int row);
    void finishPage();
    void finish();
    void resetLevel(int level);
    QVariant key(int row, int level) const;
    const QFontMetricsF& metrics(const TextFont& font);

    Report& m_report;
    const ReportRows& m_rows;
    ReportDocument m_doc;
    std::unique_ptr<Plan> m_reportHeader, m_pageHeader, m_detail, m_pageFooter, m_reportFooter;
    std::vector<std::unique_ptr<Plan>> m_groupHeaders, m_groupFooters;
    QVector<int> m_keyColumns;
    QVector<Accumulator> m_acc;
    QHash<QString, QFontMetricsF*> m_metrics;
    double m_y = 0;           // twips below the top margin
    double m_bodyBottom = 0;  // where the page footer starts
    bool m_pageHasBody = false;
    bool m_pendingBreak = false;
    bool m_started = false;
    bool m_finished = false;
    int m_next = 0;  // next row to run
    int m_band = 0;
    int m_pageRow = -1;
};

}  // namespace rpt
