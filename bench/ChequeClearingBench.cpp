// A clearing and a return of 100 received cheques each (three register rows a cheque, all
// set; the return's voucher one person line per customer, 100 of them) saved, shown and
// deleted through the cheque-result store, on companies of 1,000 cheques and of 100,000
// cheques with 20,000 result documents (small: 300 and 5,000 with 1,000), each a company of
// its own and the two timed in turns, each against the bare statements of the same rows
// prepared once.
#include "bench/BareRead.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "documents/cheques/ChequeResult.h"
#include "schema/CompanySchema.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace bench {

namespace {

// Cheques per document. It also sets where the return's cheques start (run() puts them right after
// the clearing's) and how many lines both the store's load and the bare read must give back.
constexpr int kLines = 100;
// Customers per company, C0 to C99. Cheque i belongs to customer i % kPersons, so 100 cheques in a
// row name 100 different customers, and a return gets one voucher line for each of them. The
// voucher sizes in run() and the cap in BareStatements::run() rest on kPersons not being larger
// than kLines.
constexpr int kPersons = 100;
using K = ChequeResultDocKind;

// Master rows that the documents and their vouchers refer to, written in one transaction. It has
// to run after the schema's initial values, because the voucher patterns are only updated here,
// and an UPDATE on rows that are not there changes nothing and raises no error.
void fillMasters(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    // One open period spans all of 2024, so the register rows in February and the benchmark
    // documents of 15 March 2024 fall inside it.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                       "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) "
                       "VALUES ('B1', 'SAV', 'book', '1110')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00000', 'head')"));
    for (const char* a : {"1110", "1140", "5300"})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES (?, ?, 0)"),
                     {QLatin1String(a), QLatin1String(a)});
    // Customer i posts to an account of its own, P<i>, so the account has to exist under the same
    // number as the customer inserted next. The bare voucher's account name comes from joining the
    // two.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) ") + numbersFrom(0, kPersons) +
                 QStringLiteral("SELECT 'P' || CAST(i AS TEXT), 'customer', 0 FROM n"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, acc_no) ") + numbersFrom(0, kPersons) +
                 QStringLiteral("SELECT 'C' || CAST(i AS TEXT), 'customer', 'P' || CAST(i AS TEXT) FROM n"));
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00000' WHERE patternid IN "
                       "('$CQ03', '$CQ04')"));
    // Accounts for the pattern rows that need one: 5300 and 1140 for both patterns, though 1140
    // sits on row 3 of one and row 4 of the other. The third account on the bare vouchers, 1110,
    // is the one held by bank book B1.
    for (const auto& [id, row, accno] : {std::tuple{"$CQ03", 2, "5300"}, std::tuple{"$CQ03", 3, "1140"},
                                         std::tuple{"$CQ04", 2, "5300"}, std::tuple{"$CQ04", 4, "1140"}})
        conn.Execute(
            QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET accno = ? WHERE patternid = ? AND rowitem = ?"),
            {QLatin1String(accno), QLatin1String(id), row});
    tx.commit();
}

// Received cheques [from, to): each entered in the register and taken over by a receipt
// and a journal voucher; the customers in turn.
void fillCheques(Connection& conn, int from, int to) {
    Transaction tx(conn);
    const struct {
        const char* module;
        const char* kind;
        const char* prefix;
        const char* status;
    } rows[] = {{"CHQ", "CQ", "R", "N"}, {"AR", "RE", "A", "R"}, {"GL", "JV", "G", "R"}};
    // One INSERT for each register row of a cheque. Cheque 205 becomes R205, A205 and G205, all
    // with cheque number Q205, customer C5 and amount 1000. Only the CHQ row has status N; the
    // other two have R, and that is how later reads pick a single row out of the three. The arg()
    // calls must stay in this order since each fills the lowest markers left, and arg() does not
    // unescape a doubled percent sign, hence the replace() at the end.
    for (const auto& r : rows)
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, "
                                    "docdate, personid, bankid, bankbranchid, chqno, chqdate, chqstatus, amount, "
                                    "chqremain, chqpayment, inout, depositchq, status) ") +
                         numbersFrom(from, to) +
                         QStringLiteral("SELECT '%1', '%2', '%3' || CAST(i AS TEXT), '', 1, ?, 'C' || CAST(i %% %4 "
                                        "AS TEXT), 'BBL', '', 'Q' || CAST(i AS TEXT), ?, 'W', 1000, 0, 10, 'I', 'N', "
                                        "'%5' FROM n")
                             .arg(QLatin1String(r.module), QLatin1String(r.kind), QLatin1String(r.prefix))
                             .arg(kPersons)
                             .arg(QLatin1String(r.status))
                             .replace(QLatin1String("%%"), QLatin1String("%")),
                     {QDate(2024, 2, 1), QDate(2024, 2, 28)});
    tx.commit();
}

