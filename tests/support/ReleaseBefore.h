#pragma once
// The release before the last change of what a company's stored rows mean: its structure
// version, and a company as that release leaves it.
#include "db/Connection.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"

#include <gtest/gtest.h>

// The version before the last one that names what its rows mean otherwise; empty where none does.
inline QString versionBeforeRowsChanged() {
    const QVector<schema::StructureVersion>& versions = schema::structureVersions();
    for (qsizetype i = versions.size() - 1; i > 0; --i)
        if (!versions[i].rowsMeanOtherwise.isEmpty()) return versions[i - 1].version;
    return {};
}

// The company's version row and needed version that release's, its version guard naming it.
inline void leaveAsReleaseBefore(Connection& conn, const QString& before) {
    conn.Execute(QStringLiteral("UPDATE tb_sys_version SET VersionID = ?, neededversion = ?"), {before, before});
    conn.ExecuteAll(conn.dialect().requiredColumnTriggerSql(
        QStringLiteral("tb_sys_version"), QStringLiteral("neededversion"), QStringLiteral("tg_sys_version_needed"),
        QString(schema::versionGuardMessage()).replace(schema::kStructureVersion, before)));
}

// What an older program meets writing its version row without the needed version (its
// upgrade's stamp): the engine's refusal, or "written".
inline QString olderProgramsStamp(Connection& conn, const QString& version) {
    try {
        Transaction tx(conn);
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_version"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_version (VersionID) VALUES (?)"), {version});
        tx.commit();
    } catch (const SvError& e) {
        return e.description();
    }
    return QStringLiteral("written");
}

// Whether the program of the release before opens a company beside this journal in the office's
// folder: it takes a journal that is empty, zero at its head or marked as SQLite marks one to
// roll back, and refuses any other (a journal whose header a writer killed early had not synced
// yet among them).
inline bool releaseBeforeTakesJournal(const QByteArray& journal) {
    static const QByteArray mark = QByteArray::fromHex("d9d505f920a163d7");
    const QByteArray head = journal.left(16);
    return journal.isEmpty() || head.count('\0') == head.size() || journal.startsWith(mark);
}
