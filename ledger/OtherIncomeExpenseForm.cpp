/*
 * Edits one other income or expense document, with amounts on the first tab and the ledger entry
 * on the second. document() gathers the boxes into a value that the check, the save, the recompute
 * and the voucher source use; showDocument() goes the other way. A typed amount runs recompute(),
 * which shows new totals and, where they touch the voucher, has the ledger page rebuilt. The
 * m_showing counter holds those handlers off while code fills the boxes, so a fill must raise it
 * and bring it down again. Loading, saving and removal go through OtherIncomeExpenseStore.
 */
#include "ledger/OtherIncomeExpenseForm.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "documents/otherincome/OtherIncomePageSource.h"
#include "documents/trading/PersonRules.h"
#include "formprint/DocumentPrint.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "pages/LedgerTab.h"
#include "printsources/otherincome/OtherIncomeExpenseSource.h"
#include "session/cUser.h"
#include "widgets/ChoiceLists.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"
#include "widgets/mFormUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QComboBox* namedCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The position of a list, clamped to its entries (a stored code past them selects none).
void choose(QComboBox* c, int position) { c->setCurrentIndex(position >= 0 && position < c->count() ? position : -1); }

}  // namespace

// The key is the document number followed by apprecord. Code below takes value(0) of a key as the
// number, and writeDocument returns its pair in this order, so the two must not be swapped.
RecordFormDescriptor OtherIncomeExpenseForm::Descriptor(OtherKind kind) {
    return kindDescriptor(otherKind(kind), {u8("docno"), u8("apprecord")});
}

