// A customer receipt settling 1,000 open documents (the payment: a paid total spread over
// them first) with 10 cheques, a transfer, a tax row and a voucher, saved through the
// settlement store (its rules, the debts locked and checked again against what is open,
// the postings), shown and deleted, on companies of 10,000 and 100,000 open documents
// (small: 2,000 and 10,000), each step against the bare statements of the same work in one
// transaction, prepared once, the lines multi-row; and the larger company against the
// smaller for the flat goal.
#include "bench/BareRead.h"
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/PostedState.h"
#include "documents/debts/SettlementStore.h"
#include "documents/ledger/JournalVoucher.h"
#include "schema/CompanySchema.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <limits>

namespace bench {

namespace {

using J = JournalVoucher;

constexpr int kSettled = 1000;  // the person's open documents, all settled
constexpr int kCheques = 10;

// What one company's settlement is made of: a number, a person and cheques of its own, so
// that the larger company never reads what the smaller one's saves and deletes left behind
// (dead rows that PostgreSQL keeps while any other transaction on the server is older).
struct Stage {
    explicit Stage(int n)
        : docno(QStringLiteral("BENCH-%1").arg(n)),
          person(n == 1 ? QStringLiteral("P0001") : QStringLiteral("P0000")),
          cheques(QStringLiteral("Q%1-").arg(n)) {}
    QString docno;
    QString person;
    QString cheques;
};

// The side's tables and codes put into a statement: %C creations, %H header, %L lines,
// %P persons, %M module, %K kind, %T tax side, %O cheque direction, %B opening balances,
// %J adjustments, %R the bank's returns of the side's cheques.
struct SideText {
    explicit SideText(Side s)
        : side(s), k(settlementKind(s)), prefix(debtTablePrefix(s)), own(s == Side::Sales ? "ar" : "ap") {}
    QString operator()(const char* sql) const {
        QString t = QString::fromLatin1(sql);
        t.replace(QLatin1String("%C"), prefix + QStringLiteral("create") + QLatin1String(own));
        t.replace(QLatin1String("%H"), k.table);
        t.replace(QLatin1String("%L"), k.lineTable);
        t.replace(QLatin1String("%P"), prefix + QStringLiteral("person"));
        t.replace(QLatin1String("%M"), k.module);
        t.replace(QLatin1String("%K"), k.postingKind);
        t.replace(QLatin1String("%T"), k.taxSide);
        t.replace(QLatin1String("%O"), side == Side::Sales ? QStringLiteral("I") : QStringLiteral("O"));
        t.replace(QLatin1String("%B"), prefix + QStringLiteral("beginterm"));
        t.replace(QLatin1String("%J"), prefix + QStringLiteral("adjust") + QLatin1String(own));
        t.replace(QLatin1String("%R"), side == Side::Sales ? QStringLiteral("IR") : QStringLiteral("OR"));
        return t;
    }
    Side side;
    const SettlementKind& k;
    QString prefix;
    const char* own;
};

void fillMasters(Connection& conn, const SideText& t) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                       "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'journal')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00', 'head')"));
    for (const char* acc : {"1010", "1200"})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES (?, ?, 0)"),
                     {QLatin1String(acc), QLatin1String(acc)});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES "
                       "('BK1', 'SAV', 'bank', '1010')"));
    // The bank the received cheques are drawn on.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'bank')"));
    conn.Execute(t("INSERT INTO %P (id, name) ") + numbersFrom(0, 101) +
                 QStringLiteral("SELECT 'P' || SUBSTR(CAST(10000 + i AS TEXT), 2), 'person' FROM n"));
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0"));
    tx.commit();
}

// Open documents [from, to) of 107 each: the first 1,000 the stage's person's, the others
// of 99 persons, each of those partly paid (7) by a settlement of ten lines.
void fill(Connection& conn, const SideText& t, const Stage& stage, int from, int to) {
    // Another person's documents go ten to a settlement: document i to person i / 10 % 99.
    const QString other = QStringLiteral("'P' || SUBSTR(CAST(10002 + %1 AS TEXT), 2)");
    const int paidFrom = std::min(from + kSettled, to);
    const QString owner = QStringLiteral("CASE WHEN i < %1 THEN '%2' ELSE %3 END")
                              .arg(paidFrom)
                              .arg(stage.person, other.arg(QStringLiteral("(i / 10) % 99")));
    const QString debt = QStringLiteral("'D' || SUBSTR(CAST(10000000 + i AS TEXT), 2)");
    Transaction tx(conn);
    conn.Execute(t("INSERT INTO %C (apprecord, docno, docdate, personid, taxno, afterdiscount, basevat, amountvat) ") +
                     numbersFrom(from, to) + t("SELECT '%M', %1, ?, %2, %1, 100, 100, 7 FROM n").arg(debt, owner),
                 {QDate(2024, 2, 1)});
    if (paidFrom < to) {
        conn.Execute(
            t("INSERT INTO %H (docno, docdate, personid) ") + numbersFrom(paidFrom / 10, (to + 9) / 10) +
                QStringLiteral("SELECT 'R' || CAST(i AS TEXT), ?, %1 FROM n").arg(other.arg(QStringLiteral("i % 99"))),
            {QDate(2024, 2, 10)});
        conn.Execute(
            t("INSERT INTO %L (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, docno_ref, payment) ") +
            numbersFrom(paidFrom, to) +
            t("SELECT 'R' || CAST(i / 10 AS TEXT), i - (i / 10) * 10 + 1, 'B', '%M', '', %1, 7 FROM n").arg(debt));
    }
    tx.commit();
    if (conn.engine() == DbEngine::PostgreSQL) conn.Execute(t("ANALYZE %C, %H, %L"));
}

