// The journal voucher form saving, showing again and deleting one voucher of 200 ledger
// lines (small: 60) with rows on every tab (transfers and cheques both ways, purchase and
// sales tax), each against the bare engine inserting the same rows in one transaction.
#include "bench/BareRead.h"
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/ShownWindows.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "db/DbValue.h"
#include "documents/ledger/JournalVoucher.h"
#include "forms/AccountAmountGrid.h"
#include "forms/AccountGridLines.h"
#include "forms/LineGrid.h"
#include "ledger/frm_Gl_Trans.h"
#include "rules/DocumentRules.h"
#include "schema/CompanySchema.h"
#include "widgets/Matrixpad.h"
#include "widgets/mFormUtil.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace bench {

namespace {

using T = frm_Gl_Trans;
constexpr int kTabRows = 10;
// Timed runs of each side, after the six that warm up: on a machine that others share the
// fastest of a few runs swings with the load.
constexpr int kRuns = 9;

void fillMasters(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_gl_book (bookid, bookname, runyn, prefix, docno) VALUES ('JV', 'journal', 1, 'JV', '0001')"));
    for (const char* acc : {"1100", "2100"})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES (?, 'a', 1, 0)"),
                     {QLatin1String(acc)});
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                       "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('BBL', 'bank')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('SL', 'branch')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                       "VALUES ('SA1', 'book', 'S', 'BBL', 'SL')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S01', 'supplier')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C01', 'customer')"));
    tx.commit();
}

DocumentLines ledgerLines(int count) {
    const LineDescriptor d = ledgerLineDescriptor(count);
    DocumentLines lines;
    for (int i = 0; i < count; ++i) {
        DocumentLine l = blankLine(d);
        const bool debit = i % 2 == 0;
        l.setText(AccountGridLines::accno, debit ? QStringLiteral("1100") : QStringLiteral("2100"));
        l.setAmount(debit ? AccountGridLines::amountdr : AccountGridLines::amountcr, Decimal(125) + Decimal(i / 2));
        l.setText(AccountGridLines::depid, QStringLiteral("-"));
        l.setText(AccountGridLines::projectid, QStringLiteral("-"));
        l.setText(AccountGridLines::desc_1, QStringLiteral("line %1").arg(i + 1));
        lines << l;
    }
    return lines;
}

// Rows of each tab, by the tab's grid.
DocumentLines tabLines(const LineGrid* grid) {
    const QString name = grid->grid->objectName();
    DocumentLines lines;
    for (int i = 0; i < kTabRows; ++i) {
        DocumentLine l = blankLine(grid->descriptor());
        const QString no = QStringLiteral("%1").arg(100000 + i);
        if (name.startsWith(QLatin1String("Grd_Tf"))) {
            l.setText(T::tfBook, QStringLiteral("SA1"));
            l.setAmount(T::tfAmount, Decimal(1000));
            l.setAmount(T::tfFee, Decimal(15));
        } else if (name == QLatin1String("Grd_ChqIn")) {
            l.setText(T::ciBank, QStringLiteral("BBL"));
            l.setText(T::ciBranch, QStringLiteral("SL"));
            l.setText(T::ciKind, QStringLiteral("N"));
            l.setText(T::ciChqno, no);
            l.setDate(T::ciDate, QDate(2024, 3, 20));
            l.setAmount(T::ciAmount, Decimal(500));
            l.setAmount(T::ciPaid, Decimal(500));
        } else if (name == QLatin1String("Grd_ChqOut")) {
            l.setText(T::coBook, QStringLiteral("SA1"));
            l.setText(T::coKind, QStringLiteral("N"));
            l.setText(T::coChqno, no);
            l.setDate(T::coDate, QDate(2024, 3, 20));
            l.setAmount(T::coAmount, Decimal(700));
            l.setAmount(T::coPaid, Decimal(700));
            l.setText(T::coAccType, QStringLiteral("S"));
            l.setText(T::coBank, QStringLiteral("BBL"));
            l.setText(T::coBranch, QStringLiteral("SL"));
        } else {
            l.setText(T::txNo, QStringLiteral("T") + no);
            l.setDate(T::txDate, QDate(2024, 3, 15));
            l.setText(T::txEffect, QStringLiteral("+"));
            l.setText(T::txPerson, name == QLatin1String("grd_VatPur") ? QStringLiteral("S01") : QStringLiteral("C01"));
            l.setText(T::txDescription, QStringLiteral("tax"));
            l.setAmount(T::txBase, Decimal(1000));
            l.setAmount(T::txRate, Decimal(7));
            l.setAmount(T::txVat, Decimal(70));
        }
        lines << l;
    }
    return lines;
}

// The header last, as the program's one statement on PostgreSQL ends.
constexpr std::array<const char*, 5> kBareDeletes{"DELETE FROM tb_gl_transsub WHERE bookid = 'JV' AND docno = ?",
                                                  "DELETE FROM tb_Sys_TransferMoney WHERE docno_ref = ?",
                                                  "DELETE FROM tb_chq_chequetrans WHERE apprecord = 'GL' AND docno = ?",
                                                  "DELETE FROM tb_vat_doctax WHERE apprecord = 'GL' AND docno_ref = ?",
                                                  "DELETE FROM tb_gl_trans WHERE bookid = 'JV' AND docno = ?"};

// Every column the journal voucher's save writes, table by table.
constexpr const char* kLineColumns =
    "bookid, docno, apprecord, accno, amountdr, amountcr, depid, projectid, desc_1, desc_2, desc_3, desc_4, desc_5, "
    "rowitem";
constexpr const char* kTransferColumns =
    "docno_ref, docdate_ref, acc_bookid, amount, amount_Cenvention, flagstatus, feeeffact, rowitem, apprecord, "
    "doctype, bookid";
constexpr const char* kChequeColumns =
    "apprecord, docno, doctype, bookid, rowitem, docdate, personid, acc_id, acc_type, bankid, bankbranchid, chqno, "
    "chqdate, chqstatus, amount, chqremain, chqpayment, description, paydesc, inout, depositchq, status, emprec";
