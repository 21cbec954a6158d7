#include "upkeep/transfer/CompanyTransfer.h"

#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/BoundRead.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "numbering/DocumentNumbering.h"
#include "numbering/cRuning.h"
#include "opendebts/KeptOpenDebts.h"
#include "runs/ColumnValue.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "upgrade/mDbUpkeep.h"
#include "upkeep/DumpCodec.h"
#include "upkeep/copying/CopyEngine.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVersionNumber>

#include <algorithm>

using schema::Column;
using schema::Table;

namespace transfer {

namespace {

// The destination's scratch table of the keys a step names (the source's, and those of the
// destination's documents it removes), loaded by the engine's bulk load.
const QString kKeys = QStringLiteral("tt_transfer_keys");

// The schema name the source goes under when attached to the destination's connection.
const QString kSourceSchema = QStringLiteral("tt_transfer_source");

const Table& tableOf(const schema::Registry& reg, const QString& name) {
    const Table* t = reg.table(name);
    if (!t)
        throw SvError(5, QStringLiteral("ไม่พบตาราง %1 ในโครงสร้างข้อมูล").arg(name), QStringLiteral("CompanyTransfer"));
    return *t;
}

}  // namespace

QString ItemOutcome::text() const {
    switch (status) {
        case Status::NotRun:
            return QStringLiteral("ไม่ได้โอน");
        case Status::NoOption:
            return QStringLiteral("ไม่ได้โอน: ไม่มีทางเลือก (N, S หรือ R)");
        case Status::NotBuilt:
            return QStringLiteral("ไม่ได้โอน: ยังไม่มีการโอนข้อมูลกลุ่มนี้");
        case Status::Copied: {
            QString t =
                kept > 0 ? QStringLiteral("โอนแล้ว (เก็บรหัสที่ยังใช้อยู่ %1 รายการ)").arg(kept) : QStringLiteral("โอนแล้ว");
            if (!leftOut.isEmpty())
                t += QStringLiteral(" แต่ไม่ได้โอนรายการที่เป็นของ %1").arg(leftOut.join(QStringLiteral(", ")));
            return t;
        }
        case Status::RolledBack:
            return QStringLiteral("ยกเลิกทั้งกลุ่ม: %1: %2").arg(step, message);
        case Status::Cancelled:
            return QStringLiteral("ผู้ใช้ยกเลิก: ไม่มีข้อมูลกลุ่มนี้ถูกโอน");
    }
    return QString();
}

CompanyTransfer::CompanyTransfer(Connection& source, LedgerRun& run, const schema::Registry& registry)
    : m_source(source), m_read(&source), m_run(run), m_dest(run.conn()), m_registry(registry) {}

namespace {

// The rows of a source query, a row at a time through the engine's bulk read (a query where
// it has none for bound values), each value read as its registry column binds it: Decimal
// exact, dates with their time, NULL as NULL. The copy engine's source.
class SourceRows final : public CopySource {
public:
    SourceRows(Connection& conn, const Table& t, const QVector<const Column*>& columns, const QString& sql,
               const QVariantList& values)
        : m_table(t), m_columns(columns) {
        QVector<BulkRead::Kind> kinds;
        for (const Column* c : columns) kinds << dump::bulkKind(*c);
        m_bulk = values.isEmpty() ? conn.bulkRead(sql, kinds) : boundRead(conn, sql, values, kinds);
        if (!m_bulk) {
            m_query = conn.Query(sql, values);
            m_query.setForwardOnly(true);
        }
    }
    // The rows in all where told (setRowCount), for the run's progress; -1 when not.
    qint64 rowCount() const override { return m_count; }
    void setRowCount(qint64 n) { m_count = n; }
    // Once past the last row, stays there (a statement stepped again would start over).
    bool next() override {
        if (m_ended) return false;
        m_ended = !(m_bulk ? m_bulk->next() : nextRow(m_query));
        return !m_ended;
    }
    QVariant value(int i) const override {
        const Column& c = *m_columns[i];
        dump::Field f;
        QByteArray text;
        if (m_bulk) {
            if (m_bulk->isNull(i)) return QVariant();
            if (c.type == schema::Type::Blob) return m_bulk->value(i).toByteArray();
            f.v = m_bulk->value(i);
        } else {
            if (m_query.isNull(i)) return QVariant();
            const QVariant v = m_query.value(i);
            if (c.type == schema::Type::Blob) return v.toByteArray();
            if (c.type == schema::Type::DateTime)
                text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            else if (c.type == schema::Type::Money)
                text = decimalFromDb(v).toString().toUtf8();  // a real, a whole or a decimal text
            else if (c.isExactNumber() && v.typeId() == QMetaType::Double)
                text = QString::number(v.toDouble(), 'f', c.scale).toUtf8();  // never "1e-04"
            else
                text = v.toString().toUtf8();
            f.v = text;
        }
        QString why;
        QVariant out = dump::readValue(f, c, &why);
        if (!why.isEmpty())
            throw SvError(5, QStringLiteral("ค่าของฟิลด์ %1 ตาราง %2 อ่านไม่ได้: %3").arg(c.name, m_table.name, why),
                          QStringLiteral("CompanyTransfer"));
        return out;
    }

private:
    const Table& m_table;
    QVector<const Column*> m_columns;
    std::unique_ptr<BulkRead> m_bulk;
    mutable QSqlQuery m_query;
    bool m_ended = false;
    qint64 m_count = -1;
};

// The registry's columns of a table by name, in the order given.
QVector<const Column*> columnsOf(const Table& t, const QStringList& names) {
    QVector<const Column*> out;
    for (const QString& n : names) {
        const Column* c = t.column(n);
        if (!c)
            throw SvError(5, QStringLiteral("ตาราง %1 ไม่มีฟิลด์ %2").arg(t.name, n), QStringLiteral("CompanyTransfer"));
        out << c;
    }
    return out;
}

// "a.x, a.y" (no alias: "x, y").
QString qualified(const QString& alias, const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns) out << (alias.isEmpty() ? c : alias + QLatin1Char('.') + c);
    return out.join(QStringLiteral(", "));
}

// Column pairs equal: "a.x = b.p AND a.y = b.q".
QString equal(const QString& a, const QStringList& left, const QString& b, const QStringList& right) {
    QStringList out;
    for (int i = 0; i < left.size(); ++i) out << QStringLiteral("%1.%2 = %3.%4").arg(a, left[i], b, right[i]);
    return out.join(QStringLiteral(" AND "));
}

// "(x, y)" for several columns, "x" for one: the left side of an IN over a set of keys.
QString tuple(const QString& alias, const QStringList& columns) {
    const QString q = qualified(alias, columns);
    return columns.size() == 1 ? q : QLatin1Char('(') + q + QLatin1Char(')');
}

// A condition with " AND " before it, or nothing.
QString andAlso(const SqlCondition& c) {
    return c.isEmpty() ? QString() : QStringLiteral(" AND (") + c.text + QLatin1Char(')');
}

// The copy engine's declaration of a table read whole: every column from the source's
// column of its name, NULL kept, the step's named rules applied.
CopyMapping mappingOf(const QString& caption, const Table& t, const QVector<NamedRule>& rules) {
    CopyMapping m;
    m.caption = QStringLiteral("%1 ตาราง %2").arg(caption, t.name);
    m.sourceTable = t.name;
    m.destination = t.name;
    m.nullAsEmptyText = false;
    m.typedSource = true;
    for (const Column& c : t.columns) {
        const NamedRule* r = nullptr;
        for (const NamedRule& nr : rules)
            if (nr.column.compare(c.name, Qt::CaseInsensitive) == 0) r = &nr;
        const QVariant zero = c.isExactNumber() ? QVariant::fromValue(Decimal()) : QVariant(qlonglong(0));
        if (!r) {
            m.columns << CopyColumn::from(c.name, c.name);
            continue;
        }
        switch (r->rule) {
            case ColumnRule::TableDefault:
                break;
            case ColumnRule::LeftNull:
                m.columns << CopyColumn::fixed(c.name, QVariant());
                break;
            case ColumnRule::Zero:
                m.columns << CopyColumn::fixed(c.name, zero);
                break;
            case ColumnRule::NullAsZero:
                m.columns << CopyColumn::from(c.name, c.name).withNullAs(zero);
                break;
            case ColumnRule::NullAs:
                m.columns << CopyColumn::from(c.name, c.name).withNullAs(r->value);
                break;
        }
    }
    return m;
}

// A key as compared: folded as codes compare (case-blind) on both engines.
QString foldKey(const QVariantList& row, const QVector<int>& cols) {
    QString k;
    for (int c : cols) {
        const QVariant& v = row[c];
        k += v.isNull() ? QString(QChar(0x1e)) : v.toString().toCaseFolded();
        k += QChar(0x1f);
    }
    return k;
}

QVector<int> columnsAt(const CopyRows& rows, const QStringList& names) {
    QVector<int> out;
    for (const QString& n : names) {
        int found = -1;
        for (int i = 0; i < rows.columns.size(); ++i)
            if (rows.columns[i].compare(n, Qt::CaseInsensitive) == 0) found = i;
        if (found < 0)
            throw SvError(5, QStringLiteral("ตาราง %1 ไม่มีฟิลด์ %2").arg(rows.table->name, n),
                          QStringLiteral("CompanyTransfer"));
        out << found;
    }
    return out;
}

// The date range of a document step, bound.
SqlCondition dateCondition(const QString& column, const std::optional<QDate>& from, const std::optional<QDate>& to) {
    SqlCondition c;
    if (column.isEmpty()) return c;
    QStringList parts;
    if (from) {
        parts << column + QStringLiteral(" >= ?");
        c.values << QDateTime(*from, QTime(0, 0));
    }
    if (to) {
        parts << column + QStringLiteral(" < ?");
        c.values << QDateTime(to->addDays(1), QTime(0, 0));
    }
    c.text = parts.join(QStringLiteral(" AND "));
    return c;
}

// Both conditions (either may be empty).
SqlCondition both(const SqlCondition& a, const SqlCondition& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return SqlCondition{QLatin1Char('(') + a.text + QStringLiteral(") AND (") + b.text + QLatin1Char(')'),
                        a.values + b.values};
}

// The rows of a shared table that are not left to the documents of another item of the run;
// for a catch-up (`catchUp` named), only those that were left to the items named.
SqlCondition notLeftOut(const SharedRows& shared, const QStringList& itemsRun, bool link,
                        const QStringList& catchUp = {}) {
    SqlCondition c;
    if (shared.column.isEmpty() || !link) return c;
    QStringList marks;
    for (const ModuleItem& m : shared.modules)
        if (catchUp.isEmpty() ? itemsRun.contains(m.item) : catchUp.contains(m.item)) {
            marks << QStringLiteral("?");
            c.values << m.module;
        }
    if (!catchUp.isEmpty()) {
        c.text = marks.isEmpty() ? QStringLiteral("1 = 0")
                                 : QStringLiteral("COALESCE(%1, '') IN (%2)").arg(shared.column, marks.join(','));
        return c;
    }
    if (marks.isEmpty()) return c;
    c.text = QStringLiteral("COALESCE(%1, '') NOT IN (%2)").arg(shared.column, marks.join(QLatin1Char(',')));
    if (!shared.always.isEmpty()) {
        c.text = QStringLiteral("(%1) OR (%2)").arg(c.text, shared.always.text);
        c.values += shared.always.values;
    }
    return c;
}

// Whether the step leaves rows to one of the items named.
bool leavesRowsTo(const TransferStep& step, const QStringList& items) {
    for (const ModuleItem& m : step.shared.modules)
        if (items.contains(m.item)) return true;
    return false;
}

// A counter of its declared row moves forward while the number it gives next is held by a
// row of the held table (that of the counter's row, or under `holders`; compared as numbers
// compare: trimmed, case-blind), never back.
void moveCounter(Connection& dest, const CounterRow& r, const QVariant& key, const QString& heldTable,
                 const SqlCondition& holders = {}) {
    QStringList read{r.counter};
    for (const QString& c : {r.gate, r.prefix, r.pattern})
        if (!c.isEmpty()) read << c;
    QSqlQuery row = dest.Query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(read.join(QStringLiteral(", ")), r.table, r.key), {key});
    if (!nextRow(row) || row.isNull(0)) return;
    const QString start = row.value(0).toString();
    int at = 1;
    if (!r.gate.isEmpty() && row.value(at++).toInt() != 1) return;
    QString prefix, pattern;
    if (!r.prefix.isEmpty()) {
        if (row.isNull(at)) return;
        prefix = row.value(at++).toString();
    }
    if (!r.pattern.isEmpty()) pattern = row.value(at++).toString();
    row.finish();
    if (r.blankStays && start.trimmed().isEmpty()) return;
    QStringList where;
    QVariantList values;
    if (!r.heldBy.isEmpty()) {
        where << r.heldBy + QStringLiteral(" = ?");
        values << key;
    }
    if (!holders.isEmpty()) {
        where << QLatin1Char('(') + holders.text + QLatin1Char(')');
        values += holders.values;
    }
    QString sql =
        QStringLiteral("SELECT %1 FROM %2").arg(r.heldNumber, r.heldTable.isEmpty() ? heldTable : r.heldTable);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    QSet<QString> held;
    QSqlQuery q = dest.Query(sql, values);
    while (nextRow(q)) held.insert(q.value(0).toString().trimmed().toCaseFolded());
    QString counter = start;
    for (qsizetype i = 0; i <= held.size() && held.contains((prefix + counter).trimmed().toCaseFolded()); ++i) {
        const QString next = r.pattern.isEmpty() ? DocumentNumbering::nextBookCounter(counter)
                                                 : cRuning::fGetNextDocNO(counter, pattern);
        if (next.isEmpty() || next == counter) break;
        counter = next;
    }
    if (counter != start)
        dest.Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(r.table, r.counter, r.key),
                     {counter, key});
}

