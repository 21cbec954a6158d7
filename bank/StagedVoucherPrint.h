#pragma once
// The print of a saved bank or cheque document: its staged voucher, every line of it, on
// its book's template. A document without a staged voucher is told so.
#include "postings/PostingSource.h"

#include <QDate>
#include <QString>

class Connection;
class QWidget;

struct PrintedDocument {
    QString formName;
    QString docno;
    QDate docdate;
    QString description;
    postings::PostingSource source;
};

// Whether the voucher went to the preview; a failure has been told.
bool printStagedVoucher(Connection& conn, const PrintedDocument& doc, QWidget* parent);
