// The company transfer's bank and cheque item and its other income item on the four
// engine pairs: every step under N, S and R, the range inside or outside, the key present
// or absent; cleared and returned results under one number apart; a payment's cheques
// arriving once whether the payment or the register brings them; the cheques' named rules.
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

QDateTime at(const char* date) { return QDateTime(QDate::fromString(date, Qt::ISODate), QTime(8, 15)); }

class CompanyTransferBankTest : public TransferPairTest {};
class CompanyTransferBankStepTest : public TransferPairCaseTest<ItemStep> {};

const QDate kMarch1(2024, 3, 1), kMarch31(2024, 3, 31), kJune1(2024, 6, 1), kJune30(2024, 6, 30);

}  // namespace

// Every step of both items under each option, the range inside or outside, the key present
// or absent: N removes inside the range only; a document's lines and staged voucher go
// with it.
TEST_P(CompanyTransferBankStepTest, EveryStepUnderEachOption) {
    const QString item = testCase().item;
    const QVector<TransferStep>& steps = stepsOf(item);
    ASSERT_EQ(steps.size(), item == "D7" ? 6 : 2);
    const TransferStep& s = testCase().step();
    const schema::Table& t = *schema::Registry::instance().table(s.table);
    // The fixed parts of a document's source, from the step's owned staged voucher.
    QVariantMap fixed;
    if (t.key.contains("apprecord")) fixed["apprecord"] = item == "D7" ? "CHQ" : "SYS";
    if (t.key.contains("doctype")) fixed["doctype"] = item == "D7" && s.table != "tb_chq_chequetrans" ? "IP" : "CQ";
    const LinkedRows* staged = nullptr;
    for (const LinkedRows& l : s.owned)
        if (l.table == "tb_gl_trans2plm") staged = &l;
    auto document = [&](Connection& c, const char* docno, const char* date, const char* whose) {
        QVariantMap v = fixed;
        v["docno"] = docno;
        v["docdate"] = at(date);
        v["emprec"] = whose;
        if (s.table == "tb_chq_chequetrans") v["chqno"] = QStringLiteral("Q%1").arg(docno), v["bookid"] = "";
        putRow(c, t.name, v);
        for (const LinkedRows& l : s.children) {
            QVariantMap lv = fixed;
            lv["docno"] = docno;
            lv["rowitem"] = 1;
            lv["chqno"] = "Q";
            putRow(c, l.table, lv);
        }
        if (staged) {
            // The staged voucher under the document's source: the condition's module
            // and first kind, or the row's kind.
            QVariantMap sv{{"app_rec", staged->where.values[0]},
                           {"doctype", staged->where.values.size() > 1 ? staged->where.values[1] : fixed["doctype"]},
                           {"docno_ref", docno},
                           {"bookid", "GJ"},
                           {"docno", QStringLiteral("J%1").arg(docno)},
                           {"description", whose}};
            putRow(c, "tb_gl_trans2plm", sv);
        }
    };
    for (const char* option : {"N", "S", "R"})
        for (bool inside : {true, false})
            for (bool present : {false, true}) {
                SCOPED_TRACE((s.procedure + " " + option).toStdString() + (inside ? " inside" : " outside") +
                             (present ? " present" : " absent"));
                QStringList tables{t.name, "tb_gl_trans2plm"};
                for (const LinkedRows& l : s.children) tables << l.table;
                empty(tables);
                document(src(), "X1", "2024-03-10", "src");
                document(src(), "X2", "2024-05-10", "src");
                if (present) document(dst(), "X1", "2024-03-15", "dst");
                document(dst(), "X9", "2024-03-20", "dst");
                document(dst(), "X8", "2024-01-05", "dst");
                auto state = [&] {
                    QStringList out = destRows("H", QStringLiteral("SELECT docno, emprec FROM %1").arg(t.name));
                    for (const LinkedRows& l : s.children)
                        out += destRows("L", QStringLiteral("SELECT docno, rowitem FROM %1").arg(l.table));
                    out += destRows("S", "SELECT docno_ref, description FROM tb_gl_trans2plm");
                    out.sort();
                    return out;
                };
                const QStringList before = state();
                const QString o = QString::fromLatin1(option);
                const QVector<ItemOutcome> out = inside ? runItems({item}, o, false, kMarch1, kMarch31)
                                                        : runItems({item}, o, false, kJune1, kJune30);
                ASSERT_EQ(out[item == "D7" ? 6 : 8].status, ItemOutcome::Status::Copied)
                    << out[item == "D7" ? 6 : 8].text().toStdString();
                auto doc = [&](const char* docno, const char* whose) {
                    QStringList r{QStringLiteral("H|%1|%2").arg(docno, whose)};
                    if (!s.children.isEmpty()) r << QStringLiteral("L|%1|1").arg(docno);
                    if (staged) r << QStringLiteral("S|%1|%2").arg(docno, whose);
                    return r;
                };
                EXPECT_EQ(state(), inside ? afterOption(before, o, present, false, {doc("X1", "dst"), {}},
                                                        {doc("X1", "src"), {}}, {doc("X9", "dst"), {}})
                                          : before);
            }
}

INSTANTIATE_TRANSFER_PAIR_CASES(CompanyTransferBankStepTest, itemSteps("D7") + itemSteps("D9"), itemStepName);

