/*
 * Rows of a forward-read source become checked values for one registry table and are loaded batch
 * by batch within the run's transaction. readRows does the checking for both ways in: read or
 * readSome followed by write, which holds the rows first, and copySome, which feeds each row to an
 * open load as it arrives. Both ways load behind a nested transaction; when the load is refused
 * they roll it back and blameRow replays the rows one at a time to find the culprit. sqlColumnsOf
 * turns the same mapping into SQL expressions, and emptyButUsed clears the destination beforehand.
 */
#include "upkeep/copying/CopyEngine.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/RowInserts.h"
#include "runs/ColumnValue.h"
#include "runs/LedgerRun.h"
#include "schema/SchemaRegistry.h"
#include "upkeep/DumpCodec.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

CopyColumn CopyColumn::from(const QString& destination, const QString& source, bool trimmed, bool required) {
    CopyColumn c;
    c.destination = destination;
    c.source = source;
    c.trimmed = trimmed;
    c.required = required;
    return c;
}

// The source name stays empty, which is how readRows and sqlColumnsOf tell a constant from a
// column to be read.
CopyColumn CopyColumn::fixed(const QString& destination, const QVariant& value) {
    CopyColumn c;
    c.destination = destination;
    c.constant = value;
    return c;
}

// Changes a copy and leaves this column as it was, so calls can be chained:
// from(...).with(firstChar()).withNullAs(value).
CopyColumn CopyColumn::with(Rule r) const {
    CopyColumn c = *this;
    c.rule = std::move(r);
    return c;
}

CopyColumn CopyColumn::withNullAs(const QVariant& value) const {
    CopyColumn c = *this;
    c.nullAs = value;
    return c;
}

// Outer blanks still count, since the rule runs before any trimming: with n = 5, "AB12345" gives
// "12345", but "12345" followed by two blanks gives "345" and those blanks, trimmed later to
// "345".
CopyColumn::Rule lastChars(int n) {
    return {QStringLiteral("RIGHT(%1)").arg(n), [n](const QVariant& v) {
                if (v.isNull()) return v;
                const QString s = v.toString();
                return QVariant(s.size() <= n ? s : s.right(n));
            }};
}

CopyColumn::Rule firstChar() {
    return {QStringLiteral("LEFT(1)"), [](const QVariant& v) {
                if (v.isNull()) return v;
                return QVariant(v.toString().trimmed().left(1));
            }};
}

// A name's position in this list is the index by which readRows asks the source for its value, so
// the source must be opened with the columns in this same order.
QStringList CopyMapping::sourceColumns() const {
    QStringList out;
    for (const CopyColumn& c : columns)
        if (!c.source.isEmpty() && !out.contains(c.source, Qt::CaseInsensitive)) out << c.source;
    return out;
}

// A row of 0 or less gives a message with caption and reason alone; a column passed with it, as
// for an unknown destination column, is then found only in the column field.
CopyFailure::CopyFailure(const QString& caption_, qint64 sourceRow_, const QString& column_, const QString& why)
    : SvError(SvError::TypeMismatch,
              sourceRow_ <= 0 ? QStringLiteral("%1: %2").arg(caption_, why)
              : column_.isEmpty()
                  ? QStringLiteral("%1 แถวที่ %2: %3").arg(caption_).arg(sourceRow_).arg(why)
                  : QStringLiteral("%1 แถวที่ %2 คอลัมน์ %3: %4").arg(caption_).arg(sourceRow_).arg(column_, why),
              QStringLiteral("CopyEngine")),
      caption(caption_),
      sourceRow(sourceRow_),
      column(column_) {}

QString CopyRows::keyOf(qsizetype row) const {
    QString key;
    for (int k : keyColumns) {
        key += rows[row][k].toString().toCaseFolded();
        // The separator keeps composite keys apart: "A" with "BC" and "AB" with "C" would
        // otherwise both join to the same text.
        key += QChar(0x1f);
    }
    return key;
}

CopyEngine::CopyEngine(LedgerRun& run, const schema::Registry& registry) : m_run(run), m_registry(registry) {}

