/*
 * Edits a receipt from a customer or a payment to a supplier: the debts it settles, how it is
 * paid, its VAT, remarks and ledger voucher. Lines come from a typed number, a date range, a bill
 * or the open debts dialog. document() reads the widgets into a Settlement value, and the totals,
 * checks, voucher proposal and save work from that value; showDocument() is the way back.
 * followTotals() is the centre of the calculation, and ready() keeps hooks for the user's typing
 * quiet while a document is being shown. SettlementStore reads, writes and removes the settlement.
 */
#include "debts/SettlementForm.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "debts/OpenDebtDialog.h"
#include "documents/PostedState.h"
#include "documents/debts/BillDocument.h"
#include "documents/debts/SettlementPayment.h"
#include "documents/debts/SettlementStore.h"
#include "documents/debts/SettlementVoucher.h"
#include "formprint/DocumentPrint.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "forms/mMasterForm.h"
#include "pages/LedgerTab.h"
#include "pages/PaymentRemainder.h"
#include "pages/PaymentTabs.h"
#include "printsources/debts/SettlementSource.h"
#include "session/cSaleConstant.h"
#include "session/cUser.h"
#include "widgets/ChoiceLists.h"
#include "widgets/DateBox.h"
#include "widgets/SearchData.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

RecordFormDescriptor SettlementForm::Descriptor(Side side) { return kindDescriptor(settlementKind(side)); }

