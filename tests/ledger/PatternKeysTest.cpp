// The side and variable cells take the Latin codes in either case and what the same keys
// give on the Thai layout, all unshifted or all shifted; anything else is no code.
#include "ledger/PatternKeys.h"

#include <gtest/gtest.h>

namespace {

QString u(const char16_t* s) { return QString::fromUtf16(s); }

struct KeyCase {
    QString typed;
    QString side;      // what the side cell keeps
    QString variable;  // what the variable cell keeps
};

}  // namespace

TEST(PatternKeysTest, SideAndVariableForms) {
    const KeyCase cases[] = {
        {QStringLiteral("dr"), QStringLiteral("DR"), {}},
        {QStringLiteral(" DR "), QStringLiteral("DR"), {}},
        {u(u"\u0E01\u0E1E"), QStringLiteral("DR"), {}},  // กพ
        {u(u"\u0E0F\u0E11"), QStringLiteral("DR"), {}},  // ฏฑ
        {QStringLiteral("cr"), QStringLiteral("CR"), {}},
        {QStringLiteral("   CR"), QStringLiteral("CR"), {}},
        {u(u"\u0E41\u0E1E"), QStringLiteral("CR"), {}},  // แพ
        {u(u"\u0E09\u0E11"), QStringLiteral("CR"), {}},  // ฉฑ
        {QStringLiteral("Dr"), {}, {}},
        {QStringLiteral("D"), {}, {}},
        {u(u"\u0E01\u0E11"), {}, {}},  // unshifted d, shifted r
        {QString(), {}, {}},
        {QStringLiteral(" c3 "), {}, QStringLiteral("C3")},
        {QStringLiteral("C8"), {}, QStringLiteral("C8")},
        {u(u"\u0E41\u0E45"), {}, QStringLiteral("C1")},  // แๅ
        {u(u"\u0E09+"), {}, QStringLiteral("C1")},       // ฉ+
        {u(u"\u0E41/"), {}, QStringLiteral("C2")},
        {u(u"\u0E09\u0E52"), {}, QStringLiteral("C3")},
        {u(u"\u0E41\u0E20"), {}, QStringLiteral("C4")},
        {u(u"\u0E09\u0E54"), {}, QStringLiteral("C5")},
        {u(u"\u0E41\u0E38"), {}, QStringLiteral("C6")},  // แุ
        {u(u"\u0E09\u0E3F"), {}, QStringLiteral("C7")},  // ฉ฿
        {u(u"\u0E41\u0E04"), {}, QStringLiteral("C8")},
        {u(u"\u0E09\u0E55"), {}, QStringLiteral("C8")},
        {QStringLiteral("c9"), {}, {}},
        {QStringLiteral("C10"), {}, {}},
        {u(u"\u0E09\u0E45"), {}, {}},  // ฉๅ: shifted c, unshifted 1
        {QStringLiteral("C!"), {}, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(uf_check_drcr(c.typed), c.side);
        EXPECT_EQ(uf_check_varid(c.typed), c.variable);
    }
}

TEST(PatternKeysTest, KeyMapGivesTheThaiLayoutsCharacters) {
    EXPECT_EQ(acceptedForms(QStringLiteral("DR")),
              (QStringList{QStringLiteral("dr"), QStringLiteral("DR"), u(u"\u0E01\u0E1E"), u(u"\u0E0F\u0E11")}));
    EXPECT_EQ(thaiKeys(QStringLiteral("c6")), u(u"\u0E41\u0E38"));
    EXPECT_EQ(thaiKeys(QStringLiteral("C^")), u(u"\u0E09\u0E39"));
    EXPECT_TRUE(thaiKeys(QStringLiteral("x")).isEmpty());
}
