#pragma once
// The one window of every stock document kind (documents/stock/StockKinds.h): the number, date,
// the adjustment's sign, a return's reference with its retrieval, the employee and the
// description over the line grid with its total, the stock-by-store and picture pop-ups
// of the current line. The document is a value (documents/stock/StockDocument.h): the form maps
// its widgets to it, the store saves it in the base's one transaction, and a save that
// fails leaves the typed document on the form and the series where it was.
#include "documents/stock/StockDocument.h"
#include "forms/DocumentForm.h"

class DateBox;
class Inkfield;
class LineGrid;
class LookupBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TallyField;

class StockDocumentForm : public DocumentForm {
    Q_OBJECT
public:
    explicit StockDocumentForm(StockKind kind, QWidget* parent = nullptr);

    StockKind kind() const { return m_kind; }
    // The document as the widgets hold it.
    StockDocument document() const;

    QLabel* Label1;
    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    QComboBox* cboDoctype = nullptr;   // the adjustment's sign
    Inkfield* txtdocno_ref = nullptr;  // returns
    QPushButton* cmdRetrieve_docref = nullptr;
    Inkfield* txtempid = nullptr;  // the kinds with an employee
    QLabel* lblempname = nullptr;
    QLineEdit* txtDescription;
    LineGrid* Matrixpad1;
    TallyField* txttotal = nullptr;  // costed kinds
    QPushButton* cmdProductRemain;
    QPushButton* cmdPicture;
    // The names of the current line's codes, written by the form only.
    QLineEdit* txtProductName;
    QLineEdit* txtUnitName;
    QLineEdit* txtStoreName;
    QLineEdit* txtStoreInName = nullptr;  // the transfer's store the goods enter

    // Called by the print window: whether the sheet went to paper.
    void uf_setisprintsheet(bool blnstatus) { m_printedSheet = blnstatus; }
    bool printedSheet() const { return m_printedSheet; }

public slots:
    void cmdRetrieve_docref_Click();
    void cmdProductRemain_Click();
    void cmdPicture_Click();

protected:
    void ClearData() override;
    void AfterAddNew() override;
    bool ChecksEmptyKey() const override { return true; }
    std::optional<DocumentFault> checkDocument() override;
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    void PrintDocument(const QVariantList& key) override;
    bool SavesBeforePrint() const override { return true; }

private:
    static RecordFormDescriptor Descriptor(StockKind kind);
    const StockKindRow& row() const { return stockKind(m_kind); }
    StockDocumentKey stockKey(const QVariantList& formKey) const;
    QVariantList formKey(const QString& docno, const QString& sign) const;
    void followLine(DocumentLine& line, int column);
    void findReference();
    // The names of the line's product, unit and stores into the boxes under the grid.
    void us_ShowRowNames(int row);

    StockKind m_kind;
    QLineEdit* m_flag = nullptr;  // the kind's flag, the second key column of a shared table
    LookupBox* m_employee = nullptr;
    int m_linesSet = -1;
    bool m_printedSheet = false;
    std::optional<qint64> m_shownVersion;  // the version of the document shown
};
