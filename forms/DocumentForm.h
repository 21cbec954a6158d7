#pragma once
// The document base: a record form with a header and lists of lines (the document's own
// lines and tabs of further lists: transfers, cheques, tax rows). Each list is declared
// once: its columns (LineDescriptor), the editor that shows it (a LineGrid or the form's
// own grid) and where it is stored, either a line table that the base reads and replaces
// itself or the form's reader, writer and remover (the posting writers).
//
// Showing a stored document reads its header by key (the record-form base) and then each
// list. A save is one transaction: the header, every list in declaration order, the
// number's advance; a failure anywhere rolls all of it back and leaves the whole typed
// document on the form. Before the writes the base refuses a document one of whose
// lists could not be read, a list cell that is no value of its kind, a repeated line, a
// line that lacks a required column and a text longer than its column (as the schema
// declares the list's table); the form adds its own checks in AcceptDocument.
// A delete removes every list, last declared first, and the header in one transaction.
// Printing hands the key of the saved document to the form's print hook, never what
// stands on the screen.
#include "documents/DocumentLines.h"
#include "forms/RecordForm.h"

#include <functional>

class LineEditor;

// What a list's writer is given, inside the save's transaction.
struct LinesWrite {
    Connection& conn;
    bool isNew;
    QVariantList oldKey;  // header key as stored before the save (empty for a new document)
    QVariantList newKey;  // header key as written
};

struct DocumentLineSet {
    QString name;      // the step a write failure is reported under ("us_MoveDetail2DB")
    QString loadName;  // the step a read failure is reported under; empty: name
    QString rowsName;  // what a line is called in messages ("รายการเช็คจ่าย")
    LineDescriptor lines;
    LineEditor* editor = nullptr;
    // Stored by the base in a line table of its own ...
    std::optional<LineTable> table;
    // ... or through the form's functions: read by the header key, written (replacing what
    // was stored under the old key) and removed inside the caller's transaction.
    std::function<DocumentLines(Connection&, const QVariantList& key)> load;
    std::function<void(const LinesWrite&, const DocumentLines&)> write;
    std::function<void(Connection&, const QVariantList& key)> remove;
    // A list stored together with another one by that one's writer (transfers received
    // with transfers paid): its own write and remove are not called; -1: none.
    int storedWith = -1;
    // The table whose column lengths bound the texts of the lines; empty: the line table.
    QString lengthsFrom;
    // Columns that together may hold a value once only among the lines (a cheque number
    // and its bank); a second line holding the same values is refused.
    QVector<int> uniqueColumns;
};

class DocumentForm : public RecordForm {
    Q_OBJECT
public:
    explicit DocumentForm(RecordFormDescriptor descriptor, QWidget* parent = nullptr);

    QToolButton* cmdPrintForm;  // "พิมพ์ฟอร์ม"

    // The lists, in declaration order.
    int lineSetCount() const { return int(m_sets.size()); }
    const DocumentLineSet& lineSet(int set) const { return m_sets[set]; }
    // The typed lines of a list as they stand on the form.
    DocumentLines lines(int set) const;

    // The rows every grid of the document shows at least; the window scrolls rather
    // than show fewer.
    static constexpr int kShownRows = 8;

public slots:
    // Prints the saved document shown; a new one is refused with the save-first message,
    // or, on a form that saves before printing, a new or changed one is saved first (a
    // failed save prints nothing) and a print that fails then says the document is saved.
    void cmdPrintForm_Click();

protected:
    void showEvent(QShowEvent* event) override;

    // Declares a list; returns its index.
    int addLineSet(DocumentLineSet set);

    // ---- hooks ---------------------------------------------------------------------
    // The document's own checks, after those of the lists; they show their own messages.
    virtual bool AcceptDocument() { return true; }
    // Brings the list into view before the user is taken to one of its lines (its tab).
    virtual void ShowLineSet(int set) { Q_UNUSED(set); }
    // Prints the stored document with the key (the key of the row last shown or saved).
    virtual void PrintDocument(const QVariantList& key) { Q_UNUSED(key); }
    // Whether the print button saves a new or changed document before printing it.
    virtual bool SavesBeforePrint() const { return false; }
    // Told by PrintDocument when the print failed (the failure already reported).
    void PrintFailed() { m_printFailed = true; }

    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    bool AcceptRecord() override;
    void moveDetails2DB(RecordWrite& write) override;
    void deleteDetails(RecordWrite& write) override;

private:
    struct OverlongText {
        int row = 0;  // from 1; 0: none
        int column = -1;
        int length = 0;
        int limit = 0;
    };
    int repeatedLine(const DocumentLineSet& s) const;
    OverlongText overlongText(const DocumentLineSet& s) const;

    QVector<DocumentLineSet> m_sets;
    QString m_unreadList;  // a list of the document shown that could not be read
    bool m_printFailed = false;
    bool m_gridsSized = false;
};
