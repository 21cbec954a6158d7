/*
 * Edits one debt document, a creation or an adjustment of a debt owed by a customer or to a
 * supplier, on an entry page beside a ledger page. The constructor builds the boxes the kind
 * needs, binds them to record columns and wires the rules by which one box follows another.
 * document() gathers the widgets into a DebtDocument value, from which the amounts, the check, the
 * save and the voucher proposal are worked out. Loading goes the other way: MoveDb2FM() fills the
 * boxes and remembers the typed amounts and the version, which a later save hands back to the
 * store.
 */
#include "debts/DebtDocumentForm.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "documents/debts/DebtVoucherSource.h"
#include "documents/trading/PersonRules.h"
#include "formprint/DocumentPrint.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LookupBox.h"
#include "pages/LedgerTab.h"
#include "popups/frm_Sys_IsDocRef.h"
#include "printsources/debts/DebtDocumentSource.h"
#include "rules/Trails.h"
#include "session/cUser.h"
#include "widgets/ChoiceLists.h"
#include "widgets/DateBox.h"
#include "widgets/SearchData.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// A combo whose position is the stored code.
void codedByPosition(QComboBox* combo) {
    // This replaces any data the items had, so it must run after they are added. The third entry
    // then carries 2, the same number document() reads from currentIndex().
    for (int i = 0; i < combo->count(); ++i) combo->setItemData(i, i);
}

// Two captioned boxes a row on a page.
class PageGrid {
public:
    explicit PageGrid(QWidget* page) : m_grid(new QGridLayout(page)) {}
    void add(const QString& caption, QWidget* box) {
        const int column = (m_at % 2) * 2;
        m_grid->addWidget(new QLabel(caption, box->parentWidget()), m_at / 2, column);
        m_grid->addWidget(box, m_at / 2, column + 1);
        ++m_at;
    }
    // A row across the page.
    void across(QWidget* box) {
        // An odd count means the right half of the current row is still free; skipping it keeps
        // the wide box from overlapping the left one. At 5 the count becomes 6, the box fills row
        // 3 and the next one starts at 8, in row 4.
        if (m_at % 2) ++m_at;
        m_grid->addWidget(box, m_at / 2, 0, 1, 4);
        m_at += 2;
    }
    // The spare height goes to an empty row below the last box, so the filled rows stay together
    // at the top instead of spreading over the page.
    void end() { m_grid->setRowStretch(m_at / 2 + 1, 1); }

private:
    QGridLayout* m_grid;
    // Counts half rows, two to a grid row. At 3 the next box goes to row 1, its caption in column
    // 2 and the box itself in column 3.
    int m_at = 0;
};

}  // namespace

RecordFormDescriptor DebtDocumentForm::Descriptor(DebtKind kind) {
    const DebtKindRow& k = debtKind(kind);
    // The order matters: debtKey() and formKey() address these values by position, docno at 0,
    // apprecord at 1 and doctype at 2. A creation has no third value.
    QStringList keys = {u8("docno"), u8("apprecord")};
    if (!k.isCreation()) keys << u8("doctype");
    RecordFormDescriptor d = kindDescriptor(k, keys);
    d.marksReferences = true;  // "Ref." on a document a bill or settlement line names
    return d;
}

