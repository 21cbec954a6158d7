// Earlier cheques taken over on the cheque page of the cash documents, through the real
// form on both engines: the search offers the person's cheques that still have a
// remaining amount; every cheque of the chosen number is written from the current row
// down with its whole remaining amount used, and the cheque box follows; a cheque of that
// number held by another customer or supplier is refused and nothing is written; the
// trail button shows the current row's cheque.
#include "control/Inkfield.h"
#include "documents/ledger/JournalVoucher.h"
#include "forms/LineGrid.h"
#include "pages/PaymentTabs.h"
#include "popups/frm_Sys_IsChqRef.h"
#include "support/ModalAnswers.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingFixture.h"
#include "widgets/Matrixpad.h"
#include "widgets/QuerySource.h"
#include "widgets/TallyField.h"
#include "widgets/frmSearch.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

using K = TradingKind;
using J = JournalVoucher;

class ChequeTakeOverTest : public TradingFormTest {
protected:
    void SetUp() override {
        TradingFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', ?), ('KBK', ?)"),
                     {u8("กรุงเทพ"), u8("กสิกร")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('B01', ?)"),
                     {u8("สีลม")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                                    "VALUES ('K1', ?, 'SA', 'BBL', 'B01')"),
                     {u8("กระแสรายวัน")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'One'), ('C2', 'Two')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'One'), ('S2', 'Two')"));
        // Module, number, inout, person, book, bank, cheque, amount, used (null: none).
        const struct {
            const char *module, *docno, *inout, *person, *book, *bank, *chqno, *amount, *used;
        } rows[] = {
            {"SAL", "SC9", "I", "C1", "", "BBL", "0001", "1000", "400"},  // 600 left at BBL
            {"AR", "RC1", "I", "C1", "", "KBK", "0001", "200", nullptr},  // and 200 at KBK
            {"SAL", "SC8", "I", "C1", "", "BBL", "0003", "300", "300"},   // used up
            {"SAL", "SC7", "I", "C2", "", "BBL", "0002", "500", "100"},   // another customer's
            {"SAL", "SC6", "I", "C1", "", "BBL", "0004", "500", "0"},     // the same number at
            {"SAL", "SC5", "I", "C2", "", "KBK", "0004", "500", "0"},     // two customers
            {"PUR", "PC9", "O", "S1", "K1", "BBL", "0009", "800", nullptr},
            {"PUR", "PC8", "O", "S2", "K1", "BBL", "0008", "800", "0"},
        };
        for (const auto& r : rows)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, rowitem, inout, "
                               "personid, acc_id, acc_type, bankid, bankbranchid, chqno, chqdate, amount, "
                               "chqpayment) VALUES (?, '', ?, 1, ?, ?, ?, ?, ?, 'B01', ?, ?, ?, ?)"),
                {QString::fromLatin1(r.module), QString::fromLatin1(r.docno), QString::fromLatin1(r.inout),
                 QString::fromLatin1(r.person), QString::fromLatin1(r.book), *r.book ? QStringLiteral("SA") : QString(),
                 QString::fromLatin1(r.bank), QString::fromLatin1(r.chqno), QDate(2024, 3, 1),
                 QString::fromLatin1(r.amount), r.used ? QVariant(QString::fromLatin1(r.used)) : QVariant()});
    }

    // "bank chqno kind amount remain paid" of each cheque line holding a number.
    static QStringList chequeTexts(TradingKind kind, const DocumentLines& lines) {
        const bool in = kind == K::CashSale;
        QStringList out;
        for (const DocumentLine& l : lines) {
            const QString chqno = l.text(in ? int(J::ciChqno) : int(J::coChqno));
            if (chqno.isEmpty()) continue;
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(l.text(in ? int(J::ciBank) : int(J::coBook)), chqno,
                            l.text(in ? int(J::ciKind) : int(J::coKind)),
                            l.amount(in ? int(J::ciAmount) : int(J::coAmount)).toString(2),
                            l.amount(in ? int(J::ciRemain) : int(J::coRemain)).toString(2),
                            l.amount(in ? int(J::ciPaid) : int(J::coPaid)).toString(2));
        }
        return out;
    }
};

