// The banded engine on small layouts, read back from the recorded pages.
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/Utf8.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportOutput.h"
#include "reportengine/ReportRunner.h"
#include "reportengine/ReportViewer.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/QuerySource.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace rpt;

namespace {

ReportRows makeRows(const QStringList& cols, const QVector<QVector<QVariant>>& data) {
    ReportRows r(cols);
    for (const auto& row : data) r.append(row);
    return r;
}

// Every row of the query, read as a report reads them, kept in memory.
ReportRows rowsInMemory(Connection& conn, const ReportQuery& query) {
    QueryRows source(conn, query);
    ReportRows rows(source.columns());
    QVector<QVariant> row;
    while (source.next(row)) rows.append(row);
    return rows;
}

// A two-level listing: region > city > rows, with counts and sums kept in the engine
// and a log of every event.
class GroupReport : public Report {
public:
    GroupReport() {
        layout.name = QStringLiteral("Test");
        layout.pageHeader.height = 300;
        layout.pageHeader.field(QStringLiteral("pageNo"), {0, 0, 500, 300}).page = PageSummary::PageNumber;
        layout.pageHeader.field(QStringLiteral("pages"), {600, 0, 500, 300}).page = PageSummary::PageCount;
        Group& region =
            layout.addGroup(QStringLiteral("region"), QStringLiteral("RegionHeader"), QStringLiteral("RegionFooter"));
        region.header.height = 300;
        region.header.field(QStringLiteral("regionName"), {0, 0, 2000, 300}, QStringLiteral("region"));
        region.footer.height = 300;
        region.footer.field(QStringLiteral("regionSum"), {0, 0, 2000, 300}, QStringLiteral("amount"))
            .fmt(QStringLiteral("#,##0.00;(#,##0.00)"))
            .summed(SumScope::Group);
        region.footer.field(QStringLiteral("regionCount"), {2000, 0, 500, 300});
        Group& city =
            layout.addGroup(QStringLiteral("city"), QStringLiteral("CityHeader"), QStringLiteral("CityFooter"));
        city.header.height = 300;
        city.header.field(QStringLiteral("cityName"), {200, 0, 2000, 300}, QStringLiteral("city"));
        city.footer.height = 300;
        city.footer.field(QStringLiteral("citySum"), {0, 0, 2000, 300}, QStringLiteral("amount"))
            .fmt(QStringLiteral("#,##0.00"))
            .summed(SumScope::Group);
        layout.detail.height = 300;
        layout.detail.field(QStringLiteral("name"), {400, 0, 2000, 300}, QStringLiteral("name"));
        layout.detail.field(QStringLiteral("amount"), {2400, 0, 1500, 300}, QStringLiteral("amount"))
            .fmt(QStringLiteral("#,##0.00;(#,##0.00)"));
        layout.reportFooter.height = 300;
        layout.reportFooter.field(QStringLiteral("total"), {0, 0, 2000, 300}, QStringLiteral("amount"))
            .fmt(QStringLiteral("#,##0.00"))
            .summed(SumScope::Report);
    }
    void reportStart() override { events << QStringLiteral("start"); }
    void format(SectionRun& s) override {
        events << s.name() + (s.hasRow() ? QString() : QStringLiteral("(no row)"));
        if (s.name() == QLatin1String("RegionHeader")) regionCount = 0;
        if (s.name() == QLatin1String("Detail")) {
            ++regionCount;
            if (hideName.size() && s.text(QStringLiteral("name")) == hideName) s.cancel();
        }
        if (s.name() == QLatin1String("RegionFooter")) s.setValue(QStringLiteral("regionCount"), regionCount);
        if (s.name() == QLatin1String("CityFooter") && hideCityFooter) s.cancel();
    }
    void reportEnd() override { events << QStringLiteral("end"); }

    QStringList events;
    int regionCount = 0;
    QString hideName;
    bool hideCityFooter = false;
};

ReportRows regionRows() {
    return makeRows(
        {QStringLiteral("region"), QStringLiteral("city"), QStringLiteral("name"), QStringLiteral("amount")},
        {{u8("เหนือ"), u8("เชียงใหม่"), QStringLiteral("a"), QStringLiteral("0.10")},
         {u8("เหนือ"), u8("เชียงใหม่"), QStringLiteral("b"), QStringLiteral("0.20")},
         {u8("เหนือ"), u8("ลำปาง"), QStringLiteral("c"), QVariant()},
         {u8("ใต้"), u8("ภูเก็ต"), QStringLiteral("d"), QStringLiteral("-1000.35")}});
}

QStringList textsOf(const ReportDocument& doc, const QString& item) {
    QStringList out;
    for (const DrawOp& op : doc.opsOf(item)) out << op.text;
    return out;
}

}  // namespace

class ReportEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
};

TEST_F(ReportEngineTest, GroupBreaksRaiseEventsInOrderAndKeepExactSums) {
    GroupReport r;
    const ReportRows rows = regionRows();
    ReportEngine e(r, rows);
    const ReportDocument doc = e.run();
    EXPECT_EQ(r.events, (QStringList{"start",
                                     "ReportHeader",
                                     "PageHeader",
                                     "RegionHeader",
                                     "CityHeader",
                                     "Detail",
                                     "Detail",
                                     "CityFooter",
                                     "CityHeader",
                                     "Detail",
                                     "CityFooter",
                                     "RegionFooter",
                                     "RegionHeader",
                                     "CityHeader",
                                     "Detail",
                                     "CityFooter(no row)",
                                     "RegionFooter(no row)",
                                     "ReportFooter(no row)",
                                     "PageFooter",
                                     "end"}));
    EXPECT_EQ(textsOf(doc, "regionName"), (QStringList{u8("เหนือ"), u8("ใต้")}));
    EXPECT_EQ(textsOf(doc, "cityName"), (QStringList{u8("เชียงใหม่"), u8("ลำปาง"), u8("ภูเก็ต")}));
    // Sums in the fixed-point type: 0.1 + 0.2 is 0.30 exactly; a NULL amount adds 0.
    EXPECT_EQ(textsOf(doc, "citySum"), (QStringList{"0.30", "0.00", "-1,000.35"}));
    EXPECT_EQ(textsOf(doc, "regionSum"), (QStringList{"0.30", "(1,000.35)"}));
    EXPECT_EQ(textsOf(doc, "regionCount"), (QStringList{"3", "1"}));
    EXPECT_EQ(textsOf(doc, "total"), QStringList{"-1,000.05"});
    EXPECT_EQ(doc.opsOf("total").first().value.value<Decimal>(), *Decimal::parse(QStringLiteral("-1000.05")));
    EXPECT_EQ(textsOf(doc, "amount"), (QStringList{"0.10", "0.20", "", "(1,000.35)"}));
}

