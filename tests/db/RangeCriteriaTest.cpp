// Range conditions and captions of the report dialogs, and amounts read from grid cells.
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "support/TestDb.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Checks the condition builders and caption writers of cKeelwork, and its reading of grid amounts.
// Table-driven cases first compare the exact text and bound values of each SqlCondition, including
// conditions chained onto an earlier one, then the captions shown for the same kind of bounds. The
// amount tests separate texts that count as zero from those that raise an error. Last, a database
// fixture fills a small table and runs the built conditions, so that the fragments are also proved
// as SQL. The era is a global setting, which the date cases switch through a guard.
const QString kMask = QStringLiteral("__/__/____");

// Sets the global year language for one scope. The destructor puts the old value back even when an
// exception leaves the scope, so one test's era cannot leak into the next.
class EraGuard {
public:
    // The initialiser list saves the old value before the body overwrites it; the order matters,
    // since the global is the only other copy.
    explicit EraGuard(int yearLang) : m_saved(gi_yearlang) { gi_yearlang = yearLang; }
    ~EraGuard() { gi_yearlang = m_saved; }

private:
    int m_saved;
};

// One row for both the text and the date builder. The name becomes the test's suffix, so it has to
// be unique within its suite and made of letters, digits or underscores.
struct RangeCase {
    const char* name;
    QString from;
    QString to;
    SqlCondition before;
    SqlCondition expected;
};

// GoogleTest finds this overload by the argument's namespace and uses it in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

// The condition so far, in the cases that chain onto one.
const SqlCondition kBefore{QStringLiteral("x = ?"), {7}};

// One mark per bound value in the text.
void expectOneMarkPerValue(const SqlCondition& c) {
    // Values are bound by position, so a missing or extra mark would shift or break the binding.
    // The count includes the chained part: "x = ?" with a between gives three marks for 7, A and
    // B.
    EXPECT_EQ(c.text.count(u'?'), c.values.size()) << c.text.toStdString();
}

// ---- code ranges -------------------------------------------------------------------

class GetfindTextTest : public ::testing::TestWithParam<RangeCase> {};

// Checks text and values apart, then builds the fragment again with other bounds to show that
// typed text never reaches the SQL.
TEST_P(GetfindTextTest, BuildsTheFragment) {
    const RangeCase& c = GetParam();
    const SqlCondition got = gobjKeelwork().GetfindText(QStringLiteral("typeid"), c.from, c.to, c.before);
    EXPECT_EQ(got.text, c.expected.text);
    EXPECT_EQ(got.values, c.expected.values);
    expectOneMarkPerValue(got);
    // The text does not depend on what the bounds hold, only on which are given.
    const QString other = QStringLiteral("'; DROP TABLE t --");
    // An empty bound stays empty in the second call, since replacing it would choose another form:
    // "A" with "" gives >=?, while two given bounds give between.
    EXPECT_EQ(gobjKeelwork()
                  .GetfindText(QStringLiteral("typeid"), c.from.isEmpty() ? QString() : other,
                               c.to.isEmpty() ? QString() : other, c.before)
                  .text,
              got.text);
}

