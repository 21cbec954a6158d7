#include "pages/LedgerTab.h"

#include "control/Inkfield.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "documents/PostedState.h"
#include "documents/ledger/JournalVoucher.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LookupBox.h"
#include "printsources/ledger/VoucherPrint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

constexpr int kVoucherRows = 50;

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

}  // namespace

LedgerTab::LedgerTab(Connection& conn, std::unique_ptr<VoucherSource> source, Form form, QWidget* parent)
    : QWidget(parent), m_conn(conn), m_source(std::move(source)), m_form(std::move(form)) {
    setObjectName(QStringLiteral("LedgerTab"));
    chkPostGL = new QCheckBox(QStringLiteral("บันทึกบัญชี"), this);
    chkPostGL->setObjectName(QStringLiteral("chkPostGL"));
    chkEditGL = new QCheckBox(QStringLiteral("กำหนดการบันทึกเอง"), this);
    chkEditGL->setObjectName(QStringLiteral("chkEditGL"));
    cmdRefreshGL = new QPushButton(QStringLiteral("แสดงการบันทึกบัญชีใหม่"), this);
    cmdRefreshGL->setObjectName(QStringLiteral("cmdRefreshGL"));
    cmdPrintVoucher = new QPushButton(QStringLiteral("พิมพ์ Voucher"), this);
    cmdPrintVoucher->setObjectName(QStringLiteral("cmdPrintVoucher"));
    cmdPrintVoucher->setEnabled(false);

    fraPost2gl = new QWidget(this);
    fraPost2gl->setObjectName(QStringLiteral("fraPost2gl"));
    txtDocno_gl = lineEdit(fraPost2gl, "txtDocno_gl", 20);
    m_book = new LookupBox(fraPost2gl, QStringLiteral("txtBookID"), QStringLiteral("lblBookName"), CodeKind::Book);
    txtBookID = m_book->box();
    lblBookName = m_book->label();
    m_branch =
        new LookupBox(fraPost2gl, QStringLiteral("txtBranchID"), QStringLiteral("lblbranchname"), CodeKind::Branch);
    txtBranchID = m_branch->box();
    lblBranchName = m_branch->label();
    txtDescription_GL = lineEdit(fraPost2gl, "txtDescription_GL", 255);
    chkFixValue = new QCheckBox(fraPost2gl);
    chkFixValue->setObjectName(QStringLiteral("chkFixValue"));
    chkFixValue->setToolTip(QStringLiteral("UnLock คำอธิบาย"));
    AccountAmountGrid::Options options;
    options.rows = kVoucherRows;
    // The totals beside the row commands, as on a document's lines page: the lines keep the
    // row.
    options.totalsBesideCommands = true;
    grid = new AccountAmountGrid(options, fraPost2gl);

    // The voucher's fields in one row, so that its lines keep the page's height (a
    // document's voucher page is no higher than its lines page): the names of the book and
    // the branch beside their codes, the description taking what is left.
    auto* fields = new QGridLayout;
    const auto place = [&](int group, const QString& caption, QWidget* w, int stretch) {
        fields->addWidget(new QLabel(caption, fraPost2gl), 0, group * 3);
        fields->addWidget(w, 0, group * 3 + 1);
        fields->setColumnStretch(group * 3 + 1, stretch);
        if (group > 0) fields->setColumnMinimumWidth(group * 3 - 1, 12);
    };
    txtDocno_gl->setMaximumWidth(txtDocno_gl->fontMetrics().averageCharWidth() * 24);
    place(0, QStringLiteral("เลขที่เอกสาร"), txtDocno_gl, 0);
    place(1, QStringLiteral("สมุดรายวัน"), m_book->row(), 1);
    place(2, QStringLiteral("สาขา"), m_branch->row(), 1);
    auto* described = new QWidget(fraPost2gl);
    auto* describedRow = new QHBoxLayout(described);
    describedRow->setContentsMargins(0, 0, 0, 0);
    describedRow->addWidget(txtDescription_GL, 1);
    describedRow->addWidget(chkFixValue);
    place(3, QStringLiteral("อธิบาย"), described, 2);
    auto* frame = new QVBoxLayout(fraPost2gl);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addLayout(fields);
    frame->addWidget(grid, 1);

    auto* switches = new QHBoxLayout;
    m_switches = switches;
    switches->addWidget(chkPostGL);
    switches->addWidget(chkEditGL);
    switches->addStretch(1);
    switches->addWidget(cmdRefreshGL);
    switches->addWidget(cmdPrintVoucher);
    auto* v = new QVBoxLayout(this);
    v->addLayout(switches);
    v->addWidget(fraPost2gl, 1);

    connect(chkPostGL, &QCheckBox::toggled, this, &LedgerTab::onPostToggled);
    connect(cmdRefreshGL, &QPushButton::clicked, this, &LedgerTab::refresh);
    connect(cmdPrintVoucher, &QPushButton::clicked, this, [this] { printVoucher(); });
    const auto typed = [this] {
        if (!m_filling && m_form.ready()) m_form.markChanged();
    };
    // A book, branch or description typed is the voucher's: the save stages it as shown.
    const auto typedEntry = [this] {
        if (m_filling) return;
        m_edited = true;
        m_showsLoaded = false;
        if (m_form.ready()) m_form.markChanged();
    };
    const auto typedField = [this, typedEntry] {
        if (m_form.ready()) typedEntry();
    };
    connect(txtBookID, &Inkfield::Change, this, [this, typedField] {
        cmdPrintVoucher->setEnabled(!txtBookID->Text().isEmpty());
        typedField();
    });
    connect(txtBranchID, &Inkfield::Change, this, typedField);
    connect(txtDocno_gl, &QLineEdit::textEdited, this, typed);
    connect(txtDescription_GL, &QLineEdit::textEdited, this, typedField);
    // A key other than Enter in the description locks it; emptying it unlocks it.
    txtDescription_GL->installEventFilter(this);
    connect(txtDescription_GL, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_filling && m_form.ready() && text.trimmed().isEmpty()) setDescriptionLocked(false);
    });
    connect(chkFixValue, &QCheckBox::toggled, this, [this](bool on) {
        chkFixValue->setToolTip(on ? QStringLiteral("Lock คำอธิบาย") : QStringLiteral("UnLock คำอธิบาย"));
    });
    connect(chkFixValue, &QCheckBox::clicked, this, [this] {
        if (!m_form.ready()) return;
        m_form.markChanged();
        txtDescription_GL->setFocus(Qt::OtherFocusReason);
    });
    connect(chkEditGL, &QCheckBox::clicked, this, typed);
    connect(grid, &AccountAmountGrid::changed, this, typedEntry);
    updateEnabled();
}