// The book counter of every book given.
void moveBookCounters(Connection& dest, const QVector<QVariant>& books) {
    for (const QVariant& book : books) moveCounter(dest, bookCounterRow(), book, QString());
}

// The bookid of every row of a batch, each once.
void collectBooks(const CopyRows& batch, QVector<QVariant>& books) {
    const int at = columnsAt(batch, {QStringLiteral("bookid")}).first();
    for (const QVariantList& r : batch.rows)
        if (!r[at].isNull() && !books.contains(r[at])) books << r[at];
}

// Rows a step reads and writes at a time: about a hundredth of its rows, so that the
// meter moves with the rows, within what a batch holds.
qsizetype batchRows(qint64 total) {
    if (total <= 0) return CopyEngine::kBatchRows;
    return qsizetype(std::clamp<qint64>(total / 100, 32, CopyEngine::kBatchRows));
}

// Takes back from the run's counts the rows counted since `before`: those of an item whose
// transaction was rolled back.
void takeBackRows(LedgerRun& run, const TableCounts& before) {
    const TableCounts now = run.counts();
    for (const TableCount& c : now) {
        qint64 had = 0;
        for (const TableCount& b : before)
            if (b.table.compare(c.table, Qt::CaseInsensitive) == 0) had = b.rows;
        if (c.rows != had) run.addRows(c.table, had - c.rows);
    }
}

