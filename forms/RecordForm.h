#pragma once
// The record-form base of the data-entry forms: one recordset over the form's header
// table in key order, the toolbar with the user's rights, add new, save, delete, find,
// refresh and the four moves, copy mode, the common keyboard, the unsaved-changes
// question, the in-use lock and the error reporting. A form built on it gives its
// descriptor, its controls (bound to columns by name), its checks and its captions, and
// overrides the hooks only where it moves more than its bound fields.
//
// A save is one transaction: the numbering series' advance, the header row and whatever
// the form writes in moveDetails2DB commit together or not at all. A save that fails
// keeps the typed record on the form.
#include "forms/FieldBinding.h"
#include "forms/RecordCheck.h"
#include "forms/RecordFormDescriptor.h"

#include <QVariantList>
#include <QVector>
#include <QWidget>

#include <memory>

class Connection;
class QLabel;
class QToolButton;
class RecordToolbar;
class Recordset;
class cRuning;

// What a save or delete hands to the form's detail hooks, inside its transaction.
struct RecordWrite {
    Connection& conn;
    bool isNew;           // the header row is new
    QVariantList oldKey;  // key of the stored row before the save (empty for a new row)
    QVariantList newKey;  // key as written; for a delete, the deleted row's key
};

class RecordForm : public QWidget {
    Q_OBJECT
    // Written by name from outside: copy mode by the keyboard, the rights by cUser.
    Q_PROPERTY(bool lb_IsCopyMode MEMBER lb_IsCopyMode)
    Q_PROPERTY(bool gbAllowInsertData MEMBER gbAllowInsertData)
    Q_PROPERTY(bool gbAllowEditData MEMBER gbAllowEditData)

public:
    ~RecordForm() override;

    bool lb_IsCopyMode = false;
    bool gbAllowInsertData = false;
    bool gbAllowEditData = false;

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
    QLabel* lblUse_yn = nullptr;  // only on forms with an in-use kind

    const RecordFormDescriptor& descriptor() const { return m_d; }
    // State, for the form's own code and for tests.
    bool IsLoaded() const { return m_loaded; }
    bool IsAddNew() const { return m_isAddNew; }
    bool IsChanged() const { return m_changed; }
    QString LoadedKey() const { return m_loadedKey; }  // key of the record last shown
    Recordset* records() const { return m_rs.get(); }
    QWidget* KeyBox() const;  // control of the first key column

public slots:
    // Opens the recordset and shows a blank new record (the first row where the
    // descriptor says so), then applies the rights. Runs at the first show; once only
    // until the form is closed.
    void Form_Load();

    void cmdAddNew_Click();
    void cmdSave_Click();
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
    explicit RecordForm(RecordFormDescriptor descriptor, QWidget* parent = nullptr);

    // ---- building the form ---------------------------------------------------------
    // The area below the toolbar and heading that holds the form's controls.
    QWidget* Body() const { return m_body; }
    // A captioned row of the body (a form layout made on first use); returns the caption.
    QLabel* AddField(const QString& caption, QWidget* control);
    // Binds a control to a column of the recordset; a text box gets the column's width
    // from the schema. The binding of the first key column makes the control the key box.
    void Bind(const QString& column, QWidget* control);
    const QVector<FieldBinding>& Bindings() const { return m_bindings; }

    // ---- hooks ---------------------------------------------------------------------
    // Once at load, after the recordset is open and before the first record (lists,
    // grids).
    virtual void PrepareForm() {}
    // The current row into the controls; by default the bound fields.
    virtual void MoveDb2FM(Recordset& rs);
    // The controls into the current row (not yet written); by default the bound fields.
    virtual void MoveFM2DB(Recordset& rs);
    // Empties the controls: the changed flag and the remembered key are cleared, every
    // input emptied, "Ref." cleared. Overrides call this first, then set their defaults.
    virtual void ClearData();
    // The save's validation table, after the built-in empty-key rule.
    virtual RecordChecks Checks() { return {}; }
    // Lines and other rows of the record, written in the save's transaction after the
    // header row; a failure thrown here rolls the whole save back.
    virtual void moveDetails2DB(RecordWrite& write) { Q_UNUSED(write); }
    // Rows of the record removed in the delete's transaction before the header row.
    virtual void deleteDetails(RecordWrite& write) { Q_UNUSED(write); }
    // At the end of add new (defaults that depend on the new key).
    virtual void AfterAddNew() {}
    // The control that takes the focus when the key box is locked; by default the first
    // bound control that is not a key column.
    virtual QWidget* FirstField() const;
    // Key strokes, seen before the control that has the focus; by default the common
    // keyboard (us_handle_shortcut_keys).
    virtual void Form_KeyDown(int& keyCode, int shift);

    // A change made through the form's own handlers (grids, look-ups, mouse-only
    // controls); ignored while the form fills its own controls.
    void MarkChanged();
    bool IsFilling() const { return m_filling > 0; }
    void setCopyMode(bool on);
    Connection& conn() const { return *m_conn; }

    // The save behind cmdSave_Click; true when the record was stored and committed.
    bool us_save();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FillGuard;
    struct SaveAbort {
        bool numbersTaken;  // five numbers of the series were taken by rows
    };

    void ShowRecord();
    void clearData();
    void Form_Unload();
    void Form_KeyPress(const QString& text);
    void ApplyRights();
    void ApplyKeyBoxState();
    bool AskSaveFirst();
    bool WriteRecord(bool autoNumber);
    void TakeNumber();
    void RecoverRecordset(bool rowWritten, bool isNew, const QVariantList& keyBefore);
    void UnloadForm();

    QString KeyText() const;
    QVariantList KeyValuesOnForm() const;
    QVariantList KeyValuesOf(Recordset& rs) const;
    bool KeyChanged() const;
    bool keyTaken(const QVariantList& keyValues) const;
    bool Locate(const QStringList& columns, const QVariantList& values);
    void MoveToPosition(int position);
    QString InUseMessage() const;
    bool IsFormKey(QObject* watched) const;

    RecordFormDescriptor m_d;
    Connection* m_conn;
    std::unique_ptr<Recordset> m_rs;
    std::unique_ptr<cRuning> m_runing;
    QWidget* m_body;
    QVector<FieldBinding> m_bindings;

    bool m_loaded = false;
    bool m_isAddNew = false;  // the controls hold a record not stored yet
    bool m_changed = false;   // the user typed since the record was shown
    QString m_loadedKey;      // key box value of the record last shown
    QVariantList m_loadedKeyValues;
    bool m_autoNumber = false;  // the key's series numbers automatically
    bool m_inUse = false;       // the shown stored record is referenced elsewhere
    int m_filling = 0;
};
