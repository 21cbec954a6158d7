/*
 * Copies chosen groups of data from the company logged in to another one. m_rows is the model:
 * ListView1 shows it index by index, the right side edits the current row, and Apply writes the
 * edits back. cmdStart_Click takes the destination through its checks, from login and right to
 * structure and exclusive hold, then starts a LedgerRunWorker on copies of the rows. The worker
 * posts its progress to the window's thread, and finishRun releases the hold, fills ListView2 and
 * reports. m_running marks the time between start and finish.
 */
#include "tools/frm_Sys_TransferBTCompany.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/clsIniFiles.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/clsDatabase.h"
#include "runs/LedgerRun.h"
#include "schema/MenuIds.h"
#include "session/CompanyLogin.h"
#include "upgrade/mDbUpkeep.h"
#include "widgets/CSMeter.h"
#include "widgets/DateBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using transfer::ItemOutcome;

namespace {

// The refusals cmdStart_Click gives for a destination. kSameGroup serves two tests there, the one
// on the entries and the one on the opened databases.
const QString kSameGroup = QStringLiteral("โปรดระบุกลุ่มข้อมูลที่ต่างกัน..");
const QString kUnreachable = QStringLiteral("ไม่สามารถติดต่อข้อมูลปลายทางได้ โปรดตรวจสอบอีกครั้ง..");
const QString kDestinationLogin = QStringLiteral("รหัสผู้ใช้ หรือ รหัสผ่าน ของข้อมูลปลายทางไม่ถูกต้อง จึงโอนข้อมูลไม่ได้..");
const QString kDestinationRight = QStringLiteral("ผู้ใช้ %1 ไม่มีสิทธิ์โอนข้อมูลเข้าข้อมูลปลายทาง จึงโอนข้อมูลไม่ได้..");
// The text a date box is given for a row without a date, so that the range of the row shown before
// doesn't stay in it.
const QString kEmptyBox = QStringLiteral("__/__/____");

// Twips as the lists' widths are given, in pixels.
int px(int twips) { return twips / 15; }

// The data group id of an entry "{SDB1} ABC".
QString groupOf(const QString& entry) {
    // For "{SDB1} ABC" the brace is at 5, so four characters from position 1 are taken: "SDB1". An
    // entry without a closing brace, the empty text of a box with no selection included, gives an
    // empty id.
    const qsizetype end = entry.indexOf(QLatin1Char('}'));
    return end < 0 ? QString() : entry.mid(1, end - 1);
}

QLabel* panel() {
    auto* l = new QLabel;
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(240);
    return l;
}

}  // namespace