// An outcome whose item left nothing: no counts.
ItemOutcome rolledBack(const QString& key, ItemOutcome::Status status) {
    ItemOutcome o;
    o.key = key;
    o.status = status;
    return o;
}

}  // namespace

const AttachedSource* CompanyTransfer::attachedSource() {
    if (m_attachTried) return m_attached.get();
    m_attachTried = true;
    if (m_read->engine() != m_dest.engine() || !m_run.ownsTransaction()) return nullptr;
    // A name the destination lacks would be looked up in the attached source: a destination
    // without every table of the registry takes the per-row road, where it fails as it is.
    for (const Table& t : m_registry.tables())
        if (m_dest.Scalar(m_dest.dialect().tableExistsSql(), {t.name}).toLongLong() <= 0) return nullptr;
    // Read-only, inside the destination's transaction: the source's snapshot, so both
    // connections read the one snapshot. The attachment goes once the run's transaction
    // has ended (a read schema cannot be detached before).
    m_attached = m_dest.dialect().attachSource(m_dest, *m_read, kSourceSchema);
    if (m_attached) m_run.atTransactionEnd([&dest = m_dest, attached = m_attached] { attached->detach(dest); });
    return m_attached.get();
}

void CompanyTransfer::rowsRead(qint64 done, qint64 total) {
    if (!m_hooks || !m_hooks->progress) return;
    const int percent = total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 100;
    if (percent == m_percent) return;
    m_percent = percent;
    m_hooks->progress(m_item, m_step, percent);
}

void CompanyTransfer::freshenStatistics(const QVector<QPair<QString, QStringList>>& tables) {
    const Dialect& d = m_dest.dialect();
    const QString stale = d.staleStatisticsSql();
    if (stale.isEmpty()) return;
    QHash<QString, QStringList> columns;  // each table once, with every column named
    QStringList order;
    for (const auto& [t, named] : tables) {
        const QString k = t.toLower();
        if (m_statisticsSeen.contains(k)) continue;
        if (!columns.contains(k)) order << t;
        for (const QString& c : named)
            if (!columns[k].contains(c, Qt::CaseInsensitive)) columns[k] << c;
    }
    for (const QString& t : order) {
        m_statisticsSeen.insert(t.toLower());
        // Planned for an empty table, a delete joining the staged keys would compare every
        // row with every key.
        if (nextRow(m_dest.Query(stale, {t}))) m_dest.Execute(d.gatherStatisticsSql(t, columns.value(t.toLower())));
    }
}

// One step's copy inside the item's transaction, a method a phase: the keys the step names
// staged, the destination cleared under the option, the rows copied, each linked table
// copied, the counters moved.
class CompanyTransfer::StepCopy {
public:
    StepCopy(CompanyTransfer& t, const TransferStep& step, Option option, const std::optional<QDate>& from,
             const std::optional<QDate>& to, bool link);
    StepResult run();

private:
    QStringList onOf(const LinkedRows& l) const { return l.on.isEmpty() ? m_key : l.on; }
    QString keySet() const {
        return QStringLiteral("(SELECT %1 FROM %2)").arg(m_key.join(QStringLiteral(", ")), kKeys);
    }
    QString where() const { return m_cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_cond.text; }
    bool destinationHolds();
    void stageKeys();
    void countKeys();
    void stageRows(Connection& from, const QString& sql, const QVariantList& values);
    void clear();
    void keepHeld();
    void replaceStaged();
    void keepUsed();
    void deleteLinked(const LinkedRows& l, bool outside, bool unheld);
    bool bySql(const QString& t, const SqlCopyColumns& cols, const QString& alias, const QString& from,
               const QVariantList& values, qint64 total, qint64* written, QVector<QVariant>* books,
               const std::function<void(qint64)>& told);
    void copyRows();
    void copyLinked(const LinkedRows& l);
    QHash<QString, QString> parentsOf(const LinkedRows& l);
    void moveCounters();
    void told(const QString& procedure) const {
        if (m_t.m_hooks && m_t.m_hooks->written) m_t.m_hooks->written(procedure);
    }

