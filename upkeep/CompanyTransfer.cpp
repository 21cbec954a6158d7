/*
 * Copies chosen groups of tables from one company database into another, one item at a time. For
 * each item run() opens a transaction on the destination and passes its steps in order to
 * copyStep, which reads the source rows, decides by the option what is removed and what is
 * written, deletes, and then writes through the copy engine. Rows are matched between the
 * databases by folded keys, so the same folding has to be used on both sides. The list of items in
 * the run is shared state that run() fills before the first step, because a step may leave rows to
 * another item. The checks at the end tell whether two connections reach one database and how a
 * company's structure compares with the program's.
 */
#include "upkeep/CompanyTransfer.h"

#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/RowInserts.h"
#include "documents/DocumentNumbering.h"
#include "upkeep/CopyEngine.h"
#include "upkeep/DumpCodec.h"
#include "upkeep/LedgerRun.h"
#include "upkeep/mDbUpkeep.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QVersionNumber>

#include <algorithm>
#include <filesystem>

using schema::Column;
using schema::Table;

namespace transfer {

// Called inside the item's transaction after each step, and after each linked table as
// "procedure/table"; an exception derived from std::exception that it throws takes the whole item
// back.
std::function<void(const QString& procedure)> CompanyTransfer::stepHook;

namespace {

// Rows read per batch between two looks at the cancel.
constexpr int kRowsPerLook = 4096;
// Key tuples per delete statement.
constexpr int kKeysPerDelete = 400;

using Row = QVector<QVariant>;

// The rows of a table, whole, each value as the registry's column type binds it.
struct TableRows {
    // Points into the registry, as do the columns below, so the registry must outlive the rows.
    const Table* table = nullptr;
    QVector<const Column*> columns;  // in row order
    QVector<Row> rows;
};

// An unknown name throws, which run() turns into a rolled-back item and not into a silently
// skipped table.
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
        case Status::Copied:
            return kept > 0 ? QStringLiteral("โอนแล้ว (เก็บรหัสที่ยังใช้อยู่ %1 รายการ)").arg(kept) : QStringLiteral("โอนแล้ว");
        case Status::RolledBack:
            return QStringLiteral("ยกเลิกทั้งกลุ่ม: %1: %2").arg(step, message);
        case Status::Cancelled:
            return QStringLiteral("ผู้ใช้ยกเลิก: ไม่มีข้อมูลกลุ่มนี้ถูกโอน");
    }
    return QString();
}

CompanyTransfer::CompanyTransfer(Connection& source, LedgerRun& run, const schema::Registry& registry)
    : m_source(source), m_run(run), m_dest(run.conn()), m_registry(registry) {}

namespace {

// The reads and deletes of one step. Only the destination is ever changed here; the source is only
// queried.
class StepCopier {
public:
    StepCopier(Connection& source, LedgerRun& run) : m_source(source), m_dest(run.conn()), m_run(run) {}

    // Throws RunCancel when the run was asked to stop.
    void look() const { m_run.checkCancel(); }

