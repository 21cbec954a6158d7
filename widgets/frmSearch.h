#pragma once
// The search window: a grid of a query's rows, a search text that moves to the first
// matching row as it is typed, the column to search by, sorting either way by that
// column, stepping to the next row, and choosing the current row. Per search title it
// remembers, for each user, the column widths, the search column and the search text.
// Driven by SearchData.
#include <QDialog>
#include <QString>
#include <QVariant>

class QuerySource;
class RecordGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmSearch(QWidget* parent = nullptr);
    ~frmSearch() override;

    // True once a row was chosen with OK; false after load and after Cancel.
    bool blnIsSelect = false;
    // Column headings separated by commas, a bar, field names (only the headings are read).
    QString strCaption;

    // The default search column: the numeric value of the text, rounded to a whole number
    // (empty text gives 0); applied at activation when above 0. Throws SvError 6 when the
    // value is out of the 16-bit range.
    void uf_setdefault_column_search(const QVariant& columnindex);
    // Makes a column the search column (sorted ascending) and moves to the first row.
    void DataGrid_HeadClick(int ColIndex);

    // ---- the window's steps --------------------------------------------------------
    // Load: places the window and reads the two check boxes of section "Search". Throws
    // SvError when a stored value is not a number.
    void Form_Load();
    // Activation: headings, column 0 chosen and sorted, stored widths, the default
    // column, the remembered search text, the row count.
    void Form_Activate();
    // Unload: stores the widths, the check boxes, the search column and the search text
    // (when the window has been shown) and ends the data control's query.
    void Form_Unload();
    bool IsUnloaded() const { return m_unloaded; }
    // Shows the window modally and returns once it is hidden (a row chosen) or unloaded.
    void ShowModal();

    int DefaultColumn() const { return intDefaultColumn; }
    QString DateColumns() const { return strDateColumns; }
    // The settings section: the window caption.
    QString SettingsSection() const { return windowTitle(); }

    // ---- controls ------------------------------------------------------------------
    QuerySource* Adodc1 = nullptr;
    RecordGrid* DataGrid = nullptr;
    QLineEdit* txtFind = nullptr;
    QComboBox* cbofind = nullptr;
    QCheckBox* chkSection = nullptr;
    QCheckBox* chkRemember = nullptr;
    QPushButton* cmdSort[2] = {nullptr, nullptr};
    QLabel* lblRecordCount = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdNext = nullptr;
    QLabel* Label1[2] = {nullptr, nullptr};

public slots:
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdNext_Click();
    void cmdSort_Click(int Index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ChangeCaptionOnGrid();
    // The rows the grid shows at once, at least those a fitted column measures.
    int rowsOnView() const;
    void fitColumns();
    int fitPrecision() const;
    void showRecordCount(int count);
    void cbofind_Click();
    void txtFind_Change();
    void mSearch();
    // Makes the found row current (none: past the last row).
    void showFound(int row);
    QString uf_get_date_columns();
    void DataGrid_InitColumnProps();
    // Reports a failure. One the user can act on (the server's session lost, another
    // workstation's lock held past the wait) is told plainly as a read not done, and the
    // window keeps its rows and the search text as typed, the caret where it was; any other
    // goes to the error window, and the window becomes active again afterwards, as it does
    // when the error window closes.
    void reportError(const QString& procedure, const std::exception& failure);
    bool keyPreview(int key);

    int intDefaultColumn = 0;
    QString strDateColumns;
    bool m_unloaded = false;
    bool m_shown = false;
    bool m_modal = false;
    bool m_inActivate = false;
    bool m_activatePending = false;
    bool m_sortDeferred = false;  // the default column's sort follows
};
