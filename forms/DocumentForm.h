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
// declares the list's table); the form adds its own checks in checkDocument.
// A refusal is shown where it lies (showFault): the form declares where each page of the
// document stands and which control holds a header value, and the base brings the page's
// tab forward and makes the line's cell current or focuses the control, for every family.
// Ctrl+S saves from anywhere in the window, a grid included.
// A delete removes every list, last declared first, and the header in one transaction.
// Printing hands the key of the saved document to the form's print hook, never what
// stands on the screen.
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "forms/RecordForm.h"
#include "forms/SeriesNumber.h"

#include <QHash>
#include <QMap>

#include <functional>
#include <optional>

class LineEditor;
class Matrixpad;
struct KindHead;

// The window's descriptor of a document kind, read from its kind row's head: the window,
// heading, header table, the kind's rows of a shared table, the find list and the field it
// gives back, the rights row, and the standard messages of a document number. A form adds
// what is its own (a wider key, a message of its own).
RecordFormDescriptor kindDescriptor(const KindHead& head, QStringList keyColumns = {QStringLiteral("docno")});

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
    // The page that shows the list.
    DocumentPage page = DocumentPage::Lines;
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

    // Shows the fault's message and takes the user to its place: the tab of its page comes
    // forward, the cell of its line becomes current, or the control of its header value
    // takes the focus (its tab brought forward too).
    void showFault(const DocumentFault& fault);
    // Only the going there.
    void goToFault(const DocumentFault& fault);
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
    // Gives a grid room for its heading and kShownRows lines; a grid built after the first
    // show is sized so when it is built.
    static void SizeGrid(Matrixpad* pad);

    // Declares a list; returns its index.
    int addLineSet(DocumentLineSet set);
    // Where a page of the document stands: a widget on it. A page whose list is no line set
    // of the base tells how its line's cell is made current (row from 1; column -1: the line).
    void addPage(DocumentPage page, QWidget* shown, std::function<void(int row, int column)> goToLine = {});
    // The control of a header value (by default the control bound to the column).
    void addField(const QString& field, QWidget* control);
    // Ends a write hook's save with the fault: the transaction rolls back, then the fault
    // is shown where it lies.
    [[noreturn]] void refuse(const DocumentFault& fault);
    // True while the form is taken to a fault: a page brought forward then is only shown.
    bool GoingToFault() const { return m_goingToFault; }

    // The number box takes the document's number from the series (SeriesNumber): the base
    // answers whether the form takes its own number, keeps the box locked while the series
    // numbers by itself (a new and a stored document alike), proposes a new document's
    // number before AfterAddNew (NumberProposed: the box then holds it) and gives the box
    // back after a failed save. The write hook hands m_number's proposal to its store and
    // shows the number taken.
    void useSeries(QLineEdit* box, SeriesNumber::Source source) { m_number.emplace(box, std::move(source)); }
    bool NumberProposed() const { return m_numberProposed; }
    bool TakesOwnNumber() const override { return m_number && m_number->automatic(conn()); }
    bool SeriesNumbersKey() const override { return m_number && m_number->automatic(conn()); }
    void ProposeNumber() override { m_numberProposed = m_number && m_number->propose(conn()); }
    void AfterFailedSave() override {
        if (m_number) m_number->restore();
    }
    void AfterCommit() override {
        if (m_number) m_number->tellTaken();
    }
    std::optional<SeriesNumber> m_number;

    // ---- hooks ---------------------------------------------------------------------
    // The first rule the document as it stands breaks (its store's check), shown by the
    // base where it lies. Every date box of the form has been checked before (a day that
    // does not exist is named as typed); a fault of the header comes before the checks of
    // the lists, a fault of a line after them.
    virtual std::optional<DocumentFault> checkDocument() { return std::nullopt; }
    // The document's further checks, after all the others; they show their own messages
    // or ask the user.
    virtual bool AcceptDocument() { return true; }
    // The lines of a list as the checks of the lists read them from the form, while
    // AcceptDocument runs; as they stand on the form otherwise.
    DocumentLines checkedLines(int set) const { return set < m_checked.size() ? m_checked[set] : lines(set); }
    // Brings the list into view before the user is taken to one of its lines (its tab).
    virtual void ShowLineSet(int set) { Q_UNUSED(set); }
    // Prints the stored document with the key (the key of the row last shown or saved).
    virtual void PrintDocument(const QVariantList& key) { Q_UNUSED(key); }
    // Whether the print button saves a new or changed document before printing it.
    virtual bool SavesBeforePrint() const { return false; }
    // Told by PrintDocument when the print failed (the failure already reported).
    void PrintFailed() { m_printFailed = true; }

public:
    // The end of a paper print of the stored document: a failure (already reported) is
    // the print's, a print or a preview tells whether the sheet went to paper.
    void PaperPrintEnded(bool failed, bool shown, bool onPaper) {
        if (failed) PrintFailed();
        if (shown) uf_setisprintsheet(onPaper);
    }

protected:
    // Whether the last print of the document reached paper; a kind that keeps it overrides.
    virtual void uf_setisprintsheet(bool blnstatus) { Q_UNUSED(blnstatus); }

    void MoveDb2FM(Recordset& rs) override;
    void ClearData() override;
    void ShowFailed() override;
    bool AcceptRecord() override;
    void moveDetails2DB(RecordWrite& write) override;
    void deleteDetails(RecordWrite& write) override;
    void ShowRefusal(const SaveRefused& refused) override;
    [[noreturn]] void refuseSave(const DocumentFault& fault) override { refuse(fault); }
    bool FormSeesKey(QObject* watched, int keyCode, int shift) const override;

private:
    void clearLines();
    struct Page {
        QWidget* shown = nullptr;
        std::function<void(int, int)> goToLine;
    };
    struct OverlongText {
        int row = 0;  // from 1; 0: none
        int column = -1;
        int length = 0;
        int limit = 0;
    };
    int repeatedLine(const DocumentLineSet& s, const DocumentLines& lines) const;
    void goToLine(int set, int row, int column);
    OverlongText overlongText(const DocumentLineSet& s, const DocumentLines& lines) const;

    QVector<DocumentLineSet> m_sets;
    QMap<DocumentPage, Page> m_pages;
    QHash<QString, QWidget*> m_fields;
    std::optional<DocumentFault> m_refusal;  // the fault a write hook refused the save with
    bool m_goingToFault = false;
    QString m_unreadList;     // a list of the document shown that could not be read
    bool m_linesDue = false;  // the lists still show the last document until the show replaces them
    bool m_printFailed = false;
    bool m_numberProposed = false;
    bool m_gridsSized = false;
    QVector<DocumentLines> m_checked;  // the lists as the checks read them, see checkedLines
};