// Result documents of one line each on the cheques [from, from + count), cleared and
// returned in turn, their cheques set.
void fillResults(Connection& conn, int from, int count) {
    // Document X<i> takes cheque Q<i>, so a document's number tells which cheque it holds: X1000
    // is an IP document on Q1000 and X1001 an IR document on Q1001. Header and line work out the
    // type from the same expression and so agree on it.
    Transaction tx(conn);
    const QString kind = QStringLiteral("CASE WHEN i % 2 = 0 THEN 'IP' ELSE 'IR' END");
    conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id, description, "
                                "amount, feeamount, total, postgl, editgl, emprec) ") +
                     numbersFrom(from, from + count) +
                     QStringLiteral("SELECT 'X' || CAST(i AS TEXT), %1, ?, 'B1', 'old', 1000, 0, 1000, 0, 0, '' "
                                    "FROM n")
                         .arg(kind),
                 {QDate(2024, 2, 20)});
    conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, chqdate, amount, "
                                "feeamount, netamount, rowitem) ") +
                     numbersFrom(from, from + count) +
                     QStringLiteral("SELECT 'X' || CAST(i AS TEXT), %1, 'Q' || CAST(i AS TEXT), 'BBL', ?, 1000, 0, "
                                    "1000, 1 FROM n")
                         .arg(kind),
                 {QDate(2024, 2, 28)});
    // Matches by cheque number alone, so all three register rows of a cheque change together. It
    // must follow the insert of the lines, which its subquery reads.
    conn.Execute(
        QStringLiteral("UPDATE tb_chq_chequetrans SET chqstatus = 'P' WHERE chqno IN (SELECT chqno FROM "
                       "tb_chq_chequeresult_sub WHERE docno LIKE 'X%')"));
    tx.commit();
}