// Boxes are placed in the order they are created, so moving a call moves the box on the page. Some
// boxes exist only for creations and others only for adjustments; their pointers must be null
// elsewhere, because the methods below test them to tell the cases apart.
DebtDocumentForm::DebtDocumentForm(DebtKind kind, QWidget* parent)
    : PostingDocumentForm(Descriptor(kind), parent), m_kind(kind) {
    const DebtKindRow& k = row();
    setObjectName(k.windowName);

    SSTab1 = new QTabWidget(Body());
    SSTab1->setObjectName(u8("SSTab1"));
    auto* page = new QWidget(SSTab1);
    PageGrid rows(page);
    auto text = [&](const char* name, const QString& caption, const char* column) {
        auto* box = new QLineEdit(page);
        box->setObjectName(QString::fromLatin1(name));
        rows.add(caption, box);
        if (column) Bind(QString::fromLatin1(column), box);
        return box;
    };
    auto date = [&](const char* name, const QString& caption, const char* column) {
        auto* box = new DateBox(page);
        box->setObjectName(QString::fromLatin1(name));
        rows.add(caption, box);
        Bind(QString::fromLatin1(column), box);
        return box;
    };
    auto number = [&](const char* name, const QString& caption, const char* column, int places = 2) {
        auto* box = new TallyField(page);
        box->setObjectName(QString::fromLatin1(name));
        box->setDecimalPlaces(places);
        rows.add(caption, box);
        Bind(QString::fromLatin1(column), box);
        return box;
    };
    // A fill routine is given only where the stored code is the position in the list. Combos that
    // carry their own item data pass none, since codedByPosition() would overwrite that data, and
    // the caller adds their items.
    auto combo = [&](const char* name, const QString& caption, const char* column, void (*fill)(QComboBox*)) {
        auto* box = new QComboBox(page);
        box->setObjectName(QString::fromLatin1(name));
        if (fill) {
            fill(box);
            codedByPosition(box);
        }
        rows.add(caption, box);
        if (column) Bind(QString::fromLatin1(column), box);
        return box;
    };

    txtDocno = new QLineEdit(page);
    txtDocno->setObjectName(u8("txtDocno"));
    cmdIsDocRef = new QPushButton(u8("..."), page);
    cmdIsDocRef->setObjectName(u8("cmdIsDocRef"));
    cmdIsDocRef->setToolTip(u8("เส้นทางเอกสาร"));
    cmdIsDocRef->setFocusPolicy(Qt::NoFocus);
    cmdIsDocRef->setFixedWidth(cmdIsDocRef->sizeHint().height() * 3 / 2);
    auto* numberBox = new QWidget(page);
    auto* numberRow = new QHBoxLayout(numberBox);
    numberRow->setContentsMargins(0, 0, 0, 0);
    numberRow->addWidget(txtDocno);
    numberRow->addWidget(cmdIsDocRef);
    numberRow->addStretch();
    rows.add(u8("เลขที่เอกสาร"), numberBox);
    Bind(u8("docno"), txtDocno);
    txtDocno->setMaxLength(20);
    connect(cmdIsDocRef, &QPushButton::clicked, this, [this] {
        // The bills and settlements that name the document.
        if (!txtDocno->text().trimmed().isEmpty())
            frm_Sys_IsDocRef::open(txtDocno->text(), trails::trailKindOf(txtapprecord->text().trimmed()), this);
    });
    // The callback makes a store on the connection current at the time of the call, so no store
    // has to outlive the constructor.
    useSeries(txtDocno, [this] { return DebtDocumentStore(conn()).numberSource(m_kind); });
    txtapprecord = text("txtapprecord", u8("ระบบที่บันทึก"), "apprecord");
    txtapprecord->setReadOnly(true);
    IgnoreChanges(txtapprecord);
    if (!k.isCreation()) {
        // The kind is part of the key; the user never types it.
        m_doctype = new QLineEdit(page);
        m_doctype->setObjectName(u8("txtdoctype"));
        m_doctype->setVisible(false);
        Bind(u8("doctype"), m_doctype);
        IgnoreChanges(m_doctype);
    }
    txtDocdate = date("txtDocdate", u8("วันที่เอกสาร"), "docdate");
    // No column is bound here: showEffect() sets the combo from the loaded document or the kind's
    // sign, and document() reads it back as "+" or "-".
    cboDoc_effact = combo("cboDoc_effact", u8("ประเภท"), nullptr, nullptr);
    const QString who = k.side == Side::Sales ? u8("ลูกหนี้") : u8("เจ้าหนี้");
    cboDoc_effact->addItem(u8("เพิ่ม") + who + u8(" (+)"), u8("+"));
    cboDoc_effact->addItem(u8("ลด") + who + u8("  (-)"), u8("-"));
    // A creation raises or lowers the debt as chosen; an adjustment has its kind's sign.
    cboDoc_effact->setEnabled(k.isCreation());

    m_person = new LookupBox(page, u8("txtPersonid"), u8("lblPersonname"), k.person, [this] { MarkChanged(); });
    txtPersonid = m_person->box();
    lblPersonname = m_person->label();
    m_person->setTitled(true);
    rows.add(k.personCaption, m_person->row());
    Bind(u8("personid"), txtPersonid);
    txtAddress = new QLineEdit(page);
    txtAddress->setObjectName(u8("txtAddress"));
    txtAddress->setReadOnly(true);
    txtAddress->setFocusPolicy(Qt::NoFocus);
    IgnoreChanges(txtAddress);
    rows.add(u8("ที่อยู่"), txtAddress);

    if (k.isCreation()) {
        txtsendno = text("txtsendno", u8("เลขที่ใบส่งของ"), "sendno");
    } else {
        txtsendno_ref = new Inkfield(page);
        txtsendno_ref->setObjectName(u8("txtsendno_ref"));
        rows.add(u8("อ้างอิงเอกสาร"), txtsendno_ref);
        Bind(u8("sendno_ref"), txtsendno_ref);
        txttaxno_ref = text("txttaxno_ref", u8("เลขที่ใบกำกับ (อ้างอิง)"), "taxno_ref");
        txttaxno_ref->setReadOnly(true);
    }
    txtTaxno = text("txtTaxno", u8("เลขที่ใบกำกับ"), "taxno");
    txtTaxdate = date("txtTaxdate", u8("วันที่ใบกำกับ"), "taxdate");
    cboTaxmonth = combo("cboTaxmonth", u8("เดือนนำส่ง"), nullptr, nullptr);
    // The data is the month itself, one more than the position: January sits at index 0 and
    // carries 1. Hence the combo is read through currentData() and set through findData(), not by
    // index.
    for (int m = 1; m <= 12; ++m) cboTaxmonth->addItem(QString::number(m), m);
    Bind(u8("taxmonth"), cboTaxmonth);
    cboTaxYear = combo("cboTaxYear", u8("ปีนำส่ง"), nullptr, nullptr);
    // Only the caption goes through Year2Default(); the data stays the plain year y, which is what
    // followTaxDate() looks up and document() stores in taxYear.
    for (int y = 1990; y <= 2100; ++y) cboTaxYear->addItem(QString::number(gobjKeelwork().Year2Default(y)), y);
    Bind(u8("taxyear"), cboTaxYear);
    txtDescription = text("txtDescription", u8("อธิบาย"), "description");
    txtDueDate = date("txtDueDate", u8("วันนัดชำระ"), "duedate");
    txtcredit_term = number("txtcredit_term", u8("เครดิต(วัน)"), "credit_term", 0);
    cboProductType = combo("cboProductType", u8("ประเภทสินค้า"), "product_type", us_fill_producttype);
    cboVatType = combo("cboVatType", u8("ประเภทภาษี"), "vattype", us_fill_vattype);
    txtDoc_Total = number("txtDoc_Total", u8("ยอดเงิน (บาท)"), "total");
    txtDoc_CalVat = number("txtDoc_CalVat", u8("ยอดคำนวนภาษี"), "calvat");
    txtDiscount_percent = number("txtDiscount_percent", u8("ส่วนลดการค้า (%)"), "discount_percent");
    txtdiscount = number("txtdiscount", u8("ส่วนลดการค้า"), "discount");
    txtafterdiscount = number("txtafterdiscount", u8("ยอดหลังหักส่วนลด"), "afterdiscount");
    txtvatrate = number("txtvatrate", u8("ภาษีมูลค่าเพิ่ม (%)"), "vatrate");
    txtAmountvat = number("txtAmountvat", u8("ภาษีมูลค่าเพิ่ม"), "amountvat");
    txtBaseVat = number("txtBaseVat", u8("ฐานภาษี"), "basevat");
    // The grand total has no column of its own here. recompute() shows it while the user types and
    // MoveDb2FM() after a load, so its changes must not count as edits.
    txtGrandTotal = new TallyField(page);
    txtGrandTotal->setObjectName(u8("txtGrandTotal"));
    rows.add(u8("ยอดรวมทั้งสิ้น"), txtGrandTotal);
    for (TallyField* shown : {txtafterdiscount, txtBaseVat, txtGrandTotal}) shown->setLocked(true);
    IgnoreChanges(txtGrandTotal);

    auto* withholding = new QGroupBox(u8("หัก ณ ที่จ่าย"), page);
    auto* wh = new QHBoxLayout(withholding);
    cboTaxType = new QComboBox(withholding);
    cboTaxType->setObjectName(u8("cboTaxType"));
    us_fill_persontype(cboTaxType);
    codedByPosition(cboTaxType);
    Bind(u8("taxtype"), cboTaxType);
    txttaxtype_percent = new TallyField(withholding);
    txttaxtype_percent->setObjectName(u8("txttaxtype_percent"));
    Bind(u8("taxtype_percent"), txttaxtype_percent);
    txttaxtype_value = new TallyField(withholding);
    txttaxtype_value->setObjectName(u8("txttaxtype_value"));
    Bind(u8("taxtype_value"), txttaxtype_value);
    wh->addWidget(new QLabel(u8("ประเภท"), withholding));
    wh->addWidget(cboTaxType);
    wh->addWidget(new QLabel(u8("อัตราภาษี"), withholding));
    wh->addWidget(txttaxtype_percent);
    wh->addWidget(txttaxtype_value);
    rows.across(withholding);

    cboSys_Vou = combo("cboSys_Vou", u8("SYS. VOU."), nullptr, nullptr);
    Bind(u8("sys_vou"), cboSys_Vou);
    m_template =
        new LookupBox(page, u8("txtUser_Vou"), u8("lblUser_Vou"), CodeKind::PostingTemplate, [this] { MarkChanged(); });
    txtUser_Vou = m_template->box();
    rows.add(u8("USER VOU."), m_template->row());
    Bind(u8("user_vou"), txtUser_Vou);
    rows.end();
    SSTab1->addTab(page, u8("      รายการ     "));

    LedgerPageOptions ledger;
    ledger.caption = u8("   บันทึกบัญชี   ");
    ledger.description = txtDescription;
    ledger.personName = [this] { return lblPersonname->text().trimmed(); };
    // The source calls document() whenever it needs the current entries, so the voucher is drawn
    // from what the widgets hold now and not from the stored row. Since document() itself reads
    // ledgerTab, it may be called only once the ledger page is there, and the connections below
    // that use ledgerTab must follow this line too.
    addLedgerPage(SSTab1, std::make_unique<DebtVoucherSource>(conn(), [this] { return document(); }), ledger);
    chkPostGL = ledgerTab->chkPostGL;
    chkEditGL = ledgerTab->chkEditGL;
    Bind(u8("postgl"), chkPostGL);
    Bind(u8("editgl"), chkEditGL);
    AddRow(SSTab1, true);

    addField(u8("docno"), txtDocno);
    addField(u8("docdate"), txtDocdate);
    addField(u8("taxno"), txtTaxno);
    addField(u8("personid"), txtPersonid);
    if (txtsendno) addField(u8("sendno"), txtsendno);
    if (txtsendno_ref) addField(u8("sendno_ref"), txtsendno_ref);

    // What follows what, only while the user types.
    connect(txtDoc_Total, &TallyField::Change, this, [this] {
        if (!ready()) return;
        {
            // With its signals blocked, the copied VAT base cannot start its own handler, so one
            // change of the total leads to one recompute(), run after both boxes agree.
            const QSignalBlocker quiet(txtDoc_CalVat);
            txtDoc_CalVat->setValue(txtDoc_Total->Value());
        }
        // A new total makes amounts typed over the old results meaningless, so both go back to
        // being computed.
        m_typedVat.reset();
        m_typedWithholding.reset();
        recompute();
    });
    for (TallyField* base : {txtDoc_CalVat, txtvatrate, txtDiscount_percent})
        connect(base, &TallyField::Change, this, [this] {
            if (!ready()) return;
            // The VAT base, its rate and the discount percent all feed the VAT and what follows
            // from it, so a VAT or withholding typed earlier is dropped here as well.
            m_typedVat.reset();
            m_typedWithholding.reset();
            recompute();
        });
    connect(txtdiscount, &TallyField::Change, this, [this] {
        if (!ready()) return;
        // A typed amount stays as typed: its percent is none.
        {
            // Unblocked, the percent's handler could run recompute() without naming a typed box,
            // and that would write into txtdiscount while the user is still typing in it.
            const QSignalBlocker quiet(txtDiscount_percent);
            txtDiscount_percent->setValue(Decimal());
        }
        m_typedVat.reset();
        m_typedWithholding.reset();
        recompute(txtdiscount);
    });
    connect(cboVatType, &QComboBox::currentIndexChanged, this, [this] {
        if (!ready()) return;
        m_typedVat.reset();
        m_typedWithholding.reset();
        recompute();
    });
    connect(txtAmountvat, &TallyField::Change, this, [this] {
        if (!ready()) return;
        // The typed VAT is remembered apart from the box so that debtAmounts() can tell it from a
        // computed one. A typed withholding is left standing, and passing the box keeps
        // recompute() from rewriting it under the cursor.
        m_typedVat = txtAmountvat->Value();
        recompute(txtAmountvat);
    });
    connect(txttaxtype_percent, &TallyField::Change, this, [this] {
        if (!ready()) return;
        // Only the withholding depends on this rate, so a typed VAT survives the change.
        m_typedWithholding.reset();
        recompute();
    });
    connect(txttaxtype_value, &TallyField::Change, this, [this] {
        if (!ready()) return;
        // No other box is derived from the withholding, so the value is remembered without a
        // recompute(). The next change of an amount or of the withholding rate forgets it again,
        // while typing a VAT does not.
        m_typedWithholding = txttaxtype_value->Value();
        ledgerTab->followDocument();  // a template may post the withholding
    });
    connect(cboProductType, &QComboBox::currentIndexChanged, ledgerTab, &LedgerTab::followDocument);
    connect(cboDoc_effact, &QComboBox::currentIndexChanged, this, [this] {
        if (ready()) ledgerTab->followDocument();  // the voucher follows the sign
    });
    connect(cboSys_Vou, &QComboBox::currentIndexChanged, this, [this] {
        if (ready()) ledgerTab->followDocument();
    });
    connect(txtUser_Vou, &Inkfield::Change, this, [this] {
        if (ready()) ledgerTab->followDocument();
    });
    connect(txtPersonid, &Inkfield::Change, this, [this] {
        showAddress();
        if (ready()) followPerson();
    });
    connect(txtDocno, &QLineEdit::textChanged, this, [this](const QString& number) {
        // When the setting makes the numbers equal, a creation passes its number to txtsendno,
        // whose own handler passes it on to txtTaxno. An adjustment has no txtsendno, so its tax
        // number is set directly.
        if (!ready() || !gobjKeelwork().docsametax()) return;
        if (txtsendno)
            txtsendno->setText(number);
        else
            txtTaxno->setText(number);
    });
    if (txtsendno)
        connect(txtsendno, &QLineEdit::textChanged, this, [this](const QString& number) {
            if (ready()) txtTaxno->setText(number);
        });
    connect(txtDocdate, &DateBox::Change, this, [this] {
        if (ready() && gobjKeelwork().docsametax()) txtTaxdate->setText(txtDocdate->Text());
    });
    connect(txtTaxdate, &DateBox::Change, this, [this] {
        // The tax month and year follow the tax date only on a new document; on a stored one they
        // stay as saved or as the user chose them.
        if (ready() && IsAddNew()) followTaxDate();
    });
    connect(txtcredit_term, &TallyField::Change, this, [this] {
        if (!ready()) return;
        // Dividing by the raw value of 1 leaves whole days, so 7.9 counts as 7. A term of 30 on a
        // document of 1 March gives 31 March; a term of 0, or a missing or invalid document date,
        // empties the due date.
        const qint64 days = txtcredit_term->Value().raw() / Decimal(1).raw();
        if (days == 0 || txtDocdate->IsEmpty() || !txtDocdate->Date().isValid())
            txtDueDate->setText(DateBox::EmptyText());
        else
            txtDueDate->setDate(txtDocdate->Date().addDays(days));
    });
    if (txtsendno_ref) {
        connect(txtsendno_ref, &Inkfield::Change, this, [this] {
            if (ready()) followReference();
        });
        connect(txtsendno_ref, &Inkfield::cmdFindClick, this, [this] { findReference(); });
    }
}

