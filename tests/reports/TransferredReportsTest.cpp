// A company transferred on the four engine pairs reports as its source does: the ledger's
// balances of every posting state, both tax registers, the receivables' balances,
// itemised and per customer, the cheque registers and the bank books' balances and
// statements give the same rows, to the satang, in the destination.
#include "core/Decimal.h"
#include "core/Side.h"
#include "core/cKeelwork.h"
#include "costing/StockCosting.h"
#include "db/DbValue.h"
#include "documents/cheques/ChequeRegister.h"
#include "documents/cheques/ChequeResultKinds.h"
#include "documents/debts/DebtKinds.h"
#include "documents/debts/Settlement.h"
#include "documents/trading/TradingKinds.h"
#include "reports/bank/BankMovements.h"
#include "reports/bank/ChequeLayouts.h"
#include "reports/bank/ChequeReportDialogs.h"
#include "reports/debts/DebtStatements.h"
#include "reports/ledger/LedgerQueries.h"
#include "reports/tax/VatReportDialogs.h"
#include "runs/LedgerRun.h"
#include "support/KeptBankMonths.h"
#include "support/KeptLedgerMonths.h"
#include "upkeep/TransferPairFixture.h"
#include "upkeep/transfer/CompanyTransfer.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

using namespace transfer;

namespace {

// The text must be a literal that parses, since the optional is dereferenced at once. Binding a
// Decimal keeps all four decimals exact, where a double literal could not hold 0.0001 exactly.
QVariant money(const char* text) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(text))); }

// A report's rows as text, values read alike on both engines: numbers as exact decimals,
// dates as dates; only the columns named, when they are.
QStringList rowsOf(Connection& c, const rpt::ReportQuery& q, const QStringList& columns = {}) {
    // Anchored at the start only, so a date that a driver hands back as text, with or without a
    // time after it, is recognised: "2024-03-05 09:00:00" matches as "2024-03-05" does.
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d"));
    QStringList out;
    QSqlQuery r = c.Query(q.sql, q.values);
    while (r.next()) {
        QStringList f;
        for (int i = 0; i < r.record().count(); ++i) {
            // Names are compared without regard to case, because engines may report them
            // differently. The fields keep the query's order, not the order of the list passed in.
            if (!columns.isEmpty() && !columns.contains(r.record().fieldName(i), Qt::CaseInsensitive)) continue;
            const QVariant v = r.value(i);
            QString text;
            // The order of these tests matters. Null comes first so that it stays distinct from an
            // empty string, and dates come before numbers. A double goes through decimalFromDb
            // even where its text does not parse. Text that reads as a number, such as account
            // 1100, takes the decimal path as well, on both sides alike.
            if (v.isNull())
                text = QStringLiteral("<null>");
            else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate ||
                     date.match(v.toString()).hasMatch())
                text = toDatetime(v).toString(Qt::ISODate);
            else if (const std::optional<Decimal> d = Decimal::parse(v.toString());
                     d || v.typeId() == QMetaType::Double)
                text = decimalFromDb(v).toString();
            else
                text = v.toString();
            f << text;
        }
        // One string per row, in the order the query returned them, so comparing two of these
        // lists checks the order of the rows as well as their values.
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

// Adds nothing to its base. The separate name gives these tests a suite of their own, which the
// last line of the file instantiates.
class TransferredReportsTest : public TransferPairTest {};

}  // namespace

