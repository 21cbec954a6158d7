/*
 * Checks the export file from single values up to the windows. The literal writer, line parser and
 * value typing of cExport run first on tables of cases without a database; then whole files are
 * written from and read into test databases, and last the export and import windows do the same
 * work. A file is a chain of sections: a #! line with the table, a header of columns split by |,
 * and one line of literals per row, with a sidecar holding hash and row counts. The import tests
 * record the tables beforehand, because a refused file must leave them unchanged.
 */
#include "core/Cp874.h"
#include "core/Maincode.h"
#include "core/PasswordHash.h"
#include "core/SvError.h"
#include "core/clsEncrypt.h"
#include "db/Recordset.h"
#include "session/mLogin.h"
#include "support/CutRead.h"
#include "support/FileRights.h"
#include "tools/HousekeepingFixture.h"
#include "tools/frm_Sys_ExportDB.h"
#include "tools/frm_Sys_ImportDB.h"
#include "upkeep/copying/cExport.h"
#include "widgets/CSMeter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

using schema::Column;
using schema::Type;

namespace {

// The fixed name "c" matters: the refusals in ImportValue are expected to begin with it, as proof
// that the message names the column.
Column col(Type type, int length = 0, int scale = 0) {
    Column c;
    c.name = QStringLiteral("c");
    c.type = type;
    c.length = length;
    c.scale = scale;
    return c;
}

// A file that cannot be opened gives the same empty result as an empty one, so a test that needs
// the file to exist must check for content or existence itself.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Returns void because ASSERT_TRUE leaves the function with a bare return. That return ends this
// helper and not the calling test, which goes on with a recorded failure.
void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Cp874::fromUnicode(text));
}

// The data lines of one section of an export file, decoded.
QStringList sectionLines(const QByteArray& file, const QString& table) {
    // Splits at each CRLF without looking at quotes, so a text that itself holds a line break
    // would come back as two lines. Index 0 of the result is the header and the first row is at
    // index 1.
    const QStringList lines = Cp874::toUnicode(file).split(QStringLiteral("\r\n"));
    QStringList out;
    bool in = false;
    for (const QString& l : lines) {
        // Any marker line ends the section before it. The name must match in letter case too,
        // since this reads what the writer wrote and not what the importer would tolerate.
        if (l.startsWith(QStringLiteral("#!"))) {
            in = l == QStringLiteral("#!") + table;
            continue;
        }
        if (in && !l.isEmpty()) out << l;
    }
    return out;
}

// Restores the default locale when a test has changed it.
struct LocaleGuard {
    // A default-built QLocale is a copy of the current default, so the guard has to be declared
    // before the test calls setDefault. The destructor also runs when an ASSERT leaves the test
    // early.
    QLocale saved;
    ~LocaleGuard() { QLocale::setDefault(saved); }
};

}  // namespace

// ---- literals and the line parser (no database) ------------------------------------------------

struct LiteralCase {
    const char* name;
    Column column;
    QVariant value;
    bool convertNull;
    int dbtype;
    QString expected;
};

class ExportLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(ExportLiteral, WritesTheValueAsTheFileCarriesIt) {
    const LiteralCase& c = GetParam();
    LocaleGuard guard;
    // Whatever the locale, numbers keep a point and no grouping.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German writes a decimal comma, so a conversion that followed the default locale would give
    // 1234,5 for 1234.5, and the comma would then read as a separator between two values.
    EXPECT_EQ(cExport::literal(c.column, c.value, c.convertNull, c.dbtype), c.expected);
}

// 98765432109876.0001 has eighteen figures, more than a double can hold, so it passes only if the
// text is never turned into a floating number on the way. Zeros at the end of the fraction are
// dropped: -0.0500 becomes -0.05 and 12.0000 becomes 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportLiteral,
    ::testing::Values(
        LiteralCase{"quote_doubled", col(Type::VarChar, 20), QStringLiteral("it's"), true, 1,
                    QStringLiteral("'it''s'")},
        LiteralCase{"separators_kept", col(Type::VarChar, 20), QStringLiteral("a,b|c"), true, 1,
                    QStringLiteral("'a,b|c'")},
        LiteralCase{"outer_blanks_kept", col(Type::VarChar, 20), QStringLiteral(" x "), true, 1,
                    QStringLiteral("' x '")},
        LiteralCase{"thai_text", col(Type::Text, 0), QStringLiteral("บริษัท"), true, 1, QStringLiteral("'บริษัท'")},
        LiteralCase{"null_text", col(Type::VarChar, 20), QVariant(), true, 1, QStringLiteral("''")},
        LiteralCase{"null_int", col(Type::Int, 0), QVariant(), true, 1, QStringLiteral("0")},
        LiteralCase{"null_money", col(Type::Money, 0), QVariant(), true, 1, QStringLiteral("0")},
        LiteralCase{"null_date", col(Type::DateTime, 0), QVariant(), true, 1, QStringLiteral("'1900-01-01'")},
        LiteralCase{"null_date_hash", col(Type::DateTime, 0), QVariant(), true, 0, QStringLiteral("#1900/01/01#")},
        LiteralCase{"null_unconverted", col(Type::Money, 0), QVariant(), false, 1, QStringLiteral("null")},
        LiteralCase{"money_point", col(Type::Money, 0), QVariant(1234.5), true, 1, QStringLiteral("1234.5")},
        LiteralCase{"money_text_exact", col(Type::Money, 0), QStringLiteral("98765432109876.0001"), true, 1,
                    QStringLiteral("98765432109876.0001")},
        LiteralCase{"money_negative", col(Type::Money, 0), QStringLiteral("-0.0500"), true, 1, QStringLiteral("-0.05")},
        LiteralCase{"money_whole", col(Type::Money, 0), QStringLiteral("12.0000"), true, 1, QStringLiteral("12")},
        LiteralCase{"numeric_five_places", col(Type::Numeric, 18, 5), QStringLiteral("1.23456"), true, 1,
                    QStringLiteral("1.23456")},
        // The top of a five-place column as SQLite gives it back: its text in a blob.
        LiteralCase{"numeric_five_places_top", col(Type::Numeric, 18, 5), QVariant(QByteArray("9999999999999.99999")),
                    true, 1, QStringLiteral("9999999999999.99999")},
        // A kept sum past the money type's eighteen figures, as SQLite gives it back.
        LiteralCase{"kept_sum_past_eighteen_figures", col(Type::Numeric, 38, 4),
                    QVariant(QByteArray("299999999999999.97")), true, 1, QStringLiteral("299999999999999.97")},
        LiteralCase{"float_point", col(Type::Float, 0), QVariant(0.125), true, 1, QStringLiteral("0.125")},
        LiteralCase{"int_negative", col(Type::Int, 0), QVariant(-42), true, 1, QStringLiteral("-42")},
        LiteralCase{"date_text", col(Type::DateTime, 0), QStringLiteral("2024-03-05"), true, 1,
                    QStringLiteral("'2024-03-05'")},
        LiteralCase{"datetime_drops_time", col(Type::DateTime, 0), QDateTime(QDate(2024, 3, 5), QTime(13, 45)), true, 1,
                    QStringLiteral("'2024-03-05'")},
        LiteralCase{"date_hash", col(Type::DateTime, 0), QDate(2024, 3, 5), true, 0, QStringLiteral("#2024-03-05#")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExportLiteralRefusal, ValuesTheFileCannotCarryAreRefusedNotAltered) {
    // A character outside code page 874 would silently become '?'.
    EXPECT_THROW(cExport::literal(col(Type::VarChar, 20), QStringLiteral("ok \u4E2D"), true, 1), SvError);
    // A text in a date or number column is refused when it is written. Put in quotes instead, it
    // would make a file that fails only at the import.
    EXPECT_THROW(cExport::literal(col(Type::DateTime), QStringLiteral("not a date"), true, 1), SvError);
    EXPECT_THROW(cExport::literal(col(Type::Money), QStringLiteral("abc"), true, 1), SvError);
}

struct ParseCase {
    const char* name;
    QString line;
    bool ok;
    // The kind letter keeps apart values with the same text: 'BOX' gives TBOX and 12.5 gives
    // N12.5. A null has no text, so it stands as a bare 0, while the number zero would be N0.
    QStringList expected;  // kind letter + text: T text, N number, D date, 0 null
};

class ImportLineParser : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ImportLineParser, ParsesLiteralsOrSaysWhy) {
    const ParseCase& c = GetParam();
    QVector<cExport::Literal> lits;
    QString why;
    const bool ok = cExport::parseLiterals(c.line, &lits, &why);
    // ASSERT and not EXPECT, because the lines below depend on the outcome: a refused line needs a
    // reason and its literals are not looked at.
    ASSERT_EQ(ok, c.ok) << why.toStdString();
    if (!ok) {
        EXPECT_FALSE(why.isEmpty());
        return;
    }
    QStringList got;
    for (const auto& l : lits) {
        const char k = l.kind == cExport::Literal::Text     ? 'T'
                       : l.kind == cExport::Literal::Number ? 'N'
                       : l.kind == cExport::Literal::Date   ? 'D'
                                                            : '0';
        got << QString(QLatin1Char(k)) + l.text;
    }
    EXPECT_EQ(got, c.expected);
}

