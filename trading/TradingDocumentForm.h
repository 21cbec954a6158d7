#pragma once
// The one form of the eight trading documents (cash sale, credit sale, sales return,
// sales increase, cash purchase, credit purchase, purchase return, purchase increase):
// a document form driven by its kind's rows (documents/trading/TradingKinds.h for the document,
// trading/TradingForms.h for the window). The header shows a TradingDocument read by its
// store and maps back to one; the lines page is the kind's: the line grid of its side with
// its totals panel, the transport page (sales) and the payment remainder buttons (cash
// sale and cash purchase), whose boxes are the form's totals and transport boxes. The sales
// kinds save and delete through the document's store in one transaction; the purchase
// kinds are not saved yet: both are refused with a message and write nothing.
#include "documents/FollowedDocument.h"
#include "documents/trading/TradingDocument.h"
#include "pages/PostingDocumentForm.h"
#include "trading/TradingForms.h"

#include <QPointer>

struct CodeSearch;
class DateBox;
class Inkfield;
class LookupBox;
class PaymentRemainder;
class PaymentTabs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TallyField;

class TradingDocumentForm : public PostingDocumentForm {
    Q_OBJECT
public:
    explicit TradingDocumentForm(TradingKind kind, QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor(TradingKind kind);

    TradingKind kind() const { return m_kind; }
    const TradingFormKind& formKind() const { return tradingFormKind(m_kind); }
    const TradingKindRow& documentKind() const { return tradingKind(m_kind); }

    // The header and lines as the widgets hold them.
    TradingDocument document() const;

    // The two tab controls: the outer one holds the lines, the inner one the item,
    // payment, transport and remarks pages (object names by kind: SSTab1, SSTab2).
    QTabWidget* outerTabs;
    QTabWidget* innerTabs;
    // SSTab1 and SSTab2 by name.
    QTabWidget* SSTab1;
    QTabWidget* SSTab2;
    // The index of a page in its tab control; -1 when the kind has none.
    int pageIndex(OuterPage page) const;
    int pageIndex(InnerPage page) const;

    // ---- header ---------------------------------------------------------------------------
    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    QLineEdit* txtTaxno;
    Inkfield* txtPersonid;
    QLabel* lblPersonname;
    QLineEdit* txtDescription;
    Inkfield* txtDocno_Po;        // the customer's order or the purchase order
    QPushButton* cmdRetrieve_po;  // "แสดง": takes the purchase order's open lines over (cash and credit purchase)
    DateBox* txtdocdate_po;       // its date (cash and credit purchase)
    Inkfield* txtdocno_ref;       // the quotation of a cash or credit sale (find F7, add F8)
    QPushButton* cmdRetrieve_ref;  // "แสดง": takes the quotation over
    DateBox* txtdocdate_ref;       // its date
    Inkfield* txttaxno_ref;        // the tax invoice a note corrects (find F7)
    QPushButton* cmdRetrieve_tax;  // "แสดง": takes the tax invoice over (notes)
    QPushButton* cmdIsDocRef;      // the document trail (credit documents and notes)
    DateBox* txttaxdate_ref;
    TallyField* txtTaxvalue_ref;
    QComboBox* cboProductType;
    QComboBox* cboVatType;
    // ---- others page ----------------------------------------------------------------------
    DateBox* txtDueDate;
    TallyField* txtcredit_term;
    Inkfield* txtSaleID;
    QLabel* lblSaleName;
    QComboBox* cboEffactStock;
    QComboBox* cboTaxType;  // withholding person type of the cash purchase
    // ---- lines page -----------------------------------------------------------------------
    QWidget* Matrixpad1;                 // what the lines page shows
    TradingLineGrid* lineGrid;           // the line grid (sales or purchase)
    TradingTotalsPanel* totalsPanel;     // its totals panel
    PaymentRemainder* paymentRemainder;  // the cash kinds' "<--" buttons; null on the others
    PaymentTabs* paymentTabs;            // the transfer and cheque pages of the cash kinds; null on the others
    QCheckBox* chkPrintRowDesc;
    QPushButton* cmdPicture;
    // ---- ledger page ----------------------------------------------------------------------
    QCheckBox* chkPostGL;
    QCheckBox* chkEditGL;
    QLineEdit* txtDocno_gl;
    QLineEdit* txtDescription_GL;
    // ---- payment page ---------------------------------------------------------------------
    TallyField* txtpay_chash;
    TallyField* txtpay_cheque;
    TallyField* txtpay_transfer;
    TallyField* txtpay_other;
    TallyField* txtpay_psd;
    TallyField* txtincome_other;
    QCheckBox* chkPayConvention;
    // ---- transport page -------------------------------------------------------------------
    Inkfield* txtTransportID;
    Inkfield* txtTransport_unitid;
    QLabel* lblTransportRate;
    TallyField* txtTransport_Qty;
    TallyField* txtTransport_Value;
    // ---- remarks page ---------------------------------------------------------------------
    QLineEdit* txtRemark_1;
    QLineEdit* txtRemark_2;
    QLineEdit* txtRemark_3;
    // ---- totals ---------------------------------------------------------------------------
    TallyField* txttotal;
    TallyField* txtDiscount_percent;
    TallyField* txtdiscount;
    TallyField* txtafterdiscount;
    TallyField* txtvatrate;
    TallyField* txtBaseVat;
    TallyField* txtAmountvat;
    TallyField* txtGrandTotal;

    // Whether the document was printed on its paper form (told by the preview window).
    bool printedSheet() const { return m_printedSheet; }

public slots:
    // The preview window tells whether the sheet went to paper.
    void uf_setisprintsheet(bool blnstatus) { m_printedSheet = blnstatus; }
    // The picture of the current line's product.
    void cmdPicture_Click();
    // The quotation named in txtdocno_ref: its header and open lines into the sale.
    void cmdRetrieve_ref_Click();
    // The tax invoice named in txttaxno_ref: its header and lines into the note.
    void cmdRetrieve_tax_Click();
    // A reference number typed and left: its invoice's date and value into the note.
    void taxReferenceLeft();
    void cmdRetrieve_po_Click();
    // The billing notes and receipts that refer to the document shown, in the trail window.
    void cmdIsDocRef_Click();

protected:
    void PrepareForm() override;
    void ClearData() override;
    void MoveDb2FM(Recordset& rs) override;
    bool AcceptBeforeRights() override;
    bool ChecksEmptyKey() const override { return true; }
    std::optional<DocumentFault> checkDocument() override;
    bool AcceptDelete() override;
    bool StoresDocument() const override { return true; }
    bool IsReferenced() override;
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    void AfterAddNew() override;
    void PrintDocument(const QVariantList& key) override;
    void ShowLineSet(int set) override;
    QWidget* FirstField() const override;
    void Form_KeyDown(int& keyCode, int shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildPages();
    QWidget* page(QTabWidget* tabs, int index) const;
    void showDocument(const TradingDocument& doc);
    bool hasColumn(const char* column) const;
    void onPersonChanged();
    void offerRepricing();
    void followHeader();
    // The header as the widgets hold it, without the lines; `withLedger`: with the ledger
    // page's entry (the voucher's own reads propose from the rest).
    TradingDocument header(bool withLedger = true) const;
    // The reads the ledger page's proposals take the document by.
    DocumentReads<TradingDocument> voucherReads();
    void showTotals(const TradingDocument& doc);
    void readTotals(TradingDocument& doc) const;
    void onCreditTermChanged();
    void onDocnoChanged();
    void onDescriptionChanged();
    void onPageShown(QTabWidget* tabs, int index);
    bool docnoSimilar() const;
    void findQuotation();
    void findOrder();
    void findInto(Inkfield* box, const CodeSearch& s);
    void findTaxInvoice();
    void takeOverTerms(int vatType, const Decimal& vatrate, const Decimal& discount, const Decimal& discountPercent);
    TradingCheckContext checkContext() const;
    void placeFaults();

    TradingKind m_kind;
    LookupBox* m_person = nullptr;
    LookupBox* m_sale = nullptr;
    LookupBox* m_transport = nullptr;
    LookupBox* m_transportUnit = nullptr;
    LinesPage m_lines;
    TradingDocument m_shown;                // the stored document shown: what the form has no box for
    QString m_taxReferenceRead;             // the reference number whose invoice was last read
    QObject* m_taxReferenceEdit = nullptr;  // the reference box's text, watched for leaving
    int m_linesSet = -1;
    bool m_printedSheet = false;
    mutable std::optional<bool> m_docnoSimilar;  // the sales option, read on first use
};
