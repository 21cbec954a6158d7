// A transfer between bank books with its 4-line staged voucher saved, shown and deleted
// through the bank documents' store, on companies of 1,000 and 100,000 stored transfers
// with their staged vouchers (small: 100 and 5,000), each against the bare statements of
// the same rows prepared once; and one book's balance from the bank views against a bare
// indexed sum of the same rows (every source of the book's movements), at 10,000 and
// 1,000,000 movements (small: 1,000 and 20,000).
#include "bench/BareRead.h"
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "documents/PostedState.h"
#include "documents/bank/BankDocument.h"
#include "documents/bank/BankKinds.h"
#include "schema/CompanySchema.h"
#include "schema/ViewsBank.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace bench {

namespace {

constexpr int kBooks = 100;

// The planner told of the tables just filled in bulk.
void analyze(Connection& conn, std::initializer_list<const char*> tables) {
    for (const char* t : tables) conn.Execute(QStringLiteral("ANALYZE ") + QLatin1String(t));
}

// Stored transfers [from, to), each with its 4-line staged voucher.
void fillTransfers(Connection& conn, int from, int to) {
    fillBankTransfers(conn, from, to, kBooks);
    analyze(conn, {"tb_chq_transfer", "tb_gl_trans2plm", "tb_gl_transsub2plm"});
}

// Movements [from, to) spread over the books: deposits and withdrawals.
void fillMovements(Connection& conn, int from, int to) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, description, "
                                "flagstatus, postgl, editgl, emprec) ") +
                     numbersFrom(from, to) +
                     QStringLiteral("SELECT 'M' || CAST(i AS TEXT), ?, 'B' || CAST(i % %1 AS TEXT), i % 50 + 1, "
                                    "'filled', CASE WHEN i % 3 = 0 THEN '-' ELSE '+' END, 0, 0, '' FROM n")
                         .arg(kBooks),
                 {QDate(2024, 2, 1)});
    tx.commit();
    analyze(conn, {"tb_chq_depositdraw"});
}

BankDocument transfer() {
    BankDocument d;
    d.kind = BankKind::Transfer;
    d.docdate = QDate(2024, 3, 15);
    d.bookId = QStringLiteral("B1");
    d.otherBookId = QStringLiteral("B2");
    d.amount = Decimal(10000);
    d.accountFee = Decimal(20);
    d.cashFee = Decimal(15);
    d.description = QStringLiteral("benchmark");
    return d;
}

using Steps = StoreSteps;

// The store: the save in its transaction (number, rules, row, voucher), the read of the
// row and its staged voucher, the delete in its transaction.
Steps storeSteps(Connection& conn, const BankDocument& d) {
    Steps s;
    BankDocumentStore store(conn);
    Stopwatch t;
    TakenNumber taken;
    try {
        Transaction tx(conn);
        taken = store.save(d, {});
        tx.commit();
    } catch (const DocumentFault& refused) {
        throw BenchFailure(QStringLiteral("the transfer was refused: ") + refused.message);
    }
    s.save = t.lap();
    const std::optional<BankDocument> shown = store.load(d.kind, taken.number);
    const std::optional<postings::StagedVoucher> voucher =
        shown ? stagedVoucherOf(conn, shown->postingSource()) : std::nullopt;
    s.show = t.lap();
    require(shown && shown->amount == d.amount, QStringLiteral("the transfer did not show"));
    require(voucher && voucher->lines.size() == 4, QStringLiteral("the transfer's voucher has not 4 lines"));
    t.lap();
    {
        Transaction tx(conn);
        store.remove(d.kind, taken.number, shown->version);
        tx.commit();
    }
    s.remove = t.lap();
    require(!store.load(d.kind, taken.number), QStringLiteral("the delete left the transfer"));
    return s;
}

const QString kBareDocno = QStringLiteral("BARE-1");

