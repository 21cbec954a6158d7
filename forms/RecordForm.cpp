#include "forms/RecordForm.h"

#include "catalog/CompanyViews.h"
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "documents/DocumentLines.h"
#include "documents/DocumentVersion.h"
#include "forms/KeyedRows.h"
#include "forms/LookupBox.h"
#include "forms/mLookup.h"
#include "numbering/DocumentNumbering.h"
#include "postings/DocumentPostings.h"
#include "schema/SchemaRegistry.h"
#include "session/MenuRegistry.h"
#include "session/ReadWait.h"
#include "session/ShownFailure.h"
#include "session/cUser.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DateBox.h"
#include "widgets/InputDrop.h"
#include "widgets/Matrixpad.h"
#include "widgets/RecordToolbar.h"
#include "widgets/SearchData.h"
#include "widgets/WindowWriteWait.h"
#include "widgets/mFormUtil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPointer>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <optional>
#include <tuple>

namespace {

const QString kRef = QStringLiteral("Ref.");
const QString kNoDataToFind = QStringLiteral("ไม่มีข้อมูลให้ค้นหา..");
const QString kNumberingWarning =
    QStringLiteral("!!โปรดตรวจสอบ\nการกำหนดเลขที่เอกสารอัตโนมัติ ว่ากำหนดเลขที่ย้อนหลังหรือไม่?\n\nโปรดกำหนดเลขที่อัตโนมัติใหม่...");
const QString kUsedIn = QStringLiteral("ใช้อยู่ใน ");

// The hourglass while the database works.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

const QString kSaving = QStringLiteral("กำลังบันทึกข้อมูล โปรดรอสักครู่..");
const QString kDeleting = QStringLiteral("กำลังลบข้อมูล โปรดรอสักครู่..");

// Saves and deletes that reached the database, counted for WroteDrop.
int writesBegun = 0;

// While a save or a delete runs: its wait shown on the form, the toolbar off (see
// WindowWriteWait), and the write counted.
class SaveWait : public WindowWriteWait {
public:
    SaveWait(Connection& conn, QWidget* form, QWidget* toolbar, const QString& text, bool answered)
        : WindowWriteWait(conn, form, text, toolbar, answered) {
        ++writesBegun;
    }
};

// The presses of a button dropped for the platform's double-click interval from arm():
// the second half of a double click lands on nothing.
class PressDrop : public QObject {
public:
    explicit PressDrop(QAbstractButton* button) : QObject(button) { button->installEventFilter(this); }
    // The one of the button, made at its first use.
    static PressDrop& of(QAbstractButton* button) {
        auto* drop = button->findChild<PressDrop*>(QString(), Qt::FindDirectChildrenOnly);
        return drop ? *drop : *new PressDrop(button);
    }
    void arm() { m_since.start(); }
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!m_since.isValid() || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
                                   type != QEvent::MouseButtonRelease))
            return false;
        if (m_since.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval()) return true;
        m_since.invalidate();
        return false;
    }

private:
    QElapsedTimer m_since;
};

// A click that wrote drops, as it ends, the input that reached the window meanwhile, and a
// press of the same button that follows within the double-click interval (the second press
// of a double click); one refused before writing leaves them be.
class WroteDrop {
public:
    WroteDrop(QWidget* form, QAbstractButton* button) : m_form(form), m_button(button), m_writes(writesBegun) {}
    ~WroteDrop() {
        if (writesBegun == m_writes) return;
        InputDrop::dropQueued(m_form, InputDrop::Paints::Later);
        if (m_button) PressDrop::of(m_button).arm();
    }
    WroteDrop(const WroteDrop&) = delete;
    WroteDrop& operator=(const WroteDrop&) = delete;

private:
    QPointer<QWidget> m_form;
    QPointer<QAbstractButton> m_button;
    int m_writes;
};

// A delete whose transaction went with the server's session is told as not deleted.
QString lostDeleteText(const DbConnectionLost& e) {
    return e.inFlight() ? DbConnectionLost::deleteText() : e.description();
}

QString failureText(const std::exception& e) {
    if (const auto* sv = dynamic_cast<const SvError*>(&e)) return sv->description();
    return QString::fromLocal8Bit(e.what());
}

// The step a write failure is reported under: the one a form's hook names as the
// failure's source, else the save's own.
QString failureStepOf(const std::exception& e, const QString& fallback) {
    if (const auto* step = dynamic_cast<const WriteStepError*>(&e)) return step->source();
    return fallback;
}

// A label's text in its colour in every state of the window, as a style sheet's colour gives it,
// without a style sheet's style made for it.
void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A list that fits its items from its first show on, and to each change of them after it.
// Until its items change after that show it keeps Qt's own policy, which fits it to its items
// as it is first shown; then it takes the policy that fits it to them at every change.
// Taken at once, that policy makes the list's drop-down at the form's building (a list view
// and its model's connections), which most of a form's lists never need.
class FitsToItems : public QObject {
public:
    explicit FitsToItems(QComboBox* list) : QObject(list), m_list(list) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
        list->installEventFilter(this);
        QAbstractItemModel* items = list->model();
        for (auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(items, change, this, &FitsToItems::changed);
        connect(items, &QAbstractItemModel::modelReset, this, &FitsToItems::changed);
        connect(items, &QAbstractItemModel::dataChanged, this, &FitsToItems::changed);
        connect(items, &QAbstractItemModel::layoutChanged, this, &FitsToItems::changed);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) m_shown = true;

        return false;
    }

private:
    void changed() {
        if (!m_shown) return;
        m_list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_list->removeEventFilter(this);
        deleteLater();
    }
    QComboBox* m_list;
    bool m_shown = false;
};

void fitToItems(QComboBox* list) {
    if (list->sizeAdjustPolicy() != QComboBox::AdjustToContents) new FitsToItems(list);
}

