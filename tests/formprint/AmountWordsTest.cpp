// Amounts in words, Thai and English, from the fixed-point amount rounded once.
#include "formprint/AmountWords.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using namespace formprint;

namespace {

// The amount is held as text so that it reaches Decimal exactly, with no binary floating point in
// between. The expected strings are matched character for character, including the two spaces
// before "Baht".
struct WordsCase {
    const char* amount;
    const char* english;
    const char* thai;
};

class AmountWordsTest : public ::testing::TestWithParam<WordsCase> {};

// One parsed Decimal feeds both functions, so a difference in rounding between the languages shows
// up as a failure of one line and not the other.
TEST_P(AmountWordsTest, BothLanguagesReadTheSameRoundedAmount) {
    const WordsCase& c = GetParam();
    // Dereferenced unchecked, so each amount must parse; the grouped "1,000,001" is among them.
    const Decimal amount = *Decimal::parse(QString::fromUtf8(c.amount));
    // The amount is added to the message because the generated test names carry only an index.
    EXPECT_EQ(amountInEnglishWords(amount), QString::fromUtf8(c.english)) << c.amount;
    EXPECT_EQ(amountInThaiWords(amount), QString::fromUtf8(c.thai)) << c.amount;
}

// Rounding is once, to two places: 10.9949 gives 10.99, where going through three places would
// give 10.995 and then 11.00. A carry can lengthen the number, as 99999999999999.9999 becomes one
// hundred trillion. Below one baht the Thai drops the baht part and reads the satang alone, while
// the English keeps "Zero and 25/100". A final one is read เอ็ด after a ten, as in 11 and 21, but
// หนึ่ง in 101 and 1,000,001. Above a million the Thai repeats ล้าน, so two trillion is
// สองล้านล้าน.
INSTANTIATE_TEST_SUITE_P(
    Cases, AmountWordsTest,
    ::testing::Values(
        WordsCase{"0", "(Zero  Baht)", "(ศูนย์บาทถ้วน)"}, WordsCase{"0.25", "(Zero and 25/100)", "(ยี่สิบห้าสตางค์)"},
        WordsCase{"0.5", "(Zero and 50/100)", "(ห้าสิบสตางค์)"}, WordsCase{"0.01", "(Zero and 01/100)", "(หนึ่งสตางค์)"},
        WordsCase{"0.11", "(Zero and 11/100)", "(สิบเอ็ดสตางค์)"}, WordsCase{"0.21", "(Zero and 21/100)", "(ยี่สิบเอ็ดสตางค์)"},
        WordsCase{"1", "(One  Baht)", "(หนึ่งบาทถ้วน)"}, WordsCase{"5.05", "(Five and 05/100)", "(ห้าบาทห้าสตางค์)"},
        WordsCase{"11", "(Eleven  Baht)", "(สิบเอ็ดบาทถ้วน)"}, WordsCase{"21", "(Twenty one  Baht)", "(ยี่สิบเอ็ดบาทถ้วน)"},
        WordsCase{"21.21", "(Twenty one and 21/100)", "(ยี่สิบเอ็ดบาทยี่สิบเอ็ดสตางค์)"},
        WordsCase{"101", "(One hundred one  Baht)", "(หนึ่งร้อยหนึ่งบาทถ้วน)"},
        WordsCase{"1000", "(One thousand  Baht)", "(หนึ่งพันบาทถ้วน)"},
        WordsCase{"1010", "(One thousand ten  Baht)", "(หนึ่งพันสิบบาทถ้วน)"},
        WordsCase{"1234.5", "(One thousand two hundred thirty four and 50/100)", "(หนึ่งพันสองร้อยสามสิบสี่บาทห้าสิบสตางค์)"},
        WordsCase{"20000", "(Twenty thousand  Baht)", "(สองหมื่นบาทถ้วน)"},
        WordsCase{"100000", "(One hundred thousand  Baht)", "(หนึ่งแสนบาทถ้วน)"},
        WordsCase{"1000000", "(One million  Baht)", "(หนึ่งล้านบาทถ้วน)"},
        WordsCase{"1,000,001", "(One million one  Baht)", "(หนึ่งล้านหนึ่งบาทถ้วน)"},
        WordsCase{"1100000", "(One million one hundred thousand  Baht)", "(หนึ่งล้านหนึ่งแสนบาทถ้วน)"},
        WordsCase{"10000000", "(Ten million  Baht)", "(สิบล้านบาทถ้วน)"},
        WordsCase{"21000000", "(Twenty one million  Baht)", "(ยี่สิบเอ็ดล้านบาทถ้วน)"},
        WordsCase{"2000000000000", "(Two trillion  Baht)", "(สองล้านล้านบาทถ้วน)"},
        // Rounded once to the satang, the same for both languages.
        WordsCase{"10.9995", "(Eleven  Baht)", "(สิบเอ็ดบาทถ้วน)"},
        WordsCase{"10.9949", "(Ten and 99/100)", "(สิบบาทเก้าสิบเก้าสตางค์)"},
        WordsCase{"0.0049", "(Zero  Baht)", "(ศูนย์บาทถ้วน)"},
        // The sign is kept; an amount that rounds to zero has none.
        WordsCase{"-21", "(Minus twenty one  Baht)", "(ลบยี่สิบเอ็ดบาทถ้วน)"},
        WordsCase{"-0.5", "(Minus zero and 50/100)", "(ลบห้าสิบสตางค์)"},
        WordsCase{"-0.004", "(Zero  Baht)", "(ศูนย์บาทถ้วน)"},
        // The largest amount a money column holds.
        WordsCase{"99999999999999.99",
                  "(Ninty nine trillion nine hundred ninty nine billion nine hundred ninty nine million nine "
                  "hundred ninty nine thousand nine hundred ninty nine and 99/100)",
                  "(เก้าสิบเก้าล้านเก้าแสนเก้าหมื่นเก้าพันเก้าร้อยเก้าสิบเก้าล้านเก้าแสนเก้าหมื่นเก้าพันเก้าร้อย"
                  "เก้าสิบเก้าบาทเก้าสิบเก้าสตางค์)"},
        WordsCase{"99999999999999.9999", "(One hundred trillion  Baht)", "(หนึ่งร้อยล้านล้านบาทถ้วน)"}));

}  // namespace