OtherIncomeExpenseForm::OtherIncomeExpenseForm(OtherKind kind, QWidget* parent)
    : PostingDocumentForm(Descriptor(kind), parent), m_kind(kind) {
    const OtherKindRow& k = row();
    ScrollBody();

    // The header: number, date and product type; tax invoice, its date and the VAT mode;
    // the filing month and year.
    txtDocno = namedTextBox(Body(), "txtDocno");
    txtDocno->setMaxLength(15);
    Bind(u8("docno"), txtDocno);
    // The second key column has no visible control; this hidden box carries it for the binding,
    // and ClearData fills it with otherIncomeModule() for a new document.
    m_apprecord = new QLineEdit(Body());
    m_apprecord->setObjectName(u8("txtApprecord"));
    m_apprecord->setVisible(false);
    Bind(u8("apprecord"), m_apprecord);
    IgnoreChanges(m_apprecord);
    useSeries(txtDocno, [this] { return OtherIncomeExpenseStore(conn()).numberSource(m_kind); });
    txtDocdate = namedDateBox(Body(), "txtDocdate");
    cboProductType = namedCombo(Body(), "cboProductType");
    us_fill_producttype(cboProductType);
    txtTaxno = namedTextBox(Body(), "txtTaxno");
    txtTaxno->setMaxLength(15);
    txtTaxdate = namedDateBox(Body(), "txtTaxdate");
    cboVatType = namedCombo(Body(), "cboVatType");
    us_fill_vattype(cboVatType);
    cboTaxmonth = namedCombo(Body(), "cboTaxmonth");
    us_fill_month(cboTaxmonth, true);
    cboTaxYear = namedCombo(Body(), "cboTaxYear");
    cboTaxYear->setEditable(true);

    auto* header = new QGridLayout;
    // Each caption and control take two grid columns: c = 2 puts the caption in column 4 and its
    // control in column 5, which leaves column 6 to take the spare width.
    const auto place = [&](int r, int c, const QString& caption, QWidget* w) {
        header->addWidget(new QLabel(caption, Body()), r, c * 2);
        header->addWidget(w, r, c * 2 + 1);
    };
    place(0, 0, u8("เลขที่เอกสาร"), txtDocno);
    place(0, 1, u8("วันที่เอกสาร"), txtDocdate);
    place(0, 2, u8("ประเภท"), cboProductType);
    place(1, 0, u8("เลขที่ใบกำกับ"), txtTaxno);
    place(1, 1, u8("วันที่ใบกำกับ"), txtTaxdate);
    place(1, 2, u8("ประเภทภาษี"), cboVatType);
    auto* filing = new QHBoxLayout;
    filing->addWidget(cboTaxmonth);
    filing->addWidget(cboTaxYear);
    auto* filingBox = new QWidget(Body());
    filingBox->setLayout(filing);
    filing->setContentsMargins(0, 0, 0, 0);
    place(2, 2, u8("เดือนนำส่ง"), filingBox);
    header->setColumnStretch(6, 1);
    AddRow(header);

    SSTab1 = new QTabWidget(Body());
    SSTab1->setObjectName(u8("SSTab1"));
    AddRow(SSTab1, true);

    // Tab 0: the person, the description and the amounts.
    auto* page0 = new QWidget(SSTab1);
    page0->setObjectName(u8("fraPage_1"));
    auto* grid0 = new QGridLayout(page0);
    m_person = new LookupBox(page0, u8("txtPersonid"), u8("lblPersonname"), k.person, [this] { MarkChanged(); });
    m_person->setTitled(true);
    txtPersonid = m_person->box();
    lblPersonname = m_person->label();
    txtAddress = namedShownBox(page0, "txtAddress");
    IgnoreChanges(txtAddress);
    txtDescription = namedTextBox(page0, "txtDescription");
    txtDescription->setMaxLength(200);
    const auto number = [&](const char* name, bool locked = false) {
        TallyField* f = namedNumberBox(page0, name);
        if (locked) {
            f->setLocked(true);
            IgnoreChanges(f);
        }
        return f;
    };
    txtDoc_Total = number("txtDoc_Total");
    txtDoc_CalVat = number("txtDoc_CalVat");
    txttotal = number("txttotal", true);
    txtCalVat = number("txtCalVat", true);
    txtDiscount_percent = number("txtDiscount_percent");
    txtdiscount = number("txtdiscount");
    txtafterdiscount = number("txtafterdiscount", true);
    txtvatrate = number("txtvatrate");
    txtAmountvat = number("txtAmountvat", true);
    txtBaseVat = number("txtBaseVat", true);
    txtGrandTotal = number("txtGrandTotal", true);
    cboTaxType = namedCombo(page0, "cboTaxType");
    us_fill_persontype(cboTaxType);
    txttaxtype_percent = number("txttaxtype_percent");
    txttaxtype_value = number("txttaxtype_value");
    int r = 0;
    // Texts take the page's width; the amounts two narrow columns.
    const auto row0 = [&](const QString& caption, QWidget* a, QWidget* b = nullptr, bool wide = false) {
        grid0->addWidget(new QLabel(caption, page0), r, 0);
        grid0->addWidget(a, r, 1, 1, wide ? 3 : 1);
        if (b) grid0->addWidget(b, r, 2);
        ++r;
    };
    row0(k.personCaption, m_person->row(), nullptr, true);
    row0(u8("ที่อยู่"), txtAddress, nullptr, true);
    row0(u8("อธิบาย"), txtDescription, nullptr, true);
    row0(u8("ยอดเงิน (บาท)"), txtDoc_Total);
    row0(u8("ยอดคำนวนภาษี"), txtDoc_CalVat);
    row0(u8("ราคารวม"), txttotal, txtCalVat);
    row0(u8("ส่วนลดการค้า (%)"), txtDiscount_percent, txtdiscount);
    row0(u8("ยอดหลังหักส่วนลด"), txtafterdiscount, txtBaseVat);
    row0(u8("ภาษีมูลค่าเพิ่ม (%)"), txtvatrate, txtAmountvat);
    row0(u8("ยอดรวมทั้งสิ้น"), txtGrandTotal);
    row0(u8("หัก ณ ที่จ่าย ประเภท"), cboTaxType);
    row0(u8("อัตราภาษี"), txttaxtype_percent, txttaxtype_value);
    grid0->setRowStretch(r, 1);
    grid0->setColumnStretch(3, 1);
    for (TallyField* f : page0->findChildren<TallyField*>())
        f->setMaximumWidth(f->fontMetrics().averageCharWidth() * 22);
    SSTab1->addTab(page0, u8("รายการ").leftJustified(17));

    // Tab 1: the shared ledger page, the template in its first row.
    auto* page1 = new QWidget(SSTab1);
    auto* v1 = new QVBoxLayout(page1);
    v1->setContentsMargins(0, 0, 0, 0);
    auto* tempRow = new QWidget(page1);
    auto* tempLayout = new QHBoxLayout(tempRow);
    tempLayout->setContentsMargins(12, 0, 0, 0);
    m_template = new LookupBox(tempRow, u8("txtTempID"), u8("lblTempName"), CodeKind::PostingTemplate,
                               [this] { MarkChanged(); });
    txtTempID = m_template->box();
    lblTempName = m_template->label();
    tempLayout->addWidget(new QLabel(u8("รหัสรูปแบบ"), tempRow));
    tempLayout->addWidget(m_template->row(), 1);
    LedgerPageOptions ledger;
    ledger.parent = page1;
    ledger.number = txtDocno;
    ledger.description = txtDescription;
    ledger.describeOverTyped = true;
    ledger.personName = [this] { return lblPersonname->text().trimmed(); };
    // The voucher source gets a way to call document() and not a copy, so a rebuild works from
    // what the boxes hold at that moment, saved or not.
    addLedgerPage(SSTab1, std::make_unique<OtherIncomeVoucherSource>(conn(), [this] { return document(); }), ledger);
    ledgerTab->placeBesideSwitches(tempRow);
    v1->addWidget(ledgerTab, 1);
    SSTab1->addTab(page1, u8("บันทึกบัญชี").leftJustified(17));

    // The names on the left are those of the document's fields. Typed amounts pair with the typed
    // boxes: total means txtDoc_Total, while txttotal merely repeats that figure further down.
    for (const auto& [field, control] : {std::pair<const char*, QWidget*>{"docdate", txtDocdate},
                                         {"docno", txtDocno},
                                         {"taxno", txtTaxno},
                                         {"taxdate", txtTaxdate},
                                         {"taxmonth", cboTaxmonth},
                                         {"personid", txtPersonid},
                                         {"description", txtDescription},
                                         {"total", txtDoc_Total},
                                         {"calvat", txtDoc_CalVat},
                                         {"discount", txtdiscount},
                                         {"vatrate", txtvatrate},
                                         {"taxtype_percent", txttaxtype_percent},
                                         {"tempid", txtTempID}})
        addField(QLatin1String(field), control);

    // Amounts: one recompute per value typed.
    for (TallyField* f : {txtDoc_CalVat, txtDiscount_percent, txtvatrate, txttaxtype_percent})
        connect(f, &TallyField::Change, this, [this] { recompute(); });
    // Typing 1000 here first copies 1000 into the taxable amount with its signals blocked, so one
    // recompute sees both figures. Without the blocker the copy would start a recompute of its
    // own. Typing 600 in the taxable box later leaves this one alone.
    connect(txtDoc_Total, &TallyField::Change, this, [this] {
        // While ready the amount typed (the box modified by the user) is also the taxable
        // amount; a smaller one is typed after.
        if (ready() && txtDoc_Total->isModified()) {
            const QSignalBlocker quiet(txtDoc_CalVat);
            txtDoc_CalVat->setValue(txtDoc_Total->Value());
        }
        recompute();
    });
    // The percent has to go to zero, because showTotals writes over the discount box whenever a
    // percent is set. With 5 percent left standing, a typed 30 would be overwritten by the
    // worked-out discount.
    connect(txtdiscount, &TallyField::Change, this, [this] {
        // A discount typed as an amount stands for itself.
        if (ready() && txtdiscount->isModified()) {
            const QSignalBlocker quiet(txtDiscount_percent);
            txtDiscount_percent->setValue(Decimal());
        }
        recompute();
    });
    // Same rule as for the discount. The true argument lets recompute rebuild the voucher for
    // kinds whose row asks for it, even if VAT and grand total stay as they were.
    connect(txttaxtype_value, &TallyField::Change, this, [this] {
        if (ready() && txttaxtype_value->isModified()) {
            const QSignalBlocker quiet(txttaxtype_percent);
            txttaxtype_percent->setValue(Decimal());
        }
        recompute(true);
    });
    connect(cboVatType, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
    connect(cboProductType, &QComboBox::currentIndexChanged, this, [this] { followVoucher(); });
    connect(txtPersonid, &Inkfield::Change, this, [this] { personChanged(); });
    connect(txtTempID, &Inkfield::Change, this, [this] { followVoucher(); });
    connect(txtTaxdate, &DateBox::Change, this, [this] { taxDateChanged(); });
    // The tax number tracks the document number as it is typed; while the form is being filled
    // ready() is false, and a loaded tax number stays as stored.
    connect(txtDocno, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (ready() && taxFollowsDocno()) txtTaxno->setText(text);
    });
    connect(txtDocdate, &DateBox::Change, this, [this] {
        if (ready() && taxFollowsDocno()) txtTaxdate->setText(txtDocdate->Text());
    });
}

