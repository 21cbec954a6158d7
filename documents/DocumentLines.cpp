#include "documents/DocumentLines.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/RowInserts.h"
#include "db/StoredRows.h"
#include "rules/DocumentRules.h"
#include "schema/SchemaRegistry.h"

#include <QSqlQuery>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

int LineDescriptor::index(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (!columns[i].column.isEmpty() && columns[i].column.compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString DocumentLine::text(int c) const { return c >= 0 && c < values.size() ? values[c].toString() : QString(); }

Decimal DocumentLine::amount(int c) const {
    if (c < 0 || c >= values.size()) return Decimal();
    if (values[c].metaType() == QMetaType::fromType<Decimal>())
        return *static_cast<const Decimal*>(values[c].constData());
    if (!values[c].canConvert<Decimal>()) return Decimal();
    return values[c].value<Decimal>();
}

QDate DocumentLine::date(int c) const { return c >= 0 && c < values.size() ? values[c].toDate() : QDate(); }

bool DocumentLine::isBlank(const LineDescriptor& d) const {
    for (int c = 0; c < d.columns.size() && c < values.size(); ++c) {
        const LineColumn& col = d.columns[c];
        if (col.column.isEmpty()) continue;
        switch (col.kind) {
            case LineKind::Amount:
                if (!amount(c).isZero()) return false;
                break;
            case LineKind::Date:
                if (date(c).isValid()) return false;
                break;
            default:
                if (values[c].typeId() == QMetaType::QString
                        ? !QStringView(*static_cast<const QString*>(values[c].constData())).trimmed().isEmpty()
                        : !text(c).trimmed().isEmpty())
                    return false;
        }
    }
    return true;
}

LineColumn lineColumn(const char* column, const QString& caption, int width, LineKind kind, bool editable) {
    LineColumn c;
    c.column = QString::fromUtf8(column);
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.editable = editable;
    return c;
}

LineColumn lineColumn(const char* column, const char* caption, int width, LineKind kind, bool editable) {
    return lineColumn(column, QString::fromUtf8(caption), width, kind, editable);
}

LineColumn codeColumn(const char* column, const char* caption, CodeKind kind, int width, bool required) {
    LineColumn c = lineColumn(column, caption, width, LineKind::Code, true);
    c.code = kind;
    c.required = required;
    return c;
}

LineColumn nameColumn(int of, const char* caption, int width) {
    LineColumn c;
    c.caption = QString::fromUtf8(caption);
    c.nameOf = of;
    c.width = width;
    c.editable = false;
    return c;
}

LineColumn amountColumn(const char* column, const char* caption, int width, bool summed) {
    LineColumn c = lineColumn(column, caption, width, LineKind::Amount, true);
    c.summed = summed;
    return c;
}

DocumentLine blankLine(const LineDescriptor& d) {
    DocumentLine l(int(d.columns.size()));
    for (int c = 0; c < d.columns.size(); ++c) {
        switch (d.columns[c].kind) {
            case LineKind::Amount:
                l.setAmount(c, Decimal());
                break;
            case LineKind::Date:
                l.setDate(c, QDate());
                break;
            default:
                l.setText(c, QStringLiteral(""));  // empty, never NULL
        }
    }
    return l;
}

Decimal sumOf(const DocumentLines& lines, int column) {
    Decimal total;
    for (const DocumentLine& l : lines) total += l.amount(column);
    return total;
}

namespace {
// Whether the line holds text beyond blanks in the column, read in place.
bool holdsText(const DocumentLine& l, int c) {
    if (c < 0 || c >= l.values.size()) return false;
    const QVariant& v = l.values[c];
    if (v.typeId() == QMetaType::QString)
        return !QStringView(*static_cast<const QString*>(v.constData())).trimmed().isEmpty();
    return !v.toString().trimmed().isEmpty();
}
}  // namespace

DocumentLines countedLines(const LineDescriptor& d, const DocumentLines& lines) {
    if (d.lineColumn < 0) return lines;
    // Where every row counts, as in a saved document, the list itself is given back shared.
    qsizetype counted = 0;
    while (counted < lines.size() && holdsText(lines[counted], d.lineColumn)) ++counted;
    if (counted == lines.size()) return lines;
    DocumentLines out;
    out.reserve(lines.size());
    for (qsizetype r = 0; r < counted; ++r) out << lines[r];
    for (qsizetype r = counted + 1; r < lines.size(); ++r)
        if (holdsText(lines[r], d.lineColumn)) out << lines[r];
    return out;
}

QPair<int, int> incompleteLine(const LineDescriptor& d, const DocumentLines& lines) {
    for (int r = 0; r < lines.size(); ++r) {
        if (lines[r].isBlank(d)) continue;
        for (int c = 0; c < d.columns.size(); ++c) {
            const LineColumn& col = d.columns[c];
            if (!col.required) continue;
            const bool missing = col.kind == LineKind::Amount ? lines[r].amount(c).isZero()
                                 : col.kind == LineKind::Date ? !lines[r].date(c).isValid()
                                                              : lines[r].text(c).trimmed().isEmpty();
            if (missing) return {r + 1, c};
        }
    }
    return {0, -1};
}

namespace {

QString keyWhere(const LineTable& t, const QString& alias = QString()) {
    QStringList parts;
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    for (const QString& k : t.keyColumns) parts << prefix + k + QStringLiteral(" = ?");
    for (const auto& f : t.fixed) parts << prefix + f.first + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

QVariantList keyParams(const LineTable& t, const QVariantList& key) {
    QVariantList params = key;
    for (const auto& f : t.fixed) params << f.second;
    return params;
}

}  // namespace

namespace {

// The stored columns and code names of a descriptor as one SELECT over the line table `t`,
// and the field each column is read from (-1: none, left blank).
struct LinesSelect {
    QString select, joins;
    QVector<int> fieldOf;
};

LinesSelect linesSelect(const LineDescriptor& d) {
    LinesSelect s;
    QStringList select;
    QStringList joins;
    s.fieldOf = QVector<int>(d.columns.size(), -1);
    int field = 0;
    for (int c = 0; c < d.columns.size(); ++c) {
        const LineColumn& col = d.columns[c];
        if (!col.column.isEmpty()) {
            select << QStringLiteral("t.") + col.column;
            s.fieldOf[c] = field++;
        } else if (col.nameOf >= 0 && d.columns[col.nameOf].code) {
            const CodeLookup& lk = codeLookup(*d.columns[col.nameOf].code);
            if (lk.nameColumn.isEmpty()) continue;
            const QString alias = QStringLiteral("n%1").arg(c);
            joins << QStringLiteral("LEFT OUTER JOIN %1 %2 ON %2.%3 = t.%4")
                         .arg(lk.table, alias, lk.keyColumn, d.columns[col.nameOf].column);
            select << alias + QLatin1Char('.') + lk.nameColumn;
            s.fieldOf[c] = field++;
        }
    }
    s.select = select.join(QStringLiteral(", "));
    s.joins = joins.join(QLatin1Char(' '));
    return s;
}

// The line of the current row, its values made in place, in column order: no blank line
// copied and overwritten. `row` reads a field: text(f), exact(f) and date(f).
template <typename Row>
DocumentLine lineOf(const Row& row, const LineDescriptor& d, const QVector<int>& fieldOf, const DocumentLine& blank) {
    const int columns = int(d.columns.size());
    const QDate emptyDate = gobjKeelwork().EmptyDate();
    DocumentLine l;
    l.values.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        const int f = fieldOf[c];
        if (f < 0) {
            l.values.append(blank.values.value(c));
            continue;
        }
        switch (d.columns[c].kind) {
            case LineKind::Amount:
                l.values.append(QVariant::fromValue(row.exact(f)));
                break;
            case LineKind::Date: {
                const QDate day = row.date(f);
                l.values.append(day == emptyDate ? QDate() : day);
                break;
            }
            case LineKind::Code:
                l.values.append(row.text(f).trimmed());
                break;
            default:
                l.values.append(row.text(f));  // a name or description as typed, its blanks kept
        }
    }
    return l;
}

// The kinds of the fields a LinesSelect reads, in field order.
QVector<BulkRead::Kind> fieldKinds(const LineDescriptor& d, const QVector<int>& fieldOf, int fields) {
    QVector<BulkRead::Kind> kinds(fields, BulkRead::Text);
    for (int c = 0; c < fieldOf.size(); ++c) {
        if (fieldOf[c] < 0) continue;
        switch (d.columns[c].kind) {
            case LineKind::Amount:
                kinds[fieldOf[c]] = BulkRead::Exact;
                break;
            case LineKind::Date:
                kinds[fieldOf[c]] = BulkRead::DateTime;
                break;
            default:
                break;
        }
    }
    return kinds;
}

}  // namespace

LinesRead::LinesRead(const LineDescriptor& d, const LineTable& t) : m_d(d), m_t(t), m_blank(blankLine(d)) {
    const LinesSelect s = linesSelect(d);
    m_sql = QStringLiteral("SELECT %1 FROM %2 t %3 WHERE %4 ORDER BY t.%5")
                .arg(s.select, t.table, s.joins, keyWhere(t, QStringLiteral("t")), t.rowColumn);
    m_fieldOf = s.fieldOf;
    int fields = 0;
    for (int f : s.fieldOf) fields = std::max(fields, f + 1);
    m_kinds = fieldKinds(d, s.fieldOf, fields);
}

DocumentLines LinesRead::read(Connection& conn, const QVariantList& key) const {
    DocumentLines lines;
    // Kept prepared: a document's lines are read again and again, by the same text. Where
    // the engine reads on its own handle no row of variants is made between.
    readStoredRows(conn, m_sql, keyParams(m_t, key), m_kinds,
                   [&](const auto& row) { lines.append(lineOf(row, m_d, m_fieldOf, m_blank)); });
    return lines;
}

DocumentLines loadLines(Connection& conn, const LineDescriptor& d, const LineTable& t, const QVariantList& key) {
    return LinesRead(d, t).read(conn, key);
}

QHash<QString, DocumentLines> loadLinesOf(Connection& conn, const LineDescriptor& d, const LineTable& t,
                                          const QStringList& keys) {
    if (t.keyColumns.size() != 1)
        throw SvError(SvError::InvalidCall, QStringLiteral("the lines of %1 are not keyed by one column").arg(t.table));
    QHash<QString, DocumentLines> found;
    if (keys.isEmpty()) return found;
    const LinesSelect s = linesSelect(d);
    QStringList where{
        QStringLiteral("t.%1 IN (%2)")
            .arg(t.keyColumns.first(), QStringList(keys.size(), QStringLiteral("?")).join(QLatin1Char(',')))};
    QVariantList params(keys.begin(), keys.end());
    for (const auto& f : t.fixed) {
        where << QStringLiteral("t.") + f.first + QStringLiteral(" = ?");
        params << f.second;
    }
    // The key is read after the columns; the rows are gathered by document as they come,
    // in line order.
    ReusedQuery q = conn.QueryReused(
        QStringLiteral("SELECT %1, t.%2 FROM %3 t %4 WHERE %5 ORDER BY t.%6")
            .arg(s.select, t.keyColumns.first(), t.table, s.joins, where.join(QStringLiteral(" AND ")), t.rowColumn),
        params);
    const DocumentLine blank = blankLine(d);
    int keyField = 0;
    for (int f : s.fieldOf) keyField = std::max(keyField, f + 1);
    // Each key as stored is trimmed and lowered once, not once a row.
    QHash<QString, QString> keyOf;
    while (nextRow(*q)) {
        const QString stored = textFromDb(q->value(keyField));
        auto key = keyOf.constFind(stored);
        if (key == keyOf.constEnd()) key = keyOf.insert(stored, stored.trimmed().toLower());
        found[*key].append(lineOf(storedrows::QueryRow{*q}, d, s.fieldOf, blank));
    }
    return found;
}

std::pair<QString, QVariantList> linesRemoval(const LineTable& t, const QVariantList& key) {
    return {QStringLiteral("DELETE FROM %1 WHERE %2").arg(t.table, keyWhere(t)), keyParams(t, key)};
}

void deleteLines(Connection& conn, const LineTable& t, const QVariantList& key) {
    const auto [sql, params] = linesRemoval(t, key);
    conn.ExecuteReused(sql, params);
}

namespace {

// The insert of a list's lines and the parameters of each line under its document's key.
struct LineRows {
    QString sql;
    QVector<QVariantList> rows;
};

LineRows lineInsert(const LineDescriptor& d, const LineTable& t) {
    QStringList columns = t.keyColumns;
    for (const auto& f : t.fixed) columns << f.first;
    for (const auto& w : t.written) columns << w.first;
    for (const LineColumn& c : d.columns)
        if (!c.column.isEmpty()) columns << c.column;
    columns << t.rowColumn;
    LineRows out;
    out.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(t.table, columns.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    return out;
}

void addLineRows(const LineDescriptor& d, const LineTable& t, const QVariantList& key, const DocumentLines& lines,
                 LineRows& out) {
    static const QVariant kNone;
    // What an empty text of each column is stored as, looked up once, not once a line.
    QVector<const QString*> emptyAs(d.columns.size(), nullptr);
    for (int c = 0; c < d.columns.size(); ++c)
        for (const auto& e : t.emptyAs)
            if (!d.columns[c].column.isEmpty() && e.first.compare(d.columns[c].column, Qt::CaseInsensitive) == 0)
                emptyAs[c] = &e.second;
    int row = 0;
    for (const DocumentLine& l : lines) {
        if (l.isBlank(d)) continue;
        QVariantList values = key;
        values.reserve(key.size() + t.fixed.size() + t.written.size() + d.columns.size() + 1);
        for (const auto& f : t.fixed) values << f.second;
        for (const auto& w : t.written) values << w.second;
        for (int c = 0; c < d.columns.size(); ++c) {
            const LineColumn& col = d.columns[c];
            if (col.column.isEmpty()) continue;
            switch (col.kind) {
                case LineKind::Amount:
                    values << QVariant::fromValue(l.amount(c));
                    break;
                case LineKind::Date: {
                    const QDate day = l.date(c);
                    values << (day.isValid() ? day : gobjKeelwork().EmptyDate());
                    break;
                }
                default: {
                    // A text kept as typed goes as it is held, not made again.
                    const QVariant& cell = c < l.values.size() ? l.values[c] : kNone;
                    if (col.kind != LineKind::Code && cell.typeId() == QMetaType::QString &&
                        (!emptyAs[c] ||
                         !QStringView(*static_cast<const QString*>(cell.constData())).trimmed().isEmpty())) {
                        values << cell;
                        break;
                    }
                    QString v = col.kind == LineKind::Code ? l.text(c).trimmed() : l.text(c);
                    if (emptyAs[c] && QStringView(v).trimmed().isEmpty()) v = *emptyAs[c];
                    values << v;
                }
            }
        }
        values << ++row;
        out.rows << values;
    }
}

}  // namespace

void saveLines(Connection& conn, const LineDescriptor& d, const LineTable& t, const QVariantList& oldKey,
               const QVariantList& newKey, const DocumentLines& lines) {
    if (!oldKey.isEmpty()) deleteLines(conn, t, oldKey);
    LineRows rows = lineInsert(d, t);
    rows.rows.reserve(lines.size());
    addLineRows(d, t, newKey, lines, rows);
    insertRowsAsOneValue(conn, rows.sql, rows.rows);
}

void insertLines(Connection& conn, const LineDescriptor& d, const LineTable& t,
                 const QVector<QPair<QVariantList, DocumentLines>>& documents) {
    LineRows rows = lineInsert(d, t);
    for (const auto& doc : documents) addLineRows(d, t, doc.first, doc.second, rows);
    insertRowsAsOneValue(conn, rows.sql, rows.rows);
}

void insertLines(Connection& conn, const WriteBefore& before, const LineDescriptor& d, const LineTable& t,
                 const QVariantList& key, const DocumentLines& lines) {
    LineRows rows = lineInsert(d, t);
    rows.rows.reserve(lines.size());
    addLineRows(d, t, key, lines, rows);
    insertRowsAsOneValue(conn, before, rows.sql, rows.rows);
}

namespace {

// How the user knows a header value by its column.
QString headerCaption(const QString& column) {
    static const QHash<QString, QString> captions{
        {QStringLiteral("docno"), QStringLiteral("เลขที่เอกสาร")},
        {QStringLiteral("docdate"), QStringLiteral("วันที่เอกสาร")},
        {QStringLiteral("duedate"), QStringLiteral("วันที่ครบกำหนด")},
        {QStringLiteral("docdate_ref"), QStringLiteral("วันที่อ้างอิง")},
        {QStringLiteral("taxdate"), QStringLiteral("วันที่ใบกำกับ")},
        {QStringLiteral("taxno"), QStringLiteral("เลขที่ใบกำกับ")},
        {QStringLiteral("taxno_ref"), QStringLiteral("ใบกำกับอ้างอิง")},
        {QStringLiteral("docno_ref"), QStringLiteral("เลขที่อ้างอิง")},
        {QStringLiteral("docno_po"), QStringLiteral("เลขที่ใบสั่งซื้อ")},
        {QStringLiteral("sendno"), QStringLiteral("เลขที่ใบส่งของ")},
        {QStringLiteral("sendno_ref"), QStringLiteral("อ้างอิงเอกสาร")},
        {QStringLiteral("personid"), QStringLiteral("รหัสบุคคล")},
        {QStringLiteral("bookid"), QStringLiteral("รหัสสมุดรายวัน")},
        {QStringLiteral("acc_id"), QStringLiteral("เลขที่สมุดเงินฝาก")},
        {QStringLiteral("tempid"), QStringLiteral("รหัสรูปแบบ")},
        {QStringLiteral("emprec"), QStringLiteral("รหัสผู้บันทึก")},
        {QStringLiteral("bankid"), QStringLiteral("รหัสธนาคาร")},
        {QStringLiteral("bankbranchid"), QStringLiteral("รหัสสาขา ธ/ค")},
        {QStringLiteral("chqno"), QStringLiteral("เลขที่เช็ค")},
        {QStringLiteral("paydesc"), QStringLiteral("สั่งจ่าย")},
        {QStringLiteral("description"), QStringLiteral("อธิบาย")},
        {QStringLiteral("remark_1"), QStringLiteral("หมายเหตุ 1")},
        {QStringLiteral("remark_2"), QStringLiteral("หมายเหตุ 2")},
        {QStringLiteral("remark_3"), QStringLiteral("หมายเหตุ 3")},
        {QStringLiteral("productid"), QStringLiteral("รหัสสินค้า")},
        {QStringLiteral("unitid"), QStringLiteral("รหัสหน่วยนับ")},
    };
    return captions.value(column.toLower(), column);
}

}  // namespace

const schema::Table* storedTable(const QString& name) {
    // The registry is made once and never changes: its tables by their case-folded names,
    // looked up by hash rather than walked name by name at every check.
    static const QHash<QString, const schema::Table*> byName = [] {
        QHash<QString, const schema::Table*> all;
        for (const schema::Table& t : schema::Registry::instance().tables())
            if (!all.contains(t.name.toCaseFolded())) all.insert(t.name.toCaseFolded(), &t);
        return all;
    }();
    return name.isEmpty() ? nullptr : byName.value(name.toCaseFolded(), nullptr);
}

QVector<BulkRead::Kind> storedKinds(const QString& table, const QStringList& columns) {
    const schema::Table* t = storedTable(table);
    QVector<BulkRead::Kind> kinds;
    kinds.reserve(columns.size());
    for (const QString& name : columns) {
        const schema::Column* c = t ? t->column(name) : nullptr;
        kinds << (!c                                  ? BulkRead::Text
                  : c->isExactNumber()                ? BulkRead::Exact
                  : c->isWhole()                      ? BulkRead::Whole
                  : c->type == schema::Type::DateTime ? BulkRead::DateTime
                                                      : BulkRead::Text);
    }
    return kinds;
}

namespace {

// The largest whole part a column of that declaration holds: NUMERIC(p,s) keeps p - s
// digits before the point. 0: no limit below the amount type's own.
std::int64_t wholeLimit(const schema::Column* c) {
    if (!c || c->type != schema::Type::Numeric || c->length <= 0) return 0;
    const int digits = c->length - c->scale;
    if (digits >= 14 || digits < 0) return 0;
    std::int64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    return limit;
}

// The largest whole number a column of a whole type below BigInt holds; 0 for another type.
std::int64_t wholeTypeLimit(const schema::Column* c) {
    if (!c->isWhole() || c->type == schema::Type::BigInt) return 0;
    return c->type == schema::Type::SmallInt ? 32767 : 2147483647;
}

// Whether the column cannot hold the value, read in place with nothing made: most values
// of a document fit, and unstorable() words the refusal of those that do not.
// A text no engine keeps as typed: a NUL (PostgreSQL refuses it raw), or half of a UTF-16
// pair (SQLite swallows the next letter, PostgreSQL stores "?").
// One pass over the text: every line cell of a save is asked, not only those past a length.
bool oddText(QStringView text) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u == 0) return true;
        if (!QChar::isSurrogate(u)) continue;
        if (!QChar::isHighSurrogate(u) || i + 1 == n || !QChar::isLowSurrogate(p[i + 1])) return true;
        ++i;
    }
    return false;
}

bool refuses(const schema::Column* c, const QVariant& v) {
    if (!c || !v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString& text = *static_cast<const QString*>(v.constData());
        return (c->isText() && oddText(text)) ||
               (c->type == schema::Type::VarChar && c->length > 0 && text.size() > c->length);
    }
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        static const QDate first = cKeelwork::FirstDate();
        static const QDate last = cKeelwork::LastDate();
        const QDate d =
            v.typeId() == QMetaType::QDate ? *static_cast<const QDate*>(v.constData()) : v.toDateTime().date();
        return d.isValid() && (d < first || d > last);
    }
    const bool decimal = v.metaType() == QMetaType::fromType<Decimal>();
    if (c->isWhole() && c->type != schema::Type::BigInt) {
        const std::int64_t limit = wholeTypeLimit(c);
        if (decimal) return static_cast<const Decimal*>(v.constData())->abs() > Decimal(limit);
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            return v.toLongLong() > limit || v.toLongLong() < -limit;
        return false;
    }
    if (decimal) {
        const std::int64_t limit = wholeLimit(c);
        return limit > 0 && static_cast<const Decimal*>(v.constData())->abs() >= Decimal(limit);
    }
    return false;
}

