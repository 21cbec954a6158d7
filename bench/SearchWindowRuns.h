#pragma once
// A search window timed as a user meets it: opened as its find opens it, a key typed as it
// shows, then its idle work in turns of the event loop.
#include "bench/Bench.h"

#include <QString>

struct CodeSearch;

namespace bench {

struct SearchWindowRun {
    double firstKeyMs = 0;
    IdleTurns idle;
    IdleTurns descending;  // after the descending button
    double toDateMs = 0;   // a header click to the column after the first
    double backMs = 0;     // and back to the first
};

// The window of `search` opened as its find opens it, left last on `column` (it opens sorted by
// it), `typed` typed as it shows, then its idle work; withButtons: then its descending button and
// its idle work, and the header clicks to the second column and back to the first. The median of
// several windows after one that warms.
SearchWindowRun timedSearchWindow(const CodeSearch& search, int column, const QString& typed, bool withButtons = false);

// The window of `search` opened on `fromColumn`, a header click to `toColumn` and Ctrl+End at once
// on its grid: the key's time until its last row is current and shown (`last`: the value of its
// column `field` there). The median of several windows after one that warms.
double timedEndAfterClick(const CodeSearch& search, int fromColumn, int toColumn, const QString& field,
                          const QString& last);

}  // namespace bench
