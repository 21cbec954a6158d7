#include "core/Cp874.h"
#include "core/SvError.h"
#include "core/clsIniFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class clsIniFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    clsIniFiles ini;

    void SetUp() override { ini.setIniFile(dir.filePath("configdb.ini")); }

    void writeBytes(const QByteArray& bytes) {
        QFile f(ini.IniFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readBytes() const {
        QFile f(ini.IniFile());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
};

TEST_F(clsIniFilesTest, IniFileIsEmptyAtCreationAndBindsTheObject) {
    clsIniFiles fresh;
    EXPECT_TRUE(fresh.IniFile().isEmpty());
    fresh.setIniFile(ini.IniFile());
    fresh.WriteString("A", "k", "v");
    // A second instance on the same file sees the write at once.
    EXPECT_EQ(ini.ReadString("A", "k", ""), "v");
    ini.WriteString("A", "k", "w");
    EXPECT_EQ(fresh.ReadString("A", "k", ""), "w");
}

TEST_F(clsIniFilesTest, ReadStringGrowsUntilTheValueIsWhole) {
    // Lengths around the 256 steps of the buffer.
    for (int len : {1, 254, 255, 256, 300, 511, 512, 513, 1000}) {
        SCOPED_TRACE(len);
        QString value;
        for (int i = 0; i < len; ++i) value += QChar(u'a' + i % 26);
        ini.WriteString("S", "v", value);
        EXPECT_EQ(ini.ReadString("S", "v", "def"), value);
    }
}

TEST_F(clsIniFilesTest, ReadStringDefaults) {
    ini.WriteString("S", "present", "");
    EXPECT_EQ(ini.ReadString("S", "missing", "  the default "), "  the default ");
    EXPECT_EQ(ini.ReadString("S", "missing", ""), "");
    EXPECT_EQ(ini.ReadString("S", "present", "def"), "");
    clsIniFiles none;
    none.setIniFile(dir.filePath("none.ini"));
    EXPECT_EQ(none.ReadString("S", "k", "d"), "d");
}

TEST_F(clsIniFilesTest, WritesTellWhetherTheValueWentInUnchanged) {
    const QByteArray before = "[A]\r\nk=1\r\n";
    const struct {
        const char* what;
        QString key;
        QString value;
        bool written;
    } cases[] = {
        {"plain", "k", "2", true},
        {"Thai", "k", QStringLiteral("บริษัท ก"), true},
        {"a quote inside", "k", "a\"b", true},
        {"one quote at the start", "k", "\"ab", true},
        {"enclosing quotes", "k", "\"ab\"", false},
        {"a leading blank", "k", " ab", false},
        {"a trailing blank", "k", "ab ", false},
        {"a character code page 874 lacks", "k", QStringLiteral("naïve"), false},
        {"a bare CR", "k", "a\rb", false},
        {"a key beginning [", "[k", "1", false},
        {"a key beginning ;", ";k", "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(before);
        QString why;
        EXPECT_EQ(ini.WriteString("A", c.key, c.value, &why), c.written);
        EXPECT_EQ(why.isEmpty(), c.written);
        if (c.written)
            EXPECT_EQ(ini.ReadString("A", c.key, "<def>"), c.value);
        else
            EXPECT_EQ(readBytes(), before);
    }
    writeBytes(before);
    EXPECT_TRUE(ini.WriteLong("A", "n", -5));
    EXPECT_TRUE(ini.WriteDouble("A", "d", 1.5));
    EXPECT_TRUE(ini.DeleteKey("A", "n"));
    EXPECT_FALSE(ini.WriteLong("A ", "n", 1));
    EXPECT_FALSE(ini.WriteDouble(";", ";d", 1.5));
}

TEST_F(clsIniFilesTest, WriteStringWritesAnEmptyValueForNull) {
    ini.WriteString("S", "k", QString());
    EXPECT_EQ(readBytes(), QByteArray("[S]\r\nk=\r\n"));
}

TEST_F(clsIniFilesTest, LongValues) {
    struct {
        qint32 value;
        QByteArray text;
    } cases[] = {
        {-5, "-5"},
        {0, "0"},
        {123456, "123456"},
        {std::numeric_limits<qint32>::max(), "2147483647"},
        {std::numeric_limits<qint32>::min(), "-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ini.WriteLong("N", "v", c.value);
        EXPECT_EQ(readBytes(), "[N]\r\nv=" + c.text + "\r\n");
        EXPECT_EQ(ini.ReadLong("N", "v", 99), c.value);
    }
    EXPECT_EQ(ini.ReadLong("N", "missing", -7), -7);
    ini.WriteString("N", "text", "abc");
    EXPECT_EQ(ini.ReadLong("N", "text", -7), 0);
}

TEST_F(clsIniFilesTest, WriteDoubleOfOne) {
    ini.WriteDouble("D", "one", 1.0);
    EXPECT_EQ(readBytes(), QByteArray("[D]\r\none=000000000000F03F2F\r\n"));
    EXPECT_EQ(ini.ReadDouble("D", "one", -1.0), 1.0);
}

TEST_F(clsIniFilesTest, DoublesRoundTrip) {
    const double cases[] = {0.0,
                            -0.0,
                            -2.5,
                            3.141592653589793,
                            1e300,
                            -1e-300,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity()};
    for (double d : cases) {
        SCOPED_TRACE(d);
        ini.WriteDouble("D", "v", d);
        const double back = ini.ReadDouble("D", "v", 42.0);
        EXPECT_EQ(back, d);
        EXPECT_EQ(std::signbit(back), std::signbit(d));
    }
    ini.WriteDouble("D", "nan", std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(ini.ReadDouble("D", "nan", 42.0)));
}

TEST_F(clsIniFilesTest, OneChangedDigitFailsTheChecksum) {
    const QString good = QStringLiteral("000000000000F03F2F");
    for (int pos : {0, 7, 12, 13, 16, 17}) {
        SCOPED_TRACE(pos);
        QString bad = good;
        bad[pos] = bad[pos] == u'0' ? u'1' : u'0';
        ini.WriteString("D", "v", bad);
        EXPECT_EQ(ini.ReadDouble("D", "v", -9.0), -9.0);
    }
    ini.WriteString("D", "v", good.toLower());
    EXPECT_EQ(ini.ReadDouble("D", "v", -9.0), 1.0);
    EXPECT_EQ(ini.ReadDouble("D", "missing", -9.0), -9.0);
}

TEST_F(clsIniFilesTest, ByteArrays) {
    const QByteArray data("\x01\x02\xFE", 3);
    ini.WriteByteArray("B", "blk", data, 3);
    EXPECT_EQ(readBytes(), QByteArray("[B]\r\nblk=0102FE01\r\n"));

    QByteArray out;
    EXPECT_TRUE(ini.ReadByteArray("B", "blk", out, 3));
    EXPECT_EQ(out, data);
    for (int len : {2, 4, 8}) {
        SCOPED_TRACE(len);
        EXPECT_FALSE(ini.ReadByteArray("B", "blk", out, len));
        EXPECT_EQ(out.size(), len);
    }
    QByteArray untouched("keep");
    EXPECT_FALSE(ini.ReadByteArray("B", "blk", untouched, 0));
    EXPECT_EQ(untouched, "keep");

    ini.WriteByteArray("B", "part", data, 2);  // only the first two bytes
    EXPECT_TRUE(ini.ReadByteArray("B", "part", out, 2));
    EXPECT_EQ(out, data.left(2));
}

TEST_F(clsIniFilesTest, WriteByteArrayNeverReadsPastTheArray) {
    ini.WriteString("B", "k", "v");
    const QByteArray before = readBytes();
    try {
        ini.WriteByteArray("B", "blk", QByteArray("\x01\x02", 2), 3);
        FAIL() << "no failure raised";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    ini.WriteByteArray("B", "blk", QByteArray("\x01\x02", 2), 0);
    EXPECT_EQ(readBytes(), before);
}

TEST_F(clsIniFilesTest, ReadSection) {
    EXPECT_TRUE(ini.ReadSection("SDB1").isEmpty());  // no file
    writeBytes("");
    EXPECT_TRUE(ini.ReadSection("SDB1").isEmpty());
    writeBytes("[SDB1]\r\nSERVERNAME = srv\r\n; note\r\nDBNAME=acc\r\n[SDB2]\r\nDBNAME=b\r\n[Empty]\r\n");
    EXPECT_EQ(ini.ReadSection("sdb1"), (QStringList{"SERVERNAME=srv", "DBNAME=acc"}));
    EXPECT_TRUE(ini.ReadSection("Empty").isEmpty());
    EXPECT_TRUE(ini.ReadSection("Missing").isEmpty());
}

TEST_F(clsIniFilesTest, ReadSectionGrowsUntilTheSectionIsWhole) {
    // One entry "k=<value>" plus its NUL around the 1024 steps of the buffer.
    for (int listLength : {1021, 1022, 1023, 1024, 2046, 2047, 3000}) {
        SCOPED_TRACE(listLength);
        const QString value(listLength - 3, u'v');
        ini.WriteString("One", "k", value);
        EXPECT_EQ(ini.ReadSection("One"), QStringList{"k=" + value});
    }
    QByteArray text = "[Many]\r\n";
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        const QByteArray entry = "k" + QByteArray::number(i) + "=" + QByteArray::number(i * 7);
        text += entry + "\r\n";
        expected << QString::fromLatin1(entry);
    }
    writeBytes(text);
    EXPECT_EQ(ini.ReadSection("Many"), expected);
}

TEST_F(clsIniFilesTest, ReadSectionNames) {
    EXPECT_TRUE(ini.ReadSectionNames("").isEmpty());
    ini.WriteString("SDB1", "DBNAME", "a");
    ini.WriteString("SDB2", "DBNAME", "b");
    EXPECT_EQ(ini.ReadSectionNames(""), (QStringList{"SDB1", "SDB2"}));

    QByteArray text;
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("ข้อมูล%1").arg(i);
        text += "[" + Cp874::fromUnicode(name) + "]\r\nk=v\r\n";
        expected << name;
    }
    writeBytes(text);
    EXPECT_EQ(ini.ReadSectionNames(""), expected);
}

TEST_F(clsIniFilesTest, DeleteKeyAndSection) {
    writeBytes("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    ini.DeleteKey("A", "X");
    EXPECT_EQ(readBytes(), QByteArray("[A]\r\ny=2\r\n[B]\r\nz=3\r\n"));
    EXPECT_TRUE(ini.DeleteSection("a"));
    EXPECT_EQ(readBytes(), QByteArray("[B]\r\nz=3\r\n"));
    EXPECT_EQ(ini.ReadSectionNames(""), QStringList{"B"});
}

TEST_F(clsIniFilesTest, DeletingWhatIsMissingChangesNothing) {
    const QByteArray before = "; kept as it is\n[A]\nx=1\n";
    writeBytes(before);
    const QDateTime stamp = QFileInfo(ini.IniFile()).lastModified();
    EXPECT_TRUE(ini.DeleteSection("Missing"));
    ini.DeleteKey("A", "missing");
    ini.DeleteKey("Missing", "x");
    EXPECT_EQ(readBytes(), before);
    EXPECT_EQ(QFileInfo(ini.IniFile()).lastModified(), stamp);
}

TEST_F(clsIniFilesTest, ThaiValuesThroughTheFile) {
    ini.WriteString(QStringLiteral("โอนข้อมูล"), QStringLiteral("ชื่อ"), QStringLiteral("ก"));
    EXPECT_EQ(readBytes(), "[" + Cp874::fromUnicode(QStringLiteral("โอนข้อมูล")) + "]\r\n" +
                               Cp874::fromUnicode(QStringLiteral("ชื่อ")) + "=\xA1\r\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("โอนข้อมูล"), QStringLiteral("ชื่อ"), ""), QStringLiteral("ก"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("โอนข้อมูล")), QStringList{QStringLiteral("ชื่อ=ก")});
}

}  // namespace
