#pragma once
// The journal against the year-end close. Every ledger run and every save or deletion of a
// journal voucher holds the journal lock shared for as long as it works; the close holds it
// alone, so neither starts while the other goes, here or at another workstation. A voucher
// dated within a year already closed is refused: no later run would ever count it.
#include "db/CompanyUse.h"

#include <QDate>
#include <QString>

#include <memory>

class Connection;

// The run lock's name, shared by the runs, the voucher saves and the close.
inline const QString kJournalLock = QStringLiteral("gl_journal");

// The last day of the last year closed; invalid when none was closed or the close kept no dates.
QDate closedThrough(Connection& conn);

// Held by a voucher save or deletion from before its transaction until after its commit or
// rollback. nullptr with the reason in *refusal when the date falls within a closed year,
// or while a close runs and the date falls within the year it closes (a date after that
// year passes without the lock). Throws SvError when it cannot be told.
std::unique_ptr<UseMark> holdJournalForVoucher(Connection& conn, const QDate& docdate, QString* refusal);

// Held shared by a tool that rewrites the journal (account or book replacement, clean-up,
// clearing), from before its transaction until after it ends. Throws SvError with
// journalBusyText() while a close runs, or when it cannot be told.
std::unique_ptr<UseMark> holdJournalShared(Connection& conn);

// The refusals' texts.
QString closedYearText(const QDate& closedThrough);
QString closeRunningText();
QString journalBusyText();
