// The number look-up of the posting, cancellation and verification windows lists the
// vouchers of its window's fixed test, narrowed by the typed dates and books (bound, so a
// quote in a book code is only a character), through the real range fields.
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "db/DbValue.h"
#include "ledger/LedgerRunWidgets.h"
#include "ledger/frm_Gl_CancelPost.h"
#include "ledger/frm_Gl_Post.h"
#include "ledger/frm_Gl_VerifyData.h"
#include "support/CompanyDbFixture.h"
#include "support/ModalAnswers.h"
#include "widgets/DateBox.h"
#include "widgets/QuerySource.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QPushButton>

#include <functional>
#include <memory>

// Seeds one company with five vouchers and drives the look-up of three ledger windows over them.
// SetUp also installs two answers: one records each message prompt and answers Ok, the other reads
// the search window's rows into a list and cancels it. The test types a range into the window's
// range fields and calls the find handler. The answers run inside that call, so the lists are
// filled when it returns. Both lists are members and must be emptied between cases.
class VoucherLookUpTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a failure or a skip there has
        // to be tested before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
        // JV003 is the one posted voucher, and its date lies between those of the unposted ones.
        // The book O'B brings a quote into the data.
        const struct {
            const char *book, *docno, *date;
            int posted;
        } vouchers[] = {{"JV", "JV001", "2024-01-05", 0},
                        {"JV", "JV002", "2024-02-05", 0},
                        {"PV", "PV001", "2024-01-10", 0},
                        {"JV", "JV003", "2024-01-06", 1},
                        {"O'B", "OB001", "2024-01-07", 0}};
        for (const auto& v : vouchers)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) "
                                        "VALUES ('GL', ?, ?, ?, ?)"),
                         {QString::fromUtf8(v.book), QString::fromUtf8(v.docno),
                          QDate::fromString(QString::fromLatin1(v.date), Qt::ISODate), v.posted});
        m_answers.msgBox([this](const QString& prompt, MsgStyle, const QString&) {
            messages << prompt;
            return MsgAnswer::Ok;
        });
        // All rows are fetched before they are counted, because the source may hold only some of
        // them when the window appears. Column 1 is the voucher number. Cancel closes the window
        // so that the find call can return.
        m_answers.searchWindow([this](frmSearch& w) {
            w.Adodc1->FetchAll();
            for (int r = 0; r < w.Adodc1->FetchedCount(); ++r) listed << textFromDb(w.Adodc1->ValueAt(r, 1));
            w.cmdCancel->click();
        });
    }

    void TearDown() override { CompanyDbTest::TearDown(); }

    // Both lists are declared before m_answers, whose callbacks write to them. Members are
    // destroyed in reverse order, so the callbacks go first.
    QStringList listed;
    QStringList messages;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

TEST_P(VoucherLookUpTest, TheNumberLookUpListsTheVouchersOfTheTypedBooksAndDates) {
    // The three makers return plain widgets, so one table can hold them and the test reaches the
    // fields by their type.
    const std::function<QWidget*()> post = [] { return new frm_Gl_Post; };
    const std::function<QWidget*()> cancel = [] { return new frm_Gl_CancelPost; };
    const std::function<QWidget*()> verify = [] { return new frm_Gl_VerifyData; };
    // Dates may be typed in the Buddhist or the Gregorian year: 2567 is 2024, so the January case
    // keeps JV001 and drops JV002 of 5 February. Verify ignores the posted state and lists JV001
    // and JV003. Cancel from PV finds nothing, since the only posted voucher is in JV.
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        const char *bookFrom, *bookTo, *dateFrom, *dateTo;
        QStringList expect;  // empty: no rows, the window never shows
    } cases[] = {
        {"post, every unposted", post, "", "", "", "", {"JV001", "JV002", "OB001", "PV001"}},
        {"post, one book", post, "JV", "JV", "", "", {"JV001", "JV002"}},
        {"post, one book and a month", post, "JV", "JV", "01/01/2567", "31/01/2567", {"JV001"}},
        {"post, a quote in the book", post, "O'B", "O'B", "", "", {"OB001"}},
        {"cancel, every posted", cancel, "", "", "", "", {"JV003"}},
        {"cancel, books from PV", cancel, "PV", "", "", "", {}},
        {"verify, up to a book and a date", verify, "", "JV", "", "06/01/2024", {"JV001", "JV003"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> w(c.make());
        auto* r = w->findChild<VoucherRangeFields*>();
        ASSERT_NE(r, nullptr);
        r->txtBookID[0]->setText(QString::fromUtf8(c.bookFrom));
        r->txtBookID[1]->setText(QString::fromUtf8(c.bookTo));
        r->txtDocdate[0]->setText(QString::fromLatin1(c.dateFrom));
        r->txtDocdate[1]->setText(QString::fromLatin1(c.dateTo));
        // The fixture lives through all cases, so results of the case before would otherwise be
        // counted again.
        listed.clear();
        messages.clear();
        r->txtDocno_cmdFindClick(0);
        // The order shown by the window is not under test; the expected lists are written in
        // sorted order.
        listed.sort();
        EXPECT_EQ(listed, c.expect);
        // Either rows are listed and no message appears, or the single no-data message appears and
        // nothing is listed.
        EXPECT_EQ(messages, c.expect.isEmpty() ? QStringList{QStringLiteral("ไม่มีข้อมูลให้ค้นหา..")} : QStringList{});
    }
}

INSTANTIATE_DB_TEST(VoucherLookUpTest);
