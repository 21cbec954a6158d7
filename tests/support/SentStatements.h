#pragma once
// The statements a piece of work sends on a connection (begin and commit included), those
// read on the engine's own handle too, with their texts for the failure message.
#include "db/Connection.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <string>

// The most statements a save, its change and a delete may send.
struct StatementCaps {
    int save, change, remove;
};

class SentStatements {
public:
    explicit SentStatements(Connection& conn) : m_conn(conn) {}

    int count(const std::function<void()>& run) {
        m_sent.clear();
        const StatementCounts before = m_conn.statementCounts();
        m_conn.traceStatements(&m_sent);
        run();
        m_conn.traceStatements(nullptr);
        const qsizetype reads =
            std::count_if(m_sent.cbegin(), m_sent.cend(), [](const QString& s) { return s.startsWith(u"read: "); });
        return int((m_conn.statementCounts() - before).executed + reads);
    }
    std::string told() const { return m_sent.join(QStringLiteral("\n")).toStdString(); }

private:
    Connection& m_conn;
    QStringList m_sent;
};