    // The source's rows of a table (narrowed by a condition), ordered by its key.
    TableRows read(const Table& t, const SqlCondition& where) {
        TableRows out;
        out.table = &t;
        QStringList names;
        // Names, kinds and columns are filled in one loop, so one index serves all three and the
        // row's values as well.
        QVector<BulkRead::Kind> kinds;
        for (const Column& c : t.columns) {
            out.columns << &c;
            names << c.name;
            kinds << dump::bulkKind(c);
        }
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), t.name);
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.text;
        if (!t.key.isEmpty()) sql += QStringLiteral(" ORDER BY ") + t.key.join(QLatin1Char(','));
        const int n = int(names.size());
        auto badValue = [&](int i, const QString& why) {
            return SvError(5, QStringLiteral("ค่าของฟิลด์ %1 ตาราง %2 อ่านไม่ได้: %3").arg(t.columns[i].name, t.name, why),
                           QStringLiteral("CompanyTransfer"));
        };
        std::unique_ptr<BulkRead> bulk;
        // The bulk reader takes plain SQL without parameters, so a condition with bound values,
        // such as a date range, goes to the ordinary query below. So does a dialect that returns
        // no bulk reader.
        if (where.values.isEmpty()) bulk = m_source.dialect().bulkRead(m_source.database(), sql, kinds);
        if (bulk) {
            dump::Field f;
            while (bulk->next()) {
                Row r(n);
                for (int i = 0; i < n; ++i) {
                    // Skipping leaves the default QVariant made by Row r(n), which stands for
                    // NULL.
                    if (bulk->isNull(i)) continue;
                    // Bytes are taken raw, since passing them through the text reader would treat
                    // them as text.
                    if (t.columns[i].type == schema::Type::Blob) {
                        r[i] = bulk->value(i).toByteArray();
                        continue;
                    }
                    f.v = bulk->value(i);
                    f.null = false;
                    QString why;
                    r[i] = dump::readValue(f, t.columns[i], &why);
                    if (!why.isEmpty()) throw badValue(i, why);
                }
                out.rows << r;
                // A cancel is noticed once per 4096 rows; it throws out of the read, and the
                // half-filled result is lost with it.
                if (out.rows.size() % kRowsPerLook == 0) look();
            }
            return out;
        }
        QSqlQuery q = m_source.Query(sql, where.values);
        while (q.next()) {
            Row r(n);
            for (int i = 0; i < n; ++i) {
                if (q.isNull(i)) continue;
                const QVariant v = q.value(i);
                if (t.columns[i].type == schema::Type::Blob) {
                    r[i] = v.toByteArray();
                    continue;
                }
                // The value is turned into text first so that both reading paths end in the same
                // readValue and give the same typed result for a column.
                dump::Field f;
                const QByteArray text = t.columns[i].type == schema::Type::DateTime
                                            ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                                            : v.toString().toUtf8();
                f.v = text;
                QString why;
                r[i] = dump::readValue(f, t.columns[i], &why);
                if (!why.isEmpty()) throw badValue(i, why);
            }
            out.rows << r;
            if (out.rows.size() % kRowsPerLook == 0) look();
        }
        return out;
    }

    // The source's values of some columns, one list per row.
    QVector<QVariantList> sourceValues(const QString& table, const QStringList& columns, const SqlCondition& where) {
        return values(m_source, table, columns, where);
    }

    // The destination's values of some columns, one list per row.
    QVector<QVariantList> destValues(const QString& table, const QStringList& columns, const SqlCondition& where) {
        return values(m_dest, table, columns, where);
    }

    // Values come as the driver gives them, without readValue. They serve for comparing and
    // deleting by key, not for writing.
    static QVector<QVariantList> values(Connection& conn, const QString& table, const QStringList& columns,
                                        const SqlCondition& where) {
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), table);
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.text;
        QSqlQuery q = conn.Query(sql, where.values);
        QVector<QVariantList> out;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < columns.size(); ++i) r << q.value(i);
            out << r;
        }
        return out;
    }

    // Deletes the rows of the tuples (values of `columns`, compared as the columns compare).
    void deleteKeys(const QString& table, const QStringList& columns, const QVector<QVariantList>& keys,
                    const SqlCondition& where) {
        // The tuple count is cut so that the statement stays within the engine's parameter limit.
        // With a limit of 999 and two columns it is 999 / 10 = 99 tuples, or 198 parameters; the 8
        // added to the divisor leaves room for the values of the extra condition.
        const int per = std::max(1, std::min<int>(kKeysPerDelete, m_dest.dialect().maxBoundParameters() /
                                                                      std::max<qsizetype>(1, columns.size() + 8)));
        QStringList each;
        for (const QString& c : columns) each << c + QStringLiteral(" = ?");
        const QString tuple = QLatin1Char('(') + each.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        // An empty key list runs no statement at all, so nothing is deleted. This differs from
        // deleteAll, where an empty condition empties the table.
        for (qsizetype from = 0; from < keys.size(); from += per) {
            const qsizetype n = std::min<qsizetype>(per, keys.size() - from);
            QVariantList params;
            for (qsizetype i = from; i < from + n; ++i)
                for (const QVariant& v : keys[i]) params << v;
            QString sql = QStringLiteral("DELETE FROM %1 WHERE (%2)").arg(table, QStringList(n, tuple).join(" OR "));
            if (!where.isEmpty()) {
                // The key alternatives are already in parentheses, so the condition limits all of
                // them and not just the last. Its values follow the key values because the
                // placeholders are positional.
                sql += QStringLiteral(" AND (") + where.text + QLatin1Char(')');
                params += where.values;
            }
            m_dest.Execute(sql, params);
            look();
        }
    }

    void deleteAll(const QString& table, const SqlCondition& where) {
        QString sql = QStringLiteral("DELETE FROM ") + table;
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.text;
        m_dest.Execute(sql, where.values);
    }

private:
    Connection& m_source;
    Connection& m_dest;
    LedgerRun& m_run;
};