bool sameValue(const QVariant& a, const QVariant& b) {
    return textFromDb(a).trimmed().compare(textFromDb(b).trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

// While the form fills its own controls, their change handlers do not mark it changed.
// ---- building -------------------------------------------------------------------------------

RecordForm::RecordForm(RecordFormDescriptor descriptor, QWidget* parent)
    : QWidget(parent), m_d(std::move(descriptor)), m_conn(&gobjConnection()) {
    setObjectName(m_d.formName);
    setWindowTitle(m_d.heading);
    // Record forms fill the main window's client area rather than being centred in it.
    setProperty("mdiPlacement", QStringLiteral("fit"));
    // The table, its key and the extra columns must be known: refused here, not at load.
    m_rows = std::make_unique<KeyedRows>(m_d.table, m_d.keyColumns, m_d.extraColumns, m_d.singleRow);
    m_rows->setFilter(m_d.rowFilter);
    m_d.keyColumns = m_rows->keyColumns();
    if (m_d.singleRow && !m_d.singleRowDeletes) m_d.canDelete = false;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    ssToolsBar = new RecordToolbar(this);
    // The heading stands beside the toolbar, not under it: the rows keep the room.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(ssToolsBar);
    root->addLayout(top);
    cmdRefresh = ssToolsBar->cmdRefresh;
    cmdInfo = ssToolsBar->cmdInfo;
    cmdSave = ssToolsBar->cmdSave;
    cmdAddNew = ssToolsBar->cmdAddNew;
    cmdDelete = ssToolsBar->cmdDelete;
    cmdFind = ssToolsBar->cmdFind;
    cmdFirst = ssToolsBar->cmdFirst;
    cmdPrev = ssToolsBar->cmdPrev;
    cmdNext = ssToolsBar->cmdNext;
    cmdLast = ssToolsBar->cmdLast;
    cmdExit = ssToolsBar->cmdExit;
    // No right until the user's rights say otherwise.
    cmdAddNew->setEnabled(false);
    cmdDelete->setEnabled(false);
    cmdSave->setEnabled(false);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(9, 2, 9, 0);
    lblHeading = new CaptionLabel(m_d.heading, this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont headFont = lblHeading->font();
    headFont.setBold(true);
    headFont.setPointSize(14);
    lblHeading->setFont(headFont);
    head->addWidget(lblHeading, 1);

    lblCopyMode = new QLabel(QStringLiteral("C"), this);
    lblCopyMode->setObjectName(QStringLiteral("lblCopyMode"));
    QFont copyFont = lblCopyMode->font();
    copyFont.setPointSize(18);
    lblCopyMode->setFont(copyFont);
    setTextColour(lblCopyMode, QColor(255, 128, 0));
    lblCopyMode->setVisible(false);
    head->addWidget(lblCopyMode);

    if (m_d.locksInUse() || m_d.marksReferences) {
        lblUse_yn = new QLabel(this);
        lblUse_yn->setObjectName(QStringLiteral("lblUse_yn"));
        QFont useFont(QStringLiteral("Tahoma"), 12);
        useFont.setBold(true);
        lblUse_yn->setFont(useFont);
        setTextColour(lblUse_yn, Qt::red);
        lblUse_yn->setToolTip(QStringLiteral("มีการดึงไปใช้งานแล้ว.."));
        head->addWidget(lblUse_yn);
    }
    top->addLayout(head, 1);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("fraBody"));
    m_grid = new QGridLayout(m_body);
    // Low margins over and under the rows: the line boxes keep room of their own for the
    // Thai marks (core/ThaiLineBoxes.h), and a document's rows fit a 1366x768 screen.
    m_grid->setContentsMargins(12, 1, 12, 1);
    m_grid->setHorizontalSpacing(12);
    // Column 0 the captions, 1 and 2 the boxes; a growing box spans 1 and 2 and takes two
    // thirds of the width that the window has beyond what the form needs.
    m_grid->setColumnStretch(2, 2);
    m_grid->setColumnStretch(3, 1);
    root->addWidget(m_body, 1);
    // Where the window is given less room than its rows need, they scroll under the toolbar.
    setScrollingBody(this, m_body);

    connect(ssToolsBar, &RecordToolbar::refreshClicked, this, &RecordForm::cmdRefresh_Click);
    connect(ssToolsBar, &RecordToolbar::infoClicked, this, &RecordForm::cmdInfo_Click);
    // A second press of the button that came while the first was handled, or right after it,
    // lands nowhere.
    connect(ssToolsBar, &RecordToolbar::saveClicked, this, [this] {
        WroteDrop pressed(this, cmdSave);
        cmdSave_Click();
    });
    connect(ssToolsBar, &RecordToolbar::addNewClicked, this, &RecordForm::cmdAddNew_Click);
    connect(ssToolsBar, &RecordToolbar::deleteClicked, this, [this] {
        WroteDrop pressed(this, cmdDelete);
        cmdDelete_Click();
    });
    connect(ssToolsBar, &RecordToolbar::findClicked, this, &RecordForm::cmdFind_click);
    connect(ssToolsBar, &RecordToolbar::firstClicked, this, &RecordForm::cmdFirst_Click);
    connect(ssToolsBar, &RecordToolbar::prevClicked, this, &RecordForm::cmdPrev_Click);
    connect(ssToolsBar, &RecordToolbar::nextClicked, this, &RecordForm::cmdNext_Click);
    connect(ssToolsBar, &RecordToolbar::lastClicked, this, &RecordForm::cmdLast_Click);
    connect(ssToolsBar, &RecordToolbar::exitClicked, this, &RecordForm::cmdExit_Click);

    // Key preview: the form sees every key stroke before the control with the focus.
    qApp->installEventFilter(this);
}

RecordForm::~RecordForm() = default;

void RecordForm::ScrollBody() { scrollBody(m_body); }

QLabel* RecordForm::AddField(const QString& caption, QWidget* control) {
    auto* label = new CaptionLabel(caption, m_body);
    label->setBuddy(control);
    // A list filled after the form is shown still fits its longest item.
    if (auto* list = qobject_cast<QComboBox*>(control)) fitToItems(list);
    if (m_columns) {
        const int row = m_columnFields / 2;
        const int column = m_columnFields % 2 * 2;
        m_columns->addWidget(label, row, column, Qt::AlignLeft | Qt::AlignVCenter);
        m_columns->addWidget(control, row, column + 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++m_columnFields;
        return label;
    }
    m_grid->addWidget(label, m_gridRows, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(control, m_gridRows, 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    // The last row takes the height left over, so the rows stay together at the top.
    EndRow(false);
    return label;
}

// The columns are one row of the body: a caption and a box on each side, the boxes
// sharing the width left over.
void RecordForm::BeginTwoColumns() {
    m_columns = new QGridLayout;
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setHorizontalSpacing(m_grid->horizontalSpacing());
    m_columns->setVerticalSpacing(m_grid->verticalSpacing());
    m_columns->setColumnStretch(1, 1);
    m_columns->setColumnStretch(3, 1);
    m_columnFields = 0;
    m_columnGrids.append(m_columns);
    m_grid->addLayout(m_columns, m_gridRows, 0, 1, 4);
    EndRow(false);
}

void RecordForm::FillField(QWidget* control) {
    if (m_grid->setAlignment(control, Qt::AlignVCenter)) return;
    for (QGridLayout* columns : std::as_const(m_columnGrids))
        if (columns->setAlignment(control, Qt::AlignVCenter)) return;
}

void RecordForm::AddRow(QWidget* control, bool grows) {
    m_columns = nullptr;
    m_grid->addWidget(control, m_gridRows, 0, 1, 4);
    EndRow(grows);
}

namespace {

// A grid or form of captions and boxes, at any depth, keeps the body's room between a
// caption and its box unless it sets its own: a Thai caption touching its box runs under it
// (a vowel above its last letter reaches past the text's width).
void keepCaptionRoom(QLayout* layout, int room) {
    if (auto* grid = qobject_cast<QGridLayout*>(layout); grid && grid->horizontalSpacing() < 0)
        grid->setHorizontalSpacing(room);
    if (auto* form = qobject_cast<QFormLayout*>(layout); form && form->horizontalSpacing() < 0)
        form->setHorizontalSpacing(room);
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout()) keepCaptionRoom(inner, room);
}

}  // namespace

void RecordForm::AddRow(QLayout* layout, bool grows) {
    m_columns = nullptr;
    keepCaptionRoom(layout, m_grid->horizontalSpacing());
    m_grid->addLayout(layout, m_gridRows, 0, 1, 4);
    EndRow(grows);
}

// The row just added grows, or the empty row after it takes the height left over.
void RecordForm::EndRow(bool grows) {
    m_grid->setRowStretch(m_gridRows, grows ? 1 : 0);
    if (grows) m_growingRows = true;
    ++m_gridRows;
    m_grid->setRowStretch(m_gridRows, m_growingRows ? 0 : 1);
}

QLineEdit* RecordForm::AddTextField(const QString& caption, const QString& objectName, const QString& column) {
    auto* box = new QLineEdit(m_body);
    box->setObjectName(objectName);
    AddField(caption, box);
    Bind(column, box);
    return box;
}

LookupBox* RecordForm::AddLookupField(const QString& caption, const QString& boxName, const QString& labelName,
                                      CodeKind kind, const QString& column) {
    auto* lookup = new LookupBox(m_body, boxName, labelName, kind, [this] { MarkChanged(); });
    AddField(caption, lookup->row());
    Bind(column, lookup->box());
    return lookup;
}

void RecordForm::Bind(const QString& column, QWidget* control) {
    const schema::Table* t = schema::Registry::instance().table(m_d.table);
    if (!t || !t->column(column))
        throw SvError(SvError::InvalidCall,
                      QStringLiteral("%1: table %2 has no column \"%3\" to bind").arg(m_d.formName, m_d.table, column));
    m_bindings.append({column, control});
    // A long text fills its row, growing with the window; the others keep their widths.
    if (fitToColumn(control, m_d.table, column)) FillField(control);
}

QString RecordForm::rightsKey() const {
    if (!m_d.rightsMenuId.isEmpty()) return m_d.rightsMenuId;
    const QString window = m_d.rightsWindow.isEmpty() ? m_d.formName : m_d.rightsWindow;
    for (const MenuItem& m : allMenuItems())
        if (!m.menuId.isEmpty() && m.window.compare(window, Qt::CaseInsensitive) == 0) return m.menuId;
    return QString();
}

void RecordForm::setRights(const UserRights& rights) {
    m_rights = rights;
    m_rightsGiven = true;
    ApplyRights();
}

QWidget* RecordForm::KeyBox() const {
    const QString key = m_d.keyColumns.value(0);
    for (const FieldBinding& b : m_bindings)
        if (b.column.compare(key, Qt::CaseInsensitive) == 0) return b.widget;
    return nullptr;
}

QWidget* RecordForm::FirstField() const {
    for (const FieldBinding& b : m_bindings)
        if (!m_d.keyColumns.contains(b.column, Qt::CaseInsensitive)) return b.widget;
    return nullptr;
}

// ---- opening and closing ----------------------------------------------------------------------

// The show's read at one moment for as long as it lives, ended however the scope ends.
class RecordForm::ShowMoment {
public:
    explicit ShowMoment(RecordForm& form) : m_form(form) { m_form.beginShowMoment(); }
    ~ShowMoment() { m_form.endShowMoment(); }
    ShowMoment(const ShowMoment&) = delete;
    ShowMoment& operator=(const ShowMoment&) = delete;

private:
    RecordForm& m_form;
};

void RecordForm::Form_Load() {
    if (m_loaded) return;
    m_loaded = true;
    // The opening's reads and its rights', which may wait on another workstation's write.
    const ReadWait wait(*m_conn);
    try {
        // The columns read: the key, the bound columns, then those the form's hooks move.
        QStringList columns;
        for (const FieldBinding& b : m_bindings) columns << b.column;
        columns << m_d.extraColumns;
        m_rows = std::make_unique<KeyedRows>(m_d.table, m_d.keyColumns, columns, m_d.singleRow);
        m_rows->setFilter(m_d.rowFilter);
        m_rs.reset();
        m_posKey.clear();
        if (QWidget* main = getMdimain()) setWindowIcon(main->windowIcon());
        uf_fit_form_to_mdi(this);
        PrepareForm();
        if (!m_watching) {
            WatchChanges(m_body);
            m_watching = true;
        }
        if (m_d.series()) {
            NumberSource series = keyNumbers();
            series.automatic.reset();
            m_autoNumber = DocumentNumbering(*m_conn).automatic(series);
        }
        ApplyKeyBoxState();
        // The moves start from the row opened on (the first, also while a blank new record is
        // shown; the last for a form that opens there). A form that opens on a stored row reads
        // it at the moment its show reads the rest of the document; nothing else is read so.
        const bool opensOnRow = !m_d.singleRow && (m_d.opensOnFirstRow || m_d.opensOnLastRow);
        std::optional<ShowMoment> moment;
        if (opensOnRow) moment.emplace(*this);
        std::unique_ptr<Recordset> first =
            m_rows->read(*m_conn, m_d.opensOnLastRow ? KeyedRows::Step::Last : KeyedRows::Step::First);
        if (first) m_posKey = m_rows->keyOf(*first);
        // A form that opens on a stored row holds that row; the others an empty one.
        if (!opensOnRow || !first) {
            moment.reset();
            m_rs = m_rows->empty(*m_conn);
        }
        if (m_d.singleRow) {
            ShowSingleRow();
        } else if (opensOnRow && first) {
            Show(std::move(first));
            moment.reset();
        } else {
            StartNewRecord();
        }
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("Form_load"), e, DbWork::Opening);
        NotOpened();
        return;
    }
    if (!ApplyRights()) NotOpened();
}

// Told that it did not open (its reads or its rights failed), the window is not left open
// half-loaded: it closes once the message is answered, and opened again it loads anew.
void RecordForm::NotOpened() {
    Form_Unload();
    QTimer::singleShot(0, this, [this] { UnloadForm(); });
}

// The rights read at load, unless handed to the form; a read that fails grants nothing and
// answers false (told already).
bool RecordForm::ApplyRights() {
    bool failed = false;
    if (!m_rightsGiven) {
        const QString key = rightsKey();
        m_rights = gobjUser && !key.isEmpty() ? gobjUser->getRights(key, *m_conn, &failed) : UserRights{};
        defaultPointer();
    }
    cmdAddNew->setEnabled(m_rights.insert && m_d.canAddNew);
    cmdDelete->setEnabled(m_rights.del && m_d.canDelete);
    cmdSave->setEnabled(m_rights.insert || m_rights.edit);
    if (m_d.singleRow)
        for (QToolButton* b : {cmdFind, cmdFirst, cmdPrev, cmdNext, cmdLast, cmdRefresh}) b->setEnabled(false);
    return !failed;
}

// Every input of the body marks the record changed when its value changes, however the
// change came (typed, pasted, picked with the mouse); the form's own filling does not.
void RecordForm::WatchChanges(QWidget* parent) {
    watchInputs(parent, this, [this] {
        const QObject* from = sender();
        for (QWidget* w : m_ignored)
            if (from == w || (from && w->isAncestorOf(qobject_cast<const QWidget*>(from)))) return;
        MarkChanged();
    });
}

void RecordForm::Form_Unload() {
    DesTroyRecordset(m_rs);
    m_posKey.clear();
    m_autoNumber = false;
    m_loaded = false;
    m_isAddNew = false;
    m_changed = false;
    setCopyMode(false);
}

void RecordForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_loaded) Form_Load();
}

void RecordForm::closeEvent(QCloseEvent* event) {
    if (m_loaded) {
        switch (uf_ask_save_changes(m_changed)) {
            case MsgAnswer::Yes:
                if (!us_save()) {
                    event->ignore();
                    return;
                }
                break;
            case MsgAnswer::No:
                m_changed = false;
                break;
            case MsgAnswer::Cancel:
                event->ignore();
                return;
            default:
                break;
        }
        Form_Unload();
    }
    event->accept();
    // Closed from inside (exit, Esc): the window frame around the form goes too.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        QPointer<QMdiSubWindow> frame(sub);
        QTimer::singleShot(0, sub, [frame] {
            if (frame && frame->isVisible()) frame->close();
        });
    }
}