Settlement settlement(Connection& conn, Side side, const Stage& stage) {
    Settlement s;
    s.side = side;
    s.docno = stage.docno;
    s.docdate = QDate(2024, 3, 15);
    s.taxno = QStringLiteral("TX-BENCH");
    s.personid = stage.person;
    s.description = QStringLiteral("benchmark");
    s.productType = 1;
    s.vatRate = Decimal(7);
    s.emprec = QStringLiteral("E1");
    for (const OpenDebt& d : OpenDebts(conn, side).list({stage.person, {}, {}, std::nullopt})) {
        DocumentLine l = Settlement::lineOf(d);
        l.setAmount(settleline::Payment, Decimal());
        s.lines << l;
    }
    require(s.lines.size() == kSettled, QStringLiteral("%1 open documents listed").arg(s.lines.size()));
    const bool in = side == Side::Sales;
    for (int i = 0; i < kCheques; ++i) {
        DocumentLine q = blankLine(Settlement::chequeDescriptor(side));
        q.setText(in ? int(J::ciBank) : int(J::coBank), QStringLiteral("BBL"));
        q.setText(in ? int(J::ciChqno) : int(J::coChqno), stage.cheques + QString::number(i));
        q.setDate(in ? int(J::ciDate) : int(J::coDate), QDate(2024, 3, 20));
        const std::array<int, 3> amounts = in ? std::array<int, 3>{J::ciAmount, J::ciRemain, J::ciPaid}
                                              : std::array<int, 3>{J::coAmount, J::coRemain, J::coPaid};
        for (const int c : amounts) q.setAmount(c, Decimal(1000));
        if (!in) q.setText(J::coBook, QStringLiteral("BK1"));
        s.cheques << q;
    }
    s.payCheque = Decimal(kCheques * 1000);
    s.payTransfer = Decimal(20000);
    s.transferBookId = QStringLiteral("BK1");
    s.payCash = Decimal(kSettled * 107 - kCheques * 1000 - 20000);
    return s;
}

postings::StagedVoucher voucher(const Settlement& s) {
    postings::StagedVoucher v;
    v.book = QStringLiteral("JV");
    v.branchid = QStringLiteral("00");
    const Decimal all(kSettled * 107);
    v.lines = {
        {QStringLiteral("1010"), {}, s.receives() ? all : Decimal(), s.receives() ? Decimal() : all, {}, {}, {}, false},
        {QStringLiteral("1200"),
         {},
         s.receives() ? Decimal() : all,
         s.receives() ? all : Decimal(),
         {},
         {},
         {},
         false}};
    return v;
}

using Steps = StoreSteps;

qint64 storedLines(Connection& conn, const SideText& t, const QString& docno) {
    return toInteger(conn.Scalar(t("SELECT COUNT(*) FROM %L WHERE docno = ?"), {docno}));
}

// The person's debts kept settled (no longer open).
qint64 settledDebts(Connection& conn, const SideText& t, const QString& person) {
    return toInteger(conn.Scalar(t("SELECT COUNT(*) FROM %C WHERE personid = ? AND isopen = 0"), {person}));
}

// The store: a receipt pays what is open on each line; a payment spreads its total. The
// rules, the save in one transaction, the read, the delete.
Steps storeSteps(Connection& conn, const SideText& t, const Settlement& typed) {
    Steps s;
    Stopwatch w;
    Settlement d = typed;
    if (d.receives()) {
        for (DocumentLine& l : d.lines) l.setAmount(settleline::Payment, l.amount(settleline::RemainPay));
    } else {
        require(spreadPayment(d.lines, Decimal(kSettled * 107)).isZero(), QStringLiteral("the spread left money"));
    }
    try {
        require(!checkSettlement(conn, d, false), QStringLiteral("the settlement breaks a rule"));
        d.ledger.setStored(voucher(d));
        d.ledger.edited = true;
        Transaction tx(conn);
        SettlementStore(conn, t.side).save(d, {}, {});
        tx.commit();
    } catch (const DocumentFault& r) {
        throw BenchFailure(QStringLiteral("the save was refused: ") + r.message);
    }
    s.save = w.lap();
    require(storedLines(conn, t, typed.docno) == kSettled, QStringLiteral("the save did not store the lines"));
    const qint64 settled = settledDebts(conn, t, typed.personid);
    require(settled > 0, QStringLiteral("the save settled no debt"));
    w.lap();
    const std::optional<Settlement> shown = SettlementStore(conn, t.side).load(typed.docno);
    s.show = w.lap();
    require(shown && shown->total() == Decimal(kSettled * 107) && shown->cheques.size() == kCheques,
            QStringLiteral("the settlement shows another total"));
    w.lap();
    {
        Transaction tx(conn);
        SettlementStore(conn, t.side).remove(typed.docno, shown->version);
        tx.commit();
    }
    s.remove = w.lap();
    require(storedLines(conn, t, typed.docno) == 0, QStringLiteral("the delete left lines"));
    require(settledDebts(conn, t, typed.personid) == 0, QStringLiteral("the delete left debts settled"));
    return s;
}

