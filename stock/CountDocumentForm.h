#pragma once
// The one window of both stock count documents (documents/stock/StockCount.h): the count sheet,
// whose show button fills its lines with the book stock of its ranges as at its date and
// which prints on the count-sheet paper form, and the count result, which copies a sheet's
// lines and takes the counted quantity of each, the difference following. The document is
// a value: the form maps its widgets to it and the store checks and saves it in the base's
// one transaction.
#include "documents/stock/StockCount.h"
#include "forms/DocumentForm.h"

class DateBox;
class Inkfield;
class LineGrid;
class LookupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CountDocumentForm : public DocumentForm {
    Q_OBJECT
public:
    explicit CountDocumentForm(CountKind kind, QWidget* parent = nullptr);

    CountKind kind() const { return m_kind; }
    CountDocument document() const;

    QLabel* Label1;
    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    QLineEdit* txtDescription;
    // The sheet's ranges (from, to) and its show button.
    Inkfield* txtProductID[2] = {nullptr, nullptr};
    Inkfield* txtstoreid[2] = {nullptr, nullptr};
    QPushButton* cmdShow = nullptr;
    // The result's sheet with its retrieval, and its counter.
    Inkfield* txtdocno_ref = nullptr;
    QPushButton* cmdRetrieve_docref = nullptr;
    Inkfield* txtempcount = nullptr;
    QLabel* lblempcount = nullptr;
    LineGrid* Matrixpad1;
    QPushButton* cmdPicture;
    QLineEdit* txtProductName;
    QLineEdit* txtUnitName;
    QLineEdit* txtStoreName;

    // Called by the print window: whether the sheet went to paper.
    void uf_setisprintsheet(bool blnstatus) { Q_UNUSED(blnstatus); }

public slots:
    // The sheet's lines: the book stock of its ranges as at its date. A failure is
    // reported and leaves the sheet without lines.
    void us_showstock_remain();
    void cmdRetrieve_docref_Click();
    void cmdPicture_Click();

protected:
    void ClearData() override;
    void AfterAddNew() override;
    void MoveDb2FM(Recordset& rs) override;
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    void PrintDocument(const QVariantList& key) override;
    bool SavesBeforePrint() const override { return true; }

private:
    static RecordFormDescriptor Descriptor(CountKind kind);
    const CountKindRow& row() const { return countKind(m_kind); }
    void us_ShowRowNames(int row);

    CountKind m_kind;
    LookupBox* m_ranges[4] = {nullptr, nullptr, nullptr, nullptr};
    LookupBox* m_counter = nullptr;
    int m_linesSet = -1;
    std::optional<qint64> m_shownVersion;  // the version of the document shown
};
