#pragma once
// The engine's best bare way to write the rows a document keeps in one table: INSERTs of
// bound parameters, 64 rows each (multi-row VALUES), each text prepared once for its
// number of rows and kept, as a program writing such documents all day would.
#include "db/Connection.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariantList>
#include <QVector>

namespace bench {

class BareRows {
public:
    // `insert` is "INSERT INTO t (a, b) VALUES (?, ?)".
    BareRows(Connection& conn, const QString& insert);
    void write(const QVector<QVariantList>& rows);

private:
    QSqlQuery& statementFor(int rows);

    Connection& m_conn;
    QString m_head;
    QString m_group;
    int m_columns = 0;
    QHash<int, QSqlQuery> m_prepared;
};

}  // namespace bench