// ---- the value ----------------------------------------------------------------------------------

bool OtherIncomeExpenseForm::ready() const { return IsLoaded() && !IsFilling() && m_showing == 0; }

// Both the kind's row and the docsametax setting must say yes; either one alone leaves the tax
// number and date to the user.
bool OtherIncomeExpenseForm::taxFollowsDocno() const { return row().taxFollowsDocument && gobjKeelwork().docsametax(); }

OtherIncomeExpense OtherIncomeExpenseForm::document() const {
    OtherIncomeExpense d;
    d.kind = m_kind;
    d.docno = txtDocno->text().trimmed();
    d.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    d.taxno = txtTaxno->text().trimmed();
    // True for number IV7 with tax number IV7, false once the tax number is typed as IV8. Two
    // empty boxes do not count as a match.
    d.taxnoFollowsDocno = taxFollowsDocno() && !d.taxno.isEmpty() && d.taxno == d.docno;
    d.taxdate = txtTaxdate->IsEmpty() ? QDate() : txtTaxdate->Date();
    // January sits at index 0, so index 2 gives month 3. With nothing chosen the index is -1 and
    // the month becomes 0.
    d.taxMonth = cboTaxmonth->currentIndex() + 1;
    const QString year = cboTaxYear->currentText().trimmed();
    d.taxYear = year.isEmpty() ? 0 : gobjKeelwork().Year2Eng(year);
    d.personid = txtPersonid->Text().trimmed();
    d.description = txtDescription->text().trimmed();
    d.productType = std::max(0, cboProductType->currentIndex());
    d.taxType = std::max(0, cboTaxType->currentIndex());
    OtherAmounts& a = d.amounts;
    const int mode = cboVatType->currentIndex();
    // Indexes 0 to 2 become a VatMode; no selection, or an entry past them, becomes no mode at
    // all, where a plain cast would invent a value.
    a.vat = mode >= 0 && mode <= 2 ? std::optional<VatMode>(VatMode(mode)) : std::nullopt;
    a.vatRate = txtvatrate->Value();
    a.total = txtDoc_Total->Value();
    a.calvat = txtDoc_CalVat->Value();
    a.discount = DocumentDiscount::fromStored(txtdiscount->Value(), txtDiscount_percent->Value());
    a.withholdingPercent = txttaxtype_percent->Value();
    a.withholding = txttaxtype_value->Value();
    d.tempid = txtTempID->Text();
    d.ledger = ledgerTab->entry();
    d.emprec = gobjUser ? gobjUser->EmpID() : QString();
    d.version = m_shownVersion;  // what the save compares with the stored row
    return d;
}

