/*
 * Lists a person's open debts in a tree with check boxes and hands back the keys of the ticked
 * rows. retrieve() fills the tree and m_keys side by side, and each row stores its index into
 * m_keys, so a row finds its key again however the tree is sorted. A caller runs retrieve() first,
 * shows the dialog, and reads chosen() once it is accepted. typedOpenDebt() serves the other way
 * in, a number typed straight into a line.
 */
#include "debts/OpenDebtDialog.h"

#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Index of the row's key in m_keys. It stays with the item when sorting moves the row.
constexpr int kRowRole = Qt::UserRole;
// The typed date or amount behind a formatted cell, read by DebtItem when it compares rows.
constexpr int kSortRole = Qt::UserRole + 1;

enum Column { Number = 0, Date, Taxno, Description, Amount, Open };

// Sorts by the value behind the text: a date, an amount, else the text.
class DebtItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Amounts compared as text would put 1,000.00 before 200.00, so the date and amount columns
    // compare their stored values. The number, tax invoice and description columns have no stored
    // value and compare their text.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(c, kSortRole), b = other.data(c, kSortRole);
        if (c == Date) return a.toDate() < b.toDate();
        if (c == Amount || c == Open) return a.value<Decimal>() < b.value<Decimal>();
        return text(c) < other.text(c);
    }
};

}  // namespace

OpenDebtDialog::OpenDebtDialog(Side side, QWidget* parent) : QDialog(parent), m_side(side) {
    const bool ar = side == Side::Sales;
    setObjectName(ar ? u8("frm_Ar_PayBill") : u8("frm_Ap_SelectReceiptBill"));
    setWindowTitle(ar ? u8("ลูกหนี้ค้างชำระ") : u8("เจ้าหนี้ค้างชำระ"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(u8("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels(
        {u8("เลขที่เอกสาร"), u8("วันที่เอกสาร"), u8("เลขที่ใบกำกับ"), u8("อธิบาย"), u8("จำนวนเงิน"), u8("ค้างชำระ")});
    const int widths[] = {1800, 1150, 1500, 3500, 1600, 1600};
    // The widths are divided by 15 to give pixels: 1800 becomes 120.
    for (int i = 0; i < 6; ++i) ListView1->setColumnWidth(i, widths[i] / 15);
    ListView1->setSortingEnabled(true);
    ListView1->sortByColumn(-1, Qt::AscendingOrder);  // query order until a heading is clicked
    cmdSelectAll = new QPushButton(u8("เลือกทั้งหมด"), this);
    cmdDeSelectAll = new QPushButton(u8("ยกเลิกทั้งหมด"), this);
    cmdSelect = new QPushButton(u8("ตกลง"), this);
    cmdClose = new QPushButton(u8("ปิด"), this);
    cmdSelectAll->setObjectName(u8("cmdSelectAll"));
    cmdDeSelectAll->setObjectName(u8("cmdDeSelectAll"));
    cmdSelect->setObjectName(u8("cmdSelect"));
    cmdClose->setObjectName(u8("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSelectAll);
    buttons->addWidget(cmdDeSelectAll);
    buttons->addStretch();
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    resize(11850 / 15, 7590 / 15);

    connect(cmdSelectAll, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(cmdDeSelectAll, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(cmdSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // A double click ticks its row and accepts at once. Rows ticked earlier stay ticked, so
    // chosen() returns them as well.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        item->setCheckState(0, Qt::Checked);
        accept();
    });
}

// The old rows and keys go before the query runs, so a second call never mixes two lists. On
// success the window title carries the number of debts found.
bool OpenDebtDialog::retrieve(Connection& conn, const QString& personid, const QDate& from, const QDate& to) {
    ListView1->clear();
    m_keys.clear();
    const QString caption = m_side == Side::Sales ? u8("ลูกหนี้ค้างชำระ") : u8("เจ้าหนี้ค้างชำระ");
    try {
        const QVector<OpenDebt> debts = OpenDebts(conn, m_side).list({personid, from, to, std::nullopt});
        // With sorting on, the tree could move an item while its cells are still being set, so it
        // is switched off until every row is complete.
        ListView1->setSortingEnabled(false);
        for (const OpenDebt& d : debts) {
            auto* item = new DebtItem(ListView1);
            item->setText(Number, d.key.docno);
            item->setText(Date, d.docdate.isValid() ? gobjKeelwork().Date2Str(d.docdate) : QString());
            item->setData(Date, kSortRole, d.docdate);
            item->setText(Taxno, d.taxno);
            item->setText(Description, d.description);
            item->setText(Amount, d.amount.format(2));
            item->setData(Amount, kSortRole, QVariant::fromValue(d.amount));
            item->setText(Open, d.open.format(2));
            item->setData(Open, kSortRole, QVariant::fromValue(d.open));
            item->setTextAlignment(Amount, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(Open, Qt::AlignRight | Qt::AlignVCenter);
            item->setCheckState(0, Qt::Unchecked);
            // Taken before the key is appended: the first row stores 0 and its key then becomes
            // m_keys[0]. The two statements must keep this order.
            item->setData(0, kRowRole, int(m_keys.size()));
            m_keys << d.key;
        }
        ListView1->setSortingEnabled(true);
        setWindowTitle(caption + u8(" (") + QString::number(debts.size()) + u8(" รายการ)"));
        return true;
    } catch (const std::exception& e) {
        // The failure may come after some rows were added. Rows and keys are cleared together so
        // that no index is left without its key.
        ListView1->clear();
        m_keys.clear();
        setWindowTitle(caption);
        us_show_error(u8("us_retrievedb"), e);
        return false;
    }
}

// Walks the rows as they stand on screen, so a sorted list gives its keys in the sorted order. A
// row listed third and sorted to the top still holds index 2 and yields m_keys[2].
QVector<DebtKey> OpenDebtDialog::chosen() const {
    QVector<DebtKey> out;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) out << m_keys.value(item->data(0, kRowRole).toInt());
    }
    return out;
}

// The question is asked only while the dialog is on screen, so a dialog that was never shown
// closes silently. The second button, No, is the default, so pressing Enter keeps the selection.
void OpenDebtDialog::reject() {
    if (isVisible() &&
        MsgBox(u8("คุณต้องการยกเลิก การเลือกรายการใช่หรือไม่ ?"),
               MsgStyle::YesNo + MsgStyle::Information + MsgStyle::DefaultButton2, kAppTitle) == MsgAnswer::No)
        return;
    QDialog::reject();
}

void OpenDebtDialog::tickAll(bool on) {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// Only the ambiguous case shows a message. A number that matches nothing returns empty in silence,
// and the caller decides what its line then holds.
std::optional<OpenDebt> typedOpenDebt(Connection& conn, Side side, const QString& personid, const QString& typed) {
    const QVector<OpenDebt> found = OpenDebts(conn, side).withNumber(personid, typed);
    if (found.size() == 1) return found.first();
    if (found.size() > 1) {
        QStringList which;
        for (const OpenDebt& d : found) which << d.description + u8(" ") + d.key.module + u8(" ") + d.amount.format(2);
        MsgBox(u8("เอกสารเลขที่ ") + typed + u8(" มีหลายรายการ โปรดเลือกจากรายการค้างชำระ ..\n") +
                   which.join(QLatin1Char('\n')),
               MsgStyle::Information, kAppTitle);
    }
    return std::nullopt;
}
