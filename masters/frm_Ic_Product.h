#pragma once
// Products (tb_ic_product) on the record-form base, with their companion rows: the detail
// row of purchase and sale units, stock levels and three sale prices (tb_ic_product_detail),
// the extra units with their ratios to the base unit (tb_ic_moreunit) and five lines of
// sales description (tb_ic_productdesc). The product row and its companion rows are saved
// and deleted in one transaction. The form also shows the last purchase and sale of the
// product and its picture.
#include "core/Decimal.h"
#include "forms/RecordForm.h"

class Inkfield;
class LookupBox;
class Matrixpad;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TallyField;

class frm_Ic_Product : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Ic_Product(QWidget* parent = nullptr);

    // The form's table, queries, rights, series, in-use kind, search window and texts.
    static RecordFormDescriptor Descriptor();

    // Units grid columns; row 0 is the header row.
    enum UnitColumn { colUnitID = 1, colUnitName = 2, colRatio = 3 };
    static constexpr int kDescriptionLines = 5;

    // A ratio as the grid shows it: "#,##0.00", with the third and fourth decimals when
    // the value has them, so that a stored ratio is written back unchanged.
    static QString showRatio(const Decimal& value);
    // A ratio as typed: empty text 0, grouping commas accepted, text that is no number 0;
    // a number too large for the column throws SvError 6.
    static Decimal gridRatio(const QString& text);

    QLineEdit* txtProductID;
    QLineEdit* txtProductName;
    Inkfield* txtacc_dr;
    QLabel* lblacc_dr_name;
    Inkfield* txtacc_cr;
    QLabel* lblacc_cr_name;
    Inkfield* txtGroupID;
    QLabel* lblGroupname;
    QLineEdit* txtDescription;
    QComboBox* cboVatType;  // "N - ยกเว้นภาษี", "V - คำนวนภาษี"
    QComboBox* cboCalType;  // "FIFO", "AVERAGE"
    Inkfield* txtdefault_unit;
    QLabel* lblUnitName;
    QCheckBox* chkmany_unit_yn;
    QCheckBox* chkSaleFlag;

    QLineEdit* txtPictureName;
    QLabel* imgProduct;
    QPushButton* cmdAddPicture;
    QPushButton* cmdClearPicture;
    QPushButton* cmdStretch;

    QTabWidget* SSTab1;
    QWidget* fraManyunit;
    Matrixpad* Matrixpad1;  // extra units
    Inkfield* txtpur_unit;
    QLabel* lblunitname_pur;
    TallyField* txtpur_min_qty;
    TallyField* txtpur_max_qty;
    QLineEdit* txtPur_last_day;
    TallyField* txtPur_last_qty;
    TallyField* txtPur_last_price;
    Inkfield* txtsale_unit;
    QLabel* lblunitname_sale;
    TallyField* txtsale_price_level1;
    TallyField* txtsale_price_level2;
    TallyField* txtsale_price_level3;
    QLineEdit* txtSale_last_day;
    TallyField* txtSale_last_qty;
    TallyField* txtSale_last_price;
    Matrixpad* GrdDescription;  // the five description lines

    // The file chooser of the picture button; by default the file dialog. Whoever opens the
    // form may give its own. Empty: cancelled.
    std::function<QString(QWidget*)> choosePictureFile = &frm_Ic_Product::askPictureFile;

public slots:
    void cmdAddPicture_Click();
    void cmdClearPicture_Click();
    void cmdStretch_Click();
    // The shared picture window (frm_Sys_ShowPicture), given the product's code and name,
    // shown modally; it shows the picture stored for the code.
    void imgProduct_Click();
    void Matrixpad1_FindClick();
    void Matrixpad1_AddClick();
    void Matrixpad1_CellUpdate();

protected:
    void PrepareForm() override;
    void MoveDb2FM(Recordset& rs) override;
    void MoveFM2DB(Recordset& rs) override;
    void ClearData() override;
    RecordChecks Checks() override;
    void moveDetails2DB(RecordWrite& write) override;
    void deleteDetails(RecordWrite& write) override;
    void AfterAddNew() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString askPictureFile(QWidget* parent);
    void us_set_grid_moreunit();
    void us_set_grid_desc();
    void us_Move_ProductDetail2FM(const QString& productId);
    void us_Move_MoreUnit2FM(const QString& productId);
    void us_Move_ProductHistory2FM(const QString& productId);
    void us_MoveDesc2FM(const QString& productId);
    void showPicture();
    void defaultUnitChanged();
    void ensureFreeUnitRow();
    bool inGrid() const;

    bool m_stretch = false;
};
