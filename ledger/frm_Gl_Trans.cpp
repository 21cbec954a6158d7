#include "ledger/frm_Gl_Trans.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "forms/AccountAmountGrid.h"
#include "forms/AccountGridLines.h"
#include "forms/LineGrid.h"
#include "forms/cUser.h"
#include "forms/mCheck.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "forms/mPeriod.h"
#include "popups/VoucherPrint.h"
#include "popups/frm_Sys_IsChqRef.h"
#include "popups/frm_Sys_RowDescription.h"
#include "postings/JournalLock.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kEscape = 27;
constexpr int kCtrl = 2;
constexpr int kNumberTries = 5;
const QString kSource = QStringLiteral("GL");

QString noAccountMessage(int row, const QString& accno) {
    return QStringLiteral("รายการบัญชี ลำดับที่ %1 ไม่พบ รหัสผังบัญชี [%2] โปรดระบุใหม่ ").arg(row).arg(accno);
}

LineColumn column(const char* name, const char* caption, LineKind kind, int width) {
    LineColumn c;
    c.column = QLatin1String(name);
    c.caption = QString::fromUtf8(caption);
    c.kind = kind;
    c.width = width;
    return c;
}

LineColumn shownName(int of, const char* caption, int width) {
    LineColumn c;
    c.caption = QString::fromUtf8(caption);
    c.nameOf = of;
    c.width = width;
    c.editable = false;
    return c;
}

LineColumn shown(const char* caption, int width) { return shownName(-1, caption, width); }

LineColumn code(const char* name, const char* caption, CodeKind kind, int width, bool required) {
    LineColumn c = column(name, caption, LineKind::Code, width);
    c.code = kind;
    c.required = required;
    return c;
}

LineColumn amount(const char* name, const char* caption, int width, bool summed) {
    LineColumn c = column(name, caption, LineKind::Amount, width);
    c.summed = summed;
    return c;
}

LineDescriptor transferLines() {
    LineDescriptor d;
    d.rows = frm_Gl_Trans::kTabLines;
    d.columns = {code("acc_bookid", "รหัส สมุดบัญชี", CodeKind::BankBook, 1695, true),
                 shownName(frm_Gl_Trans::tfBook, "ชื่อสมุดบัญชี", 2550),
                 shown("ธนาคาร", 1610),
                 shown("สาขาธนาคาร", 1930),
                 amount("amount", "จำนวนเงิน", 1380, true),
                 amount("amount_Cenvention", "ค่าธรรมเนียม", 1350, true)};
    return d;
}

LineColumn chequeKind() {
    LineColumn c = column("status", "T", LineKind::Text, 375);
    c.editable = false;
    c.upper = true;
    return c;
}

LineColumn chequeNumber() {
    LineColumn c = column("chqno", "เลขที่เช็ค", LineKind::Text, 1125);
    c.required = true;
    return c;
}

LineDescriptor chequeInLines() {
    LineDescriptor d;
    d.rows = frm_Gl_Trans::kTabLines;
    LineColumn remain = amount("chqremain", "ยอดคงเหลือ", 1290, false);
    remain.editable = false;
    d.columns = {code("bankid", "รหัสธนาคาร", CodeKind::Bank, 1100, true),
                 shownName(frm_Gl_Trans::ciBank, "", 0),
                 code("bankbranchid", "รหัสสาขา ธ/ค", CodeKind::BankBranch, 1150, false),
                 shownName(frm_Gl_Trans::ciBranch, "ชื่อสาขาธนาคาร", 1850),
                 chequeKind(),
                 chequeNumber(),
                 column("chqdate", "วันที่บนเช็ค", LineKind::Date, 1065),
                 amount("amount", "จำนวนเงิน", 1290, false),
                 remain,
                 amount("chqpayment", "ยอดตัดจ่าย", 1290, true)};
    return d;
}

LineDescriptor chequeOutLines() {
    LineDescriptor d;
    d.rows = frm_Gl_Trans::kTabLines;
    LineColumn remain = amount("chqremain", "ยอดคงเหลือ", 1290, false);
    remain.editable = false;
    auto hidden = [](const char* name) {
        LineColumn c = column(name, "", LineKind::Text, 0);
        c.editable = false;
        return c;
    };
    d.columns = {code("acc_id", "เลขที่สมุดบัญชี", CodeKind::BankBook, 1410, true),
                 shownName(frm_Gl_Trans::coBook, "ชื่อสมุดบัญชี", 2680),
                 chequeKind(),
                 chequeNumber(),
                 column("chqdate", "วันที่บนเช็ค", LineKind::Date, 1065),
                 amount("amount", "จำนวนเงิน", 1290, false),
                 remain,
                 amount("chqpayment", "ยอดตัดจ่าย", 1290, true),
                 hidden("acc_type"),
                 hidden("bankid"),
                 hidden("bankbranchid")};
    return d;
}

LineDescriptor taxLines(CodeKind person) {
    LineDescriptor d;
    d.rows = frm_Gl_Trans::kTaxLines;
    LineColumn no = column("taxno", "เลขที่ใบกำกับ", LineKind::Text, 1215);
    no.required = true;
    LineColumn effect = column("effact_tax", "E", LineKind::Text, 375);
    effect.upper = true;
    d.columns = {no,
                 column("taxdate", "วันที่ใบกำกับ", LineKind::Date, 1065),
                 effect,
                 code("personid", "รหัสบุคคล", person, 1035, false),
                 shownName(frm_Gl_Trans::txPerson, "ชื่อบุคคล", 1815),
                 column("description", "อธิบายรายการ", LineKind::Text, 1900),
                 amount("amount", "ฐานภาษี", 1190, true),
                 amount("vatrate", "ภาษี(%)", 735, false),
                 amount("vat", "ภาษี(บาท)", 1190, true)};
    return d;
}

QString askAmount() {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("ยอดเงิน.."),
                                               QStringLiteral("โปรดระบุยอดเงิน.."), QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

}  // namespace

