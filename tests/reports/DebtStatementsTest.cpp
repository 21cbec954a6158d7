// The receivable statements as at a date through their dialogs, over one company with a
// debt of every case, on both engines: each person's closing figure is the same in the
// balances (itemised and per person), the ageing (by debt and per person) and the open
// amounts the receipt window reads; and the ageing rule as a table.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/cheques/ChequeResult.h"
#include "opendebts/OpenDebts.h"
#include "reportengine/ReportFormat.h"
#include "reports/debts/DebtAgeing.h"
#include "reports/debts/DebtStatements.h"
#include "support/ModalAnswers.h"
#include "support/OpenPeriods.h"
#include "support/PdfText.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>

#include <functional>

using namespace rpt;
using namespace reports;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }
QVariant day(const char* iso) {
    return iso ? QVariant(QDate::fromString(QLatin1String(iso), Qt::ISODate)) : QVariant();
}

struct AgeCase {
    const char* name;
    QDate due;
    std::array<qint64, 4> limits;
    AgeColumn column;
};

TEST(DebtAgeingRule, PlacesEachDueDateInOneColumn) {
    const QDate asAt(2024, 1, 31);
    const std::array<qint64, 4> std{30, 60, 90, 120};
    const AgeCase cases[] = {
        {"due on the date", QDate(2024, 1, 31), std, AgeColumn::NotDue},
        {"due later", QDate(2024, 3, 1), std, AgeColumn::NotDue},
        {"one day", QDate(2024, 1, 30), std, AgeColumn::Interval1},
        {"thirty days", QDate(2024, 1, 1), std, AgeColumn::Interval1},
        {"thirty-one days", QDate(2023, 12, 31), std, AgeColumn::Interval2},
        {"120 days", asAt.addDays(-120), std, AgeColumn::Interval4},
        {"121 days", asAt.addDays(-121), std, AgeColumn::Interval5},
        {"a century overdue", asAt.addDays(-36600), std, AgeColumn::Interval5},
        {"a century ahead", asAt.addDays(36600), std, AgeColumn::NotDue},
        {"no due date", QDate(), std, AgeColumn::None},
        {"the empty date", QDate(1900, 1, 1), std, AgeColumn::None},
        {"limits not rising: 31 days in the first", QDate(2023, 12, 31), {60, 30, 90, 120}, AgeColumn::Interval1},
        {"a gap the limits leave", asAt.addDays(-35), {30, 20, 90, 120}, AgeColumn::Interval3},
        {"limits beyond 16 bits", asAt.addDays(-40000), {32767, 40000, 50000, 60000}, AgeColumn::Interval2},
    };
    for (const AgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        AgeLimits l;
        l.upper = c.limits;
        EXPECT_EQ(int(ageColumn(c.due, asAt, l)), int(c.column));
    }
    AgeLimits l;
    EXPECT_EQ(l.caption(1), u8("1 - 30 วัน"));
    EXPECT_EQ(l.caption(4), u8("91 - 120 วัน"));
    EXPECT_EQ(l.caption(5), u8("เกิน 120 วัน"));
    l.upper = {30, 20, 90, 120};
    EXPECT_EQ(l.caption(2), u8("31 - 20 วัน"));
    EXPECT_EQ(l.caption(3), u8("21 - 90 วัน"));
}

class DebtStatementsTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        for (const char* p : {"C1", "C2", "C3"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
                         {QLatin1String(p), QLatin1String(p)});
        fill();
    }

    void opening(const char* docno, const char* person, const char* amount, const char* date, const char* due) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_beginterm (docno, docdate, due_date, personid, amount, taxno, "
                           "vattype, basevat, vat) VALUES (?, ?, ?, ?, ?, NULL, 1, 0, 0)"),
            {QLatin1String(docno), day(date), day(due), QLatin1String(person), QVariant::fromValue(dec(amount))});
    }
    // A VAT of nullptr is stored NULL.
    void creation(const char* module, const char* docno, const char* person, const char* amount, const char* vat,
                  const char* date, const char* due) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, duedate, personid, taxno, "
                           "afterdiscount, amountvat, vattype, basevat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
            {QLatin1String(module), u8(docno), day(date), day(due), QLatin1String(person),
             QStringLiteral("T-") + u8(docno), QVariant::fromValue(dec(amount)),
             vat ? QVariant::fromValue(dec(vat)) : QVariant(), QVariant::fromValue(dec(amount))});
    }
    void adjustment(const char* module, const char* kind, const char* docno, const char* person, const char* effect,
                    const char* amount, const char* date, const char* due) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_adjustar (apprecord, doctype, docno, docdate, duedate, personid, "
                           "taxno, afterdiscount, amountvat, doc_effact, vattype) VALUES (?, ?, ?, ?, ?, ?, ?, "
                           "?, 0, ?, 2)"),
            {QLatin1String(module), QLatin1String(kind), QLatin1String(docno), day(date), day(due),
             QLatin1String(person), QLatin1String(docno), QVariant::fromValue(dec(amount)), QLatin1String(effect)});
    }
    // A receipt of one line; an empty class is a line stored before identities were kept.
    // Lines that find their debt other than by identity, or none.
    void paidEveryOtherWay() {
        paid("R10", "2024-02-01", "C1", "B", "AR", "", "NONE", "T-NONE", "30");  // names no debt
        paid("R11", "2024-05-01", "c1", "B", "AR", "", "V1", "T-V1", "70");      // the person in other case
        paid("R12", "2024-01-20", "C1", "", "", "", "BF2", nullptr, "-40");      // by number, before the period
        paid("R13", "2024-05-01", "C9", "", "", "", "X1", "T-X1", "25");         // a person with no card
        paid("R14", "2024-05-01", "C1", "B", "AR", "", "L1", "T-L1", "9");       // a debt after the date
        // Numbers in other case, a letter beyond ASCII among them, by identity and by number,
        // on a debt after some dates.
        creation("AR", "ä1", "C1", "400", "0", "2024-07-20", nullptr);
        paid("R15", "2024-05-01", "C1", "B", "AR", "", "Ä1", "T-Ä1", "45");
        paid("R16", "2024-05-02", "c1", "", "", "", "Ä1", "T-Ä1", "5");
        paid("R17", "2024-05-03", "C2", "", "", "", "x1", "t-x1", "15");
    }
    void paid(const char* receipt, const char* date, const char* person, const char* cls, const char* module,
              const char* kind, const char* docno, const char* taxno, const char* payment) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt (docno, docdate, personid) VALUES (?, ?, ?)"),
                     {QLatin1String(receipt), day(date), QLatin1String(person)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, doctype_ref, apprecord_ref, "
                                    "kind_ref, docno_ref, taxno_ref, payment) VALUES (?, 1, ?, ?, ?, ?, ?, ?)"),
                     {QLatin1String(receipt), QLatin1String(cls), QLatin1String(module), QLatin1String(kind), u8(docno),
                      taxno ? QVariant(u8(taxno)) : QVariant(), QVariant::fromValue(dec(payment))});
    }

    // As at 30/06/2024 C1 owes 1,300.00, C2 600.00, C3 nothing (a debt long overdue
    // against a decrease not yet due).
    void fill() {
        opening("BF1", "C1", "250", "2024-01-15", "2024-02-15");  // settled by a line of before
        paid("R7", "2024-06-01", "C1", "", "", "", "BF1", nullptr, "100");
        opening("BF2", "C1", "-500", "2024-01-15", "2024-01-15");  // an opening credit
        creation("AR", "P1", "C1", "1000", "0", "2024-03-01", "2024-04-01");
        paid("R1", "2024-06-01", "C1", "B", "AR", "", "P1", "T-P1", "400");
        paid("R8", "2024-07-15", "C1", "B", "AR", "", "P1", "T-P1", "100");  // after the date
        paid("R9", nullptr, "C1", "B", "AR", "", "P1", "T-P1", "50");        // undated
        creation("AR", "F1", "C1", "500", "0", "2024-03-02", "2024-03-02");  // settled in full
        paid("R2", "2024-06-01", "C1", "B", "AR", "", "F1", "T-F1", "500");
        creation("AR", "O1", "C1", "300", "0", "2024-03-03", "2024-05-31");  // over-settled
        paid("R3", "2024-06-01", "C1", "B", "AR", "", "O1", "T-O1", "350");
        creation("AR", "V1", "C1", "700", nullptr, "2024-03-10", "2024-06-30");  // NULL VAT
        // A return and a decrease of one number; the receipt names the return.
        adjustment("SAL", "SR", "N1", "C1", "-", "200", "2024-03-04", nullptr);
        paid("R4", "2024-06-01", "C1", "C", "SAL", "SR", "N1", "N1", "-50");
        adjustment("AR", "DN", "N1", "C1", "-", "100", "2024-03-04", nullptr);
        // Another person's same number, settled by that person.
        creation("AR", "X1", "C1", "700", "0", "2024-03-05", nullptr);
        creation("SAL", "X1", "C2", "700", "0", "2024-03-05", nullptr);
        paid("R5", "2024-06-01", "C2", "", "", "", "X1", "T-X1", "100");
        creation("AR", "L1", "C1", "999", "0", "2024-07-10", "2024-07-10");  // after the date
        creation("AR", "Z1", "C3", "1000", "0", "2024-01-01", "2024-01-01");
        adjustment("AR", "DN", "Z2", "C3", "-", "1000", "2024-06-01", "2024-12-31");
    }

    // A balance or ageing dialog as at the date, in the shape given (0 itemised, 1 per person).
    void openAt(const char* form, const QDate& asAt, int shape) {
        open(QLatin1String(form));
        const bool ageing = QLatin1String(form).contains(QLatin1String("Age"));
        dialog->dateBox(ageing ? QStringLiteral("txtAtDate") : QStringLiteral("txtDate"), 0)->setDate(asAt);
        dialog->choice(ageing ? QStringLiteral("optShow") : QStringLiteral("optData"), shape)->setChecked(true);
    }
    QStringList status(const QDate& from, const QDate& to, const char* item) {
        open(QStringLiteral("Rep_Ar_StatusAr"));
        dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(from);
        dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(to);
        preview();
        return texts(QLatin1String(item));
    }
    QStringList card(const QDate& from, const QDate& to, bool detail, const char* item) {
        open(QStringLiteral("Rep_Ar_CardAr"));
        dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(from);
        dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(to);
        qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkNewPage")))->setChecked(false);
        qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("ChkDetailPayment")))->setChecked(detail);
        preview();
        return texts(QLatin1String(item));
    }
    QStringList balances(const char* form, const QDate& asAt, int shape, const char* item) {
        openAt(form, asAt, shape);
        preview();
        return texts(QLatin1String(item));
    }
};

