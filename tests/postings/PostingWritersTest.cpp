/*
 * Saves, finds and removes the postings of a document through their writers, and checks that each
 * document keeps exactly its own rows. samplePostings builds a predictable set of values from a
 * source and a version, save writes it, stored reads it back in the same shape, and the comparison
 * of Postings shows a difference in a field or a row. The tests share the fixture's connection,
 * and the writers need a Transaction open on it, so the tests open one around their writes. Some
 * tests also trace the statements sent and read the engine's plan for them, with separate branches
 * for PostgreSQL and SQLite.
 */
#include "postings/ChequeWriter.h"
#include "postings/DebtRowWriter.h"
#include "postings/DocumentPostings.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/StockMovementWriter.h"
#include "postings/TaxRowWriter.h"
#include "postings/TransferWriter.h"
#include "support/CompanyDbFixture.h"
#include "support/SentStatements.h"

#include <QRegularExpression>

#include <functional>
#include <optional>

using namespace postings;

namespace {

// The text must be a valid number, because the parse result is dereferenced with no check. Amounts
// come from text and not from a double, so that 12.3456 is exact.
Decimal money(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Everything one document posts. Amounts and texts change with the version, so that a
// document saved again is told from the first save.
struct Postings {
    StockMovement stock;
    StagedVoucher voucher;
    QVector<TaxRow> tax;
    QVector<ChequeRow> cheques;
    QVector<TransferRow> transfers;
    // Empty for a document without a debt record: save then skips the debt writer and stored
    // doesn't look for one.
    std::optional<DebtRow> debt;
    // Compares member by member, and the lists row by row in order, so a row that comes back in
    // another place counts as a difference.
    friend bool operator==(const Postings&, const Postings&) = default;
};

// Depends on its arguments alone, so a test can call it again for the expected value and needn't
// keep what it saved. The version also sets the number of rows: version 1 has two stock lines, one
// cheque and one transfer, version 2 has three, two and two.
Postings samplePostings(const PostingSource& s, int version, bool withDebt) {
    // Module and kind go into the texts, so that rows mixed up between two sources of the same
    // number show in the comparison. A sale of kind SC at version 1 gives SALSC1.
    const QString tag = s.module + s.kind + QString::number(version);
    // The version is the day of the month, so it must lie between 1 and 31 for the date to be
    // valid.
    const QDate date(2024, 3, version);
    Postings p;
    p.stock.docdate = date;
    p.stock.personid = QStringLiteral("P1");
    p.stock.description = QStringLiteral("เอกสาร ") + tag;
    p.stock.effect = s.module == module::Purchase ? StockEffect::In : StockEffect::Out;
    p.stock.emprec = QStringLiteral("E1");
    // Version 1 gives PR1 with quantity 1 and amount 12.3456, and PR2 with quantity 2 and amount
    // 24.6912. Four decimals must survive the way to the database and back.
    for (int i = 1; i <= version + 1; ++i)
        p.stock.lines << StockLine{QStringLiteral("PR%1").arg(i), tag,        QStringLiteral("S1"),
                                   QStringLiteral("U1"),          Decimal(i), money("12.3456"),
                                   money("12.3456") * Decimal(i)};

    p.voucher.book = s.book;
    p.voucher.branchid = QStringLiteral("00000");
    p.voucher.docdate = date;
    p.voucher.docno = QStringLiteral("JV-") + tag;
    p.voucher.description = tag;
    // The same amount stands on the debit of the first line and the credit of the second, so the
    // voucher balances: 2140.02 on either side at version 2.
    const Decimal amount = money("1070.01") * Decimal(version);
    p.voucher.lines = {VoucherLine{QStringLiteral("1100"), QStringLiteral("เงินสด"), amount, {}, {}, {}, {}, false},
                       VoucherLine{QStringLiteral("4100"), QStringLiteral("ขาย"), {}, amount, {}, {}, {}, false}};

    TaxRow t;
    t.taxno = QStringLiteral("T-") + tag;
    t.taxdate = date;
    t.personid = QStringLiteral("P1");
    t.description = tag;
    t.taxMonth = 3;
    t.taxYear = 2024;
    t.vatRate = Decimal(7);
    // At version 2 the amount is 2000.02 and the total 2070.0207, since the tax below is the same
    // at every version.
    t.amount = money("1000.01") * Decimal(version);
    t.vat = money("70.0007");
    t.total = t.amount + t.vat;
    t.side = s.module == module::Purchase ? Side::Purchase : Side::Sales;
    t.emprec = QStringLiteral("E1");
    p.tax << t;

    // Odd rows are received and even ones issued, and the transfer's flow follows the cheque's
    // direction. Version 1 therefore has only an incoming row, and version 2 has one of each.
    for (int i = 1; i <= version; ++i) {
        ChequeRow c;
        c.direction = i % 2 ? ChequeDirection::Received : ChequeDirection::Issued;
        c.docdate = date;
        c.personid = QStringLiteral("P1");
        c.bankid = QStringLiteral("BBL");
        c.chqno = QStringLiteral("C%1-").arg(i) + tag;
        c.chqdate = date.addDays(30);
        // Nothing is settled yet, so the remaining amount equals the cheque's own: 500.5 for the
        // first, 1001 for the second.
        c.amount = c.remain = money("500.5") * Decimal(i);
        c.description = tag;
        p.cheques << c;
        // The last field is true for the first row alone, so from version 2 on both of its values
        // are stored and read back.
        p.transfers << TransferRow{date,
                                   QStringLiteral("B-01"),
                                   money("250.25") * Decimal(i),
                                   Decimal(30),
                                   c.direction == ChequeDirection::Issued ? MoneyFlow::Out : MoneyFlow::In,
                                   i == 1};
    }
    // The debt record repeats the tax row's number, date, month, year and amounts, and falls due
    // 30 days after the document, in step with its credit term.
    if (withDebt) {
        DebtRow d;
        d.party = s.module == module::Purchase ? Side::Purchase : Side::Sales;
        d.record = DebtRecord::Creation;
        d.docdate = date;
        d.sendno = tag;
        d.taxno = t.taxno;
        d.taxdate = date;
        d.taxMonth = 3;
        d.taxYear = 2024;
        d.personid = QStringLiteral("P1");
        d.duedate = date.addDays(30);
        d.creditTerm = 30;
        // All three take the amount before tax; the tax itself is kept apart in amountVat.
        d.total = d.afterDiscount = d.baseVat = t.amount;
        d.amountVat = t.vat;
        d.vatRate = Decimal(7);
        p.debt = d;
    }
    return p;
}

// Stock movement, staged voucher, tax rows, cheques, transfers and debt record, in the
// order a document's save writes them.
const char* const kWriterTables[] = {"tb_ic_warehouse_sub", "tb_gl_transsub2plm",   "tb_vat_doctax",
                                     "tb_chq_chequetrans",  "tb_Sys_TransferMoney", "tb_ar_createar"};

// Gives the tests a company database with its connection, and helpers that treat all the postings
// of a document as one value. The helpers open no transaction of their own: a test decides what is
// committed together.
class PostingWritersTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base only returns from its own SetUp, so it has to be
        // asked for here; otherwise buildCompany would run without a usable database.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }

    // Must be called inside a transaction. Each writer replaces what the source had stored before,
    // so the same call serves for a first save and for a later one. The order matches
    // kWriterTables.
    void save(const PostingSource& s, const Postings& p) {
        StockMovementWriter(conn).write(s, p.stock);
        StagedVoucherWriter(conn).write(s, p.voucher);
        TaxRowWriter(conn).write(s, p.tax);
        ChequeWriter(conn).write(s, p.cheques);
        TransferWriter(conn).write(s, p.transfers);
        // Without a debt record its writer isn't called at all, so this neither writes nor removes
        // one.
        if (p.debt) DebtRowWriter(conn).write(s, *p.debt);
    }

    // The postings passed in serve only to tell whether there is a debt record and which one; the
    // rest of what goes is found by the source.
    void remove(const PostingSource& s, const Postings& p) {
        // The five flags ask for every kind but the debt record, which is left alone as long as
        // its party is empty.
        PostingKinds all{true, true, true, true, true, std::nullopt, DebtRecord::Creation};
        if (p.debt) {
            all.debtParty = p.debt->party;
            all.debtRecord = p.debt->record;
        }
        removeDocumentPostings(conn, s, all);
    }

    // What is stored for the source, in the shape of the sample (an empty shape when
    // nothing is stored).
    Postings stored(const PostingSource& s, const Postings& shape) {
        Postings p;
        // A movement that isn't found becomes a default one, so that a removed document compares
        // equal to an empty Postings.
        p.stock = StockMovementWriter(conn).find(s).value_or(StockMovement{});
        const QVector<StagedVoucher> vouchers = StagedVoucherWriter(conn).find(s);
        // A source may have one staged voucher at most. A second one fails the test here, and the
        // comparison goes on with the first.
        EXPECT_LE(vouchers.size(), 1);
        if (!vouchers.isEmpty()) p.voucher = vouchers.first();
        p.tax = TaxRowWriter(conn).find(s);
        p.cheques = ChequeWriter(conn).find(s);
        p.transfers = TransferWriter(conn).find(s);
        // The debt record is looked up by party and record type as well as by source, and the
        // shape supplies both. If the shape has none, a stored debt record isn't looked for.
        if (shape.debt) p.debt = DebtRowWriter(conn).find(s, shape.debt->party, shape.debt->record);
        return p;
    }

    // Turns every row of the document and posting tables into text marked with its table's name,
    // so that two snapshots are equal only if no row was added, lost or changed between them.
    QStringList snapshot() {
        QStringList all;
        for (const char* t :
             {"tb_ar_bill", "tb_ic_warehouse", "tb_ic_warehouse_sub", "tb_gl_trans2plm", "tb_gl_transsub2plm",
              "tb_vat_doctax", "tb_chq_chequetrans", "tb_Sys_TransferMoney", "tb_ar_createar"}) {
            QStringList rows = rowsOf(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
            // A SELECT without ORDER BY promises no row order, so the rows are sorted to keep two
            // reads of the same content equal.
            rows.sort();
            for (const QString& r : rows) all << QLatin1String(t) + QLatin1Char(':') + r;
        }
        return all;
    }

    // Every insert into and update of the table fails until stopFailing (a writer adds rows
    // or changes its stored ones in place).
    void failWritesInto(const QString& table) {
        // PostgreSQL needs a function for a trigger to call, and one trigger can cover both
        // events. Deletes still work, so a writer may remove earlier rows before it fails.
        if (isPg()) {
            // OR REPLACE lets the next table use the same statement, because stopFailing drops the
            // trigger and leaves the function.
            conn.Execute(
                QStringLiteral("CREATE OR REPLACE FUNCTION test_fail() RETURNS trigger AS "
                               "$$ BEGIN RAISE EXCEPTION 'injected'; END $$ LANGUAGE plpgsql"));
            conn.Execute(QStringLiteral("CREATE TRIGGER test_fail BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW "
                                        "EXECUTE FUNCTION test_fail()")
                             .arg(table));
        } else {
            // An SQLite trigger takes a single event, so there are two, test_fail_INSERT and
            // test_fail_UPDATE. Their names don't include the table.
            for (const char* event : {"INSERT", "UPDATE"})
                conn.Execute(QStringLiteral("CREATE TRIGGER test_fail_%1 BEFORE %1 ON %2 "
                                            "BEGIN SELECT RAISE(ABORT, 'injected'); END")
                                 .arg(QLatin1String(event), table));
        }
    }
    // Takes the table given to failWritesInto. On SQLite it must run before another table is made
    // to fail, because trigger names are shared by the whole database and the next CREATE TRIGGER
    // would clash.
    void stopFailing(const QString& table) {
        if (isPg()) {
            conn.Execute(QStringLiteral("DROP TRIGGER test_fail ON %1").arg(table));
        } else {
            for (const char* event : {"INSERT", "UPDATE"})
                conn.Execute(QStringLiteral("DROP TRIGGER test_fail_%1").arg(QLatin1String(event)));
        }
    }
};

// Tries both actions on each of the three documents, six rounds in all. After a round the document
// acted on must hold what the action returned, and the other two must still be at version 1.
TEST_P(PostingWritersTest, DocumentsSharingANumberKeepTheirOwnRows) {
    // A cash sale, a credit sale of the same module and a cash purchase, all numbered 0001
    // in the same book.
    const PostingSource cashSale{module::Sales, QStringLiteral("SC"), QStringLiteral("0001"), QStringLiteral("JV")};
    const PostingSource creditSale{module::Sales, QStringLiteral("SD"), QStringLiteral("0001"), QStringLiteral("JV")};
    const PostingSource cashPurchase{module::Purchase, QStringLiteral("PC"), QStringLiteral("0001"),
                                     QStringLiteral("JV")};
    const struct {
        PostingSource source;
        bool debt;
    } documents[] = {{cashSale, false}, {creditSale, true}, {cashPurchase, true}};

    // An action returns the postings its document should hold afterwards, or an empty optional
    // when nothing should be left.
    const struct {
        const char* what;
        std::function<std::optional<Postings>(const PostingSource&, bool)> act;  // what the document then holds
    } actions[] = {
        {"saved again",
         [&](const PostingSource& s, bool debt) {
             const Postings p = samplePostings(s, 2, debt);
             save(s, p);
             return std::optional<Postings>(p);
         }},
        {"deleted",
         [&](const PostingSource& s, bool debt) {
             // Only the debt party and record of this sample matter to the removal, so its version
             // makes no difference.
             remove(s, samplePostings(s, 1, debt));
             return std::optional<Postings>();
         }},
    };

    for (const auto& action : actions) {
        for (const auto& acted : documents) {
            SCOPED_TRACE(std::string(action.what) + " " + acted.source.kind.toStdString());
            {
                // Saves all three at version 1 again before every round. This brings back a
                // document deleted in the round before and replaces one left at version 2, so no
                // round depends on another.
                Transaction tx(conn);
                for (const auto& d : documents) save(d.source, samplePostings(d.source, 1, d.debt));
                tx.commit();
            }
            std::optional<Postings> now;
            {
                Transaction tx(conn);
                now = action.act(acted.source, acted.debt);
                tx.commit();
            }
            for (const auto& d : documents) {
                SCOPED_TRACE(d.source.kind.toStdString());
                const Postings first = samplePostings(d.source, 1, d.debt);
                // Where nothing should be left, the expected value is a default Postings, which is
                // what stored gives when its lookups find nothing.
                const Postings expected = d.source == acted.source ? now.value_or(Postings{}) : first;
                EXPECT_TRUE(stored(d.source, first) == expected);
            }
        }
    }
}

// A journal voucher's number is counted per book: the tax, cheque and transfer rows of
// 0001 in two books are apart. A sale's rows carry no book, so a staged voucher moved to
// another book still finds them.
TEST_P(PostingWritersTest, JournalRowsAreKeptPerBookOtherRowsAcrossBooks) {
    const PostingSource general{module::Ledger, QStringLiteral("GL"), QStringLiteral("0001"), QStringLiteral("JV")};
    // The same source in every part but its book, PV instead of JV, so nothing else can keep the
    // two sets of rows apart.
    const PostingSource payments = [&] {
        PostingSource p = general;
        p.book = QStringLiteral("PV");
        return p;
    }();
    // samplePostings puts the book in the voucher only, so the tax and cheque rows of the two
    // books would be equal. The letter added to their numbers tells them apart.
    const auto rows = [](const PostingSource& s, const char* tag) {
        Postings p = samplePostings(s, 2, false);
        p.tax[0].taxno += QLatin1String(tag);
        for (ChequeRow& c : p.cheques) c.chqno += QLatin1String(tag);
        return p;
    };
    const auto write = [&](const PostingSource& s, const Postings& p) {
        TaxRowWriter(conn).write(s, p.tax);
        ChequeWriter(conn).write(s, p.cheques);
        TransferWriter(conn).write(s, p.transfers);
    };
    const Postings a = rows(general, "A");
    Postings b = rows(payments, "B");
    // Transfer rows have no number to mark, so the books differ in their count: two rows in the
    // first and one in the second.
    b.transfers.removeLast();
    {
        // The first book is written again after the second, and then removed. If either step
        // matched rows without regard to the book, it would take the second book's rows with it.
        Transaction tx(conn);
        write(general, a);
        write(payments, b);
        write(general, a);
        TaxRowWriter(conn).remove(general);
        ChequeWriter(conn).remove(general);
        TransferWriter(conn).remove(general);
        tx.commit();
    }
    EXPECT_TRUE(TaxRowWriter(conn).find(payments) == b.tax);
    EXPECT_TRUE(ChequeWriter(conn).find(payments) == b.cheques);
    EXPECT_TRUE(TransferWriter(conn).find(payments) == b.transfers);
    EXPECT_TRUE(ChequeWriter(conn).find(general).isEmpty());

    // The other half of the rule: a sale, written under book JV and then looked up under other
    // books.
    const PostingSource sale{module::Sales, QStringLiteral("SC"), QStringLiteral("0001"), QStringLiteral("JV")};
    const Postings p = samplePostings(sale, 1, false);
    {
        Transaction tx(conn);
        write(sale, p);
        tx.commit();
    }
    // One other book and an empty one. Both must lead to the rows written under JV, since the book
    // is no part of the key for a sale.
    for (const QString& book : {QStringLiteral("SV"), QString()}) {
        PostingSource moved = sale;
        moved.book = book;
        EXPECT_TRUE(TaxRowWriter(conn).find(moved) == p.tax);
        EXPECT_TRUE(ChequeWriter(conn).find(moved) == p.cheques);
        EXPECT_TRUE(TransferWriter(conn).find(moved) == p.transfers);
    }
    // DISTINCT leaves a single value, the empty text, so the JV of the sale wasn't stored in its
    // cheque rows.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT DISTINCT bookid FROM tb_chq_chequetrans WHERE apprecord = 'SAL'")),
              QStringList{QString()});
}

// Stores version 1, then tries to save version 2 once for each table that can fail and once with a
// failure after all the writers. Every attempt must leave the rows exactly as version 1 left them.
TEST_P(PostingWritersTest, AFailureInAnyWriterLeavesTheWholeDocumentAsItWas) {
    const PostingSource s{module::Sales, QStringLiteral("SD"), QStringLiteral("0002"), QStringLiteral("JV")};
    // The document's own row and its postings are written in one transaction. The row is deleted
    // and inserted again, so the same function works for the first version and the second.
    auto saveDocument = [&](int version) {
        Transaction tx(conn);
        conn.Execute(QStringLiteral("DELETE FROM tb_ar_bill WHERE docno = ?"), {s.docno});
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_bill (docno, description, amount) VALUES (?, ?, ?)"),
                     {s.docno, QStringLiteral("v%1").arg(version), QVariant::fromValue(Decimal(version))});
        save(s, samplePostings(s, version, true));
        tx.commit();
    };
    saveDocument(1);
    const QStringList before = snapshot();