void RecordForm::UnloadForm() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// ---- the keyboard -----------------------------------------------------------------------------

bool RecordForm::IsFormKey(QObject* watched) const {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != this && !isAncestorOf(w))) return false;
    // Only the first delivery of a key stroke, not its way up through the parents.
    if (QWidget* focus = QApplication::focusWidget()) return w == focus;
    return w == (focusWidget() ? focusWidget() : this);
}

// A grid keeps its keys from the form's shortcuts; after an Escape there the form sees the
// next key stroke (so Ctrl+S saves and a second Escape closes the window).
bool RecordForm::gridHandsKeyOn(QObject* watched) const {
    for (auto* w = qobject_cast<QWidget*>(watched); w && w != this; w = w->parentWidget())
        if (auto* pad = qobject_cast<Matrixpad*>(w)) return pad->FormSeesKeys();
    return true;
}

bool RecordForm::eventFilter(QObject* watched, QEvent* event) {
    if (!m_loaded) return false;
    if (event->type() == QEvent::KeyPress) {
        if (!IsFormKey(watched)) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        QPointer<RecordForm> self(this);
        int keyCode = Matrixpad::keyCodeOf(key);
        const int shift = Matrixpad::shiftOf(key->modifiers());
        const bool gridKeeps = !gridHandsKeyOn(watched);
        if (keyCode != 0 && FormSeesKey(watched, keyCode, shift)) {
            Form_KeyDown(keyCode, shift);
            if (gridKeeps) return true;
        }
        if (self) Form_KeyPress(text);
    } else if (event->type() == QEvent::InputMethod) {
        if (IsFormKey(watched) && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty()) m_changed = true;
    }
    return false;
}

bool RecordForm::FormSeesKey(QObject* watched, int keyCode, int shift) const {
    Q_UNUSED(keyCode);
    Q_UNUSED(shift);
    return gridHandsKeyOn(watched);
}

