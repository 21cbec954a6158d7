#pragma once
// Customers (tb_ar_person) and suppliers (tb_ap_person): one form for both, each kind with
// its own descriptor. Code, name prefix, name, a Thai postal address in parts, contact
// data on the first page; person type, tax number, head office or branch, credit limit
// and days, the person's ledger account, delivery address, remark and (customers) the
// sale price level on the second.
#include "core/Side.h"
#include "forms/AddressWording.h"
#include "forms/RecordForm.h"

class Inkfield;
class QComboBox;
class AddressWording;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class TallyField;

class PersonForm : public RecordForm, public AddressControls {
    Q_OBJECT
public:
    explicit PersonForm(Side kind, QWidget* parent = nullptr);

    // The kind's table, rights, catalogue kind (search, in-use lock, numbering) and texts.
    static RecordFormDescriptor Descriptor(Side kind);
    // Window name of the kind's form ("frm_Ar_Person", "frm_Ap_Person").
    static QString windowName(Side kind);

    Side kind() const { return m_kind; }

    QTabWidget* SSTab1;
    // Page 0.
    QLineEdit* txtID;  // person code (key box), 10 characters
    Inkfield* txtPrefixID;
    QLabel* lblPrefix;
    QLineEdit* txtName;
    // The address controls come with AddressControls.
    QLineEdit* txtCountry;
    QLineEdit* txtTelephone;
    QLineEdit* txtFax;
    QLineEdit* txtEmail;
    QLineEdit* txtcontactname;
    // Page 1.
    QComboBox* cbostatus_tax;  // person type, stored as its index digit
    QLineEdit* txttax_no;
    QRadioButton* optHeadOffice;  // head office
    QRadioButton* optBranch;      // branch, with its number
    QLineEdit* txtBranchID;
    TallyField* txtcredit_money;
    TallyField* txtcredit_term;  // days
    Inkfield* txtacc_no;
    QLabel* lblacc_name;
    QLineEdit* txtsend_address1;
    QLineEdit* txtsend_address2;
    QLineEdit* txtsend_address3;
    QLineEdit* txtcomment;
    QComboBox* cboPricesale_level = nullptr;  // customers only

public slots:
    // Switches both address captions between the provincial and the Bangkok wording.
    void us_toggle_tumbon_aumper();

protected:
    void PrepareForm() override;
    void MoveDb2FM(Recordset& rs) override;
    void MoveFM2DB(Recordset& rs) override;
    void ClearData() override;
    RecordChecks Checks() override;
    bool AcceptRecord() override;
    void AfterAddNew() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SSTab1_Click(int page);
    void optIsHeadOffice_Click(bool branch);

    Side m_kind;
    AddressWording* m_wording = nullptr;
};
