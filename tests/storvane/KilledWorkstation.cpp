// A workstation of an office's SQLite company for the tests that kill workstations inside
// their transactions, start them together, and hold companies in places other accounts come
// to reach, run as the office's accounts. Each command opens the company of the data group in
// the data folder as the log-in does:
//   "fill DATA GROUP N": the masters and N credit sales, each with its voucher staged and its
//     stock line, and N journal vouchers; prints "FILLED".
//   "save DATA GROUP NAME": prints "READY <its process>", then saves journal vouchers NAME-1,
//     NAME-2, ... one transaction each, printing "TOLD <number>" once each is committed (and
//     "WHY <refusal>" at each refusal told otherwise than the ones before), until killed.
//   "run DATA GROUP KIND NAME": prints "READY <its process>", then runs KIND again and again
//     until killed, printing "DONE <KIND> <n>" once each run is told done: "post" saves ten
//     journal vouchers (told as above) and posts them; "transfer" and "costing" save ten credit
//     sales (told "SOLD <number>") and transfer them to the journal, or cost every product;
//     "backup" backs the company up into DATA/NAME.zip; "restore" restores DATA/NAME.zip into it.
//   "together DATA GROUP NAME N": prints "WAITING <its process>", opens the company when a line
//     comes, then saves N journal vouchers as "save" does and prints "REFUSED <n> <first
//     refusal>" (0 when none was).
//   "savefor DATA GROUP NAME MS": prints "READY <its process>", saves as "save" does for MS
//     milliseconds, then prints "REFUSED <n> <first refusal>" and ends.
//   "check DATA GROUP": opens the company, prints "OPEN", then "WHOLE <integrity check>"; or
//     prints "REFUSED <why>" and ends with 1.
// A GROUP that is a whole path names the company file itself, opened as the log-in opens it.
// Each save or run refused prints "REFUSED <why>" and goes on.
#include "core/Maincode.h"
#include "core/SvError.h"
#include "costing/StockCosting.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "documents/DocumentFault.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/trading/TradingDocument.h"
#include "ledger/LedgerRuns.h"
#include "runs/LedgerRun.h"
#include "storvane/cCompanyDatabase.h"
#include "support/FlatChart.h"
#include "support/OpenPeriods.h"
#include "support/PlainDocuments.h"
#include "upkeep/backup/BackupRestore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

postings::VoucherLine voucherLine(const char* accno, const Decimal& debit, const Decimal& credit) {
    postings::VoucherLine l;
    l.accno = QLatin1String(accno);
    l.debit = debit;
    l.credit = credit;
    return l;
}

const TradingKindRow& creditSale() {
    for (const TradingKindRow& k : tradingKinds())
        if (k.side == Side::Sales && k.terms == TradingTerms::Credit) return k;
    return tradingKinds().front();
}

// A journal voucher of 200 + n from cash to the other expense.
void saveVoucher(Connection& conn, const QString& docno, int n) {
    JournalVoucher v = plainJournalVoucher();
    v.docno = docno;
    v.description = docno;
    const Decimal amount(200 + n);
    QVector<DocumentLine>& lines = v.lines(JournalVoucher::Ledger);
    lines[0].setText(ledgerline::accno, QStringLiteral("5200"));
    lines[0].setAmount(ledgerline::amountdr, amount);
    lines[1].setText(ledgerline::accno, QStringLiteral("1110"));
    lines[1].setAmount(ledgerline::amountcr, amount);
    Transaction tx(conn);
    JournalVoucherStore(conn).save(v, {});
    tx.commit();
}

// A credit sale of one line of goods G1 with its voucher staged as typed.
void saveSale(Connection& conn, const QString& docno) {
    TradingDocument d = plainTradingDocument(creditSale().kind);
    d.docno = docno;
    d.taxno = docno;
    d.personid = QStringLiteral("C1");
    LedgerEntry e;
    e.post = e.edit = e.edited = true;
    e.book = QStringLiteral("JV");
    e.branch = QStringLiteral("BR1");
    e.docno = docno;
    e.description = docno;
    e.lines = {voucherLine("1130", Decimal(107), Decimal(0)), voucherLine("4110", Decimal(0), Decimal(100)),
               voucherLine("2150", Decimal(0), Decimal(7))};
    d.ledger = e;
    Transaction tx(conn);
    TradingDocumentStore(conn).save(d, {});
    tx.commit();
}

void fill(Connection& conn, int n) {
    {
        Transaction tx(conn);
        openPeriods(conn);
        addFlatChart(conn, {{"1110", "cash", 1},
                            {"1130", "debtors", 1},
                            {"2150", "sales vat", 2},
                            {"4110", "sales", 4},
                            {"5200", "expense", 5},
                            {"1100", "other", 1},
                            {"2100", "other", 2}});
        for (const char* sql :
             {"INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')",
              "INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')",
              "INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES ('G1', 'goods', 'U1')",
              "INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')",
              "INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('BR1', 'main')",
              "INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'customer')",
              "UPDATE tb_sys_docruning SET running_yn = 0"})
            conn.Execute(QString::fromUtf8(sql));
        tx.commit();
    }
    for (int i = 1; i <= n; ++i) {
        saveSale(conn, QStringLiteral("F-%1").arg(i));
        saveVoucher(conn, QStringLiteral("FJ-%1").arg(i), i);
    }
}

TransferOptions everyModule() {
    TransferOptions o;
    for (const TransferModule& m : transferModules()) o.modules << m.code;
    o.dateFrom = {2024, 1, 1};
    o.dateTo = {2024, 12, 31};
    o.employee = QStringLiteral("E1");
    return o;
}