// The pages are built in order of need: the payment boxes come before PaymentTabs, which is given
// them, and PaymentTabs comes before PaymentRemainder, which fills its amount. The calculating
// hooks are connected after all pages exist, because followTotals() reads every one of them
// through document().
SettlementForm::SettlementForm(Side side, QWidget* parent)
    : PostingDocumentForm(Descriptor(side), parent), m_side(side) {
    const SettlementKind& k = kind();
    const bool ar = side == Side::Sales;

    // The header in two columns, so that ten lines and the payment fit a 768-pixel screen:
    // the number and its date, the person; the tax invoice and types, the description;
    // the bill, the range of debt dates with what fills the lines.
    BeginTwoColumns();
    auto date = [this](const char* name) {
        auto* box = new DateBox(Body());
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    // Returns the new box and hands its layout back through the reference, so the caller can go on
    // adding widgets to the row.
    const auto rowBox = [this](QHBoxLayout*& row) {
        auto* box = new QWidget(Body());
        row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        return box;
    };
    QHBoxLayout* docRow = nullptr;
    QWidget* docBox = rowBox(docRow);
    txtDocno = new QLineEdit(docBox);
    txtDocno->setObjectName(u8("txtDocno"));
    txtDocno->setMaxLength(15);
    txtDocdate = date("txtDocdate");
    auto* dateCaption = new QLabel(u8("วันที่เอกสาร"), docBox);
    dateCaption->setBuddy(txtDocdate);
    docRow->addWidget(txtDocno);
    docRow->addSpacing(12);
    docRow->addWidget(dateCaption);
    docRow->addWidget(txtDocdate);
    docRow->addStretch();
    AddField(u8("เลขที่เอกสาร"), docBox);
    Bind(u8("docno"), txtDocno);
    Bind(u8("docdate"), txtDocdate);
    useSeries(txtDocno, [this] { return SettlementStore(conn(), m_side).numberSource(); });
    txtPersonid = AddLookupField(k.personCaption, u8("txtPersonid"), u8("lblPersonname"), k.person, u8("personid"));
    txtPersonid->setTitled(true);

    QHBoxLayout* typeRow = nullptr;
    QWidget* typeBox = rowBox(typeRow);
    txtTaxno = new QLineEdit(typeBox);
    txtTaxno->setObjectName(u8("txtTaxno"));
    txtTaxno->setMaxLength(20);
    typeRow->addWidget(txtTaxno);
    typeRow->addSpacing(12);
    typeRow->addWidget(new QLabel(u8("ประเภท"), typeBox));
    cboProductType = new QComboBox(typeBox);
    cboProductType->setObjectName(u8("cboProductType"));
    cboProductType->addItems({u8("สินค้า"), u8("บริการ")});
    cboTaxType = new QComboBox(typeBox);
    cboTaxType->setObjectName(u8("cboTaxType"));
    us_fill_persontype(cboTaxType);
    typeRow->addWidget(cboProductType);
    typeRow->addWidget(cboTaxType);
    typeRow->addStretch();
    AddField(u8("เลขที่ใบกำกับ"), typeBox);
    txtDescription = new QLineEdit(Body());
    txtDescription->setObjectName(u8("txtDescription"));
    txtDescription->setMaxLength(200);
    AddField(u8("อธิบาย"), txtDescription);
    FillField(txtDescription);

    QHBoxLayout* billRow = nullptr;
    QWidget* billBox = rowBox(billRow);
    txtHoldBill = new Inkfield(billBox);
    txtHoldBill->setObjectName(u8("txtHoldBill"));
    txtHoldBill->setMaxLength(20);
    connect(txtHoldBill, &Inkfield::cmdFindClick, this, &SettlementForm::findBill);
    connect(txtHoldBill, &Inkfield::cmdAddClick, this, [this] { showMasterForm(kind().billWindow); });
    cmdHoldBill = new QPushButton(u8("แสดง"), billBox);
    cmdHoldBill->setObjectName(u8("cmdHoldBill"));
    billRow->addWidget(txtHoldBill);
    billRow->addWidget(cmdHoldBill);
    if (ar) {
        chkDetail = new QCheckBox(u8("พิมพ์ฟอร์มเหมือนใบส่งของ"), billBox);
        chkDetail->setObjectName(u8("chkDetail"));
        billRow->addSpacing(12);
        billRow->addWidget(chkDetail);
        // The tick is a printing preference and no part of the settlement, so it must not make the
        // document count as changed. It is kept in the user's settings, and ClearData() reads it
        // back.
        IgnoreChanges(chkDetail);
        connect(chkDetail, &QCheckBox::toggled, this, [this](bool on) {
            if (ready()) SaveSetting(kAppTitle, kind().windowName, u8("ROWDESC"), on ? u8("1") : u8("0"));
        });
    }
    billRow->addStretch();
    AddField(k.billCaption, billBox);

    QHBoxLayout* range = nullptr;
    QWidget* rangeBox = rowBox(range);
    txtSaledate[0] = date("txtSaledate_0");
    txtSaledate[1] = date("txtSaledate_1");
    cmdShowlist = new QPushButton(u8("แสดง"), rangeBox);
    cmdShowlist->setObjectName(u8("cmdShowlist"));
    range->addWidget(txtSaledate[0]);
    range->addWidget(new QLabel(u8("ถึง"), rangeBox));
    range->addWidget(txtSaledate[1]);
    range->addWidget(cmdShowlist);
    cmdAr_remain = new QPushButton(ar ? u8("ลูกหนี้ค้างชำระ") : u8("เจ้าหนี้ค้างชำระ"), rangeBox);
    cmdAr_remain->setObjectName(ar ? u8("cmdAr_remain") : u8("cmdAp_remain"));
    range->addWidget(cmdAr_remain);
    cmdCalc = new QPushButton(u8("คำนวน"), rangeBox);
    cmdCalc->setObjectName(u8("cmdCalc"));
    cmdCalc->setToolTip(ar ? u8("คำนวน รายการรับชำระ") : u8("คำนวน รายการจ่ายชำระ"));
    range->addWidget(cmdCalc);
    range->addStretch();
    // A full row keeps each box at its own width.
    for (QWidget* w : {static_cast<QWidget*>(txtHoldBill), static_cast<QWidget*>(txtSaledate[0]),
                       static_cast<QWidget*>(txtSaledate[1])})
        w->setMinimumWidth(w->sizeHint().width());
    AddField(u8("วันที่ตั้งหนี้"), rangeBox);
    // The two dates only choose which debts to list. document() does not read them, so changing
    // them leaves nothing to save.
    for (DateBox* b : txtSaledate) IgnoreChanges(b);

    SSTab1 = new QTabWidget(Body());
    SSTab1->setObjectName(u8("SSTab1"));
    auto* linesPage = new QWidget(SSTab1);
    auto* lg = new QGridLayout(linesPage);
    lg->setContentsMargins(4, 4, 4, 4);
    Matrixpad1 = new LineGrid(Settlement::lineDescriptor(), u8("Matrixpad1"), linesPage);
    lg->addWidget(Matrixpad1, 0, 0, 1, 4);
    txttotal = Matrixpad1->totalBox(settleline::Payment);
    txttotal->setObjectName(u8("txttotal"));
    // The total is worked out from the payment column, so its changes are not edits of their own.
    IgnoreChanges(txttotal);

    SSTab2 = new QTabWidget(linesPage);
    SSTab2->setObjectName(u8("SSTab2"));
    lg->addWidget(SSTab2, 1, 0, 1, 4);
    auto* payPage = new QWidget(SSTab2);
    auto* pg = new QGridLayout(payPage);
    pg->setContentsMargins(4, 2, 4, 2);
    pg->setVerticalSpacing(2);
    txtDiscount_percent = namedNumberBox(payPage, "txtDiscount_percent");
    txtdiscount = namedNumberBox(payPage, "txtdiscount");
    txtGrandTotal = namedNumberBox(payPage, "txtGrandTotal");
    // Locked because followTotals() writes it from the settlement's lines and amounts.
    txtGrandTotal->setLocked(true);
    txtpay_chash = namedNumberBox(payPage, "txtpay_chash");
    txtpay_cheque = namedNumberBox(payPage, "txtpay_cheque");
    txtpay_transfer = namedNumberBox(payPage, "txtpay_transfer");
    txtpay_cheque->setLocked(true);  // the cheque page's total and the transfer page's amount
    txtpay_transfer->setLocked(true);
    txtpay_other = namedNumberBox(payPage, "txtpay_other");
    txtpay_psd = namedNumberBox(payPage, "txtpay_psd");
    txtincome_other = namedNumberBox(payPage, "txtincome_other");
    chkPayConvention = namedCheckBox(payPage, "chkPayConvention", u8("เจ้าหนี้จ่ายค่าธรรมเนียม"));
    auto* discountBox = new QWidget(payPage);
    auto* dl = new QHBoxLayout(discountBox);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(txtDiscount_percent);
    dl->addWidget(new QLabel(u8("%"), discountBox));
    dl->addWidget(txtdiscount, 1);
    // Three columns of three rows: what is due, how it is paid, and the rest.
    const auto place = [](QGridLayout* g, QWidget* page, const QString& caption, QWidget* box, int row, int column) {
        // Each logical column takes two grid columns, caption then box: column 2 puts its caption
        // in grid column 4 and its box in 5. That is why the stretch below goes to columns 1, 3
        // and 5.
        g->addWidget(new QLabel(caption, page), row, column * 2);
        g->addWidget(box, row, column * 2 + 1);
    };
    place(pg, payPage, u8("หัก ส่วนลด (%)"), discountBox, 0, 0);
    auto* cashBox = new QWidget(payPage);  // its "<--" joins it once the pages exist
    auto* cashRow = new QHBoxLayout(cashBox);
    cashRow->setContentsMargins(0, 0, 0, 0);
    cashRow->addWidget(txtpay_chash, 1);
    place(pg, payPage, u8("เงินสด"), cashBox, 0, 1);
    place(pg, payPage, u8("ยอดรวมทั้งสิ้น"), txtGrandTotal, 1, 0);
    place(pg, payPage, ar ? u8("เช็ครับ") : u8("เช็คจ่าย"), txtpay_cheque, 1, 1);
    place(pg, payPage, ar ? u8("ภาษีถูกหัก ณ  ที่จ่าย") : u8("ภาษีหัก ณ  ที่จ่าย"), txtpay_psd, 2, 0);
    place(pg, payPage, u8("เงินโอน"), txtpay_transfer, 2, 1);
    place(pg, payPage, u8("รายได้อื่น ๆ"), txtincome_other, 0, 2);
    place(pg, payPage, u8("ค่าใช้จ่ายอื่น ๆ"), txtpay_other, 1, 2);
    for (int c : {1, 3, 5}) pg->setColumnStretch(c, 1);
    SSTab2->addTab(payPage, u8("  การชำระ  "));

    auto* vatPage = new QWidget(SSTab2);
    auto* vg = new QGridLayout(vatPage);
    vg->setContentsMargins(4, 2, 4, 2);
    vg->setVerticalSpacing(2);
    chkMasVat = namedCheckBox(vatPage, "chkMasVat", u8("Ref. ภาษีเดิม"));
    cboVatType = new QComboBox(vatPage);
    cboVatType->setObjectName(u8("cboVatType"));
    us_fill_vattype(cboVatType);
    txtvatrate = namedNumberBox(vatPage, "txtvatrate");
    txtbasecal = namedNumberBox(vatPage, "txtbasecal");
    txtbasecal->setLocked(true);
    txtBaseVat = namedNumberBox(vatPage, "txtBaseVat");
    txtAmountvat = namedNumberBox(vatPage, "txtAmountvat");
    txtTaxdate = namedDateBox(vatPage, "txtTaxdate");
    cmdCalVat = new QPushButton(u8("C"), vatPage);
    cmdCalVat->setObjectName(u8("cmdCalVat"));
    cmdCalVat->setToolTip(u8("คำนวนภาษีมูลค่าเพิ่ม"));
    auto* baseBox = new QWidget(vatPage);
    auto* bl = new QHBoxLayout(baseBox);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(txtBaseVat, 1);
    bl->addWidget(cmdCalVat);
    place(vg, vatPage, QString(), chkMasVat, 0, 0);
    place(vg, vatPage, u8("ประเภทภาษี"), cboVatType, 1, 0);
    place(vg, vatPage, u8("อัตราภาษี (%)"), txtvatrate, 2, 0);
    place(vg, vatPage, u8("ยอดคำนวนภาษี"), txtbasecal, 0, 1);
    place(vg, vatPage, u8("ฐานภาษี"), baseBox, 1, 1);
    place(vg, vatPage, u8("ภาษี"), txtAmountvat, 2, 1);
    place(vg, vatPage, u8("วันที่ใบกำกับ"), txtTaxdate, 0, 2);
    for (int c : {1, 3, 5}) vg->setColumnStretch(c, 1);
    vg->setRowStretch(3, 1);
    SSTab2->addTab(vatPage, u8("  ภาษีมูลค่าเพิ่ม  "));

    auto* remarkPage = new QWidget(SSTab2);
    auto* rl = new QVBoxLayout(remarkPage);
    rl->setContentsMargins(4, 2, 4, 2);
    rl->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        txtRemark[i] = new QLineEdit(remarkPage);
        txtRemark[i]->setObjectName(QStringLiteral("txtRemark_%1").arg(i + 1));
        txtRemark[i]->setMaxLength(200);
        rl->addWidget(txtRemark[i]);
    }
    rl->addStretch();
    SSTab2->addTab(remarkPage, u8("  หมายเหตุ  "));
    lg->setRowStretch(0, 1);
    SSTab1->addTab(linesPage, u8("  รายการ  "));

    PaymentTabs::Form payForm;
    payForm.ready = [this] { return ready(); };
    payForm.payCheque = txtpay_cheque;
    payForm.payTransfer = txtpay_transfer;
    payForm.payConvention = chkPayConvention;
    // The payment source is given functions and not values, so it sees the document as it stands
    // when it asks. Its key is empty for a new settlement and the stored number for one being
    // edited.
    paymentTabs = new PaymentTabs(
        conn(),
        std::make_unique<SettlementPayment>(
            conn(), m_side, [this] { return document(); }, [this] { return IsAddNew() ? QString() : LoadedKey(); }),
        std::move(payForm), SSTab1);
    IgnoreChanges(paymentTabs->transferPage);  // the pages tell the user's changes themselves
    IgnoreChanges(paymentTabs->chequePage);
    connect(paymentTabs, &PaymentTabs::changed, this, [this] { MarkChanged(); });
    SSTab1->addTab(paymentTabs->transferPage, u8("  เงินโอน  "));
    // Works from the cash payments of the current document and fills either the cash box or the
    // transfer amount. It creates both buttons itself, and they are placed beside their boxes
    // below: index 0 for cash, index 1 for the transfer.
    paymentRemainder = new PaymentRemainder(
        payPage, [this] { return settlementCashPayments(document()); }, txtpay_chash, paymentTabs->txtAmount);
    cashRow->addWidget(paymentRemainder->cmdAutoPrice[0]);
    {
        // The transfer's "<--" beside the transfer page's amount.
        auto* g = qobject_cast<QGridLayout*>(paymentTabs->transferPage->layout());
        int r = 0, c = 0, rs = 0, cs = 0;
        // The cell has to be looked up before the amount box moves. Adding the box to the new row
        // takes it out of the page's grid, and its position could then no longer be found. The row
        // with box and button then goes into that same cell.
        g->getItemPosition(g->indexOf(paymentTabs->txtAmount), &r, &c, &rs, &cs);
        auto* amountBox = new QWidget(paymentTabs->transferPage);
        auto* al = new QHBoxLayout(amountBox);
        al->setContentsMargins(0, 0, 0, 0);
        al->addWidget(paymentTabs->txtAmount, 1);
        paymentRemainder->cmdAutoPrice[1]->setParent(amountBox);
        al->addWidget(paymentRemainder->cmdAutoPrice[1]);
        g->addWidget(amountBox, r, c);
    }
    connect(paymentRemainder, &PaymentRemainder::changed, this, [this] { MarkChanged(); });
    SSTab1->addTab(paymentTabs->chequePage, ar ? u8("  เช็ครับ  ") : u8("  เช็คจ่าย  "));

    LedgerPageOptions ledger;
    ledger.description = txtDescription;
    ledger.followsDescription = false;
    ledger.personName = [this] { return txtPersonid->label()->text().trimmed(); };
    // The voucher source calls document() whenever it needs the settlement, so a proposal reflects
    // what is on the form and not the last saved state.
    addLedgerPage(SSTab1, std::make_unique<SettlementVoucherSource>(conn(), [this] { return document(); }), ledger);
    AddRow(SSTab1, true);

    // Runs for a cell the user edits; followLine reacts to the document number column and leaves
    // the others alone.
    Matrixpad1->setLineRule([this](DocumentLine& line, int column, const QVariant&) { followLine(line, column); });
    connect(Matrixpad1, &LineGrid::changed, this, [this] {
        MarkChanged();
        followTotals();
    });
    // A deleted row may have been the first document: its terms are read again.
    connect(Matrixpad1->cmdDelRow, &QPushButton::clicked, this, [this] {
        if (ready() && !chkMasVat->isChecked()) followFirstDocument();
    });
    // There is no ready() test here, because the shown totals must also be right while a stored
    // settlement is being filled in. followTotals() itself holds back the VAT and ledger steps in
    // that state.
    for (TallyField* box : {txtDiscount_percent, txtdiscount, txtpay_chash, txtpay_cheque, txtpay_transfer,
                            txtpay_other, txtpay_psd, txtincome_other})
        connect(box, &TallyField::Change, this, [this] { followTotals(); });
    connect(cboProductType, &QComboBox::currentIndexChanged, this, [this] {
        // Runs before the ready() test, so the VAT page is opened or closed correctly for a stored
        // settlement too.
        followVatPage();
        if (!ready()) return;
        MarkChanged();
        // A receipt's tax invoice is its own number and date (the company's sales setting).
        if (cboProductType->currentIndex() == 1 && taxFollowsDocno()) {
            txtTaxno->setText(txtDocno->text());
            txtTaxdate->setText(txtDocdate->Text());
        }
        followTotals();
    });
    // The order matters on unticking. followTotals() recalculates the VAT only when the base has
    // moved from the 0 shown while the documents gave the VAT. If the new base is also 0 nothing
    // has moved, and the documents' VAT would stay in the boxes without the call that follows.
    connect(chkMasVat, &QCheckBox::toggled, this, [this](bool fromDocuments) {
        followVatPage();
        if (!ready()) return;
        MarkChanged();
        followTotals();
        if (!fromDocuments) followVat();  // the documents' VAT goes, also for a base of 0
    });
    connect(cboVatType, &QComboBox::currentIndexChanged, this, [this] {
        if (!ready()) return;
        MarkChanged();
        followVat();
    });
    connect(txtvatrate, &TallyField::Change, this, [this] {
        if (ready()) followVat();
    });
    // A base or VAT typed by hand goes to the ledger page only. Nothing is recalculated here, so
    // the typed figures stay.
    for (TallyField* box : {txtBaseVat, txtAmountvat})
        connect(box, &TallyField::Change, this, [this] {
            if (ready()) ledgerTab->followDocument();
        });
    // Another person or bill: the lines listed for the last one go, and the totals with them.
    connect(txtPersonid->box(), &Inkfield::Change, this, &SettlementForm::clearLines);
    connect(txtHoldBill, &Inkfield::Change, this, &SettlementForm::clearLines);
    // The tax invoice follows the number and date typed: on a receipt of services when the
    // company's tax invoices are numbered as receipts, on a payment its date always.
    connect(txtDocno, &QLineEdit::textChanged, this, [this] {
        if (ready() && cboProductType->currentIndex() == 1 && taxFollowsDocno()) txtTaxno->setText(txtDocno->text());
    });
    connect(txtDocdate, &DateBox::Change, this, [this] {
        if (!ready()) return;
        if (m_side == Side::Purchase || (cboProductType->currentIndex() == 1 && taxFollowsDocno()))
            txtTaxdate->setText(txtDocdate->Text());
    });
    connect(cmdCalVat, &QPushButton::clicked, this, &SettlementForm::cmdCalVat_Click);
    connect(cmdShowlist, &QPushButton::clicked, this, &SettlementForm::cmdShowlist_Click);
    connect(cmdHoldBill, &QPushButton::clicked, this, &SettlementForm::cmdHoldBill_Click);
    connect(cmdAr_remain, &QPushButton::clicked, this, &SettlementForm::cmdAr_remain_Click);
    connect(cmdCalc, &QPushButton::clicked, this, &SettlementForm::cmdCalc_Click);
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* page = SSTab1->widget(index);
        if (!ready() || page == ledgerTab) return;  // the ledger page is the base's
        if (page == paymentTabs->transferPage) {
            paymentTabs->txtAcc_bookid->setFocus();
        } else if (page == paymentTabs->chequePage) {
            paymentTabs->grd_Cheque->setFocus();
        } else {
            Matrixpad1->setFocus();
        }
    });
    // The array follows the order in which the tabs were added: payment, VAT, remarks. A new tab
    // needs its entry at the same index. The lower bound covers the index of -1 that a tab widget
    // gives when it has no current page.
    connect(SSTab2, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* const first[] = {txtpay_chash, cboVatType, txtRemark[0]};
        if (index >= 0 && index < 3) first[index]->setFocus();
    });

    DocumentLineSet set;
    set.name = u8("us_MoveDetail2DB");
    set.loadName = u8("us_MoveDetail2FM");
    set.rowsName = u8("รายการเอกสาร");
    set.lines = Settlement::lineDescriptor();
    set.editor = Matrixpad1;
    set.lengthsFrom = k.lineTable;
    // Loads the whole settlement and hands over its lines; a number that is not found gives no
    // lines.
    set.load = [this](Connection& c, const QVariantList& key) {
        const std::optional<Settlement> s = SettlementStore(c, m_side).load(key.value(0).toString());
        return s ? s->lines : DocumentLines();
    };
    // document() fetches its lines through this handle, so the set must be added before anything
    // asks for a complete settlement.
    m_linesSet = addLineSet(set);
    addPage(ar ? DocumentPage::ChequesReceived : DocumentPage::ChequesPaid, paymentTabs->chequePage);
    addField(u8("docno"), txtDocno);
    addField(u8("docdate"), txtDocdate);
    addField(u8("personid"), txtPersonid->box());
    addField(u8("holdbill"), txtHoldBill);
    addField(u8("taxdate"), txtTaxdate);
    addField(u8("pay_chash"), txtpay_chash);
    addField(u8("pay_cheque"), txtpay_cheque);
    addField(u8("vatrate"), txtvatrate);
    addField(u8("discount_percent"), txtDiscount_percent);
    addField(u8("acc_bookid"), paymentTabs->txtAcc_bookid);
}

