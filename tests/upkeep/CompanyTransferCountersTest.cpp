// The company transfer's counter rule on the four engine pairs: after the document items
// ran, a new document of every family takes a free number from its series (or book) in
// the destination, the numbers the transfer brought passed over, and a counter already
// past them stays.
#include "documents/bank/BankDocument.h"
#include "documents/cheques/ChequeDeposit.h"
#include "documents/cheques/ChequeRegister.h"
#include "documents/cheques/ChequeResult.h"
#include "documents/debts/BillDocument.h"
#include "documents/debts/DebtDocument.h"
#include "documents/debts/OpeningBalance.h"
#include "documents/debts/SettlementStore.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/orders/OrderDocument.h"
#include "documents/otherincome/OtherIncomeExpense.h"
#include "documents/stock/StockCount.h"
#include "documents/stock/StockDocument.h"
#include "documents/trading/TradingDocument.h"
#include "numbering/DocumentNumbering.h"
#include "postings/PostingSource.h"
#include "runs/LedgerRun.h"
#include "upkeep/TransferPairFixture.h"
#include "upkeep/transfer/CompanyTransfer.h"

#include <functional>

using namespace transfer;

namespace {

// A family: the table its documents are stored in with the columns telling its kind, its
// series, and how a new document of it takes its number (the family's own number source).
// A kind row's series, which every family here has.
struct SeriesOf {
    RuningKind kind;
    SeriesOf(RuningKind k) : kind(k) {}
    // value() throws std::bad_optional_access on an empty optional, so a kind row without a series
    // stops families() at once and no family is built with a made-up one.
    SeriesOf(const std::optional<RuningKind>& k) : kind(k.value()) {}
    // Lets a family's series go straight to series() and cRuning::fGetRuningID, both of which are
    // called with a RuningKind.
    operator RuningKind() const { return kind; }
};

// Filled by position from the brace lists in families(), so the member order matters. The test
// starts every source row of the family from a copy of kind, then adds the number and date; an
// empty map means the table needs no column to tell the kind. Several families may share one
// table.
struct Family {
    const char* name;
    QString table;
    QVariantMap kind;
    SeriesOf series;
    std::function<TakenNumber(Connection&)> take;
};

// Wraps a function that only describes a number source into one that takes a number from it. The
// source is captured by value because the result outlives the loop or call that made it; for the
// same reason the functions passed in must hold copies of their kind, never references to a local.
template <class Source>
std::function<TakenNumber(Connection&)> taking(Source source) {
    return [source](Connection& c) {
        const NumberSource s = source(c);
        return DocumentNumbering(c).take(s, true, QString(), QString());
    };
}

// The order of this list is part of the test: a family's index becomes its document prefix (K0-,
// K1-, ...), the cash sale is looked up by its index, and the last entry is the one whose counter
// starts past its documents. Append or move entries with those three uses in mind.
QVector<Family> families() {
    QVector<Family> v;
    auto trading = [&](const char* name, TradingKind k) {
        // A trading document with nothing but its kind set is enough to ask for its number source,
        // so the connection is not used here.
        v << Family{name, tradingKind(k).table, {}, tradingKind(k).series, taking([k](Connection&) {
                        TradingDocument d;
                        d.kind = k;
                        return d.numberSource();
                    })};
    };
    trading("cash purchase", TradingKind::CashPurchase);
    trading("credit purchase", TradingKind::CreditPurchase);
    trading("purchase increase", TradingKind::PurchaseIncrease);
    trading("purchase return", TradingKind::PurchaseReturn);
    trading("cash sale", TradingKind::CashSale);
    trading("credit sale", TradingKind::CreditSale);
    trading("sales increase", TradingKind::SalesIncrease);
    trading("sales return", TradingKind::SalesReturn);
    for (OrderKind k : {OrderKind::PurchaseOrder, OrderKind::Quotation})
        v << Family{k == OrderKind::Quotation ? "quotation" : "purchase order",
                    orderKind(k).table,
                    {},
                    orderKind(k).series,
                    taking([k](Connection& c) { return OrderDocumentStore(c).numberSource(k); })};
    for (const StockKindRow& r : stockKinds()) {
        const StockKind k = r.kind;
        // Only kinds whose key has a flag get the flag column in their rows. An empty flag is
        // written as "+", the same sign the number source below is asked with, so the stored rows
        // and the number taken speak of the same documents.
        QVariantMap kind;
        if (r.keyHasFlag()) kind[r.flagColumn.toLower()] = r.flag.isEmpty() ? QStringLiteral("+") : r.flag;
        v << Family{"stock document", r.table, kind, r.series, [k](Connection& c) {
                        StockDocumentStore store(c);
                        return DocumentNumbering(c).take(store.numberSource(k, QStringLiteral("+")), true, {}, {});
                    }};
    }
    for (CountKind k : {CountKind::Sheet, CountKind::Result})
        v << Family{"count", countKind(k).table, {}, countKind(k).series, taking([k](Connection& c) {
                        return CountDocumentStore(c).numberSource(k);
                    })};
    for (Side side : {Side::Purchase, Side::Sales}) {
        const OpeningBalanceKind& o = openingBalanceKind(side);
        // Capturing o copies the whole kind row into the lambda although o is a reference here.
        // The number source is put together by hand from that row, with docno as the column
        // searched for numbers.
        v << Family{"opening balance", o.table, {}, o.series, taking([o](Connection&) {
                        NumberSource s;
                        s.series = o.series;
                        s.table = o.table;
                        s.numberColumn = QStringLiteral("docno");
                        return s;
                    })};
        // A side whose bills have no series is left out; the check also makes the dereference on
        // the next line valid.
        if (billKind(side).series)
            v << Family{"bill", billKind(side).table, {}, *billKind(side).series, taking([side](Connection& c) {
                            return BillStore(c, side).numberSource();
                        })};
        v << Family{
            "settlement", settlementKind(side).table, {}, settlementKind(side).series, taking([side](Connection& c) {
                return SettlementStore(c, side).numberSource();
            })};
    }
    // Walks the enum by value, so it relies on the debt kinds running from 0 to kDebtKindCount - 1
    // without gaps.
    for (int i = 0; i < kDebtKindCount; ++i) {
        const DebtKind k = DebtKind(i);
        const DebtKindRow& r = debtKind(k);
        QVariantMap kind{{"apprecord", r.module}};
        // The two creation kinds are told by apprecord alone; the other debt kinds also need their
        // doctype in the row.
        if (k != DebtKind::ReceivableCreation && k != DebtKind::PayableCreation) kind["doctype"] = r.kindCode;
        v << Family{"debt document", r.table, kind, r.series, [k](Connection& c) {
                        DebtDocumentStore store(c);
                        return DocumentNumbering(c).take(store.numberSource(k), true, {}, {});
                    }};
    }
    for (auto d : {postings::ChequeDirection::Received, postings::ChequeDirection::Issued}) {
        const bool in = d == postings::ChequeDirection::Received;
        v << Family{"cheque register",
                    QStringLiteral("tb_chq_chequetrans"),
                    {{"apprecord", postings::module::Cheque},
                     {"doctype", kRegisterKind},
                     {"inout", in ? "I" : "O"},
                     {"bookid", ""}},
                    in ? rkCHQ02 : rkCHQ05,
                    taking([d](Connection& c) { return ChequeRegisterStore(c, d).numberSource(); })};
    }
    v << Family{"cheque deposit", QStringLiteral("tb_chq_depositchq"), {}, rkCHQ01, taking([](Connection& c) {
                    return ChequeDepositStore(c).numberSource();
                })};
    for (ChequeResultDocKind k : chequeResultKinds())
        v << Family{"cheque result",
                    QStringLiteral("tb_chq_chequeresult"),
                    {{"doctype", chequeResultKind(k).doctype}},
                    chequeResultKind(k).series,
                    taking([k](Connection& c) { return ChequeResultStore(c).numberSource(k); })};
    for (BankKind k : bankKinds()) {
        QVariantMap kind;
        // A bank kind without a flag gets an empty map, so its rows carry no flagstatus.
        if (bankKind(k).hasFlag()) kind["flagstatus"] = bankKind(k).flag;
        v << Family{"bank document", bankKind(k).table, kind, bankKind(k).series,
                    taking([k](Connection& c) { return BankDocumentStore(c).numberSource(k); })};
    }
    for (const OtherKindRow& r : otherKinds()) {
        const OtherKind k = r.kind;
        v << Family{"other income", r.table, {{"apprecord", otherIncomeModule()}}, r.series, taking([k](Connection& c) {
                        return OtherIncomeExpenseStore(c).numberSource(k);
                    })};
    }
    return v;
}

class CompanyTransferCountersTest : public TransferPairTest {
protected:
    // Ticks every item but T1 with the same option and runs the transfer. T1 stays unticked, which
    // is why the callers skip it when they check that each outcome is Copied.
    QVector<ItemOutcome> runAll(const QString& option, bool link) {
        QVector<TransferRow> rows = initialTransferRows();
        for (TransferRow& r : rows)
            if (r.key != "T1") {
                r.ticked = true;
                r.option = option;
            }
        return runTransfer(rows, link);
    }
    // Replaces the destination's counter row for a series; deleting first means it works whether
    // or not a row is there. Despite its name, lastdocno holds the next number to give: with 0009
    // set here and documents up to 0005, the test expects 0009 itself to be taken.
    void series(RuningKind k, const QString& next) {
        const QString id = cRuning::fGetRuningID(k);
        dst().Execute("DELETE FROM tb_sys_docruning WHERE id = ?", {id});
        dst().Execute("INSERT INTO tb_sys_docruning (id, name, pattern, lastdocno, running_yn) VALUES (?, ?, '', ?, 1)",
                      {id, id, next});
    }
};

}  // namespace