void OtherIncomeExpenseForm::showTotals(const OtherTotals& t) {
    // Raised while results are written, so a Change handler set off by these writes finds ready()
    // false and does not start recompute again.
    ++m_showing;
    txttotal->setValue(txtDoc_Total->Value());
    txtCalVat->setValue(txtDoc_CalVat->Value());
    // A typed amount stays in its box as typed; a percent's share is written there.
    if (!txtDiscount_percent->Value().isZero()) {
        const QSignalBlocker quiet(txtdiscount);
        txtdiscount->setValue(t.discount);
    }
    txtafterdiscount->setValue(t.afterDiscount);
    txtAmountvat->setValue(t.vat);
    txtBaseVat->setValue(t.baseVat);
    txtGrandTotal->setValue(t.grandTotal);
    if (!txttaxtype_percent->Value().isZero()) {
        const QSignalBlocker quiet(txttaxtype_value);
        txttaxtype_value->setValue(t.withholding);
    }
    --m_showing;
}

// The stored figures are shown as they are; nothing is worked out again on the way in.
void OtherIncomeExpenseForm::showDocument(const OtherIncomeExpense& d) {
    // A counter and not a flag, since the fills nest: ClearData raises it to 1, this method to 2
    // and showTotals to 3, and ready() can turn true once the outermost has brought it back to 0.
    ++m_showing;
    txtDocno->setText(d.docno);
    txtDocdate->setDate(d.docdate);
    txtTaxno->setText(d.taxno);
    txtTaxdate->setDate(d.taxdate);
    choose(cboTaxmonth, d.filingMonth() - 1);
    const int year = d.filingYear();
    cboTaxYear->setEditText(year > 0 ? QString::number(gobjKeelwork().Year2Default(year)) : QString());
    txtPersonid->setText(d.personid);
    txtDescription->setText(d.description);
    choose(cboProductType, d.productType);
    choose(cboTaxType, d.taxType);
    choose(cboVatType, d.amounts.vat ? int(*d.amounts.vat) : -1);
    txtvatrate->setValue(d.amounts.vatRate);
    txtDoc_Total->setValue(d.amounts.total);
    txtDoc_CalVat->setValue(d.amounts.calvat);
    // At most one of the two boxes gets the stored value, according to the discount's kind, and
    // the other gets zero. showTotals below then fills in the amount for a percent.
    txtDiscount_percent->setValue(d.amounts.discount.kind == DiscountKind::Percent ? d.amounts.discount.value
                                                                                   : Decimal());
    txtdiscount->setValue(d.amounts.discount.kind == DiscountKind::Amount ? d.amounts.discount.value : Decimal());
    txttaxtype_percent->setValue(d.amounts.withholdingPercent);
    txttaxtype_value->setValue(d.amounts.withholding);
    txtTempID->setText(d.tempid);
    ledgerTab->reset();
    ledgerTab->showEntry(d.ledger);
    // totals() throws on a negative rate. Caught here, it still lets control reach the decrement
    // below; otherwise the counter would stay raised and the form would stop reacting to typing.
    try {
        showTotals(d.stored ? *d.stored : d.totals());
    } catch (const SvError&) {
        // A stored negative rate: the boxes keep what they hold until it is mended.
    }
    --m_showing;
}