// Two bounds give a between, one gives >=? or <=?, and none returns the condition so far
// unchanged. When chained, the earlier values come first: 7, then A, then B, in the order of their
// marks. Bounds are taken as typed, so " A" keeps its blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetfindTextTest,
    ::testing::Values(RangeCase{"both", "A", "B", {}, {" (typeid between ? and ?) ", {"A", "B"}}},
                      RangeCase{"fromOnly", "A", "", {}, {" typeid >=? ", {"A"}}},
                      RangeCase{"toOnly", "", "B", {}, {" typeid <=? ", {"B"}}},
                      RangeCase{"neitherEmpty", "", "", {}, {}},
                      RangeCase{"neitherKeepsCondition", "", "", kBefore, kBefore},
                      // The joining " and " is followed by the fragment's own blank.
                      RangeCase{"chained", "A", "B", kBefore, {"x = ? and  (typeid between ? and ?) ", {7, "A", "B"}}},
                      RangeCase{"chainedFrom", "A", "", kBefore, {"x = ? and  typeid >=? ", {7, "A"}}},
                      RangeCase{"quoteAsTyped", "O'Hara", "", {}, {" typeid >=? ", {"O'Hara"}}},
                      RangeCase{"injectionIsAValue", "", "x' OR '1'='1", {}, {" typeid <=? ", {"x' OR '1'='1"}}},
                      RangeCase{"marksAreValues", "?", "", {}, {" typeid >=? ", {"?"}}},
                      RangeCase{"blanksKeptAsTyped", " A", "B ", {}, {" (typeid between ? and ?) ", {" A", "B "}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- date ranges -------------------------------------------------------------------

class GetfindDateTest : public ::testing::TestWithParam<RangeCase> {};

// Runs each case under both year languages and expects the same result, so the year is judged from
// the text itself: 2549 less 543 is 2006, while 2006 is taken as it stands.
TEST_P(GetfindDateTest, BuildsTheFragmentInEitherEra) {
    const RangeCase& c = GetParam();
    for (int era : {kLangThai, kLangEnglish}) {
        // The guard lives inside the loop body, so the global is restored before the next era is
        // set.
        EraGuard guard(era);
        const SqlCondition got = gobjKeelwork().GetfindDate(QStringLiteral("docdate"), c.from, c.to, c.before);
        EXPECT_EQ(got.text, c.expected.text) << "era " << era;
        EXPECT_EQ(got.values, c.expected.values) << "era " << era;
        expectOneMarkPerValue(got);
    }
}

const QDate kJan1(2006, 1, 1);
const QDate kJan31(2006, 1, 31);

// A bound that is no real date counts as not given. In impossibleDateIsNoBound, 31/02 does not
// exist, so the lower bound drops out and only docdate <=? with 31 March 2006 is left. An
// untouched or half-filled mask is treated the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetfindDateTest,
    ::testing::Values(
        RangeCase{"buddhistBoth", "01/01/2549", "31/01/2549", {}, {" (docdate between ? and ?) ", {kJan1, kJan31}}},
        RangeCase{"christianBoth", "01/01/2006", "31/01/2006", {}, {" (docdate between ? and ?) ", {kJan1, kJan31}}},
        RangeCase{"fromOnly", "05/03/2549", kMask, {}, {" docdate >=? ", {QDate(2006, 3, 5)}}},
        RangeCase{"toOnly", "", "05/03/2549", {}, {" docdate <=? ", {QDate(2006, 3, 5)}}},
        RangeCase{"masksKeepCondition", kMask, kMask, kBefore, kBefore}, RangeCase{"emptyBoth", "", "", {}, {}},
        RangeCase{"impossibleDateIsNoBound", "31/02/2549", "31/03/2549", {}, {" docdate <=? ", {QDate(2006, 3, 31)}}},
        RangeCase{"partlyTypedIsNoBound", "1_/__/____", "02/01/2549", {}, {" docdate <=? ", {QDate(2006, 1, 2)}}},
        RangeCase{"textIsNoBound", "yesterday", "", kBefore, kBefore},
        RangeCase{"chained", "01/01/2549", "", kBefore, {"x = ? and  docdate >=? ", {7, kJan1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows with no date are kept along with those up to the day. Unlike the other builders' fragments,
// this one ends at its bracket, and the comparison is exact to the blank.
TEST(GetfindAtDate, AddsTheNullAlternativeWithoutTrailingBlank) {
    const cKeelwork& k = gobjKeelwork();
    const QDate mar15(2006, 3, 15);
    EXPECT_EQ(k.GetfindAtDate(QStringLiteral("duedate"), QStringLiteral("15/03/2549"), {}),
              (SqlCondition{QStringLiteral(" (duedate <=? or duedate IS NULL)"), {mar15}}));
    EXPECT_EQ(k.GetfindAtDate(QStringLiteral("duedate"), QStringLiteral("15/03/2006"), kBefore),
              (SqlCondition{QStringLiteral("x = ? and  (duedate <=? or duedate IS NULL)"), {7, mar15}}));
    // Without a usable date the condition so far comes back as it was; for 30/02, with nothing
    // before it, that is an empty condition.
    EXPECT_EQ(k.GetfindAtDate(QStringLiteral("duedate"), kMask, kBefore), kBefore);
    EXPECT_EQ(k.GetfindAtDate(QStringLiteral("duedate"), QStringLiteral("30/02/2549"), {}), SqlCondition{});
}

// Numbers have no "not given" state, so the form is always a between.
TEST(GetfindNumber, BindsBothBounds) {
    const cKeelwork& k = gobjKeelwork();
    const Decimal b = *Decimal::parse(u"1.50");
    const Decimal n = *Decimal::parse(u"-0.0625");
    // The bounds are bound in the order given, even though 1.50 is above -0.0625; they are not
    // swapped.
    EXPECT_EQ(
        k.GetfindNumber(QStringLiteral("qty"), b, n, {}),
        (SqlCondition{QStringLiteral(" (qty between ? and ?) "), {QVariant::fromValue(b), QVariant::fromValue(n)}}));
    // Whole numbers are turned into Decimal before binding, so the expected values are Decimal(-3)
    // and Decimal(0), after the 7 of the earlier condition.
    EXPECT_EQ(k.GetfindNumber(QStringLiteral("qty"), -3, 0, kBefore),
              (SqlCondition{QStringLiteral("x = ? and  (qty between ? and ?) "),
                            {7, QVariant::fromValue(Decimal(-3)), QVariant::fromValue(Decimal(0))}}));
}

// ---- captions ----------------------------------------------------------------------

struct CaptionCase {
    const char* name;
    QString from;
    QString to;
    // The caption so far. The new one is joined to it by " // ", and its own leading blank makes
    // two blanks after the slashes.
    QString before;
    QString text;  // expected of ShowfindText
    QString date;  // expected of ShowfindDate
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class CaptionTest : public ::testing::TestWithParam<CaptionCase> {};

// Gives the same bounds to both caption writers. They differ in wording when one bound is given,
// and in what they accept as a bound.
TEST_P(CaptionTest, ShowsTheRange) {
    const CaptionCase& c = GetParam();
    const QString label = QStringLiteral("วันที่เอกสาร");
    EXPECT_EQ(gobjKeelwork().ShowfindText(label, c.from, c.to, c.before), c.text);
    EXPECT_EQ(gobjKeelwork().ShowfindDate(label, c.from, c.to, c.before), c.date);
}

// Dates are shown as typed, with no change of era. The code caption takes any non-empty text, so
// 31/02/2549 appears in it, while the date caption finds no date there and says that everything is
// included.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionTest,
    ::testing::Values(
        CaptionCase{"both", "01/01/2549", "31/01/2549", "", " วันที่เอกสาร 01/01/2549 ถึง 31/01/2549",
                    " วันที่เอกสาร 01/01/2549 ถึง 31/01/2549"},
        CaptionCase{"fromOnly", "01/01/2549", "", "", " วันที่เอกสาร ตั้งแต่ 01/01/2549", " วันที่เอกสาร ตั้งแต่วันที่ 01/01/2549"},
        CaptionCase{"toOnly", "", "31/01/2549", "", " วันที่เอกสาร ก่อนหน้า 31/01/2549", " วันที่เอกสาร ก่อนวันที่ 31/01/2549"},
        CaptionCase{"neither", "", "", "", " วันที่เอกสาร ทั้งหมด ", " วันที่เอกสาร ทั้งหมด "},
        // A mask is a text bound for the code caption, but no date.
        CaptionCase{"masks", "__/__/____", "__/__/____", "", " วันที่เอกสาร __/__/____ ถึง __/__/____",
                    " วันที่เอกสาร ทั้งหมด "},
        CaptionCase{"impossibleDate", "31/02/2549", "", "", " วันที่เอกสาร ตั้งแต่ 31/02/2549", " วันที่เอกสาร ทั้งหมด "},
        CaptionCase{"chained", "", "", "สาขา A", "สาขา A //  วันที่เอกสาร ทั้งหมด ", "สาขา A //  วันที่เอกสาร ทั้งหมด "}),
    [](const auto& info) { return std::string(info.param.name); });

// A mask and an empty text both count as no date, and the caption then shows the word for the
// present instead.
TEST(ShowfindAtDate, ShowsTheDateOrCurrent) {
    const cKeelwork& k = gobjKeelwork();
    const QString label = QStringLiteral("ณ วันที่");
    EXPECT_EQ(k.ShowfindAtDate(label, QStringLiteral("15/03/2549"), QString()), QStringLiteral(" ณ วันที่ 15/03/2549"));
    EXPECT_EQ(k.ShowfindAtDate(label, kMask, QString()), QStringLiteral(" ณ วันที่ ปัจจุบัน "));
    EXPECT_EQ(k.ShowfindAtDate(label, QString(), QStringLiteral("x")), QStringLiteral("x //  ณ วันที่ ปัจจุบัน "));
}

// ---- amounts of grid cells ---------------------------------------------------------

TEST(GetNumberFromGrid, ReadsCellTexts) {
    // Text that is not wholly a number gives zero, so "12abc" is 0 and not 12. Commas and outer
    // blanks are dropped, and a fifth decimal is rounded away: 12.34567 becomes 12.3457. The
    // largest amount here has 14 digits before the point and 4 after it.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "0"},
        {"   ", "0"},
        {"abc", "0"},
        {"12abc", "0"},
        {".5", "0.5"},
        {"1,234.50", "1234.5"},
        {"-5", "-5"},
        {"-1,234.56", "-1234.56"},
        {" 12.00 ", "12"},
        {"0.00", "0"},
        {"12.34567", "12.3457"},
        {"99,999,999,999,999.9999", "99999999999999.9999"},
        {"9999999999999999", "0"},  // beyond decimal(18,4): no number
    };
    for (const auto& c : cases)
        EXPECT_EQ(gobjKeelwork().GetNumberFromGrid(QString::fromUtf8(c.text)),
                  *Decimal::parse(QString::fromUtf8(c.expected)))
            << c.text;
}

// A minus sign changes how bad text is treated: "abc" is zero, but "-abc" raises a type mismatch.
// A caller therefore has to expect SvError from cells holding such text.
TEST(GetNumberFromGrid, AMinusTextThatIsNoNumberFails) {
    for (const char* text : {"1-2", "-", "-abc", "--5"}) {
        try {
            // A missing exception is recorded without stopping, so the remaining texts are still
            // tried.
            gobjKeelwork().GetNumberFromGrid(QString::fromUtf8(text));
            ADD_FAILURE() << text << " gave no failure";
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), SvError::TypeMismatch) << text;
        }
    }
}

// ---- the fragments as SQL on both engines ------------------------------------------

class RangeCriteriaSqlTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        // On SQLite the dates are kept as text and compared character by character, so a range
        // holds only while stored and bound dates are written in the same form.
        const QString dateType = isPg() ? QStringLiteral("timestamp(0)") : QStringLiteral("text");
        conn.Execute(
            QStringLiteral("CREATE TABLE t_range (code varchar(20), docdate %1, qty numeric(18,4))").arg(dateType));
        // The row X has neither date nor quantity. A comparison with NULL is never true, so only
        // an IS NULL alternative or a condition on the code can find it.
        const struct {
            const char* code;
            QDate date;
            const char* qty;
        } rows[] = {{"A", QDate(2006, 1, 1), "1"},
                    {"B", QDate(2006, 1, 31), "2.25"},
                    {"C", QDate(2006, 2, 1), "3"},
                    {"O'Hara", QDate(2005, 12, 31), "2.5"},
                    {"X", QDate(), nullptr}};
        // An invalid QVariant is bound as NULL, which is how the absent date and quantity of X
        // reach the table.
        for (const auto& r : rows)
            conn.Execute(QStringLiteral("INSERT INTO t_range (code, docdate, qty) VALUES (?, ?, ?)"),
                         {QString::fromUtf8(r.code), r.date.isValid() ? QVariant(r.date) : QVariant(),
                          r.qty ? QVariant::fromValue(*Decimal::parse(QString::fromLatin1(r.qty))) : QVariant()});
    }

    // The text goes straight after WHERE, so the condition must not be empty. Sorting by code
    // gives the expected lists a fixed order.
    QStringList codesWhere(const SqlCondition& condition) {
        QStringList codes;
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT code FROM t_range WHERE ") + condition.text + QStringLiteral(" ORDER BY code"),
            condition.values);
        while (q.next()) codes << q.value(0).toString();
        return codes;
    }
};

TEST_P(RangeCriteriaSqlTest, ConditionsSelectTheRange) {
    const cKeelwork& k = gobjKeelwork();
    // Both ends are included: A lies on the first day and B on the last, while C, a day later, is
    // out.
    EXPECT_EQ(codesWhere(k.GetfindDate(QStringLiteral("docdate"), QStringLiteral("01/01/2549"),
                                       QStringLiteral("31/01/2549"), {})),
              QStringList({"A", "B"}));
    // Only O'Hara is dated by that day; X comes in through the NULL alternative.
    EXPECT_EQ(codesWhere(k.GetfindAtDate(QStringLiteral("docdate"), QStringLiteral("31/12/2005"), {})),
              QStringList({"O'Hara", "X"}));
    // A quote in a bound is a value like any other.
    EXPECT_EQ(codesWhere(k.GetfindText(QStringLiteral("code"), QStringLiteral("O'Hara"), QStringLiteral("O'Hara"), {})),
              QStringList({"O'Hara"}));
    // As a plain value this text sorts after all five codes, so it selects nothing as a lower
    // bound and everything as an upper one. Spliced into the SQL, its OR would have changed the
    // first result.
    const QString hostile = QStringLiteral("Z' OR code <> '");
    EXPECT_EQ(codesWhere(k.GetfindText(QStringLiteral("code"), hostile, QString(), {})), QStringList());
    EXPECT_EQ(codesWhere(k.GetfindText(QStringLiteral("code"), QString(), hostile, {})).size(), 5);
    // Conditions chained the way a dialog chains them.
    SqlCondition where = k.GetfindText(QStringLiteral("code"), QStringLiteral("B"), QString(), {});
    where = k.GetfindDate(QStringLiteral("docdate"), kMask, QStringLiteral("01/02/2006"), where);
    // From B upwards the codes are B, C, O'Hara and X. The mask adds no lower date, and the upper
    // one keeps C, which falls on that very day, and drops X, whose date is NULL.
    EXPECT_EQ(codesWhere(where), QStringList({"B", "C", "O'Hara"}));
    where = k.GetfindNumber(QStringLiteral("qty"), 2, *Decimal::parse(u"2.5"), {});
    // B has 2.25 and O'Hara exactly 2.5, so both are within 2 to 2.5; A with 1 and C with 3 are
    // outside.
    EXPECT_EQ(codesWhere(where), QStringList({"B", "O'Hara"}));
}

INSTANTIATE_DB_TEST(RangeCriteriaSqlTest);

}  // namespace
