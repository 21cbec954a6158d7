#pragma once
// The company database schema, declared once: tables with their ordered, typed columns
// and keys, and the views in dependency order. DDL for both engines is generated from
// it, and backup, restore, exporters and transfers read column types from it.
#include "db/Dialect.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace schema {

// The company structure's version. Every change of the registry's tables, columns, keys or
// indexes is a new version (a row of structureVersions()), with an upgrade step that brings
// a company of the version before to it; so is every change of what a stored row means to
// the program (a column's new value, a sign read otherwise), though the registry stays: a
// program of an earlier version would read such rows otherwise and write them back wrong, and
// it refuses only a company or an archive of a later version. The version is also the
// company's needed version (tb_sys_version.neededversion).
inline const QString kStructureVersion = QStringLiteral("4.7");

// A structure version and the fingerprint of its registry (Registry::fingerprint); a version
// that keeps the registry of the one before names what its stored rows mean otherwise.
struct StructureVersion {
    QString version;
    QString fingerprint;
    QString rowsMeanOtherwise;
};
// Every structure version that has a fingerprint, oldest first; the last is kStructureVersion.
const QVector<StructureVersion>& structureVersions();

// Versions compare part by part as numbers ("4.10" after "4.9"); a part that is no number
// compares as text. Negative, zero or positive as a is before, the same as or after b.
int compareStructureVersions(const QString& a, const QString& b);
// Whether a company or an archive of that structure version is of a later structure than
// this program's (kStructureVersion), or of an earlier one; neither where the version is empty.
bool isLaterStructure(const QString& version);
bool isEarlierStructure(const QString& version);

// Column kinds are the dialect's, which gives each its engine type.
using Type = ColumnType;

// A kept sum: what many decimal(18,4) amounts add up to (a month's, a period's or a year's
// balance of an account), as wide as a report's sum of them (DecimalSum): 38 figures, four
// places.
constexpr int kSumFigures = 38;
constexpr int kSumPlaces = 4;

struct Column {
    QString name;
    Type type = Type::VarChar;
    int length = 0;  // VarChar: characters; Numeric: precision
    int scale = 0;   // Numeric: decimal places
    bool notNull = false;
    QString defaultValue;     // a literal valid on both engines ("0", "'N'"); empty: none
    bool defaultNow = false;  // default is the current date and time
    bool identity = false;    // numbered by the database (whole-number key)

    bool isText() const { return type == Type::VarChar || type == Type::Text; }
    bool isExactNumber() const { return type == Type::Money || type == Type::Numeric; }
    bool isWhole() const { return type == Type::Int || type == Type::SmallInt || type == Type::BigInt; }
};

struct Table {
    QString name;
    QVector<Column> columns;
    QStringList key;

    const Column* column(const QString& name) const;  // case-blind; nullptr when missing
    int columnIndex(const QString& name) const;       // -1 when missing
    QStringList columnNames() const;
};

struct View {
    QString name;
    // The view's SELECT text for an engine (the few engine differences come from the dialect).
    std::function<QString(const Dialect&)> select;
};

// An index that serves the search window's case-blind order and find on a text column:
// the column's sort key (Dialect::textSortKey), then the columns that tell its rows apart.
// With no column it is a plain index on those columns (rows found by a reference).
struct SearchIndex {
    QString name;
    QString table;
    QString column;  // sorted by its text order; a column or an expression over the row
    QStringList keyColumns;
    bool hashed = false;  // a hash index on PostgreSQL (a plain one on SQLite)
    // Columns held beside the key where the engine keeps them (Dialect::sortKeyIndexSuffix),
    // besides the column itself: what the search view reads of a row, so that its reads
    // stay in the index.
    QStringList carried;
};

// A view's text with the sums and differences of two amounts of a row written as
// "COALESCE(a, 0) + COALESCE(b, 0)" (and "-(...)"), and an amount negated on its own
// ("-total", "-COALESCE(a, 0)"), worked out exactly by the dialect: every view is declared
// through it.
QString exactRowSums(const Dialect& d, const QString& select);

// Fluent declaration of tables, views and indexes.
class Builder {
public:
    class TableBuilder {
    public:
        TableBuilder& varchar(const QString& name, int length);
        TableBuilder& text(const QString& name);
        TableBuilder& integer(const QString& name);
        TableBuilder& smallint(const QString& name);
        TableBuilder& bigint(const QString& name);
        TableBuilder& money(const QString& name);
        // A kept sum of money amounts, numeric(kSumFigures, places): four places, or a stock
        // card's five.
        TableBuilder& sum(const QString& name, int places = kSumPlaces);
        TableBuilder& numeric(const QString& name, int precision, int scale);
        TableBuilder& floating(const QString& name);
        TableBuilder& datetime(const QString& name);
        TableBuilder& blob(const QString& name);
        // Modifiers of the column declared last.
        TableBuilder& notNull();
        TableBuilder& def(const QString& literal);
        TableBuilder& defNow();
        TableBuilder& identity();
        TableBuilder& key(const QStringList& columns);

    private:
        friend class Builder;
        TableBuilder(Table& t) : m_table(&t) {}
        TableBuilder& add(const QString& name, Type type, int length = 0, int scale = 0);
        Column& last();
        Table* m_table;
    };

