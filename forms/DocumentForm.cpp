#include "forms/DocumentForm.h"

#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "documents/KindHead.h"
#include "forms/LineGrid.h"
#include "schema/SchemaRegistry.h"
#include "session/ShownFailure.h"
#include "widgets/Matrixpad.h"
#include "widgets/RecordToolbar.h"
#include "widgets/StandardIcon.h"

#include <QBoxLayout>
#include <QScopeGuard>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kSaveFirst = QStringLiteral("โปรดทำการบันทึกข้อมูลการทำการพิมพ์..");
constexpr int kCtrl = 2;

// Brings forward every tab, from the outside in, that the widget stands on.
void revealTabs(QWidget* w, QWidget* form) {
    QVector<QPair<QTabWidget*, QWidget*>> tabs;
    for (QWidget* p = w; p && p != form; p = p->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget());
        auto* tab = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tab) tabs.prepend({tab, p});
    }
    for (const auto& [tab, page] : tabs)
        if (const int i = tab->indexOf(page); i >= 0 && tab->isTabEnabled(i)) tab->setCurrentIndex(i);
}

}  // namespace

RecordFormDescriptor kindDescriptor(const KindHead& head, QStringList keyColumns) {
    RecordFormDescriptor d;
    d.formName = head.windowName;
    d.heading = head.title;
    d.table = head.table;
    d.keyColumns = std::move(keyColumns);
    d.rowFilter = head.filter.condition();
    d.findKeyField = head.search.field;
    d.findSearch = head.search;
    d.rightsMenuId = head.rightsKey;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก เลขที่เอกสาร");
    d.duplicateKeyMessage = QStringLiteral("เลขที่เอกสาร %1 ซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..");
    return d;
}