CopyRows CopyEngine::read(const CopyMapping& m, CopySource& source) {
    // A limit of -1 reads to the end of the source, and the single pass lets repeated keys be
    // found across all rows.
    qint64 row = 0;
    CopyRows out;
    readRows(m, source, -1, &row, true, out);
    return out;
}

CopyRows CopyEngine::readSome(const CopyMapping& m, CopySource& source, qsizetype most, qint64* row) {
    CopyRows out;
    // Keys are not compared, because readRows remembers them for one call only and would miss a
    // repeat from an earlier batch.
    readRows(m, source, most, row, false, out);
    return out;
}

namespace {

// The rows `keep` takes, in order.
CopyRows picked(const CopyRows& rows, const std::function<bool(const CopyRows&, qsizetype)>& keep) {
    if (!keep) return rows;
    // Copied whole for the table, columns and key indexes; the two row lists are then refilled
    // together, since sourceRows[i] must stay the number of rows[i].
    CopyRows out = rows;
    out.rows.clear();
    out.sourceRows.clear();
    for (qsizetype i = 0; i < rows.rows.size(); ++i)
        if (keep(rows, i)) {
            out.rows << rows.rows[i];
            out.sourceRows << rows.sourceRows[i];
        }
    return out;
}

}  // namespace

CopyRows CopyEngine::copySome(const CopyMapping& m, CopySource& source, qsizetype most, qint64* row,
                              const std::function<bool(const CopyRows&, qsizetype)>& keep) {
    Connection& conn = m_run.conn();
    const Dialect& dialect = conn.dialect();
    const schema::Table* table = m_registry.table(m.destination);
    // Only columns the table knows are gathered, so a count short of the mapping's shows an
    // unknown one and sends the call down the readSome path, where readRows raises the failure.
    QStringList columns;
    for (const CopyColumn& c : m.columns)
        if (const schema::Column* col = table ? table->column(c.destination) : nullptr) columns << col->name;
    // A server loads a batch while it is read; SQLite, in this process, loads it whole in
    // groups of rows (and a mapping the read refuses is refused there).
    if (!dialect.bulkLoadRunsAside() || !table || columns.size() != m.columns.size()) {
        const CopyRows read = readSome(m, source, most, row);
        if (read.rows.isEmpty()) return read;
        CopyRows batch = picked(read, keep);
        write(m, batch);
        return batch;
    }
    // Kept to tell the end of the source from a batch that `keep` emptied: both return no rows,
    // but only the latter moves *row on.
    const qint64 first = *row;
    const int width = int(columns.size());
    CopyRows out;
    QVector<QVariant> params(width);
    // The batch behind a savepoint, as write() loads it.
    conn.BeginTrans();
    std::unique_ptr<BulkLoad> load;
    // A refusal of the load's names its row; the source's own failures go on as they are.
    bool loading = true;
    try {
        load = conn.bulkLoad(table->name, columns);
        loading = false;
        readRows(
            m, source, most, row, false, out,
            [&](CopyRows& rows) {
                // readRows calls this straight after appending, so the newest row is the last one.
                // A row turned away leaves both lists, which keeps `out` equal to what the load
                // was given and makes a later replay exact.
                const qsizetype at = rows.rows.size() - 1;
                if (keep && !keep(rows, at)) {
                    rows.rows.removeLast();
                    rows.sourceRows.removeLast();
                    return;
                }
                const QVariantList& r = rows.rows[at];
                for (int i = 0; i < width; ++i) params[i] = dialect.toParam(r[i]);
                // Raised only around calls on the load, so an SvError from the source or from
                // `keep` is not mistaken for a refused row. The row is already in `out`, so the
                // replay includes it.
                loading = true;
                load->addRow(params.constData(), width);
                loading = false;
            },
            false);
        if (out.rows.isEmpty()) {
            // With no row kept the load is dropped unfinished. On each way out of this block the
            // load is destroyed before the transaction is closed, so that it is not still open on
            // the connection at that point.
            load.reset();
            conn.RollbackTrans();
        } else {
            // finish() can also bring the refusal of a row sent earlier, so the flag is up again
            // here.
            loading = true;
            load->finish();
            load.reset();
            conn.CommitTrans();
        }
    } catch (const CopyFailure&) {
        // A CopyFailure is an SvError too, so it must be caught ahead of that handler; it already
        // names its row and needs no replay.
        load.reset();
        conn.RollbackTrans();
        throw;
    } catch (const DbConnectionLost&) {
        // Told as it is: no row is to blame.
        load.reset();
        conn.RollbackTrans();
        throw;
    } catch (const SvError& batch) {
        load.reset();
        conn.RollbackTrans();
        if (!loading) throw;
        blameRow(m, out, 0, out.rows.size(), batch);
    } catch (...) {
        load.reset();
        conn.RollbackTrans();
        throw;
    }
    if (*row == first) return out;
    // Progress counts the rows read, while the run's total for the table counts only the rows
    // written; with 100 read and 30 turned away, 70 are added.
    m_run.rows(*row, source.rowCount());
    m_run.addRows(m.destination, out.rows.size());
    return out;
}

