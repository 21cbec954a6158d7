// Every report layout a dialog can run, on the paper its dialog gives it: each dialog of
// the window registry with its options as they come and each option changed in turn
// (every choice, every check box turned, every item of a combo box), its report built
// over no rows, which prints the page header and the footers, and over a row of the
// largest amounts, whose figures are read from its PDF.
#include "core/FigureText.h"
#include "core/SvError.h"
#include "core/Utf8.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportOutput.h"
#include "reports/ReportWindows.h"
#include "schema/SchemaRegistry.h"
#include "session/MenuRegistry.h"
#include "support/LedgerReportFixture.h"
#include "support/PdfText.h"
#include "widgets/DateBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>

#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace rpt;

namespace {

class ReportLayoutsTest : public LedgerReportTest {
protected:
    // The reports a dialog makes of its options, each for one run (a report keeps its
    // sums and counts), and the query it sends with them; none where it refused to run.
    struct Run {
        std::vector<std::unique_ptr<Report>> reports;
        ReportQuery query;
    };
    // The dialog's reports with its options as they come, each one changed and each two
    // changed together, the options put back after each; `copies` of each.
    std::vector<Run> reportsOf(ReportDialog& d, int copies) {
        // Dates and a year where the dialog asks for them.
        for (DateBox* date : d.findChildren<DateBox*>())
            if (date->IsEmpty() || !date->IsValid()) date->setDate(QDate(2024, 4, 30));
        for (QComboBox* c : d.findChildren<QComboBox*>())
            if (c->count() == 0) {
                c->addItem(QStringLiteral("2567"));
                c->setCurrentIndex(0);
            }
        const auto isOutput = [&](const QWidget* w) {
            return w == d.opOutput[0] || w == d.opOutput[1] || w == d.opOutput[2] || w == d.cbFileType;
        };
        // A change of one option: the control it changes, how to make it and how to undo it.
        struct Change {
            const QObject* control;
            std::function<std::function<void()>()> make;
        };
        std::vector<Change> changes;
        for (QCheckBox* c : d.findChildren<QCheckBox*>())
            changes.push_back({c, [c] {
                                   c->setChecked(!c->isChecked());
                                   return [c] { c->setChecked(!c->isChecked()); };
                               }});
        for (QRadioButton* r : d.findChildren<QRadioButton*>())
            if (!isOutput(r) && !r->isChecked())
                changes.push_back({r->group() ? static_cast<QObject*>(r->group()) : r, [r] {
                                       QAbstractButton* was = r->group() ? r->group()->checkedButton() : nullptr;
                                       r->setChecked(true);
                                       return std::function<void()>([was] {
                                           if (was) was->setChecked(true);
                                       });
                                   }});
        for (QComboBox* c : d.findChildren<QComboBox*>())
            if (!isOutput(c))
                for (int i = 0; i < c->count(); ++i)
                    if (i != c->currentIndex())
                        changes.push_back({c, [c, i] {
                                               const int was = c->currentIndex();
                                               c->setCurrentIndex(i);
                                               return std::function<void()>([c, was] { c->setCurrentIndex(was); });
                                           }});
        std::vector<Run> out;
        const auto run = [&] {
            Run r;
            for (int i = 0; i < copies; ++i)
                if (std::unique_ptr<Report> report = d.reportToRun()) r.reports.push_back(std::move(report));
            if (!r.reports.empty()) r.query = d.queryToRun();
            out.push_back(std::move(r));
        };
        run();
        for (size_t i = 0; i < changes.size(); ++i) {
            const std::function<void()> undo = changes[i].make();
            run();
            for (size_t j = i + 1; j < changes.size(); ++j) {
                if (changes[j].control == changes[i].control) continue;
                const std::function<void()> undoToo = changes[j].make();
                run();
                undoToo();
            }
            undo();
        }
        return out;
    }

