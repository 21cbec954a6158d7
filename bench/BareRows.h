#pragma once
// The engine's best bare way to write the rows a document keeps in one table: all of them
// in one INSERT of bound parameters (multi-row VALUES), its text prepared once for each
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