void OtherIncomeExpenseForm::recompute(bool withholdingTyped) {
    if (!ready()) return;
    MarkChanged();
    const OtherIncomeExpense d = document();
    OtherTotals t;
    try {
        t = d.totals();
    } catch (const SvError&) {
        return;  // a negative rate: the save refuses it with its message
    }
    // Must be compared before showTotals, which writes the new figures into these same boxes. A
    // grand total going from 1070 to 1177 moves the voucher; after the write both sides would read
    // 1177.
    const bool voucherMoves = t.vat != txtAmountvat->Value() || t.grandTotal != txtGrandTotal->Value() ||
                              (withholdingTyped && row().withholdingRebuildsVoucher);
    // Shown first, because the rebuild reads the boxes through document() and needs the new
    // discount and withholding amounts in them.
    showTotals(t);
    if (voucherMoves) followVoucher();
}

void OtherIncomeExpenseForm::followVoucher() {
    if (!ready()) return;
    MarkChanged();
    if (!ledgerTab->edited()) ledgerTab->rebuild();
}

// The address is looked up even while a stored document is being shown, since showDocument sets
// just the code. The withholding type is taken from the person only when ready, because a stored
// document brings its own. A failed look-up is reported and the voucher is still followed.
void OtherIncomeExpenseForm::personChanged() {
    const QString code = txtPersonid->Text().trimmed();
    try {
        txtAddress->setText(rules::personAddress(conn(), row().side, code));
        if (ready()) choose(cboTaxType, rules::personTaxKind(conn(), row().side, code));
    } catch (const std::exception& e) {
        us_show_error(u8("txtPersonid_Change"), e);
    }
    followVoucher();
}

// A new document's filing month and year follow its tax date; a stored one keeps them.
void OtherIncomeExpenseForm::taxDateChanged() {
    if (!ready() || !IsAddNew()) return;
    const QDate date = txtTaxdate->Date();
    if (!date.isValid() || txtTaxdate->IsEmpty()) return;
    choose(cboTaxmonth, date.month() - 1);
    cboTaxYear->setEditText(QString::number(gobjKeelwork().Year2Default(date.year())));
}

// ---- new document and numbering -----------------------------------------------------------------

