// A deposit of 100 received cheques (three register rows a cheque, all of them marked)
// saved, shown and deleted through the deposit's store, and one cheque in hand looked up
// by its number, on companies of 1,000 and 100,000 received cheques (small: 200 and
// 5,000), each against the bare statements of the same rows prepared once.
#include "bench/BareRead.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "documents/cheques/ChequeDeposit.h"
#include "schema/CompanySchema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace bench {

namespace {

// Times a deposit of 100 cheques being saved, read back and deleted, then one cheque looked up,
// through ChequeDepositStore and through hand-written statements prepared in advance. run grows
// one company in two steps and, at each size, alternates storeSteps with BareStatements::run,
// keeping the fastest time of each step. Every round deletes the deposit it saved, so the next one
// can use the same number and the same cheques. A second company of the smaller size is then timed
// in alternation with the large one. The deposit takes cheques Q0 to Q99, so kLines must stay
// within the smallest fill, 200.
constexpr int kLines = 100;

// Book B1 is the account that both the sample deposit and the bare header insert name, and the
// period spans 2024, which covers the cheques' February dates and the deposit's 15 March.
void fillMasters(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                       "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) "
                       "VALUES ('B1', 'SAV', 'book', '1110')"));
    tx.commit();
}

// Received cheques [from, to): each entered in the register and taken over by a receipt
// and a journal voucher.
void fillCheques(Connection& conn, int from, int to) {
    Transaction tx(conn);
    // Cheque 7 becomes R7 with status N, then A7 and G7 with status R, all three sharing number Q7
    // and bank BBL. Since one row per cheque has status N, a filter on it yields each cheque once.
    const struct {
        const char* module;
        const char* kind;
        const char* prefix;
        const char* status;
    } rows[] = {{"CHQ", "CQ", "R", "N"}, {"AR", "RE", "A", "R"}, {"GL", "JV", "G", "R"}};
    // The arg call binds to the last literal alone, so the text from numbersFrom is not searched
    // for place markers.
    for (const auto& r : rows)
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, "
                                    "docdate, personid, bankid, bankbranchid, chqno, chqdate, chqstatus, amount, "
                                    "chqremain, chqpayment, inout, depositchq, status) ") +
                         numbersFrom(from, to) +
                         QStringLiteral("SELECT '%1', '%2', '%3' || CAST(i AS TEXT), '', 1, ?, 'C1', 'BBL', '', "
                                        "'Q' || CAST(i AS TEXT), ?, 'W', 1000, 0, 10, 'I', 'N', '%4' FROM n")
                             .arg(QLatin1String(r.module), QLatin1String(r.kind), QLatin1String(r.prefix),
                                  QLatin1String(r.status)),
                     {QDate(2024, 2, 1), QDate(2024, 2, 28)});
    tx.commit();
    // Run after each fill, so that the planner's statistics fit the size about to be timed.
    conn.Execute(QStringLiteral("ANALYZE tb_chq_chequetrans"));
}

// The amount equals the 1000 that fillCheques writes for each cheque. The number differs from the
// bare side's BARE, which keeps the two sides' rows apart.
ChequeDeposit deposit() {
    ChequeDeposit d;
    d.docno = QStringLiteral("DEPOSIT");
    d.docdate = QDate(2024, 3, 15);
    d.bookId = QStringLiteral("B1");
    d.description = QStringLiteral("benchmark");
    for (int i = 0; i < kLines; ++i) {
        ChequeDepositLine l;
        l.chqno = QStringLiteral("Q%1").arg(i);
        l.bankid = QStringLiteral("BBL");
        l.amount = Decimal(1000);
        d.lines << l;
    }
    return d;
}

// Times start at the largest double, so the first measured round replaces them whatever it took.
struct Steps {
    double save = std::numeric_limits<double>::max();
    double show = std::numeric_limits<double>::max();
    double remove = std::numeric_limits<double>::max();
    double lookUp = std::numeric_limits<double>::max();
    // Each step is minimised on its own, so the four kept times may come from four different
    // rounds.
    void keepFastest(const Steps& s) {
        save = std::min(save, s.save);
        show = std::min(show, s.show);
        remove = std::min(remove, s.remove);
        lookUp = std::min(lookUp, s.lookUp);
    }
};

