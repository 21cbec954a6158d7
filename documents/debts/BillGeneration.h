#pragma once
// Billing notes made in one run for the open debts of a range of customers: one note per
// customer holding all of its open debts, or one note per debt. The notes are built here
// from the open debts (opendebts/OpenDebts.h) and saved by the bill store, all inside the
// caller's one transaction: a run that fails anywhere leaves no note and the series
// where it was. Customers come in code order, a customer's debts in date, class, number,
// module and kind order, so two runs over the same debts number them alike; a number
// another note already holds is passed over.
#include "documents/debts/BillDocument.h"

#include <QDate>
#include <QString>
#include <QStringList>

class Connection;

struct BillGenerationRun {
    QDate docdate;  // required, inside the accounting periods
    QDate duedate;  // null: none, kept so
    QString description;
    QString emprec;
    QString personFrom;  // empty: open
    QString personTo;
    QDate from;  // the debts' dates, both required
    QDate to;
    bool perCustomer = false;
};

// "[เลขที่ใบวางบิล]  ต้องเป็นแบบ Runing เท่านั้น ..." when the series does not number by
// itself, the date and range messages, or none: what stops the run before it starts.
std::optional<DocumentFault> checkBillGeneration(Connection& conn, const BillGenerationRun& run);

// Inside the caller's transaction: checks the run (DocumentFault), then makes and saves the
// notes (DocumentFault, NumberRefused, SvError). Answers their numbers in the order made.
QStringList generateBillingNotes(Connection& conn, const BillGenerationRun& run);