void DebtDocumentForm::PrepareForm() {
    // Refilling moves the current index, and without the blocker each move could make the ledger
    // page follow a pattern nobody chose.
    const QSignalBlocker quiet(cboSys_Vou);
    cboSys_Vou->clear();
    // The empty entry means no pattern and must stay first, because ClearData() selects index 0
    // for a new document.
    cboSys_Vou->addItem(QString(), QString());
    // The caption shows code and name, as in "A1 , Sales", while the data holds the code alone,
    // which document() takes as sysVou.
    for (const DebtPattern& p : debtPatterns(conn(), m_kind)) cboSys_Vou->addItem(p.id + u8(" , ") + p.name, p.id);
}

// ---- keys -------------------------------------------------------------------------------------

DebtDocumentKey DebtDocumentForm::debtKey(const QVariantList& key) const {
    // An empty list stands for a document not stored yet and gives an empty key. For a creation
    // value(2) is past the end of the list and yields an empty doctype.
    if (key.isEmpty()) return {};
    return DebtDocumentKey{key.value(1).toString().trimmed(), key.value(2).toString().trimmed(),
                           key.value(0).toString().trimmed()};
}

// The reverse of debtKey(): the list starts with docno, whereas the struct is filled in the order
// apprecord, doctype, docno.
QVariantList DebtDocumentForm::formKey(const DebtDocumentKey& key) const {
    QVariantList k{key.docno, key.apprecord};
    if (!row().isCreation()) k << key.doctype;
    return k;
}

