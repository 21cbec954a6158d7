#pragma once
// The company-to-company transfer: the declared copy of a company's data, item by item,
// from a source database into a destination one, on either engine.
//
// Every item is a list of declared steps (upkeep/transfer/TransferSteps.h), one a table, run in
// order. The source's rows of every table are read in one snapshot through the dialect's bulk read,
// typed by the registry (Decimal exact, dates with their time, NULL as NULL); the copy
// engine (upkeep/copying/CopyEngine.h) checks and binds them from a declaration made of the step
// and writes them through the engine's bulk load, a batch at a time: read, written,
// dropped. The option's deletes are set statements joining the step's keys, staged in a
// scratch table of the destination. Between two SQLite files the source is attached
// read-only to the destination's connection (the dialect's attached source), and a table
// whose declaration SQL can give (upkeep/copying/CopyEngine.h's sqlColumnsOf) goes by INSERT ... SELECT, a batch of the
// source's rows at a time; a batch the engine refuses sends that table back to the per-row road, which names the row.
// The run goes inside a batch run of the run frame (runs/LedgerRun.h) on the destination; each ticked item is a
// transaction of its own within it: a failure or a cancel takes that item back whole, the items before it stand.
// A text of the source no store would write (a NUL) refuses the run before anything is copied.
#include "db/Connection.h"
#include "schema/SchemaRegistry.h"
#include "upkeep/transfer/TransferSetup.h"
#include "upkeep/transfer/TransferSteps.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class LedgerRun;

namespace transfer {

// How one item of a run ended.
struct ItemOutcome {
    enum class Status {
        NotRun,      // not ticked, or after a cancel
        NoOption,    // ticked without an option letter: not run
        NotBuilt,    // an item with no declared steps yet
        Copied,      // committed
        RolledBack,  // a step failed: nothing of the item stands
        Cancelled,   // cancelled while it ran: nothing of the item stands
    };
    QString key;
    Status status = Status::NotRun;
    qint64 count = 0;  // rows written by its steps (children and owned rows not counted)
    qint64 kept = 0;   // destination codes N kept because they are in use
    QString step;      // the failed step's caption and procedure
    QString message;   // the failure
    // Copied: the items (their result texts) whose rows of shared tables it left to them and
    // that, those items not committed, it could not copy after them either.
    QStringList leftOut;
    // The result list's text of the outcome.
    QString text() const;
};

// What one step did (the engine's report of a step, for tests and the benchmark).
struct StepResult {
    qint64 written = 0;
    qint64 kept = 0;
    QStringList keptCodes;
};

class CompanyTransfer {
public:
    struct Hooks {
        // The item's and the step's text, and the percent of the step's source rows read and
        // written: at the step's start, as its rows go (each time the percent moves) and at
        // its end.
        std::function<void(const QString& item, const QString& step, int percent)> progress;
        // Called with the step's procedure after the step's writes, and with procedure + "/" +
        // table after each table of linked rows is written, inside the item's transaction (a
        // test throws from it to fail an item part-way).
        std::function<void(const QString& procedure)> written;
    };

    // The destination is the run's connection; the run's cancel stops the transfer.
    CompanyTransfer(Connection& source, LedgerRun& run,
                    const schema::Registry& registry = schema::Registry::instance());

    // Runs every ticked row in list order, each its own transaction within the run's, the
    // source read in one snapshot for the whole run. `link`: owned rows travel. A cancel
    // (seen between steps and batches) takes back the item under way and ends the run's
    // items there; the run's cancel is then spent, so that the items before it commit with
    // the run. A cancel asked in an item's last step still takes that item back. The rows of
    // shared tables an item left to a later one that did not commit are then copied by the
    // item that left them (links on), so that the run ends as one of the committed items
    // alone would. One outcome per row, in list order. Throws nothing for a failed item.
    QVector<ItemOutcome> run(const QVector<TransferRow>& rows, bool link, const Hooks& hooks = {});

    // One step inside the caller's transaction on the destination (the engine's core); the
    // hooks of the run under way, if any, are told.
    StepResult copyStep(const TransferStep& step, Option option, const std::optional<QDate>& from,
                        const std::optional<QDate>& to, bool link);

    // The items of the run whose documents bring their own rows of shared tables (ticked,
    // with an option, declared); run() sets them, a caller of copyStep may.
    void setItemsRun(const QStringList& items) { m_itemsRun = items; }

private:
    class StepCopy;

    // The source attached to the destination's connection, where the engine reads one from
    // the other (two SQLite files); none where the rows go through the per-row road only.
    const AttachedSource* attachedSource();
    // The steps of the row's item as one transaction, their counts added to `o`; `current`
    // names the step under way. A cancel seen up to the commit throws RunCancel.
    void copyItem(const TransferRow& row, Option option, const QVector<const TransferStep*>& steps, bool link,
                  ItemOutcome& o, const TransferStep*& current);
    // N over the whole range: the item's module rows of the shared tables, before its steps.
    void clearModuleRows(const QString& item, bool link);
    // After the items: the rows a committed item left to an item that did not commit.
    void catchUp(const QVector<TransferRow>& rows, bool link, QVector<ItemOutcome>& out);
    // Whether each debt is still open, kept again over every debt of a side whose debts or
    // settlement lines the run wrote.
    void keepOpenDebts();
    // Gathers the planner's statistics of each table (with the columns the deletes join it
    // by) whose statistics the destination holds stale, once an item, before the item's
    // set deletes join it.
    void freshenStatistics(const QVector<QPair<QString, QStringList>>& tables);
    // Tells the run's progress that `done` of the step's `total` source rows have gone.
    void rowsRead(qint64 done, qint64 total);
    // Before anything is copied: the first text of the tables the items read that no store
    // writes (a NUL, which an SQLite source may hold and the server's texts cannot), refused
    // in Thai naming its table, field and row (RunRefusal).
    void refuseUnstorableTexts(const QVector<TransferRow>& rows, bool link);

    Connection& m_source;
    Connection* m_read;              // the source's snapshot while a run reads it, else the source
    const Hooks* m_hooks = nullptr;  // while a run goes
    QString m_item, m_step;          // the texts of the step under way
    int m_percent = -1;              // the percent last told
    LedgerRun& m_run;
    Connection& m_dest;
    const schema::Registry& m_registry;
    QStringList m_itemsRun;
    QStringList m_catchUp;  // while catching up: the items whose left rows are copied
    bool m_attachTried = false;
    QSet<QString> m_statisticsSeen;  // tables checked in the item under way
    std::shared_ptr<AttachedSource> m_attached;
};

// ---- the run's checks ---------------------------------------------------------------------

// Whether two open connections reach one database (a file by its identity on disk, a
// PostgreSQL database and schema by its server seen from both): two data groups may
// name one database. Throws SvError when it cannot be told.
bool sameDatabase(Connection& a, Connection& b);

enum class Structure { Current, Older, Newer, Unknown };
// The destination's structure against this program's (tb_sys_version and what the
// upgrade brings); Unknown when it cannot be read.
Structure structureOf(Connection& conn, QString* version = nullptr);
// The question before an Older destination's upgrade, `version` its tb_sys_version: the
// two versions where they differ, else that the destination is of this program's version
// but lacks what a later build's upgrade brings.
QString olderStructureQuestion(const QString& version);

}  // namespace transfer
