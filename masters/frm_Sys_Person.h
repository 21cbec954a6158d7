#pragma once
// Employees and salespeople (tb_sys_person): code, name prefix, name, a Thai postal
// address in parts, contact numbers, tax, ID-card and social-security numbers, employee
// type and commission rate, on two pages, kept on the record-form base.
#include "forms/AddressWording.h"
#include "forms/RecordForm.h"

class Inkfield;
class QComboBox;
class AddressWording;
class QLabel;
class QLineEdit;
class QTabWidget;
class TallyField;

class frm_Sys_Person : public RecordForm, public AddressControls {
    Q_OBJECT
public:
    explicit frm_Sys_Person(QWidget* parent = nullptr);

    // The form's table, queries, rights, in-use kind, search window and texts.
    static RecordFormDescriptor Descriptor();

    QTabWidget* SSTab1;
    // Page 0.
    QLineEdit* txtID;       // person code (key box), 10 characters
    Inkfield* txtPrefixID;  // name prefix code
    QLabel* lblPrefix;      // the prefix's name
    QLineEdit* txtName;
    // The address controls come with AddressControls.
    QLineEdit* txtTelephone;
    QLineEdit* txtFax;
    QLineEdit* txtCountry;
    QLineEdit* txtEmail;
    // Page 1.
    QLineEdit* txttax_no;
    QLineEdit* txtsocial_no;
    QLineEdit* txtcard_no;
    QComboBox* cboFlagperson;  // 0 general employee ("G"), 1 salesperson ("S")
    TallyField* txtcomrate;    // commission rate in percent

public slots:
    // Switches both address captions between the provincial and the Bangkok wording.
    void us_toggle_tumbon_aumper();

protected:
    void PrepareForm() override;
    void MoveDb2FM(Recordset& rs) override;
    void MoveFM2DB(Recordset& rs) override;
    void ClearData() override;
    RecordChecks Checks() override;
    void AfterAddNew() override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void SSTab1_Click(int page);
    AddressWording* m_wording = nullptr;
};
