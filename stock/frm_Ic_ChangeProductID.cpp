/*
 * Collects pairs of old and new product codes in a grid and changes them all in one transaction
 * when the start button is pressed. Picking or typing an old code puts the product's name beside
 * it, and that name decides which rows take part: a row without one is left out. The run first
 * requires the right to change codes and a confirmation, and it commits only after the whole list
 * has gone through.
 */
#include "stock/frm_Ic_ChangeProductID.h"

#include "catalog/CodeChange.h"
#include "core/MsgBox.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "session/MenuRegistry.h"
#include "widgets/LedgerRunWindow.h"
#include "widgets/Matrixpad.h"
#include "widgets/WindowWriteWait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frm_Ic_ChangeProductID::frm_Ic_ChangeProductID(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm_Ic_ChangeProductID"));
    setWindowTitle(QStringLiteral("เปลี่ยนรหัสสินค้า ..."));
    // The main window may not exist, in which case the icon stays the default.
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    auto* heading = new QLabel(QStringLiteral("เปลี่ยนรหัสสินค้า ..."), this);
    Matrixpad1 = new Matrixpad(this);
    Matrixpad1->setObjectName(QStringLiteral("Matrixpad1"));
    Matrixpad1->setCols(4);
    Matrixpad1->setRows(kGridRows);
    auto* lineButtons = new QVBoxLayout;
    // Ties each button member to its object name, caption, tip and grid method, so one loop can
    // create and connect all of them.
    const struct {
        QPushButton** button;
        const char* name;
        const char* text;
        const char* tip;
        void (Matrixpad::*call)();
    } lines[] = {
        {&cmdInsertRow, "cmdInsertRow", "+", "แทรกบรรทัด", &Matrixpad::InsertRow},
        {&cmdDelRow, "cmdDelRow", "-", "ลบบรรทัด", &Matrixpad::DeleteRow},
        {&cmdCutRow, "cmdCutRow", "X", "ตัด", &Matrixpad::CutRow},
        {&cmdCopyRow, "cmdCopyRow", "C", "คัดลอก", &Matrixpad::CopyRow},
        {&cmdPasteRow, "cmdPasteRow", "V", "วาง", &Matrixpad::PasteRow},
        {&cmdDeletText, "cmdDeletText", "D", "", &Matrixpad::DeleteText},
    };
    for (const auto& l : lines) {
        auto* b = new QPushButton(QString::fromLatin1(l.text), this);
        b->setObjectName(QLatin1String(l.name));
        // The tips are Thai and need UTF-8, while the captions above are single ASCII characters.
        b->setToolTip(QString::fromUtf8(l.tip));
        lineButtons->addWidget(b);
        // The method pointer is copied because the table ends with the constructor, while the
        // button goes on being clicked.
        connect(b, &QPushButton::clicked, Matrixpad1, [this, call = l.call] { (Matrixpad1->*call)(); });
        *l.button = b;
    }
    lineButtons->addStretch();
    cmdStart = new QPushButton(QStringLiteral("เริ่มต้น"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdStart, &QPushButton::clicked, this, &frm_Ic_ChangeProductID::cmdStart_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(Matrixpad1, 1);
    gridRow->addLayout(lineButtons);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addWidget(heading);
    box->addLayout(gridRow, 1);
    box->addLayout(buttons);

    connect(Matrixpad1, &Matrixpad::CellFindClick, this, &frm_Ic_ChangeProductID::Matrixpad1_FindClick);
    connect(Matrixpad1, &Matrixpad::CellAddClick, this, &frm_Ic_ChangeProductID::Matrixpad1_AddClick);
    connect(Matrixpad1, &Matrixpad::CellUpdate, this, [this](int) { Matrixpad1_CellUpdate(); });
    connect(Matrixpad1, &Matrixpad::GridKeyDown, this, [this](int& keyCode, int) {
        // Both keys belong to the old code only; in the other columns they are left to the grid.
        if (Matrixpad1->Col() != colOldID) return;
        if (keyCode == 118) Matrixpad1_FindClick();  // F7
        if (keyCode == 119) Matrixpad1_AddClick();   // F8
    });
    us_setup_grid();
    uf_fit_form_to_mdi(this);
}

void frm_Ic_ChangeProductID::us_setup_grid() {
    Matrixpad& g = *Matrixpad1;
    g.setTextMatrix(0, colOldID, QStringLiteral("รหัส ส/ค (เดิม)"));
    g.setTextMatrix(0, colName, QStringLiteral("ชื่อสินค้า"));
    g.setTextMatrix(0, colNewID, QStringLiteral("รหัส ส/ค (ใหม่)"));
    // The name is looked up rather than typed, because cmdStart_Click takes a filled name as the
    // mark of a row to run.
    g.setColEditable(colName, false);
    g.setColWidth(colNewID, 1845);
    g.setColWidth(colName, 4275);
    g.setColWidth(colOldID, 1845);
    g.setColWidth(0, 375);
    g.setColAlignment(colOldID, Matrixpad::AlignLeft);
    g.setColAlignment(colNewID, Matrixpad::AlignLeft);
    for (int r = 1; r < g.Rows(); ++r) g.setRowHeight(r, 350);
    g.setRowHeight(0, 400);
    for (int c = 1; c < g.Cols(); ++c) {
        // Alignment and font are set on the current cell, so each heading has to be visited first.
        g.GotoCell(0, c);
        g.setCellAlignment(Matrixpad::AlignCenter);
        g.setCellFontBold(true);
    }
    g.setColKind(colOldID, Matrixpad::KindCode);
    g.setColKind(colNewID, Matrixpad::KindText);
    // The loop above left the cursor in the heading row; this puts it where the first old code is
    // entered.
    g.GotoCell(1, colOldID);
}

void frm_Ic_ChangeProductID::Matrixpad1_FindClick() {
    Matrixpad& g = *Matrixpad1;
    const int row = g.Row();
    // Row 0 holds the headings, so the usable rows run from 1 to Rows() - 1.
    if (g.Col() != colOldID || row < 1 || row >= g.Rows()) return;
    // Starts as the cell's present text, so a search that throws writes the same text back.
    QString picked = g.TextMatrix(row, colOldID);
    try {
        picked = searchCode(CodeKind::Product, picked);
    } catch (const std::exception&) {
        // The search reports its own failures; the cell keeps its text.
    }
    g.setTextMatrix(row, colOldID, picked);
    g.setTextMatrix(row, colName, codeName(CodeKind::Product, picked));
    g.SetFocus();
}

void frm_Ic_ChangeProductID::Matrixpad1_AddClick() {
    if (Matrixpad1->Col() == colOldID) showMasterForm(codeLookup(CodeKind::Product).window);
}

void frm_Ic_ChangeProductID::Matrixpad1_CellUpdate() {
    Matrixpad& g = *Matrixpad1;
    const int row = g.Row();
    if (g.Col() != colOldID || row < 1 || row >= g.Rows()) return;
    // The code is trimmed for the lookup only; the cell keeps what was typed. Setting the name
    // again on each update stops an earlier product's name from staying beside a new code.
    g.setTextMatrix(row, colName, codeName(CodeKind::Product, g.TextMatrix(row, colOldID).trimmed()));
}

void frm_Ic_ChangeProductID::cmdStart_Click() {
    // Rights are tested before the question, so a user without them is never asked to confirm.
    if (!holdsCodeChangeRights(CodeKind::Product)) return;
    if (MsgBox(QStringLiteral("คุณต้องการเปลี่ยน รหัสสินค้า ใช่หรือไม่?"), MsgStyle::YesNo | MsgStyle::Information) !=
        MsgAnswer::Yes)
        return;
    Matrixpad& g = *Matrixpad1;
    // A cell may still be open for editing; its text has to reach the grid before the rows are
    // read below.
    g.CommitEdit();
    QVector<ProductCodePair> pairs;
    for (int r = 1; r < g.Rows(); ++r)
        if (!g.TextMatrix(r, colName).trimmed().isEmpty())
            pairs.push_back({g.TextMatrix(r, colOldID), g.TextMatrix(r, colNewID)});
    try {
        Connection& conn = gobjConnection();
        WindowWriteWait wait(conn, this, runWaitText());
        wait.run([&] {
            // One transaction spans all pairs: if any of them throws, commit is not reached.
            Transaction tx(conn);
            changeProductCodes(conn, pairs);
            tx.commit();
        });
    } catch (const ProductCodeRefusal& r) {
        // A refused pair explains itself in its own message, so it is shown as a notice and not as
        // a program error. The window stays open with its rows for correction.
        MsgBox(r.message(), MsgStyle::Exclamation);
        return;
    } catch (const DbLockTimeout&) {
        MsgBox(DbLockTimeout::text(), MsgStyle::Exclamation);
        return;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdStart_Click"), e);
        return;
    }
    // Reached only after the commit, since every handler above returns.
    MsgBox(QStringLiteral("สิ้นสุดการเปลี่ยนรหัสสินค้า.."), MsgStyle::Information);
}
