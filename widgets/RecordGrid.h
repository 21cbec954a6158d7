#pragma once
// The data grid bound to a data control (QuerySource): one read-only column per field of the
// query, in order, headed by a caption the form sets (the field name until then), with
// widths in twips, date and number display per column, a header click and a row double
// click, and the data control's current row shown as the selected row.
#include "db/KeyedPager.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

class QTimer;

class QuerySource;
class QTableView;

class RecordGrid : public QWidget {
    Q_OBJECT
public:
    explicit RecordGrid(QWidget* parent = nullptr);
    ~RecordGrid() override;

    // Binds the grid to a data control (not owned).
    void setDataSource(QuerySource* source);
    QuerySource* DataSource() const { return m_source; }
    QTableView* view() const { return m_view; }

    int Cols() const;
    QString ColumnCaption(int col) const;
    void setColumnCaption(int col, const QString& caption);
    // The field a column shows, and the column of a field (case-blind; -1 when none).
    QString ColumnName(int col) const;
    int ColumnIndex(const QString& name) const;
    // The field's type code (QuerySource::FieldTypeCode).
    int ColumnFieldType(int col) const;
    // Widths in twips (1440 to the inch).
    int ColumnWidth(int col) const;
    void setColumnWidth(int col, int twips);
    // Cells shown as "dd/mm/yyyy" in the year era of the settings object.
    bool ColumnDateText(int col) const;
    void setColumnDateText(int col, bool on);
    // "#,##0.00" shows numbers with thousands commas and two places; empty: as they are.
    QString ColumnNumberFormat(int col) const;
    void setColumnNumberFormat(int col, const QString& format);

    // The data control's current row (-1: none), its values by field name (throws
    // SvError as QuerySource::Value does) and the text a column shows for it.
    int Row() const;
    QVariant ColumnValue(const QString& name) const;
    QString CellText(int col) const;

    // A header click also sorts ascending by that column when set (off by default).
    bool SortOnHeadClick() const { return m_sortOnHeadClick; }
    void setSortOnHeadClick(bool on) { m_sortOnHeadClick = on; }
    // Runs the data control's query again ordered by the column. Throws SvError.
    void Sort(int col, bool ascending);

    // Makes a row found the data control's current row, shown at the top of the sight with the
    // rows after it (near the end the last rows fill the sight). Throws SvError as QuerySource::setCurrentRow does.
    void showFound(int row);

    int twipsToPixels(int twips) const;
    int pixelsToTwips(int pixels) const;

signals:
    void HeadClick(int col);
    void DblClick();
    // The columns were built from a query whose fields differ from the last one's.
    void InitColumnProps();

private:
    void onCurrentRowChanged(int row);
    // The rows in sight handed to the data control to be shown (KeyedPager::Shown: how).
    void showSight(KeyedPager::Shown shown);
    // The row at the height y of the viewport, from the scroll bar (-1: none there): every row
    // has the one height and none is hidden, so that no position is asked of the header, which
    // works out every row's position again after rows are put in (a million rows' at each part
    // a long list's idle time adds).
    int rowInSight(int y) const;
    // The row is in sight from its top to its bottom (reckoned so too).
    bool whollyInSight(int row) const;
    int rowHeight() const;
    void followSight();
    void saveWidths();
    void restoreWidths();

    QTableView* m_view = nullptr;
    QuerySource* m_source = nullptr;
    bool m_syncing = false;
    bool m_sortOnHeadClick = false;
    bool m_foundAtTop = false;  // the row becoming current is a row found
    int m_insertedFrom = -1;    // the first row being inserted (-1: none)
    int m_sightShift = 0;       // rows being inserted (or, below 0, taken out) above the sight, which follows them
    int m_sightShiftFrom = 0;
    // While it runs, rows added below the sight wait for their range, and rows added above it
    // for the scroll bar's paint.
    QTimer* m_rangeLater = nullptr;
    bool m_rangeDue = false;  // rows were added below the sight meanwhile
    QStringList m_savedFields;
    QVector<int> m_savedWidths;
};