void RecordForm::Form_KeyDown(int& keyCode, int shift) {
    if (m_d.singleRow && keyCode == KeyCode::F12) return;  // one row: nothing to copy into
    us_handle_shortcut_keys(this, keyCode, shift);
}

void RecordForm::Form_KeyPress(const QString& text) {
    // A printable character (code above 31) marks the record changed.
    if (!text.isEmpty() && text.at(0).unicode() > 31 && text.at(0).unicode() != 127) m_changed = true;
}

void RecordForm::MarkChanged() {
    if (!IsFilling()) m_changed = true;
}

void RecordForm::setCopyMode(bool on) {
    lb_IsCopyMode = on;
    lblCopyMode->setVisible(on);
}

// ---- showing and clearing ----------------------------------------------------------------------

void RecordForm::MoveDb2FM(Recordset& rs) {
    for (const FieldBinding& b : m_bindings) showControlValue(b.widget, rs.Value(b.column), m_boundKept);
}

void RecordForm::MoveFM2DB(Recordset& rs) {
    for (const FieldBinding& b : m_bindings) rs.SetValue(b.column, getControlValue(b.widget));
}

void RecordForm::ClearData() {
    m_changed = false;
    m_loadedKey.clear();
    m_loadedKeyValues.clear();
    m_shownRows.clear();
    ClearControls();
    if (lblUse_yn) lblUse_yn->clear();
}

// Before a show the bound boxes are left to the show, which writes those whose value changes.
void RecordForm::ClearControls() {
    if (!m_clearingForShow) {
        us_clear_form_controls(this);
        return;
    }
    QList<const QWidget*> kept;
    for (const FieldBinding& b : m_bindings)
        if (showKeepsControl(b.widget)) kept << b.widget;
    us_clear_form_controls(this, kept);
    m_boundKept = true;
}

void RecordForm::clearData() {
    FillGuard filling(this);
    try {
        ClearData();
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("ClearData"), e, DbWork::Read);
    }
}

void RecordForm::beginShowMoment() {
    if (StoresDocument() && m_conn && !m_showMoment) m_showMoment = std::make_unique<ReadAtOnce>(m_conn->readAtOnce());
}

void RecordForm::endShowMoment() { m_showMoment.reset(); }

// Shows the form's row (m_rs): the steps around the form's MoveDb2FM, what it reads at one
// moment with the row's read where the caller began it so.
void RecordForm::ShowRecord() {
    FillGuard filling(this);
    const NameMemo names;
    try {
        const ShowMoment moment(*this);
        m_isAddNew = false;
        m_changed = false;
        setCopyMode(false);
        const bool row = m_rs && m_rs->RecordCount() >= 1 && !m_rs->IsBOF() && !m_rs->IsEOF();
        m_clearingForShow = row;
        m_boundKept = false;
        clearData();
        m_clearingForShow = false;
        if (!row) return;
        m_loadedKeyValues = m_rows->keyOf(*m_rs);
        m_loadedKey = textFromDb(m_loadedKeyValues.value(0));
        MoveDb2FM(*m_rs);
        m_boundKept = false;
        m_changed = false;
    } catch (const std::exception& e) {
        endShowMoment();
        m_clearingForShow = false;
        m_boundKept = false;
        showFailure(QStringLiteral("MoveDb2FM"), e, DbWork::Read);
        ShowFailed();
        return;
    }
    us_set_lockcontrol();
}

// Shows a row read in key order; the moves then start from it. False when there is none.
bool RecordForm::Show(std::unique_ptr<Recordset> row) {
    if (!row || row->RecordCount() < 1) return false;
    m_rs = std::move(row);
    m_posKey = m_rows->keyOf(*m_rs);
    ShowRecord();
    return true;
}

bool RecordForm::showCurrentRow() {
    if (!m_loaded || m_posKey.isEmpty()) return false;
    try {
        const ShowMoment moment(*this);
        return Show(m_rows->readKey(*m_conn, m_posKey));
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("MoveRecord"), e, DbWork::Read);
        return false;
    }
}

bool RecordForm::showKey(const QVariantList& key) {
    if (!m_loaded || !AskSaveFirst()) return false;
    try {
        const ShowMoment moment(*this);
        return Show(m_rows->readKey(*m_conn, key));
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("MoveRecord"), e, DbWork::Read);
        return false;
    }
}

void RecordForm::us_set_lockcontrol() {
    try {
        // Only a stored record can be referenced; a new one (also a copy) is free.
        m_inUse = m_d.locksInUse() && !m_isAddNew && isCodeInUse(*m_conn, *m_d.code, m_loadedKey);
        if (lblUse_yn) lblUse_yn->setText(m_inUse ? kRef : QString());
        ApplyKeyBoxState();
        if (lblUse_yn && !m_inUse && m_d.marksReferences && !m_isAddNew && !m_loadedKey.isEmpty() && IsReferenced())
            lblUse_yn->setText(kRef);
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("us_set_lockcontrol"), e, DbWork::Read);
    }
}

// The one place that opens or locks the key box.
void RecordForm::ApplyKeyBoxState() {
    QWidget* key = KeyBox();
    if (!key) return;
    key->setEnabled(!m_d.keyLocked && !m_autoNumber && !SeriesNumbersKey() && !m_inUse);
    us_set_enabled_color(key);
}

// ---- the unsaved-changes question ----------------------------------------------------------------

// True when the caller may go on: nothing changed, the record was saved, or the change
// is given up. A save that does not happen stops the caller, so the typed record stays.
bool RecordForm::AskSaveFirst() {
    switch (uf_ask_save_changes(m_changed)) {
        case MsgAnswer::Yes:
            return us_save();
        case MsgAnswer::No:
            m_changed = false;
            return true;
        case MsgAnswer::Cancel:
            return false;
        default:
            return true;
    }
}

// ---- add new and save ----------------------------------------------------------------------------

void RecordForm::cmdAddNew_Click() {
    if (!m_loaded) return;
    if (!AskSaveFirst()) {
        // The stored record stays shown: a copy that did not start must not save over it.
        if (lb_IsCopyMode && !m_isAddNew) setCopyMode(false);
        return;
    }
    try {
        StartNewRecord();
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("CmdAddNew_Click"), e, DbWork::Read);
    }
}

void RecordForm::StartNewRecord() {
    FillGuard filling(this);
    m_isAddNew = true;
    if (!lb_IsCopyMode) clearData();
    us_set_lockcontrol();
    QWidget* key = KeyBox();
    if (key && key->isEnabled()) {
        key->setFocus(Qt::OtherFocusReason);
    } else {
        if (key && m_autoNumber) setControlValue(key, DocumentNumbering(*m_conn).proposal(keyNumbers()));
        if (QWidget* first = FirstField()) first->setFocus(Qt::OtherFocusReason);
    }
    ProposeNumber();
    AfterAddNew();
}

// Every date box of the form holds nothing or a real date: "31/02/2568" is named as typed
// before any rule reads the box's date.
QString RecordForm::captionOf(QWidget* control, const QString& otherwise) const {
    for (QLabel* label : m_body->findChildren<QLabel*>())
        if (label->buddy() == control && !label->text().trimmed().isEmpty()) return label->text().trimmed();
    // A row of a form layout whose field is a row of controls names them all.
    const auto holds = [control](QLayout* l, const auto& self) -> bool {
        for (int i = 0; l && i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            if (item->widget() == control || (item->layout() && self(item->layout(), self))) return true;
        }
        return false;
    };
    for (QFormLayout* form : m_body->findChildren<QFormLayout*>())
        for (int r = 0; r < form->rowCount(); ++r) {
            QLayoutItem* field = form->itemAt(r, QFormLayout::FieldRole);
            QLayoutItem* label = form->itemAt(r, QFormLayout::LabelRole);
            if (!field || !label || !qobject_cast<QLabel*>(label->widget())) continue;
            if (field->widget() == control || (field->layout() && holds(field->layout(), holds)))
                return static_cast<QLabel*>(label->widget())->text().trimmed();
        }
    return otherwise;
}

