// The transfer and cheque pages on a cash document of no family of ours, through the real
// widgets, on both engines: all they need is the cheques' direction, the person and what
// the other payments leave open. The transfer amount reaches the form's box with its
// proposed fee and F9 fills what is left open; a typed cheque follows its direction and
// its used amount reaches the cheque box; a stored document's payments are shown with
// their fee and their cheque amount in the cheque box, and read back; a taken-over cheque
// is written from the current row, and a refused one writes nothing.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "documents/PaymentSource.h"
#include "documents/ledger/JournalVoucher.h"
#include "forms/LineGrid.h"
#include "pages/PaymentTabs.h"
#include "postings/TransferFee.h"
#include "support/MasterFormFixture.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using J = JournalVoucher;

struct FakeCashDocument {
    postings::ChequeDirection direction = postings::ChequeDirection::Received;
    Decimal transferLeft = Decimal(70);
    Decimal chequeLeft = Decimal(600);
    EarlierCheques earlier;
};

class FakePaymentSource : public PaymentSource {
public:
    explicit FakePaymentSource(FakeCashDocument& d) : m_d(d) {}
    postings::ChequeDirection direction() const override { return m_d.direction; }
    QString personid() const override { return QStringLiteral("V1"); }
    Decimal transferRemainder() const override { return m_d.transferLeft; }
    Decimal chequeRemainder(const DocumentLines&, int) const override { return m_d.chequeLeft; }
    ChequeSearch earlierChequeSearch() const override { return {}; }
    EarlierCheques earlierCheques(const QString&) const override { return m_d.earlier; }

private:
    FakeCashDocument& m_d;
};

}  // namespace

class PaymentPagesTest : public MasterFormTest {
protected:
    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', ?)"), {u8("กรุงเทพ")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('B01', ?)"),
                     {u8("สีลม")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                                    "VALUES ('K1', ?, 'SA', 'BBL', 'B01')"),
                     {u8("ออมทรัพย์")});
    }

    void TearDown() override {
        host.reset();
        MasterFormTest::TearDown();
    }

    PaymentTabs* make(postings::ChequeDirection direction) {
        host = std::make_unique<QWidget>();
        doc.direction = direction;
        payCheque = new TallyField(host.get());
        payTransfer = new TallyField(host.get());
        PaymentTabs::Form form;
        form.ready = [this] { return ready; };
        form.payCheque = payCheque;
        form.payTransfer = payTransfer;
        form.payConvention = new QCheckBox(host.get());
        auto* p = new PaymentTabs(conn, std::make_unique<FakePaymentSource>(doc), std::move(form), host.get());
        auto* v = new QVBoxLayout(host.get());
        v->addWidget(p->transferPage);
        v->addWidget(p->chequePage);
        QObject::connect(p, &PaymentTabs::changed, [this] { ++changes; });
        return p;
    }

    void showHost() {
        host->show();
        host->activateWindow();
        QApplication::processEvents();
    }

    FakeCashDocument doc;
    bool ready = true;
    int changes = 0;
    std::unique_ptr<QWidget> host;
    TallyField* payCheque = nullptr;
    TallyField* payTransfer = nullptr;
};