// ---- the value --------------------------------------------------------------------------------

DebtDocument DebtDocumentForm::document() const {
    // Starting from the kind's blank document keeps its own apprecord and doctype wherever the
    // boxes are still empty, so the value always names a kind.
    DebtDocument d = DebtDocument::blank(m_kind);
    if (!txtapprecord->text().trimmed().isEmpty()) d.apprecord = txtapprecord->text().trimmed();
    if (m_doctype && !m_doctype->text().trimmed().isEmpty()) d.doctype = m_doctype->text().trimmed();
    auto dateOf = [](const DateBox* box) { return box->IsEmpty() ? QDate() : box->Date(); };
    d.docno = txtDocno->text().trimmed();
    d.docdate = dateOf(txtDocdate);
    // Anything but "+" is taken as "-", a combo without a selection included.
    d.effect = cboDoc_effact->currentData().toString() == QLatin1String("+") ? u8("+") : u8("-");
    if (txtsendno) d.sendno = txtsendno->text();
    if (txtsendno_ref) d.sendnoRef = txtsendno_ref->Text().trimmed();
    if (txttaxno_ref) d.taxnoRef = txttaxno_ref->text().trimmed();
    d.taxno = txtTaxno->text().trimmed();
    d.taxdate = dateOf(txtTaxdate);
    d.taxMonth = cboTaxmonth->currentData().toInt();
    d.taxYear = cboTaxYear->currentData().toInt();
    d.personid = txtPersonid->Text().trimmed();
    d.description = txtDescription->text().trimmed();
    d.duedate = dateOf(txtDueDate);
    d.creditTerm = int(txtcredit_term->Value().toDouble());
    // A combo with nothing selected reports index -1, which is stored as code 0. The two combos
    // below are treated alike.
    d.productType = qMax(0, cboProductType->currentIndex());
    d.vatType = qMax(0, cboVatType->currentIndex());
    d.taxType = qMax(0, cboTaxType->currentIndex());
    d.taxTypePercent = txttaxtype_percent->Value();
    d.taxTypeValue = txttaxtype_value->Value();
    d.total = txtDoc_Total->Value();
    d.calvat = txtDoc_CalVat->Value();
    d.vatRate = txtvatrate->Value();
    d.discount = txtdiscount->Value();
    d.discountPercent = txtDiscount_percent->Value();
    d.afterDiscount = txtafterdiscount->Value();
    d.baseVat = txtBaseVat->Value();
    d.amountVat = txtAmountvat->Value();
    // These stay empty as long as the amounts are computed; a value, even zero, means the user
    // typed it. The amounts in the boxes alone could not show that difference.
    d.typedVat = m_typedVat;
    d.typedWithholding = m_typedWithholding;
    d.sysVou = cboSys_Vou->currentData().toString();
    d.userVou = txtUser_Vou->Text().trimmed();
    d.ledger = ledgerTab->entry();
    d.emprec = gobjUser ? gobjUser->EmpID() : QString();
    d.version = m_shownVersion;  // what the save compares with the stored header
    return d;
}

