/*
 * Runs two checks on settlement lines, one per tab, and lists the faults found. The constructor
 * builds both tabs from one table of members and texts. Each start button turns its tab's choice
 * into a Side, has SettlementCheck collect the rows and hands them to fill, which rewrites the
 * list and its count. Changing the choice empties the list, so rows of one side are not left under
 * the name of the other. Export writes the list of its tab to a text file.
 */
#include "debts/frm_verify_payment.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/mExportList.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "documents/debts/SettlementCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both arrays are indexed by tab: 0 for the check of other persons, 1 for the check of unknown
// debts. The titles name the tabs and are also passed to the export, so the order must match the
// tabs table in the constructor.
const char* const kTitles[2] = {"รับชำระ/จ่ายชำระ", "ตั้งเจ้าหนี้/ตั้งลูกหนี้"};
const char* const kFiles[2] = {"error_1.txt", "error_2.txt"};

QString countText(int rows) { return u8("ทั้งหมด ") + QString::number(rows) + u8(" รายการ"); }

// The hourglass for a run, and the buttons it holds back, given back on every way out.
class Running {
public:
    // Qt stacks override cursors, so the one set here needs exactly one restore, which the
    // destructor does.
    explicit Running(QVector<QPushButton*> held = {}) : m_held(std::move(held)) {
        for (QPushButton* b : m_held) b->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Also runs while an exception unwinds, before the caller's catch block, so the error message
    // appears with the normal cursor and the buttons enabled.
    ~Running() {
        QApplication::restoreOverrideCursor();
        for (QPushButton* b : m_held) b->setEnabled(true);
    }

private:
    QVector<QPushButton*> m_held;
};

// Replaces the whole list, so running a check twice does not double its rows. withPersonRef must
// agree with the columns of the list: four cells for the first tab, three for the second.
void fill(QTreeWidget* list, QLabel* count, const QVector<SettlementLineFault>& rows, bool withPersonRef) {
    list->clear();
    for (const SettlementLineFault& r : rows) {
        QStringList cells{r.docno, r.personid, r.docnoRef};
        if (withPersonRef) cells << r.personidRef;
        // The item adds itself to the list, which then owns it; clear() deletes it.
        new QTreeWidgetItem(list, cells);
    }
    count->setText(countText(int(rows.size())));
}

}  // namespace

frm_verify_payment::frm_verify_payment(QWidget* parent) : QDialog(parent) {
    setObjectName(u8("frm_verify_payment"));
    setWindowTitle(u8("ตรวจสอบข้อผิดพลาด"));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(u8("SSTab1"));

    // The pointer members are held by reference, so an assignment such as t.choice = new QComboBox
    // sets cboAppRecord or cboType itself. Each member gets its value in the loop below and must
    // not be used before that.
    struct Tab {
        QComboBox*& choice;
        const char* choiceName;
        QStringList choices;
        QPushButton*& ok;
        const char* okName;
        QPushButton*& close;
        const char* closeName;
        QTreeWidget*& list;
        const char* listName;
        QStringList columns;
        QLabel*& count;
        const char* countName;
    };
    Tab tabs[2] = {
        {cboAppRecord,
         "cboAppRecord",
         {u8("การจ่ายชำระ"), u8("การรับชำระ")},
         cmdOk,
         "cmdOk",
         cmdClose,
         "cmdClose",
         ListView1,
         "ListView1",
         {u8("เลขที่เอกสาร"), u8("รหัสบุคคล"), u8("เลขที่เอกสาร (ตั้งหนี้)"), u8("รหัสบุคคล(ตั้งหนี้)")},
         lblCount,
         "lblCount"},
        {cboType,
         "cboType",
         {u8("ตั้งเจ้าหนี้"), u8("ตั้งลูกหนี้")},
         cmdOk2,
         "cmdOk2",
         cmdClose2,
         "cmdClose2",
         ListView2,
         "ListView2",
         {u8("เลขที่การชำระ"), u8("รหัสบุคคล"), u8("เลขที่เอกสาร (ตั้งหนี้)")},
         lblCount2,
         "lblCount2"},
    };
    for (int i = 0; i < 2; ++i) {
        Tab& t = tabs[i];
        auto* page = new QWidget(SSTab1);
        t.choice = new QComboBox(page);
        t.choice->setObjectName(QLatin1String(t.choiceName));
        t.choice->addItems(t.choices);
        t.ok = new QPushButton(u8("เริ่มต้น"), page);
        t.ok->setObjectName(QLatin1String(t.okName));
        cmdExport[i] = new QPushButton(QStringLiteral("Export"), page);
        cmdExport[i]->setObjectName(QStringLiteral("cmdExport_%1").arg(i));
        t.close = new QPushButton(u8("ปิด"), page);
        t.close->setObjectName(QLatin1String(t.closeName));
        t.list = new QTreeWidget(page);
        t.list->setObjectName(QLatin1String(t.listName));
        t.list->setRootIsDecorated(false);
        t.list->setHeaderLabels(t.columns);
        for (int c = 0; c < t.columns.size(); ++c) t.list->setColumnWidth(c, 150);
        t.count = new QLabel(countText(0), page);
        t.count->setObjectName(QLatin1String(t.countName));

        auto* top = new QHBoxLayout;
        top->addWidget(t.choice);
        top->addWidget(t.ok);
        top->addWidget(cmdExport[i]);
        top->addStretch();
        top->addWidget(t.close);
        auto* box = new QVBoxLayout(page);
        box->addLayout(top);
        box->addWidget(t.list, 1);
        box->addWidget(t.count);
        SSTab1->addTab(page, u8(kTitles[i]));

        QTreeWidget* list = t.list;
        QLabel* count = t.count;
        // Connected after addItems, because filling an empty combo box selects its first entry and
        // would already fire this signal. The list and count pointers are copied, as t ends with
        // the constructor.
        connect(t.choice, &QComboBox::currentIndexChanged, this, [this, list, count] { clearList(list, count); });
        connect(t.close, &QPushButton::clicked, this, &QDialog::reject);
        connect(cmdExport[i], &QPushButton::clicked, this, [this, i] { cmdExport_Click(i); });
    }
    // Must follow the loop, which creates both start buttons.
    connect(cmdOk, &QPushButton::clicked, this, &frm_verify_payment::cmdOk_Click);
    connect(cmdOk2, &QPushButton::clicked, this, &frm_verify_payment::cmdOk2_Click);

    auto* root = new QVBoxLayout(this);
    root->addWidget(SSTab1);
    resize(720, 480);
    SSTab1->setCurrentIndex(0);
    us_center_form_screen(this);
}