TEST_P(DebtStatementsTest, EveryStatementGivesThePersonsClosingFigure) {
    const QDate asAt(2024, 6, 30);
    const QStringList owed{"1,300.00", "600.00"};
    // Per person (C3 nets to nothing and is dropped), itemised (C3 listed, summing to 0).
    EXPECT_EQ(balances("Rep_Ar_SummaryAr", asAt, 1, "txtNetAmount"), owed);
    EXPECT_EQ(texts(QStringLiteral("txtPersonid")), (QStringList{"C1", "C2"}));
    EXPECT_EQ(texts(QStringLiteral("txtAmount")), (QStringList{"2,950.00", "700.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtDiscount")), (QStringList{"(300.00)"}));
    EXPECT_EQ(texts(QStringLiteral("txtPayment")), (QStringList{"1,350.00", "100.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), (QStringList{"1,900.00"}));
    EXPECT_TRUE(texts(QStringLiteral("txtInc")).isEmpty());
    EXPECT_EQ(balances("Rep_Ar_SummaryAr", asAt, 0, "txtSumRemain"), owed + QStringList{"0.00"});
    EXPECT_EQ(texts(QStringLiteral("txtGrandRemain")), (QStringList{"1,900.00"}));
    // Ageing by debt and per person: the summary keeps C3, whose columns are not 0.
    EXPECT_EQ(balances("Rep_Ar_AnalysisAge", asAt, 0, "txtSumAmount"), owed + QStringList{"0.00"});
    EXPECT_EQ(texts(QStringLiteral("txtGrandAmount")), (QStringList{"1,900.00"}));
    EXPECT_EQ(balances("Rep_Ar_AnalysisAge", asAt, 1, "txtAmount"), owed);
    EXPECT_EQ(texts(QStringLiteral("txtPersonID")), (QStringList{"C1", "C2", "C3"}));
    EXPECT_EQ(texts(QStringLiteral("txtInterval_5")), (QStringList{"(350.00)", "1,000.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtNow")), (QStringList{"700.00", "(1,000.00)"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandInterval_2")), (QStringList{"0.00"}));

    // Status over March to June: carried forward is the balance as at its end; the
    // undated receipt settles a debt of the period, the decreases are no sales.
    EXPECT_EQ(status(QDate(2024, 3, 1), asAt, "txtNetAmount"), owed);
    EXPECT_EQ(texts(QStringLiteral("txtBfterm")), (QStringList{"(250.00)"}));
    EXPECT_EQ(texts(QStringLiteral("txtAmount")), (QStringList{"3,200.00", "700.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtDiscount")), (QStringList{"(300.00)"}));
    EXPECT_EQ(texts(QStringLiteral("txtPayment")), (QStringList{"1,350.00", "100.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), (QStringList{"1,900.00"}));
    EXPECT_EQ(texts(QStringLiteral("Label11")), (QStringList{u8("ยอดขาย")}));

    // The card over the same period closes on the same figures.
    EXPECT_EQ(card(QDate(2024, 3, 1), asAt, false, "txtSumBal"), owed + QStringList{"0.00"});
    EXPECT_EQ(texts(QStringLiteral("txtBF_Bl")), (QStringList{"(250.00)", "0.00", "1,000.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtBF_Cr")), (QStringList{"250.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandBl")), (QStringList{"1,900.00"}));
    EXPECT_TRUE(texts(QStringLiteral("txtSubAmount")).isEmpty());

    // After every settlement, the figure the receipt window reads.
    const QDate later(2030, 1, 1);
    OpenDebts debts(conn, Side::Sales);
    QStringList open;
    for (const char* person : {"C1", "C2"}) {
        Decimal sum;
        for (const OpenDebt& d : debts.list({QLatin1String(person), {}, {}, {}})) sum += d.open;
        open << formatNumber(sum, QStringLiteral("#,##0.00;(#,##0.00)"));
    }
    EXPECT_EQ(open, (QStringList{"2,199.00", "600.00"}));
    EXPECT_EQ(balances("Rep_Ar_SummaryAr", later, 1, "txtNetAmount"), open);
    EXPECT_EQ(balances("Rep_Ar_AnalysisAge", later, 1, "txtAmount"), open);
    EXPECT_EQ(status(QDate(2024, 7, 1), later, "txtNetAmount"), open);
    EXPECT_EQ(texts(QStringLiteral("txtBfterm")), owed);
    EXPECT_EQ(card(QDate(2024, 7, 1), later, false, "txtSumBal"), open + QStringList{"0.00"});
}

TEST_P(DebtStatementsTest, AgeingByDebtTakesEachDebtByIdentityAsAtItsDate) {
    EXPECT_EQ(balances("Rep_Ar_AnalysisAge", QDate(2024, 6, 30), 0, "txtDocNo"),
              (QStringList{"BF1", "BF2", "P1", "O1", "N1", "N1", "X1", "V1", "X1", "Z1", "Z2"}));
    // The opening credit ages as a credit; the return and the decrease of one number
    // each keep their own settlement; the later debt and the later receipt are left out.
    EXPECT_EQ(texts(QStringLiteral("txtAmount")),
              (QStringList{"150.00", "(500.00)", "550.00", "(50.00)", "(100.00)", "(150.00)", "700.00", "700.00",
                           "600.00", "1,000.00", "(1,000.00)"}));
    EXPECT_EQ(texts(QStringLiteral("txtInterval_3")), (QStringList{"550.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtInterval_1")), (QStringList{"(50.00)"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumInterval_3")), (QStringList{"550.00", "0.00", "0.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), (QStringList{"8", "1", "2"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumRec")), (QStringList{"3"}));
    EXPECT_EQ(texts(QStringLiteral("lblInterval1")), (QStringList{u8("1 - 30 วัน")}));
    EXPECT_EQ(texts(QStringLiteral("lblInterval5")), (QStringList{u8("เกิน 120 วัน")}));
    EXPECT_EQ(texts(QStringLiteral("Text12")), (QStringList{u8("รายงาน วิเคราะห์อายุลูกหนี้ (แจกแจง)")}));

    // Limits the user sets move the captions and the columns.
    openAt("Rep_Ar_AnalysisAge", QDate(2024, 6, 30), 0);
    qobject_cast<QSpinBox*>(dialog->option(QStringLiteral("INTERVAL3")))->setValue(100);
    preview();
    EXPECT_EQ(texts(QStringLiteral("lblInterval3")), (QStringList{u8("61 - 100 วัน")}));
    EXPECT_EQ(texts(QStringLiteral("lblInterval4")), (QStringList{u8("101 - 120 วัน")}));
}

// On one date the ageing lists a person's increases and decreases before the creations,
// whatever their numbers.
TEST_P(DebtStatementsTest, AgeingListsADaysAdjustmentsBeforeItsCreations) {
    adjustment("AR", "DN", "Z3", "C3", "+", "50", "2024-01-01", "2024-01-01");
    const QStringList numbers = balances("Rep_Ar_AnalysisAge", QDate(2024, 6, 30), 0, "txtDocNo");
    EXPECT_EQ(numbers.mid(numbers.indexOf(QStringLiteral("Z3"))), (QStringList{"Z3", "Z1", "Z2"}));
}

// A debt settled to the satang leaves both statements by debt though its two amounts add
// up to no double (172,257.43 + 12,058.02).
TEST_P(DebtStatementsTest, ADebtSettledExactlyIsNoRowOfTheStatementsByDebt) {
    creation("AR", "S1", "C3", "172257.43", "12058.02", "2024-03-01", "2024-03-31");
    paid("R90", "2024-04-01", "C3", "B", "AR", "", "S1", "T-S1", "184315.45");
    EXPECT_FALSE(balances("Rep_Ar_AnalysisAge", QDate(2024, 6, 30), 0, "txtDocNo").contains(u8("S1")));
    EXPECT_FALSE(balances("Rep_Ar_SummaryAr", QDate(2024, 6, 30), 0, "txtDocno").contains(u8("S1")));
}

TEST_P(DebtStatementsTest, AnImpossibleDateRunsNothing) {
    openAt("Rep_Ar_AnalysisAge", QDate(2024, 6, 30), 0);
    dialog->dateBox(QStringLiteral("txtDocdate"), 0)->setText(QStringLiteral("31/02/2567"));
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    openAt("Rep_Ar_SummaryAr", QDate(2024, 6, 30), 1);
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(DateBox::EmptyText());
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    // The status needs both ends of its period.
    open(QStringLiteral("Rep_Ar_StatusAr"));
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2024, 3, 1));
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    EXPECT_TRUE(prompts.join(u'\n').contains(u8("โปรดระบุวันที่เอกสาร..")));
}

// Both ageing dialogs ask for the as-at date in their own words when it is left empty
// or holds no date, put the focus on it and run nothing.
TEST_P(DebtStatementsTest, TheAgeingAsksForItsAsAtDate) {
    for (const char* form : {"Rep_Ar_AnalysisAge", "Rep_Ap_AnalysisAge"})
        for (const QString& typed : {DateBox::EmptyText(), QStringLiteral("31/02/2567")}) {
            SCOPED_TRACE(std::string(form) + " " + typed.toStdString());
            open(QLatin1String(form));
            dialog->show();
            dialog->activateWindow();
            QApplication::processEvents();
            DateBox* asAt = dialog->dateBox(QStringLiteral("txtAtDate"), 0);
            asAt->setText(typed);
            prompts.clear();
            promptButtons.clear();
            dialog->cmdP2Screen->click();
            EXPECT_FALSE(dialog->lastRunDone());
            EXPECT_EQ(prompts, QStringList{u8("โปรดระบุ ณ วันที่..")});
            EXPECT_EQ(promptButtons.value(0), MsgStyle::Information);
            EXPECT_TRUE(QApplication::focusWidget() == asAt || asAt->isAncestorOf(QApplication::focusWidget()));
        }
}

TEST_P(DebtStatementsTest, ZeroBalancesShowWhenAskedFor) {
    openAt("Rep_Ar_SummaryAr", QDate(2024, 6, 30), 1);
    qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkShowAll")))->setChecked(true);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtPersonid")), (QStringList{"C1", "C2", "C3"}));
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"1,300.00", "600.00", "0.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Grand")), (QStringList{"3"}));
    open(QStringLiteral("Rep_Ar_StatusAr"));
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2024, 3, 1));
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(QDate(2024, 6, 30));
    qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkShowAll")))->setChecked(true);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"1,300.00", "600.00", "0.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtBfterm")), (QStringList{"(250.00)", "1,000.00"}));
}

TEST_P(DebtStatementsTest, TheCardListsEachSettlementsLinesByIdentity) {
    EXPECT_EQ(card(QDate(2024, 3, 1), QDate(2024, 6, 30), true, "txtSubDocno"),
              (QStringList{"P1", "P1", "F1", "O1", "N1", "BF1", "X1"}));
    EXPECT_EQ(texts(QStringLiteral("txtSubAmount")),
              (QStringList{"50.00", "400.00", "500.00", "350.00", "(50.00)", "100.00", "100.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumBal")), (QStringList{"1,300.00", "600.00", "0.00"}));
    EXPECT_EQ(texts(QStringLiteral("Label27")).value(0), u8("รายละเอียดการรับชำระ"));
    EXPECT_TRUE(shown.landscape);
    // Without a start date nothing is brought forward and every movement is listed.
    open(QStringLiteral("Rep_Ar_CardAr"));
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(QDate(2024, 6, 30));
    qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkNewPage")))->setChecked(false);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtSumBal")), (QStringList{"1,300.00", "600.00", "0.00"}));
    EXPECT_TRUE(texts(QStringLiteral("txtBF_Dr")).isEmpty());
}

