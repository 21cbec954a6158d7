/*
 * Checks the functions that fill fixed choice lists into a combo box and those that turn a cheque
 * combo's position into a letter and back. The fixture answers the error window and notes the
 * module it names in `reported`, so a test can tell an error shown to the user from one thrown to
 * the caller. The cheque tests fill a combo first, since the letter is read from its current
 * entry, while the way back from letter to position needs no combo.
 */
#include "core/SvError.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/ChoiceLists.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

class ChoiceListsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        m_answers.errorWindow([this](frmErrDes& w) {
            reported << w.errModule();
            return ErrWindowDismiss;
        });
    }

    // Declared before `m_answers`, so it is destroyed after it and the handler that captures
    // `this` does not outlive the list it writes to.
    QStringList reported;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

QStringList entriesOf(const QComboBox& combo) {
    QStringList list;
    for (int i = 0; i < combo.count(); ++i) list << combo.itemText(i);
    return list;
}

TEST_F(ChoiceListsTest, EveryListHoldsItsEntriesOnceWithTheFirstSelected) {
    struct Case {
        const char* name;
        void (*fill)(QComboBox*);
        std::vector<const char*> entries;
    };
    const Case cases[] = {
        {"us_fill_persontype", us_fill_persontype, {"-- ระบุประเภท --", "นิติบุคคล", "บุคคลธรรมดา"}},
        {"us_fill_producttype", us_fill_producttype, {"สินค้า", "บริการ"}},
        {"us_fill_vattype", us_fill_vattype, {"ภาษีแยกนอก", "ภาษีรวมใน", "ไม่คิดภาษี"}},
        {"us_fillcheque_status", us_fillcheque_status, {"W - เช็คในมือ", "P - เช็คผ่าน", "R - เช็คคืน"}},
        {"us_fillcheque_ref", us_fillcheque_ref, {"N - เช็คใหม่", "R - อ้างอิงเช็ค"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected;
        for (const char* e : c.entries) expected << QString::fromUtf8(e);
        QComboBox combo;
        // An entry from before the fill must be gone afterwards, which shows that filling replaces
        // the list and does not append to it.
        combo.addItem(QStringLiteral("left over"));
        for (int pass = 0; pass < 2; ++pass) {
            c.fill(&combo);
            EXPECT_EQ(entriesOf(combo), expected);
            EXPECT_EQ(combo.currentIndex(), 0);
            // Leaves the last entry selected, so the second pass proves that a refill moves the
            // selection back to 0 and adds no entry twice.
            combo.setCurrentIndex(combo.count() - 1);
        }
    }
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(ChoiceListsTest, ChequeLettersFromPositions) {
    QComboBox status;
    us_fillcheque_status(&status);
    QComboBox ref;
    us_fillcheque_ref(&ref);
    struct Case {
        int position;
        const char* statusLetter;
        const char* refLetter;
    };
    // Position 2 is R in the status list, but the reference list has only two entries, so Qt
    // selects none there and the letter is empty, as with -1.
    const Case cases[] = {{0, "W", "N"}, {1, "P", "R"}, {2, "R", ""}, {-1, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        status.setCurrentIndex(c.position);
        ref.setCurrentIndex(c.position);
        EXPECT_EQ(uf_getcheque_statuss(&status), QString::fromLatin1(c.statusLetter));
        EXPECT_EQ(uf_getcheque_refs(&ref), QString::fromLatin1(c.refLetter));
    }
    // A combo without entries has current index -1; it gives an empty letter and, unlike a null
    // combo, no error report.
    QComboBox empty;
    EXPECT_EQ(uf_getcheque_statuss(&empty), QString());
    EXPECT_EQ(uf_getcheque_refs(&empty), QString());
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(ChoiceListsTest, ChequePositionsFromLettersAreExact) {
    struct Case {
        const char* code;
        int status;
        int ref;
    };
    // R is known to both lists at different positions, 2 and 1. Lower case, a space on either side
    // or a second letter gives -1.
    const Case cases[] = {
        {"W", 0, -1},  {"P", 1, -1}, {"R", 2, 1},    {"N", -1, 0},   {"w", -1, -1},  {"p", -1, -1}, {"r", -1, -1},
        {"n", -1, -1}, {"", -1, -1}, {"W ", -1, -1}, {" W", -1, -1}, {"WP", -1, -1}, {"X", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(uf_setcheque_statuss(QString::fromLatin1(c.code)), c.status);
        EXPECT_EQ(uf_setcheque_refs(QString::fromLatin1(c.code)), c.ref);
    }
}

TEST_F(ChoiceListsTest, LettersSurviveTheRoundTripThroughTheCombo) {
    QComboBox status;
    us_fillcheque_status(&status);
    for (const char* letter : {"W", "P", "R"}) {
        status.setCurrentIndex(uf_setcheque_statuss(QString::fromLatin1(letter)));
        EXPECT_EQ(uf_getcheque_statuss(&status), QString::fromLatin1(letter));
    }
    QComboBox ref;
    us_fillcheque_ref(&ref);
    for (const char* letter : {"N", "R"}) {
        ref.setCurrentIndex(uf_setcheque_refs(QString::fromLatin1(letter)));
        EXPECT_EQ(uf_getcheque_refs(&ref), QString::fromLatin1(letter));
    }
    // A stored letter the list does not know leaves no entry selected.
    status.setCurrentIndex(uf_setcheque_statuss(QStringLiteral("X")));
    // The loop above left R selected at 2, so -1 here means the unknown letter cleared the
    // selection.
    EXPECT_EQ(status.currentIndex(), -1);
    EXPECT_EQ(uf_getcheque_statuss(&status), QString());
}

TEST_F(ChoiceListsTest, MissingComboIsReportedByTheChequeProceduresAndPassedOnByTheOthers) {
    EXPECT_EQ(uf_getcheque_statuss(nullptr), QString());
    EXPECT_EQ(uf_getcheque_refs(nullptr), QString());
    us_fillcheque_status(nullptr);
    us_fillcheque_ref(nullptr);
    // The names are compared in call order, one report per call.
    EXPECT_EQ(reported, (QStringList{QStringLiteral("uf_getcheque_statuss"), QStringLiteral("uf_getcheque_refs"),
                                     QStringLiteral("us_fillcheque_status"), QStringLiteral("us_fillcheque_ref")}));

    // Emptied so that the last check covers only the three fills below, which throw without
    // opening the error window.
    reported.clear();
    for (void (*fill)(QComboBox*) : {us_fill_persontype, us_fill_producttype, us_fill_vattype})
        EXPECT_THROW(fill(nullptr), SvError);
    EXPECT_TRUE(reported.isEmpty());
}

}  // namespace
