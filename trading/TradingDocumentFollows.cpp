// What follows what on a trading document while the user types (the header's follows,
// the pages' focus) and what a document takes from the quotation, order or tax invoice it
// names, with the finds that pick them.
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "documents/trading/PersonRules.h"
#include "documents/trading/PurchaseReferences.h"
#include "documents/trading/SalesReferences.h"
#include "documents/trading/TaxInvoiceReferences.h"
#include "forms/LineGrid.h"
#include "popups/frm_Sys_IsDocRef.h"
#include "session/cSaleConstant.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"
#include "widgets/DateBox.h"
#include "widgets/SearchData.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

const QString kRepriceQuestion =
    QStringLiteral("[มีการเปลี่ยนแปลง รหัสลูกค้า]\r\nคุณต้องการเปลี่ยนราคาตามระดับราคาขายด้วย ใช่หรือไม่?");

int whole(const Decimal& d) { return int(d.raw() / Decimal::kUnit); }

}  // namespace

bool TradingDocumentForm::docnoSimilar() const {
    if (!documentKind().isSale()) return false;
    if (!m_docnoSimilar) {
        try {
            m_docnoSimilar = cSaleConstant(conn()).docnosimilar();
        } catch (const std::exception& e) {
            us_show_error(QStringLiteral("cSaleConstant"), e);
            m_docnoSimilar = false;
        }
    }
    return *m_docnoSimilar;
}

// The sales grid prices for the customer and the date of the header; lines taken from a
// quotation keep their prices.
void TradingDocumentForm::followHeader() {
    SalesContext c;
    c.customerId = txtPersonid->Text().trimmed();
    c.docDate = txtDocdate->IsEmpty() || !txtDocdate->IsValid() ? QDate() : txtDocdate->Date();
    c.fromQuotation = !txtdocno_ref->Text().trimmed().isEmpty();
    lineGrid->setContext(c);
}

// A known customer typed over the customer of a sale with an amount, not taken from a
// quotation: the user may have every line priced again for the new customer.
void TradingDocumentForm::offerRepricing() {
    if (!formKind().repricesOnPerson || !lineGrid || !txtdocno_ref->Text().trimmed().isEmpty()) return;
    if (lblPersonname->text().isEmpty() || totalsPanel->totals().total.isZero()) return;
    if (MsgBox(kRepriceQuestion, MsgStyle::YesNo + MsgStyle::Information, kAppTitle) == MsgAnswer::Yes)
        lineGrid->reprice(txtPersonid->Text());
}

// A person chosen by the user brings the person's credit term: on the notes always, on the
// credit documents unless they were taken from a quotation or purchase order. On a cash or
// credit sale the lines may first be priced again.
void TradingDocumentForm::onPersonChanged() {
    if (!ready()) return;
    offerRepricing();
    if (!hasColumn("credit_term")) return;
    if (m_kind == TradingKind::CreditSale && !txtdocno_ref->Text().trimmed().isEmpty()) return;
    if (m_kind == TradingKind::CreditPurchase && !txtDocno_Po->Text().trimmed().isEmpty()) return;
    int term = 0;
    try {
        term = rules::personCreditTerm(conn(), documentKind().side, txtPersonid->Text().trimmed());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("txtPersonid_Change"), e);
        return;
    }
    txtcredit_term->setValue(Decimal(term));
}

// The due date is the document date plus the credit term; none without either.
void TradingDocumentForm::onCreditTermChanged() {
    if (!ready()) return;
    const int term = whole(txtcredit_term->Value());
    if (term != 0 && !txtDocdate->IsEmpty() && txtDocdate->IsValid())
        txtDueDate->setDate(txtDocdate->Date().addDays(term));
    else
        txtDueDate->setText(QString());
}

// On the sales documents with the option on, the tax-invoice number follows the number
// (also while the form writes a series' number itself); the ledger page's follows it too.
void TradingDocumentForm::onDocnoChanged() {
    if ((ready() || !txtDocno->isEnabled()) && docnoSimilar()) txtTaxno->setText(txtDocno->text());
}

void TradingDocumentForm::onDescriptionChanged() {
    if (ready() && !documentKind().isSale()) txtDescription_GL->setText(txtDescription->text());
}