TEST_P(ChequeTakeOverTest, EarlierChequesOfTheSamePersonAreTakenOverOthersRefused) {
    const struct {
        K kind;
        const char* person;
        const char* typed;   // the start row's number before the search
        const char* picked;  // chosen in the search; empty: the search is closed
        int offered;         // rows the search lists
        QStringList lines;
        const char* message;
    } cases[] = {
        {K::CashSale,
         "C1",
         "",
         "0001",
         3,
         {"BBL 0001 R 1000.00 600.00 600.00", "KBK 0001 R 200.00 200.00 200.00"},
         nullptr},
        {K::CashSale, "C1", "0002", "", 3, {"0002"}, "เช็คเลขที่ 0002 เป็นเช็คของ C2 ไม่อนุญาติให้บันทึกในเอกสารนี้ .."},
        {K::CashSale, "C1", "", "0004", 3, {}, "เช็คเลขที่ 0004 เป็นเช็คของ C2 ไม่อนุญาติให้บันทึกในเอกสารนี้ .."},
        {K::CashPurchase, "S1", "", "0009", 1, {"K1 0009 R 800.00 800.00 800.00"}, nullptr},
        {K::CashPurchase, "S1", "0008", "", 1, {"0008"}, "เช็คเลขที่ 0008 เป็นเช็คของ S2 ไม่อนุญาติให้บันทึกในเอกสารนี้ .."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.person) + " " + c.typed + c.picked);
        shown.clear();
        searchTitles.clear();
        TradingDocumentForm* f = open(c.kind);
        f->txtDocno->setText(QStringLiteral("DOC1"));
        type(f->txtPersonid, QString::fromLatin1(c.person));
        PaymentTabs* p = f->paymentTabs;
        const int chqno = c.kind == K::CashSale ? int(J::ciChqno) : int(J::coChqno);
        if (*c.typed) p->grd_Cheque->setValue(1, chqno, QString::fromLatin1(c.typed));
        p->grd_Cheque->goToRow(1, chqno);
        int offered = -1;
        pickInSearch(0, QString::fromLatin1(c.picked));
        ScopedAnswers answering;
        answering.searchWindow([&, pick = answering.before().searchWindow](frmSearch& w) {
            offered = w.Adodc1->RecordCount();
            pick(w);
        });
        p->cmdChqRef->click();

        EXPECT_EQ(searchTitles, QStringList{u8("ค้นหา รายการเช็ค..")});
        EXPECT_EQ(offered, c.offered);
        const QStringList got = chequeTexts(c.kind, p->grd_Cheque->lines());
        if (c.message) {
            EXPECT_EQ(shownTexts(), QStringList{u8(c.message)});
            // Nothing written: the typed number stands alone.
            EXPECT_EQ(got.size(), c.lines.size());
            EXPECT_TRUE(f->txtpay_cheque->Value().isZero());
        } else {
            EXPECT_TRUE(shown.empty()) << shownList();
            EXPECT_EQ(got, c.lines);
            Decimal total;
            for (const QString& l : c.lines) total += *Decimal::parse(l.section(QLatin1Char(' '), 5, 5));
            EXPECT_EQ(f->txtpay_cheque->Value(), total);
            EXPECT_EQ(p->grd_Cheque->currentRow(), 1);
            EXPECT_EQ(p->grd_Cheque->currentColumn(), c.kind == K::CashSale ? int(J::ciPaid) : int(J::coPaid));
        }
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
    }
}