// Rows already read, handed to the copy engine as its source: the columns it asks for, by
// name, in its order.
class ReadRows final : public CopySource {
public:
    // Column names are resolved once here. The object keeps a reference to the rows, so they must
    // outlive it.
    ReadRows(const TableRows& rows, const QStringList& columns) : m_rows(rows) {
        for (const QString& name : columns) {
            int at = -1;
            for (int i = 0; i < rows.columns.size(); ++i)
                if (rows.columns[i]->name.compare(name, Qt::CaseInsensitive) == 0) at = i;
            if (at < 0)
                throw SvError(5, QStringLiteral("ตาราง %1 ไม่มีฟิลด์ %2").arg(rows.table->name, name),
                              QStringLiteral("CompanyTransfer"));
            m_at << at;
        }
    }
    qint64 rowCount() const override { return m_rows.rows.size(); }
    // The position starts before the first row, so next() has to succeed before value() is called.
    bool next() override { return ++m_row < m_rows.rows.size(); }
    QVariant value(int column) const override { return m_rows.rows[m_row][m_at[column]]; }

private:
    const TableRows& m_rows;
    QVector<int> m_at;
    qsizetype m_row = -1;
};

// The copy engine's declaration of a table read whole: every column from the source's
// column of its name, NULL kept, the step's named rules applied.
CopyMapping mappingOf(const QString& caption, const Table& t, const QVector<NamedRule>& rules) {
    // Columns follow the registry's order. A rule that names no column of the table has no effect,
    // and if two rules name the same column the later one wins.
    CopyMapping m;
    m.caption = caption;
    m.sourceTable = t.name;
    m.destination = t.name;
    m.nullAsEmptyText = false;
    for (const Column& c : t.columns) {
        const NamedRule* r = nullptr;
        for (const NamedRule& nr : rules)
            if (nr.column.compare(c.name, Qt::CaseInsensitive) == 0) r = &nr;
        // The zero matches the column's kind: a Decimal for exact numbers, a plain integer
        // otherwise.
        const QVariant zero = c.isExactNumber() ? QVariant::fromValue(Decimal()) : QVariant(qlonglong(0));
        if (!r) {
            m.columns << CopyColumn::from(c.name, c.name);
            continue;
        }
        switch (r->rule) {
            // The column is left out of the mapping altogether, unlike LeftNull, which names it
            // and gives it NULL.
            case ColumnRule::TableDefault:
                break;
            case ColumnRule::LeftNull:
                m.columns << CopyColumn::fixed(c.name, QVariant());
                break;
            case ColumnRule::Zero:
                m.columns << CopyColumn::fixed(c.name, zero);
                break;
            case ColumnRule::NullAsZero:
                // The zero is captured by value because the rule is called long after this loop
                // has ended.
                m.columns
                    << CopyColumn::from(c.name, c.name).with({QStringLiteral("NULL เป็น 0"), [zero](const QVariant& v) {
                                                                  return v.isNull() ? zero : v;
                                                              }});
                break;
            case ColumnRule::Mapped:
                m.columns << CopyColumn::from(c.name, c.name).with({r->column, r->map});
                break;
        }
    }
    return m;
}

// A key as compared: folded as codes compare (case-blind) on both engines.
QString foldKey(const QVariantList& row, const QVector<int>& cols) {
    // Each part ends with a separator, so ("A", "BC") and ("AB", "C") give different keys. NULL
    // has a mark of its own and so differs from an empty text. Keys can be compared only when
    // their columns come in the same order.
    QString k;
    for (int c : cols) {
        const QVariant& v = row[c];
        k += v.isNull() ? QString(QChar(0x1e)) : v.toString().toCaseFolded();
        k += QChar(0x1f);
    }
    return k;
}

// Position i of the answer belongs to names[i], which the callers rely on when they use it by
// index. A missing column throws, so no index of -1 gets out.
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

// The rows of `all` at the indexes, in that order.
CopyRows pick(const CopyRows& all, const QVector<qsizetype>& at) {
    // Rows and their source row numbers are parallel lists and must be picked together.
    CopyRows out;
    out.table = all.table;
    out.columns = all.columns;
    out.keyColumns = all.keyColumns;
    out.rows.reserve(at.size());
    for (qsizetype i : at) {
        out.rows << all.rows[i];
        out.sourceRows << all.sourceRows[i];
    }
    return out;
}

// The date range of a document step, bound.
SqlCondition dateCondition(const QString& column, const std::optional<QDate>& from, const std::optional<QDate>& to) {
    // The upper bound is the start of the next day, not included. For 1 to 31 January the test is
    // >= 1 January 00:00 and < 1 February 00:00, so a document stamped 31 January 15:30 is inside.
    // Without a column or any date the condition is empty and every row passes.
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
    // The parentheses keep an OR inside one condition from reaching into the other. The values of
    // a come first, as its placeholders do.
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return SqlCondition{QLatin1Char('(') + a.text + QStringLiteral(") AND (") + b.text + QLatin1Char(')'),
                        a.values + b.values};
}

