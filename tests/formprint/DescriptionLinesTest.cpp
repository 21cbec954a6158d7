// Description lines under the detail rows: printed in the item area with the row's own
// values emptied, blank cells skipped, a row kept with its lines when they fit on a page
// and a block that does not fit broken across pages.
#include "core/Cp874.h"
#include "formprint/FormPrintJob.h"
#include "support/TestDb.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace formprint;

namespace {

constexpr SlotRef kRowSlots[] = {textSlot(11), numberSlot(1)};
constexpr int kDescriptionSlots[] = {20, 21, 22, 23, 24};

// Row n: T11 "ROW<n>", N1 = n; its description cells as given.
class DescribedRows : public PrintSource {
public:
    DescribedRows(QVector<QStringList> cells, bool on) : m_cells(std::move(cells)), m_on(on) {}
    QString name() const override { return QStringLiteral("DescribedRows"); }
    void fillHeader(PrintSlots& v) override { v.t[1] = QStringLiteral("HEAD"); }
    int rowCount() const override { return int(m_cells.size()); }
    void fillRow(int row, PrintSlots& v) override {
        v.t[11] = QStringLiteral("ROW%1").arg(row + 1);
        v.n[1] = Decimal(row + 1);
    }
    void fillFooter(PrintSlots& v) override { v.t[13] = QStringLiteral("END") + v.t[11]; }
    std::optional<DescriptionLines> descriptionLines() const override {
        if (!m_on) return std::nullopt;
        return DescriptionLines{kRowSlots, kDescriptionSlots};
    }
    QStringList rowDescriptions(int row) const override { return m_cells[row]; }

private:
    QVector<QStringList> m_cells;
    bool m_on;
};

// Each detail line of a page as its texts joined by "|", top to bottom; the header's
// and the footer's texts and the continuation line left out.
QVector<QStringList> detailLines(const QVector<PrintedPage>& pages) {
    QVector<QStringList> out;
    for (const PrintedPage& page : pages) {
        std::map<double, QStringList> byY;
        for (const PageOp& op : page.ops)
            if (op.kind == PageOp::Kind::Text && op.from.y() >= 2000 && op.from.y() < 9000 &&
                !op.text.startsWith(QStringLiteral("<<")))
                byY[op.from.y()] << op.text;
        QStringList lines;
        for (const auto& [y, texts] : byY) lines << texts.join(QLatin1Char('|'));
        out << lines;
    }
    return out;
}

struct DescriptionCase {
    const char* name;
    int rowsPerPage;
    bool on;
    QVector<QStringList> cells;
    QVector<QStringList> pages;  // detail lines per page
};
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class DescriptionLinesTest : public ::testing::TestWithParam<DescriptionCase> {
protected:
    void SetUp() override { ensureApplication(); }

    QVector<PrintedPage> run(int rowsPerPage, DescribedRows& source) {
        const QStringList lines = {
            QStringLiteral("Described rows"),
            QStringLiteral("[HEADER]"),
            QStringLiteral(".PAPERSIZE A4,%1,100").arg(rowsPerPage),
            QStringLiteral(".FONT \"Garuda\",LEFT,10"),
            QStringLiteral(".PSET 0,500"),
            QStringLiteral("T 100,{{&T1}}"),
            QStringLiteral(".TEXT \"Page \"{{PAGE}}"),
            QStringLiteral(".PSET 0,2000"),
            QStringLiteral("[DETAIL]"),
            QStringLiteral(".PSET 0,2000"),
            QStringLiteral("T 100,{{&T11}}"),
            QStringLiteral("N 2000,{{&N1,\"#0\",3}}"),
            QStringLiteral("T 3000,{{&T20}}"),
            QStringLiteral("T 3000,{{&T21}}"),
            QStringLiteral("T 3000,{{&T22}}"),
            QStringLiteral("T 3000,{{&T23}}"),
            QStringLiteral("T 3000,{{&T24}}"),
            QStringLiteral("# x"),
            QStringLiteral("[FOOTER]"),
            QStringLiteral(".PSET 0,9000"),
            QStringLiteral("T 100,{{&T13}}"),
        };
        const QString path = dir.path() + QStringLiteral("/DESC.VOU");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp874::fromUnicode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        f.close();
        FormPrintJob job(path, &source);
        job.setDiagnosticHandler([](const PrintDiagnostic& d) { ADD_FAILURE() << d.text().toStdString(); });
        PageList pages;
        EXPECT_TRUE(job.run(pages));
        return pages.pages;
    }

    QTemporaryDir dir;
};

TEST_P(DescriptionLinesTest, PrintUnderTheirRowAndPage) {
    const DescriptionCase& c = GetParam();
    DescribedRows source(c.cells, c.on);
    const QVector<PrintedPage> pages = run(c.rowsPerPage, source);
    EXPECT_EQ(detailLines(pages), c.pages);
    for (int p = 0; p < pages.size(); ++p) {
        bool header = false, more = false;
        for (const PageOp& op : pages[p].ops) {
            header = header || op.text == QStringLiteral("Page %1").arg(p + 1);
            more = more || op.text.startsWith(QStringLiteral("<<"));
        }
        EXPECT_TRUE(header) << "page " << p + 1;
        EXPECT_EQ(more, p + 1 < pages.size()) << "page " << p + 1;
    }
}

const QStringList kNone;

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionLinesTest,
    ::testing::Values(DescriptionCase{"OffPrintsTheRowsAlone", 7, false, {{"a", "b"}, kNone}, {{"ROW1|1", "ROW2|2"}}},
                      // Blank cells print no line; a cell past the fifth is not a description line.
                      DescriptionCase{"BlankCellsAreSkipped",
                                      7,
                                      true,
                                      {{" a ", "   ", "", "b", "", "sixth"}, kNone},
                                      {{"ROW1|1", "a", "b", "ROW2|2"}}},
                      DescriptionCase{
                          "ARowAndItsLinesFillThePageExactly", 3, true, {{"a", "b"}}, {{"ROW1|1", "a", "b"}}},
                      // Two lines left on the page and a row of three: the row goes to the next page.
                      DescriptionCase{"ARowThatDoesNotFitMovesWithItsLines",
                                      4,
                                      true,
                                      {{"a"}, {"x", "y"}},
                                      {{"ROW1|1", "a"}, {"ROW2|2", "x", "y"}}},
                      // Five lines on pages of three: the block starts a page and runs over.
                      DescriptionCase{"ABlockLongerThanAPageBreaksInside",
                                      3,
                                      true,
                                      {kNone, {"d1", "d2", "d3", "d4"}, kNone},
                                      {{"ROW1|1"}, {"ROW2|2", "d1", "d2"}, {"d3", "d4", "ROW3|3"}}},
                      // On a page that holds no line yet the block starts at once: no empty page.
                      DescriptionCase{"ALongBlockOnAFreshPageLeavesNoEmptyPage",
                                      3,
                                      true,
                                      {{"d1", "d2", "d3", "d4"}},
                                      {{"ROW1|1", "d1", "d2"}, {"d3", "d4"}}}),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) { return info.param.name; });

TEST_F(DescriptionLinesTest, TheFooterSeesTheRowSlotsEmptied) {
    DescribedRows on({{"a"}}, true), off({{"a"}}, false);
    for (auto* source : {&on, &off}) {
        const QVector<PrintedPage> pages = run(7, *source);
        QString footer;
        for (const PageOp& op : pages.last().ops)
            if (op.from.y() >= 9000) footer = op.text;
        EXPECT_EQ(footer, source == &on ? QStringLiteral("END") : QStringLiteral("ENDROW1"));
    }
}

}  // namespace