// The same work by statements prepared once: the person's debts locked (where the engine
// locks rows) and what is open on them read, the cheques' earlier uses read in one
// statement and summed, then the header, the lines (each with its debt's module and VAT
// flag as read), the debts they pay in full marked settled, the cheques, the transfer, the
// tax row and the voucher written; read back; whether each debt its lines name is open once
// they go written, then deleted as the store deletes (on PostgreSQL in one statement). Checked, also the
// checks a save and a delete cannot do without: a delete's stored row locked with its
// period's lock and posted copies, then its cheques' later uses (deposited, cleared,
// returned), the register's rows locked, in one statement each.
class BareStatements {
public:
    BareStatements(Connection& conn, const SideText& t, const Settlement& s)
        : m_conn(conn),
          m_t(t),
          m_checks(conn, saveChecks(t, s, m_found)),
          m_lockedStored(lockedStored(conn, t, s)),
          m_heldCheques(conn.Prepare(
              t("WITH own AS (SELECT chqno FROM tb_chq_chequetrans WHERE apprecord = '%M' AND doctype = '%K' AND "
                "docno = ?), r AS (SELECT chqno, inout, depositchq, chqstatus FROM tb_chq_chequetrans WHERE chqno IN "
                "(SELECT chqno FROM own) AND inout = '%O'") +
              conn.dialect().lockRowsClause() +
              QStringLiteral(") SELECT chqno, depositchq, chqstatus, 0 FROM r UNION ALL SELECT chqno, '', '', 1 FROM "
                             "tb_chq_chequeresult_sub WHERE chqno IN (SELECT chqno FROM own) AND doctype IN (%1)")
                  .arg(t.side == Side::Sales ? QStringLiteral("'IP', 'IR'") : QStringLiteral("'OP', 'OR'")))),
          m_lock(conn.Prepare(t("SELECT docno FROM %C WHERE apprecord = '%M' AND personid = ? ORDER BY docno") +
                              conn.dialect().lockRowsClause())),
          m_open(conn.Prepare(
              t("SELECT c.docno, c.docdate, c.taxno, COALESCE(c.afterdiscount, 0) + COALESCE(c.amountvat, 0), "
                "COALESCE(c.afterdiscount, 0) + COALESCE(c.amountvat, 0) - COALESCE((SELECT SUM(l.payment) FROM %L l "
                "INNER JOIN %H r ON r.docno = l.docno WHERE l.doctype_ref = 'B' AND l.apprecord_ref = c.apprecord "
                "AND l.docno_ref = c.docno AND r.personid = c.personid), 0), c.basevat, c.amountvat, c.apprecord, "
                "CASE WHEN c.vattype = 2 THEN 'N' ELSE 'V' END FROM %C c WHERE c.personid = ? ORDER BY c.docdate, "
                "c.docno"))),
          m_openAsStored(conn.Prepare(
              t("SELECT h.docno_ref, h.docdate_ref, h.taxno_ref, h.amount, h.amount - COALESCE((SELECT "
                "SUM(COALESCE(l.payment, 0)) FROM %L l WHERE l.docno_ref = h.docno_ref AND ((l.doctype_ref = "
                "h.doctype AND l.apprecord_ref = h.apprecord_ref AND l.kind_ref = h.kind_ref) OR (l.doctype_ref = '' "
                "AND COALESCE(l.taxno_ref, '') = COALESCE(h.taxno_ref, ''))) AND (SELECT r.personid FROM %H r WHERE "
                "r.docno = l.docno) = h.personid), 0), h.basevat, h.amountvat, h.apprecord_ref, CASE WHEN "
                "CAST(h.vattype "
                "AS VARCHAR(10)) = '2' THEN 'N' ELSE 'V' END FROM ") +
              (t.side == Side::Sales ? QStringLiteral("v_ar_historyrec") : QStringLiteral("v_ap_historypay")) +
              QStringLiteral(" h WHERE h.personid = ? ORDER BY h.docdate_ref, h.doctype, h.docno_ref, "
                             "h.apprecord_ref, h.kind_ref"))),
          m_openByUnion(conn.Prepare(openByUnion(conn.dialect(), t))),
          m_chequeUse(conn.Prepare(
              QStringLiteral(
                  "SELECT chqno, bankid, chqpayment FROM tb_chq_chequetrans WHERE inout = ? AND chqno IN (%1)")
                  .arg(QStringList(kCheques, QStringLiteral("?")).join(QStringLiteral(", "))))),
          m_header(conn.Prepare(
              t("INSERT INTO %H (docno, docdate, taxno, taxdate, personid, description, holdbill, product_type, "
                "vattype, total, discount, grandtotal, discount_percent, refmas, pay_chash, pay_cheque, pay_transfer, "
                "pay_other, pay_psd, pay_convention, income_other, basevat, vatrate, amountvat, remark_1, remark_2, "
                "remark_3, postgl, editgl, emprec) VALUES (?, ?, ?, ?, ?, 'benchmark', '', 1, 0, ?, 0, ?, 0, 1, ?, "
                "?, ?, 0, 0, 'C', 0, ?, 7, ?, '', '', '', 1, 0, 'E1')"))),
          m_lines(conn, t("INSERT INTO %L (docno, docno_ref, vattype, docdate_ref, taxno_ref, amount, remain_pay, "
                          "payment, basevat, amountvat, doctype_ref, apprecord_ref, kind_ref, rowitem) VALUES (?, ?, "
                          "?, ?, ?, ?, ?, ?, ?, ?, 'B', ?, '', ?)")),
          m_cheques(conn, t("INSERT INTO tb_chq_chequetrans (apprecord, docno, docdate, personid, acc_id, acc_type, "
                            "bankid, bankbranchid, chqno, chqdate, chqstatus, amount, chqremain, chqpayment, "
                            "description, paydesc, inout, depositchq, status, rowitem, emprec, doctype, bookid) VALUES "
                            "('%M', ?, ?, ?, ?, '', 'BBL', '', ?, ?, 'W', 1000, 1000, 1000, 'benchmark', '-', '%O', "
                            "'N', 'N', ?, 'E1', '%K', 'JV')")),
          m_transfer(conn.Prepare(
              t("INSERT INTO tb_Sys_TransferMoney (docno_ref, docdate_ref, acc_bookid, amount, amount_Cenvention, "
                "flagstatus, feeeffact, rowitem, apprecord, doctype, bookid) VALUES (?, ?, 'BK1', 20000, 0, '+', 'N', "
                "1, '%M', '%K', 'JV')"))),
          m_tax(conn.Prepare(
              t("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, personid, description, "
                "product_type, vattype, taxmonth, taxyear, vatrate, amount, vat, totalamount, statustax, iscancel, "
                "rowitem, emprec, doctype, bookid) VALUES ('%M', 'TX-BENCH', ?, ?, '+', ?, 'benchmark', 1, 0, 3, "
                "2024, 7, ?, ?, ?, '%T', 0, 1, 'E1', '%K', 'JV')"))),
          m_voucher(conn.Prepare(
              t("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, totalbalance, post_yn, "
                "recdate, commitpost, docno_ref, app_rec, doctype) VALUES ('00', ?, 'JV', ?, 'benchmark', ?, 0, ?, "
                "0, ?, '%M', '%K')"))),
          m_voucherLines(conn, t("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, amount, "
                                 "docdate, drcr, rowitem, docno_ref, app_rec, doctype) VALUES ('00', 'JV', ?, ?, '', "
                                 "?, ?, ?, ?, ?, '%M', '%K')")),
          m_reads(showReads(conn, t)),
          m_deletes(conn, deletesOf(t)),
          m_settled(conn.Prepare(t("UPDATE %C SET isopen = 0 WHERE apprecord = '%M' AND docno IN (SELECT k.value "
                                   "FROM ") +
                                 conn.dialect().textListTable(QStringLiteral("k")) + QStringLiteral(")"))),
          m_lockNamed(conn.Prepare(t("SELECT docno FROM %C WHERE apprecord = '%M' AND docno IN (SELECT docno_ref FROM "
                                     "%L WHERE docno = ?) ORDER BY docno") +
                                   conn.dialect().lockRowsClause())),
          m_reopened(conn.Prepare(reopened(conn.dialect(), t))) {}