// Sums whose rows add up past an amount's 18 digits, each row within its column: the
// engine's sums and a layout's own hold them whole; what not even a sum holds refuses the
// report naming the group it was met in, never a 0 or a row left out.
TEST_F(ReportEngineTest, SumsPastEighteenDigitsPrintWholeAndPastASumsRangeRefuseNamingTheGroup) {
    const ReportRows rows = makeRows(
        {QStringLiteral("region"), QStringLiteral("city"), QStringLiteral("name"), QStringLiteral("amount")},
        {{u8("เหนือ"), u8("เชียงใหม่"), QStringLiteral("a"), QStringLiteral("87654321098765.4300")},
         {u8("เหนือ"), u8("เชียงใหม่"), QStringLiteral("b"), QVariant::fromValue(*Decimal::parse(u"99999999999999.99"))},
         {u8("เหนือ"), u8("ลำปาง"), QStringLiteral("c"), QByteArray("187654321098765.42")},
         {u8("ใต้"), u8("ภูเก็ต"), QStringLiteral("d"), QVariant(qlonglong(-9000000000000000000LL))}});
    GroupReport r;
    ReportEngine e(r, rows);
    const ReportDocument doc = e.run();
    EXPECT_EQ(textsOf(doc, "citySum"),
              (QStringList{"187,654,321,098,765.42", "187,654,321,098,765.42", "-9,000,000,000,000,000,000.00"}));
    EXPECT_EQ(textsOf(doc, "regionSum"), (QStringList{"375,308,642,197,530.84", "(9,000,000,000,000,000,000.00)"}));
    EXPECT_EQ(textsOf(doc, "total"), QStringList{"-8,999,624,691,357,802,469.16"});
    // The pages keep the sum's value whole for the outputs that take values (a workbook's cells).
    EXPECT_EQ(decimalOf(doc.opsOf(QStringLiteral("total")).value(0).value),
              DecimalSum::parse(u"-8999624691357802469.16"));
    EXPECT_EQ(textsOf(doc, "amount").value(2), QStringLiteral("187,654,321,098,765.42"));

    // A figure no sum holds, met on the last row.
    ReportRows past = rows;
    past.append({u8("ใต้"), u8("หาดใหญ่"), QStringLiteral("e"), QStringLiteral("1") + QString(40, u'0')});
    GroupReport refused;
    ReportEngine stopped(refused, past);
    try {
        stopped.run();
        ADD_FAILURE() << "the report ran";
    } catch (const UserFault& f) {
        EXPECT_EQ(f.number(), SvError::Overflow);
        EXPECT_TRUE(f.description().startsWith(u8("ออกรายงานไม่ได้ เพราะตัวเลขของ ใต้ / หาดใหญ่ ")))
            << f.description().toStdString();
    }
    // So is a layout's own sum that passes the range.
    class OwnSum : public GroupReport {
    public:
        void format(SectionRun& s) override {
            if (s.kind() == SectionKind::Detail && s.hasRow()) own += amountOf(s.value(QStringLiteral("amount"))) * big;
        }
        DecimalSum own;
        DecimalSum big = *DecimalSum::parse(QStringLiteral("1") + QString(18, u'0'));
    } own;
    ReportEngine ownRun(own, rows);
    EXPECT_THROW(ownRun.run(), UserFault);
}

// A report finds a band's items by their names case-blind, the first of two names alike, a
// Thai name among them too, and is told of a name the band does not have.
TEST_F(ReportEngineTest, ItemsAreFoundByTheirNamesCaseBlind) {
    class Named : public Report {
    public:
        Named(bool thai) {
            layout.name = QStringLiteral("Named");
            layout.detail.height = 300;
            layout.detail.label(QStringLiteral("txtAmount"), {0, 0, 1000, 300}, QStringLiteral("a"));
            layout.detail.label(QStringLiteral("TXTAMOUNT"), {1000, 0, 1000, 300}, QStringLiteral("b"));
            layout.detail.label(thai ? u8("ช่อง") : QStringLiteral("other"), {2000, 0, 1000, 300}, QStringLiteral("c"));
        }
        QStringList seen;
        void format(SectionRun& s) override {
            if (s.kind() != SectionKind::Detail) return;
            s.setText(QStringLiteral("txtamount"), QStringLiteral("first"));
            seen << s.itemText(QStringLiteral("TxtAmount")) << s.itemText(QStringLiteral("TXTAMOUNT"));
            try {
                s.setVisible(QStringLiteral("txtAmounts"), false);
                seen << QStringLiteral("found");
            } catch (const SvError&) {
                seen << QStringLiteral("none");
            }
        }
    };
    for (const bool thai : {false, true}) {
        Named r(thai);
        const ReportDocument doc = ReportEngine(r, makeRows({QStringLiteral("x")}, {{1}})).run();
        EXPECT_EQ(r.seen, (QStringList{"first", "first", "none"})) << thai;
        EXPECT_EQ(doc.texts(0).mid(0, 2), (QStringList{"first", "b"})) << thai;
    }
}

TEST_F(ReportEngineTest, CancelledSectionsAreFormattedButNotPrinted) {
    GroupReport r;
    r.hideName = QStringLiteral("b");
    r.hideCityFooter = true;
    const ReportRows rows = regionRows();
    const ReportDocument doc = ReportEngine(r, rows).run();
    EXPECT_EQ(textsOf(doc, "name"), (QStringList{"a", "c", "d"}));
    // The hidden footers still ran their events, and the hidden row still counts.
    EXPECT_EQ(r.events.count("CityFooter") + r.events.count("CityFooter(no row)"), 3);
    EXPECT_TRUE(textsOf(doc, "citySum").isEmpty());
    EXPECT_EQ(textsOf(doc, "regionCount"), (QStringList{"3", "1"}));
    EXPECT_EQ(textsOf(doc, "regionSum"), (QStringList{"0.30", "(1,000.35)"}));
}

TEST_F(ReportEngineTest, PagesBreakAndNumberThemselvesPageNOfM) {
    GroupReport r;
    r.layout.paperHeight = 720 * 2 + 300 * 10;  // room for the page header and nine bands
    QVector<QVector<QVariant>> data;
    for (int i = 0; i < 40; ++i)
        data.append({QStringLiteral("R"), QStringLiteral("C"), QString::number(i), QStringLiteral("1")});
    const ReportRows rows = makeRows({"region", "city", "name", "amount"}, data);
    const ReportDocument doc = ReportEngine(r, rows).run();
    ASSERT_GT(doc.pageCount(), 4);
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList t = doc.texts(p);
        EXPECT_EQ(t.value(0), QString::number(p + 1));
        EXPECT_EQ(t.value(1), QString::number(doc.pageCount()));
    }
    // Every band lies inside the page's margins.
    for (int p = 0; p < doc.pageCount(); ++p) {
        const PageRef page = doc.page(p);
        for (const DrawOp& op : page->ops) EXPECT_LE(op.rect.bottom(), doc.pageHeight - doc.margins.bottom + 1);
    }
    EXPECT_EQ(textsOf(doc, "name").size(), 40);
    EXPECT_EQ(textsOf(doc, "total"), QStringList{"40.00"});
}