frm_Sys_TransferBTCompany::frm_Sys_TransferBTCompany(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_TransferBTCompany"));
    setWindowTitle(QStringLiteral("โอนข้อมูล ระหว่างบริษัท (โอนออก).."));

    cboDataSource = new QComboBox;
    cboDataSource->setEnabled(false);
    cboDestination = new QComboBox;

    ListView1 = new QTreeWidget;
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels(
        {QStringLiteral("กลุ่มข้อมูล"), QStringLiteral("เงื่อนไข"), QStringLiteral("ทางเลือก"), QString(), QString()});
    ListView2 = new QTreeWidget;
    ListView2->setRootIsDecorated(false);
    ListView2->setHeaderLabels({QStringLiteral("กลุ่มข้อมูล"), QStringLiteral("จำนวน"), QStringLiteral("ผล")});

    fraOption = new QGroupBox(QStringLiteral("ทางเลือก.."));
    auto* optLayout = new QVBoxLayout(fraOption);
    const char* optCaptions[] = {"ล้าง ข้อมูลที่มีอยู่ (N)", "ข้าม ข้อมูลที่มีอยู่ (S)", "แทนที่ ข้อมูลที่มีอยู่ (R)"};
    for (int i = 0; i < 3; ++i) {
        optOption[i] = new QRadioButton(QString::fromUtf8(optCaptions[i]));
        optLayout->addWidget(optOption[i]);
    }
    // Skipping what exists is the choice before any row is shown; showRow then sets the button
    // from the row's own option.
    optOption[1]->setChecked(true);

    fraCondition = new QGroupBox(QStringLiteral("เงื่อนไข.."));
    // Off until showRow finds a ticked document row. cmdApply_Click and cmdDocDate_Click read this
    // enabled state as the sign that a range applies.
    fraCondition->setEnabled(false);
    auto* condLayout = new QGridLayout(fraCondition);
    const char* dateLabels[] = {"วันที่เอกสาร", "ถึง"};
    for (int i = 0; i < 2; ++i) {
        txtDocdate[i] = new DateBox;
        cmdDocDate[i] = new QPushButton(QStringLiteral("..."));
        cmdDocDate[i]->setFixedWidth(28);
        condLayout->addWidget(new QLabel(QString::fromUtf8(dateLabels[i])), i, 0);
        condLayout->addWidget(txtDocdate[i], i, 1);
        condLayout->addWidget(cmdDocDate[i], i, 2);
        connect(cmdDocDate[i], &QPushButton::clicked, this, [this, i] { cmdDocDate_Click(i); });
    }

    chkLink = new QCheckBox(QStringLiteral("เชื่อมโยงระบบ"));
    chkLink->setChecked(true);
    cmdApply = new QPushButton(QStringLiteral("Apply"));
    cmdApply->setToolTip(QStringLiteral("ปรับปรุงรายการปัจจุบัน"));
    cmdApplyAll = new QPushButton(QStringLiteral("Apply All"));
    cmdApplyAll->setToolTip(QStringLiteral("ปรับปรุงรายการที่เลือกทั้งหมด"));

    auto* scope = new QWidget;
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(fraOption);
    scopeLayout->addWidget(fraCondition);
    scopeLayout->addWidget(chkLink);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch();
    applyRow->addWidget(cmdApply);
    applyRow->addWidget(cmdApplyAll);
    scopeLayout->addLayout(applyRow);
    scopeLayout->addStretch();

    SSTab1 = new QTabWidget;
    SSTab1->addTab(scope, QStringLiteral("   ขอบเขต    "));
    SSTab1->addTab(ListView2, QStringLiteral(" ผลการโอน "));

    lblGroupDb = panel();
    lblProcess = panel();
    CSM = new CSMeter;
    auto* progress = new QGridLayout;
    progress->addWidget(new QLabel(QStringLiteral("กลุ่มข้อมูล")), 0, 0);
    progress->addWidget(lblGroupDb, 0, 1);
    progress->addWidget(new QLabel(QStringLiteral("รายการ")), 1, 0);
    progress->addWidget(lblProcess, 1, 1);
    progress->addWidget(CSM, 2, 0, 1, 2);

    cmdSave = new QPushButton(QStringLiteral("บันทึก รูปแบบ"));
    cmdOpen = new QPushButton(QStringLiteral("เปิด รูปแบบ"));
    cmdStart = new QPushButton(QStringLiteral("เริ่มต้น"));
    cmdStart->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("ปิด"));
    cmdCancel = new QPushButton(QStringLiteral("ยกเลิก"));
    cmdCancel->setVisible(false);

    auto* left = new QVBoxLayout;
    left->addWidget(cboDataSource);
    left->addWidget(ListView1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(cboDestination);
    right->addWidget(SSTab1, 1);
    right->addLayout(progress);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    for (QPushButton* b : {cmdSave, cmdOpen, cmdStart, cmdClose}) buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(buttons);
    resize(900, 560);
    // Centred on the screen, 100 twips above the middle.
    us_center_form_screen(this, 100);

    connect(cmdApply, &QPushButton::clicked, this, &frm_Sys_TransferBTCompany::cmdApply_Click);
    connect(cmdApplyAll, &QPushButton::clicked, this, &frm_Sys_TransferBTCompany::cmdApplyAll_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frm_Sys_TransferBTCompany::cmdSave_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frm_Sys_TransferBTCompany::cmdOpen_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frm_Sys_TransferBTCompany::cmdStart_Click);
    // Only this button sets m_closing, which is how closeEvent tells it from the close box of the
    // title bar.
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        m_closing = true;
        close();
    });
    // This only asks the worker to stop. The window is put back by finishRun when the worker
    // reports its end.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        if (m_worker) m_worker->cancel();
    });
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) ListView1_ItemClick(ListView1->indexOfTopLevelItem(item));
    });
    // Takes a tick made by the user into m_rows. Other columns are ignored, and so is a tick that
    // already matches the model. showRow is called outright because setCurrentItem emits nothing
    // when the item is already current, and the condition box must still follow the new tick.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0) return;
        const int row = ListView1->indexOfTopLevelItem(item);
        if (row < 0 || row >= m_rows.size()) return;
        const bool ticked = item->checkState(0) == Qt::Checked;
        if (m_rows[row].ticked == ticked) return;
        m_rows[row].ticked = ticked;
        ListView1->setCurrentItem(item);
        showRow(row);
    });
    // Only the check state is changed here; the itemChanged handler above carries it on into
    // m_rows.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // Start follows the selection, except that a change of destination during a run must not
    // enable it again.
    connect(cboDestination, &QComboBox::currentIndexChanged, this, [this](int index) {
        refreshCaption();
        cmdStart->setEnabled(index >= 0 && !m_running);
    });

    // Load.
    us_initial_listview1();
    us_initial_Listview2();
    us_list_groupdb(cboDataSource);
    // An id that isn't in the list gives -1, which leaves the box without a selection.
    cboDataSource->setCurrentIndex(uf_get_groupdb(cboDataSource));
    us_list_groupdb(cboDestination);
    // A combo box selects its first entry by itself when it is filled. Clearing that makes the
    // user choose a destination, and through the handler turns Start off again.
    cboDestination->setCurrentIndex(-1);
    refreshCaption();
    ListView1->setCurrentItem(ListView1->topLevelItem(0));
    showRow(0);
}

