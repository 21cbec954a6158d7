// The VAT registers' store on 10,000 and 1,000,000 tax rows (small: 1,000 and 10,000): a
// row found by key, a new row saved with its rules and the checks redone on the locked
// row, and deleted, each against the bare keyed statements prepared once; and the filing
// period of 10,000 ticked rows (small: 1,000) changed, against the bare keys sent in one
// multi-row insert to a scratch table kept and one UPDATE by them, and of a number range
// of as many rows, against one bare UPDATE of the range.
#include "bench/BareRead.h"
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "documents/tax/VatRegister.h"
#include "schema/CompanySchema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <optional>

namespace bench {

namespace {

constexpr int kSuppliers = 100;
constexpr int kRuns = 20;

QString taxno(int i) { return QStringLiteral("T%1").arg(i, 8, 10, QLatin1Char('0')); }
QString supplier(int i) { return QStringLiteral("S%1").arg(i % kSuppliers, 3, 10, QLatin1Char('0')); }

// Purchase rows [from, to) of the register, by other modules.
void fill(Connection& conn, int from, int to) {
    Transaction tx(conn);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, personid, "
                       "description, product_type, vattype, taxmonth, taxyear, vatrate, amount, vat, totalamount, "
                       "statustax) ") +
            numbersFrom(from, to) +
            QStringLiteral(
                "SELECT 'PUR', 'T' || SUBSTR(CAST(100000000 + i AS TEXT), 2), ?, "
                "'D' || SUBSTR(CAST(100000000 + i AS TEXT), 2), '+', "
                "'S' || SUBSTR(CAST(1000 + i % %1 AS TEXT), 2), 'x', 0, 0, 1 + i % 12, 2024, 7, 100, 7, 107, "
                "'P' FROM n")
                .arg(kSuppliers),
        {QDate(2024, 3, 15)});
    tx.commit();
    conn.Execute(QStringLiteral("ANALYZE tb_vat_doctax"));
}

VatInvoice newInvoice() {
    VatInvoice v;
    v.side = Side::Purchase;
    v.taxno = QStringLiteral("NEW-1");
    v.personid = supplier(7);
    v.taxdate = QDate(2024, 3, 15);
    v.taxMonth = 3;
    v.taxYear = 2024;
    v.vatRate = Decimal(7);
    v.amount = Decimal(100);
    v.vat = Decimal(7);
    v.total = Decimal(107);
    return v;
}

// The find is a store step's show.
using Steps = StoreSteps;

Steps storeSteps(Connection& conn, int rows) {
    Steps s;
    const VatKey key{taxno(rows / 2), supplier(rows / 2), QStringLiteral("P")};
    Stopwatch t;
    const std::optional<VatInvoice> found = VatRegisterStore(conn).read(key);
    s.show = t.lap();
    require(found.has_value(), QStringLiteral("the row was not found"));

    const VatInvoice v = newInvoice();
    t.lap();
    {
        VatCheckContext c;
        c.shownSource = kVatSource;
        require(!firstVatFault(conn, v, c), QStringLiteral("the new row was refused"));
        Transaction tx(conn);
        VatRegisterStore(conn).save(v, std::nullopt);
        tx.commit();
    }
    s.save = t.lap();
    const std::optional<VatInvoice> stored = VatRegisterStore(conn).read(v.key());
    require(stored.has_value(), QStringLiteral("the new row was not stored"));
    t.lap();
    {
        Transaction tx(conn);
        VatRegisterStore(conn).remove(*stored);
        tx.commit();
    }
    s.remove = t.lap();
    return s;
}

