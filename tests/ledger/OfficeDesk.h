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
    int passed = 0;        // vouchers the transfers told passed over
    QStringList faults;    // what should never happen: a failure, a conflict, a run failed
    QString text() const;
    static Tally fromText(const QString& text);
};

// A workstation's day: `seconds` of new documents of every kind (numbered from `first`: a
// workstation started again in place of one killed numbers its own), changes and deletes of its
// own, one transaction each, chosen by `seed`. Where `log` names a file, each write is written
// down there as it goes (WriteLog).
Tally workAtDesk(Connection& conn, int desk, int seconds, unsigned seed, int first = 0, const QString& log = {});
// A second workstation's day beside desk `desk`: `seconds` of changes and deletes of the
// latest of its documents of every kind, chosen by `seed`, the sizes its descriptions name
// counted from `first`; a document gone meanwhile refused.
Tally workBesideDesk(Connection& conn, int desk, int seconds, unsigned seed, int first = 0, const QString& log = {});

// A workstation's writes as it wrote them down, one line a step, each line written whole at
// once, so that a workstation killed at any moment leaves whole lines: "B <table> <docno> <op>
// <i> <ns>" before a write's transaction begins (op new, change or delete; i the size its
// description names, "office <i>"; ns the machine's monotonic clock), then "T <ns>" once it was
// told saved, or "R" where it was refused or failed, or "N" where there was nothing to save.
struct WriteLog {
    QString path;
    qint64 killedNs = -1;  // when its workstation was killed (the monotonic clock), -1: it was not
};
// The monotonic clock every process of the machine reads alike, in nanoseconds.
qint64 monotonicNs();
// The documents of the desks against their workstations' logs: each stands as the last write
// told saved left it (there, with that write's description, or gone after a delete), where
// writes of several workstations overlap as any one of them left it, and a write whose
// workstation was killed before it was told may have been saved or not; no document stands that
// no log wrote. The faults, one a document.
QStringList toldWriteFaults(Connection& conn, const QVector<WriteLog>& logs);
// A day of journal transfers of every module, posts of every voucher and costings of every
// product, one after the other, on the company of `conn` (its connection text `text`); each
// transfer's end compares what it told with what it left, by the vouchers' keys: a voucher it
// read and left without its copy, unchanged since its claims, is one it told passed over, and
// one it told passed over is one it read and did not copy (else a fault). Where saves go beside
// a transfer's notes (on the server, and on SQLite in its write-ahead log), another workstation
// deletes a module's unposted copy in the journal window between a transfer's notes and its
// copy until one is passed over so: a day that passes none over is a fault, since then the
// comparison had nothing to compare.
Tally transferAndPost(Connection& conn, const QString& text, int seconds);

// The journal's vouchers of the modules that are not a copy of their document's staged
// voucher as it stands (none staged, another date, total or line), posted or not.
QStringList journalFaults(Connection& conn);
// Once every voucher is transferred and posted: the debtors', creditors', bank books' and
// cheques in hand totals against their accounts' posted balances, and the kept months against a
// rebuild.
QStringList bookFaults(Connection& conn);

}  // namespace office