namespace {

// The INSERT of one row of the rows' columns, its values bound.
QString oneRowInsert(const CopyRows& rows) {
    // One mark per column, in column order: columns A and B give "INSERT INTO T (A, B) VALUES (?,
    // ?)".
    QStringList marks;
    for (qsizetype i = 0; i < rows.columns.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(rows.table->name, rows.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

}  // namespace

// The caller must have rolled the batch back first, or the replay would meet its own rows. No
// savepoint is opened here, so rows that go in before the refused one are left to whoever handles
// the failure. If rows from..from+2 go in and the next is refused, sourceRows[from + 3] is named.
void CopyEngine::blameRow(const CopyMapping& m, const CopyRows& rows, qsizetype from, qsizetype count,
                          const SvError& batch) {
    const QString insert = oneRowInsert(rows);
    Connection& conn = m_run.conn();
    for (qsizetype r = from; r < from + count; ++r) {
        try {
            conn.ExecuteReused(insert, rows.rows[r]);
        } catch (const SvError& e) {
            throw CopyFailure(m.caption, rows.sourceRows[r], QString(), e.description());
        }
    }
    // Reached when each row goes in alone though the batch did not: the batch's own error is told
    // against its first row, or against no row when the batch is empty.
    throw CopyFailure(m.caption, count > 0 ? rows.sourceRows[from] : 0, QString(), batch.description());
}

void CopyEngine::readRows(const CopyMapping& m, CopySource& source, qsizetype most, qint64* rowNo, bool compareKeys,
                          CopyRows& out, const std::function<void(CopyRows&)>& each, bool tellRows) {
    out.table = m_registry.table(m.destination);
    if (!out.table)
        throw CopyFailure(m.caption, 0, QString(), QStringLiteral("ไม่มีตาราง %1 ในฐานข้อมูล").arg(m.destination));
    const QStringList sources = m.sourceColumns();
    QVector<const schema::Column*> columns;
    QVector<int> sourceIndex;
    for (const CopyColumn& c : m.columns) {
        const schema::Column* col = out.table->column(c.destination);
        if (!col)
            throw CopyFailure(m.caption, 0, c.destination,
                              QStringLiteral("ไม่มีคอลัมน์ %1 ในตาราง %2").arg(c.destination, m.destination));
        columns << col;
        out.columns << col->name;
        // -1 marks a constant, which is taken from the mapping and not asked of the source.
        sourceIndex << (c.source.isEmpty() ? -1 : int(sources.indexOf(c.source)));
    }
    // Indexes follow the order of the table's key, and key columns the mapping does not list are
    // passed over. The first index found is the one a duplicate is reported under.
    for (const QString& k : out.table->key) {
        const int i = int(out.columns.indexOf(k));
        if (i >= 0) out.keyColumns << i;
    }
    const qint64 total = source.rowCount();
    // Only a size to reserve: the batch limit if there is one, else the source's count; an unknown
    // count of -1 reserves nothing.
    const qint64 expected = most >= 0 ? qint64(most) : total;
    if (expected > 0) {
        out.rows.reserve(expected);
        out.sourceRows.reserve(expected);
    }
    // Folded key to the source row that first held it, so that a duplicate can name both rows.
    QHash<QString, qint64> keys;
    qint64& row = *rowNo;
    // `most` counts the rows read, those `each` leaves out among them.
    for (qsizetype read = 0; (most < 0 || read < most) && source.next(); ++read) {
        // The limit is tested before next(), so a full batch does not consume the row that belongs
        // to the following call.
        ++row;
        if (const qint64 numbered = source.sourceRow()) row = numbered;
        QVariantList values;
        values.reserve(m.columns.size());
        for (int i = 0; i < m.columns.size(); ++i) {
            const CopyColumn& c = m.columns[i];
            // The order of the steps matters: the rule sees the untrimmed value, nullAs also
            // catches a NULL the rule returns, and both come before the required test, so a
            // replaced NULL does not fail the row.
            QVariant v = sourceIndex[i] < 0 ? c.constant : source.value(sourceIndex[i]);
            if (c.rule.apply) v = c.rule.apply(v);
            if (v.isNull() && c.nullAs.isValid()) v = c.nullAs;
            // A text of blanks becomes empty text, not NULL, and so passes the required test
            // below.
            if (c.trimmed && !v.isNull() && v.typeId() == QMetaType::QString) v = v.toString().trimmed();
            if (v.isNull()) {
                if (c.required)
                    throw CopyFailure(m.caption, row, c.source.isEmpty() ? c.destination : c.source,
                                      QStringLiteral("ไม่มีค่า (NULL)"));
                if (m.nullAsEmptyText) v = QStringLiteral("");
            }
            QVariant bound;
            QString why;
            // Values already in the column's form skip the conversion. A constant, a rule, a
            // nullAs or trimming can bring in a value the source did not check, so those columns
            // go the long way.
            if (m.typedSource && !c.rule.apply && !c.nullAs.isValid() && sourceIndex[i] >= 0 && !c.trimmed) {
                if (v.isNull() && columns[i]->notNull && columns[i]->defaultValue.isEmpty())
                    throw CopyFailure(m.caption, row, c.source, QStringLiteral("ต้องมีค่า"));
                values << v;
                continue;
            }
            // A text read where a number or a date goes is read as one (or refused as none).
            SourceValue sv = sourceValue(v);
            if (sv.kind == SourceValue::Text && !columns[i]->isText())
                sv.kind = columns[i]->type == schema::Type::DateTime ? SourceValue::Date : SourceValue::Number;
            if (!checkedValue(*columns[i], sv, &bound, &why))
                throw CopyFailure(m.caption, row, c.source.isEmpty() ? c.destination : c.source, why);
            // Tested on the converted value, since that is what gets written; NULL is refused only
            // where the column is NOT NULL and has no default.
            if (bound.isNull() && columns[i]->notNull && columns[i]->defaultValue.isEmpty())
                throw CopyFailure(m.caption, row, c.source.isEmpty() ? c.destination : c.source,
                                  QStringLiteral("ต้องมีค่า"));
            values << bound;
        }
        out.rows << values;
        out.sourceRows << row;
        if (compareKeys && !out.keyColumns.isEmpty()) {
            // keyOf works on stored rows, so the row is appended before it is compared.
            const QString key = out.keyOf(out.rows.size() - 1);
            const auto seen = keys.constFind(key);
            if (seen != keys.cend())
                throw CopyFailure(
                    m.caption, row,
                    m.columns[out.keyColumns[0]].source.isEmpty() ? out.columns[out.keyColumns[0]]
                                                                  : m.columns[out.keyColumns[0]].source,
                    QStringLiteral("รหัส %1 ซ้ำกับแถวที่ %2").arg(values[out.keyColumns[0]].toString()).arg(*seen));
            keys.insert(key, row);
        }
        // Comes after all checks of the row, and may take the row out again.
        if (each) each(out);
        if (tellRows) m_run.rows(row, total);
    }
}

qint64 CopyEngine::write(const CopyMapping& m, const CopyRows& rows) {
    // A table that got nothing is still entered in the run, with a count of 0.
    if (rows.rows.isEmpty()) {
        m_run.addRows(m.destination, 0);
        return 0;
    }
    const QString insert = oneRowInsert(rows);
    Connection& conn = m_run.conn();
    const Dialect& dialect = conn.dialect();
    const qsizetype total = rows.rows.size();
    const int width = int(rows.columns.size());
    QVector<QVariant> params;
    for (qsizetype from = 0; from < total; from += kBatchRows) {
        // The last batch takes what is left: 10000 rows go as 4096, 4096 and 1808.
        const qsizetype count = qMin<qsizetype>(kBatchRows, total - from);
        // Each batch behind a savepoint, through the engine's bulk load: a batch the engine
        // refuses is written again row by row, so that the failure names the row to blame.
        conn.BeginTrans();
        try {
            std::unique_ptr<BulkLoad> load = conn.bulkLoad(rows.table->name, rows.columns);
            if (load) {
                // One flat array, row after row: value i of row r lies at (r - from) * width + i,
                // so 4096 rows of 3 columns fill 12288 places. Every row must hold exactly `width`
                // values.
                params.resize(count * width);
                QVariant* at = params.data();
                for (qsizetype r = from; r < from + count; ++r)
                    for (const QVariant& v : rows.rows[r]) *at++ = dialect.toParam(v);
                load->addRows(params.constData(), int(count), width);
                load->finish();
            } else {
                insertRowsAsOneValue(conn, insert, rows.rows.mid(from, count));
            }
            conn.CommitTrans();
        } catch (const DbConnectionLost&) {
            conn.RollbackTrans();
            throw;
        } catch (const SvError& batch) {
            // The load lived inside the try and is already destroyed here. Only this batch is
            // undone; blameRow then throws, so the progress report below is reached for committed
            // batches alone.
            conn.RollbackTrans();
            blameRow(m, rows, from, count, batch);
        }
        m_run.rows(from + count, total);
    }
    m_run.addRows(m.destination, total);
    return total;
}

qint64 CopyEngine::copy(const CopyMapping& mapping, CopySource& source) {
    // The whole source is read and checked before the first row is written, so a bad value or
    // repeated key leaves the destination untouched, at the price of holding all rows in memory.
    return write(mapping, read(mapping, source));
}

namespace {

// A value to bind in a column, checked as the engine checks a ruled value or a constant;
// false with the reason where the column refuses it.
bool ruledValue(const schema::Column& c, const QVariant& v, QVariant* bound, QString* why) {
    SourceValue sv = sourceValue(v);
    if (sv.kind == SourceValue::Text && !c.isText())
        sv.kind = c.type == schema::Type::DateTime ? SourceValue::Date : SourceValue::Number;
    return columnValue(c, sv, bound, why);
}

}  // namespace

std::optional<SqlCopyColumns> sqlColumnsOf(const CopyMapping& m, const schema::Registry& registry,
                                           const AttachedSource& source, const Dialect& dialect, const QString& alias) {
    const schema::Table* t = registry.table(m.destination);
    if (!t || m.nullAsEmptyText || !m.typedSource) return std::nullopt;
    // Names and expressions run in parallel, and values follow the order of the "?" marks. With
    // alias s, a constant 1, a plain Name and a Qty whose NULL becomes 0 give "?", "s.Name",
    // "COALESCE(s.Qty, ?)" and the values 1, 0.
    SqlCopyColumns out;
    for (const CopyColumn& cc : m.columns) {
        const schema::Column* c = t->column(cc.destination);
        if (!c || cc.trimmed || cc.required) return std::nullopt;
        out.names << c->name;
        QVariant bound;
        QString why;
        if (cc.source.isEmpty()) {
            if (cc.constant.isNull()) {
                // Written as a literal, so no value is added and the marks stay in step.
                out.exprs << QStringLiteral("NULL");
                continue;
            }
            if (!ruledValue(*c, cc.constant, &bound, &why)) return std::nullopt;
            out.exprs << QStringLiteral("?");
            out.values << bound;
            continue;
        }
        const QString value = alias + QLatin1Char('.') + cc.source;
        if (cc.rule.apply) {
            if (!c->isText() && c->type != schema::Type::DateTime) return std::nullopt;
            // The number passed is the place the rule takes in the list on the next statement, so
            // the expression must be built before the rule is appended.
            out.exprs << source.ruled(int(out.rules.size()), value);
            // The rule and the NULL's value are copied in, but the column is held by pointer and
            // the dialect by reference: the registry and the dialect must outlive the returned
            // columns.
            out.rules << [c, rule = cc.rule.apply, nullAs = cc.nullAs, &dialect](const QByteArray* stored) {
                QVariant v;
                QString why;
                if (stored) {
                    dump::Field f;
                    // Blanks belong to a text and are kept; for a date they are cut before
                    // parsing. A null `stored` skips the reading and hands the rule an empty
                    // QVariant.
                    f.v = c->isText() ? QByteArrayView(*stored) : QByteArrayView(*stored).trimmed();
                    v = dump::readValue(f, *c, &why);
                    if (!why.isEmpty()) throw SvError(5, why, QStringLiteral("CopyEngine"));
                }
                v = rule(v);
                if (v.isNull() && nullAs.isValid()) v = nullAs;
                QVariant bound;
                if (!ruledValue(*c, v, &bound, &why)) throw SvError(5, why, QStringLiteral("CopyEngine"));
                return dialect.toParam(bound);
            };
        } else if (cc.nullAs.isValid()) {
            if (!ruledValue(*c, cc.nullAs, &bound, &why)) return std::nullopt;
            out.exprs << QStringLiteral("COALESCE(%1, ?)").arg(value);
            out.values << bound;
        } else {
            out.exprs << value;
        }
    }
    return out;
}

QStringList emptyButUsed(Connection& conn, const QString& table, const QString& keyColumn, const QString& inUseView,
                         const std::function<bool(const QVariant& code)>& lacks) {
    // Codes that documents use stay when the rows lack them.
    QStringList kept;
    // If the table holds A, B and C, documents use A and B, and the new rows bring B, then only A
    // stays: B is deleted because the rows put it back, and keeping it would clash with them.
    QSqlQuery used =
        conn.Query(QStringLiteral("SELECT d.%1 FROM %2 d WHERE EXISTS (SELECT 1 FROM %3 u WHERE u.ID = d.%1)")
                       .arg(keyColumn, table, inUseView));
    while (nextRow(used))
        if (lacks(used.value(0))) kept << used.value(0).toString();
    // The SELECT is closed before the DELETE runs on the same table and connection.
    used.finish();
    const Dialect& d = conn.dialect();
    // The codes kept travel as one list parameter, read as a table with a `value` column, so the
    // statement has the same shape however many there are.
    if (kept.isEmpty())
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(table));
    else
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM %2 WHERE %1.%3 = k.value)")
                         .arg(table, d.textListTable(QStringLiteral("k")), keyColumn),
                     {d.textListParam(kept)});
    return kept;
}

qint64 emptyButUsed(Connection& conn, const CopyMapping& m, const CopyRows& rows, const QString& keyColumn,
                    const QString& inUseView) {
    // `rows` must be the complete copy, not one batch: a code still to come would count as
    // lacking, stay in the table and meet its own new row later. keyColumn must be among
    // rows.columns. Codes are folded on both sides, so "ab1" matches "AB1".
    QSet<QString> inRows;
    const int key = int(rows.columns.indexOf(keyColumn));
    for (const QVariantList& r : rows.rows) inRows.insert(r[key].toString().toCaseFolded());
    return emptyButUsed(conn, m.destination, keyColumn, inUseView,
                        [&](const QVariant& code) { return !inRows.contains(code.toString().toCaseFolded()); })
        .size();
}