constexpr const char* kTaxColumns =
    "apprecord, taxno, taxdate, docno_ref, effact_tax, personid, description, product_type, vattype, taxmonth, "
    "taxyear, vatrate, amount, vat, totalamount, statustax, iscancel, rowitem, emprec, doctype, bookid";

// The same rows as the engine alone writes, reads and deletes them, each in one
// transaction: the header, the lines, and tabRows transfers, cheques and tax rows; every
// statement prepared once and kept, each table's rows sent as the program sends them
// (BareRows), the deletes in one statement on PostgreSQL, each read taking the names of its
// codes by joins.
class BareVoucher {
public:
    explicit BareVoucher(Connection& conn)
        : m_conn(conn),
          m_header(conn.Prepare(
              QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) "
                             "VALUES ('GL', 'JV', 'B-1', ?, 'bare', 0, 0)"))),
          m_lines(conn, QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                                       "amountdr, amountcr, desc_1, rowitem) VALUES ('GL', 'JV', 'B-1', ?, '-', '-', "
                                       "?, ?, ?, ?)")),
          m_transfers(conn, QStringLiteral("INSERT INTO tb_Sys_TransferMoney (docno_ref, docdate_ref, acc_bookid, "
                                           "amount, amount_Cenvention, flagstatus, feeeffact, rowitem) VALUES ('B-1', "
                                           "?, 'SA1', 1000, 15, ?, 'Y', ?)")),
          m_cheques(conn, QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, docdate, personid, acc_id, "
                                         "bankid, bankbranchid, chqno, chqdate, chqstatus, amount, chqpayment, inout, "
                                         "status, rowitem) VALUES ('GL', 'B-1', ?, '-', 'SA1', 'BBL', 'SL', ?, ?, "
                                         "'W', 500, 500, ?, 'N', ?)")),
          m_taxes(conn, QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, "
                                       "personid, description, taxmonth, taxyear, vatrate, amount, vat, totalamount, "
                                       "statustax, rowitem) VALUES ('GL', ?, ?, 'B-1', '+', ?, 'tax', 3, 2024, 7, "
                                       "1000, 70, 1070, ?, ?)")),
          m_linesBound(conn, allBound("tb_gl_transsub", kLineColumns)),
          m_transfersBound(conn, allBound("tb_Sys_TransferMoney", kTransferColumns)),
          m_chequesBound(conn, allBound("tb_chq_chequetrans", kChequeColumns)),
          m_taxesBound(conn, allBound("tb_vat_doctax", kTaxColumns)),
          m_linesInText(
              conn, inText("tb_gl_transsub", kLineColumns, "'JV', 'B-1', 'GL', ?, ?, ?, ?, ?, ?, '', '', '', '', ?")),
          m_transfersInText(
              conn, inText("tb_Sys_TransferMoney", kTransferColumns, "'B-1', ?, ?, ?, ?, ?, ?, ?, 'GL', 'JV', 'JV'")),
          m_chequesInText(conn, inText("tb_chq_chequetrans", kChequeColumns,
                                       "'GL', 'B-1', 'JV', 'JV', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                       "NULL, ?, NULL")),
          m_taxesInText(conn, inText("tb_vat_doctax", kTaxColumns,
                                     "'GL', ?, ?, 'B-1', ?, ?, ?, NULL, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, "
                                     "'JV', 'JV'")),
          m_deletes(conn, [] {
              QStringList all;
              for (const char* d : kBareDeletes) all << QLatin1String(d);
              return all;
          }()) {
        // The columns the form shows, with the names it shows beside their codes, each value
        // taken as its kind.
        using K = BareRead::Kind;
        const std::pair<const char*, QVector<K>> reads[] = {
            {"SELECT h.bookid, h.docno, h.docdate, h.docno_ref, h.docdate_ref, h.description, h.patterngl, "
             "h.apprecord, h.total, h.postgl, h.recdate, h.emprec, h.docversion, b.bookname FROM tb_gl_trans h "
             "LEFT OUTER JOIN tb_gl_book b ON b.bookid = h.bookid WHERE h.bookid = 'JV' AND h.docno = ?",
             {K::Text, K::Text, K::Date, K::Text, K::Date, K::Text, K::Text, K::Text, K::Exact, K::Whole, K::Date,
              K::Text, K::Whole, K::Text}},
            {"SELECT t.accno, a.accname, t.amountdr, t.amountcr, t.depid, t.projectid, t.desc_1, t.desc_2, t.desc_3, "
             "t.desc_4, t.desc_5 FROM tb_gl_transsub t LEFT OUTER JOIN tb_gl_accchart a ON a.accno = t.accno "
             "WHERE t.bookid = 'JV' AND t.docno = ? ORDER BY t.rowitem",
             {K::Text, K::Text, K::Exact, K::Exact, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text}},
            {"SELECT t.docdate_ref, t.acc_bookid, t.amount, t.amount_Cenvention, t.flagstatus, t.feeeffact, "
             "k.acc_name, b.BankName, r.bankbranchname FROM tb_Sys_TransferMoney t "
             "LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = t.acc_bookid "
             "LEFT OUTER JOIN tb_sys_bank b ON b.BankID = k.bankid "
             "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid "
             "WHERE t.docno_ref = ? ORDER BY t.rowitem",
             {K::Date, K::Text, K::Exact, K::Exact, K::Text, K::Text, K::Text, K::Text, K::Text}},
            {"SELECT c.inout, c.docdate, c.personid, c.acc_id, c.acc_type, c.bankid, c.bankbranchid, c.chqno, "
             "c.chqdate, c.chqstatus, c.amount, c.chqremain, c.chqpayment, c.status, b.BankName, r.bankbranchname, "
             "k.acc_name FROM tb_chq_chequetrans c "
             "LEFT OUTER JOIN tb_sys_bank b ON b.BankID = c.bankid AND c.inout = 'I' "
             "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = c.bankbranchid AND c.inout = 'I' "
             "LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = c.acc_id AND c.inout = 'O' "
             "WHERE c.apprecord = 'GL' AND c.docno = ? ORDER BY c.rowitem",
             {K::Text, K::Date, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::Date, K::Text, K::Exact,
              K::Exact, K::Exact, K::Text, K::Text, K::Text, K::Text}},
            {"SELECT x.taxno, x.taxdate, x.effact_tax, x.personid, x.description, x.vatrate, x.amount, x.vat, "
             "x.statustax, s.name, c.name FROM tb_vat_doctax x "
             "LEFT OUTER JOIN tb_ap_person s ON s.id = x.personid AND x.statustax = 'P' "
             "LEFT OUTER JOIN tb_ar_person c ON c.id = x.personid AND x.statustax = 'S' "
             "WHERE x.apprecord = 'GL' AND x.docno_ref = ? ORDER BY x.rowitem",
             {K::Text, K::Date, K::Text, K::Text, K::Text, K::Exact, K::Exact, K::Exact, K::Text, K::Text, K::Text}}};
        for (const auto& [sql, kinds] : reads) m_reads.emplace_back(conn, QLatin1String(sql), kinds);
        // What a delete asks besides its statement: the cheques held by a later document and
        // the period's lock (one read, before the question), the header locked in the
        // transaction, and after it the neighbour to show (on PostgreSQL read inside the delete).
        QStringList numbers;
        for (int i = 0; i < 2 * kTabRows; ++i) numbers << QStringLiteral("?");
        const QString in = numbers.join(QLatin1Char(','));
        m_held = conn.Prepare(
            QStringLiteral("SELECT chqno, bankid, inout, depositchq, chqstatus, 0 FROM tb_chq_chequetrans WHERE chqno "
                           "IN (%1) UNION ALL SELECT chqno, bankid, '', '', '', 1 FROM tb_chq_chequeresult_sub WHERE "
                           "chqno IN (%1) UNION ALL SELECT '', '', '', '', '', 2 WHERE (SELECT COUNT(glperiod) FROM "
                           "v_gl_listperiod WHERE gllock = 1 AND ? BETWEEN bdate AND ndate) > 0")
                .arg(in));
        m_lockedHeader = conn.Prepare(
            QStringLiteral("SELECT apprecord, COALESCE(postgl, 0) FROM tb_gl_trans WHERE bookid = 'JV' AND docno = ?") +
            conn.dialect().lockRowsClause());
        // A voucher holding cheques asks again, under their claims and with their rows locked,
        // whether a later document holds one.
        m_heldLocked = conn.Prepare(
            QStringLiteral(
                "WITH r AS (SELECT chqno, bankid, inout, depositchq, chqstatus FROM tb_chq_chequetrans WHERE "
                "chqno IN (%1)%2) SELECT chqno, bankid, inout, depositchq, chqstatus, 0 FROM r UNION ALL "
                "SELECT chqno, bankid, '', '', '', 1 FROM tb_chq_chequeresult_sub WHERE chqno IN (%1)")
                .arg(in, conn.dialect().lockRowsClause()));
        const QString near = QStringLiteral(
            "SELECT %1 AS near_side, bookid, docno, docdate, docno_ref, docdate_ref, description, patterngl, "
            "apprecord, total, postgl, recdate, emprec, docversion FROM tb_gl_trans WHERE COALESCE(postgl, 0) = 0 AND "
            "(bookid, docno) %2 ('JV', ?) ORDER BY bookid %3, docno %3 LIMIT 1");
        const QString neighbour =
            QStringLiteral(
                "SELECT * FROM (SELECT * FROM (%1) s0 UNION ALL SELECT * FROM (%2) s1) n ORDER BY near_side LIMIT 1")
                .arg(near.arg(QStringLiteral("0"), QStringLiteral("<"), QStringLiteral("DESC")),
                     near.arg(QStringLiteral("1"), QStringLiteral(">"), QString()));
        // On PostgreSQL the fewest a delete checked on its locked row can send: one statement
        // in autocommit, its own transaction, that locks the header, compares it with the
        // row its snapshot holds, deletes the rows after the check and reads the neighbour
        // from its snapshot.
        if (conn.engine() == DbEngine::PostgreSQL) {
            QStringList with{
                QStringLiteral(
                    "seen_row AS (SELECT ctid AS row_id FROM tb_gl_trans WHERE bookid = 'JV' AND docno = ?)"),
                QStringLiteral("locked_row AS (SELECT ctid AS row_id, COALESCE(postgl, 0) <> 0 AS frozen FROM "
                               "tb_gl_trans WHERE bookid = 'JV' AND docno = ? FOR UPDATE)"),
                QStringLiteral("clear_to_delete AS (SELECT 1 FROM locked_row l JOIN seen_row s ON s.row_id = l.row_id "
                               "WHERE NOT l.frozen)")};
            for (std::size_t i = 0; i < kBareDeletes.size(); ++i)
                with << QStringLiteral("d%1 AS (%2 AND EXISTS (SELECT 1 FROM clear_to_delete))")
                            .arg(i)
                            .arg(QLatin1String(kBareDeletes[i]));
            m_atOnce = conn.Prepare(QStringLiteral("WITH ") + with.join(QStringLiteral(", ")) +
                                    QStringLiteral(" SELECT a.removed, r.* FROM (SELECT (SELECT COUNT(*) FROM "
                                                   "clear_to_delete) AS removed) a LEFT JOIN (") +
                                    neighbour + QStringLiteral(") r ON a.removed > 0"));
            m_oneStatement = true;
        }
        m_neighbour = conn.Prepare(neighbour);
    }

    void insert(const DocumentLines& lines, int tabRows) {
        Transaction tx(m_conn);
        insertRows(lines, tabRows);
        tx.commit();
    }

    // The checks a save asks of the voucher, in the one statement of the rules' parts that
    // the engine answers them in (the period and its lock, the book, the accounts, the last
    // closed year, the cheques' later documents, the number, the cheques and tax invoices
    // another document holds), and the names the save claims; the cheques and invoices are
    // those insert() writes.
    void prepareChecks(const DocumentLines& lines, int tabRows) {
        using Part = rules::LookUps::Part;
        const QDate date(2024, 3, 15);
        const auto marks = [](qsizetype n) { return QStringList(n, QStringLiteral("?")).join(u','); };
        QVector<Part> parts{rules::periodSpanPart(date), rules::lockedPeriodPart(date),
                            rules::codeOnFilePart(CodeKind::Book, QStringLiteral("JV"))};
        QStringList accnos;
        for (const DocumentLine& l : lines) accnos << l.text(AccountGridLines::accno);
        accnos.removeDuplicates();
        Part accounts;
        for (const QString& a : std::as_const(accnos)) accounts.params << a;
        accounts.sql = QStringLiteral("(SELECT COUNT(*) FROM tb_gl_accchart WHERE flag = 0 AND accno IN (%1))")
                           .arg(marks(accounts.params.size()));
        parts << accounts
              << Part{QStringLiteral("(SELECT MAX(ndate) FROM tb_gl_accum_year WHERE glyear = (SELECT MAX(glyear) FROM "
                                     "tb_gl_accum_year))"),
                      {}};
        Part later, cheques, taxes;
        QStringList chequeTerms, taxTerms, names{rules::voucherNumberClaim(QStringLiteral("B-1"))};
        for (int i = 0; i < tabRows; ++i) {
            const QString chqno = QStringLiteral("B%1").arg(i),
                          inout = i % 2 ? QStringLiteral("I") : QStringLiteral("O");
            later.params << chqno;
            chequeTerms << QStringLiteral("((chqno = ?) AND (bankid = ?) AND (inout = ?))");
            cheques.params << chqno << QStringLiteral("BBL") << inout;
            names << rules::chequeClaim(chqno, QStringLiteral("BBL"), inout);
            const QString taxno = QStringLiteral("TB%1").arg(i),
                          person = i % 2 ? QStringLiteral("S01") : QStringLiteral("C01"),
                          status = i % 2 ? QStringLiteral("P") : QStringLiteral("S");
            if (status == QLatin1String("S")) {
                taxTerms << QStringLiteral("((taxno = ?) AND (statustax = ?))");
                taxes.params << taxno << status;
            } else {
                taxTerms << QStringLiteral("((taxno = ?) AND (statustax = ?) AND (personid = ?))");
                taxes.params << taxno << status << person;
            }
            names << rules::taxInvoiceClaims({{taxno, person}}, status);
        }
        later.sql = QStringLiteral(
                        "(SELECT COUNT(*) FROM tb_chq_chequetrans WHERE chqno IN (%1) AND (depositchq = 'Y' OR "
                        "chqstatus IN ('P', 'R'))) + (SELECT COUNT(*) FROM tb_chq_chequeresult_sub WHERE chqno "
                        "IN (%1))")
                        .arg(marks(tabRows));
        later.params += later.params;
        cheques.sql =
            QStringLiteral("(SELECT COUNT(*) FROM tb_chq_chequetrans WHERE (%1) AND (COALESCE(status, 'N') <> 'R'))")
                .arg(chequeTerms.join(QStringLiteral(" OR ")));
        taxes.sql =
            QStringLiteral("(SELECT COUNT(*) FROM tb_vat_doctax WHERE %1)").arg(taxTerms.join(QStringLiteral(" OR ")));
        parts << later
              << Part{QStringLiteral("(SELECT COUNT(*) FROM tb_gl_trans WHERE docno = ?)"), {QStringLiteral("B-1")}}
              << cheques << taxes;
        m_checks.emplace(m_conn, parts);
        m_claim.emplace(m_conn, names);
    }

    // insert() after the claim and the checks, in its transaction.
    void insertChecked(const DocumentLines& lines, int tabRows) {
        Transaction tx(m_conn);
        m_claim->run();
        const QVector<bool> found = m_checks->found();
        // Inside the periods and on file; unlocked, and nothing of the voucher held or numbered.
        require(found.value(0) && found.value(2) && found.value(3) && !found.value(1) &&
                    std::none_of(found.begin() + 5, found.end(), [](bool f) { return f; }),
                QStringLiteral("the bare checks found the voucher's rows held"));
        insertRows(lines, tabRows);
        tx.commit();
    }

    // insertChecked() with every column of every row the program's save writes. Bound: each
    // value bound, as the program writes them (the bare rows above leave columns out or take
    // them as constants of the text). Otherwise the voucher's constants (book, number, module,
    // kind) and its empty columns are carried in the statements' text, the same rows stored.
    void insertCheckedWhole(const DocumentLines& lines, int tabRows, bool bound) {
        Transaction tx(m_conn);
        m_claim->run();
        const QVector<bool> found = m_checks->found();
        require(found.value(0) && found.value(2) && found.value(3) && !found.value(1) &&
                    std::none_of(found.begin() + 5, found.end(), [](bool f) { return f; }),
                QStringLiteral("the bare checks found the voucher's rows held"));
        const QDate date(2024, 3, 15);
        const QString gl = QStringLiteral("GL"), jv = QStringLiteral("JV"), docno = QStringLiteral("B-1");
        const auto money = [](int v) { return QVariant::fromValue(Decimal(v)); };
        // A value of the text side's statement text, bound only on the bound side.
        const auto constant = [bound](QVariantList& row, const QVariant& v) {
            if (bound) row << v;
        };
        m_conn.ExecutePrepared(m_header, {date});
        QVector<QVariantList> rows;
        int row = 0;
        for (const DocumentLine& l : lines) {
            QVariantList r;
            constant(r, jv);
            constant(r, docno);
            constant(r, gl);
            r << l.text(AccountGridLines::accno) << QVariant::fromValue(l.amount(AccountGridLines::amountdr))
              << QVariant::fromValue(l.amount(AccountGridLines::amountcr)) << l.text(AccountGridLines::depid)
              << l.text(AccountGridLines::projectid) << l.text(AccountGridLines::desc_1);
            for (int d = 1; d < 5; ++d) constant(r, l.text(AccountGridLines::desc_1 + d));
            r << ++row;
            rows << r;
        }
        (bound ? m_linesBound : m_linesInText).write(rows);
        QVector<QVariantList> transfers, cheques, taxes;
        for (int i = 0; i < tabRows; ++i) {
            const bool in = i % 2;
            QVariantList t;
            constant(t, docno);
            t << date << QStringLiteral("SA1") << money(1000) << money(15)
              << (in ? QStringLiteral("+") : QStringLiteral("-")) << QStringLiteral("Y") << i + 1;
            constant(t, gl);
            constant(t, jv);
            constant(t, jv);
            transfers << t;
            QVariantList c;
            constant(c, gl);
            constant(c, docno);
            constant(c, jv);
            constant(c, jv);
            c << i + 1 << date << QStringLiteral("-") << (in ? QString() : QStringLiteral("SA1"))
              << (in ? QString() : QStringLiteral("S")) << QStringLiteral("BBL") << QStringLiteral("SL")
              << QStringLiteral("B%1").arg(i) << QDate(2024, 3, 20) << QStringLiteral("W") << money(500) << money(0)
              << money(500) << QStringLiteral("bare") << QStringLiteral("-")
              << (in ? QStringLiteral("I") : QStringLiteral("O"));
            constant(c, QString());
            c << QStringLiteral("N");
            constant(c, QString());
            cheques << c;
            QVariantList x;
            constant(x, gl);
            x << QStringLiteral("TB%1").arg(i) << date;
            constant(x, docno);
            x << QStringLiteral("+") << (in ? QStringLiteral("S01") : QStringLiteral("C01")) << QStringLiteral("tax");
            constant(x, QString());
            constant(x, QString());
            x << 3 << 2024 << money(7) << money(1000) << money(70) << money(1070)
              << (in ? QStringLiteral("P") : QStringLiteral("S")) << 0 << i + 1;
            constant(x, QString());
            constant(x, jv);
            constant(x, jv);
            taxes << x;
        }
        (bound ? m_transfersBound : m_transfersInText).write(transfers);
        (bound ? m_chequesBound : m_chequesInText).write(cheques);
        (bound ? m_taxesBound : m_taxesInText).write(taxes);
        tx.commit();
    }

    // Every stored column of the voucher's rows, as text, in the rows' order: the two whole
    // sides must store the same.
    QStringList storedRows() {
        QStringList all;
        for (const char* sql : {"SELECT * FROM tb_gl_transsub WHERE bookid = 'JV' AND docno = 'B-1' ORDER BY rowitem",
                                "SELECT * FROM tb_Sys_TransferMoney WHERE docno_ref = 'B-1' ORDER BY rowitem",
                                "SELECT * FROM tb_chq_chequetrans WHERE apprecord = 'GL' AND docno = 'B-1' ORDER BY "
                                "rowitem",
                                "SELECT * FROM tb_vat_doctax WHERE apprecord = 'GL' AND docno_ref = 'B-1' ORDER BY "
                                "rowitem"}) {
            QSqlQuery q = m_conn.Query(QLatin1String(sql));
            const QSqlRecord rec = q.record();
            while (q.next()) {
                QStringList values;
                for (int c = 0; c < rec.count(); ++c)
                    values << rec.fieldName(c) + u'=' +
                                  (q.isNull(c) ? QStringLiteral("NULL") : u'\'' + q.value(c).toString() + u'\'');
                all << values.join(u' ');
            }
        }
        return all;
    }

private:
    static QString allBound(const char* table, const char* columns) {
        const qsizetype count = QString::fromLatin1(columns).count(u',') + 1;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(QLatin1String(table), QLatin1String(columns), QStringList(count, QStringLiteral("?")).join(u','));
    }
    // The same columns with the given values in the text ("'JV', 'B-1', ?, NULL"), the others bound.
    static QString inText(const char* table, const char* columns, const char* values) {
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(QLatin1String(table), QLatin1String(columns), QLatin1String(values));
    }

    void insertRows(const DocumentLines& lines, int tabRows) {
        const QDate date(2024, 3, 15);
        m_conn.ExecutePrepared(m_header, {date});
        QVector<QVariantList> rows;
        int row = 0;
        for (const DocumentLine& l : lines)
            rows << QVariantList{
                l.text(AccountGridLines::accno), QVariant::fromValue(l.amount(AccountGridLines::amountdr)),
                QVariant::fromValue(l.amount(AccountGridLines::amountcr)), l.text(AccountGridLines::desc_1), ++row};
        m_lines.write(rows);
        QVector<QVariantList> transfers, cheques, taxes;
        for (int i = 0; i < tabRows; ++i) {
            transfers << QVariantList{date, i % 2 ? QStringLiteral("+") : QStringLiteral("-"), i + 1};
            cheques << QVariantList{date, QStringLiteral("B%1").arg(i), QDate(2024, 3, 20),
                                    i % 2 ? QStringLiteral("I") : QStringLiteral("O"), i + 1};
            taxes << QVariantList{QStringLiteral("TB%1").arg(i), date,
                                  i % 2 ? QStringLiteral("S01") : QStringLiteral("C01"),
                                  i % 2 ? QStringLiteral("P") : QStringLiteral("S"), i + 1};
        }
        m_transfers.write(transfers);
        m_cheques.write(cheques);
        m_taxes.write(taxes);
    }

public:
    // Every value of every row, as the form takes each to show it.
    void read() {
        for (BareRead& r : m_reads) r.read({QStringLiteral("B-1")});
    }

    void remove() {
        Transaction tx(m_conn);
        m_deletes.run({QStringLiteral("B-1")});
        tx.commit();
    }

    // The delete with the reads it asks: the held cheques and the lock, the header locked and
    // checked with the deletes and the neighbour (on PostgreSQL one statement, elsewhere
    // BEGIN, the locked header, the statements, COMMIT and the neighbour's read). A voucher
    // holding cheques (`claimed`) is deleted in a transaction on every engine: its cheques
    // claimed, the header locked, the held cheques asked again on their locked rows.
    void removeAsked(int cheques, bool claimed = false) {
        QVariantList held;
        for (int i = 0; i < 2 * kTabRows; ++i) held << QStringLiteral("B%1").arg(i % cheques);
        readAll(m_held, held + held + QVariantList{QDate(2024, 3, 15)});
        if (claimed) {
            auto& claim = m_claims[cheques];
            if (!claim) {
                QStringList names;
                for (int i = 0; i < cheques; ++i)
                    for (const char* inout : {"I", "O"})
                        names << rules::chequeClaim(QStringLiteral("B%1").arg(i), QStringLiteral("BBL"),
                                                    QLatin1String(inout));
                claim = std::make_unique<BareClaim>(m_conn, names);
            }
            Transaction tx(m_conn);
            claim->run();
            readAll(m_lockedHeader, {QStringLiteral("B-1")});
            readAll(m_heldLocked, held + held);
            m_deletes.run({QStringLiteral("B-1")});
            tx.commit();
            readAll(m_neighbour, {QStringLiteral("B-1"), QStringLiteral("B-1")});
            return;
        }
        if (m_oneStatement) {
            QVariantList key;
            for (std::size_t i = 0; i < kBareDeletes.size() + 4; ++i) key << QStringLiteral("B-1");
            readAll(m_atOnce, key);
            return;
        }
        Transaction tx(m_conn);
        readAll(m_lockedHeader, {QStringLiteral("B-1")});
        m_deletes.run({QStringLiteral("B-1")});
        tx.commit();
        readAll(m_neighbour, {QStringLiteral("B-1"), QStringLiteral("B-1")});
    }

private:
    static void readAll(QSqlQuery& q, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        require(q.exec(), [&] { return q.lastError().text(); });
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c) (void)q.value(c);
    }

    Connection& m_conn;
    QSqlQuery m_header, m_held, m_lockedHeader, m_heldLocked, m_neighbour;
    std::map<int, std::unique_ptr<BareClaim>> m_claims;  // by the cheques claimed
    QSqlQuery m_atOnce;                                  // PostgreSQL only
    bool m_oneStatement = false;
    BareRows m_lines, m_transfers, m_cheques, m_taxes;
    BareRows m_linesBound, m_transfersBound, m_chequesBound, m_taxesBound;
    BareRows m_linesInText, m_transfersInText, m_chequesInText, m_taxesInText;
    BareDeletes m_deletes;
    std::vector<BareRead> m_reads;
    std::optional<BareLookUp> m_checks;
    std::optional<BareClaim> m_claim;
};