TEST_F(ReportEngineTest, CanGrowFieldsPushTheNextBandDown) {
    Report r;
    r.layout.detail.height = 600;
    r.layout.detail.field(QStringLiteral("note"), {0, 0, 1500, 600}, QStringLiteral("note")).grow();
    r.layout.detail.field(QStringLiteral("fixed"), {1600, 0, 1500, 600}, QStringLiteral("note"));
    const QString longText = u8("ข้อความยาวมาก ที่ต้องตัดขึ้นบรรทัดใหม่ หลายบรรทัด ") + QString(10, u'x') +
                             QStringLiteral(" more words that wrap again and again");
    const ReportRows rows = makeRows({"note"}, {{longText}, {QStringLiteral("short")}, {QStringLiteral("last")}});
    const ReportDocument doc = ReportEngine(r, rows).run();
    const QVector<DrawOp> notes = doc.opsOf("note");
    ASSERT_EQ(notes.size(), 3);
    EXPECT_GT(notes[0].rect.height(), 600);
    EXPECT_TRUE(notes[0].wrap);
    EXPECT_DOUBLE_EQ(notes[1].rect.top(), notes[0].rect.bottom());
    EXPECT_DOUBLE_EQ(notes[2].rect.top() - notes[1].rect.top(), 600);  // a short text keeps the height
    const QVector<DrawOp> fixed = doc.opsOf("fixed");
    EXPECT_DOUBLE_EQ(fixed[0].rect.height(), 600);
}

TEST_F(ReportEngineTest, NewPageAfterAGroupOnlyWhenMoreRowsFollowAndNoRowsGiveFootersOnly) {
    class PerGroup : public GroupReport {
        void format(SectionRun& s) override {
            GroupReport::format(s);
            if (s.name() == QLatin1String("RegionFooter")) s.setNewPageAfter(s.hasRow());
        }
    } r;
    const ReportRows rows = regionRows();
    const ReportDocument doc = ReportEngine(r, rows).run();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(doc.texts(1).contains(u8("ใต้")));
    EXPECT_TRUE(doc.texts(1).contains(QStringLiteral("-1,000.05")));  // report footer with the last group

    GroupReport empty;
    const ReportRows none = makeRows({"region", "city", "name", "amount"}, {});
    const ReportDocument d2 = ReportEngine(empty, none).run();
    EXPECT_EQ(d2.pageCount(), 1);
    EXPECT_EQ(empty.events, (QStringList{"start", "ReportHeader(no row)", "PageHeader(no row)", "ReportFooter(no row)",
                                         "PageFooter(no row)", "end"}));
    EXPECT_EQ(textsOf(d2, "total"), QStringList{"0.00"});
}

TEST_F(ReportEngineTest, SlicedRunsGiveTheSamePagesAndCanBeCancelled) {
    GroupReport a, b, c;
    QVector<QVector<QVariant>> data;
    for (int i = 0; i < 500; ++i)
        data.append({QString::number(i / 100), QString::number(i / 10), QString::number(i), QStringLiteral("0.01")});
    const ReportRows rows = makeRows({"region", "city", "name", "amount"}, data);
    const ReportDocument whole = ReportEngine(a, rows).run();
    ReportEngine sliced(b, rows);
    sliced.start();
    int steps = 0;
    while (!sliced.step(7)) ++steps;
    EXPECT_GT(steps, 50);
    const ReportDocument parts = sliced.takeDocument();
    ASSERT_EQ(parts.pageCount(), whole.pageCount());
    for (int p = 0; p < whole.pageCount(); ++p) EXPECT_EQ(parts.texts(p), whole.texts(p));
    EXPECT_EQ(textsOf(whole, "total"), QStringList{"5.00"});

    ReportEngine stopped(c, rows);
    stopped.step(50);
    stopped.cancel();
    EXPECT_TRUE(stopped.finished());
    const ReportDocument cut = stopped.takeDocument();
    EXPECT_TRUE(cut.cancelled);
    EXPECT_EQ(c.events.last(), QStringLiteral("end"));
}

struct FormatCase {
    QVariant value;
    const char* pattern;
    const char* shown;
};

class ReportFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ReportFormatTest, ShowsTheValueUnderItsPattern) {
    EXPECT_EQ(formatValue(GetParam().value, QString::fromUtf8(GetParam().pattern)).toStdString(),
              std::string(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, ReportFormatTest,
    ::testing::Values(
        FormatCase{QVariant::fromValue(*Decimal::parse(u"1234567.891")), "#,##0.00;(#,##0.00)", "1,234,567.89"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"-1234.5")), "#,##0.00;(#,##0.00)", "(1,234.50)"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"-1234.5")), "#,##0.00", "-1,234.50"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"-0.004")), "#,##0.00", "0.00"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"0.005")), "#,##0.00", "0.01"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"999.995")), "#,##0.00", "1,000.00"},
        FormatCase{QVariant(QStringLiteral("12.5")), "#,##0.00", "12.50"}, FormatCase{QVariant(7), "##0", "7"},
        FormatCase{QVariant(0), "##0", "0"}, FormatCase{QVariant(0), "#,###", ""}, FormatCase{QVariant(0), "0", "0"},
        FormatCase{QVariant(2147483647), "0", "2147483647"},
        FormatCase{QVariant(QStringLiteral("abc")), "#,##0.00", "abc"}, FormatCase{QVariant(), "#,##0.00", ""},
        FormatCase{QVariant(QTime(9, 7)), "HH:mm", "09:07"}, FormatCase{QVariant(QTime(14, 5)), "HH:mm", "14:05"},
        FormatCase{QVariant(QDate(2006, 3, 5)), "yyyy-MM-dd", "2006-03-05"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"5")), "\"Rate \"0.0\"%\"", "\"Rate \"5.0\"%\""},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"0")), "#,##0.00;-#,##0.00;", ""},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"-0.004")), "#,##0.00;(#,##0.00)", "(0.00)"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"-1234567.5")), "#,##0;-#,##0;", "-1,234,568"},
        FormatCase{QVariant(7), "0000", "0007"}, FormatCase{QVariant(1234567), "#,##0000000", "1,234,567"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"12.34567")), "0.000000", "12.3457"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"1234")), "฿#,##0.00 บาท", "฿1,234.00 บาท"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"0.5")), "#.00", ".50"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"0.4")), "#", ""},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"-0.4")), "#,##0", "0"},
        FormatCase{QVariant::fromValue(*Decimal::parse(u"99999999999999.9999")), "#,##0.000",
                   "100,000,000,000,000.000"},
        // Sums past an amount's 18 digits, as the engines give them and as the layouts keep them.
        FormatCase{QVariant(QStringLiteral("187654321098765.4200")), "#,##0.00;(#,##0.00)", "187,654,321,098,765.42"},
        FormatCase{QVariant(QByteArray("-187654321098765.42")), "#,##0.00;(#,##0.00)", "(187,654,321,098,765.42)"},
        FormatCase{QVariant::fromValue(*DecimalSum::parse(u"-187654321098765.425")), "#,##0.00",
                   "-187,654,321,098,765.43"},
        FormatCase{QVariant::fromValue(*DecimalSum::parse(u"187654321098765.42")), "", "187654321098765.42"},
        FormatCase{QVariant(qlonglong(9223372036854775807LL)), "#,##0", "9,223,372,036,854,775,807"},
        FormatCase{QVariant(1e20), "#,##0.00", "100,000,000,000,000,000,000.00"}));