    QStringList failures;
    for (const char* t : kWriterTables) failures << QString::fromLatin1(t);
    failures << QString();  // every writer succeeds; the save fails after them
    for (const QString& table : failures) {
        SCOPED_TRACE(table.isEmpty() ? std::string("after the writers") : table.toStdString());
        // The triggers are made outside the transaction below. Its rollback therefore doesn't
        // remove them, and stopFailing has to.
        if (!table.isEmpty()) failWritesInto(table);
        bool failed = false;
        try {
            // Declared inside the try block, so that it is destroyed, and the uncommitted work
            // undone, before the handler and the checks after it run.
            Transaction tx(conn);
            // Changes the document's row before any writer runs, so even a failure in the first
            // writer has something to undo.
            conn.Execute(QStringLiteral("UPDATE tb_ar_bill SET description = 'v2' WHERE docno = ?"), {s.docno});
            save(s, samplePostings(s, 2, true));
            // All the writers have written by now, so this round shows that success in each of
            // them doesn't make the save final before the commit.
            if (table.isEmpty()) throw std::runtime_error("the number cannot be advanced");
            tx.commit();
        } catch (const std::exception&) {
            failed = true;
        }
        EXPECT_TRUE(failed);
        // A transaction left open would hide the partial save from this check and make the next
        // round start inside it.
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_EQ(snapshot(), before);
        if (!table.isEmpty()) stopFailing(table);
    }
    // With nothing failing, the same save goes through.
    saveDocument(2);
    EXPECT_TRUE(stored(s, samplePostings(s, 2, true)) == samplePostings(s, 2, true));
}

