/*
 * Holds the database structure as data and turns it into SQL for either engine. The define
 * functions fill a Builder through chained calls, and Registry::instance moves its lists into one
 * constant Registry that finds tables and views by name regardless of case. From there the create
 * methods ask a Dialect for whatever differs between engines and assemble the statements. The
 * fingerprint reduces the same lists to a short hash, which the table of structure versions
 * records beside each version number. The order in which things are defined matters, since it is
 * both the order of creation and part of the hash.
 */
#include "schema/SchemaRegistry.h"

#include "db/NextRow.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace schema {

// ---- Table ------------------------------------------------------------------------------

const Column* Table::column(const QString& n) const {
    // Returns a pointer into the table's own list, or null for an unknown name; it stays good only
    // while that list is unchanged.
    const int i = columnIndex(n);
    return i < 0 ? nullptr : &columns[i];
}

// Walks the list and compares without regard to case, so "DocNo" finds "docno"; -1 means there is
// no such column.
int Table::columnIndex(const QString& n) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStringList Table::columnNames() const {
    QStringList names;
    for (const Column& c : columns) names << c.name;
    return names;
}

// ---- Builder ------------------------------------------------------------------------------

using TB = Builder::TableBuilder;

TB& TB::add(const QString& name, Type type, int length, int scale) {
    // The lookup ignores case, so "Code" after "code" counts as a repeat. The exception leaves
    // through Registry::instance, on the first use of the registry.
    if (m_table->columnIndex(name) >= 0)
        throw std::logic_error(QStringLiteral("column %1.%2 declared twice").arg(m_table->name, name).toStdString());
    Column c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.scale = scale;
    m_table->columns << c;
    return *this;
}

// The modifiers reach the column declared just before them through this, so in
// integer("n").notNull().def("0") both apply to n.
Column& TB::last() {
    if (m_table->columns.isEmpty())
        throw std::logic_error(QStringLiteral("modifier before any column of %1").arg(m_table->name).toStdString());
    return m_table->columns.last();
}

TB& TB::varchar(const QString& n, int length) { return add(n, Type::VarChar, length); }
TB& TB::text(const QString& n) { return add(n, Type::Text); }
TB& TB::integer(const QString& n) { return add(n, Type::Int); }
TB& TB::smallint(const QString& n) { return add(n, Type::SmallInt); }
TB& TB::bigint(const QString& n) { return add(n, Type::BigInt); }
// Eighteen figures with four after the point, which leaves fourteen before it.
TB& TB::money(const QString& n) { return add(n, Type::Money, 18, 4); }
// For a number the length field carries the precision p and the scale field the decimals s.
TB& TB::numeric(const QString& n, int p, int s) { return add(n, Type::Numeric, p, s); }
TB& TB::sum(const QString& n, int places) { return add(n, Type::Numeric, kSumFigures, places); }
TB& TB::floating(const QString& n) { return add(n, Type::Float); }
TB& TB::datetime(const QString& n) { return add(n, Type::DateTime); }
TB& TB::blob(const QString& n) { return add(n, Type::Blob); }
TB& TB::notNull() {
    last().notNull = true;
    return *this;
}
// The text goes into the SQL as it stands after DEFAULT, so a text value must bring its own
// quotes. An empty string counts as no default.
TB& TB::def(const QString& literal) {
    last().defaultValue = literal;
    return *this;
}
TB& TB::defNow() {
    last().defaultNow = true;
    return *this;
}
// An identity column is always NOT NULL. A default set on it has no effect, because columnSql
// leaves the whole declaration to the dialect.
TB& TB::identity() {
    last().identity = true;
    last().notNull = true;
    return *this;
}

// Comes after the columns it names, since a name not yet declared throws. Every key column becomes
// NOT NULL without a separate notNull(). A second call replaces the key but leaves those marks in
// place.
TB& TB::key(const QStringList& cols) {
    for (const QString& k : cols) {
        const int i = m_table->columnIndex(k);
        if (i < 0)
            throw std::logic_error(
                QStringLiteral("key column %1.%2 is not declared").arg(m_table->name, k).toStdString());
        m_table->columns[i].notNull = true;
    }
    m_table->key = cols;
    return *this;
}

