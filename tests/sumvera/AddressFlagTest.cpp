// The Thai/English address flag through the upgrade item SP12 on both engines: the address
// views made again, then the flag window, whose run sets every supplier's and customer's
// flag from the province in one transaction and tells the counts per table.
#include "forms/Shell.h"
#include "masters/frm_sys_updateprogram.h"
#include "tools/ToolsFixture.h"
#include "tools/frm_Sys_SetAddressThaiEng.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

class AddressFlagTest : public ToolsTest {
protected:
    // Gives one "id=flag" string per row, sorted by id so that two lists can be compared whole; a
    // NULL flag would leave nothing after the equals sign.
    QStringList flags(const QString& table) {
        QStringList out;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id, thaieng FROM %1 ORDER BY id").arg(table));
        while (q.next()) out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        return out;
    }
};

TEST_P(AddressFlagTest, SP12RebuildsTheViewsThenTheWindowSetsEveryFlag) {
    // Only Bangkok itself is expected as E, whatever its case and surrounding blanks; Thai text, a
    // leading number, an empty or NULL province and an accented first letter all expect T. The
    // quote in the last id would end an SQL literal if it reached a statement unescaped. Keep the
    // rows in id order, because the expected list is built in this order and compared with a
    // sorted query.
    const struct {
        const char* id;
        QVariant province;
        const char* flag;
    } cases[] = {
        {"1", QStringLiteral("Bangkok"), "E"},
        {"2", QStringLiteral(" bangkok "), "E"},
        {"3", QStringLiteral("กรุงเทพมหานคร"), "T"},
        {"4", QStringLiteral("10200 Bangkok"), "T"},
        {"5", QStringLiteral(""), "T"},
        {"6", QVariant(), "T"},
        {"7'Q", QStringLiteral("ÉPINAL"), "T"},
    };
    QStringList expected;
    for (const QString& table : {QStringLiteral("tb_ap_person"), QStringLiteral("tb_ar_person")})
        for (const auto& c : cases)
            // Every row is rewritten: the stored flag is the wrong one to start with.
            rowWith(table, {{QStringLiteral("id"), QLatin1String(c.id)},
                            {QStringLiteral("province"), c.province},
                            {QStringLiteral("thaieng"), QLatin1String(*c.flag == 'E' ? "T" : "E")}});
    for (const auto& c : cases) expected << QLatin1String(c.id) + QLatin1Char('=') + QLatin1String(c.flag);
    // With the view gone beforehand, finding it after the run proves that the run made it again.
    dropView(QStringLiteral("v_ap_label"));

    QStringList shown;
    // Stands in for the modal loop: it notes each window's name and presses OK on the flag window,
    // so the run takes place inside the click on cmdOK below.
    const ModalRunner runner = [&shown](QWidget& w) {
        shown << w.objectName();
        if (auto* f = qobject_cast<frm_Sys_SetAddressThaiEng*>(&w)) f->cmdOk->click();
    };
    frm_sys_updateprogram w;
    w.setModalRunner(runner);
    // The blank and colon belong to the match, so a longer code such as SP120 would not be ticked
    // as well.
    for (int i = 0; i < w.lstPatch->count(); ++i)
        if (w.lstPatch->item(i)->text().startsWith(QStringLiteral("SP12 :")))
            w.lstPatch->item(i)->setCheckState(Qt::Checked);
    w.cmdOK->click();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shown, QStringList{QStringLiteral("frm_Sys_SetAddressThaiEng")});
    EXPECT_TRUE(conn.ViewExists(QStringLiteral("v_ap_label")));
    EXPECT_EQ(flags(QStringLiteral("tb_ap_person")), expected);
    EXPECT_EQ(flags(QStringLiteral("tb_ar_person")), expected);
    // Fatal on a wrong count, since the next checks index the list. Ids 1 and 2 make the E 2 and
    // the other five rows the T 5, the same for both tables.
    ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts[0], QStringLiteral("สิ้นสุดการปรับปรุง..\r\nเจ้าหนี้  E 2 รายการ  T 5 รายการ\r\n"
                                         "ลูกหนี้  E 2 รายการ  T 5 รายการ"));
    EXPECT_EQ(prompts[1], QStringLiteral("ทำการปรับปรุง SP12 เสร็จเรียบร้อย.."));
}

TEST_P(AddressFlagTest, AFailureInTheSecondTableLeavesTheFirstAsItWas) {
    rowWith(QStringLiteral("tb_ap_person"), {{QStringLiteral("id"), QStringLiteral("A")},
                                             {QStringLiteral("province"), QStringLiteral("Bangkok")},
                                             {QStringLiteral("thaieng"), QStringLiteral("T")}});
    // Holds "A=T"; Bangkok would turn it into "A=E", so a first table kept despite the failure
    // would show.
    const QStringList before = flags(QStringLiteral("tb_ap_person"));
    frm_Sys_SetAddressThaiEng w;
    LedgerRun::Hooks hooks;
    // Throws out of the run at its second step, after the first has been reported.
    hooks.stepped = [](const QString&, int step) {
        if (step == 2) throw std::runtime_error("injected");
    };
    w.setRunHooks(hooks);
    w.cmdOk->click();
    EXPECT_EQ(flags(QStringLiteral("tb_ap_person")), before);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Err :"))) << prompts[0].toStdString();
}

// Shown modally inside the main window's holder dialog, the window's Close ends the holder
// too, instead of leaving an empty modal dialog behind.
TEST_P(AddressFlagTest, CloseFromInsideEndsTheHolderDialog) {
    QDialog holder;
    auto* box = new QVBoxLayout(&holder);
    auto* w = new frm_Sys_SetAddressThaiEng;
    // Clears the window flag, so that the form sits in the holder as a child instead of standing
    // as a window of its own.
    w->setWindowFlags(Qt::Widget);
    box->addWidget(w);
    holder.show();
    w->cmdClose->click();
    // The holder is shown without exec(), so this wait runs the event loop; it returns as soon as
    // the holder hides, and 60 seconds is only the limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !holder.isVisible(); }, 60000));
    EXPECT_EQ(holder.result(), QDialog::Rejected);
}

}  // namespace

INSTANTIATE_DB_TEST(AddressFlagTest);
