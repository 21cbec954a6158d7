/*
 * Lists the vouchers of a chosen menu and moves the ticked ones to another journal book code.
 * Showing fills the list and ticks every row, the user unticks what should stay, and OK passes the
 * ticked document numbers to changeBookid. The menu's position in the combo box is also its index
 * in bookSourceKinds(), both for listing and for changing. The list must therefore belong to the
 * menu selected at that moment, which is why a change of menu empties it.
 */
#include "tools/frmChangeBookID.h"

#include "core/MsgBox.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "forms/mLookup.h"
#include "upkeep/clearing/mHousekeeping.h"
#include "widgets/LedgerRunWindow.h"
#include "widgets/WindowWriteWait.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmChangeBookID::frmChangeBookID(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmChangeBookID"));
    setWindowTitle(QStringLiteral("เปลี่ยนรหัสสมุดรายวัน ( 0 รายการ)"));

    cboMenuName = new QComboBox(this);
    cboMenuName->setObjectName(QStringLiteral("cboMenuName"));
    // Entries are added in the order of bookSourceKinds(); sorting or filtering them here would
    // make the index point to the wrong kind.
    for (const BookSourceKind& k : bookSourceKinds()) cboMenuName->addItem(k.caption);
    cboMenuName->setCurrentIndex(0);
    cmdShow = new QPushButton(QStringLiteral("แสดง"), this);
    cmdShow->setObjectName(QStringLiteral("cmdShow"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    us_init_listview(ListView1, {1250, 1300, 570, 4500});
    cmdSelectAll = new QPushButton(QStringLiteral("เลือกทั้งหมด"), this);
    cmdDeSelectAll = new QPushButton(QStringLiteral("ยกเลิกทั้งหมด"), this);
    txtBookID = new QLineEdit(this);
    txtBookID->setObjectName(QStringLiteral("txtBookID"));
    txtBookID->setMaxLength(5);
    cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("เมนู"), this));
    top->addWidget(cboMenuName, 1);
    top->addWidget(cmdShow);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(cmdSelectAll);
    ticks->addWidget(cmdDeSelectAll);
    ticks->addStretch();
    ticks->addWidget(new QLabel(QStringLiteral("รหัสสมุดใหม่"), this));
    ticks->addWidget(txtBookID);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(ListView1, 1);
    box->addLayout(ticks);
    box->addLayout(buttons);
    resize(620, 400);

    // The run takes its kind from the combo box, not from the list. Rows left from another menu
    // would send their document numbers with the wrong kind.
    connect(cboMenuName, &QComboBox::currentIndexChanged, this, [this] { ListView1->clear(); });
    connect(cmdShow, &QPushButton::clicked, this, [this] { cmdShow_Click(); });
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] { setAllTicked(true); });
    connect(cmdDeSelectAll, &QPushButton::clicked, this, [this] { setAllTicked(false); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    us_center_form_screen(this);
}

void frmChangeBookID::setCountCaption(int count) {
    setWindowTitle(QStringLiteral("เปลี่ยนรหัสสมุดรายวัน (") + QString::number(count) + QStringLiteral(" รายการ)"));
}

// Changes only the check state in column 0, which is what uf_get_selected_docno later reads.
void frmChangeBookID::setAllTicked(bool ticked) {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

// Returns the document numbers from column 1 of the ticked rows, in list order; nothing ticked
// gives an empty list. A change to the column order of the listing has to be followed here.
QStringList frmChangeBookID::uf_get_selected_docno() const {
    QStringList docnos;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListView1->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked) docnos << row->text(1);
    }
    return docnos;
}

void frmChangeBookID::cmdShow_Click() {
    const int index = cboMenuName->currentIndex();
    // The combo box reports -1 when nothing is selected, so the index is checked before it is
    // used.
    if (index < 0 || index >= bookSourceKinds().size()) return;
    // Override cursors are stacked, so this one needs exactly one restore on each way out.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        QVariantList params;
        // Fills params along with the statement, so it has to come before the call that uses both.
        const QString sql = bookListSql(bookSourceKinds()[index], &params);
        // The row count returned by the filling goes straight into the window title; 12 vouchers
        // show as "(12 รายการ)".
        setCountCaption(fillListview(ListView1, gobjConnection(), sql, params, true));
        // A new listing proposes all its vouchers.
        setAllTicked(true);
    } catch (const std::exception& e) {
        // Restored before the error is shown, so the message does not appear under a wait cursor.
        QApplication::restoreOverrideCursor();
        us_show_error(QStringLiteral("us_move2fm"), e);
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Checks rights, asks, and then validates the selection and the book code. The ticks are read
// after the question, and nothing is written until all the checks have passed.
void frmChangeBookID::cmdOk_Click() {
    Connection& conn = gobjConnection();
    if (!checkMaintenanceRights(conn)) return;
    if (MsgBox(QStringLiteral("คุณต้องการเปลี่ยนรหัสสมุดรายวัน  ใช่หรือไม่?"), MsgStyle::YesNo + MsgStyle::Exclamation,
               kAppTitle) != MsgAnswer::Yes)
        return;
    const QStringList docnos = uf_get_selected_docno();
    const int kind = cboMenuName->currentIndex();
    // No ticked row and no valid menu get the same message, since in both cases there is nothing
    // to work on.
    if (docnos.isEmpty() || kind < 0 || kind >= bookSourceKinds().size()) {
        MsgBox(QStringLiteral("โปรดเลือกเลขที่เอกสารที่ต้องการเปลี่ยนแปลง.."), MsgStyle::Information);
        ListView1->setFocus();
        return;
    }
    const QString typed = txtBookID->text();
    if (typed.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุรหัสสมุดรายวัน .."), MsgStyle::Information);
        txtBookID->setFocus();
        return;
    }
    // Only a book code that is already on file is accepted; this form does not create one.
    if (!codeExists(CodeKind::Book, typed)) {
        MsgBox(QStringLiteral("ไม่พบ รหัสสมุดรายวัน [") + typed + QStringLiteral("]"), MsgStyle::Information, kAppTitle);
        txtBookID->setFocus();
        return;
    }
    int staged = 0;
    try {
        // The write runs through the wait object, which is given the connection and this window;
        // the callback's result comes back as the number shown at the end.
        WindowWriteWait wait(conn, this, runWaitText());
        staged =
            wait.run([&] { return changeBookid(conn, bookSourceKinds()[kind], docnos, typed.trimmed(), m_hooks); });
    } catch (const std::exception& e) {
        // Ends the attempt with the error text; the list, the ticks and the typed code stay in
        // place, so the user can try again.
        us_show_error(QStringLiteral("cmdOk_Click"), QVariant(failedRunText(e)));
        return;
    }
    // The list is not read again after a run; its rows still show the values from the last listing
    // until it is shown anew.
    MsgBox(QStringLiteral("สิ้นสุดการดำเนินการ (%1 รายการ)..").arg(staged), MsgStyle::Information);
}
