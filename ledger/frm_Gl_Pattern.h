#pragma once
// Journal patterns: named sets of ledger lines (account, debit, credit) with a proposed
// journal book and description, from which a manual voucher is filled (tb_gl_pattern and
// tb_gl_pattern_sub). With the percentage flag the amounts are percentages of an amount
// given when the pattern is used. The header and its lines are saved in one transaction;
// debits and credits must balance.
#include "core/Decimal.h"
#include "forms/RecordForm.h"

class Inkfield;
class LookupBox;
class Matrixpad;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TallyField;

class frm_Gl_Pattern : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Gl_Pattern(QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor();

    // Line grid columns; row 0 is the header row, rows 1 to 15 the lines.
    enum { colAccno = 1, colAccname = 2, colDebit = 3, colCredit = 4, colDep = 5, colProject = 6 };
    static constexpr int kLines = 15;

    QLineEdit* txtPatternID;
    QLineEdit* txtPatternName;
    Inkfield* txtBookID;
    QLineEdit* txtDescription;
    QCheckBox* chkAllowcate;  // the amounts are percentages
    Matrixpad* grd_Post2gl;
    TallyField* txtSumDr;
    TallyField* txtSumCr;
    QPushButton* cmdBalance;
    QPushButton* cmdInsertRow;
    QPushButton* cmdDelRow;
    QPushButton* cmdDeletText;
    QPushButton* cmdCutRow;
    QPushButton* cmdCopyRow;
    QPushButton* cmdPasteRow;

public slots:
    // The difference of the totals onto the first line whose two amounts are 0.
    void cmdBalance_Click();
    // Lines whose pattern has no header row.
    void us_del_error_not_deletesub();
    // Recomputes the two totals.
    void us_calc_DrCr();

protected:
    void PrepareForm() override;
    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    bool AcceptRecord() override;
    void moveDetails2DB(RecordWrite& write) override;
    void deleteDetails(RecordWrite& write) override;
    void Form_KeyDown(int& keyCode, int shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void us_init_grid();
    void gridKeyDown(int& keyCode, int shift);
    void gridFind();
    void gridTextChanged();
    Decimal cellAmount(int row, int col) const;

    LookupBox* m_book;
    bool m_gridPreview = true;
};
