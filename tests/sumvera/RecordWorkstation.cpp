// Another workstation of EveryRecordFormTest in a process of its own: `record-workstation
// <connection> <statement>...` runs the statements in one transaction on its own connection to
// the company and commits them. It ends with 0 once they are committed, 1 with the failure on
// its standard error when one failed (nothing committed), 2 when it could not begin.
#include "db/Connection.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    Connection conn;
    if (!conn.Open(args[1])) {
        QTextStream(stderr) << "opening: " << conn.lastError() << Qt::endl;
        return 2;
    }
    try {
        Transaction tx(conn);
        for (const QString& sql : args.mid(2)) conn.Execute(sql);
        tx.commit();
    } catch (const SvError& e) {
        QTextStream(stderr) << e.description() << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
