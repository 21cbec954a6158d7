#pragma once
// User posting templates: a branch, a journal book, a description and ordered rows of an
// account, its side ("DR"/"CR") and an amount variable (C1..C8) (tb_gl_template and
// tb_gl_template_sub), kept on the record-form base. The codes are typed, or numbered
// by their series when it numbers automatically. The header and its rows are saved in
// one transaction.
#include "forms/RecordForm.h"

class Inkfield;
class LookupBox;
class PatternRowGrid;
class QLineEdit;
class QPushButton;

class frm_Gl_Pattern_USER : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Gl_Pattern_USER(QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor();

    QLineEdit* txtTempID;
    QLineEdit* txttempname;
    Inkfield* txtBranchID;
    Inkfield* txtBookID;
    QLineEdit* txtDescription;
    QPushButton* cmdVariable;  // puts the person-name variable into the description
    PatternRowGrid* rows;      // Matrixpad1 and the row buttons

public slots:
    void cmdVariable_Click();

protected:
    void PrepareForm() override;
    void MoveDb2FM(Recordset& rs) override;
    void MoveFM2DB(Recordset& rs) override;
    void ClearData() override;
    RecordChecks Checks() override;
    void moveDetails2DB(RecordWrite& write) override;
    void deleteDetails(RecordWrite& write) override;

private:
    LookupBox* m_branch;
    LookupBox* m_book;
};
