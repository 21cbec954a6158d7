// Every document window that posts to the ledger starts a new document as its kind's blank
// one, on both engines: "บันทึกบัญชี" ticked, so that the document's voucher is staged, the
// voucher not kept by hand, and no voucher pattern or template chosen; a new document started
// after one left unticked, kept by hand and with a pattern chosen starts so again.
#include "control/Inkfield.h"
#include "documents/bank/BankKinds.h"
#include "documents/cheques/ChequeResultKinds.h"
#include "documents/debts/DebtKinds.h"
#include "documents/debts/Settlement.h"
#include "documents/otherincome/OtherIncomeExpenseKinds.h"
#include "documents/trading/TradingKinds.h"
#include "forms/RecordForm.h"
#include "support/DocumentWindows.h"
#include "trading/TradingForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

class DocumentBlankStateTest : public DocumentWindowTest {
protected:
    // The blank state's ledger choices as the window shows them.
    static void expectBlank(QWidget* w, const char* when) {
        SCOPED_TRACE(when);
        auto* post = w->findChild<QCheckBox*>(QStringLiteral("chkPostGL"));
        ASSERT_NE(post, nullptr);
        EXPECT_TRUE(post->isChecked());
        auto* edit = w->findChild<QCheckBox*>(QStringLiteral("chkEditGL"));
        ASSERT_NE(edit, nullptr);
        EXPECT_FALSE(edit->isChecked());
        if (auto* patterns = w->findChild<QComboBox*>(QStringLiteral("cboSys_Vou"))) {
            EXPECT_TRUE(patterns->currentData().toString().isEmpty()) << patterns->currentText().toStdString();
            EXPECT_TRUE(patterns->currentText().trimmed().isEmpty());
            EXPECT_TRUE(patterns->isEnabled());
        }
        for (const char* name : {"txtUser_Vou", "txtTempID"})
            if (auto* box = w->findChild<Inkfield*>(QLatin1String(name))) {
                EXPECT_TRUE(box->Text().isEmpty()) << name;
            }
    }
};

TEST_P(DocumentBlankStateTest, EveryPostingDocumentStartsPostedWithNoPatternChosen) {
    QStringList windows;
    for (const TradingFormKind& f : tradingFormKinds()) windows << tradingKind(f.kind).windowName;
    for (const DebtKindRow& k : debtKinds()) windows << k.windowName;
    for (Side side : {Side::Sales, Side::Purchase}) windows << settlementKind(side).windowName;
    for (ChequeResultDocKind k : chequeResultKinds()) windows << chequeResultKind(k).windowName;
    for (BankKind k : bankKinds()) windows << bankKind(k).windowName;
    for (const OtherKindRow& k : otherKinds()) windows << k.windowName;
    int patterns = 0;
    for (const QString& name : windows) {
        SCOPED_TRACE(name.toStdString());
        QMdiArea area;
        ASSERT_TRUE(bool(windowFactory(name)));
        auto* form = qobject_cast<RecordForm*>(placeIn(area, name, kRoom1366));
        ASSERT_NE(form, nullptr);
        expectBlank(form, "opened");

        // Unticked, kept by hand, and a pattern chosen where the kind offers a choice: a new
        // document (its changes not kept) is the blank one again.
        form->findChild<QCheckBox*>(QStringLiteral("chkPostGL"))->click();
        form->findChild<QCheckBox*>(QStringLiteral("chkEditGL"))->setChecked(true);
        if (auto* choice = form->findChild<QComboBox*>(QStringLiteral("cboSys_Vou")); choice && choice->count() > 1) {
            choice->setCurrentIndex(1);
            ++patterns;
        }
        msgAnswer = MsgAnswer::No;
        form->cmdAddNew_Click();
        QApplication::processEvents();
        expectBlank(form, "after a new document");
        delete form->parentWidget();
    }
    // The six debt documents offer their patterns.
    EXPECT_EQ(patterns, 6);
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(u'\n').toStdString();
}

INSTANTIATE_DB_TEST(DocumentBlankStateTest);
