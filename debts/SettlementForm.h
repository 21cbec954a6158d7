#pragma once
// The customer receipt and the supplier payment, one form told its side (frm_Ar_Receive,
// frm_Ap_Payment): the header with the person, tax invoice and bill, the settled debts'
// grid, the payment boxes, the transfer and cheque pages and the ledger page. The form
// maps its widgets to a Settlement and back; the store saves and deletes it with its
// postings in one transaction, and a failed save keeps the typed settlement on the form.
#include "core/Side.h"
#include "documents/debts/Settlement.h"
#include "pages/PostingDocumentForm.h"

#include <optional>

class DateBox;
class Inkfield;
class LineGrid;
class LookupBox;
class PaymentRemainder;
class PaymentTabs;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TallyField;

class SettlementForm : public PostingDocumentForm {
    Q_OBJECT
public:
    explicit SettlementForm(Side side, QWidget* parent = nullptr);

    Side side() const { return m_side; }
    const SettlementKind& kind() const { return settlementKind(m_side); }
    // The settlement as the widgets hold it.
    Settlement document() const;

    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    LookupBox* txtPersonid;
    QLineEdit* txtTaxno;
    QComboBox* cboProductType;
    QComboBox* cboTaxType;  // the person's type for withholding
    QLineEdit* txtDescription;
    Inkfield* txtHoldBill;  // F7 or its find button: the person's bills still open
    QPushButton* cmdHoldBill;
    DateBox* txtSaledate[2];
    QPushButton* cmdShowlist;
    QPushButton* cmdAr_remain;
    QPushButton* cmdCalc;  // "คำนวน": spreads the total typed on the first line
    QTabWidget* SSTab1;
    LineGrid* Matrixpad1;
    TallyField* txttotal;
    TallyField* txtDiscount_percent;
    TallyField* txtdiscount;
    TallyField* txtGrandTotal;
    // Below the lines, SSTab2: the payment split, the VAT, the remarks.
    QTabWidget* SSTab2;
    QCheckBox* chkMasVat;  // "Ref. ภาษีเดิม": the VAT is the settled documents' own
    QComboBox* cboVatType;
    TallyField* txtvatrate;
    TallyField* txtbasecal;  // what the VAT is worked out from; not stored
    TallyField* txtBaseVat;
    TallyField* txtAmountvat;
    DateBox* txtTaxdate;
    QPushButton* cmdCalVat;
    QLineEdit* txtRemark[3];
    TallyField* txtpay_chash;
    TallyField* txtpay_cheque;
    TallyField* txtpay_transfer;
    TallyField* txtpay_other;
    TallyField* txtpay_psd;
    TallyField* txtincome_other;
    QCheckBox* chkPayConvention;
    // A receipt only: "พิมพ์ฟอร์มเหมือนใบส่งของ", printed like a delivery note (the user's
    // own setting).
    QCheckBox* chkDetail = nullptr;
    PaymentTabs* paymentTabs;
    PaymentRemainder* paymentRemainder;  // "<--" and F9 beside the cash box and the transfer amount

public slots:
    // The person's open debts of the date range replace the lines.
    void cmdShowlist_Click();
    // The lines of the person's bill named, each paying what is open on it now.
    void cmdHoldBill_Click();
    // The selection of the person's open debts; the ticked ones replace the lines.
    void cmdAr_remain_Click();
    // The amount typed as the first line's payment spread over the lines by what is open;
    // what exceeds it all is reported and placed nowhere.
    void cmdCalc_Click();
    // The VAT worked out again from the base shown; the same however often pressed.
    void cmdCalVat_Click();

protected:
    void ClearData() override;
    void AfterAddNew() override;
    void MoveDb2FM(Recordset& rs) override;
    std::optional<DocumentFault> checkDocument() override;
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    bool AcceptDelete() override;
    void PrintDocument(const QVariantList& key) override;
    bool SavesBeforePrint() const override { return true; }

private:
    static RecordFormDescriptor Descriptor(Side side);
    // A receipt's tax-invoice number is its number (the company's sales setting).
    bool taxFollowsDocno() const;
    bool personGiven();
    // The person or the bill changed while ready: the lines go and the totals follow.
    void clearLines();
    // The person's bills still open into the bill box; none without a person.
    void findBill();
    void showDocument(const Settlement& s);
    void setLines(const QVector<OpenDebt>& debts);
    // A number typed into a line: the person's one open debt of that number fills that
    // line only; another row is never written.
    void followLine(DocumentLine& line, int column);
    // The product type, VAT mode and rate of the document on the first line, or the
    // company's product type when it names none.
    void followFirstDocument();
    // The totals follow the lines and the discount; the VAT follows the documents' own or,
    // unticked, the calculation base.
    void followTotals();
    // The calculation base split by the VAT mode and rate into the VAT boxes.
    void followVat();
    // The VAT page is open for services only; its boxes are typed only without "Ref.".
    void followVatPage();

    Side m_side;
    int m_linesSet = 0;
    std::optional<qint64> m_shownVersion;  // the stored header's version when it was shown
    mutable std::optional<bool> m_taxFollowsDocno;
};
