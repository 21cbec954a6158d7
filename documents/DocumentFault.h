#pragma once
// What a document's validation answers: the first rule its value breaks, with the
// message to show and the place where the user mends it: a page of the document, a line
// of that page's list and its column, or a header value.
#include <QString>

// The pages a document form may have; each form shows a page in a tab of its own.
enum class DocumentPage {
    None,               // the header, or no page at all
    Lines,              // the document's own lines
    Others,             // the further header values (due date, salesperson)
    Payment,            // the payment amounts
    Transport,          // the transport charge
    Remarks,            //
    TransfersPaid,      // bank transfers paid out
    TransfersReceived,  // bank transfers received
    ChequesPaid,        // cheques issued
    ChequesReceived,    // cheques received
    Ledger,             // the voucher the document posts
    PurchaseTax,        // purchase tax invoices
    SalesTax,           // sales tax invoices
};

// What a workstation was doing with the document it showed when it was refused, told as
// itself (a save of its change, a delete, a cancel that keeps the document).
enum class ShownAct { Save, Delete, Cancel };

struct DocumentFault {
    QString message;
    QString field;                           // a header column ("docdate", "bookid"); empty when the fault is in a list
    DocumentPage page = DocumentPage::None;  // the page to show; a line without one: Lines
    int row = 0;                             // the line at fault on that page's list, from 1
    int column = -1;                         // its column in the list's descriptor; -1: the line
    bool warning = false;                    // shown as a warning rather than as information

    // What a store throws and a check answers: a fault in a header value (its column,
    // empty when none is named), in a line of a page's list (row from 1; column -1: the
    // line), or on the ledger page (a row of the voucher from 1, or a ledger value).
    static DocumentFault header(QString message, QString field = QString(), bool warning = false) {
        DocumentFault f;
        f.message = std::move(message);
        f.field = std::move(field);
        f.warning = warning;
        return f;
    }
    static DocumentFault line(QString message, int row, int column = -1, DocumentPage page = DocumentPage::Lines) {
        DocumentFault f;
        f.message = std::move(message);
        f.page = page;
        f.row = row;
        f.column = column;
        return f;
    }
    static DocumentFault ledger(QString message, int row = 0, bool warning = false, QString field = QString()) {
        DocumentFault f = header(std::move(message), std::move(field), warning);
        f.page = DocumentPage::Ledger;
        f.row = row;
        return f;
    }
};