TEST_P(PostingWritersTest, WritersRefuseToWorkOutsideATransactionOrWithoutASource) {
    const PostingSource s{module::Sales, QStringLiteral("SC"), QStringLiteral("0003"), QStringLiteral("JV")};
    const Postings p = samplePostings(s, 1, true);
    // One signature for every call, so that the loop below can pass each of them a good source or
    // a partial one.
    const std::function<void(const PostingSource&)> writes[] = {
        [&](const PostingSource& x) { StockMovementWriter(conn).write(x, p.stock); },
        [&](const PostingSource& x) { StagedVoucherWriter(conn).write(x, p.voucher); },
        [&](const PostingSource& x) { TaxRowWriter(conn).write(x, p.tax); },
        [&](const PostingSource& x) { ChequeWriter(conn).write(x, p.cheques); },
        [&](const PostingSource& x) { TransferWriter(conn).write(x, p.transfers); },
        [&](const PostingSource& x) { DebtRowWriter(conn).write(x, *p.debt); },
        [&](const PostingSource& x) { StagedVoucherWriter(conn).remove(x); },
        [&](const PostingSource& x) { TaxRowWriter(conn).remove(x); },
    };
    const QStringList before = snapshot();
    for (const auto& write : writes) {
        // The source is complete, so the missing transaction is the only reason to refuse. That
        // matters because invalid_argument is itself a logic_error and would pass this check too.
        EXPECT_THROW(write(s), std::logic_error);
        // Opened only after the first check, and never committed.
        Transaction tx(conn);
        // Blanks one field at a time on a fresh copy. The book isn't among them because a source
        // may have an empty one, as the stock movement test does.
        for (QString PostingSource::*field : {&PostingSource::module, &PostingSource::kind, &PostingSource::docno}) {
            PostingSource partial = s;
            (partial.*field).clear();
            EXPECT_THROW(write(partial), std::invalid_argument);
        }
    }
    // A refusal must come before anything is written, so no table has changed.
    EXPECT_EQ(snapshot(), before);
}

