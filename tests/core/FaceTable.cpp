// The table the programs' face is chosen by: each face named (and the programs' own) at
// 100%, 125%, 150% and 200%, each hinting, drawn by the programs' labels and menus offscreen.
//
//   face-table [--fonts FOLDER] [--pixels N] FAMILY...
//
// For each scale it runs itself again under QT_SCALE_FACTOR, so that every figure is read as
// a screen of that scale shows it. A row: the face, the scale, the hinting; the light pixels
// between each tone mark and its letters (support/FaceInk.h: -1 touching); the pixels each
// two look-alike letters differ by, and the loops closed up (shown / drawn); the width of
// "1,070.00" and the darkness of its strokes; a menu row's height. FOLDER's fonts are added first (a face
// whose package is not installed, unpacked there); the faces are drawn at 9 pt, or N pixels.
#include "core/ThaiFace.h"
#include "core/ThaiLineBoxes.h"
#include "support/FaceInk.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QMenu>
#include <QProcess>
#include <QScreen>

#include <cstdio>

namespace {

const QStringList kScales = {QStringLiteral("1"), QStringLiteral("1.25"), QStringLiteral("1.5"), QStringLiteral("2")};

QString hintingName(QFont::HintingPreference h) {
    switch (h) {
        case QFont::PreferFullHinting:
            return QStringLiteral("full");
        case QFont::PreferVerticalHinting:
            return QStringLiteral("vertical");
        case QFont::PreferNoHinting:
            return QStringLiteral("none");
        default:
            return QStringLiteral("default");
    }
}

int menuRow(const QFont& face) {
    QMenu menu;
    menu.setFont(face);
    QAction* item = menu.addAction(QStringLiteral("รายงานลูกหนี้คงค้าง"));
    menu.adjustSize();
    return menu.actionGeometry(item).height();
}

void printRow(const QString& name, const QFont& face) {
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QStringList gaps;
    for (const QString& word : faceink::kMarkedWords) gaps << QString::number(faceink::markGap(face, word));
    QStringList pairs;
    QStringList closed;
    for (const QStringList& group : faceink::kLookAlikes)
        for (qsizetype i = 0; i < group.size(); ++i) {
            const faceink::Ink ink = faceink::inkOf(face, group[i]);
            for (qsizetype j = i + 1; j < group.size(); ++j)
                pairs << QStringLiteral("%1%2 %3")
                             .arg(group[i], group[j])
                             .arg(faceink::pixelsApart(ink, faceink::inkOf(face, group[j])), 0, 'f', 0);
            if (const int drawn = faceink::loopsDrawn(face, group[i]), shown = faceink::loopsOf(ink); shown < drawn)
                closed << QStringLiteral("%1 %2/%3").arg(group[i]).arg(shown).arg(drawn);
        }
    const faceink::Figures figures = faceink::figuresOf(face);
    std::printf("| %s | %g | %s | %s | %s | %s | %.0f | %.2f | %d |\n", qPrintable(name), ratio,
                qPrintable(hintingName(face.hintingPreference())), qPrintable(gaps.join(QLatin1Char(' '))),
                qPrintable(pairs.join(QStringLiteral(", "))), qPrintable(closed.join(QStringLiteral(", "))),
                figures.width, figures.stroke, menuRow(face));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Drawn as the programs draw their texts (their style puts each line on the device's pixels).
    useThaiLineBoxes();
    QStringList args = app.arguments().mid(1);
    const bool atScale = args.removeAll(QStringLiteral("--at-scale")) > 0;
    const auto option = [&args](const QString& name) {
        QString value;
        if (const qsizetype at = args.indexOf(name); at >= 0 && at + 1 < args.size()) {
            value = args.at(at + 1);
            args.remove(at, 2);
        }
        return value;
    };
    const QString fonts = option(QStringLiteral("--fonts"));
    const int pixels = option(QStringLiteral("--pixels")).toInt();
    if (!atScale) {
        std::printf(
            "| face | scale | hinting | mark gaps (%s) | look-alikes apart, px | loops closed | "
            "\"1,070.00\" px | strokes | menu row px |\n|---|---|---|---|---|---|---|---|---|\n",
            qPrintable(faceink::kMarkedWords.join(QLatin1Char(' '))));
        std::fflush(stdout);
        for (const QString& scale : kScales) {
            QProcess run;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
            run.setProcessEnvironment(env);
            run.setProcessChannelMode(QProcess::ForwardedChannels);
            QStringList again = app.arguments().mid(1);
            again << QStringLiteral("--at-scale");
            run.start(QCoreApplication::applicationFilePath(), again);
            run.waitForFinished(-1);
        }
        return 0;
    }
    if (!fonts.isEmpty())
        for (QDirIterator it(fonts, {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            QFontDatabase::addApplicationFont(it.next());
    printRow(QStringLiteral("the programs' face"), thaiFace());
    for (const QString& family : args)
        for (const QFont::HintingPreference h :
             {QFont::PreferFullHinting, QFont::PreferVerticalHinting, QFont::PreferNoHinting}) {
            QFont face(family);
            if (pixels > 0)
                face.setPixelSize(pixels);
            else
                face.setPointSize(9);
            face.setHintingPreference(h);
            printRow(family, face);
        }
    return 0;
}