// The parser keeps a number's text as it stands, so .5 stays .5 and 1.5E+3 is not worked out;
// giving it a type is left to literalValue. After a closing quote only blanks, a comma or the end
// may follow, which is why 'a');DROP and 'a' 'b' are refused, and an empty place between commas is
// an error and not a null.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportLineParser,
    ::testing::Values(
        ParseCase{"texts_and_numbers", "'BOX','Box',12.5,-3,null", true, {"TBOX", "TBox", "N12.5", "N-3", "0"}},
        ParseCase{"doubled_quote_and_separators", "'it''s','a,b|c',''", true, {"Tit's", "Ta,b|c", "T"}},
        ParseCase{"line_break_inside_text", "'two\r\nlines',1", true, {"Ttwo\r\nlines", "N1"}},
        ParseCase{"blanks_between", "  'a' ,  NULL , .5 ", true, {"Ta", "0", "N.5"}},
        ParseCase{"hash_date", "#2024/03/05#", true, {"D2024/03/05"}},
        ParseCase{"exponent", "1.5E+3", true, {"N1.5E+3"}}, ParseCase{"unclosed_quote", "'abc,1", false, {}},
        ParseCase{"trailing_comma", "'a',", false, {}}, ParseCase{"empty_value", "'a',,'b'", false, {}},
        ParseCase{"bare_word", "'a',abc", false, {}},
        ParseCase{"statement_text", "'a');DROP TABLE tb_ic_unit;--", false, {}},
        ParseCase{"two_values_no_comma", "'a' 'b'", false, {}}, ParseCase{"bad_number", "1.2.3", false, {}},
        ParseCase{"unicode_prefix", "N'abc'", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ValueCase {
    const char* name;
    Column column;
    cExport::Literal literal;
    bool ok;
    // Carries the type as well as the value, since the test chooses its comparison by it. For a
    // refused literal it is left empty and not read.
    QVariant expected;
};

class ImportValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ImportValue, TypesTheLiteralByItsColumn) {
    const ValueCase& c = GetParam();
    QVariant v;
    QString why;
    ASSERT_EQ(cExport::literalValue(c.column, c.literal, &v, &why), c.ok) << why.toStdString();
    if (!c.ok) {
        EXPECT_TRUE(why.startsWith(QStringLiteral("คอลัมน์ c"))) << why.toStdString();
        return;
    }
    // The three decimal types are unpacked and compared as themselves. QVariant::value gives a
    // default-built object when the variant holds something it cannot convert, so a result of the
    // wrong type shows up as a wrong number.
    if (c.expected.typeId() == qMetaTypeId<Decimal>())
        EXPECT_EQ(v.value<Decimal>(), c.expected.value<Decimal>());
    else if (c.expected.typeId() == qMetaTypeId<Decimal5>())
        EXPECT_EQ(v.value<Decimal5>(), c.expected.value<Decimal5>());
    else if (c.expected.typeId() == qMetaTypeId<DecimalSum>())
        EXPECT_EQ(v.value<DecimalSum>(), c.expected.value<DecimalSum>());
    else
        EXPECT_EQ(v, c.expected);
}

using L = cExport::Literal;
// Kinds are not converted into each other: the number 12 is refused for a text column and the text
// '12' for a money column. A whole-number column takes 7.00 as 7 but refuses 7.5 and does not
// round it, and 40000 is past the 32767 of a SmallInt. 29 February passes for 2024 and fails for
// 2023, which is no leap year.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportValue,
    ::testing::Values(
        ValueCase{"text", col(Type::VarChar, 5), L{L::Text, "ab'c"}, true, QStringLiteral("ab'c")},
        ValueCase{"text_too_long", col(Type::VarChar, 3), L{L::Text, "abcd"}, false, {}},
        // A NUL or half a UTF-16 pair, which no store writes.
        ValueCase{"text_with_nul", col(Type::VarChar, 5), L{L::Text, QStringView(u"a\0b", 3).toString()}, false, {}},
        ValueCase{"text_with_half_a_pair", col(Type::Text, 0), L{L::Text, QString(QChar(0xD800))}, false, {}},
        ValueCase{"number_into_text", col(Type::VarChar, 5), L{L::Number, "12"}, false, {}},
        ValueCase{"null_anywhere", col(Type::Money, 0), L{L::Null, ""}, true, QVariant()},
        ValueCase{"money_exact", col(Type::Money, 0), L{L::Number, "98765432109876.0001"}, true,
                  QVariant::fromValue(*Decimal::parse(u"98765432109876.0001"))},
        ValueCase{"money_out_of_range", col(Type::Money, 0), L{L::Number, "1234567890123456"}, false, {}},
        ValueCase{"five_places_exact", col(Type::Numeric, 18, 5), L{L::Number, "-9999999999999.99999"}, true,
                  QVariant::fromValue(*Decimal5::parse(u"-9999999999999.99999"))},
        ValueCase{"kept_sum_past_eighteen_figures", col(Type::Numeric, 38, 4), L{L::Number, "-299999999999999.97"},
                  true, QVariant::fromValue(*DecimalSum::parse(u"-299999999999999.97"))},
        ValueCase{"money_from_text", col(Type::Money, 0), L{L::Text, "12"}, false, {}},
        ValueCase{"int_whole", col(Type::Int, 0), L{L::Number, "-42"}, true, QVariant(qint64(-42))},
        ValueCase{"int_point_zero", col(Type::Int, 0), L{L::Number, "7.00"}, true, QVariant(qint64(7))},
        ValueCase{"int_fraction", col(Type::Int, 0), L{L::Number, "7.5"}, false, {}},
        ValueCase{"smallint_range", col(Type::SmallInt, 0), L{L::Number, "40000"}, false, {}},
        ValueCase{"date", col(Type::DateTime, 0), L{L::Text, "2024-02-29"}, true, QVariant(QDate(2024, 2, 29))},
        ValueCase{"date_hash", col(Type::DateTime, 0), L{L::Date, "2024/03/05"}, true, QVariant(QDate(2024, 3, 5))},
        ValueCase{"impossible_date", col(Type::DateTime, 0), L{L::Text, "2023-02-29"}, false, {}},
        ValueCase{"empty_date", col(Type::DateTime, 0), L{L::Text, ""}, false, {}},
        ValueCase{"float_exponent", col(Type::Float, 0), L{L::Number, "1.5E+3"}, true, QVariant(1500.0)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the export file on a database ---------------------------------------------------------------

class ExportImportTest : public HousekeepingDbTest {
protected:
    QString path(const QString& name = QStringLiteral("exportdb.ef")) const { return QDir(tempPath()).filePath(name); }

    bool exportTables(Connection& c, const QStringList& tables, const QString& file) {
        cExport ex;
        ex.showheader(true);
        ex.us_openfile(file);
        for (const QString& t : tables) ex.uf_export2file_tb(c, t, "#!" + t, true, 1);
        ex.us_closefile();
        return ex.failedTables().isEmpty();
    }

    // Master rows with every awkward value the format has to carry.
    static void fillMasters(Connection& c) {
        // Emptied first, so that the table holds exactly the three units below; later tests count
        // on 3.
        c.Execute("DELETE FROM tb_ic_unit");
        insertRow(c, "tb_ic_unit", {{"unitid", "BOX"}, {"unitname", "it's a box, or|not"}});
        insertRow(c, "tb_ic_unit", {{"unitid", "PCS"}, {"unitname", QStringLiteral("ชิ้น")}});
        insertRow(c, "tb_ic_unit", {{"unitid", "NUL"}, {"unitname", QVariant()}});
        insertRow(c, "tb_ic_productgroup", {{"groupid", "G1"}, {"groupname", QStringLiteral("กลุ่ม 'หนึ่ง'")}});
        // The quote in the key P'01 must come out doubled both here and in the detail row that
        // refers to it, and as a single quote again after an import.
        insertRow(c, "tb_ic_product",
                  {{"productid", "P'01"},
                   {"productname", "Nails, 2\""},
                   {"groupid", "G1"},
                   {"default_unit", "BOX"},
                   {"WeightPack", QVariant::fromValue(*Decimal::parse(u"0.0001"))},
                   {"caltype", 1}});
        insertRow(c, "tb_ic_product_detail",
                  {{"productid", "P'01"},
                   {"sale_price_level1", QVariant::fromValue(*Decimal::parse(u"12345678.9012"))},
                   {"pur_min_qty", QVariant()}});
        insertRow(c, "tb_ap_person",
                  {{"id", "S001"},
                   {"name", QStringLiteral("บริษัท ทดสอบ, จำกัด|สาขา")},
                   {"credit_money", QVariant::fromValue(*Decimal::parse(u"-1234.5"))},
                   {"credit_term", QVariant()},
                   {"tumbontype", -3}});
        insertRow(c, "tb_ar_person", {{"id", "C001"}, {"name", "Two\r\nlines"}, {"discount_FFA", 5}});
        insertRow(c, "tb_sys_transport", {{"transportid", "T1"}, {"transportname", "Truck"}});
        insertRow(c, "tb_sys_transport_sub",
                  {{"transportid", "T1"},
                   {"row_item", 1},
                   {"unitid", "BOX"},
                   {"transport_value", QVariant::fromValue(*Decimal::parse(u"-12.5"))}});
        insertRow(c, "tb_gl_accchart", {{"accno", "1100-01"}, {"accname", QStringLiteral("เงินสด")}, {"typeid", 1}});
        insertRow(c, "tb_gl_book", {{"bookid", "JV"}, {"bookname", "General"}, {"runyn", 0}});
        insertRow(c, "tb_gl_pattern", {{"patternid", "PT1"}, {"patternname", "p"}, {"bookid", "JV"}});
        insertRow(c, "tb_gl_pattern_sub",
                  {{"patternid", "PT1"},
                   {"accno", "1100-01"},
                   {"rowitem", 1},
                   {"amountdr", QVariant::fromValue(*Decimal::parse(u"0.5"))}});
        insertRow(c, "tb_sys_person",
                  {{"id", "E1"}, {"name", "Somchai"}, {"comrate", QVariant::fromValue(*Decimal::parse(u"2.25"))}});
    }

    // Taken from the export window's own list with every item ticked, so a table added to that
    // window joins the round trip without a change here.
    static QStringList allCarriedTables() { return frm_Sys_ExportDB::exportTables(allKeys()); }
    static QStringList allKeys() {
        QStringList keys;
        for (const auto& it : frm_Sys_ExportDB::items()) keys << it.key;
        return keys;
    }
};

TEST_P(ExportImportTest, SectionIsWrittenByteForByte) {
    conn.Execute("DELETE FROM tb_ic_unit");
    insertRow(conn, "tb_ic_unit", {{"unitid", "BOX"}, {"unitname", "Box"}});
    insertRow(conn, "tb_ic_unit", {{"unitid", "PCS"}, {"unitname", "Piece"}});
    conn.Execute("DELETE FROM tb_ic_store");
    // Row order, header, separators and line ends are all fixed by the one comparison below; there
    // is no byte order mark and no line after the last row.
    ASSERT_TRUE(exportTables(conn, {"tb_ic_store", "tb_ic_unit"}, path()));
    // The empty store table writes no section at all.
    EXPECT_EQ(readFile(path()), QByteArray("#!tb_ic_unit\r\nunitid|unitname\r\n'BOX','Box'\r\n'PCS','Piece'\r\n"));
}

TEST_P(ExportImportTest, LiteralsOfARowAsBytes) {
    LocaleGuard guard;
    // French also uses a decimal comma, so -1234.5 and 12345678.9012 below show that a whole
    // table, like the single literals above, is written without regard to the locale.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    fillMasters(conn);
    ASSERT_TRUE(exportTables(conn, {"tb_ap_person", "tb_ic_product_detail"}, path()));
    const QByteArray file = readFile(path());
    // Thai in code page 874, one byte a character: "บริษัท" is BA C3 D4 C9 D1 B7.
    EXPECT_TRUE(file.contains(QByteArray("'S001','','\xBA\xC3\xD4\xC9\xD1\xB7 ")));
    // Thai letters in UTF-8 start with the bytes E0 B8 or E0 B9. Finding E0 B8 would mean that the
    // text was written without being converted.
    EXPECT_FALSE(file.contains(QByteArray("\xE0\xB8")));  // no UTF-8
    const QStringList person = sectionLines(file, "tb_ap_person");
    ASSERT_EQ(person.size(), 2);
    // Counting the parts of the header is enough here, because column names hold no |. The same
    // split on the data row would go wrong: the person's name contains one.
    EXPECT_EQ(person[0].split('|').size(), 30);  // header: every column of the table
    // NULL texts as '', NULL numbers as 0, decimals with a point, no grouping.
    EXPECT_TRUE(person[1].startsWith(QStringLiteral("'S001','','บริษัท ทดสอบ, จำกัด|สาขา','',")))
        << person[1].toStdString();
    EXPECT_TRUE(person[1].contains(QStringLiteral(",-3,0,"))) << person[1].toStdString();
    EXPECT_TRUE(person[1].contains(QStringLiteral(",-1234.5,0,"))) << person[1].toStdString();
    const QStringList detail = sectionLines(file, "tb_ic_product_detail");
    ASSERT_EQ(detail.size(), 2);
    // Eight columns, of which the fixture gives a value to two. The others are NULL in the table
    // and come out as 0 or '' by their type, and pur_min_qty, set to NULL outright, looks the same
    // as a column never mentioned.
    EXPECT_EQ(detail[1], QStringLiteral("'P''01',0,0,'',12345678.9012,0,0,''"));
    EXPECT_TRUE(file.endsWith("\r\n"));
}

TEST_P(ExportImportTest, RoundTripToTheOtherEngineAndBack) {
    fillMasters(conn);
    conn.Execute("DELETE FROM tb_ic_store");
    // A date-time is written as its day; the journal is no master table, so its file is refused.
    insertRow(conn, "tb_gl_trans",
              {{"bookid", "JV"},
               {"docno", "D'1"},
               {"apprecord", "GL"},
               {"docdate", QDateTime(QDate(2024, 3, 5), QTime(13, 45, 10))},
               {"docdate_ref", QVariant()},
               {"total", QVariant::fromValue(*Decimal::parse(u"10.25"))}});
    const QStringList tables = allCarriedTables();
    ASSERT_TRUE(exportTables(conn, tables, path()));
    // Kept in a file of its own, since a table that may not be imported makes the importer refuse
    // the whole file it stands in.
    const QString journal = path("journal.ef");
    ASSERT_TRUE(exportTables(conn, {"tb_gl_trans"}, journal));
    const QStringList trans = sectionLines(readFile(journal), "tb_gl_trans");
    ASSERT_EQ(trans.size(), 2);
    // The quote in D'1 is doubled, the 13:45:10 of docdate is gone, and the NULL docdate_ref has
    // become 1900-01-01.
    EXPECT_TRUE(trans[1].startsWith("'GL','JV','D''1','2024-03-05','','1900-01-01',")) << trans[1].toStdString();

    OtherDb other;
    QString why;
    ASSERT_TRUE(other.open(otherEngine(engine()), tempPath(), &why)) << why.toStdString();
    // The target gets a full schema with its own initial values and administrator, so the import
    // has to replace rows that are already there and does not just fill empty tables.
    schema::createSchema(other.conn);
    schema::InitialAdmin admin;
    admin.passwordHash = adminHash();
    schema::insertInitialValues(other.conn, admin);
    // Rows the file replaces, and a table the file does not hold (no stores: no section).
    insertRow(other.conn, "tb_ic_unit", {{"unitid", "OLD"}, {"unitname", "replaced"}});
    insertRow(other.conn, "tb_ic_store", {{"storeid", "W1"}, {"storename", "kept"}});

    cExport importer;
    ASSERT_TRUE(importer.uf_import2db(path(), other.conn, nullptr)) << importer.lastError().toStdString();
    for (const QString& t : tables) {
        // The store table was empty at export and so has no section. It is checked on its own
        // below: a table missing from the file keeps its rows, while a table in the file loses
        // what it had, like the unit OLD.
        if (t == "tb_ic_store") continue;
        EXPECT_EQ(tableRows(other.conn, t), tableRows(conn, t)) << t.toStdString();
    }
    EXPECT_EQ(tableRows(other.conn, "tb_ic_store"), QStringList{"W1|kept"});
    EXPECT_EQ(rowCount(other.conn, "tb_ic_unit", "unitid = 'OLD'"), 0);
    // NULLs do not survive: text '', number 0, date 1900-01-01; the time of day is dropped.
    EXPECT_EQ(tableRows(other.conn, "tb_ic_unit", false).filter("NUL"), QStringList{"NUL|"});
    // The writer will put the journal in a file when asked to, but the importer accepts master
    // tables only, so the limit is enforced on reading.
    cExport refused;
    EXPECT_FALSE(refused.uf_import2db(journal, other.conn, nullptr));
    EXPECT_EQ(rowCount(other.conn, "tb_gl_trans"), 0);
    EXPECT_EQ(textFromDb(other.conn.Scalar("SELECT name FROM tb_ar_person WHERE id = 'C001'")),
              QStringLiteral("Two\r\nlines"));
    EXPECT_EQ(textFromDb(other.conn.Scalar("SELECT Revoke FROM tb_sys_user WHERE userid = 'ADMIN'")),
              QStringLiteral("N"));

    // And back: a file written on the other engine imports here.
    other.conn.Execute("UPDATE tb_ic_unit SET unitname = 'back again' WHERE unitid = 'BOX'");
    const QString back = path("back.ef");
    ASSERT_TRUE(exportTables(other.conn, {"tb_ic_unit", "tb_ap_person"}, back));
    cExport again;
    ASSERT_TRUE(again.uf_import2db(back, conn, nullptr)) << again.lastError().toStdString();
    EXPECT_EQ(tableRows(conn, "tb_ic_unit"), tableRows(other.conn, "tb_ic_unit"));
    EXPECT_EQ(tableRows(conn, "tb_ap_person"), tableRows(other.conn, "tb_ap_person"));
}

TEST_P(ExportImportTest, RowCountBeyondSixteenBits) {
    // Just over 32767, the largest value of a signed 16-bit number, so a counter of that size
    // would overflow before the end.
    const int n = 33000;
    conn.Execute("DELETE FROM tb_ic_unit");
    // The recursion starts at 0 and stops at n - 1, which gives 33000 rows. Adding 100000 and
    // cutting the first digit pads the number: 0 becomes 00000 and 32999 stays 32999, each five
    // characters long.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) "
                                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "SELECT SUBSTR(CAST(100000 + i AS TEXT), 2), 'u' FROM n")
                     .arg(n - 1));
    ASSERT_EQ(rowCount(conn, "tb_ic_unit"), n);
    cExport ex;
    ex.showheader(true);
    ex.us_openfile(path());
    ex.uf_export2file_tb(conn, "tb_ic_unit", "#!tb_ic_unit", true, 1);
    EXPECT_EQ(ex.rowsWritten(), n);
    ex.us_closefile();
    // The filter drops the header, which sectionLines returns along with the rows, because it does
    // not contain 'u'.
    EXPECT_EQ(sectionLines(readFile(path()), "tb_ic_unit").filter("'u'").size(), n);

    // Since the ids have equal length, comparing them as text follows their number: 00000 to 10000
    // stay, which is 10001 rows. The import must bring back exactly 33000, so it has to replace
    // those rows and not add to them.
    conn.Execute("DELETE FROM tb_ic_unit WHERE unitid > '10000'");
    cExport importer;
    ASSERT_TRUE(importer.uf_import2db(path(), conn, nullptr)) << importer.lastError().toStdString();
    EXPECT_EQ(rowCount(conn, "tb_ic_unit"), n);
}

TEST_P(ExportImportTest, AFailedTableLeavesNothingOfItInTheFile) {
    fillMasters(conn);
    // A text the code page cannot hold fails the table after its first rows were read.
    insertRow(conn, "tb_ic_unit", {{"unitid", "ZZZ"}, {"unitname", QStringLiteral("\u4E2D")}});
    cExport ex;
    ex.showheader(true);
    ex.us_openfile(path());
    // Two failing tables stand between two good ones. The last one reaching the file shows that
    // the writer goes on after a failure, and that the failed sections left no marker or header in
    // between.
    ex.uf_export2file_tb(conn, "tb_ic_productgroup", "#!tb_ic_productgroup", true, 1);
    ex.uf_export2file_tb(conn, "tb_ic_unit", "#!tb_ic_unit", true, 1);
    ex.uf_export2file_tb(conn, "tb_no_such_table", "#!tb_no_such_table", true, 1);
    ex.uf_export2file_tb(conn, "tb_sys_transport", "#!tb_sys_transport", true, 1);
    ex.us_closefile();
    EXPECT_EQ(ex.failedTables(), (QStringList{"tb_ic_unit", "tb_no_such_table"}));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[0].startsWith("ERROR:tb_ic_unit")) << prompts[0].toStdString();
    EXPECT_EQ(promptButtons[0], MsgStyle::Information);
    const QString text = Cp874::toUnicode(readFile(path()));
    EXPECT_EQ(text, QStringLiteral("#!tb_ic_productgroup\r\ngroupid|groupname\r\n'G1','กลุ่ม ''หนึ่ง'''\r\n"
                                   "#!tb_sys_transport\r\ntransportid|transportname\r\n'T1','Truck'\r\n"));
    // Counts the sections really in the file, so the two failed tables are not among them.
    EXPECT_EQ(ex.uf_gettablecount(path()), 2);
}

