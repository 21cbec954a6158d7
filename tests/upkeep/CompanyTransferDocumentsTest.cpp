// The company transfer's document items on the four engine pairs: the ledger's vouchers
// with their lines and the cheques, transfers and tax rows filed under them, the tax
// register, and every other document that owns rows by its source (debt documents,
// settlements, cheque results, bank documents, other income), under N, S and R, the range
// inside or outside, the key present or absent, links on or off, other sources' rows under
// the same numbers kept apart; the shared-table rule; a failure in each owned table taking
// back its item alone.
#include "core/SvError.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "support/OtherDb.h"
#include "support/TestDb.h"
#include "upkeep/TransferPairFixture.h"
#include "upkeep/transfer/CompanyTransfer.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <tuple>

using namespace transfer;

namespace {

// A voucher with its lines (rowitems given), the description telling whose it is.
void voucher(Connection& c, const char* module, const char* book, const char* docno, const char* date,
             const char* whose, std::initializer_list<int> rowitems) {
    c.Execute(
        "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) "
        "VALUES (?, ?, ?, ?, ?, 100, NULL)",
        {module, book, docno, QDateTime(QDate::fromString(date, Qt::ISODate), QTime(9, 30)), whose});
    for (int r : rowitems)
        c.Execute(
            "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, rowitem) "
            "VALUES (?, ?, ?, '1100', 100, 0, ?)",
            {module, book, docno, r});
}
void cheque(Connection& c, const char* module, const char* book, const char* docno, const char* chqno) {
    c.Execute(
        "INSERT INTO tb_chq_chequetrans (apprecord, bookid, docno, docdate, bankid, chqno, inout, amount) "
        "VALUES (?, ?, ?, '2024-03-10', 'BK', ?, 'O', 100)",
        {module, book, docno, chqno});
}
void moneyTransfer(Connection& c, const char* module, const char* book, const char* docno, const char* account) {
    c.Execute(
        "INSERT INTO tb_Sys_TransferMoney (apprecord, bookid, docno_ref, acc_bookid, amount, flagstatus) "
        "VALUES (?, ?, ?, ?, 100, '-')",
        {module, book, docno, account});
}
void taxRow(Connection& c, const char* module, const char* book, const char* docno, const char* taxno,
            const char* person, const char* status, const char* date, const char* whose) {
    c.Execute(
        "INSERT INTO tb_vat_doctax (apprecord, bookid, docno_ref, taxno, personid, statustax, taxdate, "
        "description, amount, vat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 100, 7)",
        {module, book, docno, taxno, person, status, QDateTime(QDate::fromString(date, Qt::ISODate), QTime(10, 0)),
         whose});
}

class DocumentsFixture : public TransferPairFixture {
protected:
    void empty() {
        for (Connection* c : {&src(), &dst()})
            for (const char* t : {"tb_gl_trans", "tb_gl_transsub", "tb_chq_chequetrans", "tb_Sys_TransferMoney",
                                  "tb_vat_doctax", "tb_gl_book"})
                c->Execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }

    // What the destination's journal, cheque, transfer and tax tables hold, a line a row.
    QStringList state() {
        QStringList out;
        auto add = [&](const char* tag, const QString& sql) {
            QSqlQuery q = dst().Query(sql);
            while (q.next()) {
                QStringList f{QLatin1String(tag)};
                for (int i = 0; i < q.record().count(); ++i) f << (q.isNull(i) ? QString() : q.value(i).toString());
                out << f.join(QLatin1Char('|'));
            }
        };
        add("J", "SELECT apprecord, bookid, docno, description FROM tb_gl_trans");
        add("L", "SELECT apprecord, bookid, docno, rowitem FROM tb_gl_transsub");
        add("C", "SELECT apprecord, bookid, docno, chqno FROM tb_chq_chequetrans");
        add("T", "SELECT apprecord, bookid, docno_ref, acc_bookid FROM tb_Sys_TransferMoney");
        add("X", "SELECT apprecord, bookid, docno_ref, taxno, personid, statustax, description FROM tb_vat_doctax");
        out.sort();
        return out;
    }
};

using CompanyTransferDocumentsTest = TransferPairTestOf<DocumentsFixture>;

const QDate kMarch1(2024, 3, 1), kMarch31(2024, 3, 31), kJune1(2024, 6, 1), kJune30(2024, 6, 30);

}  // namespace