// A creation stored with "-" lowers the debt, and a line naming no debt of its person
// still counts as paid: every statement of C2 closes on 700 - 100 - 100 - 30.
TEST_P(DebtStatementsTest, AMinusCreationAndALineNamingNoDebtCountInEveryStatement) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, afterdiscount, "
                                "amountvat, doc_effact, vattype) VALUES ('AR', 'M1', ?, 'C2', 100, 0, '-', 2)"),
                 {day("2024-04-01")});
    paid("R6", "2024-05-01", "C2", "B", "AR", "", "NONE", "T-NONE", "30");
    const QDate asAt(2024, 6, 30);
    const QStringList owed{"470.00"};
    const auto onlyC2 = [this] { setRange(QStringLiteral("txtPersonid"), QStringLiteral("C2"), QStringLiteral("C2")); };
    const auto balance = [&](const char* form, int shape, const char* item) {
        openAt(form, asAt, shape);
        onlyC2();
        preview();
        return texts(QLatin1String(item));
    };
    EXPECT_EQ(balance("Rep_Ar_SummaryAr", 1, "txtNetAmount"), owed);
    EXPECT_EQ(balance("Rep_Ar_SummaryAr", 0, "txtSumRemain"), owed);
    // The line stands as its own row, with what it paid.
    EXPECT_EQ(texts(QStringLiteral("txtDocNo")), (QStringList{"X1", "M1", "NONE"}));
    EXPECT_EQ(balance("Rep_Ar_AnalysisAge", 1, "txtAmount"), owed);
    EXPECT_EQ(balance("Rep_Ar_AnalysisAge", 0, "txtSumAmount"), owed);

    open(QStringLiteral("Rep_Ar_StatusAr"));
    onlyC2();
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2024, 3, 1));
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(asAt);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), owed);
    EXPECT_EQ(texts(QStringLiteral("txtPayment")), (QStringList{"130.00"}));

    open(QStringLiteral("Rep_Ar_CardAr"));
    onlyC2();
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2024, 3, 1));
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(asAt);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtSumBal")), owed);
    EXPECT_EQ(texts(QStringLiteral("txtSumCr")), (QStringList{"230.00"}));
    EXPECT_TRUE(texts(QStringLiteral("txtSubDocno")).contains(QStringLiteral("NONE")));
}

