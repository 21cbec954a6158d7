// A company transferred on the four engine pairs keeps a sale's staged voucher postable:
// the journal transfer and the posting give the destination the journal the source gets
// from the same runs.
#include "core/Decimal.h"
#include "db/DbValue.h"
#include "documents/trading/TradingKinds.h"
#include "ledger/LedgerRuns.h"
#include "runs/LedgerRun.h"
#include "support/OpenPeriods.h"
#include "upkeep/TransferPairFixture.h"
#include "upkeep/transfer/CompanyTransfer.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace transfer;

namespace {

// The parse result is dereferenced without a check, so the text must be a valid decimal number.
// The amount is bound as a Decimal and never passes through a double.
QVariant money(const char* text) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(text))); }

// The company's own periods: no item copies them.
void periods(Connection& c) { openPeriods(c, monthlyPeriods(QDate(2024, 1, 1))); }

// The journal as text, numbers exact, dates as dates.
QStringList journal(Connection& c) {
    // One entry for each voucher line, with the header fields repeated on it. A header without
    // lines gives no entry, because the join is an inner one.
    QStringList out;
    // The order by book, number and row item makes the lists of two databases comparable whatever
    // order their rows were stored in.
    QSqlQuery q = c.Query(
        "SELECT h.apprecord, h.bookid, h.docno, h.docdate, h.postgl, s.accno, s.amountdr, s.amountcr, s.rowitem "
        "FROM tb_gl_trans h JOIN tb_gl_transsub s ON s.bookid = h.bookid AND s.docno = h.docno "
        "ORDER BY h.bookid, h.docno, s.rowitem");
    // Dates, integers and amounts go through the conversion helpers before they become text, so a
    // column that two drivers return in different types still compares equal.
    while (q.next())
        out << QStringList{q.value(0).toString(),
                           q.value(1).toString(),
                           q.value(2).toString(),
                           toDatetime(q.value(3)).date().toString(Qt::ISODate),
                           QString::number(toInteger(q.value(4))),
                           q.value(5).toString(),
                           decimalFromDb(q.value(6)).toString(),
                           decimalFromDb(q.value(7)).toString(),
                           QString::number(toInteger(q.value(8)))}
                   .join(QLatin1Char('|'));
    return out;
}

// Adds nothing to the pair fixture; it only gives these tests a suite name of their own for TEST_P
// and the instantiation.
class TransferredStagedVoucherTest : public TransferPairTest {};

}  // namespace

TEST_P(TransferredStagedVoucherTest, ACopiedStagedVoucherPosts) {
    Connection& s = src();
    // Each account number serves as its own name. Flag 0 makes both of them detail accounts.
    for (const char* a : {"1110", "4100"})
        s.Execute("INSERT INTO tb_gl_accchart (accno, accname, level_acc, typeid, flag) VALUES (?, ?, 1, 1, 0)",
                  {a, a});
    const TradingKindRow& sale = tradingKind(TradingKind::CashSale);
    s.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES ('S1', '2024-03-15')").arg(sale.table));
    // The staged header points back to the sale through docno_ref, and its doctype is the sale
    // kind's stockType. The lines below repeat the same keys.
    s.Execute(
        "INSERT INTO tb_gl_trans2plm (app_rec, doctype, bookid, docno, docno_ref, docdate, description) "
        "VALUES ('SAL', ?, 'SB', 'SV001', 'S1', '2024-03-15', 'ขายสด S1')",
        {sale.stockType});
    int row = 0;
    // Two lines of the same amount, one with drcr 1 and one with drcr 2. The amount has eleven
    // digits before the point and four after it, so lost precision would show in the journal text.
    // The row items become 1 and 2.
    for (const auto& [drcr, accno] : {std::pair{1, "1110"}, std::pair{2, "4100"}})
        s.Execute(
            "INSERT INTO tb_gl_transsub2plm (app_rec, doctype, bookid, docno, docno_ref, accno, amount, drcr, rowitem) "
            "VALUES ('SAL', ?, 'SB', 'SV001', 'S1', ?, ?, ?, ?)",
            {sale.stockType, accno, money("99999999999.9999"), drcr, ++row});
    // Both companies get the same periods before either run, because the transfer does not bring
    // them.
    periods(s);
    periods(dst());

    QVector<TransferRow> items = initialTransferRows();
    // Ticks the whole initial list and gives each row the same option, so the voucher travels
    // together with the accounts and the sale it refers to.
    for (TransferRow& r : items) {
        r.ticked = true;
        r.option = QStringLiteral("N");
    }
    // A failed item ends the test here, with the item's own text, since comparing the journals
    // would then tell nothing.
    for (const ItemOutcome& o : runTransfer(items, true))
        ASSERT_EQ(o.status, ItemOutcome::Status::Copied) << o.text().toStdString();

    // The same runs on each company: the sales' staged vouchers into the journal, then posted.
    const auto postOn = [](Connection& c) {
        // The range covers the whole of 2024 and so takes in the voucher's date, 2024-03-15.
        TransferOptions o;
        o.modules = {QStringLiteral("SAL")};
        o.dateFrom = {2024, 1, 1};
        o.dateTo = {2024, 12, 31};
        QMap<QString, int> moved;
        LedgerRun move(c, QStringLiteral("gl_transfer"), 1);
        // EXPECT is used in this lambda because it returns a value, and the ASSERT macros work
        // only in functions returning void.
        EXPECT_EQ(move.run([&] { moved = transferJournal(move, o, nullptr).written; }), RunOutcome::Done)
            << move.message().toStdString();
        // A module missing from the map reads as 0, so a voucher that was not moved fails here.
        EXPECT_EQ(moved.value(QStringLiteral("SAL")), 1);
        PostResult posted;
        LedgerRun post(c, QStringLiteral("gl_post"), 1);
        // Posting has to follow the move, which is what puts the voucher into the journal.
        EXPECT_EQ(post.run([&] { posted = postVouchers(post, {}, true); }), RunOutcome::Done)
            << post.message().toStdString();
        EXPECT_EQ(posted.posted, 1);
        EXPECT_TRUE(posted.problems.isEmpty());
        return journal(c);
    };
    // The source runs first and its journal becomes the reference. The check for two lines
    // matters, because two empty journals would also compare equal.
    const QStringList there = postOn(src());
    ASSERT_EQ(there.size(), 2);
    EXPECT_EQ(postOn(dst()), there);
}

INSTANTIATE_TRANSFER_PAIRS(TransferredStagedVoucherTest);