// The returned builder works on the entry just stored in the list. Finish its chain before the
// next call of table(), because appending may move the entries.
TB Builder::table(const QString& name) {
    for (const Table& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            throw std::logic_error(QStringLiteral("table %1 declared twice").arg(name).toStdString());
    Table t;
    t.name = name;
    tables << t;
    return TableBuilder(tables.last());
}

// Rewrites plain arithmetic on amounts in a view's SELECT into the dialect's exact functions, in
// three passes: negated pairs, pairs, then single negated amounts. The patterns depend on the
// spelling, with ", 0" and single spaces around the operator; text written otherwise stays as it
// is. For example "COALESCE(a, 0) - COALESCE(b, 0)" becomes exactAdd of the first term and
// exactNegate of the second.
QString exactRowSums(const Dialect& d, const QString& select) {
    // "-(COALESCE(a, 0) + COALESCE(b, 0))", then "COALESCE(a, 0) + COALESCE(b, 0)" and its
    // difference: the forms the views add or subtract two amounts of a row in.
    static const QRegularExpression negated(
        QStringLiteral(R"(-\(COALESCE\(([\w.%]+), 0\) ([+-]) COALESCE\(([\w.%]+), 0\)\))"));
    static const QRegularExpression pair(QStringLiteral(R"(COALESCE\(([\w.%]+), 0\) ([+-]) COALESCE\(([\w.%]+), 0\))"));
    const auto rewrite = [&](const QString& text, const QRegularExpression& re, bool negate) {
        QString out;
        qsizetype at = 0;
        // Matches are found in the untouched input, so their positions hold while out grows; at
        // marks the end of what has been copied.
        for (QRegularExpressionMatchIterator it = re.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += text.mid(at, m.capturedStart() - at);
            const QString a = QStringLiteral("COALESCE(%1, 0)").arg(m.captured(1));
            const QString b = QStringLiteral("COALESCE(%1, 0)").arg(m.captured(3));
            // A difference is added as a + (-b), as the sum takes only terms to add.
            const QString sum = d.exactAdd({a, m.captured(2) == QLatin1String("-") ? d.exactNegate(b) : b});
            out += negate ? d.exactNegate(sum) : sum;
            at = m.capturedEnd();
        }
        return out + text.mid(at);
    };
    // Then an amount negated on its own ("-total", "-COALESCE(a, 0)"): SQLite negates a value
    // kept as text through a double.
    static const QRegularExpression minus(
        QStringLiteral(R"((?<=[\s,(=])-(COALESCE\([\w.%]+, 0\)|[A-Za-z_][\w.%]*)(?![\w.%(]))"));
    // The negated form has to go first. The pair pattern would also match inside "-(...)" and
    // replace only the inside, leaving a minus before a bracket that the last pattern does not
    // take. That pattern wants the minus directly before a name or COALESCE, so "a - b" with
    // spaces is no negation to it, and a call such as "-SUM(x)" is passed over.
    const QString sums = rewrite(rewrite(select, negated, true), pair, false);
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = minus.globalMatch(sums); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sums.mid(at, m.capturedStart() - at) + d.exactNegate(m.captured(1));
        at = m.capturedEnd();
    }
    return out + sums.mid(at);
}

// Keeps a function rather than text, because the SELECT can be written only once the engine is
// known; the exact sums are applied at that same moment.
void Builder::view(const QString& name, std::function<QString(const Dialect&)> select) {
    views << View{name, [select = std::move(select)](const Dialect& d) { return exactRowSums(d, select(d)); }};
}

void Builder::view(const QString& name, const QString& select) {
    views << View{name, [select](const Dialect& d) { return exactRowSums(d, select); }};
}

