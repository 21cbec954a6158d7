/*
 * Collects a customer range and a document date range and creates sales billing notes from them.
 * The constructor builds the window, wires its buttons and has showNextNumber fill the number box.
 * A click on cmdGenBill copies the boxes into a BillGenerationRun, passes it to
 * checkBillGeneration, then calls generateBillingNotes inside a Transaction and tells how many
 * numbers came back. Faults from the check and from the generation share one handler, which shows
 * the message and moves the focus.
 */
#include "debts/frm_Ar_GenBill.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "documents/debts/BillGeneration.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "session/MenuRegistry.h"
#include "session/cUser.h"
#include "widgets/DateBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The parent owns the box through Qt, so no code here deletes it.
DateBox* dateBox(QWidget* parent, const QString& name) {
    auto* b = new DateBox(parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

frm_Ar_GenBill::frm_Ar_GenBill(QWidget* parent) : QWidget(parent) {
    setObjectName(u8("frm_Ar_GenBill"));
    setWindowTitle(u8("สร้าง...ใบวางบิลอัตโนมัติ"));
    // Without a main window the form keeps the default icon; the null test keeps the constructor
    // usable on its own.
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    auto* head = new QGridLayout;
    txtDocno = new QLineEdit(this);
    txtDocno->setObjectName(u8("txtDocno"));
    txtDocno->setEnabled(false);
    txtDocdate = dateBox(this, u8("txtDocdate"));
    txtDueDate = dateBox(this, u8("txtDueDate"));
    txtDescription = new QLineEdit(this);
    txtDescription->setObjectName(u8("txtDescription"));
    txtDescription->setMaxLength(200);
    const QString captions[] = {u8("เลขที่ใบวางบิล"), u8("วันที่ใบวางบิล"), u8("วันนัดชำระ"), u8("อธิบาย")};
    // Paired with captions by index, so both arrays must keep the same order and the loop bound
    // must match their length.
    QWidget* fields[] = {txtDocno, txtDocdate, txtDueDate, txtDescription};
    for (int i = 0; i < 4; ++i) {
        head->addWidget(new QLabel(captions[i], this), i, 0);
        head->addWidget(fields[i], i, 1);
    }
    auto* conditions = new QGroupBox(u8("เงื่อนไข"), this);
    auto* grid = new QGridLayout(conditions);
    for (int i = 0; i < 2; ++i) {
        // The index goes into the object names: txtPersonid_0 is the lower bound, txtPersonid_1
        // the upper.
        txtPersonid[i] =
            new LookupBox(conditions, u8("txtPersonid_%1").arg(i), u8("lblPersonname_%1").arg(i), CodeKind::Customer);
        txtSaledate[i] = dateBox(conditions, u8("txtSaledate_%1").arg(i));
    }
    grid->addWidget(new QLabel(u8("รหัสลูกหนี้"), conditions), 0, 0);
    grid->addWidget(txtPersonid[0]->row(), 0, 1);
    grid->addWidget(new QLabel(u8("ถึง"), conditions), 0, 2);
    grid->addWidget(txtPersonid[1]->row(), 0, 3);
    grid->addWidget(new QLabel(u8("วันที่เอกสาร"), conditions), 1, 0);
    grid->addWidget(txtSaledate[0], 1, 1);
    grid->addWidget(new QLabel(u8("ถึง"), conditions), 1, 2);
    grid->addWidget(txtSaledate[1], 1, 3);
    chkSumBill = new QCheckBox(u8("สรุปรวม 1 บิล(ตามลูกหนี้)"), conditions);
    chkSumBill->setObjectName(u8("chkSumBill"));
    grid->addWidget(chkSumBill, 2, 1, 1, 3);

    cmdGenBill = new QPushButton(u8("สร้างใบวางบิล"), this);
    cmdGenBill->setObjectName(u8("cmdGenBill"));
    cmdPrintForm = new QPushButton(u8("พิมพ์ฟอร์ม"), this);
    cmdPrintForm->setObjectName(u8("cmdPrintForm"));
    cmdClose = new QPushButton(u8("ปิด"), this);
    cmdClose->setObjectName(u8("cmdClose"));
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(u8("StatusBar1"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdGenBill);
    buttons->addWidget(cmdPrintForm);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addLayout(head);
    box->addWidget(conditions);
    box->addLayout(buttons);
    box->addWidget(StatusBar1);

    connect(cmdGenBill, &QPushButton::clicked, this, &frm_Ar_GenBill::cmdGenBill_Click);
    connect(cmdPrintForm, &QPushButton::clicked, this, [] { showMasterForm(u8("frm_Ar_PrintBill")); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    us_center_form_mdi(this);
    // A missing or invalid default date falls back to today, so the box starts with a valid date.
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
    showNextNumber();
}

// Shows a proposal if the series numbers automatically, otherwise an empty box. A failure is
// reported and not passed on, so the window still opens when the constructor calls this; the box
// then keeps its earlier text.
void frm_Ar_GenBill::showNextNumber() {
    try {
        Connection& conn = gobjConnection();
        const NumberSource source = BillStore(conn, Side::Sales).numberSource();
        DocumentNumbering numbering(conn);
        txtDocno->setText(numbering.automatic(source) ? numbering.proposal(source) : QString());
    } catch (const std::exception& e) {
        us_show_error(u8("Form_load"), e);
    }
}

void frm_Ar_GenBill::cmdGenBill_Click() {
    if (!holdsWindowRight(objectName(), WindowRight::Open, DbWork::Run)) return;
    BillGenerationRun run;
    // An empty box passes, while text that is no date stops the run at the first such box. Without
    // this test the bad text would reach the run as an invalid QDate, just like an empty box.
    for (DateBox* b : {txtDocdate, txtDueDate, txtSaledate[0], txtSaledate[1]}) {
        if (b->IsEmpty() || b->Date().isValid()) continue;
        MsgBox(u8("วันที่  [") + b->Text() + u8("] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."), MsgStyle::Information);
        b->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An empty box becomes a null QDate; whether that is acceptable is left to
    // checkBillGeneration.
    auto dateOf = [](DateBox* b) { return b->IsEmpty() ? QDate() : b->Date(); };
    run.docdate = dateOf(txtDocdate);
    run.duedate = dateOf(txtDueDate);
    run.description = txtDescription->text().trimmed();
    run.emprec = gobjUser ? gobjUser->EmpID() : QString();
    // Trimming makes a code of blanks count as empty, which means no bound on that side.
    run.personFrom = txtPersonid[0]->box()->Text().trimmed();
    run.personTo = txtPersonid[1]->box()->Text().trimmed();
    run.from = dateOf(txtSaledate[0]);
    run.to = dateOf(txtSaledate[1]);
    run.perCustomer = chkSumBill->isChecked();
    Connection& conn = gobjConnection();
    // Used for the fault the check returns and for one thrown during generation. A fault on a
    // field other than these three shows its message and leaves the focus alone.
    auto refused = [this](const DocumentFault& f) {
        MsgBox(f.message, f.warning ? MsgStyle::Exclamation : MsgStyle::Information);
        if (f.field == QLatin1String("docdate")) txtDocdate->setFocus(Qt::OtherFocusReason);
        if (f.field == QLatin1String("from")) txtSaledate[0]->setFocus(Qt::OtherFocusReason);
        if (f.field == QLatin1String("to")) txtSaledate[1]->setFocus(Qt::OtherFocusReason);
    };
    try {
        // Checked before the Transaction opens, so a refused run starts no writing.
        if (const std::optional<DocumentFault> f = checkBillGeneration(conn, run)) return refused(*f);
        QStringList made;
        {
            // The inner block ends the transaction before the message box waits for the user.
            // Commit is reached only when generateBillingNotes returns; an exception skips it.
            Transaction tx(conn);
            StatusBar1->setText(u8("GENERATE BILL .."));
            made = generateBillingNotes(conn, run);
            tx.commit();
        }
        StatusBar1->clear();
        // Read again after the commit, since the notes just made may have used up the number
        // shown.
        showNextNumber();
        MsgBox(u8("ทำการสร้างใบวางบิลจำนวน     ") + QString::number(made.size()) + u8("    ใบ"), MsgStyle::Information);
    } catch (const DocumentFault& r) {
        StatusBar1->clear();
        refused(r);
    } catch (const NumberRefused& r) {
        StatusBar1->clear();
        // An empty message means there is nothing to show, so the refusal ends quietly.
        if (!r.message.isEmpty()) MsgBox(r.message, r.warning ? MsgStyle::Exclamation : MsgStyle::Information);
    } catch (const std::exception& e) {
        us_show_error(u8("cmdGenBill_Click"), e);
    }
}