// Refreshes the planner's statistics after the bulk inserts; without it, plans could be chosen as
// if the tables were still nearly empty. A table name cannot be a bound value, so it is put into
// the text.
void analyze(Connection& conn) {
    for (const char* t : {"tb_chq_chequetrans", "tb_chq_chequeresult", "tb_chq_chequeresult_sub"})
        conn.Execute(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

// The document of the kind on the cheques [first, first + 100), a fee on each, numbered
// for the company (1 the smaller, 2 the larger).
ChequeResultDocument document(K kind, int first, int stage) {
    // The cheques must exist in the register and be held by no result document. With first = 21100
    // and stage 2 a return is RETURN-2 on Q21100 to Q21199. Over the 100 lines the amounts add up
    // to 100000 and the fees to 500.
    ChequeResultDocument d;
    d.kind = kind;
    d.docno = (kind == K::ReceivedCleared ? QStringLiteral("CLEAR-%1") : QStringLiteral("RETURN-%1")).arg(stage);
    d.docdate = QDate(2024, 3, 15);
    d.bookId = QStringLiteral("B1");
    d.description = QStringLiteral("benchmark");
    for (int i = 0; i < kLines; ++i) {
        ChequeResultLine l;
        l.chqno = QStringLiteral("Q%1").arg(first + i);
        l.bankid = QStringLiteral("BBL");
        l.amount = Decimal(1000);
        l.fee = Decimal(5);
        d.lines << l;
    }
    return d;
}

using Steps = StoreSteps;

// One round of save, show and delete through the store, timed step by step. The document is
// deleted again at the end, which lets the next round save the same number on the same cheques.
Steps storeSteps(Connection& conn, const ChequeResultDocument& d, int voucherLines) {
    Steps s;
    ChequeResultStore store(conn);
    Stopwatch t;
    try {
        // The commit belongs to the timed save, as it does in the bare run. A refusal by the store
        // becomes a BenchFailure with its message, so a document that was never saved cannot pass
        // as a fast one.
        Transaction tx(conn);
        store.save(d, {});
        tx.commit();
    } catch (const DocumentFault& refused) {
        throw BenchFailure(QStringLiteral("the document was refused: ") + refused.message);
    }
    s.save = t.lap();
    const std::optional<ChequeResultDocument> shown = store.load(d.kind, d.docno);
    s.show = t.lap();
    require(shown && shown->lines.size() == kLines, QStringLiteral("the document did not show its lines"));
    // Checks that the save really wrote the whole voucher, 3 lines for a clearing and 103 for a
    // return; otherwise the two sides would be timed on different work. The lap after the check is
    // thrown away to keep this query out of the delete's time.
    const qint64 staged = toInteger(conn.Scalar(
        QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub2plm WHERE app_rec = 'CHQ' AND docno_ref = ?"), {d.docno}));
    require(staged == voucherLines, QStringLiteral("the voucher has %1 lines").arg(staged));
    t.lap();
    {
        Transaction tx(conn);
        // The delete takes the version that load() returned, so it can only come after the show.
        store.remove(d.kind, d.docno, shown->version);
        tx.commit();
    }
    s.remove = t.lap();
    return s;
}

// The same work by statements prepared once: each cheque's rows read and locked with its
// result lines counted, its line and its state written (a return reads each cheque's
// customer account); the header; the voucher's header and lines; the reads; on delete
// the header locked, the journal asked, the cheques back in hand and the rows deleted.
class BareStatements {
public:
    // Prepares every statement up front, so run() only binds and executes. The number of voucher
    // lines is fixed here because it shapes the text of the multi-row INSERT; an object made for a
    // clearing cannot write a return. The connection is kept by reference and must outlive the
    // object.
    BareStatements(Connection& conn, int voucherLines, const QString& docno)
        : m_conn(conn),
          m_lock(conn.database()),
          m_settled(conn.database()),
          m_person(conn.database()),
          m_header(conn.database()),
          m_line(conn.database()),
          m_state(conn.database()),
          m_voucher(conn.database()),
          m_voucherLines(conn.database()),
          m_lockHeader(conn.database()),
          m_posted(conn.database()),
          m_deleteLines(conn.database()),
          m_deleteVoucherLines(conn.database()),
          m_deleteVoucher(conn.database()),
          m_deleteHeader(conn.database()),
          m_voucherRows(voucherLines),
          m_docno(docno) {
        // Forward-only has to be set before the query is prepared or executed. The rows are read
        // once, in order, so the driver need not keep them for going back.
        m_lock.setForwardOnly(true);
        // run() reads this result by position: 0 is the status, 4 the amount and 7 the customer.
        // Changing the column list means changing those indexes too. The dialect supplies the
        // engine's own wording for locking rows.
        prepare(m_lock, QStringLiteral("SELECT status, chqstatus, depositchq, chqdate, amount, bankbranchid, acc_id, "
                                       "personid FROM tb_chq_chequetrans WHERE chqno = ? AND bankid = ? AND inout = "
                                       "'I'") +
                            conn.dialect().lockRowsClause());
        prepare(m_settled,
                QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequeresult_sub WHERE chqno = ? AND bankid = ?"));
        m_person.setForwardOnly(true);
        prepare(m_person, QStringLiteral("SELECT p.acc_no, c.accname FROM tb_ar_person p LEFT OUTER JOIN "
                                         "tb_gl_accchart c ON p.acc_no = c.accno WHERE p.id = ?"));
        // Six values are bound: number, type, date, amount, fee and total. The rest is fixed in
        // the text, with bank book and description the same as document() gives.
        prepare(m_header, QStringLiteral("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id, "
                                         "description, amount, feeamount, total, postgl, editgl, emprec) VALUES (?, "
                                         "?, ?, 'B1', 'benchmark', ?, ?, ?, 1, 0, '')"));
        prepare(m_line, QStringLiteral("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, chqdate, "
                                       "amount, feeamount, netamount, rowitem) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        prepare(m_state, QStringLiteral("UPDATE tb_chq_chequetrans SET chqstatus = ? WHERE chqno = ? AND bankid = ? "
                                        "AND inout = 'I'"));
        prepare(m_voucher, QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, "
                                          "description, totalbalance, post_yn, recdate, commitpost, docno_ref, "
                                          "app_rec, doctype) VALUES ('00000', ?, 'JV', ?, 'benchmark', ?, 0, ?, 0, ?, "
                                          "'CHQ', ?)"));
        // Nine values are bound per voucher line, in the order run() appends them. A return's 103
        // lines make one INSERT with 927 values, a clearing's 3 lines one with 27.
        QStringList rows;
        for (int i = 0; i < voucherLines; ++i)
            rows << QStringLiteral("('00000', 'JV', ?, ?, ?, ?, ?, ?, ?, ?, 'CHQ', ?)");
        prepare(m_voucherLines, QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, "
                                               "accname, amount, docdate, drcr, rowitem, docno_ref, app_rec, doctype) "
                                               "VALUES ") +
                                    rows.join(QStringLiteral(", ")));
        using K = BareRead::Kind;
        // The kinds go with the selected columns one for one, so both lists must change together.
        // Within this constructor K means BareRead::Kind and hides the document kind of the same
        // name.
        m_readHeader.prepare(conn,
                             QStringLiteral("SELECT docno, docdate, acc_id, description, postgl, editgl, emprec FROM "
                                            "tb_chq_chequeresult WHERE docno = ? AND doctype = ?"),
                             {K::Text, K::Date, K::Text, K::Text, K::Whole, K::Whole, K::Text});
        // The subqueries look only at the register row with status N, and MIN makes sure that each
        // gives exactly one value: null if nothing matches, never an error for several rows.
        m_readLines.prepare(
            conn,
            QStringLiteral(
                "SELECT s.chqno, s.bankid, (SELECT MIN(b.bankbranchname) FROM tb_chq_chequetrans t INNER JOIN "
                "tb_sys_bankbranch b ON b.bankbranchid = t.bankbranchid WHERE t.chqno = s.chqno AND t.bankid = "
                "s.bankid AND t.inout = 'I' AND t.status = 'N'), (SELECT MIN(p.name) FROM tb_chq_chequetrans t "
                "INNER JOIN tb_ar_person p ON p.id = t.personid WHERE t.chqno = s.chqno AND t.bankid = s.bankid "
                "AND t.inout = 'I' AND t.status = 'N'), s.chqdate, s.amount, s.feeamount FROM "
                "tb_chq_chequeresult_sub s WHERE s.docno = ? AND s.doctype = ? ORDER BY s.rowitem"),
            {K::Text, K::Text, K::Text, K::Text, K::Date, K::Exact, K::Exact});
        m_lockHeader.setForwardOnly(true);
        prepare(m_lockHeader, QStringLiteral("SELECT docno, docdate FROM tb_chq_chequeresult WHERE docno = ? AND "
                                             "doctype = ?") +
                                  conn.dialect().lockRowsClause());
        m_posted.setForwardOnly(true);
        // Here and in the two voucher deletes the type is bound before the number, the reverse of
        // the header and line statements. Both are text, so swapping them would not fail but
        // quietly match nothing.
        prepare(m_posted, QStringLiteral("SELECT j.postgl FROM tb_gl_trans j WHERE j.apprecord = 'CHQ' AND EXISTS "
                                         "(SELECT 1 FROM tb_gl_trans2plm s WHERE s.bookid = j.bookid AND s.docno = "
                                         "j.docno AND s.app_rec IN ('CHQ', '') AND s.doctype IN (?, '') AND "
                                         "s.docno_ref = ?)"));
        prepare(m_deleteLines, QStringLiteral("DELETE FROM tb_chq_chequeresult_sub WHERE docno = ? AND doctype = ?"));
        prepare(m_deleteVoucherLines, QStringLiteral("DELETE FROM tb_gl_transsub2plm WHERE app_rec IN ('CHQ', '') AND "
                                                     "doctype IN (?, '') AND docno_ref = ?"));
        prepare(m_deleteVoucher, QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE app_rec IN ('CHQ', '') AND doctype "
                                                "IN (?, '') AND docno_ref = ?"));
        prepare(m_deleteHeader, QStringLiteral("DELETE FROM tb_chq_chequeresult WHERE docno = ? AND doctype = ?"));
    }

    // Does the work of storeSteps() with the same step limits, but under its own number,
    // BARE-<stage>. The kind of the document decides whether customer lines are written, and it
    // must be the kind the object was built for.
    Steps run(const ChequeResultDocument& d) {
        const QString& docno = m_docno;
        const ChequeResultKindRow& k = d.row();
        const bool persons = d.kind == K::ReceivedReturned;
        Steps s;
        Stopwatch t;
        {
            Transaction tx(m_conn);
            int row = 0;
            QVariantList voucher;
            Decimal amount, fee;
            // Line by line, the loop gathers what can only be written afterwards: the header's
            // totals and the values of the voucher. That is why header and voucher come after the
            // lines.
            for (const ChequeResultLine& l : d.lines) {
                exec(m_lock, {l.chqno, l.bankid});
                QString person;
                Decimal chequeAmount;
                // Of a cheque's three rows only the one with status N supplies amount and
                // customer. The loop still runs to the end, so all the locked rows are fetched.
                while (m_lock.next()) {
                    if (m_lock.value(0).toString() == QLatin1String("N")) {
                        chequeAmount = decimalFromDb(m_lock.value(4));
                        person = m_lock.value(7).toString();
                    }
                }
                exec(m_settled, {l.chqno, l.bankid});
                m_settled.next();
                if (persons) {
                    exec(m_person, {person});
                    // The values go into one flat list, nine to a line, so size() / 9 + 1 is the
                    // next line number: 1 while the list is empty, 2 after nine values, 101 after
                    // a hundred customers. The cap of 900 values leaves room for just the three
                    // closing lines.
                    if (m_person.next() && voucher.size() < kPersons * 9)
                        voucher << QVariantList{docno,
                                                m_person.value(0).toString(),
                                                m_person.value(1).toString(),
                                                QVariant::fromValue(chequeAmount),
                                                d.docdate,
                                                1,
                                                int(voucher.size() / 9 + 1),
                                                docno,
                                                k.doctype};
                }
                // The amount is the one read from the register, not the one in the document's
                // line. Lines are numbered from 1, and the show sorts by that number.
                exec(m_line, {docno, k.doctype, l.chqno, l.bankid, d.docdate, QVariant::fromValue(chequeAmount),
                              QVariant::fromValue(l.fee), QVariant::fromValue(k.net(chequeAmount, l.fee)), ++row});
                // Sets the state on all three register rows of the cheque, since they share
                // number, bank and direction.
                exec(m_state, {k.state, l.chqno, l.bankid});
                amount += chequeAmount;
                fee += l.fee;
            }
            exec(m_header, {docno, k.doctype, d.docdate, QVariant::fromValue(amount), QVariant::fromValue(fee),
                            QVariant::fromValue(k.net(amount, fee))});
            exec(m_voucher,
                 {d.docdate, docno, QVariant::fromValue(amount + fee), QDateTime::currentDateTime(), docno, k.doctype});
            // The closing lines, each written as account and drcr value with a bar between. They
            // follow any customer lines, so they are numbered 1 to 3 on a clearing and 101 to 103
            // on a return.
            const QStringList rest =
                persons ? QStringList{"5300|1", "1110|2", "1140|2"} : QStringList{"1110|1", "5300|1", "1140|2"};
            for (const QString& r : rest)
                voucher << QVariantList{docno,
                                        r.section(QLatin1Char('|'), 0, 0),
                                        QString(),
                                        QVariant::fromValue(amount),
                                        d.docdate,
                                        r.section(QLatin1Char('|'), 1).toInt(),
                                        int(voucher.size() / 9 + 1),
                                        docno,
                                        k.doctype};
            // The prepared INSERT has a fixed number of placeholders. A cheque whose customer was
            // not found would leave the list nine values short, and this stops the run before the
            // statement is given too few.
            require(voucher.size() == m_voucherRows * 9, QStringLiteral("the bare voucher has the wrong size"));
            exec(m_voucherLines, voucher);
            tx.commit();
        }
        s.save = t.lap();
        m_readHeader.read({docno, k.doctype});
        const int lines = m_readLines.read({docno, k.doctype});
        s.show = t.lap();
        require(lines == kLines, QStringLiteral("the bare read found %1 lines").arg(lines));
        t.lap();
        {
            Transaction tx(m_conn);
            exec(m_lockHeader, {docno, k.doctype});
            while (m_lockHeader.next()) m_lockHeader.value(0).toString();
            exec(m_posted, {k.doctype, docno});
            while (m_posted.next()) m_posted.value(0).toInt();
            // Puts the cheques back to W, the state fillCheques() gave them, so that the next
            // round, by the store or by this class, finds them as this one did.
            for (const ChequeResultLine& l : d.lines) {
                exec(m_lock, {l.chqno, l.bankid});
                while (m_lock.next()) m_lock.value(0).toString();
                exec(m_settled, {l.chqno, l.bankid});
                m_settled.next();
                exec(m_state, {QStringLiteral("W"), l.chqno, l.bankid});
            }
            // Lines go before their headers, for the result document as for its voucher, so no
            // line is ever left without a header.
            exec(m_deleteLines, {docno, k.doctype});
            exec(m_deleteVoucherLines, {k.doctype, docno});
            exec(m_deleteVoucher, {k.doctype, docno});
            exec(m_deleteHeader, {docno, k.doctype});
            tx.commit();
        }
        s.remove = t.lap();
        return s;
    }

private:
    static void prepare(QSqlQuery& q, const QString& sql) {
        // The error text is passed as a function so that it is read after prepare() has run. As a
        // plain argument it could be evaluated first, since C++ leaves the order of arguments
        // open, and would then miss the error.
        require(q.prepare(sql), [&] { return q.lastError().text(); });
    }
    void exec(QSqlQuery& q, const QVariantList& values) { m_conn.ExecutePrepared(q, values); }

    Connection& m_conn;
    QSqlQuery m_lock, m_settled, m_person, m_header, m_line, m_state, m_voucher, m_voucherLines, m_lockHeader, m_posted,
        m_deleteLines, m_deleteVoucherLines, m_deleteVoucher, m_deleteHeader;
    BareRead m_readHeader, m_readLines;
    int m_voucherRows;
    QString m_docno;
};

// Builds both companies, warms them up, times store and bare statements in alternation and reports
// six measurements: save, show and delete for each of the two kinds.
Result run(BenchDatabase& db, Size size) {
    const bool full = size == Size::Full;
    // The larger company must have room for the cheques of its result documents and 200 more for
    // the two benchmark documents: 1000 + 20000 + 200 = 21200 of 100000 at full size, 300 + 1000 +
    // 200 = 1500 of 5000 at the small one.
    const int cheques[2] = {full ? 1000 : 300, full ? 100000 : 5000};
    const int results = full ? 20000 : 1000;
    // The two sizes each a company of its own, timed in turns.
    BenchDatabase largeDb(db.engine());
    Connection* conns[2] = {&db.conn, &largeDb.conn};
    // The clearing takes the first 100 cheques and the return the next 100, so the two never share
    // one. The order here is also the index of the kind in sides, store and bare below.
    const struct {
        K kind;
        const char* name;
        int first;
        int voucherLines;
    } kinds[] = {{K::ReceivedCleared, "clearing", 0, 3}, {K::ReceivedReturned, "return", kLines, kPersons + 3}};
    Result r;
    r.notes << QStringLiteral(
                   "a clearing and a return of %1 received cheques each, three register rows a cheque; the "
                   "return's voucher %2 customer lines")
                   .arg(kLines)
                   .arg(kPersons);
    // A document of each kind on each company, and its bare statements prepared there.
    struct Side {
        ChequeResultDocument doc;
        std::unique_ptr<BareStatements> bare;
        int voucherLines = 0;
    };
    // Declared after the databases and therefore destroyed before them, which the prepared queries
    // need as they hold on to their connection.
    std::vector<Side> sides[2];
    for (int at = 0; at < 2; ++at) {
        Connection& conn = *conns[at];
        const bool larger = at == 1;
        schema::createSchema(conn);
        schema::InitialAdmin admin;
        admin.passwordHash = QStringLiteral("-");  // nobody logs in
        schema::insertInitialValues(conn, admin);
        fillMasters(conn);
        const double fillMs = msOf([&] {
            fillCheques(conn, 0, cheques[at]);
            // These documents take the cheques from number 1000 up to 20999 at full size, so the
            // larger company's clearing starts at Q21000 and its return at Q21100.
            if (larger) fillResults(conn, cheques[0], results);
            analyze(conn);
        });
        r.notes << QStringLiteral("%1 received cheques%2 (filled in %3 ms)")
                       .arg(count(cheques[at]))
                       .arg(larger ? QStringLiteral(", %1 result documents").arg(count(results)) : QString())
                       .arg(fillMs, 0, 'f', 0);
        for (const auto& k : kinds) {
            // The larger company's documents take cheques past those its result documents hold.
            const int stage = at + 1;
            sides[at].push_back(
                {document(k.kind, k.first + (larger ? cheques[0] + results : 0), stage),
                 std::make_unique<BareStatements>(conn, k.voucherLines, QStringLiteral("BARE-%1").arg(stage)),
                 k.voucherLines});
        }
    }
    // Both sides past PostgreSQL's first plans of their kept statements, then in turns of
    // one run that warms up and kRuns timed at each size.
    constexpr int kTurns = 10, kRuns = 3;
    QVector<Steps> store[2][2], bare[2][2];  // [company][kind]
    // Runs both documents of a company n times, the store first and the bare statements right
    // after on the same cheques. Untimed rounds do exactly the same work and only drop their
    // times.
    auto runs = [&](int at, int n, bool timed) {
        for (size_t i = 0; i < sides[at].size(); ++i) {
            Side& side = sides[at][i];
            for (int run = 0; run < n; ++run) {
                const Steps s = storeSteps(*conns[at], side.doc, side.voucherLines);
                const Steps b = side.bare->run(side.doc);
                if (!timed) continue;
                store[at][i] << s;
                bare[at][i] << b;
            }
        }
    };
    // PostgreSQL plans a prepared statement afresh for its first five executions and may then
    // switch to a generic plan. Six rounds take even the statements that run once per round beyond
    // that point.
    for (int at = 0; at < 2; ++at) runs(at, 6, false);
    for (int turn = 0; turn < kTurns; ++turn)
        for (int at = 0; at < 2; ++at) {
            // The turn before belonged to the other company, so one untimed round brings this
            // one's data back into the caches before its timed rounds.
            runs(at, 1, false);
            runs(at, kRuns, true);
        }
    r.notes << QStringLiteral("the two companies in %1 turns of %2 runs of each document after one that warms up")
                   .arg(kTurns)
                   .arg(kRuns);
    const QString sizes[2] = {QStringLiteral("%1 cheques").arg(count(cheques[0])),
                              QStringLiteral("%1 cheques").arg(count(cheques[1]))};
    const QString baseline = QStringLiteral("bare statements prepared once");
    for (int i = 0; i < 2; ++i)
        for (const auto& [step, ms] :
             {std::pair{"save", &Steps::save}, std::pair{"show", &Steps::show}, std::pair{"delete", &Steps::remove}}) {
            // Regroups the times of one step by company, 30 for each side from 10 turns of 3 runs.
            // They stay in the order they were taken, so three neighbours belong to the same turn.
            TurnTimes t;
            for (int at = 0; at < 2; ++at)
                for (qsizetype n = 0; n < store[at][i].size(); ++n) {
                    t.program[at] << store[at][i][n].*ms;
                    t.bare[at] << bare[at][i][n].*ms;
                }
            addInTurns(r, QLatin1String(kinds[i].name) + QLatin1Char(' ') + QLatin1String(step), sizes, baseline, t);
        }
    return r;
}

}  // namespace

// Only describes the benchmark and hands over run(); no database is touched until run() is called.
Benchmark chequeClearingBenchmark() {
    return {QStringLiteral("cheque-clearing"),
            QStringLiteral("a clearing and a return of 100 received cheques each (three register rows a cheque, all "
                           "set; the return's voucher 100 customer lines) saved, shown and deleted through the "
                           "cheque-result store, on 1,000 cheques and on 100,000 cheques with 20,000 result "
                           "documents (small: 300 and 5,000 with 1,000), the two companies in turns, against the bare "
                           "statements prepared once"),
            run};
}

}  // namespace bench
