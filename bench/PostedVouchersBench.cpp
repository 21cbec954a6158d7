// The posted-voucher window and the cancel archive over a busy journal. posted-vouchers: a
// posted voucher of 200 lines (small: 60) with rows on every tab shown, and cancelled into
// the archive, each against the bare engine's keyed reads and its bare cancel statements
// (the old copy deleted, header and lines copied by INSERT ... SELECT, the voucher
// unposted), prepared once; then vouchers cancelled one by one at two journal sizes.
// cancelled-archive: the archive window opened, moved and found by key on an archived
// voucher of 200 lines, against the bare keyed reads of its header and lines, at two archive
// sizes.
#include "bench/BareRead.h"
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "core/Maincode.h"
#include "db/DbValue.h"
#include "forms/AccountAmountGrid.h"
#include "forms/AccountGridLines.h"
#include "ledger/LedgerRuns.h"
#include "ledger/frm_Gl_Trans_C.h"
#include "ledger/frm_Gl_Trans_P.h"
#include "postings/ChequeWriter.h"
#include "postings/TaxRowWriter.h"
#include "postings/TransferWriter.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <memory>

namespace bench {

namespace {

using namespace postings;

void fillMasters(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'journal')"));
    for (const char* acc : {"1100", "2100"})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES (?, 'a', 1, 0)"),
                     {QLatin1String(acc)});
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                                "VALUES (2024, 1, ?, ?, 0)"),
                 {QDate(2024, 1, 1), QDate(2024, 12, 31)});
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('BBL', 'bank')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                       "VALUES ('SA1', 'book', 'S', 'BBL', '')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C01', 'customer')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S01', 'supplier')"));
    tx.commit();
}

// Posted vouchers [from, to) of `lines` lines each in `header` and `detail` (the journal or
// the archive), numbered by `prefix`; each voucher's amounts differ from its neighbours'.
void fillVouchers(Connection& conn, const QString& header, const QString& detail, const QString& prefix, qint64 from,
                  qint64 to, int lines) {
    if (to <= from) return;
    Transaction tx(conn);
    const bool archive = header == QLatin1String("tb_gl_cancel");
    conn.Execute(
        numbersBelow(to - from) +
            QStringLiteral("INSERT INTO %1 (apprecord, bookid, docno, docdate, description, total%2) "
                           "SELECT 'GL', 'JV', '%3' || (x + %4), ?, 'voucher', ((x + %4) % 97 + 1) * %5%6 FROM n")
                .arg(header, archive ? QStringLiteral(", recdate, desccancel") : QStringLiteral(", postgl"), prefix)
                .arg(from)
                .arg((lines + 1) / 2)
                .arg(archive ? QStringLiteral(", ?, 'reason'") : QStringLiteral(", 1")),
        archive ? QVariantList{QDate(2024, 3, 1), QDate(2024, 3, 5)} : QVariantList{QDate(2024, 3, 1)});
    conn.Execute(
        numbersBelow((to - from) * lines) +
        QStringLiteral("INSERT INTO %1 (apprecord, bookid, docno, accno, depid, projectid, amountdr, "
                       "amountcr, rowitem) SELECT 'GL', 'JV', '%2' || (x / %3 + %4), CASE WHEN x % 2 = 0 "
                       "THEN '1100' ELSE '2100' END, '-', '-', CASE WHEN x % 2 = 0 THEN (x / %3 + %4) % 97 + 1 ELSE 0 "
                       "END, CASE WHEN x % 2 = 0 THEN 0 ELSE (x / %3 + %4) % 97 + 1 END, x % %3 + 1 FROM n")
            .arg(detail, prefix)
            .arg(lines)
            .arg(from));
    tx.commit();
    if (conn.engine() == DbEngine::PostgreSQL) {
        conn.Execute(QStringLiteral("ANALYZE ") + header);
        conn.Execute(QStringLiteral("ANALYZE ") + detail);
    }
}