RecordChecks RecordForm::DateChecks() {
    RecordChecks rules;
    for (DateBox* box : m_body->findChildren<DateBox*>()) {
        RecordCheck rule;
        rule.holds = [box] { return box->IsValid(); };
        // The caption looked for only when the message is told.
        rule.messageText = [this, box] {
            return QStringLiteral("%1 [%2] ไม่ใช่วันที่ที่มีอยู่จริง โปรดระบุใหม่ ..")
                .arg(captionOf(box, QStringLiteral("วันที่")), box->Text());
        };
        rule.focus = box;
        rules.append(rule);
        RecordCheck range;
        range.holds = [box] {
            const QDate d = box->Date();
            return !d.isValid() || (d >= cKeelwork::FirstDate() && d <= cKeelwork::LastDate());
        };
        range.messageText = [this, box] {
            return gobjKeelwork().DateOutOfRange(captionOf(box, QStringLiteral("วันที่")), box->Date());
        };
        range.focus = box;
        rules.append(range);
    }
    return rules;
}

RecordChecks RecordForm::StoredValueChecks() {
    RecordChecks rules;
    rules.reserve(m_bindings.size());
    // Each rule names its binding by its place (the bindings are made with the form), so that
    // a save's table holds no copy of them.
    for (qsizetype i = 0; i < m_bindings.size(); ++i) {
        const FieldBinding& b = m_bindings[i];
        if (qobject_cast<DateBox*>(b.widget)) continue;  // the date checks cover them
        RecordCheck rule;
        rule.messageText = [this, i] {
            const FieldBinding& b = m_bindings[i];
            return unstorableText(m_d.table, b.column, getControlValue(b.widget), captionOf(b.widget, b.column));
        };
        // The caption is looked for only for a value refused: most values fit.
        rule.holds = [this, i] {
            const FieldBinding& b = m_bindings[i];
            return unstorableText(m_d.table, b.column, getControlValue(b.widget), QString()).isEmpty();
        };
        rule.focus = b.widget;
        rules.append(std::move(rule));
    }
    return rules;
}

bool RecordForm::cmdSave_Click() {
    if (!us_save()) return false;
    if (m_d.closesAfterSave) UnloadForm();
    return true;
}

bool RecordForm::us_save() {
    if (!m_loaded || !m_rs) return false;
    // The toolbar takes no focus, so a grid cell still being typed is written first.
    for (Matrixpad* grid : findChildren<Matrixpad*>()) grid->CommitEdit();
    bool autoNumber = false;
    try {
        // The checks' reads, which may wait on another workstation's write; the save's own
        // transaction shows its wait itself.
        const ReadWait wait(*m_conn);
        if (!AcceptBeforeRights()) return false;
        // Rights.
        if (!m_isAddNew && !m_rights.edit) {
            m_changed = false;
            MsgBox(m_d.noEditRightMessage, MsgStyle::Information, kAppTitle);
            return false;
        }
        // The one row of a single-row table may be written with either right.
        if (m_isAddNew && m_d.singleRow && !m_rights.insert && !m_rights.edit) {
            m_changed = false;
            MsgBox(m_d.noEditRightMessage, MsgStyle::Information, kAppTitle);
            return false;
        }
        if (m_isAddNew && !m_d.singleRow && !m_rights.insert) {
            m_changed = false;
            MsgBox(m_d.noInsertRightMessage.isEmpty() ? uf_get_msgtext(3) : m_d.noInsertRightMessage,
                   MsgStyle::Information, kAppTitle);
            return false;
        }
        autoNumber = m_isAddNew && m_autoNumber;
        const bool ownNumber = m_isAddNew && TakesOwnNumber();

        // The validation table: the key first, then the form's own rules.
        RecordChecks rules;
        if (QWidget* key = KeyBox(); key && !autoNumber && !ownNumber && !ChecksEmptyKey()) {
            RecordCheck keyGiven;
            keyGiven.holds = [this] { return !KeyText().trimmed().isEmpty(); };
            keyGiven.message = m_d.emptyKeyMessage;
            keyGiven.focus = key;
            rules.append(keyGiven);
        }
        rules += DateChecks();
        rules += StoredValueChecks();
        rules += Checks();
        // The rules that read are run in the save's transaction where it writes a row of the
        // form's table itself.
        m_inSaveChecks.clear();
        if (!m_d.singleRow && !StoresDocument())
            for (qsizetype i = rules.size() - 1; i >= 0; --i)
                if (rules[i].inSave) m_inSaveChecks.prepend(rules.takeAt(i));
        if (const RecordCheck* failed = firstFailingCheck(rules)) {
            showCheckFailure(*failed);
            return false;
        }
        if (!AcceptRecord()) return false;

        // A typed key must be free: always for a new record, for a stored one when changed.
        if (!autoNumber && !ownNumber && KeyBox() && (m_isAddNew || KeyChanged()) && keyTaken(KeyValuesOnForm())) {
            MsgBox(m_d.duplicateKeyMessage.arg(KeyText()), MsgStyle::Information, kAppTitle);
            KeyBox()->setFocus(Qt::OtherFocusReason);
            return false;
        }
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("CmdSave_Click"), e, DbWork::Save);
        return false;
    }

    if (!(m_d.singleRow ? WriteSingleRow() : WriteRecord(autoNumber))) return false;
    const bool added = m_isAddNew && !m_d.singleRow;
    m_isAddNew = false;
    m_changed = false;
    setCopyMode(false);
    try {
        AfterCommit();
        AfterSave();
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("CmdSave_Click"), e, DbWork::Save);
    }
    if (m_d.singleRow)
        ShowSingleRow();  // what is stored now
    else if (m_d.staysOnSavedRow)
        showCurrentRow();
    else
        cmdAddNew_Click();
    if (added && !m_posKey.isEmpty()) emit RecordAdded(textFromDb(m_posKey.value(0)));
    return true;
}

void RecordForm::runInSaveChecks() const {
    for (qsizetype i = 0; i < m_inSaveChecks.size(); ++i)
        if (!m_inSaveChecks[i].holds()) throw CheckRefused{i};
}

