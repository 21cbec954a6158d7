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
#include "widgets/modCommonDlg.h"

#include <QPushButton>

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
        gfnSaveFileDialogHook = nullptr;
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

    rpt::ReportDialog* dialog = nullptr;
    rpt::ReportDocument shown;
    QString caption;
};