// Fills the source by plain inserts, transfers everything once, then runs each report on both
// sides and compares the rows as text. The source's rows are the expected value throughout, so few
// figures are written out.
TEST_P(TransferredReportsTest, BalancesTaxRegistersAndDebtsAsTheSources) {
    Connection& s = src();
    // No ledger line below uses account 1000, so it can reach the balances only by way of the
    // chart of accounts.
    s.Execute(
        "INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES ('1100', 'เงินสด', 1, 0), "
        "('2100', 'เจ้าหนี้', 2, 0), ('4100', 'รายได้', 4, 0), ('1000', 'สินทรัพย์', 1, 1)");
    s.Execute("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'ลูกค้า ก'), ('C2', 'ลูกค้า ข')");
    s.Execute("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'ผู้ขาย ก')");
    // One ledger line together with the header fields of its voucher. Two neighbouring entries
    // make one voucher and must agree in book, docno, day and posted.
    struct Line {
        const char* book;
        const char* docno;
        int day;
        int posted;
        const char* accno;
        const char* dr;
        const char* cr;
    };
    // V1 exists in both GJ and PV, so a voucher is known by book and number together. Each voucher
    // balances. The amounts are picked to carry: over all posting states the debits on 1100 are
    // 99999999999.9999 + 0.0001 = 100000000000.0000, where a lost last digit changes the whole
    // figure.
    const Line lines[] = {
        {"GJ", "V1", 5, 1, "1100", "99999999999.9999", "0"}, {"GJ", "V1", 5, 1, "4100", "0", "99999999999.9999"},
        {"GJ", "V2", 9, 0, "1100", "0.0001", "0"},           {"GJ", "V2", 9, 0, "2100", "0", "0.0001"},
        {"PV", "V1", 12, 1, "2100", "12345.6789", "0"},      {"PV", "V1", 12, 1, "1100", "0", "12345.6789"},
    };
    int row = 0;
    for (const Line& l : lines) {
        const QDateTime at(QDate(2024, 3, l.day), QTime(9, 0));
        // Writes the header on the first line of each pair, at row 0, 2 and 4. The counter moves
        // on only in the line insert below, so this test has to come before it.
        if (row % 2 == 0)
            s.Execute("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES ('GL', ?, ?, ?, ?)",
                      {l.book, l.docno, at, l.posted});
        s.Execute(
            "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, rowitem) "
            "VALUES ('GL', ?, ?, ?, ?, ?, ?)",
            {l.book, l.docno, l.accno, money(l.dr), money(l.cr), ++row});
    }
    struct Tax {
        const char* module;
        const char* taxno;
        const char* person;
        const char* status;
        const char* effect;
        const char* amount;
        int cancelled;
    };
    // Four rows have status S and one has P. T003 is cancelled, which leaves the 3 and 1 rows
    // expected of the registers below. T001 comes up under three modules, so the tax number alone
    // does not tell rows apart.
    const Tax taxes[] = {
        {"SAL", "T001", "C1", "S", "+", "1000.0000", 0},  {"SAL", "T002", "C2", "S", "-", "0.0100", 0},
        {"PUR", "T001", "S1", "P", "+", "54321.1234", 0}, {"GL", "T001", "C2", "S", "+", "99999999999.9999", 0},
        {"SAL", "T003", "C1", "S", "+", "5.0000", 1},
    };
    // Each row under its document's source: a cash sale's or purchase's, the voucher V1's.
    int day = 0;
    for (const Tax& t : taxes) {
        // One counter gives both the number and the date: the third entry becomes D3, dated 3
        // March 2024.
        const QString docno = QStringLiteral("D%1").arg(++day);
        const QDateTime at(QDate(2024, 3, day), QTime(0, 0));
        // Both start empty but not null, and each row fills in just one of them: a trading
        // document has a kind and no book, the voucher's row a book and no kind.
        QString kind = QStringLiteral(""), book = QStringLiteral("");
        QString ref = docno;
        // The voucher's tax row points to GJ V1, already inserted with the ledger lines, so it
        // needs no header here. Its own D4 goes unused.
        if (t.module == QLatin1String("GL")) {
            book = QStringLiteral("GJ");
            ref = QStringLiteral("V1");
        } else {
            // The table and the stock type come from the same kind row, so the tax row's doctype
            // matches the document inserted just below.
            const TradingKindRow& k =
                tradingKind(t.module == QLatin1String("SAL") ? TradingKind::CashSale : TradingKind::CashPurchase);
            kind = k.stockType;
            s.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES (?, ?)").arg(k.table), {docno, at});
        }
        // Tax and total are the same on every row whatever its amount: the test compares the two
        // databases, not the arithmetic within a row.
        s.Execute(
            "INSERT INTO tb_vat_doctax (apprecord, doctype, docno_ref, bookid, taxno, personid, statustax, taxdate, "
            "taxmonth, taxyear, effact_tax, amount, vat, totalamount, vatrate, iscancel) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 3, 2024, ?, ?, ?, ?, 7, ?)",
            {t.module, kind, ref, book, t.taxno, t.person, t.status, at, t.effect, money(t.amount), money("7.0001"),
             money("1007.0001"), t.cancelled});
    }

    // Receivables: a creation, a credit sale's debt and an increase, exact to the satang.
    const TradingKindRow& credit = tradingKind(TradingKind::CreditSale);
    // The credit sale behind debt D9 below, which refers to it by number and carries the same
    // date.
    s.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES ('D9', '2024-03-20')").arg(credit.table));
    struct Debt {
        const char* table;
        const char* module;
        // Null means that the row is inserted without a doctype column at all, which is not the
        // same as an empty kind.
        QString kind;
        const char* docno;
        const char* date;
        const char* person;
        const char* amount;
    };
    // With the increase of 0.0001, C1's debt comes to 1000.0002, while C2 holds the largest amount
    // used in the test. A loss in the fourth decimal or in the leading digits would show in either
    // customer's balance.
    const Debt debts[] = {
        {"tb_ar_createar", "AR", QString(), "A1", "2024-03-02", "C1", "1000.0001"},
        {"tb_ar_createar", "SAL", QString(), "D9", "2024-03-20", "C2", "99999999999.9999"},
        {"tb_ar_adjustar", "AR", debtKind(DebtKind::ReceivableIncrease).kindCode, "I1", "2024-03-22", "C1", "0.0001"},
    };
    for (const Debt& d : debts) {
        QString columns = QStringLiteral(
            "apprecord, docno, docdate, duedate, personid, total, afterdiscount, basevat, "
            "amountvat");
        QVariantList values{d.module,
                            d.docno,
                            QDateTime(QDate::fromString(QLatin1String(d.date), Qt::ISODate), QTime(0, 0)),
                            QDateTime(QDate(2024, 4, 30), QTime(0, 0)),
                            d.person,
                            money(d.amount),
                            money(d.amount),
                            money(d.amount),
                            money("0")};
        // Column and value must be added together: the statement below counts its placeholders
        // from the values, 9 without a kind and 10 with one.
        if (!d.kind.isNull()) {
            columns += QStringLiteral(", doctype");
            values << d.kind;
        }
        s.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QLatin1String(d.table), columns, QStringList(values.size(), QStringLiteral("?")).join(',')),
                  values);
    }

    QVector<TransferRow> items = initialTransferRows();
    // Every item is ticked, so documents travel in the same run as the accounts and persons they
    // refer to.
    for (TransferRow& r : items) {
        r.ticked = true;
        r.option = QStringLiteral("N");
    }
    // An assertion, not an expectation: if one item fails to copy, the test stops here with that
    // item's own text, instead of going on to a string of differing reports.
    for (const ItemOutcome& o : runTransfer(items, true))
        ASSERT_EQ(o.status, ItemOutcome::Status::Copied) << o.text().toStdString();

    for (reports::Posting posting : {reports::Posting::Unposted, reports::Posting::Posted, reports::Posting::All}) {
        SCOPED_TRACE(int(posting));
        reports::LedgerBalanceOptions o;
        o.posting = posting;
        o.from = QDate(2024, 3, 1);
        o.to = QDate(2024, 3, 31);
        o.accounts = reports::LedgerBalanceOptions::Accounts::MovedAndChart;
        // The query is built anew for each side from that connection's dialect, so the SQL may
        // differ between engines while the rows must not.
        const QStringList there = rowsOf(src(), reports::ledgerBalances(src().dialect(), o));
        // Two empty lists would be equal, so the source must first be shown to give rows.
        ASSERT_FALSE(there.isEmpty());
        EXPECT_EQ(rowsOf(dst(), reports::ledgerBalances(dst().dialect(), o)), there);
    }
    // The destination's kept journal months and days are its lines' own: as a rebuild from them
    // makes them.
    const auto [keptJournal, rebuiltJournal] = keptAndRebuiltLedgerMonths(dst());
    EXPECT_EQ(keptJournal, rebuiltJournal);
    // The list from the destination is compared with the source's months followed by its days. The
    // order of this sum matters, as list equality goes element by element.
    EXPECT_EQ(keptJournal, keptLedgerMonths(src()) + keptLedgerDays(src()));
    EXPECT_FALSE(keptJournal.isEmpty());
    for (Side side : {Side::Sales, Side::Purchase})
        for (bool byNumber : {false, true}) {
            const QStringList there = rowsOf(src(), reports::vatRegisterQuery(side, {}, byNumber));
            // Fixed counts, so that a register that drops or doubles rows on both sides alike is
            // still noticed.
            EXPECT_EQ(there.size(), side == Side::Sales ? 3 : 1);
            EXPECT_EQ(rowsOf(dst(), reports::vatRegisterQuery(side, {}, byNumber)), there);
        }
    // The balances are taken at the end of 2024, after all the debts' dates in March and their due
    // date of 30 April.
    rpt::ReportParams p;
    p.ranges << rpt::RangeValue{QStringLiteral("txtDate"), QString(), rpt::RangeKind::AtDate,
                                gobjKeelwork().Date2Str(QDate(2024, 12, 31)), QString()};
    p.options[QStringLiteral("chkShowAll")] = true;
    for (bool itemised : {true, false}) {
        // Takes the connection so that each side gets its own dialect, while the parameters and
        // the itemised choice stay shared.
        const auto query = [&](Connection& c) {
            return itemised ? reports::BalanceDialog::itemisedQuery(c.dialect(), Side::Sales, p)
                            : reports::BalanceDialog::summaryQuery(c.dialect(), Side::Sales, p);
        };
        const QStringList there = rowsOf(src(), query(src()));
        EXPECT_FALSE(there.isEmpty());
        EXPECT_EQ(rowsOf(dst(), query(dst())), there);
    }
}

