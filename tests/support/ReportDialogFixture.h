#pragma once
// A company with the report windows registered and the remembered report options cleared,
// and one report dialog at a time driven through its own buttons: its preview's document
// and caption are kept instead of shown.
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "db/clsDatabase.h"
#include "reportengine/ReportDialog.h"
#include "reportengine/ReportViewer.h"
#include "reports/ReportWindows.h"
#include "session/MenuRegistry.h"
#include "support/CompanyDbFixture.h"
#include "support/ModalAnswers.h"
#include "widgets/modCommonDlg.h"

#include <QMap>
#include <QPushButton>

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
