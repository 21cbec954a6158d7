#pragma once
// The one way into the search window, and the window titles of the search kinds.
#include "core/SqlCondition.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Runs the query (a complete SELECT from inside the program) on the shared connection
// into the search window and returns the key field of the row the user chose: one field
// name, or several joined by commas with no blanks ("apprecord,docno"), whose values come
// back joined by commas (a null value as an empty element); the key field's values tell
// the query's rows apart, so the window reads them a page at a time by key. Returns the default value
// when the query gives no row (after the message "ไม่มีข้อมูลให้ค้นหา..") or nothing is
// chosen. The caption list is the column headings joined by commas, a bar, then field
// names; the search kind chooses the window title, which names the per-user settings of
// the window; the default column (counted from 0) is the search column unless one is
// stored under the title. A failure is reported as "SearchData" and gives the text as
// far as it was set (empty before the row is read).
QString SearchData(const QString& sql, const QString& keyField, const QString& defaultValue, const QString& captions,
                   int kind, const QVariant& defaultColumn = QVariant());
// The same over a SELECT narrowed by a condition: " WHERE " and the condition's text follow
// the SELECT when the condition is not empty (the SELECT then has no WHERE or ORDER BY of its
// own), and its values are bound to its marks.
QString SearchData(const QString& select, const SqlCondition& where, const QString& keyField,
                   const QString& defaultValue, const QString& captions, int kind,
                   const QVariant& defaultColumn = QVariant());
// The same, giving the key fields of the chosen row one by one (a value holding a comma
// stays whole), or the default values when nothing is chosen.
QStringList SearchDataKeys(const QString& select, const SqlCondition& where, const QString& keyField,
                           const QStringList& defaultValues, const QString& captions, int kind,
                           const QVariant& defaultColumn = QVariant());

// The window title of a search kind; "ค้นหา.." for a kind without a subject of its own.
QString uf_get_search_caption(int kind);
