// The company transfer's rows as a value: condition texts, strict dates, and the saved
// setup tfdata.ini read back with its bad values refused one by one.
#include "core/Cp874.h"
#include "core/Maincode.h"
#include "core/UserSettings.h"
#include "support/TestDb.h"
#include "upkeep/transfer/TransferSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Text goes out as CP874 bytes and without newline translation, so the \r\n in a test's string
// reaches the disk as written. A failed open ends only this helper; the calling test goes on.
void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Cp874::fromUnicode(text));
}

// The reference points into the caller's vector, so a change through it edits the row itself and
// it holds until the vector is resized. A key that matches no row gives the first one, so the
// vector may not be empty.
TransferRow& row(QVector<TransferRow>& rows, const char* key) {
    for (TransferRow& r : rows)
        if (r.key == QLatin1String(key)) return r;
    return rows[0];
}

}  // namespace

TEST(TransferSetupTest, ConditionTextOfARange) {
    const QDate a(2024, 1, 1), b(2024, 12, 31);
    // The outer blanks are part of the text: the parser below refuses the same condition without
    // them.
    EXPECT_EQ(transferConditionText(a, b), QStringLiteral(" (docdate between '2024-01-01' and '2024-12-31') "));
    EXPECT_EQ(transferConditionText(a, std::nullopt), QStringLiteral(" docdate >='2024-01-01' "));
    EXPECT_EQ(transferConditionText(std::nullopt, b), QStringLiteral(" docdate <='2024-12-31' "));
    EXPECT_EQ(transferConditionText(std::nullopt, std::nullopt), QString());
    // The four shapes a range can have must survive the round trip, the empty text included, which
    // parses as no bound on either side. The outputs are declared anew in each turn so that a date
    // from the turn before can't pass for a result.
    for (const auto& [from, to] : std::initializer_list<std::pair<std::optional<QDate>, std::optional<QDate>>>{
             {a, b}, {a, std::nullopt}, {std::nullopt, b}, {std::nullopt, std::nullopt}}) {
        std::optional<QDate> f, t;
        ASSERT_TRUE(parseTransferCondition(transferConditionText(from, to), &f, &t));
        EXPECT_EQ(f, from);
        EXPECT_EQ(t, to);
    }
    std::optional<QDate> f, t;
    // In turn: a day that does not exist, a month and day without leading zeros, the outer blanks
    // missing, a range that ends before it starts, and more text after a good condition.
    for (const char* bad :
         {" (docdate between '2024-02-30' and '2024-12-31') ", " docdate >='2024-1-1' ", "docdate >='2024-01-01'",
          " (docdate between '2024-12-31' and '2024-01-01') ", " docdate >='2024-01-01' or 1=1 "})
        EXPECT_FALSE(parseTransferCondition(QString::fromLatin1(bad), &f, &t)) << bad;
}

// A mistyped bound is refused, never dropped to widen the range.
TEST(TransferSetupTest, DatesAreStrict) {
    ensureApplication();
    std::optional<QDate> d;
    // An input mask left unfilled counts as no bound, just as empty text does: the call succeeds
    // and the date stays empty.
    EXPECT_TRUE(readTransferDate(QStringLiteral("__/__/____"), &d));
    EXPECT_FALSE(d);
    EXPECT_TRUE(readTransferDate(QString(), &d));
    EXPECT_FALSE(d);
    // A Buddhist year is taken back by 543, so 2567 gives 2024.
    ASSERT_TRUE(readTransferDate(QStringLiteral("31/12/2567"), &d));
    EXPECT_EQ(*d, QDate(2024, 12, 31));
    // A Gregorian year is taken as it stands. The leap day proves it: 2024 less 543 is 1481, which
    // has no 29 February.
    ASSERT_TRUE(readTransferDate(QStringLiteral("29/02/2024"), &d));
    EXPECT_EQ(*d, QDate(2024, 2, 29));
    for (const char* bad : {"31/02/2567", "12/05/25__", "1/1/2567", "32/01/2567", "abc"})
        EXPECT_FALSE(readTransferDate(QString::fromLatin1(bad), &d)) << bad;
}

TEST(TransferSetupTest, SavedAndReadBack) {
    ensureApplication();
    QTemporaryDir dir;
    const QString path = dir.path() + "/tfdata.ini";
    QVector<TransferRow> rows = initialTransferRows();
    TransferRow& d2 = row(rows, "D2");
    d2.ticked = true;
    d2.option = "R";
    d2.from = QDate(2024, 1, 1);
    d2.to = QDate(2024, 12, 31);
    d2.fromText = "01/01/2567";
    d2.toText = "31/12/2567";
    row(rows, "T1").ticked = true;
    QString error;
    ASSERT_TRUE(saveTransferSetup(path, rows, false, &error)) << error.toStdString();
    ASSERT_TRUE(saveTransferSetup(path, rows, false, &error));  // twice: the same keys

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = Cp874::toUnicode(f.readAll());
    // The fields are the tick, the condition with its blanks, the option and the two dates as
    // typed. The condition holds no comma, so the commas still part the fields.
    EXPECT_TRUE(text.contains("D2=T, (docdate between '2024-01-01' and '2024-12-31') ,R,01/01/2567,31/12/2567"));
    EXPECT_TRUE(text.contains("D3=F,,S,,"));
    EXPECT_TRUE(text.contains("LINK=F"));
    EXPECT_EQ(text.count("D2="), 1);

    QVector<TransferRow> back = initialTransferRows();
    // Starts as the opposite of what was saved, so the false below can only come from the file.
    bool link = true;
    const TransferSetupLoad load = loadTransferSetup(path, back, link);
    EXPECT_TRUE(load.found);
    EXPECT_TRUE(load.refused.isEmpty()) << load.refused.join('\n').toStdString();
    EXPECT_FALSE(link);
    EXPECT_EQ(back, rows);
}