// The same by statements prepared once: a keyed SELECT; the status claimed as the store
// claims it, the person look-up, the duplicate count and the INSERT; the claim, the locked
// SELECT and the DELETE.
class BareStatements {
public:
    explicit BareStatements(Connection& conn)
        : m_conn(conn),
          m_person(conn.database()),
          m_dup(conn.database()),
          m_insert(conn.database()),
          m_lock(conn.database()),
          m_delete(conn.database()),
          m_claim(conn, {QStringLiteral("vat/P")}) {
        const QString lock = conn.dialect().lockRowsClause();
        // The store's columns, each value taken as its kind.
        m_find.prepare(conn,
                       QStringLiteral("SELECT %1 FROM tb_vat_doctax WHERE taxno = ? AND personid = ? AND statustax = ?")
                           .arg(vatColumns().join(QStringLiteral(", "))),
                       BareRead::kindsOf(QStringLiteral("tb_vat_doctax"), vatColumns()));
        prepare(m_person, QStringLiteral("SELECT COUNT(*) FROM tb_ap_person WHERE id = ?"));
        prepare(m_dup, QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE taxno = ? AND statustax = 'P' AND "
                                      "personid = ?"));
        prepare(m_insert, QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, personid, taxmonth, "
                                         "taxyear, vatrate, amount, vat, totalamount, statustax) VALUES ('VAT', ?, ?, "
                                         "?, 3, 2024, 7, 100, 7, 107, 'P')"));
        prepare(m_lock, QStringLiteral("SELECT * FROM tb_vat_doctax WHERE taxno = ? AND personid = ? AND statustax = "
                                       "'P'") +
                            lock);
        prepare(m_delete,
                QStringLiteral("DELETE FROM tb_vat_doctax WHERE taxno = ? AND personid = ? AND statustax = 'P'"));
    }

    Steps steps(int rows) {
        Steps s;
        // The key is the find's input, made before the clock starts as the store's is.
        const QVariantList key{taxno(rows / 2), supplier(rows / 2), QStringLiteral("P")};
        Stopwatch t;
        require(m_find.read(key) == 1, QStringLiteral("the bare find found nothing"));
        s.show = t.lap();
        const VatInvoice v = newInvoice();
        {
            Transaction tx(m_conn);
            m_claim.run();
            m_conn.ExecutePrepared(m_person, {v.personid});
            m_person.next();
            m_person.finish();
            m_conn.ExecutePrepared(m_dup, {v.taxno, v.personid});
            m_dup.next();
            require(toInteger(m_dup.value(0)) == 0, QStringLiteral("the bare check found the number"));
            m_dup.finish();
            m_conn.ExecutePrepared(m_insert, {v.taxno, v.taxdate, v.personid});
            tx.commit();
        }
        s.save = t.lap();
        {
            Transaction tx(m_conn);
            m_claim.run();
            m_conn.ExecutePrepared(m_lock, {v.taxno, v.personid});
            m_lock.next();
            m_lock.finish();
            m_conn.ExecutePrepared(m_delete, {v.taxno, v.personid});
            tx.commit();
        }
        s.remove = t.lap();
        return s;
    }

private:
    // Every value of the row converted to the type the store keeps it in.
    static void prepare(QSqlQuery& q, const QString& sql) {
        require(q.prepare(sql), [&] { return q.lastError().text(); });
    }

    Connection& m_conn;
    BareRead m_find;
    QSqlQuery m_person, m_dup, m_insert, m_lock, m_delete;
    BareClaim m_claim;
};

// The ticked rows [from, from + n) as keys.
QVector<VatKey> ticked(int from, int n) {
    QVector<VatKey> keys;
    for (int i = from; i < from + n; ++i) keys << VatKey{taxno(i), supplier(i), QStringLiteral("P")};
    return keys;
}

double bareRangeUpdate(Connection& conn, int from, int n, int month) {
    Stopwatch t;
    Transaction tx(conn);
    const int changed = conn.Execute(QStringLiteral("UPDATE tb_vat_doctax SET taxmonth = ?, taxyear = 2025 WHERE "
                                                    "statustax = 'P' AND taxno BETWEEN ? AND ?"),
                                     {month, taxno(from), taxno(from + n - 1)});
    tx.commit();
    require(changed == n, QStringLiteral("the bare update changed %1 rows").arg(changed));
    return t.lap();
}

// The bare way to move arbitrary keys: the keys sent to a scratch table of the key's type
// and key, made once, by multi-row INSERTs of 400 keys prepared once (Qt binds a long
// statement's parameters in quadratic time); one UPDATE joined to them; the table emptied
// again in the same transaction. The table is filled once beforehand and analysed, so that
// the engine knows its size as it does the program's own.
class BareTicked {
public:
    BareTicked(Connection& conn, int n) : m_conn(conn) {
        const QString text = conn.dialect().columnType(ColumnType::VarChar, 20);
        conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE bare_ticked (taxno %1 NOT NULL, personid %1 NOT NULL, "
                                    "PRIMARY KEY (taxno, personid))")
                         .arg(text));
        m_keys.emplace(conn, QStringLiteral("INSERT INTO bare_ticked (taxno, personid) VALUES (?, ?)"),
                       BareRows::Road::Rows);
        m_update = conn.Prepare(
            QStringLiteral("UPDATE tb_vat_doctax AS t SET taxmonth = ?, taxyear = 2025 FROM bare_ticked k WHERE "
                           "t.taxno = k.taxno AND t.personid = k.personid AND t.statustax = 'P'"));
        m_clear = conn.Prepare(QStringLiteral("DELETE FROM bare_ticked"));
        send(keysOf(0, n));
        conn.Execute(QStringLiteral("ANALYZE bare_ticked"));
        conn.ExecutePrepared(m_clear, {});
    }

    double move(int from, int n, int month) {
        const QVector<QVariantList> keys = keysOf(from, n);
        Stopwatch t;
        Transaction tx(m_conn);
        send(keys);
        const int changed = m_conn.ExecutePrepared(m_update, {month});
        m_conn.ExecutePrepared(m_clear, {});
        tx.commit();
        require(changed == n, QStringLiteral("the bare ticked update changed %1 rows").arg(changed));
        return t.lap();
    }