std::function<QString()> frm_Gl_Trans::amountPrompt = askAmount;
std::function<void(QWidget*, const QString&, const QString&)> frm_Gl_Trans::printVoucher =
    [](QWidget* owner, const QString& bookId, const QString& docNo) {
        popups::printJournalVoucher(gobjConnection(), bookId, docNo, popups::PrintTarget::Preview, QString(), owner);
    };

RecordFormDescriptor frm_Gl_Trans::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Gl_Trans");
    d.heading = QStringLiteral("ข้อมูลรายวันทั่วไป");
    d.table = QStringLiteral("tb_gl_trans");
    d.keyColumns = {QStringLiteral("bookid"), QStringLiteral("docno")};
    d.extraColumns = {QStringLiteral("total"), QStringLiteral("postgl"), QStringLiteral("recdate"),
                      QStringLiteral("emprec")};
    d.rowFilter = QStringLiteral("COALESCE(postgl, 0) = 0");
    d.findKeyField = QStringLiteral("bookid,docno");
    d.findSearch =
        CodeSearch{QStringLiteral("select bookid,docno,docdate,docno_ref,description,total,apprecord from tb_gl_trans "
                                  "WHERE COALESCE(postgl, 0) = 0 "),
                   QStringLiteral("bookid,docno"),
                   QStringLiteral("สมุดรายวัน,เลขที่เอกสาร,วันที่เอกสาร,เลขที่อ้างอิง,อธิบาย,จำนวนเงิน,Link|bookid,docno,docdate,"
                                  "docno_ref,description,total,Link"),
                   36, 1};
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสสมุดรายวัน");
    d.duplicateKeyMessage = QStringLiteral("เลขที่เอกสาร %1 ซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.noInsertRightMessage = QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
    return d;
}

frm_Gl_Trans::frm_Gl_Trans(QWidget* parent) : DocumentForm(Descriptor(), parent) {
    txtDocno = new QLineEdit(Body());
    txtDocno->setObjectName(QStringLiteral("txtDocno"));
    AddField(QStringLiteral("เลขที่เอกสาร"), txtDocno);

    txtDocdate = new DateBox(Body());
    txtDocdate->setObjectName(QStringLiteral("txtDocdate"));
    AddField(QStringLiteral("วันที่เอกสาร"), txtDocdate);
    Bind(QStringLiteral("docdate"), txtDocdate);

    txtdocno_ref =
        AddTextField(QStringLiteral("เลขที่อ้างอิง"), QStringLiteral("txtdocno_ref"), QStringLiteral("docno_ref"));

    txtDocdate_Ref = new DateBox(Body());
    txtDocdate_Ref->setObjectName(QStringLiteral("txtDocdate_Ref"));
    AddField(QStringLiteral("วันที่อ้างอิง"), txtDocdate_Ref);
    Bind(QStringLiteral("docdate_ref"), txtDocdate_Ref);

    m_book = AddLookupField(QStringLiteral("รหัสสมุดรายวัน"), QStringLiteral("txtBookID"), QStringLiteral("lblBookName"),
                            CodeKind::Book, QStringLiteral("bookid"));
    txtBookID = m_book->box();
    Bind(QStringLiteral("docno"), txtDocno);
    connect(txtBookID, &Inkfield::Change, this, &frm_Gl_Trans::onBookChanged);

    txtDescription =
        AddTextField(QStringLiteral("อธิบาย"), QStringLiteral("txtDescription"), QStringLiteral("description"));

    m_pattern = AddLookupField(QStringLiteral("รหัสรูปแบบ"), QStringLiteral("txtpattern"),
                               QStringLiteral("lblPatternName"), CodeKind::JournalPattern, QStringLiteral("patterngl"));
    txtpattern = m_pattern->box();
    connect(txtpattern, &Inkfield::Change, this, &frm_Gl_Trans::fillFromPattern);

    txtapprecord = new QLineEdit(Body());
    txtapprecord->setObjectName(QStringLiteral("txtapprecord"));
    txtapprecord->setReadOnly(true);
    txtapprecord->setAlignment(Qt::AlignCenter);
    AddField(QStringLiteral("ระบบที่บันทึก"), txtapprecord);
    Bind(QStringLiteral("apprecord"), txtapprecord);

    buildTabs();
    declareLists();
    txtDescription->installEventFilter(this);
    for (Matrixpad* g : findChildren<Matrixpad*>()) {
        connect(g, &Matrixpad::GridKeyDown, this, [this](int& keyCode, int) { m_gridPreview = keyCode == kEscape; });
        connect(g, &Matrixpad::GotFocus, this, [this] { m_gridPreview = false; });
        connect(g, &Matrixpad::LostFocus, this, [this] { m_gridPreview = true; });
    }
}

frm_Gl_Trans::~frm_Gl_Trans() { delete m_ledger; }