void Builder::searchIndex(const QString& name, const QString& table, const QString& column,
                          const QStringList& keyColumns, const QStringList& carried) {
    searchIndexes << SearchIndex{name, table, column, keyColumns, false, carried};
}

// An index with no text column, only key columns. Asking again for the same name is allowed and
// adds nothing.
void Builder::index(const QString& name, const QString& table, const QStringList& columns) {
    // Two uses may ask for one index (a table that refers to two masters' codes).
    for (const SearchIndex& i : searchIndexes)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0) {
            // A repeat must mean the same index. This is checked only where assertions are
            // compiled in; elsewhere the first definition stands.
            Q_ASSERT(i.table == table && i.keyColumns == columns);
            return;
        }
    searchIndexes << SearchIndex{name, table, QString(), columns, false, {}};
}

void Builder::hashIndex(const QString& name, const QString& table, const QString& column) {
    searchIndexes << SearchIndex{name, table, QString(), {column}, true, {}};
}

// ---- Registry --------------------------------------------------------------------------

Registry::Registry(Builder&& b)
    : m_tables(std::move(b.tables)), m_views(std::move(b.views)), m_searchIndexes(std::move(b.searchIndexes)) {
    // Forms, checks and statements ask for their tables by name at every step: found by hash
    // rather than by comparing every name.
    for (qsizetype i = m_tables.size() - 1; i >= 0; --i) m_tableAt.insert(m_tables[i].name.toCaseFolded(), i);
    // Runs backwards because insert replaces an existing entry: should a name occur twice, the
    // first one defined is the one found. Builder::view, unlike table(), does not refuse a
    // repeated name.
    for (qsizetype i = m_views.size() - 1; i >= 0; --i) m_viewAt.insert(m_views[i].name.toCaseFolded(), i);
}

// Built on the first call and shared from then on; the language makes that first call run once
// even with several threads. If a definition throws, nothing is kept and the next call builds
// anew.
const Registry& Registry::instance() {
    static const Registry registry = [] {
        Builder b;
        defineSystemTables(b);
        defineLedgerTables(b);
        defineBankTables(b);
        defineSalesTables(b);
        definePurchaseTables(b);
        defineDebtTables(b);
        defineInventoryTables(b);
        defineViews(b);
        defineSearchIndexes(b);
        return Registry(std::move(b));
    }();
    return registry;
}

const Table* Registry::table(const QString& name) const {
    const auto at = m_tableAt.constFind(name.toCaseFolded());
    return at == m_tableAt.cend() ? nullptr : &m_tables[*at];
}

const View* Registry::view(const QString& name) const {
    const auto at = m_viewAt.constFind(name.toCaseFolded());
    return at == m_viewAt.cend() ? nullptr : &m_views[*at];
}

namespace {

// Text columns compare case-blind on both engines (the dialect's text type), and
// lengths are checked alike, so an over-long text is refused.
QString columnSql(const Column& c, const Dialect& d) {
    // Returns early, so nothing below, neither default nor length check, applies to an identity
    // column.
    if (c.identity) return d.identityColumnSql(c.name);
    QString sql = c.name + QLatin1Char(' ') + d.columnType(c.type, c.length, c.scale);
    if (c.notNull) sql += QStringLiteral(" NOT NULL");
    // The current time wins if a column has both kinds of default.
    if (c.defaultNow)
        sql += QStringLiteral(" DEFAULT ") + d.currentDateTimeDefault();
    else if (!c.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + c.defaultValue;
    // A varchar of 20 gets a check that its length is at most 20; a length of 0 means no limit.
    if (c.type == Type::VarChar && c.length > 0)
        sql += QStringLiteral(" CHECK (%1 <= %2)").arg(d.textLength(c.name)).arg(c.length);
    return sql;
}

}  // namespace

QString Registry::createTableSql(const Table& t, const Dialect& d) const {
    QStringList parts;
    for (const Column& c : t.columns) parts << columnSql(c, d);
    if (!t.key.isEmpty()) parts << QStringLiteral("PRIMARY KEY (%1)").arg(t.key.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, parts.join(QStringLiteral(",\n  ")));
}

// Uses the same column text as CREATE TABLE, so an added column matches one made with its table.
// Where the table already has rows, a NOT NULL column needs a default, or the engines refuse it.
QString Registry::addColumnSql(const QString& table, const Column& c, const Dialect& d) const {
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, columnSql(c, d));
}

