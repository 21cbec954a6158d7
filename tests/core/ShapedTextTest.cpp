// Shaped text in a PDF: the page shows each Thai mark over its letter as the font
// places it, and pdftotext reads every mark back as written, in Thai fonts and in a font
// without Thai letters.
#include "core/ShapedText.h"
#include "support/MarkInk.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

const QStringList kThai = {QStringLiteral("ร้าน"),
                           QStringLiteral("ช้าง"),
                           QStringLiteral("ผู้"),
                           QStringLiteral("ใหม่"),
                           QStringLiteral("หน้า"),
                           QStringLiteral("สินค้า"),
                           QStringLiteral("ลูกค้า"),
                           QStringLiteral("ห้าร้อยบาทถ้วน"),
                           QStringLiteral("ที่"),
                           QStringLiteral("น้ำ"),
                           QStringLiteral("ไทยพาณิชย์"),
                           QStringLiteral("กิ๊ก ปู่ ญี่ปุ่น"),
                           QStringLiteral("บริษัท จำกัด ปี่ ฟ้า ป่า นี้"),
                           QStringLiteral("ผู้ใช้ ถึง ยอดยกมา เช็คจ่าย"),
                           QStringLiteral("ลูกหนี้ เจ้าหนี้ ค่าธรรมเนียม ใบกำกับภาษี"),
                           QStringLiteral("ฝั่ง ฟื้น ปั้น ตั้ง สั่ง ทั้งสิ้น ป้ำ"),
                           QStringLiteral("หนึ่งพันสองร้อยสามสิบสี่บาทห้าสิบสตางค์")};

const QStringList kFamilies = {QStringLiteral("Garuda"), QStringLiteral("Loma"), QStringLiteral("Norasi"),
                               QStringLiteral("Nimbus Sans")};

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool haveTools() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

QFont fontOf(const QString& family, int pixels = 200) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// One text on a page of its own, its corner rendered by poppler.
QImage rendered(const QString& dir, const QFont& font, const QString& text) {
    const QString pdf = dir + QStringLiteral("/one.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(1440);
        QPainter p(&writer);
        ShapedText().draw(p, font, QPointF(300, 1400), text);
    }
    return markink::pageCorner(pdf);
}

// The same text as the preview paints it on screen, at the scale of the rendered corner.
QImage previewed(const QFont& font, const QString& text) {
    QImage image(300, 250, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(150.0 / 1440, 150.0 / 1440);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(300, 1400), text);
    return image;
}

// Run by AKilledRunsFontCopiesGoAtTheNextRun in a child process: draws shaped words into a
// PDF, so that the faces' copies are made, and waits until its input closes or it is killed.
TEST(ShapedTextFontsChild, DrawsAndWaits) {
    const QString family = qEnvironmentVariable("SUMVERA_TEST_FONTS_FAMILY");
    if (family.isEmpty()) GTEST_SKIP() << "helper process of AKilledRunsFontCopiesGoAtTheNextRun";
    ensureApplication();
    QTemporaryDir dir;
    {
        QPdfWriter writer(dir.filePath(QStringLiteral("drawn.pdf")));
        writer.setResolution(1440);
        QPainter p(&writer);
        ShapedText shaped;
        double y = 400;
        for (const QString& word : kThai) {
            shaped.draw(p, fontOf(family, 180), QPointF(300, y), word);
            y += 400;
        }
    }
    std::printf("DRAWN\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}

// The copies of the faces a killed run made are removed when the next run makes its own;
// those of a run still going stay; a run that ends removes its own.
TEST(ShapedTextTest, AKilledRunsFontCopiesGoAtTheNextRun) {
    ensureApplication();
    QString family;
    for (const QString& f : kFamilies)
        if (QFontDatabase::families().contains(f)) {
            family = f;
            break;
        }
    if (family.isEmpty()) GTEST_SKIP() << "no Thai font";
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const auto copies = [&](qint64 pid) {
        return QDir(temp.path())
            .entryList({QStringLiteral("sumvera-fonts-%1-*").arg(pid)}, QDir::Dirs | QDir::NoDotAndDotDot)
            .size();
    };
    const auto start = [&](QProcess& child) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SUMVERA_TEST_FONTS_FAMILY"), family);
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        child.setProcessEnvironment(env);
        child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                    {QStringLiteral("--gtest_filter=ShapedTextFontsChild.*")});
        if (!child.waitForStarted(10000)) return false;
        QByteArray out;
        while (!out.contains("DRAWN") && child.waitForReadyRead(30000)) out += child.readAllStandardOutput();
        return out.contains("DRAWN");
    };
    QProcess killed, running, next;
    ASSERT_TRUE(start(killed));
    const qint64 killedPid = killed.processId();
    ASSERT_EQ(copies(killedPid), 1);
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_EQ(copies(killedPid), 1);  // left behind
    ASSERT_TRUE(start(running));
    EXPECT_EQ(copies(killedPid), 0);
    EXPECT_EQ(copies(running.processId()), 1);
    ASSERT_TRUE(start(next));
    EXPECT_EQ(copies(running.processId()), 1);  // still going: kept
    for (QProcess* child : {&running, &next}) {
        const qint64 pid = child->processId();
        child->closeWriteChannel();
        ASSERT_TRUE(child->waitForFinished(10000));
        EXPECT_EQ(copies(pid), 0);
    }
}