// A cleared and a returned result under one number are two documents, each with its own
// staged voucher.
TEST_P(CompanyTransferBankTest, ClearedAndReturnedResultsApart) {
    putRow(src(), "tb_chq_chequeresult", {{"docno", "R1"}, {"doctype", "IP"}, {"docdate", at("2024-03-10")}});
    putRow(src(), "tb_gl_trans2plm",
           {{"app_rec", "CHQ"}, {"doctype", "IP"}, {"docno_ref", "R1"}, {"bookid", "GJ"}, {"docno", "J1"}});
    putRow(dst(), "tb_chq_chequeresult", {{"docno", "R1"}, {"doctype", "IR"}, {"docdate", at("2024-03-11")}});
    putRow(dst(), "tb_gl_trans2plm",
           {{"app_rec", "CHQ"}, {"doctype", "IR"}, {"docno_ref", "R1"}, {"bookid", "GJ"}, {"docno", "J2"}});
    const QVector<ItemOutcome> out = runItems({"D7"}, "R", true);
    ASSERT_EQ(out[6].status, ItemOutcome::Status::Copied) << out[6].text().toStdString();
    EXPECT_EQ(destRows("R", "SELECT docno, doctype FROM tb_chq_chequeresult"), (QStringList{"R|R1|IP", "R|R1|IR"}));
    EXPECT_EQ(destRows("S", "SELECT doctype, docno FROM tb_gl_trans2plm"), (QStringList{"S|IP|J1", "S|IR|J2"}));
}

// With links a payment's cheques come once, with the payment, and the register leaves
// them; without links the register brings them; the cheques' named rules hold either way.
TEST_P(CompanyTransferBankTest, APaymentsChequesArriveOnce) {
    for (bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "no link");
        empty({"tb_ap_payment", "tb_chq_chequetrans", "tb_gl_trans2plm"});
        putRow(src(), "tb_ap_payment", {{"docno", "P1"}, {"docdate", at("2024-03-10")}});
        for (int r : {1, 2})
            putRow(src(), "tb_chq_chequetrans",
                   {{"apprecord", "AP"},
                    {"doctype", "PY"},
                    {"docno", "P1"},
                    {"bookid", ""},
                    {"rowitem", r},
                    {"chqno", QStringLiteral("Q%1").arg(r)},
                    {"inout", "O"},
                    {"docdate", at("2024-03-10")}});
        putRow(dst(), "tb_chq_chequetrans",
               {{"apprecord", "AP"},
                {"doctype", "PY"},
                {"docno", "P1"},
                {"bookid", ""},
                {"rowitem", 3},
                {"chqno", "Q9"},
                {"inout", "O"},
                {"docdate", at("2024-03-10")}});
        const QVector<ItemOutcome> out = runItems({"D5", "D7"}, "R", link);
        ASSERT_EQ(out[4].status, ItemOutcome::Status::Copied) << out[4].text().toStdString();
        ASSERT_EQ(out[6].status, ItemOutcome::Status::Copied) << out[6].text().toStdString();
        EXPECT_EQ(out[6].count, link ? 0 : 2);  // the register's rows
        EXPECT_EQ(destRows("C", "SELECT docno, rowitem, chqno, acc_id, acc_type, depositchq FROM tb_chq_chequetrans"),
                  (QStringList{"C|P1|1|Q1|||N", "C|P1|2|Q2|||N"}));
        EXPECT_EQ(
            dst().Scalar("SELECT COUNT(*) FROM tb_chq_chequetrans WHERE acc_id IS NULL OR depositchq IS NULL").toInt(),
            0);
    }
}

// The register's rows of no item's module, more than one batch of them, brought beside its
// own entries (links on, so that the other items' rows are left to them): each batch takes
// its own rows only, so that no batch is refused and written again row by row.
TEST_P(CompanyTransferBankTest, ARegisterOfManyBatchesGoesByBatchesOnce) {
    empty({"tb_chq_chequetrans"});
    for (int r = 1; r <= 100; ++r)
        putRow(src(), "tb_chq_chequetrans",
               {{"apprecord", r % 2 ? "" : "CHQ"},
                {"doctype", r % 2 ? "" : "CQ"},
                {"docno", QStringLiteral("R%1").arg(r, 3, 10, QLatin1Char('0'))},
                {"bookid", ""},
                {"rowitem", 1},
                {"chqno", QStringLiteral("Q%1").arg(r)},
                {"docdate", at("2024-03-10")}});
    QStringList sent;
    dst().traceStatements(&sent);
    const QVector<ItemOutcome> out = runItems({"D7"}, "N", true);
    dst().traceStatements(nullptr);
    ASSERT_EQ(out[6].status, ItemOutcome::Status::Copied) << out[6].text().toStdString();
    EXPECT_EQ(out[6].count, 100);
    EXPECT_EQ(dst().Scalar("SELECT COUNT(DISTINCT docno) FROM tb_chq_chequetrans").toInt(), 100);
    // No write of the register's rows was taken back.
    for (qsizetype i = 1; i < sent.size(); ++i)
        EXPECT_FALSE(sent[i].startsWith("ROLLBACK") && sent[i - 1].contains("INSERT INTO main.tb_chq_chequetrans"))
            << sent[i - 1].toStdString();
}

INSTANTIATE_TRANSFER_PAIRS(CompanyTransferBankTest);