TEST_P(ExportImportTest, ListingOfARecordset) {
    fillMasters(conn);
    Recordset rs;
    rs.Open("SELECT unitid, unitname FROM tb_ic_unit ORDER BY unitid", conn);
    cExport ex;
    ex.showheader(true);
    ex.us_openfile(path());
    ex.uf_export2file(rs, "#!units");
    ex.us_closefile();
    // A listing is for reading, not for import: values stand without quotes, a NULL is written as
    // <null>, and the | inside the first unit's name is not set apart from the separators.
    EXPECT_EQ(Cp874::toUnicode(readFile(path())),
              QStringLiteral("#!units\r\nunitid|unitname\r\nBOX|it's a box, or|not\r\nNUL|<null>\r\nPCS|ชิ้น\r\n"));
}

// ---- malformed files: refused whole, with the line -----------------------------------------------

struct BadFile {
    const char* name;
    const char* body;  // after a valid first section of two units (lines 1-4)
    int line;
    // A piece the message must contain. The empty one matches whatever the message says and is
    // used where the wording comes from the database.
    const char* reason;
};

class MalformedImportTest : public HousekeepingDbTest {};

TEST_P(MalformedImportTest, EveryBadFileIsRefusedWithItsLineAndNothingChanges) {
    static const BadFile cases[] = {
        {"bad_literal", "#!tb_sys_prefix\r\nprefixid|prefixname\r\n'P1','Mr'\r\n'P2',Mrs\r\n", 8, "ไม่รู้จักค่า Mrs"},
        {"unclosed_quote", "#!tb_sys_prefix\r\nprefixid|prefixname\r\n'P1','Mr\r\n", 7, "ไม่มีเครื่องหมาย '"},
        {"unknown_table", "\r\n#!tb_no_such\r\na|b\r\n'1','2'\r\n", 6, "ไม่รู้จักตาราง tb_no_such"},
        {"sql_in_table_name", "#!tb_sys_prefix; DROP TABLE tb_ic_unit\r\nprefixid\r\n", 5, "ไม่รู้จักตาราง"},
        {"unknown_column", "#!tb_sys_prefix\r\nprefixid|prefixnam\r\n'P1','Mr'\r\n", 6, "ไม่มีคอลัมน์ prefixnam"},
        {"too_few_values", "#!tb_sys_prefix\r\nprefixid|prefixname\r\n'P1','Mr'\r\n'P2'\r\n", 8, "มี 1 ค่า"},
        {"too_many_values", "#!tb_sys_prefix\r\nprefixid|prefixname\r\n'P1','Mr','x'\r\n", 7, "มี 3 ค่า"},
        {"wrong_type", "#!tb_sys_bank\r\nbankid|bankname|chequeid\r\n'B1','Bank','7'\r\n", 7, "คอลัมน์ chequeid"},
        {"too_long", "#!tb_sys_prefix\r\nprefixid|prefixname\r\n'P1234567','Mr'\r\n", 7, "ยาวเกิน 5"},
        {"no_header", "#!tb_sys_prefix", 5, "ไม่มีบรรทัดชื่อคอลัมน์"},
        // The database itself refuses the second row (same key): the first section is undone too.
        {"duplicate_key", "#!tb_sys_prefix\r\nprefixid|prefixname\r\n'P1','Mr'\r\n'p1','Mr again'\r\n", 8, ""},
        // Only the tables the export writes; the writer never writes an empty or a repeated section.
        {"table_not_exported", "#!tb_gl_trans\r\nbookid|docno\r\n'JV','D1'\r\n", 5, "ไม่ใช่ข้อมูลหลัก"},
        {"empty_section_at_end", "#!tb_sys_prefix\r\nprefixid|prefixname\r\n", 5, "ไม่มีข้อมูล"},
        {"empty_section_between",
         "#!tb_sys_prefix\r\nprefixid|prefixname\r\n#!tb_sys_bank\r\nbankid|bankname\r\n'B','b'\r\n", 5, "ไม่มีข้อมูล"},
        {"repeated_section", "#!TB_IC_UNIT\r\nunitid|unitname\r\n'NEW3','n'\r\n", 5, "มีซ้ำในไฟล์ (ส่วนแรกที่บรรทัด 1)"},
        // A file cut inside its last line: 12345.5 would have been stored as 12.
        {"cut_inside_a_number",
         "#!tb_sys_transport_sub\r\ntransportid|row_item|unitid|transport_value\r\n'T1',1,'BOX',12345.5\r\n'T1',2,'BOX'"
         ",12",
         8, "ไฟล์อาจถูกตัด"},
    };
    insertRow(conn, "tb_sys_prefix", {{"prefixid", "OLD"}, {"prefixname", "kept"}});
    insertRow(conn, "tb_ic_unit", {{"unitid", "OLD"}, {"unitname", "kept"}});
    const QStringList units = tableRows(conn, "tb_ic_unit");
    const QStringList prefixes = tableRows(conn, "tb_sys_prefix");
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        const QString file = QDir(tempPath()).filePath(QString::fromLatin1(c.name) + ".ef");
        // The good section comes first on purpose. An importer that stored section by section
        // would leave NEW1 and NEW2 behind, and the comparison with units would catch it.
        writeFile(file, QStringLiteral("#!tb_ic_unit\r\nunitid|unitname\r\n'NEW1','n'\r\n'NEW2','n'\r\n") +
                            QString::fromUtf8(c.body));
        cExport importer;
        // No progress object is passed, so no question is asked and the single prompt expected
        // below is the refusal itself.
        EXPECT_FALSE(importer.uf_import2db(file, conn, nullptr));
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("ERROR:บรรทัดที่ %1: ").arg(c.line))) << prompts[0].toStdString();
        EXPECT_TRUE(prompts[0].contains(QString::fromUtf8(c.reason))) << prompts[0].toStdString();
        EXPECT_TRUE(prompts[0].contains(QStringLiteral("ข้อมูลเดิมยังคงอยู่")));
        EXPECT_EQ(tableRows(conn, "tb_ic_unit"), units);
        EXPECT_EQ(tableRows(conn, "tb_sys_prefix"), prefixes);
        // A transaction left open would hide the damage from this connection's next statements and
        // carry over into the following case.
        EXPECT_EQ(conn.TransactionLevel(), 0);
    }
    EXPECT_TRUE(conn.TableExists("tb_ic_unit"));
}