// A save or a run, refused with its text where it fails.
template <class Work>
bool tried(Work work) {
    try {
        work();
        return true;
    } catch (const SvError& e) {
        say(QStringLiteral("REFUSED ") + e.description().simplified());
    } catch (const std::exception& e) {
        say(QStringLiteral("REFUSED ") + QString::fromLocal8Bit(e.what()));
    }
    return false;
}

int runs(Connection& conn, const QString& data, const QString& kind, const QString& name) {
    say(QStringLiteral("READY %1").arg(::getpid()));
    int next = 0;
    for (int round = 1;; ++round) {
        if (kind == QLatin1String("post") || kind == QLatin1String("transfer") || kind == QLatin1String("costing")) {
            for (int i = 0; i < 10; ++i) {
                const QString docno = QStringLiteral("%1-%2").arg(name).arg(++next);
                if (kind == QLatin1String("post")) {
                    if (tried([&] { saveVoucher(conn, docno, next); })) say(QStringLiteral("TOLD %1").arg(next));
                } else if (tried([&] { saveSale(conn, docno); })) {
                    say(QStringLiteral("SOLD %1").arg(next));
                }
            }
        }
        const QString archive = QDir(data).filePath(name + QStringLiteral(".zip"));
        bool done = false;
        if (kind == QLatin1String("backup") || kind == QLatin1String("restore")) {
            QString why;
            done = kind == QLatin1String("backup") ? BackupRestore().backupDatabase(conn, archive, {}, &why)
                                                   : BackupRestore().restoreDatabase(conn, archive, {}, &why);
            if (!done) say(QStringLiteral("REFUSED ") + why.simplified());
        } else {
            LedgerRun run(conn,
                          kind == QLatin1String("post")       ? QStringLiteral("gl_post")
                          : kind == QLatin1String("transfer") ? QStringLiteral("gl_transfer")
                                                              : QStringLiteral("ic_cal"),
                          1);
            const RunOutcome outcome = run.run([&] {
                if (kind == QLatin1String("post"))
                    postVouchers(run, {}, false);
                else if (kind == QLatin1String("transfer"))
                    transferJournal(run, everyModule(), nullptr);
                else
                    costing::costStock(run.conn(), {}, {}, &run);
            });
            done = outcome == RunOutcome::Done;
            if (!done) say(QStringLiteral("REFUSED ") + run.message().simplified());
        }
        if (done) say(QStringLiteral("DONE %1 %2").arg(kind).arg(round));
    }
}

int saves(Connection& conn, const QString& name, int count, qint64 ms = -1) {
    int refused = 0;
    QString first;
    QSet<QString> told;
    const auto refusal = [&](const QString& why) {
        if (refused++ == 0) first = why;
        if (!told.contains(why)) {
            told.insert(why);
            say(QStringLiteral("WHY ") + why);
        }
    };
    QElapsedTimer since;
    since.start();
    for (int n = 1; (count < 0 || n <= count) && (ms < 0 || since.elapsed() < ms); ++n) {
        try {
            saveVoucher(conn, QStringLiteral("%1-%2").arg(name).arg(n), n);
            say(QStringLiteral("TOLD %1").arg(n));
        } catch (const SvError& e) {
            refusal(e.description().simplified());
        } catch (const DocumentFault& f) {
            refusal(f.message.simplified());
        } catch (const std::exception& e) {
            refusal(QString::fromLocal8Bit(e.what()).simplified());
        }
    }
    say(QStringLiteral("REFUSED %1 %2").arg(refused).arg(first));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) return 2;
    const QString& command = args[1];
    gs_apppath = args[2];
    gs_configpath = cCompanyDatabase(args[2]).ConfigPath();
    if (command == QLatin1String("together")) {
        say(QStringLiteral("WAITING %1").arg(::getpid()));
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) return 2;
    }
    Connection conn;
    const bool opened = [&] {
        if (!args[3].startsWith(u'/')) return uf_open_connection(conn, args[3]);
        ConnectionText t;
        t.engine = DbEngine::SQLite;
        t.dataSource = args[3];
        if (!conn.Open(t.toString())) return false;
        conn.dialect().shareWithReaders(conn);
        return true;
    }();
    if (!opened) {
        say(QStringLiteral("REFUSED ") + conn.lastError().simplified());
        return 1;
    }
    if (command == QLatin1String("check")) {
        say(QStringLiteral("OPEN"));
        QString whole;
        tried([&] { whole = conn.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(); });
        say(QStringLiteral("WHOLE ") + whole);
        return 0;
    }
    if (command == QLatin1String("fill") && args.size() == 5) {
        if (!tried([&] { fill(conn, args[4].toInt()); })) return 1;
        say(QStringLiteral("FILLED"));
        return 0;
    }
    if (command == QLatin1String("save") && args.size() == 5) {
        say(QStringLiteral("READY %1").arg(::getpid()));
        return saves(conn, args[4], -1);
    }
    if (command == QLatin1String("together") && args.size() == 6) return saves(conn, args[4], args[5].toInt());
    if (command == QLatin1String("savefor") && args.size() == 6) {
        say(QStringLiteral("READY %1").arg(::getpid()));
        return saves(conn, args[4], -1, args[5].toLongLong());
    }
    if (command == QLatin1String("run") && args.size() == 6) return runs(conn, args[2], args[4], args[5]);
    return 2;
}
