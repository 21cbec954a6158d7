// The accounting year on both engines: twelve periods generated from a start day in
// either era, saved whole and read back, the boundary years of the era rule, periods
// with a gap or an overlap refused naming them, and a year that holds vouchers,
// postings or balances kept from deletion.
#include "core/cKeelwork.h"
#include "ledger/AccountingYear.h"
#include "ledger/frm_Gl_Period.h"
#include "support/MasterFormFixture.h"
#include "widgets/CSCalendar.h"
#include "widgets/DateBox.h"
#include "widgets/RecordToolbar.h"
#include "widgets/frmCalendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

// Checks the making of an accounting year in two layers: the date functions by themselves, then
// the form that generates, saves, shows and deletes the year. Form tests set the year language
// before opening a form, and the fixture puts the former language back, since that setting is
// shared by the whole program. They fill the form through generate() and compare stored(), which
// lists the header first and then the periods in order. A whole year is therefore 13 entries, and
// entry n is period n.
TEST(AccountingYear, PeriodsFollowEachOtherFromTheStartDay) {
    struct Case {
        QDate start;
        QDate begin2, end1, begin12, end12;
    };
    // Each period ends the day before the next begins. From 31 January 2004 the second begin falls
    // to 29 February and the day stays 29 up to 29 December, so the year ends on 28 January 2005,
    // short of a full year.
    const Case cases[] = {
        {{2004, 1, 1}, {2004, 2, 1}, {2004, 1, 31}, {2004, 12, 1}, {2004, 12, 31}},
        {{2004, 10, 1}, {2004, 11, 1}, {2004, 10, 31}, {2005, 9, 1}, {2005, 9, 30}},
        // A day the next month lacks lowers every later begin.
        {{2004, 1, 31}, {2004, 2, 29}, {2004, 2, 28}, {2004, 12, 29}, {2005, 1, 28}},
    };
    for (const Case& c : cases) {
        const QVector<PeriodDates> p = generatePeriods(c.start);
        // Stops the case here on a wrong size, because the lines below index up to 11.
        ASSERT_EQ(p.size(), 12);
        EXPECT_EQ(p[0].begin, c.start);
        EXPECT_EQ(p[0].end, c.end1);
        EXPECT_EQ(p[1].begin, c.begin2);
        EXPECT_EQ(p[11].begin, c.begin12);
        EXPECT_EQ(p[11].end, c.end12);
        // The generator and the check have to agree, also for the year whose start day was
        // lowered.
        EXPECT_TRUE(periodsProblem(p).isEmpty());
    }
}

// Each case spoils one period of a good calendar year. The index counts from 0 and the message
// from 1, so index 2 is reported as period 3.
TEST(AccountingYear, GapsOverlapsAndMissingDatesAreNamed) {
    const QVector<PeriodDates> good = generatePeriods(QDate(2024, 1, 1));
    struct Case {
        int period;  // index changed
        QDate begin, end;
        const char* problem;
    };
    // February 2024 ends on the 29th: a third period from 2 March misses 1 March, and one from 28
    // February covers two days twice. The reversed fifth period also leaves a gap before June, yet
    // the reversal is what gets named.
    const Case cases[] = {
        {2, {2024, 3, 2}, {2024, 3, 31}, "ระหว่างงวดที่ 2 และงวดที่ 3 มีวันที่ขาดหาย"},
        {2, {2024, 2, 28}, {2024, 3, 31}, "งวดที่ 2 และงวดที่ 3 มีวันที่ซ้อนกัน"},
        {4, {2024, 5, 1}, {2024, 4, 30}, "งวดที่ 5 วันที่สิ้นสุดก่อนวันที่เริ่มต้น"},
        {11, {2024, 12, 1}, {}, "งวดที่ 12 ไม่มีวันที่เริ่มต้นหรือวันที่สิ้นสุด"},
    };
    for (const Case& c : cases) {
        // A copy for each case; changing it leaves the good year untouched for the next one.
        QVector<PeriodDates> p = good;
        p[c.period] = {c.begin, c.end};
        EXPECT_EQ(periodsProblem(p), QString::fromUtf8(c.problem));
    }
}

class PeriodTest : public MasterFormTest {
protected:
    PeriodTest() : MasterFormTest({QStringLiteral("A03_S1")}, true) {}

    void SetUp() override {
        MasterFormTest::SetUp();
        m_lang = gobjKeelwork().YearLang();
    }
    // The language goes back before the base class cleans up, so a test that fails halfway does
    // not pass its era on to the next.
    void TearDown() override {
        gobjKeelwork().setYearLang(m_lang);
        MasterFormTest::TearDown();
    }

    frm_Gl_Period* open() { return openForm<frm_Gl_Period>(); }