TEST(ShapedTextTest, PdfTextKeepsEveryThaiMarkAsWritten) {
    if (!haveTools()) GTEST_SKIP() << "no poppler-utils";
    ensureApplication();
    QTemporaryDir dir;
    for (const QString& family : kFamilies) {
        const QString pdf = dir.path() + QStringLiteral("/%1.pdf").arg(family);
        const QFont font = fontOf(family);
        ShapedText shaped;
        {
            QPdfWriter writer(pdf);
            writer.setResolution(1440);
            QPainter p(&writer);
            double y = 400;
            for (const QString& text : kThai) {
                const QString line = QStringLiteral("Total ") + text;
                const double w = shaped.draw(p, font, QPointF(300, y), line);
                EXPECT_NEAR(w, shaped.width(font, line), 0.01);
                EXPECT_GT(w, QFontMetricsF(font).horizontalAdvance(QStringLiteral("Total ")));
                y += 400;
            }
        }
        const QStringList lines = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(u'\n');
        for (const QString& want : kThai)
            EXPECT_EQ(lines.count(QStringLiteral("Total ") + want), 1)
                << family.toStdString() << ": " << want.toStdString() << "\n"
                << lines.join(u'\n').toStdString();
    }
}

// The mark's ink (the word less its letter drawn alone) stands over the letter's columns
// and above its top, as the font's shaping places it.
TEST(ShapedTextTest, PageShowsEachMarkOverItsLetter) {
    if (!haveTools()) GTEST_SKIP() << "no poppler-utils";
    ensureApplication();
    QTemporaryDir dir;
    struct Case {
        const char16_t* letter;
        const char16_t* marked;
        bool tall = false;  // the letter's stroke rises beside the mark
    };
    const Case cases[] = {{u"ร", u"ร้"}, {u"ช", u"ช้"}, {u"ม", u"ม่"},      {u"ค", u"ค้"},
                          {u"ผู", u"ผู้"}, {u"ที", u"ที่"}, {u"ป", u"ป้", true}};
    for (const QString& family : {QStringLiteral("Garuda"), QStringLiteral("Loma"), QStringLiteral("Nimbus Sans")}) {
        const QFont font = fontOf(family, 1000);
        for (const Case& c : cases) {
            const QString marked = QString::fromUtf16(c.marked);
            if (!c.tall) {
                EXPECT_EQ(markink::markOffLetter(rendered(dir.path(), font, QString::fromUtf16(c.letter)),
                                                 rendered(dir.path(), font, marked)),
                          "")
                    << family.toStdString() << ": " << marked.toStdString();
            }
            // Where the preview puts it, measured from the letter: a tone mark lowered onto
            // a short letter stays low, one beside a tall stroke moves aside.
            const QString letter = QString::fromUtf16(c.letter);
            const QImage pdfLetter = rendered(dir.path(), font, letter);
            const QImage shownLetter = previewed(font, letter);
            const QRect pdfBase = markink::inkBox(pdfLetter);
            const QRect shownBase = markink::inkBox(shownLetter);
            const QRect pdfMark = markink::inkBox(rendered(dir.path(), font, marked), pdfLetter);
            const QRect shownMark = markink::inkBox(previewed(font, marked), shownLetter);
            const std::string where = family.toStdString() + ": " + marked.toStdString();
            EXPECT_NEAR(pdfMark.top() - pdfBase.top(), shownMark.top() - shownBase.top(), 3) << where;
            EXPECT_NEAR(pdfMark.bottom() - pdfBase.top(), shownMark.bottom() - shownBase.top(), 3) << where;
            EXPECT_NEAR(pdfMark.center().x() - pdfBase.left(), shownMark.center().x() - shownBase.left(), 3) << where;
        }
    }
}

}  // namespace