// What one step's document with the number owns under its source (module, kind): its
// staged voucher with a line always; with links the voucher's journal copy with a line,
// a tax row, a cheque and a transfer. `whose` tells the rows of each company apart; the
// rows as ownedState() shows them.
DocRows ownedRows(Connection& c, const QString& module, const QString& kind, const QString& docno,
                  const QString& whose) {
    DocRows o;
    const QString journal = QStringLiteral("J-") + module + kind + docno + whose;
    const QVariantMap staged{
        {"app_rec", module}, {"doctype", kind}, {"docno_ref", docno}, {"bookid", "GJ"}, {"docno", journal}};
    putRow(c, "tb_gl_trans2plm", staged);
    QVariantMap line = staged;
    line["rowitem"] = 1;
    putRow(c, "tb_gl_transsub2plm", line);
    o.always << "S|" + module + "|" + kind + "|" + docno + "|" + journal
             << "SL|" + module + "|" + kind + "|" + docno + "|" + journal;
    putRow(c, "tb_gl_trans", {{"apprecord", module}, {"bookid", "GJ"}, {"docno", journal}});
    putRow(c, "tb_gl_transsub", {{"apprecord", module}, {"bookid", "GJ"}, {"docno", journal}, {"rowitem", 1}});
    o.linked << "J|" + module + "|" + journal << "JL|" + module + "|" + journal;
    const QString tag = module + kind + docno + whose;
    putRow(c, "tb_vat_doctax",
           {{"apprecord", module},
            {"doctype", kind},
            {"docno_ref", docno},
            {"bookid", ""},
            {"taxno", tag},
            {"personid", "P1"},
            {"statustax", "S"}});
    putRow(c, "tb_chq_chequetrans",
           {{"apprecord", module},
            {"doctype", kind},
            {"docno", docno},
            {"bookid", ""},
            {"rowitem", 1},
            {"bankid", "BK"},
            {"chqno", tag},
            {"inout", "I"}});
    putRow(c, "tb_Sys_TransferMoney",
           {{"apprecord", module},
            {"doctype", kind},
            {"docno_ref", docno},
            {"bookid", ""},
            {"rowitem", 1},
            {"acc_bookid", tag},
            {"flagstatus", "+"}});
    o.linked << "X|" + module + "|" + kind + "|" + docno + "|" + tag
             << "C|" + module + "|" + kind + "|" + docno + "|" + tag
             << "T|" + module + "|" + kind + "|" + docno + "|" + tag;
    return o;
}

