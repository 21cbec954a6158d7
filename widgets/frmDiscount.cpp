/*
 * Takes a discount as an amount or as a percentage of a total and keeps the two in step. Form_Load
 * reads the starting figures from the owner's widgets. A change in one box recomputes the other
 * figure in m_percent or m_amount at once, but the other box shows it only when the focus leaves
 * the first. OK writes both boxes back to the owner; Cancel writes nothing.
 */
#include "widgets/frmDiscount.h"

#include "core/mForm.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const Decimal kHundred(100);

// Wrapped round each step separately, so that a failing step does not keep the following ones from
// running.
template <class F>
void skipOnFailure(F&& step) {
    try {
        step();
    } catch (...) {}
}

}  // namespace

frmDiscount::frmDiscount(const DiscountOwner& owner, QWidget* parent) : QDialog(parent), oFormName(owner) {
    setObjectName(QStringLiteral("frmDiscount"));
    setWindowTitle(QStringLiteral("ส่วนลด"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    txtBaht = new TallyField(this);
    txtBaht->setObjectName(QStringLiteral("txtBaht"));
    txtPercent = new TallyField(this);
    txtPercent->setObjectName(QStringLiteral("txtPercent"));
    auto* lblBaht = new QLabel(QStringLiteral("บาท"), this);
    auto* lblPercent = new QLabel(QStringLiteral("เปอร์เซ็นต์"), this);

    cmdOK = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("ปิด"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(txtBaht, 0, 0);
    grid->addWidget(lblBaht, 0, 1);
    grid->addWidget(txtPercent, 1, 0);
    grid->addWidget(lblPercent, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(buttons);
    box->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtBaht, txtPercent);
    setTabOrder(txtPercent, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(txtBaht, &TallyField::Change, this, &frmDiscount::txtBaht_Change);
    connect(txtPercent, &TallyField::Change, this, &frmDiscount::txtPercent_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmDiscount::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDiscount::cmdCancel_Click);
    txtBaht->installEventFilter(this);
    txtPercent->installEventFilter(this);

    Form_Load();
}

void frmDiscount::Form_Load() {
    skipOnFailure([this] {
        if (QWidget* main = getMdimain()) setWindowIcon(main->windowIcon());
    });
    skipOnFailure([this] { us_center_form_screen(this); });
    skipOnFailure([this] {
        if (oFormName.txttotal) m_total = oFormName.txttotal->Value();
    });
    skipOnFailure([this] {
        if (oFormName.txtdiscount) m_amount = oFormName.txtdiscount->Value();
    });
    skipOnFailure([this] {
        if (!oFormName.lblDiscountPercent) return;
        QString caption = oFormName.lblDiscountPercent->text();
        // Cuts off the percent sign that cmdOk_Click appends: "25.00%" becomes "25.00". Text that
        // does not parse counts as 0.
        caption.chop(1);
        m_percent = Decimal::parse(caption).value_or(Decimal());
    });
    // The boxes are already connected, so a nonzero amount raises Change and the percentage from
    // the label is replaced by a computed one: 50 of a total of 200 gives 25, which the next step
    // shows. A zero amount raises nothing, and the label's percentage stays.
    skipOnFailure([this] { txtBaht->setValue(m_amount); });
    skipOnFailure([this] { txtPercent->setValue(m_percent); });
}

void frmDiscount::txtBaht_Change() {
    // A zero total leaves the percentage as it was.
    skipOnFailure([this] { m_percent = txtBaht->Value() * kHundred / m_total; });
}

// 25 percent of a total of 200 gives 50. Only the member is written; setting the other box here
// would make the two Change handlers call each other.
void frmDiscount::txtPercent_Change() {
    skipOnFailure([this] { m_amount = txtPercent->Value() * m_total / kHundred; });
}

// If this changes the percent box, its Change recomputes m_amount but touches no box, so the
// exchange ends there.
void frmDiscount::txtBaht_LostFocus() {
    skipOnFailure([this] { txtPercent->setValue(m_percent); });
}

void frmDiscount::txtPercent_LostFocus() {
    skipOnFailure([this] { txtBaht->setValue(m_amount); });
}

void frmDiscount::cmdOk_Click() {
    skipOnFailure([this] {
        // The box may hold more places than it shows, as after a computed amount; 33.3333 reaches
        // the owner as 33.33.
        if (oFormName.txtdiscount) oFormName.txtdiscount->setValue(txtBaht->Value().rounded(2));
    });
    skipOnFailure([this] {
        if (oFormName.lblDiscountPercent) oFormName.lblDiscountPercent->setText(txtPercent->Value().format(2) + u'%');
    });
    accept();
}

void frmDiscount::cmdCancel_Click() { reject(); }

bool frmDiscount::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on like Tab.
            focusNextChild();
            // Keeps Enter from the dialog, which would otherwise press its default button and
            // close.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && (watched == txtBaht || watched == txtPercent)) {
        // The box takes its typed value first, then the other box follows.
        watched->event(event);
        if (watched == txtBaht)
            txtBaht_LostFocus();
        else
            txtPercent_LostFocus();
        // The box has already handled the event through the direct call above, which does not pass
        // through this filter again. Returning false would deliver it a second time and check the
        // typed text twice.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