frm_Sys_TransferBTCompany::~frm_Sys_TransferBTCompany() = default;

// Builds the entries in the form "{section} company" that groupOf takes apart again, so the two
// have to change together. Both boxes are filled from the same file by this method, which makes
// their indexes comparable in cmdStart_Click.
void frm_Sys_TransferBTCompany::us_list_groupdb(QComboBox* box) {
    box->clear();
    clsIniFiles ini;
    ini.setIniFile(gs_configpath);
    for (const QString& section : ini.ReadSectionNames())
        box->addItem(QStringLiteral("{%1} %2").arg(section, ini.ReadString(section, QStringLiteral("COMPANY"), "-")));
}

int frm_Sys_TransferBTCompany::uf_get_groupdb(QComboBox* box) {
    for (int i = 0; i < box->count(); ++i)
        if (groupOf(box->itemText(i)) == gobjDatabase().GroupDataID()) return i;
    return -1;
}

// Resets the rows to their initial values and makes one item for each. The item at index i belongs
// to m_rows[i] from here on, and the list has to stay unsorted for that to hold.
void frm_Sys_TransferBTCompany::us_initial_listview1() {
    m_rows = initialTransferRows();
    // Making items and setting their flags would otherwise run the itemChanged handler on items
    // that writeRow hasn't filled yet.
    const QSignalBlocker quiet(ListView1);
    ListView1->clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        writeRow(i);
    }
    ListView1->setColumnWidth(0, px(3810));
    ListView1->setColumnWidth(2, px(900));
    // The condition and the two date texts are still written by writeRow, but stay out of sight.
    ListView1->setColumnHidden(1, true);
    ListView1->setColumnHidden(3, true);
    ListView1->setColumnHidden(4, true);
}

void frm_Sys_TransferBTCompany::us_initial_Listview2() {
    ListView2->clear();
    // The items are made in the order of m_rows, and finishRun relies on that when it fills them
    // by index.
    for (const TransferRow& r : m_rows)
        new QTreeWidgetItem(ListView2, {transferResultText(r.key), QStringLiteral("0"), QString()});
    // Narrower than the item list's, so that the outcome column shows beside the counts.
    ListView2->setColumnWidth(0, px(4785));
    ListView2->setColumnWidth(1, px(900));
}