// The ledger item: a voucher brings its lines and the cheques, transfers and tax rows
// under its own source; N removes the destination's vouchers inside the range only; a
// payment's cheque and other suppliers' and a sale's tax rows under the same number stay,
// and so does the number in another book where the option keeps it.
TEST_P(CompanyTransferDocumentsTest, LedgerVouchersUnderEachOption) {
    const QStringList srcV1{"J|GL|GJ|V1|src", "L|GL|GJ|V1|1",  "L|GL|GJ|V1|2",
                            "C|GL|GJ|V1|Q1",  "T|GL|GJ|V1|B1", "X|GL|GJ|V1|T001|S1|P|src"};
    const QStringList srcP1{"J|AP|GJ|P1|src", "L|AP|GJ|P1|1"};  // a payment's voucher: lines only
    const QStringList dstV1{"J|GL|GJ|V1|dst", "L|GL|GJ|V1|3", "C|GL|GJ|V1|Q9", "X|GL|GJ|V1|T009|S1|P|dst"};
    const QStringList v9{"J|GL|GJ|V9|dst", "L|GL|GJ|V9|1"};
    const QStringList gk{"J|GL|GK|V1|dst", "L|GL|GK|V1|1"};
    const QStringList stays{"J|GL|GJ|V8|dst", "L|GL|GJ|V8|1", "C|AP||V1|Q5", "X|PUR||V1|T001|S2|P|dst",
                            "X|SAL||V1|T001|C1|S|dst"};
    for (const char* option : {"N", "S", "R"})
        for (bool inside : {true, false})
            for (bool present : {false, true})
                for (bool link : {false, true}) {
                    SCOPED_TRACE(std::string(option) + (inside ? " inside" : " outside") +
                                 (present ? " present" : " absent") + (link ? " link" : " no link"));
                    empty();
                    voucher(src(), "GL", "GJ", "V1", "2024-03-10", "src", {1, 2});
                    cheque(src(), "GL", "GJ", "V1", "Q1");
                    moneyTransfer(src(), "GL", "GJ", "V1", "B1");
                    taxRow(src(), "GL", "GJ", "V1", "T001", "S1", "P", "2024-03-10", "src");
                    voucher(src(), "GL", "GJ", "V2", "2024-05-01", "src", {1});
                    voucher(src(), "AP", "GJ", "P1", "2024-03-11", "src", {1});
                    cheque(src(), "AP", "", "P1", "Q7");
                    if (present) {
                        voucher(dst(), "GL", "GJ", "V1", "2024-03-15", "dst", {3});
                        cheque(dst(), "GL", "GJ", "V1", "Q9");
                        taxRow(dst(), "GL", "GJ", "V1", "T009", "S1", "P", "2024-03-15", "dst");
                    }
                    voucher(dst(), "GL", "GJ", "V9", "2024-03-20", "dst", {1});
                    voucher(dst(), "GL", "GK", "V1", "2024-03-12", "dst", {1});
                    voucher(dst(), "GL", "GJ", "V8", "2024-01-05", "dst", {1});
                    cheque(dst(), "AP", "", "V1", "Q5");
                    taxRow(dst(), "PUR", "", "V1", "T001", "S2", "P", "2024-03-02", "dst");
                    taxRow(dst(), "SAL", "", "V1", "T001", "C1", "S", "2024-03-03", "dst");

                    QStringList expected = stays;
                    qint64 count = 0;
                    const QString o = QString::fromLatin1(option);
                    if (!inside) {
                        if (present) expected += dstV1;
                        expected += v9 + gk;
                    } else {
                        expected += srcP1;
                        count = 2;
                        if (o == "S" && present) {
                            expected += dstV1;
                            count = 1;
                        } else {
                            expected += srcV1;
                        }
                        if (o != "N") expected += v9 + gk;
                    }
                    const QVector<ItemOutcome> out = inside ? runItems({{"D10", o}}, link, kMarch1, kMarch31)
                                                            : runItems({{"D10", o}}, link, kJune1, kJune30);
                    ASSERT_EQ(out[9].status, ItemOutcome::Status::Copied) << out[9].text().toStdString();
                    EXPECT_EQ(out[9].count, count);
                    EXPECT_EQ(state(), sorted(expected));
                    if (expected.contains(srcV1.first())) {
                        EXPECT_EQ(
                            dst().Scalar("SELECT postgl FROM tb_gl_trans WHERE bookid = 'GJ' AND docno = 'V1'").toInt(),
                            0);
                    }
                }
}

// The tax item: the register's key keeps T001 of two suppliers and of a sale apart; the
// range is on the tax date; N removes the destination's rows inside it only.
TEST_P(CompanyTransferDocumentsTest, TaxRowsUnderEachOption) {
    const QStringList source{"X|PUR||P1|T001|S1|P|src", "X|PUR||P2|T001|S2|P|src", "X|SAL||S1|T001|C1|S|src",
                             "X|GL|GJ|V1|T002|S1|P|src"};
    for (const char* option : {"N", "S", "R"})
        for (bool inside : {true, false})
            for (bool present : {false, true})
                for (bool link : {false, true}) {
                    SCOPED_TRACE(std::string(option) + (inside ? " inside" : " outside") +
                                 (present ? " present" : " absent") + (link ? " link" : " no link"));
                    empty();
                    taxRow(src(), "PUR", "", "P1", "T001", "S1", "P", "2024-03-05", "src");
                    taxRow(src(), "PUR", "", "P2", "T001", "S2", "P", "2024-03-05", "src");
                    taxRow(src(), "SAL", "", "S1", "T001", "C1", "S", "2024-03-06", "src");
                    taxRow(src(), "GL", "GJ", "V1", "T002", "S1", "P", "2024-03-31", "src");
                    taxRow(src(), "SYS", "", "O1", "T003", "S1", "P", "2024-05-01", "src");
                    if (present) taxRow(dst(), "PUR", "", "P1", "T001", "S1", "P", "2024-03-25", "dst");
                    taxRow(dst(), "AP", "", "A5", "T005", "S1", "P", "2024-03-20", "dst");
                    taxRow(dst(), "AP", "", "A6", "T006", "S1", "P", "2024-01-01", "dst");
                    const QString inRange = "X|AP||A5|T005|S1|P|dst", outRange = "X|AP||A6|T006|S1|P|dst",
                                  held = "X|PUR||P1|T001|S1|P|dst";
                    QStringList expected{outRange};
                    qint64 count = 0;
                    const QString o = QString::fromLatin1(option);
                    if (!inside) {
                        expected << inRange;
                        if (present) expected << held;
                    } else if (o == "S" && present) {
                        expected += QStringList{held, inRange} + source.mid(1);
                        count = 3;
                    } else {
                        expected += source;
                        if (o != "N") expected << inRange;
                        count = 4;
                    }
                    const QVector<ItemOutcome> out = inside ? runItems({{"D8", o}}, link, kMarch1, kMarch31)
                                                            : runItems({{"D8", o}}, link, kJune1, kJune30);
                    ASSERT_EQ(out[7].status, ItemOutcome::Status::Copied) << out[7].text().toStdString();
                    EXPECT_EQ(out[7].count, count);
                    EXPECT_EQ(state(), sorted(expected));
                }
}

