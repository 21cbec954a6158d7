/*
 * Checks Profile's reading, listing and writing of INI files against real files, comparing
 * returned text, counts and the raw bytes left on disk. A test usually lays down a file with
 * writeBytes or writeText, calls Profile on path(), then looks at the result through get or
 * readBytes. Text is put on disk as code page 874, so the expected bytes hold one byte for each
 * Thai character. Two parameterised fixtures reuse the same helpers, one for several writers at
 * once and one for links found where the INI file should be.
 */
#include "core/Cp874.h"
#include "core/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Ends an entry in the expected section lists, and once more the list itself, so an expected list
// finishes with two of these in a row.
const QChar NUL(0);

class ProfileTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for every test, so a test starts with an empty folder, and
    // the folder is deleted with the fixture.
    QTemporaryDir dir;

    // Builds the name without touching the disk, which is why path("none.ini") can stand for a
    // file that does not exist.
    QString path(const QString& name = QStringLiteral("test.ini")) const { return dir.filePath(name); }

    // Opening with WriteOnly empties an existing file, so a test may call this again to start
    // over. A failed ASSERT here leaves this helper only, and the calling test goes on.
    void writeBytes(const QByteArray& bytes, const QString& name = QStringLiteral("test.ini")) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes are flushed and the file closed when f goes out of scope, before the test
        // hands the path to Profile.
        f.write(bytes);
    }
    // Encodes first, so a Thai literal reaches the disk in the code page Profile reads. Bytes that
    // have no character must go through writeBytes instead.
    void writeText(const QString& text, const QString& name = QStringLiteral("test.ini")) {
        writeBytes(Cp874::fromUnicode(text), name);
    }
    // A missing file and an empty one both give an empty array here. Tests that care about the
    // difference ask QFileInfo::exists.
    QByteArray readBytes(const QString& name = QStringLiteral("test.ini")) const {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
    // The marker default tells a missing key ("<def>") from one that is present but empty ("").
    // The size of 1024 is well above the values read through it.
    QString get(const QString& section, const QString& key, const QString& def = QStringLiteral("<def>")) {
        QString out;
        Profile::GetString(section, key, def, out, 1024, path());
        return out;
    }
};

// ---- reading values ------------------------------------------------------------

struct GetCase {
    const char* what;
    QString section;
    QString key;
    QString def;
    // Counts the closing NUL, so at most bufferSize - 1 characters come back: 4 turns "abcdef"
    // into "abc".
    int bufferSize;
    // Its length is also the count GetString must return.
    QString expected;
};

