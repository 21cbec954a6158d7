// The shipped print templates: built in, copied into a data folder that lacks them, never
// over a template the user has there.
#include "formprint/DefaultTemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace formprint;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DefaultTemplatesTest, MissingTemplatesAreCopiedAndEditedOnesKept) {
    const QStringList names = defaultTemplateNames();
    for (const char* n : {"VOUCHER.VOU",      "SALECASH.S2",           "SALEDEBIT.S3",     "SALERETURN.S4",
                          "SALEINC.S5",       "PURCHASECASH.P2",       "PURCHASEDEBIT.P3", "PURCHASERETURN.P4",
                          "PURCHASEINC.P5",   "STOCKBEGIN.W1",         "STOCKDRAW.W2",     "STOCKDRAWRETURN.W3",
                          "STOCKRECEIVE.W4",  "STOCKRECEIVERETURN.W5", "STOCKCOUNT.W6",    "STOCKADJUST.W7",
                          "PURCHASEORDER.P1", "QUOTATION.S1",          "BILL.AR4",         "RECEIPTBILL.AP4",
                          "RECEIPT.AR5",      "PAYMENT.AP5",           "RECEIPT.AR5S"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
    for (const QString& n : names)
        EXPECT_EQ(bytesOf(QStringLiteral(":/FormPrint/") + n),
                  bytesOf(QStringLiteral(SUMVERA_SOURCE_DIR "/demo/FormPrint/") + n))
            << n.toStdString();

    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/data/FormPrint/");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile edited(folder + QStringLiteral("SALECASH.S2"));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write("my own\r\n");
    edited.close();

    QStringList copied = installDefaultTemplates(dir.path() + QStringLiteral("/data"));
    QStringList expected = names;
    expected.removeAll(QStringLiteral("SALECASH.S2"));
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(bytesOf(folder + QStringLiteral("SALECASH.S2")), QByteArray("my own\r\n"));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("SALEDEBIT.S3")), bytesOf(QStringLiteral(":/FormPrint/SALEDEBIT.S3")));
    EXPECT_TRUE(installDefaultTemplates(dir.path() + QStringLiteral("/data")).isEmpty());  // all there now
}

// Another account removed a form and put a link in its place, dangling or to a file of this
// account's: nothing is written through it (no file made where it points, the file it names
// unchanged), the link stays and is told in Thai, and the other forms are copied.
TEST(DefaultTemplatesTest, ALinkInAFormsPlaceIsNeverWrittenThrough) {
    QTemporaryDir dir, own;
    const QString folder = dir.path() + QStringLiteral("/data/FormPrint/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = own.filePath(QStringLiteral(".profile-x"));
    const QString secret = own.filePath(QStringLiteral(".bash_profile"));
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("echo mine\n");
    }
    const struct {
        const char* form;
        QString target;
    } planted[] = {{"NOTICE.LT", missing}, {"ENVELOPE.LT", secret}};
    for (const auto& p : planted) ASSERT_TRUE(QFile::link(p.target, folder + QLatin1String(p.form)));

    QStringList notes;
    const QStringList copied = installDefaultTemplates(dir.path() + QStringLiteral("/data"), &notes);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(bytesOf(secret), QByteArray("echo mine\n"));
    ASSERT_EQ(notes.size(), 2) << notes.join(u'\n').toStdString();
    for (const auto& p : planted) {
        EXPECT_TRUE(QFileInfo(folder + QLatin1String(p.form)).isSymLink()) << p.form;
        EXPECT_FALSE(copied.contains(QLatin1String(p.form))) << p.form;
        EXPECT_EQ(notes.filter(QLatin1String(p.form)).size(), 1) << p.form;
    }
    EXPECT_EQ(copied.size(), defaultTemplateNames().size() - 2);
}

// A data folder whose forms an earlier release put there: an unchanged one is brought to this
// release's, one the office changed is kept and named, and every form this release ships is
// known as shipped, so that the next release brings it up too.
TEST(DefaultTemplatesTest, AnEarlierReleasesUnchangedFormIsBroughtUpAndAChangedOneKept) {
    for (const QString& n : defaultTemplateNames())
        EXPECT_TRUE(isShippedTemplate(n, bytesOf(QStringLiteral(":/FormPrint/") + n)))
            << n.toStdString() << ": its digest is not among the shipped ones (formprint/ShippedTemplateDigests.txt)";
    const QByteArray earlier =
        bytesOf(QStringLiteral(SUMVERA_SOURCE_DIR "/tests/formprint/fixtures/SALEDEBIT.S3.earlier"));
    ASSERT_FALSE(earlier.isEmpty());
    ASSERT_NE(earlier, bytesOf(QStringLiteral(":/FormPrint/SALEDEBIT.S3")));
    EXPECT_FALSE(isShippedTemplate(QStringLiteral("SALEDEBIT.S3"), earlier + "x"));

    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/data/FormPrint/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto put = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put("SALEDEBIT.S3", earlier);
    put("SALECASH.S2", "my own\r\n");
    QStringList notes;
    const QStringList copied = installDefaultTemplates(dir.path() + QStringLiteral("/data"), &notes);
    EXPECT_TRUE(copied.contains(QStringLiteral("SALEDEBIT.S3")));
    EXPECT_FALSE(copied.contains(QStringLiteral("SALECASH.S2")));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("SALEDEBIT.S3")), bytesOf(QStringLiteral(":/FormPrint/SALEDEBIT.S3")));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("SALECASH.S2")), QByteArray("my own\r\n"));
    ASSERT_EQ(notes.size(), 1) << notes.join(u'\n').toStdString();
    EXPECT_TRUE(notes[0].contains(QStringLiteral("SALECASH.S2"))) << notes[0].toStdString();
    EXPECT_TRUE(notes[0].contains(QStringLiteral("ถูกแก้ไขไว้"))) << notes[0].toStdString();
    // Run again: nothing to bring up, the changed one named again.
    notes.clear();
    EXPECT_TRUE(installDefaultTemplates(dir.path() + QStringLiteral("/data"), &notes).isEmpty());
    EXPECT_EQ(notes.size(), 1);
}

// Another account linked a file of this account's (holding an earlier release's form) into
// the form's place by a second name: it is never replaced or written through.
TEST(DefaultTemplatesTest, AHardLinkInAnEarlierFormsPlaceIsNeverReplaced) {
    const QByteArray earlier =
        bytesOf(QStringLiteral(SUMVERA_SOURCE_DIR "/tests/formprint/fixtures/SALEDEBIT.S3.earlier"));
    ASSERT_FALSE(earlier.isEmpty());
    QTemporaryDir dir, own;
    const QString folder = dir.path() + QStringLiteral("/data/FormPrint/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString victim = own.filePath(QStringLiteral("kept.S3"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    ASSERT_EQ(::link(QFile::encodeName(victim).constData(),
                     QFile::encodeName(folder + QStringLiteral("SALEDEBIT.S3")).constData()),
              0);
    QStringList notes;
    const QStringList copied = installDefaultTemplates(dir.path() + QStringLiteral("/data"), &notes);
    EXPECT_FALSE(copied.contains(QStringLiteral("SALEDEBIT.S3")));
    EXPECT_EQ(bytesOf(victim), earlier);
    EXPECT_EQ(notes.filter(QStringLiteral("SALEDEBIT.S3")).size(), 1) << notes.join(u'\n').toStdString();
}

}  // namespace
