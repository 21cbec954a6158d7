#pragma once
// The system voucher patterns (tb_gl_pattern_voucher and tb_gl_pattern_voucher_sub): the
// fixed catalogue from which the module documents build their staged vouchers, row by
// row position. The form sets a pattern's branch, journal book, description and the
// accounts of its rows; it adds, deletes and renames no pattern and changes neither the
// number, order, texts, sides nor fill kinds of the rows.
#include "forms/RecordForm.h"

class Inkfield;
class LookupBox;
class PatternRowGrid;
class QLineEdit;
class QPushButton;

class frm_Gl_Pattern_SYS : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Gl_Pattern_SYS(QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor();

    QLineEdit* txtPatternID;
    QLineEdit* txtPatternName;
    Inkfield* txtBranchID;
    Inkfield* txtBookID;
    QLineEdit* txtDescription;
    QPushButton* cmdVariable;
    PatternRowGrid* rows;  // Matrixpad1 and the (disabled) row buttons

public slots:
    void cmdVariable_Click();

protected:
    void PrepareForm() override;
    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    RecordChecks Checks() override;
    void AfterSave() override;
    void moveDetails2DB(RecordWrite& write) override;
    QWidget* FirstField() const override;

private:
    LookupBox* m_branch;
    LookupBox* m_book;
};