namespace {

// A device that keeps the outlines painted on it and counts the runs of glyphs.
class OutlineDevice : public QPaintDevice {
public:
    QVector<QPainterPath> outlines;
    int glyphRuns = 0;
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
            case PdmHeight:
                return 20000;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 1440;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return INT_MAX;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(OutlineDevice& d) : QPaintEngine(QPaintEngine::AllFeatures), m_d(d) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPath(const QPainterPath& path) override { m_d.outlines << path; }
        void drawTextItem(const QPointF&, const QTextItem&) override { ++m_d.glyphRuns; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        Type type() const override { return QPaintEngine::User; }

    private:
        OutlineDevice& m_d;
    };
    mutable Engine m_engine{*this};
};

}  // namespace

// Amounts, dates, codes and page numbers are drawn with the very glyphs, places and width
// the font's text layout gives them, kerned and joined pairs included.
TEST(ShapedTextTest, PlainTextsAreTheLayoutsGlyphs) {
    ensureApplication();
    const QStringList texts = {
        QStringLiteral("1,234,567.89"), QStringLiteral("-0.25"),   QStringLiteral("(1,000.00)"),
        QStringLiteral("AVATAR To"),    QStringLiteral("B000123"), QStringLiteral("office fi ffl"),
        QStringLiteral("Yo, WA."),      QStringLiteral("AV 12"),   QStringLiteral("12"),
        QStringLiteral("31/12/2567"),   QStringLiteral("7"),       QStringLiteral("12 / 345"),
        QStringLiteral("100%"),         QStringLiteral("+5"),      QStringLiteral("10:30")};
    for (const QString& family : QStringList{QStringLiteral("Kinnari")} + kFamilies) {
        for (const bool bold : {false, true}) {
            QFont font = fontOf(family, 270);
            font.setBold(bold);
            ShapedText shaped;
            // Then each text twice over, whose neighbours have all been seen by then.
            QStringList seen = texts, twice;
            for (const QString& text : texts) {
                seen << QString(text.back()) + text.front();
                twice << text + text;
            }
            for (const QString& text : seen + twice) {
                QTextLayout layout(text, font);
                QTextOption option;
                option.setWrapMode(QTextOption::NoWrap);
                layout.setTextOption(option);
                layout.beginLayout();
                const QTextLine line = layout.createLine();
                layout.endLayout();
                const QList<QGlyphRun> want = layout.glyphRuns();
                const std::string where = family.toStdString() + (bold ? " bold: " : ": ") + text.toStdString();
                EXPECT_EQ(shaped.width(font, text), line.horizontalAdvance()) << where;
                // A text the layout joined into other glyphs than its own is drawn otherwise:
                // over its own glyphs, the shaped ones as outlines.
                const bool own =
                    want.size() == 1 && want[0].glyphIndexes() == QRawFont::fromFont(font).glyphIndexesForString(text);
                OutlineDevice device;
                {
                    QPainter p(&device);
                    shaped.draw(p, font, QPointF(300, 1000), text);
                }
                EXPECT_EQ(device.outlines.isEmpty(), own) << where;
                if (!own) continue;
                // Its own glyphs are the layout's, at the layout's places.
                const QSize size(int(line.horizontalAdvance()) + 40, int(line.height()) + 40);
                QImage laidOut(size, QImage::Format_ARGB32_Premultiplied), drawn(laidOut);
                laidOut.fill(Qt::white);
                drawn.fill(Qt::white);
                {
                    QPainter p(&laidOut);
                    line.draw(&p, QPointF(20, 20));
                }
                {
                    QPainter p(&drawn);
                    p.setFont(font);
                    shaped.draw(p, font, QPointF(20, 20 + line.ascent()), text);
                }
                EXPECT_TRUE(drawn == laidOut) << where;
            }
        }
    }
}