// One round through the store. It must run to its end to be repeatable: the delete frees the
// number DEPOSIT and the cheques for the next round.
Steps storeSteps(Connection& conn, const ChequeDeposit& d) {
    Steps s;
    ChequeDepositStore store(conn);
    Stopwatch t;
    // A refusal by the store's own checks is turned into a benchmark failure with its message, as
    // a refused save would leave nothing to time.
    try {
        Transaction tx(conn);
        store.save(d, {});
        tx.commit();
    } catch (const DocumentFault& refused) {
        throw BenchFailure(QStringLiteral("the deposit was refused: ") + refused.message);
    }
    s.save = t.lap();
    const std::optional<ChequeDeposit> shown = store.load(d.docno);
    s.show = t.lap();
    require(shown && shown->lines.size() == kLines, QStringLiteral("the deposit did not show its lines"));
    // This lap is thrown away, so the check above is not charged to the delete.
    t.lap();
    {
        Transaction tx(conn);
        // The delete is given the version that load has just returned, so the load has to come
        // first.
        store.remove(d.docno, shown->version);
        tx.commit();
    }
    s.remove = t.lap();
    // Q7 is one of the deposit's own lines, so this look-up comes after the delete and expects the
    // cheque back in hand, exactly once.
    const QVector<ChequeDepositLine> found = store.inHandByNumber(QStringLiteral("Q7"));
    s.lookUp = t.lap();
    require(found.size() == 1, QStringLiteral("the look-up found %1 cheques").arg(found.size()));
    return s;
}