// The floor of the form's own widgets: a bare window of the form's size holding the grids the
// voucher shows (the ledger lines' grid and each tab's), given the lines a show gives them,
// and emptied as a delete leaves them for the next voucher.
class BareWindow {
public:
    // `tabs`: the descriptors of the form's tab grids, in the order of its line sets.
    BareWindow(const QSize& size, const QVector<LineDescriptor>& tabs) {
        m_window.resize(size);
        auto* pages = new QTabWidget(&m_window);
        pages->resize(size);
        auto* page = new QWidget(pages);
        AccountAmountGrid::Options options;
        options.rows = T::kLedgerLines;
        options.balanceCommand = true;
        options.showDescription = true;
        auto* grid = new AccountAmountGrid(options, page);
        grid->resize(size);
        pages->addTab(page, QStringLiteral("ledger"));
        m_ledger = std::make_unique<AccountGridLines>(grid);
        for (int t = 0; t < tabs.size(); ++t) {
            auto* g = new LineGrid(tabs[t], QStringLiteral("grid%1").arg(t + 1), pages);
            pages->addTab(g, QStringLiteral("tab %1").arg(t + 1));
            m_tabs << g;
        }
        m_window.show();
        QApplication::processEvents();
    }

    // Each list into its grid (the ledger's first), as a show writes them.
    void show(const QVector<DocumentLines>& lists) {
        m_ledger->setLines(lists.value(0));
        for (int t = 0; t < m_tabs.size(); ++t) m_tabs[t]->setLines(lists.value(t + 1));
    }
    void clear() { show({}); }
    // Every grid's lines read back as a save reads them, then emptied for the next voucher.
    int readAndClear() {
        int count = 0;
        for (LineEditor* e : editors()) {
            e->commit();
            count += int(e->lines().size());
        }
        clear();
        return count;
    }

private:
    QVector<LineEditor*> editors() {
        QVector<LineEditor*> all{m_ledger.get()};
        for (LineGrid* g : m_tabs) all << g;
        return all;
    }

