#pragma once
// The record-form base of the data-entry forms: the form's header table read one row at a
// time in key order (first, previous, next, last, find and refresh each read one row, so a
// table of 100,000 rows costs what one of 30 does), the toolbar with the user's rights, add
// new, save, delete, copy mode, the common keyboard, the unsaved-changes question, the
// in-use lock and the error reporting. A form built on it gives its descriptor, its
// controls (bound to columns by name), its checks and its captions, and overrides the
// hooks only where it moves more than its bound fields.
//
// Any change to a control of the body (typed, pasted, picked with the mouse, or a grid's
// row command through MarkChanged) marks the record changed, so it is never left without
// the question. A save is one transaction: the numbering series' advance, the in-use check
// of a changed key, the header row and whatever the form writes in moveDetails2DB commit
// together or not at all. A save that fails keeps the typed record on the form. A
// single-row descriptor (the company settings) shows and writes its table's one row.
//
// A save and a delete act only on the row as the form showed it: in their transaction the
// stored row is locked and every column read compared with it (Recordset::LockAsRead). One
// another workstation changed, or deleted and made again, is refused in Thai as a record read
// before the change (named by its key, its last saver where the row keeps one; a document's
// store's as a stale document); one gone is told so in Thai; both in a message box, and the
// form keeps what it showed, so that a save pressed again is refused again until the record
// is read anew. The rows the form shows beside its record and its hooks write (shownRows) are
// compared so too, on their locked rows, right after the record's own row.
//
// A save's or a delete's transaction may run twice: one that gave up at the first moment's
// wait for another workstation's lock is rolled back and run again. The write hooks
// (MoveFM2DB, moveDetails2DB, deleteDetails, writeDocument, removeDocument) therefore read
// what the window and the database hold each time and keep nothing of a run until its commit.
//
// A form may also be put together without a class of its own:
//     RecordForm f(descriptor);
//     auto* id = new QLineEdit(f.Body());
//     f.AddField("รหัส", id);
//     f.Bind("id", id);
//     f.setRights(UserRights{true, true, true, true});  // or the logged-in user's, at load
//     f.show();
#include "core/SvError.h"
#include "db/ShownRows.h"
#include "documents/DocumentFault.h"
#include "forms/FieldBinding.h"
#include "forms/RecordCheck.h"
#include "forms/RecordFormDescriptor.h"
#include "session/cUser.h"

#include <QVariantList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class Connection;
class ReadAtOnce;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class LookupBox;
class QToolButton;
class KeyedRows;
class RecordToolbar;
class Recordset;
class RowChangedMeanwhile;
struct NumberSource;
namespace postings {
struct ReadAlong;
}

// A failure of a form's write hook that is reported under the step it names (its source)
// rather than under the save's own name.
class WriteStepError : public SvError {
public:
    using SvError::SvError;
};

// What a save or delete hands to the form's detail hooks, inside its transaction. A hook
// changes the window only through afterCommit: a transaction run again after a rollback
// starts from the window as it was, and one rolled back leaves it so.
struct RecordWrite {
    Connection& conn;
    bool isNew;           // the header row is new
    QVariantList oldKey;  // key of the stored row before the save (empty for a new row)
    QVariantList newKey;  // key as written; for a delete, the deleted row's key
    // What the window shows of the write, done once the transaction is committed.
    std::vector<std::function<void()>> committed = {};
    void afterCommit(std::function<void()> show) { committed.push_back(std::move(show)); }
    void showCommitted() {
        for (const std::function<void()>& show : committed) show();
        committed.clear();
    }
};

class RecordForm : public QWidget {
    Q_OBJECT
    // Written by name from outside: copy mode by the keyboard.
    Q_PROPERTY(bool lb_IsCopyMode MEMBER lb_IsCopyMode)

public:
    // Throws SvError 5 when the schema registry does not know the descriptor's table, its
    // key or one of its extra columns.
    explicit RecordForm(RecordFormDescriptor descriptor, QWidget* parent = nullptr);
    ~RecordForm() override;

    bool lb_IsCopyMode = false;

