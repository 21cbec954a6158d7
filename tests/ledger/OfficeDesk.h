#pragma once
// An office at work, for the test that runs one in processes of their own: its company's
// masters, a workstation's day of saves, changes and deletes of documents of every kind that
// reach the ledger (each voucher typed on fixed accounts, so that the books and the ledger can
// be compared), a workstation's day of transfers and posts, and what the books say at the end.
//   accounts: 1110 cash, 1120 the bank books B1 and B2, 1130 debtors, 1140 cheques received,
//   1150 purchase VAT, 2110 creditors, 2120 cheques issued, 2150 sales VAT, 4110 sales,
//   4200 other income, 5110 purchases, 5200 other expense.
// Each workstation n has a customer Cn and a supplier Vn of its own and numbers its documents
// Wn-<kind>-<i>; a second workstation beside a desk changes and deletes that desk's documents
// at once with it.
#include <QString>
#include <QStringList>

class Connection;

namespace office {

// The masters of a company of `desks` workstations, committed.
void fillMasters(Connection& conn, int desks);

// What a workstation's day came to.
struct Tally {
    int saved = 0, changed = 0, deleted = 0;
    int refused = 0;       // the document's own refusal (posted, settled): as the office expects
    int busy = 0;          // a lock waited for past the limit
    int done = 0;          // runs done
    int staleRefused = 0;  // posts refused for a voucher changed since its transfer
    QStringList faults;    // what should never happen: a failure, a conflict, a run failed
    QString text() const;
    static Tally fromText(const QString& text);
};

// A workstation's day: `seconds` of new documents of every kind, changes and deletes of its
// own, one transaction each, chosen by `seed`.
Tally workAtDesk(Connection& conn, int desk, int seconds, unsigned seed);
// A second workstation's day beside desk `desk`: `seconds` of changes and deletes of the
// latest of its documents of every kind, chosen by `seed`; a document gone meanwhile refused.
Tally workBesideDesk(Connection& conn, int desk, int seconds, unsigned seed);
// A day of journal transfers of every module, posts of every voucher and costings of every
// product, one after the other; each transfer's end compares what it told with what it left: a
// voucher it read and left without its copy, unchanged since its claims, is one it told passed
// over (else a fault).
Tally transferAndPost(Connection& conn, int seconds);

// The journal's vouchers of the modules that are not a copy of their document's staged
// voucher as it stands (none staged, another date, total or line), posted or not.
QStringList journalFaults(Connection& conn);
// Once every voucher is transferred and posted: the debtors', creditors', bank books' and
// cheques in hand totals against their accounts' posted balances, and the kept months against a
// rebuild.
QStringList bookFaults(Connection& conn);

}  // namespace office
