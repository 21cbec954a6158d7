/*
 * Moves purchase tax rows to another filing period, chosen either by criteria or by ticks in a
 * list. Both routes meet in cmdOk_Click, which previews the move, asks the user, and then writes
 * inside one transaction. For the list, cmdShow_Click loads m_rows and m_ticked together, and
 * placeMore puts them into ListView1 a page at a time. The ticks in m_ticked are what counts; the
 * check boxes mirror them for the rows placed so far. In the criteria-only mode the same class
 * builds fewer widgets, and the pointers left null tell the methods which mode they are in.
 */
#include "vat/frm_Vat_ChangeMonth.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "forms/mMasterForm.h"
#include "forms/mPeriod.h"
#include "session/MenuRegistry.h"
#include "widgets/DateBox.h"
#include "widgets/LedgerRunWindow.h"
#include "widgets/SearchData.h"
#include "widgets/WindowWriteWait.h"
#include "widgets/mFormUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Tied to scope, so a return or an exception restores the cursor too. Qt stacks override cursors,
// and a copy would pop one more than was pushed, hence no copying.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

const int kPage = 500;  // rows placed in the list at a time
// The captions below name these ten columns in this same order, first the headings and, after the
// bar, the field names; a column added here needs its place in both halves.
const QString kFindSql =
    u8("select taxno,taxdate,docno_ref,personid,personname,description,amount,vat,total,apprecord from "
       "v_vat_sdoctax_pur ");
const QString kFindCaptions =
    u8("เลขที่ใบกำกับ,วันที่ใบกำกับ,เลขที่เอกสาร,รหัสบุคคล,ชื่อบุคคล,อธิบาย,จำนวนเงิน,ภาษีมูลค่าเพิ่ม,ยอดรวมทั้งสิ้น,Link|"
       "taxno,taxdate,docno_ref,personid,personname,description,amount,vat,total,Link");

// The month is padded to two digits, so 3 gives "03". The year is held as Year2Eng returns it and
// must pass through Year2Default to read as the user typed it.
QString periodText(const VatPeriod& p) {
    return QStringLiteral("%1/%2").arg(p.month, 2, 10, QLatin1Char('0')).arg(gobjKeelwork().Year2Default(p.year));
}

// cmdOk_Click also uses the length of this text to cut it off the front of a longer message, so
// the result must depend on n alone.
QString countText(int n) { return u8("ทำการเปลี่ยนเดือนนำส่งภาษี   ") + QString::number(n) + u8("   ใบ"); }

}  // namespace