void frm_Gl_Trans::buildTabs() {
    SSTab1 = new QTabWidget(Body());
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    AddRow(SSTab1, true);

    AccountAmountGrid::Options options;
    options.rows = kLedgerLines;
    options.balanceCommand = true;
    options.showDescription = true;
    auto* ledgerPage = new QWidget(SSTab1);
    auto* ledgerLayout = new QVBoxLayout(ledgerPage);
    ledgerLayout->setContentsMargins(0, 0, 0, 0);
    grd_Post2gl = new AccountAmountGrid(options, ledgerPage);
    grd_Post2gl->grd_Post2gl->setMinimumHeight(150);
    ledgerLayout->addWidget(grd_Post2gl, 1);
    cmdRowDesc = new QPushButton(QStringLiteral("อธิบายรายการ"), ledgerPage);
    cmdRowDesc->setObjectName(QStringLiteral("cmdRowDesc"));
    cmdRowDesc->setToolTip(QStringLiteral("อธิบายรายการ"));
    cmdRowDesc->setFocusPolicy(Qt::NoFocus);
    ledgerLayout->addWidget(cmdRowDesc, 0, Qt::AlignLeft);
    connect(cmdRowDesc, &QPushButton::clicked, this, &frm_Gl_Trans::cmdRowDesc_Click);
    SSTab1->addTab(ledgerPage, QStringLiteral(" บันทึกบัญชี "));
    for (TallyField* t : {grd_Post2gl->txtSumDr, grd_Post2gl->txtSumCr}) IgnoreChanges(t);
    connect(grd_Post2gl, &AccountAmountGrid::changed, this, [this] { MarkChanged(); });
    m_ledger = new AccountGridLines(grd_Post2gl);

    auto tab = [this](LineGrid* g, const QString& caption) {
        SSTab1->addTab(g, caption);
        for (int c = 0; c < g->descriptor().columns.size(); ++c)
            if (TallyField* t = g->totalBox(c)) IgnoreChanges(t);
        connect(g, &LineGrid::changed, this, [this] { MarkChanged(); });
    };
    Grd_TfOut = new LineGrid(transferLines(), QStringLiteral("Grd_TfOut"), SSTab1);
    chkPayFeeOut = new QCheckBox(QStringLiteral("ผู้ขายจ่ายค่าธรรมเนียม"), Grd_TfOut);
    chkPayFeeOut->setObjectName(QStringLiteral("chkPayFeeOut"));
    Grd_TfOut->tools->insertWidget(Grd_TfOut->tools->count() - 4, chkPayFeeOut);
    tab(Grd_TfOut, QStringLiteral(" เงินโอน(จ่าย) "));

    Grd_TfIn = new LineGrid(transferLines(), QStringLiteral("Grd_TfIn"), SSTab1);
    chkPayFeeIN = new QCheckBox(QStringLiteral("ผู้ขายจ่ายค่าธรรมเนียม"), Grd_TfIn);
    chkPayFeeIN->setObjectName(QStringLiteral("chkPayFeeIN"));
    Grd_TfIn->tools->insertWidget(Grd_TfIn->tools->count() - 4, chkPayFeeIN);
    tab(Grd_TfIn, QStringLiteral(" เงินโอน(รับ) "));

    auto statusList = [](QWidget* parent, const char* name) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        c->addItems({QStringLiteral("W - เช็คในมือ"), QStringLiteral("P - เช็คผ่าน"), QStringLiteral("R - เช็คคืน")});
        return c;
    };
    Grd_ChqOut = new LineGrid(chequeOutLines(), QStringLiteral("Grd_ChqOut"), SSTab1);
    cboStatusChqOut = statusList(Grd_ChqOut, "cboStatusChqOut");
    Grd_ChqOut->tools->insertWidget(Grd_ChqOut->tools->count() - 2, cboStatusChqOut);
    tab(Grd_ChqOut, QStringLiteral("    เช็คจ่าย    "));

    Grd_ChqIn = new LineGrid(chequeInLines(), QStringLiteral("Grd_ChqIn"), SSTab1);
    cboStatusChqIn = statusList(Grd_ChqIn, "cboStatusChqIn");
    Grd_ChqIn->tools->insertWidget(Grd_ChqIn->tools->count() - 2, cboStatusChqIn);
    tab(Grd_ChqIn, QStringLiteral("    เช็ครับ    "));

    // Each cheque tab: what the kind column means, the reference and trail buttons.
    LineGrid* const chequeTabs[2] = {Grd_ChqOut, Grd_ChqIn};
    for (int i = 0; i < 2; ++i) {
        LineGrid* g = chequeTabs[i];
        auto* comment = new QLabel(QStringLiteral(" T => (N) เช็คใหม่, (R) อ้างอิงเช็ค"), g);
        comment->setObjectName(QStringLiteral("lblComment%1").arg(i + 2));
        auto button = [g, i](const char* name, const char* tip) {
            auto* b = new QPushButton(QString::fromUtf8(tip), g);
            b->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
            b->setToolTip(QString::fromUtf8(tip));
            b->setFocusPolicy(Qt::NoFocus);  // the grid keeps its current row
            return b;
        };
        cmdChqRef[i] = button("cmdChqRef", "อ้างอิงเช็ค");
        cmdIsChqRef[i] = button("cmdIsChqRef", "เส้นทางเอกสาร");
        int at = g->tools->indexOf(i == 0 ? cboStatusChqOut : cboStatusChqIn) + 1;
        for (QWidget* w : std::initializer_list<QWidget*>{cmdChqRef[i], cmdIsChqRef[i], comment})
            g->tools->insertWidget(at++, w);
        connect(cmdChqRef[i], &QPushButton::clicked, this, [this, i] { cmdChqRef_Click(i); });
        connect(cmdIsChqRef[i], &QPushButton::clicked, this, [this, i] { cmdIsChqRef_Click(i); });
    }
    wireChequeRows(Grd_ChqIn, ciAmount, ciKind, ciRemain, ciPaid);
    wireChequeRows(Grd_ChqOut, coAmount, coKind, coRemain, coPaid);

    // The description aid of the tax tabs keeps its state per user.
    auto aid = [this](LineGrid* grid, const char* name, const char* tip, const char* section) {
        auto* c = new QCheckBox(QStringLiteral("เพิ่มคำอธิบาย"), grid);
        c->setObjectName(QLatin1String(name));
        c->setToolTip(QString::fromUtf8(tip));
        grid->tools->insertWidget(grid->tools->count() - 4, c);
        c->setChecked(GetSetting(kAppTitle, QLatin1String(section), QStringLiteral("SET"), QStringLiteral("1")) !=
                      QLatin1String("0"));
        connect(c, &QCheckBox::toggled, this, [section](bool on) {
            SaveSetting(kAppTitle, QLatin1String(section), QStringLiteral("SET"),
                        on ? QStringLiteral("1") : QStringLiteral("0"));
        });
        IgnoreChanges(c);
        return c;
    };
    grd_VatPur = new LineGrid(taxLines(CodeKind::Supplier), QStringLiteral("grd_VatPur"), SSTab1);
    chkPur = aid(grd_VatPur, "chkPur", "เพิ่มคำอธิบาย =>ซื้อสินค้าจาก ..", "CHKPUR");
    tab(grd_VatPur, QStringLiteral("     ภาษีซื้อ     "));
    grd_VatSal = new LineGrid(taxLines(CodeKind::Customer), QStringLiteral("grd_VatSal"), SSTab1);
    chkSale = aid(grd_VatSal, "chkSale", "เพิ่มคำอธิบาย =>ขายสินค้าให้ ..", "CHKSALE");
    tab(grd_VatSal, QStringLiteral("     ภาษีขาย     "));
    for (LineGrid* g : {grd_VatPur, grd_VatSal})
        connect(g, &LineGrid::codeChanged, this, [this, g](int row, int) { fillTaxPerson(g, row); });

    // The bank book names its bank and branch (and, for an issued cheque, its type).
    connect(Grd_TfOut, &LineGrid::codeChanged, this, [this](int row, int) { fillTransferBook(Grd_TfOut, row); });
    connect(Grd_TfIn, &LineGrid::codeChanged, this, [this](int row, int) { fillTransferBook(Grd_TfIn, row); });
    connect(Grd_ChqOut, &LineGrid::codeChanged, this, [this](int row, int) { fillChequeBook(row); });
    // A branch found makes the received row a new cheque.
    connect(Grd_ChqIn, &LineGrid::codeChanged, this, [this](int row, int column) {
        const DocumentLine l = Grd_ChqIn->lines().value(row - 1);
        if (column == ciBranch && !l.text(ciBranchName).isEmpty() && l.text(ciKind).isEmpty())
            Grd_ChqIn->setValue(row, ciKind, QStringLiteral("N"));
    });
    // A cheque typed here is a new one.
    for (auto [grid, no, kind] : {std::tuple{Grd_ChqIn, int(ciChqno), int(ciKind)}, {Grd_ChqOut, coChqno, coKind}})
        connect(grid, &LineGrid::changed, this, [grid = grid, no = no, kind = kind] {
            const DocumentLines lines = grid->lines();
            for (int r = 0; r < lines.size(); ++r)
                if (!lines[r].text(no).isEmpty() && lines[r].text(kind).isEmpty())
                    grid->setValue(r + 1, kind, QStringLiteral("N"));
        });
    // A tax date files the row in its month and year; base and rate give the tax.
    for (LineGrid* g : {grd_VatPur, grd_VatSal})
        connect(g, &LineGrid::changed, this, [g] {
            const DocumentLines lines = g->lines();
            for (int r = 0; r < lines.size(); ++r) {
                const Decimal vat = (lines[r].amount(txBase) * lines[r].amount(txRate) / Decimal(100)).rounded(2);
                if (!lines[r].amount(txRate).isZero() && lines[r].amount(txVat).isZero() && !vat.isZero())
                    g->setValue(r + 1, txVat, QVariant::fromValue(vat));
            }
        });
}