// A page chosen by the user takes the focus to its first box.
void TradingDocumentForm::onPageShown(QTabWidget* tabs, int index) {
    if (!ready()) return;
    QWidget* focus = nullptr;
    if (tabs == outerTabs) {
        const OuterPage page = formKind().outer.value(index).page;
        if (page == OuterPage::Lines) focus = Matrixpad1;
        if (page == OuterPage::Others && hasColumn("credit_term")) focus = txtcredit_term;
    } else {
        const InnerPage page = formKind().inner.value(index).page;
        if (page == InnerPage::Payment) focus = txtpay_chash;
        if (page == InnerPage::Transport) focus = txtTransportID;
        if (page == InnerPage::Remarks) focus = txtRemark_1;
    }
    if (focus && focus->isEnabled()) focus->setFocus(Qt::OtherFocusReason);
}

// Ctrl with a digit shows that page of SSTab1, when the kind offers it.
bool TradingDocumentForm::IsReferenced() {
    return documentKind().isSale() ? salesref::referencedByReceivables(conn(), LoadedKey())
                                   : purchaseref::referencedByPayables(conn(), LoadedKey());
}

// The quotations in force with something open; the pick replaces the number.
void TradingDocumentForm::findQuotation() { findInto(txtdocno_ref, salesref::quotationSearch()); }

// The purchase orders not cancelled with something left to receive; the pick replaces the
// number.
void TradingDocumentForm::findOrder() { findInto(txtDocno_Po, purchaseref::orderSearch()); }

// Every tax invoice of the stored cash and credit documents of the side; the pick replaces
// the number.
void TradingDocumentForm::findTaxInvoice() {
    findInto(txttaxno_ref, taxinvoiceref::taxInvoiceSearch(documentKind().side));
}

// The search window over `s`, opened on the box's text; the pick (or the text, when none
// is picked) goes back into the box, which keeps the focus.
void TradingDocumentForm::findInto(Inkfield* box, const CodeSearch& s) {
    box->setText(SearchData(s.sql, s.field, box->Text(), s.captions, s.title, s.column));
    try {
        box->SetFocus();
    } catch (const std::exception&) {}
}

// The VAT mode and rate and the discount taken over; the transport as it stands.
void TradingDocumentForm::takeOverTerms(int vatType, const Decimal& vatrate, const Decimal& discount,
                                        const Decimal& discountPercent) {
    TotalsTerms t = totalsPanel->terms();
    t.vat = sales::vatModeAt(vatType).value_or(VatMode::Exclusive);
    t.vatRate = vatrate;
    t.discount = DocumentDiscount::fromStored(discount, discountPercent);
    totalsPanel->setTerms(t);
}

// The number as typed names the quotation; a blank, unknown, cancelled or fully delivered
// one is told and changes nothing. Its header values and open lines replace the sale's;
// the totals follow from them.
void TradingDocumentForm::cmdRetrieve_ref_Click() {
    if (!lineGrid) return;
    const QString number = txtdocno_ref->Text();
    const auto refuse = [this](const QString& message) {
        MsgBox(message, MsgStyle::Information, kAppTitle);
        try {
            txtdocno_ref->SetFocus();
        } catch (const std::exception&) {}
    };
    if (number.trimmed().isEmpty()) return refuse(QStringLiteral("โปรดระบุ ใบเสนอราคา..."));
    bool retrievable = false;
    try {
        retrievable = salesref::quotationRetrievable(conn(), number);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_exist_docno"), e);
    }
    if (!retrievable) return refuse(QStringLiteral("ไม่พบ ใบเสนอราคา [") + number + QLatin1Char(']'));
    try {
        const SalesGridOptions& o = lineGrid->options();
        const std::optional<salesref::QuotationTakeOver> q =
            salesref::takeOverQuotation(conn(), number, o.useDefaultStore ? o.defaultStore : QString());
        if (!q) return;
        txtPersonid->setText(q->personid);
        txtSaleID->setText(q->saleid);
        if (hasColumn("credit_term")) txtcredit_term->setValue(Decimal(q->creditTerm));
        txtdocdate_ref->setDate(q->docdate);
        cboProductType->setCurrentIndex(std::clamp(q->productType, 0, cboProductType->count() - 1));
        lineGrid->setLines(q->lines);
        takeOverTerms(q->vatType, q->vatrate, q->discount, q->discountPercent);
        MarkChanged();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdRetrieve_Ref_Click"), e);
    }
}