    // Each layout the dialogs make (those of the window named `only`, when given), once on each
    // paper it is given, with the dialog that made it, `copies` reports of it and its query; named
    // by its name and its paper. False when `only` is no report dialog.
    bool forEachLayout(int copies, const std::function<void(const QString& key, ReportDialog& d, Run& run)>& each,
                       const QString& only = QString()) {
        std::set<QString> built;
        for (const QString& name : only.isEmpty() ? registeredWindows() : QStringList{only}) {
            const WindowFactory make = windowFactory(name);
            if (!make) continue;
            std::unique_ptr<QWidget> window(make());
            auto* d = qobject_cast<ReportDialog*>(window.get());
            if (!d) {
                if (!only.isEmpty()) return false;
                continue;
            }
            d->runner().showViewer = [](ReportViewer&) {};
            for (Run& run : reportsOf(*d, copies)) {
                if (run.reports.empty()) continue;
                const Layout& l = run.reports.front()->layout;
                const QString key = QStringLiteral("%1 on %2 x %3%4")
                                        .arg(l.name)
                                        .arg(l.paperWidth, 0, 'f', 0)
                                        .arg(l.paperHeight, 0, 'f', 0)
                                        .arg(l.landscape ? QStringLiteral(" landscape") : QString());
                if (built.insert(key).second) each(key, *d, run);
            }
        }
        return true;
    }

