#pragma once
// Whether a window's line boxes show Thai marks whole: each text box of the window (its
// look-up boxes', spin boxes' and editable combo boxes' too) is given a text of stacked
// marks and grabbed offscreen with it and without it; the rows its ink takes (what the
// text changed) are counted against the same text in a box of the same width, font,
// colours, frame and alignment made three times as high. Fewer rows: a mark above or below is cut.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace lineboxink {

// Tone marks over upper vowels and over consonants, below vowels, and letters with tails
// below; the first word has a mark each way, so that a narrow box shows both.
inline const QString kStackedMarks = QStringLiteral("ปุ่น ดื่ม ชื่อ ปั้น ญี่ปุ่น ฤดู");

// The rows (and columns) where the two grabs differ by more than half the most they differ
// anywhere, so that a grey text on grey counts as a black one on white.
inline QRect inkBetween(const QImage& with, const QImage& without) {
    const QImage a = with.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = without.convertToFormat(QImage::Format_Grayscale8);
    const int w = std::min(a.width(), b.width());
    const int h = std::min(a.height(), b.height());
    const auto diff = [&](int x, int y) { return std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])); };
    int most = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) most = std::max(most, diff(x, y));
    QRect box;
    for (int y = 0; most > 0 && y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (2 * diff(x, y) > most) box |= QRect(x, y, 1, 1);
    return box;
}

// The ink of `text` in the box as it stands, shown from its start; what the box took of
// the text (its length limit cuts it) in *took. The box's text is put back.
inline QRect inkIn(QLineEdit& box, const QString& text, QString* took = nullptr) {
    const QString kept = box.text();
    const QString placeholder = box.placeholderText();
    box.setPlaceholderText(QString());
    box.setText(text);
    box.setCursorPosition(0);
    if (took) *took = box.text();
    const QImage with = box.grab().toImage();
    box.setText(QString());
    const QImage without = box.grab().toImage();
    box.setText(kept);
    box.setPlaceholderText(placeholder);
    return inkBetween(with, without);
}

// Empty when the box shows the marks whole (or takes none of them); else what it shows
// against the tall box.
inline QString cutMarks(QLineEdit& box) {
    QString took;
    const QRect shown = inkIn(box, kStackedMarks, &took);
    if (took.trimmed().isEmpty()) return {};
    QLineEdit tall;
    tall.setAttribute(Qt::WA_DontShowOnScreen);
    tall.setFont(box.font());
    tall.setPalette(box.palette());
    tall.setStyleSheet(box.styleSheet());
    tall.setEnabled(box.isEnabled());
    tall.setReadOnly(box.isReadOnly());
    tall.setFrame(box.hasFrame());
    tall.setAlignment(box.alignment());
    tall.setTextMargins(box.textMargins());
    tall.resize(box.width(), box.height() * 3);
    tall.show();
    QApplication::processEvents();
    const QRect whole = inkIn(tall, took);
    if (whole.isEmpty()) return QStringLiteral("no ink in a tall box");
    if (shown.height() >= whole.height()) return {};
    return QStringLiteral("%1 px high: ink %2 rows (%3..%4), %5 in a box tall enough")
        .arg(box.height())
        .arg(shown.height())
        .arg(shown.top())
        .arg(shown.bottom())
        .arg(whole.height());
}

// The line boxes of a shown window that cut the marks, each as "name: what it shows"; the
// count of boxes read is added to *read. A box that cannot hold the text (a mask, a
// password) or that is not in sight is left out.
inline QStringList cutBoxes(QWidget& window, int* read = nullptr) {
    QStringList cut;
    for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
        if (!box->isVisible() || box->width() < 8 || box->echoMode() != QLineEdit::Normal ||
            !box->inputMask().isEmpty())
            continue;
        if (read) ++*read;
        const QString fault = cutMarks(*box);
        if (fault.isEmpty()) continue;
        QString name = box->objectName();
        if (QWidget* up = box->parentWidget(); up && up != &window && !up->objectName().isEmpty())
            name = up->objectName() + QLatin1Char('/') + name;
        cut << QStringLiteral("%1: %2").arg(name.isEmpty() ? QStringLiteral("(a box)") : name, fault);
    }
    return cut;
}

}  // namespace lineboxink