// ---- the value --------------------------------------------------------------------------------

Settlement SettlementForm::document() const {
    // This and showDocument() are a pair. A field added to the settlement has to be read here and
    // shown there, or editing a stored settlement would save it without its value.
    Settlement s;
    s.side = m_side;
    s.docno = txtDocno->text().trimmed();
    // An empty box becomes a null date, so the checks can tell that no date was given.
    s.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    s.taxno = txtTaxno->text().trimmed();
    // True only on a sales settlement with the company setting on, a tax number given and both
    // numbers equal. With R15 in both boxes it is true; with R15 and T7 the tax number is the
    // user's own and it is false.
    s.taxnoFollowsDocno = taxFollowsDocno() && !s.taxno.isEmpty() && s.taxno == s.docno;
    s.personid = txtPersonid->box()->Text().trimmed();
    s.description = txtDescription->text().trimmed();
    s.holdbill = txtHoldBill->Text().trimmed();
    s.productType = cboProductType->currentIndex() < 0 ? 0 : cboProductType->currentIndex();
    s.taxType = qMax(0, cboTaxType->currentIndex());
    s.taxdate = txtTaxdate->IsEmpty() ? QDate() : txtTaxdate->Date();
    // Kept apart from the date itself, so that text which is no date can be told from a box left
    // empty.
    s.taxdateUnreadable = !txtTaxdate->IsValid();
    // The VAT page is tab 1 and is enabled for services only, so the tax date counts as asked for
    // exactly when the user can reach it.
    s.taxdateAsked = SSTab2->isTabEnabled(1);
    s.vatType = qMax(0, cboVatType->currentIndex());
    s.vatRate = txtvatrate->Value();
    s.vatFromDocuments = chkMasVat->isChecked();
    s.typedBaseVat = txtBaseVat->Value();
    s.typedVat = txtAmountvat->Value();
    s.discount = txtdiscount->Value();
    s.discountPercent = txtDiscount_percent->Value();
    s.remark1 = txtRemark[0]->text();
    s.remark2 = txtRemark[1]->text();
    s.remark3 = txtRemark[2]->text();
    s.payCash = txtpay_chash->Value();
    s.payOther = txtpay_other->Value();
    s.payWithholding = txtpay_psd->Value();
    s.incomeOther = txtincome_other->Value();
    s.feeBySeller = chkPayConvention->isChecked();
    // The cheque total and the transfer amount come from their own pages, read once. The locked
    // boxes on the payment page only repeat them.
    const BankPayments bank = paymentTabs->read();
    s.transferBookId = bank.transferBookId;
    s.payTransfer = bank.transfer;
    s.transferFee = bank.fee;
    s.cheques = bank.cheques;
    s.payCheque = bank.cheque;
    s.ledger = ledgerTab->entry();
    s.emprec = gobjUser ? gobjUser->EmpID() : QString();
    s.version = m_shownVersion;  // what the save compares with the stored header
    s.lines = lines(m_linesSet);
    return s;
}

