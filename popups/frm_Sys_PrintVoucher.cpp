/*
 * Collects a book, a number range and a date range, and prints the matching journal vouchers one
 * after another. selection() turns the boxes into a VoucherSelection, selectedVouchers() turns
 * that into keys, and a batch built on the keys feeds printJournalVoucher() one index at a time.
 * setSelection() is the way in for a caller that wants the boxes filled beforehand. During a run
 * the wait cursor is on and both buttons are off, and cmdPrint_Click() puts them back at its end.
 */
#include "popups/frm_Sys_PrintVoucher.h"

#include "catalog/LookupCatalog.h"
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "forms/mLookup.h"
#include "popups/PopupList.h"
#include "session/MenuRegistry.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DateBox.h"
#include "widgets/SearchData.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace printsources;

using namespace popups;

frm_Sys_PrintVoucher::frm_Sys_PrintVoucher(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_PrintVoucher"));
    setWindowTitle(QStringLiteral("PRINT VOUCHER"));
    txtBookID = new Inkfield(this);
    txtBookID->setAllowAddnew(true);
    lblBookName = new NameLabel(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("สมุดรายวัน"), this), 0, 0);
    grid->addWidget(txtBookID, 0, 1);
    grid->addWidget(lblBookName, 0, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("เลขที่เอกสาร"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("วันที่เอกสาร"), this), 2, 0);
    // Index 0 is the lower bound and 1 the upper, in grid columns 1 and 3; column 2 is kept for
    // the "to" labels.
    for (int i = 0; i < 2; ++i) {
        txtDocno[i] = new Inkfield(this);
        txtDocdate[i] = new DateBox(this);
        grid->addWidget(txtDocno[i], 1, 1 + 2 * i);
        grid->addWidget(txtDocdate[i], 2, 1 + 2 * i);
        connect(txtDocno[i], &Inkfield::cmdFindClick, this, [this, i] { findDocno(i); });
    }
    grid->addWidget(new QLabel(QStringLiteral("ถึง"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ถึง"), this), 2, 2);
    lblShowprint = new QLabel(this);
    cmdPrint = new QPushButton(QStringLiteral("พิมพ์"), this);
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    // Keeps Enter in a field from pressing a button, as QDialog would otherwise let it.
    for (QPushButton* b : {cmdPrint, cmdClose}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblShowprint, 1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 3, 0, 1, 4);
    // The name is looked up again on each Change the box reports, so the label follows the code in
    // the box.
    connect(txtBookID, &Inkfield::Change, this,
            [this] { lblBookName->setText(codeName(CodeKind::Book, txtBookID->Text())); });
    connect(txtBookID, &Inkfield::cmdFindClick, this, &frm_Sys_PrintVoucher::findBook);
    connect(txtBookID, &Inkfield::cmdAddClick, this, [] {
        if (const WindowFactory f = windowFactory(QStringLiteral("frm_Gl_Book"))) {
            QWidget* w = f();
            if (!w) return;
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            w->raise();
        }
    });
    connect(cmdPrint, &QPushButton::clicked, this, &frm_Sys_PrintVoucher::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    enterActsAsTab(this);
    us_center_form_screen(this);
}

// Sets the boxes only and prints nothing.
void frm_Sys_PrintVoucher::setSelection(const VoucherSelection& s) {
    txtBookID->setText(s.bookId);
    txtDocno[0]->setText(s.docNoFrom);
    txtDocno[1]->setText(s.docNoTo);
    txtDocdate[0]->setDate(s.dateFrom);
    txtDocdate[1]->setDate(s.dateTo);
}

VoucherSelection frm_Sys_PrintVoucher::selection() const {
    // A box without a date is an open bound.
    const auto bound = [](const DateBox* box) {
        // The box reports a missing date as cKeelwork::EmptyDate(), which is turned into a null
        // QDate. A start of 1 March with no end gives {1 March, null}.
        const QDate d = box->Date();
        return d == cKeelwork::EmptyDate() ? QDate() : d;
    };
    // The values are matched to VoucherSelection by position, so two swapped numbers or dates
    // would still compile. The book code is trimmed; the document numbers are passed as typed.
    return {txtBookID->Text().trimmed(), txtDocno[0]->Text(), txtDocno[1]->Text(), bound(txtDocdate[0]),
            bound(txtDocdate[1])};
}

void frm_Sys_PrintVoucher::findBook() {
    const CodeSearch& s = codeLookup(CodeKind::Book).search;
    txtBookID->setText(SearchData(s.sql, s.field, txtBookID->Text(), s.captions, s.title, s.column));
    txtBookID->setFocus();
}

void frm_Sys_PrintVoucher::findDocno(int index) {
    // The vouchers of the typed book, or of every book.
    const QString book = txtBookID->Text().trimmed();
    const CodeSearch& s = codeLookup(CodeKind::JournalVoucher).search;
    // Both number boxes share this search. The extra condition from journalVouchersOfBook()
    // narrows it to the book, so the choice depends on the book box at the time of the click.
    txtDocno[index]->setText(SearchData(s.sql, journalVouchersOfBook(book), s.field, txtDocno[index]->Text(),
                                        s.captions, s.title, s.column));
    txtDocno[index]->setFocus();
}

// Returns the number of vouchers printed: 0 when nothing matches or the question is not answered
// with Yes.
int frm_Sys_PrintVoucher::cmdPrint_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The loop below handles events while printing, so an enabled button could start a second run
    // inside the first or close the dialog under it.
    cmdPrint->setEnabled(false);
    cmdClose->setEnabled(false);
    int printed = 0;
    try {
        // The boxes are read once here; the run then works from this fixed list of keys.
        const QVector<VoucherKey> keys = selectedVouchers(gobjConnection(), selection());
        if (keys.isEmpty()) {
            MsgBox(QStringLiteral("ไม่พบข้อมูลตามที่ระบุ.."), MsgStyle::Information, kAppTitle);
        } else if (MsgBox(QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."),
                          MsgStyle::YesNo + MsgStyle::Information, kAppTitle) == MsgAnswer::Yes) {
            JournalVoucherBatch batch(gobjConnection(), keys);
            for (qsizetype i = 0; i < batch.size(); ++i) {
                // Lets the window repaint between vouchers.
                QApplication::processEvents();
                lblShowprint->setText(QStringLiteral("PRINTING : ") + batch.key(i).docNo);
                // A book without its template stops the run, after telling why.
                if (!printJournalVoucher(gobjConnection(), batch, i, PrintTarget::Printer, QString(), this)) break;
                // Reached only after a voucher succeeded: a stop at the fourth returns 3. The
                // closing message follows after a stop too.
                ++printed;
            }
            lblShowprint->clear();
            MsgBox(QStringLiteral("สิ้นสุดการพิมพ์..."), MsgStyle::Information, kAppTitle);
        }
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdPrint_Click"), e);
    }
    // Success, refusal and a caught exception all arrive here, so the label, buttons and cursor
    // are reset in one place. Qt stacks override cursors, so the one set at the top needs exactly
    // one restore.
    lblShowprint->clear();
    cmdPrint->setEnabled(true);
    cmdClose->setEnabled(true);
    QApplication::restoreOverrideCursor();
    return printed;
}