TEST_F(ReportEngineTest, TableOfContentsListsTheGroupsWithTheirPages) {
    class PerGroup : public GroupReport {
        void format(SectionRun& s) override {
            GroupReport::format(s);
            if (s.name() == QLatin1String("RegionFooter")) s.setNewPageAfter(s.hasRow());
        }
    } r;
    const ReportRows rows = regionRows();
    const ReportDocument doc = ReportEngine(r, rows).run();
    struct Expected {
        QString text;
        int page;
        int level;
    };
    const Expected expected[] = {
        {u8("เหนือ"), 0, 0}, {u8("เชียงใหม่"), 0, 1}, {u8("ลำปาง"), 0, 1}, {u8("ใต้"), 1, 0}, {u8("ภูเก็ต"), 1, 1}};
    const auto contents = doc.contents();
    ASSERT_EQ(contents.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(contents[i].text, expected[i].text);
        EXPECT_EQ(contents[i].page, expected[i].page);
        EXPECT_EQ(contents[i].level, expected[i].level);
    }

    // The viewer's table of contents: hidden until asked for, a click moves to the page.
    ReportViewer v(doc);
    EXPECT_FALSE(v.contentsView->isVisibleTo(&v));
    v.actContents->trigger();
    EXPECT_TRUE(v.contentsView->isVisibleTo(&v));
    ASSERT_EQ(v.contentsView->topLevelItemCount(), 2);
    QTreeWidgetItem* south = v.contentsView->topLevelItem(1);
    EXPECT_EQ(south->text(0), u8("ใต้"));
    EXPECT_EQ(south->childCount(), 1);
    emit v.contentsView->itemClicked(south, 0);
    EXPECT_EQ(v.currentPage(), 1);
    v.actContents->trigger();
    EXPECT_FALSE(v.contentsView->isVisibleTo(&v));
}

// A preview opened on its first page while the rest is built: its table of contents holds
// the groups of every page, and the page printing the page count shows the final count.
TEST_F(ReportEngineTest, APreviewStillBuildingGivesTheWholeContentsAndTheFinalCount) {
    class PerRegion : public GroupReport {
        void format(SectionRun& s) override {
            GroupReport::format(s);
            if (s.name() == QLatin1String("RegionFooter")) s.setNewPageAfter(s.hasRow());
        }
    } r;
    ReportRows rows(
        {QStringLiteral("region"), QStringLiteral("city"), QStringLiteral("name"), QStringLiteral("amount")});
    constexpr int kRegions = 12;
    for (int i = 0; i < kRegions; ++i)
        rows.append(
            {u8("ภาค %1").arg(i, 2, 10, QLatin1Char('0')), u8("เมือง"), QStringLiteral("a"), QStringLiteral("1")});
    QTemporaryDir profiles;
    ReportRunner runner(QStringLiteral("Rep_Test_Contents"), profiles.path());
    runner.sliceRows = 1;
    bool shown = false;
    runner.showViewer = [&](ReportViewer& v) {
        shown = true;
        ASSERT_TRUE(v.building());
        const QImage whileBuilding = v.pageView->pixmap().toImage();
        v.actContents->trigger();
        EXPECT_FALSE(v.building());
        EXPECT_EQ(v.contentsView->topLevelItemCount(), kRegions);
        EXPECT_EQ(v.document().pageCount(), kRegions);
        EXPECT_TRUE(v.pageView->pixmap().toImage() == PageImages(v.document()).image(0, 1.0));
        EXPECT_FALSE(v.pageView->pixmap().toImage() == whileBuilding);
    };
    runner.preview(r, rows, nullptr, QString());
    EXPECT_TRUE(shown);
}

// The viewer's toolbar speaks Thai: no Latin word but the export captions it is given.
TEST_F(ReportEngineTest, TheViewerToolbarSpeaksThai) {
    const ReportRows rows = regionRows();
    GroupReport r;
    ReportViewer v(ReportEngine(r, rows).run());
    const QStringList given = {QStringLiteral("EXCEL"), QStringLiteral("PDF"), QStringLiteral("TXT")};
    const auto english = [](const QString& t) {
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        QString rest = t;
        rest.remove(QStringLiteral("RTF"));  // a file kind's name beside its Thai caption
        return rest.contains(word);
    };
    int captions = 0;
    for (QAction* a : v.toolBar->actions()) {
        if (a->isSeparator() || a->text().isEmpty()) continue;
        SCOPED_TRACE(a->text().toStdString());
        EXPECT_TRUE(given.contains(a->text()) || !english(a->text()));
        ++captions;
    }
    EXPECT_GE(captions, 8);
    EXPECT_EQ(v.actPrinterSetup->text(), u8("ตั้งค่าเครื่องพิมพ์..."));
    EXPECT_EQ(v.actExportRtf->text(), u8("ไฟล์ RTF"));
    EXPECT_EQ(v.actExportXlsx->toolTip(), QStringLiteral("Export to Excel"));
}

// The viewer opens maximised, so that a wide report shows whole with its title bar on the
// screen.
TEST_F(ReportEngineTest, TheViewerOpensMaximised) {
    const ReportRows rows = regionRows();
    GroupReport r;
    ReportViewer v(ReportEngine(r, rows).run());
    EXPECT_TRUE(v.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(v.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// The report read from its query's cursor, on each engine, against the same rows read
// into memory first: the same pages, events and sums; a run cancelled half way.
class ReportCursorTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral(
            "CREATE TABLE sales (region varchar(20), city varchar(20), name varchar(20), amount numeric(18,2))"));
        Transaction tx(conn);
        for (int i = 0; i < kRows; ++i)
            conn.Execute(QStringLiteral("INSERT INTO sales (region, city, name, amount) VALUES (?, ?, ?, ?)"),
                         {u8("ภาค %1").arg(i / 700), u8("เมือง %1").arg(i / 90, 2, 10, QLatin1Char('0')),
                          QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0')),
                          i % 13 == 0 ? QVariant() : QVariant(QStringLiteral("%1.%2").arg(i % 50).arg(i % 100))});
        tx.commit();
    }
    static constexpr int kRows = 2500;
    const ReportQuery query{QStringLiteral("SELECT region, city, name, amount FROM sales WHERE name >= ? "
                                           "ORDER BY region, city, name"),
                            {QStringLiteral("n0000")}};
};