TEST_P(PaymentPagesTest, F9FillsTheTransferLeftOpenWithItsProposedFee) {
    PaymentTabs* p = make(postings::ChequeDirection::Received);
    p->txtAmount_Convention->setValue(15);
    QTest::keyClick(p->txtAmount, Qt::Key_F9);
    EXPECT_EQ(p->txtAmount->Value(), Decimal(70));
    EXPECT_EQ(payTransfer->Value(), Decimal(70));
    EXPECT_EQ(p->txtAmount_Convention->Value(), postings::proposedTransferFee(Decimal(70)));  // the typed 15 replaced
    EXPECT_GT(changes, 0);
    p->txtAcc_bookid->setText(QStringLiteral("K1"));
    EXPECT_EQ(p->txtBankName->text(), u8("กรุงเทพ"));
    EXPECT_EQ(p->txtBankBranchName->text(), u8("สีลม"));
    const BankPayments read = p->read();
    EXPECT_EQ(read.transferBookId, QStringLiteral("K1"));
    EXPECT_EQ(read.transfer, Decimal(70));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A cheque typed in either direction takes its kind and amounts; F9 in the used amount
// takes what the document leaves open, and the cheque box follows.
TEST_P(PaymentPagesTest, ATypedChequeFollowsItsDirectionAndReachesTheChequeBox) {
    for (const auto direction : {postings::ChequeDirection::Received, postings::ChequeDirection::Issued}) {
        const bool in = direction == postings::ChequeDirection::Received;
        SCOPED_TRACE(in);
        PaymentTabs* p = make(direction);
        showHost();
        LineGrid* g = p->grd_Cheque;
        EXPECT_EQ(bool(p->cmdPrintChq), !in);
        if (in) {
            g->setValue(1, J::ciBank, QStringLiteral("BBL"));
            g->setValue(1, J::ciBranch, QStringLiteral("B01"));
        } else {
            g->setValue(1, J::coBook, QStringLiteral("K1"));
        }
        const int chqno = in ? int(J::ciChqno) : int(J::coChqno);
        const int amount = in ? int(J::ciAmount) : int(J::coAmount);
        const int paid = in ? int(J::ciPaid) : int(J::coPaid);
        g->setValue(1, chqno, QStringLiteral("C100"));
        g->setValue(1, amount, QVariant::fromValue(Decimal(400)));
        g->goToRow(1, paid);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : host->focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key_F9);

        const DocumentLines cheques = p->read().cheques;
        ASSERT_FALSE(cheques.isEmpty());
        const DocumentLine& l = cheques.first();
        EXPECT_EQ(l.text(in ? int(J::ciKind) : int(J::coKind)), QStringLiteral("N"));
        EXPECT_EQ(l.amount(in ? int(J::ciRemain) : int(J::coRemain)), Decimal(400));
        EXPECT_EQ(l.amount(paid), Decimal(600));
        if (!in) {
            EXPECT_EQ(l.text(J::coAccType), QStringLiteral("SA"));
        }
        EXPECT_EQ(payCheque->Value(), Decimal(600));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// What the form shows while it fills keeps its fee, puts its cheque amount in the cheque
// box, and is read back as it was.
TEST_P(PaymentPagesTest, AStoredDocumentsPaymentsAreShownAndReadBack) {
    PaymentTabs* p = make(postings::ChequeDirection::Received);
    DocumentLine cheque = blankLine(p->grd_Cheque->descriptor());
    cheque.setText(J::ciBank, QStringLiteral("BBL"));
    cheque.setText(J::ciBranch, QStringLiteral("B01"));
    cheque.setText(J::ciChqno, QStringLiteral("Q9"));
    cheque.setText(J::ciKind, QStringLiteral("R"));
    cheque.setAmount(J::ciAmount, Decimal(300));
    cheque.setAmount(J::ciPaid, Decimal(250));
    ready = false;
    p->show({QStringLiteral("K1"), Decimal(50000), Decimal(25), {cheque}, Decimal(250)});
    ready = true;
    EXPECT_EQ(p->txtAmount_Convention->Value(), Decimal(25));
    EXPECT_EQ(payTransfer->Value(), Decimal(50000));
    EXPECT_EQ(payCheque->Value(), Decimal(250));  // the document's cheque amount in the form's box
    EXPECT_EQ(p->txtBankName->text(), u8("กรุงเทพ"));
    const BankPayments read = p->read();
    EXPECT_EQ(read.transferBookId, QStringLiteral("K1"));
    EXPECT_EQ(read.fee, Decimal(25));
    EXPECT_EQ(read.cheque, Decimal(250));
    ASSERT_FALSE(read.cheques.isEmpty());
    EXPECT_EQ(read.cheques.first().text(J::ciChqno), QStringLiteral("Q9"));
    EXPECT_EQ(read.cheques.first().amount(J::ciPaid), Decimal(250));
    EXPECT_EQ(changes, 0);
}

TEST_P(PaymentPagesTest, ATakenOverChequeIsWrittenFromTheCurrentRowOrRefused) {
    PaymentTabs* p = make(postings::ChequeDirection::Received);
    showHost();
    DocumentLine found = blankLine(p->grd_Cheque->descriptor());
    found.setText(J::ciChqno, QStringLiteral("E1"));
    found.setText(J::ciKind, QStringLiteral("R"));
    found.setAmount(J::ciPaid, Decimal(120));
    doc.earlier.refusal = QStringLiteral("held by another");
    doc.earlier.lines = {};
    p->takeOverCheque(QStringLiteral("E1"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().text, QStringLiteral("held by another"));
    EXPECT_TRUE(p->read().cheques.isEmpty());

    doc.earlier = {{found}, QString()};
    p->grd_Cheque->goToRow(2, J::ciChqno);
    p->takeOverCheque(QStringLiteral("E1"));
    const DocumentLines cheques = p->read().cheques;
    ASSERT_EQ(cheques.size(), 2);  // the first row stays blank
    EXPECT_EQ(cheques[1].text(J::ciChqno), QStringLiteral("E1"));
    EXPECT_EQ(p->grd_Cheque->currentRow(), 2);
    EXPECT_EQ(payCheque->Value(), Decimal(120));
    EXPECT_GT(changes, 0);
}

INSTANTIATE_DB_TEST(PaymentPagesTest);