// The number, date and person are bound fields shown by the base, and the lines come through the
// line set, so none of them are set here. The bank details go to PaymentTabs as one value, and the
// dependent locks and totals are refreshed once everything is in place.
void SettlementForm::showDocument(const Settlement& s) {
    txtTaxno->setText(s.taxno);
    txtDescription->setText(s.description);
    txtHoldBill->setText(s.holdbill);
    // Any stored type other than 1 is shown as goods, the first item.
    cboProductType->setCurrentIndex(s.productType == 1 ? 1 : 0);
    cboTaxType->setCurrentIndex(qBound(0, s.taxType, cboTaxType->count() - 1));
    txtTaxdate->setDate(s.taxdate);
    cboVatType->setCurrentIndex(qBound(0, s.vatType, cboVatType->count() - 1));
    txtvatrate->setValue(s.vatRate);
    chkMasVat->setChecked(s.vatFromDocuments);
    txtBaseVat->setValue(s.baseVat());
    txtAmountvat->setValue(s.vat());
    txtDiscount_percent->setValue(s.discountPercent);
    txtdiscount->setValue(s.discountTaken());
    txtRemark[0]->setText(s.remark1);
    txtRemark[1]->setText(s.remark2);
    txtRemark[2]->setText(s.remark3);
    txtpay_chash->setValue(s.payCash);
    txtpay_other->setValue(s.payOther);
    txtpay_psd->setValue(s.payWithholding);
    txtincome_other->setValue(s.incomeOther);
    chkPayConvention->setChecked(s.feeBySeller);
    BankPayments bank;
    bank.transferBookId = s.transferBookId;
    bank.transfer = s.payTransfer;
    bank.fee = s.transferFee;
    bank.cheques = s.cheques;
    bank.cheque = s.payCheque;
    paymentTabs->show(bank);
    // The page is reset first so that nothing of the voucher shown before remains under the new
    // one.
    ledgerTab->reset();
    ledgerTab->showEntry(s.ledger);
    followVatPage();
    followTotals();
}