// The full window has everything; the criteria-only one stops after lblDisplay. Document-number
// boxes, cmdShow, cmdByTaxno and the list with its buttons then stay null, so code that uses them
// must run in the full mode or test first.
frm_Vat_ChangeMonth::frm_Vat_ChangeMonth(bool criteriaOnly, QWidget* parent)
    : QWidget(parent), m_criteriaOnly(criteriaOnly) {
    setObjectName(criteriaOnly ? u8("frm_Vat_ChangeSendMonth") : u8("frm_Vat_ChangeMonth"));
    setWindowTitle(u8("เปลี่ยนเดือนนำส่งภาษี (ภาษีซื้อ)"));
    auto* root = new QVBoxLayout(this);
    if (!criteriaOnly) {
        auto* banner = new QLabel(u8("เปลี่ยนเดือนนำส่งภาษี (ภาษีซื้อ) ..."), this);
        banner->setObjectName(QStringLiteral("Label1"));
        root->addWidget(banner);
    }
    auto* grid = new QGridLayout;
    grid->setColumnStretch(4, 1);  // the criteria keep their width; the rest stays empty
    root->addLayout(grid);
    int row = 0;
    // Lays out one from/to line and steps row, so the order of the calls is the order on screen.
    auto pair = [&](const QString& caption, QWidget* a, QWidget* b) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        for (QWidget* box : {a, b}) box->setFixedWidth(220);
        grid->addWidget(a, row, 1);
        grid->addWidget(new QLabel(u8("ถึง"), this), row, 2);
        grid->addWidget(b, row, 3);
        ++row;
    };
    for (int i = 0; i < 2; ++i) {
        txtDate[i] = new DateBox(this);
        txtDate[i]->setObjectName(QStringLiteral("txtDate%1").arg(i));
    }
    pair(u8("วันที่ใบกำกับ"), txtDate[0], txtDate[1]);
    auto lookup = [this](const QString& name, int i, const QString& field, int column) {
        auto* box = new Inkfield(this);
        box->setObjectName(QStringLiteral("%1%2").arg(name).arg(i));
        connect(box, &Inkfield::cmdFindClick, this, [this, box, field, column] { find(box, field, column); });
        // The criteria-only window offers no way to enter a new purchase row: the button is
        // disabled there instead of connected.
        if (m_criteriaOnly)
            box->cmdNew()->setEnabled(false);
        else
            connect(box, &Inkfield::cmdAddClick, this, [] { showMasterForm(u8("frm_Vat_Purchase")); });
        return box;
    };
    for (int i = 0; i < 2; ++i) txtTaxno[i] = lookup(QStringLiteral("txtTaxno"), i, QStringLiteral("taxno"), 1);
    pair(u8("เลขที่ใบกำกับ"), txtTaxno[0], txtTaxno[1]);
    // criteria() tests txtDocno[0] for null to learn whether this line was built.
    if (!criteriaOnly) {
        for (int i = 0; i < 2; ++i) txtDocno[i] = lookup(QStringLiteral("txtDocno"), i, QStringLiteral("docno_ref"), 2);
        pair(u8("เลขที่เอกสาร"), txtDocno[0], txtDocno[1]);
    }
    cboTaxmonth = new QComboBox(this);
    cboTaxmonth->setObjectName(QStringLiteral("cboTaxmonth"));
    cboTaxYear = new QComboBox(this);
    cboTaxYear->setObjectName(QStringLiteral("cboTaxYear"));
    // Being editable, the year can be any text; cmdOk_Click converts and checks it before use.
    cboTaxYear->setEditable(true);
    grid->addWidget(new QLabel(u8("เดือนนำส่ง"), this), row, 0);
    grid->addWidget(cboTaxmonth, row, 1);
    grid->addWidget(cboTaxYear, row, 3);
    ++row;
    // A failure to fill the lists is reported and construction goes on, so the window still gets
    // its buttons and can be closed.
    try {
        us_fill_month(cboTaxmonth, true);
        us_fill_taxyear_pur(cboTaxYear);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("Form_Load"), e);
    }

    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    auto button = [this](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    if (!criteriaOnly) {
        cmdShow = button(u8("แสดง"), QStringLiteral("cmdShow"));
        cmdShow->setToolTip(u8("แสดงรายการภาษี"));
        buttons->addWidget(cmdShow);
        connect(cmdShow, &QPushButton::clicked, this, &frm_Vat_ChangeMonth::cmdShow_Click);
    }
    // Button 0 works from the criteria and exists in both modes; button 1 works from the ticks and
    // is built further down. The index passed on is how cmdOk_Click tells them apart.
    cmdOk[0] = button(u8("เริ่มต้น"), QStringLiteral("cmdOk0"));
    cmdOk[0]->setToolTip(u8("เริ่มต้น เปลี่ยนเดือนนำส่งภาษี"));
    buttons->addWidget(cmdOk[0]);
    connect(cmdOk[0], &QPushButton::clicked, this, [this] { cmdOk_Click(0); });
    if (!criteriaOnly) {
        // The change by a tax-number range alone opens from here, under this window's right.
        cmdByTaxno = button(u8("ตามเลขที่ใบกำกับ.."), QStringLiteral("cmdByTaxno"));
        cmdByTaxno->setToolTip(u8("เปลี่ยนเดือนนำส่งภาษี ตามช่วงเลขที่ใบกำกับ"));
        buttons->addWidget(cmdByTaxno);
        connect(cmdByTaxno, &QPushButton::clicked, this, [] { showMasterForm(u8("frm_Vat_ChangeSendMonth")); });
    }
    cmdClose = button(u8("ปิด"), QStringLiteral("cmdClose"));
    buttons->addWidget(cmdClose);
    buttons->addStretch();
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // lblDisplay exists in this mode alone, and cmdOk_Click relies on that to decide how to show
    // the result. Everything after this return belongs to the list.
    if (criteriaOnly) {
        lblDisplay = new QLabel(u8("ได้ทำการเปลี่ยนเดือนนำส่งภาษี    0    ใบ"), this);
        lblDisplay->setObjectName(QStringLiteral("lblDisplay"));
        root->addWidget(lblDisplay);
        root->addStretch();
        return;
    }

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    // The order must match the cells built in cmdShow_Click. placeMore also counts on columns 5 to
    // 7 being the three money columns.
    const QStringList headings{u8("เลขที่เอกสาร"), u8("วันที่ใบกำกับ"),  u8("เลขที่ใบกำกับ"), u8("ชื่อผู้ขาย"),          u8("อธิบาย"),
                               u8("จำนวนเงิน"),   u8("ภาษีมูลค่าเพิ่ม"), u8("ยอดรวมทั้งสิ้น"), QStringLiteral("Link")};
    ListView1->setHeaderLabels(headings);
    const int widths[] = {1500, 1200, 1500, 3800, 3800, 1300, 1150, 1300, 800};  // twips
    // There are 15 twips to a pixel at 96 dpi, so 1500 becomes 100 pixels.
    for (int i = 0; i < 9; ++i) ListView1->setColumnWidth(i, widths[i] / 15);
    root->addWidget(ListView1, 1);
    // Reaching the bottom adds the next page. That raises the maximum, so the bar is no longer at
    // its end and the following page waits for more scrolling.
    connect(ListView1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= ListView1->verticalScrollBar()->maximum()) placeMore();
    });
    // Carries a tick made by hand into m_ticked. m_placing is true while placeMore and showTicks
    // set check boxes themselves, so their changes are not copied back. The check box sits in
    // column 0; changes in other columns are of no interest.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_placing || column != 0) return;
        const int i = ListView1->indexOfTopLevelItem(item);
        if (i >= 0 && i < m_ticked.size()) m_ticked[i] = item->checkState(0) == Qt::Checked;
    });

    auto* listButtons = new QHBoxLayout;
    root->addLayout(listButtons);
    cmdSelectAll = button(u8("เลือกทั้งหมด"), QStringLiteral("cmdSelectAll"));
    cmdDeselect = button(u8("ยกเลิกทั้งหมด"), QStringLiteral("cmdDeselect"));
    cmdSwithSelect = button(u8("สลับ"), QStringLiteral("cmdSwithSelect"));
    cmdOk[1] = button(u8("เริ่มต้น"), QStringLiteral("cmdOk1"));
    cmdOk[1]->setToolTip(u8("เริ่มต้น เปลี่ยนเดือนนำส่งภาษี"));
    // Stays disabled until cmdShow_Click has found at least one row.
    cmdOk[1]->setEnabled(false);
    for (QPushButton* b : {cmdSelectAll, cmdDeselect, cmdSwithSelect, cmdOk[1]}) listButtons->addWidget(b);
    listButtons->addStretch();
    connect(cmdSelectAll, &QPushButton::clicked, this, &frm_Vat_ChangeMonth::cmdSelectAll_Click);
    connect(cmdDeselect, &QPushButton::clicked, this, &frm_Vat_ChangeMonth::cmdDeselect_Click);
    connect(cmdSwithSelect, &QPushButton::clicked, this, &frm_Vat_ChangeMonth::cmdSwithSelect_Click);
    connect(cmdOk[1], &QPushButton::clicked, this, [this] { cmdOk_Click(1); });
}