// The same work by statements prepared once: each cheque's rows read and locked, its
// clearing lines and other deposits counted, its line and its marks written; the header;
// the reads; the release and the deletes.
class BareStatements {
public:
    // Everything is prepared here, outside the timed part, and run only binds and executes. The
    // connection is held by reference and must outlive this object.
    explicit BareStatements(Connection& conn)
        : m_conn(conn),
          m_lock(conn.database()),
          m_settled(conn.database()),
          m_other(conn.database()),
          m_header(conn.database()),
          m_line(conn.database()),
          m_mark(conn.database()),
          m_deleteLines(conn.database()),
          m_deleteHeader(conn.database()),
          m_lookUp(conn.database()) {
        // Qt wants forward-only mode set before the query is prepared.
        m_lock.setForwardOnly(true);
        // With no filter on status this reads all three rows of a cheque. The dialect supplies the
        // locking clause, since engines differ in how rows are locked.
        prepare(m_lock, QStringLiteral("SELECT status, chqstatus, depositchq, chqdate, amount, bankbranchid FROM "
                                       "tb_chq_chequetrans WHERE chqno = ? AND bankid = ? AND inout = 'I'") +
                            conn.dialect().lockRowsClause());
        prepare(m_settled,
                QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequeresult_sub WHERE chqno = ? AND bankid = ?"));
        prepare(m_other,
                QStringLiteral("SELECT MIN(docno) FROM tb_chq_depositchq_sub WHERE chqno = ? AND bankid = ? AND "
                               "docno <> ''"));
        prepare(m_header, QStringLiteral("INSERT INTO tb_chq_depositchq (docno, docdate, acc_id, description, amount, "
                                         "emprec) VALUES (?, ?, 'B1', 'benchmark', ?, '')"));
        prepare(m_line, QStringLiteral("INSERT INTO tb_chq_depositchq_sub (docno, chqno, bankid, chqdate, amount, "
                                       "feeamount, netamount, rowitem) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"));
        // Also without a status filter, so one execution marks the three rows of the cheque
        // together.
        prepare(m_mark, QStringLiteral("UPDATE tb_chq_chequetrans SET depositchq = ? WHERE chqno = ? AND bankid = ? "
                                       "AND inout = 'I'"));
        using K = BareRead::Kind;
        // The kinds stand in the order of the selected columns; a column added to the query needs
        // its kind at the same place.
        m_readHeader.prepare(conn,
                             QStringLiteral("SELECT docno, docdate, acc_id, description, emprec FROM "
                                            "tb_chq_depositchq WHERE docno = ?"),
                             {K::Text, K::Date, K::Text, K::Text, K::Text});
        // The join to the register is narrowed to status N. Without that, each line would match
        // three rows, and the deposit would come back as 300 lines instead of 100.
        m_readLines.prepare(
            conn,
            QStringLiteral("SELECT s.chqno, s.bankid, b.bankbranchname, s.chqdate, s.amount, s.feeamount, "
                           "s.netamount FROM tb_chq_depositchq_sub s LEFT OUTER JOIN tb_chq_chequetrans t ON "
                           "t.chqno = s.chqno AND t.bankid = s.bankid AND t.inout = 'I' AND t.status = 'N' "
                           "LEFT OUTER JOIN tb_sys_bankbranch b ON b.bankbranchid = t.bankbranchid WHERE "
                           "s.docno = ? ORDER BY s.rowitem"),
            {K::Text, K::Text, K::Text, K::Date, K::Exact, K::Exact, K::Exact});
        prepare(m_deleteLines, QStringLiteral("DELETE FROM tb_chq_depositchq_sub WHERE docno = ?"));
        prepare(m_deleteHeader, QStringLiteral("DELETE FROM tb_chq_depositchq WHERE docno = ?"));
        m_lookUp.setForwardOnly(true);
        prepare(m_lookUp,
                QStringLiteral("SELECT t.chqno, t.bankid, b.bankbranchname, t.chqdate, t.amount FROM "
                               "tb_chq_chequetrans t LEFT OUTER JOIN tb_sys_bankbranch b ON b.bankbranchid = "
                               "t.bankbranchid WHERE t.inout = 'I' AND t.status = 'N' AND t.depositchq = 'N' AND "
                               "t.chqno = ? ORDER BY t.bankid"));
    }

    // One bare round, with the same four laps as storeSteps. The save executes five statements a
    // cheque and one header, 501 for 100 cheques; the delete executes three a cheque and two more,
    // 302.
    Steps run(const ChequeDeposit& d) {
        const QString docno = QStringLiteral("BARE");
        Steps s;
        Stopwatch t;
        {
            Transaction tx(m_conn);
            int row = 0;
            for (const ChequeDepositLine& l : d.lines) {
                // The loop below runs through every locked row and converts column 4, the amount,
                // so that fetching and decoding are part of the time. The index follows the select
                // list of m_lock.
                exec(m_lock, {l.chqno, l.bankid});
                while (m_lock.next()) decimalFromDb(m_lock.value(4));
                exec(m_settled, {l.chqno, l.bankid});
                // An aggregate without GROUP BY gives exactly one row, so a single next is enough
                // here and for m_other.
                m_settled.next();
                exec(m_other, {l.chqno, l.bankid});
                m_other.next();
                // The row number is raised before use, so lines count from 1, and the read back
                // sorts by it.
                exec(m_line, {docno, l.chqno, l.bankid, d.docdate, QVariant::fromValue(l.amount),
                              QVariant::fromValue(l.amount), ++row});
                exec(m_mark, {QStringLiteral("Y"), l.chqno, l.bankid});
            }
            exec(m_header, {docno, d.docdate, QVariant::fromValue(d.amount())});
            tx.commit();
        }
        s.save = t.lap();
        m_readHeader.read({docno});
        const int lines = m_readLines.read({docno});
        s.show = t.lap();
        require(lines == kLines, QStringLiteral("the bare read found %1 lines").arg(lines));
        // Drops the time of the check, as storeSteps does.
        t.lap();
        {
            Transaction tx(m_conn);
            for (const ChequeDepositLine& l : d.lines) {
                exec(m_lock, {l.chqno, l.bankid});
                while (m_lock.next()) m_lock.value(0).toString();
                exec(m_settled, {l.chqno, l.bankid});
                m_settled.next();
                // Sets the mark back to N, which the look-up below filters on; without it Q7 would
                // not be found.
                exec(m_mark, {QStringLiteral("N"), l.chqno, l.bankid});
            }
            exec(m_deleteLines, {docno});
            exec(m_deleteHeader, {docno});
            tx.commit();
        }
        s.remove = t.lap();
        exec(m_lookUp, {QStringLiteral("Q7")});
        while (m_lookUp.next()) decimalFromDb(m_lookUp.value(4));
        s.lookUp = t.lap();
        return s;
    }

private:
    static void prepare(QSqlQuery& q, const QString& sql) {
        // The message is a callable, so lastError is read after prepare has run; as a plain
        // argument it could be evaluated before.
        require(q.prepare(sql), [&] { return q.lastError().text(); });
    }
    void exec(QSqlQuery& q, const QVariantList& values) { m_conn.ExecutePrepared(q, values); }

    Connection& m_conn;
    QSqlQuery m_lock, m_settled, m_other, m_header, m_line, m_mark, m_deleteLines, m_deleteHeader, m_lookUp;
    BareRead m_readHeader, m_readLines;
};

// The tables come first, then the schema's initial values, then the benchmark's own masters. Both
// companies are set up through here.
void setUp(Connection& conn) {
    schema::createSchema(conn);
    schema::InitialAdmin admin;
    admin.passwordHash = QStringLiteral("-");  // nobody logs in
    schema::insertInitialValues(conn, admin);
    fillMasters(conn);
}

Result run(BenchDatabase& db, Size size) {
    // The smaller size must come first, because the loop only adds cheques to the same company.
    const int companies[2] = {size == Size::Full ? 1000 : 200, size == Size::Full ? 100000 : 5000};
    Connection& conn = db.conn;
    setUp(conn);
    const ChequeDeposit d = deposit();
    Result r;
    r.notes << QStringLiteral("a deposit of %1 received cheques, three register rows a cheque").arg(kLines);
    int filled = 0;
    Steps first, firstBare;
    for (const int company : companies) {
        // The second pass adds only the missing range, for example 1,000 to 99,999, so its noted
        // time covers 99,000 cheques and not 100,000. filled moves on after the call, or the range
        // would be empty.
        const double fillMs = msOf([&] { fillCheques(conn, filled, company); });
        filled = company;
        r.notes << QStringLiteral("%1 received cheques (filled in %2 ms)").arg(count(company)).arg(fillMs, 0, 'f', 0);
        // Prepared anew in each pass, after the fill and its ANALYZE.
        BareStatements bare(conn);
        storeSteps(conn, d);  // warms both up once
        bare.run(d);
        // Sub-millisecond steps on a shared machine: the fastest of many runs.
        Steps store, engine;
        for (int i = 0; i < 15; ++i) {
            store.keepFastest(storeSteps(conn, d));
            engine.keepFastest(bare.run(d));
        }
        const QString at = QStringLiteral(" (%1 cheques)").arg(count(company));
        const QString baseline = QStringLiteral("bare statements prepared once");
        QVector<Baseline> save{{baseline, engine.save}}, show{{baseline, engine.show}},
            remove{{baseline, engine.remove}}, lookUp{{baseline, engine.lookUp}};
        // In the first pass first and firstBare still hold the starting maximum, so they are read
        // only at the larger size.
        if (company == companies[1]) {
            const QString small = QStringLiteral("the store at %1").arg(count(companies[0]));
            // For reading: the flat goals are the figures timed in turns below.
            save << Baseline{small, first.save, Judge::Other};
            show << Baseline{small, first.show, Judge::Other};
            remove << Baseline{small, first.remove, Judge::Other};
            lookUp << Baseline{small, first.lookUp, Judge::Other};
        }
        r.figures << Figure{QStringLiteral("save") + at, store.save, save}
                  << Figure{QStringLiteral("show") + at, store.show, show}
                  << Figure{QStringLiteral("delete") + at, store.remove, remove}
                  << Figure{QStringLiteral("a cheque in hand by number") + at, store.lookUp, lookUp};
        if (company == companies[1]) {
            // The floor's own growth: the register's index and table are a level deeper.
            const QString bareSmall = QStringLiteral("bare at %1").arg(count(companies[0]));
            const auto bareFigure = [&](const QString& step, double big, double small) {
                r.figures << informative(Figure{QStringLiteral("bare ") + step + at, big, {{bareSmall, small}}});
            };
            bareFigure(QStringLiteral("save"), engine.save, firstBare.save);
            bareFigure(QStringLiteral("show"), engine.show, firstBare.show);
            bareFigure(QStringLiteral("delete"), engine.remove, firstBare.remove);
            bareFigure(QStringLiteral("look-up"), engine.lookUp, firstBare.lookUp);
        }
        // Kept at the end of the pass, once the comparisons above have used the previous size's
        // times.
        first = store;
        firstBare = engine;
    }
    // The flat figures again, timed in turns on a company of the smaller size of its own and on
    // this one, so that a busy spell of the shared machine slows both sizes alike.
    BenchDatabase smaller(conn.engine());
    setUp(smaller.conn);
    fillCheques(smaller.conn, 0, companies[0]);
    BareStatements bareFew(smaller.conn), bareMany(conn);
    // The new company gets one unrecorded round; the large one has already been through the rounds
    // of the loop.
    storeSteps(smaller.conn, d);
    bareFew.run(d);
    Steps storeAtFew, storeAtMany, engineAtFew, engineAtMany;
    for (int i = 0; i < 15; ++i) {
        storeAtFew.keepFastest(storeSteps(smaller.conn, d));
        engineAtFew.keepFastest(bareFew.run(d));
        storeAtMany.keepFastest(storeSteps(conn, d));
        engineAtMany.keepFastest(bareMany.run(d));
    }
    const QString inTurns = QStringLiteral(", flat (%1 cheques, in turns)").arg(count(companies[1]));
    const QString atFew = QStringLiteral(" at %1").arg(count(companies[0]));
    // The smaller company's time is compared unscaled, because the deposit has 100 lines at both
    // sizes and the work asked for is the same. The bare pair is added as information, showing how
    // much the engine itself slows with size.
    const auto flat = [&](const QString& step, double store, double storeFew, double bare, double bareAtFew) {
        r.figures << Figure{step + inTurns, store, {{QStringLiteral("the store") + atFew, storeFew, Judge::Smaller}}}
                  << informative(Figure{QStringLiteral("bare ") + step + inTurns,
                                        bare,
                                        {{QStringLiteral("bare") + atFew, bareAtFew}}});
    };
    flat(QStringLiteral("save"), storeAtMany.save, storeAtFew.save, engineAtMany.save, engineAtFew.save);
    flat(QStringLiteral("show"), storeAtMany.show, storeAtFew.show, engineAtMany.show, engineAtFew.show);
    flat(QStringLiteral("delete"), storeAtMany.remove, storeAtFew.remove, engineAtMany.remove, engineAtFew.remove);
    flat(QStringLiteral("look-up"), storeAtMany.lookUp, storeAtFew.lookUp, engineAtMany.lookUp, engineAtFew.lookUp);
    return r;
}

}  // namespace

Benchmark chequeDepositBenchmark() {
    return {QStringLiteral("cheque-deposit"),
            QStringLiteral("a deposit of 100 received cheques (three register rows a cheque, all marked) saved, "
                           "shown and deleted through its store, and a cheque in hand found by its number, on "
                           "1,000 and 100,000 received cheques (small: 200 and 5,000), against the bare "
                           "statements prepared once"),
            run};
}

}  // namespace bench