    // The year typed, the start month and day chosen, the periods generated.
    void generate(frm_Gl_Period* f, const QString& year, int month, const QString& day) {
        f->txtyear->setText(year);
        f->cboMonth->setCurrentIndex(month - 1);
        // Called directly, since setting the index from code is not a user's choice and sends no
        // activated signal. The day list depends on year and month, with 29 entries for February
        // 2004, so both are set first.
        f->cboMonth_Click();
        // Typed as text and not picked from the list, so that a test can give a day the month
        // lacks, such as 30 February.
        f->cboDay->setEditText(day);
        f->cmdAutoperiod->click();
    }

    // Gives the header as year|month|day and each period as number, begin, end and lock, for
    // example 3 2004-04-01 2004-04-30 1. Dates and lock are converted first, so one expected text
    // serves both engines.
    QStringList stored() {
        QStringList rows = rowsOf(QStringLiteral("SELECT glyear, glmonth, glday FROM tb_gl_period"));
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT glperiod, bdate, ndate, gllock FROM tb_gl_periodsub ORDER BY glperiod"));
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toDate().toString(Qt::ISODate), q.value(2).toDate().toString(Qt::ISODate))
                        .arg(q.value(3).toInt());
        return rows;
    }

    int m_lang = 0;
};

// F7 in a period's date box opens the calendar there, as in every date box.
TEST_P(PeriodTest, F7InAPeriodDateOpensTheCalendar) {
    auto* f = open();
    auto* box = f->findChild<DateBox*>(QStringLiteral("txtBDate1"));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QApplication::processEvents();
    int calendars = 0;
    // Stands in for the user: picks a day and presses the first button. The count shows that one
    // key press opens one calendar.
    box->runCalendar = [&](frmCalendar& w) {
        ++calendars;
        w.CSCalendar1->setSelectedDate(QDate(2024, 3, 20));
        w.cmdAction[0]->click();
    };
    press(Qt::Key_F7);
    EXPECT_EQ(calendars, 1);
    EXPECT_EQ(box->Date(), QDate(2024, 3, 20));
    answers = {MsgAnswer::No};
}

