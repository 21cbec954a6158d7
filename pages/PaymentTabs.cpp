/*
 * Builds the two pages and keeps their amounts in step with the form's own payment boxes. An edit
 * runs from a box or the grid through its change handler into the form's box and then out as
 * changed(), which is held back while the form is not ready. The payment source answers what
 * depends on the whole document: the direction, the open remainders and the earlier cheques. The
 * direction picks the grid's columns, so the cheque code is written once for received and issued
 * cheques.
 */
#include "pages/PaymentTabs.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "documents/ledger/JournalVoucher.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "popups/frm_Chq_PrintCheque.h"
#include "popups/frm_Sys_IsChqRef.h"
#include "postings/TransferFee.h"
#include "widgets/SearchData.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using J = JournalVoucher;

// The key number the grid's line keys are registered with. It is not Qt's value for the key: the
// transfer box's event filter compares with Qt::Key_F9, and the two cannot be exchanged.
constexpr int kF9 = 120;
constexpr int kChequeRows = 10;

// Where the cheque lines of a direction keep what both directions have.
struct ChequeColumns {
    int bank, kind, chqno, amount, remain, paid;
};

// The order of the values must match the members of ChequeColumns, as they are filled by position
// and all are plain ints.
ChequeColumns chequeColumns(bool receives) {
    if (receives) return {J::ciBank, J::ciKind, J::ciChqno, J::ciAmount, J::ciRemain, J::ciPaid};
    return {J::coBank, J::coKind, J::coChqno, J::coAmount, J::coRemain, J::coPaid};
}

QLineEdit* shownText(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

}  // namespace

PaymentTabs::PaymentTabs(Connection& conn, std::unique_ptr<PaymentSource> source, Form form, QWidget* parent)
    : QObject(parent), m_conn(conn), m_source(std::move(source)), m_form(std::move(form)) {
    // Used by the bank book, the fee and the grid alike. The ready() test keeps a form that is
    // filling itself from being reported as edited by the user.
    const auto edited = [this] {
        if (m_form.ready()) emit changed();
    };

    transferPage = new QWidget(parent);
    transferPage->setObjectName(QStringLiteral("fraTransfer"));
    auto* g = new QGridLayout(transferPage);
    bookBox = new LookupBox(transferPage, QStringLiteral("txtAcc_bookid"), QStringLiteral("lblAcc_bookname"),
                            CodeKind::BankBook, edited);
    txtAcc_bookid = bookBox->box();
    txtBankName = shownText(transferPage, "txtBankName");
    txtBankBranchName = shownText(transferPage, "txtBankBranchName");
    txtAmount = namedNumberBox(transferPage, "txtAmount");
    txtAmount_Convention = namedNumberBox(transferPage, "txtAmount_Convention");
    int row = 0;
    auto add = [&](const QString& caption, QWidget* w) {
        g->addWidget(new QLabel(caption, transferPage), row, 0);
        g->addWidget(w, row++, 1);
    };
    add(QStringLiteral("จากสมุดบัญชี"), bookBox->row());
    add(QStringLiteral("ธนาคาร"), txtBankName);
    add(QStringLiteral("สาขาธนาคาร"), txtBankBranchName);
    add(QStringLiteral("เงินโอน"), txtAmount);
    add(QStringLiteral("ค่าธรรมเนียม"), txtAmount_Convention);
    if (m_form.payConvention) {
        m_form.payConvention->setParent(transferPage);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        m_form.payConvention->show();
        g->addWidget(m_form.payConvention, row++, 1);
    }
    g->setRowStretch(row, 1);
    g->setColumnStretch(2, 1);

    // The bank and branch of the bank book follow its code, also while the form fills.
    connect(txtAcc_bookid, &Inkfield::Change, this, [this, edited] {
        const QString code = txtAcc_bookid->Text().trimmed();
        // Starts empty and stays so for a blank code or a failed read, so the bank and branch of
        // the previous code never remain beside a new one.
        BankBookNames names;
        if (!code.isEmpty()) {
            try {
                names = readBankBook(m_conn, code);
            } catch (const std::exception& e) {
                us_show_error(QStringLiteral("us_fill_bookbank"), e);
            }
        }
        txtBankName->setText(names.bank);
        txtBankBranchName->setText(names.branch);
        edited();
    });
    connect(txtAmount, &TallyField::Change, this, &PaymentTabs::onAmountChanged);
    connect(txtAmount_Convention, &TallyField::Change, this, edited);
    txtAmount->installEventFilter(this);

    chequePage = new QWidget(parent);
    auto* v = new QVBoxLayout(chequePage);
    v->setContentsMargins(0, 0, 0, 0);
    LineDescriptor d = J::descriptor(receives() ? J::ChequesIn : J::ChequesOut);
    d.rows = kChequeRows;
    grd_Cheque = new LineGrid(d, QStringLiteral("grd_Cheque"), chequePage);
    v->addWidget(grd_Cheque, 1);
    grd_Cheque->tools->addWidget(new QLabel(QStringLiteral(" T => (N) เช็คใหม่, (R) อ้างอิงเช็ค"), grd_Cheque));
    cmdChqRef = gridCommand(grd_Cheque, "cmdChqRef", QStringLiteral("อ้างอิงเช็ค"));
    cmdIsChqRef = gridCommand(grd_Cheque, "cmdIsChqRef", QStringLiteral("เส้นทางเอกสาร"));
    grd_Cheque->tools->addWidget(cmdChqRef);
    grd_Cheque->tools->addWidget(cmdIsChqRef);
    connect(cmdChqRef, &QPushButton::clicked, this, &PaymentTabs::cmdChqRef_Click);
    connect(cmdIsChqRef, &QPushButton::clicked, this, &PaymentTabs::cmdIsChqRef_Click);
    // For received cheques the button is not made and cmdPrintChq stays null.
    if (!receives()) {
        cmdPrintChq = gridCommand(grd_Cheque, "cmdPrintChq", QStringLiteral("พิมพ์เช็ค"));
        grd_Cheque->tools->addWidget(cmdPrintChq);
        connect(cmdPrintChq, &QPushButton::clicked, this, &PaymentTabs::cmdPrintChq_Click);
    }
    // The descriptor is captured by value because the rule outlives the constructor's local d.
    grd_Cheque->setLineRule([this, d](DocumentLine& l, int column, const QVariant&) {
        ::followChequeLine(m_conn, m_source->direction(), d, l, column);
    });
    // F9 on a cheque: its used amount, or the amount of a new cheque (which its remaining
    // and used amounts follow), takes what the other payments leave open. A row without a
    // number, or the amount of a taken-over cheque, stays as it is.
    const ChequeColumns col = chequeColumns(receives());
    const auto fillRest = [this, col](DocumentLine& l, int column) {
        if (l.text(col.chqno).trimmed().isEmpty()) return;
        if (column == col.amount && l.text(col.kind) != QLatin1String("N")) return;
        // currentRow() counts from 1 and the list from 0: the third row is passed as 2.
        l.setAmount(column, m_source->chequeRemainder(grd_Cheque->lines(), grd_Cheque->currentRow() - 1));
    };
    for (int column : {col.paid, col.amount})
        grd_Cheque->setLineKey(kF9, column, [fillRest, column](DocumentLine& l) { fillRest(l, column); });
    // The cheque box holds the cheques' total.
    connect(grd_Cheque, &LineGrid::changed, this, [this, edited] {
        // The form's box is set before changed() goes out, so a listener already finds the new
        // total there. It is set during a fill too, when no signal follows.
        if (m_form.payCheque) m_form.payCheque->setValue(chequeTotal());
        edited();
    });
}