// Five documents of every family come numbered where the destination's series stands; a
// new document then takes the sixth number. The journal copy of a sale's staged voucher
// moves its book likewise. A counter already past what came stays where it is.
TEST_P(CompanyTransferCountersTest, NewDocumentsTakeFreeNumbersAfterTheTransfer) {
    const QVector<Family> all = families();
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "link" : "no link");
        // Both rounds run on the same pair of databases, so each starts by emptying the tables on
        // both sides. Otherwise the first round's documents and book would still be there in the
        // second.
        for (Connection* c : {&src(), &dst()}) {
            for (const Family& f : all) c->Execute(QStringLiteral("DELETE FROM ") + f.table);
            for (const char* t : {"tb_gl_trans", "tb_gl_trans2plm", "tb_gl_book"})
                c->Execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        for (int i = 0; i < all.size(); ++i) {
            const Family& f = all[i];
            // The index keeps the numbers of families sharing a table apart, and a number taken
            // from the wrong series shows at once by its prefix.
            const QString prefix = QStringLiteral("K%1-").arg(i);
            // The last family's counter already stands past its documents.
            series(f.series, prefix + (i == all.size() - 1 ? QStringLiteral("0009") : QStringLiteral("0001")));
            for (int n = 1; n <= 5; ++n) {
                QVariantMap row = f.kind;
                row["docno"] = prefix + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
                row["docdate"] = QDateTime(QDate(2024, 3, n), QTime(9, 0));
                if (f.table == "tb_chq_chequetrans") row["chqno"] = QStringLiteral("Q%1").arg(n);
                putRow(src(), f.table, row);
            }
        }
        // The cash sales' staged vouchers, posted in the book GS.
        dst().Execute(
            "INSERT INTO tb_gl_book (bookid, bookname, runyn, prefix, docno) VALUES ('GS', 'ขาย', 1, 'SV', '01')");
        // The position of "cash sale" in families(), after the four purchase kinds at 0 to 3. If
        // the list changes there, this must follow, or the vouchers below would refer to another
        // family's documents.
        const int cashSale = 4;
        for (int n = 1; n <= 5; ++n) {
            // For n = 3 this gives document K4-0003 and voucher SV03. The staged row points to the
            // document by docno_ref and shares its book and voucher number with the journal row.
            const QString docno = QStringLiteral("K%1-%2").arg(cashSale).arg(n, 4, 10, QLatin1Char('0'));
            const QString voucher = QStringLiteral("SV%1").arg(n, 2, 10, QLatin1Char('0'));
            putRow(src(), "tb_gl_trans2plm",
                   {{"app_rec", "SAL"},
                    {"doctype", tradingKind(TradingKind::CashSale).stockType},
                    {"docno_ref", docno},
                    {"bookid", "GS"},
                    {"docno", voucher}});
            putRow(src(), "tb_gl_trans",
                   {{"apprecord", "SAL"}, {"bookid", "GS"}, {"docno", voucher}, {"docdate", QDate(2024, 3, n)}});
        }

        const QVector<ItemOutcome> out = runAll(QStringLiteral("N"), link);
        for (const ItemOutcome& o : out) {
            if (o.key == "T1") continue;
            ASSERT_EQ(o.status, ItemOutcome::Status::Copied) << o.key.toStdString() << o.text().toStdString();
        }
        for (int i = 0; i < all.size(); ++i) {
            const Family& f = all[i];
            SCOPED_TRACE(std::string(f.name) + " " + cRuning::fGetRuningID(f.series).toStdString());
            const QString prefix = QStringLiteral("K%1-").arg(i);
            // A refusal is recorded as a failure without ending the test, so the remaining
            // families are still checked.
            try {
                const TakenNumber n = f.take(dst());
                // The transfer brought 0001 to 0005 and the counter stood at 0001, so 0006 is the
                // first free number. The last family's counter at 0009 is already past 0005 and
                // must neither fall back to 0006 nor move on.
                EXPECT_EQ(n.number, prefix + (i == all.size() - 1 ? QStringLiteral("0009") : QStringLiteral("0006")));
            } catch (const NumberRefused& r) {
                ADD_FAILURE() << "refused: " << r.message.toStdString();
            }
        }
        // The book was set up at 01 and vouchers SV01 to SV05 came with the transfer, so the next
        // one is SV06, with links or without.
        JournalVoucher v;
        v.book = QStringLiteral("GS");
        EXPECT_EQ(DocumentNumbering(dst()).take(v.numberSource(), true, {}, {}).number, QStringLiteral("SV06"));
    }
}

