#pragma once
// The banded engine: runs a report over its rows and records the pages. It runs in
// slices (step) so that a caller can keep its window alive, show progress and cancel.
// Rows are read forward from their source; the engine keeps only the row being run, the
// one before it (group keys and footers) and the one its page started on (page header
// and footer).
#include "reportengine/Report.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportDocument.h"

#include <QFontMetricsF>
#include <QHash>

#include <memory>

namespace rpt {

// The most detail rows the layout's first page can hold (records side by side counted) and
// the one that shows the page is full: a preview's first read need bring no more. 0 when
// the layout cannot tell (a detail band without height).
int rowsOnFirstPage(const Layout& layout);

class ReportEngine {
public:
    // Over rows in memory; they must outlive the engine.
    ReportEngine(Report& report, const ReportRows& rows);
    // Over a forward source, the query's cursor for instance.
    ReportEngine(Report& report, std::unique_ptr<RowSource> rows);
    ~ReportEngine();

    // Report start, the first page and the report header.
    void start();
    // Runs up to maxRows further rows; after the last row it ends the report. Returns
    // true when the report is complete.
    bool step(int maxRows);
    // Stops a run: the report ends where it stands and the document says so.
    void cancel();
    // Stops reading where the run stands: the rows are let go of (a query's read ends), the
    // pages finished so far stay the document's, marked cancelled, and nothing more is laid,
    // not the page being filled nor the report's end.
    void stopReading();
    bool finished() const { return m_finished; }
    int rowsDone() const { return m_done; }
    // Whether the source gives any row: its first row is read (and kept for the run) when
    // the report has not started yet.
    bool hasRows();

    // The whole run at once.
    ReportDocument run();
    ReportDocument takeDocument() { return std::move(m_doc); }
    // The pages finished so far (the page being filled is not among them); copies share
    // the pages.
    const ReportDocument& document() const { return m_doc; }
    // Pages beyond this many bytes in memory go to a temporary file.
    void setSpoolLimit(qint64 bytes) { m_doc.spool().setMemoryLimit(bytes); }

    // Height in twips that the text needs in a box of that width.
    double textHeight(const QString& text, const TextFont& font, double width, bool wrap);

private:
    friend class SectionRun;
    struct Plan;
    struct Accumulator {
        int column = -1;
        SumScope scope = SumScope::None;
        int level = -1;
        DecimalSum value;
    };

    void planSection(Plan& plan, const Section& s, int level);
    void hashNames(Plan& plan);
    using Row = QVector<QVariant>;
    void printSection(Plan& plan, const Row* row, bool more);
    void newPage(const Row* row);
    int styleOf(Plan& plan, int item, int column = 0);
    // Ends a row of detail records side by side: the next band goes under its tallest.
    void closeAcross();
    const Row* pageRow() const { return m_hasPageRow ? &m_pageRow : nullptr; }
    void finishPage();
    void finish();
    void resetLevel(int level);
    // A figure too large for the program, met running `row`, refused naming the row.
    [[noreturn]] void refuseTooLarge(const Row* row, const std::exception& failure) const;
    const QFontMetricsF& metrics(const TextFont& font);

    Report& m_report;
    std::unique_ptr<RowSource> m_rows;
    ReportDocument m_doc;
    std::unique_ptr<Plan> m_reportHeader, m_pageHeader, m_detail, m_pageFooter, m_reportFooter;
    std::vector<std::unique_ptr<Plan>> m_groupHeaders, m_groupFooters;
    QVector<int> m_keyColumns;
    QVector<Accumulator> m_acc;
    QVector<int> m_summed;          // the columns summed, each once
    QVector<int> m_accSummed;       // per accumulator: its column among them, -1 for none
    QVector<DecimalSum> m_rowSums;  // the row's amount of each of them
    QHash<QString, QFontMetricsF*> m_metrics;
    double m_y = 0;           // twips below the top margin
    double m_bodyBottom = 0;  // where the page footer starts
    bool m_pageHasBody = false;
    bool m_pendingBreak = false;
    bool m_started = false;
    bool m_finished = false;
    int m_done = 0;         // rows run
    bool m_first = false;   // the source gave a first row, not yet run when m_done is 0
    bool m_peeked = false;  // the first row was asked for
    Row m_row;              // the row being run (after the last: the last row)
    Row m_prev;             // the row before it
    Row m_pageRow;          // the row the page being filled started on
    bool m_hasPageRow = false;
    int m_band = 0;
    int m_across = 0;           // detail records already in the current row
    double m_acrossTop = 0;     // where that row starts
    double m_acrossHeight = 0;  // its tallest record
};

}  // namespace rpt
