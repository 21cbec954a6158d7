// A workstation beside a costing, in a process of its own: `costing-workstation <connection>
// <product> <date> <saves>` saves that many sales of the product dated <date>, each its stock
// movement written as a sale's save writes it (its header and lines anew, one transaction each),
// four sales saved again and again, now and then one of them deleted. It ends with 0, 1 when a save
// failed (the failure on its error output), 2 when it could not begin.
#include "db/Connection.h"
#include "postings/StockMovementWriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) return 2;
    Connection conn;
    if (!conn.Open(args[1])) {
        QTextStream(stderr) << conn.lastError() << Qt::endl;
        return 2;
    }
    conn.setLockTimeout(30000);
    const QDate date = QDate::fromString(args[3], Qt::ISODate);
    const int saves = args[4].toInt();
    for (int i = 0; i < saves; ++i) {
        try {
            Transaction tx(conn);
            postings::StockMovementWriter writer(conn);
            const postings::PostingSource sale{
                QStringLiteral("SAL"), QStringLiteral("SC"), QStringLiteral("HOT-%1").arg(i % 4), {}};
            if (i % 7 == 6) {
                writer.remove(sale);
            } else {
                postings::StockMovement m;
                m.docdate = date;
                m.effect = postings::StockEffect::Out;
                m.lines << postings::StockLine{
                    args[2],    QStringLiteral("hot"),   QStringLiteral("S1"), QStringLiteral("U"), Decimal(i % 5 + 1),
                    Decimal(9), Decimal(9 * (i % 5 + 1))};
                writer.write(sale, m);
            }
            tx.commit();
        } catch (const std::exception& e) {
            QTextStream(stderr) << QString::fromLocal8Bit(e.what()) << Qt::endl;
            return 1;
        }
    }
    return 0;
}
