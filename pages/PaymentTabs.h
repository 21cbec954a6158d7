#pragma once
// The transfer and cheque pages of a cash document. The transfer page: the company's bank
// book (with its bank and branch), the amount transferred, the bank fee (proposed from the
// amount while the form is ready; the user may type another) and who bears it. The cheque
// page: the cheque grid over the document's cheque lines (received or issued) with their
// names and total. The transfer amount and the cheque total are carried into the form's
// payment boxes; F9 in the transfer amount or in a cheque's used amount fills what the
// other payments leave open.
#include "documents/PaymentSource.h"

#include <QObject>

#include <functional>
#include <memory>

class Connection;
class Inkfield;
class LineGrid;
class LookupBox;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TallyField;

class PaymentTabs : public QObject {
    Q_OBJECT
public:
    struct Form {
        std::function<bool()> ready;      // false while the form fills itself
        TallyField* payCheque = nullptr;  // the form's cheque and transfer boxes
        TallyField* payTransfer = nullptr;
        QCheckBox* payConvention = nullptr;  // who bears the fee; placed on the transfer page
    };
    // `source`: the document as the form holds it.
    PaymentTabs(Connection& conn, std::unique_ptr<PaymentSource> source, Form form, QWidget* parent);
    ~PaymentTabs() override;

    QWidget* transferPage;
    QWidget* chequePage;

    LookupBox* bookBox;
    Inkfield* txtAcc_bookid;
    QLineEdit* txtBankName;
    QLineEdit* txtBankBranchName;
    TallyField* txtAmount;
    TallyField* txtAmount_Convention;
    LineGrid* grd_Cheque;
    QPushButton* cmdChqRef;              // takes over an earlier cheque of the document's person
    QPushButton* cmdIsChqRef;            // the trail of the current row's cheque
    QPushButton* cmdPrintChq = nullptr;  // issued cheques only: prints the first cheque

    // The document's transfer and cheques into the pages, their amounts into the form's
    // transfer and cheque boxes; and back.
    void show(const BankPayments& p);
    BankPayments read() const;
    // F9 in the transfer amount: what the other payments leave open.
    void fillTransfer();
    // Searches the person's earlier cheques that still have a remaining amount and writes
    // every cheque of the chosen number into the empty rows from the current row down (a
    // cheque the grid holds already into its own row), each using its whole remaining
    // amount; a row holding another cheque is never written over. A cheque of that number held by another customer
    // or supplier is refused with a message and nothing is written.
    void cmdChqRef_Click();
    // The same for a number given (the search's answer).
    void takeOverCheque(const QString& chqno);
    void cmdIsChqRef_Click();
    // The first row's cheque in the cheque print window (its bank, date and amount, the
    // document's person as payee).
    void cmdPrintChq_Click();

signals:
    // The user changed the transfer or the cheques.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onAmountChanged();
    bool receives() const;
    Decimal chequeTotal() const;

    Connection& m_conn;
    std::unique_ptr<PaymentSource> m_source;
    Form m_form;
};
