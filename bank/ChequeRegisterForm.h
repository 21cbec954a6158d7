#pragma once
// The cheque registers, one form told its side (frm_Chq_Cheque_In for received cheques,
// frm_Chq_Cheque_Out for issued ones): the cheques every module introduced, of which only
// the register's own entries change here (another module's row is shown, its save and
// delete refused naming that module, as stored). The form maps its
// widgets to a ChequeRegisterEntry and back; the store saves and deletes it in one
// transaction, and a refused or failed save keeps the typed entry on the form.
#include "documents/cheques/ChequeRegister.h"
#include "forms/RecordForm.h"
#include "forms/SeriesNumber.h"

#include <optional>

class DateBox;
class LookupBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TallyField;

class ChequeRegisterForm : public RecordForm {
    Q_OBJECT
public:
    explicit ChequeRegisterForm(postings::ChequeDirection direction, QWidget* parent = nullptr);

    postings::ChequeDirection direction() const { return m_direction; }
    // The entry as the widgets hold it.
    ChequeRegisterEntry entry() const;

    QLineEdit* txtapprecord;
    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    LookupBox* txtPersonid;
    LookupBox* txtacc_id = nullptr;    // issued only
    LookupBox* txtacc_type = nullptr;  // issued only
    LookupBox* txtbankid;
    LookupBox* txtBankBranchID;
    QLineEdit* txtChqNo;
    DateBox* txtChqDate;
    QComboBox* cboChqstatus;
    TallyField* txtAmount;
    QLineEdit* txtDescription;
    QPushButton* cmdIsChqRef;               // the trail of the cheque typed or shown
    QPushButton* cmdPrintCheque = nullptr;  // issued only: prints the saved cheque

public slots:
    // Saves a new or changed entry first (a failed save prints nothing), then prints the
    // stored cheque on its bank's layout.
    void cmdPrintCheque_Click();
    // The deposits, clearings and returns of the cheque of the number and bank on the form.
    void cmdIsChqRef_Click();

protected:
    void ClearData() override;
    void AfterAddNew() override;
    void MoveDb2FM(Recordset& rs) override;
    bool ChecksEmptyKey() const override { return true; }
    bool AcceptRecord() override;
    bool AcceptDelete() override;
    bool TakesOwnNumber() const override;
    bool SeriesNumbersKey() const override { return TakesOwnNumber(); }
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    void AfterFailedSave() override;
    QWidget* FirstField() const override;

private:
    static RecordFormDescriptor Descriptor(postings::ChequeDirection direction);
    bool issued() const { return m_direction == postings::ChequeDirection::Issued; }
    // The key of the stored row shown (empty for a new entry), and whether it is another
    // module's.
    ChequeRowKey shownKey() const;
    bool showsOtherModule() const;
    static void refuseOtherModule(const RecordWrite& write, bool deleting);
    void setEditable(bool editable);

    postings::ChequeDirection m_direction;
    std::optional<SeriesNumber> m_number;
    QString m_saved;                       // the number the last save stored
    std::optional<qint64> m_shownVersion;  // the stored row's version when it was shown
};