// The costing run over the transferred documents gives the source's stock cards, first in
// first out and moving average alike: the stock documents and the trading documents' stock
// movements come whole.
TEST_P(TransferredReportsTest, TheCostingRunGivesTheSourcesStockCards) {
    Connection& s = src();
    // The two products differ in caltype and get the same opening, purchase and sale below, so
    // both costing methods work on equal figures.
    s.Execute(
        "INSERT INTO tb_ic_product (productid, productname, caltype) VALUES ('P1', 'สินค้า ก', 0), "
        "('P2', 'สินค้า ข', 1)");
    struct Move {
        const char* table;  // header; the lines are its _sub
        const char* docno;
        int day;
        const char* kind;  // doctype or flagdraw; empty: none
        const char* product;
        const char* qty;
        const char* cost;
    };
    const QString bought = tradingKind(TradingKind::CashPurchase).stockType;
    const QString sold = tradingKind(TradingKind::CashSale).stockType;
    // The sale of 12 out of 15 reaches into the second purchase price. First in first out gives 10
    // × 3.3333 + 2 × 7.1 = 47.533; the average is 68.833 / 15 = 4.58886…, which never ends, so any
    // difference in rounding between the sides would come out. PC and SC are replaced by the real
    // stock types in the loop.
    const Move moves[] = {
        {"tb_ic_beginterm", "B1", 1, "", "P1", "10", "3.3333"}, {"tb_ic_beginterm", "B1", 1, "", "P2", "10", "3.3333"},
        {"tb_ic_warehouse", "X1", 3, "PC", "P1", "5", "7.1"},   {"tb_ic_warehouse", "X1", 3, "PC", "P2", "5", "7.1"},
        {"tb_ic_warehouse", "X1", 4, "SC", "P1", "12", "0"},    {"tb_ic_warehouse", "X1", 4, "SC", "P2", "12", "0"},
        {"tb_ic_transdraw", "G1", 5, "O", "P1", "1.5", "0"},    {"tb_ic_adjuststock", "A1", 6, "-", "P2", "0.25", "0"},
    };
    int line = 0;
    QSet<QString> headers;
    for (const Move& m : moves) {
        const QString table = QLatin1String(m.table);
        QString kind = QLatin1String(m.kind);
        if (kind == QLatin1String("PC")) kind = bought;
        if (kind == QLatin1String("SC")) kind = sold;
        // The column that holds the kind depends on the table: flagdraw for draws, doctype for the
        // others, and none where the kind is empty, as for the opening stock.
        const QString kindColumn = table == QLatin1String("tb_ic_transdraw") ? QStringLiteral("flagdraw")
                                   : kind.isEmpty()                          ? QString()
                                                                             : QStringLiteral("doctype");
        const QDateTime at(QDate(2024, 3, m.day), QTime(0, 0));
        // The kind belongs in the key because the purchase and the sale are both numbered X1.
        // Without it the sale would be taken for a header already written and get none.
        const QString head = table + QLatin1Char('/') + QLatin1String(m.docno) + kind;
        if (!headers.contains(head)) {
            headers.insert(head);
            if (table == QLatin1String("tb_ic_warehouse")) {
                // The trading document that owns the movement.
                const TradingKindRow& k = tradingKind(kind == sold ? TradingKind::CashSale : TradingKind::CashPurchase);
                s.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES (?, ?)").arg(k.table), {m.docno, at});
                // The header's sign follows the trading kind, minus for a sale and plus for a
                // purchase, while the quantities on the lines stay positive.
                s.Execute("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) VALUES (?, ?, ?, ?)",
                          {m.docno, kind, at, k.isSale() ? "-" : "+"});
            } else if (kindColumn.isEmpty()) {
                s.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES (?, ?)").arg(table), {m.docno, at});
            } else {
                s.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, %2) VALUES (?, ?, ?)").arg(table, kindColumn),
                          {m.docno, at, kind});
            }
        }
        const bool warehouse = table == QLatin1String("tb_ic_warehouse");
        // The warehouse lines call their quantity amount, the other line tables qty; the remaining
        // columns are common to all.
        QString columns = QStringLiteral("docno, rowitem, productid, storeid, unitid, %1, costperunit")
                              .arg(warehouse ? QStringLiteral("amount") : QStringLiteral("qty"));
        QVariantList values{m.docno, ++line, m.product, "S1", "U1", money(m.qty), money(m.cost)};
        // The kind is repeated on the line, under the same column name as in the header.
        if (!kindColumn.isEmpty()) {
            columns += QStringLiteral(", ") + kindColumn;
            values << kind;
        }
        s.Execute(QStringLiteral("INSERT INTO %1_sub (%2) VALUES (%3)")
                      .arg(table, columns, QStringList(values.size(), QStringLiteral("?")).join(',')),
                  values);
    }

    QVector<TransferRow> items = initialTransferRows();
    for (TransferRow& r : items) {
        r.ticked = true;
        r.option = QStringLiteral("N");
    }
    for (const ItemOutcome& o : runTransfer(items, true))
        ASSERT_EQ(o.status, ItemOutcome::Status::Copied) << o.text().toStdString();

    // The cards' columns but the numbering one.
    const auto cards = [&](Connection& c) {
        {
            // The costing is committed before the cards are read, and the block ends the
            // transaction's scope ahead of the queries.
            Transaction tx(c);
            const costing::CostingResult r = costing::costStock(c, {});
            EXPECT_EQ(r.products, 2);
            tx.commit();
        }
        QStringList out;
        for (const char* name : {"tb_ic_stockcard", "tb_ic_stockcardavg"}) {
            const schema::Table& t = *schema::Registry::instance().table(QLatin1String(name));
            QStringList columns;
            // Identity values are handed out by each database for itself, so they may differ
            // between two otherwise equal cards.
            for (const schema::Column& col : t.columns)
                if (!col.identity) columns << col.name;
            rpt::ReportQuery q;
            // A fixed order is needed because the lists are compared position by position, and SQL
            // promises no order without one.
            q.sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY PROID, DOCDATE, DOCNO, ITEMNO")
                        .arg(columns.join(','), t.name);
            // The table's name stands ahead of its rows, so a card that moved from one table to
            // the other would not go unnoticed.
            out << QLatin1String(name) << rowsOf(c, q);
        }
        return out;
    };
    // The source is costed only now, after the transfer, so the destination's cards come from its
    // own run over the copied documents rather than from copied cards.
    const QStringList there = cards(src());
    // Two of the entries are table names, so more than 10 means at least nine card rows, over the
    // eight movements entered.
    EXPECT_GT(there.size(), 10);
    EXPECT_EQ(cards(dst()), there);
}