    CompanyTransfer& m_t;
    Connection& m_dest;
    CopyEngine m_engine;
    const TransferStep& m_step;
    const Table& m_table;
    const QStringList m_key;
    const Option m_option;
    SqlCondition m_cond;  // the source's rows of the step: those of its range not left to another item
    QVector<const LinkedRows*> m_linked;
    const AttachedSource* m_attached = nullptr;  // the source attached here (SQLite to SQLite), else none
    QSet<QString> m_held;                        // S: the keys the destination holds, passed over with their rows
    QVector<QVariant> m_books;                   // the books of the vouchers written
    bool m_staged = false;                       // the keys' scratch table made
    StepResult m_result;
};

CompanyTransfer::StepCopy::StepCopy(CompanyTransfer& t, const TransferStep& step, Option option,
                                    const std::optional<QDate>& from, const std::optional<QDate>& to, bool link)
    : m_t(t),
      m_dest(t.m_dest),
      m_engine(t.m_run, t.m_registry),
      m_step(step),
      m_table(tableOf(t.m_registry, step.table)),
      m_key(step.key.isEmpty() ? m_table.key : step.key),
      m_option(option),
      m_cond(both(notLeftOut(step.shared, t.m_itemsRun, link, t.m_catchUp), dateCondition(step.dateColumn, from, to))) {
    if (m_key.isEmpty())
        throw SvError(5, QStringLiteral("ตาราง %1 ไม่มีคีย์").arg(m_table.name), QStringLiteral("CompanyTransfer"));
    for (const LinkedRows& l : step.children) m_linked << &l;
    for (const LinkedRows& l : step.owned)
        if (!l.onlyWithLink || link) m_linked << &l;
}

StepResult CompanyTransfer::StepCopy::run() {
    m_t.m_run.checkCancel();
    // Between two SQLite files the source is attached here, and rows go by SQL where they can.
    m_attached = m_t.attachedSource();
    clear();
    copyRows();
    for (const LinkedRows* l : m_linked) copyLinked(*l);
    moveCounters();
    told(m_step.procedure);
    // The staged keys go with the step.
    if (m_staged) m_dest.Execute(QStringLiteral("DROP TABLE ") + kKeys);
    return m_result;
}

// A destination that holds none of the step's rows has nothing to remove.
bool CompanyTransfer::StepCopy::destinationHolds() {
    auto holdsRows = [&](const QString& t, const SqlCondition& where) {
        QSqlQuery q = m_dest.Query(
            QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1").arg(t, where.isEmpty() ? QString() : " WHERE " + where.text),
            where.values);
        return nextRow(q);
    };
    if (holdsRows(m_table.name, {})) return true;
    for (const LinkedRows* l : m_linked)
        if (holdsRows(l->table, l->where)) return true;
    return false;
}

// The keys the step names, staged in a scratch table of the destination that the deletes join.
void CompanyTransfer::StepCopy::stageKeys() {
    QVector<QPair<QString, QStringList>> joined{{m_table.name, m_key}};
    for (const LinkedRows* l : m_linked) {
        joined.append({l->table, onOf(*l)});
        if (!l->via.isEmpty()) joined.append({l->via, l->viaOn + l->viaColumns});
    }
    m_t.freshenStatistics(joined);
    m_dest.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + kKeys);
    QStringList cols;
    for (const Column* c : columnsOf(m_table, m_key))
        cols << c->name + QLatin1Char(' ') + m_dest.dialect().columnType(c->type, c->length, c->scale);
    m_dest.Execute(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(kKeys, cols.join(QStringLiteral(", "))));
    m_staged = true;
    if (m_attached) {
        m_dest.Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 p%5")
                           .arg(m_attached->scratchTable(kKeys), m_key.join(QStringLiteral(", ")),
                                qualified(QStringLiteral("p"), m_key), m_attached->sourceTable(m_table.name), where()),
                       m_cond.values);
        m_t.m_run.checkCancel();
        return;
    }
    stageRows(*m_t.m_read,
              QStringLiteral("SELECT %1 FROM %2 p%3").arg(qualified(QStringLiteral("p"), m_key), m_table.name, where()),
              m_cond.values);
    countKeys();
}

// The staged keys counted for the planner of the deletes that join them. Uncounted, PostgreSQL
// takes the freshly loaded scratch table for a couple of hundred keys and probes the table's
// index once a key, which slows as the table outgrows the server's cache, where one hash join
// reads each of the two once.
void CompanyTransfer::StepCopy::countKeys() {
    const QString sql = m_dest.dialect().gatherStatisticsSql(kKeys, m_key);
    if (!sql.isEmpty()) m_dest.Execute(sql);
}

void CompanyTransfer::StepCopy::stageRows(Connection& from, const QString& sql, const QVariantList& values) {
    SourceRows keys(from, m_table, columnsOf(m_table, m_key), sql, values);
    std::unique_ptr<BulkLoad> load = m_dest.bulkLoad(kKeys, m_key);
    QVector<QVariant> row(m_key.size());
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(kKeys, m_key.join(QStringLiteral(", ")),
                                    QStringList(row.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    qint64 n = 0;
    while (keys.next()) {
        for (int i = 0; i < row.size(); ++i) row[i] = m_dest.dialect().toParam(keys.value(i));
        if (load)
            load->addRow(row.constData(), int(row.size()));
        else
            m_dest.ExecuteReused(insert, QVariantList(row.cbegin(), row.cend()));
        if (++n % CopyEngine::kBatchRows == 0) m_t.m_run.checkCancel();
    }
    if (load) load->finish();
}

// The destination's rows go first, by sets joining the staged keys: S keeps those it
// holds, R (and N on documents) removes them, N on codes empties the table but for codes in use.
void CompanyTransfer::StepCopy::clear() {
    if (!destinationHolds()) return;
    stageKeys();
    if (m_option == Option::Skip)
        keepHeld();
    else if (m_option == Option::Replace || !m_step.dateColumn.isEmpty())
        replaceStaged();
    else
        keepUsed();
    m_result.kept = m_result.keptCodes.size();
    std::sort(m_result.keptCodes.begin(), m_result.keptCodes.end());
}

// S: the keys the destination holds stay, with their linked rows.
void CompanyTransfer::StepCopy::keepHeld() {
    QSqlQuery q =
        m_dest.Query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN %4")
                         .arg(m_key.join(QStringLiteral(", ")), m_table.name, tuple(m_table.name, m_key), keySet()));
    QVector<int> all;
    for (int i = 0; i < m_key.size(); ++i) all << i;
    while (nextRow(q)) {
        QVariantList k;
        for (int i = 0; i < m_key.size(); ++i) k << q.value(i);
        m_held.insert(foldKey(k, all));
    }
    for (const LinkedRows* l : m_linked) deleteLinked(*l, false, true);
}

// R: the keys the source writes go, with their linked rows; N on documents: those of the
// range go too.
void CompanyTransfer::StepCopy::replaceStaged() {
    if (m_option == Option::Clear) {
        m_dest.Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3%4")
                           .arg(kKeys, m_key.join(QStringLiteral(", ")), m_table.name, where()),
                       m_cond.values);
        countKeys();
    }
    for (const LinkedRows* l : m_linked) deleteLinked(*l, false, false);
    m_dest.Execute(
        QStringLiteral("DELETE FROM %1 WHERE %2 IN %3").arg(m_table.name, tuple(m_table.name, m_key), keySet()));
}

