#pragma once
// The rows of tables that a window shows beside its record (its lines, its companion and option
// rows, the periods with their locks), kept as the window read them, so that a write of them acts
// only on what the window showed: inside the write's transaction every read is made again on the
// rows locked for it (on the server FOR UPDATE; SQLite's transaction holds the writer's lock) and
// found to hold the very rows read, none more, none fewer, every column as read; otherwise the
// write is refused (RowChangedMeanwhile) before it writes anything.
//
// A read gives the table's own columns the window shows and its write replaces, and beside them
// what names them from other tables (a unit's name): those are shown, never compared. A long list
// may be read a part at a time: a part read again takes the place of the rows it read before, and
// what a window shows is the rows of every part it read.
#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>
#include <vector>

// One read: the rows of `table` (read as "t") that `where` picks, in `order`.
struct ShownRead {
    QString table;
    QStringList columns;  // t's columns compared (every column its write replaces)
    QString where = {};   // over t; empty: every row of the table
    QVariantList params = {};
    QString order = {};      // a total order over t ("t.rowitem"); empty: the columns read
    QString join = {};       // what names the rows ("LEFT OUTER JOIN tb_ic_unit u ON u.unitid = t.unitid")
    QStringList named = {};  // its columns, read after t's ("u.unitname")
};

class ShownRows {
public:
    // The rows of the read, each t's columns then the named ones; where `count` is given, only
    // the `count` rows from the `from`-th on (0 the first). They are kept as shown. A read that
    // fails throws and leaves what its table holds unknown: compared, it never holds.
    QVector<QVariantList> read(Connection& conn, const ShownRead& read, int from = 0, std::optional<int> count = {});
    // Inside the caller's transaction, after the lock of the record's own row: every table read,
    // in the order first read, locked and compared with its rows as read. Another value, a row
    // more or one fewer throws RowChangedMeanwhile; nothing is written here.
    void lockAsRead(Connection& conn) const;
    // Forgets every read: the window shows another record.
    void clear() { m_held.clear(); }

private:
    struct Held {
        ShownRead read;
        QVector<std::optional<QVariantList>> rows;  // by place; none: a place never read
        bool unknown = false;                       // a read of it failed
    };
    Held& held(const ShownRead& read);

    std::vector<Held> m_held;
};
