#pragma once
// A WHERE condition with its bound values: report dialogs build their criteria from
// the user's range boxes as text with '?' placeholders plus the values, so no typed
// bound ever enters the SQL text.
#include "core/SqlCondition.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace rpt {

// The condition without "WHERE" (empty: none) and its values.
struct Criteria : SqlCondition {
    // Joins a further condition with " and ".
    Criteria& add(const QString& condition, const QVariantList& vals = {});
    // Joins a condition of the range-criteria builders (GetfindText and its siblings).
    Criteria& add(const SqlCondition& c) { return add(c.text.trimmed(), c.values); }
    // Code range on a column named by the program: both bounds give a between, one
    // bound >= or <=, none nothing. A bound is given when it is not empty.
    Criteria& textRange(const QString& column, const QString& from, const QString& to);
    // The same with a bound given when its trimmed text is not empty (the bound itself
    // is used as typed).
    Criteria& trimmedTextRange(const QString& column, const QString& from, const QString& to);
    // Date range: a bound is given when it is a valid date (not the empty date).
    Criteria& dateRange(const QString& column, const QDate& from, const QDate& to);
};

class RowMerge;

// "sql WHERE condition order" with the values, as a query the engine runs.
struct ReportQuery {
    QString sql;
    QVariantList values;
    // Set: the report's rows are made from the query's rows by a merge of this kind, a
    // fresh one per read (the query's columns go in, the merge's columns come out).
    std::function<std::unique_ptr<RowMerge>()> merge = {};
    // Set: the joins are best taken in the order written, which PostgreSQL's cursor is then
    // planned with instead of weighing every order (a statement of many small joins).
    bool joinsAsWritten = false;
    // Set: the query gives few rows (one an account), however long the journal it reads: it is
    // read whole by a plain statement, which PostgreSQL may plan in parallel, never through a
    // cursor (planned for its first rows, in one process).
    bool fewRows = false;
    // Set: the same rows by a road that reads each row's figures as the row is reached, read
    // where the first rows are wanted before the rest (a preview), so that a first page reads
    // what it shows; a read of every row keeps the query itself, planned for all of them.
    std::shared_ptr<const ReportQuery> firstRows = {};
};
ReportQuery buildQuery(const QString& select, const Criteria& where, const QString& orderBy);

}  // namespace rpt