// The cheques of a voucher, a receipt, a cash purchase and the register itself, in hand,
// cleared and returned, a deposit and a clearing of them, bank documents and a receipt's
// transfer: the cheque registers, the deposits, the results and the bank books' balances
// and statements come out of the destination as out of the source.
TEST_P(TransferredReportsTest, ChequeRegistersAndBankBooksAsTheSources) {
    Connection& s = src();
    const QDateTime at(QDate(2024, 3, 10), QTime(0, 0));
    s.Execute("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'กรุงเทพ')");
    s.Execute("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('BR1', 'สีลม')");
    // B1 opens with an amount down to the fourth decimal and B2 with NULL, so both a stored and an
    // absent opening balance have to come across.
    s.Execute(
        "INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid, bf_term) VALUES "
        "('B1', 'ออมทรัพย์', 'S', 'BBL', 'BR1', ?), ('B2', 'กระแสรายวัน', 'C', 'BBL', 'BR1', NULL)",
        {money("1000.0001")});
    s.Execute("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'ลูกค้า ก')");
    s.Execute("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'ผู้ขาย ก')");
    // The documents the cheques belong to.
    putRow(s, "tb_gl_trans", {{"apprecord", "GL"}, {"bookid", "GJ"}, {"docno", "V1"}, {"docdate", at}});
    const SettlementKind& receipt = settlementKind(Side::Sales);
    putRow(s, receipt.table, {{"docno", "RC1"}, {"docdate", at}, {"personid", "C1"}});
    const TradingKindRow& purchase = tradingKind(TradingKind::CashPurchase);
    putRow(s, purchase.table, {{"docno", "PC1"}, {"docdate", at}, {"personid", "S1"}});
    struct Cheque {
        const char* module;
        QString kind;
        const char* book;
        const char* docno;
        const char* chqno;
        const char* inout;
        const char* state;
        const char* deposited;
        const char* amount;
    };
    // Q1, Q2 and Q4 come in, which makes the 3 rows expected of the sales side's states at the
    // end; Q3 and Q5 go out. Q2 and Q5 are in state P and get a clearing document in the loop.
    const Cheque cheques[] = {
        {"GL", "", "GJ", "V1", "Q1", "I", "W", "Y", "500.0000"},
        {"AR", receipt.postingKind, "", "RC1", "Q2", "I", "P", "Y", "300.5000"},
        {"PUR", purchase.stockType, "", "PC1", "Q3", "O", "W", "N", "0.0001"},
        {"CHQ", kRegisterKind, "", "CI1", "Q4", "I", "R", "N", "99999999999.9999"},
        {"CHQ", kRegisterKind, "", "CO1", "Q5", "O", "P", "N", "12.3400"},
    };
    int day = 0;
    for (const Cheque& q : cheques) {
        // The entries of a braced list are evaluated in order, so docdate raises the counter
        // before chqdate reads it. Q1 is dated 11 March and due 21 March, Q5 15 and 25 March.
        // Moving chqdate above docdate would shift the due dates by a day.
        const QVariantMap row{{"apprecord", q.module},
                              {"doctype", q.kind},
                              {"bookid", q.book},
                              {"docno", q.docno},
                              {"docdate", at.addDays(++day)},
                              {"personid", *q.inout == 'I' ? "C1" : "S1"},
                              {"acc_id", *q.inout == 'O' ? "B2" : ""},
                              {"acc_type", ""},
                              {"bankid", "BBL"},
                              {"bankbranchid", "BR1"},
                              {"chqno", q.chqno},
                              {"chqdate", at.addDays(day + 10)},
                              {"chqstatus", q.state},
                              {"amount", money(q.amount)},
                              {"chqremain", money("0")},
                              {"chqpayment", money(q.amount)},
                              {"inout", q.inout},
                              {"depositchq", q.deposited},
                              {"status", "N"},
                              {"rowitem", 1}};
        putRow(s, "tb_chq_chequetrans", row);
        if (QLatin1String(q.state) == QLatin1String("P")) {
            // The direction picks the kind of clearing document: received cheques and issued ones
            // have different doctypes.
            const QString kind = chequeResultKind(*q.inout == 'I' ? ChequeResultDocKind::ReceivedCleared
                                                                  : ChequeResultDocKind::IssuedCleared)
                                     .doctype;
            const QString docno = QStringLiteral("R") + QLatin1String(q.chqno);
            putRow(s, "tb_chq_chequeresult",
                   {{"docno", docno}, {"doctype", kind}, {"docdate", at.addDays(20)}, {"acc_id", "B1"}});
            // The clearing's line is a copy of the cheque's row with only the document's number
            // and kind replaced, so bank, number, amount and direction agree with the cheque: Q2
            // gives RQ2, dated 30 March.
            QVariantMap line = row;
            line["docno"] = docno;
            line["doctype"] = kind;
            putRow(s, "tb_chq_chequeresult_sub", line);
        }
    }
    putRow(s, "tb_chq_depositchq", {{"docno", "DP1"}, {"docdate", at.addDays(15)}, {"acc_id", "B1"}});
    // The two cheques marked as deposited above, entered under one deposit document.
    for (const char* chqno : {"Q1", "Q2"})
        putRow(s, "tb_chq_depositchq_sub",
               {{"docno", "DP1"}, {"chqno", chqno}, {"bankid", "BBL"}, {"amount", money("1.0000")}, {"rowitem", 1}});
    // Dated 10 March, as is the receipt's transfer below: the day before the statement further
    // down begins.
    putRow(s, "tb_chq_depositdraw",
           {{"docno", "D1"}, {"docdate", at}, {"acc_id", "B1"}, {"amount", money("250.2500")}, {"flagstatus", "+"}});
    // Touches both books at once, out of B1 and into B2, with a fee besides; at 12 March it falls
    // within the statement's dates.
    putRow(s, "tb_chq_transfer",
           {{"docno", "T1"},
            {"docdate", at.addDays(2)},
            {"acc_id_out", "B1"},
            {"acc_id_in", "B2"},
            {"amount", money("100.0000")},
            {"fee_account", money("0.0100")}});
    // Tied to receipt RC1 by its posting kind and number, the same pair that cheque Q2 carries.
    putRow(s, "tb_Sys_TransferMoney",
           {{"apprecord", "AR"},
            {"doctype", receipt.postingKind},
            {"bookid", ""},
            {"docno_ref", "RC1"},
            {"docdate_ref", at},
            {"acc_bookid", "B1"},
            {"amount", money("200.0000")},
            {"amount_cenvention", money("0")},
            {"flagstatus", "+"},
            {"rowitem", 1}});

    QVector<TransferRow> items = initialTransferRows();
    for (TransferRow& r : items) {
        r.ticked = true;
        r.option = QStringLiteral("N");
    }
    for (const ItemOutcome& o : runTransfer(items, true))
        ASSERT_EQ(o.status, ItemOutcome::Status::Copied) << o.text().toStdString();

    const rpt::ReportParams none;
    // Functions rather than finished queries, so that each side can build its own from its
    // dialect; those that do not depend on the engine ignore the connection.
    QVector<std::pair<const char*, std::function<rpt::ReportQuery(Connection&)>>> queries;
    for (Side side : {Side::Sales, Side::Purchase}) {
        // The lambdas run after these loops have ended, so they capture by copy; references to the
        // loop variables would dangle by then.
        for (reports::ChequeOrder order : {reports::ChequeOrder::DocumentDate, reports::ChequeOrder::DueDate})
            queries.append({"listing", [=](Connection&) {
                                return reports::ChequeListingDialog::listingQuery(side, order, none);
                            }});
        queries.append(
            {"states", [=](Connection&) { return reports::ChequeStatusDialog::statusQuery(side, 3, none); }});
        // Each result listing belongs to one side, so the test on the side adds it once over the
        // two passes.
        for (const reports::ChequeResultListingDecl& decl : reports::chequeResultListings())
            if (decl.row().side == side)
                queries.append(
                    {"results", [=](Connection&) { return reports::ChequeResultDialog::resultQuery(decl, none); }});
    }
    for (bool byBook : {false, true})
        queries.append(
            {"deposits", [=](Connection&) { return reports::ChequeDepositDialog::depositQuery(byBook, none); }});
    queries.append(
        {"balances", [](Connection& c) { return reports::balanceQuery(c.dialect(), QDate(2024, 12, 31), {}); }});
    // The name in the trace tells the kind of report only; the several listings share one name.
    for (const auto& [name, query] : queries) {
        SCOPED_TRACE(name);
        const QStringList there = rowsOf(src(), query(src()));
        EXPECT_EQ(rowsOf(dst(), query(dst())), there);
    }
    // The statement's columns (each engine orders its lines by a column of its own).
    const QStringList statement{"acc_id",  "acc_name", "bf_term",     "bf_moved", "docno",
                                "docdate", "chqno",    "description", "amountin", "amountout"};
    const auto statementOf = [&](Connection& c) {
        return rowsOf(c, reports::statementQuery(c.dialect(), QDate(2024, 3, 11), QDate(2024, 12, 31), {}), statement);
    };
    const QStringList lines = statementOf(src());
    // A fixed count, so a statement that came out empty or short on both sides would still fail.
    EXPECT_EQ(lines.size(), 6);
    EXPECT_EQ(statementOf(dst()), lines);
    // Nothing compared empty: every cheque, the books and their lines are there.
    EXPECT_EQ(rowsOf(dst(), reports::ChequeStatusDialog::statusQuery(Side::Sales, 3, none)).size(), 3);
    // One row for each of the books B1 and B2.
    EXPECT_EQ(rowsOf(dst(), reports::balanceQuery(dst().dialect(), QDate(2024, 12, 31), {})).size(), 2);
    // The destination's kept bank months are its lines' own: as a rebuild from them makes them.
    const auto [kept, rebuilt] = keptAndRebuiltBankMonths(dst());
    EXPECT_EQ(kept, rebuilt);
    EXPECT_FALSE(kept.isEmpty());
}

// Parameterised tests run only once their suite is instantiated. A further TEST_P on this fixture
// gets the same engine pairs without any change here.
INSTANTIATE_TRANSFER_PAIRS(TransferredReportsTest);