// The tax register leaves the ledger's rows to the ledger item only when both run with
// links on; otherwise it copies them, and each arrives once either way.
TEST_P(CompanyTransferDocumentsTest, TheTaxRegisterLeavesLinkedRowsToTheirItem) {
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "link" : "no link");
        empty();
        voucher(src(), "GL", "GJ", "V1", "2024-03-10", "src", {1});
        taxRow(src(), "GL", "GJ", "V1", "T001", "S1", "P", "2024-03-10", "src");
        taxRow(src(), "GL", "GJ", "V4", "T004", "S1", "P", "2024-03-10", "src");  // its voucher is not there
        voucher(dst(), "GL", "GJ", "V7", "2024-03-10", "dst", {1});
        taxRow(dst(), "GL", "GJ", "V7", "T007", "S1", "P", "2024-03-10", "dst");
        const QVector<ItemOutcome> out = runItems({{"D8", "N"}, {"D10", "S"}}, link);
        ASSERT_EQ(out[7].status, ItemOutcome::Status::Copied) << out[7].text().toStdString();
        ASSERT_EQ(out[9].status, ItemOutcome::Status::Copied) << out[9].text().toStdString();
        QStringList expected{"J|GL|GJ|V1|src", "L|GL|GJ|V1|1", "J|GL|GJ|V7|dst", "L|GL|GJ|V7|1",
                             "X|GL|GJ|V1|T001|S1|P|src"};
        // With links the voucher V7 keeps its tax row and a row without a voucher stays
        // behind; without, the register is copied whole.
        expected << (link ? "X|GL|GJ|V7|T007|S1|P|dst" : "X|GL|GJ|V4|T004|S1|P|src");
        EXPECT_EQ(out[7].count, link ? 0 : 2);
        EXPECT_EQ(state(), sorted(expected));
    }
}

// A failure in the journal step or in any of its owned tables takes back the ledger item
// alone: the tax item before it stands, with the ledger's tax row it had left to that item.
TEST_P(CompanyTransferDocumentsTest, AFailureInAnOwnedTableTakesBackItsItemOnly) {
    const QString p = QStringLiteral("uf_transfer_tb_gl_trans");
    for (const QString& failing :
         {p + "/tb_gl_transsub", p + "/tb_chq_chequetrans", p + "/tb_Sys_TransferMoney", p + "/tb_vat_doctax", p}) {
        SCOPED_TRACE(failing.toStdString());
        empty();
        voucher(src(), "GL", "GJ", "V1", "2024-03-10", "src", {1, 2});
        cheque(src(), "GL", "GJ", "V1", "Q1");
        moneyTransfer(src(), "GL", "GJ", "V1", "B1");
        taxRow(src(), "GL", "GJ", "V1", "T001", "S1", "P", "2024-03-10", "src");
        taxRow(src(), "PUR", "", "P1", "T002", "S1", "P", "2024-03-10", "src");
        voucher(dst(), "GL", "GJ", "V1", "2024-03-15", "dst", {3});
        cheque(dst(), "GL", "GJ", "V1", "Q9");
        const QStringList before = state();
        stepDone = [&](const QString& at) {
            if (at == failing) throw SvError(5, QStringLiteral("ขัดข้องทดสอบ"));
        };
        const QVector<ItemOutcome> out = runItems({{"D8", "S"}, {"D10", "N"}}, true);
        EXPECT_EQ(out[7].status, ItemOutcome::Status::Copied);
        ASSERT_EQ(out[9].status, ItemOutcome::Status::RolledBack);
        EXPECT_TRUE(out[9].step.contains(p));
        EXPECT_EQ(state(), sorted(before + QStringList{"X|PUR||P1|T002|S1|P|src", "X|GL|GJ|V1|T001|S1|P|src"}));
    }
}

