#pragma once
// The two "<--" buttons of a cash document (a cash sale or purchase, a receipt, a payment)
// beside the cash box and the transfer amount box: each fills its box with what the other
// payments leave open of the amount due (the sums are the documents layer's), and F9 in
// the box does the same. The document is then changed.
#include "documents/PaymentLines.h"

#include <QObject>

#include <functional>

class QPushButton;
class QWidget;
class TallyField;

class PaymentRemainder : public QObject {
    Q_OBJECT
public:
    // `payments` reads the document's amounts as they stand; the buttons are made as
    // children of `parent`, for the form to place beside the two boxes.
    PaymentRemainder(QWidget* parent, std::function<CashPayments()> payments, TallyField* cash, TallyField* transfer);

    // Index 0 the cash, 1 the transfer.
    QPushButton* cmdAutoPrice[2];

    // Fills the box of the index and gives it the focus.
    void cmdAutoPrice_Click(int index);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<CashPayments()> m_payments;
    TallyField* m_boxes[2];
};