// N on codes: the table emptied but for a destination code the source lacks that documents
// use; the linked rows of every other code go with it.
void CompanyTransfer::StepCopy::keepUsed() {
    const bool viewed = !m_step.inUseView.isEmpty() && m_t.m_registry.view(m_step.inUseView);
    if (viewed) {
        QSet<QString> staged;
        QSqlQuery q = m_dest.Query(QStringLiteral("SELECT %1 FROM %2").arg(m_key.first(), kKeys));
        while (nextRow(q)) staged.insert(foldKey({q.value(0)}, {0}));
        q.finish();
        m_result.keptCodes = emptyButUsed(m_dest, m_table.name, m_key.first(), m_step.inUseView,
                                          [&](const QVariant& code) { return !staged.contains(foldKey({code}, {0})); });
    } else {
        m_dest.Execute(QStringLiteral("DELETE FROM ") + m_table.name);
    }
    if (m_result.keptCodes.isEmpty()) {
        for (const LinkedRows* l : m_linked) {
            QString sql = QStringLiteral("DELETE FROM ") + l->table;
            if (!l->where.isEmpty()) sql += QStringLiteral(" WHERE ") + l->where.text;
            m_dest.Execute(sql, l->where.values);
        }
        return;
    }
    // The kept keys are the set now: the linked rows of every other key go.
    m_dest.Execute(QStringLiteral("DELETE FROM ") + kKeys);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(kKeys, m_key.first());
    for (const QString& k : m_result.keptCodes) m_dest.ExecuteReused(insert, {k});
    for (const LinkedRows* l : m_linked) deleteLinked(*l, true, false);
}

// The linked rows of the keys staged (`outside`: of every key but those); `unheld`: only of
// keys the destination's table does not hold.
void CompanyTransfer::StepCopy::deleteLinked(const LinkedRows& l, bool outside, bool unheld) {
    const QString in = outside ? QStringLiteral("NOT ") : QString();
    QString sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(l.table);
    QVariantList values = l.where.values;
    if (!l.where.isEmpty()) sql += QLatin1Char('(') + l.where.text + QStringLiteral(") AND ");
    // The alias and columns naming the step's key.
    const QString alias = l.via.isEmpty() ? l.table : QStringLiteral("v");
    const QStringList named = l.via.isEmpty() ? onOf(l) : l.viaOn;
    QString test = QStringLiteral("%1(%2 IN %3)").arg(in, tuple(alias, named), keySet());
    if (unheld)
        test += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 p WHERE %2)")
                    .arg(m_table.name, equal(QStringLiteral("p"), m_key, alias, named));
    if (l.via.isEmpty()) {
        sql += test;
    } else {
        // Named by the destination's rows of the other table under the keys.
        QString inner =
            QStringLiteral("SELECT %1 FROM %2 v WHERE ").arg(qualified(QStringLiteral("v"), l.viaColumns), l.via);
        if (!l.viaWhere.isEmpty()) inner += QLatin1Char('(') + l.viaWhere.text + QStringLiteral(") AND ");
        values += l.viaWhere.values;
        sql += QStringLiteral("%1 IN (%2%3)").arg(tuple(l.table, l.on), inner, test);
    }
    m_dest.Execute(sql, values);
    m_t.m_run.checkCancel();
}

// A table's rows by SQL from the attached source, behind a savepoint: false, with nothing
// written, where the engine refuses a batch, so that the per-row road writes them or
// names the row to blame. The bookid of every row written into *books where asked.
bool CompanyTransfer::StepCopy::bySql(const QString& t, const SqlCopyColumns& cols, const QString& alias,
                                      const QString& from, const QVariantList& values, qint64 total, qint64* written,
                                      QVector<QVariant>* books, const std::function<void(qint64)>& told) {
    Transaction savepoint(m_dest);
    qint64 n = 0;
    try {
        n = m_attached->copy(m_dest, t, cols, t, alias, from, values, batchRows(total), [&](qint64 done) {
            m_t.m_run.rows(done, total);
            if (told) told(done);
            m_t.m_run.checkCancel();
        });
    } catch (const SvError&) {
        if (!m_attached->refusalLeavesTransaction(m_dest.lastErrorCode())) throw;
        return false;
    }
    if (books) {
        QSqlQuery q = m_dest.Query(QStringLiteral("SELECT DISTINCT %1.bookid%2").arg(alias, from), values);
        while (nextRow(q))
            if (!q.isNull(0) && !books->contains(q.value(0))) *books << q.value(0);
    }
    savepoint.commit();
    if (n > 0) m_t.m_run.addRows(t, n);
    if (written) *written += n;
    return true;
}

