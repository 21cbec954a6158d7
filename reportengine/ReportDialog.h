#pragma once
// The option-dialog frame of every report: range pairs (code pairs with name labels,
// search and add-new; date pairs with their calendar), the dialog's own options
// (remembered per user), the output choice (screen, printer, export file), the
// per-report printer profile, and the run. A dialog built on it declares its pairs and
// options and says how its query and its layout follow from the parameters value; the
// layout gets that value, never the dialog's controls.
#include "catalog/LookupCatalog.h"
#include "reportengine/ReportParams.h"
#include "reportengine/ReportRunner.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DateBox;
class Inkfield;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace rpt {

struct RangePairDecl {
    RangePairDecl(const QString& n, const QString& c, RangeKind k = RangeKind::Code) : name(n), caption(c), kind(k) {}
    RangePairDecl& names(const QString& label, int lookupKind) {
        labelName = label;
        nameKind = lookupKind;
        return *this;
    }
    // Name labels read by the kind of codes (a kind without a look-up number).
    RangePairDecl& namesOf(const QString& label, CodeKind k) {
        labelName = label;
        nameCode = k;
        return *this;
    }
    RangePairDecl& find(const CodeSearch& s) {
        search = s;
        return *this;
    }
    RangePairDecl& addNew(const QString& window) {
        addWindow = window;
        return *this;
    }
    // The caption of the range line where the layout names the range otherwise than the
    // dialog's label does.
    RangePairDecl& printedAs(const QString& text) {
        printedCaption = text;
        return *this;
    }
    // The dialog's own message for a date box left empty or not holding a date.
    RangePairDecl& whenNoDate(const QString& message) {
        noDateText = message;
        return *this;
    }
    // The search and add-new window of a kind of codes, from the look-up catalogue.
    RangePairDecl& codes(CodeKind k) {
        const CodeLookup& e = codeLookup(k);
        search = e.search;
        addWindow = e.window;
        return *this;
    }
    QString name;            // control name of the pair ("txtbankid")
    QString caption;         // caption before box 0, and in the range line
    QString printedCaption;  // set: the range line's caption instead
    RangeKind kind = RangeKind::Code;
    QString labelName;                 // name labels ("lblBankname"); empty: none
    int nameKind = 0;                  // look-up kind of the name labels
    std::optional<CodeKind> nameCode;  // set: the names are read by this kind instead
    CodeSearch search;
    QString addWindow;   // window the add button opens; empty: the button does nothing
    QString noDateText;  // empty: the frame's message
};

struct DialogDecl {
    DialogDecl(const QString& form, const QString& cap, const QVector<RangePairDecl>& pairs)
        : formName(form), caption(cap), ranges(pairs) {}
    QString formName;
    QString caption;
    QVector<RangePairDecl> ranges;
    bool allowExport = true;
    bool visibleOutput = false;  // output choice shown, with a print button of its own
    int paperSize = 1;
    int orientation = 1;
    bool printProfile = true;  // the printer set-up saved for the dialog overrides the paper
    // No rows: the report prints empty (its headings and zero counts) instead of the
    // runner's "nothing matches" message.
    bool emptyReport = false;
};

class ReportDialog : public QWidget {
    Q_OBJECT
public:
    explicit ReportDialog(const DialogDecl& declared, QWidget* parent = nullptr);
    ~ReportDialog() override;

    // The program's export-file window, installed once at start: given the dialog and
    // its run of an export (type and path as typed; true when the file was written), it
    // asks for both and runs it. Without one, a save-file dialog asks for the path.
    using ExportRun = std::function<bool(ExportKind kind, const QString& path)>;
    using ExportFileChooser = std::function<void(QWidget* dialog, const ExportRun& run)>;
    static void setExportFileChooser(ExportFileChooser chooser);

    // Runs the report with the chosen output. A date holding an impossible date, a
    // missing as-at date or a range starting after its end is refused with its message
    // and nothing runs. Any failure is reported (error window and error log); the dialog
    // stays open.
    void cmdPrint_Click();
    // The parameters value of the boxes and options as they stand.
    ReportParams params() const;
    // The report a run makes of the boxes and options as they stand, on its paper (the
    // dialog's, or the printer profile's when the dialog takes one); null when the dialog
    // refuses to run (it has said why). Nothing is stored or run.
    std::unique_ptr<Report> reportToRun();
    // The query a run sends for the boxes and options as they stand; nothing is run.
    ReportQuery queryToRun() const { return query(params()); }

    ReportRunner& runner() { return m_runner; }
    Inkfield* codeBox(const QString& pair, int index) const;
    DateBox* dateBox(const QString& pair, int index) const;
    QLabel* nameLabel(const QString& pair, int index) const;
    QWidget* option(const QString& name) const { return m_optionWidgets.value(name); }
    QRadioButton* choice(const QString& name, int index) const;

    QRadioButton* opOutput[3] = {nullptr, nullptr, nullptr};
    QComboBox* cbFileType = nullptr;
    QLineEdit* txtfilename = nullptr;
    QPushButton* cmdP2Screen = nullptr;
    QPushButton* cmdExportFile = nullptr;
    QPushButton* cmdP2Print = nullptr;
    QPushButton* cmdPrintSetup = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdPrint = nullptr;  // only with a visible output choice

    // Whether the last run reached its output.
    bool lastRunDone() const { return m_lastRunDone; }

protected:
    virtual ReportQuery query(const ReportParams& p) const = 0;
    virtual std::unique_ptr<Report> makeReport(const ReportParams& p) const = 0;
    // The dialog's own check before a run (a missing choice says so and gives false).
    virtual bool ready() { return true; }
    // The dialog's check at its screen, printer and export buttons, before the output
    // choice changes: false does nothing more (the dialog has said why).
    virtual bool outputAllowed() { return true; }
    // The search of a pair's find button; by default the pair's own.
    virtual CodeSearch searchFor(const RangePairDecl& pair) const { return pair.search; }
    // A bound condition narrowing a pair's search (the search's SELECT then has no WHERE
    // of its own); by default none.
    virtual SqlCondition searchCondition(const RangePairDecl&) const { return {}; }

    // Options of the dialog, each remembered for the next opening. Their values go into
    // the parameters under their names: a choice its index, a check box a bool, a
    // combo box its index (and its text under name + ".text").
    QButtonGroup* addChoice(const QString& name, const QString& caption, const QStringList& items, int def = 0);
    QCheckBox* addCheck(const QString& name, const QString& caption, bool def);
    QComboBox* addCombo(const QString& name, const QString& caption, const QStringList& items, int def = 0);
    // A whole number (its value in the parameters).
    QSpinBox* addNumber(const QString& name, const QString& caption, int def = 0);
    // A line of text under the options (what the report's paper must be, say).
    QLabel* addNote(const QString& name, const QString& text);

    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    DialogDecl m_declared;

private:
    struct Pair;
    bool checkDates();
    std::unique_ptr<Report> reportOnItsPaper(const ReportParams& p);
    void findCode(Pair& pair, int index);
    void addNew(const Pair& pair);
    void chooseExportFile();
    void restoreOptions();
    void storeOptions() const;

    ReportRunner m_runner;
    std::vector<std::unique_ptr<Pair>> m_pairs;
    QGridLayout* m_grid = nullptr;
    int m_gridRow = 0;
    QHash<QString, QWidget*> m_optionWidgets;
    QHash<QString, QButtonGroup*> m_choices;
    QStringList m_optionOrder;
    bool m_lastRunDone = false;
};

}  // namespace rpt