// The shown voucher's rows on every tab, under its own source.
void fillTabs(Connection& conn, const QString& docno, int rows) {
    Transaction tx(conn);
    const PostingSource source{QStringLiteral("GL"), QStringLiteral("JV"), docno, QStringLiteral("JV")};
    QVector<TransferRow> transfers;
    QVector<ChequeRow> cheques;
    QVector<TaxRow> taxes;
    for (int i = 0; i < rows; ++i) {
        transfers << TransferRow{QDate(2024, 3, 1),
                                 QStringLiteral("SA1"),
                                 Decimal(1000),
                                 Decimal(15),
                                 i % 2 ? MoneyFlow::In : MoneyFlow::Out,
                                 true};
        ChequeRow q;
        q.direction = i % 2 ? ChequeDirection::Received : ChequeDirection::Issued;
        q.docdate = q.chqdate = QDate(2024, 3, 1);
        q.personid = QStringLiteral("-");
        q.bankBook = QStringLiteral("SA1");
        q.bankid = QStringLiteral("BBL");
        q.chqno = QStringLiteral("Q%1").arg(i);
        q.amount = q.remain = q.payment = Decimal(500);
        cheques << q;
        TaxRow t;
        t.taxno = QStringLiteral("T%1").arg(i);
        t.taxdate = QDate(2024, 3, 1);
        t.personid = i % 2 ? QStringLiteral("S01") : QStringLiteral("C01");
        t.side = i % 2 ? Side::Purchase : Side::Sales;
        t.amount = Decimal(1000);
        t.vatRate = Decimal(7);
        t.vat = Decimal(70);
        t.total = Decimal(1070);
        taxes << t;
    }
    TransferWriter(conn).write(source, transfers);
    ChequeWriter(conn).write(source, cheques);
    TaxRowWriter(conn).write(source, taxes);
    tx.commit();
}

// The bare keyed reads of a voucher, prepared once: its header and lines with the accounts'
// names, and with `tabs` its transfers, cheques and tax rows with their names.
class BareReads {
public:
    BareReads(Connection& conn, const QString& header, const QString& detail, bool tabs) : m_conn(conn) {
        prepare(header, QStringLiteral("h"), {}, QStringLiteral("%1 h WHERE h.bookid = ? AND h.docno = ?").arg(header));
        prepare(detail, QStringLiteral("l"), {QStringLiteral("a.accname")},
                QStringLiteral("%1 l LEFT OUTER JOIN tb_gl_accchart a ON a.accno = l.accno WHERE l.bookid = ? AND "
                               "l.docno = ? ORDER BY l.rowitem")
                    .arg(detail));
        if (!tabs) return;
        // The tabs' rows with the names the window shows beside their codes: a bank book's
        // own, its bank's and its branch's, a cheque's bank and branch, a tax row's person.
        const QString of = QStringLiteral(
            " WHERE t.apprecord = 'GL' AND t.doctype IN ('JV', '') AND t.%1 = ? AND "
            "t.bookid IN (?, '') ORDER BY t.rowitem");
        const QStringList bankNames{QStringLiteral("k.acc_name"), QStringLiteral("b.BankName"),
                                    QStringLiteral("r.bankbranchname")};
        prepare(QStringLiteral("tb_Sys_TransferMoney"), QStringLiteral("t"), bankNames,
                QStringLiteral("tb_Sys_TransferMoney t "
                               "LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = t.acc_bookid "
                               "LEFT OUTER JOIN tb_sys_bank b ON b.BankID = k.bankid "
                               "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid") +
                    of.arg(QStringLiteral("docno_ref")),
                true);
        prepare(QStringLiteral("tb_vat_doctax"), QStringLiteral("t"),
                {QStringLiteral("s.name"), QStringLiteral("c.name")},
                QStringLiteral("tb_vat_doctax t "
                               "LEFT OUTER JOIN tb_ap_person s ON s.id = t.personid "
                               "LEFT OUTER JOIN tb_ar_person c ON c.id = t.personid") +
                    of.arg(QStringLiteral("docno_ref")),
                true);
        prepare(QStringLiteral("tb_chq_chequetrans"), QStringLiteral("t"), bankNames,
                QStringLiteral("tb_chq_chequetrans t "
                               "LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = t.acc_id "
                               "LEFT OUTER JOIN tb_sys_bank b ON b.BankID = t.bankid "
                               "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = t.bankbranchid") +
                    of.arg(QStringLiteral("docno")),
                true);
    }
    // Rows read, each value of each row taken as its kind.
    int read(const QString& book, const QString& docno) {
        int rows = 0;
        for (auto& [read, swapped] : m_reads)
            rows += read.read(swapped ? QVariantList{docno, book} : QVariantList{book, docno});
        return rows;
    }

private:
    // Every column of `table` (under `alias`) and the names joined to it, FROM `from`.
    void prepare(const QString& table, const QString& alias, const QStringList& names, const QString& from,
                 bool numberFirst = false) {
        QStringList columns;
        for (const QString& c : schema::Registry::instance().table(table)->columnNames()) columns << alias + u'.' + c;
        QVector<BareRead::Kind> kinds = BareRead::kindsOf(table, columns);
        for (int i = 0; i < names.size(); ++i) kinds << BareRead::Kind::Text;
        m_reads.push_back(
            {BareRead(m_conn, QStringLiteral("SELECT %1 FROM %2").arg((columns + names).join(u','), from), kinds),
             numberFirst});
    }
    Connection& m_conn;
    std::vector<std::pair<BareRead, bool>> m_reads;
};