void frm_Gl_Trans::declareLists() {
    DocumentLineSet ledger;
    ledger.name = QStringLiteral("us_MoveDetail2DB");
    ledger.loadName = QStringLiteral("us_MoveDetail2FM");
    ledger.rowsName = QStringLiteral("รายการบัญชี");
    ledger.lines = ledgerLineDescriptor(kLedgerLines);
    ledger.editor = m_ledger;
    LineTable t;
    t.table = QStringLiteral("tb_gl_transsub");
    t.keyColumns = {QStringLiteral("bookid"), QStringLiteral("docno")};
    t.emptyAs = {{QStringLiteral("depid"), QStringLiteral("-")}, {QStringLiteral("projectid"), QStringLiteral("-")}};
    ledger.table = t;
    m_ledgerSet = addLineSet(ledger);
    declarePostingTabs();
}

void frm_Gl_Trans::PrepareForm() {
    SSTab1->setCurrentIndex(TabLedger);
    cboStatusChqIn->setCurrentIndex(0);
    cboStatusChqOut->setCurrentIndex(0);
}

void frm_Gl_Trans::ClearData() {
    const bool pur = chkPur->isChecked(), sale = chkSale->isChecked();
    DocumentForm::ClearData();
    chkPur->setChecked(pur);
    chkSale->setChecked(sale);
    m_book->label()->clear();
    m_pattern->label()->clear();
    m_proposed.clear();
    cboStatusChqIn->setCurrentIndex(0);
    cboStatusChqOut->setCurrentIndex(0);
    chkPayFeeIN->setChecked(false);
    chkPayFeeOut->setChecked(false);
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
    txtapprecord->setText(kSource);
}

void frm_Gl_Trans::AfterAddNew() {
    SSTab1->setCurrentIndex(TabLedger);
    txtDocno->setFocus(Qt::OtherFocusReason);
}

QString frm_Gl_Trans::source() const { return txtapprecord->text(); }

// ---- the book's numbers --------------------------------------------------------------------

namespace {

// The book's numbering, read on the connection given.
struct BookCounter {
    bool automatic = false;
    bool proposes = false;  // prefix and counter both given
    QString prefix;
    QString counter;
    QVariant storedCounter;
};

BookCounter readBookCounter(Connection& conn, const QString& book) {
    BookCounter c;
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT prefix, docno FROM tb_gl_book WHERE runyn = 1 AND bookid = ?"), {book});
    if (!q.next()) return c;
    c.automatic = true;
    c.proposes = !q.value(0).isNull() && !q.value(1).isNull();
    c.prefix = textFromDb(q.value(0));
    c.counter = textFromDb(q.value(1));
    c.storedCounter = q.value(1);
    return c;
}

}  // namespace

QString frm_Gl_Trans::nextCounter(const QString& counter) {
    int digits = 0;
    while (digits < counter.size() && counter[digits].isDigit()) ++digits;
    const qlonglong value = digits ? counter.left(digits).toLongLong() : 0;
    return QStringLiteral("%1").arg(value + 1, int(counter.size()), 10, QLatin1Char('0'));
}

QString frm_Gl_Trans::fGetLastRuningDocNO(const QString& bookId) {
    try {
        const BookCounter c = readBookCounter(conn(), bookId.trimmed());
        return c.proposes ? c.prefix + c.counter : QString();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("fGetLastRuningDocNO"), e);
        return QString();
    }
}

