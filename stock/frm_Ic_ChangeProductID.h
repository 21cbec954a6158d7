#pragma once
// The product-code change: pairs of old and new product codes listed in a grid, applied
// top to bottom in one transaction through catalog/CodeChange (every product
// column of the company database; an empty code or one in use refused, and then nothing
// changes). A row counts only when its old code names a product (its name is shown).
#include <QWidget>

class Matrixpad;
class QPushButton;

class frm_Ic_ChangeProductID : public QWidget {
    Q_OBJECT
public:
    enum Column { colOldID = 1, colName = 2, colNewID = 3 };
    static constexpr int kGridRows = 301;

    explicit frm_Ic_ChangeProductID(QWidget* parent = nullptr);

    Matrixpad* Matrixpad1;
    QPushButton* cmdInsertRow;
    QPushButton* cmdDelRow;
    QPushButton* cmdCutRow;
    QPushButton* cmdCopyRow;
    QPushButton* cmdPasteRow;
    QPushButton* cmdDeletText;
    QPushButton* cmdStart;
    QPushButton* cmdClose;

    void cmdStart_Click();
    void Matrixpad1_FindClick();
    void Matrixpad1_AddClick();
    void Matrixpad1_CellUpdate();

private:
    void us_setup_grid();
};
