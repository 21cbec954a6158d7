// The office set-up's root helper tells what it refuses in Thai, naming what it refused: a
// link or a file where a folder is expected, a group that does not exist, a call without its
// arguments. It runs here as whoever runs the tests, on a data folder of its own.
#include "core/Utf8.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

namespace {

struct Refusal {
    const char* name;
    // What is put in the data folder (its path given) before the run; the run's arguments.
    void (*plant)(const QString& data);
    bool ownGroup;     // the run names the account's own group, else one that does not exist
    bool withArgs;     // the run names the data folder, the group and the demo
    const char* told;  // the line told, %1 the data folder, %2 the group named
    int exitCode;
};

void linkAsPictures(const QString& data) {
    QDir().mkpath(data + u8("/elsewhere"));
    QFile::link(data + u8("/elsewhere"), data + u8("/Picture"));
}
void fileAsForms(const QString& data) {
    QFile f(data + u8("/FormPrint"));
    f.open(QIODevice::WriteOnly);
}
void nothing(const QString&) {}

class OfficeFoldersTest : public testing::TestWithParam<Refusal> {};

TEST_P(OfficeFoldersTest, TellsWhatItRefusesInThai) {
    const Refusal& r = GetParam();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString data = work.path() + u8("/data");
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(work.path() + u8("/demo")));
    r.plant(data);
    const struct group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    const QString group = r.ownGroup ? QString::fromLocal8Bit(own->gr_name) : u8("no-such-group-of-the-office");
    QProcess run;
    run.start(QStringLiteral(SUMVERA_OFFICE_FOLDERS),
              r.withArgs ? QStringList{data, group, work.path() + u8("/demo")} : QStringList{});
    ASSERT_TRUE(run.waitForFinished(30000));
    const QStringList told = QString::fromUtf8(run.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(run.exitCode(), r.exitCode);
    EXPECT_TRUE(told.contains(QString::fromUtf8(r.told).replace(u8("%1"), data).replace(u8("%2"), group)))
        << told.join(u8("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, OfficeFoldersTest,
    testing::Values(
        Refusal{"link", linkAsPictures, true, true,
                "sumvera-office-setup: %1/Picture เป็นลิงก์ (symbolic link) ไม่ใช่โฟลเดอร์ "
                "(ลบออกแล้วเรียกการตั้งค่าอีกครั้ง): ปล่อยไว้ตามเดิม",
                1},
        Refusal{"file", fileAsForms, true, true,
                "sumvera-office-setup: %1/FormPrint ไม่ใช่โฟลเดอร์ (ลบออกแล้วเรียกการตั้งค่าอีกครั้ง): ปล่อยไว้ตามเดิม", 1},
        Refusal{"group", nothing, false, true, "sumvera-office-setup: ไม่พบกลุ่ม %2 (groupadd %2)", 1},
        Refusal{"usage", nothing, true, false, "วิธีใช้: sumvera-office-setup /DATA_FOLDER GROUP DEMO_FOLDER", 2}),
    [](const testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

}  // namespace