    // The toolbar strip and its buttons (object names cmdAddNew, cmdSave, ...).
    RecordToolbar* ssToolsBar;
    QToolButton* cmdRefresh;
    QToolButton* cmdInfo;
    QToolButton* cmdSave;
    QToolButton* cmdAddNew;
    QToolButton* cmdDelete;
    QToolButton* cmdFind;
    QToolButton* cmdFirst;
    QToolButton* cmdPrev;
    QToolButton* cmdNext;
    QToolButton* cmdLast;
    QToolButton* cmdExit;
    QLabel* lblHeading;
    QLabel* lblCopyMode;
    QLabel* lblUse_yn = nullptr;  // only on forms with an in-use kind or that mark references

    const RecordFormDescriptor& descriptor() const { return m_d; }
    // Whether a store of the form's keeps its document (StoresDocument), rather than the base
    // writing the form's row through its recordset.
    bool storesItsDocument() const { return StoresDocument(); }

    // ---- rights --------------------------------------------------------------------
    // The menu id whose rights govern the form: that of the menu row opening the form (or
    // the descriptor's rightsWindow); empty when no menu row opens it.
    QString rightsKey() const;
    // Hands the rights to the form; the toolbar follows them at once. Without this, the
    // load reads the logged-in user's rights under rightsKey() (none without a user).
    void setRights(const UserRights& rights);
    const UserRights& rights() const { return m_rights; }
    bool canInsert() const { return m_rights.insert; }
    bool canEdit() const { return m_rights.edit; }
    bool canDelete() const { return m_rights.del; }

    // ---- building the form ---------------------------------------------------------
    // The area below the toolbar and heading that holds the form's controls, laid out as
    // a grid of captions and boxes.
    QWidget* Body() const { return m_body; }
    // Puts the body in a scroll area: a body taller or wider than the window scrolls
    // instead of squeezing its rows.
    void ScrollBody();
    // A captioned row of the body; returns the caption.
    QLabel* AddField(const QString& caption, QWidget* control);
    // Lays the captioned fields added next (AddField and the fields built on it) in two
    // columns, row by row: the first on the left, the next on the right, and so on, so that
    // a tall header leaves the rows below it more of the window. AddRow ends the columns.
    void BeginTwoColumns();
    // The box of a captioned field takes the width its column has (a long text does so
    // when it is bound).
    void FillField(QWidget* control);
    // A row of the body across both columns (a grid, a legend, a row of buttons).
    // A row that grows takes the height the window has beyond what the form needs.
    void AddRow(QWidget* control, bool grows = false);
    void AddRow(QLayout* layout, bool grows = false);
    // Binds a control to a column of the form's table. The column must be in the schema
    // registry (SvError 5 otherwise, at construction). A text box gets the column's length
    // as its limit and a width to match. The binding of the first key column makes the
    // control the key box.
    void Bind(const QString& column, QWidget* control);
    // A text box of the body under its object name, captioned and bound to a column.
    QLineEdit* AddTextField(const QString& caption, const QString& objectName, const QString& column);
    // A look-up box of a code kind with its name label, captioned and bound to a column;
    // a code picked marks the record changed.
    LookupBox* AddLookupField(const QString& caption, const QString& boxName, const QString& labelName, CodeKind kind,
                              const QString& column);
    const QVector<FieldBinding>& Bindings() const { return m_bindings; }
    // State, for the form's own code and for tests.
    bool IsLoaded() const { return m_loaded; }
    bool IsAddNew() const { return m_isAddNew; }
    bool IsChanged() const { return m_changed; }
    QString LoadedKey() const { return m_loadedKey; }  // key of the record last shown
    QVariantList LoadedKeyValues() const { return m_loadedKeyValues; }
    // The stored row last shown or written (one row; none before the first).
    Recordset* records() const { return m_rs.get(); }
    // Shows the stored record with the key, after the unsaved-changes question; false
    // when there is none (the shown record stays) or the question kept the record.
    bool showKey(const QVariantList& key);
    QWidget* KeyBox() const;  // control of the first key column

signals:
    // A new record was saved and committed: the text of its key's first column (a look-up
    // box that showed the form to add a code takes it).
    void RecordAdded(const QString& code);

public slots:
    // Reads the first row (where the moves start) and shows a blank new record (that row
    // where the descriptor says so; the one row of a single-row table), then applies the
    // rights. Runs at the first show; once only until the form is closed.
    void Form_Load();