// Enter moves on as Tab does.
void frm_Vat_ChangeMonth::keyPressEvent(QKeyEvent* event) {
    // The event arrives here when the focused child did not use it. Returning without the base
    // call leaves it accepted, so it does not travel on to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Reads the boxes into the form that the listing, the preview and the change all take, so the
// three work from the same reading of the criteria. In the criteria-only mode the document numbers
// keep their default values.
VatPeriodCriteria frm_Vat_ChangeMonth::criteria() const {
    VatPeriodCriteria c;
    auto date = [](DateBox* box) {
        // An empty box, an invalid date and the EmptyDate placeholder all come out as a null
        // QDate, the one way this criteria object says that no date was given.
        if (box->IsEmpty() || !box->IsValid()) return QDate();
        const QDate d = box->Date();
        return d == cKeelwork::EmptyDate() ? QDate() : d;
    };
    c.dateFrom = date(txtDate[0]);
    c.dateTo = date(txtDate[1]);
    c.taxnoFrom = txtTaxno[0]->Text();
    c.taxnoTo = txtTaxno[1]->Text();
    if (txtDocno[0]) {
        c.docnoFrom = txtDocno[0]->Text();
        c.docnoTo = txtDocno[1]->Text();
    }
    return c;
}

// The search starts from what is already in the box, and its result replaces that text. Focus then
// returns to the box so that entry goes on from there.
void frm_Vat_ChangeMonth::find(Inkfield* box, const QString& field, int column) {
    const QString picked = SearchData(kFindSql, field, box->Text(), kFindCaptions, 99, column);
    box->setText(picked);
    box->setFocus();
}

void frm_Vat_ChangeMonth::cmdShow_Click() {
    WaitCursor wait;
    try {
        // The query fills a local list first. If it throws, m_rows, m_ticked and the list on
        // screen still belong together and show the earlier result.
        const QVector<VatListedRow> rows = listPurchaseRows(gobjConnection(), criteria());
        m_rows.clear();
        for (const VatListedRow& r : rows) {
            Listed l;
            // The cells are text for display; the key is what cmdOk_Click hands to the change, so
            // it is kept beside them.
            l.key = r.key;
            l.cells = QStringList{r.docnoRef,      r.taxdate.isValid() ? gobjKeelwork().Date2Str(r.taxdate) : QString(),
                                  r.key.taxno,     r.personname,
                                  r.description,   r.amount.format(2),
                                  r.vat.format(2), r.total.format(2),
                                  r.apprecord};
            m_rows << l;
        }
        // Each row starts ticked, including those not yet placed in the list. The size must equal
        // that of m_rows, since both are read with the same index, and this has to be done before
        // placeMore runs.
        m_ticked = QVector<bool>(m_rows.size(), true);
        ListView1->clear();
        placeMore();
        cmdOk[1]->setEnabled(!m_rows.isEmpty());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdShow_Click"), e);
        // Leaves here so that a failed query is not also reported as a search without results.
        return;
    }
    if (m_rows.isEmpty()) MsgBox(u8("ไม่พบข้อมูลตามที่ระบุ.."), MsgStyle::Information, kAppTitle);
}

// The next page of the listed rows into the list, when the list has been scrolled to its end.
void frm_Vat_ChangeMonth::placeMore() {
    // The rows already in the list are the first ones of m_rows, so their count is the index of
    // the next to place. With 1200 rows the calls place 0-499, 500-999 and 1000-1199; a fourth
    // finds from equal to to and does nothing.
    const int from = ListView1->topLevelItemCount();
    const int to = qMin(int(m_rows.size()), from + kPage);
    if (from >= to) return;
    // Holds back the itemChanged handler until the page is in and the columns are widened.
    m_placing = true;
    QList<QTreeWidgetItem*> items;
    for (int i = from; i < to; ++i) {
        auto* item = new QTreeWidgetItem(m_rows[i].cells);
        for (int c = 5; c <= 7; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The state comes from m_ticked, so rows reached by scrolling after "deselect all" appear
        // unticked.
        item->setCheckState(0, m_ticked[i] ? Qt::Checked : Qt::Unchecked);
        items << item;
    }
    // The items are built detached and handed over in one call, which spares the view an update
    // for each row.
    ListView1->addTopLevelItems(items);
    // Numbers, dates and amounts are never cut: their columns widen to the rows placed.
    widenColumnsToContents(ListView1, {0, 1, 2, 5, 6, 7});
    m_placing = false;
}

// Brings the check boxes into line with m_ticked after a bulk change. Rows not yet placed need
// nothing here, because placeMore reads their state when it creates them.
void frm_Vat_ChangeMonth::showTicks() {
    m_placing = true;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(0, m_ticked[i] ? Qt::Checked : Qt::Unchecked);
    m_placing = false;
}

// The row counts within m_rows, not within the list. With 500 of 1200 rows placed, row 700 changes
// in m_ticked alone and shows its tick once scrolled to; a row outside the listing is ignored.
void frm_Vat_ChangeMonth::setTicked(int row, bool ticked) {
    if (row < 0 || row >= m_ticked.size()) return;
    m_ticked[row] = ticked;
    if (row < ListView1->topLevelItemCount())
        ListView1->topLevelItem(row)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

// This and the two slots below change m_ticked as a whole, so they act on all listed rows, however
// few have been placed.
void frm_Vat_ChangeMonth::cmdSelectAll_Click() {
    m_ticked.fill(true);
    showTicks();
}

void frm_Vat_ChangeMonth::cmdDeselect_Click() {
    m_ticked.fill(false);
    showTicks();
}

void frm_Vat_ChangeMonth::cmdSwithSelect_Click() {
    for (bool& t : m_ticked) t = !t;
    showTicks();
}

// Says which periods the rows leave and the one they go to, and asks to go on; nothing
// moving needs no question.
bool frm_Vat_ChangeMonth::confirmLeaving(const VatPeriodChange& preview, const VatPeriod& to) {
    if (preview.changed == 0) return true;
    QStringList lines;
    // Gives one line per period the rows leave, with its count. Year 0 marks rows without a filing
    // period and is shown as unspecified, because periodText would print a meaningless month and
    // year.
    for (auto it = preview.leaving.begin(); it != preview.leaving.end(); ++it)
        lines << u8("  เดือนนำส่ง ") + (it.key().year == 0 ? u8("(ไม่ระบุ)") : periodText(it.key())) + u8("  ") +
                     QString::number(it.value()) + u8("  ใบ");
    const QString text = u8("ใบกำกับภาษีที่จะย้ายออกจากเดือนนำส่งเดิม ") + QString::number(preview.changed) + u8(" ใบ\r\n") +
                         lines.join(QStringLiteral("\r\n")) + u8("\r\nไปยังเดือนนำส่ง ") + periodText(to) +
                         u8("\r\nต้องการดำเนินการต่อใช่หรือไม่?");
    return MsgBox(text, MsgStyle::YesNo + MsgStyle::Question, kAppTitle) == MsgAnswer::Yes;
}

// Index 0 changes the rows matching the criteria, any other index the ticked ones. The order is
// right, first question, target period, source rows, preview with second question, then the write;
// each step before the write can return with nothing changed.
void frm_Vat_ChangeMonth::cmdOk_Click(int index) {
    try {
        // The right asked for is that of frm_Vat_ChangeMonth, even when this is the criteria-only
        // window.
        if (!holdsWindowRight(QStringLiteral("frm_Vat_ChangeMonth"), WindowRight::Open, DbWork::Run)) return;
        if (MsgBox(u8("คุณต้องการเปลี่ยนเดือนนำส่งภาษีซื้อ ใช่หรือไม่?"), MsgStyle::YesNo + MsgStyle::Information, kAppTitle) !=
            MsgAnswer::Yes)
            return;
        // The typed year is converted first, so the limit applies to the Christian year. A result
        // below 1900 is treated as no year given.
        const int year = gobjKeelwork().Year2Eng(cboTaxYear->currentText());
        if (year < 1900) {
            MsgBox(u8("ไม่มีการระบุ ปีภาษี.."), MsgStyle::Information, kAppTitle);
            cboTaxYear->setFocus();
            return;
        }
        // The month list counts from 0, so index 2 is month 3.
        const VatPeriod to{cboTaxmonth->currentIndex() + 1, year};
        Connection& conn = gobjConnection();
        VatPeriodChange done;
        if (index == 0) {
            // Both ends of the tax-number range are required on this route, in the full window
            // too; dates and document numbers may stay empty.
            if (txtTaxno[0]->Text().trimmed().isEmpty()) {
                MsgBox(u8("ไม่มีการระบุ เลขที่ใบกำกับเริ่มต้น.."), MsgStyle::Information, kAppTitle);
                txtTaxno[0]->setFocus();
                return;
            }
            if (txtTaxno[1]->Text().trimmed().isEmpty()) {
                MsgBox(u8("ไม่มีการระบุ เลขที่ใบกำกับสิ้นสุด.."), MsgStyle::Information, kAppTitle);
                txtTaxno[1]->setFocus();
                return;
            }
            // Read once, so the change uses the same criteria the user saw previewed and agreed
            // to.
            const VatPeriodCriteria c = criteria();
            // The preview and its question come before the transaction is opened, so the
            // transaction does not stay open while the user decides. Rows can change in the
            // meantime, which is why the final message counts from done and not from the preview.
            if (!confirmLeaving(previewPeriodChange(conn, c, to), to)) return;
            WindowWriteWait wait(conn, this, runWaitText());
            // The commit comes after changeFilingPeriod has returned, so an exception from it
            // skips the commit and goes to the handlers below.
            done = wait.run([&] {
                Transaction tx(conn);
                const VatPeriodChange changed = changeFilingPeriod(conn, c, to);
                tx.commit();
                return changed;
            });
        } else {
            // Collected from m_ticked and not from the check boxes, so ticked rows that were never
            // scrolled into view are included.
            QVector<VatKey> keys;
            for (int i = 0; i < m_rows.size(); ++i)
                if (m_ticked[i]) keys << m_rows[i].key;
            if (keys.isEmpty()) {
                MsgBox(u8("ไม่มีการระบุ เลขที่ใบกำกับ.."), MsgStyle::Information, kAppTitle);
                ListView1->setFocus();
                return;
            }
            if (!confirmLeaving(previewPeriodChange(conn, keys, to), to)) return;
            WindowWriteWait wait(conn, this, runWaitText());
            done = wait.run([&] {
                Transaction tx(conn);
                const VatPeriodChange changed = changeFilingPeriod(conn, keys, to);
                tx.commit();
                return changed;
            });
        }
        QString text = countText(done.changed);
        // Keys in gone were listed but no longer found when the change ran. They are named as tax
        // number with the person in brackets, for example "A1 (P1)", so the user can look them up.
        if (!done.gone.isEmpty()) {
            QStringList gone;
            for (const VatKey& k : done.gone) gone << k.taxno + QStringLiteral(" (") + k.personid + QLatin1Char(')');
            text += u8("\r\nไม่พบใบกำกับภาษีต่อไปนี้แล้ว: ") + gone.join(QStringLiteral(", "));
        }
        if (lblDisplay)
            lblDisplay->setText(u8("ได้ทำการเปลี่ยนเดือนนำส่งภาษี   ") + QString::number(done.changed) + u8("   ใบ"));
        // With lblDisplay, its sentence replaces the opening count. countText gets the same number
        // as before, so its length is exactly the part to cut, and what remains is the list of
        // missing invoices, or nothing.
        MsgBox(lblDisplay ? lblDisplay->text() + text.mid(countText(done.changed).size()) : text, MsgStyle::Information,
               kAppTitle);
    } catch (const DbLockTimeout&) {
        // Handlers are tried in order, so this one and the next must stay ahead of the general one
        // to keep their own messages.
        MsgBox(DbLockTimeout::text(), MsgStyle::Exclamation, kAppTitle);
    } catch (const DocumentFault& refused) {
        // A refusal is told as plain information. Focus goes to the year when the fault names
        // taxyear, and to the month for any other field.
        MsgBox(refused.message, MsgStyle::Information, kAppTitle);
        (refused.field == QLatin1String("taxyear") ? static_cast<QWidget*>(cboTaxYear) : cboTaxmonth)->setFocus();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdOk_Click"), e);
    }
}
