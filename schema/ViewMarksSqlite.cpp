// Registry views on SQLite: a view is marked by the text SQLite keeps of it; dropping a view
// leaves the views that read it, which read it again once it is made again.
#include "schema/ViewMarksDialect.h"

namespace schema::viewmarks {

namespace {

class SqliteViewMarks final : public ViewMarksDialect {
public:
    QString wantedMark(const QString& createSql) const override { return keptText(createSql); }
    QString storedMarksSql() const override {
        return QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view'");
    }
    QStringList markStatements(const QString& /*name*/, const QString& /*createSql*/) const override { return {}; }
    QVector<Dependant> dependantsOf(Connection& /*conn*/, const QStringList& /*names*/) const override { return {}; }
    QStringList lostWithDrop(Connection& /*conn*/, const QStringList& /*names*/) const override { return {}; }
    QString dropReaders() const override { return QString(); }
};

}  // namespace

const ViewMarksDialect& sqliteViewMarks() {
    static const SqliteViewMarks part;
    return part;
}

}  // namespace schema::viewmarks
