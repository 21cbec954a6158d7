#pragma once
// The sales analyses that list rows under one grouping key, each a declaration row: the
// transport charges, the pending deliveries, the last sale prices, the price list and
// the year comparison by month. A declaration names its ranges, its options, its query
// and, per order, its layout with the key it groups on; the one layout prints the key
// with its name, the columns, the group and report totals of the summed columns and the
// row counts.
#include "reportengine/ReportDialog.h"
#include "reports/trading/TradingListings.h"

#include <functional>

namespace reports {

struct AnalysisColumn {
    const char* heading;
    const char* item;
    const char* field;
    double width;
    bool number = false;     // right-aligned in the number format
    bool summed = false;     // totalled per group and for the report
    bool zeroBlank = false;  // a zero prints blank in a row (its totals always print)
    // A format of its own: "qty" or "price" for the inventory options' quantity or price
    // decimals, else the format itself.
    const char* format = nullptr;
};

struct AnalysisOrder {
    const char* caption;
    const char* layout;
    const char* title;
    const char* key;      // the column grouped on; nullptr: no groups
    const char* keyName;  // the column printed beside the key
    const char* orderBy;
    // The column printed on the first row of each group only, standing first in the
    // rows; the group header then prints nothing and the key stays a column.
    const char* onceColumn = nullptr;
    // The columns of this order in place of the declaration's, and the fields of them
    // that head each group (comma-separated) under a first heading row of their own.
    QVector<AnalysisColumn> columns = {};
    const char* headColumns = nullptr;
    const char* marginSection = nullptr;  // in place of the declaration's
};

struct AnalysisDecl {
    QString form;
    QString caption;
    QVector<ListingRange> ranges;
    QString select;  // select list and FROM
    QString fixedCondition;
    QVector<AnalysisColumn> columns;
    QVector<AnalysisOrder> orders;
    int defaultOrder = 0;
    QString marginSection = QStringLiteral("SAL");
    int paperSize = 1, orientation = 1;
    // Check boxes: name, caption, ticked at first, the condition a tick adds (empty: none).
    struct Check {
        const char* name;
        const char* caption;
        bool def;
        const char* condition;
    };
    QVector<Check> checks;
    const char* rowsPerGroup = nullptr;  // a number option: the latest rows printed per group
    int rowsPerGroupDefault = 5;
    // Columns printed blank where they repeat the row before within a group.
    QStringList repeatsBlank;
    // The report footer counts the groups ("รวมสินค้า" n "รายการ") and no group footer prints.
    bool groupsCounted = false;
    // The pairs of the range line in its order, where it is not the dialog's.
    QStringList captionOrder;
    bool yearList = false;    // the year list of the side's documents (cboYear) and the measure choice
    Side side = Side::Sales;  // the side of the year list, the measure captions and the year comparison
    // The query in full when the select-and-condition form does not serve.
    std::function<rpt::ReportQuery(const AnalysisDecl&, const rpt::ReportParams&)> query;
    // The title when it depends on the options.
    std::function<QString(const AnalysisOrder&, const rpt::ReportParams&)> title;
};

const QVector<AnalysisDecl>& salesAnalyses();
rpt::ReportDialog* makeSalesAnalysisDialog(const QString& formName);
// The dialog of a declaration that outlives it (a declaration of a side's static list).
rpt::ReportDialog* makeAnalysisDialog(const AnalysisDecl& d);
std::unique_ptr<rpt::Report> makeAnalysisReport(const AnalysisDecl& d, int order, const rpt::ReportParams& p);
rpt::ReportQuery analysisQuery(const AnalysisDecl& d, int order, const rpt::ReportParams& p);

}  // namespace reports