    TableBuilder table(const QString& name);
    void view(const QString& name, std::function<QString(const Dialect&)> select);
    // A view whose text is the same on both engines.
    void view(const QString& name, const QString& select);
    void searchIndex(const QString& name, const QString& table, const QString& column, const QStringList& keyColumns,
                     const QStringList& carried = {});
    void index(const QString& name, const QString& table, const QStringList& columns);
    // An index for equality look-ups of one case-blind text column: on PostgreSQL a hash of
    // the lowered text, found in one step where a b-tree compares the key case-blind at every
    // level; on SQLite, which compares such keys cheaply, a plain index.
    void hashIndex(const QString& name, const QString& table, const QString& column);

    QVector<Table> tables;
    QVector<View> views;
    QVector<SearchIndex> searchIndexes;
};

class Registry {
public:
    static const Registry& instance();

    const QVector<Table>& tables() const { return m_tables; }
    const QVector<View>& views() const { return m_views; }
    const QVector<SearchIndex>& searchIndexes() const { return m_searchIndexes; }
    const Table* table(const QString& name) const;  // case-blind
    const View* view(const QString& name) const;    // case-blind

    // Statements that create every table and view on an empty database.
    QStringList createStatements(const Dialect& d) const;
    QString createTableSql(const Table& t, const Dialect& d) const;
    // ALTER TABLE adding c to the table, declared as in the table's CREATE TABLE.
    QString addColumnSql(const QString& table, const Column& c, const Dialect& d) const;
    // The table and what it needs beside it (SQLite numbering triggers).
    QStringList createTableStatements(const Table& t, const Dialect& d) const;
    QString createViewSql(const View& v, const Dialect& d) const;
    // CREATE INDEX IF NOT EXISTS: a second run changes nothing.
    QString createIndexSql(const SearchIndex& i, const Dialect& d) const;
    // The columns the index holds beside its key on the engine, in their order.
    QStringList carriedColumns(const SearchIndex& i, const Dialect& d) const;
    // Statements run once per database before the tables (extensions and the like).
    QStringList prepareStatements(const Dialect& d) const;
    // A digest of the tables (their columns in order with every declared property, their
    // keys), the indexes and the views' names: what a structure version names.
    QString fingerprint() const;

    explicit Registry(Builder&& b);

private:
    QVector<Table> m_tables;
    QVector<View> m_views;
    QVector<SearchIndex> m_searchIndexes;
    // The place of each table and view by its case-folded name (the first of a name).
    QHash<QString, qsizetype> m_tableAt, m_viewAt;
};

// The code, name and Thai address columns that customers, suppliers and company
// persons share, from id to aumpertype.
Builder::TableBuilder& personAddressColumns(Builder::TableBuilder& t);

// "prefix name, a blank and the name, leading blanks removed" of a person table's alias
// and its prefix table's alias; NULL when the person row is missing (NULL name).
QString personNameSql(const QString& person, const QString& prefix);

// The declaration functions, one per module group; each adds its tables or views.
void defineSystemTables(Builder& b);
void defineLedgerTables(Builder& b);
void defineBankTables(Builder& b);
void defineSalesTables(Builder& b);
void definePurchaseTables(Builder& b);
void defineDebtTables(Builder& b);
void defineInventoryTables(Builder& b);
void defineViews(Builder& b);
// The views of the sales reports: the document listings and the analyses.
void defineSalesReportViews(Builder& b);
// The views of the purchase reports: the document listings and the order search.
void definePurchaseReportViews(Builder& b);
// The views of the VAT registers and their reports.
void defineVatViews(Builder& b);
// The indexes of the search window's order on customers, suppliers and products, and
// those that find a document's posting rows and a product's stock movements.
void defineSearchIndexes(Builder& b);
// Search indexes of earlier releases, in an order of texts no longer used or on a table no
// search window lists: the structure upgrade drops them.
QStringList retiredSearchIndexes();
// The dated tables keyed by a document's number that no search window lists (a trading
// document's stock movements, written with each of its saves): no number order is kept of them.
QStringList unlistedDocumentTables();
// The debts of each side (v_ar_historyrec and its twins) and the bill search lists.
void defineDebtViews(Builder& b);
QStringList debtViewNames();
// A debt's signed amount as the debt views give it, over the row `alias` of its class's table
// ('A' an opening balance, 'B' a creation, 'C' an increase or decrease), added exactly.
QString debtAmountSql(const Dialect& d, char debtClass, const QString& alias);
// The debts a document can refer to (v_ap_createap_ref, v_ar_createar_ref), each signed as
// the debt views sign it.
void defineDebtReferenceViews(Builder& b);
// The bank books' movements and statement lines of the bank documents.
void defineBankViews(Builder& b);
// The views on the cheque rows: introduced cheques, remainders, cleared and deposited lines.
void defineChequeViews(Builder& b);
// The bank statement lines (the only bank movements), the balances read from them, the
// bank books by number and the bank documents' listings; after the cheque views.
void defineBankReportViews(Builder& b);
// The in-use views (v_used_*); defineViews calls it last.
void defineUsedViews(Builder& b);

}  // namespace schema