namespace {
// The grouped report with a page header and footer that read their page's row.
class PagedGroupReport : public GroupReport {
public:
    PagedGroupReport() {
        layout.paperHeight = 720 * 2 + 300 * 12;
        layout.pageHeader.field(QStringLiteral("headCity"), {1200, 0, 2000, 300}, QStringLiteral("city"));
        layout.pageHeader.field(QStringLiteral("headName"), {3400, 0, 2000, 300}, QStringLiteral("name"));
        layout.pageFooter.height = 300;
        layout.pageFooter.field(QStringLiteral("footName"), {0, 0, 2000, 300}, QStringLiteral("name"));
    }
    void format(SectionRun& s) override {
        GroupReport::format(s);
        if (s.kind() == SectionKind::PageHeader || s.kind() == SectionKind::PageFooter)
            events << s.name() + QLatin1Char('=') + s.text(QStringLiteral("name"));
    }
};
}  // namespace

TEST_P(ReportCursorTest, TheCursorGivesTheSameDocumentAsTheRowsInMemory) {
    PagedGroupReport fromMemory, fromCursor;
    const ReportRows rows = rowsInMemory(conn, query);
    ASSERT_EQ(rows.count(), kRows);
    const ReportDocument a = ReportEngine(fromMemory, rows).run();
    ReportEngine cursor(fromCursor, std::make_unique<QueryRows>(conn, query));
    ASSERT_TRUE(cursor.hasRows());
    cursor.start();
    while (!cursor.step(97)) {}
    EXPECT_EQ(cursor.rowsDone(), kRows);
    const ReportDocument b = cursor.takeDocument();
    ASSERT_GT(a.pageCount(), 100);
    ASSERT_EQ(b.pageCount(), a.pageCount());
    EXPECT_EQ(fromCursor.events, fromMemory.events);
    for (int p = 0; p < a.pageCount(); ++p) ASSERT_EQ(b.texts(p), a.texts(p)) << "page " << p;
    for (const char* item : {"regionSum", "citySum", "regionCount", "total", "footName", "headCity"})
        EXPECT_EQ(textsOf(b, item), textsOf(a, item)) << item;
    // The page footer of the second page reads the row the page started on.
    auto onPage = [&b](int page, const QString& item) {
        for (const DrawOp& op : b.page(page)->ops)
            if (op.itemName == item) return op.text;
        return QStringLiteral("(none)");
    };
    EXPECT_FALSE(onPage(1, QStringLiteral("headName")).isEmpty());
    EXPECT_EQ(onPage(1, QStringLiteral("footName")), onPage(1, QStringLiteral("headName")));
    // Sums exact over the whole query, the NULL amounts adding nothing.
    DecimalSum sum;
    for (int i = 0; i < rows.count(); ++i) sum += amountOf(rows.value(i, 3));
    EXPECT_EQ(decimalOf(b.opsOf(QStringLiteral("total")).value(0).value), sum);
}

TEST_P(ReportCursorTest, ACancelledRunEndsTheReportAndLeavesTheConnectionUsable) {
    GroupReport r;
    ReportEngine e(r, std::make_unique<QueryRows>(conn, query));
    e.start();
    e.step(300);
    e.cancel();
    EXPECT_TRUE(e.finished());
    EXPECT_EQ(e.rowsDone(), 300);
    const ReportDocument cut = e.takeDocument();
    EXPECT_TRUE(cut.cancelled);
    EXPECT_EQ(r.events.last(), QStringLiteral("end"));
    EXPECT_FALSE(r.events.contains(QStringLiteral("RegionFooter(no row)")));
    EXPECT_EQ(textsOf(cut, "name").size(), 300);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), kRows);

    // No row: the run says so before any event.
    GroupReport none;
    ReportEngine empty(none, std::make_unique<QueryRows>(conn, ReportQuery{query.sql, {QStringLiteral("z")}}));
    EXPECT_FALSE(empty.hasRows());
    EXPECT_TRUE(none.events.isEmpty());
}