// All cases read one file that holds both [Main] and a later [main]. The key "other" stands in the
// second alone, so getting the default for it shows that a lookup stops at the first matching
// section.
TEST_F(ProfileTest, GetStringFollowsTheClassicReader) {
    // Still 250 characters, since ten x's give way to ten digits. The digits at the front show
    // that a cut takes characters off the end.
    const QString longValue = QString(250, u'x').replace(0, 10, QStringLiteral("0123456789"));
    writeText(QStringLiteral("; top comment\r\n"
                             "before=no section\r\n"
                             "[Main]\r\n"
                             "Name = Somchai   \t\r\n"
                             "quoted=\"  spaced  \"\r\n"
                             "lone=\"abc\r\n"
                             "trailing=abc\"\r\n"
                             "single=\"\r\n"
                             "pair=\"\"\r\n"
                             "inner=a \"b\" c\r\n"
                             "empty=\r\n"
                             "\t Indented \t=x\r\n"
                             ";hidden=1\r\n"
                             "  ;alsohidden=1\r\n"
                             "\r\n"
                             "dup=first\r\n"
                             "DUP=second\r\n"
                             "eq= a=b \r\n"
                             "noequals\r\n"
                             "long=") +
              longValue +
              QStringLiteral("\r\n"
                             "[ Spaced ]\r\n"
                             "k=spaced section\r\n"
                             "[ไทย]\r\n"
                             "ชื่อ = ค่าภาษาไทย\r\n"
                             "[main]\r\n"
                             "other=in the second Main\r\n"));

    // Used both as the default passed in and as the expected text, so a row with d in both places
    // means that the key is not found.
    const QString d = QStringLiteral("<def>");
    const GetCase cases[] = {
        {"plain, blanks and tab trimmed", "Main", "Name", d, 256, "Somchai"},
        {"names are case-blind", "MAIN", "nAME", d, 256, "Somchai"},
        {"one pair of quotes stripped, inner blanks kept", "Main", "quoted", d, 256, "  spaced  "},
        {"lone leading quote kept", "Main", "lone", d, 256, "\"abc"},
        {"lone trailing quote kept", "Main", "trailing", d, 256, "abc\""},
        {"a single quote is no pair", "Main", "single", d, 256, "\""},
        {"empty pair gives empty", "Main", "pair", d, 256, ""},
        {"inner quotes kept", "Main", "inner", d, 256, "a \"b\" c"},
        {"present but empty is not the default", "Main", "empty", d, 256, ""},
        {"blanks around the key", "Main", "Indented", d, 256, "x"},
        {"comment is no key", "Main", ";hidden", d, 256, d},
        {"comment with leading blanks is no key", "Main", "alsohidden", d, 256, d},
        {"first duplicate key wins", "Main", "dup", d, 256, "first"},
        {"value is after the first =", "Main", "eq", d, 256, "a=b"},
        {"line without = is no key", "Main", "noequals", d, 256, d},
        {"key before any section is not read", "", "before", d, 256, d},
        {"blanks in the section header", "Spaced", "k", d, 256, "spaced section"},
        {"Thai section and key", "ไทย", "ชื่อ", d, 256, "ค่าภาษาไทย"},
        {"first duplicate section wins", "Main", "other", d, 256, d},
        {"missing section", "Nope", "Name", d, 256, d},
        {"missing key", "Main", "Nope", d, 256, d},
        {"default kept exactly", "Main", "Nope", "  x  ", 256, "  x  "},
        {"empty default", "Main", "Nope", "", 256, ""},
        {"start-up PATH buffer: 199 of 250", "Main", "long", d, 200, longValue.left(199)},
        {"connection key buffer: 49 of 250", "Main", "long", d, 50, longValue.left(49)},
        {"buffer of exactly length + 1", "Main", "long", d, 251, longValue},
        {"buffer one short", "Main", "long", d, 250, longValue.left(249)},
        {"buffer of one holds nothing", "Main", "Name", d, 1, ""},
        {"default is cut as well", "Main", "Nope", "abcdef", 4, "abc"},
    };
    for (const GetCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts out filled, so a call that left the buffer untouched would fail even where the
        // expected text is empty.
        QString out = QStringLiteral("garbage");
        const int n = Profile::GetString(c.section, c.key, c.def, out, c.bufferSize, path());
        EXPECT_EQ(out, c.expected);
        // The count is of the characters delivered after any cut, without the NUL: the
        // 250-character value in a buffer of 200 gives 199, and a buffer of 1 gives 0.
        EXPECT_EQ(n, c.expected.size());
    }
}

// A file that is not there behaves like a missing key: the default is copied out and its length
// returned, 4 for "dflt".
TEST_F(ProfileTest, GetStringOfMissingFileGivesDefault) {
    QString out;
    EXPECT_EQ(Profile::GetString("APPPATH", "PATH", "dflt", out, 200, path("none.ini")), 4);
    EXPECT_EQ(out, "dflt");
    // out still holds "dflt" from the call above, so finding it empty proves that an empty default
    // overwrites it.
    EXPECT_EQ(Profile::GetString("APPPATH", "PATH", "", out, 200, path("none.ini")), 0);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(ProfileTest, ReadsLfAndCrLfLines) {
    // Mixes both line ends in one file and leaves the last line without any, so z is found only if
    // the end of the file also ends a line.
    writeBytes("[A]\nx=1\r\ny=2\n[B]\r\nz=3");
    EXPECT_EQ(get("A", "x"), "1");
    EXPECT_EQ(get("A", "y"), "2");
    EXPECT_EQ(get("B", "z"), "3");
}

// Reading stops at the first character that is no digit after an optional sign: "12abc" gives 12,
// "0x10" gives 0 and "- 5" gives 0. Numbers outside the int range stop at INT_MAX or INT_MIN. The
// default of 77 is for a missing or empty value; a word such as "abc" gives 0.
TEST_F(ProfileTest, GetIntReadsLeadingDigits) {
    writeText(
        QStringLiteral("[N]\r\n"
                       "plain=42\r\nneg= -5\r\nplus=+7\r\ntail=12abc\r\nword=abc\r\nempty=\r\n"
                       "huge=99999999999\r\nlow=-99999999999\r\nquoted=\"15\"\r\nspaced=- 5\r\n"
                       "max=2147483647\r\nmin=-2147483648\r\ndecimal=3.9\r\nhex=0x10\r\n"));
    struct {
        const char* key;
        int expected;
    } cases[] = {
        {"plain", 42}, {"neg", -5},      {"plus", 7},       {"tail", 12},     {"word", 0},
        {"empty", 77}, {"missing", 77},  {"huge", INT_MAX}, {"low", INT_MIN}, {"quoted", 15},
        {"spaced", 0}, {"max", INT_MAX}, {"min", INT_MIN},  {"decimal", 3},   {"hex", 0},
    };
    // The section is asked for as "n" while the file has [N], so every row also relies on names
    // being case-blind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Profile::GetInt("n", c.key, 77, path()), c.expected);
    }
    EXPECT_EQ(Profile::GetInt("N", "plain", -1, path("none.ini")), -1);
}

