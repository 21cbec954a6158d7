#pragma once
// The deposit of received cheques into a bank book (frm_Chq_Cheque_Deposit): the header
// over the grid of its cheques, filled from the list of cheques in hand or by typing a
// cheque number. The form maps its widgets to a ChequeDeposit and back; the store saves
// and deletes it, its lines and the cheques' marks in one transaction, and a failed save
// keeps the typed deposit on the form.
#include "documents/cheques/ChequeDeposit.h"
#include "forms/DocumentForm.h"

#include <functional>
#include <optional>

class DateBox;
class LineGrid;
class LookupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TallyField;

class frm_Chq_Cheque_Deposit : public DocumentForm {
    Q_OBJECT
public:
    explicit frm_Chq_Cheque_Deposit(QWidget* parent = nullptr);

    // The deposit as the widgets hold it.
    ChequeDeposit document() const;

    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    LookupBox* txtacc_id;
    QLineEdit* txtDescription;
    QRadioButton* optDate[2];  // the list filters on: 0 the receiving document's date, 1 the cheque date
    DateBox* txtDateChq[2];    // from, to
    QPushButton* cmdShow;
    LineGrid* Matrixpad1;
    TallyField* txtAmount;
    TallyField* txtFeeAmount;
    TallyField* txtNetAmount;

    // Asked when several cheques in hand carry the number typed: the index of the one
    // chosen among their texts, -1 for none. By default a list to pick from.
    std::function<int(const QStringList& cheques)> chooseCheque;

public slots:
    // The cheques in hand of the date range replace the lines.
    void cmdShow_Click();

protected:
    void ClearData() override;
    void AfterAddNew() override;
    void MoveDb2FM(Recordset& rs) override;
    bool ChecksEmptyKey() const override { return true; }
    std::optional<DocumentFault> checkDocument() override;
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;

private:
    static RecordFormDescriptor Descriptor();
    // A cheque number typed into a line: the cheque in hand of that number fills it.
    void followLine(DocumentLine& line, int column);
    // The find of the cheque column: a cheque in hand chosen by number and bank.
    void findCheque(DocumentLine& line);

    std::optional<ChequeDepositLine> m_picked;  // chosen in the find, taken by the line rule
    int m_linesSet = 0;
    std::optional<qint64> m_shownVersion;  // the stored header's version when it was shown
};