    // Whether each debt the settlement's lines name is open once they go, written before they
    // go: its amount less what the other settlements' lines naming it paid, not zero.
    static QString reopened(const Dialect& d, const SideText& t) {
        const QString amount =
            d.exactAdd({QStringLiteral("COALESCE(c.afterdiscount, 0)"), QStringLiteral("COALESCE(c.amountvat, 0)")});
        return t("UPDATE %C AS c SET isopen = CASE WHEN ") +
               d.exactAdd({amount, d.exactNegate(t("COALESCE((SELECT SUM(COALESCE(l.payment, 0)) FROM %L l WHERE "
                                                   "l.docno_ref = c.docno AND ((l.doctype_ref = 'B' AND "
                                                   "l.apprecord_ref = c.apprecord AND l.kind_ref = '') OR "
                                                   "(l.doctype_ref = '' AND COALESCE(l.taxno_ref, '') = "
                                                   "COALESCE(c.taxno, ''))) AND l.docno <> ? AND (SELECT r.personid "
                                                   "FROM %H r WHERE r.docno = l.docno) = c.personid), 0)"))}) +
               t(" = 0 THEN 0 ELSE 1 END WHERE c.apprecord = '%M' AND c.docno IN (SELECT docno_ref FROM %L WHERE "
                 "docno = ?)");
    }

