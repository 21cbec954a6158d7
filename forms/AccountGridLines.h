#pragma once
// The account amount grid as the editor of a document's ledger lines: the lines of the
// descriptor ledgerLineDescriptor() (account, its name, debit, credit, department,
// project, five description lines) shown in and read from the grid. The description
// column of the grid holds the five lines one under the other.
#include "documents/ledger/LedgerLines.h"
#include "forms/LineGrid.h"

class AccountAmountGrid;

class AccountGridLines : public LineEditor {
public:
    enum Column {
        accno = ledgerline::accno,
        accname = ledgerline::accname,
        amountdr = ledgerline::amountdr,
        amountcr = ledgerline::amountcr,
        depid = ledgerline::depid,
        projectid = ledgerline::projectid,
        desc_1 = ledgerline::desc_1
    };
    static constexpr int kDescLines = ledgerline::kDescLines;

    // A stored document with more lines than the grid's rows makes the grid grow to hold
    // them all; an emptied grid goes back to its rows.
    explicit AccountGridLines(AccountAmountGrid* grid);

    DocumentLines lines() const override;
    void setLines(const DocumentLines& lines) override;
    int invalidRow() const override;
    void goToRow(int row, int column) override;
    void commit() override;
    Matrixpad* cells() const override;

private:
    AccountAmountGrid* m_grid;
    int m_rows;  // data rows of the grid as built
};