// A new voucher takes the proposal of the book chosen; the number stays when the book
// proposes none.
void frm_Gl_Trans::onBookChanged() {
    if (IsFilling() || !IsAddNew() || !IsLoaded()) return;
    const QString proposal = fGetLastRuningDocNO(txtBookID->Text());
    if (proposal.isEmpty()) return;
    txtDocno->setText(proposal);
    m_proposed = proposal;
}

bool frm_Gl_Trans::numberTaken(Connection& c, const QString& number) const {
    return toInteger(c.Scalar(QStringLiteral("SELECT COUNT(docno) AS c_rowcount FROM tb_gl_trans WHERE docno = ?"),
                              {number})) > 0;
}

bool frm_Gl_Trans::isPosted(Connection& c, const QVariantList& key) const {
    return toInteger(c.Scalar(
               QStringLiteral("SELECT COALESCE(postgl, 0) FROM tb_gl_trans WHERE bookid = ? AND docno = ?"), key)) != 0;
}

// In the save's transaction: a book that numbers automatically moves its counter on by
// one (compare-and-set, so two workstations never take the same step). A voucher still
// holding the proposal (or no number) gets the number of the step taken, passing over
// numbers already stored; a number typed over the proposal is kept.
void frm_Gl_Trans::TakeOwnNumber(Connection& c) {
    m_numberBefore = txtDocno->text();
    m_numberTakenBySave = false;
    const QString book = txtBookID->Text().trimmed();
    const QString typed = txtDocno->text().trimmed();
    const bool proposal = typed.isEmpty() || typed == m_proposed;
    for (int tries = 0; tries < kNumberTries; ++tries) {
        const BookCounter counter = readBookCounter(c, book);
        if (!counter.automatic) break;
        const int moved = c.Execute(QStringLiteral("UPDATE tb_gl_book SET docno = ? WHERE bookid = ? AND runyn = 1 AND "
                                                   "COALESCE(docno, '') = ?"),
                                    {nextCounter(counter.counter), book, counter.counter});
        if (moved == 0) {
            --tries;  // another workstation moved it in between: read it again
            continue;
        }
        if (!proposal || !counter.proposes) break;
        const QString number = counter.prefix + counter.counter;
        if (numberTaken(c, number)) continue;
        const QSignalBlocker quiet(txtDocno);
        txtDocno->setText(number);
        m_numberTakenBySave = true;
        return;
    }
    if (proposal && !m_numberTakenBySave && readBookCounter(c, book).proposes) {
        MsgBox(QStringLiteral("!!โปรดตรวจสอบ\nการกำหนดเลขที่เอกสารอัตโนมัติ ว่ากำหนดเลขที่ย้อนหลังหรือไม่?\n\n"
                              "โปรดกำหนดเลขที่อัตโนมัติใหม่..."),
               MsgStyle::Exclamation, kAppTitle);
        throw SaveRefused{};
    }
    if (typed.isEmpty()) {
        MsgBox(QStringLiteral("ไม่มีการบันทึก เลขที่เอกสาร"), MsgStyle::Information, kAppTitle);
        throw SaveRefused{};
    }
    if (numberTaken(c, typed)) {
        MsgBox(QStringLiteral("เลขที่เอกสาร %1 ซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..").arg(typed), MsgStyle::Information,
               kAppTitle);
        throw SaveRefused{};
    }
}

void frm_Gl_Trans::AfterSave() { m_journalHold.reset(); }

// The number the save took goes back with the rolled-back counter.
void frm_Gl_Trans::AfterFailedSave() {
    m_journalHold.reset();
    if (!m_numberTakenBySave) return;
    const QSignalBlocker quiet(txtDocno);
    txtDocno->setText(m_numberBefore);
    m_numberTakenBySave = false;
}

// ---- save -------------------------------------------------------------------------------------

