// A workstation of the office test in a process of its own: `office-workstation <connection>
// desk <n> <seconds> <seed> [<first> <log>]` saves, changes and deletes its documents for that
// long (numbered from `first`, each write written down in the file `log`: office::WriteLog), and
// `office-workstation <connection> beside <n> <seconds> <seed> [<first> <log>]` changes and
// deletes desk n's; `office-workstation <connection> runs <seconds>` transfers and posts. It
// writes what its day came to on one line (office::Tally) and ends with 0, or 2 when it could
// not begin.
#include "db/Connection.h"
#include "ledger/OfficeDesk.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    Connection conn;
    office::Tally t;
    if (!conn.Open(args[1])) {
        t.faults << QStringLiteral("opening: ") + conn.lastError();
        QTextStream(stdout) << t.text() << Qt::endl;
        return 2;
    }
    if (args[2] == QLatin1String("desk") && args.size() >= 6)
        t = office::workAtDesk(conn, args[3].toInt(), args[4].toInt(), args[5].toUInt(), args.value(6).toInt(),
                               args.value(7));
    else if (args[2] == QLatin1String("beside") && args.size() >= 6)
        t = office::workBesideDesk(conn, args[3].toInt(), args[4].toInt(), args[5].toUInt(), args.value(6).toInt(),
                                   args.value(7));
    else if (args[2] == QLatin1String("runs"))
        t = office::transferAndPost(conn, args[1], args[3].toInt());
    else
        return 2;
    QTextStream(stdout) << t.text() << Qt::endl;
    return 0;
}