// A received cheque the bank returns raises its person's debt again on the return date, by
// the amount its voucher debits the person's account: the balance, status, card and the
// open debts the receipt window reads all count it, and a receipt can settle it.
TEST_P(DebtStatementsTest, AReturnedChequeRaisesItsPersonsDebtInEveryStatement) {
    openPeriods(conn);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B1', 'CUR', "
                       "'one', '1110')"));
    conn.Execute(QStringLiteral("UPDATE tb_ar_person SET acc_no = '1130' WHERE id = 'C2'"));
    // C2 paid 250 of X1 with cheque 301/BBL; the same number of another bank stays in hand.
    paid("R20", "2024-04-01", "C2", "B", "SAL", "", "X1", "T-X1", "250");
    for (const char* bank : {"BBL", "KTB"})
        conn.Execute(
            QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, docdate, "
                           "personid, bankid, chqno, chqdate, chqstatus, amount, inout, depositchq, status) VALUES "
                           "('AR', '', 'R20', '', ?, ?, 'C2', ?, '301', ?, 'W', 250, 'I', 'N', 'N')"),
            {QLatin1String(bank) == QLatin1String("BBL") ? 1 : 2, day("2024-04-01"), QLatin1String(bank),
             day("2024-04-01")});
    const QDate asAt(2024, 6, 30);
    EXPECT_EQ(balances("Rep_Ar_SummaryAr", asAt, 1, "txtNetAmount"), (QStringList{"1,300.00", "350.00"}));

    ChequeResultDocument doc;
    doc.kind = ChequeResultDocKind::ReceivedReturned;
    doc.docdate = QDate(2024, 5, 10);
    doc.bookId = QStringLiteral("B1");
    doc.ledger.post = false;
    ChequeResultLine line;
    line.chqno = QStringLiteral("301");
    line.bankid = QStringLiteral("BBL");
    line.amount = dec("250");
    doc.lines = {line};
    {
        Transaction tx(conn);
        doc.docno = ChequeResultStore(conn).save(doc, QString()).number;
        tx.commit();
    }
    ASSERT_FALSE(doc.docno.isEmpty());
    // The voucher debits C2's receivable with what the statements raise.
    ChequeResultProposer proposer(conn);
    const std::optional<postings::ProposedVoucher> voucher = proposedVoucher(proposer, doc);
    ASSERT_TRUE(voucher);
    Decimal debited;
    for (const postings::VoucherLine& l : voucher->lines)
        if (l.accno == QLatin1String("1130")) debited += l.debit - l.credit;
    EXPECT_EQ(debited.toString(2), QStringLiteral("250.00"));

    const QStringList owed{"1,300.00", "600.00"};
    EXPECT_EQ(balances("Rep_Ar_SummaryAr", asAt, 1, "txtNetAmount"), owed);
    EXPECT_EQ(balances("Rep_Ar_SummaryAr", asAt, 0, "txtSumRemain"), owed + QStringList{"0.00"});
    EXPECT_EQ(balances("Rep_Ar_AnalysisAge", asAt, 1, "txtAmount"), owed);
    EXPECT_EQ(status(QDate(2024, 3, 1), asAt, "txtNetAmount"), owed);
    EXPECT_EQ(texts(QStringLiteral("txtInc")), (QStringList{"250.00"})) << "an increase, not a sale";
    EXPECT_EQ(card(QDate(2024, 3, 1), asAt, false, "txtSumBal"), owed + QStringList{"0.00"});
    EXPECT_TRUE(texts(QStringLiteral("txtDocno")).contains(QStringLiteral("301")));
    // Before the return date the cheque still stands paid.
    EXPECT_EQ(balances("Rep_Ar_SummaryAr", QDate(2024, 5, 9), 1, "txtNetAmount").value(1), QStringLiteral("450.00"));

    OpenDebts debts(conn, Side::Sales);
    const DebtKey key{DebtClass::ReturnedCheque, QStringLiteral("CHQ"), QStringLiteral("BBL"), QStringLiteral("301")};
    std::optional<OpenDebt> raised = debts.find(QStringLiteral("C2"), key);
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->docdate, doc.docdate);
    EXPECT_EQ(raised->description, u8("เช็คคืน"));
    EXPECT_EQ(raised->open.toString(2), QStringLiteral("250.00"));
    EXPECT_FALSE(debts.find(QStringLiteral("C1"), key));

    // A receipt naming the cheque settles it; deleting the return takes the debt away.
    paid("R21", "2024-06-10", "C2", "E", "CHQ", "BBL", "301", nullptr, "250");
    EXPECT_TRUE(debts.find(QStringLiteral("C2"), key)->open.isZero());
    EXPECT_EQ(status(QDate(2024, 3, 1), asAt, "txtNetAmount"), (QStringList{"1,300.00", "350.00"}));
    conn.Execute(QStringLiteral("DELETE FROM tb_ar_receipt_sub WHERE docno = 'R21'"));
    {
        Transaction tx(conn);
        ChequeResultStore(conn).remove(doc.kind, doc.docno, ChequeResultStore(conn).load(doc.kind, doc.docno)->version);
        tx.commit();
    }
    EXPECT_FALSE(debts.find(QStringLiteral("C2"), key));
    EXPECT_EQ(card(QDate(2024, 3, 1), asAt, false, "txtSumBal"), (QStringList{"1,300.00", "350.00", "0.00"}));
}

// The payable card and status keep the hidden "always positive" box unticked; ticked,
// their balances print without sign.
TEST_P(DebtStatementsTest, PayableBalancesPrintUnsignedOnlyWhenTheHiddenBoxIsTicked) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('V1', 'V1')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_beginterm (docno, docdate, due_date, personid, amount, vattype, "
                                "basevat, vat) VALUES ('PB1', ?, ?, 'V1', -800, 1, 0, 0)"),
                 {day("2024-02-01"), day("2024-03-01")});
    for (const char* form : {"Rep_Ap_CardAp", "Rep_Ap_StatusAp"}) {
        SCOPED_TRACE(form);
        const char* item = QLatin1String(form) == QLatin1String("Rep_Ap_CardAp") ? "txtBF_Bl" : "txtBfterm";
        for (bool ticked : {false, true}) {
            open(QLatin1String(form));
            auto* box = qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkShowAdd")));
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->isVisible());
            EXPECT_FALSE(box->isChecked());
            box->setChecked(ticked);
            dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2024, 3, 1));
            dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(QDate(2024, 6, 30));
            if (auto* perPage = qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkNewPage"))))
                perPage->setChecked(false);
            preview();
            EXPECT_EQ(texts(QLatin1String(item)), QStringList{ticked ? "800.00" : "(800.00)"});
            box->setChecked(false);
        }
    }
}

// The supplier card breaks the page after each supplier with no box to say otherwise; the
// customer card offers the box, ticked.
TEST_P(DebtStatementsTest, TheSupplierCardHidesItsPagePerSupplierBoxTicked) {
    for (const char* form : {"Rep_Ap_CardAp", "Rep_Ar_CardAr"}) {
        SCOPED_TRACE(form);
        open(QLatin1String(form));
        dialog->show();
        QApplication::processEvents();
        auto* perPage = qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkNewPage")));
        ASSERT_NE(perPage, nullptr);
        EXPECT_TRUE(perPage->isChecked());
        EXPECT_EQ(perPage->isVisible(), QLatin1String(form) == QLatin1String("Rep_Ar_CardAr"));
        EXPECT_EQ(perPage->text(),
                  QLatin1String(form) == QLatin1String("Rep_Ar_CardAr") ? u8("แสดง ลูกหนี้/หน้า") : u8("แสดง เจ้าหนี้/หน้า"));
    }
}

// The statements' views: the ageing's number search by class and sign, the card's
// movements and the opening balances per person.
TEST_P(DebtStatementsTest, TheStatementViewsListEveryDebtWithItsSign) {
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT docno, doctype, amount FROM v_ar_aging WHERE personid = 'C1' "
                                  "AND docno IN ('BF2', 'P1', 'N1') ORDER BY docno, amount"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ') +
                    formatNumber(decimalFromDb(q.value(2)), QStringLiteral("0.00"));
    EXPECT_EQ(rows, (QStringList{"BF2 BF -500.00", "N1 - -200.00", "N1 - -100.00", "P1 * 1000.00"}));
    const auto sum = [this](const char* sql) {
        return formatNumber(decimalFromDb(conn.Scalar(QLatin1String(sql))), QStringLiteral("0.00"));
    };
    EXPECT_EQ(sum("SELECT SUM(sumdr - sumcr) FROM v_ar_rep_cardar WHERE personid = 'C2'"), QStringLiteral("600.00"));
    EXPECT_EQ(sum("SELECT SUM(sumcr) FROM v_ar_rep_cardar WHERE personid = 'C1' AND doctype = 'C'"),
              QStringLiteral("300.00"));
    EXPECT_EQ(sum("SELECT total FROM v_ar_rep_beginterm_sum WHERE personid = 'C1'"), QStringLiteral("-250.00"));
}