bool frm_Gl_Trans::AcceptDocument() {
    m_journalHold.reset();
    auto stop = [](const QString& text, QWidget* focus = nullptr, MsgStyle icon = MsgStyle::Information) {
        MsgBox(text, icon, kAppTitle);
        if (focus) focus->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (source() != kSource)
        return stop(QStringLiteral("ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง \nถ้าต้องการแก้ไขให้แก้ไขที่ ") + source());
    if (!IsAddNew() && isPosted(conn(), LoadedKeyValues()))
        return stop(QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล .."));
    const QString date = txtDocdate->Text();
    if (uf_inperiod(date))
        return stop(QStringLiteral("วันที่เอกสาร  [%1] \nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...").arg(date), txtDocdate,
                    MsgStyle::Exclamation);
    if (uf_IsLock_Period(date))
        return stop(QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน.."),
                    txtDocdate, MsgStyle::Exclamation);
    const QString book = txtBookID->Text().trimmed();
    const QString number = txtDocno->text().trimmed();
    const bool numberFromBook =
        IsAddNew() && (number.isEmpty() || number == m_proposed) && !fGetLastRuningDocNO(book).isEmpty();
    if (number.isEmpty() && !numberFromBook) return stop(QStringLiteral("ไม่มีการบันทึก เลขที่เอกสาร"), txtDocno);
    if (book.isEmpty()) return stop(QStringLiteral("ไม่มีการบันทึก รหัสสมุดรายวัน"), txtBookID);
    if (!codeExists(CodeKind::Book, book)) return stop(QStringLiteral("ไม่พบ รหัสสมุดรายวัน [%1]").arg(book), txtBookID);

    // Every line stored is a line counted: a line holding anything names a detail account.
    const DocumentLines lines = this->lines(m_ledgerSet);
    QStringList codes;
    for (const DocumentLine& l : lines)
        if (!l.text(AccountGridLines::accno).isEmpty()) codes << l.text(AccountGridLines::accno).toUpper();
    codes.removeDuplicates();
    QSet<QString> detail;
    for (int from = 0; from < codes.size(); from += 100) {
        const QStringList part = codes.mid(from, 100);
        QSqlQuery q =
            conn().Query(QStringLiteral("SELECT accno FROM tb_gl_accchart WHERE flag = 0 AND UPPER(accno) IN (%1)")
                             .arg(QStringList(part.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                         QVariantList(part.begin(), part.end()));
        while (q.next()) detail.insert(q.value(0).toString().toUpper());
    }
    for (int r = 0; r < lines.size(); ++r) {
        if (lines[r].isBlank(lineSet(m_ledgerSet).lines)) continue;
        const QString accno = lines[r].text(AccountGridLines::accno);
        if (!detail.contains(accno.toUpper())) {
            MsgBox(noAccountMessage(r + 1, accno), MsgStyle::Information, kAppTitle);
            SSTab1->setCurrentIndex(TabLedger);
            m_ledger->goToRow(r + 1, AccountGridLines::accno);
            return false;
        }
    }
    if (sumOf(lines, AccountGridLines::amountdr) != sumOf(lines, AccountGridLines::amountcr))
        return stop(QStringLiteral("ยอดไม่สมดุลย์ โปรดตรวจสอบอีกครั้ง.."));

    if (!chequesFree(QStringLiteral("แก้ไข"))) return false;

    // Cheques and tax invoices the registers already hold for another document.
    const QString oldNumber = IsAddNew() ? QString() : LoadedKeyValues().value(1).toString();
    struct Held {
        Tab tab;
        QString list;
        const char* message;
    };
    const Held held[] = {
        {TabChqOut,
         uf_duplicate_chqno(Grd_ChqOut->grid, QStringLiteral("O"), coChqno + 1, coBank + 1, coKind + 1, oldNumber,
                            IsAddNew(), kSource),
         "รายการเช็คจ่ายซ้ำ(เลขที่เช็ค/รหัสธนาคาร) ดังต่อไปนี้.."},
        {TabChqIn,
         uf_duplicate_chqno(Grd_ChqIn->grid, QStringLiteral("I"), ciChqno + 1, ciBank + 1, ciKind + 1, oldNumber,
                            IsAddNew(), kSource),
         "รายการเช็ครับซ้ำ(เลขที่เช็ค/รหัสธนาคาร) ดังต่อไปนี้.."},
        {TabVatPur,
         uf_duplicate_taxno(grd_VatPur->grid, QStringLiteral("P"), txNo + 1, txPerson + 1, oldNumber, IsAddNew(),
                            kSource),
         "รายการภาษีซื้อซ้ำ(เลขที่ใบกำกับ/รหัสบุคคล) ดังต่อไปนี้.."},
        {TabVatSal,
         uf_duplicate_taxno(grd_VatSal->grid, QStringLiteral("S"), txNo + 1, txPerson + 1, oldNumber, IsAddNew(),
                            kSource),
         "รายการภาษีขายซ้ำ(เลขที่ใบกำกับ/รหัสบุคคล) ดังต่อไปนี้.."},
    };
    for (const Held& h : held) {
        if (h.list.isEmpty()) continue;
        SSTab1->setCurrentIndex(h.tab);
        return stop(QString::fromUtf8(h.message) + QLatin1Char('\n') + h.list);
    }

    // A typed number must be free in every book; the book's own numbers are tested as the
    // save takes them.
    const bool numberChanged = !IsAddNew() && number != LoadedKeyValues().value(1).toString();
    if ((numberChanged || (IsAddNew() && !numberFromBook)) && numberTaken(conn(), number))
        return stop(QStringLiteral("เลขที่เอกสาร %1 ซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..").arg(number), txtDocno);

    // Held until the save ends: no year-end close meets it.
    QString refusal;
    m_journalHold = holdJournalForVoucher(conn(), txtDocdate->Date(), &refusal);
    if (!m_journalHold) return stop(refusal, txtDocdate, MsgStyle::Exclamation);
    return true;
}

void frm_Gl_Trans::MoveFM2DB(Recordset& rs) {
    DocumentForm::MoveFM2DB(rs);
    if (txtDocdate_Ref->IsEmpty()) rs.SetValue(QStringLiteral("docdate_ref"), gobjKeelwork().EmptyDate());
    rs.SetValue(QStringLiteral("total"), QVariant::fromValue(sumOf(lines(m_ledgerSet), AccountGridLines::amountdr)));
    rs.SetValue(QStringLiteral("postgl"), 0);
    rs.SetValue(QStringLiteral("recdate"), QDate::currentDate());
    rs.SetValue(QStringLiteral("emprec"), gobjUser ? gobjUser->EmpID() : QString());
}

// A voucher posted meanwhile by another workstation is left as it is.
void frm_Gl_Trans::moveDetails2DB(RecordWrite& write) {
    if (!write.isNew && isPosted(write.conn, write.oldKey))
        throw SvError(SvError::InvalidCall, QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล .."));
    DocumentForm::moveDetails2DB(write);
    write.conn.Execute(QStringLiteral("UPDATE tb_gl_transsub SET apprecord = ? WHERE bookid = ? AND docno = ?"),
                       {kSource, write.newKey.value(0), write.newKey.value(1)});
}

// ---- delete -------------------------------------------------------------------------------------

bool frm_Gl_Trans::AcceptDelete() {
    if (isPosted(conn(), LoadedKeyValues())) {
        MsgBox(QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."), MsgStyle::Information, kAppTitle);
        return false;
    }
    if (uf_IsLock_Period(txtDocdate->Text())) {
        MsgBox(QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน.."),
               MsgStyle::Exclamation, kAppTitle);
        txtDocdate->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return source() != kSource || chequesFree(QStringLiteral("ลบ"));
}

// The voucher's lines always; its transfers, cheques and tax rows only when it was entered
// here (those of a module's voucher belong to the module's document).
void frm_Gl_Trans::deleteDetails(RecordWrite& write) {
    if (isPosted(write.conn, write.oldKey))
        throw SvError(SvError::InvalidCall, QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."));
    if (source() == kSource) {
        DocumentForm::deleteDetails(write);
        return;
    }
    deleteLines(write.conn, *lineSet(m_ledgerSet).table, write.oldKey);
}

// ---- cheques held by later documents ------------------------------------------------------------

namespace {

// True unless a line's cheque (number and bank) gives the test more than 0.
bool noChequeHeld(const DocumentLines& lines, int chqno, int bank, int (*test)(const QString&, const QString&)) {
    for (const DocumentLine& l : lines)
        if (!l.text(chqno).isEmpty() && test(l.text(chqno), l.text(bank)) > 0) return false;
    return true;
}

}  // namespace

bool frm_Gl_Trans::us_get_chq_deposit() {
    return noChequeHeld(Grd_ChqIn->lines(), ciChqno, ciBank, uf_get_depositcheque);
}

bool frm_Gl_Trans::us_get_chqin_modifyable() {
    return noChequeHeld(Grd_ChqIn->lines(), ciChqno, ciBank, uf_get_adjustchq);
}

bool frm_Gl_Trans::us_get_chqout_modifyable() {
    return noChequeHeld(Grd_ChqOut->lines(), coChqno, coBank, uf_get_adjustchq);
}

// The three tests in turn; the first that finds a cheque held says so.
bool frm_Gl_Trans::chequesFree(const QString& deleteOrEdit) {
    QString held;
    if (!us_get_chq_deposit())
        held = QStringLiteral("ได้มีการนำฝากเช็คแล้ว");
    else if (!us_get_chqin_modifyable() || !us_get_chqout_modifyable())
        held = QStringLiteral("ได้มีการปรับปรุงสถานะเช็คแล้ว");
    if (held.isEmpty()) return true;
    MsgBox(held + QStringLiteral(" ไม่อนุญาติให้ทำการ%1ข้อมูล ..").arg(deleteOrEdit), MsgStyle::Information, kAppTitle);
    return false;
}

// ---- pattern fill -------------------------------------------------------------------------------

// The book, description and lines of the pattern; a percentage pattern spreads an amount
// asked for, each side's last line taking what the rounding left.
void frm_Gl_Trans::fillFromPattern() {
    const QString id = txtpattern->Text().trimmed();
    if (id.isEmpty() || IsFilling() || !IsLoaded()) return;
    try {
        bool percentage = false;
        QSqlQuery head = conn().Query(
            QStringLiteral("SELECT allowcate, bookid, description FROM tb_gl_pattern WHERE patternid = ?"), {id});
        if (head.next()) {
            txtBookID->setText(textFromDb(head.value(1)));
            txtDescription->setText(textFromDb(head.value(2)));
            percentage = toInteger(head.value(0)) != 0;
        }
        Decimal spread;
        if (percentage && amountPrompt) spread = Decimal::parse(amountPrompt().trimmed()).value_or(Decimal());
        QSqlQuery q = conn().Query(
            QStringLiteral(
                "SELECT s.accno, a.accname, s.depid, s.projectid, s.amountdr, s.amountcr "
                "FROM tb_gl_pattern_sub s INNER JOIN tb_gl_pattern p ON p.patternid = s.patternid "
                "LEFT OUTER JOIN tb_gl_accchart a ON a.accno = s.accno WHERE p.patternid = ? ORDER BY s.rowitem"),
            {id});
        const LineDescriptor& d = lineSet(m_ledgerSet).lines;
        DocumentLines lines;
        Decimal pct[2], given[2];
        int last[2] = {-1, -1};
        while (q.next()) {
            DocumentLine l = blankLine(d);
            l.setText(AccountGridLines::accno, textFromDb(q.value(0)));
            l.setText(AccountGridLines::accname, textFromDb(q.value(1)));
            const QString dep = textFromDb(q.value(2)), project = textFromDb(q.value(3));
            l.setText(AccountGridLines::depid, dep == QLatin1String("-") ? QString() : dep);
            l.setText(AccountGridLines::projectid, project == QLatin1String("-") ? QString() : project);
            for (int side = 0; side < 2; ++side) {
                const int col = side == 0 ? AccountGridLines::amountdr : AccountGridLines::amountcr;
                Decimal v = decimalFromDb(q.value(4 + side));
                if (percentage) {
                    pct[side] += v;
                    v = (v * spread / Decimal(100)).rounded(2);
                    given[side] += v;
                    if (!v.isZero()) last[side] = int(lines.size());
                }
                l.setAmount(col, v.isNegative() ? Decimal() : v);
            }
            lines << l;
        }
        for (int side = 0; side < 2 && percentage; ++side) {
            const int col = side == 0 ? AccountGridLines::amountdr : AccountGridLines::amountcr;
            const Decimal whole = (pct[side] * spread / Decimal(100)).rounded(2);
            if (last[side] >= 0 && !spread.isNegative())
                lines[last[side]].setAmount(col, lines[last[side]].amount(col) + whole - given[side]);
        }
        m_ledger->setLines(lines);
        MarkChanged();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("txtpattern_Change"), e);
    }
}

// ---- bank books on the tabs -----------------------------------------------------------------

void frm_Gl_Trans::fillTransferBook(LineGrid* grid, int row) {
    QString bank, branch;
    try {
        QSqlQuery q = conn().Query(
            QStringLiteral("SELECT b.BankName, r.bankbranchname FROM tb_sys_bankbook k "
                           "LEFT OUTER JOIN tb_sys_bank b ON b.BankID = k.bankid "
                           "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid WHERE k.acc_id = ?"),
            {grid->lines().value(row - 1).text(tfBook)});
        if (q.next()) {
            bank = textFromDb(q.value(0));
            branch = textFromDb(q.value(1));
        }
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_FillDetailOfBookID_Err"), e);
    }
    grid->setValue(row, tfBank, bank);
    grid->setValue(row, tfBranch, branch);
}

// The person's name with its title, and the row's description when the aid is on; a code
// not on file leaves the row as it was.
void frm_Gl_Trans::fillTaxPerson(LineGrid* grid, int row) {
    const bool purchase = grid == grd_VatPur;
    const QString code = grid->lines().value(row - 1).text(txPerson);
    if (code.isEmpty() || !codeExists(purchase ? CodeKind::Supplier : CodeKind::Customer, code)) return;
    const QString name = codeName(purchase ? CodeKind::Supplier : CodeKind::Customer, code, true);
    grid->setValue(row, txPersonName, name);
    if ((purchase ? chkPur : chkSale)->isChecked())
        grid->setValue(row, txDescription,
                       (purchase ? QStringLiteral("ซื้อสินค้าจาก ") : QStringLiteral("ขายสินค้าให้ ")) + name);
    else
        grid->setValue(row, txDescription, name);
}

void frm_Gl_Trans::fillChequeBook(int row) {
    QString type, bank, branch;
    try {
        QSqlQuery q =
            conn().Query(QStringLiteral("SELECT acc_type, bankid, bankbranchid FROM tb_sys_bankbook WHERE acc_id = ?"),
                         {Grd_ChqOut->lines().value(row - 1).text(coBook)});
        if (q.next()) {
            type = textFromDb(q.value(0));
            bank = textFromDb(q.value(1));
            branch = textFromDb(q.value(2));
        }
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_fill_bankbranchname_Err"), e);
    }
    Grd_ChqOut->setValue(row, coAccType, type);
    Grd_ChqOut->setValue(row, coBank, bank);
    Grd_ChqOut->setValue(row, coBranch, branch);
    // A bank book found makes the row a new cheque.
    if (!Grd_ChqOut->lines().value(row - 1).text(coBookName).isEmpty() &&
        Grd_ChqOut->lines().value(row - 1).text(coKind).isEmpty())
        Grd_ChqOut->setValue(row, coKind, QStringLiteral("N"));
}

// A cheque row follows its codes and its amount. A bank, branch or bank book changed empties
// the row to the right of its name (the cheque belongs to that bank). The amount of a new
// cheque, typed or changed, is also its remaining and used amount; a referred cheque ("R")
// keeps both. Each is compared with the row as it was when its cell was entered.
void frm_Gl_Trans::wireChequeRows(LineGrid* grid, int amount, int kind, int remain, int paid) {
    struct Entered {
        int row = 0;
        DocumentLine line;
        bool clearing = false;
    };
    auto entered = std::make_shared<Entered>();
    auto remember = [grid, entered] {
        entered->row = grid->grid->Row();
        entered->line = grid->lines().value(entered->row - 1);
    };
    connect(grid->grid, &Matrixpad::CellEnter, this, remember);
    // Before the form fills the rest of the row from the code.
    connect(grid, &LineGrid::codeChanged, this, [this, grid, entered, remember](int row, int column) {
        if (IsFilling() || entered->clearing || row != entered->row ||
            grid->lines().value(row - 1).text(column) == entered->line.text(column))
            return;
        const DocumentLine blank = blankLine(grid->descriptor());
        entered->clearing = true;
        for (int c = int(blank.values.size()) - 1; c >= column + 2; --c) grid->setValue(row, c, blank.values[c]);
        entered->clearing = false;
        remember();
    });
    // After the grid has read the cell into its line.
    connect(grid->grid, &Matrixpad::CellLeave, this, [this, grid, amount, kind, remain, paid, entered, remember] {
        const int row = grid->grid->Row();
        if (IsFilling() || row < 1 || row != entered->row) return;
        const DocumentLine l = grid->lines().value(row - 1);
        const bool newAmount = grid->grid->Col() - 1 == amount && l.amount(amount) != entered->line.amount(amount);
        remember();
        if (!newAmount || l.text(kind) != QLatin1String("N")) return;
        grid->setValue(row, remain, QVariant::fromValue(l.amount(amount)));
        grid->setValue(row, paid, QVariant::fromValue(l.amount(amount)));
        remember();
    });
}

// ---- cheque buttons -------------------------------------------------------------------------

void frm_Gl_Trans::cmdChqRef_Click(int) { MsgBox(QStringLiteral("NOT COMPLETE..")); }

void frm_Gl_Trans::cmdIsChqRef_Click(int index) {
    const bool issued = index == 0;
    LineGrid* g = issued ? Grd_ChqOut : Grd_ChqIn;
    g->commit();  // a cell still being typed counts
    const int row = g->grid->Row();
    const QString chqNo = row >= 1 ? g->grid->TextMatrix(row, (issued ? int(coChqno) : int(ciChqno)) + 1) : QString();
    const QString bank = row >= 1 ? g->grid->TextMatrix(row, (issued ? int(coBank) : int(ciBank)) + 1) : QString();
    frm_Sys_IsChqRef::open(chqNo, bank, issued ? popups::ChequeSide::Issued : popups::ChequeSide::Received, this);
}

// ---- keys and print -----------------------------------------------------------------------------

void frm_Gl_Trans::Form_KeyDown(int& keyCode, int shift) {
    // A grid keeps its keys to itself; Escape there hands the next key to the form.
    QWidget* focus = QApplication::focusWidget();
    for (Matrixpad* g : findChildren<Matrixpad*>())
        if (focus && (focus == g || g->isAncestorOf(focus)) && !m_gridPreview) return;
    if (shift == kCtrl && keyCode >= '1' && keyCode <= '4') {
        SSTab1->setCurrentIndex(keyCode - '1');
        keyCode = 0;
        return;
    }
    DocumentForm::Form_KeyDown(keyCode, shift);
}

// The voucher as stored under the key shown, not the boxes on the screen.
void frm_Gl_Trans::PrintDocument(const QVariantList& key) {
    if (printVoucher) printVoucher(this, key.value(0).toString(), key.value(1).toString());
}

// Leaving the description goes on into the first ledger line.
bool frm_Gl_Trans::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtDescription && event->type() == QEvent::FocusOut && IsLoaded()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason) {
            SSTab1->setCurrentIndex(TabLedger);
            grd_Post2gl->goToRow(1);
        }
    }
    return DocumentForm::eventFilter(watched, event);
}

// The current line's five description lines, edited in the row description window.
void frm_Gl_Trans::cmdRowDesc_Click() {
    Matrixpad* g = grd_Post2gl->grd_Post2gl;
    const int row = g->Row();
    if (row < 1) return;
    const QStringList current = g->TextMatrix(row, AccountAmountGrid::colDescription).split(QLatin1Char('\n'));
    const std::optional<QStringList> edited = frm_Sys_RowDescription::edit(current, this);
    if (!edited) return;
    QStringList lines = *edited;
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    g->setTextMatrix(row, AccountAmountGrid::colDescription, lines.join(QLatin1Char('\n')));
    MarkChanged();
}