LedgerTab::~LedgerTab() = default;

bool LedgerTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtDescription_GL && event->type() == QEvent::KeyPress && m_form.ready()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) setDescriptionLocked(true);
    }
    return QWidget::eventFilter(watched, event);
}

void LedgerTab::setDescriptionLocked(bool locked) {
    if (chkFixValue->isChecked() == locked) return;
    chkFixValue->setChecked(locked);
    if (!m_filling && m_form.ready()) m_form.markChanged();
}

void LedgerTab::followDescription(const QString& text) {
    if (!m_form.ready() || chkFixValue->isChecked()) return;
    ++m_filling;
    txtDescription_GL->setText(text);
    --m_filling;
}

void LedgerTab::placeBesideSwitches(QWidget* w) {
    w->setParent(this);
    m_switches->insertWidget(m_switches->indexOf(chkEditGL) + 1, w);
}

bool LedgerTab::editable() const { return chkPostGL->isChecked() && m_realTime; }

void LedgerTab::setRealTime(bool on) {
    m_realTime = on;
    updateEnabled();
}

void LedgerTab::updateEnabled() { fraPost2gl->setEnabled(editable()); }

// Only the enabling while the form fills itself; the user's click changes the document
// and, in real time, builds the voucher again (a fresh proposal, or none).
void LedgerTab::onPostToggled() {
    updateEnabled();
    if (!m_form.ready()) return;
    m_form.markChanged();
    if (m_realTime) rebuild();
}