// The source's rows, a batch at a time, but for the keys S keeps.
void CompanyTransfer::StepCopy::copyRows() {
    const qint64 count =
        m_t.m_read->Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 p%2").arg(m_table.name, where()), m_cond.values)
            .toLongLong();
    QVector<QVariant>* books = m_step.counter == CounterRule::VoucherBooks ? &m_books : nullptr;
    const CopyMapping mapping = mappingOf(m_step.caption, m_table, m_step.rules);
    if (m_attached && m_held.isEmpty() && m_step.counter != CounterRule::BookCounter)
        if (const std::optional<SqlCopyColumns> cols =
                sqlColumnsOf(mapping, m_t.m_registry, *m_attached, m_dest.dialect(), QStringLiteral("p")))
            if (bySql(m_table.name, *cols, QStringLiteral("p"),
                      QStringLiteral(" FROM %1 p WHERE %2")
                          .arg(m_attached->sourceTable(m_table.name),
                               m_cond.isEmpty() ? QStringLiteral("1 = 1")
                                                : QLatin1Char('(') + m_cond.text + QLatin1Char(')')),
                      m_cond.values, count, &m_result.written, books, [&](qint64 done) { m_t.rowsRead(done, count); }))
                return;
    const QStringList names = mapping.sourceColumns();
    SourceRows rows(
        *m_t.m_read, m_table, columnsOf(m_table, names),
        QStringLiteral("SELECT %1 FROM %2 p%3 ORDER BY %4")
            .arg(qualified(QStringLiteral("p"), names), m_table.name, where(), qualified(QStringLiteral("p"), m_key)),
        m_cond.values);
    rows.setRowCount(count);
    qint64 rowNo = 0;
    // The keys S keeps are not written.
    std::function<bool(const CopyRows&, qsizetype)> unheld;
    if (!m_held.isEmpty())
        unheld = [this, at = QVector<int>()](const CopyRows& batch, qsizetype i) mutable {
            if (at.isEmpty()) at = columnsAt(batch, m_key);
            return !m_held.contains(foldKey(batch.rows[i], at));
        };
    for (;;) {
        const qint64 before = rowNo;
        const CopyRows batch = m_engine.copySome(mapping, rows, batchRows(count), &rowNo, unheld);
        if (rowNo == before) break;
        m_result.written += batch.rows.size();
        if (m_step.counter == CounterRule::BookCounter) {
            QVector<QVariant> written;
            collectBooks(batch, written);
            moveBookCounters(m_dest, written);
        }
        if (books) collectBooks(batch, *books);
        m_t.rowsRead(rowNo, count);
        m_t.m_run.checkCancel();
    }
}

// S through another table: the parent key of each linked key, as the source's rows of that
// table name them.
QHash<QString, QString> CompanyTransfer::StepCopy::parentsOf(const LinkedRows& l) {
    QHash<QString, QString> parentOf;
    QVector<int> viaKey, viaNamed;
    for (int i = 0; i < l.viaOn.size(); ++i) viaKey << i;
    for (int i = 0; i < l.viaColumns.size(); ++i) viaNamed << int(l.viaOn.size()) + i;
    QString text = QStringLiteral("SELECT %1 FROM %2").arg((l.viaOn + l.viaColumns).join(QStringLiteral(", ")), l.via);
    if (!l.viaWhere.isEmpty()) text += QStringLiteral(" WHERE ") + l.viaWhere.text;
    QSqlQuery q = m_t.m_read->Query(text, l.viaWhere.values);
    while (nextRow(q)) {
        QVariantList r;
        for (int i = 0; i < viaKey.size() + viaNamed.size(); ++i) r << q.value(i);
        parentOf.insert(foldKey(r, viaNamed), foldKey(r, viaKey));
    }
    return parentOf;
}

// The linked rows whose parent the step reads: by their key, or through another table.
void CompanyTransfer::StepCopy::copyLinked(const LinkedRows& l) {
    const Table& lt = tableOf(m_t.m_registry, l.table);
    const QStringList on = onOf(l);
    // The tables read: the source's own, or those of the source attached here.
    auto fromOf = [&](const AttachedSource* attached) {
        auto in = [attached](const QString& t) { return attached ? attached->sourceTable(t) : t; };
        QString sql = QStringLiteral(" FROM %1 c WHERE ").arg(in(lt.name));
        if (!l.where.isEmpty()) sql += QLatin1Char('(') + l.where.text + QStringLiteral(") AND ");
        if (l.via.isEmpty())
            return sql + QStringLiteral("EXISTS (SELECT 1 FROM %1 p WHERE %2%3)")
                             .arg(in(m_table.name), equal(QStringLiteral("p"), m_key, QStringLiteral("c"), on),
                                  andAlso(m_cond));
        return sql + QStringLiteral("EXISTS (SELECT 1 FROM %1 v WHERE %2%3 AND EXISTS (SELECT 1 FROM %4 p WHERE %5%6))")
                         .arg(in(l.via), equal(QStringLiteral("v"), l.viaColumns, QStringLiteral("c"), l.on),
                              andAlso(l.viaWhere), in(m_table.name),
                              equal(QStringLiteral("p"), m_key, QStringLiteral("v"), l.viaOn), andAlso(m_cond));
    };
    QVariantList values = l.where.values;
    if (!l.via.isEmpty()) values += l.viaWhere.values;
    values += m_cond.values;
    QVector<QVariant> books;
    QVector<QVariant>* booksAsked = l.counter == CounterRule::VoucherBooks ? &books : nullptr;
    bool copied = false;
    const CopyMapping lm = mappingOf(m_step.caption, lt, l.rules);
    if (m_attached && m_held.isEmpty())
        if (const std::optional<SqlCopyColumns> cols =
                sqlColumnsOf(lm, m_t.m_registry, *m_attached, m_dest.dialect(), QStringLiteral("c"))) {
            // Most steps own none of a shared table's rows: one look, by the table's key where
            // its condition leads it, spares a scan of the table in batches.
            const QString from = fromOf(m_attached);
            bool owns = true;
            try {
                owns = nextRow(m_dest.Query(QStringLiteral("SELECT 1") + from + QStringLiteral(" LIMIT 1"), values));
            } catch (const SvError&) {
                // Refused as the copy would be: the copy's own road names it.
                if (!m_attached->refusalLeavesTransaction(m_dest.lastErrorCode())) throw;
            }
            copied = !owns || bySql(lt.name, *cols, QStringLiteral("c"), from, values, -1, nullptr, booksAsked, {});
        }
    if (!copied) {
        const QHash<QString, QString> parentOf =
            !l.via.isEmpty() && !m_held.isEmpty() ? parentsOf(l) : QHash<QString, QString>();
        const QStringList names = lm.sourceColumns();
        SourceRows rows(*m_t.m_read, lt, columnsOf(lt, names),
                        QStringLiteral("SELECT ") + qualified(QStringLiteral("c"), names) + fromOf(nullptr), values);
        qint64 rowNo = 0;
        // The rows of the keys S keeps are not written.
        std::function<bool(const CopyRows&, qsizetype)> unheld;
        if (!m_held.isEmpty())
            unheld = [&, at = QVector<int>()](const CopyRows& batch, qsizetype i) mutable {
                if (at.isEmpty()) at = columnsAt(batch, l.via.isEmpty() ? on : l.on);
                const QString k = foldKey(batch.rows[i], at);
                return !m_held.contains(l.via.isEmpty() ? k : parentOf.value(k));
            };
        for (;;) {
            const qint64 before = rowNo;
            const CopyRows batch = m_engine.copySome(lm, rows, CopyEngine::kBatchRows, &rowNo, unheld);
            if (rowNo == before) break;
            if (booksAsked) collectBooks(batch, books);
            m_t.m_run.checkCancel();
        }
    }
    if (booksAsked) moveBookCounters(m_dest, books);
    told(m_step.procedure + QLatin1Char('/') + l.table);
}