private:
    void send(const QVector<QVariantList>& keys) {
        for (qsizetype from = 0; from < keys.size(); from += 400) m_keys->write(keys.mid(from, 400));
    }

    static QVector<QVariantList> keysOf(int from, int n) {
        QVector<QVariantList> keys;
        for (int i = from; i < from + n; ++i) keys << QVariantList{taxno(i), supplier(i)};
        return keys;
    }

    Connection& m_conn;
    std::optional<BareRows> m_keys;
    QSqlQuery m_update, m_clear;
};

Result run(BenchDatabase& db, Size size) {
    const int sizes[2] = {size == Size::Full ? 10000 : 1000, size == Size::Full ? 1000000 : 10000};
    const int changeRows = size == Size::Full ? 10000 : 1000;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    for (int i = 0; i < kSuppliers; ++i)
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES (?, 'supplier')"), {supplier(i)});
    gobjKeelwork().setYearLang(84);
    Result r;
    BareTicked bareTicked(conn, changeRows);
    // Prepared once for both sizes, as the store keeps its statements on the connection.
    BareStatements bare(conn);
    int filled = 0;
    for (const int rows : sizes) {
        const double fillMs = msOf([&] { fill(conn, filled, rows); });
        filled = rows;
        r.notes << QStringLiteral("%1 purchase tax rows (filled in %2 ms)").arg(count(rows)).arg(fillMs, 0, 'f', 0);
        // In turns, both warmed first: PostgreSQL plans a prepared statement afresh at each of
        // its first five runs, and the store's kept statements had settled where bare ones
        // prepared for five runs had not (the bare find read 0.65-0.8x of the store's).
        const auto [store, engine] = steadyFastest<Steps>(
            kRuns, [&] { return storeSteps(conn, rows); }, [&] { return bare.steps(rows); });
        const QString at = QStringLiteral(" (%1 rows)").arg(count(rows));
        const QString bareName = QStringLiteral("bare keyed statements prepared once");
        r.figures << Figure{QStringLiteral("find and show a row by key") + at, store.show, {{bareName, engine.show}}};
        r.figures << Figure{
            QStringLiteral("save a new row with its checks") + at, store.save, {{bareName, engine.save}}};
        r.figures << Figure{QStringLiteral("delete it") + at, store.remove, {{bareName, engine.remove}}};

        // The same rows each time, to another month each run, so every row moves.
        const int from = rows / 2 - changeRows / 2;
        // The ticked keys are the change's input, made before the clock starts as the bare side's are.
        const QVector<VatKey> keys = ticked(from, changeRows);
        Stopwatch t;
        {
            Transaction tx(conn);
            const VatPeriodChange c = changeFilingPeriod(conn, keys, VatPeriod{1, 2025});
            tx.commit();
            require(c.changed == changeRows && c.gone.isEmpty(),
                    QStringLiteral("the ticked change moved %1 rows").arg(c.changed));
        }
        const double tickedMs = t.lap();
        const double bareTickedMs = bareTicked.move(from, changeRows, 2);
        VatPeriodCriteria criteria;
        criteria.taxnoFrom = taxno(from);
        criteria.taxnoTo = taxno(from + changeRows - 1);
        t.lap();
        {
            Transaction tx(conn);
            const VatPeriodChange c = changeFilingPeriod(conn, criteria, VatPeriod{3, 2025});
            tx.commit();
            require(c.changed == changeRows, QStringLiteral("the range change moved %1 rows").arg(c.changed));
        }
        const double rangeMs = t.lap();
        const double bareRange = bareRangeUpdate(conn, from, changeRows, 4);
        r.figures << Figure{QStringLiteral("change the period of %1 ticked rows").arg(count(changeRows)) + at,
                            tickedMs,
                            {{QStringLiteral("bare keys sent and one UPDATE by them"), bareTickedMs}}};
        r.figures << Figure{QStringLiteral("change the period of a %1-row number range").arg(count(changeRows)) + at,
                            rangeMs,
                            {{QStringLiteral("one bare keyed UPDATE"), bareRange}}};
    }
    return r;
}

}  // namespace

Benchmark vatRegistersBenchmark() {
    return {QStringLiteral("vat-registers"),
            QStringLiteral(
                "the VAT registers' store on 10,000 and 1,000,000 tax rows (small: 1,000 and 10,000): a "
                "row found by key, a new row saved with its checks and deleted, against the bare keyed "
                "statements prepared once; the filing period of 10,000 ticked rows and of a 10,000-row "
                "number range (small: 1,000) against the bare keys sent and one UPDATE by them, and one bare keyed "
                "UPDATE of the range"),
            run};
}

}  // namespace bench