void LedgerTab::refresh() {
    m_form.markChanged();
    m_source->forgetAccounts();
    const VoucherHeading doc = m_source->heading();
    if (doc.docno.trimmed().isEmpty() && m_form.loadedDocno().trimmed().isEmpty()) return;
    if (!chkPostGL->isChecked()) {
        clearVoucher();
        return;
    }
    propose();
}

void LedgerTab::followDocument() {
    if (!(m_realTime || m_followsAlways) || !m_form.ready() || !chkPostGL->isChecked() || m_edited) return;
    rebuild();
}

void LedgerTab::reset() {
    m_source->forgetAccounts();
    m_loaded = LedgerEntry();
    clearVoucher();
}

void LedgerTab::clearVoucher() {
    ++m_filling;
    txtDocno_gl->clear();
    txtBookID->setText(QString());
    txtBranchID->setText(QString());
    txtDescription_GL->clear();
    grid->clear();
    chkFixValue->setChecked(false);
    m_edited = false;
    m_showsLoaded = false;
    --m_filling;
}

LedgerEntry LedgerTab::entry() const {
    LedgerEntry e;
    e.post = chkPostGL->isChecked();
    e.edit = chkEditGL->isChecked();
    e.edited = m_edited;
    e.book = txtBookID->Text().trimmed();
    e.branch = txtBranchID->Text().trimmed();
    e.docno = txtDocno_gl->text().trimmed();
    e.description = txtDescription_GL->text().trimmed();
    e.lines = rows();
    e.stored = m_showsLoaded && m_loaded.stored;
    e.fixDescription = chkFixValue->isChecked();
    return e;
}

void LedgerTab::showEntry(const LedgerEntry& entry) {
    clearVoucher();
    ++m_filling;
    chkPostGL->setChecked(entry.post);
    chkEditGL->setChecked(entry.edit);
    txtDocno_gl->setText(entry.docno);
    txtBookID->setText(entry.book);
    txtBranchID->setText(entry.branch);
    txtDescription_GL->setText(entry.description);
    showLines(entry.lines);
    // A stored voucher with a description of its own keeps it.
    chkFixValue->setChecked(entry.stored && entry.description.trimmed() != m_source->heading().description.trimmed());
    m_loaded = entry;
    m_loaded.edited = false;
    m_showsLoaded = entry.stored;
    --m_filling;
    updateEnabled();
}

void LedgerTab::rebuild() {
    const VoucherHeading doc = m_source->heading();
    const QString loaded = m_form.loadedDocno().trimmed();
    if (doc.docno.trimmed().isEmpty() && loaded.isEmpty()) return;
    if (!chkPostGL->isChecked()) {
        clearVoucher();
        return;
    }
    // The voucher typed, and the stored voucher kept by hand, stay as shown.
    if (m_edited || (chkEditGL->isChecked() && m_showsLoaded)) return;
    const bool unchangedStored = !loaded.isEmpty() && !m_form.changed();
    // Which voucher the save stages is told by the switches alone, not by the rows.
    LedgerEntry shown;
    shown.post = chkPostGL->isChecked();
    shown.edit = chkEditGL->isChecked();
    shown.edited = m_edited;
    shown.stored = m_loaded.stored;
    if (stagedFrom(shown, unchangedStored) == StagedFrom::Stored) {
        if (!m_showsLoaded) showEntry(m_loaded);
        return;
    }
    propose();
}

// The proposal of the document as it stands; a description typed in the document stays,
// the proposal's fills an empty one only. The fields and cells the proposal leaves as they
// are shown are not written again.
void LedgerTab::propose() {
    VoucherHeading doc = m_source->heading();
    const QString loaded = m_form.loadedDocno().trimmed();
    try {
        const std::optional<postings::ProposedVoucher> proposal = m_source->proposeVoucher();
        if (!proposal) {
            clearVoucher();
            return;
        }
        // A locked description stays through the proposal.
        const bool locked = chkFixValue->isChecked();
        // Undone however the proposal ends: a failed one leaves the page fillable.
        const QScopedValueRollback<int> filling(m_filling, m_filling + 1);
        m_edited = false;
        m_showsLoaded = false;
        const auto show = [](auto* box, const QString& text) {
            if (box->text() != text) box->setText(text);
        };
        const auto showCode = [](Inkfield* box, const QString& code) {
            if (box->Text() != code) box->setText(code);
        };
        show(txtDocno_gl, doc.docno.trimmed());
        showCode(txtBookID, proposal->bookid);
        showCode(txtBranchID, proposal->branchid);
        if (loaded.isEmpty() && m_form.describe && doc.description.trimmed().isEmpty()) {
            const QString described =
                postings::proposedDescription(*proposal, m_form.personName ? m_form.personName() : QString());
            if (!described.isEmpty()) {
                m_form.describe(described);
                doc.description = described;
            }
        }
        if (!locked) show(txtDescription_GL, doc.description.trimmed());
        showLines(proposal->lines);
    } catch (const std::exception& e) {
        clearVoucher();
        us_show_error(QStringLiteral("us_MovePostGL2FM"), e);
    }
}