// Copies one row of the model to the list, never the other way. Anything that changes m_rows[row]
// has to call this for the change to show.
void frm_Sys_TransferBTCompany::writeRow(int row) {
    QTreeWidgetItem* item = ListView1->topLevelItem(row);
    const TransferRow& r = m_rows[row];
    // Setting the check state would come back through the itemChanged handler, which moves the
    // current item and shows the row. A loop over the rows would then drag the selection along.
    const QSignalBlocker quiet(ListView1);
    item->setText(0, r.text);
    item->setCheckState(0, r.ticked ? Qt::Checked : Qt::Unchecked);
    item->setText(1, r.conditionText());
    item->setText(2, r.option);
    item->setText(3, r.fromText);
    item->setText(4, r.toText);
}

void frm_Sys_TransferBTCompany::refreshCaption() {
    const QString dest = cboDestination->currentIndex() < 0 ? QStringLiteral("NONE") : cboDestination->currentText();
    setWindowTitle(QStringLiteral("โอนข้อมูล ระหว่างบริษัท // ") + cboDataSource->currentText() + QStringLiteral(" ==> ") +
                   dest);
}

// Gives -1 when nothing is current; showRow ignores that value and cmdApply_Click returns on it.
int frm_Sys_TransferBTCompany::selectedRow() const {
    QTreeWidgetItem* item = ListView1->currentItem();
    return item ? ListView1->indexOfTopLevelItem(item) : -1;
}

void frm_Sys_TransferBTCompany::ListView1_ItemClick(int row) { showRow(row); }

// Loads one row into the editing side. Edits made there and not applied are lost when another row
// is shown, since nothing is written back to m_rows here.
void frm_Sys_TransferBTCompany::showRow(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    const TransferRow& r = m_rows[row];
    fraCondition->setTitle(QStringLiteral("เงื่อนไข.. (") + r.text + QLatin1Char(')'));
    // A date range makes sense only for documents, and it can be edited only while the row is
    // ticked.
    fraCondition->setEnabled(r.ticked && r.isDocument());
    if (r.option == QLatin1String("N")) optOption[0]->setChecked(true);
    if (r.option == QLatin1String("S")) optOption[1]->setChecked(true);
    if (r.option == QLatin1String("R")) optOption[2]->setChecked(true);
    txtDocdate[0]->setText(r.fromText.isEmpty() ? kEmptyBox : r.fromText);
    txtDocdate[1]->setText(r.toText.isEmpty() ? kEmptyBox : r.toText);
}

// Reads both boxes and reports the first fault with the focus on its box. False means that from
// and to must not be used, as one of them may already be filled.
bool frm_Sys_TransferBTCompany::readRange(std::optional<QDate>* from, std::optional<QDate>* to) {
    std::optional<QDate>* dates[] = {from, to};
    for (int i = 0; i < 2; ++i) {
        if (!readTransferDate(txtDocdate[i]->Text(), dates[i])) {
            MsgBox(QStringLiteral("วันที่ \"%1\" ไม่ถูกต้อง โปรดตรวจสอบ..").arg(txtDocdate[i]->Text()),
                   MsgStyle::Exclamation);
            txtDocdate[i]->setFocus();
            return false;
        }
    }
    // The order is tested only when both dates are present. The same day at both ends passes,
    // while 2 January to 1 January is refused.
    if (*from && *to && **from > **to) {
        MsgBox(QStringLiteral("วันที่เริ่มต้นต้องไม่เกินวันที่สิ้นสุด โปรดตรวจสอบ.."), MsgStyle::Exclamation);
        txtDocdate[0]->setFocus();
        return false;
    }
    return true;
}

