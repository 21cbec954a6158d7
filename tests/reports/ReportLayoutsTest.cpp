// Every report layout a dialog can run, on the paper its dialog gives it: each dialog of
// the window registry with its options as they come and each option changed in turn
// (every choice, every check box turned, every item of a combo box), its report built
// over no rows, which prints the page header and the footers.
#include "reportengine/ReportData.h"
#include "session/MenuRegistry.h"
#include "support/LedgerReportFixture.h"
#include "widgets/DateBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace rpt;

namespace {

class ReportLayoutsTest : public LedgerReportTest {
protected:
    // The dialog's reports with its options as they come, each one changed and each two
    // changed together, the options put back after each; null where the dialog refused to run.
    std::vector<std::unique_ptr<Report>> reportsOf(ReportDialog& d) {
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
        std::vector<std::unique_ptr<Report>> out;
        out.push_back(d.reportToRun());
        for (size_t i = 0; i < changes.size(); ++i) {
            const std::function<void()> undo = changes[i].make();
            out.push_back(d.reportToRun());
            for (size_t j = i + 1; j < changes.size(); ++j) {
                if (changes[j].control == changes[i].control) continue;
                const std::function<void()> undoToo = changes[j].make();
                out.push_back(d.reportToRun());
                undoToo();
            }
            undo();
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
    // Each layout once on each paper it is given.
    std::set<QString> built;
    std::map<QString, QStringList> faults;
    for (const QString& name : registeredWindows()) {
        const WindowFactory make = windowFactory(name);
        if (!make) continue;
        std::unique_ptr<QWidget> window(make());
        auto* d = qobject_cast<ReportDialog*>(window.get());
        if (!d) continue;
        d->runner().showViewer = [](ReportViewer&) {};
        for (const std::unique_ptr<Report>& report : reportsOf(*d)) {
            if (!report) continue;
            const Layout& l = report->layout;
            const QString key = QStringLiteral("%1 on %2 x %3%4")
                                    .arg(l.name)
                                    .arg(l.paperWidth, 0, 'f', 0)
                                    .arg(l.paperHeight, 0, 'f', 0)
                                    .arg(l.landscape ? QStringLiteral(" landscape") : QString());
            if (!built.insert(key).second) continue;
            const std::optional<ReportDocument> doc = d->runner().build(*report, ReportRows(), d);
            if (!doc) {
                faults[key] << QStringLiteral("not built");
                continue;
            }
            if (const QStringList off = offThePaper(*doc); !off.isEmpty()) faults[key] = off;
        }
    }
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

}  // namespace

INSTANTIATE_DB_TEST(ReportLayoutsTest);