// Takes one movement through its life: saved, renumbered, saved without a date, then turned into a
// document of services. The quotes in the number and the description would break a statement that
// had the values spliced into its text.
TEST_P(PostingWritersTest, StockMovementOfGoodsAndOfServices) {
    const PostingSource s{module::Sales, QStringLiteral("SR"), QStringLiteral("R'01"), QString()};
    StockMovement m = samplePostings(s, 1, false).stock;
    m.description = QStringLiteral("คืน 'ของ'");
    // Its text is nothing but spaces, which makes the line blank even though it has a product and
    // a quantity of 9. It is put between the two real lines to show that the numbering closes up.
    m.lines.insert(1, StockLine{QStringLiteral("X"), QStringLiteral("   "), {}, {}, Decimal(9), {}, {}});
    StockMovementWriter w(conn);
    Transaction tx(conn);
    w.write(s, m);
    // The blank line is passed over and uses no line number.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT rowitem, productid FROM tb_ic_warehouse_sub WHERE docno = ? "
                                    "ORDER BY rowitem"),
                     {s.docno}),
              (QStringList{QStringLiteral("1|PR1"), QStringLiteral("2|PR2")}));
    // The blank line was not stored, so it is taken out of the expected movement before the
    // comparison.
    m.lines.removeAt(1);
    EXPECT_TRUE(w.find(s) == m);
    // Saved again under a new number: the old number's movement goes.
    const PostingSource renumbered = s.withDocno(QStringLiteral("R02"));
    // A write replaces rows under its own number only, so the movement of the old number has to be
    // removed separately.
    w.remove(s);
    w.write(renumbered, m);
    EXPECT_FALSE(w.find(s));
    EXPECT_TRUE(w.find(renumbered) == m);
    // A movement without a date is stored on the empty date.
    m.docdate = QDate();
    w.write(renumbered, m);
    EXPECT_EQ(w.find(renumbered)->docdate, QDate(1900, 1, 1));
    // Saved as a document of services: no movement at all.
    m.effect = StockEffect::None;
    w.write(renumbered, m);
    EXPECT_FALSE(w.find(renumbered));
    // Counts the whole table, as this is the only movement in the test: the lines must have gone
    // with their header.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_warehouse_sub")).toInt(), 0);
    tx.commit();
}