// The checks a save of the transfer must send, once, on the series row the number's take
// locked and the voucher number claimed: the period and its lock, both bank books on file, the number held, the voucher
// number used by another source in its book, the voucher's book and branch on file.
QVector<rules::LookUps::Part> saveChecks(const BankDocument& d) {
    const BankKindRow& k = d.row();
    const postings::PostingSource own{postings::module::Cheque, k.postingKind, kBareDocno, QString()};
    return {rules::periodSpanPart(d.docdate),
            rules::lockedPeriodPart(d.docdate),
            rules::codeOnFilePart(CodeKind::BankBook, d.bookId),
            rules::codeOnFilePart(CodeKind::BankBook, d.otherBookId),
            {QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE docno = ?)").arg(k.table), {kBareDocno}},
            rules::voucherNumberUsedPart(QStringLiteral("BK"), kBareDocno, own, QString()),
            rules::codeOnFilePart(CodeKind::Book, QStringLiteral("BK")),
            rules::codeOnFilePart(CodeKind::Branch, QStringLiteral("00000"))};
}

// The stored row read locked, with whether its date lies in a locked period and the count
// of its voucher's posted copies (locked too): what a delete checks before it deletes.
BareLookUp lockedStored(Connection& conn, const BankDocument& d) {
    const BankKindRow& k = d.row();
    QVariantList values{kBareDocno};
    const QString sql = readWithSourceVoucherPosted(
        conn,
        QStringLiteral("SELECT d.docno, %1 AS inlockedperiod FROM %2 d WHERE docno = ?%3")
            .arg(rules::lockedPeriodCount(QStringLiteral("d.docdate")), k.table, conn.dialect().lockRowsClause()),
        values, {postings::module::Cheque, k.postingKind, kBareDocno, QString()});
    return BareLookUp(conn, sql, values);
}