// Reads the widgets through document(), lets debtAmounts() work out the results and writes them
// back. typing names the box under the user's hands, or is null when the change came from a box
// that receives no result.
void DebtDocumentForm::recompute(const TallyField* typing) {
    // A counter rather than a flag, so that nested sections can each raise and lower it. The catch
    // below reports the error instead of passing it on, so the matching decrement is still
    // reached; the boxes not yet written then keep their earlier values.
    ++m_computing;
    try {
        const DebtAmounts a = debtAmounts(document());
        // The box being typed into keeps its keys; the others show what the store will write.
        auto show = [typing](TallyField* box, const Decimal& value) {
            if (box != typing) box->setValue(value);
        };
        show(txtdiscount, a.discount);
        show(txtafterdiscount, a.afterDiscount);
        show(txtBaseVat, a.baseVat);
        show(txtAmountvat, a.vat);
        show(txtGrandTotal, a.grandTotal);
        show(txttaxtype_value, a.withholding);
    } catch (const std::exception& e) {
        us_show_error(u8("us_calc_amount"), e);
    }
    --m_computing;
    MarkChanged();
    // This comes last, since the ledger source reads the boxes again through document() and has to
    // find the new amounts there.
    ledgerTab->followDocument();
}

void DebtDocumentForm::showEffect(const QString& effect) {
    // Showing a stored or default sign is not a choice by the user, so the handler that makes the
    // voucher follow must not run. A sign not in the list selects the first entry, "+".
    const QSignalBlocker quiet(cboDoc_effact);
    cboDoc_effact->setCurrentIndex(qMax(0, cboDoc_effact->findData(effect)));
}