    // The show's reads: the columns the store shows, each value taken as its type, a cheque's
    // bank named with it.
    static std::vector<BareRead> showReads(Connection& conn, const SideText& t) {
        using K = BareRead::Kind;
        std::vector<BareRead> reads;
        reads.emplace_back(
            conn,
            t("SELECT docno, docdate, taxno, taxdate, personid, description, holdbill, product_type, taxtype, vattype, "
              "vatrate, refmas, basevat, amountvat, discount, discount_percent, pay_chash, pay_cheque, pay_transfer, "
              "pay_other, pay_psd, pay_convention, income_other, remark_1, remark_2, remark_3, postgl, editgl, emprec, "
              "docversion FROM %H WHERE docno = ?"),
            QVector<K>{K::Text,  K::Date,  K::Text,  K::Date,  K::Text,  K::Text,  K::Text,  K::Whole,
                       K::Whole, K::Whole, K::Exact, K::Whole, K::Exact, K::Exact, K::Exact, K::Exact,
                       K::Exact, K::Exact, K::Exact, K::Exact, K::Exact, K::Text,  K::Exact, K::Text,
                       K::Text,  K::Text,  K::Whole, K::Whole, K::Text,  K::Whole});
        reads.emplace_back(
            conn,
            t("SELECT docno_ref, docdate_ref, vattype, taxno_ref, amount, remain_pay, payment, basevat, "
              "amountvat, doctype_ref, apprecord_ref, kind_ref FROM %L WHERE docno = ? ORDER BY rowitem"),
            QVector<K>{K::Text, K::Date, K::Text, K::Text, K::Exact, K::Exact, K::Exact, K::Exact, K::Exact, K::Text,
                       K::Text, K::Text});
        reads.emplace_back(conn,
                           t("SELECT docdate_ref, acc_bookid, amount, amount_Cenvention, flagstatus, feeeffact FROM "
                             "tb_Sys_TransferMoney WHERE apprecord = '%M' AND doctype = '%K' AND docno_ref = ? ORDER "
                             "BY rowitem"),
                           QVector<K>{K::Date, K::Text, K::Exact, K::Exact, K::Text, K::Text});
        reads.emplace_back(
            conn,
            t("SELECT c.inout, c.docdate, c.personid, c.acc_id, c.acc_type, c.bankid, c.bankbranchid, c.chqno, "
              "c.chqdate, c.chqstatus, c.amount, c.chqremain, c.chqpayment, c.description, c.paydesc, c.depositchq, "
              "c.status, c.emprec, b.BankName FROM tb_chq_chequetrans c LEFT JOIN tb_sys_bank b ON b.BankID = "
              "c.bankid WHERE c.apprecord = '%M' AND c.doctype = '%K' AND c.docno = ? ORDER BY c.rowitem"),
            QVector<K>{K::Text, K::Date, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Date, K::Text,
                       K::Exact, K::Exact, K::Exact, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text});
        return reads;
    }

    // The open debts of every source of debts read bare: each source by the person's index, in
    // one UNION ALL, each line's settled sum matched as the store matches it.
    static QString openByUnion(const Dialect& d, const SideText& t) {
        const auto total = [&d](const QString& a) {
            const QString sum = d.exactAdd({QStringLiteral("COALESCE(%1.afterdiscount, 0)").arg(a),
                                            QStringLiteral("COALESCE(%1.amountvat, 0)").arg(a)});
            return QStringLiteral("CASE WHEN %1.doc_effact = '-' THEN %2 ELSE %3 END").arg(a, d.exactNegate(sum), sum);
        };
        return t("SELECT h.docno_ref, h.docdate_ref, h.taxno_ref, h.amount, h.amount - COALESCE((SELECT "
                 "SUM(COALESCE(l.payment, 0)) FROM %L l WHERE l.docno_ref = h.docno_ref AND ((l.doctype_ref = "
                 "h.doctype AND l.apprecord_ref = h.apprecord_ref AND l.kind_ref = h.kind_ref) OR (l.doctype_ref = '' "
                 "AND COALESCE(l.taxno_ref, '') = COALESCE(h.taxno_ref, ''))) AND (SELECT r.personid FROM %H r WHERE "
                 "r.docno = l.docno) = h.personid), 0), h.basevat, h.amountvat, h.apprecord_ref, h.vatflag FROM ("
                 "SELECT 'A' AS doctype, '%M' AS apprecord_ref, '' AS kind_ref, CASE WHEN b.vattype = 2 THEN 'N' ELSE "
                 "'V' END AS vatflag, b.basevat, b.vat AS amountvat, b.docno AS docno_ref, b.docdate AS docdate_ref, "
                 "b.taxno AS taxno_ref, b.personid, COALESCE(b.amount, 0) AS amount FROM %B b WHERE b.personid = ? "
                 "UNION ALL SELECT 'B', c.apprecord, '', CASE WHEN c.vattype = 2 THEN 'N' ELSE 'V' END, c.basevat, "
                 "c.amountvat, c.docno, c.docdate, c.taxno, c.personid, ") +
               total(QStringLiteral("c")) +
               t(" FROM %C c WHERE c.personid = ? UNION ALL SELECT 'C', j.apprecord, j.doctype, CASE WHEN j.vattype = "
                 "2 THEN 'N' ELSE 'V' END, j.basevat, j.amountvat, j.docno, j.docdate, j.taxno, j.personid, ") +
               total(QStringLiteral("j")) +
               t(" FROM %J j WHERE j.personid = ? UNION ALL SELECT 'E', 'CHQ', s.bankid, 'N', 0, 0, s.chqno, "
                 "r.docdate, "
                 "'', ?, COALESCE(s.amount, 0) FROM tb_chq_chequeresult_sub s INNER JOIN tb_chq_chequeresult r ON "
                 "r.docno = s.docno AND r.doctype = s.doctype WHERE s.doctype = '%R' AND (SELECT MIN(t.personid) FROM "
                 "tb_chq_chequetrans t WHERE t.chqno = s.chqno AND t.bankid = s.bankid AND t.inout = '%O' AND "
                 "t.status = 'N') = ?) h ORDER BY h.docdate_ref, h.doctype, h.docno_ref, h.apprecord_ref, h.kind_ref");
    }

