#pragma once
// An amount written out in words for printed documents and cheques, in parentheses.
// The amount is rounded once, to the satang (half away from zero), and both languages
// read that one rounded value; a negative amount keeps its sign.
#include "core/Decimal.h"

#include <QString>

namespace formprint {

// "(หนึ่งพันสองร้อยสามสิบสี่บาทห้าสิบสตางค์)"; a negative amount starts with "ลบ".
QString amountInThaiWords(Decimal amount);
// "(One thousand two hundred thirty four and 50/100)", "(Eleven  Baht)"; a negative
// amount starts with "Minus".
QString amountInEnglishWords(Decimal amount);

}  // namespace formprint
