// Unshaped glyphs in a PDF read back through pdftotext: every Thai mark as written, in a
// Thai font and in a font without Thai letters.
#include "core/PlainGlyphs.h"
#include "support/TestDb.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Some words stack a vowel and a tone mark on one consonant, as ที่ does, or put sara am after a
// tone mark, as น้ำ does.
const QStringList kThai = {QStringLiteral("ห้าร้อยบาทถ้วน"), QStringLiteral("ที่"), QStringLiteral("น้ำ"),
                           QStringLiteral("ไทยพาณิชย์"), QStringLiteral("กิ๊ก ปู่ ญี่ปุ่น")};

// The dash sends the text to standard output. A run that fails or exceeds 30 seconds isn't
// reported here; missing text shows up in the caller's checks.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PlainGlyphsTest, PdfTextKeepsEveryThaiMark) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    ensureApplication();
    QTemporaryDir dir;
    for (const QString& family : {QStringLiteral("Garuda"), QStringLiteral("Nimbus Sans")}) {
        const QString pdf = dir.path() + QStringLiteral("/%1.pdf").arg(family);
        QFont font(family);
        // At the writer's 1440 dots per inch, 200 pixels are 10 points.
        font.setPixelSize(200);
        PlainGlyphs plain;
        {
            // The PDF is complete only once painting ends, so this scope closes before pdfText
            // reads it. The painter, declared last, is destroyed before its writer.
            QPdfWriter writer(pdf);
            writer.setResolution(1440);
            QPainter p(&writer);
            double y = 400;
            for (const QString& text : kThai) {
                const double w = plain.draw(p, font, QPointF(300, y), QStringLiteral("Total ") + text);
                EXPECT_NEAR(w, plain.width(font, QStringLiteral("Total ") + text), 0.01);
                // The Thai part must add some advance, even in the font without Thai letters.
                EXPECT_GT(w, QFontMetricsF(font).horizontalAdvance(QStringLiteral("Total ")));
                // Twice the font's pixel size keeps the five baselines, 400 to 2000, apart.
                y += 400;
            }
        }
        const QString text = pdfText(pdf);
        for (const QString& want : kThai)
            EXPECT_TRUE(text.contains(QStringLiteral("Total ") + want))
                << family.toStdString() << ": " << want.toStdString() << "\n"
                << text.toStdString();
    }
}

}  // namespace