void frm_Sys_TransferBTCompany::applyTo(TransferRow& row, bool withRange, const std::optional<QDate>& from,
                                        const std::optional<QDate>& to) {
    // Without a range the row keeps the dates it had.
    if (withRange) {
        row.from = from;
        row.to = to;
    }
    // The three buttons share a parent and exclude each other, so R is what remains when neither
    // of the first two is checked.
    row.option = optOption[0]->isChecked()   ? QStringLiteral("N")
                 : optOption[1]->isChecked() ? QStringLiteral("S")
                                             : QStringLiteral("R");
    row.fromText = txtDocdate[0]->Text();
    row.toText = txtDocdate[1]->Text();
}

void frm_Sys_TransferBTCompany::cmdApply_Click() {
    const int row = selectedRow();
    if (row < 0) return;
    std::optional<QDate> from, to;
    // The enabled state set by showRow stands for a ticked document row. For other rows the date
    // boxes aren't checked, so a leftover text in them can't block the change of option.
    const bool withRange = fraCondition->isEnabled();
    if (withRange && !readRange(&from, &to)) return;
    applyTo(m_rows[row], withRange, from, to);
    writeRow(row);
}

void frm_Sys_TransferBTCompany::cmdApplyAll_Click() {
    std::optional<QDate> from, to;
    bool needsRange = false;
    // The range is asked for only if at least one ticked row is a document. It is read once and
    // before any row is touched, so a bad date leaves all rows as they were.
    for (const TransferRow& r : m_rows) needsRange = needsRange || (r.ticked && r.isDocument());
    if (needsRange && !readRange(&from, &to)) return;
    const QString option = optOption[0]->isChecked()   ? QStringLiteral("N")
                           : optOption[1]->isChecked() ? QStringLiteral("S")
                                                       : QStringLiteral("R");
    for (int i = 0; i < m_rows.size(); ++i) {
        TransferRow& r = m_rows[i];
        if (!r.ticked) continue;
        // Documents take option and range, other ticked rows the option alone. With one document
        // and one other group ticked, both get the letter and only the document gets the dates.
        if (r.isDocument())
            applyTo(r, true, from, to);
        else
            r.option = option;
        writeRow(i);
    }
}

void frm_Sys_TransferBTCompany::cmdDocDate_Click(int index) {
    if (index < 0 || index > 1 || !fraCondition->isEnabled()) return;
    txtDocdate[index]->ShowCalendar();
    txtDocdate[index]->setFocus();
}

void frm_Sys_TransferBTCompany::cmdSave_Click() {
    QString error;
    // Saves m_rows, not the editing side: a date or option that was typed but not applied isn't
    // part of the setup.
    if (!saveTransferSetup(transferSetupPath(), m_rows, chkLink->isChecked(), &error)) {
        MsgBox(error, MsgStyle::Exclamation);
        return;
    }
    MsgBox(QStringLiteral("ทำการ บันทึกรูปแบบ เสร็จเรียบร้อย.."), MsgStyle::Information);
}

void frm_Sys_TransferBTCompany::cmdOpen_Click() {
    // Loading works on copies, so a setup that isn't found leaves the rows and the link box
    // unchanged.
    QVector<TransferRow> rows = m_rows;
    bool link = chkLink->isChecked();
    const TransferSetupLoad load = loadTransferSetup(transferSetupReadPath(), rows, link);
    if (!load.found) {
        MsgBox(QStringLiteral("ไม่พบรูปแบบที่กำหนด.."), MsgStyle::Exclamation);
        return;
    }
    m_rows = rows;
    chkLink->setChecked(link);
    for (int i = 0; i < m_rows.size(); ++i) writeRow(i);
    // The editing side still shows the values from before the load, so the current row is shown
    // again.
    showRow(selectedRow());
    if (!load.refused.isEmpty())
        MsgBox(QStringLiteral("รูปแบบบางรายการไม่ถูกต้อง จึงไม่ได้เลือกไว้:\n") + load.refused.join(QLatin1Char('\n')),
               MsgStyle::Exclamation);
}