// A write replaces the source's voucher in whatever book it lies, while find and remove keep to
// the book named in the source, or look in every book if it is empty.
TEST_P(PostingWritersTest, StagedVoucherIsFoundAndRemovedInItsBook) {
    const PostingSource s{module::Receivable, QStringLiteral("RC"), QStringLiteral("0004"), QStringLiteral("JV")};
    StagedVoucherWriter w(conn);
    Transaction tx(conn);
    StagedVoucher v = samplePostings(s, 1, false).voucher;
    w.write(s, v);
    // The same document saved into another book moves its voucher there.
    PostingSource other = s;
    other.book = QStringLiteral("RV");
    v.book = other.book;
    w.write(other, v);
    PostingSource anyBook = s;
    // An empty book stands for every book in find and remove.
    anyBook.book.clear();
    // Exactly one voucher, in RV: the second write took away the one in JV.
    EXPECT_EQ(w.find(anyBook), QVector<StagedVoucher>{v});
    EXPECT_TRUE(w.find(s).isEmpty());
    w.remove(s);  // another book: nothing goes
    EXPECT_EQ(w.find(other), QVector<StagedVoucher>{v});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT totalbalance FROM tb_gl_trans2plm")).size(), 1);
    // The header holds the total of one side, 1070.01, and not the 2140.02 of both lines together.
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT totalbalance FROM tb_gl_trans2plm"))), money("1070.01"));
    w.remove(anyBook);
    EXPECT_TRUE(w.find(anyBook).isEmpty());
    // Removing the voucher takes its lines as well as its header.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub2plm")).toInt(), 0);
    // A line with an amount on both sides is refused.
    v.lines.first().credit = Decimal(1);
    EXPECT_THROW(w.write(s, v), std::invalid_argument);
    tx.commit();
}

// Documents of many lines, written several rows a statement: every row comes back in its
// order, a first save (nothing earlier to remove) stores what a save that replaces does,
// and a save again with fewer lines keeps none of the old ones.
TEST_P(PostingWritersTest, DocumentsOfManyLinesKeepEveryLineInOrder) {
    // Builds a document with the given number of rows of each kind, using the first row of the
    // sample as a pattern. With 0 the lists are empty but the fields of the movement, voucher and
    // debt record stay, and must be read back so.
    const auto many = [](const PostingSource& s, int lines) {
        Postings p = samplePostings(s, 1, true);
        // The patterns are copies and not references, because the lists they come from are cleared
        // next.
        const StockLine stock = p.stock.lines.first();
        const VoucherLine voucher = p.voucher.lines.first();
        const TaxRow tax = p.tax.first();
        const ChequeRow cheque = p.cheques.first();
        const TransferRow transfer = p.transfers.first();
        p.stock.lines.clear();
        p.voucher.lines.clear();
        p.tax.clear();
        p.cheques.clear();
        p.transfers.clear();
        for (int i = 1; i <= lines; ++i) {
            // Every row gets its own amount, such as 3.0003 for row 3, so a lost, doubled or
            // misplaced row shows in the comparison.
            const Decimal amount = money("0.0001") * Decimal(i) + Decimal(i);
            p.stock.lines << stock;
            p.stock.lines.last().productid = QStringLiteral("PR%1").arg(i);
            p.stock.lines.last().quantity = amount;
            // Odd rows stand on the debit side and even ones on the credit side. The other side is
            // cleared because the pattern has an amount on its debit, and a line with both is
            // refused. The voucher needn't balance to be staged.
            p.voucher.lines << voucher;
            p.voucher.lines.last().accno = QStringLiteral("%1").arg(1000 + i);
            (i % 2 ? p.voucher.lines.last().debit : p.voucher.lines.last().credit) = amount;
            (i % 2 ? p.voucher.lines.last().credit : p.voucher.lines.last().debit) = Decimal();
            p.tax << tax;
            p.tax.last().taxno = QStringLiteral("T%1-%2").arg(s.docno).arg(i);
            p.tax.last().vat = amount;
            p.cheques << cheque;
            p.cheques.last().chqno = QStringLiteral("C%1-%2").arg(s.docno).arg(i);
            p.cheques.last().amount = amount;
            p.transfers << transfer;
            p.transfers.last().amount = amount;
        }
        return p;
    };
    // The second save always has fewer rows than the first: 1 to 0 leaves none, 65 to 1 nearly
    // empties the lists, and 130 to 129 must drop just the last row.
    const struct {
        int first;
        int again;
    } cases[] = {{1, 0}, {20, 3}, {64, 63}, {65, 1}, {130, 129}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Each case has a number of its own, M1 to M5, so nothing is stored under it yet.
        const PostingSource s{module::Sales, QStringLiteral("SD"), QStringLiteral("M%1").arg(++number),
                              QStringLiteral("JV")};
        const Postings first = many(s, c.first);
        Transaction tx(conn);
        // Earlier::None tells a writer that the source has no rows to replace. It is right only
        // for a first save, which the fresh number guarantees here.
        StockMovementWriter(conn).write(s, first.stock, Earlier::None);
        StagedVoucherWriter(conn).write(s, first.voucher, Earlier::None);
        TaxRowWriter(conn).write(s, first.tax, Earlier::None);
        ChequeWriter(conn).write(s, first.cheques, Earlier::None);
        TransferWriter(conn).write(s, first.transfers, Earlier::None);
        DebtRowWriter(conn).write(s, *first.debt, Earlier::None);
        EXPECT_TRUE(stored(s, first) == first);
        const Postings again = many(s, c.again);
        save(s, again);
        EXPECT_TRUE(stored(s, again) == again);
        // Reads the table directly, so that an old line left under the number is counted even if
        // find would not return it.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT rowitem FROM tb_ic_warehouse_sub WHERE docno = ? ORDER BY rowitem"),
                         {s.docno})
                      .size(),
                  c.again);
        tx.commit();
    }
}

