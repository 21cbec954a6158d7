#pragma once
// The clearing and return of cheques in hand, one form told its kind
// (frm_Chq_Cheque_In_Pass, frm_Chq_Cheque_Out_Pass, frm_Chq_Cheque_In_Return,
// frm_Chq_Cheque_Out_Return): the header over the grid of its cheques, filled from the
// list of cheques in hand or by typing a cheque number, on the first tab; its voucher on
// the shared ledger page on the second. The form maps its widgets to a
// ChequeResultDocument and back; the store saves and deletes it, its lines, the cheques'
// states and its voucher in one transaction, and a failed save keeps the typed document.
#include "documents/cheques/ChequeResult.h"
#include "pages/PostingDocumentForm.h"

#include <QHash>

#include <functional>
#include <optional>

class DateBox;
class LineGrid;
class LookupBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TallyField;

class ChequeResultForm : public PostingDocumentForm {
    Q_OBJECT
public:
    explicit ChequeResultForm(ChequeResultDocKind kind, QWidget* parent = nullptr);

    ChequeResultDocKind kind() const { return m_kind; }
    const ChequeResultKindRow& row() const { return chequeResultKind(m_kind); }
    // The document as the widgets hold it.
    ChequeResultDocument document() const;

    QLabel* Label1;
    QTabWidget* SSTab1;
    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    LookupBox* txtacc_id;
    QLineEdit* txtDescription;
    QRadioButton* optDate[2];  // the list filters on: 0 the document date, 1 the cheque date
    DateBox* txtDateChq[2];    // from, to
    QPushButton* cmdShow;
    LineGrid* Matrixpad1;
    QLineEdit* txtBankName;    // of the current line's cheque
    QLineEdit* txtPersonName;  // its customer or supplier
    TallyField* txtAmount;
    TallyField* txtFeeAmount;
    TallyField* txtNetAmount;
    QCheckBox* chkPostGL;
    QCheckBox* chkEditGL;
    QLineEdit* txtDescription_GL;

    // Asked when several cheques in hand carry the number typed: the index of the one
    // chosen among their texts, -1 for none. By default a list to pick from.
    std::function<int(const QStringList& cheques)> chooseCheque;

public slots:
    // The cheques in hand of the date range replace the lines.
    void cmdShow_Click();

protected:
    static RecordFormDescriptor Descriptor(ChequeResultDocKind kind);

    void ClearData() override;
    void AfterAddNew() override;
    void MoveDb2FM(Recordset& rs) override;
    QWidget* FirstField() const override;
    bool ChecksEmptyKey() const override { return true; }
    std::optional<DocumentFault> checkDocument() override;
    // The store takes the number and finds it free among the documents of the kind.
    bool TakesOwnNumber() const override { return true; }
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    void PrintDocument(const QVariantList& key) override;

private:
    // A cheque number typed into a line: the cheque in hand of that number fills it; a
    // fee typed: the net follows.
    void followLine(DocumentLine& line, int column);
    // F7 in a cheque number: the cheques in hand of the kind to pick from.
    void findCheque(DocumentLine& line);
    void showChequeDetails();
    void remember(const QVector<ChequeResultLine>& lines);
    void onPageShown(int index);

    ChequeResultDocKind m_kind;
    int m_linesSet = 0;
    std::optional<ChequeResultLine> m_picked;  // the cheque picked in the search, for its line rule
    std::optional<qint64> m_shownVersion;      // the stored header's version when it was shown
    QHash<QString, QString> m_persons;         // "chqno\nbankid" of the cheques shown: their person's name
};