    void cmdAddNew_Click();
    // True when the record was stored and committed.
    bool cmdSave_Click();
    void cmdDelete_Click();
    void cmdFind_click();
    void cmdRefresh_Click();
    void cmdInfo_Click();
    void cmdExit_Click();
    void cmdFirst_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    // 1 first, 2 previous, 3 next, 4 last; shows the row reached.
    void MoveRecord(int direction);
    // Shows "Ref." while the shown stored record is in use and locks its key box.
    void us_set_lockcontrol();

protected:
    // The rows the form shows beside its record and writes in moveDetails2DB or removes in
    // deleteDetails (its lines, companion and option rows), read through it by the show
    // (ShownRows::read) and kept until the next show or clear. A save of a stored record, and
    // a delete, compare them on their locked rows after the record's own row and before any
    // hook writes: one another workstation changed, added or removed meanwhile refuses them as
    // the record's own row changed does.
    ShownRows& shownRows() { return m_shownRows; }

    // ---- hooks ---------------------------------------------------------------------
    // Once at load, before the first record is read (lists, grids).
    virtual void PrepareForm() {}
    // The current row into the controls; by default the bound fields.
    virtual void MoveDb2FM(Recordset& rs);
    // The controls into the current row (not yet written); by default the bound fields.
    virtual void MoveFM2DB(Recordset& rs);
    // Empties the controls: the changed flag and the remembered key are cleared, every
    // input emptied, "Ref." cleared. Overrides call this first, then set their defaults.
    virtual void ClearData();
    // Empties every input of the form (ClearData's part); before a show, the bound boxes
    // are left to it (MoveDb2FM writes those whose value changes); a form whose show writes
    // every input it holds leaves them all to the show.
    virtual void ClearControls();
    // True while ClearData runs just before a record is shown: what the show writes anyway
    // need not be emptied first.
    bool ClearingForShow() const { return m_clearingForShow; }
    // The show of a record failed after its clear (the error was told).
    virtual void ShowFailed() {}
    // The form's checks that come before the rights and the validation table (a state of
    // the record or its period that refuses any save); they show their own messages; false
    // stops the save.
    virtual bool AcceptBeforeRights() { return true; }
    // Whether the form checks an empty key itself, in the order of its own checks; the
    // built-in empty-key rule then does not run.
    virtual bool ChecksEmptyKey() const { return false; }
    // The save's validation table, after the built-in empty-key rule.
    virtual RecordChecks Checks() { return {}; }
    // A rule per date box of the body: empty or a real date.
    RecordChecks DateChecks();
    // Every bound value its column cannot hold (a text too long, an amount beyond the
    // column's digits), named by the control's label.
    RecordChecks StoredValueChecks();
    QString captionOf(QWidget* control, const QString& otherwise) const;
    // The form's own checks that show their own messages, after the table; false stops
    // the save.
    virtual bool AcceptRecord() { return true; }
    // After a save's commit: what the form refreshes outside the database.
    virtual void AfterSave() {}
    // Lines and other rows of the record, written in the save's transaction after the
    // header row; a failure thrown here rolls the whole save back.
    virtual void moveDetails2DB(RecordWrite& write) { Q_UNUSED(write); }
    // Rows of the record removed in the delete's transaction before the header row.
    virtual void deleteDetails(RecordWrite& write) { Q_UNUSED(write); }
    // Before the delete asks its question: false refuses (the form says why).
    virtual bool AcceptDelete() { return true; }
    // Before AfterAddNew: a base that numbers the document proposes its number.
    virtual void ProposeNumber() {}
    // At the end of add new (defaults that depend on the new key).
    virtual void AfterAddNew() {}
    // Whether later records refer to the stored record shown (descriptor marksReferences);
    // asked after each show. A failure thrown is reported and leaves the mark empty.
    virtual bool IsReferenced() { return false; }
    // A new record whose number the form takes itself in the save's transaction: the
    // empty and taken key checks are then the form's own (in AcceptRecord and
    // TakeOwnNumber). TakeOwnNumber runs in the transaction before the header is moved;
    // a failure it throws rolls the save back.
    virtual bool TakesOwnNumber() const { return false; }
    // Whether the form's own series numbers the key by itself: the key box is then locked,
    // for a new and a stored record alike, as under the descriptor's series.
    virtual bool SeriesNumbersKey() const { return false; }
    virtual void TakeOwnNumber(Connection& conn) { Q_UNUSED(conn); }
    // After a save that wrote nothing (rolled back or refused by the database), before
    // the failure is told: what the form gives back to the screen (a number it took).
    virtual void AfterFailedSave() {}
    // After a save's commit, before AfterSave: what the user is told of the save (a number
    // taken other than the one shown).
    virtual void AfterCommit() {}
    // Thrown by a write hook that has told the user why the save stops: the save rolls
    // back without a further message.
    // A message given is shown once the transaction is rolled back.
    struct SaveRefused {
        QString message;
        bool warning = false;
    };
    // Tells a refused save, once its transaction is rolled back (by default its message).
    virtual void ShowRefusal(const SaveRefused& refused);
    // A form whose document is a value kept by its own store writes the header row too:
    // writeDocument runs in the save's transaction in place of the bound fields' row and
    // moveDetails2DB, and answers the key written; removeDocument runs in the delete's
    // transaction in place of deleteDetails and the header row's delete. Either may throw
    // SaveRefused.
    virtual bool StoresDocument() const { return false; }
    // Ends the show's read at one moment (beginShowMoment) before what the show does next
    // outside it (a window telling a list it could not read).
    void endShowMoment();
    // A store's refusal (DocumentFault) and a number refused (NumberRefused) thrown by
    // either end the save or delete as a SaveRefused; the base turns them so once.
    virtual QVariantList writeDocument(RecordWrite& write) { return write.newKey; }
    virtual void removeDocument(RecordWrite& write) { Q_UNUSED(write); }
    // The delete as one statement, its own transaction, where the store can: asked first,
    // outside any transaction; true when done (or a SaveRefused thrown), false when nothing
    // changed and removeDocument is to run in the delete's transaction. `near`, the read of
    // the row shown after the delete, may be sent with it (ReadAlong::answered then set).
    virtual bool removeDocumentAtOnce(RecordWrite& write, postings::ReadAlong& near) {
        Q_UNUSED(write);
        Q_UNUSED(near);
        return false;
    }
    // How a save refused by the store's fault is told (by default its message only).
    [[noreturn]] virtual void refuseSave(const DocumentFault& fault);
    // The control that takes the focus when the key box is locked; by default the first
    // bound control that is not a key column.
    virtual QWidget* FirstField() const;
    // Key strokes, seen before the control that has the focus; by default the common
    // keyboard (us_handle_shortcut_keys).
    virtual void Form_KeyDown(int& keyCode, int shift);
    // Whether Form_KeyDown sees a key stroke on the control: not inside a grid, which keeps
    // its keys until an Escape there. A key the form takes from a grid does not reach it.
    virtual bool FormSeesKey(QObject* watched, int keyCode, int shift) const;

