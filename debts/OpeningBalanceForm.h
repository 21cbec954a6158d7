#pragma once
// The receivable and payable opening balances, one form told its side
// (frm_Ar_Beginterm, frm_Ap_Beginterm): one row per invoice brought forward, saved and
// deleted in one transaction each; a document a bill, receipt or payment line names is
// marked "Ref." and refused on its locked row.
#include "core/Side.h"
#include "forms/RecordForm.h"

class DateBox;
class LookupBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TallyField;

class OpeningBalanceForm : public RecordForm {
    Q_OBJECT
public:
    explicit OpeningBalanceForm(Side side, QWidget* parent = nullptr);

    Side side() const { return m_side; }

    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    LookupBox* txtPersonid;
    QComboBox* cboProductType;
    QComboBox* cboVatType;
    TallyField* txtvatrate;
    QLineEdit* txtsendno;
    DateBox* txtsenddate;
    QLineEdit* txtTaxno;
    DateBox* txtTaxdate;
    TallyField* txtcredit_term;
    DateBox* txtdue_date;
    TallyField* txtBaseVat;
    TallyField* txtVat;
    TallyField* txtAmount;
    QPushButton* cmdIsDocRef;

protected:
    void ClearData() override;
    RecordChecks Checks() override;
    bool AcceptRecord() override;
    bool AcceptDelete() override;
    void MoveDb2FM(Recordset& rs) override;
    void MoveFM2DB(Recordset& rs) override;
    void moveDetails2DB(RecordWrite& write) override;
    void deleteDetails(RecordWrite& write) override;
    bool IsReferenced() override;

private:
    void cmdIsDocRef_Click();
    void followCreditTerm();
    qint64 creditDays() const;
    QString usedKey() const;

    Side m_side;
};