// A document saved in the destination after the transfer takes a version past every stamp the
// source's counter gave: its counter at 54, past the largest version it keeps (48: the
// document saved at 54 was deleted before the transfer, and a window may show it still),
// whatever the destination's counter stood at.
TEST_P(CompanyTransferCountersTest, NewDocumentsTakeVersionsPastTheSourcesCounter) {
    const QString table = tradingKind(TradingKind::CreditSale).table;
    for (Connection* c : {&src(), &dst()}) c->Execute(QStringLiteral("DELETE FROM ") + table);
    putRow(src(), table,
           {{"docno", QStringLiteral("CS-0001")},
            {"docdate", QDateTime(QDate(2024, 3, 1), QTime(9, 0))},
            {"docversion", 48}});
    // Puts the source's counter at 54 while its only document in this table keeps 48, so the two
    // can be told apart in the last check.
    schema::keepVersionStampsAhead(src(), 54);
    const auto nextStamp = [&] {
        Transaction tx(dst());
        return dst().Scalar(QStringLiteral("SELECT ") + dst().versionStamp()).toLongLong();
    };
    // A precondition: if the destination already gave stamps of 48 or more, the final check could
    // pass without the transfer having moved its counter.
    ASSERT_LT(nextStamp(), 48);
    for (const ItemOutcome& o : runAll(QStringLiteral("N"), false)) {
        if (o.key == "T1") continue;
        ASSERT_EQ(o.status, ItemOutcome::Status::Copied) << o.key.toStdString() << o.text().toStdString();
    }
    // The copied document keeps its own version and is not stamped anew in the destination.
    EXPECT_EQ(dst().Scalar(QStringLiteral("SELECT docversion FROM %1 WHERE docno = 'CS-0001'").arg(table)).toLongLong(),
              48);
    // Going only past the largest version copied would give 49 and fail here; the stamp has to
    // pass the source's counter, so 55 is the lowest that will do.
    EXPECT_GT(nextStamp(), 54);
}

// Runs both tests above on each engine pair; a TEST_P body does not run until its suite is
// instantiated.
INSTANTIATE_TRANSFER_PAIRS(CompanyTransferCountersTest);