    // The rows a layout's figures are read at: one row of its query's columns, each amount
    // column holding `amount` or 0 by `pattern` (every one, those of even place, those of
    // odd place), so that what a layout nets or splits to a side prints too; a date, a
    // whole number 1 or a short text in the others. An amount column is one of the
    // registry's money or numeric columns, one a money field of the layout prints, or a
    // column the query makes whose name says an amount (sums, balances, months,
    // quantities).
    enum class Pattern { Every, Even, Odd };
    static ReportRows rowsFor(const Layout& l, QStringList columns, const Decimal& amount, Pattern pattern) {
        static const QHash<QString, schema::Type> types = [] {
            QHash<QString, schema::Type> out;
            for (const schema::Table& t : schema::Registry::instance().tables())
                for (const schema::Column& c : t.columns) out.insert(c.name.toLower(), c.type);
            return out;
        }();
        static const QRegularExpression amountName(
            QStringLiteral("amount|sum|month|qty|discount|balance|bf|credit|settled|moved|fee|price|total|cost|remain|"
                           "min|max"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression textName(
            QStringLiteral("name|id$|no$|ref|date|kind|book|branch|sub|row_|menu|unit|running|parent"),
            QRegularExpression::CaseInsensitiveOption);
        QSet<QString> printedAsMoney;
        for (const Section* s : sectionsOf(l))
            for (const Item& it : s->items)
                if (!it.dataField.isEmpty() && isMoneyFormat(it.format)) printedAsMoney.insert(it.dataField.toLower());
        for (const Group& g : l.groups)
            if (!columns.contains(g.key, Qt::CaseInsensitive)) columns << g.key;
        ReportRows rows(columns);
        QVector<QVariant> row;
        int amounts = 0;
        for (const QString& c : columns) {
            const QString name = c.toLower();
            const auto type = types.constFind(name);
            const bool known = type != types.cend();
            const bool money = printedAsMoney.contains(name) ||
                               (known ? *type == schema::Type::Money || *type == schema::Type::Numeric
                                      : amountName.match(c).hasMatch() && !textName.match(c).hasMatch());
            if (money) {
                const bool held = pattern == Pattern::Every || (amounts % 2 == 0) == (pattern == Pattern::Even);
                row << QVariant::fromValue(held ? amount : Decimal());
                ++amounts;
            } else if (known ? *type == schema::Type::DateTime : name.contains(QLatin1String("date"))) {
                row << QVariant(QDate(2024, 4, 15));
            } else if (known && (*type == schema::Type::Int || *type == schema::Type::SmallInt ||
                                 *type == schema::Type::BigInt)) {
                row << QVariant(1);
            } else {
                row << QVariant(QStringLiteral("X1"));
            }
        }
        rows.append(row);
        return rows;
    }
    static QVector<const Section*> sectionsOf(const Layout& l) {
        QVector<const Section*> out{&l.reportHeader, &l.pageHeader};
        for (const Group& g : l.groups) out << &g.header << &g.footer;
        out << &l.detail << &l.pageFooter << &l.reportFooter;
        return out;
    }
    static bool isMoneyFormat(const QString& format) {
        return format.contains(QLatin1String("#,##0")) || format.contains(QLatin1String("0.0"));
    }
    // The rules down the pages of a document (the sides of its frames), in points.
    static QVector<PdfRule> rulesDown(const ReportDocument& doc) {
        QVector<PdfRule> out;
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const DrawOp& op : doc.page(p)->ops)
                if (op.kind == DrawOp::Kind::Box)
                    for (const double x : {op.rect.left(), op.rect.right()})
                        out.append({p, x / 20, op.rect.top() / 20, op.rect.bottom() / 20});
        return out;
    }

    const Decimal nineFigures = *Decimal::parse(QStringLiteral("249999999.99"));
    const Decimal tenFigures = *Decimal::parse(QStringLiteral("2499999999.99"));
    const Decimal quarter = *Decimal::parse(QStringLiteral("24999999999.99"));
    const Decimal largest = *Decimal::parse(QStringLiteral("99999999999999.99"));
    struct FigureCase {
        Decimal amount;
        Pattern pattern;
    };
    // Each layout with money fields of the report window `window` printed at each case to a PDF
    // (see the tests below), at least `leastRead` of them read back.
    void printEveryFigure(const QString& window, const QVector<FigureCase>& cases, int leastRead) {
        // Rows of twelve or thirteen months of figures across a landscape A4 have no room at 7 pt
        // for a year's balances in every month: refused in Thai from the amount given, printed
        // whole below it (nine figures of baht a month, ten when not in brackets).
        const std::map<QString, Decimal> monthsAcrossThePage = {
            {QStringLiteral("Dsr_Gl_Trial_12"), tenFigures},
            {QStringLiteral("Dsr_Sal_Summary_CompareAllYear"), tenFigures},
            {QStringLiteral("Dsr_Po_Summary_CompareAllYear"), tenFigures}};
        QStringList faults;
        int layouts = 0, read = 0, refused = 0;
        const bool dialog = forEachLayout(
            int(cases.size()),
            [&](const QString& key, ReportDialog& d, Run& run) {
                const Layout& l = run.reports.front()->layout;
                const QVector<const Section*> sections = sectionsOf(l);
                if (std::none_of(sections.cbegin(), sections.cend(), [](const Section* s) {
                        return std::any_of(s->items.cbegin(), s->items.cend(), [](const Item& it) {
                            return it.kind == ItemKind::Field && isMoneyFormat(it.format);
                        });
                    }))
                    return;
                ++layouts;
                QStringList columns;
                try {
                    columns = QueryRows(conn, streamedQuery(conn, run.query)).columns();
                } catch (const std::exception& e) {
                    faults << key + QStringLiteral(": the query failed: ") + QString::fromUtf8(e.what());
                    return;
                }
                for (size_t i = 0; i < size_t(cases.size()); ++i) {
                    const FigureCase& c = cases[qsizetype(i)];
                    const auto across = monthsAcrossThePage.find(key.section(u' ', 0, 0));
                    const bool atLargest = c.amount.abs() == largest ||
                                           (across != monthsAcrossThePage.end() && c.amount.abs() >= across->second);
                    const QString what =
                        QStringLiteral("%1 at %2%3")
                            .arg(key, c.amount.toString(2))
                            .arg(c.pattern == Pattern::Every  ? QString()
                                 : c.pattern == Pattern::Even ? QStringLiteral(" in every other column")
                                                              : QStringLiteral(" in the others"));
                    const ReportRows rows = rowsFor(l, columns, c.amount, c.pattern);
                    std::optional<ReportDocument> doc;
                    try {
                        doc = d.runner().build(*run.reports.at(i), rows, &d);
                    } catch (const std::exception& e) {
                        faults << what + QStringLiteral(": ") + QString::fromUtf8(e.what());
                        continue;
                    }
                    if (!doc) {
                        faults << what + QStringLiteral(": not built");
                        continue;
                    }
                    const QString pdf = tempPath() + QStringLiteral("/figures.pdf");
                    QFile::remove(pdf);
                    try {
                        if (!writePdf(*doc, pdf)) {
                            faults << what + QStringLiteral(": no PDF written");
                            continue;
                        }
                    } catch (const SvError& e) {
                        if (!atLargest || !e.description().startsWith(u8("พิมพ์รายงานไม่ได้: ตัวเลข ")))
                            faults << what + QStringLiteral(": refused: ") + e.description();
                        if (QFile::exists(pdf)) faults << what + QStringLiteral(": a refused PDF left its file");
                        // The preview of the page named says what the PDF said.
                        static const QRegularExpression onPage(u8("หน้าที่ (\\d+) "));
                        const int page = onPage.match(e.description()).captured(1).toInt() - 1;
                        PageImages preview(*doc);
                        preview.image(page, 1);
                        if (preview.refusal() != e.description())
                            faults << what + QStringLiteral(": its preview of page %1 says \"%2\"")
                                                 .arg(page + 1)
                                                 .arg(preview.refusal());
                        ++refused;
                        continue;
                    }
                    ++read;
                    const QVector<PdfWord> words = pdfWords(pdf);
                    for (const QString& f : unreadableFigures(words, rulesDown(*doc)))
                        faults << what + QStringLiteral(": ") + f;
                    for (const QString& f : figuresBelowTheSmallestSize(words, pdfTextSizes(pdf)))
                        faults << what + QStringLiteral(": ") + f;
                }
            },
            window);
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults\n" << faults.join(u'\n').toStdString();
        EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'\n').toStdString();
        EXPECT_TRUE(errorTexts.isEmpty()) << errorTexts.join(u'\n').toStdString();
        RecordProperty("refused", refused);
        if (!dialog) GTEST_SKIP() << "not a report dialog";
        if (layouts == 0) GTEST_SKIP() << "no layout of it prints a money field";
        EXPECT_GE(read, leastRead);
    }

