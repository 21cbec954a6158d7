#pragma once
// Opening balances (tb_gl_beginterm): the whole table as one record in the account amount
// grid, one debit and one credit amount per account, department and project "-". A save
// takes only a set that balances, whose every row names a detail account of the chart
// once, and replaces the table in one transaction; the delete empties it the same way.
// It opens on the lines in sight with the totals of every line; the grid reads the rest as
// it needs them, and all of them before a save. Every line read is kept as read (shownRows):
// the save and the delete find the table, locked, holding those lines and no other, or are
// refused as a record another workstation changed.
#include "forms/RecordForm.h"

class AccountAmountGrid;
class QPushButton;

class frm_Gl_Beginterm : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Gl_Beginterm(QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor();

    // The data rows of the grid.
    static constexpr int kRows = 2000;

    AccountAmountGrid* grid;
    QPushButton* cmdShowAcc;  // lists every detail account

public slots:
    void cmdShowAcc_Click();

protected:
    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    bool AcceptRecord() override;
    void moveDetails2DB(RecordWrite& write) override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    bool refuse(const QString& message, int row, MsgStyle icon);
};
