#pragma once
// The one window of the purchase order and the quotation (documents/orders/OrderKinds.h): the
// number, date, person, description, product type and cancel mark over the line grid of
// the trading documents (the order's lines as a purchase's, the quotation's as a sale's,
// neither with a store) and the totals panel of the one totals function; the delivery
// date and credit term, and on the quotation the salesperson and how long its prices
// stand, on the second page; the remarks. The document is a value
// (documents/orders/OrderDocument.h): the form maps its widgets to it and back, the store saves,
// cancels and deletes it in the base's one transaction, and a save that fails leaves the
// typed document on the form.
#include "documents/orders/OrderDocument.h"
#include "forms/DocumentForm.h"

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
class TradingLineGrid;
class TradingTotalsPanel;

class OrderDocumentForm : public DocumentForm {
    Q_OBJECT
public:
    explicit OrderDocumentForm(OrderKind kind, QWidget* parent = nullptr);

    OrderKind kind() const { return m_kind; }
    const OrderKindRow& row() const { return orderKind(m_kind); }
    // The document as the widgets hold it.
    OrderDocument document() const;

    QLineEdit* txtDocno;
    DateBox* txtDocdate;
    Inkfield* txtPersonid;
    QLabel* lblPersonname;
    QLineEdit* txtDescription;
    QComboBox* cboProductType;
    QComboBox* cboVatType;
    QCheckBox* chkIsCancel;
    QTabWidget* SSTab1;  // the current line and the remarks
    QTabWidget* SSTab2;  // the lines and the other terms
    TradingLineGrid* lineGrid;
    TradingTotalsPanel* totalsPanel;
    QCheckBox* chkPrintRowDesc;
    QPushButton* cmdPicture;
    QPushButton* cmdIsDocRef;
    // ---- the other terms ------------------------------------------------------------------
    TallyField* txtcredit_term;
    DateBox* txtsenddate;
    Inkfield* txtSaleID = nullptr;  // quotation
    QLabel* lblSaleName = nullptr;
    TallyField* txtStandDay = nullptr;
    DateBox* txtEndDate = nullptr;
    QLineEdit* txtRemark_1;
    QLineEdit* txtRemark_2;
    QLineEdit* txtRemark_3;
    // ---- totals (the panel's) ---------------------------------------------------------------
    TallyField* txttotal;
    TallyField* txtCalVat;
    TallyField* txtDiscount_percent;
    TallyField* txtdiscount;
    TallyField* txtafterdiscount;
    TallyField* txtBaseVat;
    TallyField* txtvatrate;
    TallyField* txtAmountvat;
    TallyField* txtGrandTotal;

    // Whether the document went to paper (told by the preview window).
    bool printedSheet() const { return m_printedSheet; }

public slots:
    void uf_setisprintsheet(bool blnstatus) { m_printedSheet = blnstatus; }
    void cmdPicture_Click();
    void cmdIsDocRef_Click();

protected:
    void PrepareForm() override;
    void ClearData() override;
    void AfterAddNew() override;
    void MoveDb2FM(Recordset& rs) override;
    bool AcceptBeforeRights() override;
    bool ChecksEmptyKey() const override { return true; }
    bool AcceptDocument() override;
    bool AcceptDelete() override;
    bool IsReferenced() override;
    bool StoresDocument() const override { return true; }
    QVariantList writeDocument(RecordWrite& write) override;
    void removeDocument(RecordWrite& write) override;
    void AfterFailedSave() override;
    void PrintDocument(const QVariantList& key) override;
    bool SavesBeforePrint() const override { return true; }
    void ShowLineSet(int set) override;
    QWidget* FirstField() const override;
    void Form_KeyDown(int& keyCode, int shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static RecordFormDescriptor Descriptor(OrderKind kind);
    void buildLines();
    void buildHeader();
    void buildPages();
    bool ready() const { return IsLoaded() && !IsFilling(); }
    void showDocument(const OrderDocument& d);
    void followHeader();
    void onPersonChanged();
    void onStandDayChanged();
    bool askCancel();

    OrderKind m_kind;
    LookupBox* m_person = nullptr;
    LookupBox* m_sale = nullptr;
    int m_linesSet = -1;
    OrderDocument m_shown;      // the stored document shown
    bool m_cancelling = false;  // the save writes the cancel mark only
    bool m_printedSheet = false;
};