void DebtDocumentForm::followTaxDate() {
    // While the date is empty or only half typed, the month and year already chosen are kept.
    if (txtTaxdate->IsEmpty() || !txtTaxdate->Date().isValid()) return;
    const QDate day = txtTaxdate->Date();
    cboTaxmonth->setCurrentIndex(cboTaxmonth->findData(day.month()));
    cboTaxYear->setCurrentIndex(cboTaxYear->findData(day.year()));
}

// The person's address, shown whether or not the form is ready.
void DebtDocumentForm::showAddress() {
    try {
        const QString id = txtPersonid->Text().trimmed();
        txtAddress->setText(id.isEmpty() ? QString() : rules::personAddress(conn(), row().side, id));
    } catch (const std::exception& e) {
        us_show_error(u8("txtPersonid_Change"), e);
    }
}

// The person's credit term and withholding kind; a reference is a debt of the person:
// another person's number is looked up again.
void DebtDocumentForm::followPerson() {
    try {
        const QString id = txtPersonid->Text().trimmed();
        txtcredit_term->setValue(Decimal(rules::personCreditTerm(conn(), row().side, id)));
        // The bounds keep the index inside the list: in a list of four, a kind of 9 selects index
        // 3 and -1 selects index 0.
        cboTaxType->setCurrentIndex(qBound(0, rules::personTaxKind(conn(), row().side, id), cboTaxType->count() - 1));
    } catch (const std::exception& e) {
        us_show_error(u8("txtPersonid_Change"), e);
    }
    // This waits until the person is in place, because debtReferences() searches by the person as
    // well as the number.
    if (txtsendno_ref && !txtsendno_ref->Text().trimmed().isEmpty()) followReference();
    ledgerTab->followDocument();
}