TEST_P(MalformedImportTest, AByteOutsideTheCodePageIsRefused) {
    const QString file = QDir(tempPath()).filePath("bytes.ef");
    // Written by hand because writeFile() converts from Unicode, and no character turns into the
    // byte FC, which code page 874 leaves unassigned.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!tb_ic_unit\r\nunitid|unitname\r\n'A','ok'\r\n'B','\xFC'\r\n");
    f.close();
    cExport importer;
    EXPECT_FALSE(importer.uf_import2db(file, conn, nullptr));
    EXPECT_TRUE(importer.lastError().startsWith(QStringLiteral("บรรทัดที่ 4: "))) << importer.lastError().toStdString();
    // The row before the bad byte is well formed and still must not be stored.
    EXPECT_EQ(rowCount(conn, "tb_ic_unit", "unitid = 'A'"), 0);
}

TEST_P(MalformedImportTest, BlankLinesAndLineEndsAreTolerated) {
    // Blank lines anywhere, a last line ended by LF alone, a table name in other letter case.
    writeFile(QDir(tempPath()).filePath("ok.ef"),
              QStringLiteral(
                  "\r\n#!TB_IC_UNIT\r\nUNITID|unitname\r\n\r\n'A','a'\r\n   \r\n'B' , null\r\n\r\n#!tb_sys_prefix\r\n"
                  "prefixid|prefixname\r\n'P','p'\n"));
    cExport importer;
    ASSERT_TRUE(importer.uf_import2db(QDir(tempPath()).filePath("ok.ef"), conn, nullptr))
        << importer.lastError().toStdString();
    // With false as last argument tableRows tells a NULL from an empty text. A null spelled out in
    // the file is stored as a real NULL, unlike a NULL that went through the export and comes back
    // as ''.
    EXPECT_EQ(tableRows(conn, "tb_ic_unit", false), (QStringList{"A|a", "B|<null>"}));
    EXPECT_EQ(tableRows(conn, "tb_sys_prefix"), QStringList{"P|p"});
    EXPECT_EQ(importer.uf_gettablecount(QDir(tempPath()).filePath("ok.ef")), 2);
}