// The invoice's lines replace the note's (none found: the grid empties); its header
// values replace those of the note when a sale has the number. The number as typed.
void TradingDocumentForm::cmdRetrieve_tax_Click() {
    if (!lineGrid) return;
    const QString number = txttaxno_ref->Text();
    if (number.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุ เลขที่ใบกำกับอ้างอิง.."), MsgStyle::Information, kAppTitle);
        try {
            txttaxno_ref->SetFocus();
        } catch (const std::exception&) {}
        return;
    }
    const bool sale = documentKind().isSale();
    try {
        const TaxInvoiceTakeOver t = taxinvoiceref::takeOverTaxInvoice(conn(), documentKind().side, number);
        lineGrid->setLines(t.lines);
        m_taxReferenceRead = number;
        if (const std::optional<TaxInvoiceHeader>& h = t.header) {
            txtPersonid->setText(h->personid);
            if (sale) txtSaleID->setText(h->saleid);
            txttaxdate_ref->setDate(h->docdate);
            cboProductType->setCurrentIndex(std::clamp(h->productType, 0, cboProductType->count() - 1));
            txtTaxvalue_ref->setValue(h->value);
            takeOverTerms(h->vatType, h->vatrate, h->discount, h->discountPercent);
        }
        MarkChanged();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdRetrieve_tax_Click"), e);
    }
}

// A reference number typed and left brings its invoice's date and value (nothing when
// the invoice is not on file); the lines stay until the retrieval button takes them.
void TradingDocumentForm::taxReferenceLeft() {
    if (documentKind().terms != TradingTerms::Adjustment) return;
    const QString number = txttaxno_ref->Text();
    if (number.trimmed() == m_taxReferenceRead.trimmed()) return;
    m_taxReferenceRead = number;
    if (number.trimmed().isEmpty()) return;
    try {
        const TaxInvoiceTakeOver t = taxinvoiceref::takeOverTaxInvoice(conn(), documentKind().side, number);
        txttaxdate_ref->setDate(t.header ? t.header->docdate : QDate());
        txtTaxvalue_ref->setValue(t.header ? t.header->value : Decimal());
        MarkChanged();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("txttaxno_ref_LostFocus"), e);
    }
}

// The number as typed names the purchase order; a blank, unknown, cancelled or fully
// received one is told and changes nothing. Its header values and every open line replace
// the purchase's, however many; the totals follow from them.
void TradingDocumentForm::cmdRetrieve_po_Click() {
    if (!lineGrid || documentKind().isSale()) return;
    const QString number = txtDocno_Po->Text();
    const auto refuse = [this](const QString& message) {
        MsgBox(message, MsgStyle::Information, kAppTitle);
        txtDocno_Po->SetFocus();
    };
    if (number.trimmed().isEmpty()) return refuse(QStringLiteral("โปรดระบุเลขที่ใบสั่งซื้อ.."));
    try {
        const SalesGridOptions& o = lineGrid->options();
        const std::optional<purchaseref::OrderTakeOver> po =
            purchaseref::takeOverOrder(conn(), number, o.useDefaultStore ? o.defaultStore : QString(),
                                       IsAddNew() ? QString() : documentKind().stockType,
                                       IsAddNew() ? QString() : LoadedKeyValues().value(0).toString());
        if (!po) return refuse(QStringLiteral("ไม่พบ ใบสั่งซื้อ [") + number + QLatin1Char(']'));
        txtdocdate_po->setDate(po->docdate);
        txtPersonid->setText(po->personid);
        if (hasColumn("credit_term")) txtcredit_term->setValue(Decimal(po->creditTerm));
        cboProductType->setCurrentIndex(std::clamp(po->productType, 0, cboProductType->count() - 1));
        lineGrid->setLines(po->lines);
        takeOverTerms(po->vatType, po->vatrate, po->discount, po->discountPercent);
        MarkChanged();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdRetrieve_po_Click"), e);
    }
}

void TradingDocumentForm::cmdIsDocRef_Click() {
    try {
        frm_Sys_IsDocRef::open(txtDocno->text(),
                               documentKind().isSale() ? trails::TrailKind::Receivable : trails::TrailKind::Payable);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdIsDocRef_Click"), e);
    }
}
