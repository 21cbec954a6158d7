#pragma once
// The one window of the receivable and payable creation, increase and decrease documents
// (documents/debts/DebtKinds.h), told its kind: the header with the person, the delivery
// note or the reference, the tax invoice and its filing month, the amounts with discount,
// VAT and withholding, the voucher patterns, and the shared ledger page. The document is
// a value (documents/debts/DebtDocument.h): the form maps its widgets to it, the store
// saves it in the base's one transaction, and a save that fails leaves the typed document
// on the form and the series where it was. Printing saves first and prints the saved
// document.
#include "documents/debts/DebtDocument.h"
#include "pages/PostingDocumentForm.h"

class DateBox;
class Inkfield;
class LookupBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TallyField;

class DebtDocumentForm : public PostingDocumentForm {
    Q_OBJECT
public:
    explicit DebtDocumentForm(DebtKind kind, QWidget* parent = nullptr);

    DebtKind kind() const { return m_kind; }
    // The document as the widgets hold it.
    DebtDocument document() const;

    QTabWidget* SSTab1;
    QLineEdit* txtapprecord;
    QLineEdit* txtDocno;
    QPushButton* cmdIsDocRef;  // the document's trail
    DateBox* txtDocdate;
    QLineEdit* txtsendno = nullptr;     // creation
    Inkfield* txtsendno_ref = nullptr;  // adjustment
    QLineEdit* txttaxno_ref = nullptr;  // adjustment
    QLineEdit* txtTaxno;
    DateBox* txtTaxdate;
    QComboBox* cboTaxmonth;
    QComboBox* cboTaxYear;
    Inkfield* txtPersonid;
    QLabel* lblPersonname;
    QLineEdit* txtAddress;  // the person's address, shown only
    QLineEdit* txtDescription;
    DateBox* txtDueDate;
    TallyField* txtcredit_term;
    QComboBox* cboProductType;
    QComboBox* cboVatType;
    QComboBox* cboDoc_effact;
    TallyField* txtDoc_Total;
    TallyField* txtDoc_CalVat;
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
    QComboBox* cboSys_Vou;
    Inkfield* txtUser_Vou;
    QCheckBox* chkPostGL;
    QCheckBox* chkEditGL;

    // Called by the print window: whether the sheet went to paper.
    void uf_setisprintsheet(bool blnstatus) { m_printedSheet = blnstatus; }
    bool printedSheet() const { return m_printedSheet; }

protected:
    void PrepareForm() override;
    void ClearData() override;
    void AfterAddNew() override;
    void MoveDb2FM(Recordset& rs) override;
    bool ChecksEmptyKey() const override { return true; }
    std::optional<DocumentFault> checkDocument() override;
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    bool AcceptDelete() override;
    bool IsReferenced() override;
    void PrintDocument(const QVariantList& key) override;
    bool SavesBeforePrint() const override { return true; }

private:
    static RecordFormDescriptor Descriptor(DebtKind kind);
    const DebtKindRow& row() const { return debtKind(m_kind); }
    DebtDocumentKey debtKey(const QVariantList& formKey) const;
    QVariantList formKey(const DebtDocumentKey& key) const;
    bool ready() const override { return IsLoaded() && !IsFilling() && m_computing == 0; }
    // The amounts debtAmounts gives for what the user typed; `typing`: the box whose
    // change this is, left as typed.
    void recompute(const TallyField* typing = nullptr);
    // The entry of the sign, "+" or "-".
    void showEffect(const QString& effect);
    void showAddress();
    void followPerson();
    void followReference();
    void findReference();
    void followTaxDate();

    DebtKind m_kind;
    QLineEdit* m_doctype = nullptr;  // an adjustment's kind, the second key column
    LookupBox* m_person = nullptr;
    LookupBox* m_template = nullptr;
    std::optional<Decimal> m_typedVat;
    std::optional<Decimal> m_typedWithholding;
    int m_computing = 0;
    bool m_printedSheet = false;
    std::optional<qint64> m_shownVersion;  // the stored header's version when it was shown
};