// A preview closed half-way lets go of its read at once: the engine stops sending rows
// instead of the driver fetching the rest (here each later row takes a minute).
TEST_P(ReportCursorTest, AReadLetGoOfHalfWayDoesNotWaitForTheRest) {
    if (conn.engine() != DbEngine::PostgreSQL) GTEST_SKIP() << "SQLite reads no rows ahead";
    QElapsedTimer clock;
    {
        QueryRows rows(conn, ReportQuery{QStringLiteral("SELECT g, repeat('x', 20000), pg_sleep(CASE WHEN g > 4 THEN "
                                                        "60 ELSE 0 END) FROM generate_series(1, 8) g"),
                                         {}});
        QVector<QVariant> row;
        ASSERT_TRUE(rows.next(row));
        EXPECT_EQ(row.value(0).toInt(), 1);
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

TEST_P(ReportCursorTest, ThePreviewShowsItsFirstPageBeforeTheRestIsReadAndNoRowSaysSo) {
    ScopedAnswers answering;
    PagedGroupReport r;
    ReportRunner runner(QStringLiteral("Rep_Test_Cursor"), tempPath());
    runner.sliceRows = 100;
    bool building = false;
    int firstShown = 0, whole = 0;
    QStringList eventsAtShow;
    runner.showViewer = [&](ReportViewer& v) {
        building = v.building();
        firstShown = v.pageBox->maximum();
        eventsAtShow = r.events;
        whole = v.document().pageCount();
    };
    EXPECT_TRUE(runner.showReport(r, conn, query, OutputChoice{}, nullptr, QString()));
    EXPECT_TRUE(building);
    EXPECT_EQ(firstShown, 1);
    // Only the rows of the first page had been run when it was shown.
    EXPECT_FALSE(eventsAtShow.contains(QStringLiteral("end")));
    EXPECT_LT(eventsAtShow.count(QStringLiteral("Detail")), 20);
    EXPECT_GT(whole, 100);
    EXPECT_EQ(r.events.count(QStringLiteral("Detail")), kRows);

    QStringList prompts;
    answering.msgBox([&](const QString& prompt, MsgStyle, const QString&) {
        prompts << prompt;
        return MsgAnswer::Ok;
    });
    PagedGroupReport none;
    bool shown = false;
    runner.showViewer = [&](ReportViewer&) { shown = true; };
    EXPECT_FALSE(runner.showReport(none, conn, ReportQuery{query.sql, {QStringLiteral("z")}}, OutputChoice{}, nullptr,
                                   QString()));
    answering.msgBox(nullptr);
    EXPECT_FALSE(shown);
    EXPECT_EQ(prompts, QStringList{kNothingToPrint});
    EXPECT_TRUE(none.events.isEmpty());
}

// A preview whose rows the engine must sort before the first (2,500,000 of them here) keeps
// the window alive while it waits: its meter's cancel stops the statement and shows nothing,
// no word said; left alone, the window opens on the first page.
TEST_P(ReportCursorTest, APreviewWaitingForItsSortedRowsKeepsTheWindowAliveAndItsCancelStopsIt) {
    ScopedAnswers answering;
    QStringList prompts;
    answering.msgBox([&](const QString& prompt, MsgStyle, const QString&) {
        prompts << prompt;
        return MsgAnswer::Ok;
    });
    const QString numbers = isPg() ? QStringLiteral("SELECT g AS x FROM generate_series(1, 1000) g")
                                   : QStringLiteral(
                                         "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
                                         "1000) SELECT x FROM n");
    const ReportQuery sorted{QStringLiteral("SELECT s.region, s.city, s.name || '-' || CAST(n.x AS varchar(10)) AS "
                                            "name, s.amount FROM sales s CROSS JOIN (%1) n ORDER BY s.region, s.city, "
                                            "3")
                                 .arg(numbers),
                             {}};
    ReportRunner runner(QStringLiteral("Rep_Test_Cursor"), tempPath());
    QWidget parent;
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "left alone");
        PagedGroupReport r;
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++ticks == 1 && cancel)
                for (QProgressDialog* meter : parent.findChildren<QProgressDialog*>()) meter->cancel();
        });
        timer.start(1);
        int shownPages = -1;
        runner.showViewer = [&](ReportViewer& v) {
            timer.stop();
            shownPages = v.pageBox->maximum();
        };
        const bool shown = runner.showReport(r, conn, sorted, OutputChoice{}, &parent, QString());
        timer.stop();
        EXPECT_GE(ticks, 1);
        EXPECT_EQ(shown, !cancel);
        EXPECT_EQ(shownPages, cancel ? -1 : 1);
        EXPECT_EQ(prompts, QStringList());
        EXPECT_FALSE(conn.longReadOpen());
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), kRows);
    }
}

// The preview's cancel of the rest lets its rows go: the read ends and the connection is
// free for other work at once.
TEST_P(ReportCursorTest, TheCancelOfThePreviewsRestLetsItsRowsGo) {
    PagedGroupReport r;
    ReportRunner runner(QStringLiteral("Rep_Test_Cursor"), tempPath());
    runner.sliceRows = 10;
    bool ran = false;
    runner.showViewer = [&](ReportViewer& v) {
        ran = true;
        ASSERT_TRUE(v.building());
        EXPECT_EQ(conn.longReadOpen(), isPg());
        v.actStop->trigger();
        EXPECT_FALSE(conn.longReadOpen());
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), kRows);
        EXPECT_TRUE(v.stopped());
        EXPECT_LT(r.events.count(QStringLiteral("Detail")), kRows);
    };
    EXPECT_TRUE(runner.showReport(r, conn, query, OutputChoice{}, nullptr, QString()));
    EXPECT_TRUE(ran);
}

// A preview's first read brings the rows its first page can hold; rows that print nothing
// leave the page to be filled by further reads, and the document is the whole report.
TEST_P(ReportCursorTest, APreviewWhoseRowsPrintLessThanAPageReadsOnUntilEachPageIsFull) {
    class Sparse : public PagedGroupReport {
    public:
        void format(SectionRun& s) override {
            PagedGroupReport::format(s);
            if (s.kind() == SectionKind::Detail && s.text(QStringLiteral("name")).right(1).toInt() % 5 != 0) s.cancel();
        }
    };
    Sparse fromMemory, previewed;
    ASSERT_GT(rowsOnFirstPage(previewed.layout), 0);
    const ReportDocument all = ReportEngine(fromMemory, rowsInMemory(conn, query)).run();
    ASSERT_GT(all.pageCount(), 10);
    ReportRunner runner(QStringLiteral("Rep_Test_Cursor"), tempPath());
    runner.sliceRows = 100;
    int pages = 0;
    QStringList firstPage;
    runner.showViewer = [&](ReportViewer& v) {
        const ReportDocument& doc = v.document();
        pages = doc.pageCount();
        for (int p = 0; p < qMin(pages, all.pageCount()); ++p) EXPECT_EQ(doc.texts(p), all.texts(p)) << "page " << p;
    };
    EXPECT_TRUE(runner.showReport(previewed, conn, query, OutputChoice{}, nullptr, QString()));
    EXPECT_EQ(pages, all.pageCount());
    EXPECT_EQ(previewed.events, fromMemory.events);
}

TEST_P(ReportCursorTest, AStatementRunMidReadNeverGivesAShortReport) {
    // A format event that reads the database while the report's rows are being read.
    class Reading : public GroupReport {
    public:
        explicit Reading(Connection& c) : conn(c) {}
        void format(SectionRun& s) override {
            GroupReport::format(s);
            if (s.name() == QLatin1String("Detail") && ++details == 10)
                seen = conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt();
        }
        Connection& conn;
        int details = 0, seen = 0;
    } r(conn);
    ReportEngine e(r, std::make_unique<QueryRows>(conn, query));
    e.start();
    // SQLite reads on; PostgreSQL's client library drops the rest of the result, and the
    // read says so instead of ending the report early.
    if (isPg()) {
        EXPECT_THROW(while (!e.step(50)){}, SvError);
    } else {
        while (!e.step(50)) {}
        EXPECT_EQ(e.rowsDone(), kRows);
    }
    EXPECT_EQ(r.seen, kRows);
}