// The header row, the series' advance and the form's details in one transaction. On a
// failure the typed record stays on the form and the form's row goes back to what the
// database holds.
bool RecordForm::WriteRecord(bool autoNumber) {
    const bool isNew = m_isAddNew || !m_rs || m_rs->RecordCount() < 1;
    const QVariantList oldKey = isNew ? QVariantList() : m_loadedKeyValues;
    // Only the key box is locked while the code is in use (a second key column may change).
    const bool codeChanged = !isNew && KeyBox() && !sameValue(KeyValuesOnForm().value(0), m_loadedKeyValues.value(0));
    bool numbersTaken = false;
    bool inUse = false;
    qsizetype refusedRule = -1;
    SaveRefused refusal;
    QString failure;
    QString failureStep = QStringLiteral("MoveFM2DB");
    auto failed = [&](const std::exception& e) {
        failure = failureText(e);
        if (failure.isEmpty()) failure = QStringLiteral("unknown failure");
        failureStep = failureStepOf(e, failureStep);
    };
    {
        SaveWait wait(*m_conn, this, ssToolsBar, kSaving, false);
        try {
            return wait.run([&] {
                Transaction tx(*m_conn);
                // Another workstation may have taken the code into use since it was shown: a
                // key changed now would leave its references pointing at nothing.
                if (codeChanged && m_d.locksInUse() && isCodeInUse(*m_conn, *m_d.code, m_loadedKey)) throw KeyInUse{};
                // The window changes only once the transaction is committed: a run again
                // after a rollback starts from what it showed.
                const QString taken = autoNumber ? TakeNumber() : QString();
                if (isNew && TakesOwnNumber()) TakeOwnNumber(*m_conn);
                if (StoresDocument()) {
                    // A document's number is its store's, taken from the value the form gives.
                    if (autoNumber)
                        throw SvError(SvError::InvalidCall, QStringLiteral("a document's store numbers it"));
                    RecordWrite write{*m_conn, isNew, oldKey, {}};
                    const QVariantList key = storeDocument(write);
                    tx.commit();
                    write.showCommitted();
                    std::unique_ptr<Recordset> stored = m_rows->readKey(*m_conn, key);
                    m_rs = stored ? std::move(stored) : m_rows->empty(*m_conn);
                    m_posKey = key;
                    return true;
                }
                // A copy of the shown row takes the write: the form's row stays as stored until
                // the commit, so a run again after a rollback finds it by the stored key.
                auto rs = isNew ? m_rows->empty(*m_conn) : std::make_unique<Recordset>(*m_rs);
                if (isNew) rs->AddNew();
                MoveFM2DB(*rs);
                if (autoNumber) rs->SetValue(m_d.keyColumns.value(0), taken);
                rs->Update();
                if (!isNew) m_shownRows.lockAsRead(*m_conn);  // the rows beside it, after its own
                runInSaveChecks();
                RecordWrite write{*m_conn, isNew, oldKey, m_rows->keyOf(*rs)};
                moveDetails2DB(write);
                tx.commit();
                if (autoNumber && KeyBox()) {
                    FillGuard filling(this);
                    setControlValue(KeyBox(), taken);
                }
                write.showCommitted();
                m_rs = std::move(rs);
                m_posKey = m_rows->keyOf(*m_rs);
                return true;
            });
        } catch (const KeyInUse&) {
            inUse = true;
        } catch (const CheckRefused& refused) {
            refusedRule = refused.rule;
        } catch (const SaveAbort& abort) {
            numbersTaken = abort.numbersTaken;
        } catch (const SaveRefused& refused) {
            refusal = refused;
        } catch (const DbLockTimeout& e) {
            refusal = SaveRefused{e.description(), true};  // another workstation holds what it saves
        } catch (const DbConnectionLost& e) {
            refusal = SaveRefused{e.description(), true};
        } catch (const RowChangedMeanwhile& e) {
            refusal = changedRowRefusal(e, oldKey, ShownAct::Save);
        } catch (const RowGoneMeanwhile& e) {
            refusal = SaveRefused{e.description(), true};
        } catch (const DbConflict&) {
            // Met another workstation's change at the same moment: told as such, not in the engine's words.
            refusal = isNew ? SaveRefused{savedMeanwhileByAnother().message, true}
                            : changedMeanwhile(oldKey, QVariant(), ShownAct::Save);
        } catch (const DbDuplicateKey& e) {
            // Another workstation stored the typed key meanwhile: told as the key check tells
            // it. A key of the form's other rows is the save's own fault.
            if (e.table().compare(m_d.table, Qt::CaseInsensitive) != 0) {
                failed(e);
            } else if (!m_d.duplicateKeyMessage.isEmpty()) {
                refusal = SaveRefused{m_d.duplicateKeyMessage.arg(KeyText())};
            } else {
                refusal = changedMeanwhile({KeyText()}, QVariant(), ShownAct::Save);
            }
        } catch (const std::exception& e) {
            failed(e);
        }
    }
    AfterFailedSave();
    if (!failure.isEmpty()) us_show_error(failureStep, failure);
    RecoverRecord(isNew, oldKey);
    if (!refusal.message.isEmpty()) ShowRefusal(refusal);
    if (refusedRule >= 0) showCheckFailure(m_inSaveChecks[refusedRule]);
    if (inUse) {
        MsgBox(InUseMessage(m_loadedKey), MsgStyle::Exclamation, kAppTitle);
        // The stored code goes back into its box, which the lock now disables.
        FillGuard filling(this);
        setControlValue(KeyBox(), m_loadedKeyValues.value(0));
        us_set_lockcontrol();
    }
    if (autoNumber && KeyBox()) {
        FillGuard filling(this);
        try {
            setControlValue(KeyBox(), DocumentNumbering(*m_conn).proposal(keyNumbers()));
        } catch (const std::exception& e) {
            showFailure(QStringLiteral("fGetLastRuningDocNO"), e, DbWork::Read);
        }
    }
    if (numbersTaken) MsgBox(kNumberingWarning, MsgStyle::Exclamation, kAppTitle);
    return false;
}

// The one row of a single-row table: the bound columns (updated, or inserted when the
// table is empty) and the form's own writes, in one transaction, over the row as shown.
bool RecordForm::WriteSingleRow() {
    QString failure;
    QString refusal;
    QString failureStep = QStringLiteral("MoveFM2DB");
    {
        SaveWait wait(*m_conn, this, ssToolsBar, kSaving, false);
        try {
            return wait.run([&] {
                Transaction tx(*m_conn);
                const bool stored = lockShownSingleRow(false);
                if (!m_bindings.isEmpty()) {
                    QStringList columns;
                    QVariantList values;
                    for (const FieldBinding& b : m_bindings) {
                        columns << b.column;
                        values << getControlValue(b.widget);
                    }
                    if (stored) {
                        // The table keeps one row and has no key: the row is the table.
                        m_conn->Execute(QStringLiteral("UPDATE %1 SET %2 = ?")
                                            .arg(m_d.table, columns.join(QStringLiteral(" = ?, "))),
                                        values);
                    } else {
                        m_conn->Execute(
                            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(m_d.table, columns.join(QStringLiteral(", ")),
                                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                            values);
                    }
                }
                RecordWrite write{*m_conn, !stored, {}, {}};
                moveDetails2DB(write);
                tx.commit();
                return true;
            });
        } catch (const DbLockTimeout& e) {
            refusal = e.description();
        } catch (const DbConnectionLost& e) {
            refusal = e.description();
        } catch (const RowChangedMeanwhile& e) {
            refusal = changedRowRefusal(e, m_loadedKeyValues, ShownAct::Save).message;
        } catch (const RowGoneMeanwhile& e) {
            refusal = e.description();
        } catch (const std::exception& e) {
            failure = failureText(e);
            if (failure.isEmpty()) failure = QStringLiteral("unknown failure");
            failureStep = failureStepOf(e, failureStep);
        }
    }
    if (!refusal.isEmpty())
        MsgBox(refusal, MsgStyle::Exclamation, kAppTitle);
    else
        us_show_error(failureStep, failure);
    return false;
}

// The one row of a single-row table locked as shown (true), or none where none was shown
// (false), then the rows shown beside it; another row there, or none where one was shown, is
// refused as a stale save is.
bool RecordForm::lockShownSingleRow(bool deleting) {
    const bool shown = !m_isAddNew && m_rs && m_rs->RecordCount() > 0 && !m_rs->IsBOF() && !m_rs->IsEOF();
    if (shown)
        m_rs->LockAsRead(deleting);
    else if (m_rows->any(*m_conn))
        throw RowChangedMeanwhile(QString(), {}, {});  // made since shown
    m_shownRows.lockAsRead(*m_conn);
    return shown;
}

// Shows the one row of a single-row table, or a new one when the table is empty.
void RecordForm::ShowSingleRow() {
    try {
        if (Show(m_rows->read(*m_conn, KeyedRows::Step::First))) return;
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("MoveDb2FM"), e, DbWork::Read);
        return;
    }
    cmdAddNew_Click();
}

// The key's series, automatic as found when the form opened; a number is held when a row
// has the key with it.
NumberSource RecordForm::keyNumbers() const {
    NumberSource source;
    source.series = m_d.series();
    source.table = m_d.table;
    source.numberColumn = m_d.keyColumns.value(0);
    source.automatic = m_autoNumber;
    source.holds = [this](const QString& number) {
        QVariantList key = KeyValuesOnForm();
        key[0] = number;
        return keyTaken(key);
    };
    return source;
}

// Takes the series' next free number, inside the save's transaction so that a rolled-back
// save gives it back; the key box shows it once the save is committed.
QString RecordForm::TakeNumber() {
    try {
        return DocumentNumbering(*m_conn).take(keyNumbers(), true, QString(), QString()).number;
    } catch (const NumberRefused& refused) {
        if (refused.message.isEmpty()) throw SaveAbort{false};  // reported where it failed
        if (refused.message == kNumberingWarning) throw SaveAbort{true};
        throw SaveRefused{refused.message, refused.warning};  // the numbering's refusal in its own words
    }
}