DocumentForm::DocumentForm(RecordFormDescriptor descriptor, QWidget* parent)
    : RecordForm(std::move(descriptor), parent) {
    cmdPrintForm = new QToolButton(ssToolsBar);
    cmdPrintForm->setObjectName(QStringLiteral("cmdPrintForm"));
    cmdPrintForm->setIcon(standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdPrintForm->setToolTip(QStringLiteral("พิมพ์ฟอร์ม"));
    // Labelled like the strip's other commands.
    cmdPrintForm->setText(QStringLiteral("พิมพ์ฟอร์ม"));
    cmdPrintForm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    cmdPrintForm->setAutoRaise(true);
    cmdPrintForm->setFocusPolicy(Qt::NoFocus);
    // After refresh, as the strip shows the document buttons.
    if (auto* strip = qobject_cast<QBoxLayout*>(ssToolsBar->layout()))
        strip->insertWidget(strip->indexOf(cmdRefresh) + 1, cmdPrintForm);
    connect(cmdPrintForm, &QToolButton::clicked, this, &DocumentForm::cmdPrintForm_Click);
    ScrollBody();
}

// Every grid keeps room for its heading and kShownRows lines (and a scroll bar under
// them), so that a low window scrolls its body instead of squeezing the lines.
void DocumentForm::showEvent(QShowEvent* event) {
    if (!m_gridsSized) {
        m_gridsSized = true;
        for (Matrixpad* pad : Body()->findChildren<Matrixpad*>()) SizeGrid(pad);
    }
    RecordForm::showEvent(event);
}

void DocumentForm::SizeGrid(Matrixpad* pad) {
    QTableWidget* t = pad->table();
    if (!t || t->rowCount() < 2) return;
    // The room is the grid's, at its rows' heights whenever the layout asks, and its table
    // fills it; a grid the form gave a height of its own keeps that.
    pad->setShownRows(kShownRows);
}

int DocumentForm::addLineSet(DocumentLineSet set) {
    // The form's clear empties the list's grid through its editor.
    if (Matrixpad* grid = set.editor->cells()) grid->setOwnerClears(true);
    m_sets << std::move(set);
    return int(m_sets.size()) - 1;
}

DocumentLines DocumentForm::lines(int set) const { return m_sets[set].editor->lines(); }

void DocumentForm::addPage(DocumentPage page, QWidget* shown, std::function<void(int, int)> goToLine) {
    m_pages.insert(page, Page{shown, std::move(goToLine)});
}

void DocumentForm::addField(const QString& field, QWidget* control) { m_fields.insert(field, control); }

void DocumentForm::showFault(const DocumentFault& fault) {
    MsgBox(fault.message, fault.warning ? MsgStyle::Exclamation : MsgStyle::Information, kAppTitle);
    goToFault(fault);
}

void DocumentForm::goToFault(const DocumentFault& fault) {
    m_goingToFault = true;
    const auto done = qScopeGuard([this] { m_goingToFault = false; });
    const DocumentPage page = fault.page == DocumentPage::None && fault.row > 0 ? DocumentPage::Lines : fault.page;
    const Page at = m_pages.value(page);
    if (at.shown) revealTabs(at.shown, this);
    if (fault.row > 0) {
        if (at.goToLine) {
            at.goToLine(fault.row, fault.column);
            return;
        }
        for (int set = 0; set < m_sets.size(); ++set) {
            if (m_sets[set].page != page) continue;
            goToLine(set, fault.row, std::max(0, fault.column));
            return;
        }
    }
    if (fault.field.isEmpty()) return;
    QWidget* control = m_fields.value(fault.field);
    if (!control)
        for (const FieldBinding& b : Bindings())
            if (b.column.compare(fault.field, Qt::CaseInsensitive) == 0) control = b.widget;
    if (!control) return;
    revealTabs(control, this);
    if (control->isEnabled() && control->isVisible()) control->setFocus(Qt::OtherFocusReason);
}

void DocumentForm::refuse(const DocumentFault& fault) {
    m_refusal = fault;
    throw SaveRefused{fault.message, fault.warning};
}

void DocumentForm::ShowRefusal(const SaveRefused& refused) {
    std::optional<DocumentFault> fault = std::move(m_refusal);
    m_refusal.reset();
    if (fault && fault->message == refused.message)
        showFault(*fault);
    else
        RecordForm::ShowRefusal(refused);
}

// Ctrl+S saves from a grid too: the rest of a grid's keys stay its own.
bool DocumentForm::FormSeesKey(QObject* watched, int keyCode, int shift) const {
    return (shift == kCtrl && keyCode == 'S') || RecordForm::FormSeesKey(watched, keyCode, shift);
}

// The second line (from 1) whose unique columns repeat an earlier line's; 0 when none.
int DocumentForm::repeatedLine(const DocumentLineSet& s, const DocumentLines& lines) const {
    if (s.uniqueColumns.isEmpty()) return 0;
    QSet<QString> seen;
    for (int r = 0; r < lines.size(); ++r) {
        QStringList key;
        bool given = false;
        for (int c : s.uniqueColumns) {
            const QString v = lines[r].text(c).trimmed().toUpper();
            given = given || !v.isEmpty();
            key << v;
        }
        if (!given) continue;
        const QString joined = key.join(QChar(0x1f));
        if (seen.contains(joined)) return r + 1;
        seen.insert(joined);
    }
    return 0;
}

void DocumentForm::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    const QVariantList key = LoadedKeyValues();
    // A list that cannot be read is told and left empty; the others still show. Such a
    // document is not saved (its stored rows would be replaced by the empty list).
    m_unreadList.clear();
    for (const DocumentLineSet& s : m_sets) {
        DocumentLines lines;
        try {
            lines = s.table ? loadLines(conn(), s.lines, *s.table, key) : s.load(conn(), key);
        } catch (const std::exception& e) {
            // Told outside the show's moment; the lists after it read on their own.
            endShowMoment();
            showFailure(s.loadName.isEmpty() ? s.name : s.loadName, e, DbWork::Read);
            if (m_unreadList.isEmpty()) m_unreadList = s.rowsName;
        }
        s.editor->setLines(lines);
    }
    m_linesDue = false;
    if (m_number) m_number->showStored();
}

