/*
 * Gives the cash and the transfer box a button each and leads both the button's click and F9 in
 * the box to one fill. The fill asks the form for the amounts, works out the remainder for its
 * box, sets it, returns the focus and emits changed(). Position 0 or 1 ties button, box and
 * remainder together.
 */
#include "pages/PaymentRemainder.h"

#include "core/mUtil.h"
#include "widgets/TallyField.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <stdexcept>

PaymentRemainder::PaymentRemainder(QWidget* parent, std::function<CashPayments()> payments, TallyField* cash,
                                   TallyField* transfer)
    : QObject(parent), m_payments(std::move(payments)), m_boxes{cash, transfer} {
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QStringLiteral("<--"), parent);
        b->setObjectName(QStringLiteral("cmdAutoPrice_%1").arg(i));
        b->setToolTip(QStringLiteral("ราคาอัตโนมัติ"));
        connect(b, &QPushButton::clicked, this, [this, i] { cmdAutoPrice_Click(i); });
        cmdAutoPrice[i] = b;
        m_boxes[i]->installEventFilter(this);
    }
}

void PaymentRemainder::cmdAutoPrice_Click(int index) {
    const int i = index == 0 ? 0 : 1;
    try {
        // Read at each press, so amounts typed since the last fill count.
        const CashPayments p = m_payments();
        m_boxes[i]->setValue(i == 0 ? cashRemainder(p) : transferRemainder(p));
    } catch (const std::exception& e) {
        // A sum out of range leaves the box as it was.
        us_show_error(QStringLiteral("cmdAutoPrice_Click"), e);
    }
    m_boxes[i]->setFocus();
    emit changed();
}

bool PaymentRemainder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F9) {
        for (int i = 0; i < 2; ++i)
            if (watched == m_boxes[i]) {
                cmdAutoPrice_Click(i);
                // The key ends here and does not reach the box.
                return true;
            }
    }
    return QObject::eventFilter(watched, event);
}