QStringList Registry::createTableStatements(const Table& t, const Dialect& d) const {
    QStringList out{createTableSql(t, d)};
    for (const Column& c : t.columns) {
        if (!c.identity) continue;
        // True for the key (id) and false for (id, line); the dialect decides from this what
        // numbering statements the column needs, and may need none.
        const bool soleKey = t.key.size() == 1 && t.key.first().compare(c.name, Qt::CaseInsensitive) == 0;
        const QString numbering = d.identityNumberingSql(t.name, c.name, soleKey);
        if (!numbering.isEmpty()) out << numbering;
    }
    return out;
}

QString Registry::createViewSql(const View& v, const Dialect& d) const {
    return QStringLiteral("CREATE VIEW %1 AS\n%2").arg(v.name, v.select(d));
}

namespace {

// An index's text column given as an expression (a view's column over it) rather than a name.
bool isExpression(const QString& column) { return column.contains(QLatin1Char('(')); }

}  // namespace

QString Registry::createIndexSql(const SearchIndex& i, const Dialect& d) const {
    QStringList parts;
    // A text column by its case-blind key, a date or a number by its value.
    const Table* t = table(i.table);
    // Stays null for an expression, an unknown table or an unknown column, and the text is then
    // sorted by its case-blind key.
    const Column* c = t && !i.column.isEmpty() && !isExpression(i.column) ? t->column(i.column) : nullptr;
    if (c && (c->type == Type::DateTime || c->isExactNumber() || c->isWhole()))
        parts << d.valueSortKey(i.column, c->type == Type::DateTime);
    else if (!i.column.isEmpty())
        parts << d.textSortKey(isExpression(i.column) ? d.viewColumnExpression(i.column) : i.column);
    parts << i.keyColumns;
    // All five values go in with one arg call, so a percent sign inside an inserted expression is
    // not taken for a placeholder.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2%3 (%4)%5")
        .arg(i.name, i.table, i.hashed ? d.hashIndexMethod() : QString(), parts.join(QStringLiteral(", ")),
             d.sortKeyIndexSuffix(carriedColumns(i, d)));
}

// Lists what the index holds beside its key. The plain column is added because the key holds only
// its sort form; it is left out when keyColumns already has it.
QStringList Registry::carriedColumns(const SearchIndex& i, const Dialect& d) const {
    QStringList carried;
    // An expression is not held beside the key; the columns it reads are carried by name.
    if (!i.column.isEmpty() && !isExpression(i.column) && !i.keyColumns.contains(i.column, Qt::CaseInsensitive))
        carried << i.column;
    // An empty suffix means the engine writes no such columns, so callers get an empty list and
    // not a promise the index does not keep.
    carried << i.carried;
    // Held where the engine writes them beside the key.
    return d.sortKeyIndexSuffix(carried).isEmpty() ? QStringList() : carried;
}

QStringList Registry::prepareStatements(const Dialect& d) const { return d.columnTypeSetupSql(); }

// Hashes one line per table, column, index and view, and keeps 16 hex digits. Order counts, as
// does the numeric value of each Type, so reordering either changes the result; letter case does
// not count. A view adds only its name, so a changed SELECT leaves the fingerprint as it was.
QString Registry::fingerprint() const {
    QStringList lines;
    const auto yes = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    for (const Table& t : m_tables) {
        lines << QStringLiteral("table %1 key %2").arg(t.name, t.key.join(QLatin1Char(',')));
        for (const Column& c : t.columns)
            lines << QStringLiteral(" %1 %2 %3 %4 %5 [%6] %7 %8")
                         .arg(c.name)
                         .arg(int(c.type))
                         .arg(c.length)
                         .arg(c.scale)
                         .arg(yes(c.notNull), c.defaultValue, yes(c.defaultNow), yes(c.identity));
    }
    for (const SearchIndex& i : m_searchIndexes)
        lines << QStringLiteral("index %1 %2 [%3] %4 %5 %6")
                     .arg(i.name, i.table, i.column, i.keyColumns.join(QLatin1Char(',')), yes(i.hashed),
                          i.carried.join(QLatin1Char(',')));
    for (const View& v : m_views) lines << QStringLiteral("view ") + v.name;
    const QByteArray digest =
        QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toLower().toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(16));
}