// ---- section lists -------------------------------------------------------------

TEST_F(ProfileTest, GetSectionListsEntriesInFileOrder) {
    // A list differs from single reads in two ways: quotes around a value stay, and a line without
    // "=" is an entry. Comments and blank lines are left out, and blanks around the key and value
    // go, so " b = 2 " becomes "b=2".
    writeText(QStringLiteral("[A]\r\n; note\r\n b = 2 \r\n\r\na=\"1\"\r\nflag\r\n[B]\r\nc=3\r\n"));
    QString out;
    const int n = Profile::GetSection("a", out, 1024, path());
    const QString expected = QStringLiteral("b=2") + NUL + "a=\"1\"" + NUL + "flag" + NUL + NUL;
    EXPECT_EQ(out, expected);
    // The count includes the NUL after each entry but not the one closing the list: 4 + 6 + 5 = 15
    // here, while out holds 16 characters.
    EXPECT_EQ(n, expected.size() - 1);
}

// A section that has nothing but a comment returns 0 just as a missing section, an empty file or a
// missing file does, so the count alone cannot tell them apart.
TEST_F(ProfileTest, GetSectionOfNothingReturnsZero) {
    writeText(QStringLiteral("[A]\r\n; only a comment\r\n\r\n[B]\r\nc=3\r\n"));
    QString out;
    EXPECT_EQ(Profile::GetSection("A", out, 1024, path()), 0);
    EXPECT_EQ(Profile::GetSection("Missing", out, 1024, path()), 0);
    EXPECT_EQ(Profile::GetSection("A", out, 1024, path("none.ini")), 0);
    writeBytes("", "empty.ini");
    EXPECT_EQ(Profile::GetSection("A", out, 1024, path("empty.ini")), 0);
    EXPECT_EQ(Profile::GetSectionNames(out, 1024, path("empty.ini")), 0);
    EXPECT_EQ(Profile::GetSectionNames(out, 1024, path("none.ini")), 0);
}