// A source's staged vouchers come with their lines in one read by the source's key, the
// lines in their order with nothing sorted. Rows stored before the source was kept ('')
// belong to their number, unless the source has a voucher of its own.
TEST_P(PostingWritersTest, StagedVouchersAreReadByTheirSourceInOneStatement) {
    const PostingSource own{module::Cheque, QStringLiteral("BT"), QStringLiteral("0007"), QStringLiteral("JV")};
    PostingSource anyBook = own;
    anyBook.book.clear();
    StagedVoucher v = samplePostings(own, 2, false).voucher;
    // A third line, on the debit side again, so that the right order isn't simply debits before
    // credits.
    v.lines << VoucherLine{QStringLiteral("5100"), QStringLiteral("ค่าธรรมเนียม"), money("0.5"), {}, {}, {}, {}, false};
    // Old rows: a header and its lines written last row first, under no module or kind.
    const auto stageOld = [&](const QString& docno, const QString& book) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                                    "totalbalance, post_yn, commitpost, docno_ref, app_rec, doctype) VALUES ('00000', "
                                    "?, ?, ?, 'old', 7, 0, 0, ?, '', '')"),
                     {QDate(2024, 3, 1), book, QStringLiteral("OLD-") + docno, docno});
        // The row number also serves as the side: row 1 is account 1001 on the debit and row 2 is
        // 1002 on the credit, 7 each. With row 2 stored first, a read in order of insertion would
        // return them the wrong way round.
        for (int row = 2; row >= 1; --row)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, "
                                        "amount, docdate, drcr, rowitem, docno_ref, app_rec, doctype) VALUES ('00000', "
                                        "?, ?, ?, 'old', 7, ?, ?, ?, ?, '', '')"),
                         {book, QStringLiteral("OLD-") + docno, QStringLiteral("%1").arg(1000 + row), QDate(2024, 3, 1),
                          row, row, docno});
    };
    Transaction tx(conn);
    // Number 0007 gets both a voucher of its own and an old one, and 0008 gets only an old one,
    // which covers both sides of the rule.
    StagedVoucherWriter(conn).write(own, v, Earlier::None);
    stageOld(own.docno, QStringLiteral("RV"));
    stageOld(QStringLiteral("0008"), QStringLiteral("RV"));

    QStringList sent;
    // Taken just before the read, so that the difference counts that read alone and not the
    // inserts above.
    const qint64 before = conn.statementCounts().executed;
    conn.traceStatements(&sent);
    const QVector<StagedVoucher> found = StagedVoucherWriter(conn).find(anyBook);
    // Tracing stops at once, or the checks' own statements would join the list.
    conn.traceStatements(nullptr);
    // The old voucher of the same number in RV is passed over, although the source asks for any
    // book.
    EXPECT_EQ(found, QVector<StagedVoucher>{v});
    // A statement of the driver's or a read on the engine's own handle.
    EXPECT_EQ(
        conn.statementCounts().executed - before + sent.filter(QRegularExpression(QStringLiteral("^read: "))).size(), 1)
        << sent.join(QLatin1Char('\n')).toStdString();
    if (!isPg()) {
        // Takes the first SELECT traced and strips the tracer's prefix, leaving SQL that EXPLAIN
        // accepts.
        const QString read = sent.filter(QStringLiteral("SELECT"))
                                 .value(0)
                                 .remove(QStringLiteral("prepare: "))
                                 .remove(QRegularExpression(QStringLiteral("^read: ")));
        // Three values are enough because the read was for any book and so has no book to bind.
        const QString plan =
            rowsOf(QStringLiteral("EXPLAIN QUERY PLAN ") + read, {own.module, own.kind, own.docno}).join(u'\n');
        // SQLite reports a temporary B-TREE in the plan when it has to sort. Without one, the
        // lines come in order from the index itself.
        EXPECT_FALSE(plan.contains(QStringLiteral("B-TREE"))) << plan.toStdString();
    }
    EXPECT_EQ(StagedVoucherWriter(conn).find(own), QVector<StagedVoucher>{v});

    // No voucher carries this source's module and kind, so the old rows of the number are returned
    // as its own.
    const QVector<StagedVoucher> old = StagedVoucherWriter(conn).find(anyBook.withDocno(QStringLiteral("0008")));
    ASSERT_EQ(old.size(), 1);
    EXPECT_EQ(old.first().book, QStringLiteral("RV"));
    EXPECT_EQ(old.first().docno, QStringLiteral("OLD-0008"));
    ASSERT_EQ(old.first().lines.size(), 2);
    EXPECT_EQ(old.first().lines[0].accno, QStringLiteral("1001"));
    EXPECT_EQ(old.first().lines[0].debit, money("7"));
    EXPECT_EQ(old.first().lines[1].accno, QStringLiteral("1002"));
    EXPECT_EQ(old.first().lines[1].credit, money("7"));
    tx.commit();
}