// The rows of a shared table that are not left to the documents of another item of the run.
SqlCondition notLeftOut(const SharedRows& shared, const QStringList& itemsRun, bool link) {
    // Only modules whose own item is part of this run are excluded. If the items of two modules
    // are listed but only one is run, the rows of the other are still copied here. Without the
    // link nothing is excluded.
    SqlCondition c;
    if (shared.column.isEmpty() || !link) return c;
    QStringList marks;
    for (const ModuleItem& m : shared.modules)
        if (itemsRun.contains(m.item)) {
            marks << QStringLiteral("?");
            c.values << m.module;
        }
    // COALESCE matters: NULL NOT IN (...) is not true in SQL, so rows without a module would
    // otherwise drop out.
    if (!marks.isEmpty())
        c.text = QStringLiteral("COALESCE(%1, '') NOT IN (%2)").arg(shared.column, marks.join(QLatin1Char(',')));
    return c;
}

// A book's counter moves forward while prefix + counter is a voucher of that book in the
// destination's journal (never back).
void moveBookCounter(Connection& dest, const QVariant& book, const QString& prefix, const QString& start) {
    // All voucher numbers of the book are loaded once, trimmed and folded, so the search needs no
    // query per number. With prefix JV, vouchers JV0005 and JV0006 held and a counter stepping
    // 0005, 0006, 0007, the book ends at 0007.
    QSet<QString> held;
    QSqlQuery q = dest.Query(QStringLiteral("SELECT docno FROM tb_gl_trans WHERE bookid = ?"), {book});
    while (q.next()) held.insert(q.value(0).toString().trimmed().toCaseFolded());
    QString counter = start;
    // Among held.size() + 1 different numbers at least one must be free, so the bound cuts off no
    // real search; it ends the loop if the counter ever repeats itself.
    for (int i = 0; i <= held.size() && held.contains((prefix + counter).trimmed().toCaseFolded()); ++i)
        counter = DocumentNumbering::nextBookCounter(counter);
    if (counter != start)
        dest.Execute(QStringLiteral("UPDATE tb_gl_book SET docno = ? WHERE bookid = ?"), {counter, book});
}

// The book counter rule on every book written that numbers its vouchers.
void moveBookCounters(Connection& dest, const CopyRows& written) {
    // Works from the rows just written, so it has to run after the engine's write, or the update
    // would be overwritten by the copied counter.
    const QVector<int> cols = columnsAt(written, {QStringLiteral("bookid"), QStringLiteral("runyn"),
                                                  QStringLiteral("prefix"), QStringLiteral("docno")});
    for (const QVariantList& r : written.rows) {
        // Only a book with runyn 1 and both a prefix and a counter can form a voucher number; the
        // others are left as copied.
        if (r[cols[1]].toInt() != 1 || r[cols[2]].isNull() || r[cols[3]].isNull()) continue;
        moveBookCounter(dest, r[cols[0]], r[cols[2]].toString(), r[cols[3]].toString());
    }
}