// A list that does not fit is cut to size - 2 characters and closed with two NULs. With size 8
// that keeps the 6 characters "a=1", NUL, "b=", cutting an entry in the middle. At size 10 the 9
// characters and the final NUL would just fit, yet the count is 8.
TEST_F(ProfileTest, ListsAreCutAsTheClassicReaderCuts) {
    // "a=1\0b=22\0" is 9 characters; the whole list needs one more for the final NUL.
    writeText(QStringLiteral("[S]\r\na=1\r\nb=22\r\n"));
    struct {
        int size;
        int count;
        // A null string marks a row whose text is not compared, only its count.
        QString out;
    } cases[] = {
        {11, 9, QStringLiteral("a=1") + NUL + "b=22" + NUL + NUL},
        {10, 8, QStringLiteral("a=1") + NUL + "b=22" + NUL + NUL},  // exact fit counts as cut
        {8, 6, QStringLiteral("a=1") + NUL + "b=" + NUL + NUL},
        {6, 4, QStringLiteral("a=1") + NUL + NUL + NUL},
        {2, 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        QString out;
        EXPECT_EQ(Profile::GetSection("S", out, c.size, path()), c.count);
        // isNull, not isEmpty: a row expecting an empty but non-null text would still be compared.
        if (!c.out.isNull()) {
            EXPECT_EQ(out, c.out);
            // The closing NULs are part of out, so the whole text must stay within the size asked
            // for.
            EXPECT_LE(out.size(), c.size);
        }
    }
}

// A name met again in another case is listed once, in its first spelling: [sdb2] adds nothing
// after [SDB2]. The nameless [] is skipped, and so is the key above the first section.
TEST_F(ProfileTest, GetSectionNamesInFileOrderOnce) {
    writeText(QStringLiteral("x=0\r\n[SDB2]\r\na=1\r\n[SDB1]\r\n[]\r\n[sdb2]\r\nb=2\r\n[ไทย]\r\n"));
    QString out;
    const int n = Profile::GetSectionNames(out, 1024, path());
    const QString expected = QStringLiteral("SDB2") + NUL + "SDB1" + NUL + "ไทย" + NUL + NUL;
    EXPECT_EQ(out, expected);
    EXPECT_EQ(n, expected.size() - 1);
    // The same cut as for entries: 8 leaves 6 characters, which are "SDB2", its NUL and the "S" of
    // the next name.
    EXPECT_EQ(Profile::GetSectionNames(out, 8, path()), 6);
    EXPECT_EQ(out, QStringLiteral("SDB2") + NUL + "S" + NUL + NUL);
}

// ---- writing -------------------------------------------------------------------

TEST_F(ProfileTest, WriteCreatesFileWithCrLf) {
    // No file exists yet, so this first write has to create it. The next ones show a key joining
    // its section and a new section following with no blank line between.
    EXPECT_TRUE(Profile::WriteString("SDB1", "DBNAME", "acc01", path()));
    EXPECT_EQ(readBytes(), QByteArray("[SDB1]\r\nDBNAME=acc01\r\n"));
    EXPECT_TRUE(Profile::WriteString("SDB1", "USERID", "sa", path()));
    EXPECT_TRUE(Profile::WriteString("SDB2", "DBNAME", "acc02", path()));
    EXPECT_EQ(readBytes(), QByteArray("[SDB1]\r\nDBNAME=acc01\r\nUSERID=sa\r\n[SDB2]\r\nDBNAME=acc02\r\n"));
}

// Writing creates a missing file but not a missing folder; the call fails and leaves nothing
// behind.
TEST_F(ProfileTest, WriteIntoMissingFolderFails) {
    const QString file = dir.filePath("nofolder/test.ini");
    EXPECT_FALSE(Profile::WriteString("S", "k", "v", file));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nofolder")));
}

TEST_F(ProfileTest, UpdateInPlaceKeepsEveryOtherLine) {
    // 0x81 has no character in the code page: an untouched line keeps its bytes.
    const QByteArray before =
        "; header \x81 comment\r\n[A]\r\n  Key = old  \r\n; keep me\r\nnext=1\r\n\r\n[B]\r\nkey=b\r\n";
    writeBytes(before);
    // The changed line is rebuilt, not patched: its outer blanks and those around "=" go. The key
    // keeps the file's spelling "Key" although the call says "KEY", and the equally named key in
    // [B] is untouched.
    EXPECT_TRUE(Profile::WriteString("a", "KEY", "new", path()));
    EXPECT_EQ(readBytes(),
              QByteArray("; header \x81 comment\r\n[A]\r\nKey=new\r\n; keep me\r\nnext=1\r\n\r\n[B]\r\nkey=b\r\n"));
}

// GetString takes the first duplicate, so a write has to change that same line. Changing a later
// one would report success while reads went on giving the old value.
TEST_F(ProfileTest, UpdateChangesTheKeyThatIsRead) {
    writeBytes("[A]\r\ndup=1\r\ndup=2\r\n[A]\r\ndup=3\r\n");
    EXPECT_TRUE(Profile::WriteString("A", "dup", "9", path()));
    EXPECT_EQ(readBytes(), QByteArray("[A]\r\ndup=9\r\ndup=2\r\n[A]\r\ndup=3\r\n"));
}

TEST_F(ProfileTest, NewKeyGoesToEndOfSectionBeforeBlankLines) {
    // The new key goes after the last line that is not blank, here a comment, so the blank lines
    // still separate the sections. Writing also turns every LF into CR LF, on untouched lines too.
    writeBytes("[A]\nx=1\n; last\n\n\n[B]\ny=2\n");
    EXPECT_TRUE(Profile::WriteString("A", "z", "3", path()));
    EXPECT_EQ(readBytes(), QByteArray("[A]\r\nx=1\r\n; last\r\nz=3\r\n\r\n\r\n[B]\r\ny=2\r\n"));
    // The last section has no header after it, so its end is the end of the file.
    EXPECT_TRUE(Profile::WriteString("B", "w", "4", path()));
    EXPECT_EQ(readBytes(), QByteArray("[A]\r\nx=1\r\n; last\r\nz=3\r\n\r\n\r\n[B]\r\ny=2\r\nw=4\r\n"));
}

TEST_F(ProfileTest, NewSectionGoesToEndOfFile) {
    writeBytes("[A]\r\nx=1");  // no line end after the last line
    // The last line must be given its line end first; otherwise the header would run on as
    // "x=1[C]" and become part of the value.
    EXPECT_TRUE(Profile::WriteString("C", "k", "v", path()));
    EXPECT_EQ(readBytes(), QByteArray("[A]\r\nx=1\r\n[C]\r\nk=v\r\n"));
}

TEST_F(ProfileTest, ThaiRoundTripIsCp874OnDisk) {
    const QString section = QStringLiteral("กลุ่ม");
    const QString key = QStringLiteral("ชื่อบริษัท");
    const QString value = QStringLiteral("บริษัท ก ไก่ จำกัด");
    EXPECT_TRUE(Profile::WriteString(section, key, value, path()));
    const QByteArray bytes = readBytes();
    EXPECT_EQ(bytes, "[" + Cp874::fromUnicode(section) + "]\r\n" + Cp874::fromUnicode(key) + "=" +
                         Cp874::fromUnicode(value) + "\r\n");
    // The 7 is what surrounds the three texts: two brackets, "=" and two line ends of two bytes
    // each. UTF-8 would take three bytes for a Thai character and fail this sum.
    EXPECT_EQ(bytes.size(), section.size() + key.size() + value.size() + 7);  // one byte each
    // Byte 0 is the opening bracket, so byte 1 is the first letter of the section name.
    EXPECT_EQ(quint8(bytes[1]), 0xA1);                                        // ก
    EXPECT_TRUE(bytes.indexOf("\xA1 \xE4\xA1\xE8") > 0);                      // "ก ไก่"
    EXPECT_EQ(get(section, key), value);
}

TEST_F(ProfileTest, NullValueRemovesKeyAndNullKeyRemovesSection) {
    writeBytes("[A]\r\nx=1\r\ny=2\r\nX=3\r\n[B]\r\n; b note\r\nz=3\r\n\r\n[C]\r\nw=4\r\n[b]\r\nv=5\r\n");
    // Removal takes out every match in the section, x and X alike, unlike an update, which changes
    // the first one. If X=3 stayed, the next read of x would find it instead of the default.
    EXPECT_TRUE(Profile::WriteString("a", "x", QString(), path()));
    EXPECT_EQ(readBytes(), QByteArray("[A]\r\ny=2\r\n[B]\r\n; b note\r\nz=3\r\n\r\n[C]\r\nw=4\r\n[b]\r\nv=5\r\n"));
    EXPECT_EQ(get("A", "x"), "<def>");
    // A null key drops the whole section with its comments and blank lines, and the later [b] as
    // well, since its name matches without regard to case.
    EXPECT_TRUE(Profile::WriteString("B", QString(), QString(), path()));
    EXPECT_EQ(readBytes(), QByteArray("[A]\r\ny=2\r\n[C]\r\nw=4\r\n"));
}

// Removing something absent counts as success but must not rewrite the file. The LF ends reveal
// it, because any rewrite would turn them into CR LF.
TEST_F(ProfileTest, RemovingWhatIsNotThereLeavesFileAlone) {
    const QByteArray before = "[A]\nx=1\n";  // LF ends stay: nothing is written
    writeBytes(before);
    EXPECT_TRUE(Profile::WriteString("A", "missing", QString(), path()));
    EXPECT_TRUE(Profile::WriteString("Missing", "x", QString(), path()));
    EXPECT_TRUE(Profile::WriteString("Missing", QString(), QString(), path()));
    EXPECT_EQ(readBytes(), before);
    // Nor may a removal create the file it found missing.
    EXPECT_TRUE(Profile::WriteString("A", QString(), QString(), path("none.ini")));
    EXPECT_FALSE(QFileInfo::exists(path("none.ini")));
}

TEST_F(ProfileTest, WriteRefusesLineBreaksAndEqualsInKey) {
    const QByteArray before = "[A]\r\nx=1\r\n";
    writeBytes(before);
    // Written as given, this value would end its line and start a section [B] of its own. An "="
    // in a key would do similar harm: "x=y" with value 1 would read back as key x with value
    // "y=1".
    EXPECT_FALSE(Profile::WriteString("A", "x", "1\r\n[B]", path()));
    EXPECT_FALSE(Profile::WriteString("A\n", "x", "1", path()));
    EXPECT_FALSE(Profile::WriteString("A", "x=y", "1", path()));
    EXPECT_EQ(readBytes(), before);
}

TEST_F(ProfileTest, WriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(Profile::WriteString("A", "x", "1", path()));
    // The mode is narrowed after the file exists, so the second write is the one that has to carry
    // it over.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    const QFile::Permissions ownerOnly = QFile::permissions(path());
    ASSERT_TRUE(Profile::WriteString("A", "x", "2", path()));
    EXPECT_EQ(QFile::permissions(path()), ownerOnly);
    // Hidden entries are listed too, so a leftover whose name begins with a dot would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.ini"});
    EXPECT_EQ(get("A", "x"), "2");
}

// Several keys go in with one replacement of the file, or none of them: one the file cannot
// carry leaves it as it was.
TEST_F(ProfileTest, SeveralKeysAreWrittenAllOrNone) {
    const QByteArray before = "[A]\r\nx=1\r\n";
    writeBytes(before);
    // The first pair is fine and the second ends in a line break. The unchanged bytes show that y
    // was not written before z was refused.
    EXPECT_FALSE(Profile::WriteKeys("B", {{"y", "2"}, {"z", "3\n"}}, path()));
    EXPECT_EQ(readBytes(), before);
    // A key given twice keeps the place of its first mention and takes the value of its last: y
    // comes before z and holds 4.
    ASSERT_TRUE(Profile::WriteKeys("B", {{"y", "2"}, {"z", "3"}, {"y", "4"}}, path()));
    EXPECT_EQ(readBytes(), QByteArray("[A]\r\nx=1\r\n[B]\r\ny=4\r\nz=3\r\n"));
}

// Each row holds something that would be lost or read back differently, such as outer blanks that
// the reader trims or a key that looks like a header or a comment. The call must refuse it, give
// the reason Unwritable gives, and leave the bytes alone.
TEST_F(ProfileTest, WriteRefusesWhatTheFileCannotCarryUnchanged) {
    const QByteArray before = "[A]\r\nx=1\r\n";
    const struct {
        const char* what;
        QString section;
        QString key;
        QString value;
    } cases[] = {
        {"a character code page 874 lacks", "A", "x", QStringLiteral("ราคา 5 £")},
        {"a character outside the plane", "A", "x", QStringLiteral("ok 😀")},
        {"a section in another script", QStringLiteral("中"), "x", "1"},
        {"a leading blank", "A", "x", " 1"},
        {"a trailing tab", "A", "x", "1\t"},
        {"a bare CR", "A", "x", "1\r2"},
        {"a NUL", "A", "x", QString("1") + NUL + "2"},
        {"a key beginning [", "A", "[B]", "1"},
        {"a key beginning ;", "A", ";x", "1"},
        {"a key with an outer blank", "A", " x", "1"},
        {"a section with an outer blank", "A ", "x", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Laid down anew for each row, so one that was wrongly written cannot upset the rows after
        // it.
        writeBytes(before);
        QString why;
        EXPECT_FALSE(Profile::WriteString(c.section, c.key, c.value, path(), &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(why, Profile::Unwritable(c.section, c.key, c.value));
        EXPECT_EQ(readBytes(), before);
    }
    // One pair of quotes is the file's own way to carry outer blanks and quotes.
    QString why = QStringLiteral("stale");
    // The outer quotes are stripped on reading and what lies between them survives, blanks and
    // inner quote included. A successful write must also clear the old text in why.
    EXPECT_TRUE(Profile::WriteString("A", "x", "\"  1 \"\"", path(), &why));
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(get("A", "x"), "  1 \"");
}

// Several programs writing one file at once: each holds the lock across its whole
// read, change and replacement, so no key is lost.
enum class Writers { Processes, Threads };

class ProfileConcurrencyTest : public ProfileTest, public ::testing::WithParamInterface<Writers> {};

// Four writers put 50 keys each into one section. Their names differ, from w0k0 to w3k49, so no
// writer overwrites another's key, and any of the 200 missing afterwards was lost to a write that
// started from an old copy of the file.
TEST_P(ProfileConcurrencyTest, WritersSharingAFileLoseNoKey) {
    constexpr int kWriters = 4;
    constexpr int kKeys = 50;
    const QString file = path();
    // Counts failures instead of using EXPECT, because in a forked child a failed check would not
    // reach the parent's results; the exit status carries them.
    auto writeKeys = [&file](int writer) {
        int failures = 0;
        for (int k = 0; k < kKeys; ++k)
            if (!Profile::WriteString("Shared", QStringLiteral("w%1k%2").arg(writer).arg(k), QString::number(k), file))
                ++failures;
        return failures;
    };
    int failures = 0;
    if (GetParam() == Writers::Processes) {
        std::vector<pid_t> children;
        for (int w = 0; w < kWriters; ++w) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            // The child has to end here. Running on, it would start children of its own and delete
            // the shared temporary folder when its copy of the fixture is destroyed. _exit also
            // skips the exit handlers and output buffers inherited from the parent.
            if (pid == 0) _exit(writeKeys(w) == 0 ? 0 : 1);
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            // A child ended by a signal has no exit status to read and is counted as a failure
            // too.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
        }
    } else {
        std::atomic<int> failed = 0;
        std::vector<std::thread> threads;
        // w is captured by value because the loop changes it while the threads run; failed is
        // shared and therefore atomic.
        for (int w = 0; w < kWriters; ++w) threads.emplace_back([&, w] { failed += writeKeys(w); });
        // Every thread must be joined before failed is read, and before the vector goes, since
        // destroying a joinable thread ends the program.
        for (std::thread& t : threads) t.join();
        failures = failed;
    }
    EXPECT_EQ(failures, 0);
    int lost = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k)
            if (get("Shared", QStringLiteral("w%1k%2").arg(w).arg(k)) != QString::number(k)) ++lost;
    EXPECT_EQ(lost, 0);
    // The lock stands beside the file under this name while a writer works, and the last writer
    // must leave none behind.
    EXPECT_FALSE(QFileInfo::exists(file + ".lock"));
}

INSTANTIATE_TEST_SUITE_P(Writers, ProfileConcurrencyTest, ::testing::Values(Writers::Processes, Writers::Threads),
                         [](const auto& info) {
                             return std::string(info.param == Writers::Processes ? "Processes" : "Threads");
                         });

// ---- a name another account planted -------------------------------------------

// What another account of a shared folder put in the place of an INI file (the company list,
// the cheque layouts): a link to a file of this account's elsewhere, a link to one not there
// yet, a second name of such a file.
enum class Planted { Link, DanglingLink, SecondName };

// The parameter chooses what stands at path() before the write; the test body and its checks are
// shared by the three kinds.
class ProfilePlantedTest : public ProfileTest, public ::testing::WithParamInterface<Planted> {};

// The write is refused and told in Thai; the file elsewhere keeps its bytes and mode, nothing
// is made where the dangling link points, and the planted name stays as it was.
TEST_P(ProfilePlantedTest, AWriteWhereANameWasPlantedChangesNothingOfThisAccounts) {
    // A second folder, apart from the one holding the INI file, plays the part of the place
    // elsewhere.
    QTemporaryDir own;
    const QString secret = own.filePath(QStringLiteral("secret.ini"));
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Login]\r\nPASSWORD=change-me\r\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QString missing = own.filePath(QStringLiteral(".profile-x"));
    // The POSIX calls below take the name as bytes in the file system's encoding, not as a
    // QString.
    const QByteArray at = QFile::encodeName(path());
    switch (GetParam()) {
        case Planted::Link:
            ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), at.constData()), 0);
            break;
        case Planted::DanglingLink:
            ASSERT_EQ(::symlink(QFile::encodeName(missing).constData(), at.constData()), 0);
            break;
        case Planted::SecondName:
            // A hard link needs both names on one file system; both temporary folders are made
            // under the same system folder for temporary files.
            ASSERT_EQ(::link(QFile::encodeName(secret).constData(), at.constData()), 0);
            break;
    }
    QFile before(secret);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();

    QString why;
    // Section, key and value are plain ones the file could carry, so the refusal can come only
    // from what stands at the path.
    EXPECT_FALSE(Profile::WriteString(QStringLiteral("0"), QStringLiteral("CHQ"), QStringLiteral("1"), path(), &why));
    EXPECT_TRUE(why.contains(QFileInfo(path()).fileName()) && why.contains(QStringLiteral("โปรแกรมจึงไม่")))
        << why.toStdString();
    QFile after(secret);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    // Qt keeps permissions in hex digits, so 0x0600 is read and write for the user and matches the
    // octal 0600 set above. The mask drops the separate owner digit and keeps user, group and
    // others.
    EXPECT_EQ(QFileInfo(secret).permissions() & 0x0777, QFileDevice::Permissions(0x0600));
    EXPECT_FALSE(QFileInfo::exists(missing));
    // Replacing the file by renaming a new one over it would turn the link into an ordinary file,
    // which this check would show.
    EXPECT_EQ(QFileInfo(path()).isSymLink(), GetParam() != Planted::SecondName);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
    // A hard link does not show as a link, so the number of names is checked instead: 2 means the
    // planted name still leads to the same file.
    EXPECT_EQ(st.st_nlink, GetParam() == Planted::SecondName ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Names, ProfilePlantedTest,
                         ::testing::Values(Planted::Link, Planted::DanglingLink, Planted::SecondName),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Planted::Link:
                                     return std::string("Link");
                                 case Planted::DanglingLink:
                                     return std::string("DanglingLink");
                                 case Planted::SecondName:
                                     // Leaves the switch for the return below it, so that every
                                     // path through the lambda gives a name.
                                     break;
                             }
                             return std::string("SecondName");
                         });