// Each bad value restores its row unticked and empty and is listed with its reason; the
// other rows read as written; a missing key restores its row empty without a word.
TEST(TransferSetupTest, BadValuesAreRefusedOneByOne) {
    ensureApplication();
    QTemporaryDir dir;
    const QString path = dir.path() + "/tfdata.ini";
    // D2 has a comma too many and so a sixth field, D3 a day that does not exist, D4 a condition
    // of another form, D5 an unknown option and D7 a typed date that does not exist. T1, D6 and D8
    // are readable, and D9 and D10 are absent.
    writeFile(path, QStringLiteral("[DETAIL]\r\nLINK=t\r\n"
                                   "T1=T,,R,,\r\n"
                                   "D2=T, (docdate between '2024-01-01' and '2024-12-31') ,N,01/01/2567,31/12/2567,\r\n"
                                   "D3=T, docdate >='2024-02-30' ,S,,\r\n"
                                   "D4=T,; DROP TABLE tb_ic_product,S,,\r\n"
                                   "D5=T, docdate <='2024-03-31' ,X,,31/03/2567\r\n"
                                   "D6=T, docdate <='2024-03-31' ,r,__/__/____,31/03/2567\r\n"
                                   "D7=T,,S,31/02/2567,\r\n"
                                   "D8=t,,S,,\r\n"
                                   "OTHER=kept\r\n"));
    QVector<TransferRow> rows = initialTransferRows();
    bool link = true;
    const TransferSetupLoad load = loadTransferSetup(path, rows, link);
    // Only a capital T switches a flag on: the small t of LINK reads as off, and so does the tick
    // of D8 below, without being refused. The option is looser, as D6's small r comes back as R.
    EXPECT_FALSE(link);
    EXPECT_TRUE(row(rows, "T1").ticked);
    EXPECT_EQ(row(rows, "T1").option, "R");
    const TransferRow& d6 = row(rows, "D6");
    EXPECT_TRUE(d6.ticked);
    EXPECT_EQ(d6.option, "R");
    EXPECT_FALSE(d6.from);
    EXPECT_EQ(d6.to, QDate(2024, 3, 31));
    EXPECT_FALSE(row(rows, "D8").ticked);
    EXPECT_EQ(row(rows, "D8").option, "S");
    // D9 and D10 end up blank like the refused rows but give no reason, hence seven keys here and
    // five reasons below.
    for (const char* key : {"D2", "D3", "D4", "D5", "D7", "D9", "D10"}) {
        const TransferRow& r = row(rows, key);
        EXPECT_FALSE(r.ticked) << key;
        EXPECT_TRUE(r.option.isEmpty() && !r.from && !r.to && r.fromText.isEmpty()) << key;
    }
    ASSERT_EQ(load.refused.size(), 5) << load.refused.join('\n').toStdString();
    for (const char* key : {"D2:", "D3:", "D4:", "D5:", "D7:"})
        EXPECT_EQ(load.refused.filter(QString::fromLatin1(key)).size(), 1) << key;
}

// A file that cannot be written is reported, never taken for saved.
TEST(TransferSetupTest, AFailedWriteIsReported) {
    ensureApplication();
    QTemporaryDir dir;
    const QString path = dir.path() + "/tfdata.ini";
    // A folder in the way makes the open fail whatever rights the account running the test has.
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be
    QString error;
    EXPECT_FALSE(saveTransferSetup(path, initialTransferRows(), true, &error));
    EXPECT_TRUE(error.contains("tfdata.ini")) << error.toStdString();
}

// An installed program's account saves its own setup in its settings folder; until it has
// one, the program folder's copy is what it opens, and that copy is never written.
TEST(TransferSetupTest, AnInstalledProgramsAccountKeepsItsOwnSetup) {
    ensureApplication();
    QTemporaryDir root;
    const QString program = root.path() + "/usr/lib/sumvera";
    ASSERT_TRUE(QDir().mkpath(program));
    setProgramFolder(program);
    const QString installed = program + "/tfdata.ini";
    writeFile(installed, "[DETAIL]\r\nLINK=F\r\n");
    // Asked for only after the program folder is set, since the answer depends on it.
    const QString own = transferSetupPath();
    EXPECT_EQ(QFileInfo(own).absolutePath(), userSettingsFolder());
    // The read path turns on whether this file exists; one already there would hide the installed
    // copy.
    QFile::remove(own);
    EXPECT_EQ(transferSetupReadPath(), installed);

    QString error;
    ASSERT_TRUE(saveTransferSetup(own, initialTransferRows(), true, &error)) << error.toStdString();
    EXPECT_EQ(transferSetupReadPath(), own);
    QFile copy(installed);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The save above had the link on, so LINK=F still standing here shows that it went elsewhere.
    EXPECT_EQ(copy.readAll(), QByteArray("[DETAIL]\r\nLINK=F\r\n"));
    QFile::remove(own);
    // The program folder is shared by the whole process, so it is put back for the tests that
    // follow.
    setProgramFolder(QString());
    // A build keeps it beside its program.
    EXPECT_EQ(transferSetupPath(), programFolder() + "/tfdata.ini");
    EXPECT_EQ(transferSetupReadPath(), transferSetupPath());
}