void DebtDocumentForm::followReference() {
    try {
        const QVector<DebtReference> found = debtReferences(conn(), m_kind, txtPersonid->Text(), txtsendno_ref->Text());
        // The first match supplies the tax number. With no match the box is cleared, so a number
        // belonging to an earlier reference cannot remain and be saved.
        txttaxno_ref->setText(found.isEmpty() ? QString() : found.first().taxno.trimmed());
    } catch (const std::exception& e) {
        us_show_error(u8("txtsendno_ref_Change"), e);
    }
}

void DebtDocumentForm::findReference() {
    // Only the button of txtsendno_ref leads here, and that box exists for adjustments alone; the
    // row of each such kind must therefore have a reference, as it is dereferenced unchecked.
    const CodeSearch& s = codeLookup(*row().reference).search;
    SqlCondition person;
    // With a person entered the search lists that person's rows only; without one the condition
    // stays empty. The id is passed as the value of the placeholder and not written into the SQL
    // text.
    if (!txtPersonid->Text().trimmed().isEmpty()) {
        person.text = u8(" personid = ? ");
        person.values = {txtPersonid->Text().trimmed()};
    }
    QString select = s.sql.trimmed();
    txtsendno_ref->setText(SearchData(select, person, s.field, txtsendno_ref->Text(), s.captions, s.title, s.column));
    txtsendno_ref->setFocus(Qt::OtherFocusReason);
}

// ---- new document and numbering ---------------------------------------------------------------

void DebtDocumentForm::ClearData() {
    // The base clears first, so the defaults set below are not wiped again.
    PostingDocumentForm::ClearData();
    const cKeelwork& settings = gobjKeelwork();
    txtapprecord->setText(row().module);
    if (m_doctype) m_doctype->setText(row().kindCode);
    showEffect(row().sign);
    // A valid working date takes precedence over today's date.
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
    cboProductType->setCurrentIndex(qBound(0, int(settings.producttype()), cboProductType->count() - 1));
    cboVatType->setCurrentIndex(qBound(0, int(settings.vattype()), cboVatType->count() - 1));
    cboTaxType->setCurrentIndex(0);
    txtvatrate->setValue(settings.vatrate());
    txttaxtype_percent->setValue(settings.psdrate());
    // A new document posts, its voucher from no pattern until the user chooses one.
    chkPostGL->setChecked(true);
    cboSys_Vou->setCurrentIndex(0);
    m_typedVat.reset();
    m_typedWithholding.reset();
    ledgerTab->reset();
}

void DebtDocumentForm::AfterAddNew() {
    SSTab1->setCurrentIndex(0);
    // A new document is the kind's own, a copy of another module's row too.
    txtapprecord->setText(row().module);
    if (m_doctype) m_doctype->setText(row().kindCode);
    const bool automatic = NumberProposed();
    if (gobjKeelwork().docsametax()) {
        // Number and date are carried over step by step here, with m_computing raised, instead of
        // relying on the change handlers. followTaxDate() has to come after the tax date is set,
        // since it reads that box.
        ++m_computing;
        if (txtsendno) txtsendno->setText(txtDocno->text());
        txtTaxno->setText(txtDocno->text());
        txtTaxdate->setText(txtDocdate->Text());
        followTaxDate();
        --m_computing;
    }
    // With a number already proposed, entry goes on at the date; otherwise the user has to type
    // the number first.
    if (automatic)
        txtDocdate->setFocus(Qt::OtherFocusReason);
    else
        txtDocno->setFocus(Qt::OtherFocusReason);
}

