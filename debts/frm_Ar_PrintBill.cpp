/*
 * Prints the sales billing notes that match a date range and a number range. The constructor
 * builds two boxes for each range and gives the number boxes a search. A click on cmdPrint checks
 * the dates, gets the matching numbers from BillStore, asks for confirmation and finds the form
 * file. It then loads and prints the notes one at a time, collecting the numbers that fail for the
 * closing message.
 */
#include "debts/frm_Ar_PrintBill.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "documents/debts/BillDocument.h"
#include "formprint/DocumentPrint.h"
#include "formprint/PrintFormOptions.h"
#include "printsources/debts/BillSource.h"
#include "widgets/DateBox.h"
#include "widgets/SearchData.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frm_Ar_PrintBill::frm_Ar_PrintBill(QWidget* parent) : QDialog(parent) {
    setObjectName(u8("frm_Ar_PrintBill"));
    setWindowTitle(u8("พิมพ์ใบวางบิล"));
    auto* grid = new QGridLayout;
    const BillKind& k = billKind(Side::Sales);
    for (int i = 0; i < 2; ++i) {
        txtDocdate[i] = new DateBox(this);
        txtDocdate[i]->setObjectName(u8("txtDocdate_%1").arg(i));
        txtDocno[i] = new Inkfield(this);
        txtDocno[i]->setObjectName(u8("txtDocno_%1").arg(i));
        txtDocno[i]->setAllowAddnew(false);
        Inkfield* box = txtDocno[i];
        // k is captured by value, so the handler holds its own BillKind after the constructor's
        // reference is gone. box is captured per pass of the loop, so each search writes to its
        // own box.
        connect(box, &Inkfield::cmdFindClick, this, [box, k] {
            try {
                box->setText(
                    SearchData(k.search.sql, k.search.field, box->Text(), k.search.captions, k.search.title, 0));
            } catch (const std::exception&) {
                // The search passes its failing steps over.
            }
            // Stands after the catch, so the focus returns to the number box whether or not the
            // search failed.
            box->setFocus(Qt::OtherFocusReason);
        });
    }
    grid->addWidget(new QLabel(u8("วันที่เอกสาร"), this), 0, 0);
    grid->addWidget(txtDocdate[0], 0, 1);
    grid->addWidget(new QLabel(u8("ถึง"), this), 0, 2);
    grid->addWidget(txtDocdate[1], 0, 3);
    grid->addWidget(new QLabel(u8("เลขที่ใบวางบิล"), this), 1, 0);
    grid->addWidget(txtDocno[0], 1, 1);
    grid->addWidget(new QLabel(u8("ถึง"), this), 1, 2);
    grid->addWidget(txtDocno[1], 1, 3);
    lblShowprint = new QLabel(this);
    lblShowprint->setObjectName(u8("lblShowprint"));
    cmdPrint = new QPushButton(u8("พิมพ์"), this);
    cmdPrint->setObjectName(u8("cmdPrint"));
    cmdClose = new QPushButton(u8("ปิด"), this);
    cmdClose->setObjectName(u8("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblShowprint, 1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(buttons);
    connect(cmdPrint, &QPushButton::clicked, this, &frm_Ar_PrintBill::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void frm_Ar_PrintBill::cmdPrint_Click() {
    QDate bounds[2];
    for (int i = 0; i < 2; ++i) {
        // An empty box leaves its bound as a null QDate, which store.numbers receives as no limit
        // on that side.
        if (txtDocdate[i]->IsEmpty()) continue;
        bounds[i] = txtDocdate[i]->Date();
        // Only a typed text that gives no valid date gets past this line; with a bad second date
        // the first bound is already read, but nothing has been queried yet.
        if (bounds[i].isValid()) continue;
        MsgBox(u8("วันที่  [") + txtDocdate[i]->Text() + u8("] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."), MsgStyle::Information);
        txtDocdate[i]->setFocus(Qt::OtherFocusReason);
        return;
    }
    Connection& conn = gobjConnection();
    const BillKind& k = billKind(Side::Sales);
    // Both buttons stay disabled during the run because processEvents below handles clicks, and a
    // second click on cmdPrint would start a run inside this one.
    cmdPrint->setEnabled(false);
    cmdClose->setEnabled(false);
    QStringList failed;
    int printed = 0;
    try {
        BillStore store(conn, Side::Sales);
        // The list is fetched before the question about the printer, so an empty range ends
        // without asking for paper.
        const QStringList notes = store.numbers(bounds[0], bounds[1], txtDocno[0]->Text(), txtDocno[1]->Text());
        if (notes.isEmpty()) {
            MsgBox(u8("ไม่พบข้อมูลตามที่ระบุ.."), MsgStyle::Information);
        } else if (MsgBox(u8("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."), MsgStyle::YesNo + MsgStyle::Information) ==
                   MsgAnswer::Yes) {
            formprint::cPrintForm options;
            options.FormType(conn, k.printType);
            const QString form = options.FormName().trimmed();
            // The form name and its file are checked once ahead of the loop, so a missing form
            // stops the run before a note is loaded.
            if (form.isEmpty()) {
                MsgBox(u8("โปรดระบุชื่อฟอร์มที่จะพิมพ์.."), MsgStyle::Information);
            } else if (!QFileInfo::exists(gs_apppath + u8("/FormPrint/") + form)) {
                MsgBox(u8("ไม่พบไฟล์ ") + form, MsgStyle::Information);
            } else {
                for (const QString& docno : notes) {
                    lblShowprint->setText(u8("PRINTING : ") + docno);
                    // The loop keeps the event loop from running, so without this call the label
                    // would not show the number being printed.
                    QApplication::processEvents();
                    std::optional<BillDocument> bill = store.load(docno);
                    std::unique_ptr<printsources::BillSource> source;
                    // A number whose note can't be loaded leaves source null and is counted as
                    // failed below. The loaded bill is moved into the source, so it must not be
                    // read afterwards.
                    if (bill) source = std::make_unique<printsources::BillSource>(conn, std::move(*bill));
                    // A note that fails does not stop the others. With three notes of which the
                    // second fails, printed ends at 2 and failed holds one number. An exception,
                    // by contrast, ends the loop and skips the closing message.
                    if (source && formprint::printSavedDocument(form, source.get(), formprint::PrintTarget::Printer,
                                                                QString(), this))
                        ++printed;
                    else
                        failed << docno;
                }
                QString told = u8("สิ้นสุดการพิมพ์...\nพิมพ์แล้ว ") + QString::number(printed) + u8(" ใบ");
                if (!failed.isEmpty()) told += u8("\nพิมพ์ไม่สำเร็จ ") + failed.join(u8(", "));
                MsgBox(told, MsgStyle::Information);
            }
        }
    } catch (const std::exception& e) {
        us_show_error(u8("cmdPrint_Click"), e);
    }
    // Reached after a finished run, a declined question and a reported exception alike, so the
    // buttons come back in each case.
    lblShowprint->clear();
    cmdPrint->setEnabled(true);
    cmdClose->setEnabled(true);
}
