/*
 * Pairs from and to boxes for document date, book and number, and turns their text into the ranges
 * the ledger runs take. ranges() reads the boxes at each call, so no second copy of the typed
 * values can go stale. A find button passes its box's text to SearchData and puts the result back
 * into the same box; the number search is first narrowed by the dates and books typed so far. The
 * add buttons go through openMenuWindow.
 */
#include "ledger/LedgerRunWidgets.h"

#include "catalog/LookupCatalog.h"
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/mExportList.h"
#include "core/mUtil.h"
#include "forms/Shell.h"
#include "session/MenuRegistry.h"
#include "widgets/CSMeter.h"
#include "widgets/DateBox.h"
#include "widgets/SearchData.h"
#include "widgets/mFormUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

// Walks the menu items and opens the first whose window name matches, then stops. Without a shell,
// or when no item carries the name, it returns quietly and nothing opens.
void openMenuWindow(const QString& windowName) {
    Shell* s = shell();
    if (!s) return;
    for (const MenuItem& item : allMenuItems())
        if (item.window == windowName) {
            s->openWindow(item);
            return;
        }
}

// ---- range fields -----------------------------------------------------------------------

VoucherRangeFields::VoucherRangeFields(const QString& docStart, const QString& docWindow, QWidget* parent)
    : QWidget(parent), m_docStart(docStart), m_docWindow(docWindow) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    const QStringList captions{QStringLiteral("วันที่เอกสาร"), QStringLiteral("สมุดรายวัน"), QStringLiteral("เลขที่เอกสาร")};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(captions[r], this), r, 0);
        grid->addWidget(new QLabel(QStringLiteral("ถึง"), this), r, 2);
    }
    // Index 0 is the from side and 1 the to side, a pairing ranges() relies on. Column 1 + 2 * i
    // gives 1 and 3, either side of the word in column 2.
    for (int i = 0; i < 2; ++i) {
        txtDocdate[i] = new DateBox(this);
        txtDocdate[i]->setObjectName(QStringLiteral("txtDocdate%1").arg(i));
        txtBookID[i] = new Inkfield(this);
        txtBookID[i]->setObjectName(QStringLiteral("txtBookID%1").arg(i));
        txtDocno[i] = new Inkfield(this);
        txtDocno[i]->setObjectName(QStringLiteral("txtDocno%1").arg(i));
        grid->addWidget(txtDocdate[i], 0, 1 + 2 * i);
        grid->addWidget(txtBookID[i], 1, 1 + 2 * i);
        grid->addWidget(txtDocno[i], 2, 1 + 2 * i);
        // Each lambda keeps its own copy of i, so a signal arriving after the loop still names its
        // own side.
        connect(txtBookID[i], &Inkfield::cmdFindClick, this, [this, i] { txtBookID_cmdFindClick(i); });
        connect(txtBookID[i], &Inkfield::cmdAddClick, this, [this, i] { txtBookID_cmdAddClick(i); });
        connect(txtDocno[i], &Inkfield::cmdFindClick, this, [this, i] { txtDocno_cmdFindClick(i); });
        connect(txtDocno[i], &Inkfield::cmdAddClick, this, [this, i] { txtDocno_cmdAddClick(i); });
    }
}

VoucherRanges VoucherRangeFields::ranges() const {
    return {txtDocdate[0]->Text(), txtDocdate[1]->Text(), txtBookID[0]->Text(),
            txtBookID[1]->Text(),  txtDocno[0]->Text(),   txtDocno[1]->Text()};
}

void VoucherRangeFields::txtBookID_cmdFindClick(int i) {
    const CodeSearch& s = codeLookup(CodeKind::Book).search;
    txtBookID[i]->setText(SearchData(s.sql, s.field, txtBookID[i]->Text(), s.captions, s.title, s.column));
    txtBookID[i]->setFocus();
}

void VoucherRangeFields::txtBookID_cmdAddClick(int) { openMenuWindow(QStringLiteral("frm_Gl_Book")); }

SqlCondition VoucherRangeFields::docnoSearchCondition() const {
    // The window's fixed test, then the typed dates and books; the number range itself is
    // not applied.
    VoucherRanges r = ranges();
    // r is a copy, so the number boxes keep their text while the search ignores it.
    r.docFrom.clear();
    r.docTo.clear();
    return voucherCondition(r, QStringLiteral("docdate"), QStringLiteral("bookid"), QStringLiteral("docno"),
                            {m_docStart, {}});
}

void VoucherRangeFields::txtDocno_cmdFindClick(int i) {
    const CodeSearch& s = codeLookup(CodeKind::JournalVoucher).search;
    txtDocno[i]->setText(
        SearchData(s.sql, docnoSearchCondition(), s.field, txtDocno[i]->Text(), s.captions, s.title, s.column));
    txtDocno[i]->setFocus();
}

void VoucherRangeFields::txtDocno_cmdAddClick(int) { openMenuWindow(m_docWindow); }