namespace {

// An item of the run that does not commit: cancelled or failed in its first step.
struct Stopped {
    QString item;
    bool cancelled = false;
};
void PrintTo(const Stopped& c, std::ostream* os) { *os << c.item.toStdString() << (c.cancelled ? " cancel" : " fail"); }
std::string stoppedName(const Stopped& c) { return c.item.toStdString() + (c.cancelled ? "_cancel" : "_fail"); }

using CompanyTransferStoppedItemTest = TransferPairCaseTest<Stopped, DocumentsFixture>;

}  // namespace

// The register and the tax item leave the rows of other income and the ledger to those
// items; where one of them does not commit, the run ends as a run of the items that did:
// the rows left to it follow the item that left them, under each option.
TEST_P(CompanyTransferStoppedItemTest, RowsLeftToAnItemThatDoesNotCommitFollowTheItemThatLeftThem) {
    const Stopped& c = testCase();
    auto seed = [&] {
        empty();
        voucher(src(), "GL", "GJ", "V1", "2024-03-10", "src", {1});
        cheque(src(), "GL", "GJ", "V1", "Q1");
        taxRow(src(), "GL", "GJ", "V1", "T001", "S1", "P", "2024-03-10", "src");
        taxRow(src(), "SYS", "", "O1", "T003", "S1", "P", "2024-03-11", "src");
        voucher(dst(), "GL", "GJ", "V7", "2024-03-12", "dst", {1});
        cheque(dst(), "GL", "GJ", "V7", "Q9");
        taxRow(dst(), "GL", "GJ", "V7", "T007", "S1", "P", "2024-03-12", "dst");
        taxRow(dst(), "SYS", "", "O2", "T008", "S1", "P", "2024-03-13", "dst");
        taxRow(dst(), "SYS", "", "O3", "T009", "S1", "P", "2024-06-13", "dst");  // outside the range
    };
    const QStringList items{"D7", "D8", "D9", "D10"};
    for (const char* option : {"N", "S", "R"}) {
        SCOPED_TRACE(option);
        QVector<std::pair<QString, QString>> ticked, completed;
        for (const QString& i : items) {
            ticked.append({i, QLatin1String(option)});
            if (i != c.item && !(c.cancelled && i == QLatin1String("D10")))
                completed.append({i, QLatin1String(option)});
        }
        seed();
        stepDone = {};
        runItems(completed, true, kMarch1, kMarch31);
        const QStringList alone = state();

        seed();
        std::atomic_bool cancel{false};
        const QString at = stepsOf(c.item).first().procedure;
        stepDone = [&](const QString& p) {
            if (p != at) return;
            if (!c.cancelled) throw SvError(5, QStringLiteral("ขัดข้องทดสอบ"));
            cancel = true;
        };
        QVector<TransferRow> rows = initialTransferRows();
        for (TransferRow& r : rows)
            if (items.contains(r.key)) {
                r.ticked = true;
                r.option = QLatin1String(option);
                r.from = kMarch1;
                r.to = kMarch31;
            }
        const QVector<ItemOutcome> out = runTransfer(rows, true, &cancel);
        const int stopped = c.item == QLatin1String("D9") ? 8 : 9;
        EXPECT_EQ(out[stopped].status, c.cancelled ? ItemOutcome::Status::Cancelled : ItemOutcome::Status::RolledBack);
        for (int i = 6; i < stopped; ++i) {
            EXPECT_EQ(out[i].status, ItemOutcome::Status::Copied) << i;
            EXPECT_TRUE(out[i].leftOut.isEmpty()) << out[i].text().toStdString();
        }
        EXPECT_EQ(state(), alone);
    }
}