// Before a show the lists are left for the show to replace.
void DocumentForm::ClearData() {
    RecordForm::ClearData();
    m_unreadList.clear();
    m_linesDue = ClearingForShow();
    if (!m_linesDue) clearLines();
}

void DocumentForm::ShowFailed() {
    if (m_linesDue) clearLines();
}

// A blank document's lists start at their first cell, in sight, wherever the last one left
// its grids.
void DocumentForm::clearLines() {
    m_linesDue = false;
    for (const DocumentLineSet& s : m_sets) {
        s.editor->setLines({});
        if (Matrixpad* g = s.editor->cells(); g && g->Rows() > 1 && g->Cols() > 1) g->GotoCell(1, 1);
    }
}

// The first text of a list that is longer than its column in the list's table.
DocumentForm::OverlongText DocumentForm::overlongText(const DocumentLineSet& s, const DocumentLines& lines) const {
    const QString tableName = !s.lengthsFrom.isEmpty() ? s.lengthsFrom : s.table ? s.table->table : QString();
    const schema::Table* table = storedTable(tableName);
    if (!table) return {};
    // The limit of each column looked up once, not once a line.
    QVector<std::pair<int, int>> limits;  // column of the list, length stored
    for (int c = 0; c < s.lines.columns.size(); ++c) {
        const LineColumn& lc = s.lines.columns[c];
        if (lc.column.isEmpty() || (lc.kind != LineKind::Text && lc.kind != LineKind::Code)) continue;
        const schema::Column* stored = table->column(lc.column);
        if (!stored || stored->type != schema::Type::VarChar || stored->length <= 0) continue;
        limits.append({c, stored->length});
    }
    for (int r = 0; r < lines.size(); ++r)
        for (const auto& [c, limit] : std::as_const(limits)) {
            const int length = int(lines[r].text(c).size());
            if (length > limit) return {r + 1, c, length, limit};
        }
    return {};
}

// The list's tab forward and the line's cell current.
void DocumentForm::goToLine(int set, int row, int column) {
    const DocumentLineSet& s = m_sets[set];
    ShowLineSet(set);
    if (const Page at = m_pages.value(s.page); at.shown) revealTabs(at.shown, this);
    if (auto* w = dynamic_cast<QWidget*>(s.editor)) revealTabs(w, this);
    s.editor->goToRow(row, column);
}

