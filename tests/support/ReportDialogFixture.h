#pragma once
// A company with the report windows registered and the remembered report options cleared,
// and one report dialog at a time driven through its own buttons: its preview's document
// and caption are kept instead of shown.
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "db/clsDatabase.h"
#include "reportengine/ReportDialog.h"
#include "reportengine/ReportOutput.h"
#include "reportengine/ReportViewer.h"
#include "reports/ReportWindows.h"
#include "session/MenuRegistry.h"
#include "support/CompanyDbFixture.h"
#include "support/ModalAnswers.h"
#include "support/PdfText.h"
#include "widgets/modCommonDlg.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

class ReportDialogTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
        gobjDatabase().setCompanyName(QString::fromUtf8("บริษัท ทดสอบ จำกัด"));
        registerReportWindows();
        DeleteSetting(kAppTitle, QStringLiteral("ReportOptions"));
    }
    void TearDown() override {
        delete dialog;
        dialog = nullptr;
        CompanyDbTest::TearDown();
    }

    // Opens a report window by its registered name, closing the one before.
    rpt::ReportDialog* open(const QString& name) {
        delete dialog;
        dialog = qobject_cast<rpt::ReportDialog*>(windowFactory(name)());
        EXPECT_TRUE(dialog) << name.toStdString();
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->runner().showViewer = [this](rpt::ReportViewer& v) {
            shown = v.document();
            caption = v.windowTitle();
        };
        return dialog;
    }
    void setRange(const QString& pair, const QString& from, const QString& to) {
        dialog->codeBox(pair, 0)->setText(from);
        dialog->codeBox(pair, 1)->setText(to);
    }
    void preview() {
        shown = rpt::ReportDocument();
        dialog->cmdP2Screen->click();
        ASSERT_TRUE(dialog->lastRunDone()) << errorTexts.join(u'\n').toStdString() << prompts.join(u'\n').toStdString();
        const QStringList over = wordsOverEachOther(shown);
        EXPECT_TRUE(over.isEmpty()) << shown.name.toStdString() << ":\n" << over.join(u'\n').toStdString();
    }

    // The ink of a single-line text as the page draws it: aligned in its item, shrunk to
    // the item's width when wider; empty for a text not drawn.
    static QRectF inkOf(const rpt::ReportDocument& doc, const rpt::DrawOp& op, const QString& text) {
        if (op.kind != rpt::DrawOp::Kind::Text || op.wrap || text.trimmed().isEmpty()) return {};
        QFont font(op.font.family.isEmpty() ? doc.fontFamily : op.font.family);
        font.setPixelSize(qMax(1, qRound(op.font.pt * 20 * doc.fontScale)));
        font.setBold(op.font.bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF fm(font);
        const double wide = fm.horizontalAdvance(text);
        const double scale = op.rect.width() > 0 && wide > op.rect.width() ? op.rect.width() / wide : 1;
        const double width = wide * scale;
        const double left = op.align == rpt::Align::Left    ? op.rect.left()
                            : op.align == rpt::Align::Right ? op.rect.right() - width
                                                            : op.rect.left() + (op.rect.width() - width) / 2;
        const QRectF ink = fm.tightBoundingRect(text);
        return QRectF(left + ink.left() * scale, op.rect.top() + fm.ascent() + ink.top() * scale, ink.width() * scale,
                      ink.height() * scale);
    }

    // Texts of different printed bands drawn over each other, on every page: "a / b on
    // page n". The ink of neighbouring rows may touch by a hair.
    static QStringList wordsOverEachOther(const rpt::ReportDocument& doc) {
        constexpr double kHair = 12;
        QStringList out;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const rpt::PageRef page = doc.page(p);
            QVector<std::pair<const rpt::DrawOp*, QRectF>> inks;
            for (const rpt::DrawOp& op : page->ops) {
                const QRectF ink = inkOf(doc, op, doc.textOf(op, p));
                if (!ink.isEmpty()) inks.append({&op, ink});
            }
            for (qsizetype i = 0; i < inks.size(); ++i)
                for (qsizetype j = i + 1; j < inks.size(); ++j) {
                    if (inks[i].first->band == inks[j].first->band) continue;
                    const QRectF both = inks[i].second.intersected(inks[j].second);
                    if (both.width() > kHair && both.height() > kHair)
                        out << QStringLiteral("%1 \"%2\" / %3 \"%4\" on page %5")
                                   .arg(inks[i].first->itemName, doc.textOf(*inks[i].first, p), inks[j].first->itemName,
                                        doc.textOf(*inks[j].first, p))
                                   .arg(p + 1);
                }
        }
        return out;
    }
    // Each figure as the shown report prints it: whole among the words of its PDF, every figure
    // there whole and clear; or the PDF refused in Thai naming a figure, no file left, and then
    // each figure whole in the workbook, which has no room to outgrow.
    void expectPrintedWhole(const QStringList& figures) {
        const QString pdf = QDir(tempPath()).filePath(QStringLiteral("printed.pdf"));
        const QString xlsx = QDir(tempPath()).filePath(QStringLiteral("printed.xlsx"));
        QFile::remove(pdf);
        QString refusal;
        try {
            rpt::writePdf(shown, pdf);
        } catch (const SvError& e) {
            refusal = e.description();
        }
        if (refusal.isEmpty()) {
            const QVector<PdfWord> words = pdfWords(pdf);
            for (const QString& f : figures)
                EXPECT_TRUE(std::any_of(words.cbegin(), words.cend(), [&](const PdfWord& w) { return w.text == f; }))
                    << f.toStdString() << " not printed whole in " << shown.name.toStdString();
            const QStringList unreadable = unreadableFigures(words, {});
            EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(u'\n').toStdString();
            return;
        }
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("พิมพ์รายงานไม่ได้: ตัวเลข "))) << refusal.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << "a refused PDF left its file";
        rpt::writeXlsx(shown, xlsx);
        QSet<QString> held;
        static const QRegularExpression cell(QStringLiteral("<(?:t|v)(?: [^>]*)?>([^<]*)</(?:t|v)>"));
        for (const QRegularExpressionMatch& m : cell.globalMatch(xlsxXml(xlsx))) held << figureValue(m.captured(1));
        for (const QString& f : figures)
            EXPECT_TRUE(held.contains(figureValue(f)))
                << f.toStdString() << " not whole in the workbook of " << shown.name.toStdString() << " ("
                << refusal.toStdString() << ")";
    }
    // A figure's value as a plain number ("(1,234.50)" and "-1234.5" both "-1234.5"); a text
    // that is none as it stands.
    static QString figureValue(QString text) {
        text.remove(u',');
        const bool negative = text.startsWith(u'(') && text.endsWith(u')');
        if (negative) text = u'-' + text.mid(1, text.size() - 2);
        const std::optional<Decimal> d = Decimal::parse(text);
        return d ? d->toString() : text;
    }

    // The texts of a report item, in the order drawn.
    QStringList texts(const QString& item) const {
        QStringList out;
        for (const rpt::DrawOp& op : shown.opsOf(item)) out << op.text;
        return out;
    }

    // The texts of one printed band on the first page that overlap the next one to their
    // right or pass the company name's right edge, as "a / b" or "a past the page".
    QStringList overlapping() const {
        if (shown.pageCount() == 0) return {QStringLiteral("no page")};
        const rpt::PageRef page = shown.page(0);
        double top = 0, right = 0;
        for (const rpt::DrawOp& op : page->ops)
            if (op.itemName == QLatin1String("txtLtdName")) {
                top = op.rect.top();
                right = op.rect.right();
            }
        // The frame's block above the headings is laid out apart.
        QMap<QPair<int, int>, QVector<rpt::DrawOp>> rows;
        for (const rpt::DrawOp& op : page->ops)
            if (op.kind == rpt::DrawOp::Kind::Text && op.rect.width() > 0 &&
                !(op.section == rpt::SectionKind::PageHeader && op.rect.top() < top + 1600))
                rows[{op.band, qRound(op.rect.top())}] << op;
        QStringList out;
        for (QVector<rpt::DrawOp>& row : rows) {
            std::sort(row.begin(), row.end(),
                      [](const rpt::DrawOp& a, const rpt::DrawOp& b) { return a.rect.left() < b.rect.left(); });
            for (int i = 0; i < row.size(); ++i) {
                if (right > 0 && row[i].rect.right() > right + 1)
                    out << row[i].itemName + QStringLiteral(" past the page");
                if (i > 0 && row[i - 1].rect.right() > row[i].rect.left() + 1)
                    out << row[i - 1].itemName + QStringLiteral(" / ") + row[i].itemName;
            }
        }
        out.removeDuplicates();
        return out;
    }

    rpt::ReportDialog* dialog = nullptr;
    rpt::ReportDocument shown;
    QString caption;
};