// Where the item that left the rows cannot copy them after all, its line names the item
// they were left to, and nothing of them is written.
TEST_P(CompanyTransferDocumentsTest, RowsThatCouldNotFollowAreNamedOnTheLine) {
    empty();
    taxRow(src(), "GL", "GJ", "V1", "T001", "S1", "P", "2024-03-10", "src");
    taxRow(src(), "PUR", "", "P1", "T002", "S1", "P", "2024-03-10", "src");
    const QStringList before = state();
    int told = 0;
    stepDone = [&](const QString& at) {
        if (at == QLatin1String("uf_transfer_tb_gl_trans")) throw SvError(5, QStringLiteral("ขัดข้องทดสอบ"));
        if (at == QLatin1String("uf_transfer_tb_vat_doctax") && ++told == 2)
            throw SvError(5, QStringLiteral("ขัดข้องทดสอบ"));
    };
    const QVector<ItemOutcome> out = runItems({{"D8", "S"}, {"D10", "N"}}, true);
    ASSERT_EQ(out[7].status, ItemOutcome::Status::Copied);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(out[7].leftOut, QStringList{transferResultText(QStringLiteral("D10"))});
    EXPECT_TRUE(out[7].text().contains(transferResultText(QStringLiteral("D10")))) << out[7].text().toStdString();
    EXPECT_EQ(out[7].count, 1);
    EXPECT_EQ(state(), sorted(before + QStringList{"X|PUR||P1|T002|S1|P|src"}));
}

INSTANTIATE_TRANSFER_PAIR_CASES(CompanyTransferStoppedItemTest,
                                (QVector<Stopped>{{"D9", true}, {"D9", false}, {"D10", true}, {"D10", false}}),
                                stoppedName);

// N over the whole range clears the destination's rows of other income and of the ledger in
// the shared tables first, those of no voucher or document too, and nothing of another
// module; over a range, and under S and R, they stay. Without links the rows another item
// brings stay.
TEST_P(CompanyTransferDocumentsTest, ClearOverTheWholeRangeRemovesTheModulesRowsOfNoDocument) {
    struct Case {
        const char* item;
        const char* option;
        bool whole, link;
        QStringList gone;
    };
    const QStringList sysRows{"X|SYS||O9|T009|S1|P|dst", "J|SYS|GJ|J-O9|", "L|SYS|GJ|J-O9|1", "S|SYS|J-O9"};
    const QStringList glRows{"X|GL|GJ|V9|T008|S1|P|dst", "C|GL|GJ|V9|Q8", "L|GL|GJ|V9|1"};
    // The ledger's own step takes the journal copies of an item not run.
    const QStringList sysJournal{"J|SYS|GJ|J-O9|", "L|SYS|GJ|J-O9|1"};
    const QVector<Case> cases{
        {"D9", "N", true, true, sysRows},
        {"D9", "N", true, false, {"S|SYS|J-O9"}},
        {"D9", "N", false, true, {}},
        {"D9", "R", true, true, {}},
        {"D10", "N", true, true, glRows + sysJournal},
        {"D10", "N", true, false, QStringList{"L|GL|GJ|V9|1"} + sysJournal},
        {"D10", "N", false, true, {}},
        {"D10", "S", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.option + (c.whole ? " whole" : " range") +
                     (c.link ? " link" : " no link"));
        empty();
        dst().Execute("DELETE FROM tb_gl_trans2plm");
        // Of no document: other income's tax row, journal copy and staged voucher; the
        // ledger's tax row, cheque and a line of no voucher.
        taxRow(dst(), "SYS", "", "O9", "T009", "S1", "P", "2023-01-10", "dst");
        putRow(dst(), "tb_gl_trans", {{"apprecord", "SYS"}, {"bookid", "GJ"}, {"docno", "J-O9"}});
        putRow(dst(), "tb_gl_transsub", {{"apprecord", "SYS"}, {"bookid", "GJ"}, {"docno", "J-O9"}, {"rowitem", 1}});
        putRow(dst(), "tb_gl_trans2plm",
               {{"app_rec", "SYS"}, {"doctype", "X"}, {"docno_ref", "O9"}, {"bookid", "GJ"}, {"docno", "J-O9"}});
        taxRow(dst(), "GL", "GJ", "V9", "T008", "S1", "P", "2023-01-10", "dst");
        cheque(dst(), "GL", "GJ", "V9", "Q8");
        putRow(dst(), "tb_gl_transsub", {{"apprecord", "GL"}, {"bookid", "GJ"}, {"docno", "V9"}, {"rowitem", 1}});
        // Another module's.
        taxRow(dst(), "PUR", "", "P1", "T001", "S2", "P", "2023-01-10", "dst");
        cheque(dst(), "AP", "", "P1", "Q5");
        auto all = [&] { return sorted(state() + destRows("S", "SELECT app_rec, docno FROM tb_gl_trans2plm")); };
        QStringList expected;
        for (const QString& r : all())
            if (!c.gone.contains(r)) expected << r;
        const QVector<ItemOutcome> out =
            c.whole ? runItems({{c.item, c.option}}, c.link)
                    : runItems({{c.item, c.option}}, c.link, QDate(2023, 1, 1), QDate(2023, 12, 31));
        const int at = QString::fromLatin1(c.item) == QLatin1String("D9") ? 8 : 9;
        ASSERT_EQ(out[at].status, ItemOutcome::Status::Copied) << out[at].text().toStdString();
        EXPECT_EQ(all(), expected);
    }
}