// Cancel isn't among these: it is shown for a run and hidden after it on its own.
void frm_Sys_TransferBTCompany::us_enable_buttons(bool on) {
    for (QPushButton* b : {cmdSave, cmdOpen, cmdStart, cmdClose}) b->setEnabled(on);
}

// Each check has to pass before the next is made, and those that need no connection come first. Up
// to the start of the worker a plain return is enough to give up, since m_running is still false
// and the buttons haven't been touched.
void frm_Sys_TransferBTCompany::cmdStart_Click() {
    if (m_running) return;
    const QString sourceGroup = groupOf(cboDataSource->currentText());
    const QString destGroup = groupOf(cboDestination->currentText());
    auto refuse = [this](const QString& message) {
        MsgBox(message, MsgStyle::Exclamation);
        cboDestination->setFocus();
    };
    // us_enable_buttons turns Start on after a run without looking at the selection, so an empty
    // one is caught here.
    if (cboDestination->currentIndex() < 0) return;
    // Settles the plain case from the entries alone, before the question is asked and a connection
    // opened.
    if (cboDataSource->currentIndex() == cboDestination->currentIndex() || sourceGroup == destGroup)
        return refuse(kSameGroup);
    if (MsgBox(QStringLiteral("คุณต้องการโอนข้อมูล ใช่หรือไม่ ?\n\nต้นทาง     : ") + cboDataSource->currentText() +
                   QStringLiteral("\nปลายทาง  : ") + cboDestination->currentText(),
               MsgStyle::YesNo + MsgStyle::Exclamation, kProgramTitle) != MsgAnswer::Yes)
        return;

    try {
        // A hold left over was taken on the connection about to be replaced, so it is let go
        // before that connection is destroyed.
        m_hold.reset();
        m_destination = std::make_unique<Connection>();
        if (!uf_open_connection(*m_destination, destGroup)) return refuse(kUnreachable);
        // Two entries may name one database: by the open databases' identity.
        if (transfer::sameDatabase(gobjConnection(), *m_destination)) return refuse(kSameGroup);
        // Another company is written only for a user of its own who holds the transfer's
        // right there; nothing of it is changed before.
        const std::optional<CompanyCredentials> who =
            askCompanyLogin(this, cboDestination->currentText(), m_companyLogin);
        // No credentials means the login was given up, so the start ends without a further
        // message.
        if (!who) return;
        switch (checkCompanyAccess(*m_destination, *who, QString::fromLatin1(menuid::kCompanyTransfer))) {
            case CompanyAccess::Granted:
                break;
            case CompanyAccess::Refused:
                return refuse(kDestinationLogin);
            case CompanyAccess::NoRight:
                return refuse(kDestinationRight.arg(who->userId.trimmed()));
            case CompanyAccess::Failed:
                return;  // reported there
        }
        QString version;
        // Only the current structure goes straight on. An older one needs the user's yes and then
        // a true from uf_verify_db_v4; a newer or unreadable one is refused, since the copy would
        // write to tables this program doesn't know.
        switch (transfer::structureOf(*m_destination, &version)) {
            case transfer::Structure::Current:
                break;
            case transfer::Structure::Older:
                if (MsgBox(transfer::olderStructureQuestion(version), MsgStyle::YesNo + MsgStyle::Question) !=
                    MsgAnswer::Yes)
                    return;
                if (!uf_verify_db_v4(*m_destination)) return;  // reported there
                break;
            case transfer::Structure::Newer:
                return refuse(QStringLiteral("โครงสร้างข้อมูลปลายทาง (รุ่น %1) ใหม่กว่าโปรแกรม (รุ่น %2) "
                                             "จึงโอนข้อมูลไม่ได้ โปรดปรับปรุงโปรแกรมก่อน..")
                                  .arg(version, schema::kStructureVersion));
            case transfer::Structure::Unknown:
                return refuse(QStringLiteral("อ่านรุ่นโครงสร้างข้อมูลปลายทางไม่ได้ จึงโอนข้อมูลไม่ได้.."));
        }
        QStringList users;
        // Taken last, after the questions that wait for the user, and kept in a member because the
        // run goes on after this method has returned. finishRun lets it go. When it can't be had,
        // the list filled here names the users in the message.
        m_hold = m_destination->holdAlone(&users);
        if (!m_hold)
            return refuse(QStringLiteral("ข้อมูลปลายทางมีผู้ใช้งานอยู่ (%1) จึงโอนข้อมูลไม่ได้ โปรดให้ผู้ใช้ออกจากข้อมูลก่อน..")
                              .arg(users.join(QStringLiteral(", "))));
    } catch (const SvError& e) {
        // The failure may come with the hold already taken, and then no finishRun would follow to
        // release it.
        m_hold.reset();
        us_show_error(QStringLiteral("cmdStart_Click"), e);
        return;
    }

    // The run reads copies of the rows and the link box as they stand now.
    const QVector<TransferRow> rows = m_rows;
    const bool link = chkLink->isChecked();
    m_running = true;
    us_enable_buttons(false);
    cmdCancel->setVisible(true);
    cmdCancel->setEnabled(true);
    // Clears what the last run left on the meter.
    CSM->setUserValue(0);
    // A new list for each run, shared with the worker's function. The pointer captured there keeps
    // it alive without going through the window, and finishRun reads it once the worker has ended.
    m_runOutcomes = std::make_shared<QVector<ItemOutcome>>();
    const QString sourceText = gobjConnection().reopenText();
    // The worker gets the connection text of the destination, so the run it provides writes there.
    // The source is opened separately inside the function.
    m_worker = std::make_unique<LedgerRunWorker>(uf_getconstring(gs_configpath, destGroup),
                                                 QStringLiteral("CompanyTransfer"), 1);
    // Connected before start, so that a run that ends at once is still finished properly.
    connect(m_worker.get(), &LedgerRunWorker::finished, this, &frm_Sys_TransferBTCompany::finishRun);
    // The window is captured as a guarded pointer, which turns null when the window is destroyed;
    // a plain this would be left dangling in the queued calls.
    QPointer<frm_Sys_TransferBTCompany> self(this);
    const std::shared_ptr<QVector<ItemOutcome>> outcomes = m_runOutcomes;
    m_worker->start([self, rows, link, sourceText, outcomes, written = m_stepObserver](LedgerRun& run) {
        // The run opens a source connection of its own from the text taken above, instead of using
        // the window's gobjConnection() from another thread. A failure to open is thrown and ends
        // the run as failed.
        Connection source;
        if (!source.Open(sourceText)) throw SvError(Connection::kErrorNumber, source.lastError());
        transfer::CompanyTransfer copy(source, run);
        transfer::CompanyTransfer::Hooks hooks;
        hooks.written = written;
        hooks.progress = [self](const QString& item, const QString& step, int percent) {
            // Widgets may be touched only on the thread of the window, so the values are copied
            // into a call queued there. The worker doesn't wait for it to be carried out.
            QMetaObject::invokeMethod(
                self.data(),
                [self, item, step, percent] {
                    // The window may have gone between the queueing and this call.
                    if (!self) return;
                    self->lblGroupDb->setText(item);
                    self->lblProcess->setText(step);
                    self->CSM->setUserValue(percent);
                },
                Qt::QueuedConnection);
        };
        *outcomes = copy.run(rows, link, hooks);
    });
}