// The table's numbering, its books' and its series' counters past what the step wrote.
void CompanyTransfer::StepCopy::moveCounters() {
    for (const Column& c : m_table.columns)
        if (c.identity && m_result.written > 0) {
            const QString sql = m_dest.dialect().resetIdentitySql(m_table.name, c.name);
            if (!sql.isEmpty()) m_dest.Execute(sql);
        }
    if (m_step.counter == CounterRule::VoucherBooks) moveBookCounters(m_dest, m_books);
    // A document's next save takes a version past every one the step wrote, and past every
    // stamp the source gave (a window may show one of a document gone since).
    if (m_result.written > 0 && m_table.column(QStringLiteral("docversion")))
        schema::keepVersionStampsAhead(m_dest, schema::lastVersionStamp(*m_t.m_read));
    if (m_result.written > 0)
        for (const SeriesCounter& c : m_step.series)
            moveCounter(m_dest, seriesCounterRow(), cRuning::fGetRuningID(c.series), m_table.name, c.holders);
}

StepResult CompanyTransfer::copyStep(const TransferStep& step, Option option, const std::optional<QDate>& from,
                                     const std::optional<QDate>& to, bool link) {
    return StepCopy(*this, step, option, from, to, link).run();
}

QVector<ItemOutcome> CompanyTransfer::run(const QVector<TransferRow>& rows, bool link, const Hooks& hooks) {
    QVector<ItemOutcome> out;
    // One snapshot of the source for the whole run, which keeps no writer of the source
    // out; nothing is written there. The destination may read it attached until the run's
    // transaction ends, so it goes then.
    std::shared_ptr<ReadSnapshot> snapshot = m_source.readSnapshot();
    struct Reading {
        CompanyTransfer& t;
        std::shared_ptr<ReadSnapshot>& s;
        ~Reading() {
            t.m_read = &t.m_source;
            t.m_hooks = nullptr;
            if (t.m_attachTried && t.m_attached)
                t.m_run.atTransactionEnd([held = std::move(s)]() mutable { held.reset(); });
        }
    } reading{*this, snapshot};
    m_read = &snapshot->conn();
    m_hooks = &hooks;
    bool stopped = false;
    m_itemsRun.clear();
    for (const TransferRow& row : rows)
        if (row.ticked && optionOfLetter(row.option) && !stepsOf(row.key).isEmpty()) m_itemsRun << row.key;
    refuseUnstorableTexts(rows, link);
    for (const TransferRow& row : rows) {
        ItemOutcome o;
        o.key = row.key;
        const std::optional<Option> option = optionOfLetter(row.option);
        const QVector<TransferStep>& steps = stepsOf(row.key);
        if (stopped || !row.ticked) {
            o.status = ItemOutcome::Status::NotRun;
        } else if (!option) {
            o.status = ItemOutcome::Status::NoOption;
        } else if (steps.isEmpty()) {
            o.status = ItemOutcome::Status::NotBuilt;
        } else {
            const TransferStep* current = nullptr;
            auto failedStep = [&] {
                return current ? QStringLiteral("%1 (%2)").arg(current->caption, current->procedure) : QString();
            };
            const TableCounts countsBefore = m_run.counts();
            try {
                QVector<const TransferStep*> all;
                for (const TransferStep& s : steps) all << &s;
                copyItem(row, *option, all, link, o, current);
                o.status = ItemOutcome::Status::Copied;
            } catch (const RunCancel&) {
                takeBackRows(m_run, countsBefore);
                o = rolledBack(row.key, ItemOutcome::Status::Cancelled);
                stopped = true;
            } catch (const SvError& e) {
                takeBackRows(m_run, countsBefore);
                o = rolledBack(row.key, ItemOutcome::Status::RolledBack);
                o.step = failedStep();
                o.message = e.description();
            } catch (const std::exception& e) {
                takeBackRows(m_run, countsBefore);
                o = rolledBack(row.key, ItemOutcome::Status::RolledBack);
                o.step = failedStep();
                o.message = QString::fromLocal8Bit(e.what());
            }
        }
        out << o;
    }
    // The cancel took back the item under way; the items before it stand with the run.
    m_run.setCancelFlag(nullptr);
    catchUp(rows, link, out);
    keepOpenDebts();
    return out;
}

void CompanyTransfer::keepOpenDebts() {
    // A debt copied settled in its own company is open here while the lines that settled it
    // stay there, and lines copied here may settle a debt this company held before.
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const QString p = debtTablePrefix(side);
        const QString own = side == Side::Sales ? QStringLiteral("ar") : QStringLiteral("ap");
        const QStringList tables{
            p + QStringLiteral("beginterm"), p + QStringLiteral("create") + own, p + QStringLiteral("adjust") + own,
            side == Side::Sales ? QStringLiteral("tb_ar_receipt_sub") : QStringLiteral("tb_ap_payment_sub")};
        const TableCounts& counts = m_run.counts();
        if (std::any_of(counts.cbegin(), counts.cend(), [&](const TableCount& c) {
                return c.rows > 0 && tables.contains(c.table, Qt::CaseInsensitive);
            }))
            KeptOpenDebts(m_dest, side).keepAll();
    }
}

