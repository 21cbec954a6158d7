#pragma once
// What a record form says about itself: its table and key, the columns its own hooks move,
// where its rights come from, the catalogue kind of its codes (search window, in-use check,
// numbering series) and its own message texts. The record-form base does the rest: it reads
// the key, the bound columns and extraColumns (each checked against the schema registry) one
// row at a time in key order, and takes the rights key from the menu row that opens the form.
#include "catalog/LookupCatalog.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct RecordFormDescriptor {
    QString formName;  // the form's object name ("frm_Sys_Prefix")
    QString heading;   // heading label and window title ("ข้อมูลคำนำหน้า")

    QString table;             // the header table the form reads and writes
    QStringList keyColumns;    // its key; the first is the key box's column. Empty: the schema's key
    QStringList extraColumns;  // columns read and written by the form's own hooks, not bound
    // A fixed condition on the rows the form shows, moves through and finds (program
    // text: "COALESCE(postgl, 0) = 0"); empty: every row of the table.
    QString rowFilter;

    // The kind of the codes the form keeps: its catalogue entry gives the search window,
    // the in-use lock (none without an in-use view: no lock and no "Ref." label), the
    // places named in the in-use message and the numbering series of the key.
    std::optional<CodeKind> code;
    QString findKeyField;  // field the search returns; empty: the first key column
    // The form's own search window when it offers more than the look-up boxes of the kind
    // (every account, not only the detail accounts), or of a form without a code kind (a
    // document found by book and number); none: the catalogue's search.
    std::optional<CodeSearch> findSearch;
    // The numbering series of the key of a form without a code kind (a document's number);
    // none: the catalogue's series of `code`.
    std::optional<RuningKind> numberSeries;

    // The window whose menu row holds the rights, for a form that has no menu row of its
    // own ("frm_Sys_Bank" for the company branches); empty: the form's own row.
    QString rightsWindow;
    // The menu id whose rights govern a form that no menu row opens (the store transfer's
    // "410_S1"); empty: found through the menu rows.
    QString rightsMenuId;

    bool opensOnFirstRow = false;  // open on the first row instead of a blank new record
    bool opensOnLastRow = false;   // open on the last row instead of a blank new record
    bool canAddNew = true;         // false: add new stays disabled whatever the rights
    bool canDelete = true;         // false: delete stays disabled whatever the rights
    bool keyLocked = false;        // the key box never takes typing (a fixed catalogue)
    bool staysOnSavedRow = false;  // a save shows the row written instead of a blank new record
    // A stored record that later records refer to shows "Ref." (as the form's
    // IsReferenced answers), without locking anything.
    bool marksReferences = false;

    // The table holds one row and has no key (the company settings): no moves, find,
    // refresh, delete or copy mode; the row is shown at load (a new one when the table is
    // empty, which the insert or the edit right may save) and written by the save.
    bool singleRow = false;
    bool closesAfterSave = false;  // a save that went through also closes the form
    // A single-row form whose delete, after the question, empties its table and what
    // deleteDetails removes, in one transaction, and shows the form blank.
    bool singleRowDeletes = false;

    // The form's texts; %1 stands for the key box text.
    QString emptyKeyMessage;      // "ไม่มีการบันทึก รหัสคำนำหน้า"
    QString duplicateKeyMessage;  // "รหัสคำนำหน้า %1  ซ้ำกับ..."
    QString inUseMessage;  // "รหัสคำนำหน้า  %1\nมีการดึงไปใช้งานแล้ว ..."
    QString noEditRightMessage = QStringLiteral("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล ..");
    QString noInsertRightMessage;  // empty: the standard prompt 3

    // From the catalogue entry of `code`.
    const CodeLookup* lookup() const { return code ? &codeLookup(*code) : nullptr; }
    bool locksInUse() const { return lookup() && !lookup()->inUseView.isEmpty(); }
    std::optional<RuningKind> series() const {
        if (numberSeries) return numberSeries;
        return lookup() ? lookup()->series : std::nullopt;
    }
};
