// The files beside a company in a folder other accounts write, as each account's programs make
// them and meet them: a company shared by an ACL, whose journal each account makes as the other
// may write it; another account's file put under the journal's name and taken away again
// while the owner saves, told as that account's file. Real accounts (root makes them; without
// root the tests are skipped, save in CI), each program a process of its own.
#include "storvane/SharedFolderFixture.h"

#include <QThread>

using namespace sharedfolders;

namespace {

// An ACL naming the second account ($4) on the path, with the rights `rights` (and as the
// mask), none to the group and others, as the system keeps it, set by python (the office's
// machine may lack setfacl).
#define ACL_FOR(path, rights)                                                                          \
    "python3 -c \"import os, pwd, struct, sys; u = pwd.getpwnam(sys.argv[2]).pw_uid; e = [(1, " rights \
    ", 0xffffffff), (2, " rights ", u), (4, 0, 0xffffffff), (0x10, " rights                            \
    ", 0xffffffff), (0x20, 0, 0xffffffff)]; "                                                          \
    "os.setxattr(sys.argv[1], 'system.posix_acl_access', struct.pack('<I', 2) + "                      \
    "b''.join(struct.pack('<HHI', *x) for x in e))\" " path " \"$4\""

// A company shared by an ACL naming the other account (on the company, and on its folder, which
// that account may enter and write): it keeps its rollback journal, and the journal each
// account makes lets the other write it as the company does. Both accounts save, in either
// order, each on the journal the other made.
using OfficeSides = WithSharedFolder<::testing::Test>;

TEST_F(OfficeSides, BothAccountsSaveEachOnTheJournalTheOtherMade) {
    const QString a = folder.accountA(), b = folder.accountB();
    const QString helper = folder.addKilledWorkstation();
    ASSERT_FALSE(helper.isEmpty());
    QString data, file;
    ASSERT_NO_FATAL_FAILURE(makeFilledCompanyOfOwn(folder, a, helper, &data, &file));
    const auto asRoot = [&](const QString& text) {
        return shellAsRoot(text, {file, QFileInfo(file).absolutePath(), a, b, folder.group});
    };
    ASSERT_TRUE(asRoot(QStringLiteral(ACL_FOR("\"$2\"", "7") " && " ACL_FOR("\"$1\"", "6"))));
    int round = 0;
    for (const QStringList& order : {QStringList{a, b}, QStringList{b, a}}) {
        // The journal made anew by the first of the round.
        ASSERT_TRUE(asRoot(QStringLiteral("rm -f \"$1-journal\"")));
        for (const QString& account : order) {
            QString said, err;
            const QString name = QStringLiteral("R%1%2").arg(++round).arg(account == a ? 'A' : 'B');
            EXPECT_EQ(folder.runAs(account, helper,
                                   {QStringLiteral("savefor"), data, account == a ? QStringLiteral("SDB1") : file, name,
                                    QStringLiteral("1")},
                                   &said, &err),
                      0)
                << err.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("\nTOLD 1")) && said.endsWith(QStringLiteral("REFUSED 0")))
                << account.toStdString() << ": " << said.toStdString();
        }
    }
}

// Another account of the office puts a file of its own (its alone, 0600) under the company's
// journal name and takes it away again, over and over, while the first account saves: a save
// that file keeps from its journal is refused naming that account's file, never that the first
// account may not write its folder (it may); the saves between go through, and every save told
// as saved is kept.
TEST_F(OfficeSides, AnotherAccountsFileUnderTheJournalsNameIsToldAsThatAccountsFile) {
    const QString a = folder.accountA(), b = folder.accountB();
    const QString helper = folder.addKilledWorkstation();
    ASSERT_FALSE(helper.isEmpty());
    ASSERT_NO_FATAL_FAILURE(makeCompanyIn(folder, a, folder.data));
    ASSERT_NO_FATAL_FAILURE(fillCompany(folder, a, helper, folder.data));
    const QString file = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db"));
    QProcess* planter = folder.start(
        b, QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("echo PLANTING; while :; do rm -f \"$1-journal\"; (umask 077; : > \"$1-journal\"); "
                        "rm -f \"$1-journal\"; done"),
         QStringLiteral("sh"), file});
    ASSERT_EQ(SharedFolder::answer(planter), QStringLiteral("PLANTING"));
    QString said, err;
    EXPECT_EQ(folder.runAs(a, helper,
                           {QStringLiteral("savefor"), folder.data, QStringLiteral("SDB1"), QStringLiteral("W"),
                            QStringLiteral("3000")},
                           &said, &err),
              0)
        << err.toStdString();
    planter->kill();
    planter->waitForFinished();
    const QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
    const Told t = toldIn(lines);
    EXPECT_FALSE(t.saved.isEmpty());
    for (const QString& line : lines) {
        if (!line.startsWith(QStringLiteral("WHY "))) continue;
        EXPECT_FALSE(line.contains(QStringLiteral("เขียนโฟลเดอร์"))) << line.toStdString();
        EXPECT_FALSE(line.contains(a) && !line.contains(b)) << line.toStdString();
    }
    EXPECT_EQ(missingOf(journalVouchersIn(file), QStringLiteral("W"), t), 0)
        << "of " << t.saved.size() << " told as saved";
}

}  // namespace