    // `asStored`: the open debts read as the store reads them, through the view of every
    // source of debts, each line's settled sum matched as the store matches it; `byUnion`: the
    // same sources read bare (openByUnion).
    Steps run(const Settlement& s, bool checked = false, bool asStored = false, bool byUnion = false) {
        Steps steps;
        Stopwatch w;
        auto m = [](const Decimal& x) { return QVariant::fromValue(x); };
        const QDate date = s.docdate;
        const QString& docno = s.docno;
        const QString& person = s.personid;
        {
            Transaction tx(m_conn);
            if (checked) require(m_checks.found() == m_found, QStringLiteral("the bare checks refuse the settlement"));
            // Where the transaction holds every other writer off there is nothing to lock.
            if (!m_conn.dialect().lockRowsClause().isEmpty()) {
                m_conn.ExecutePrepared(m_lock, {person});
                while (m_lock.next()) {}
            }
            QSqlQuery& open = byUnion ? m_openByUnion : asStored ? m_openAsStored : m_open;
            m_conn.ExecutePrepared(open, byUnion ? QVariantList(5, person) : QVariantList{person});
            QVector<QVariantList> lines;
            QStringList settled;  // the debts the lines pay all that is open on
            Decimal total, base, vat;
            Decimal left(kSettled * 107);  // the payment's spread; a receipt pays all that is open
            while (open.next()) {
                const Decimal unpaid = decimalFromDb(open.value(4));
                const Decimal pay = std::min(unpaid, left);
                left -= pay;
                if (pay == unpaid) settled << textFromDb(open.value(0));
                total += pay;
                base += decimalFromDb(open.value(5));
                vat += decimalFromDb(open.value(6));
                lines << QVariantList{docno,         open.value(0), open.value(8),
                                      open.value(1), open.value(2), m(decimalFromDb(open.value(3))),
                                      m(unpaid),     m(pay),        open.value(5),
                                      open.value(6), open.value(7), int(lines.size() + 1)};
            }
            open.finish();
            require(lines.size() == kSettled, QStringLiteral("the bare read found %1 debts").arg(lines.size()));
            // The cheques' earlier uses in one statement, summed per cheque.
            QVariantList numbers{m_t.side == Side::Sales ? QStringLiteral("I") : QStringLiteral("O")};
            for (int i = 0; i < kCheques; ++i)
                numbers << s.cheques[i].text(m_t.side == Side::Sales ? int(J::ciChqno) : int(J::coChqno));
            m_conn.ExecutePrepared(m_chequeUse, numbers);
            QHash<QString, Decimal> used;
            while (m_chequeUse.next())
                if (textFromDb(m_chequeUse.value(1)) == QLatin1String("BBL"))
                    used[textFromDb(m_chequeUse.value(0))] += decimalFromDb(m_chequeUse.value(2));
            m_chequeUse.finish();
            QVector<QVariantList> cheques;
            for (int i = 0; i < kCheques; ++i) {
                const QString chqno = numbers[i + 1].toString();
                require(used.value(chqno).isZero(), QStringLiteral("a bare cheque was used before"));
                cheques << QVariantList{docno,  date,
                                        person, m_t.side == Side::Sales ? QString() : QStringLiteral("BK1"),
                                        chqno,  QDate(2024, 3, 20),
                                        i + 1};
            }
            m_conn.ExecutePrepared(m_header, {docno, date, s.taxno, date, person, m(total), m(total), m(s.payCash),
                                              m(s.payCheque), m(s.payTransfer), m(base), m(vat)});
            m_lines.write(lines);
            m_conn.ExecutePrepared(m_settled, {m_conn.dialect().textListParam(settled)});
            m_cheques.write(cheques);
            m_conn.ExecutePrepared(m_transfer, {docno, date});
            m_conn.ExecutePrepared(m_tax, {date, docno, person, m(base), m(vat), m(base + vat)});
            m_conn.ExecutePrepared(m_voucher, {date, docno, m(total), QDateTime::currentDateTime(), docno});
            m_voucherLines.write({{docno, QStringLiteral("1010"), m(total), date, 1, 1, docno},
                                  {docno, QStringLiteral("1200"), m(total), date, 2, 2, docno}});
            tx.commit();
        }
        steps.save = w.lap();
        require(settledDebts(m_conn, m_t, person) > 0, QStringLiteral("the bare save settled no debt"));
        w.lap();
        int shown = 0;
        for (BareRead& read : m_reads) shown += read.read({docno});
        steps.show = w.lap();
        require(shown == 1 + kSettled + 1 + kCheques, QStringLiteral("the bare show read %1 rows").arg(shown));
        {
            Transaction tx(m_conn);
            if (checked) {
                const QVector<QVariant> stored = m_lockedStored.run();
                require(toInteger(stored[1]) == 0 && toInteger(stored[2]) == 0,
                        QStringLiteral("the bare checks refuse the delete"));
                m_conn.ExecutePrepared(m_heldCheques, {docno});
                int cheques = 0;
                while (m_heldCheques.next()) {
                    require(toInteger(m_heldCheques.value(3)) == 0 &&
                                textFromDb(m_heldCheques.value(1)).trimmed() != QLatin1String("Y") &&
                                !QStringList{QStringLiteral("P"), QStringLiteral("R")}.contains(
                                    textFromDb(m_heldCheques.value(2)).trimmed()),
                            QStringLiteral("a bare cheque is held"));
                    ++cheques;
                }
                require(cheques == kCheques, QStringLiteral("the bare checks found %1 cheques").arg(cheques));
                // The debts its lines name, locked where the engine locks rows.
                if (!m_conn.dialect().lockRowsClause().isEmpty()) {
                    m_conn.ExecutePrepared(m_lockNamed, {docno});
                    while (m_lockNamed.next()) {}
                }
            }
            m_conn.ExecutePrepared(m_reopened, {docno, docno});
            m_deletes.run({docno});
            tx.commit();
        }
        steps.remove = w.lap();
        require(settledDebts(m_conn, m_t, person) == 0, QStringLiteral("the bare delete left debts settled"));
        return steps;
    }

private:
    // The settlement's rows deleted as the store deletes them: on PostgreSQL in one statement.
    static QStringList deletesOf(const SideText& t) {
        QStringList out;
        for (const char* sql :
             {"DELETE FROM tb_gl_transsub2plm WHERE app_rec = '%M' AND doctype = '%K' AND docno_ref = ?",
              "DELETE FROM tb_gl_trans2plm WHERE app_rec = '%M' AND doctype = '%K' AND docno_ref = ?",
              "DELETE FROM tb_vat_doctax WHERE apprecord = '%M' AND doctype = '%K' AND docno_ref = ?",
              "DELETE FROM tb_Sys_TransferMoney WHERE apprecord = '%M' AND doctype = '%K' AND docno_ref = ?",
              "DELETE FROM tb_chq_chequetrans WHERE apprecord = '%M' AND doctype = '%K' AND docno = ?",
              "DELETE FROM %L WHERE docno = ?", "DELETE FROM %H WHERE docno = ?"})
            out << t(sql);
        return out;
    }