// The same rows by statements prepared once: the series, the row, the staged header and
// lines; their reads; their deletes; checked, also the checks a save and a delete cannot do
// without, each sent once.
class BareStatements {
    using K = BareRead::Kind;

public:
    BareStatements(Connection& conn, const BankDocument& d)
        : m_conn(conn),
          m_claim(conn, {rules::voucherNumberClaim(kBareDocno)}),
          m_checks(conn, saveChecks(d)),
          m_lockedStored(lockedStored(conn, d)),
          m_series(conn.database()),
          m_row(conn.database()),
          m_voucher(conn,
                    QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                                   "totalbalance, post_yn, commitpost, docno_ref, app_rec, doctype) VALUES ('00000', "
                                   "?, 'BK', ?, ?, ?, 0, 0, ?, 'CHQ', 'BT')"),
                    QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, amount, "
                                   "docdate, drcr, rowitem, docno_ref, app_rec, doctype) VALUES ('00000', 'BK', ?, ?, "
                                   "?, ?, ?, ?, ?, ?, 'CHQ', 'BT')")),
          m_readRow(conn,
                    QStringLiteral("SELECT docno, docdate, description, acc_id_out, acc_id_in, amount, fee_account, "
                                   "fee_cash FROM tb_chq_transfer WHERE docno = ?"),
                    {K::Text, K::Date, K::Text, K::Text, K::Text, K::Exact, K::Exact, K::Exact}),
          m_readVoucher(conn,
                        QStringLiteral("SELECT h.bookid, h.docno, h.description, l.accno, l.accname, l.amount, l.drcr "
                                       "FROM tb_gl_trans2plm h JOIN tb_gl_transsub2plm l ON l.app_rec = h.app_rec AND "
                                       "l.doctype = h.doctype AND l.docno_ref = h.docno_ref AND l.bookid = h.bookid "
                                       "WHERE h.app_rec = 'CHQ' AND h.doctype = 'BT' AND h.docno_ref = ? ORDER BY "
                                       "l.rowitem"),
                        {K::Text, K::Text, K::Text, K::Text, K::Text, K::Exact, K::Whole}),
          m_deletes(conn, {QStringLiteral("DELETE FROM tb_gl_transsub2plm WHERE app_rec = 'CHQ' AND doctype = 'BT' AND "
                                          "docno_ref = ?"),
                           QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE app_rec = 'CHQ' AND doctype = 'BT' AND "
                                          "docno_ref = ?"),
                           QStringLiteral("DELETE FROM tb_chq_transfer WHERE docno = ?")}),
          m_checkedDeletes(conn,
                           journalCopyDeletes(QStringLiteral("CHQ"), QStringLiteral("BT")) +
                               QStringList{QStringLiteral("DELETE FROM tb_gl_transsub2plm WHERE app_rec = 'CHQ' AND "
                                                          "doctype = 'BT' AND docno_ref = ?"),
                                           QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE app_rec = 'CHQ' AND "
                                                          "doctype = 'BT' AND docno_ref = ?"),
                                           QStringLiteral("DELETE FROM tb_chq_transfer WHERE docno = ?")}) {
        prepare(m_series, "UPDATE tb_sys_docruning SET lastdocno = ? WHERE id = 'CHQ12'");
        prepare(m_row,
                "INSERT INTO tb_chq_transfer (docno, docdate, description, acc_id_out, acc_id_in, amount, "
                "fee_account, fee_cash, chqno, postgl, editgl, emprec) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', 1, 0, '')");
    }

    Steps run(const BankDocument& d, bool checked = false) {
        const QString& docno = kBareDocno;
        const QVariant money = QVariant::fromValue(d.amount);
        Steps s;
        Stopwatch t;
        {
            Transaction tx(m_conn);
            exec(m_series, {QStringLiteral("BT-999999")});
            if (checked) {
                m_claim.run();  // the voucher number, as the save claims it after the number's take
                static const QVector<bool> sound{true, false, true, true, false, false, true, true};
                require(m_checks.found() == sound, QStringLiteral("the bare checks refuse the transfer"));
            }
            exec(m_row, {docno, d.docdate, d.description, d.otherBookId, d.bookId, money,
                         QVariant::fromValue(d.accountFee), QVariant::fromValue(d.cashFee)});
            const struct {
                const char* accno;
                Decimal amount;
                int drcr;
            } lines[] = {{"1110", Decimal(10000), 1},
                         {"5100", Decimal(35), 1},
                         {"1010", Decimal(15), 2},
                         {"1120", Decimal(10020), 2}};
            QVector<QVariantList> rows;
            for (const auto& l : lines)
                rows << QVariantList{docno,
                                     QLatin1String(l.accno),
                                     QLatin1String(l.accno),
                                     QVariant::fromValue(l.amount),
                                     d.docdate,
                                     l.drcr,
                                     int(rows.size() + 1),
                                     docno};
            m_voucher.write({d.docdate, docno, d.description, QVariant::fromValue(Decimal(10035)), docno}, rows);
            tx.commit();
        }
        s.save = t.lap();
        const int rows = m_readRow.read({docno});
        const int lines = m_readVoucher.read({docno});
        s.show = t.lap();
        require(rows == 1 && lines == 4, QStringLiteral("the bare read found %1 rows, %2 lines").arg(rows).arg(lines));
        t.lap();
        {
            Transaction tx(m_conn);
            if (checked) {
                const QVector<QVariant> stored = m_lockedStored.run();
                require(toInteger(stored[1]) == 0 && toInteger(stored[2]) == 0,
                        QStringLiteral("the bare check finds the transfer frozen"));
            }
            (checked ? m_checkedDeletes : m_deletes).run({docno});
            tx.commit();
        }
        s.remove = t.lap();
        return s;
    }