// The bare cancel of one voucher, prepared once: the old copy deleted, header and lines
// copied, the voucher unposted, in one transaction.
// `checked`: with the read a cancel cannot do without first, in its transaction: the header
// locked (on PostgreSQL) with its posted state, its date, the last closed year's end and the
// locked period it falls in.
double bareCancel(Connection& conn, const QString& docno, bool checked = false) {
    const QVariantList key{QStringLiteral("JV"), docno};
    const QString lockRows = conn.dialect().lockRowsClause();
    const QString check =
        QStringLiteral(
            "SELECT j.postgl, j.docdate, (SELECT MAX(y.ndate) FROM tb_gl_accum_year y WHERE y.glyear = (SELECT "
            "MAX(glyear) FROM tb_gl_accum_year)), p.glperiod FROM tb_gl_trans j LEFT OUTER JOIN v_gl_listperiod p ON "
            "j.postgl = 1 AND p.gllock = 1 AND j.docdate BETWEEN p.bdate AND p.ndate WHERE j.bookid = ? AND j.docno "
            "= ?") +
        (lockRows.isEmpty() ? QString() : lockRows + QStringLiteral(" OF j"));
    return msOf([&] {
        Transaction tx(conn);
        if (checked) {
            ReusedQuery q = conn.QueryReused(check, key);
            require(q->next() && toInteger(q->value(0)) == 1 && q->value(3).isNull(),
                    QStringLiteral("the bare check finds %1 not to be cancelled").arg(docno));
        }
        conn.ExecuteReused(QStringLiteral("DELETE FROM tb_gl_cancelsub WHERE bookid = ? AND docno = ?"), key);
        conn.ExecuteReused(QStringLiteral("DELETE FROM tb_gl_cancel WHERE bookid = ? AND docno = ?"), key);
        conn.ExecuteReused(
            QStringLiteral("INSERT INTO tb_gl_cancel (apprecord, bookid, docno, docdate, docno_ref, docdate_ref, "
                           "patterngl, description, total, recdate, desccancel, emprec) SELECT apprecord, bookid, "
                           "docno, docdate, docno_ref, docdate_ref, patterngl, description, total, ?, ?, ? FROM "
                           "tb_gl_trans WHERE bookid = ? AND docno = ?"),
            QVariantList{QDate::currentDate(), QStringLiteral("bare"), QStringLiteral("E")} + key);
        conn.ExecuteReused(
            QStringLiteral("INSERT INTO tb_gl_cancelsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, "
                           "amountcr, desc_1, desc_2, desc_3, desc_4, desc_5, rowitem) SELECT apprecord, bookid, "
                           "docno, accno, depid, projectid, amountdr, amountcr, desc_1, desc_2, desc_3, desc_4, "
                           "desc_5, rowitem FROM tb_gl_transsub WHERE bookid = ? AND docno = ?"),
            key);
        conn.ExecuteReused(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0 WHERE bookid = ? AND docno = ?"), key);
        tx.commit();
    });
}

double programCancel(Connection& conn, const QString& docno) {
    return msOf([&] {
        LedgerRun run(conn, QStringLiteral("gl_cancelpost"), 5);
        const RunOutcome o = run.run(
            [&] { cancelPostedVoucher(run, QStringLiteral("JV"), docno, QStringLiteral("why"), QStringLiteral("E")); });
        require(o == RunOutcome::Done, QStringLiteral("the cancel of %1: %2").arg(docno, run.message()));
    });
}

void repost(Connection& conn, const QString& docno) {
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE bookid = 'JV' AND docno = ?"), {docno});
}

Result runPosted(BenchDatabase& db, Size size) {
    const bool full = size == Size::Full;
    const int lines = full ? 200 : 60;
    const qint64 smallLines = 10000, largeLines = full ? 1000000 : 100000;
    const int perVoucher = 10;
    const int cancels = full ? 1000 : 100;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillMasters(conn);
    fillVouchers(conn, QStringLiteral("tb_gl_cancel"), QStringLiteral("tb_gl_cancelsub"), QStringLiteral("X"), 0,
                 full ? 100000 : 10000, 1);
    fillVouchers(conn, QStringLiteral("tb_gl_trans"), QStringLiteral("tb_gl_transsub"), QStringLiteral("V"), 0,
                 smallLines / perVoucher, perVoucher);
    fillVouchers(conn, QStringLiteral("tb_gl_trans"), QStringLiteral("tb_gl_transsub"), QStringLiteral("P-"), 1, 2,
                 lines);
    fillTabs(conn, QStringLiteral("P-1"), 10);
    require(gobjConnection().Open(db.connectionText().toString()), [] { return gobjConnection().lastError(); });
    Result r;

    // Shown by the window, against the bare keyed reads.
    auto f = std::make_unique<frm_Gl_Trans_P>();
    f->show();
    QApplication::processEvents();
    f->setRights(UserRights{true, false, false, true});
    require(f->IsLoaded(), QStringLiteral("the posted-voucher window did not load"));
    const QVariantList key{QStringLiteral("JV"), QStringLiteral("P-1")};
    f->showKey(key);
    double show = 1e9;
    for (int i = 0; i < 3; ++i) {
        f->showKey({QStringLiteral("JV"), QStringLiteral("V0")});
        show = std::min(show, msOf([&] { f->showKey(key); }));
    }
    // The lines past the first screens, written once the window has painted the first.
    const double showIdle = userPauseUnpainted([&] { return f->grd_Post2gl->isComplete(); });
    require(f->lines(0).size() == lines, QStringLiteral("the window showed %1 lines").arg(f->lines(0).size()));
    require(f->lines(1).size() + f->lines(2).size() == 10, QStringLiteral("the window did not show the transfers"));
    f.reset();
    BareReads reads(conn, QStringLiteral("tb_gl_trans"), QStringLiteral("tb_gl_transsub"), true);
    int read = 0;
    const double bareShow = fastestMsOf([&] { read = reads.read(QStringLiteral("JV"), QStringLiteral("P-1")); });
    require(read == 1 + lines + 30, QStringLiteral("the bare reads found %1 rows").arg(read));

    // Cancelled, against the bare statements; each time posted again untimed.
    double cancel = 1e9, bare = 1e9;
    for (int i = 0; i < 3; ++i) {
        cancel = std::min(cancel, programCancel(conn, QStringLiteral("P-1")));
        repost(conn, QStringLiteral("P-1"));
        bare = std::min(bare, bareCancel(conn, QStringLiteral("P-1")));
        repost(conn, QStringLiteral("P-1"));
    }
    require(toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_cancelsub WHERE docno = 'P-1'"))) == lines,
            QStringLiteral("the archive does not hold the voucher's lines"));
    r.notes << QStringLiteral("%1 ledger lines, 30 rows on the tabs; %2 archived vouchers")
                   .arg(lines)
                   .arg(count(full ? 100000 : 10000))
            << QStringLiteral(
                   "the ledger lines past the first screens written in idle time after the show: %1 ms "
                   "(paints apart)")
                   .arg(showIdle, 0, 'f', 3);
    r.figures << Figure{QStringLiteral("show"), show, {{QStringLiteral("bare keyed reads"), bareShow}}}
              << Figure{QStringLiteral("cancel"), cancel, {{QStringLiteral("bare cancel statements"), bare}}};

    // One by one at two journal sizes, each a company of its own holding the same archive, the
    // sizes in turns of a tenth of the cancels each; in each turn the same vouchers are posted
    // again (untimed) and cancelled by the bare statements.
    BenchDatabase large(db.engine());
    schema::createSchema(large.conn);
    fillMasters(large.conn);
    fillVouchers(large.conn, QStringLiteral("tb_gl_cancel"), QStringLiteral("tb_gl_cancelsub"), QStringLiteral("X"), 0,
                 full ? 100000 : 10000, 1);
    const double filled = msOf([&] {
        fillVouchers(large.conn, QStringLiteral("tb_gl_trans"), QStringLiteral("tb_gl_transsub"), QStringLiteral("V"),
                     0, largeLines / perVoucher, perVoucher);
    });
    r.notes << QStringLiteral("a company of %1 journal lines beside the one of %2, filled in %3 ms")
                   .arg(count(largeLines), count(smallLines))
                   .arg(filled, 0, 'f', 0);
    constexpr int kTurns = 10;
    struct Company {
        Connection& conn;
        double program = 0, bare = 0, checked = 0;
    } sizes[] = {{conn}, {large.conn}};
    const auto postAgain = [](Connection& c) {
        c.Execute(
            QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE bookid = 'JV' AND docno IN (SELECT docno FROM "
                           "tb_gl_cancel WHERE bookid = 'JV' AND docno LIKE 'V%')"));
    };
    for (int turn = 0; turn < kTurns; ++turn)
        for (Company& at : sizes) {
            const qint64 first = qint64(turn) * cancels / kTurns, last = qint64(turn + 1) * cancels / kTurns;
            at.program += msOf([&] {
                for (qint64 i = first; i < last; ++i) programCancel(at.conn, QStringLiteral("V%1").arg(i));
            });
            postAgain(at.conn);
            for (qint64 i = first; i < last; ++i) at.bare += bareCancel(at.conn, QStringLiteral("V%1").arg(i));
            postAgain(at.conn);
            for (qint64 i = first; i < last; ++i) at.checked += bareCancel(at.conn, QStringLiteral("V%1").arg(i), true);
        }
    r.notes
        << QStringLiteral("the cancels one by one in %1 turns of %2 at each size").arg(kTurns).arg(cancels / kTurns);
    const QString atSmall = QStringLiteral("the same at %1 lines").arg(count(smallLines));
    r.figures << Figure{
        QStringLiteral("%1 cancels one by one, %2 journal lines").arg(count(cancels), count(largeLines)),
        sizes[1].program,
        {{atSmall, sizes[0].program, Judge::Smaller},
         {QStringLiteral("bare cancel statements, one by one"), sizes[1].bare},
         {QStringLiteral("the same with the read a cancel must send (posted, closed year, locked period)"),
          sizes[1].checked}}};
    r.figures << informative(Figure{QStringLiteral("bare cancels one by one, %1 journal lines").arg(count(largeLines)),
                                    sizes[1].bare,
                                    {{atSmall, sizes[0].bare}}});
    gobjConnection().Close();
    return r;
}

// The floor of the archive window's first paint: a bare window of its size holding the
// grid it shows on opening (the ledger lines' grid, read-only, in its tab; the other tabs'
// grids are made when first shown), given the lines the window shows and painted.
double bareWindowPaint(const QSize& size, const DocumentLines& lines) {
    std::unique_ptr<QWidget> w;
    return fastestMsOf([&] {
        w = std::make_unique<QWidget>();
        w->resize(size);
        auto* tabs = new QTabWidget(w.get());
        tabs->resize(size);
        auto* page = new QWidget(tabs);
        AccountAmountGrid::Options options;
        options.rows = frm_Gl_Trans::kLedgerLines;
        options.showDescription = true;
        options.balanceCommand = true;
        options.readOnly = true;
        auto* grid = new AccountAmountGrid(options, page);
        grid->resize(size);
        tabs->addTab(page, QStringLiteral("ledger"));
        AccountGridLines(grid).setLines(lines);
        w->show();
        QApplication::processEvents();
    });
}

Result runArchive(BenchDatabase& db, Size size) {
    const bool full = size == Size::Full;
    const int lines = full ? 200 : 60;
    const qint64 smallLines = 10000, largeLines = full ? 1000000 : 100000;
    const int perVoucher = 10;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillMasters(conn);
    // Three archived vouchers of `lines` lines in the middle of the key order.
    fillVouchers(conn, QStringLiteral("tb_gl_cancel"), QStringLiteral("tb_gl_cancelsub"), QStringLiteral("M"), 1, 4,
                 lines);
    require(gobjConnection().Open(db.connectionText().toString()), [] { return gobjConnection().lastError(); });
    BareReads reads(conn, QStringLiteral("tb_gl_cancel"), QStringLiteral("tb_gl_cancelsub"), false);
    struct Steps {
        double open = 0, next = 0, prev = 0, find = 0, bare = 0, paint = 0, idle = 0;
    };
    const auto steps = [&] {
        Steps s;
        s.bare = fastestMsOf([&] {
            require(reads.read(QStringLiteral("JV"), QStringLiteral("M2")) == 1 + lines,
                    QStringLiteral("the bare reads missed lines"));
        });
        // Each step is timed three times from the same place and the fastest kept, as the bare
        // reads are.
        const auto fastest = [](const std::function<void()>& place, const std::function<void()>& step) {
            double best = 1e9;
            for (int i = 0; i < 3; ++i) {
                place();
                best = std::min(best, msOf(step));
            }
            return best;
        };
        std::unique_ptr<frm_Gl_Trans_C> f;
        s.open = fastest([&] { f.reset(); },
                         [&] {
                             f = std::make_unique<frm_Gl_Trans_C>();
                             f->show();
                             QApplication::processEvents();
                         });
        require(f->IsLoaded(), QStringLiteral("the archive window did not load"));
        require(f->txtDocno->text() == QLatin1String("Z0") && f->lines(0).size() == lines,
                QStringLiteral("the window opened on %1").arg(f->txtDocno->text()));
        s.paint = bareWindowPaint(f->size(), f->lines(0));
        const QVariantList first{QStringLiteral("JV"), QStringLiteral("M1")};
        const QVariantList middle{QStringLiteral("JV"), QStringLiteral("M2")};
        const QVariantList third{QStringLiteral("JV"), QStringLiteral("M3")};
        s.next = fastest([&] { f->showKey(first); }, [&] { f->cmdNext->click(); });
        require(f->txtDocno->text() == QLatin1String("M2") && f->lines(0).size() == lines,
                QStringLiteral("next showed %1").arg(f->txtDocno->text()));
        s.prev = fastest([&] { f->showKey(third); }, [&] { f->cmdPrev->click(); });
        require(f->txtDocno->text() == QLatin1String("M2"),
                QStringLiteral("previous showed %1").arg(f->txtDocno->text()));
        s.find = fastest([&] { f->cmdFirst->click(); }, [&] { f->showKey(middle); });
        // The lines past the first screens, written once the window has painted the first.
        s.idle = userPauseUnpainted([&] { return f->grd_Post2gl->isComplete(); });
        require(f->lines(0).size() == lines, QStringLiteral("the find showed %1 lines").arg(f->lines(0).size()));
        return s;
    };
    // The last archived voucher is one of 200 lines too: "Z" sorts after the others.
    fillVouchers(conn, QStringLiteral("tb_gl_cancel"), QStringLiteral("tb_gl_cancelsub"), QStringLiteral("Z"), 0, 1,
                 lines);
    fillVouchers(conn, QStringLiteral("tb_gl_cancel"), QStringLiteral("tb_gl_cancelsub"), QStringLiteral("A"), 0,
                 smallLines / perVoucher, perVoucher);
    steps();
    const Steps small = steps();
    const double filled = msOf([&] {
        fillVouchers(conn, QStringLiteral("tb_gl_cancel"), QStringLiteral("tb_gl_cancelsub"), QStringLiteral("A"),
                     smallLines / perVoucher, largeLines / perVoucher, perVoucher);
    });
    Result r;
    r.notes << QStringLiteral("archived voucher of %1 lines; archive grown from %2 to %3 lines in %4 ms")
                   .arg(lines)
                   .arg(count(smallLines), count(largeLines))
                   .arg(filled, 0, 'f', 0);
    steps();
    const Steps large = steps();
    r.notes << QStringLiteral(
                   "the lines past the first screens written in idle time after the find's show (ms, paints "
                   "apart): %1 / %2 at %3 / %4 lines")
                   .arg(large.idle, 0, 'f', 3)
                   .arg(small.idle, 0, 'f', 3)
                   .arg(count(largeLines), count(smallLines));
    const QString at = QStringLiteral("the same at %1 lines").arg(count(smallLines));
    for (const auto& [name, step] : {std::pair{QStringLiteral("open"), &Steps::open},
                                     {QStringLiteral("next"), &Steps::next},
                                     {QStringLiteral("previous"), &Steps::prev},
                                     {QStringLiteral("find by key"), &Steps::find}})
        r.figures << Figure{
            name, large.*step, {{QStringLiteral("bare keyed reads"), large.bare}, {at, small.*step, Judge::Smaller}}};
    // The open's floor: the reads and the first paint of a bare window of the same grid.
    r.figures.first().baselines.insert(
        1, {QStringLiteral("bare keyed reads and a bare window of its grid painted"), large.bare + large.paint});
    gobjConnection().Close();
    return r;
}

}  // namespace

Benchmark postedVouchersBenchmark() {
    return {QStringLiteral("posted-vouchers"),
            QStringLiteral("a posted voucher of 200 lines (small: 60) with rows on every tab shown and cancelled, "
                           "against the bare keyed reads and cancel statements; cancels one by one at two journal "
                           "sizes"),
            runPosted};
}

Benchmark cancelledArchiveBenchmark() {
    return {QStringLiteral("cancelled-archive"),
            QStringLiteral("the archive window opened, moved and found by key on an archived voucher of 200 lines "
                           "(small: 60), against the bare keyed reads, at two archive sizes"),
            runArchive};
}

}  // namespace bench
