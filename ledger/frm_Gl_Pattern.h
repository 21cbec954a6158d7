#pragma once
// Journal patterns: named sets of ledger lines (account, debit, credit) with a proposed
// journal book and description, from which a manual voucher is filled (tb_gl_pattern and
// tb_gl_pattern_sub). With the percentage flag the amounts are percentages of an amount
// given when the pattern is used. The header and its lines are saved in one transaction;
// debits and credits must balance.
#include "forms/RecordForm.h"

class AccountAmountGrid;
class Inkfield;
class LookupBox;
class QCheckBox;
class QLineEdit;

class frm_Gl_Pattern : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Gl_Pattern(QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor();

    // The line rows of the grid.
    static constexpr int kLines = 15;

    QLineEdit* txtPatternID;
    QLineEdit* txtPatternName;
    Inkfield* txtBookID;
    QLineEdit* txtDescription;
    QCheckBox* chkAllowcate;  // the amounts are percentages
    AccountAmountGrid* grid;  // with the balance command

public slots:
    // Lines whose pattern has no header row.
    void us_del_error_not_deletesub();

protected:
    void PrepareForm() override;
    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    bool AcceptRecord() override;
    void moveDetails2DB(RecordWrite& write) override;
    void deleteDetails(RecordWrite& write) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LookupBox* m_book;
};