QVariantList RecordForm::storeDocument(RecordWrite& write) {
    try {
        return writeDocument(write);
    } catch (const DocumentFault& fault) {
        refuseSave(fault);
    } catch (const NumberRefused& refused) {
        throw SaveRefused{refused.message, refused.warning};  // an empty message was reported where it failed
    }
    return {};  // not reached: refuseSave throws
}

bool RecordForm::unstoreDocument(RecordWrite& write, postings::ReadAlong* near) {
    try {
        if (near) return removeDocumentAtOnce(write, *near);
        removeDocument(write);
        return true;
    } catch (const DocumentFault& fault) {
        throw SaveRefused{fault.message, fault.warning};
    } catch (const NumberRefused& refused) {
        throw SaveRefused{refused.message, refused.warning};
    }
}

void RecordForm::refuseSave(const DocumentFault& fault) { throw SaveRefused{fault.message, fault.warning}; }

RecordForm::SaveRefused RecordForm::changedRowRefusal(const RowChangedMeanwhile& changed, const QVariantList& key,
                                                      ShownAct act) const {
    QVariant savedBy;
    try {
        savedBy = savedByNamed(*m_conn, changed.stored(QStringLiteral("emprec")));
    } catch (const std::exception&) {
        // Only the naming of the saver is lost; the refusal stands.
    }
    return changedMeanwhile(key, savedBy, act);
}

RecordForm::SaveRefused RecordForm::changedMeanwhile(const QVariantList& key, const QVariant& savedBy,
                                                     ShownAct act) const {
    DocumentFault f;
    if (StoresDocument()) {
        f = changedByAnother(textFromDb(key.value(0)), savedBy, act);
    } else {
        QStringList named;
        if (!m_d.singleRow)
            for (const QVariant& part : key) named << textFromDb(part).trimmed();
        f = staleRecordRefusal(named, savedBy, act);
    }
    return SaveRefused{f.message, f.warning};
}

void RecordForm::ShowRefusal(const SaveRefused& refused) {
    MsgBox(refused.message, refused.warning ? MsgStyle::Exclamation : MsgStyle::Information, kAppTitle);
}

// After a failed save of a document its stored record is read again, so that the form's row
// holds what the table holds; a new record has nothing stored to read. The row a form writes
// itself stays as shown (the save wrote a copy of it): a save again compares what the window
// shows, never a row read since that it did not show.
void RecordForm::RecoverRecord(bool isNew, const QVariantList& oldKey) {
    if (isNew || !StoresDocument()) return;
    try {
        std::unique_ptr<Recordset> stored = m_rows->readKey(*m_conn, oldKey);
        m_rs = stored ? std::move(stored) : m_rows->empty(*m_conn);
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("MoveFM2DB"), e, DbWork::Save);
    }
}

// ---- delete -----------------------------------------------------------------------------------

void RecordForm::cmdDelete_Click() {
    if (!m_loaded || !m_rs) return;
    try {
        if (!cmdDelete->isEnabledTo(this)) return;  // no right, or not on this form
        if (m_d.singleRow) {
            DeleteSingleRow();
            return;
        }
        if (m_isAddNew || lb_IsCopyMode) return;
        Recordset& rs = *m_rs;
        if (rs.RecordCount() < 1 || rs.IsBOF() || rs.IsEOF()) return;
        if (m_d.locksInUse()) {
            us_set_lockcontrol();  // asked again: another workstation may have used it since
            if (m_inUse) {
                MsgBox(InUseMessage(KeyText()), MsgStyle::Exclamation, kAppTitle);
                return;
            }
        }
        if (!AcceptDelete()) return;
        if (MsgBox(uf_get_msgtext(0), MsgStyle::YesNo + MsgStyle::Question, kAppTitle) != MsgAnswer::Yes) return;

        const QVariantList key = m_rows->keyOf(rs);
        QString failure;
        std::optional<SaveRefused> refusal;
        // The neighbour shown after the delete, read with it where the delete is one statement.
        std::unique_ptr<Recordset> neighbour;
        postings::ReadAlong near;
        std::tie(near.sql, near.params) = m_rows->nearRead(key);
        near.take = [&](const QSqlQuery& row, int firstColumn) {
            neighbour = m_rows->held(row, firstColumn, *m_conn, near.sql, near.params);
        };
        {
            SaveWait wait(*m_conn, this, ssToolsBar, kDeleting, true);
            try {
                wait.run([&] {
                    // A run again after a rollback starts from the window as it was: the row is
                    // deleted from a copy of the form's rows, which they become at the commit.
                    neighbour.reset();
                    near.answered = false;
                    RecordWrite write{*m_conn, false, key, key};
                    if (!StoresDocument() || !unstoreDocument(write, &near)) {
                        near.answered = false;
                        neighbour.reset();
                        Transaction tx(*m_conn);
                        std::unique_ptr<Recordset> rows;
                        if (StoresDocument()) {
                            unstoreDocument(write, nullptr);
                        } else {
                            // The row as shown locked first, as the save locks it before its
                            // details.
                            rows = std::make_unique<Recordset>(rs);
                            rows->LockAsRead(true);
                            m_shownRows.lockAsRead(*m_conn);
                            deleteDetails(write);
                            rows->Delete();
                        }
                        tx.commit();
                        if (rows) m_rs = std::move(rows);
                    }
                    write.showCommitted();
                });
            } catch (const SaveRefused& refused) {
                refusal = refused;
            } catch (const DbLockTimeout&) {
                refusal = SaveRefused{DbLockTimeout::deleteText(), true};
            } catch (const DbConnectionLost& e) {
                refusal = SaveRefused{lostDeleteText(e), true};
            } catch (const RowChangedMeanwhile& e) {
                refusal = changedRowRefusal(e, key, ShownAct::Delete);
            } catch (const RowGoneMeanwhile& e) {
                refusal = SaveRefused{e.description(), true};
            } catch (const DbConflict&) {
                refusal = changedMeanwhile(key, QVariant(), ShownAct::Delete);
            } catch (const std::exception& e) {
                failure = failureText(e);
            }
        }
        if (refusal || !failure.isEmpty()) {
            if (!failure.isEmpty()) us_show_error(QStringLiteral("CmdDelete_Click"), failure);
            if (refusal && !refusal->message.isEmpty())
                MsgBox(refusal->message, refusal->warning ? MsgStyle::Exclamation : MsgStyle::Information, kAppTitle);
            const ShowMoment moment(*this);
            Show(m_rows->readKey(*m_conn, key));  // the rollback kept the row
            return;
        }

        // The previous row, or the next one when the first was deleted; none left: a blank record.
        // The row shown is read at the moment its show reads the rest of it: the one the delete
        // answered is read again by its key (gone since: the row near the deleted one now).
        {
            const ShowMoment moment(*this);
            if (!near.answered) {
                neighbour = m_rows->readNear(*m_conn, key);
            } else if (neighbour) {
                neighbour = m_rows->readKey(*m_conn, m_rows->keyOf(*neighbour));
                if (!neighbour) neighbour = m_rows->readNear(*m_conn, key);
            }
            if (Show(std::move(neighbour))) return;
        }
        m_posKey.clear();
        m_changed = false;
        cmdAddNew_Click();
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("CmdDelete_Click"), e, DbWork::Delete);
    }
}

void RecordForm::runShowingWait(const QString& text, const std::function<void()>& work) {
    SaveWait wait(*m_conn, this, ssToolsBar, text, true);
    work();
}

