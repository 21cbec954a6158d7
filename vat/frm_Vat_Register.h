#pragma once
// The purchase and sales VAT registers, one form told its side (frm_Vat_Purchase,
// frm_Vat_Sale): the tax rows of one status shown one at a time, moved by key. Rows typed
// here carry the source "VAT"; rows of other modules are shown and refused on save and
// delete, naming their module. The save and delete hand the value to the register's store,
// which checks again on the locked row inside the transaction.
#include "core/Side.h"
#include "documents/tax/VatRegister.h"
#include "forms/RecordForm.h"

#include <optional>

class DateBox;
class LookupBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TallyField;

class frm_Vat_Register : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Vat_Register(Side side, QWidget* parent = nullptr);

    Side side() const { return m_side; }

    QLineEdit* txtTaxno;
    DateBox* txtTaxdate;
    LookupBox* txtPersonid;
    QPlainTextEdit* txtAddress;
    QLineEdit* txtdocno_ref;
    QComboBox* cboeffact_tax;
    QLineEdit* txtapprecord;
    QLineEdit* txtDescription;
    QComboBox* cboTaxmonth;
    QComboBox* cboTaxYear;
    QComboBox* cboProductType;
    QComboBox* cboVatType;
    TallyField* txtAmount;
    TallyField* txtvatrate;
    TallyField* txtVat;
    TallyField* txtTotalAmount;

    // The value the controls hold (what a save would store).
    VatInvoice invoiceOnForm() const;
    // The amount the arithmetic starts from: as typed, or the stored row's.
    Decimal typedAmount() const { return m_typed; }

protected:
    void PrepareForm() override;
    void ClearData() override;
    void AfterAddNew() override;
    bool ChecksEmptyKey() const override { return true; }
    bool AcceptRecord() override;
    void MoveDb2FM(Recordset& rs) override;
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    bool AcceptDelete() override;

private:
    void us_calc_vat();
    void followDate();
    void setYearText(int christianYear);
    void showAddress();
    void focusField(const QString& field);

    Side m_side;
    std::optional<VatInvoice> m_shown;  // the stored row as shown
    Decimal m_typed;                    // the amount as typed
    int m_calculating = 0;              // the arithmetic writes the boxes
};