// Takes one snapshot of the document, then writes the discount, the grand total and the VAT
// calculation base from it. Only when the form is ready does it go on to the VAT boxes and the
// ledger page. It may be called freely, since it ends with the same figures when nothing has
// changed.
void SettlementForm::followTotals() {
    try {
        const Settlement s = document();
        // A percent other than 0 gives the discount; 0 leaves a typed amount alone.
        if (!s.discountPercent.isZero()) {
            // The discount box's Change is connected to this method, so writing it unblocked would
            // start the calculation again from inside itself.
            const QSignalBlocker quiet(txtdiscount);
            txtdiscount->setValue(s.discountTaken());
        }
        txtGrandTotal->setValue(s.grandTotal());
        // When the documents supply the VAT there is nothing to calculate, and the base shows 0.
        const Decimal base = s.vatFromDocuments ? Decimal() : s.calculationBase();
        // The box itself remembers the previous base, so the comparison has to come before the new
        // value is written. A base going from 1000 to 1500 has moved and renews the VAT; a change
        // of cash paid that leaves it at 1000 keeps a VAT typed by hand.
        const bool baseMoved = base != txtbasecal->Value();
        txtbasecal->setValue(base);
        // A stored settlement shows the VAT it was saved with; a VAT typed by hand stays
        // until its base moves.
        if (ready()) {
            if (s.vatFromDocuments) {
                // Both boxes would tell the ledger page through their Change hooks. With the
                // signals blocked, the page is told once at the end, when base and VAT agree.
                const QSignalBlocker quietBase(txtBaseVat), quietVat(txtAmountvat);
                txtBaseVat->setValue(s.baseVat());
                txtAmountvat->setValue(s.vat());
            } else if (baseMoved) {
                followVat();
            }
            ledgerTab->followDocument();
        }
    } catch (const std::exception& e) {
        // A percent or rate the arithmetic refuses leaves the totals as they were.
        us_show_error(u8("us_calc_total"), e);
    }
}

// Splits the calculation base shown in txtbasecal by the rate and VAT type. It reads that box and
// not a fresh document, so followTotals() must have set it first. While the documents give the VAT
// it does nothing, because the two boxes then hold the documents' figures.
void SettlementForm::followVat() {
    if (chkMasVat->isChecked()) return;
    try {
        const VatSplit v = splitVat(txtbasecal->Value(), txtvatrate->Value(), cboVatType->currentIndex());
        const QSignalBlocker quietBase(txtBaseVat), quietVat(txtAmountvat);
        txtBaseVat->setValue(v.base);
        txtAmountvat->setValue(v.vat);
    } catch (const std::exception& e) {
        us_show_error(u8("us_calc_vat"), e);
    }
    // Comes after the blocked writes, so the ledger page sees the new base and VAT together.
    if (ready()) ledgerTab->followDocument();
}