void OtherIncomeExpenseForm::ClearData() {
    PostingDocumentForm::ClearData();
    ++m_showing;
    OtherIncomeExpense d;
    d.kind = m_kind;
    // The preset date wins when it is a real one, today otherwise. The filing month and year start
    // from today in either case; the tax date is not set here, and AfterAddNew fills it where it
    // follows the document.
    d.docdate = gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate();
    const QDate today = QDate::currentDate();
    d.taxMonth = today.month();
    d.taxYear = today.year();
    d.productType = gobjKeelwork().producttype();
    // The setting is forced into the three modes before the cast: -1 becomes 0 and 5 becomes 2.
    d.amounts.vat = VatMode(std::clamp(int(gobjKeelwork().vattype()), 0, 2));
    d.amounts.vatRate = gobjKeelwork().vatrate();
    if (row().defaultWithholding) d.amounts.withholdingPercent = gobjKeelwork().psdrate();
    showDocument(d);
    m_apprecord->setText(otherIncomeModule());
    SSTab1->setCurrentIndex(0);
    --m_showing;
}

void OtherIncomeExpenseForm::AfterAddNew() {
    // The writes below happen with the handlers held off, so the tax number, tax date and filing
    // month that otherwise follow through signals are copied here by hand.
    ++m_showing;
    const bool automatic = NumberProposed();
    if (taxFollowsDocno()) {
        txtTaxno->setText(txtDocno->text());
        txtTaxdate->setText(txtDocdate->Text());
        const QDate date = txtTaxdate->Date();
        if (date.isValid() && !txtTaxdate->IsEmpty()) {
            choose(cboTaxmonth, date.month() - 1);
            cboTaxYear->setEditText(QString::number(gobjKeelwork().Year2Default(date.year())));
        }
    }
    --m_showing;
    if (automatic)
        txtTaxno->setFocus(Qt::OtherFocusReason);
    else
        txtDocno->setFocus(Qt::OtherFocusReason);
}

void OtherIncomeExpenseForm::MoveDb2FM(Recordset& rs) {
    PostingDocumentForm::MoveDb2FM(rs);
    const std::optional<OtherIncomeExpense> d =
        OtherIncomeExpenseStore(conn()).load(m_kind, LoadedKeyValues().value(0).toString());
    // Set before the early return, so a document that can no longer be found does not leave behind
    // the version of the one shown before.
    m_shownVersion = d ? d->version : std::nullopt;
    if (!d) return;
    showDocument(*d);
    // followVoucher did nothing while showDocument filled the boxes, so the page is rebuilt once
    // here, when they hold the whole document.
    ledgerTab->rebuild();
}

// ---- save and delete ----------------------------------------------------------------------------

std::optional<DocumentFault> OtherIncomeExpenseForm::checkDocument() {
    // A new document passes an empty key, as it has no stored row of its own yet; a stored one
    // passes the key it was loaded under. The last argument is true just for a new document that
    // takes its own number.
    return checkOtherIncomeExpense(conn(), document(), IsAddNew() ? QString() : LoadedKey(),
                                   IsAddNew() && TakesOwnNumber());
}

QVariantList OtherIncomeExpenseForm::writeDocument(RecordWrite& write) {
    const OtherIncomeExpense d = document();
    // Saved over the write's own connection and not conn(), so the statements belong to the same
    // record write. A new document goes in with an empty old number. The number the store returns,
    // not the one in d, is what the form shows and what goes into the key.
    const TakenNumber taken =
        OtherIncomeExpenseStore(write.conn)
            .save(d, write.isNew ? QString() : write.oldKey.value(0).toString(), m_number->proposed());
    m_number->showTaken(write, taken);
    return {taken.number, otherIncomeModule()};
}

void OtherIncomeExpenseForm::removeDocument(RecordWrite& write) {
    OtherIncomeExpenseStore(write.conn).remove(m_kind, write.oldKey.value(0).toString(), m_shownVersion);
}

// ---- paper form ---------------------------------------------------------------------------------

// The stored document on the kind's paper form; the base has saved it first.
void OtherIncomeExpenseForm::PrintDocument(const QVariantList& key) {
    // The document is read afresh by its key, so the paper shows what was stored and not what the
    // boxes hold. If it is gone the source is null; otherwise the loaded value is moved into the
    // source, which then owns it.
    formprint::printOnPaperForm(*this, conn(), row().printKind, [&]() -> std::unique_ptr<formprint::PrintSource> {
        std::optional<OtherIncomeExpense> doc = OtherIncomeExpenseStore(conn()).load(m_kind, key.value(0).toString());
        if (!doc) return nullptr;
        return std::make_unique<printsources::OtherIncomeExpenseSource>(conn(), std::move(*doc));
    });
}