TEST_P(ReportCursorTest, AListReadInIdleTimeWaitsForTheReportsReadToEnd) {
    // A list of the same connection still reading its rows in idle time, as a search
    // window left open behind a report does.
    QuerySource list;
    list.setConnection(&conn);
    list.setBatchSize(50);
    list.setRecordSource(QStringLiteral("SELECT name, amount FROM sales ORDER BY name"));
    list.Refresh();
    ASSERT_FALSE(list.IsComplete());
    PagedGroupReport r;
    ReportEngine e(r, std::make_unique<QueryRows>(conn, query));
    e.start();
    while (!e.step(25)) QApplication::processEvents();
    EXPECT_EQ(e.rowsDone(), kRows);
    // The list reads on once the report's rows are read.
    QElapsedTimer t;
    t.start();
    while (!list.IsComplete() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(list.IsComplete());
    EXPECT_EQ(list.FetchedCount(), kRows);
}

TEST_P(ReportCursorTest, StoredDatesPrintAsDatesOnEitherEngine) {
    conn.Execute(
        QStringLiteral("CREATE TABLE docs (docno varchar(20), docdate date, stamp timestamp, note varchar(20))"));
    conn.Execute(QStringLiteral("INSERT INTO docs (docno, docdate, stamp, note) VALUES (?, ?, ?, ?), (?, ?, ?, ?)"),
                 {QStringLiteral("D1"), QVariant(), QVariant(), QStringLiteral("2024-13-45"), QStringLiteral("D2"),
                  QDate(2024, 2, 29), QDateTime(QDate(2024, 3, 1), QTime(8, 30)), QStringLiteral("2024-01-05")});
    class Dates : public Report {
    public:
        Dates() {
            layout.detail.height = 300;
            layout.detail.field(QStringLiteral("no"), {0, 0, 1000, 300}, QStringLiteral("docno"));
            layout.detail.field(QStringLiteral("date"), {1000, 0, 1500, 300}, QStringLiteral("docdate"));
            layout.detail.field(QStringLiteral("stamp"), {2500, 0, 2500, 300}, QStringLiteral("stamp"))
                .fmt(QStringLiteral("dd/MM/yyyy HH:mm"));
            layout.detail.field(QStringLiteral("note"), {5000, 0, 1500, 300}, QStringLiteral("note"));
        }
    } r;
    const ReportDocument doc =
        ReportEngine(
            r,
            std::make_unique<QueryRows>(
                conn, ReportQuery{QStringLiteral("SELECT docno, docdate, stamp, note FROM docs ORDER BY docno"), {}}))
            .run();
    const QVector<DrawOp> dates = doc.opsOf(QStringLiteral("date"));
    ASSERT_EQ(dates.size(), 2);
    EXPECT_EQ(dates[0].text, QString());
    EXPECT_EQ(dates[1].value.typeId(), QMetaType::QDate);
    EXPECT_EQ(dates[1].text, formatValue(QDate(2024, 2, 29), QString()));
    EXPECT_EQ(doc.opsOf(QStringLiteral("stamp"))[1].text, QStringLiteral("01/03/2024 08:30"));
    // A text column keeps its texts, also one that reads like a date after one that does not.
    const QVector<DrawOp> notes = doc.opsOf(QStringLiteral("note"));
    EXPECT_EQ(notes[0].text, QStringLiteral("2024-13-45"));
    EXPECT_EQ(notes[1].text, QStringLiteral("2024-01-05"));
}

// A report's bound values are only ever values: quotes, backslashes, question marks and
// comment marks in them neither end the text nor take another value's place.
TEST_P(ReportCursorTest, BoundValuesReadBackAsTheyWereGiven) {
    conn.Execute(QStringLiteral("CREATE TABLE notes (note varchar(60), amount numeric(18,2), docdate date)"));
    const QStringList hostile{QStringLiteral("it's"), QStringLiteral("a\\'; DROP TABLE notes; --"),
                              QStringLiteral("why?"), QStringLiteral("$$x$$"),
                              u8("ลูกค้า 'ก'"),         QString()};
    for (const QString& h : hostile)
        conn.Execute(QStringLiteral("INSERT INTO notes (note, amount, docdate) VALUES (?, ?, ?)"),
                     {h.isNull() ? QVariant() : QVariant(h), QStringLiteral("12.50"), QDate(2024, 2, 29)});
    for (const QString& h : hostile) {
        if (h.isNull()) continue;
        QueryRows rows(conn, ReportQuery{QStringLiteral("SELECT note, ? AS echoed, amount FROM notes WHERE note = ? "
                                                        "AND docdate = ? AND amount = ?"),
                                         {h, h, QDate(2024, 2, 29), QStringLiteral("12.50")}});
        QVector<QVariant> row;
        ASSERT_TRUE(rows.next(row)) << h.toStdString();
        EXPECT_EQ(row[0].toString(), h);
        EXPECT_EQ(row[1].toString(), h);
        EXPECT_FALSE(rows.next(row));
    }
    // The marks and the values not pairing off still refuse the statement.
    EXPECT_ANY_THROW(QueryRows(conn, ReportQuery{QStringLiteral("SELECT note FROM notes WHERE note = ? AND note = ?"),
                                                 {QStringLiteral("why?")}}));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM notes")).toInt(), int(hostile.size()));
}

// The same report run again with other values: each run reads its own rows, a run let go
// of half-way leaves nothing for the next, and a view made again between runs is read as
// it now stands. On SQLite the statement stays prepared between the runs.
TEST_P(ReportCursorTest, TheSameReportRunAgainReadsItsOwnRows) {
    const auto names = [this](const QString& from, int upTo) {
        QStringList got;
        QueryRows rows(conn, ReportQuery{query.sql, {from}});
        QVector<QVariant> row;
        while ((upTo < 0 || got.size() < upTo) && rows.next(row)) got << row[2].toString();
        return got;
    };
    struct Run {
        QString from;
        int upTo;  // rows read before the run is let go of; -1 all
        int expect;
    };
    const Run runs[] = {{QStringLiteral("n0000"), -1, kRows}, {QStringLiteral("n2400"), -1, 100},
                        {QStringLiteral("n1000"), 10, 10},    {QStringLiteral("n2490"), -1, 10},
                        {QStringLiteral("z"), -1, 0},         {QStringLiteral("n2000"), 1, 1},
                        {QStringLiteral("n0000"), -1, kRows}};
    names(QStringLiteral("n0000"), 1);
    qint64 prepared = 0;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.from.toStdString());
        const StatementCounts before = conn.statementCounts();
        const QStringList got = names(run.from, run.upTo);
        prepared += (conn.statementCounts() - before).prepared;
        ASSERT_EQ(got.size(), run.expect);
        if (!got.isEmpty()) {
            EXPECT_EQ(got.first(), run.from);
        }
        // Nothing half-read stands in the way of a change.
        conn.Execute(QStringLiteral("UPDATE sales SET city = city WHERE name = ?"), {run.from});
    }
    EXPECT_EQ(prepared, 0);

    // A view made again with other columns between two runs of the same text.
    conn.Execute(QStringLiteral("CREATE VIEW v_sales AS SELECT name, amount FROM sales"));
    const ReportQuery view{QStringLiteral("SELECT * FROM v_sales WHERE name >= ? ORDER BY name"),
                           {QStringLiteral("n2498")}};
    EXPECT_EQ(rowsInMemory(conn, view).columns(), (QStringList{QStringLiteral("name"), QStringLiteral("amount")}));
    conn.Execute(QStringLiteral("DROP VIEW v_sales"));
    conn.Execute(QStringLiteral("CREATE VIEW v_sales AS SELECT region, name FROM sales"));
    const ReportRows again = rowsInMemory(conn, view);
    EXPECT_EQ(again.columns(), (QStringList{QStringLiteral("region"), QStringLiteral("name")}));
    ASSERT_EQ(again.count(), 2);
    EXPECT_EQ(again.value(0, 1).toString(), QStringLiteral("n2498"));
}