// Two separate rules: the VAT page is open for services only, and its base and VAT can be typed
// only while the documents' own VAT is not used. It changes no amount, so it can run at any time.
void SettlementForm::followVatPage() {
    const bool services = cboProductType->currentIndex() == 1;
    SSTab2->setTabEnabled(1, services);
    const bool typed = !chkMasVat->isChecked();
    txtBaseVat->setLocked(!typed);
    txtAmountvat->setLocked(!typed);
}

// Unlike followVat(), this starts from the base and VAT standing in the boxes and not from
// txtbasecal. The signals are left on, so the boxes' Change hooks carry the result to the ledger
// page.
void SettlementForm::cmdCalVat_Click() {
    try {
        const VatSplit v = recalculatedVat({txtBaseVat->Value(), txtAmountvat->Value()}, txtvatrate->Value(),
                                           cboVatType->currentIndex());
        txtBaseVat->setValue(v.base);
        txtAmountvat->setValue(v.vat);
        MarkChanged();
    } catch (const std::exception& e) {
        us_show_error(u8("cmdCalVat_Click"), e);
    }
}

// Replaces whatever lines were there. The grid is filled first because followFirstDocument() reads
// the lines back through document(), and the totals come last so that they use the product type,
// VAT type and rate it has just set.
void SettlementForm::setLines(const QVector<OpenDebt>& debts) {
    DocumentLines lines;
    for (const OpenDebt& d : debts) lines << Settlement::lineOf(d);
    Matrixpad1->setLines(lines);
    MarkChanged();
    followFirstDocument();
    followTotals();
}

// The settlement takes its product type, VAT type and rate from the first written line's document.
// If there is no line, no key or no stored terms, only the product type returns to the company
// default and the VAT type and rate stay as they are.
void SettlementForm::followFirstDocument() {
    try {
        const DocumentLines lines = document().writtenLines();
        const std::optional<DebtKey> key = lines.isEmpty() ? std::nullopt : Settlement::keyOf(lines.first());
        const std::optional<DocumentVatTerms> terms =
            key ? settledDocumentVat(conn(), m_side, txtPersonid->box()->Text(), *key) : std::nullopt;
        if (!terms) {
            cboProductType->setCurrentIndex(qBound(0, int(gobjKeelwork().producttype()), cboProductType->count() - 1));
            return;
        }
        cboProductType->setCurrentIndex(terms->productType == 1 ? 1 : 0);
        cboVatType->setCurrentIndex(qBound(0, terms->vatType, cboVatType->count() - 1));
        txtvatrate->setValue(terms->vatRate);
    } catch (const std::exception& e) {
        us_show_error(u8("us_filldetailvat"), e);
    }
}

// Lines belong to one person and one bill, so a change of either empties them. The ready() test is
// essential: showing a stored settlement sets the bill box too, and its own lines must survive
// that.
void SettlementForm::clearLines() {
    if (!ready() || Matrixpad1->lines().isEmpty()) return;
    Matrixpad1->setLines({});
    followTotals();
}

void SettlementForm::findBill() {
    if (txtPersonid->box()->Text().trimmed().isEmpty()) {
        MsgBox(u8("โปรดระบุ") + kind().personCaption + u8(".."), MsgStyle::Information, kAppTitle);
        txtPersonid->box()->SetFocus();
        return;
    }
    const CodeSearch& search = kind().billSearch;
    const QString before = txtHoldBill->Text();
    // The search is narrowed to the bills that openBillCondition allows for this side and person,
    // which is why a person has to be given first.
    const QString picked = SearchData(search.sql, openBillCondition(m_side, txtPersonid->box()->Text()), search.field,
                                      before, search.captions, search.title, search.column);
    // Changing the text of this box clears the lines. Picking the same bill again, or getting the
    // old text back from the search, therefore leaves them alone.
    if (picked != before) txtHoldBill->setText(picked);
    txtHoldBill->SetFocus();
}

// Shared by the buttons that list debts. When it answers false the user has already been told and
// the focus set, so the caller just returns.
bool SettlementForm::personGiven() {
    if (!txtPersonid->box()->Text().trimmed().isEmpty()) return true;
    MsgBox(u8("โปรดระบุ") + kind().personCaption + u8(".."), MsgStyle::Information, kAppTitle);
    txtPersonid->box()->setFocus(Qt::OtherFocusReason);
    return false;
}

// A new number starts from a blank line, so the key and amounts of the document named before
// cannot stay under it. If a row held 500 for one document and a number matching nothing is typed,
// the row keeps that number with no amount. The IsFilling() test keeps stored lines from being
// replaced by what is open today.
void SettlementForm::followLine(DocumentLine& line, int column) {
    if (column != settleline::DocnoRef || IsFilling()) return;
    const QString typed = line.text(settleline::DocnoRef).trimmed();
    DocumentLine blank = blankLine(Settlement::lineDescriptor());
    blank.setText(settleline::DocnoRef, typed);
    if (typed.isEmpty()) {
        line = blank;
        return;
    }
    try {
        // The person's own debts only.
        const std::optional<OpenDebt> found =
            typedOpenDebt(conn(), m_side, txtPersonid->box()->Text().trimmed(), typed);
        line = found ? Settlement::lineOf(*found) : blank;
    } catch (const std::exception& e) {
        line = blank;
        us_show_error(u8("uf_fill_allselect_Err"), e);
    }
}

void SettlementForm::cmdShowlist_Click() {
    // Each date with its own message, before the person.
    const QString noDate[] = {u8("โปรดระบุวันที่ตั้งหนี้ริ่มต้น.."), u8("โปรดระบุวันที่ตั้งหนี้สิ้นสุด..")};
    for (int i = 0; i < 2; ++i)
        if (txtSaledate[i]->IsEmpty() || !txtSaledate[i]->Date().isValid()) {
            MsgBox(noDate[i], MsgStyle::Information, kAppTitle);
            txtSaledate[i]->setFocus(Qt::OtherFocusReason);
            return;
        }
    if (!personGiven()) return;
    try {
        // No key list is given here, so the person and the two dates alone choose the debts.
        const QVector<OpenDebt> debts = OpenDebts(conn(), m_side)
                                            .list({txtPersonid->box()->Text().trimmed(), txtSaledate[0]->Date(),
                                                   txtSaledate[1]->Date(), std::nullopt});
        // The lines are set before the message, so a range without debts also empties the grid.
        setLines(debts);
        if (debts.isEmpty()) MsgBox(u8("ไม่พบข้อมูลตามเงื่อนไขที่ระบุ .."), MsgStyle::Information, kAppTitle);
    } catch (const std::exception& e) {
        us_show_error(u8("us_MoveDetail2FM"), e);
    }
}