Connection& frm_verify_payment::conn() const { return gobjConnection(); }

Side frm_verify_payment::sideOf(const QComboBox* choice) const {
    // Index 1 gives Sales; index 0, and also -1 for no selection, gives Purchase. Both combo boxes
    // rely on this, so their entries must keep the purchase side first.
    return choice->currentIndex() == 1 ? Side::Sales : Side::Purchase;
}

void frm_verify_payment::clearList(QTreeWidget* list, QLabel* count) {
    list->clear();
    count->setText(countText(0));
}

void frm_verify_payment::cmdOk_Click() {
    try {
        // Declared outside the inner block so that the rows outlive Running. The cursor is back to
        // normal before the list is filled and the closing message waits.
        QVector<SettlementLineFault> rows;
        {
            Running running;
            rows = SettlementCheck(conn(), sideOf(cboAppRecord)).otherPersons();
        }
        // Reached only when the query succeeded; after an exception the list and count stay as
        // they were.
        fill(ListView1, lblCount, rows, true);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdOk_Click"), e);
        return;
    }
    MsgBox(u8("สิ้นสุดการตรวจสอบ.."), MsgStyle::Information, kAppTitle);
}

void frm_verify_payment::cmdOk2_Click() {
    try {
        QVector<SettlementLineFault> rows;
        {
            // Holds back this tab's start and close buttons until the query is over.
            Running running({cmdOk2, cmdClose2});
            rows = SettlementCheck(conn(), sideOf(cboType)).unknownDebts();
        }
        fill(ListView2, lblCount2, rows, false);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdOk2_Click"), e);
        return;
    }
    MsgBox(u8("สิ้นสุดการตรวจสอบ.."), MsgStyle::Information, kAppTitle);
}

QString frm_verify_payment::exportPath(int index) {
    // Index 1 gives error_2.txt and any other value error_1.txt, so an unexpected index can't read
    // past kFiles. The separators are made native because the path is also shown to the user.
    return QDir::toNativeSeparators(QDir(gs_apppath).filePath(QLatin1String(kFiles[index == 1 ? 1 : 0])));
}

void frm_verify_payment::cmdExport_Click(int index) {
    if (MsgBox(u8("คุณต้องการนำข้อมูลออกเป็นไฟล์ ใช่หรือไม่?"), MsgStyle::YesNo | MsgStyle::Information, kAppTitle) !=
        MsgAnswer::Yes)
        return;
    const QString path = exportPath(index);
    // The comparison yields 0 or 1 and so picks the title that belongs to the list chosen by the
    // same test. A false result ends here without the message of success.
    if (!uf_export_listview(index == 1 ? ListView2 : ListView1, true, path, false, true, u8(kTitles[index == 1])))
        return;
    MsgBox(u8("ทำการ Export ข้อมูลเรียบร้อย..") + QLatin1Char('\n') + path, MsgStyle::Information, kAppTitle);
}