TEST_P(PeriodTest, AYearIsGeneratedSavedAndReadBackInEitherEra) {
    struct Case {
        int lang;
        const char* typed;
        const char* shown;  // after reopening
        int glyear;
    };
    // 2547 less 543 is 2004, so both cases must store the same year and dates while the box shows
    // the year as it was typed.
    const Case cases[] = {{kLangThai, "2547", "2547", 2004}, {kLangEnglish, "2004", "2004", 2004}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        gobjKeelwork().setYearLang(c.lang);
        shown.clear();
        // On the second pass the form opens over the year the first pass saved.
        auto* f = open();
        EXPECT_FALSE(f->cmdFind->isVisible());
        generate(f, QString::fromLatin1(c.typed), 2, QStringLiteral("1"));
        EXPECT_EQ(f->cboDay->count(), 29);  // February of a leap year
        EXPECT_EQ(f->txtBDate[0]->Date(), QDate(2004, 2, 1));
        EXPECT_EQ(f->txtNDate[11]->Date(), QDate(2005, 1, 31));
        // Index 2 is the third period: locking it closes its date boxes and stores a 1 in its row
        // alone among those checked.
        f->chkLock[2]->setChecked(true);
        EXPECT_FALSE(f->txtBDate[2]->isEnabled());
        f->cmdSave->click();
        ASSERT_TRUE(shown.empty()) << shownList();
        const QStringList rows = stored();
        // Still 13 on the second pass, so a save replaces the stored year and adds no second set.
        ASSERT_EQ(rows.size(), 13);
        EXPECT_EQ(rows[0], QStringLiteral("%1|2|1").arg(c.glyear));
        EXPECT_EQ(rows[1], QStringLiteral("1 2004-02-01 2004-02-29 0"));
        EXPECT_EQ(rows[3], QStringLiteral("3 2004-04-01 2004-04-30 1"));
        EXPECT_EQ(rows[12], QStringLiteral("12 2005-01-01 2005-01-31 0"));

        // The stored year is shown on opening, without a move to it, and the lock closes the date
        // boxes again.
        f = open();
        EXPECT_EQ(f->txtyear->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(f->cboMonth->currentIndex(), 1);
        EXPECT_EQ(f->txtBDate[2]->Date(), QDate(2004, 4, 1));
        EXPECT_TRUE(f->chkLock[2]->isChecked());
        EXPECT_FALSE(f->txtNDate[2]->isEnabled());
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(PeriodTest, BoundaryYearsOfTheEraRuleGiveOneYearForTheStoredYearAndItsDates) {
    // Above 2400 a typed year is Buddhist, for the stored year and the dates alike.
    const struct {
        const char* typed;
        int christian;
    } cases[] = {{"2400", 2400}, {"2401", 1858}, {"2500", 1957}, {"2501", 1958}};
    // One language for all cases, so the split between 2400 and 2401 comes from the typed number
    // alone. 2401 less 543 is 1858, while 2400 stays as it is.
    gobjKeelwork().setYearLang(kLangEnglish);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(christianYear(QString::fromLatin1(c.typed)), c.christian);
        shown.clear();
        auto* f = open();
        generate(f, QString::fromLatin1(c.typed), 1, QStringLiteral("1"));
        EXPECT_EQ(f->txtBDate[0]->Date(), QDate(c.christian, 1, 1));
        f->cmdSave->click();
        ASSERT_TRUE(shown.empty()) << shownList();
        const QStringList rows = stored();
        // Each case saves a different year over the one before, and the old header and periods
        // must be gone.
        ASSERT_EQ(rows.size(), 13);
        EXPECT_EQ(rows[0], QStringLiteral("%1|1|1").arg(c.christian));
        EXPECT_EQ(rows[1], QStringLiteral("1 %1-01-01 %1-01-31 0").arg(c.christian));
    }
}

TEST_P(PeriodTest, PeriodsWithAGapOrAnOverlapAreRefused) {
    gobjKeelwork().setYearLang(kLangEnglish);
    auto* f = open();
    generate(f, QStringLiteral("2024"), 1, QStringLiteral("1"));
    // Period 5 ends on 31 May, so a sixth period from 30 May shares two days with it.
    f->txtBDate[5]->setDate(QDate(2024, 5, 30));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("งวดที่ 5 และงวดที่ 6 มีวันที่ซ้อนกัน")});
    EXPECT_TRUE(stored().isEmpty());
    shown.clear();
    // A year typed below 2000 is refused first.
    f->txtyear->setText(QStringLiteral("1999"));
    // The overlap is still on the form, so a message about the year alone shows that the year is
    // checked before the periods.
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("โปรดตรวจสอบ ปีบัญชี")});
    // Nothing to generate from.
    shown.clear();
    f->txtyear->clear();
    f->cmdAutoperiod->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("ระบุข้อมูลไม่สมบูรณ์ โปรดตรวจสอบอีกครั้ง..")});
    // A start day the month lacks changes nothing.
    shown.clear();
    generate(f, QStringLiteral("2023"), 2, QStringLiteral("30"));
    EXPECT_EQ(shownTexts(), QStringList{u8("วันที่เริ่มต้นไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง..")});
    // The first begin is still the one generated for 2024; a refused start day leaves the earlier
    // dates standing.
    EXPECT_EQ(f->txtBDate[0]->Date(), QDate(2024, 1, 1));
}

TEST_P(PeriodTest, AYearWithVouchersPostingsOrBalancesIsNotDeleted) {
    gobjKeelwork().setYearLang(kLangEnglish);
    auto* f = open();
    generate(f, QStringLiteral("2024"), 1, QStringLiteral("1"));
    f->cmdSave->click();
    ASSERT_EQ(stored().size(), 13);
    struct Use {
        const char* insert;
        const char* place;
    };
    // The rows carry no date or period, so their mere presence is enough to hold the year.
    const Use uses[] = {
        {"INSERT INTO tb_gl_trans (bookid, docno) VALUES ('JV', '1')", "รายวันทั่วไป"},
        {"INSERT INTO tb_gl_accum (accno, depid, projectid) VALUES ('1', '-', '-')", "ยอดสะสม"},
        {"INSERT INTO tb_gl_beginterm (accno, depid, projectid) VALUES ('1', '-', '-')", "ยอดบัญชียกมา"},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(u.place);
        conn.Execute(QString::fromUtf8(u.insert));
        shown.clear();
        f = open();
        f->cmdDelete->click();
        // One message and no answer prepared: the refusal comes in place of the delete question.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.contains(u8(u.place))) << shown[0].text.toStdString();
        EXPECT_EQ(stored().size(), 13);
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_accum"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_beginterm"));
    }
    // Nothing holds it: deleted after the question; the form stays, blank.
    shown.clear();
    answers = {MsgAnswer::No, MsgAnswer::Yes};
    // This form was opened while the last blocking row was still stored. The delete now goes
    // through, so the tables are looked at on the click and not on opening. The No leaves all 13
    // entries, and the next click takes the Yes.
    f->cmdDelete->click();
    EXPECT_EQ(stored().size(), 13);
    f->cmdDelete->click();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->txtBDate[0]->IsEmpty());
    EXPECT_FALSE(f->IsChanged());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

INSTANTIATE_DB_TEST(PeriodTest);