// Fills the lines from a bill in three steps: load the bill and check whose it is, collect the
// keys of its lines, then read which of those debts are still open. A debt that is no longer open
// simply yields no line.
void SettlementForm::cmdHoldBill_Click() {
    if (!personGiven()) return;
    const QString billno = txtHoldBill->Text().trimmed();
    if (billno.isEmpty()) {
        MsgBox(u8("โปรดระบุ") + kind().billCaption + u8(".."), MsgStyle::Information, kAppTitle);
        txtHoldBill->SetFocus();
        return;
    }
    try {
        const QString person = txtPersonid->box()->Text().trimmed();
        const std::optional<BillDocument> bill = BillStore(conn(), m_side).load(billno);
        // Another person's bill is none of this settlement's.
        if (!bill || bill->personid.trimmed().compare(person, Qt::CaseInsensitive) != 0) {
            MsgBox(u8("ไม่พบข้อมูลตามเงื่อนไขที่ระบุ .."), MsgStyle::Information, kAppTitle);
            return;
        }
        QVector<DebtKey> keys;
        for (const DocumentLine& l : bill->lines)
            if (const std::optional<DebtKey> key = BillDocument::keyOf(l)) keys << *key;
        // What is open now, never more than the bill asked for.
        QVector<OpenDebt> debts = OpenDebts(conn(), m_side).list({person, {}, {}, keys});
        DocumentLines lines;
        // Each open debt is matched with its bill line by the whole identity: class, module, kind
        // and number. The number alone would not do, as several debts can share one. Letter case
        // is ignored in the texts.
        for (const OpenDebt& d : debts) {
            DocumentLine line = Settlement::lineOf(d);
            for (const DocumentLine& l : bill->lines) {
                const std::optional<DebtKey> key = BillDocument::keyOf(l);
                if (!key || !(key->classCode() == d.key.classCode() &&
                              key->module.compare(d.key.module, Qt::CaseInsensitive) == 0 &&
                              key->kind.compare(d.key.kind, Qt::CaseInsensitive) == 0 &&
                              key->docno.compare(d.key.docno.trimmed(), Qt::CaseInsensitive) == 0))
                    continue;
                const Decimal asked = l.amount(billline::Holdbill);
                // A bill that asked 300 of a debt open at 500 pays 300. If it asked 500 and only
                // 200 is still open, the line keeps what lineOf gave it. Absolute values make the
                // rule work for negative amounts as well: -300 asked against -500 open pays -300.
                if (asked.abs() < d.open.abs()) line.setAmount(settleline::Payment, asked);
            }
            lines << line;
        }
        // Written directly and not through setLines(), which would rebuild the lines from the
        // debts and lose the amounts the bill asked for. The steps after it keep the same order as
        // there.
        Matrixpad1->setLines(lines);
        MarkChanged();
        followFirstDocument();
        followTotals();
        if (lines.isEmpty()) MsgBox(u8("ไม่พบข้อมูลตามเงื่อนไขที่ระบุ .."), MsgStyle::Information, kAppTitle);
    } catch (const std::exception& e) {
        us_show_error(u8("us_MoveDetail2FM"), e);
    }
}

