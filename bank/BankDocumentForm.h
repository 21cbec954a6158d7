#pragma once
// The bank documents, one form told its kind (frm_Chq_Deposit, frm_Chq_Draw,
// frm_Chq_TransferBook, frm_Chq_Income, frm_Chq_Expense): the document on the first
// tab, its voucher on the shared ledger page on the second. The form maps its widgets to
// a BankDocument and back; the store saves and deletes it with its voucher in one
// transaction; the print button prints the saved document's staged voucher.
#include "documents/bank/BankDocument.h"
#include "pages/PostingDocumentForm.h"

#include <optional>

class DateBox;
class Inkfield;
class LookupBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TallyField;

class BankDocumentForm : public PostingDocumentForm {
    Q_OBJECT
public:
    explicit BankDocumentForm(BankKind kind, QWidget* parent = nullptr);

    BankKind kind() const { return m_kind; }
    const BankKindRow& row() const { return bankKind(m_kind); }
    // The document as the widgets hold it.
    BankDocument document() const;

    QLabel* Label1;
    QTabWidget* SSTab1;
    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    // The bank book; a transfer's receiving book (txtAcc_id_in) ...
    Inkfield* txtacc_id;
    QLabel* lblaccname;
    QLabel* lblBankName;  // its bank and branch
    // ... and a transfer's paying book; none on the other kinds.
    Inkfield* txtAcc_id_out = nullptr;
    QLabel* lblaccname_out = nullptr;
    QLabel* lblBankName_out = nullptr;
    TallyField* txtAmount;
    TallyField* txtAmountPSD = nullptr;    // income and charge
    TallyField* txtFee_account = nullptr;  // transfer
    TallyField* txtFee_cash = nullptr;
    QLineEdit* txtChqNo = nullptr;
    QLineEdit* txtDescription;
    QCheckBox* chkPostGL;
    QCheckBox* chkEditGL;
    QLineEdit* txtDescription_GL;

protected:
    static RecordFormDescriptor Descriptor(BankKind kind);

    void ClearData() override;
    void AfterAddNew() override;
    void MoveDb2FM(Recordset& rs) override;
    QWidget* FirstField() const override;
    bool ChecksEmptyKey() const override { return true; }
    std::optional<DocumentFault> checkDocument() override;
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    void PrintDocument(const QVariantList& key) override;

private:
    void showDocument(const BankDocument& d);
    void showBookDetails();
    void onPageShown(int index);

    BankKind m_kind;
    std::optional<qint64> m_shownVersion;  // the stored row's version when it was shown
    LookupBox* m_book;
    LookupBox* m_bookOut = nullptr;
};
