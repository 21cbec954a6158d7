#include "tools/frm_Sys_ChangeMasterFile.h"

#include "catalog/CodeChange.h"
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/mForm.h"
#include "db/Connection.h"
#include "forms/mLookup.h"
#include "session/MenuRegistry.h"
#include "widgets/CaptionLabel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const CodeChangeKind& kindAt(int position) {
    const auto& kinds = codeChangeKinds();
    return kinds[position >= 0 && position < kinds.size() ? position : 0];
}

}  // namespace

frm_Sys_ChangeMasterFile::frm_Sys_ChangeMasterFile(QWidget* parent) : LedgerRunWindow(parent) {
    setObjectName(QStringLiteral("frm_Sys_ChangeMasterFile"));
    setWindowTitle(QStringLiteral("CHANGE MASTER FILES."));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    cboTypeCode = new QComboBox(frame);
    cboTypeCode->setObjectName(QStringLiteral("cboTypeCode"));
    txtCode = new Inkfield(frame);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtCode->setMaxLength(20);
    txtCode->setAllowAddnew(false);
    txtCode->setAllowSearch(true);
    lblCode = new NameLabel(frame);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    txtNewCode = new Inkfield(frame);
    txtNewCode->setObjectName(QStringLiteral("txtNewCode"));
    txtNewCode->setMaxLength(10);
    txtNewCode->setAllowAddnew(false);
    txtNewCode->setAllowSearch(false);
    lblNewCode = new NameLabel(frame);
    lblNewCode->setObjectName(QStringLiteral("lblNewCode"));
    grid->addWidget(new QLabel(QStringLiteral("ประเภท"), frame), 0, 0);
    grid->addWidget(cboTypeCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("รหัสเดิม"), frame), 1, 0);
    grid->addWidget(txtCode, 1, 1);
    grid->addWidget(lblCode, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("รหัสใหม่"), frame), 2, 0);
    grid->addWidget(txtNewCode, 2, 1);
    grid->addWidget(lblNewCode, 2, 2);
    grid->setColumnStretch(2, 1);

    lstResult = new QTreeWidget(this);
    lstResult->setObjectName(QStringLiteral("lstResult"));
    lstResult->setHeaderLabels({QStringLiteral("ตาราง"), QStringLiteral("จำนวนรายการ")});
    lstResult->setRootIsDecorated(false);
    lstResult->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    strip = new RunStrip(this);
    strip->setVisible(false);
    QHBoxLayout* buttons = startCloseRow(this, cmdStart, cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addWidget(frame);
    box->addWidget(lstResult, 1);
    box->addWidget(strip);
    box->addLayout(buttons);
    for (Inkfield* box : {txtCode, txtNewCode}) box->setMinimumWidth(190);
    for (QLabel* name : {lblCode, lblNewCode}) name->setMinimumWidth(220);
    setMinimumSize(620, 460);
    resize(620, 460);

    for (const CodeChangeKind& k : codeChangeKinds()) cboTypeCode->addItem(k.caption);
    connect(cboTypeCode, &QComboBox::activated, this, [this] { cboTypeCode_Click(); });
    connect(txtCode, &Inkfield::Change, this,
            [this] { lblCode->setText(codeName(kindAt(cboTypeCode->currentIndex()).lookup, txtCode->Text())); });
    connect(txtNewCode, &Inkfield::Change, this,
            [this] { lblNewCode->setText(codeName(kindAt(cboTypeCode->currentIndex()).lookup, txtNewCode->Text())); });
    connect(txtCode, &Inkfield::cmdFindClick, this, &frm_Sys_ChangeMasterFile::txtCode_cmdFindClick);
    connect(txtCode, &Inkfield::KeyDown, this, [this](int& keyCode, int&) {
        if (keyCode == 118) txtCode_cmdFindClick();  // F7
    });
    connect(cmdStart, &QPushButton::clicked, this, &frm_Sys_ChangeMasterFile::cmdStart_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    cboTypeCode->setCurrentIndex(0);
    cboTypeCode_Click();
    us_center_form_mdi(this);
}

void frm_Sys_ChangeMasterFile::cboTypeCode_Click() {
    txtCode->setText(QString());
    txtNewCode->setText(QString());
    txtNewCode->setMaxLength(schema::codeLength(kindAt(cboTypeCode->currentIndex()).kind));
}

void frm_Sys_ChangeMasterFile::txtCode_cmdFindClick() {
    const QString picked = searchCode(kindAt(cboTypeCode->currentIndex()).lookup, txtCode->Text());
    txtCode->setText(picked);
}

void frm_Sys_ChangeMasterFile::cmdStart_Click() {
    const CodeChangeKind& k = kindAt(cboTypeCode->currentIndex());
    if (txtCode->Text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุ ") + k.caption, MsgStyle::Exclamation);
        txtCode->setFocus();
        return;
    }
    if (txtNewCode->Text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุ ") + k.caption + QStringLiteral("ใหม่"), MsgStyle::Exclamation);
        txtNewCode->setFocus();
        return;
    }
    if (!holdsCodeChangeRights(k.lookup)) return;
    const QVector<schema::CodePlace>& places = schema::codePlaces(k.kind);
    const QString oldCode = txtCode->Text();
    const QString newCode = txtNewCode->Text();
    QVector<PlaceCount> counts;
    LedgerRunWorker worker(gobjConnection().reopenText(), QStringLiteral("frm_Sys_ChangeMasterFile"), places.size());
    const RunOutcome outcome = runOnWorker(worker, strip, {cmdStart, cmdClose}, [&](LedgerRun& run) {
        try {
            counts = changeCode(run.conn(), k.kind, oldCode, newCode,
                                [&run](const schema::CodePlace& p) { run.step(p.table); });
        } catch (const CodeRefusal& r) {
            throw RunRefusal(r.message());
        }
        for (const PlaceCount& c : counts) run.addRows(c.table, c.rows);
    });
    if (outcome == RunOutcome::Refused) txtNewCode->setFocus();
    if (!reportRun(outcome, worker.message(), QStringLiteral("cmdStart_Click"))) return;

    // Rows per table; a table that holds the code twice (a count sheet's range) names its column.
    lstResult->clear();
    QStringList lines;
    for (const PlaceCount& c : counts) {
        int sameTable = 0;
        for (const PlaceCount& o : counts) sameTable += o.table == c.table ? 1 : 0;
        const QString name = sameTable > 1 ? QStringLiteral("%1 (%2)").arg(c.table, c.column) : c.table;
        new QTreeWidgetItem(lstResult, {name, QString::number(c.rows)});
        if (c.rows > 0) lines << QStringLiteral("%1  %2 รายการ").arg(name).arg(c.rows);
    }
    lblCode->setText(codeName(k.lookup, txtCode->Text()));
    lblNewCode->setText(codeName(k.lookup, txtNewCode->Text()));
    QString text = QStringLiteral("ทำการเปลี่ยน") + k.caption + QStringLiteral(" เสร็จเรียบร้อย..");
    text += lines.isEmpty() ? QStringLiteral("\r\n(ไม่พบรายการที่ใช้รหัสเดิม)")
                            : QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n"));
    MsgBox(text, MsgStyle::Information);
}