// A font kept while the process's fonts change (a PDF adds the copies of its faces as it is
// drawn) may lay out one face from two engines, one for a text's Thai and one for its
// Latin. The text is still drawn as a fresh font draws it, in one run of the face, and not
// in the runs the layout lists in no order, which a PDF reader would read back in either.
TEST(ShapedTextTest, AFontKeptWhileTheFontsChangedDrawsItsTextAsAFreshOne) {
    ensureApplication();
    const QString other =
        run(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"), QStringLiteral("Loma")});
    QFile file(other);
    if (other.isEmpty() || !file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no font file to add";
    const QByteArray added = file.readAll();
    const QString text = QStringLiteral("เดบิต (Dr)");
    const auto bold = [] {
        QFont font = fontOf(QStringLiteral("Kinnari"), 180);
        font.setBold(true);
        return font;
    };
    const auto runsOf = [&](const QFont& font) {
        OutlineDevice device;
        {
            QPainter p(&device);
            ShapedText().draw(p, font, QPointF(300, 1000), text);
        }
        return device.glyphRuns;
    };
    // The kept font measures the text, then its Latin alone while a font is added and gone.
    const QFont kept = bold();
    QFontMetricsF(kept).horizontalAdvance(text);
    const int id = QFontDatabase::addApplicationFontFromData(added);
    ASSERT_GE(id, 0);
    QFontMetricsF(kept).horizontalAdvance(QStringLiteral("Dr"));
    QFontDatabase::removeApplicationFont(id);
    EXPECT_EQ(runsOf(kept), runsOf(bold()));
    EXPECT_EQ(runsOf(bold()), 1);
}

// On a page drawn with no world transform, the outlines of the glyphs shaping moved go on
// the device's pixel grid when asked, and stay where shaping put them otherwise.
TEST(ShapedTextTest, OutlinesGoOnThePixelGridWhenAsked) {
    ensureApplication();
    for (const bool grid : {false, true}) {
        OutlineDevice device;
        ShapedText shaped;
        shaped.setOutlinesOnGrid(grid);
        {
            QPainter p(&device);
            double y = 400;
            for (const QString& text : kThai) {
                shaped.draw(p, fontOf(QStringLiteral("Garuda"), 213), QPointF(300.3, y + 0.37), text);
                y += 400;
            }
        }
        ASSERT_FALSE(device.outlines.isEmpty());
        bool fractions = false;
        for (const QPainterPath& path : device.outlines)
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                fractions = fractions || e.x != std::round(e.x) || e.y != std::round(e.y);
            }
        EXPECT_EQ(fractions, !grid);
    }
}

// A word shaping gave a lowered form of a mark ("ลูกค้า", "หมู่ที่") or whose own glyphs it
// moved ("เรียน", "ปี่") is drawn with glyphs, no outline, and reads back as written.
TEST(ShapedTextTest, FormsAndMovedGlyphsAreGlyphsThatReadAsWritten) {
    ensureApplication();
    const QStringList words = {QStringLiteral("ลูกค้า"), QStringLiteral("หมู่ที่"), QStringLiteral("เรียน"),
                               QStringLiteral("ปี่"), QStringLiteral("ฝั่ง")};
    QTemporaryDir dir;
    for (const QString& family :
         {QStringLiteral("Kinnari"), QStringLiteral("Garuda"), QStringLiteral("Norasi"), QStringLiteral("Loma")}) {
        const QFont font = fontOf(family, 213);
        ShapedText shaped;
        OutlineDevice device;
        {
            QPainter p(&device);
            double y = 400;
            for (const QString& word : words) {
                shaped.draw(p, font, QPointF(300, y), word);
                y += 400;
            }
        }
        EXPECT_TRUE(device.outlines.isEmpty()) << family.toStdString();
        if (!haveTools()) continue;
        const QString pdf = dir.path() + QStringLiteral("/%1.pdf").arg(family);
        {
            QPdfWriter writer(pdf);
            writer.setResolution(1440);
            QPainter p(&writer);
            double y = 400;
            for (const QString& word : words) {
                shaped.draw(p, font, QPointF(300, y), QStringLiteral("Total ") + word + QStringLiteral(" 1,000.00"));
                y += 400;
            }
        }
        for (const QStringList& args : {QStringList{pdf, QStringLiteral("-")},
                                        QStringList{QStringLiteral("-layout"), pdf, QStringLiteral("-")}}) {
            QStringList lines = run(QStringLiteral("pdftotext"), args).split(u'\n');
            for (QString& line : lines) line = line.simplified();
            for (const QString& word : words)
                EXPECT_EQ(lines.count(QStringLiteral("Total ") + word + QStringLiteral(" 1,000.00")), 1)
                    << family.toStdString() << ": " << word.toStdString() << "\n"
                    << lines.join(u'\n').toStdString();
        }
    }
}

TEST(ShapedTextTest, APdfDrawnAfterItsWordsCopiesEmbedsOneCopyOfTheFace) {
    ensureApplication();
    if (!haveTools() || QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        GTEST_SKIP() << "no poppler-utils";
    // A face no other test here copies: the copies are the process's.
    if (!QFontDatabase::families().contains(QStringLiteral("Laksaman"))) GTEST_SKIP() << "no Laksaman";
    // Two of one mark in a word, a mark nudged on its base, and words whose glyphs go into
    // the face's copies one after another.
    const QStringList words = {QStringLiteral("แผ่นที่"), QStringLiteral("วันที่เอกสาร"), QStringLiteral("ผู้รับ"),
                               QStringLiteral("โอนเงินเข้า")};
    const QFont font = fontOf(QStringLiteral("Laksaman"), 180);
    ShapedText shaped;
    QTemporaryDir dir;
    const auto write = [&](const QString& pdf) {
        QPdfWriter writer(pdf);
        writer.setResolution(1440);
        QPainter p(&writer);
        double y = 400;
        for (const QString& word : words) {
            shaped.draw(p, font, QPointF(300, y), word);
            y += 400;
        }
    };
    write(dir.filePath(QStringLiteral("first.pdf")));
    const QString pdf = dir.filePath(QStringLiteral("second.pdf"));
    write(pdf);
    // The face and one copy, below the two heading lines.
    const QStringList fonts = run(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(fonts.size() - 2, 2) << fonts.join(u'\n').toStdString();
    QStringList lines = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(u'\n');
    for (QString& line : lines) line = line.simplified();
    for (const QString& word : words) EXPECT_EQ(lines.count(word), 1) << word.toStdString();
}

TEST(ShapedTextTest, ADocumentGatheredBeforeItIsDrawnEmbedsTheFewestCopiesOfTheFace) {
    ensureApplication();
    if (!haveTools() || QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        GTEST_SKIP() << "no poppler-utils";
    // A face no other test here copies: the copies are the process's.
    if (!QFontDatabase::families().contains(QStringLiteral("Umpush"))) GTEST_SKIP() << "no Umpush";
    // A tone mark moved aside over a tall letter, the same mark in another place over a vowel,
    // and another mark moved: drawn one by one, each word makes a copy of its own, and the
    // first and the last take their glyphs from two copies where one could hold both.
    const QString aside = QStringLiteral("ป่า"), overVowel = QStringLiteral("ปี่"), other = QStringLiteral("ผู้");
    const QFont font = fontOf(QStringLiteral("Umpush"), 180);
    ShapedText shaped;
    QTemporaryDir dir;
    const auto write = [&](const QString& pdf, const QStringList& words, bool gathered) {
        QPdfWriter writer(pdf);
        writer.setResolution(1440);
        QPainter p(&writer);
        for (const bool gathering : {true, false}) {
            if (gathering && !gathered) continue;
            shaped.setGathering(gathering);
            double y = 400;
            for (const QString& word : words) {
                shaped.draw(p, font, QPointF(300, y), word);
                y += 400;
            }
        }
    };
    const auto fontsOf = [&](const QString& pdf) {
        return run(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts);
    };
    for (const QString& word : {aside, overVowel, other})
        write(dir.filePath(QStringLiteral("alone.pdf")), {word}, false);
    for (const bool gathered : {false, true}) {
        const QString pdf = dir.filePath(gathered ? QStringLiteral("gathered.pdf") : QStringLiteral("drawn.pdf"));
        write(pdf, {aside, other}, gathered);
        // The face and its copies, below the two heading lines.
        const QStringList fonts = fontsOf(pdf);
        EXPECT_EQ(fonts.size() - 2, gathered ? 2 : 3) << fonts.join(u'\n').toStdString();
        QStringList lines = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(u'\n');
        for (QString& line : lines) line = line.simplified();
        for (const QString& word : {aside, other}) EXPECT_EQ(lines.count(word), 1) << word.toStdString();
    }
}
