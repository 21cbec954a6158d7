#include "ledger/frm_Gl_Trans.h"

#include "catalog/LookupCatalog.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "documents/DocumentTotals.h"
#include "documents/DocumentVersion.h"
#include "documents/ledger/StoredVoucher.h"
#include "forms/AccountAmountGrid.h"
#include "forms/AccountGridLines.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/mLookup.h"
#include "numbering/DocumentNumbering.h"
#include "popups/frm_Sys_IsChqRef.h"
#include "popups/frm_Sys_RowDescription.h"
#include "postings/JournalLock.h"
#include "printsources/ledger/VoucherPrint.h"
#include "rules/DocumentRules.h"
#include "session/cUser.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/RecordToolbar.h"
#include "widgets/SearchData.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

using J = JournalVoucher;

constexpr int kCtrl = 2;
constexpr int kF9 = 120;
// The cheque states of the tabs' lists, in list order.
const QStringList kChequeStates = {QStringLiteral("W"), QStringLiteral("P"), QStringLiteral("R")};

// Shows a cheque state; one the list does not know is shown (and kept) as it is stored.
void showChequeState(QComboBox* box, const QString& state) {
    while (box->count() > kChequeStates.size()) box->removeItem(box->count() - 1);
    int at = int(kChequeStates.indexOf(state));
    if (at < 0 && !state.isEmpty()) {
        box->addItem(state, state);
        at = box->count() - 1;
    }
    // A first cheque without a state shows none.
    box->setCurrentIndex(state.isEmpty() ? -1 : std::max(0, at));
}

QString chequeState(const QComboBox* box) {
    const int at = box->currentIndex();
    return at < kChequeStates.size() ? kChequeStates.value(at) : box->currentData().toString();
}