// The same on the destination's book of every voucher written.
void moveVoucherBookCounters(Connection& dest, const CopyRows& written) {
    // Here the books themselves were not copied, so prefix and counter are read from the
    // destination. Each book is handled once, however many vouchers it received.
    const int at = columnsAt(written, {QStringLiteral("bookid")}).first();
    QSet<QString> seen;
    for (const QVariantList& r : written.rows) {
        const QVariant& book = r[at];
        if (book.isNull() || seen.contains(book.toString())) continue;
        seen.insert(book.toString());
        QSqlQuery q =
            dest.Query(QStringLiteral("SELECT runyn, prefix, docno FROM tb_gl_book WHERE bookid = ?"), {book});
        // A voucher whose book is absent from the destination is passed over without an error.
        if (!q.next() || q.value(0).toInt() != 1 || q.isNull(1) || q.isNull(2)) continue;
        moveBookCounter(dest, book, q.value(1).toString(), q.value(2).toString());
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

StepResult CompanyTransfer::copyStep(const TransferStep& step, Option option, const std::optional<QDate>& from,
                                     const std::optional<QDate>& to, bool link) {
    // Everything is read and decided in memory before the first delete, so a bad source value
    // stops the step before it has changed anything. The caller must hold a transaction on the
    // destination, since the deletes and writes below are not undone here.
    StepCopier io(m_source, m_run);
    CopyEngine engine(m_run, m_registry);
    StepResult result;
    const Table& table = tableOf(m_registry, step.table);
    // A key declared by the step takes the place of the table's own; matching, deleting and
    // linking all go by it.
    const QStringList keyNames = step.key.isEmpty() ? table.key : step.key;
    if (keyNames.isEmpty())
        throw SvError(5, QStringLiteral("ตาราง %1 ไม่มีคีย์").arg(table.name), QStringLiteral("CompanyTransfer"));

    // The source's rows as the copy engine checks and binds them, the named rules applied.
    io.look();
    const CopyMapping mapping = mappingOf(step.caption, table, step.rules);
    // A date column makes the step a document step, and that changes what Clear means: only the
    // documents in range go, not the whole table.
    const bool document = !step.dateColumn.isEmpty();
    // Kept as a condition of its own because the destination is filtered by it too; otherwise
    // Clear would delete rows that belong to another item of the run.
    const SqlCondition own = notLeftOut(step.shared, m_itemsRun, link);
    const SqlCondition range = dateCondition(step.dateColumn, from, to);
    const TableRows read = io.read(table, both(own, range));
    ReadRows readRows(read, mapping.sourceColumns());
    const CopyRows src = engine.read(mapping, readRows);
    const QVector<int> keyCols = columnsAt(src, keyNames);

    // Children and owned rows of the source, by their parent's key.
    struct Linked {
        // Points into the step's declarations, which live through the whole call.
        const LinkedRows* decl;
        CopyMapping mapping;
        CopyRows rows;
        QStringList on;
        // From the folded parent key to the indexes of its rows in `rows`.
        QHash<QString, QVector<qsizetype>> byKey;
    };
    QVector<Linked> linked;
    auto addLinked = [&](const LinkedRows& l) {
        Linked x;
        x.decl = &l;
        const Table& lt = tableOf(m_registry, l.table);
        x.mapping = mappingOf(step.caption, lt, l.rules);
        // Linked rows are read without the date range. Those whose parent is not written are
        // simply never picked later.
        const TableRows lr = io.read(lt, l.where);
        ReadRows lrRows(lr, x.mapping.sourceColumns());
        x.rows = engine.read(x.mapping, lrRows);
        // The folded values are compared with the step's key as one text, so these columns must
        // match the key columns in number and order.
        x.on = l.on.isEmpty() ? keyNames : l.on;
        const QVector<int> on = columnsAt(x.rows, x.on);
        // Through another table: its rows name the linked rows' values under the step's key.
        QHash<QString, QString> parentOf;
        // The other table is read with its viaOn columns first and its viaColumns behind them.
        // With one and two columns, viaKey is {0} and viaNamed is {1, 2}.
        QVector<int> viaKey, viaNamed;
        for (int i = 0; i < l.viaOn.size(); ++i) viaKey << i;
        for (int i = 0; i < l.viaColumns.size(); ++i) viaNamed << int(l.viaOn.size()) + i;
        if (!l.via.isEmpty())
            for (const QVariantList& r : io.sourceValues(l.via, l.viaOn + l.viaColumns, l.viaWhere))
                parentOf.insert(foldKey(r, viaNamed), foldKey(r, viaKey));
        // A linked row that no row of the other table names gets no parent and is not copied.
        for (qsizetype i = 0; i < x.rows.rows.size(); ++i) {
            const QString k = foldKey(x.rows.rows[i], on);
            if (l.via.isEmpty())
                x.byKey[k] << i;
            else if (const auto it = parentOf.constFind(k); it != parentOf.cend())
                x.byKey[*it] << i;
        }
        linked << x;
    };
    for (const LinkedRows& l : step.children) addLinked(l);
    // Tables skipped here are neither written nor cleared, so the destination's rows in them stay
    // as they are.
    for (const LinkedRows& l : step.owned)
        if (!l.onlyWithLink || link) addLinked(l);

    // The destination's keys.
    QVector<int> all;
    for (int i = 0; i < keyNames.size(); ++i) all << i;
    // The keys of the whole table, without the date range, since a source document may exist in
    // the destination under another date. The values are kept as the destination spells them, and
    // the deletes use that spelling.
    QHash<QString, QVariantList> destKeys;
    for (const QVariantList& k : io.destValues(table.name, keyNames, {})) destKeys.insert(foldKey(k, all), k);
    QSet<QString> srcKeys;
    for (const QVariantList& r : src.rows) srcKeys.insert(foldKey(r, keyCols));

    // The rows to write, and the destination keys whose rows (and children) go first.
    QVector<qsizetype> toWrite;
    QVector<QVariantList> goKeys;
    QSet<QString> keepKeys;
    bool clearAll = false;
    switch (option) {
        // Clear has two forms. For documents it empties the range; for other tables it empties
        // everything except codes still in use.
        case Option::Clear:
            if (document) {
                // The destination's documents inside the range, and those the source writes.
                QSet<QString> going;
                for (const QVariantList& k : io.destValues(table.name, keyNames, both(own, range))) {
                    going.insert(foldKey(k, all));
                    goKeys << k;
                }
                // A document the source will write may lie outside the range in the destination.
                // It must go as well, or its key would be written twice.
                for (const QString& k : srcKeys) {
                    const auto it = destKeys.constFind(k);
                    if (it != destKeys.cend() && !going.contains(k)) goKeys << it.value();
                }
                for (qsizetype i = 0; i < src.rows.size(); ++i) toWrite << i;
                break;
            }
            {
                // Holds the codes the destination still uses. The view gives one ID, so only the
                // first key column is compared. Without such a view in the registry no code counts
                // as in use.
                QSet<QString> used;
                if (!step.inUseView.isEmpty() && m_registry.view(step.inUseView)) {
                    QSqlQuery q = m_dest.Query(QStringLiteral("SELECT DISTINCT ID FROM %1").arg(step.inUseView));
                    while (q.next())
                        if (!q.isNull(0)) used.insert(foldKey({q.value(0)}, {0}));
                }
                for (auto it = destKeys.cbegin(); it != destKeys.cend(); ++it) {
                    // A code that the source also has need not be kept, because it is written
                    // again. With A, B and C in the destination, A in the source and B and C in
                    // the view, B and C stay while A is deleted and rewritten.
                    if (!srcKeys.contains(it.key()) && used.contains(foldKey(it.value(), {0}))) {
                        keepKeys.insert(it.key());
                        result.keptCodes << it.value().first().toString();
                    } else {
                        goKeys << it.value();
                    }
                }
                // With nothing to keep, one plain delete replaces the key lists and also removes
                // linked rows that have no parent.
                clearAll = keepKeys.isEmpty();
                for (qsizetype i = 0; i < src.rows.size(); ++i) toWrite << i;
            }
            break;
        // Existing rows win: with A in the destination and A and B in the source, only B is
        // written, and A keeps its linked rows.
        case Option::Skip:
            for (qsizetype i = 0; i < src.rows.size(); ++i)
                if (!destKeys.contains(foldKey(src.rows[i], keyCols))) toWrite << i;
            break;
        // Source rows win, but destination rows whose key the source lacks are left alone.
        case Option::Replace:
            for (qsizetype i = 0; i < src.rows.size(); ++i) {
                const auto it = destKeys.constFind(foldKey(src.rows[i], keyCols));
                if (it != destKeys.cend()) goKeys << it.value();
                toWrite << i;
            }
            break;
    }
    result.kept = keepKeys.size();
    // The codes were gathered in hash order, so sorting gives the same list on every run.
    std::sort(result.keptCodes.begin(), result.keptCodes.end());

    // Away first: the rows replaced or cleared, and the linked rows of every row written
    // (a destination may hold lines of a key it has no header for); under N every linked
    // row but those of the rows kept.
    if (clearAll)
        io.deleteAll(table.name, {});
    else if (!goKeys.isEmpty())
        io.deleteKeys(table.name, keyNames, goKeys, {});
    // The folded keys whose linked rows are to be removed. It starts with the rows about to be
    // written, so old lines cannot mix with the copied ones.
    QSet<QString> written;
    for (qsizetype i : toWrite) written.insert(foldKey(src.rows[i], keyCols));
    // A document's linked rows go with it: those of the documents removed and written.
    if (document)
        for (const QVariantList& k : goKeys) written.insert(foldKey(k, all));
    for (const Linked& l : linked) {
        if (clearAll) {
            io.deleteAll(l.decl->table, l.decl->where);
            continue;
        }
        QVector<QVariantList> keys;
        QSet<QString> seen;
        QVector<int> on;
        for (int i = 0; i < l.on.size(); ++i) on << i;
        if (!l.decl->via.isEmpty()) {
            // The destination's rows named by its rows of the other table under the keys going.
            const LinkedRows& d = *l.decl;
            QVector<int> viaKey, viaNamed;
            for (int i = 0; i < d.viaOn.size(); ++i) viaKey << i;
            for (int i = 0; i < d.viaColumns.size(); ++i) viaNamed << int(d.viaOn.size()) + i;
            // This reads the destination's old rows. If the other table is itself a linked table
            // of the step, it has to be declared after this one, or its rows would already be gone
            // and would name nothing.
            for (const QVariantList& r : io.destValues(d.via, d.viaOn + d.viaColumns, d.viaWhere)) {
                if (!written.contains(foldKey(r, viaKey))) continue;
                const QString named = foldKey(r, viaNamed);
                if (seen.contains(named)) continue;
                seen.insert(named);
                // What remains after the viaOn columns are the naming values, used by position as
                // the values of l.on.
                keys << r.mid(d.viaOn.size());
            }
            io.deleteKeys(d.table, l.on, keys, d.where);
            continue;
        }
        // The stored keys are read and not built from the source, so lines without a header are
        // found too. Many lines share one key, and `seen` sends it to the delete once.
        for (const QVariantList& k : io.destValues(l.decl->table, l.on, l.decl->where)) {
            const QString key = foldKey(k, on);
            if (seen.contains(key)) continue;
            seen.insert(key);
            // When a non-document table is cleared around kept codes, every linked key goes except
            // theirs. In the other cases only the keys in `written` go, so untouched rows keep
            // their lines.
            if (option == Option::Clear && !document ? !keepKeys.contains(key) : written.contains(key)) keys << k;
        }
        io.deleteKeys(l.decl->table, l.on, keys, l.decl->where);
    }

    // Then the rows and their linked rows, by the copy engine.
    const CopyRows rows = pick(src, toWrite);
    // Parents are written before their linked rows, so a line never arrives ahead of its header.
    engine.write(mapping, rows);
    for (const Linked& l : linked) {
        QVector<qsizetype> at;
        // Linked rows are gathered in the order of the parents written. Under Skip this leaves out
        // the lines of every row that was skipped.
        for (qsizetype i : toWrite) {
            const auto it = l.byKey.constFind(foldKey(src.rows[i], keyCols));
            if (it != l.byKey.cend()) at += *it;
        }
        engine.write(l.mapping, pick(l.rows, at));
        if (stepHook) stepHook(step.procedure + QLatin1Char('/') + l.decl->table);
    }
    for (const Column& c : table.columns)
        if (c.identity && !rows.rows.isEmpty()) {
            // The copied rows bring their own identity values, so the engine's counter may lag
            // behind them. An empty statement means the dialect has nothing to run.
            const QString sql = m_dest.dialect().resetIdentitySql(table.name, c.name);
            if (!sql.isEmpty()) m_dest.Execute(sql);
        }
    // Linked rows are not counted, only those of the step's own table.
    result.written = rows.rows.size();

    // Counters come last because they look at the vouchers the destination holds now, those just
    // copied included.
    if (step.counter == CounterRule::BookCounter) moveBookCounters(m_dest, rows);
    if (step.counter == CounterRule::VoucherBooks) moveVoucherBookCounters(m_dest, rows);
    if (stepHook) stepHook(step.procedure);
    return result;
}

QVector<ItemOutcome> CompanyTransfer::run(const QVector<TransferRow>& rows, bool link, const Hooks& hooks) {
    QVector<ItemOutcome> out;
    // One snapshot of the source for the whole run; nothing is written there.
    Transaction read(m_source);
    // Sent before any step reads the source, so every item of the run sees the same state; a
    // dialect without such a statement gives an empty text.
    if (!m_source.dialect().snapshotSql().isEmpty()) m_source.Execute(m_source.dialect().snapshotSql());
    bool stopped = false;
    // Filled completely before the first step, because a step has to know about items that come
    // later in the list too. The tests match the ones below, so an item that will not be run never
    // causes rows to be left out.
    m_itemsRun.clear();
    for (const TransferRow& row : rows)
        if (row.ticked && optionOfLetter(row.option) && !stepsOf(row.key).isEmpty()) m_itemsRun << row.key;
    for (const TransferRow& row : rows) {
        ItemOutcome o;
        o.key = row.key;
        const std::optional<Option> option = optionOfLetter(row.option);
        const QVector<TransferStep>& steps = stepsOf(row.key);
        // After a cancel the remaining rows are still answered, as not run.
        if (stopped || !row.ticked) {
            o.status = ItemOutcome::Status::NotRun;
        } else if (!option) {
            o.status = ItemOutcome::Status::NoOption;
        } else if (steps.isEmpty()) {
            o.status = ItemOutcome::Status::NotBuilt;
        } else {
            int done = 0;
            // Remembers the step under way for the failure text. It is still null if opening the
            // transaction fails, and the step text is then empty.
            const TransferStep* current = nullptr;
            auto failedStep = [&] {
                return current ? QStringLiteral("%1 (%2)").arg(current->caption, current->procedure) : QString();
            };
            // A failure ends only this item: its transaction goes uncommitted and the loop
            // continues with the next row. Only a cancel sets `stopped`.
            try {
                // The item's own transaction within the run's: it stands or goes whole.
                Transaction tx(m_dest);
                for (const TransferStep& s : steps) {
                    current = &s;
                    m_run.checkCancel();
                    // The percentage counts finished steps, so the third of four steps starts at
                    // 50.
                    if (hooks.progress) hooks.progress(row.text, s.caption, done * 100 / int(steps.size()));
                    const StepResult r = copyStep(s, *option, row.from, row.to, link);
                    o.count += r.written;
                    o.kept += r.kept;
                    ++done;
                }
                if (hooks.progress) hooks.progress(row.text, QString(), 100);
                tx.commit();
                o.status = ItemOutcome::Status::Copied;
            } catch (const RunCancel&) {
                // The outcome is replaced, not amended, so the counts of steps that were undone do
                // not show.
                o = rolledBack(row.key, ItemOutcome::Status::Cancelled);
                stopped = true;
            } catch (const SvError& e) {
                o = rolledBack(row.key, ItemOutcome::Status::RolledBack);
                o.step = failedStep();
                o.message = e.description();
            } catch (const std::exception& e) {
                o = rolledBack(row.key, ItemOutcome::Status::RolledBack);
                o.step = failedStep();
                o.message = QString::fromLocal8Bit(e.what());
            }
        }
        // One outcome for each row, in the order of the rows, whatever became of it.
        out << o;
    }
    // The cancel took back the item under way; the items before it stand with the run.
    m_run.setCancelFlag(nullptr);
    return out;
}

// ---- checks ---------------------------------------------------------------------------------

namespace {

// The path is empty for a database in memory, which has no file.
QString sqliteFile(Connection& c) {
    QSqlQuery q = c.Query(QStringLiteral("PRAGMA database_list"));
    while (q.next())
        if (q.value(1).toString() == QLatin1String("main")) return q.value(2).toString();
    return QString();
}

}  // namespace

// The engines need different proof: SQLite compares files, while the other branch compares names
// and then tests for a shared server.
bool sameDatabase(Connection& a, Connection& b) {
    if (a.engine() != b.engine()) return false;
    if (a.engine() == DbEngine::SQLite) {
        const QString fa = sqliteFile(a), fb = sqliteFile(b);
        // Without a file there is nothing to compare, so the two count as different.
        if (fa.isEmpty() || fb.isEmpty()) return false;
        std::error_code ec;
        // Compares the files themselves, not the spelling of their paths, so a link or a relative
        // path to the same file is recognised. If the comparison fails it throws, since answering
        // "different" could let a company be copied onto itself.
        const bool same = std::filesystem::equivalent(std::filesystem::path(fa.toStdString()),
                                                      std::filesystem::path(fb.toStdString()), ec);
        if (ec) throw SvError(5, QString::fromStdString(ec.message()), QStringLiteral("sameDatabase"));
        return same;
    }
    const QString where = QStringLiteral("SELECT current_database() || '/' || current_schema()");
    // Equal names do not settle it, since two servers may each have a database and schema of that
    // name. Different names do.
    if (a.Scalar(where).toString() != b.Scalar(where).toString()) return false;
    // One server when the other connection sees a lock this one takes.
    const qint32 k1 = qint32(QRandomGenerator::global()->bounded(1 << 30));
    // Keys below 2^30 are never negative, so they equal the unsigned ids in pg_locks after the
    // cast. Two random ones make a match with someone else's lock very unlikely.
    const qint32 k2 = qint32(QRandomGenerator::global()->bounded(1 << 30));
    // A session lock is not released by a rollback, so both ways out below have to unlock it.
    a.Scalar(QStringLiteral("SELECT pg_advisory_lock(CAST(? AS integer), CAST(? AS integer))"), {k1, k2});
    qint64 seen = 0;
    try {
        // An objsubid of 2 marks an advisory lock taken with two integer keys, with the first in
        // classid and the second in objid.
        seen = b.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                                       "CAST(classid AS bigint) = ? AND CAST(objid AS bigint) = ? AND objsubid = 2"),
                        {qint64(k1), qint64(k2)})
                   .toLongLong();
    } catch (...) {
        // The lock is given back before the error goes on to the caller.
        a.Scalar(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))"), {k1, k2});
        throw;
    }
    a.Scalar(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))"), {k1, k2});
    return seen > 0;
}

// The version text is handed out whatever the answer, so the caller can show it even for Unknown.
Structure structureOf(Connection& conn, QString* version) {
    const QString v = uf_get_dbversion(conn).trimmed();
    if (version) *version = v;
    // Compared as numbers part by part, not as text: 4.10 is later than 4.9.
    const QVersionNumber have = QVersionNumber::fromString(v);
    const QVersionNumber ours = QVersionNumber::fromString(schema::kStructureVersion);
    if (v.isEmpty() || have.isNull()) return Structure::Unknown;
    if (have < ours) return Structure::Older;
    if (have > ours) return Structure::Newer;
    try {
        // The right version number is not enough: a database that lacks something the upgrade
        // brings counts as Older, so it is treated as needing the upgrade.
        return structureIsCurrent(conn) ? Structure::Current : Structure::Older;
    } catch (...) {
        // A check that fails proves neither state, so it does not pass as Current.
        return Structure::Unknown;
    }
}

}  // namespace transfer