// Empties a single-row form's table and its details; the form's refusal comes first.
void RecordForm::DeleteSingleRow() {
    if (!AcceptDelete()) return;
    if (MsgBox(uf_get_msgtext(0), MsgStyle::YesNo + MsgStyle::Question, kAppTitle) != MsgAnswer::Yes) return;
    QString failure;
    {
        SaveWait wait(*m_conn, this, ssToolsBar, kDeleting, true);
        try {
            wait.run([&] {
                Transaction tx(*m_conn);
                lockShownSingleRow(true);
                RecordWrite write{*m_conn, false, {}, {}};
                deleteDetails(write);
                m_conn->Execute(QStringLiteral("DELETE FROM %1").arg(m_d.table));
                tx.commit();
            });
        } catch (const DbLockTimeout&) {
            MsgBox(DbLockTimeout::deleteText(), MsgStyle::Exclamation, kAppTitle);
            return;
        } catch (const DbConnectionLost& e) {
            MsgBox(lostDeleteText(e), MsgStyle::Exclamation, kAppTitle);
            return;
        } catch (const RowChangedMeanwhile& e) {
            MsgBox(changedRowRefusal(e, m_loadedKeyValues, ShownAct::Delete).message, MsgStyle::Exclamation, kAppTitle);
            return;
        } catch (const RowGoneMeanwhile& e) {
            MsgBox(e.description(), MsgStyle::Exclamation, kAppTitle);
            return;
        } catch (const std::exception& e) {
            failure = failureText(e);
        }
    }
    if (!failure.isEmpty()) {
        us_show_error(QStringLiteral("CmdDelete_Click"), failure);
        return;
    }
    m_changed = false;
    ShowSingleRow();
}

QString RecordForm::InUseMessage(const QString& keyText) const {
    QString text = m_d.inUseMessage.arg(keyText);
    QStringList where;
    for (const CodeUsePlace& p : m_d.lookup()->usePlaces) {
        try {
            const QVariant n = m_conn->Scalar(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(p.table, p.column), {m_loadedKey});
            if (toInteger(n) > 0) where << p.caption;
        } catch (const std::exception&) {
            // Only the naming of the places is lost; the lock itself stands.
        }
    }
    if (!where.isEmpty()) text += QStringLiteral("\n(") + kUsedIn + where.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

// ---- find, refresh and moving ------------------------------------------------------------------

void RecordForm::cmdFind_click() {
    if (!m_loaded || m_d.singleRow || (!m_d.lookup() && !m_d.findSearch)) return;
    try {
        if (!m_rows->any(*m_conn)) {
            MsgBox(kNoDataToFind, MsgStyle::Information, kAppTitle);
            return;
        }
        if (!AskSaveFirst()) return;
        const QString field = m_d.findKeyField.isEmpty() ? m_d.keyColumns.value(0) : m_d.findKeyField;
        const CodeSearch& search = m_d.findSearch ? *m_d.findSearch : m_d.lookup()->search;
        const QStringList fields = field.split(QLatin1Char(','));
        QVariantList values;
        if (fields.size() == 1) {
            const QString picked =
                SearchData(search.sql, field, m_loadedKey, search.captions, search.title, search.column);
            if (picked == m_loadedKey) {
                // The record shown, picked again: read again, so that edits let go by the
                // question leave the screen too.
                if (!m_isAddNew && !picked.isEmpty()) {
                    const ShowMoment moment(*this);
                    Show(m_rows->readKey(*m_conn, {picked}));
                }
                return;
            }
            values << picked;
        } else {
            // Each key field on its own, so that a value holding a comma is found.
            const QStringList picked =
                SearchDataKeys(search.sql, SqlCondition(), field, {}, search.captions, search.title, search.column);
            if (picked.size() != fields.size()) return;  // nothing chosen
            for (const QString& v : picked) values << v;
        }
        std::unique_ptr<Recordset> found;
        const ShowMoment moment(*this);
        {
            WaitCursor wait;
            found = m_rows->readWhere(*m_conn, fields, values);
        }
        Show(std::move(found));  // none: the shown record stays
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("cmdFind_Click"), e, DbWork::Read);
    }
}

void RecordForm::cmdRefresh_Click() {
    if (!m_loaded || m_d.singleRow) return;
    try {
        if (!AskSaveFirst()) return;
        std::unique_ptr<Recordset> first;
        {
            const ShowMoment moment(*this);
            {
                WaitCursor wait;
                first = m_rows->read(*m_conn, KeyedRows::Step::First);
            }
            if (Show(std::move(first))) return;
        }
        m_posKey.clear();
        cmdAddNew_Click();
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("cmdRefresh_Click"), e, DbWork::Read);
    }
}

void RecordForm::cmdInfo_Click() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void RecordForm::cmdExit_Click() {
    try {
        switch (uf_ask_save_changes(m_changed)) {
            case MsgAnswer::Yes:
                // The form stays open, unless its saves close it.
                if (us_save() && m_d.closesAfterSave) UnloadForm();
                return;
            case MsgAnswer::Cancel:
                return;
            case MsgAnswer::No:
                m_changed = false;
                break;
            default:
                break;
        }
        UnloadForm();
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("cmdExit_Click"), e, DbWork::Save);
    }
}

void RecordForm::cmdFirst_Click() {
    if (!m_d.singleRow && AskSaveFirst()) MoveRecord(1);
}

void RecordForm::cmdPrev_Click() {
    if (!m_d.singleRow && AskSaveFirst()) MoveRecord(2);
}

void RecordForm::cmdNext_Click() {
    if (!m_d.singleRow && AskSaveFirst()) MoveRecord(3);
}

void RecordForm::cmdLast_Click() {
    if (!m_d.singleRow && AskSaveFirst()) MoveRecord(4);
}

// Each move reads one row in key order from the row last shown or saved (or the first row
// while none was); at either end it stays on the end row. A blank new record stands right
// after that row: previous shows the row itself. An empty table shows nothing.
void RecordForm::MoveRecord(int direction) {
    if (!m_loaded || m_d.singleRow) return;
    using Step = KeyedRows::Step;
    Connection& c = *m_conn;
    std::unique_ptr<Recordset> row;
    const ShowMoment moment(*this);
    try {
        const ReadWait wait(c);
        switch (direction) {
            case 1:
                row = m_rows->read(c, Step::First);
                break;
            case 2:
                if (!m_posKey.isEmpty() && m_isAddNew) row = m_rows->readKey(c, m_posKey);
                if (!row && !m_posKey.isEmpty()) row = m_rows->read(c, Step::Before, m_posKey);
                if (!row) row = m_rows->read(c, Step::First);
                break;
            case 3:
                row = m_rows->read(c, m_posKey.isEmpty() ? Step::First : Step::After, m_posKey);
                if (!row) row = m_rows->read(c, Step::Last);
                break;
            case 4:
                row = m_rows->read(c, Step::Last);
                break;
            default:
                return;
        }
    } catch (const std::exception& e) {
        endShowMoment();
        showFailure(QStringLiteral("MoveRecord"), e, DbWork::Read);
        return;
    }
    Show(std::move(row));
}

// ---- keys and positions ----------------------------------------------------------------------

QString RecordForm::KeyText() const {
    QWidget* key = KeyBox();
    if (!key) return QString();
    if (auto* edit = qobject_cast<QLineEdit*>(key)) return edit->text();
    if (auto* ink = qobject_cast<Inkfield*>(key)) return ink->Text();
    return textFromDb(getControlValue(key));
}

QVariantList RecordForm::KeyValuesOnForm() const {
    QVariantList values;
    for (int i = 0; i < m_d.keyColumns.size(); ++i) {
        QWidget* control = nullptr;
        for (const FieldBinding& b : m_bindings)
            if (b.column.compare(m_d.keyColumns[i], Qt::CaseInsensitive) == 0) {
                control = b.widget;
                break;
            }
        values << (control ? getControlValue(control) : m_loadedKeyValues.value(i));
    }
    return values;
}

bool RecordForm::KeyChanged() const {
    const QVariantList now = KeyValuesOnForm();
    for (int i = 0; i < now.size(); ++i)
        if (!sameValue(now[i], m_loadedKeyValues.value(i))) return true;
    return false;
}

bool RecordForm::keyTaken(const QVariantList& keyValues) const {
    QStringList where;
    for (const QString& k : m_d.keyColumns) where << k + QStringLiteral(" = ?");
    const QVariant n = m_conn->Scalar(QStringLiteral("SELECT COUNT(*) AS c_rowcount FROM %1 WHERE %2")
                                          .arg(m_d.table, where.join(QStringLiteral(" AND "))),
                                      keyValues);
    return toInteger(n) > 0;
}
