#pragma once
// Transport kinds and their rates: a code and a name per kind (tb_sys_transport) and the
// charge per packing unit in a grid (tb_sys_transport_sub), kept on the record-form base.
// The header row and its rate rows are saved and deleted in one transaction.
#include "core/Decimal.h"
#include "forms/RecordForm.h"

class Matrixpad;
class QLabel;
class QLineEdit;
class QPushButton;

class frm_Sys_Transport : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Sys_Transport(QWidget* parent = nullptr);

    // The form's table, queries, rights, series, in-use kind, search window and texts.
    static RecordFormDescriptor Descriptor();

    // Grid columns; row 0 is the header row, column 0 the row numbers.
    enum GridColumn { colUnitID = 1, colUnitName = 2, colValue = 3 };

    QLineEdit* txtTransportID;    // transport code (key box), 5 characters
    QLineEdit* txtTransportName;  // transport name
    QLabel* lblRates;             // "อัตราค่าขนส่ง"
    Matrixpad* Matrixpad1;        // the rate rows
    QPushButton* cmdInsertRow;
    QPushButton* cmdDelRow;
    QPushButton* cmdCopyRow;
    QPushButton* cmdCutRow;
    QPushButton* cmdPasteRow;
    QPushButton* cmdDeletText;

    // A charge as it is typed in the grid: empty text 0, grouping commas accepted, text
    // that is no number 0; a number too large for the column throws SvError 6.
    static Decimal gridCharge(const QString& text);
    // A stored charge as the grid shows it: "#,##0.00", with the third and fourth
    // decimals when the value has them.
    static QString showCharge(const Decimal& value);

public slots:
    // The grid's requests and notifications.
    void Matrixpad1_FindClick();   // unit search into the current row's code cell
    void Matrixpad1_AddClick();    // opens the unit master form
    void Matrixpad1_CellUpdate();  // fills the unit name of an edited code cell

protected:
    void PrepareForm() override;
    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    void moveDetails2DB(RecordWrite& write) override;
    void deleteDetails(RecordWrite& write) override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void us_set_grid();
    void us_show_grid(bool on);
    void us_MoveDetail2FM(const QString& transportId);
    void setRowHeights(int fromRow);
    void numberRows();
    void Matrixpad1_KeyDown(int& keyCode, int shift);
};