// ---- the windows ---------------------------------------------------------------------------------

TEST_P(ExportImportTest, ExportWindowWritesTheTickedItemsInFileOrder) {
    fillMasters(conn);
    frm_Sys_ExportDB w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral(" นำข้อมูลออก.."));
    ASSERT_EQ(w.items().size(), 20);
    EXPECT_EQ(w.items()[18].key, QStringLiteral("TB19"));

    // Blanks alone count as no file name. The missing name is told first, and the missing ticks
    // only once there is a name; neither refusal creates a file.
    w.txtDataPath->setText("  ");
    w.cmdOk_Click();
    EXPECT_EQ(prompts.value(0), QStringLiteral("โปรดระบุไฟล์.."));
    w.txtDataPath->setText(path());
    w.cmdOk_Click();
    EXPECT_EQ(prompts.value(1), QStringLiteral("โปรดระบุข้อมูลที่ต้องการนำออก.."));
    EXPECT_FALSE(QFile::exists(path()));

    // Units (TB4) and transport (TB5) then the transport lines written after all items;
    // the empty store table (TB3) writes nothing.
    conn.Execute("DELETE FROM tb_ic_store");
    // Ticked in reverse, so the order found in the file below comes from the window's list and not
    // from the order of the ticks. There is no tick for the transport lines: TB5 brings them
    // along.
    for (const char* key : {"TB5", "TB4", "TB3"}) ASSERT_TRUE(w.setTicked(key, true));
    w.cmdOk_Click();
    EXPECT_EQ(prompts.value(2), QStringLiteral("ทำการนำข้อมูลออก เสร็จเรียบร้อย.."));
    QStringList sections;
    // Reads the section names back from the marker lines, with the leading #! cut off.
    for (const QString& l : Cp874::toUnicode(readFile(path())).split("\r\n"))
        if (l.startsWith("#!")) sections << l.mid(2);
    EXPECT_EQ(sections, (QStringList{"tb_ic_unit", "tb_sys_transport", "tb_sys_transport_sub"}));
    // The sidecar beside the file: each section's rows, in file order.
    EXPECT_TRUE(readFile(cExport::manifestPath(path()))
                    .endsWith("\nrows tb_ic_unit 3\nrows tb_sys_transport 1\nrows tb_sys_transport_sub 1\n"));
    // Checked on the test's connection and on the program's shared one, since a snapshot left open
    // by the export would go on holding its view of the data.
    EXPECT_EQ(conn.TransactionLevel(), 0);
    EXPECT_EQ(gobjConnection().TransactionLevel(), 0);
}