    // The figures of a PDF drawn below the smallest size a reader reads: each figure word
    // with the size of the text that starts where it does (on the first page, where every
    // text object starts a word).
    static QStringList figuresBelowTheSmallestSize(const QVector<PdfWord>& words, const QVector<PdfTextSize>& sizes) {
        static const QRegularExpression figure(QStringLiteral("\\d[,.]\\d"));
        QStringList out;
        for (const PdfWord& w : words) {
            if (w.page != 0 || !figure.match(w.text).hasMatch()) continue;
            for (const PdfTextSize& t : sizes)
                if (std::abs(t.x - w.x0) < 0.6 && t.y >= w.y0 && t.y <= w.y1 + 0.5 &&
                    t.points < kSmallestPrintedPointSize - 0.01)
                    out << QStringLiteral("\"%1\" at %2 pt, at %3,%4 pt").arg(w.text).arg(t.points).arg(t.x).arg(t.y);
        }
        return out;
    }

    // The texts of the page header and the footers that pass an edge of the paper.
    static QStringList offThePaper(const ReportDocument& doc) {
        constexpr double kHair = 12;
        QStringList out;
        if (doc.pageCount() == 0) return {QStringLiteral("no page printed")};
        const QRectF paper(-kHair, -kHair, doc.pageWidth + 2 * kHair, doc.pageHeight + 2 * kHair);
        const PageRef page = doc.page(0);
        for (const DrawOp& op : page->ops) {
            if (op.kind != DrawOp::Kind::Text ||
                (op.section != SectionKind::PageHeader && op.section != SectionKind::PageFooter &&
                 op.section != SectionKind::ReportFooter))
                continue;
            const QString text = doc.textOf(op, 0);
            if (text.trimmed().isEmpty()) continue;
            const QRectF ink = op.wrap ? op.rect : inkOf(doc, op, text);
            if (!ink.isEmpty() && !paper.contains(ink))
                out << QStringLiteral("%1 \"%2\" at %3-%4, the paper %5 wide")
                           .arg(op.itemName, text)
                           .arg(ink.left(), 0, 'f', 0)
                           .arg(ink.right(), 0, 'f', 0)
                           .arg(doc.pageWidth, 0, 'f', 0);
        }
        return out;
    }
};

TEST_P(ReportLayoutsTest, EveryPageHeaderAndFooterTextStaysOnItsPaper) {
    std::set<QString> built;
    std::map<QString, QStringList> faults;
    forEachLayout(1, [&](const QString& key, ReportDialog& d, Run& run) {
        built.insert(key);
        const std::optional<ReportDocument> doc = d.runner().build(*run.reports.front(), ReportRows(), &d);
        if (!doc) {
            faults[key] << QStringLiteral("not built");
            return;
        }
        if (const QStringList off = offThePaper(*doc); !off.isEmpty()) faults[key] = off;
    });
    QStringList names;
    for (const QString& key : built) names << key.section(u' ', 0, 0);
    for (const char* card : {"Dsr_Ar_CardAr_Detail", "Dsr_Ap_CardAp_Detail"})
        EXPECT_TRUE(names.contains(QLatin1String(card))) << card << " not among the layouts built";
    QStringList told;
    for (const auto& [key, off] : faults) told << key + QStringLiteral(":\n  ") + off.join(QStringLiteral("\n  "));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    // Every dialog ran with the dates and years given: none was left out.
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'\n').toStdString();
    EXPECT_TRUE(errorTexts.isEmpty()) << errorTexts.join(u'\n').toStdString();
}