    // Shows again the row the moves start from (after a save, the row just written);
    // false when it is gone.
    bool showCurrentRow();
    // A change the base cannot see (a grid's row command, a value set by the form's own
    // handler); ignored while the form fills its own controls.
    void MarkChanged();
    bool IsFilling() const { return m_filling > 0; }
    // While one lives the form fills its own controls (IsFilling): what it writes there is no
    // edit of the record.
    struct FillGuard {
        explicit FillGuard(RecordForm* f) : form(f) { ++form->m_filling; }
        ~FillGuard() { --form->m_filling; }
        FillGuard(const FillGuard&) = delete;
        FillGuard& operator=(const FillGuard&) = delete;
        RecordForm* form;
    };
    // An input of the body whose changes are no edit of the record (a tool panel).
    void IgnoreChanges(QWidget* control) { m_ignored.append(control); }
    void setCopyMode(bool on);
    Connection& conn() const { return *m_conn; }

    // The save behind cmdSave_Click; true when the record was stored and committed.
    bool us_save();
    // A write of the form's own behind its question (a cancel, a run) waits as the delete
    // does: the hourglass at once, and once it has waited a moment for another
    // workstation's lock the toolbar off, `text` in the main window's status bar and the
    // window painted again, the answered question gone from it. `work` runs its own
    // transaction and its own second try after the moment (a LedgerRun does both).
    void runShowingWait(const QString& text, const std::function<void()>& work);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct KeyInUse {};  // a changed key whose stored code is in use
    struct SaveAbort {
        bool numbersTaken;  // five numbers of the series were taken by rows
    };
    struct CheckRefused {
        qsizetype rule;  // of m_inSaveChecks
    };