// Runs once the worker has ended, whatever the outcome, and is the one place that takes the window
// out of its running state.
void frm_Sys_TransferBTCompany::finishRun() {
    // Released before any message is shown, so that other users can enter the destination while
    // the report is still on the screen.
    m_hold.reset();
    QVector<ItemOutcome> outcomes = m_runOutcomes ? *m_runOutcomes : QVector<ItemOutcome>();
    const RunOutcome run = m_worker ? m_worker->outcome() : RunOutcome::Failed;
    const QString runMessage = m_worker ? m_worker->message() : QString();
    // The list from the worker can't be used here: it may be empty, or name items as copied that
    // were undone with the rest. A list of the same length as m_rows is made instead, where a
    // ticked row counts as rolled back and the others as not run, all with the run's message.
    if (run != RunOutcome::Done) {
        // The whole run was rolled back: no item stands.
        QVector<ItemOutcome> none;
        for (const TransferRow& r : m_rows) {
            ItemOutcome o;
            o.key = r.key;
            o.status = r.ticked ? ItemOutcome::Status::RolledBack : ItemOutcome::Status::NotRun;
            o.message = runMessage;
            none << o;
        }
        outcomes = none;
    }
    m_outcomes = outcomes;
    // Item i of the list, m_rows[i] and outcome i belong together. The second bound covers a list
    // of outcomes shorter than the rows.
    for (int i = 0; i < ListView2->topLevelItemCount() && i < m_outcomes.size(); ++i) {
        const ItemOutcome& o = m_outcomes[i];
        QTreeWidgetItem* item = ListView2->topLevelItem(i);
        // An item can have counted rows before it was taken back, so a number is shown only for
        // one that was copied; the others show 0.
        item->setText(1, QString::number(o.status == ItemOutcome::Status::Copied ? o.count : 0));
        item->setText(2, o.text());
        item->setToolTip(2, o.text());
    }
    lblGroupDb->clear();
    lblProcess->clear();
    cmdCancel->setVisible(false);
    m_running = false;
    us_enable_buttons(true);
    // Brings the results to the front, as the tab with the scope may be the one showing.
    SSTab1->setCurrentIndex(1);
    // The run says it ended only when no item was taken back: a failed item is told with
    // its step and failure, a run refused or failed whole with its own words.
    QStringList failed;
    // A run that is Done can still hold items that were rolled back on their own, so the outcomes
    // are looked through before success is told.
    for (int i = 0; i < m_outcomes.size() && i < m_rows.size(); ++i)
        if (m_outcomes[i].status == ItemOutcome::Status::RolledBack)
            failed << transferResultText(m_rows[i].key) + QStringLiteral(": ") + m_outcomes[i].text();
    // Three endings: the run as a whole failed, some items were taken back, or nothing was. The
    // first uses the worker's message, or a general text if that is empty.
    if (run != RunOutcome::Done)
        MsgBox(runMessage.isEmpty() ? QStringLiteral("โอนข้อมูลไม่สำเร็จ ข้อมูลปลายทางยังคงเดิม..") : runMessage,
               MsgStyle::Exclamation, kProgramTitle);
    else if (!failed.isEmpty())
        MsgBox(QStringLiteral("โอนข้อมูลไม่ครบ กลุ่มต่อไปนี้ไม่ได้โอน ข้อมูลของกลุ่มนั้นที่ปลายทางยังคงเดิม:\n") +
                   failed.join(QLatin1Char('\n')),
               MsgStyle::Exclamation, kProgramTitle);
    else
        MsgBox(QStringLiteral("สิ้นสุดการ การโอนข้อมูล.."), MsgStyle::Information, kProgramTitle);
    // Emitted last, when m_outcomes, the result list and the buttons already show the end of the
    // run.
    emit runEnded();
}

void frm_Sys_TransferBTCompany::closeEvent(QCloseEvent* event) {
    // The close box is refused; the Close button closes, never while a run goes.
    if (m_running || !m_closing) {
        // Cleared on a refusal, so that a close turned away during a run doesn't let the close box
        // through later.
        m_closing = false;
        event->ignore();
        return;
    }
    // The connection is kept after a run and let go here. The hold taken on it is gone by then,
    // since finishRun has released it before a close is allowed.
    m_destination.reset();
    QDialog::closeEvent(event);
}

void frm_Sys_TransferBTCompany::keyPressEvent(QKeyEvent* event) {
    // Enter moves on to the next field. Left to QDialog it would press the default button, and in
    // a dialog full of push buttons that could be one the user didn't mean.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    if (event->key() == Qt::Key_Escape) return;  // as the close box: refused
    QDialog::keyPressEvent(event);
}