// The report windows, each a case of the suite below.
QStringList reportWindows() {
    registerReportWindows();
    return registeredWindows();
}

// The layouts of one report window of reportWindows() a test.
class ReportLayoutFiguresTest : public ReportLayoutsTest {};

// Every layout of the window with money fields, its amount columns at figures of ten figures
// of baht and of a year's balances of a real company, positive and negative, printed to a PDF:
// every figure a reader finds there whole on one row, clear of its neighbours and of the rules
// beside it, and drawn at 7 pt or more. A quarter of 99,999,999,999.99 in each column, so that
// what a layout adds of up to four columns stays as wide (every digit is of one width).
TEST_P(ReportLayoutFiguresTest, EveryFigureOfAYearsBalancesStandsWholeAndClearOfItsNeighbours) {
    printEveryFigure(caseName(),
                     {{-nineFigures, Pattern::Every},
                      {tenFigures, Pattern::Every},
                      {-tenFigures, Pattern::Every},
                      {quarter, Pattern::Every},
                      {-quarter, Pattern::Every}},
                     1);
}

// The same in every other column, and with every amount column at the largest a money column
// holds, as a kept month now may: printed so, or refused in Thai naming the figure, no file left,
// and the preview of the page named saying so.
TEST_P(ReportLayoutFiguresTest, EveryFigureAtTheLargestAmountsStandsWholeOrIsRefused) {
    printEveryFigure(
        caseName(),
        {{quarter, Pattern::Even}, {quarter, Pattern::Odd}, {largest, Pattern::Every}, {-largest, Pattern::Every}}, 0);
}

}  // namespace

INSTANTIATE_DB_TEST(ReportLayoutsTest);
INSTANTIATE_DB_CASES(ReportLayoutFiguresTest, reportWindows());