void LedgerTab::showLines(const postings::VoucherLines& lines) {
    QVector<AccountLine> shown;
    for (const postings::VoucherLine& l : lines)
        shown << AccountLine{l.accno, l.accname, l.debit, l.credit, l.depid, l.projectid, l.description};
    grid->setLines(shown);
}

postings::VoucherLines LedgerTab::rows() const {
    postings::VoucherLines out;
    for (const AccountLine& l : grid->lines()) {
        postings::VoucherLine line;
        line.accno = l.accno.trimmed();
        line.accname = l.accname;
        line.debit = l.debit;
        line.credit = l.credit;
        line.depid = l.depid;
        line.projectid = l.projectid;
        line.description = l.description;
        out << line;
    }
    return out;
}

printsources::PostingVoucher LedgerTab::printedVoucher() const {
    const VoucherHeading doc = m_source->heading();
    printsources::PostingVoucher v;
    v.formName = doc.formName;
    v.docDate = doc.docdate.isValid() ? gobjKeelwork().Date2Str(doc.docdate) : QString();
    v.docNo = doc.docno.trimmed();
    v.personName = m_form.personName ? m_form.personName() : QString();
    v.descriptionGL = txtDescription_GL->text().trimmed();
    v.description = doc.description.trimmed();
    v.taxNo = doc.taxno.trimmed();
    v.taxDate = v.docDate;
    for (const AccountLine& l : grid->lines()) {
        v.lines.append({l.accno.trimmed(), l.accname, l.debit, l.credit});
        v.sumDr += l.debit;
        v.sumCr += l.credit;
    }
    if (!doc.payments) return v;
    const VoucherPayments& paid = *doc.payments;
    v.payCash = paid.cash;
    v.payTransfer = paid.transfer;
    v.transferAmount = paid.transfer;
    if (!paid.transferBookId.trimmed().isEmpty()) {
        const BankBookNames names = readBankBook(m_conn, paid.transferBookId.trimmed());
        v.bankName = names.bank;
        v.bankBranchName = names.branch;
    }
    const bool in = paid.receivedCheques;
    using J = JournalVoucher;
    for (const DocumentLine& l : paid.cheques) {
        const QDate date = l.date(in ? int(J::ciDate) : int(J::coDate));
        v.cheques.append({l.text(in ? int(J::ciChqno) : int(J::coChqno)).trimmed(),
                          date.isValid() ? gobjKeelwork().Date2Str(date) : QString(),
                          l.text(in ? int(J::ciBank) : int(J::coBank)).trimmed(),
                          l.text(in ? int(J::ciBranch) : int(J::coBranch)).trimmed()});
    }
    return v;
}

bool LedgerTab::printVoucher(formprint::PrintTarget target, const QString& pdfPath) {
    try {
        const printsources::PostingVoucher voucher = printedVoucher();
        std::optional<printsources::VoucherRefusal> refused;
        bool printed = false;
        const bool ok = printsources::printPostingVoucher(m_conn, txtBookID->Text().trimmed(), voucher, target, pdfPath,
                                                          window(), &printed, &refused);
        if (refused && refused->line >= 0) grid->goToRow(grid->lines().value(refused->line).row);
        if (ok && m_form.printed) m_form.printed(printed);
        return ok;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdPrintVoucher_Click"), e);
        return false;
    }
}