    QWidget m_window;
    std::unique_ptr<AccountGridLines> m_ledger;
    QVector<LineGrid*> m_tabs;
};

int rowsOf(Connection& conn, const char* table, const char* column, const QString& docno) {
    return int(toInteger(conn.Scalar(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)),
        {docno})));
}

// The delete's question as a bare box: made with the same icon, title, text and buttons,
// shown (as the form's box is when the watch hands it to its answer: up, not yet painted) and
// its Yes clicked, on the form's window. The form's delete holds its box from its making to
// the answer; this is that box's floor.
double bareQuestionBox(QWidget* owner) {
    QMessageBox box(QMessageBox::Question, kAppTitle, uf_get_msgtext(0), QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    box.addButton(QMessageBox::No);
    box.setDefaultButton(yes);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    yes->click();
    return box.clickedButton() == yes ? 1 : 0;
}

// When the delete's question was answered, on the clock of the delete that asked it (ms).
double questionAnsweredAt = -1;
Stopwatch* deleteClock = nullptr;

// The statements each step sent: save, show, delete.
using StepStatements = std::array<qint64, 3>;

// One voucher typed in, saved, shown again and deleted through the form, each step timed;
// `sent` takes the statements of each step, `shown` is handed the number once it is shown.
StoreSteps formCycle(T& f, Connection& conn, const DocumentLines& lines, int tabRows, StepStatements* sent = nullptr,
                     double* askedAt = nullptr, double* paintedMs = nullptr, double* savePaintMs = nullptr,
                     const std::function<void(const QString&)>& shown = {}) {
    if (!f.IsAddNew()) f.cmdAddNew->click();
    f.txtBookID->setText(QStringLiteral("JV"));
    f.txtDescription->setText(QStringLiteral("benchmark"));
    f.lineSet(0).editor->setLines(lines);
    for (int s = 1; s < f.lineSetCount(); ++s) {
        auto* grid = dynamic_cast<LineGrid*>(f.lineSet(s).editor);
        require(grid, QStringLiteral("a tab without its grid"));
        grid->setLines(tabRows ? tabLines(grid) : DocumentLines());
    }
    StoreSteps steps;
    const auto statements = [&conn] { return conn.statementCounts().executed; };
    qint64 before = statements();
    // The typed voucher on the screen, as the user has it when he presses save.
    QApplication::processEvents();
    Stopwatch t;
    {
        // Timed with whatever the save paints in its click (the paints of the voucher it
        // leaves go to the message loop after it, as every window's do).
        PaintMeter paints;
        f.cmdSave->click();
        steps.save = t.lap();
        if (savePaintMs) *savePaintMs = paints.ms();
    }
    if (sent) (*sent)[0] = statements() - before;
    const QString docno =
        textFromDb(conn.Scalar(QStringLiteral("SELECT MAX(docno) FROM tb_gl_trans WHERE bookid = 'JV'")));
    require(rowsOf(conn, "tb_gl_transsub", "docno", docno) == lines.size(),
            QStringLiteral("the save did not store every line of %1 (%2 stored)")
                .arg(docno)
                .arg(rowsOf(conn, "tb_gl_transsub", "docno", docno)));
    {
        Decimal debit, credit;
        for (const DocumentLine& l : lines) {
            debit += l.amount(AccountGridLines::amountdr);
            credit += l.amount(AccountGridLines::amountcr);
        }
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT SUM(amountdr), SUM(amountcr) FROM tb_gl_transsub WHERE docno = ?"), {docno});
        require(q.next() && decimalFromDb(q.value(0)) == debit && decimalFromDb(q.value(1)) == credit,
                QStringLiteral("the saved lines do not add up to %1 / %2").arg(debit.toString(), credit.toString()));
    }
    require(rowsOf(conn, "tb_Sys_TransferMoney", "docno_ref", docno) == (tabRows ? 2 * kTabRows : 0),
            QStringLiteral("the save did not store the transfers"));
    before = statements();
    t.lap();
    require(f.showKey({QStringLiteral("JV"), docno}), QStringLiteral("the voucher did not show"));
    steps.show = t.lap();
    if (sent) (*sent)[1] = statements() - before;
    require(f.lines(0).size() == lines.size(), QStringLiteral("the voucher showed %1 lines").arg(f.lines(0).size()));
    if (shown) shown(docno);
    before = statements();
    Stopwatch removing;
    deleteClock = &removing;
    questionAnsweredAt = -1;
    // The question box runs the event loop: the form's pending paints (the pressed button's, say)
    // are made there. Like the bare side, the figure paints nothing: they are taken out.
    PaintMeter paints;
    f.cmdDelete->click();
    if (paintedMs) *paintedMs = paints.ms();
    steps.remove = std::max(questionAnsweredAt, 0.0) + removing.lap() - paints.ms();
    deleteClock = nullptr;
    if (askedAt) *askedAt = questionAnsweredAt;
    if (sent) (*sent)[2] = statements() - before;
    require(rowsOf(conn, "tb_gl_trans", "docno", docno) == 0 && rowsOf(conn, "tb_gl_transsub", "docno", docno) == 0 &&
                rowsOf(conn, "tb_chq_chequetrans", "docno", docno) == 0,
            QStringLiteral("the delete left rows of the voucher"));
    return steps;
}

Result run(BenchDatabase& db, Size size) {
    const int count = size == Size::Full ? 200 : 60;  // more than the grid's 50 rows
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillMasters(conn);
    require(gobjConnection().Open(db.connectionText().toString()), [] { return gobjConnection().lastError(); });
    gd_defaultdate = QDate(2024, 3, 15);
    ScopedAnswers answers;
    answers.msgBox([previous = answers.before().msgBox](const QString& prompt, MsgStyle buttons, const QString& title) {
        if (prompt != uf_get_msgtext(0)) return previous(prompt, buttons, title);
        if (deleteClock) questionAnsweredAt = deleteClock->lap();
        return MsgAnswer::Yes;
    });

    auto f = std::make_unique<T>();
    f->show();
    QApplication::processEvents();
    f->setRights(UserRights{true, true, true, true});
    require(f->IsLoaded(), QStringLiteral("the voucher form did not load"));
    const DocumentLines lines = ledgerLines(count);
    const int tabRows = (f->lineSetCount() - 1) * kTabRows;
    BareVoucher bare(conn);
    bare.prepareChecks(lines, tabRows / 3);
    // The lists a show gives the grids: the ledger lines and every tab's rows.
    QVector<DocumentLines> shown{lines};
    QVector<LineDescriptor> tabGrids;
    for (int s = 1; s < f->lineSetCount(); ++s) {
        const auto* grid = dynamic_cast<LineGrid*>(f->lineSet(s).editor);
        shown << tabLines(grid);
        tabGrids << grid->descriptor();
    }
    BareWindow window(f->size(), tabGrids);
    double windowSave = 1e9, windowShow = 1e9, windowClear = 1e9, removeAsked = 1e9, questionBox = 1e9,
           saveChecked = 1e9, saveBound = 1e9, saveInText = 1e9;
    // The two whole sides store the same rows.
    bare.insertCheckedWhole(lines, tabRows / 3, true);
    const QStringList boundRows = bare.storedRows();
    bare.remove();
    bare.insertCheckedWhole(lines, tabRows / 3, false);
    const QStringList textRows = bare.storedRows();
    bare.remove();
    require(boundRows == textRows && boundRows.size() == lines.size() + tabRows / 3 * 3, [&] {
        qsizetype i = 0;
        while (i < boundRows.size() && boundRows[i] == textRows.value(i)) ++i;
        return QStringLiteral("the whole rows' sides differ: %1 against %2").arg(boundRows.value(i), textRows.value(i));
    });
    // Both sides past their first plans and caches; each step its fastest run.
    const auto [form, engine] = steadyFastest<StoreSteps>(
        kRuns, [&] { return formCycle(*f, gobjConnection(), lines, tabRows); },
        [&] {
            StoreSteps s;
            s.save = msOf([&] { bare.insert(lines, tabRows / 3); });
            s.show = msOf([&] { bare.read(); });
            s.remove = msOf([&] { bare.remove(); });
            saveChecked = std::min(saveChecked, msOf([&] { bare.insertChecked(lines, tabRows / 3); }));
            removeAsked = std::min(removeAsked, msOf([&] { bare.removeAsked(tabRows / 3, tabRows > 0); }));
            saveBound = std::min(saveBound, msOf([&] { bare.insertCheckedWhole(lines, tabRows / 3, true); }));
            bare.remove();
            saveInText = std::min(saveInText, msOf([&] { bare.insertCheckedWhole(lines, tabRows / 3, false); }));
            bare.remove();
            window.show(shown);
            windowSave = std::min(windowSave, msOf([&] { window.readAndClear(); }));
            windowShow = std::min(windowShow, msOf([&] { window.show(shown); }));
            windowClear = std::min(windowClear, msOf([&] { window.clear(); }));
            double answered = 0;
            questionBox = std::min(questionBox, msOf([&] { answered = bareQuestionBox(f.get()); }));
            require(answered == 1, QStringLiteral("the bare question box was not answered Yes"));
            return s;
        });
    StepStatements sent{};
    formCycle(*f, gobjConnection(), lines, tabRows, &sent);
    // The delete split at its question's answer: the fastest of a few runs each way.
    // With it, the show's reads as the form asks the store for them (the header, the ledger
    // lines, every tab's rows and their codes' names), on their own.
    double toAnswer = 1e9, afterAnswer = 1e9, painting = 1e9, savePainting = 1e9, storeReads = 1e9;
    const auto readAlone = [&](const QString& docno) {
        storeReads = std::min(storeReads, msOf([&] {
                                  JournalVoucherStore store(gobjConnection());
                                  std::optional<JournalVoucher> v = store.loadHeader({QStringLiteral("JV"), docno});
                                  require(v.has_value(), QStringLiteral("the store did not read the voucher"));
                                  store.loadList(*v, JournalVoucher::Ledger);
                                  store.loadTabs(*v);
                              }));
    };
    for (int i = 0; i < 5; ++i) {
        double asked = -1, painted = 0, savePainted = 0;
        const StoreSteps s =
            formCycle(*f, gobjConnection(), lines, tabRows, nullptr, &asked, &painted, &savePainted, readAlone);
        toAnswer = std::min(toAnswer, asked);
        painting = std::min(painting, painted);
        savePainting = std::min(savePainting, savePainted);
        afterAnswer = std::min(afterAnswer, s.remove + painted - asked);
    }
    f.reset();

    Result r;
    r.notes << QStringLiteral(
                   "%1 ledger lines, %2 rows on the tabs; each step the fastest of %3 runs after 6 "
                   "that warm up; the bare window holds the form's grids, filled as a show fills them")
                   .arg(count)
                   .arg(tabRows)
                   .arg(kRuns)
            << QStringLiteral("statements sent: save %1, show %2, delete %3").arg(sent[0]).arg(sent[1]).arg(sent[2])
            << QStringLiteral(
                   "save: timed with the paints made in its click, %1 ms (a wait is painted only once it has "
                   "lasted a moment; the typed voucher is painted before the click, the voucher left after it in "
                   "the message loop; fastest of five runs)")
                   .arg(savePainting, 0, 'f', 2)
            << QStringLiteral(
                   "delete: %1 ms from the click to its question answered (the reads before it, the box made and "
                   "shown), %2 ms after it (the deletes, the neighbour shown, the grids emptied), both with the "
                   "paints the box's event loop made, %4 ms, which the delete's figure leaves out as its bare side "
                   "paints nothing; the bare question box %3 ms (fastest of five runs each)")
                   .arg(toAnswer, 0, 'f', 2)
                   .arg(afterAnswer, 0, 'f', 2)
                   .arg(questionBox, 0, 'f', 2)
                   .arg(painting, 0, 'f', 2);
    r.figures
        << Figure{QStringLiteral("save"),
                  form.save,
                  {{QStringLiteral("bare INSERTs of the same rows"), engine.save},
                   {QStringLiteral("bare INSERTs and a bare window of its grids read and emptied"),
                    engine.save + windowSave},
                   {QStringLiteral("the same with the claim and checks a save asks (period and lock, book, accounts, "
                                   "closed year, cheques' later documents, number, cheques and tax invoices held)"),
                    saveChecked + windowSave},
                   {QStringLiteral("the same with every column of every row bound, as the save writes them"),
                    saveBound + windowSave},
                   {QStringLiteral("the same rows with the voucher's constants and empty columns in the text"),
                    saveInText + windowSave}}}
        << Figure{QStringLiteral("show again"),
                  form.show,
                  {{QStringLiteral("bare reads of the rows and names"), engine.show},
                   {QStringLiteral("bare reads and a bare window of its grids filled"), engine.show + windowShow},
                   {QStringLiteral("the store's reads of the show alone (fastest of five) and the bare window filled"),
                    storeReads + windowShow, Judge::Other}}}
        << Figure{QStringLiteral("delete"),
                  form.remove,
                  {{QStringLiteral("bare DELETEs of the same rows"), engine.remove},
                   {QStringLiteral("bare DELETEs and a bare window of its grids emptied"), engine.remove + windowClear},
                   {QStringLiteral("the same with the reads a delete asks (held cheques and lock, its cheques "
                                   "claimed, header locked and checked, neighbour)"),
                    removeAsked + windowClear},
                   {QStringLiteral("the same and a bare question box shown and answered Yes"),
                    removeAsked + windowClear + questionBox}}};
    gobjConnection().Close();
    return r;
}

}  // namespace

Benchmark journalVoucherBenchmark() {
    return {QStringLiteral("journal-voucher"),
            QStringLiteral("the journal voucher form saving, showing and deleting a voucher of 200 lines (small: 60) "
                           "with rows on every tab, against bare INSERTs of the same rows"),
            run};
}

}  // namespace bench