// A source's removal finds the journal's copies of its staged vouchers through the staged
// rows and the journal's key, never by a walk of the journal; another voucher's copy stays.
TEST_P(PostingWritersTest, StagedVoucherRemovalFindsJournalCopiesByKey) {
    const PostingSource own{module::Cheque, QStringLiteral("BT"), QStringLiteral("0007"), QStringLiteral("JV")};
    Transaction tx(conn);
    StagedVoucherWriter(conn).write(own, samplePostings(own, 2, false).voucher, Earlier::None);
    const QString copy =
        QStringLiteral("INSERT INTO tb_gl_trans (bookid, docno, docdate, apprecord, postgl) VALUES (?, ?, ?, ?, ?)");
    // The journal's copy has the number of the staged voucher and not that of the document, so it
    // is looked up through docno_ref.
    const QString staged =
        rowsOf(QStringLiteral("SELECT docno FROM tb_gl_trans2plm WHERE docno_ref = ?"), {own.docno}).value(0);
    ASSERT_FALSE(staged.isEmpty());
    conn.Execute(copy, {own.book, staged, QDate(2024, 3, 1), own.module, 0});
    // Same book, date and module as the copy above, so only the voucher number can save it from
    // the removal.
    conn.Execute(copy, {own.book, QStringLiteral("OTHER"), QDate(2024, 3, 1), own.module, 0});

    QStringList sent;
    conn.traceStatements(&sent);
    StagedVoucherWriter(conn).remove(own);
    conn.traceStatements(nullptr);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_gl_trans ORDER BY docno")),
              QStringList{QStringLiteral("OTHER")});

    // These must follow the order of the parameters in the writer's statements: thirteen for
    // PostgreSQL, five for SQLite. A change to those statements needs the same change here.
    const QVariantList values =
        isPg() ? QVariantList{own.module, own.module, own.kind,   own.docno, own.book,  own.module, own.kind,
                              own.docno,  own.book,   own.module, own.kind,  own.docno, own.book}
               : QVariantList{own.module, own.module, own.kind, own.docno, own.book};
    int journalReads = 0;
    // For a table of two rows the planner would prefer a sequential scan even with a fitting
    // index. With such scans discouraged, one that still appears means that no key could be used.
    if (isPg()) conn.Execute(QStringLiteral("SET enable_seqscan = off"));
    sent.replaceInStrings(QRegularExpression(QStringLiteral("^prepare: ")), QString());
    // A statement traced more than once is explained and counted once.
    sent.removeDuplicates();
    for (const QString& sql : sent) {
        // Only the statements that read the journal matter. The space after the table's name keeps
        // out tb_gl_trans2plm, which begins with the same letters.
        if (!sql.contains(QStringLiteral("tb_gl_trans j")) && !sql.contains(QStringLiteral("tb_gl_trans WHERE")))
            continue;
        ++journalReads;
        QString plan;
        if (isPg()) {
            // PostgreSQL plans no EXPLAIN with parameters: the values go in as literals.
            QString literal = sql;
            // Moves past each literal it puts in, so a question mark inside a value is not taken
            // for a parameter. For BT the quoted text is four characters long, and the search goes
            // on after them.
            for (int i = 0, at = 0; (at = literal.indexOf(u'?', at)) >= 0; ++i) {
                const QString v = u'\'' + values.value(i).toString() + u'\'';
                literal.replace(at, 1, v);
                at += v.size();
            }
            plan = rowsOf(QStringLiteral("EXPLAIN ") + literal).join(u'\n');
        } else {
            // SQLite accepts parameters in an explained statement, so each one gets as many of the
            // leading values as it has question marks.
            plan = rowsOf(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values.mid(0, sql.count(u'?'))).join(u'\n');
        }
        // The word boundary keeps a scan of tb_gl_trans2plm from matching. SQLite writes SCAN for
        // a walk and SEARCH for access by key.
        const QRegularExpression walk(isPg() ? QStringLiteral("Seq Scan on tb_gl_trans\\b")
                                             : QStringLiteral("SCAN (j|tb_gl_trans)\\b"));
        EXPECT_FALSE(plan.contains(walk)) << sql.toStdString() << "\n" << plan.toStdString();
    }
    // The setting belongs to the session and not to this statement, so it is put back.
    if (isPg()) conn.Execute(QStringLiteral("SET enable_seqscan = on"));
    // Without this count the loop would also pass if no statement had matched the filter.
    EXPECT_EQ(journalReads, isPg() ? 1 : 2) << sent.join(u'\n').toStdString();
}

// A stored document's staged voucher is claimed by the staged table's key (module, kind, number),
// in every book and with the rows stored before its source was kept: another kind's voucher of
// the same number stays free for its own document, and the engine reaches the rows through the
// key, not a walk of the module's vouchers. SQLite's writers take turns: nothing is sent there.
TEST_P(PostingWritersTest, AStoredDocumentsStagedVoucherIsClaimedByTheStagedTablesKey) {
    // The two sources differ in kind alone, so a claim that left the kind out would take both.
    const PostingSource own{module::Sales, QStringLiteral("SC"), QStringLiteral("0007"), QStringLiteral("JV")};
    const PostingSource other{module::Sales, QStringLiteral("SD"), QStringLiteral("0007"), QStringLiteral("JV")};
    {
        Transaction tx(conn);
        StagedVoucherWriter(conn).write(own, samplePostings(own, 2, false).voucher, Earlier::None);
        StagedVoucherWriter(conn).write(other, samplePostings(other, 2, false).voucher, Earlier::None);
        // The module's other documents, enough for the planner to weigh a walk of them.
        conn.Execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) "
                                    "INSERT INTO tb_gl_trans2plm (app_rec, doctype, bookid, docno, docno_ref, docdate) "
                                    "SELECT 'SAL', CASE WHEN x % 2 = 0 THEN 'SC' ELSE 'SD' END, 'JV', 'M' || x, "
                                    "'M' || x, ? FROM n"),
                     {QDate(2024, 3, 1)});
        tx.commit();
    }
    // Gives the planner current figures for the 2000 rows just added, so that its choice below
    // rests on them.
    if (isPg()) conn.Execute(QStringLiteral("ANALYZE tb_gl_trans2plm"));
    // Stays open to the end of the test, because PostgreSQL holds row locks until the transaction
    // ends and the second connection has to meet them.
    Transaction tx(conn);
    QStringList sent;
    const qint64 before = conn.statementCounts().executed;
    conn.traceStatements(&sent);
    claimStagedOf(conn, own);
    conn.traceStatements(nullptr);
    // A source without a number is refused. The counts below are taken after this call, so they
    // also show that the refusal sent nothing.
    EXPECT_THROW(claimStagedOf(conn, own.withDocno(QString())), std::invalid_argument);
    if (!isPg()) {
        EXPECT_EQ(conn.statementCounts().executed - before, 0) << sent.join(u'\n').toStdString();
        return;
    }
    ASSERT_EQ(conn.statementCounts().executed - before, 1) << sent.join(u'\n').toStdString();
    // A transaction is not held up by its own locks, so the probe needs a second connection.
    Connection b;
    ASSERT_TRUE(b.Open(connectionText()));
    // Tells whether another transaction holds the source's staged rows. NOWAIT makes the server
    // raise an error at once where it would otherwise wait, and that error is the answer. The
    // probe's own locks end with its transaction on return.
    const auto lockedBy = [&](const PostingSource& s) {
        Transaction probe(b);
        try {
            QSqlQuery q = b.Query(QStringLiteral("SELECT 1 FROM tb_gl_trans2plm WHERE app_rec = ? AND doctype = ? AND "
                                                 "docno_ref = ? FOR UPDATE NOWAIT"),
                                  {s.module, s.kind, s.docno});
            while (q.next()) {}
        } catch (const SvError&) {
            return true;
        }
        return false;
    };
    EXPECT_TRUE(lockedBy(own));
    EXPECT_FALSE(lockedBy(other)) << "another kind's voucher of the number was claimed";
    const QString claim = sent.last().remove(QStringLiteral("prepare: "));
    const QString plan = sentPlanOf(claim, {own.module, own.kind, own.docno});
    // Both columns must be in the index condition. A key used for the module alone would leave
    // kind and number to a filter over all the module's vouchers.
    EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("Index Cond: .*doctype.*docno_ref"))))
        << plan.toStdString();
}