// A person whose debts add up past eighteen figures, each debt within its column: an
// opening of 87,654,321,098,765.43 and a creation of 99,999,999,999,999.99, both settled,
// beside 1,000.00 still owed. Every statement prints the person's whole sums (in its PDF, or
// where that has no room and is refused, in its workbook) and the other persons as before.
TEST_P(DebtStatementsTest, APersonsSumsPastEighteenFiguresPrintWhole) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C4', 'C4')"));
    opening("BB1", "C4", "87654321098765.43", "2024-01-10", "2024-02-10");
    creation("AR", "BIG", "C4", "99999999999999.99", "0", "2024-02-01", "2024-03-01");
    creation("AR", "SM1", "C4", "1000", "0", "2024-03-01", "2024-03-31");
    paid("R30", "2024-04-01", "C4", "", "", "", "BB1", nullptr, "87654321098765.43");
    paid("R31", "2024-04-02", "C4", "B", "AR", "", "BIG", "T-BIG", "99999999999999.99");
    const QDate asAt(2024, 6, 30);
    const QString created = QStringLiteral("187,654,321,099,765.42");
    const QString settled = QStringLiteral("187,654,321,098,765.42");

    EXPECT_EQ(balances("Rep_Ar_SummaryAr", asAt, 1, "txtPersonid"), (QStringList{"C1", "C2", "C4"}));
    EXPECT_EQ(texts(QStringLiteral("txtAmount")), (QStringList{"2,950.00", "700.00", created}));
    EXPECT_EQ(texts(QStringLiteral("txtPayment")), (QStringList{"1,350.00", "100.00", settled}));
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"1,300.00", "600.00", "1,000.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandAmount")), (QStringList{"187,654,321,103,415.42"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), (QStringList{"2,900.00"}));
    // As printed: whole in the PDF, or refused in Thai and whole in the workbook.
    expectPrintedWhole({created, settled, QStringLiteral("187,654,321,103,415.42")});
    // Itemised with the settled debts too: the person's sums under its debts.
    openAt("Rep_Ar_SummaryAr", asAt, 0);
    qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkShowAll")))->setChecked(true);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtSumAmount")).value(3), created);
    EXPECT_EQ(texts(QStringLiteral("txtSumPayment")).value(3), settled);
    EXPECT_EQ(texts(QStringLiteral("txtSumRemain")), (QStringList{"1,300.00", "600.00", "0.00", "1,000.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandRemain")), (QStringList{"2,900.00"}));
    expectPrintedWhole({created, settled});

    EXPECT_EQ(status(QDate(2024, 1, 1), asAt, "txtPersonid"), (QStringList{"C1", "C2", "C4"}));
    EXPECT_EQ(texts(QStringLiteral("txtAmount")).value(2), created);
    EXPECT_EQ(texts(QStringLiteral("txtPayment")).value(2), settled);
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"1,300.00", "600.00", "1,000.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), (QStringList{"2,900.00"}));
    expectPrintedWhole({created, settled});

    // The year's card: every person, the large one with its running balance.
    EXPECT_EQ(card(QDate(2024, 1, 1), QDate(2024, 12, 31), false, "txtPersonid"),
              (QStringList{"C1", "C2", "C3", "C4"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumBal")).value(3), QStringLiteral("1,000.00"));
    EXPECT_EQ(texts(QStringLiteral("txtSumDr")).value(3), created);
    EXPECT_EQ(texts(QStringLiteral("txtSumCr")).value(3), settled);
    EXPECT_TRUE(texts(QStringLiteral("txtBl")).contains(QStringLiteral("187,654,321,099,765.42")));
    expectPrintedWhole({created, settled, QStringLiteral("187,654,321,099,765.42")});
}

TEST_P(DebtStatementsTest, AmountsOfFourPlacesAgreeWhenRoundedOnlyToPrint) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C9', 'C9')"));
    creation("AR", "Q1", "C9", "10.005", "0", "2024-02-01", "2024-02-01");
    creation("AR", "Q2", "C9", "10.005", "0", "2024-03-01", "2024-03-01");
    const auto onlyC9 = [this] { setRange(QStringLiteral("txtPersonid"), QStringLiteral("C9"), QStringLiteral("C9")); };
    open(QStringLiteral("Rep_Ar_CardAr"));
    onlyC9();
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2024, 3, 1));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtBF_Bl")), (QStringList{"10.01"}));
    EXPECT_EQ(texts(QStringLiteral("txtDr")), (QStringList{"10.01"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumBal")), (QStringList{"20.01"}));
    openAt("Rep_Ar_SummaryAr", QDate(2024, 6, 30), 1);
    onlyC9();
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"20.01"}));
}

TEST_P(DebtStatementsTest, OpeningBalancesListEachDocumentAndEachPerson) {
    opening("BF3", "C2", "1234.5", "2024-01-16", nullptr);
    open(QStringLiteral("Rep_Ar_BeginTerm"));
    dialog->choice(QStringLiteral("optShow"), 0)->setChecked(true);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtDocNo")), (QStringList{"BF1", "BF2", "BF3"}));
    // A date prints once for a run of the same date.
    const cKeelwork& k = gobjKeelwork();
    EXPECT_EQ(texts(QStringLiteral("txtDocdate")),
              (QStringList{k.Date2Str(QDate(2024, 1, 15)), QString(), k.Date2Str(QDate(2024, 1, 16))}));
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"250.00", "(500.00)", "1,234.50"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), (QStringList{"984.50"}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Grand")), (QStringList{"3"}));
    EXPECT_EQ(texts(QStringLiteral("Text12")), (QStringList{u8("รายงาน ลูกหนี้ค้างชำระยกมา ")}));
    // The receivable summary keeps the minus sign.
    dialog->choice(QStringLiteral("optShow"), 1)->setChecked(true);
    setRange(QStringLiteral("txtPersonid"), QStringLiteral("C1"), QStringLiteral("C1"));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtpersonid")), (QStringList{"C1"}));
    EXPECT_EQ(texts(QStringLiteral("txtTotal")), (QStringList{"-250.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandtotal")), (QStringList{"-250.00"}));
}