    // The rules' counts a save must ask, in one statement (the store asks them before it
    // reads the debts): the period and its lock, the person, the bank book, the number and
    // the postings held under it, the voucher's book and accounts, and a supplier's tax
    // invoice recorded before.
    static QVector<rules::LookUps::Part> saveChecks(const SideText& t, const Settlement& s, QVector<bool>& found) {
        QVariantList source;
        for (int i = 0; i < 4; ++i) source << t.k.module << t.k.postingKind << s.docno;
        QVector<rules::LookUps::Part> parts{
            rules::periodSpanPart(s.docdate),
            rules::lockedPeriodPart(s.docdate),
            rules::codeOnFilePart(t.k.person, s.personid),
            rules::codeOnFilePart(CodeKind::BankBook, s.transferBookId),
            {t("(SELECT COUNT(*) FROM %H WHERE docno = ?)"), {s.docno}},
            {QStringLiteral(
                 "(SELECT CASE WHEN EXISTS (SELECT 1 FROM tb_Sys_TransferMoney WHERE apprecord IN (?, '') AND "
                 "doctype IN (?, '') AND docno_ref = ?) OR EXISTS (SELECT 1 FROM tb_chq_chequetrans WHERE "
                 "apprecord = ? AND doctype IN (?, '') AND docno = ?) OR EXISTS (SELECT 1 FROM tb_vat_doctax "
                 "WHERE apprecord = ? AND doctype IN (?, '') AND docno_ref = ?) OR EXISTS (SELECT 1 FROM "
                 "tb_gl_trans2plm WHERE app_rec IN (?, '') AND doctype IN (?, '') AND docno_ref = ?) THEN 1 "
                 "ELSE 0 END)"),
             source},
            rules::codeOnFilePart(CodeKind::Book, QStringLiteral("JV")),
            rules::codeOnFilePart(CodeKind::Account, QStringLiteral("1010")),
            rules::codeOnFilePart(CodeKind::Account, QStringLiteral("1200"))};
        found = {true, false, true, true, false, false, true, true, true};
        if (t.side == Side::Purchase) {
            parts << rules::LookUps::Part{
                QStringLiteral("(SELECT COUNT(*) FROM tb_vat_doctax WHERE statustax = 'P' AND taxno = ? AND "
                               "UPPER(personid) = UPPER(?) AND NOT (apprecord = ? AND doctype = ? AND docno_ref = ?))"),
                {s.taxno, s.personid, t.k.module, t.k.postingKind, s.docno}};
            found << false;
        }
        return parts;
    }

    // The stored row read locked, with whether its date lies in a locked period and the count
    // of its voucher's posted copies (locked too): what a delete checks first.
    static BareLookUp lockedStored(Connection& conn, const SideText& t, const Settlement& s) {
        QVariantList values{s.docno};
        const QString sql = readWithSourceVoucherPosted(
            conn,
            QStringLiteral("SELECT d.docdate, %1 AS inlockedperiod FROM %2 d WHERE d.docno = ?%3")
                .arg(rules::lockedPeriodCount(QStringLiteral("d.docdate")), t.k.table, conn.dialect().lockRowsClause()),
            values, {t.k.module, t.k.postingKind, s.docno, QString()});
        return BareLookUp(conn, sql, values);
    }