// Why the column cannot hold the value (the value's own words after the caption); empty
// when it can.
QString unstorable(const schema::Column* c, const QVariant& v, const QString& caption) {
    if (!refuses(c, v)) return QString();
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        if (const QString odd = rules::unstorableCharacters(text, caption); !odd.isEmpty()) return odd;
        const qsizetype length = text.size();
        if (c->type == schema::Type::VarChar && c->length > 0 && length > c->length)
            return QStringLiteral("%1 ยาว %2 ตัวอักษร เกินกว่าที่เก็บได้ %3 ตัวอักษร โปรดระบุใหม่ ")
                .arg(caption)
                .arg(length)
                .arg(c->length);
        return QString();
    }
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        return gobjKeelwork().DateOutOfRange(caption, d);
    }
    if (c->isWhole() && c->type != schema::Type::BigInt) {
        const std::int64_t limit = wholeTypeLimit(c);
        QString shown;
        if (v.metaType() == QMetaType::fromType<Decimal>()) {
            if (v.value<Decimal>().abs() > Decimal(limit)) shown = v.value<Decimal>().format(0);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            if (v.toLongLong() > limit || v.toLongLong() < -limit) shown = QString::number(v.toLongLong());
        }
        if (shown.isEmpty()) return QString();
        return QStringLiteral("%1 [%2] เกินกว่าที่บันทึกได้ (ไม่เกิน %3) โปรดระบุใหม่ ")
            .arg(caption, shown, Decimal(limit).format(0));
    }
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        const std::int64_t limit = wholeLimit(c);
        const Decimal amount = v.value<Decimal>();
        if (limit > 0 && amount.abs() >= Decimal(limit))
            return QStringLiteral("%1 [%2] เกินกว่าที่บันทึกได้ (น้อยกว่า %3) โปรดระบุใหม่ ")
                .arg(caption, amount.format(2), Decimal(limit).format(0));
    }
    return QString();
}

}  // namespace

