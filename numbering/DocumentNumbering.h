#pragma once
// One numbering for every document: a new document's number comes from its numbering
// series or from its journal book, taken by compare-and-set inside the save's
// transaction, so that two workstations never store the same number. The number shown
// to the user beforehand is only a proposal; the save answers the number really taken.
#include "numbering/cRuning.h"
#include "rules/DocumentRules.h"
#include "schema/Series.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class Connection;

// Where a document's numbers come from and where its numbers are stored.
struct NumberSource {
    std::optional<RuningKind> series;  // a numbering series (tb_sys_docruning) ...
    QString book;                      // ... or a journal book numbering automatically (tb_gl_book)
    QString table;                     // the documents' table
    QString numberColumn;              // its number column, compared over every row
    // Whether a stored document holds a number; by default a row of the table with it in
    // the number column.
    std::function<bool(const QString& number)> holds;
    // A number whose holding a save asked already among its other look-ups, and the answer:
    // not asked again (compared trimmed, as typed).
    std::optional<std::pair<QString, bool>> known;
    // Whether the series numbers automatically, as a form found it when it opened; read
    // afresh when unset.
    std::optional<bool> automatic;
    // The series row as the save's look-ups read it in its transaction (askSeriesRow), for
    // the take to start from; read by the take when unset.
    std::optional<SeriesRowRead> seriesRow;

    // Numbers from a series, stored in the "docno" column of `table`.
    static NumberSource inSeries(std::optional<RuningKind> series, const QString& table) {
        NumberSource s;
        s.series = series;
        s.table = table;
        s.numberColumn = QStringLiteral("docno");
        return s;
    }
};

// The series row asked among a save's other look-ups, in the same statement: hand the
// answer to the source's seriesRow and the take reads the series no more.
struct SeriesRowAsked {
    int state = -1;  // 0: no row, 1: no number stored yet, 2: a number stored
    int lastdocno = -1;
    int pattern = -1;
};
SeriesRowAsked askSeriesRow(rules::LookUps& ask, RuningKind series);
SeriesRowRead seriesRowOf(const rules::LookUps& ask, const SeriesRowAsked& asked);

struct TakenNumber {
    QString number;
    bool fromSource = false;  // taken from the series or book (not typed)
};

// The refusal of a number a stored document holds.
QString numberTakenMessage(const QString& number);
// What a new document is told when the number shown went to another workstation's save and
// it took the next one.
QString numberChangedMessage(const QString& shown, const QString& taken);

class DocumentNumbering {
public:
    explicit DocumentNumbering(Connection& conn) : m_conn(conn) {}

    // Whether the source numbers new documents itself (its series automatic, its book counting).
    // A read that fails throws (SvError, DbLockTimeout, DbConnectionLost): never taken for "no".
    bool automatic(const NumberSource& source);
    // The number proposed to a new document; empty when its source numbers nothing. Throws as
    // automatic() does.
    QString proposal(const NumberSource& source);

    // Inside the save's transaction. A new document whose number is empty or still the
    // proposal takes the source's next free number (numbers already stored are passed
    // over); a number typed over it is kept, and a book's counter still moves on. A
    // stored document keeps its number; one changed must be free. Throws NumberRefused.
    TakenNumber take(const NumberSource& source, bool isNew, const QString& typed, const QString& proposed,
                     const QString& storedNumber = QString());

    // Inside the save's transaction: the numbers of `count` new documents from the source's
    // series, taken in one step as take() takes one for each in turn (numbers stored
    // documents hold are passed over, five of them in a row refused). Throws NumberRefused,
    // also when the source numbers nothing itself.
    QStringList takeRange(const NumberSource& source, int count);

    // True when a stored document already has the number.
    bool taken(const NumberSource& source, const QString& number);

    // The counter after `counter`: its leading digits plus one at its width ("0099" gives
    // "0100", "A12" gives "001", "" gives "1").
    static QString nextBookCounter(const QString& counter);

private:
    std::optional<TakenNumber> takeFromBook(const NumberSource& source, bool proposal);
    std::optional<TakenNumber> takeFromSeries(const NumberSource& source, bool proposal, const QString& proposed);
    // Whether stored documents hold each number, in few statements.
    QVector<bool> held(const NumberSource& source, const QStringList& numbers);
    // The series read once for this numbering's work.
    cRuning& series();

    Connection& m_conn;
    std::shared_ptr<cRuning> m_series;
};