// ---- byte blocks ---------------------------------------------------------------

TEST_F(ProfileTest, StructIsHexWithChecksum) {
    // The length is passed because the first byte is zero; without it the array would end before
    // it began.
    const QByteArray data("\x00\x01\xFF\x10", 4);
    EXPECT_TRUE(Profile::WriteStruct("S", "blk", data, path()));
    EXPECT_EQ(readBytes(), QByteArray("[S]\r\nblk=0001FF1010\r\n"));  // 0x110 mod 256 = 0x10
    QByteArray out;
    EXPECT_TRUE(Profile::GetStruct("s", "BLK", out, 4, path()));
    EXPECT_EQ(out, data);
}

// A block of n bytes needs exactly 2n + 2 hex digits, the last two being the sum. For 4 bytes that
// is 10, so asking the same value for 3 (8 digits) or 5 (12 digits) fails. Lower-case digits and
// outer blanks are accepted, and a size of 0 is refused.
TEST_F(ProfileTest, GetStructChecksLengthDigitsAndSum) {
    writeText(
        QStringLiteral("[S]\r\nok=0001ff1010\r\nbadsum=0001FF1011\r\nbadhex=0001FG1010\r\nshort=0001FF10\r\n"
                       "blank=  0001FF1010  \r\nempty=\r\n"));
    struct {
        const char* key;
        int size;
        bool ok;
    } cases[] = {
        {"ok", 4, true},     {"ok", 3, false},   {"ok", 5, false},    {"badsum", 4, false},  {"badhex", 4, false},
        {"short", 4, false}, {"blank", 4, true}, {"empty", 4, false}, {"missing", 4, false}, {"ok", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.size));
        // A failed read must leave the caller's array as it was, which the old text "keep" makes
        // visible.
        QByteArray out("keep");
        EXPECT_EQ(Profile::GetStruct("S", c.key, out, c.size, path()), c.ok);
        EXPECT_EQ(out, c.ok ? QByteArray("\x00\x01\xFF\x10", 4) : QByteArray("keep"));
    }
}

}  // namespace