PaymentTabs::~PaymentTabs() = default;

bool PaymentTabs::receives() const { return m_source->direction() == postings::ChequeDirection::Received; }

Decimal PaymentTabs::chequeTotal() const { return sumOf(grd_Cheque->lines(), chequeColumns(receives()).paid); }

// Runs for a typed amount, for F9 and for a fill by show(). The form's transfer box follows in
// each case; the fee and the signal only when the form is ready.
void PaymentTabs::onAmountChanged() {
    const Decimal amount = txtAmount->Value();
    if (m_form.payTransfer) m_form.payTransfer->setValue(amount);
    // A stored document keeps the fee it was saved with; an edit proposes the fee anew.
    if (!m_form.ready()) return;
    txtAmount_Convention->setValue(postings::proposedTransferFee(amount));
    emit changed();
}

void PaymentTabs::fillTransfer() {
    txtAmount->setValue(m_source->transferRemainder());
    txtAmount->setFocus();
    emit changed();
}

bool PaymentTabs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtAmount && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F9) {
        fillTransfer();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PaymentTabs::show(const BankPayments& p) {
    txtAcc_bookid->setText(p.transferBookId);
    txtAmount->setValue(p.transfer);
    // Set after the amount, so that the document's own fee is the last value written even if the
    // change of the amount proposed one.
    txtAmount_Convention->setValue(p.fee);
    grd_Cheque->setLines(p.cheques);
    // The form's boxes hold the document's transfer and cheque amounts, as an edit of the
    // pages or a take-over leaves them.
    if (m_form.payTransfer) m_form.payTransfer->setValue(p.transfer);
    // Comes after the lines, so the box ends with the document's stored cheque amount and not with
    // a total taken from the grid.
    if (m_form.payCheque) m_form.payCheque->setValue(p.cheque);
}

BankPayments PaymentTabs::read() const {
    // The form's cheque box, where there is one, decides the cheque amount; only without it is the
    // sum of the used amounts taken.
    return {txtAcc_bookid->Text().trimmed(), txtAmount->Value(), txtAmount_Convention->Value(), grd_Cheque->lines(),
            m_form.payCheque ? m_form.payCheque->Value() : chequeTotal()};
}

void PaymentTabs::cmdChqRef_Click() {
    grd_Cheque->commit();
    // With no current row the start is row 1, which keeps the index start - 1 from going below 0.
    // On an empty grid value() gives a default line.
    const int start = std::max(grd_Cheque->currentRow(), 1);
    const ChequeSearch search = m_source->earlierChequeSearch();
    const int chqno = chequeColumns(receives()).chqno;
    const QString chosen = SearchData(
        search.select, search.where, search.keyField, grd_Cheque->lines().value(start - 1).text(chqno),
        QStringLiteral("เลขที่เช็ค,ธนาคาร,สาขาธนาคาร,จำนวนเงิน,ยอดคงเหลือ|chqno,bankid,bankbranchname,amount,remain"), 30,
        1);
    // The key's first field is the number.
    takeOverCheque(chosen.section(QLatin1Char(','), 0, 0));
}

// Works on a copy of the lines and puts it into the grid in one go at the end. A blank number, a
// failed read or a refusal returns before that, leaving the grid's lines as they were after the
// commit.
void PaymentTabs::takeOverCheque(const QString& chqno) {
    if (chqno.trimmed().isEmpty()) return;
    grd_Cheque->commit();
    const int start = std::max(grd_Cheque->currentRow(), 1);
    EarlierCheques found;
    try {
        found = m_source->earlierCheques(chqno);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_MoveRefChq2FM"), e);
        return;
    }
    if (!found.refusal.isEmpty()) {
        MsgBox(found.refusal, MsgStyle::Information, kAppTitle);
        return;
    }
    const ChequeColumns col = chequeColumns(receives());
    // The row the cursor goes to, counted from 1. It stays at the start row when no cheque is
    // found, and otherwise becomes the row of the first one found.
    int first = start;
    if (!found.lines.isEmpty()) {
        // A cheque already in the grid is written again in its own row; another goes into
        // the first empty row from the start row down (the grid grows past its last row).
        // A row holding another cheque is never written over.
        DocumentLines lines = grd_Cheque->lines();
        const LineDescriptor& d = grd_Cheque->descriptor();
        // Number and bank together identify a cheque, without regard to case or outer blanks:
        // number 100 of bank A and number 100 of bank B take two rows.
        const auto same = [&col](const DocumentLine& a, const DocumentLine& b) {
            return a.text(col.chqno).trimmed().compare(b.text(col.chqno).trimmed(), Qt::CaseInsensitive) == 0 &&
                   a.text(col.bank).trimmed().compare(b.text(col.bank).trimmed(), Qt::CaseInsensitive) == 0;
        };
        // Only number and bank are looked at; a row with neither counts as free whatever its other
        // columns hold.
        const auto empty = [&col](const DocumentLine& l) {
            return l.text(col.chqno).trimmed().isEmpty() && l.text(col.bank).trimmed().isEmpty();
        };
        // Example: the start row is 2, row 1 holds A, row 2 is empty, row 3 holds B, and B and C
        // are found. B goes back into row 3 and sets first to 3, C goes into row 2, and the cursor
        // ends in row 3. Each cheque is written into the copy at once, so the next one sees that
        // row as taken.
        for (int i = 0; i < found.lines.size(); ++i) {
            const DocumentLine& cheque = found.lines[i];
            int at = -1;
            // Looks through the whole grid, also above the start row, so that a cheque already
            // there is not entered twice.
            for (int r = 0; r < lines.size() && at < 0; ++r)
                if (!empty(lines[r]) && same(lines[r], cheque)) at = r;
            // Has no upper limit: past the last row a blank line is appended and then chosen. It
            // ends because blankLine() is expected to give a row without number and bank.
            for (int r = start - 1; at < 0; ++r) {
                while (r >= lines.size()) lines.append(blankLine(d));
                if (empty(lines[r])) at = r;
            }
            lines[at] = cheque;
            if (i == 0) first = at + 1;
        }
        grd_Cheque->setLines(lines);
        // chequeTotal() reads the grid, so the new lines must be in it first.
        if (m_form.payCheque) m_form.payCheque->setValue(chequeTotal());
        if (m_form.ready()) emit changed();
    }
    grd_Cheque->goToRow(first, col.paid);
}

void PaymentTabs::cmdIsChqRef_Click() {
    grd_Cheque->commit();
    // Without a current row the index is -1 and value() gives a default line, so the window is
    // opened with that line's number and bank.
    const DocumentLine l = grd_Cheque->lines().value(grd_Cheque->currentRow() - 1);
    const ChequeColumns col = chequeColumns(receives());
    const bool in = receives();
    frm_Sys_IsChqRef::open(l.text(col.chqno), l.text(col.bank),
                           in ? trails::ChequeSide::Received : trails::ChequeSide::Issued, grd_Cheque->window());
}

void PaymentTabs::cmdPrintChq_Click() {
    grd_Cheque->commit();
    // The first row is taken wherever the cursor stands. The issued columns can be named directly,
    // as the button exists only for that direction.
    const DocumentLine first = grd_Cheque->lines().value(0);
    popups::ChequeToPrint cheque;
    cheque.bankId = first.text(J::coBank).trimmed();
    const QDate date = first.date(J::coDate);
    // A missing or invalid date is handed on as empty text.
    cheque.date = date.isValid() ? gobjKeelwork().Date2Str(date) : QString();
    cheque.amount = first.amount(J::coAmount);
    cheque.payeeId = m_source->personid();
    popups::frm_Chq_PrintCheque::open(m_conn, cheque, grd_Cheque->window());
}