// Each row gives the version, its fingerprint and a note on what stored data now means. Versions
// 4.2 to 4.4 share one fingerprint because only meanings changed, so a fingerprint alone does not
// identify a version.
const QVector<StructureVersion>& structureVersions() {
    // A row is never changed once released: a changed registry is a new row.
    static const QVector<StructureVersion> versions = {
        {QStringLiteral("4.1"), QStringLiteral("d947756e3fa31e14"), {}},
        {QStringLiteral("4.2"), QStringLiteral("7d04c6543a6f8a5f"), {}},
        {QStringLiteral("4.3"), QStringLiteral("7d04c6543a6f8a5f"),
         QStringLiteral("a creation document may lower its debt (doc_effact '-')")},
        {QStringLiteral("4.4"), QStringLiteral("7d04c6543a6f8a5f"),
         QStringLiteral("a kept month's sums (tb_gl_bookmonth, tb_chq_bookmonth) may pass eighteen figures")},
        {QStringLiteral("4.5"), QStringLiteral("3151fe207e8adb08"), {}},
        {QStringLiteral("4.6"), QStringLiteral("fd71d852605eae64"),
         QStringLiteral("a document's version (docversion) is a stamp of the company's counter at each save, "
                        "never given twice, where it counted the saves of its number")},
        {QStringLiteral("4.7"), QStringLiteral("3594e980184978ba"),
         QStringLiteral("every document's version (docversion) is a whole number of 64 bits, as the company's "
                        "counter is; the costing's marks (tb_ic_costing_marks) name the stock document or the product "
                        "a write changed, one a document's header written, where they named the product of each stock "
                        "line written; each debt keeps whether it is still open (isopen)")},
    };
    return versions;
}

// Compares part by part as numbers, giving -1, 0 or 1: "4.10" is later than "4.9", since 10 is
// more than 9, and "4" equals "4.0", since a missing part counts as 0.
int compareStructureVersions(const QString& a, const QString& b) {
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const QString x = i < pa.size() ? pa[i].trimmed() : QStringLiteral("0");
        const QString y = i < pb.size() ? pb[i].trimmed() : QStringLiteral("0");
        bool okX = false, okY = false;
        const qlonglong nx = x.toLongLong(&okX), ny = y.toLongLong(&okY);
        // If either part is not a whole number, both are compared as text.
        const int c = okX && okY ? (nx < ny ? -1 : nx > ny ? 1 : 0) : x.compare(y);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

// An empty version is neither later nor earlier, so a false from both functions does not prove
// that the versions are equal.
bool isLaterStructure(const QString& version) {
    return !version.trimmed().isEmpty() && compareStructureVersions(version, kStructureVersion) > 0;
}

bool isEarlierStructure(const QString& version) {
    return !version.trimmed().isEmpty() && compareStructureVersions(version, kStructureVersion) < 0;
}

// The order is needed: type setup before the tables that use it, tables before the views and
// indexes on them. Views keep their defined order, and as PostgreSQL checks a view's sources at
// creation, one that reads another must be defined after it.
QStringList Registry::createStatements(const Dialect& d) const {
    QStringList out = prepareStatements(d);
    for (const Table& t : m_tables) out << createTableStatements(t, d);
    for (const View& v : m_views) out << createViewSql(v, d);
    for (const SearchIndex& i : m_searchIndexes) out << createIndexSql(i, d);
    return out;
}

}  // namespace schema
