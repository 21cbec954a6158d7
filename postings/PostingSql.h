#pragma once
// Helpers shared by the writers (not part of the folder's interface).
#include "core/Decimal.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/StoredRows.h"
#include "postings/PostingSource.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

#include <stdexcept>

namespace postings::detail {

// A date parameter; a null date stores NULL.
inline QVariant dateParam(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
inline int monthOr(int month, const QDate& d) { return month != 0 ? month : (d.isValid() ? d.month() : 0); }
// Writers change rows only inside the caller's transaction, so that the document and
// all of its postings are stored or dropped together.
inline void requireTransaction(Connection& conn) {
    if (conn.TransactionLevel() == 0) throw std::logic_error("postings are written inside the document's transaction");
}
inline int yearOr(int year, const QDate& d) { return year != 0 ? year : (d.isValid() ? d.year() : 0); }

// Runs `insert` ("INSERT INTO t (...) VALUES (?, ...)") once for each parameter list,
// several rows a statement on statements kept prepared (db/RowInserts.h, insertRowsAsOneValue:
// on PostgreSQL a statement's rows in one parameter), so that few texts are kept whatever
// the number of rows.
void insertRows(Connection& conn, const QString& insert, const QVector<QVariantList>& rows);

// The rows a table keeps for a source, found by module, kind, number and the book of a
// journal voucher; rows stored before the kind or the book was kept ('') belong to their
// number, and with Module::MayBeBlank so do rows stored before the module was kept.
class SourceRows {
public:
    enum class Module { Kept, MayBeBlank };
    SourceRows(const QString& table, const QString& numberColumn, Module module = Module::Kept);

    // The columns of the source's rows in stored order.
    ReusedQuery select(Connection& conn, const QString& columns, const PostingSource& source) const;
    // The same handed to `add` a row at a time as readStoredRows() reads them (on SQLite
    // with no row of variants made between); `kinds` are the columns' (BulkRead). The texts
    // `joined` names follow the columns, read as texts.
    template <class Add>
    void read(Connection& conn, const QString& columns, const QVector<BulkRead::Kind>& kinds,
              const PostingSource& source, Add&& add, const JoinedTexts& joined = {}) const {
        requireSource(source);
        QVector<BulkRead::Kind> all = kinds;
        for (qsizetype i = 0; i < joined.columns.size(); ++i) all << BulkRead::Text;
        readStoredRows(conn, selectText(columns, joined), keyOf(source), all, add);
    }
    // Their columns as a query of a statement of several; `andWhere` narrows them.
    SqlPart selection(const QString& name, const QString& columns, const PostingSource& source,
                      const QString& andWhere = QString()) const;
    // Removes the source's rows inside the caller's transaction; `andWhere` narrows them
    // with its parameters `more`.
    void remove(Connection& conn, const PostingSource& source, const QString& andWhere = QString(),
                const QVariantList& more = {}) const;
    // Removes them as remove() does and gives back the columns they held, in one statement
    // (DELETE ... RETURNING).
    ReusedQuery take(Connection& conn, const QString& columns, const PostingSource& source) const;
    // remove() as a part of a statement of several.
    SqlPart removal(const QString& name, const PostingSource& source) const;
    // Adds `rows` to the source's rows inside the caller's transaction, each bound to
    // `statement` by paramsOf(row, its number from 1).
    template <class Row, class ParamsOf>
    void insert(Connection& conn, const PostingSource& source, const QString& statement, const QVector<Row>& rows,
                ParamsOf paramsOf) const {
        requireSource(source);
        requireTransaction(conn);
        QVector<QVariantList> params;
        params.reserve(rows.size());
        int n = 0;
        for (const Row& r : rows) params << paramsOf(r, ++n);
        insertRows(conn, statement, params);
    }

    // Makes `rows` the source's rows, numbered from 1 (rowitem), inside the caller's
    // transaction: a row stored under its number is changed in place by `update` ("UPDATE t
    // SET a = ?, ..." bound by updateParams(row)), so that another workstation waiting on it
    // then holds it; rows past the last number go and the others are inserted as insert()
    // does.
    template <class Row, class ParamsOf, class UpdateOf>
    void replace(Connection& conn, const PostingSource& source, const QString& statement, const QString& update,
                 const QVector<Row>& rows, ParamsOf paramsOf, UpdateOf updateParams) const {
        remove(conn, source, QStringLiteral(" AND rowitem > ?"), {int(rows.size())});
        QVector<Row> added;
        QVector<int> numbers;
        for (int n = 1; n <= rows.size(); ++n)
            if (conn.ExecuteReused(update + m_where + QStringLiteral(" AND rowitem = ?"),
                                   updateParams(rows[n - 1]) + keyOf(source) + QVariantList{n}) == 0) {
                added << rows[n - 1];
                numbers << n;
            }
        int i = 0;
        insert(conn, source, statement, added, [&](const Row& r, int) { return paramsOf(r, numbers[i++]); });
    }

private:
    QString selectText(const QString& columns, const JoinedTexts& joined = {}) const;
    // The condition on the source's rows, their columns under `alias` when given.
    QString where(const QString& alias) const;
    static QVariantList keyOf(const PostingSource& s) { return {s.module, s.kind, s.docno, s.rowBook()}; }

    QString m_table;
    QString m_numberColumn;
    bool m_moduleMayBeBlank;
    QString m_where;
};

}  // namespace postings::detail