// The dialog opens without blocking, so this method returns at once and the accepted hook does the
// rest. The person is captured by value and stays the one whose debts were listed.
void SettlementForm::cmdAr_remain_Click() {
    if (!personGiven()) return;
    const QString person = txtPersonid->box()->Text().trimmed();
    auto* dialog = new OpenDebtDialog(m_side, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Null dates leave the range open on both sides. On failure retrieve() has already shown its
    // message, and closing the dialog that was never shown releases it without the cancel
    // question.
    if (!dialog->retrieve(conn(), person, QDate(), QDate())) {
        dialog->close();
        return;
    }
    connect(dialog, &QDialog::accepted, this, [this, dialog, person] {
        try {
            // Reads the ticked debts again by key, so the lines carry the amounts open at the
            // moment of choosing and not those of the listing.
            setLines(OpenDebts(conn(), m_side).list({person, {}, {}, dialog->chosen()}));
        } catch (const std::exception& e) {
            us_show_error(u8("uf_fill_allselect_Err"), e);
        }
    });
    dialog->open();
}

// The payment typed on the first line is taken as the whole sum received or paid, and
// spreadPayment divides it over the lines. With 1000 typed and debts open at 600 and 300, 100 is
// left over. The divided lines are kept in that case too, and the message names the remainder.
void SettlementForm::cmdCalc_Click() {
    DocumentLines lines = Matrixpad1->lines();
    if (lines.isEmpty()) return;
    const Decimal left = spreadPayment(lines, lines.first().amount(settleline::Payment));
    Matrixpad1->setLines(lines);
    MarkChanged();
    followTotals();
    if (!left.isZero())
        MsgBox(u8("ยอดชำระเกินยอดค้างชำระ ") + left.format(2) + u8(" โปรดตรวจสอบอีกครั้ง.."), MsgStyle::Information,
               kAppTitle);
}

// ---- new settlement, showing ------------------------------------------------------------------

void SettlementForm::ClearData() {
    PostingDocumentForm::ClearData();
    SSTab1->setCurrentIndex(0);
    SSTab2->setCurrentIndex(0);
    // The cheque and transfer boxes are not in this list because PaymentTabs owns them and empties
    // them when it is shown an empty BankPayments below.
    for (TallyField* box : {txtDiscount_percent, txtdiscount, txtpay_chash, txtpay_other, txtpay_psd, txtincome_other,
                            txtBaseVat, txtAmountvat})
        box->setValue(Decimal());
    const cKeelwork& settings = gobjKeelwork();
    cboVatType->setCurrentIndex(0);
    txtvatrate->setValue(settings.vatrate());
    // A new settlement takes its VAT from the settled documents until the user unticks this.
    chkMasVat->setChecked(true);
    txtTaxdate->setDate(QDate());
    for (QLineEdit* box : txtRemark) box->clear();
    txtTaxno->clear();
    txtDescription->clear();
    txtHoldBill->setText(QString());
    cboTaxType->setCurrentIndex(0);
    cboProductType->setCurrentIndex(qBound(0, int(settings.producttype()), cboProductType->count() - 1));
    chkPayConvention->setChecked(false);
    paymentTabs->show(BankPayments{});
    ledgerTab->reset();
    // Posting is on by default. It is set after the reset so that the reset cannot undo it.
    ledgerTab->chkPostGL->setChecked(true);
    // Without a valid default date the settlement starts at today.
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
    if (chkDetail) chkDetail->setChecked(GetSetting(kAppTitle, kind().windowName, u8("ROWDESC"), u8("0")) == u8("1"));
    // Called outright because a combo or check box that already held its default gives no signal,
    // and the locks and totals would then be those of the last document.
    followVatPage();
    followTotals();
}

// The setting is read once and remembered, as this is asked on each keystroke in the number box. A
// failed read is reported once and remembered as false, so typing goes on without repeated
// messages. A purchase answers false without reading anything.
bool SettlementForm::taxFollowsDocno() const {
    if (m_side != Side::Sales) return false;
    if (!m_taxFollowsDocno) {
        try {
            m_taxFollowsDocno = cSaleConstant(conn()).docnosimilar();
        } catch (const std::exception& e) {
            us_show_error(u8("cSaleConstant"), e);
            m_taxFollowsDocno = false;
        }
    }
    return *m_taxFollowsDocno;
}

// Places the cursor on the first thing still to be filled in: the number when none was proposed,
// otherwise the supplier for a payment or the date for a receipt.
void SettlementForm::AfterAddNew() {
    SSTab1->setCurrentIndex(0);
    const bool proposed = NumberProposed();
    // For a proposed number the copy is made whatever the product type; the hook on typed numbers
    // copies for services only.
    if (proposed && taxFollowsDocno()) txtTaxno->setText(txtDocno->text());
    // A numbered payment starts at its supplier.
    QWidget* first = !proposed                  ? static_cast<QWidget*>(txtDocno)
                     : m_side == Side::Purchase ? static_cast<QWidget*>(txtPersonid->box())
                                                : txtDocdate;
    first->setFocus(Qt::OtherFocusReason);
}

// The base shows the bound columns, then the store loads the full settlement with its stored
// voucher entry. The version read here is what a later save or delete passes on, so it must belong
// to the settlement on screen. If the settlement cannot be found, the version is cleared and the
// other widgets are not touched.
void SettlementForm::MoveDb2FM(Recordset& rs) {
    PostingDocumentForm::MoveDb2FM(rs);
    const std::optional<Settlement> s = withStoredEntry(conn(), SettlementStore(conn(), m_side).load(LoadedKey()));
    m_shownVersion = s ? s->version : std::nullopt;
    if (s) showDocument(*s);
}

// ---- save and delete --------------------------------------------------------------------------

std::optional<DocumentFault> SettlementForm::checkDocument() {
    // The last argument tells the check that this is a new settlement whose number the save will
    // take, so the one on the form is not final.
    return checkSettlement(conn(), document(), IsAddNew() && TakesOwnNumber());
}

// The store checks the settlement again under the locks, takes its number and writes its
// postings: the voucher the ledger page holds, else the pattern's proposal.
QVariantList SettlementForm::writeDocument(RecordWrite& write) {
    const Settlement s = document();
    // The store works on write.conn and not on conn(), so its writes belong to the save in
    // progress. An empty old number marks a new settlement, and an edit passes the number it was
    // stored under.
    const TakenNumber taken =
        SettlementStore(write.conn, m_side)
            .save(s, write.isNew ? QString() : write.oldKey.value(0).toString(), m_number->proposed());
    m_number->showTaken(write, taken);
    // The number actually taken is the key of the saved settlement, and it may differ from the one
    // proposed on the form.
    return {taken.number};
}

// A settlement the store would refuse is refused before the question.
bool SettlementForm::AcceptDelete() {
    const std::optional<DocumentFault> fault = SettlementStore(conn(), m_side).deleteRefusal(LoadedKey());
    if (!fault) return true;
    MsgBox(fault->message, fault->warning ? MsgStyle::Exclamation : MsgStyle::Information, kAppTitle);
    return false;
}

void SettlementForm::removeDocument(RecordWrite& write) {
    // The version shown goes along with the number, as it does on a save, so the removal refers to
    // the settlement the user was looking at.
    SettlementStore(write.conn, m_side).remove(write.oldKey.value(0).toString(), m_shownVersion);
}

// The saved settlement on its paper form; the base has saved a new or changed one first.
// Like a delivery note, a receipt of one document prints on the template's ".AR5S" twin.
void SettlementForm::PrintDocument(const QVariantList& key) {
    // The check box exists on the sales side only; on a payment the pointer is null and this is
    // false.
    const bool deliveryNote = chkDetail && chkDetail->isChecked();
    // Read from the store and not from the widgets, so the paper carries what was saved, including
    // the final number.
    std::optional<Settlement> s = SettlementStore(conn(), m_side).load(key.value(0).toString());
    if (deliveryNote && s && s->writtenLines().size() > 1) {
        MsgBox(u8("สามารถทำรายการรับชำระได้ครั้งละหนึ่งเอกสารเท่านั้น..\r\n[พิมพ์ฟอร์มเหมือนใบส่งของ]"), MsgStyle::Exclamation,
               kAppTitle);
        PaperPrintEnded(false, false, false);  // told: nothing more to say
        return;
    }
    formprint::printOnPaperForm(
        *this, conn(), kind().printType,
        [&]() -> std::unique_ptr<formprint::PrintSource> {
            if (!s) return nullptr;
            // The settlement is moved into the print source, so this function can supply it only
            // once. The line count above has to be read before that.
            return std::make_unique<printsources::SettlementSource>(conn(), std::move(*s), deliveryNote);
        },
        {},
        [deliveryNote](const QString& name) {
            // A template named Receipt.ar5 becomes Receipt.AR5S, as the match ignores case, and a
            // name without that ending stays as it is. The name is copied first because replace()
            // changes the string it is called on.
            return deliveryNote ? QString(name).replace(u8(".AR5"), u8(".AR5S"), Qt::CaseInsensitive) : name;
        });
}
