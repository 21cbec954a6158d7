#pragma once
// The one window of the other income (frm_GL_Income) and the other expense
// (frm_GL_Expense), told its kind: the number, dates and tax-invoice fields over two tabs,
// the person with the amounts, VAT and withholding, and the voucher of the user template
// on the shared ledger page. The document is a value (documents/otherincome/): the form
// maps its widgets to it and back, once each way; the store saves it in the base's one
// transaction, and a save that fails keeps the typed document on the form.
#include "documents/otherincome/OtherIncomeExpense.h"
#include "pages/PostingDocumentForm.h"

class DateBox;
class Inkfield;
class LookupBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TallyField;

class OtherIncomeExpenseForm : public PostingDocumentForm {
    Q_OBJECT
public:
    explicit OtherIncomeExpenseForm(OtherKind kind, QWidget* parent = nullptr);

    OtherKind kind() const { return m_kind; }
    // The document as the widgets hold it.
    OtherIncomeExpense document() const;

    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    QComboBox* cboProductType;
    QLineEdit* txtTaxno;
    DateBox* txtTaxdate;
    QComboBox* cboVatType;
    QComboBox* cboTaxmonth;
    QComboBox* cboTaxYear;
    QTabWidget* SSTab1;
    Inkfield* txtPersonid;
    QLabel* lblPersonname;
    QLineEdit* txtAddress;
    QLineEdit* txtDescription;
    TallyField* txtDoc_Total;
    TallyField* txtDoc_CalVat;
    TallyField* txttotal;
    TallyField* txtCalVat;
    TallyField* txtDiscount_percent;
    TallyField* txtdiscount;
    TallyField* txtafterdiscount;
    TallyField* txtvatrate;
    TallyField* txtAmountvat;
    TallyField* txtBaseVat;
    TallyField* txtGrandTotal;
    QComboBox* cboTaxType;
    TallyField* txttaxtype_percent;
    TallyField* txttaxtype_value;
    Inkfield* txtTempID;
    QLabel* lblTempName;

    // Called by the print window: whether the sheet went to paper.
    void uf_setisprintsheet(bool blnstatus) { m_printedSheet = blnstatus; }

protected:
    void ClearData() override;
    void AfterAddNew() override;
    void MoveDb2FM(Recordset& rs) override;
    bool ChecksEmptyKey() const override { return true; }
    std::optional<DocumentFault> checkDocument() override;
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    void PrintDocument(const QVariantList& key) override;
    bool SavesBeforePrint() const override { return true; }

private:
    static RecordFormDescriptor Descriptor(OtherKind kind);
    const OtherKindRow& row() const { return otherKind(m_kind); }
    bool ready() const override;
    bool taxFollowsDocno() const;
    void showDocument(const OtherIncomeExpense& d);
    void showTotals(const OtherTotals& t);
    // One recompute after an amount typed; the voucher follows when the amounts it takes moved.
    void recompute(bool withholdingTyped = false);
    void followVoucher();
    void personChanged();
    void taxDateChanged();

    OtherKind m_kind;
    QLineEdit* m_apprecord;  // the source code, the key's second column
    LookupBox* m_person;
    LookupBox* m_template;
    int m_showing = 0;
    bool m_printedSheet = false;
    std::optional<qint64> m_shownVersion;  // the stored header's version when it was shown
};