// A journal header made under a book and number takes one past the later of the version last
// removed under that key and its own, or 0 where neither is known.
TEST_P(PostingWritersTest, AJournalHeaderMadeAgainTakesOnePastTheLastVersionOfItsKey) {
    const struct {
        const char* name;
        int gone;  // -1: nothing removed under the key
        // SQL text for the header's own version, empty when it has none.
        const char* earlier;
        int version;
    } cases[] = {
        {"new, never removed", -1, "", 0},    {"new, removed at 3", 3, "", 4},
        {"moved, own 5 past 3", 3, "5", 6},   {"moved, removed 7 past own 2", 7, "2", 8},
        {"moved, never removed", -1, "2", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, so that a case with -1 really finds nothing under the
        // key.
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans_gone"));
        if (c.gone >= 0)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_trans_gone (bookid, docno, docversion) VALUES ('JV', 'N1', ?)"),
                {c.gone});
        // The two question marks become part of the expression and are bound below, while the
        // earlier version is written into it as it stands. With 5 there and 3 removed, the later
        // is 5 and the result 6; with 2 and 7 it is 8.
        const QString rule = madeAgainVersion(QStringLiteral("?"), QStringLiteral("?"), QString::fromLatin1(c.earlier));
        // The book is given as jv though the row was stored under JV, so the key must match
        // regardless of case.
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT ") + rule, {QStringLiteral("jv"), QStringLiteral("N1")}).toInt(),
                  c.version);
    }
}

// A document's postings go in one statement on the server, whichever kinds it posts, the
// stock movement's and the debt record's among them; elsewhere writer by writer. Either way another document's
// rows of the same number stay.
TEST_P(PostingWritersTest, ADocumentsPostingsAreRemovedInOneStatementOnTheServer) {
    const PostingSource sale{module::Sales, QStringLiteral("SC"), QStringLiteral("0001"), QStringLiteral("JV")};
    const PostingSource other{module::Sales, QStringLiteral("SD"), QStringLiteral("0001"), QStringLiteral("JV")};
    const struct {
        const char* what;
        PostingKinds kinds;
    } cases[] = {
        {"stock alone", {true, false, false, false, false, std::nullopt, DebtRecord::Creation}},
        {"a sale's", {true, true, true, false, false, std::nullopt, DebtRecord::Creation}},
        {"every kind but the debt", {true, true, true, true, true, std::nullopt, DebtRecord::Creation}},
        {"a credit sale's, its receivable among them",
         {true, true, true, false, false, Side::Sales, DebtRecord::Creation}},
    };
    SentStatements sent(conn);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The debt record is saved only in the case that also removes it, so none is left over in
        // the others.
        const bool debt = c.kinds.debtParty.has_value();
        Transaction tx(conn);
        save(sale, samplePostings(sale, 1, debt));
        save(other, samplePostings(other, 1, false));
        const int statements = sent.count([&] { removeDocumentPostings(conn, sale, c.kinds); });
        // Only the server is held to a single statement; elsewhere the number depends on the
        // writers called.
        if (isPg()) {
            EXPECT_EQ(statements, 1) << sent.told();
        }
        // The sample gives the shape, so the debt record is looked for in exactly the case that
        // had one.
        const Postings left = stored(sale, samplePostings(sale, 1, debt));
        EXPECT_FALSE(left.debt.has_value());
        // Every case asks for the stock movement to go, so this needs no flag.
        EXPECT_TRUE(left.stock == StockMovement{});
        // Works in both directions: a kind that was asked for must be gone, and one that wasn't
        // must still be there.
        EXPECT_EQ(left.voucher.lines.isEmpty(), c.kinds.stagedVoucher);
        EXPECT_EQ(left.tax.isEmpty(), c.kinds.taxRows);
        EXPECT_EQ(left.cheques.isEmpty(), c.kinds.cheques);
        EXPECT_TRUE(stored(other, samplePostings(other, 1, false)) == samplePostings(other, 1, false));
        // Removes the kinds this case left in place, and the other document, so that the next case
        // starts with neither.
        removeDocumentPostings(conn, sale, {true, true, true, true, true, std::nullopt, DebtRecord::Creation});
        removeDocumentPostings(conn, other, {true, true, true, true, true, std::nullopt, DebtRecord::Creation});
        tx.commit();
    }
}

// A TEST_P body runs only for the parameters an instantiation supplies; without this line none of
// the tests above would run.
INSTANTIATE_DB_TEST(PostingWritersTest);

}  // namespace