bool DocumentForm::AcceptRecord() {
    if (!m_unreadList.isEmpty()) {
        MsgBox(QStringLiteral("อ่าน%1ไม่สำเร็จ ไม่อนุญาติให้ทำการบันทึกข้อมูล ..").arg(m_unreadList), MsgStyle::Information,
               kAppTitle);
        return false;
    }
    for (const DocumentLineSet& s : m_sets) s.editor->commit();
    // The document's own check reads the lists as typed: with a cell that holds no value
    // the lists' checks refuse first. Each list's cells are scanned once.
    QVector<int> invalidRows;
    invalidRows.reserve(m_sets.size());
    for (const DocumentLineSet& s : m_sets) invalidRows << s.editor->invalidRow();
    const bool cellsValid = std::none_of(invalidRows.cbegin(), invalidRows.cend(), [](int row) { return row > 0; });
    const std::optional<DocumentFault> fault = cellsValid ? checkDocument() : std::nullopt;
    if (fault && fault->row == 0) {
        showFault(*fault);
        return false;
    }
    m_checked.clear();
    const auto forget = qScopeGuard([this] { m_checked.clear(); });
    for (int set = 0; set < m_sets.size(); ++set) {
        const DocumentLineSet& s = m_sets[set];
        if (const int row = invalidRows[set]) {
            MsgBox(QStringLiteral("%1 ลำดับที่ %2 ข้อมูลไม่ถูกต้อง โปรดระบุใหม่ ").arg(s.rowsName).arg(row),
                   MsgStyle::Information, kAppTitle);
            goToLine(set, row, 0);
            return false;
        }
        const DocumentLines lines = s.editor->lines();  // read from the grid once
        if (const int row = repeatedLine(s, lines)) {
            MsgBox(QStringLiteral("%1 ลำดับที่ %2 ซ้ำ โปรดระบุใหม่ ").arg(s.rowsName).arg(row), MsgStyle::Information,
                   kAppTitle);
            goToLine(set, row, s.uniqueColumns.value(0));
            return false;
        }
        const auto [row, column] = incompleteLine(s.lines, lines);
        if (row > 0) {
            MsgBox(QStringLiteral("%1 ลำดับที่ %2 ไม่มีการบันทึก %3")
                       .arg(s.rowsName)
                       .arg(row)
                       .arg(s.lines.columns[column].caption),
                   MsgStyle::Information, kAppTitle);
            goToLine(set, row, column);
            return false;
        }
        if (const OverlongText o = overlongText(s, lines); o.row > 0) {
            MsgBox(QStringLiteral("%1 ลำดับที่ %2 %3 ยาว %4 ตัวอักษร เกินกว่าที่เก็บได้ %5 ตัวอักษร โปรดระบุใหม่ ")
                       .arg(s.rowsName)
                       .arg(o.row)
                       .arg(s.lines.columns[o.column].caption)
                       .arg(o.length)
                       .arg(o.limit),
                   MsgStyle::Information, kAppTitle);
            goToLine(set, o.row, o.column);
            return false;
        }
        m_checked.append(lines);
    }
    if (fault) {
        showFault(*fault);
        return false;
    }
    return AcceptDocument();
}

void DocumentForm::moveDetails2DB(RecordWrite& write) {
    const LinesWrite w{write.conn, write.isNew, write.oldKey, write.newKey};
    for (const DocumentLineSet& s : m_sets) {
        if (s.storedWith >= 0) continue;
        try {
            const DocumentLines lines = s.editor->lines();
            if (s.table)
                saveLines(write.conn, s.lines, *s.table, write.isNew ? QVariantList() : write.oldKey, write.newKey,
                          lines);
            else
                s.write(w, lines);
        } catch (const WriteStepError&) {
            throw;
        } catch (const DbConflict&) {
            throw;  // told as another workstation's change, not under the step
        } catch (const SvError& e) {
            throw WriteStepError(e.number(), e.description(), s.name);
        } catch (const std::exception& e) {
            throw WriteStepError(SvError::InvalidCall, QString::fromUtf8(e.what()), s.name);
        }
    }
}

void DocumentForm::deleteDetails(RecordWrite& write) {
    for (int i = int(m_sets.size()) - 1; i >= 0; --i) {
        const DocumentLineSet& s = m_sets[i];
        if (s.storedWith >= 0) continue;
        if (s.table)
            deleteLines(write.conn, *s.table, write.oldKey);
        else
            s.remove(write.conn, write.oldKey);
    }
}

void DocumentForm::cmdPrintForm_Click() {
    if (!IsLoaded()) return;
    bool saved = false;
    if (SavesBeforePrint() && (IsAddNew() || IsChanged())) {
        if (!cmdSave_Click()) return;  // the save told why
        saved = true;
        // The save went on to a blank document: the one saved is shown and printed.
        if (IsAddNew() && !showCurrentRow()) return;
    }
    if (IsAddNew() || LoadedKeyValues().isEmpty()) {
        MsgBox(kSaveFirst, MsgStyle::Information, kAppTitle);
        return;
    }
    m_printFailed = false;
    try {
        PrintDocument(LoadedKeyValues());
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("cmdPrint_Click"), e, DbWork::Read);
        m_printFailed = true;
    }
    if (saved && m_printFailed)
        MsgBox(QStringLiteral("บันทึกเอกสารเรียบร้อยแล้ว แต่พิมพ์เอกสารไม่สำเร็จ.."), MsgStyle::Exclamation, kAppTitle);
}