// The file and its manifest carry every user's password hash: their owner's alone under the
// usual umask, made so whether they are new or written over.
TEST_P(ExportImportTest, TheFileAndItsManifestAreTheirOwnersAlone) {
    // Under this umask a new file would normally get 0644, so the 0600 expected below cannot come
    // from the surroundings: the export has to set it.
    const UmaskScope umask(022);
    const QString manifest = cExport::manifestPath(path());
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "written over" : "new");
        QFile::remove(path());
        QFile::remove(manifest);
        if (existed)
            for (const QString& f : {path(), manifest}) {
                QFile old(f);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                // Gives the earlier file 0644. Truncating an existing file keeps its rights, so an
                // export that set them just for new files would leave this one readable by others.
                ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther));
            }
        ASSERT_TRUE(exportTables(conn, {QStringLiteral("tb_sys_user")}, path()));
        EXPECT_EQ(sqliteFileRights(path()), QStringList{QStringLiteral("exportdb.ef: 0600")});
        EXPECT_EQ(sqliteFileRights(manifest), QStringList{QFileInfo(manifest).fileName() + QStringLiteral(": 0600")});
    }
}

TEST_P(ExportImportTest, ExportWindowGoesOnPastAFailedTableAndSaysSo) {
    fillMasters(conn);
    insertRow(conn, "tb_ic_unit", {{"unitid", "ZZZ"}, {"unitname", QStringLiteral("\u4E2D")}});
    insertRow(conn, "tb_sys_prefix", {{"prefixid", "MR"}, {"prefixname", "Mr"}});
    // The database refuses the read of one table inside the export's snapshot.
    dropTable("tb_sys_transport");
    frm_Sys_ExportDB w;
    w.txtDataPath->setText(path());
    for (const char* key : {"TB4", "TB5", "TB6"}) w.setTicked(key, true);
    w.cmdOk_Click();
    // One message for each failed table as it happens, then a closing one that names both in place
    // of the usual success text.
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_TRUE(prompts[0].startsWith("ERROR:tb_ic_unit")) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[1].startsWith("ERROR:tb_sys_transport")) << prompts[1].toStdString();
    EXPECT_TRUE(prompts[2].contains("tb_ic_unit, tb_sys_transport")) << prompts[2].toStdString();
    EXPECT_FALSE(prompted(QStringLiteral("เสร็จเรียบร้อย")));
    QStringList sections;
    for (const QString& l : Cp874::toUnicode(readFile(path())).split("\r\n"))
        if (l.startsWith("#!")) sections << l.mid(2);
    // Both sections come from reads made after a failure. PostgreSQL refuses further statements in
    // a transaction after an error until it is rolled back, at least to a savepoint, so a plain
    // shared transaction would lose these two as well.
    EXPECT_EQ(sections, (QStringList{"tb_sys_prefix", "tb_sys_transport_sub"}));
    EXPECT_EQ(gobjConnection().TransactionLevel(), 0);
}

// An export whose session ends among its rows is told in Thai as an export not done, and the
// earlier file and its sidecar stay as they were, nothing left beside them.
TEST_P(ExportImportTest, ExportWindowWhoseSessionEndsAmongItsRowsKeepsTheEarlierFileAndItsManifest) {
    if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under a read";
    fillMasters(conn);
    frm_Sys_ExportDB w;
    w.txtDataPath->setText(path());
    // A first, complete export puts the file and its sidecar in place; their bytes are what the
    // failed second run must leave alone.
    ASSERT_TRUE(w.setTicked(QStringLiteral("TB4"), true));
    w.cmdOk_Click();
    ASSERT_EQ(prompts.value(0), QStringLiteral("ทำการนำข้อมูลออก เสร็จเรียบร้อย.."));
    const QString manifest = cExport::manifestPath(path());
    const QByteArray earlier = readFile(path()), earlierManifest = readFile(manifest);
    ASSERT_FALSE(earlier.isEmpty());
    ASSERT_FALSE(earlierManifest.isEmpty());
    // The list of names, taken while all is well, would show a partly written file left under some
    // other name.
    const QStringList folder = QDir(tempPath()).entryList(QDir::Files);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) SELECT 'U' || lpad(g::text, 4, '0'), "
                       "'unit ' || g FROM generate_series(1, 3000) g"));
    prompts.clear();
    {
        // With the three units of the fixture the table now has 3003 rows, so the session can end
        // while rows are still being read, after part of the output exists.
        CutRead cut(gobjConnection(), connectionText(), QStringLiteral("tb_ic_unit"), QStringLiteral("unitname"), 2000,
                    QStringLiteral("unitid"));
        w.cmdOk_Click();
        // Makes sure that the session really was ended. Without this check, a read that finished
        // first would make the rest of the test meaningless.
        EXPECT_TRUE(cut.cut());
    }
    // Exactly one message: a lost session ends the whole export and is not told as a failed table,
    // after which the window would go on.
    EXPECT_EQ(prompts, QStringList{toldText(DbConnectionLost(0, DbConnectionLost::text(), {}), DbWork::Export)});
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readFile(path()), earlier);
    EXPECT_EQ(readFile(manifest), earlierManifest);
    EXPECT_EQ(QDir(tempPath()).entryList(QDir::Files), folder);
}

TEST_P(ExportImportTest, ImportWindowRunsTheFileWithProgress) {
    fillMasters(conn);
    ASSERT_TRUE(exportTables(conn, allCarriedTables(), path()));
    conn.Execute("DELETE FROM tb_ic_unit");

    frm_Sys_ImportDB w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral(" นำข้อมูลเข้า.."));
    EXPECT_EQ(w.txtDataPath->text(), QDir::toNativeSeparators(QDir(gs_apppath).filePath("exportdb.ef")));
    // The lookup ignores letter case. A table without a title of its own gives an empty string, as
    // the next check shows, and not its raw name.
    EXPECT_EQ(w.uf_gettablename("TB_IC_PRODUCT_DETAIL"), QStringLiteral("ข้อมูลสินค้า(2)"));
    EXPECT_EQ(w.uf_gettablename("tb_gl_pattern_sub"), QString());

    const QString missing = path("missing.ef");
    w.txtDataPath->setText(missing);
    // The file is looked for before the question is put, so a wrong path costs no confirmation.
    w.cmdOk_Click();
    EXPECT_EQ(prompts.value(0), QStringLiteral("ไม่พบไฟล์ ") + missing + QStringLiteral("\r\nโปรดตรวจสอบอีกครั้ง.."));

    w.txtDataPath->setText(path());
    w.cmdOk_Click();
    // The second button, No, is the default, so pressing Enter without reading does not replace
    // any data.
    EXPECT_EQ(promptButtons.value(1),
              MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2);  // the question, answered Yes
    EXPECT_EQ(prompts.value(2), QStringLiteral("ทำการนำข้อมูลเข้า เสร็จเรียบร้อย.."));
    EXPECT_EQ(w.lblButtom->text(), QStringLiteral("COMPLETE.."));
    // The meter must end full whatever its maximum was set to for this file.
    EXPECT_EQ(w.CSM->UserValue(), w.CSM->MaxValue());
    EXPECT_EQ(rowCount(conn, "tb_ic_unit"), 3);
}