// The book of every voucher written moves its counter past the numbers it now holds.
TEST_P(CompanyTransferDocumentsTest, TheLedgerMovesItsBooksCounters) {
    empty();
    dst().Execute("INSERT INTO tb_gl_book (bookid, bookname, runyn, prefix, docno) VALUES ('GJ', 'ทั่วไป', 1, 'V', '1')");
    dst().Execute("INSERT INTO tb_gl_book (bookid, bookname, runyn, prefix, docno) VALUES ('GK', 'อื่น', 1, 'V', '1')");
    voucher(src(), "GL", "GJ", "V1", "2024-03-10", "src", {1});
    voucher(src(), "GL", "GJ", "V2", "2024-03-11", "src", {1});
    const QVector<ItemOutcome> out = runItems({{"D10", "R"}}, true);
    ASSERT_EQ(out[9].status, ItemOutcome::Status::Copied) << out[9].text().toStdString();
    EXPECT_EQ(dst().Scalar("SELECT docno FROM tb_gl_book WHERE bookid = 'GJ'").toString(), QStringLiteral("3"));
    EXPECT_EQ(dst().Scalar("SELECT docno FROM tb_gl_book WHERE bookid = 'GK'").toString(), QStringLiteral("1"));
}

namespace {

// The staged voucher a step's documents own, if they own one.
const LinkedRows* stagedOf(const TransferStep& s) {
    for (const LinkedRows& l : s.owned)
        if (l.table == QLatin1String("tb_gl_trans2plm")) return &l;
    return nullptr;
}

// Every step of the debt documents and settlements, the cheque results and bank documents,
// other income and expense, whose documents own a staged voucher.
QVector<ItemStep> documentSteps() {
    QVector<ItemStep> out;
    for (const char* item : {"D5", "D6", "D7", "D9"})
        for (const ItemStep& c : itemSteps(QLatin1String(item)))
            if (stagedOf(c.step())) out << c;
    return out;
}

class CompanyTransferDocumentStepTest : public TransferPairCaseTest<ItemStep> {};

}  // namespace

