#pragma once
// Building the company schema on an empty database.
#include "db/Connection.h"

#include <functional>
#include <optional>

namespace schema {

// Creates every table, view and index of the registry and records the structure version, in
// one transaction. Throws SvError on failure (nothing is left behind).
void createSchema(Connection& conn, const std::function<void(int percent)>& progress = {});

// The trigger that refuses, in Thai, a version row without its needed version: an older
// program writing its own version over a company of this structure (its upgrade's stamp, or
// its restore of an archive of its own) is told why in words of the company, not the engine's,
// naming this program's structure as the one it needs. Current where the company holds the
// guard with this structure's text (an upgrade from an earlier one makes it again).
QString versionGuardMessage();
QStringList versionGuardStatements(const Dialect& d);
bool versionGuardCurrent(Connection& conn);

// The company's version stamps (Dialect::versionStampObjectsSql), which every store's write of
// a document takes its version from: made where they are missing, and the counter moved to at
// least the largest version stored in any table that keeps one, so that no stamp taken later
// equals a version a window shows. A new company, the upgrade and whatever loads stored
// versions in bulk (a restore, a transfer, an import) run it, inside the transaction that
// loads them. Throws SvError on failure. With `atLeast`, the counter is moved to at least that
// too: the counter of the company the versions were stored in (a backup's, a transfer's
// source), whose stamps past its largest version stored may show in a window still.
void keepVersionStampsAhead(Connection& conn, std::optional<qint64> atLeast = std::nullopt);
// Whether the company has them. Throws SvError when that cannot be told.
bool versionStampsPresent(Connection& conn);
// The last stamp the company's counter gave; none where it keeps no counter (an earlier
// structure's). Throws SvError on failure.
std::optional<qint64> lastVersionStamp(Connection& conn);

// The first administrator of a new company database.
struct InitialAdmin {
    QString userId = QStringLiteral("ADMIN");
    QString userName = QStringLiteral("ผู้ดูแลระบบ");
    QString passwordHash;  // from makePassword
};

// Initial data of a new company database, in one transaction: the system rows (running
// numbers, print forms, settings rows, the administrator group and user with every right)
// and the ledger rows (system voucher patterns, template variables).
void insertInitialValues(Connection& conn, const InitialAdmin& admin);
void insertSystemInitialValues(Connection& conn, const InitialAdmin& admin);
void insertLedgerInitialValues(Connection& conn);
// Inserts the system patterns the company lacks, and the initial rows of a system pattern
// that has none; patterns and rows the company has (edited or not) are left alone.
void insertMissingSystemPatterns(Connection& conn);

}  // namespace schema