    void ShowRecord();
    // A form whose store keeps its document reads the row it shows and the rest of the
    // document (its lines, its header as the store reads it, its postings) at one moment of
    // the data: begun before the row's read (nothing for another form, nor while one is begun),
    // ended once the show has read it all, or before a window the show opens (a failure told),
    // so that no read is held while the user reads a window.
    void beginShowMoment();
    class ShowMoment;
    void clearData();
    void Form_Unload();
    void Form_KeyPress(const QString& text);
    bool ApplyRights();
    void NotOpened();
    // A blank new record shown (cmdAddNew_Click past its question); throws what its reads throw.
    void StartNewRecord();
    void ApplyKeyBoxState();
    bool AskSaveFirst();
    bool WriteRecord(bool autoNumber);
    // The rules held over to the save's transaction (RecordCheck::inSave), run in it; the
    // first that fails is thrown as a CheckRefused.
    void runInSaveChecks() const;
    bool WriteSingleRow();
    bool lockShownSingleRow(bool deleting);
    void EndRow(bool grows);
    void ShowSingleRow();
    void DeleteSingleRow();
    // The series' next free number for a new record, taken in the save's transaction.
    QString TakeNumber();
    // How a save or delete (`act`) that found its stored row, or a row shown beside it, changed
    // since it was shown is told (changedMeanwhile of the key shown), naming the row's last saver
    // where it keeps one (emprec).
    SaveRefused changedRowRefusal(const RowChangedMeanwhile& changed, const QVariantList& key, ShownAct act) const;
    // The same of a record changed, deleted or made again under its key meanwhile, its saver
    // `savedBy` where known: a document's store tells it as a stale document; a record the base
    // writes as a record, named by its whole key (a table's one row as the data shown).
    SaveRefused changedMeanwhile(const QVariantList& key, const QVariant& savedBy, ShownAct act) const;
    // writeDocument, removeDocument and removeDocumentAtOnce, their refusals turned into SaveRefused.
    QVariantList storeDocument(RecordWrite& write);
    // removeDocumentAtOnce's answer when `near` is given, else removeDocument's (true).
    bool unstoreDocument(RecordWrite& write, postings::ReadAlong* near);
    NumberSource keyNumbers() const;
    void RecoverRecord(bool isNew, const QVariantList& oldKey);
    void WatchChanges(QWidget* parent);
    bool Show(std::unique_ptr<Recordset> row);
    std::unique_ptr<ReadAtOnce> m_showMoment;
    KeyedRows& rows();
    void UnloadForm();

    QString KeyText() const;
    QVariantList KeyValuesOnForm() const;
    bool KeyChanged() const;
    bool keyTaken(const QVariantList& keyValues) const;
    QString InUseMessage(const QString& keyText) const;
    bool IsFormKey(QObject* watched) const;
    bool gridHandsKeyOn(QObject* watched) const;

    RecordFormDescriptor m_d;
    Connection* m_conn;
    std::unique_ptr<KeyedRows> m_rows;
    std::unique_ptr<Recordset> m_rs;
    ShownRows m_shownRows;
    QWidget* m_body;
    QVector<FieldBinding> m_bindings;

    RecordChecks m_inSaveChecks;  // the rules of the save under way held over to its transaction
    bool m_loaded = false;
    bool m_clearingForShow = false;
    bool m_boundKept = false;  // the clear before the show left the bound boxes to it
    bool m_isAddNew = false;   // the controls hold a record not stored yet
    bool m_changed = false;    // the user typed since the record was shown
    QString m_loadedKey;       // key box value of the record last shown
    QVariantList m_loadedKeyValues;
    QVariantList m_posKey;  // the row the moves start from; empty: none
    UserRights m_rights;
    bool m_rightsGiven = false;  // handed by setRights, not read at load
    QGridLayout* m_grid = nullptr;
    int m_gridRows = 0;
    QGridLayout* m_columns = nullptr;  // the two columns being filled; none: one column
    int m_columnFields = 0;            // the fields laid in them so far
    QVector<QGridLayout*> m_columnGrids;
    bool m_growingRows = false;  // a row takes the height left over
    QVector<QWidget*> m_ignored;
    bool m_watching = false;    // the body's inputs are watched for changes
    bool m_autoNumber = false;  // the key's series numbers automatically
    bool m_inUse = false;       // the shown stored record is referenced elsewhere
    int m_filling = 0;
};