// Every document step that owns rows by its source (the debt documents and settlements,
// the cheque results and bank documents, other income and expense), under each option,
// the key present or absent, links on or off: the step's document brings its lines and
// staged voucher always, and with links the journal copy, tax row, cheque and transfer;
// the destination's document goes with what it owns; N removes only inside the range;
// the rows another module or another kind files under the same number stay.
TEST_P(CompanyTransferDocumentStepTest, EveryDocumentStepWithWhatItOwns) {
    const QStringList kOwnedTables{"tb_gl_trans2plm", "tb_gl_transsub2plm", "tb_gl_trans",         "tb_gl_transsub",
                                   "tb_vat_doctax",   "tb_chq_chequetrans", "tb_Sys_TransferMoney"};
    const QString item = testCase().item;
    const TransferStep& s = testCase().step();
    const LinkedRows* staged = stagedOf(s);
    ASSERT_NE(staged, nullptr);
    const schema::Table& t = *schema::Registry::instance().table(s.table);
    const QStringList key = s.key.isEmpty() ? t.key : s.key;
    // The document's source: the staged voucher's module, its kind the condition's
    // first or the row's own where the key holds it.
    const QString module = staged->where.values[0].toString();
    const QString kind = staged->where.values.size() > 1 ? staged->where.values[1].toString() : QStringLiteral("K1");
    const QString whoColumn =
        t.column(QStringLiteral("emprec")) ? QStringLiteral("emprec") : QStringLiteral("description");
    auto document = [&](Connection& c, const char* docno, const char* date, const QString& whose) {
        QVariantMap v{{"docno", docno},
                      {"docdate", QDateTime(QDate::fromString(date, Qt::ISODate), QTime(9, 0))},
                      {whoColumn, whose}};
        if (key.contains(QStringLiteral("apprecord"))) v["apprecord"] = module;
        if (key.contains(QStringLiteral("doctype"))) v["doctype"] = kind;
        putRow(c, t.name, v);
        DocRows o;
        o.always << QStringLiteral("H|%1|%2").arg(QLatin1String(docno), whose);
        for (const LinkedRows& l : s.children) {
            QVariantMap lv{{"docno", docno}, {"rowitem", 1}};
            if (key.contains(QStringLiteral("doctype"))) lv["doctype"] = kind;
            putRow(c, l.table, lv);
            o.always << QStringLiteral("L|%1").arg(QLatin1String(docno));
        }
        const DocRows r = ownedRows(c, module, kind, QLatin1String(docno), whose);
        o.always += r.always;
        o.linked += r.linked;
        return o;
    };
    for (const char* option : {"N", "S", "R"})
        for (bool present : {false, true})
            for (bool link : {false, true}) {
                SCOPED_TRACE((s.procedure + " " + option).toStdString() + (present ? " present" : " absent") +
                             (link ? " link" : " no link"));
                QStringList tables = kOwnedTables;
                tables << t.name;
                for (const LinkedRows& l : s.children) tables << l.table;
                // The companies made in one transaction each.
                Transaction srcMade(src()), dstMade(dst());
                for (Connection* c : {&src(), &dst()})
                    for (const QString& table : tables) c->Execute(QStringLiteral("DELETE FROM ") + table);
                const DocRows srcX1 = document(src(), "X1", "2024-03-10", "src");
                document(src(), "X2", "2024-05-10", "src");
                const DocRows dstX1 = present ? document(dst(), "X1", "2024-03-15", "dst") : DocRows{};
                const DocRows dstX9 = document(dst(), "X9", "2024-03-20", "dst");
                document(dst(), "X8", "2024-01-05", "dst");
                // Another module's and another kind's rows under the number.
                ownedRows(dst(), QStringLiteral("ZZ"), kind, QStringLiteral("X1"), "oth");
                ownedRows(dst(), module, QStringLiteral("ZZ"), QStringLiteral("X1"), "oth");
                srcMade.commit();
                dstMade.commit();
                auto ownedState = [&] {
                    QStringList out;
                    auto add = [&](const char* tag, const QString& sql) {
                        QSqlQuery q = dst().Query(sql);
                        while (q.next()) {
                            QStringList f{QLatin1String(tag)};
                            for (int i = 0; i < q.record().count(); ++i) f << q.value(i).toString();
                            out << f.join(QLatin1Char('|'));
                        }
                    };
                    add("H", QStringLiteral("SELECT docno, %1 FROM %2").arg(whoColumn, t.name));
                    for (const LinkedRows& l : s.children)
                        add("L", QStringLiteral("SELECT docno FROM %1").arg(l.table));
                    add("S", "SELECT app_rec, doctype, docno_ref, docno FROM tb_gl_trans2plm");
                    add("SL", "SELECT app_rec, doctype, docno_ref, docno FROM tb_gl_transsub2plm");
                    add("J", "SELECT apprecord, docno FROM tb_gl_trans");
                    add("JL", "SELECT apprecord, docno FROM tb_gl_transsub");
                    add("X", "SELECT apprecord, doctype, docno_ref, taxno FROM tb_vat_doctax");
                    add("C", "SELECT apprecord, doctype, docno, chqno FROM tb_chq_chequetrans");
                    add("T", "SELECT apprecord, doctype, docno_ref, acc_bookid FROM tb_Sys_TransferMoney");
                    out.sort();
                    return out;
                };
                const QStringList before = ownedState();
                const QString o = QString::fromLatin1(option);
                const QVector<ItemOutcome> out = runItems({{item, o}}, link, kMarch1, kMarch31);
                for (const ItemOutcome& r : out) {
                    if (r.key == item) {
                        ASSERT_EQ(r.status, ItemOutcome::Status::Copied) << r.text().toStdString();
                    }
                }
                EXPECT_EQ(ownedState(), afterOption(before, o, present, link, dstX1, srcX1, dstX9));
            }
}

INSTANTIATE_TRANSFER_PAIR_CASES(CompanyTransferDocumentStepTest, documentSteps(), itemStepName);

INSTANTIATE_TRANSFER_PAIRS(CompanyTransferDocumentsTest);