TEST_P(DebtStatementsTest, EveryTwinOpensFromItsMenuNameAndExports) {
    ScopedAnswers answering;
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('V1', 'V1')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_beginterm (docno, docdate, due_date, personid, amount, vattype, "
                                "basevat, vat) VALUES ('PB1', ?, ?, 'V1', 800, 1, 0, 0)"),
                 {day("2024-02-01"), day("2024-03-01")});
    for (const char* form :
         {"Rep_Ar_SummaryAr", "Rep_Ap_SummaryAP", "Rep_Ar_AnalysisAge", "Rep_Ap_AnalysisAge", "Rep_Ar_StatusAr",
          "Rep_Ap_StatusAp", "Rep_Ar_CardAr", "Rep_Ap_CardAp", "Rep_Ar_BeginTerm", "Rep_Ap_BeginTerm"}) {
        SCOPED_TRACE(form);
        open(QLatin1String(form));
        EXPECT_EQ(dialog->objectName(), QLatin1String(form));
        if (DateBox* from = dialog->dateBox(QStringLiteral("txtDate"), 1)) {
            dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2024, 1, 1));
            from->setDate(QDate(2030, 1, 1));
        }
        if (QRadioButton* perPerson = dialog->choice(QStringLiteral("optShow"), 1)) perPerson->setChecked(true);
        const QString base = QDir(tempPath()).filePath(QLatin1String(form));
        for (int kind : {0, 2}) {
            answering.saveFile([&](const SaveFileRequest&) {
                return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
            });
            dialog->cmdExportFile->click();
            ASSERT_TRUE(dialog->lastRunDone())
                << kind << errorTexts.join(u'\n').toStdString() << prompts.join(u'\n').toStdString();
        }
    }
    // The per-person ageing as at today, read back from both files.
    const QString ageing = QDir(tempPath()).filePath(QStringLiteral("Rep_Ar_AnalysisAge"));
    const QString pdf = pdfText(ageing + QStringLiteral(".PDF"));
    for (const QString& want : {u8("รายงานวิเคราะห์อายุลูกหนี้(สรุป)"), QStringLiteral("2,199.00"), u8("เกิน120วัน")})
        EXPECT_TRUE(pdf.contains(want)) << want.toStdString() << "\n" << pdf.toStdString();
    EXPECT_TRUE(xlsxValues(ageing + QStringLiteral(".XLSX")).contains(QStringLiteral("2199")))
        << xlsxXml(ageing + QStringLiteral(".XLSX")).toStdString();
}

// Each row read as one text of its first columns, each column written by its kind.
enum class Cell { Text, Date, Amount };
QStringList rowTexts(QSqlQuery& r, int columns, const std::function<Cell(int)>& kind) {
    QStringList out;
    while (r.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i) {
            const QVariant v = r.value(i);
            if (v.isNull())
                row << QStringLiteral("NULL");
            else if (kind(i) == Cell::Date)
                row << dateFromDb(v).toString(Qt::ISODate);
            else if (kind(i) == Cell::Amount)
                row << decimalFromDb(v).toString();
            else
                row << textFromDb(v);
        }
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

// A case of the rule's rows: up to (as at) a date, from a date, over a range of persons;
// a date not given is an open bound.
struct RuleCase {
    const char* name;
    QDate asAt;
    QDate from;
    const char* personFrom;
    const char* personTo;
};

}  // namespace

// The open-debt rule in either shape (a sum per debt, or the lines summed once per debt
// identity and joined) gives the same rows, every column, as at a date and over a period.
TEST_P(DebtStatementsTest, BothShapesOfTheOpenDebtRuleGiveTheSameRows) {
    const RuleCase cases[] = {
        {"as at a date", QDate(2024, 6, 30), QDate(), "", ""},
        {"over a period", QDate(2024, 12, 31), QDate(2024, 6, 1), "", ""},
        {"a person range in other case", QDate(2024, 6, 30), QDate(2024, 3, 3), "c1", "c2"},
        {"before every receipt", QDate(2024, 3, 31), QDate(2024, 3, 1), "", ""},
    };
    const auto rows = [&](const RuleCase& c, SettledShape shape) {
        const DebtQuery q = OpenDebts::asAtQuery(Side::Sales, QLatin1String(c.personFrom), QLatin1String(c.personTo),
                                                 c.asAt, c.from, shape);
        QSqlQuery r = conn.Query(QStringLiteral("SELECT * FROM (%1) d ORDER BY d.personid, d.doctype, d.docno_ref, "
                                                "d.apprecord_ref, d.kind_ref, d.docdate_ref")
                                     .arg(q.sql),
                                 q.values);
        return rowTexts(r, c.from.isValid() ? 16 : 15, [](int i) {
            return i == 5 || i == 6 ? Cell::Date : i == 8 || (i >= 10 && i != 11) ? Cell::Amount : Cell::Text;
        });
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList perDebt = rows(c, SettledShape::PerDebt);
        EXPECT_FALSE(perDebt.isEmpty());
        EXPECT_EQ(rows(c, SettledShape::Grouped), perDebt);
    }
}

// The settlement lines that move a balance over a period, in either shape (a union of
// joins, or each line read once through outer joins), are the same rows.
TEST_P(DebtStatementsTest, BothShapesOfTheSettlementLinesGiveTheSameRows) {
    const RuleCase cases[] = {
        {"open bounds", QDate(), QDate(), "", ""},
        {"over a period", QDate(2024, 12, 31), QDate(2024, 6, 1), "", ""},
        {"up to a date", QDate(2024, 6, 30), QDate(), "", ""},
        {"a person range in other case", QDate(2024, 6, 30), QDate(2024, 3, 3), "c1", "c2"},
    };
    const auto rows = [&](const RuleCase& c, SettledShape shape) {
        const DebtQuery q = OpenDebts::settlementLinesQuery(Side::Sales, QLatin1String(c.personFrom),
                                                            QLatin1String(c.personTo), c.from, c.asAt, shape);
        QSqlQuery r = conn.Query(
            QStringLiteral("SELECT * FROM (%1) s ORDER BY s.personid, s.docno, s.docno_ref, s.docdate_ref, s.payment")
                .arg(q.sql),
            q.values);
        return rowTexts(r, 8, [](int i) { return i == 2 || i == 6 ? Cell::Date : i == 7 ? Cell::Amount : Cell::Text; });
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList joins = rows(c, SettledShape::PerDebt);
        EXPECT_FALSE(joins.isEmpty());
        EXPECT_EQ(rows(c, SettledShape::Grouped), joins);
    }
}