// A preview's read, planned for its first rows: the same rows as any other read, past
// each batch it fetches; a statement of the connection run mid-read leaves it reading and
// what it writes stays written; let go of early or read to its end it leaves the
// connection as it found it, and inside a caller's transaction that transaction keeps its
// writes.
TEST_P(ReportCursorTest, APreviewsReadGivesTheSameRowsAndLeavesTheConnectionAsItFoundIt) {
    conn.Execute(QStringLiteral("CREATE TABLE marks (mark varchar(10))"));
    QList<QVector<QVariant>> all;
    {
        QueryRows rows(conn, query);
        QVector<QVariant> row;
        while (rows.next(row)) all << row;
    }
    ASSERT_EQ(all.size(), kRows);
    struct Case {
        bool inTransaction;
        int upTo;         // rows read before the read is let go of; -1 all
        int statementAt;  // a statement run after this many rows; -1 none
    };
    const Case cases[] = {{false, -1, -1}, {false, -1, 10},  {false, 150, -1}, {false, 1, -1},
                          {true, -1, 550}, {true, 150, 120}, {true, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("in transaction %1, up to %2, statement at %3")
                         .arg(c.inTransaction)
                         .arg(c.upTo)
                         .arg(c.statementAt)
                         .toStdString());
        conn.Execute(QStringLiteral("DELETE FROM marks"));
        if (c.inTransaction) {
            conn.BeginTrans();
            conn.Execute(QStringLiteral("INSERT INTO marks (mark) VALUES (?)"), {QStringLiteral("caller")});
        }
        QList<QVector<QVariant>> got;
        {
            QueryRows rows(conn, query, ReadFor::FirstRows);
            QVector<QVariant> row;
            while ((c.upTo < 0 || got.size() < c.upTo) && rows.next(row)) {
                got << row;
                if (got.size() == c.statementAt) {
                    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), kRows);
                    conn.Execute(QStringLiteral("INSERT INTO marks (mark) VALUES (?)"), {QStringLiteral("mid-read")});
                }
            }
        }
        EXPECT_EQ(got, c.upTo < 0 ? all : all.mid(0, c.upTo));
        EXPECT_EQ(conn.TransactionLevel(), c.inTransaction ? 1 : 0);
        if (c.inTransaction) conn.CommitTrans();
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM marks")).toInt(),
                  (c.inTransaction ? 1 : 0) + (c.statementAt >= 0 ? 1 : 0));
    }
}

// Reads side by side on one connection, as a merge reads its kinds, each give their own rows
// whole; one planned with its joins as written leaves the caller's planner as it was.
TEST_P(ReportCursorTest, ReadsSideBySideGiveTheirOwnRowsAndLeaveThePlannerAsItWas) {
    const auto setting = [&] {
        return conn.engine() == DbEngine::PostgreSQL
                   ? conn.Scalar(QStringLiteral("SELECT current_setting('join_collapse_limit')")).toString()
                   : QString();
    };
    const QString before = setting();
    conn.BeginTrans();
    ReportQuery low{QStringLiteral("SELECT name FROM sales WHERE name < 'n1250' ORDER BY name"), {}};
    ReportQuery high{QStringLiteral("SELECT s.name FROM sales s JOIN sales t ON t.name = s.name "
                                    "WHERE s.name >= 'n1250' ORDER BY s.name"),
                     {}};
    high.joinsAsWritten = true;
    QStringList got;
    {
        QueryRows a(conn, low, ReadFor::SideBySide), b(conn, high, ReadFor::SideBySide);
        QVector<QVariant> row;
        bool moreA = true, moreB = true;
        while (moreA || moreB) {
            if (moreA && (moreA = a.next(row))) got << row[0].toString();
            if (moreB && (moreB = b.next(row))) got << row[0].toString();
        }
    }
    EXPECT_EQ(got.size(), kRows);
    EXPECT_EQ(got.mid(0, 4), (QStringList{QStringLiteral("n0000"), QStringLiteral("n1250"), QStringLiteral("n0001"),
                                          QStringLiteral("n1251")}));
    EXPECT_EQ(conn.TransactionLevel(), 1);
    EXPECT_EQ(setting(), before);
    conn.CommitTrans();
    EXPECT_EQ(setting(), before);
}

INSTANTIATE_DB_TEST(ReportCursorTest);

// Labels two across: records fill a row left to right, then the next row down; a page
// holds as many rows as fit, and the band after the last record starts under its row.
TEST_F(ReportEngineTest, DetailRecordsTwoAcrossFillARowThenTheNextDown) {
    Report r;
    r.layout.margins = {500, 500, 700, 700};
    r.layout.printWidth = 10000;
    r.layout.detailColumns = 2;
    r.layout.paperHeight = 700 * 2 + 1000 * 2 + 100;  // two rows of records a page
    r.layout.detail.height = 1000;
    r.layout.detail.field(QStringLiteral("name"), {100, 50, 4000, 300}, QStringLiteral("name"));
    r.layout.reportFooter.height = 0;
    r.layout.reportFooter.label(QStringLiteral("end"), {0, 0, 1000, 0}, QStringLiteral("end"));
    QVector<QVector<QVariant>> data;
    for (const char* n : {"a", "b", "c", "d", "e"}) data.append({QLatin1String(n)});
    const ReportRows rows = makeRows({"name"}, data);
    const ReportDocument doc = ReportEngine(r, rows).run();
    ASSERT_EQ(doc.pageCount(), 2);
    struct Place {
        int page;
        double left, top;
    };
    const Place want[] = {{0, 600, 750}, {0, 5600, 750}, {0, 600, 1750}, {0, 5600, 1750}, {1, 600, 750}};
    QVector<DrawOp> got;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const DrawOp& op : doc.page(p)->ops)
            if (op.itemName == QLatin1String("name")) {
                got << op;
                got.last().band = p;
            }
    ASSERT_EQ(got.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(got[i].text.toStdString());
        EXPECT_EQ(got[i].band, want[i].page);
        EXPECT_DOUBLE_EQ(got[i].rect.left(), want[i].left);
        EXPECT_DOUBLE_EQ(got[i].rect.top(), want[i].top);
    }
    // The lone record's row is closed before the footer: it starts under that row.
    const QVector<DrawOp> end = doc.opsOf(QStringLiteral("end"));
    ASSERT_EQ(end.size(), 1);
    EXPECT_DOUBLE_EQ(end[0].rect.top(), 700 + 1000);
}