namespace {

// Where a value's name stands among a table's columns (case-blind; -1: none), found once on
// each thread: the registry is made once and never changes.
int declaredColumn(const schema::Table& table, const QString& name) {
    thread_local QHash<const schema::Table*, QHash<QString, int>> found;
    QHash<QString, int>& byName = found[&table];
    if (const auto it = byName.constFind(name); it != byName.constEnd()) return *it;
    return *byName.insert(name, table.columnIndex(name));
}

const schema::Column* declaredColumn(const schema::Table* table, const QString& name) {
    const int i = table && !name.isEmpty() ? declaredColumn(*table, name) : -1;
    return i < 0 ? nullptr : &table->columns[i];
}

}  // namespace

QString unstorableText(const QString& table, const QString& column, const QVariant& value, const QString& caption) {
    return unstorable(declaredColumn(storedTable(table), column), value, caption);
}

std::optional<DocumentFault> unstorableValue(const QString& headerTable, const QHash<QString, QVariant>& header,
                                             const QString& lineTable, const LineDescriptor& d,
                                             const DocumentLines& lines, const QString& rowsName, DocumentPage page) {
    // The values of the table's columns, in the table's order, so that the first one the user
    // sees is named first; a value of no column of the table is not asked.
    if (const schema::Table* head = storedTable(headerTable)) {
        QVarLengthArray<std::pair<int, QHash<QString, QVariant>::const_iterator>, 32> held;
        for (auto it = header.cbegin(); it != header.cend(); ++it)
            if (const int i = declaredColumn(*head, it.key()); i >= 0) held.append({i, it});
        std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [i, it] : held) {
            const schema::Column* c = &head->columns[i];
            if (!refuses(c, it.value())) continue;
            const QString why = unstorable(c, it.value(), headerCaption(it.key()));
            if (why.isEmpty()) continue;
            DocumentFault f;
            f.message = why;
            f.field = it.key();
            return f;
        }
    }
    const schema::Table* rows = storedTable(lineTable);
    // Each column's declaration looked up once, not once a line.
    QVector<const schema::Column*> stored(d.columns.size(), nullptr);
    QVector<QString> captions(d.columns.size());
    for (int c = 0; c < d.columns.size(); ++c) {
        const LineColumn& col = d.columns[c];
        if (col.kind != LineKind::Amount && col.kind != LineKind::Date && col.kind != LineKind::Text &&
            col.kind != LineKind::Code)
            continue;
        stored[c] = declaredColumn(rows, col.column);
        captions[c] =
            (!col.caption.isEmpty()                           ? col.caption
             : col.column.startsWith(QStringLiteral("desc_")) ? QStringLiteral("อธิบายรายการ ") + col.column.mid(5)
                                                              : col.column);
    }
    // What each column surely holds, told from the cell in place: a text up to its length,
    // an amount up to its largest. Any other value is asked of refuses().
    struct Fit {
        qsizetype text = std::numeric_limits<qsizetype>::max();
        std::int64_t amountRaw = -1;  // the largest raw amount held; -1: asked of refuses()
    };
    QVector<Fit> fits(d.columns.size());
    for (int c = 0; c < d.columns.size(); ++c) {
        const schema::Column* col = stored[c];
        if (!col) continue;
        if (col->type == schema::Type::VarChar && col->length > 0) fits[c].text = col->length;
        if (const std::int64_t whole = wholeTypeLimit(col))
            fits[c].amountRaw = Decimal(whole).raw();
        else if (col->isWhole())
            fits[c].amountRaw = -1;  // BigInt: refuses() tells
        else if (const std::int64_t limit = wholeLimit(col))
            fits[c].amountRaw = Decimal(limit).raw() - 1;
        else
            fits[c].amountRaw = std::numeric_limits<std::int64_t>::max();
    }
    const QMetaType textType = QMetaType::fromType<QString>();
    const QMetaType amountType = QMetaType::fromType<Decimal>();
    for (int r = 0; r < lines.size(); ++r) {
        const QVector<QVariant>& values = lines[r].values;
        for (int c = 0; c < d.columns.size() && c < values.size(); ++c) {
            if (!stored[c]) continue;
            const QVariant& cell = values[c];
            const QMetaType type = cell.metaType();
            if (type == textType) {
                // A text that fits its length may still hold what no engine keeps as typed.
                const QString& text = *static_cast<const QString*>(cell.constData());
                if (text.size() <= fits[c].text && !oddText(text)) continue;
            } else if (type == amountType) {
                const std::int64_t raw = static_cast<const Decimal*>(cell.constData())->raw();
                if (fits[c].amountRaw >= 0 && raw <= fits[c].amountRaw && raw >= -fits[c].amountRaw) continue;
            }
            // Empty texts, zero amounts and no value fit every column: most cells of a line.
            if (!cell.isValid() || cell.isNull() ||
                (type == textType && static_cast<const QString*>(cell.constData())->isEmpty()) ||
                (type == amountType && static_cast<const Decimal*>(cell.constData())->isZero()))
                continue;
            // A code is stored trimmed: a text that fits untrimmed fits trimmed.
            const bool code = d.columns[c].kind == LineKind::Code;
            if ((!code || cell.typeId() == QMetaType::QString) && !refuses(stored[c], cell)) continue;
            const QVariant v = code ? QVariant(lines[r].text(c).trimmed()) : cell;
            // The caption is made only for a value refused: most cells hold what they may.
            if (!refuses(stored[c], v)) continue;
            const QString caption = QStringLiteral("%1 ลำดับที่ %2 %3").arg(rowsName).arg(r + 1).arg(captions[c]);
            const QString why = unstorable(stored[c], v, caption);
            DocumentFault f = DocumentFault::line(why, r + 1, c, page);
            return f;
        }
    }
    // A column's total must be an amount too.
    for (int c = 0; c < d.columns.size(); ++c) {
        if (d.columns[c].kind != LineKind::Amount || d.columns[c].column.isEmpty()) continue;
        try {
            (void)sumOf(lines, c);
        } catch (const std::overflow_error&) {
            // Told as every total past the range is; the place is the column.
            return DocumentFault::line(decimalOutOfRangeMessage(), 0, c, page);
        }
    }
    return std::nullopt;
}

QString showLineAmount(const Decimal& value, int places) {
    if (value.isZero()) return QString();
    int shown = places;
    while (shown < Decimal::kScale && value.hasPlacesBeyond(shown)) ++shown;
    return value.format(shown);
}