private:
    static void prepare(QSqlQuery& q, const char* sql) {
        require(q.prepare(QLatin1String(sql)), [&] { return q.lastError().text(); });
    }
    void exec(QSqlQuery& q, const QVariantList& values) { m_conn.ExecutePrepared(q, values); }

    Connection& m_conn;
    BareClaim m_claim;
    BareLookUp m_checks, m_lockedStored;
    QSqlQuery m_series, m_row;
    BareStagedVoucher m_voucher;
    BareRead m_readRow, m_readVoucher;
    BareDeletes m_deletes, m_checkedDeletes;
};

Result run(BenchDatabase& db, Size size) {
    const int companies[2] = {size == Size::Full ? 1000 : 100, size == Size::Full ? 100000 : 5000};
    const int movements[2] = {size == Size::Full ? 10000 : 1000, size == Size::Full ? 1000000 : 20000};
    Connection& conn = db.conn;
    schema::createSchema(conn);
    schema::InitialAdmin admin;
    admin.passwordHash = QStringLiteral("-");  // nobody logs in
    schema::insertInitialValues(conn, admin);
    fillBankTransferMasters(conn, kBooks);
    const BankDocument d = transfer();
    Result r;
    r.notes << QStringLiteral("a transfer with a fee from the book and one in cash: a 4-line voucher");
    int filled = 0;
    Steps first;
    for (const int company : companies) {
        const double fillMs = msOf([&] { fillTransfers(conn, filled, company); });
        filled = company;
        r.notes << QStringLiteral("%1 stored transfers with staged vouchers (filled in %2 ms)")
                       .arg(count(company))
                       .arg(fillMs, 0, 'f', 0);
        BareStatements bare(conn, d);
        const auto [store, engine, checked] = steadyFastest<Steps>(
            5, [&] { return storeSteps(conn, d); }, [&] { return bare.run(d); }, [&] { return bare.run(d, true); });
        const QString at = QStringLiteral(" (%1 transfers stored)").arg(count(company));
        const QString baseline = QStringLiteral("bare statements prepared once");
        QVector<Baseline> save{{baseline, engine.save}, {kWithSaveChecks, checked.save}}, show{{baseline, engine.show}},
            remove{{baseline, engine.remove}, {kWithDeleteChecksAndCopies, checked.remove}};
        if (company == companies[1]) {
            const QString small = QStringLiteral("the store at %1").arg(count(companies[0]));
            save << Baseline{small, first.save, Judge::Smaller};
            show << Baseline{small, first.show, Judge::Smaller};
            remove << Baseline{small, first.remove, Judge::Smaller};
        }
        first = store;
        r.figures << Figure{QStringLiteral("save") + at, store.save, save}
                  << Figure{QStringLiteral("show") + at, store.show, show}
                  << Figure{QStringLiteral("delete") + at, store.remove, remove};
    }

    // One book's balance: the bank views' sum against the bare indexed sum of its rows.
    filled = 0;
    const QVariantList book{QStringLiteral("B7")};
    for (const int n : movements) {
        const double fillMs = msOf([&] { fillMovements(conn, filled, n); });
        filled = n;
        r.notes << QStringLiteral("%1 deposits and withdrawals (filled in %2 ms)").arg(count(n)).arg(fillMs, 0, 'f', 0);
        Decimal viewSum, bareSum;
        const auto view = [&] {
            Stopwatch t;
            viewSum = decimalFromDb(
                conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM v_chq_accremain WHERE acc_id = ?"), book));
            return Fastest{t.lap()};
        };
        // The same rows the view sums, each source by its book's index: deposits and
        // withdrawals, transfers in and out, bank income and charges, cleared cheques, and
        // the transfers of receipts, payments, cash documents and vouchers.
        const auto bare = [&] {
            Stopwatch t;
            bareSum = decimalFromDb(conn.Scalar(
                QStringLiteral(
                    "SELECT COALESCE((SELECT SUM(CASE flagstatus WHEN '-' THEN -amount ELSE amount END) FROM "
                    "tb_chq_depositdraw WHERE acc_id = ?), 0) + COALESCE((SELECT SUM(amount) FROM tb_chq_transfer "
                    "WHERE acc_id_in = ?), 0) - COALESCE((SELECT SUM(amount + fee_account) FROM tb_chq_transfer WHERE "
                    "acc_id_out = ?), 0) + COALESCE((SELECT SUM(CASE flagstatus WHEN '+' THEN amount - amountpsd "
                    "ELSE amountpsd - amount END) FROM tb_chq_incomeexpense WHERE acc_id = ?), 0) + COALESCE((SELECT "
                    "SUM(CASE r.doctype WHEN 'IP' THEN t.amount - s.feeamount ELSE -(t.amount + s.feeamount) END) "
                    "FROM tb_chq_chequeresult r JOIN tb_chq_chequeresult_sub s ON s.docno = r.docno AND s.doctype = "
                    "r.doctype JOIN tb_chq_chequetrans t ON t.chqno = s.chqno AND t.bankid = s.bankid AND t.status "
                    "= 'N' AND t.inout = CASE r.doctype WHEN 'IP' THEN 'I' ELSE 'O' END WHERE r.acc_id = ? AND "
                    "r.doctype IN ('IP', 'OP')), 0) + COALESCE((SELECT SUM(CASE flagstatus WHEN '+' THEN amount - "
                    "f.fee ELSE -(amount + f.fee) END) FROM (SELECT flagstatus, amount, CASE feeeffact WHEN 'Y' THEN "
                    "COALESCE(amount_Cenvention, 0) ELSE 0 END AS fee FROM tb_Sys_TransferMoney WHERE acc_bookid = ? "
                    "AND flagstatus IN ('+', '-') AND amount <> 0) f), 0)"),
                book + book + book + book + book + book));
            return Fastest{t.lap()};
        };
        // The view's own sources, each giving its amount alone: what the view's other
        // columns, carried through its union, add to the sum (see README).
        QStringList arms;
        QVariantList armBooks;
        for (const QString& v : schema::bankStatementLineViews()) {
            arms << QStringLiteral(
                        "SELECT COALESCE(amountin, 0) - COALESCE(amountout, 0) AS amount FROM %1 WHERE "
                        "acc_id = ?")
                        .arg(v);
            armBooks << book;
        }
        Decimal armsSum;
        const auto sources = [&] {
            Stopwatch t;
            armsSum = decimalFromDb(conn.Scalar(
                QStringLiteral("SELECT SUM(amount) FROM (%1) x").arg(arms.join(QStringLiteral(" UNION ALL "))),
                armBooks));
            return Fastest{t.lap()};
        };
        // In turns, warm, the fastest of many: a sum of a few milliseconds on a shared machine.
        const auto [viewRun, bareRun, armsRun] = steadyFastest<Fastest>(15, view, bare, sources);
        const double viewMs = viewRun.ms, bareMs = bareRun.ms, armsMs = armsRun.ms;
        require(armsSum == bareSum,
                QStringLiteral("the sources give %1, the rows %2").arg(armsSum.toString(2), bareSum.toString(2)));
        require(viewSum == bareSum,
                QStringLiteral("the balance view gives %1, the rows %2").arg(viewSum.toString(2), bareSum.toString(2)));

        r.figures << Figure{QStringLiteral("one book's balance (%1 movements)").arg(count(n)), viewMs,
                            lightestLast({{QStringLiteral("bare indexed sum"), bareMs},
                                          {QStringLiteral("the view's sources, the amount alone"), armsMs}})};
    }
    return r;
}

}  // namespace

Benchmark bankDocumentsBenchmark() {
    return {QStringLiteral("bank-documents"),
            QStringLiteral("a transfer with its 4-line staged voucher saved, shown and deleted through the bank "
                           "documents' store on companies of 1,000 and 100,000 transfers (small: 100 and 5,000), "
                           "against the bare statements prepared once; one book's balance from the bank views at "
                           "10,000 and 1,000,000 movements (small: 1,000 and 20,000) against a bare indexed sum"),
            run};
}

}  // namespace bench