void CompanyTransfer::refuseUnstorableTexts(const QVector<TransferRow>& rows, bool link) {
    const Dialect& d = m_read->dialect();
    QStringList tables;
    const auto add = [&](const QString& table) {
        if (!tables.contains(table, Qt::CaseInsensitive)) tables << table;
    };
    for (const TransferRow& row : rows) {
        if (!m_itemsRun.contains(row.key)) continue;
        for (const TransferStep& s : stepsOf(row.key)) {
            add(s.table);
            for (const LinkedRows& l : s.children) add(l.table);
            for (const LinkedRows& l : s.owned)
                if (!l.onlyWithLink || link) add(l.table);
        }
    }
    for (const QString& name : tables) {
        const schema::Table& t = tableOf(m_registry, name);
        QStringList texts, holds;
        for (const schema::Column& c : t.columns) {
            const QString cond = c.isText() ? d.textHoldsNulSql(c.name) : QString();
            if (cond.isEmpty()) continue;
            texts << c.name;
            holds << cond;
        }
        if (holds.isEmpty()) continue;
        const QStringList shown = t.key + texts;
        QSqlQuery q =
            m_read->Query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
                              .arg(shown.join(QStringLiteral(", ")), t.name, holds.join(QStringLiteral(" OR "))));
        if (!nextRow(q)) continue;
        QStringList key;
        for (qsizetype i = 0; i < t.key.size(); ++i) key << textFromDb(q.value(int(i))).trimmed();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString text = textFromDb(q.value(int(t.key.size() + i)));
            const QString odd = unstorableCharacters(
                text, QStringLiteral("ค่าของฟิลด์ %1 ตาราง %2 แถว %3")
                          .arg(texts[i], t.name, key.isEmpty() ? text : key.join(QStringLiteral(", "))));
            if (!odd.isEmpty())
                throw RunRefusal(odd.trimmed() + QStringLiteral("\nจึงยังไม่ได้โอนข้อมูลใด ๆ โปรดแก้ไขข้อมูลต้นทางก่อน.."));
        }
    }
}

void CompanyTransfer::copyItem(const TransferRow& row, Option option, const QVector<const TransferStep*>& steps,
                               bool link, ItemOutcome& o, const TransferStep*& current) {
    // The item's own transaction within the run's: it stands or goes whole.
    Transaction tx(m_dest);
    m_statisticsSeen.clear();
    if (option == Option::Clear && !row.from && !row.to && m_catchUp.isEmpty()) clearModuleRows(row.key, link);
    for (const TransferStep* s : steps) {
        current = s;
        m_run.checkCancel();
        m_item = row.text;
        m_step = s->caption;
        m_percent = -1;
        rowsRead(0, 1);
        const StepResult r = copyStep(*s, option, row.from, row.to, link);
        rowsRead(1, 1);
        o.count += r.written;
        o.kept += r.kept;
    }
    if (m_hooks && m_hooks->progress) m_hooks->progress(row.text, QString(), 100);
    // A cancel asked during the last step still takes the item back.
    m_run.checkCancel();
    tx.commit();
}

// N over the whole range: the destination's rows of the item's module in the shared tables go
// first, those that belong to no document with them. Rows another item brings without links
// stay to it.
void CompanyTransfer::clearModuleRows(const QString& item, bool link) {
    const ItemCleanUp& c = cleanUpOf(item);
    for (const ModuleRows& r : c.rows)
        if (link || !r.onlyWithLink) {
            m_dest.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(r.table, r.column), {c.module});
            m_run.checkCancel();
        }
}

// The rows of shared tables a committed item left to a later item that did not commit are
// copied by the item that left them, as a run without the later item would have: each such
// item's leaving steps again, over those rows only, a transaction of their own. Where that
// fails, the item's line names the items whose rows stayed behind.
void CompanyTransfer::catchUp(const QVector<TransferRow>& rows, bool link, QVector<ItemOutcome>& out) {
    if (!link) return;
    QStringList missing;
    for (const ItemOutcome& o : out)
        if (o.status != ItemOutcome::Status::Copied && m_itemsRun.contains(o.key)) missing << o.key;
    if (missing.isEmpty()) return;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        ItemOutcome& o = out[i];
        if (o.status != ItemOutcome::Status::Copied) continue;
        QVector<const TransferStep*> leaving;
        QStringList to;
        for (const TransferStep& s : stepsOf(rows[i].key))
            if (leavesRowsTo(s, missing)) {
                leaving << &s;
                for (const ModuleItem& m : s.shared.modules)
                    if (missing.contains(m.item) && !to.contains(m.item)) to << m.item;
            }
        if (leaving.isEmpty()) continue;
        const TableCounts countsBefore = m_run.counts();
        m_catchUp = to;
        ItemOutcome more;
        const TransferStep* current = nullptr;
        try {
            copyItem(rows[i], *optionOfLetter(rows[i].option), leaving, link, more, current);
            o.count += more.count;
        } catch (const std::exception&) {
            takeBackRows(m_run, countsBefore);
            for (const QString& k : to) o.leftOut << transferResultText(k);
        }
        m_catchUp.clear();
    }
}

// ---- checks ---------------------------------------------------------------------------------

bool sameDatabase(Connection& a, Connection& b) { return a.engine() == b.engine() && a.dialect().sameDatabase(a, b); }

Structure structureOf(Connection& conn, QString* version) {
    const QString v = uf_get_dbversion(conn).trimmed();
    if (version) *version = v;
    const QVersionNumber have = QVersionNumber::fromString(v);
    const QVersionNumber ours = QVersionNumber::fromString(schema::kStructureVersion);
    if (v.isEmpty() || have.isNull()) return Structure::Unknown;
    if (have < ours) return Structure::Older;
    if (have > ours) return Structure::Newer;
    try {
        return structureIsCurrent(conn) ? Structure::Current : Structure::Older;
    } catch (...) {
        return Structure::Unknown;
    }
}

QString olderStructureQuestion(const QString& version) {
    const QString v = version.trimmed();
    const QString ask = QStringLiteral("\nต้องการปรับปรุงโครงสร้างข้อมูลปลายทางก่อนโอน ใช่หรือไม่ ?");
    if (QVersionNumber::fromString(v) == QVersionNumber::fromString(schema::kStructureVersion))
        return QStringLiteral("โครงสร้างข้อมูลปลายทางเป็นรุ่น %1 เท่ากับโปรแกรม แต่ยังปรับปรุงไม่ครบ").arg(v) + ask;
    return QStringLiteral("โครงสร้างข้อมูลปลายทาง (รุ่น %1) เก่ากว่าโปรแกรม (รุ่น %2)").arg(v, schema::kStructureVersion) + ask;
}

}  // namespace transfer