    Connection& m_conn;
    const SideText& m_t;
    QVector<bool> m_found;  // what the save's checks find for a sound settlement
    BareLookUp m_checks, m_lockedStored;
    QSqlQuery m_heldCheques;
    QSqlQuery m_lock, m_open, m_openAsStored, m_openByUnion, m_chequeUse, m_header;
    BareRows m_lines, m_cheques;
    QSqlQuery m_transfer, m_tax, m_voucher;
    BareRows m_voucherLines;
    std::vector<BareRead> m_reads;  // the show's: header, lines, transfer, cheques
    BareDeletes m_deletes;
    // Whether each debt is still open: those the lines pay in full settled; the debts the lines
    // name, locked, then kept as what the other lines leave open of them.
    QSqlQuery m_settled, m_lockNamed, m_reopened;
};

Result run(Side side, BenchDatabase& db, Size size) {
    const int companies[2] = {size == Size::Full ? 10000 : 2000, size == Size::Full ? 100000 : 10000};
    Connection& conn = db.conn;
    const SideText t(side);
    schema::createSchema(conn);
    fillMasters(conn, t);
    Result r;
    r.notes << QStringLiteral("a %1 settling %2 open documents with %3 cheques, a transfer, a tax row and a voucher")
                   .arg(side == Side::Sales ? QStringLiteral("receipt") : QStringLiteral("payment (its total spread)"))
                   .arg(count(kSettled))
                   .arg(kCheques);
    r.notes << QStringLiteral("each company's settlement has its own number, person and cheques");
    int filled = 0;
    Steps first;
    for (int n = 1; n <= 2; ++n) {
        const int company = companies[n - 1];
        const Stage stage(n);
        const double fillMs = msOf([&] { fill(conn, t, stage, filled, company); });
        filled = company;
        r.notes << QStringLiteral("%1 open documents, %2 of other persons partly settled (filled in %3 ms)")
                       .arg(count(company))
                       .arg(count(company - n * kSettled))
                       .arg(fillMs, 0, 'f', 0);
        const Settlement typed = settlement(conn, side, stage);
        BareStatements bare(conn, t, typed);
        // With the checked side, past its warm-up runs, its save with the open debts read as
        // the store reads them.
        double asStored = 1e9, byUnion = 1e9;
        int checkedRuns = 0;
        const auto [store, engine, checked] = steadyFastest<Steps>(
            5, [&] { return storeSteps(conn, t, typed); }, [&] { return bare.run(typed); },
            [&] {
                const Steps c = bare.run(typed, true);
                const double save = bare.run(typed, true, true).save;
                const double unionSave = bare.run(typed, true, false, true).save;
                if (++checkedRuns > 6) {
                    asStored = std::min(asStored, save);
                    byUnion = std::min(byUnion, unionSave);
                }
                return c;
            });
        const QString at = QStringLiteral(" (%1 open documents)").arg(count(company));
        const QString baseline = QStringLiteral("bare statements prepared once, lines multi-row");
        // Judged against the checked side; beside it the same with every source of debts read,
        // bare and through the program's own view.
        r.figures << judgedAgainst(
                         Figure{
                             QStringLiteral("save") + at,
                             store.save,
                             {{baseline, engine.save},
                              {kWithSaveChecks, checked.save},
                              {QStringLiteral("the same with every source of debts read by a bare UNION ALL"), byUnion},
                              {QStringLiteral("the same with the open documents read as the store reads them (every "
                                              "source of debts, the settled sum matched as the store matches it)"),
                               asStored, Judge::Other}}},
                         kWithSaveChecks)
                  << Figure{QStringLiteral("show") + at, store.show, {{baseline, engine.show}}}
                  << Figure{QStringLiteral("delete") + at,
                            store.remove,
                            {{baseline, engine.remove}, {kWithDeleteChecks, checked.remove}}};
        if (company == companies[0]) {
            first = store;
        } else {
            const QString smaller = QStringLiteral("the same among %1").arg(count(companies[0]));
            r.figures << Figure{QStringLiteral("save, flat") + at, store.save, {{smaller, first.save, Judge::Smaller}}}
                      << Figure{QStringLiteral("show, flat") + at, store.show, {{smaller, first.show, Judge::Smaller}}}
                      << Figure{QStringLiteral("delete, flat") + at,
                                store.remove,
                                {{smaller, first.remove, Judge::Smaller}}};
        }
    }
    return r;
}

}  // namespace

Benchmark receiptSaveBenchmark() {
    return {QStringLiteral("receipt-save"),
            QStringLiteral("a customer receipt settling 1,000 open documents with 10 cheques, a transfer, a tax row "
                           "and a voucher saved (locks and re-checks), shown and deleted through the settlement store "
                           "among 10,000 and 100,000 open documents (small: 2,000 and 10,000), against the bare "
                           "statements prepared once and the smaller company"),
            [](BenchDatabase& db, Size size) { return run(Side::Sales, db, size); }};
}

Benchmark paymentSaveBenchmark() {
    return {QStringLiteral("payment-save"),
            QStringLiteral("a supplier payment's total spread over 1,000 open documents and saved with 10 issued "
                           "cheques, a transfer, a tax row and a voucher (locks and re-checks), shown and deleted "
                           "among 10,000 and 100,000 open payables (small: 2,000 and 10,000), against the bare "
                           "statements prepared once and the smaller company"),
            [](BenchDatabase& db, Size size) { return run(Side::Purchase, db, size); }};
}

}  // namespace bench
