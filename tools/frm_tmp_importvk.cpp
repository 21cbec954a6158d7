/*
 * Replaces master data with that of a chosen file, after telling the user how many rows stand to
 * be replaced. Starting a run collects the ticked kinds and the path, counts the rows on both
 * sides, asks, and then lets a worker do the import while the strip follows its progress. Kinds
 * travel as indexes into varnokKinds(), from the check boxes through the counts to the results.
 * While m_running is set the inputs are disabled and the window refuses to close, because the
 * worker uses locals of the start method.
 */
#include "tools/frm_tmp_importvk.h"

#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "upkeep/copying/VarnokImport.h"
#include "widgets/LedgerRunWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog opens in the folder of the current path. On cancel Qt returns a null string, which
// cmdBrown_Click takes as no choice.
QString frm_tmp_importvk::askFile(QWidget* parent, const QString& current) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Vk Data.."), QFileInfo(current).path(),
                                        QStringLiteral("VK Data (*.mdb)"));
}

namespace {

const QString kProcedure = QStringLiteral("mCheckString");

}  // namespace

frm_tmp_importvk::frm_tmp_importvk(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_tmp_importvk"));
    setWindowTitle(QStringLiteral("IMPORT DATA (Varnok Ledger)"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    txtDataPath = new QLineEdit(frame);
    txtDataPath->setObjectName(QStringLiteral("txtDataPath"));
    cmdBrown = new QPushButton(QStringLiteral("..."), frame);
    cmdBrown->setObjectName(QStringLiteral("cmdBrown"));
    auto* path = new QHBoxLayout;
    path->addWidget(txtDataPath, 1);
    path->addWidget(cmdBrown);

    auto* kinds = new QGridLayout;
    const QVector<VarnokKind>& all = varnokKinds();
    // The position in chkData equals the position in varnokKinds(), which cmdStart_Click relies on
    // when it passes indexes. Boxes 0 to 4 fill the left column; box 5 starts the right one at row
    // 0, box 8 stands at row 3.
    for (int i = 0; i < all.size(); ++i) {
        auto* c = new QCheckBox(all[i].mapping.caption, frame);
        c->setObjectName(QStringLiteral("chkData%1").arg(i));
        c->setChecked(true);
        chkData << c;
        // Books to units on the left, the persons and banks on the right.
        kinds->addWidget(c, i < 5 ? i : i - 5, i < 5 ? 0 : 1);
    }
    strip = new RunStrip(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->addLayout(path);
    inner->addLayout(kinds);
    inner->addWidget(strip);

    // cmdStart and cmdClose get their buttons from this call, so it must come before the connects
    // that use them.
    QHBoxLayout* buttons = startCloseRow(this, cmdStart, cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addWidget(frame, 1);
    box->addLayout(buttons);
    resize(520, 300);

    connect(cmdBrown, &QPushButton::clicked, this, [this] { cmdBrown_Click(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    us_center_form_screen(this);
}

// An unset chooseFile counts as a cancelled choice.
void frm_tmp_importvk::cmdBrown_Click() {
    // A cancelled choice keeps the path there was.
    const QString chosen = chooseFile ? chooseFile(this, txtDataPath->text()) : QString();
    if (!chosen.isEmpty()) txtDataPath->setText(QDir::toNativeSeparators(chosen));
}

void frm_tmp_importvk::cmdStart_Click() {
    if (m_running) return;
    QVector<int> kinds;
    // The indexes are gathered in ascending order, so the import gets the kinds in the order of
    // the boxes.
    for (int i = 0; i < chkData.size(); ++i)
        if (chkData[i]->isChecked()) kinds << i;
    const QString path = txtDataPath->text().trimmed();
    if (path.isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุไฟล์ข้อมูล Varnok Ledger (*.mdb) ก่อน.."), MsgStyle::Exclamation, kAppTitle);
        txtDataPath->setFocus();
        return;
    }
    if (kinds.isEmpty()) {
        MsgBox(QStringLiteral("โปรดเลือกข้อมูลที่ต้องการโอนอย่างน้อย 1 รายการ.."), MsgStyle::Exclamation, kAppTitle);
        return;
    }
    Connection& conn = gobjConnection();
    // The question: what each table holds now and what the file brings.
    QStringList lines;
    // The rows are counted before anything is asked or written. A file that cannot be read, or
    // views that cannot be made, end the start here.
    try {
        if (!ensureVarnokViews(conn)) return;  // reported where it failed
        for (const VarnokCount& c : varnokCounts(conn, path, kinds))
            lines << QStringLiteral("%1 : มีอยู่ %2 รายการ, ในไฟล์ %3 รายการ")
                         .arg(varnokKinds()[c.kind].mapping.caption)
                         .arg(c.rowsNow)
                         .arg(c.rowsInFile);
    } catch (const std::exception& e) {
        us_show_error(kProcedure, e);
        return;
    }
    // The second button, No, is the default, so a hasty Enter does not replace the data.
    const QString question = QStringLiteral("ข้อมูลเดิมของรายการต่อไปนี้จะถูกลบ แล้วแทนที่ด้วยข้อมูลจากไฟล์\r\n") +
                             lines.join(QStringLiteral("\r\n")) +
                             QStringLiteral("\r\n(รหัสที่มีการใช้งานในเอกสารแล้วแต่ไม่มีในไฟล์ จะคงไว้)\r\nต้องการโอนข้อมูลหรือไม่?");
    if (MsgBox(question, MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2, kAppTitle) != MsgAnswer::Yes)
        return;

    // The worker gets the text for reopening the connection, not the connection this window uses.
    // With three kinds ticked the last argument is 4.
    LedgerRunWorker worker(conn.reopenText(), QStringLiteral("varnok_import"), int(kinds.size()) + 1);
    QVector<VarnokResult> results;
    // The flag goes up before the run, since reject and closeEvent read it. The lambda fills
    // results and reads path and kinds by reference, so this method must not be left before exec
    // has returned.
    m_running = true;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdStart, cmdClose, cmdBrown, txtDataPath}) w->setEnabled(false);
    for (QCheckBox* c : chkData) c->setEnabled(false);
    strip->follow(&worker);
    const RunOutcome outcome =
        worker.exec([&](LedgerRun& run) { results = importVarnok(run, path, kinds); }, runHooks());
    for (QWidget* w : std::initializer_list<QWidget*>{cmdStart, cmdClose, cmdBrown, txtDataPath}) w->setEnabled(true);
    for (QCheckBox* c : chkData) c->setEnabled(true);
    m_running = false;

    // results is read after the outcome has been accepted; otherwise the method ends without the
    // closing summary.
    if (!reportRunOutcome(outcome, worker.message(), kProcedure)) return;
    QStringList done;
    for (const VarnokResult& r : results) {
        QString line = QStringLiteral("%1 : โอน %2 รายการ").arg(varnokKinds()[r.kind].mapping.caption).arg(r.written);
        if (r.kept > 0) line += QStringLiteral(", คงรหัสที่ใช้งานอยู่ %1 รายการ").arg(r.kept);
        done << line;
    }
    MsgBox(QStringLiteral("สิ้นสุดการโอนข้อมูล..\r\n") + done.join(QStringLiteral("\r\n")), MsgStyle::Information,
           kAppTitle);
}

// Escape reaches a dialog through reject without a close event, so the running check is needed
// here as well as in closeEvent.
void frm_tmp_importvk::reject() {
    if (!m_running) QDialog::reject();
}

// An ignored event keeps the window, and with it the strip and the check boxes, alive until the
// run has returned.
void frm_tmp_importvk::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
