#pragma once
// Upkeep of a company database: the structure check and upgrade to the program's version
// (schema::kStructureVersion) and the data patches of the update window.
#include "catalog/CompanyViews.h"
#include "schema/SchemaRegistry.h"
#include "upgrade/PostingSourceKeys.h"

#include <QString>

#include <functional>
#include <optional>

class Connection;

// ---- structure upgrade --------------------------------------------------------------------

// Brings the database to the program's structure version in one transaction: the columns
// IsHeadOffice (default 'Y', NULL set to 'Y') and BranchID of tb_sys_constant,
// tb_ap_person and tb_ar_person, the first and last day of a closed year (bdate and
// ndate of tb_gl_accum_year), the source columns and keys of the posting tables
// (addPostingSourceKeys), the search indexes and in-use views of updateSearchIndexes,
// every registry view the database lacks or holds in another text than this release's
// (schema::refreshViews), the missing system voucher patterns, the rights rows of the tools (each granted, with the
// holder's own letters, to every group and user holding the maintenance right: menu, edit and
// delete of the settings window; a company without menu rows gets none), then the program's VersionID. Every step looks
// before it changes, so a second run changes nothing. An added column is declared as a new company has it; the rows of
// a column already there are left alone, but for IsHeadOffice's NULL. The database is held alone throughout
// (Connection::holdAlone): while other workstations are in it nothing is changed and the user is told at once who is
// in; a table another connection keeps longer than the connection's lock wait ends it likewise, told in Thai. True
// after the commit; a failure leaves the database as it was and is reported under "uf_verify_db_v4". A company of a
// later structure is refused, told in Thai (newerStructureRefusal), and left as it is. `progress` hears the steps done
// of the steps there are as they go.
using UpgradeProgress = std::function<void(int done, int steps)>;
// Why this program may neither open nor upgrade the company: its structure version is newer
// than the program's (a later release changed it), told in Thai with the version the
// program must know; empty otherwise, and where the version cannot be read.
// Also where the company's needed version (tb_sys_version.neededversion, the oldest
// program's structure that may use it) is later than this program's, told naming it.
QString newerStructureRefusal(Connection& conn);
// The largest needed version of the company's tb_sys_version; empty where it keeps none or
// it cannot be read.
QString neededVersion(Connection& conn);
bool uf_verify_db_v4();
// True when the database is at the program's structure version and already has everything the
// upgrade brings (its registry views included), so a database of an earlier build of
// this version is still upgraded.
bool structureIsCurrent(Connection& conn, const schema::Registry& reg = schema::Registry::instance());
bool uf_verify_db_v4(Connection& conn, const schema::Registry& reg = schema::Registry::instance(),
                     const UpgradeProgress& progress = {});

// Inside the caller's transaction, which holds the company alone: a company of this program's
// structure or an earlier one that lacks what the upgrade brings gets it, as uf_verify_db_v4
// gives it (its rows included). False, nothing done, where the structure is current or later.
// Throws on failure.
bool upgradeWithin(Connection& conn, const schema::Registry& reg = schema::Registry::instance());

// ---- rows of an earlier structure ----------------------------------------------------------

// The tables the upgrade makes, empty, where a company lacks them.
QStringList tablesTheUpgradeAdds();
// The value, as a backup dump writes it, that the upgrade gives the rows stored before it
// added `column` of `table`; nullopt where it leaves them NULL or adds no such column.
std::optional<QString> valueBeforeColumn(const QString& table, const QString& column);
// Inside the caller's transaction, on a company of this structure holding rows of an earlier
// one (an archive's, restored, each column `lacked` names given valueBeforeColumn as the rows
// were loaded): the upgrade's steps over the rows, in its order, as it runs them when it adds
// what they lacked: IsHeadOffice's NULL becomes 'Y' where the rows had the column, the posting
// rows of a journal voucher take its book, the debt lines their debts, the system patterns and
// the tools' rights rows of later releases are added, and the version becomes this program's.
// Answers the debt lines left unresolved (addDebtSourceColumns). Throws on failure.
QStringList upgradeRows(Connection& conn, const schema::Registry& reg, const LackedPart& lacked);
// The debt lines upgradeRows could not tie to one debt, as the user is told them.
QString unresolvedDebtLinesText(const QStringList& lines);

// The rights row a user or group holds under a tool once the upgrade has added the tool's
// rights row: its own row of the tool where it holds one already (the upgrade keeps it,
// whatever its letters), else, for a holder of the maintenance right (menu, edit and
// delete of the settings window, in capital letters), those settings letters; nullopt: no
// row. The one rule the upgrade writes by and an older company's log-in reads by.
std::optional<QString> upgradedToolRights(const std::optional<QString>& ownRow, const QString& settingsRights);

// The rights the user `userId` of group `groupId` will hold under a tool's menu id once the
// upgrade has added its rights row: upgradedToolRights of the user's own rows (empty for no
// row). nullopt when the company of `conn` already has the tool's row, keeps no menu rows,
// or `menuId` names no tool the upgrade adds: its rights stand as they are. Reads only;
// throws on a failed read.
std::optional<QString> toolRightsAfterUpgrade(Connection& conn, const QString& menuId, const QString& groupId,
                                              const QString& userId);

// The registry's search indexes (customers, suppliers and products by code and by name,
// case-blind) created where missing, and the in-use views of accounts and products made
// again from the registry, in one transaction; the structure upgrade runs it too. True
// after the commit; a failure leaves the database as it was and is reported under
// "updateSearchIndexes".
bool updateSearchIndexes(Connection& conn, const schema::Registry& reg = schema::Registry::instance());

// ---- data patches of the update window (each one transaction, true after the commit;
// failures reported under the patch's name) -------------------------------------------

// SP1: the rows of the voucher patterns "$CQ04" and "$CQ06" and the amount variables
// of tb_gl_variable as a new company gets them (the two pattern headers stay).
bool updateSp1(Connection& conn, const schema::Registry& reg = schema::Registry::instance());
// SP13: the views of the costing input made again from the schema's text, which gives
// DOCTYPE "V" to every adjustment, so that a day's stock adjustments sort after its sales
// (an older database may still order increases first and decreases last), in one
// transaction.
bool updateSp13(Connection& conn, const schema::Registry& reg = schema::Registry::instance());
// SP14: use_yn of every bill of tb_ap_bill and tb_ar_bill recomputed: "Y" when a
// payment (receipt) holds it, else "N".
bool updateSp14(Connection& conn);

// ---- the address views ------------------------------------------------------------------

// Drops and creates again, from the schema registry, the seven address views
// (v_ap_label, v_ap_rep_apperson, v_ar_label, v_ar_rep_arperson, v_pur_aaddress_ap,
// v_sal_aaddress_ar, v_sys_rep_person) together with the views that read them, in one
// transaction. Throws SvError on failure (nothing changed).
void rebuildAddressViews(Connection& conn);
// SP12: the address views made again (rebuildAddressViews), then the address flag window
// (frm_Sys_SetAddressThaiEng) shown modally. True when the views were made; a failure is
// reported under "SP12" and the window is not shown.
bool updateSp12(Connection& conn);