void DebtDocumentForm::MoveDb2FM(Recordset& rs) {
    PostingDocumentForm::MoveDb2FM(rs);
    ledgerTab->reset();
    // The document is loaded again as a value because the base fills bound boxes only; the sign,
    // the grand total, the typed amounts, the version and the voucher come from here. If the row
    // is gone, the form falls back to computed amounts, a zero total, the kind's sign and no
    // version.
    const std::optional<DebtDocument> stored =
        withStoredEntry(conn(), DebtDocumentStore(conn()).load(m_kind, debtKey(LoadedKeyValues())));
    // A VAT or withholding typed over the computed one stays typed.
    m_typedVat = stored ? stored->typedVat : std::nullopt;
    m_typedWithholding = stored ? stored->typedWithholding : std::nullopt;
    ++m_computing;
    txtGrandTotal->setValue(stored ? stored->grandTotal() : Decimal());
    --m_computing;
    m_shownVersion = stored ? stored->version : std::nullopt;
    showEffect(stored ? stored->effect : row().sign);
    if (stored) ledgerTab->showEntry(stored->ledger);
    // Index 1 is the ledger page, added after the entry page. It is rebuilt at once only when the
    // user is looking at it.
    if (SSTab1->currentIndex() == 1) ledgerTab->rebuild();
}

// ---- save and delete --------------------------------------------------------------------------

std::optional<DocumentFault> DebtDocumentForm::checkDocument() {
    // A new document is checked under an empty key, together with its proposed number and whether
    // it takes its own. A stored one is checked under the key it was loaded with, so changing
    // docno on the form does not lose track of the original row.
    return checkDebtDocument(conn(), document(), IsAddNew() ? DebtDocumentKey() : debtKey(LoadedKeyValues()),
                             IsAddNew() && TakesOwnNumber(), IsAddNew() ? m_number->proposed() : QString());
}

// In the save's transaction the store checks the document again on its locked row, takes
// its number and writes it with its tax row and voucher: the entry of the ledger page when
// it was typed or is kept by hand, else the pattern's proposal.
QVariantList DebtDocumentForm::writeDocument(RecordWrite& write) {
    const DebtDocument d = document();
    // The store works on write.conn, the connection of the running transaction, so its writes
    // stand or fall with the rest of the save.
    const TakenNumber taken = DebtDocumentStore(write.conn).save(d, debtKey(write.oldKey), m_number->proposed());
    m_number->showTaken(write, taken);
    // The returned key must name the row as written. A changed document keeps its old apprecord
    // and doctype, a new one takes those of the kind, and docno comes from the store: if 0007 was
    // proposed and 0008 taken, the key carries 0008.
    DebtDocumentKey key = write.oldKey.isEmpty() ? DebtDocument::blank(m_kind).key() : debtKey(write.oldKey);
    key.docno = taken.number.trimmed();
    return formKey(key);
}

bool DebtDocumentForm::IsReferenced() {
    return debtDocumentUsed(conn(), m_kind, LoadedKeyValues().value(0).toString());
}

bool DebtDocumentForm::AcceptDelete() {
    const DebtDocument d = document();
    // Asked first here, and again by the store on the locked row.
    if (debtDocumentUsed(conn(), m_kind, d.docno)) {
        MsgBox(debtDocumentUsedMessage(d.docno), MsgStyle::Information, kAppTitle);
        return false;
    }
    // A document recorded by another module has to be deleted there, so the delete is refused and
    // the message names that module. Letter case is ignored in the comparison.
    if (d.apprecord.compare(row().module, Qt::CaseInsensitive) != 0) {
        MsgBox(u8("ไม่อนุญาติให้ลบเอกสารที่ปลายทาง \r\nถ้าต้องการลบให้ลบที่ ") + d.apprecord, MsgStyle::Information, kAppTitle);
        return false;
    }
    return true;
}

void DebtDocumentForm::removeDocument(RecordWrite& write) {
    // The version seen at loading goes along with the old key, so the store can compare it with
    // the row it is about to remove.
    DebtDocumentStore(write.conn).remove(m_kind, debtKey(write.oldKey), m_shownVersion);
}

// ---- paper form --------------------------------------------------------------------------------

// The stored document on the kind's paper form; the base has saved it first.
void DebtDocumentForm::PrintDocument(const QVariantList& key) {
    // The callback holds key by reference and may run only while this call lasts. It returns null
    // when the document can no longer be loaded; otherwise the loaded value is moved into the
    // print source, which then owns it.
    formprint::printOnPaperForm(*this, conn(), row().printKind, [&]() -> std::unique_ptr<formprint::PrintSource> {
        std::optional<DebtDocument> doc = DebtDocumentStore(conn()).load(m_kind, debtKey(key));
        if (!doc) return nullptr;
        return std::make_unique<printsources::DebtDocumentSource>(conn(), std::move(*doc));
    });
}