// A take-over never writes over a row that holds another cheque: the chosen cheques go
// into the empty rows from the current row down, and one the grid holds already is
// written again in its own row.
TEST_P(ChequeTakeOverTest, ATakeOverKeepsTheRowsAlreadyInTheGrid) {
    const struct {
        int row;  // the current row when the number is taken over
        QStringList lines;
    } cases[] = {
        {1, {"BBL C100 N 50.00 50.00 50.00", "BBL 0001 R 1000.00 600.00 600.00", "KBK 0001 R 200.00 200.00 200.00"}},
        {3, {"BBL C100 N 50.00 50.00 50.00", "BBL 0001 R 1000.00 600.00 600.00", "KBK 0001 R 200.00 200.00 200.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TradingDocumentForm* f = open(K::CashSale);
        type(f->txtPersonid, QStringLiteral("C1"));
        LineGrid* g = f->paymentTabs->grd_Cheque;
        g->setValue(1, J::ciBank, QStringLiteral("BBL"));
        g->setValue(1, J::ciKind, QStringLiteral("N"));
        g->setValue(1, J::ciChqno, QStringLiteral("C100"));
        for (const int col : {int(J::ciAmount), int(J::ciRemain), int(J::ciPaid)})
            g->setValue(1, col, QVariant::fromValue(Decimal(50)));
        g->goToRow(c.row, J::ciChqno);
        f->paymentTabs->takeOverCheque(QStringLiteral("0001"));
        EXPECT_EQ(chequeTexts(K::CashSale, g->lines()), c.lines);
        // Again from the first row: the same cheques, in their own rows.
        g->goToRow(1, J::ciChqno);
        f->paymentTabs->takeOverCheque(QStringLiteral("0001"));
        EXPECT_EQ(chequeTexts(K::CashSale, g->lines()), c.lines);
        EXPECT_EQ(f->txtpay_cheque->Value(), Decimal(850));
        EXPECT_TRUE(shown.empty()) << shownList();
    }
}

// A register that cannot be read stops the take-over: the failure is reported and
// nothing is written.
TEST_P(ChequeTakeOverTest, AFailingRegisterTakesNothingOver) {
    TradingDocumentForm* f = open(K::CashSale);
    type(f->txtPersonid, QStringLiteral("C1"));
    LineGrid* g = f->paymentTabs->grd_Cheque;
    g->goToRow(1, J::ciChqno);
    dropTable(QStringLiteral("tb_chq_chequetrans"));
    f->paymentTabs->takeOverCheque(QStringLiteral("0001"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("us_MoveRefChq2FM")});
    EXPECT_TRUE(chequeTexts(K::CashSale, g->lines()).isEmpty());
    EXPECT_TRUE(f->txtpay_cheque->Value().isZero());
}

// F9 in a cheque row fills what the other payments leave open: in the amount of a new
// cheque (its remaining and used amounts follow) or in the used amount; nothing in a row
// without a number or in the amount of a taken-over cheque.
TEST_P(ChequeTakeOverTest, F9FillsTheRestIntoAChequeRow) {
    const struct {
        const char* chqno;
        const char* kind;
        int column;
        const char* line;
    } cases[] = {
        {"C100", "N", J::ciAmount, "BBL C100 N 600.00 600.00 600.00"},
        {"C100", "N", J::ciPaid, "BBL C100 N 0.00 0.00 600.00"},
        {"C100", "R", J::ciAmount, "BBL C100 R 0.00 0.00 0.00"},
        {"C100", "R", J::ciPaid, "BBL C100 R 0.00 0.00 600.00"},
        {"", "N", J::ciPaid, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.column));
        TradingDocumentForm* f = open(K::CashSale);
        LineGrid* g = f->paymentTabs->grd_Cheque;
        g->setValue(1, J::ciBank, QStringLiteral("BBL"));
        g->setValue(1, J::ciBranch, QStringLiteral("B01"));
        g->setValue(1, J::ciKind, QString::fromLatin1(c.kind));
        g->setValue(1, J::ciChqno, QString::fromLatin1(c.chqno));
        f->txtincome_other->setValue(Decimal(600));
        f->outerTabs->setCurrentIndex(f->outerTabs->indexOf(g->parentWidget()));
        g->goToRow(1, c.column);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        const DocumentLines lines = g->lines();
        EXPECT_EQ(chequeTexts(K::CashSale, lines).value(0), QString::fromUtf8(c.line));
        if (!*c.chqno) {
            EXPECT_TRUE(lines.value(0).amount(J::ciPaid).isZero());
        }
    }
}

// The trail window opens on the current row's cheque, of the document's direction.
TEST_P(ChequeTakeOverTest, TrailShowsTheCurrentRowsCheque) {
    TradingDocumentForm* f = open(K::CashSale);
    PaymentTabs* p = f->paymentTabs;
    p->grd_Cheque->setValue(2, J::ciChqno, QStringLiteral("0001"));
    p->grd_Cheque->goToRow(2, J::ciChqno);
    QString opened;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<frm_Sys_IsChqRef*>(QApplication::activeModalWidget())) {
            opened = w->ChqNo();
            w->reject();
        }
    });
    timer.start();
    p->cmdIsChqRef->click();
    timer.stop();
    EXPECT_EQ(opened, QStringLiteral("0001"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

}  // namespace

INSTANTIATE_DB_TEST(ChequeTakeOverTest);