TEST_P(ExportImportTest, ImportWindowRefusesAUserWithoutTheRights) {
    fillMasters(conn);
    ASSERT_TRUE(exportTables(conn, {"tb_ic_unit"}, path()));
    conn.Execute("DELETE FROM tb_ic_unit");
    // The rights are tested with a file that would import without trouble, so the refusal can come
    // only from the user.
    logInClerk(QStringLiteral("M"));
    frm_Sys_ImportDB w;
    w.txtDataPath->setText(path());
    w.cmdOk_Click();
    // A single prompt: the refusal comes before the question, and nothing about the file is told.
    EXPECT_EQ(prompts, QStringList{kMaintenanceRefused});
    EXPECT_EQ(rowCount(conn, "tb_ic_unit"), 0);
}

// ---- the sidecar, the question and the users ---------------------------------------------------

TEST_P(ExportImportTest, SidecarDescribesTheFileAndACutOrEditedFileIsRefused) {
    conn.Execute("DELETE FROM tb_ic_unit");
    // Starts at 0 and stops at 99, which gives 100 units, 00000 to 00099.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) "
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
                       "SELECT SUBSTR(CAST(100000 + i AS TEXT), 2), 'u' FROM n"));
    insertRow(conn, "tb_sys_prefix", {{"prefixid", "MR"}, {"prefixname", "Mr"}});
    ASSERT_TRUE(exportTables(conn, {"tb_ic_unit", "tb_sys_prefix"}, path()));
    const QString sidecar = cExport::manifestPath(path());
    EXPECT_EQ(sidecar, path() + ".manifest");
    const QByteArray file = readFile(path());
    // The hash is taken over the file's bytes as they are on disk, and each section has its own
    // row count. Later steps change the file and the sidecar in turn to reach each check
    // separately.
    EXPECT_EQ(readFile(sidecar), "sha256 " + QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex() +
                                     "\nrows tb_ic_unit 100\nrows tb_sys_prefix 1\n");

    // Leaves ten units, so the table differs from the full file and from the cut one. An import
    // that went through by mistake would change it and be noticed.
    conn.Execute("DELETE FROM tb_ic_unit WHERE unitid >= '00010'");
    const QStringList units = tableRows(conn, "tb_ic_unit");
    const QStringList prefixes = tableRows(conn, "tb_sys_prefix");
    // Uses a new importer for each attempt and compares with the tables as they were after the
    // delete above. The reason is looked for within the message, so each call proves which check
    // refused the file.
    auto importFails = [&](const QString& reason) {
        prompts.clear();
        cExport importer;
        EXPECT_FALSE(importer.uf_import2db(path(), conn, nullptr));
        EXPECT_TRUE(prompts.value(0).contains(reason)) << prompts.value(0).toStdString();
        EXPECT_EQ(tableRows(conn, "tb_ic_unit"), units);
        EXPECT_EQ(tableRows(conn, "tb_sys_prefix"), prefixes);
    };

    // Cut at a line end after 40 rows: a well-formed file to the reader, but not the one written.
    const QList<QByteArray> lines = file.split('\n');
    // 42 lines are the marker, the header and 40 rows. Splitting at LF alone leaves each CR at the
    // end of its line, so the joined piece keeps proper line ends and is a valid file by its form.
    const QByteArray cut = lines.mid(0, 42).join('\n') + '\n';
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(cut);
    }
    {
        SCOPED_TRACE("cut file");
        importFails(QStringLiteral("SHA-256"));
    }
    // A sidecar edited to match the cut file's hash but not its rows.
    const QByteArray cutSha = QCryptographicHash::hash(cut, QCryptographicHash::Sha256).toHex();
    {
        QFile f(sidecar);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("sha256 " + cutSha + "\nrows tb_ic_unit 100\nrows tb_sys_prefix 1\n");
    }
    {
        SCOPED_TRACE("sidecar rows");
        importFails(QStringLiteral("จำนวนแถว"));
    }
    {
        QFile f(sidecar);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The hash is right and so is the number, but the line names no table. A sidecar that
        // cannot be read refuses the import; it is not treated like a missing one.
        f.write("sha256 " + cutSha + "\nrows 40\n");
    }
    {
        SCOPED_TRACE("unreadable sidecar");
        importFails(QStringLiteral("อ่านไฟล์กำกับ"));
    }

    // Without a sidecar the file imports, and the plan says that nothing could be checked.
    ASSERT_TRUE(QFile::remove(sidecar));
    cExport importer;
    ASSERT_TRUE(importer.uf_import2db(path(), conn, nullptr)) << importer.lastError().toStdString();
    // Replaced by the 40 rows of the cut file: with no sidecar nothing can tell that sixty are
    // missing, which is why the question has to mention it.
    EXPECT_EQ(rowCount(conn, "tb_ic_unit"), 40);
    EXPECT_EQ(importer.lastPlan().manifest, ImportPlan::Manifest::Absent);
    EXPECT_TRUE(importer.lastPlan().question().contains(QStringLiteral("ไม่พบไฟล์กำกับ ") + sidecar));

    // A new export over the file drops the old sidecar once the file is in place, and a
    // listing gets none.
    {
        QFile f(sidecar);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }
    Recordset rs;
    rs.Open("SELECT unitid FROM tb_ic_unit", conn);
    cExport listing;
    listing.showheader(true);
    listing.us_openfile(path());
    // Opening the export does not touch the old sidecar yet. An export given up halfway can
    // therefore leave the earlier pair of file and sidecar whole.
    EXPECT_TRUE(QFile::exists(sidecar));
    listing.uf_export2file(rs, "#!units");
    listing.us_closefile();
    // Left in place, it would describe a file that is gone. A listing writes no sidecar of its
    // own, so the old one has to be removed and not replaced.
    EXPECT_FALSE(QFile::exists(sidecar));
}

// The question as a typed callback.
struct Answer : cExportProgress {
    // No unless a test sets it, so an Answer used as it is built never lets an import through.
    bool yes = false;
    QVector<ImportPlan> asked;
    void setProgressText(const QString&) override {}
    void setMeter(int, int) override {}
    QString uf_gettablename(const QString&) override { return {}; }
    // Keeps a copy of the plan, which lets the test look at it after the import has returned, and
    // gives the answer set beforehand.
    bool confirmImport(const ImportPlan& plan) override {
        asked << plan;
        return yes;
    }
};