// The tax of a tax row from its base and rate; none past the range.
std::optional<Decimal> taxOf(const DocumentLine& l) {
    try {
        return vatOf(l.amount(J::txBase), l.amount(J::txRate));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString askAmount() {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("ยอดเงิน.."),
                                               QStringLiteral("โปรดระบุยอดเงิน.."), QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

QString tabCaption(int t) {
    static const char* const captions[] = {" บันทึกบัญชี ",     " เงินโอน(จ่าย) ",   " เงินโอน(รับ) ",    "    เช็คจ่าย    ",
                                           "    เช็ครับ    ", "     ภาษีซื้อ     ", "     ภาษีขาย     "};
    return QString::fromUtf8(captions[t]);
}

}  // namespace

// The list of a tab not yet built, held for its grid; the grid takes it when built.
class frm_Gl_Trans::TabLines : public LineEditor {
public:
    TabLines(frm_Gl_Trans* form, J::List list) : m_form(form), m_list(list), m_d(J::descriptor(list)) {}

    void attach(LineGrid* grid) {
        m_grid = grid;
        grid->grid->setOwnerClears(true);
        grid->setLines(m_held);
        m_held.clear();
    }
    DocumentLines lines() const override {
        if (m_grid) return m_grid->lines();
        DocumentLines out = m_held;
        while (!out.isEmpty() && out.last().isBlank(m_d)) out.removeLast();
        return out;
    }
    void setLines(const DocumentLines& lines) override {
        if (m_grid)
            m_grid->setLines(lines);
        else
            m_held = lines;
    }
    // Lines never shown are as they were read.
    int invalidRow() const override { return m_grid ? m_grid->invalidRow() : 0; }
    void goToRow(int row, int column) override { m_form->tab(m_list).grid->goToRow(row, column); }
    void commit() override {
        if (m_grid) m_grid->commit();
    }
    Matrixpad* cells() const override { return m_grid ? m_grid->grid : nullptr; }

private:
    frm_Gl_Trans* m_form;
    J::List m_list;
    LineDescriptor m_d;
    LineGrid* m_grid = nullptr;
    DocumentLines m_held;
};

RecordFormDescriptor frm_Gl_Trans::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Gl_Trans");
    d.heading = QStringLiteral("ข้อมูลรายวันทั่วไป");
    d.table = QStringLiteral("tb_gl_trans");
    d.keyColumns = {QStringLiteral("bookid"), QStringLiteral("docno")};
    d.extraColumns = {QStringLiteral("total"), QStringLiteral("postgl"), QStringLiteral("recdate"),
                      QStringLiteral("emprec"), kVersionColumn};
    d.rowFilter = QStringLiteral("COALESCE(postgl, 0) = 0");
    d.findKeyField = QStringLiteral("bookid,docno");
    d.findSearch = unpostedJournalVoucherSearch();
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสสมุดรายวัน");
    d.duplicateKeyMessage = QStringLiteral("เลขที่เอกสาร %1 ซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.noInsertRightMessage = QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
    return d;
}

frm_Gl_Trans::frm_Gl_Trans(QWidget* parent) : DocumentForm(Descriptor(), parent) { build(); }

frm_Gl_Trans::frm_Gl_Trans(RecordFormDescriptor descriptor, VoucherView view, QWidget* parent)
    : DocumentForm(
          [&] {
              descriptor.canAddNew = false;
              descriptor.keyLocked = true;
              descriptor.opensOnLastRow = true;
              return descriptor;
          }(),
          parent),
      m_view(view) {
    build();
    lockView();
    disconnect(ssToolsBar, &RecordToolbar::findClicked, this, nullptr);
    connect(ssToolsBar, &RecordToolbar::findClicked, this, &frm_Gl_Trans::cmdFind_click);
}

void frm_Gl_Trans::cmdFind_click() {
    if (!isReadOnly()) {
        DocumentForm::cmdFind_click();
        return;
    }
    if (!IsLoaded() || !descriptor().findSearch) return;
    try {
        const CodeSearch& search = *descriptor().findSearch;
        const QString picked =
            SearchData(search.sql, search.field, QString(), search.captions, search.title, search.column);
        const qsizetype comma = picked.indexOf(QLatin1Char(','));
        if (comma < 0) return;  // nothing picked
        const QVariantList key{picked.left(comma), picked.mid(comma + 1)};
        if (key != LoadedKeyValues()) showKey(key);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdFind_click"), e);
    }
}

void frm_Gl_Trans::build() {
    amountPrompt = askAmount;
    printVoucher = [](QWidget* owner, const QString& bookId, const QString& docNo) {
        printsources::printJournalVoucher(gobjConnection(), bookId, docNo, printsources::PrintTarget::Preview,
                                          QString(), owner);
    };
    // Two to a row (the number beside its date, the reference beside its date, the book
    // beside the description, the pattern beside the system), so that the lines keep the
    // window's height.
    BeginTwoColumns();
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
}

frm_Gl_Trans::~frm_Gl_Trans() {
    // Tabs removed with the window build nothing.
    disconnect(SSTab1, nullptr, this, nullptr);
    delete m_ledger;
}

void frm_Gl_Trans::buildTabs() {
    SSTab1 = new QTabWidget(Body());
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    AddRow(SSTab1, true);

    AccountAmountGrid::Options options;
    options.rows = kLedgerLines;
    options.balanceCommand = true;
    options.showDescription = true;
    options.readOnly = isReadOnly();
    auto* ledgerPage = new QWidget(SSTab1);
    auto* ledgerLayout = new QVBoxLayout(ledgerPage);
    ledgerLayout->setContentsMargins(0, 0, 0, 0);
    grd_Post2gl = new AccountAmountGrid(options, ledgerPage);
    ledgerLayout->addWidget(grd_Post2gl, 1);
    cmdRowDesc = new QPushButton(QStringLiteral("อธิบายรายการ"), ledgerPage);
    cmdRowDesc->setObjectName(QStringLiteral("cmdRowDesc"));
    cmdRowDesc->setToolTip(QStringLiteral("อธิบายรายการ"));
    cmdRowDesc->setFocusPolicy(Qt::NoFocus);
    ledgerLayout->addWidget(cmdRowDesc, 0, Qt::AlignLeft);
    connect(cmdRowDesc, &QPushButton::clicked, this, &frm_Gl_Trans::cmdRowDesc_Click);
    SSTab1->addTab(ledgerPage, tabCaption(TabLedger));
    for (TallyField* t : {grd_Post2gl->txtSumDr, grd_Post2gl->txtSumCr}) IgnoreChanges(t);
    // A read-only view's grids change nothing of the voucher, whatever their cells do.
    connect(grd_Post2gl, &AccountAmountGrid::changed, this, [this] {
        if (!isReadOnly()) MarkChanged();
    });
    m_ledger = new AccountGridLines(grd_Post2gl);

    const auto widget = [this](int t, auto member) { return [this, t, member] { return tab(t).*member; }; };
    Grd_TfOut = OnFirstUse<LineGrid>(widget(TabTfOut, &TabWidgets::grid));
    Grd_TfIn = OnFirstUse<LineGrid>(widget(TabTfIn, &TabWidgets::grid));
    Grd_ChqOut = OnFirstUse<LineGrid>(widget(TabChqOut, &TabWidgets::grid));
    Grd_ChqIn = OnFirstUse<LineGrid>(widget(TabChqIn, &TabWidgets::grid));
    grd_VatPur = OnFirstUse<LineGrid>(widget(TabVatPur, &TabWidgets::grid));
    grd_VatSal = OnFirstUse<LineGrid>(widget(TabVatSal, &TabWidgets::grid));
    chkPayFeeOut = OnFirstUse<QCheckBox>(widget(TabTfOut, &TabWidgets::check));
    chkPayFeeIN = OnFirstUse<QCheckBox>(widget(TabTfIn, &TabWidgets::check));
    cboStatusChqOut = OnFirstUse<QComboBox>(widget(TabChqOut, &TabWidgets::status));
    cboStatusChqIn = OnFirstUse<QComboBox>(widget(TabChqIn, &TabWidgets::status));
    chkPur = OnFirstUse<QCheckBox>(widget(TabVatPur, &TabWidgets::check));
    chkSale = OnFirstUse<QCheckBox>(widget(TabVatSal, &TabWidgets::check));
    for (int i = 0; i < 2; ++i) {
        cmdChqRef[i] = OnFirstUse<QPushButton>(widget(i == 0 ? TabChqOut : TabChqIn, &TabWidgets::chqRef));
        cmdIsChqRef[i] = OnFirstUse<QPushButton>(widget(i == 0 ? TabChqOut : TabChqIn, &TabWidgets::isChqRef));
    }
    // The tabs after the ledger's: a read-only view builds each when it is first opened.
    for (int t = TabTfOut; t <= TabVatSal; ++t) {
        if (!isReadOnly()) {
            buildTab(t);
            continue;
        }
        auto* page = new QWidget(SSTab1);
        page->setObjectName(QStringLiteral("tabPage%1").arg(t));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        m_tabs[t].page = page;
        SSTab1->addTab(page, tabCaption(t));
    }
    if (isReadOnly())
        connect(SSTab1, &QTabWidget::currentChanged, this, [this](int t) {
            if (t >= TabTfOut && t <= TabVatSal) tab(t);
        });
}

const frm_Gl_Trans::TabWidgets& frm_Gl_Trans::tab(int t) {
    if (!m_tabs[t].grid) buildTab(t);
    return m_tabs[t];
}

void frm_Gl_Trans::buildTab(int t) {
    TabWidgets& w = m_tabs[t];
    const J::List list = J::List(t);  // the lists are in tab order
    // A read-only view's lists take no typing.
    LineDescriptor d = J::descriptor(list);
    if (isReadOnly())
        for (LineColumn& c : d.columns) c.editable = false;
    static const char* const names[] = {"",          "Grd_TfOut",  "Grd_TfIn",  "Grd_ChqOut",
                                        "Grd_ChqIn", "grd_VatPur", "grd_VatSal"};
    LineGrid* g = new LineGrid(d, QLatin1String(names[t]), w.page ? w.page : static_cast<QWidget*>(SSTab1));
    w.grid = g;
    switch (t) {
        case TabTfOut:
        case TabTfIn: {
            w.check = new QCheckBox(QStringLiteral("ผู้ขายจ่ายค่าธรรมเนียม"), g);
            w.check->setObjectName(t == TabTfOut ? QStringLiteral("chkPayFeeOut") : QStringLiteral("chkPayFeeIN"));
            g->tools->insertWidget(g->tools->count() - 4, w.check);
            // The bank book names its bank and branch.
            connect(g, &LineGrid::codeChanged, this, [this, g](int row, int) { fillTransferBook(g, row); });
            break;
        }
        case TabChqOut:
        case TabChqIn: {
            const int i = t == TabChqOut ? 0 : 1;
            w.status = new QComboBox(g);
            w.status->setObjectName(i == 0 ? QStringLiteral("cboStatusChqOut") : QStringLiteral("cboStatusChqIn"));
            w.status->addItems(
                {QStringLiteral("W - เช็คในมือ"), QStringLiteral("P - เช็คผ่าน"), QStringLiteral("R - เช็คคืน")});
            g->tools->insertWidget(g->tools->count() - 2, w.status);
            // What the kind column means, the reference and trail buttons.
            auto* comment = new QLabel(QStringLiteral(" T => (N) เช็คใหม่, (R) อ้างอิงเช็ค"), g);
            comment->setObjectName(QStringLiteral("lblComment%1").arg(i + 2));
            auto button = [g, i](const char* name, const char* tip) {
                auto* b = new QPushButton(QString::fromUtf8(tip), g);
                b->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
                b->setToolTip(QString::fromUtf8(tip));
                b->setFocusPolicy(Qt::NoFocus);  // the grid keeps its current row
                return b;
            };
            w.chqRef = button("cmdChqRef", "อ้างอิงเช็ค");
            w.isChqRef = button("cmdIsChqRef", "เส้นทางเอกสาร");
            int at = g->tools->indexOf(w.status) + 1;
            for (QWidget* b : std::initializer_list<QWidget*>{w.chqRef, w.isChqRef, comment})
                g->tools->insertWidget(at++, b);
            connect(w.chqRef, &QPushButton::clicked, this, [this, i] { cmdChqRef_Click(i); });
            connect(w.isChqRef, &QPushButton::clicked, this, [this, i] { cmdIsChqRef_Click(i); });
            wireChequeRows(g);
            // A cheque typed here is a new one.
            const int no = i == 0 ? int(coChqno) : int(ciChqno), kind = i == 0 ? int(coKind) : int(ciKind);
            connect(g, &LineGrid::changed, this, [g, no, kind] {
                const DocumentLines lines = g->lines();
                for (int r = 0; r < lines.size(); ++r)
                    if (!lines[r].text(no).isEmpty() && lines[r].text(kind).isEmpty())
                        g->setValue(r + 1, kind, QStringLiteral("N"));
            });
            break;
        }
        case TabVatPur:
        case TabVatSal: {
            const bool pur = t == TabVatPur;
            // The description aid keeps its state per user.
            const QLatin1String section(pur ? "CHKPUR" : "CHKSALE");
            w.check = new QCheckBox(QStringLiteral("เพิ่มคำอธิบาย"), g);
            w.check->setObjectName(pur ? QStringLiteral("chkPur") : QStringLiteral("chkSale"));
            w.check->setToolTip(pur ? QStringLiteral("เพิ่มคำอธิบาย =>ซื้อสินค้าจาก ..")
                                    : QStringLiteral("เพิ่มคำอธิบาย =>ขายสินค้าให้ .."));
            g->tools->insertWidget(g->tools->count() - 4, w.check);
            w.check->setChecked(GetSetting(kAppTitle, section, QStringLiteral("SET"), QStringLiteral("1")) !=
                                QLatin1String("0"));
            // Written when the user changes it, never when the form sets it.
            connect(w.check, &QCheckBox::clicked, this, [section](bool on) {
                SaveSetting(kAppTitle, section, QStringLiteral("SET"), on ? QStringLiteral("1") : QStringLiteral("0"));
            });
            IgnoreChanges(w.check);
            auto* comment = new QLabel(QStringLiteral(" E => (+) ภาษีเพิ่ม, (-) ภาษีลด"), g);
            comment->setObjectName(QStringLiteral("lblComment%1").arg(pur ? 0 : 1));
            g->tools->insertWidget(g->tools->indexOf(w.check) + 1, comment);
            connect(g, &LineGrid::codeChanged, this, [this, g](int row, int) { fillTaxPerson(g, row); });
            // The sign of a row with a number shows what is stored. In a voucher being entered,
            // base and rate give a tax not yet typed, and F9 in the tax recomputes it; a posted
            // voucher shows its stored tax, never one recomputed.
            const bool computes = m_view == VoucherView::Entry;
            g->setLineRule([computes](DocumentLine& l, int, const QVariant&) {
                const QString effect = l.text(txEffect);
                if (!l.text(txNo).trimmed().isEmpty() && effect != taxEffect(effect))
                    l.setText(txEffect, taxEffect(effect));
                if (!computes || l.amount(txRate).isZero() || !l.amount(txVat).isZero()) return;
                if (const std::optional<Decimal> vat = taxOf(l); vat && !vat->isZero()) l.setAmount(txVat, *vat);
            });
            if (computes)
                g->setLineKey(kF9, txVat, [](DocumentLine& l) {
                    if (const std::optional<Decimal> vat = taxOf(l)) l.setAmount(txVat, *vat);
                });
            break;
        }
        default:
            break;
    }
    for (int c = 0; c < g->descriptor().columns.size(); ++c)
        if (TallyField* total = g->totalBox(c)) IgnoreChanges(total);
    // A read-only view's grids change nothing of the voucher, whatever their cells do.
    connect(g, &LineGrid::changed, this, [this] {
        if (!isReadOnly()) MarkChanged();
    });
    if (!w.page) {
        w.page = g;
        SSTab1->addTab(g, tabCaption(t));
        return;
    }
    // Built on first use: locked as the view is, showing what was read for it.
    w.page->layout()->addWidget(g);
    lockTab(w);
    if (m_tabLines[list]) m_tabLines[list]->attach(g);
    showTabState();
    SizeGrid(g->grid);
}

namespace {

// The tab of each list.
constexpr int kTabOf[J::kListCount] = {frm_Gl_Trans::TabLedger, frm_Gl_Trans::TabTfOut, frm_Gl_Trans::TabTfIn,
                                       frm_Gl_Trans::TabChqOut, frm_Gl_Trans::TabChqIn, frm_Gl_Trans::TabVatPur,
                                       frm_Gl_Trans::TabVatSal};

}  // namespace

// Each list is read through the voucher's store; the base checks its lines before a save.
void frm_Gl_Trans::declareLists() {
    struct ListSet {
        J::List list;
        LineEditor* editor;
        const char* name;  // the step a read failure is reported under
        const char* rowsName;
        QVector<int> uniqueColumns;
        const char* table;  // the table whose columns bound the texts typed
    };
    // A read-only view's tab lists wait for their grids in a holder.
    const auto editorOf = [this](J::List list) -> LineEditor* {
        if (list == J::Ledger) return m_ledger;
        if (!isReadOnly()) return m_tabs[list].grid;
        m_tabLines[list] = std::make_unique<TabLines>(this, list);
        return m_tabLines[list].get();
    };
    const ListSet sets[] = {
        {J::Ledger, editorOf(J::Ledger), "us_MoveDetail2FM", "รายการบัญชี", {}, "tb_gl_transsub"},
        {J::TransfersIn, editorOf(J::TransfersIn), "us_MoveTFin2FM", "รายการเงินโอน(รับ)", {}, "tb_Sys_TransferMoney"},
        {J::TransfersOut,
         editorOf(J::TransfersOut),
         "us_MoveTFout2FM",
         "รายการเงินโอน(จ่าย)",
         {},
         "tb_Sys_TransferMoney"},
        {J::ChequesIn,
         editorOf(J::ChequesIn),
         "us_MoveChqIN2FM",
         "รายการเช็ครับ",
         {ciChqno, ciBank},
         "tb_chq_chequetrans"},
        {J::ChequesOut,
         editorOf(J::ChequesOut),
         "us_MoveChqOUT2FM",
         "รายการเช็คจ่าย",
         {coChqno, coBank},
         "tb_chq_chequetrans"},
        {J::TaxPurchase,
         editorOf(J::TaxPurchase),
         "us_MoveVatPur2FM",
         "รายการภาษีซื้อ",
         {txNo, txPerson},
         "tb_vat_doctax"},
        {J::TaxSales, editorOf(J::TaxSales), "us_MoveVatSale2FM", "รายการภาษีขาย", {txNo, txPerson}, "tb_vat_doctax"},
    };
    for (const ListSet& l : sets) {
        DocumentLineSet set;
        set.name = set.loadName = QLatin1String(l.name);
        set.rowsName = QString::fromUtf8(l.rowsName);
        set.lines = J::descriptor(l.list);
        set.editor = l.editor;
        set.uniqueColumns = l.uniqueColumns;
        set.lengthsFrom = QLatin1String(l.table);
        set.page = J::page(l.list);
        set.load = [this, list = l.list](Connection& c, const QVariantList& key) { return readList(c, key, list); };
        m_setOf[l.list] = addLineSet(set);
    }
    m_ledgerSet = m_setOf[J::Ledger];
    // The page of a list is its tab; the header values are the header's boxes.
    for (int l = 0; l < J::kListCount; ++l) addPage(J::page(J::List(l)), SSTab1->widget(kTabOf[l]));
    addField(QStringLiteral("docdate"), txtDocdate);
    addField(QStringLiteral("docno"), txtDocno);
    addField(QStringLiteral("bookid"), txtBookID);
}

// A voucher being entered and a posted one read their lists through the voucher's store, a
// posted one its tabs by its own source (the ledger lines come first); the archive keeps
// only the ledger lines.
DocumentLines frm_Gl_Trans::readList(Connection& c, const QVariantList& key, J::List list) {
    m_shown.book = key.value(0).toString();
    m_shown.docno = key.value(1).toString();
    switch (m_view) {
        case VoucherView::Entry:
        case VoucherView::Posted: {
            // A posted voucher's header names the module.
            JournalVoucherStore store(c);
            if (list == J::Ledger) {
                if (m_view == VoucherView::Posted)
                    m_rowsOf = storedVoucherSource(c, m_shown.book, m_shown.docno, source());
                m_tabsRead = false;
                store.loadList(m_shown, list);
                break;
            }
            // Every tab read with the first: the rows of each pair and the names of all codes.
            if (!m_tabsRead) {
                m_tabFailures =
                    m_view == VoucherView::Entry ? store.loadTabs(m_shown) : store.loadTabs(m_shown, m_rowsOf);
                m_tabsRead = true;
            }
            if (m_tabFailures[list]) std::rethrow_exception(m_tabFailures[list]);
            break;
        }
        case VoucherView::Cancelled:
            m_shown.lines(list) = list == J::Ledger ? cancelledLines(c, key) : DocumentLines();
            break;
    }
    return m_shown.lines(list);
}

// The read-only view: no box takes typing and no row command or tab tool changes a line.
void frm_Gl_Trans::lockView() {
    if (!isReadOnly()) return;
    for (QWidget* w : std::initializer_list<QWidget*>{txtDocno, txtDocdate, txtdocno_ref, txtDocdate_Ref, txtBookID,
                                                      txtDescription, txtpattern})
        w->setEnabled(false);
    for (QPushButton* b : {grd_Post2gl->cmdInsertRow, grd_Post2gl->cmdDelRow, grd_Post2gl->cmdCopyRow,
                           grd_Post2gl->cmdCutRow, grd_Post2gl->cmdPasteRow, grd_Post2gl->cmdDeletText})
        if (b) {
            b->setEnabled(false);
            b->setVisible(false);
        }
    for (const TabWidgets& w : m_tabs)
        if (w.grid) lockTab(w);
}

// A tab of a read-only view: its boxes take nothing and its row commands are gone.
void frm_Gl_Trans::lockTab(const TabWidgets& w) {
    for (QWidget* c : std::initializer_list<QWidget*>{w.check, w.status, w.chqRef})
        if (c) c->setEnabled(false);
    LineGrid* g = w.grid;
    for (QPushButton* b : {g->cmdInsertRow, g->cmdDelRow, g->cmdCopyRow, g->cmdCutRow, g->cmdPasteRow, g->cmdDeletText})
        if (b) {
            b->setEnabled(false);
            b->setVisible(false);
        }
}

// The fee boxes and cheque states of the tabs built.
void frm_Gl_Trans::showTabState() {
    if (QCheckBox* c = m_tabs[TabTfOut].check) c->setChecked(m_tabState.payFeeOut);
    if (QCheckBox* c = m_tabs[TabTfIn].check) c->setChecked(m_tabState.payFeeIn);
    if (QComboBox* c = m_tabs[TabChqOut].status) showChequeState(c, m_tabState.chequeStateOut);
    if (QComboBox* c = m_tabs[TabChqIn].status) showChequeState(c, m_tabState.chequeStateIn);
}

// Nothing of a read-only view is saved.
bool frm_Gl_Trans::AcceptBeforeRights() { return !isReadOnly(); }

// A read-only view opens on its last voucher, with add and save off whatever the rights.
void frm_Gl_Trans::showEvent(QShowEvent* event) {
    DocumentForm::showEvent(event);
    if (!isReadOnly()) return;
    cmdAddNew->setEnabled(false);
    cmdSave->setEnabled(false);
}

void frm_Gl_Trans::PrepareForm() {
    SSTab1->setCurrentIndex(TabLedger);
    for (int t : {TabChqIn, TabChqOut})
        if (QComboBox* c = m_tabs[t].status) c->setCurrentIndex(0);
}

// A show writes every box, total, list and tab state, and a look-up box names its code
// again when the code changes: nothing is emptied before it.
bool frm_Gl_Trans::ShowWritesAll() const { return ClearingForShow(); }

void frm_Gl_Trans::ClearControls() {
    if (!ShowWritesAll()) DocumentForm::ClearControls();
}

// A show that failed leaves the view empty, not the last voucher's boxes; a voucher being
// entered keeps its description aids and takes the new voucher's date and source.
void frm_Gl_Trans::ShowFailed() {
    QCheckBox* const aids[] = {m_tabs[TabVatPur].check, m_tabs[TabVatSal].check};
    const bool on[] = {aids[0] && aids[0]->isChecked(), aids[1] && aids[1]->isChecked()};
    DocumentForm::ClearControls();
    m_book->label()->clear();
    m_pattern->label()->clear();
    m_tabState = TabState();
    showTabState();
    if (!isReadOnly()) {
        for (int i = 0; i < 2; ++i)
            if (aids[i]) aids[i]->setChecked(on[i]);
        txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
        txtapprecord->setText(J::kLedgerSource);
    }
    DocumentForm::ShowFailed();
}

void frm_Gl_Trans::ClearData() {
    if (ShowWritesAll()) {
        DocumentForm::ClearData();
        m_proposed.clear();
        return;
    }
    // The description aids keep their state.
    QCheckBox* const aids[] = {m_tabs[TabVatPur].check, m_tabs[TabVatSal].check};
    const bool on[] = {aids[0] && aids[0]->isChecked(), aids[1] && aids[1]->isChecked()};
    DocumentForm::ClearData();
    for (int i = 0; i < 2; ++i)
        if (aids[i]) aids[i]->setChecked(on[i]);
    m_book->label()->clear();
    m_pattern->label()->clear();
    m_proposed.clear();
    m_tabState = TabState();
    showTabState();
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
    txtapprecord->setText(J::kLedgerSource);
}

void frm_Gl_Trans::AfterAddNew() {
    // A copy is a new voucher: it takes the book's proposal, not its source's number.
    if (lb_IsCopyMode) {
        m_proposed.clear();
        try {
            m_proposed = DocumentNumbering(conn()).proposal(voucher().numberSource());
        } catch (const std::exception& e) {
            us_show_error(QStringLiteral("fGetLastRuningDocNO"), e);
        }
        if (!m_proposed.isEmpty()) txtDocno->setText(m_proposed);
    }
    SSTab1->setCurrentIndex(TabLedger);
    txtDocno->setFocus(Qt::OtherFocusReason);
}

QString frm_Gl_Trans::source() const { return txtapprecord->text(); }

// ---- the value ------------------------------------------------------------------------------

JournalVoucher frm_Gl_Trans::voucher(const JournalVoucher* listsOf) const {
    JournalVoucher v;
    v.book = txtBookID->Text().trimmed();
    v.docno = txtDocno->text().trimmed();
    v.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    v.docnoRef = txtdocno_ref->text();
    v.docdateRef = txtDocdate_Ref->IsEmpty() ? QDate() : txtDocdate_Ref->Date();
    v.description = txtDescription->text();
    v.pattern = txtpattern->Text().trimmed();
    v.source = source();
    v.emprec = gobjUser ? gobjUser->EmpID() : QString();
    v.version = m_shown.version;
    for (int l = 0; l < J::kListCount; ++l)
        v.lines(J::List(l)) = listsOf ? listsOf->lines(J::List(l)) : lines(m_setOf[l]);
    const TabWidgets& tfOut = m_tabs[TabTfOut];
    const TabWidgets& tfIn = m_tabs[TabTfIn];
    const TabWidgets& chqOut = m_tabs[TabChqOut];
    const TabWidgets& chqIn = m_tabs[TabChqIn];
    v.payFeeOut = tfOut.check ? tfOut.check->isChecked() : m_tabState.payFeeOut;
    v.payFeeIn = tfIn.check ? tfIn.check->isChecked() : m_tabState.payFeeIn;
    v.chequeStateOut = chqOut.status ? chequeState(chqOut.status) : m_tabState.chequeStateOut;
    v.chequeStateIn = chqIn.status ? chequeState(chqIn.status) : m_tabState.chequeStateIn;
    return v;
}

// The header through the bound fields, the lists through the base; then what the tabs
// show beside their lists.
void frm_Gl_Trans::MoveDb2FM(Recordset& rs) {
    m_shown = JournalVoucher();
    m_rowsOf.reset();
    m_tabsRead = false;
    DocumentForm::MoveDb2FM(rs);
    // The version the save compares with the stored header, read with the header shown.
    if (!isReadOnly()) {
        if (const int at = rs.FieldIndex(kVersionColumn); at >= 0)
            m_shown.version = toInteger(rs.Value(at));
        else if (const auto header = JournalVoucherStore(conn()).loadHeader(LoadedKeyValues()))
            m_shown.version = header->version;
    }
    // A stored voucher's totals are the sums of its stored amounts, every place shown.
    if (isReadOnly())
        for (auto [box, column] : {std::pair{grd_Post2gl->txtSumDr, int(ledgerline::amountdr)},
                                   std::pair{grd_Post2gl->txtSumCr, int(ledgerline::amountcr)}}) {
            const Decimal sum = sumOf(m_shown.lines(J::Ledger), column);
            box->setDecimalPlaces(sum.hasPlacesBeyond(2) ? 4 : 2);
            box->setValue(sum);
        }
    m_tabState = TabState{m_shown.payFeeOut, m_shown.payFeeIn, m_shown.chequeStateOut, m_shown.chequeStateIn};
    showTabState();
}

// ---- the book's numbers ---------------------------------------------------------------------

// A new voucher takes the proposal of the book chosen; the number stays when the book
// proposes none.
void frm_Gl_Trans::onBookChanged() {
    if (IsFilling() || !IsAddNew() || !IsLoaded()) return;
    QString proposal;
    try {
        proposal = DocumentNumbering(conn()).proposal(voucher().numberSource());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("fGetLastRuningDocNO"), e);
    }
    if (proposal.isEmpty()) return;
    txtDocno->setText(proposal);
    m_proposed = proposal;
}

void frm_Gl_Trans::AfterSave() {
    m_journalHold.reset();
    m_accepted.reset();
}

void frm_Gl_Trans::AfterFailedSave() {
    m_journalHold.reset();
    m_accepted.reset();
}

// A new voucher that took another number than the one proposed and shown says so.
void frm_Gl_Trans::AfterCommit() {
    DocumentForm::AfterCommit();
    const QString lost = std::exchange(m_lostNumber, QString());
    if (!lost.isEmpty()) MsgBox(numberChangedMessage(lost, txtDocno->text()), MsgStyle::Information, kAppTitle);
}

// ---- save and delete ------------------------------------------------------------------------

void frm_Gl_Trans::ShowLineSet(int set) {
    for (int l = 0; l < J::kListCount; ++l)
        if (m_setOf[l] == set) SSTab1->setCurrentIndex(kTabOf[l]);
}

bool frm_Gl_Trans::AcceptDocument() {
    m_journalHold.reset();
    m_accepted.reset();
    // The lists as the checks of the lists read them from the grids.
    JournalVoucher lists;
    for (int l = 0; l < J::kListCount; ++l) lists.lines(J::List(l)) = checkedLines(m_setOf[l]);
    const JournalVoucher v = voucher(&lists);
    const std::optional<DocumentFault> fault =
        checkJournalVoucher(conn(), v, IsAddNew() ? QString() : LoadedKeyValues().value(1).toString(), false);
    if (fault) {
        showFault(*fault);
        return false;
    }
    // A voucher of no amount at all balances, but is seldom meant.
    if (v.total().isZero() && sumOf(v.lines(J::Ledger), ledgerline::amountcr).isZero() &&
        MsgBox(QStringLiteral("ยอดเงินของเอกสารนี้เป็น 0 ต้องการบันทึกหรือไม่?"), MsgStyle::YesNo + MsgStyle::Question,
               kAppTitle) != MsgAnswer::Yes)
        return false;

    // Held until the save ends: no year-end close meets it.
    QString refusal;
    m_journalHold = holdJournalForVoucher(conn(), v.docdate, &refusal);
    if (!m_journalHold) {
        MsgBox(refusal, MsgStyle::Exclamation, kAppTitle);
        txtDocdate->setFocus(Qt::OtherFocusReason);
        return false;
    }
    m_accepted = v;  // the grids stay as they are until the save writes
    return true;
}

// In the save's transaction: the store refuses a voucher posted meanwhile, takes the
// number and writes the voucher; the number taken replaces the proposal shown.
QVariantList frm_Gl_Trans::writeDocument(RecordWrite& write) {
    if (isReadOnly()) throw SaveRefused{};
    // The header as it is now (the number may have been taken since the check), the lists
    // as the check read them, on every run of the save until it ends.
    const JournalVoucher v = voucher(m_accepted ? &*m_accepted : nullptr);
    try {
        const TakenNumber taken = JournalVoucherStore(write.conn).save(v, write.oldKey, m_proposed);
        // The number taken replaces the one shown once the save is committed: a save run
        // again meanwhile reads the box as it was.
        if (taken.fromSource)
            write.afterCommit([this, number = taken.number] {
                const QString shown = txtDocno->text();
                m_lostNumber = number != shown && !m_proposed.isEmpty() && shown == m_proposed ? shown : QString();
                const QSignalBlocker quiet(txtDocno);
                txtDocno->setText(number);
            });
        return {v.book, taken.number};
    } catch (const PostingWriteError& e) {
        // Reported under the step of the tab pair whose rows failed.
        const QString step = e.kind() == PostingKind::Transfers ? QStringLiteral("us_MoveTFout2DB")
                             : e.kind() == PostingKind::Cheques ? QStringLiteral("us_MoveChqOUT2DB")
                                                                : QStringLiteral("us_MoveVatSale2DB");
        throw WriteStepError(e.number(), e.description(), step);
    }
}

bool frm_Gl_Trans::AcceptDelete() {
    // Only the cheque lists count: the ledger lines are not read from their grid.
    const bool ownCheques = source() == J::kLedgerSource;
    JournalVoucher asked;
    asked.docdate = txtDocdate->Date();
    if (ownCheques)
        for (J::List list : {J::ChequesIn, J::ChequesOut}) asked.lines(list) = lines(m_setOf[list]);
    const JournalDeleteHold hold = journalDeleteHold(conn(), asked, ownCheques);
    if (hold.locked) {
        MsgBox(QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน.."),
               MsgStyle::Exclamation, kAppTitle);
        txtDocdate->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (hold.cheques.isEmpty()) return true;
    MsgBox(hold.cheques, MsgStyle::Information, kAppTitle);
    return false;
}

bool frm_Gl_Trans::removeVoucher(RecordWrite& write, postings::ReadAlong* near) {
    if (isReadOnly()) throw SaveRefused{};
    JournalVoucherStore store(write.conn);
    if (near) return store.removeAtOnce(write.oldKey, m_shown.version, near);
    store.remove(write.oldKey, m_shown.version);
    return true;
}

void frm_Gl_Trans::removeDocument(RecordWrite& write) { removeVoucher(write, nullptr); }

bool frm_Gl_Trans::removeDocumentAtOnce(RecordWrite& write, postings::ReadAlong& near) {
    // A voucher showing cheques of its own is deleted in a transaction, under their claims:
    // the one statement would only find that it holds them.
    if (source() == J::kLedgerSource)
        for (J::List list : {J::ChequesIn, J::ChequesOut})
            if (!lines(m_setOf[list]).isEmpty()) return false;
    return removeVoucher(write, &near);
}

// ---- pattern fill -------------------------------------------------------------------------------

// The book, description and lines of the pattern; a percentage pattern spreads an amount
// asked for.
void frm_Gl_Trans::fillFromPattern() {
    const QString id = txtpattern->Text().trimmed();
    if (id.isEmpty() || IsFilling() || !IsLoaded() || isReadOnly()) return;
    try {
        const auto spread = [this] {
            return amountPrompt ? Decimal::parse(amountPrompt().trimmed()).value_or(Decimal()) : Decimal();
        };
        const std::optional<JournalPatternFill> fill = fillFromJournalPattern(conn(), id, spread);
        if (fill) {
            txtBookID->setText(fill->book);
            txtDescription->setText(fill->description);
        }
        m_ledger->setLines(fill ? fill->lines : DocumentLines());
        MarkChanged();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("txtpattern_Change"), e);
    }
}

// ---- bank books on the tabs -----------------------------------------------------------------

void frm_Gl_Trans::fillTransferBook(LineGrid* grid, int row) {
    BankBookNames names;
    try {
        names = readBankBook(conn(), grid->lines().value(row - 1).text(tfBook));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_FillDetailOfBookID_Err"), e);
    }
    grid->setValue(row, tfBank, names.bank);
    grid->setValue(row, tfBranch, names.branch);
}

// The person's name with its title, and the row's description when the aid is on; a code
// not on file leaves the row as it was.
void frm_Gl_Trans::fillTaxPerson(LineGrid* grid, int row) {
    const bool purchase = grid == m_tabs[TabVatPur].grid;
    const QString code = grid->lines().value(row - 1).text(txPerson);
    if (code.isEmpty() || !codeExists(purchase ? CodeKind::Supplier : CodeKind::Customer, code)) return;
    const QString name = codeName(purchase ? CodeKind::Supplier : CodeKind::Customer, code, true);
    grid->setValue(row, txPersonName, name);
    if (m_tabs[purchase ? TabVatPur : TabVatSal].check->isChecked())
        grid->setValue(row, txDescription,
                       (purchase ? QStringLiteral("ซื้อสินค้าจาก ") : QStringLiteral("ขายสินค้าให้ ")) + name);
    else
        grid->setValue(row, txDescription, name);
}

// A cheque row follows its codes and its amount by the cheque rule of the documents.
void frm_Gl_Trans::wireChequeRows(LineGrid* grid) {
    const auto direction =
        grid == m_tabs[TabChqOut].grid ? postings::ChequeDirection::Issued : postings::ChequeDirection::Received;
    grid->setLineRule([this, grid, direction](DocumentLine& l, int column, const QVariant&) {
        try {
            followChequeLine(conn(), direction, grid->descriptor(), l, column);
        } catch (const std::exception& e) {
            us_show_error(QStringLiteral("us_fill_bankbranchname_Err"), e);
        }
    });
}

// ---- cheque buttons -------------------------------------------------------------------------

void frm_Gl_Trans::cmdChqRef_Click(int) { MsgBox(QStringLiteral("NOT COMPLETE..")); }

void frm_Gl_Trans::cmdIsChqRef_Click(int index) {
    const bool issued = index == 0;
    LineGrid* g = issued ? Grd_ChqOut : Grd_ChqIn;
    g->commit();                                                   // a cell still being typed counts
    const DocumentLine l = g->lines().value(g->currentRow() - 1);  // none on the caption row
    const QString chqNo = l.text(issued ? int(coChqno) : int(ciChqno));
    const QString bank = l.text(issued ? int(coBank) : int(ciBank));
    frm_Sys_IsChqRef::open(chqNo, bank, issued ? trails::ChequeSide::Issued : trails::ChequeSide::Received, this);
}

// ---- keys and print -----------------------------------------------------------------------------

void frm_Gl_Trans::Form_KeyDown(int& keyCode, int shift) {
    if (shift == kCtrl && keyCode >= '1' && keyCode <= '4') {
        // A tab switched off keeps the form on its tab.
        if (SSTab1->isTabEnabled(keyCode - '1')) SSTab1->setCurrentIndex(keyCode - '1');
        keyCode = 0;
        return;
    }
    // Nothing to add or save in a read-only view.
    if (isReadOnly() && shift == kCtrl && (keyCode == 'S' || keyCode == 'A')) {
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
    // A key typed in a read-only view changes nothing: the form sees its command, not its text.
    if (isReadOnly() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty()) {
            QKeyEvent command(QEvent::KeyPress, key->key(), key->modifiers(), QString());
            return DocumentForm::eventFilter(watched, &command);
        }
    }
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
    if (!edited || isReadOnly()) return;  // a read-only view only shows the stored lines
    QStringList lines = *edited;
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    g->setTextMatrix(row, AccountAmountGrid::colDescription, lines.join(QLatin1Char('\n')));
    MarkChanged();
}