// The status's sums per person, each line read once, are the sums per person of the
// rule's rows per debt: over lines by identity, by number, naming no debt, of a person
// written in other case and of a person with no card, as at a date and over a period.
TEST_P(DebtStatementsTest, TheSumsPerPersonAreThoseOfTheRulesRowsPerDebt) {
    paidEveryOtherWay();
    const RuleCase cases[] = {
        {"over the first half", QDate(2024, 6, 30), QDate(2024, 3, 1), "", ""},
        {"over a period after every debt", QDate(2030, 1, 1), QDate(2024, 7, 1), "", ""},
        {"before every receipt", QDate(2024, 3, 31), QDate(2024, 1, 1), "", ""},
        {"one person in other case", QDate(2024, 6, 30), QDate(2024, 3, 1), "c1", "c1"},
        {"a person range", QDate(2024, 12, 31), QDate(2024, 2, 1), "C2", "c9"},
    };
    const auto sums = [&](const DebtQuery& q, const QDate& from) {
        const QString before = QStringLiteral("CASE WHEN d.docdate_ref >= ? THEN 0 ELSE d.settled_before END");
        const Dialect& dialect = conn.dialect();
        QSqlQuery r = conn.Query(
            QStringLiteral("SELECT UPPER(MIN(d.personid)), %1, %2, %3 FROM (%4) d GROUP BY d.personid ORDER BY 1")
                .arg(dialect.netSum(QStringLiteral("CASE WHEN d.docdate_ref >= ? THEN 0 ELSE d.amount END"), before),
                     dialect.netSum(QStringLiteral("CASE WHEN d.docdate_ref >= ? THEN d.amount ELSE 0 END"),
                                    QStringLiteral("NULL")),
                     dialect.netSum(QStringLiteral("d.settled"), before), q.sql),
            QVariantList{from, from, from, from} + q.values);
        return rowTexts(r, 4, [](int i) { return i == 0 ? Cell::Text : Cell::Amount; });
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString from = QLatin1String(c.personFrom);
        const QString to = QLatin1String(c.personTo);
        const QStringList perDebt =
            sums(OpenDebts::asAtQuery(Side::Sales, from, to, c.asAt, c.from, SettledShape::PerDebt), c.from);
        EXPECT_FALSE(perDebt.isEmpty());
        EXPECT_EQ(sums(OpenDebts::perPersonQuery(Side::Sales, from, to, c.asAt, c.from), c.from), perDebt);
        EXPECT_EQ(sums(OpenDebts::perPersonQuery(conn.dialect(), Side::Sales, from, to, c.asAt, c.from), c.from),
                  perDebt);
        EXPECT_EQ(sums(OpenDebts::asAtQuery(Side::Sales, from, to, c.asAt, c.from, SettledShape::Grouped), c.from),
                  perDebt);
    }
}

// One person's debts and settlement lines, each read once, give what the rule gives for
// the person: the balance as at a date (and whether the rule has rows for it), and the
// settlement lines that move it over a period; over lines by identity, by number, naming
// no debt or a debt after the date, of a person written in other case and of a person
// with no card.
TEST_P(DebtStatementsTest, APersonsLinesReadOnceGiveTheRulesBalanceAndLines) {
    paidEveryOtherWay();
    const struct {
        const char* name;
        const char* person;
        QDate from;
        QDate to;
    } cases[] = {
        {"over the first half", "C1", QDate(2024, 3, 1), QDate(2024, 6, 30)},
        {"the person in other case", "c1", QDate(2024, 3, 1), QDate(2024, 6, 30)},
        {"before every receipt", "C1", QDate(2024, 1, 1), QDate(2024, 3, 31)},
        {"up to after every debt", "C1", QDate(2024, 5, 1), QDate(2030, 1, 1)},
        {"a person with no card", "C9", QDate(2024, 3, 1), QDate(2024, 12, 31)},
        {"open bounds", "C1", QDate(), QDate()},
    };
    const Dialect& d = conn.dialect();
    const QString with = QStringLiteral("WITH ") + OpenDebts::personLinesWith(Side::Sales);
    const auto texts = [&](const QString& sql, const QVariantList& values, int columns, const auto& kind) {
        QSqlQuery r = conn.Query(sql, values);
        return rowTexts(r, columns, kind);
    };
    const auto amounts = [](int i) { return i == 0 ? Cell::Amount : Cell::Text; };
    const auto lineCells = [](int i) { return i == 1 || i == 5 ? Cell::Date : i == 6 ? Cell::Amount : Cell::Text; };
    const QString lineOrder = QStringLiteral(" ORDER BY s.docno, s.docno_ref, s.docdate_ref, s.payment");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString person = QLatin1String(c.person);
        const QVariantList bound{person, person};
        const QDate asAt = c.from.isValid() ? c.from : QDate(2024, 6, 30);
        const DebtQuery rule = OpenDebts::asAtQuery(Side::Sales, person, person, asAt);
        const DebtQuery once = OpenDebts::personBalanceAsAt(d, asAt);
        EXPECT_EQ(texts(with + QStringLiteral(" SELECT b.amount, CASE WHEN b.counted > 0 THEN 'rows' END FROM (") +
                            once.sql + QStringLiteral(") b"),
                        bound + once.values, 2, amounts),
                  texts(QStringLiteral("SELECT %1, CASE WHEN COUNT(*) > 0 THEN 'rows' END FROM (%2) r")
                            .arg(d.netSum(QStringLiteral("r.amount"), QStringLiteral("r.settled")), rule.sql),
                        rule.values, 2, amounts));
        const DebtQuery lines = OpenDebts::settlementLinesQuery(Side::Sales, person, person, c.from, c.to);
        const QStringList ruleLines = texts(
            QStringLiteral("SELECT s.docno, s.docdate, s.taxno, s.description, s.docno_ref, s.docdate_ref, s.payment "
                           "FROM (%1) s")
                    .arg(lines.sql) +
                lineOrder,
            lines.values, 7, lineCells);
        EXPECT_FALSE(ruleLines.isEmpty());
        const DebtQuery read = OpenDebts::personSettlementLines(c.from, c.to);
        EXPECT_EQ(texts(with + QStringLiteral(" SELECT * FROM (%1) s").arg(read.sql) + lineOrder, bound + read.values,
                        7, lineCells),
                  ruleLines);
    }
}

// The card reads its persons in code order through their key and each person's rows
// through the person indexes, so that its first page waits on its persons alone.
TEST_P(DebtStatementsTest, TheCardReadsItsPersonsInOrderAndEachOnesRowsByItsIndexes) {
    const ReportQuery q = CardDialog::cardQuery(conn.dialect(), Side::Sales, ReportParams());
    const QString plan = orderedPlanOf(q.sql, q.values);
    if (!conn.dialect().lateralJoins()) return;
    // The debts by one of the person's indexes (its own, or the one of its debts still open).
    EXPECT_TRUE(plan.contains(QLatin1String("ix_ar_createar_person")) ||
                plan.contains(QLatin1String("ix_ar_createar_open")))
        << plan.toStdString();
    EXPECT_TRUE(plan.contains(QLatin1String("ix_ar_receipt_person"))) << plan.toStdString();
}

INSTANTIATE_DB_TEST(DebtStatementsTest);