TEST_P(ExportImportTest, NothingChangesBeforeTheQuestionIsAnsweredYes) {
    fillMasters(conn);  // three units
    conn.Execute("UPDATE tb_sys_docruning SET lastdocno = 'SL-0050' WHERE id = 'SL001'");
    conn.Execute("UPDATE tb_sys_docruning SET lastdocno = 'PO-0009' WHERE id = 'PO001'");
    ASSERT_TRUE(exportTables(conn, {"tb_ic_unit", "tb_sys_docruning"}, path()));
    // The number of series at export. It is read from the table because the schema brings its own
    // series, and ZZ001 below makes it one more.
    const qint64 series = rowCount(conn, "tb_sys_docruning");
    // Since the export: one more unit, numbers issued on, a new series; one series set back.
    insertRow(conn, "tb_ic_unit", {{"unitid", "KG"}, {"unitname", "kilo"}});
    // This series has moved on from 0050 to 0100, so the import would issue fifty numbers a second
    // time. PO001 goes the other way, from 0009 in the file to 0008 now, and importing it repeats
    // nothing.
    conn.Execute("UPDATE tb_sys_docruning SET lastdocno = 'SL-0100' WHERE id = 'SL001'");
    conn.Execute("UPDATE tb_sys_docruning SET lastdocno = 'PO-0008' WHERE id = 'PO001'");
    insertRow(conn, "tb_sys_docruning", {{"id", "ZZ001"}, {"name", "new"}, {"lastdocno", "Z-0005"}});
    const QStringList units = tableRows(conn, "tb_ic_unit");
    const QStringList numbers = tableRows(conn, "tb_sys_docruning");

    Answer no;
    cExport importer;
    EXPECT_FALSE(importer.uf_import2db(path(), conn, &no));
    // A No is not an error: uf_import2db returns false, but no message follows.
    EXPECT_TRUE(prompts.isEmpty());
    ASSERT_EQ(no.asked.size(), 1);
    const ImportPlan& plan = no.asked[0];
    ASSERT_EQ(plan.tables.size(), 2);
    EXPECT_EQ(plan.tables[0].table, QStringLiteral("tb_ic_unit"));
    // The three units of the fixture and KG, against the three in the file: the plan shows that
    // one unit would be lost.
    EXPECT_EQ(plan.tables[0].rowsNow, 4);
    EXPECT_EQ(plan.tables[0].rowsInFile, 3);
    EXPECT_EQ(plan.tables[1].rowsNow, series + 1);
    EXPECT_EQ(plan.tables[1].rowsInFile, series);
    ASSERT_EQ(plan.seriesBack.size(), 2);  // PO001 moves forward: not listed
    EXPECT_EQ(plan.seriesBack[0].id + "|" + plan.seriesBack[0].lastNow + "|" + plan.seriesBack[0].lastInFile,
              QStringLiteral("SL001|SL-0100|SL-0050"));
    // ZZ001 was made after the export, so the file has no last number for it and that part is
    // empty. The import would remove the series, which counts as setting it back.
    EXPECT_EQ(plan.seriesBack[1].id + "|" + plan.seriesBack[1].lastNow + "|" + plan.seriesBack[1].lastInFile,
              QStringLiteral("ZZ001|Z-0005|"));
    EXPECT_EQ(plan.manifest, ImportPlan::Manifest::Checked);
    EXPECT_EQ(tableRows(conn, "tb_ic_unit"), units);
    EXPECT_EQ(tableRows(conn, "tb_sys_docruning"), numbers);

    // Through the window: the message box asks, No by default.
    frm_Sys_ImportDB w;
    w.txtDataPath->setText(path());
    msgAnswer = MsgAnswer::No;
    w.cmdOk_Click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(promptButtons[0], MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2);
    const QString q = prompts[0];
    EXPECT_TRUE(q.contains(QStringLiteral("tb_ic_unit (ข้อมูลหน่วยนับ): 4 -> 3"))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("tb_sys_docruning (ข้อมูลเลขที่อัตโนมัติ): %1 -> %2").arg(series + 1).arg(series)));
    EXPECT_TRUE(q.contains(QStringLiteral("SL001: SL-0100 -> SL-0050")));
    // Where the plan has an empty last number the question shows a word for "none", so the loss of
    // the series is not a blank that is easily missed.
    EXPECT_TRUE(q.contains(QStringLiteral("ZZ001: Z-0005 -> (ไม่มี)")));
    EXPECT_FALSE(q.contains(QStringLiteral("PO001")));
    EXPECT_TRUE(q.contains(QStringLiteral("ไฟล์ตรงกับไฟล์กำกับ")));
    EXPECT_EQ(tableRows(conn, "tb_ic_unit"), units);
    EXPECT_EQ(tableRows(conn, "tb_sys_docruning"), numbers);

    msgAnswer = MsgAnswer::Yes;
    w.cmdOk_Click();
    // The prompts were not cleared: 0 is the question answered No, 1 the same question asked
    // again, 2 the closing message.
    EXPECT_EQ(prompts.value(2), QStringLiteral("ทำการนำข้อมูลเข้า เสร็จเรียบร้อย.."));
    EXPECT_EQ(rowCount(conn, "tb_ic_unit"), 3);
    // After a Yes the number does go back to 0050. The plan warns of it but does not keep the
    // higher number.
    EXPECT_EQ(textFromDb(conn.Scalar("SELECT lastdocno FROM tb_sys_docruning WHERE id = 'SL001'")),
              QStringLiteral("SL-0050"));
}

TEST_P(ExportImportTest, SomeoneCanLogInAfterwardsAndOldPasswordsBecomeHashes) {
    const QString head = QStringLiteral(
        "#!tb_sys_user\r\ngroupid|userid|username|description|password|Revoke|AllowSetPermission|empid\r\n");
    // Puts each user in the group ADMIN and leaves description and empid empty. The three-argument
    // arg() fills its places in one pass, so a percent sign in a password text is not taken for
    // another place.
    auto row = [](const QString& user, const QString& password, const QString& revoke) {
        return QStringLiteral("'ADMIN','%1','n','','%2','%3','Y',''\r\n").arg(user, password, revoke);
    };
    // What the older program stored: the cipher's hex text under an empty key.
    const QString oldText = clsEncrypt().EncryptString(QStringLiteral("old-ผ่าน"), QString(), true);
    const QString file = path("users.ef");

    struct Refused {
        const char* name;
        QString body;
        QString reason;
    };
    // In the first two cases ADMIN is in order, so one bad user is enough to refuse the whole
    // file, and the message names that user as group/user. The damaged text lacks its last sixteen
    // hex digits, which is eight bytes. In the last case both passwords are usable but Revoke is Y
    // and X; only N lets a user in, so nobody could log in after the import.
    const Refused refused[] = {
        {"not_a_password", row("ADMIN", adminHash(), "N") + row("BOB", "abc", "N"), "ผู้ใช้ ADMIN/BOB"},
        {"empty_password", row("ADMIN", adminHash(), "N") + row("EVE", "", "N"), "ผู้ใช้ ADMIN/EVE"},
        {"damaged_old_text", row("ADMIN", oldText.left(oldText.size() - 16), "N"), "ผู้ใช้ ADMIN/ADMIN"},
        {"nobody_can_log_in", row("ADMIN", adminHash(), "Y") + row("OLD", oldText, "X"), "ไม่มีผู้ใช้ที่เข้าระบบได้"},
    };
    const QStringList users = tableRows(conn, "tb_sys_user");
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        writeFile(file, head + c.body);
        cExport importer;
        EXPECT_FALSE(importer.uf_import2db(file, conn, nullptr));
        EXPECT_TRUE(prompts.value(0).contains(c.reason)) << prompts.value(0).toStdString();
        // The users are the table where a partial import would do most harm, since it could lock
        // everyone out of the program.
        EXPECT_EQ(tableRows(conn, "tb_sys_user"), users);
    }

    // One user who can log in is enough: KEEP is revoked and still accepted beside ADMIN.
    writeFile(file, head + row("ADMIN", oldText, "N") + row("KEEP", adminHash(), "Y"));
    cExport importer;
    ASSERT_TRUE(importer.uf_import2db(file, conn, nullptr)) << importer.lastError().toStdString();
    // KEEP already has a hash and is not listed. It must come through unchanged, as checked below,
    // because hashing a hash again would make the password useless.
    EXPECT_EQ(importer.lastPlan().rehashedUsers, QStringList{"ADMIN/ADMIN"});
    EXPECT_TRUE(importer.lastPlan().question().contains(QStringLiteral("ADMIN/ADMIN")));
    const QString stored = textFromDb(conn.Scalar("SELECT password FROM tb_sys_user WHERE userid = 'ADMIN'"));
    EXPECT_TRUE(isPasswordHash(stored)) << stored.toStdString();
    // The hash is made from the decrypted password and not from the cipher text, so the user goes
    // on with the same password, Thai letters included.
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("old-ผ่าน")));
    EXPECT_EQ(textFromDb(conn.Scalar("SELECT password FROM tb_sys_user WHERE userid = 'KEEP'")), adminHash());
    std::unique_ptr<cUser> user;
    // The same login the program uses, as the last proof: it needs the group, the Revoke mark and
    // the new hash to be right together.
    EXPECT_EQ(checkLogin(conn, QStringLiteral("ADMIN"), QStringLiteral("old-ผ่าน"), user), LoginResult::Accepted);
}

INSTANTIATE_DB_TEST(ExportImportTest);
INSTANTIATE_DB_TEST(MalformedImportTest);
