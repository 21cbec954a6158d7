#pragma once
// The housekeeping runs behind the maintenance tools: data clearing, account-code
// replacement, journal clean-up, book-code change and the deletion of pending documents.
// Each run is one transaction on the connection it is given: it commits at its end or
// rolls back and throws SvError, so a failure leaves the data as it was. Every value
// from the user is a bound parameter.
#include "runs/LedgerRun.h"
#include "schema/MenuIds.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <exception>
#include <functional>

class Connection;
class QComboBox;
class QTreeWidget;

// The menu id of the company-settings item that holds the maintenance menu; its rights
// govern every housekeeping run.
inline const QString kMaintenanceMenuId = QString::fromLatin1(menuid::kSettings);
// Refusal shown to a user without the maintenance rights.
inline const QString kMaintenanceRefused = QStringLiteral("คุณไม่สิทธ์ในการใช้งานส่วนนี้ !!!");

// True when the logged-in user holds the menu, edit and delete rights of the maintenance
// item. No user, no rights row or a failed look-up answers false (fail closed).
bool hasMaintenanceRights(Connection& conn);
// The same check for a tool about to run: on refusal shows kMaintenanceRefused.
bool checkMaintenanceRights(Connection& conn);

// What a housekeeping run tells its caller as it goes.
struct HousekeepingHooks {
    // Called after each statement of the run with the statement's name (a table name, or a
    // name of the step), inside the run's transaction (a test throws from it to fail a run
    // part-way).
    std::function<void(const QString& step)> stepped;
};

// ---- data clearing -----------------------------------------------------------------------

struct ClearStep {
    QString table;         // the table emptied, or the table the update writes
    QString update;        // an UPDATE statement written out; empty: the table is emptied
    bool master = false;   // runs only with the master-data option
    bool pattern = false;  // runs only with the posting-pattern option
};
// The clearing's 105 steps in their order.
const QVector<ClearStep>& clearSteps();
// Runs the steps that the options allow, in order, in one transaction.
void clearData(Connection& conn, bool delMaster, bool delPatternGL, const HousekeepingHooks& hooks = {});

// ---- module list of the journal tools ------------------------------------------------------

// The six entries "ALL - ทุกระบบ" ... "CHQ - ธนาคาร/เช็ค", entry 0 chosen; each entry's
// data is its module code ("ALL", "PUR", "SAL", "AP", "AR", "CHQ").
void us_fill_appname(QComboBox* combo);
// The module code of the chosen entry ("ALL" when none is chosen).
QString getAppcode(const QComboBox* combo);

// ---- account-code replacement ---------------------------------------------------------------

// Replaces oldAccno by newAccno. glOnly: on manual journal lines (own apprecord "GL", with a
// journal header of the same book and number). Otherwise on staged lines that have a staged
// header of the same book, branch and number (of module appCode unless it is "ALL") and whose
// old account is in the chart; then refreshes the stored account name of the staged lines of
// that scope carrying newAccno. Returns the number of lines whose account changed.
int replaceAccno(Connection& conn, const QString& oldAccno, const QString& newAccno, bool glOnly,
                 const QString& appCode, const HousekeepingHooks& hooks = {});

// ---- journal clean-up ------------------------------------------------------------------------

// Deletes the journal headers, then the lines, whose own apprecord is not "GL" (and equals
// appCode unless it is "ALL"); NULL apprecord is never deleted. Returns the rows deleted
// (headers and lines).
int cleanTransGl(Connection& conn, const QString& appCode, const HousekeepingHooks& hooks = {});
// The duplicate listing: manual journal headers whose docno is the docno of a staged header.
QString duplicateSql();

// ---- book-code change ------------------------------------------------------------------------

struct BookSourceKind {
    QString caption;         // entry text of the list
    QString appRec;          // app_rec of the staged header; empty: any
    QString docTable;        // document table the number must be in
    QString restrictColumn;  // column of the document table restricting it; empty: none
    QString restrictValue;
    QString docType;  // doctype of the staged header (the document kind); empty: any
};
// The 22 source kinds in list order.
const QVector<BookSourceKind>& bookSourceKinds();
// The listing of one kind: docdate, docno, bookid, description of the staged headers, with
// the parameters to bind.
QString bookListSql(const BookSourceKind& kind, QVariantList* params);
// Writes newBookId into the staged vouchers of the kind (its module, document kind and
// table) whose number is one of the numbers, their lines, and the journal's copies of them
// (the vouchers their module transferred) with the copies' lines; the vouchers of another
// module or kind under the same number stay. Returns the number of staged headers changed.
int changeBookid(Connection& conn, const BookSourceKind& kind, const QStringList& docnos, const QString& newBookId,
                 const HousekeepingHooks& hooks = {});

// ---- deletion of pending documents -----------------------------------------------------------

// Deletes, for the number exactly as given, the staged voucher (headers and lines, by their
// docno) when gl is set and the tax rows (by docno_ref) when tax is set. Returns the rows deleted.
int deletePendingDoc(Connection& conn, const QString& docno, bool gl, bool tax, const HousekeepingHooks& hooks = {});

// ---- list view of the journal tools ----------------------------------------------------------

// Report-view columns "วันที่เอกสาร", "เลขที่เอกสาร", "สมุด", "คำอธิบายรายการ" with widths in
// twips (column 1 first).
void us_init_listview(QTreeWidget* list, const QVector<double>& twips);
// Runs the query on the connection and fills the list with one row per result row (docdate in
// display form, docno, bookid, description; NULL as empty text), checkable when asked.
// Returns the number of rows now in the list. Throws SvError when the query fails.
int fillListview(QTreeWidget* list, Connection& conn, const QString& sql, const QVariantList& params, bool checkable);
