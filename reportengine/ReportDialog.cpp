/*
 * Builds a report's dialog from its declaration, gathers what the user entered and runs the report
 * with it. The constructor lays out the range boxes, the output controls and the buttons; the add
 * functions then append option widgets below the ranges, and each registers its widget by name so
 * that restoring, storing and params() find it. The screen, printer and export buttons only set an
 * output radio button, and every run from the dialog then goes through cmdPrint_Click, which
 * checks the dates, collects the parameters, stores the options, builds query and report and hands
 * them to m_runner. reportToRun gives the same report to a caller without running it.
 */
#include "reportengine/ReportDialog.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "forms/Shell.h"
#include "forms/mLookup.h"
#include "session/MenuRegistry.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DateBox.h"
#include "widgets/SearchData.h"
#include "widgets/modCommonDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace rpt {

// One declared range with the widgets made for it. Index 0 is the lower end and 1 the upper; a
// code range fills code, the other kinds fill date, and whatever was not made stays null, which
// the accessors and params() rely on.
struct ReportDialog::Pair {
    explicit Pair(const RangePairDecl& s) : decl(s) {}
    RangePairDecl decl;
    Inkfield* code[2] = {nullptr, nullptr};
    DateBox* date[2] = {nullptr, nullptr};
    QLabel* label[2] = {nullptr, nullptr};
};

namespace {
// The form's name is appended after a slash, so two dialogs may use the same option name without
// sharing its stored value.
const QString kOptionSection = QStringLiteral("ReportOptions");
// The order is shared by three places: the combo's index is cast to ExportKind in cmdPrint_Click,
// and the filter list in chooseExportFile runs in the same order. A type added or moved here must
// be moved in those too, along with the upper bound of 3 used there.
constexpr const char* kFileTypes[] = {"Portable Document Format (.PDF)", "Rich Text Format (.RTF)",
                                      "Excel Workbook (.XLSX)", "Text Format (.TXT)"};
}  // namespace

ReportDialog::ReportDialog(const DialogDecl& declared, QWidget* parent)
    : QWidget(parent),
      m_declared(declared),
      m_runner(declared.formName, accountFileFolder(), accountFileDefaultsFolder()) {
    setObjectName(declared.formName);
    setWindowTitle(declared.caption);
    // Closing destroys the dialog and its child widgets, so pointers got from it must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("SSFrame1"));
    m_grid = new QGridLayout(frame);
    outer->addWidget(frame);
    // Given less room than it needs, the ranges and options scroll over the buttons.
    setScrollingBody(this, frame);

    for (const RangePairDecl& r : declared.ranges) {
        auto pair = std::make_unique<Pair>(r);
        m_grid->addWidget(new QLabel(r.caption, frame), m_gridRow, 0);
        // An as-at date is one box, today's date when the dialog opens.
        const int boxes = r.kind == RangeKind::AtDate ? 1 : 2;
        for (int i = 0; i < boxes; ++i) {
            QWidget* box = nullptr;
            if (r.kind == RangeKind::Code) {
                auto* code = new Inkfield(frame);
                code->setAllowSearch(!r.search.sql.isEmpty());
                code->setAllowAddnew(!r.addWindow.isEmpty());
                pair->code[i] = code;
                box = code;
                // The signal handlers keep this raw pointer. It stays good because the Pair lives
                // on the heap: moving its unique_ptr into m_pairs, or m_pairs growing later, does
                // not change the address.
                Pair* p = pair.get();
                connect(code, &Inkfield::cmdFindClick, this, [this, p, i] { findCode(*p, i); });
                connect(code, &Inkfield::cmdAddClick, this, [this, p] { addNew(*p); });
                if (!r.labelName.isEmpty()) {
                    pair->label[i] = new NameLabel(frame);
                    pair->label[i]->setObjectName(QStringLiteral("%1_%2").arg(r.labelName).arg(i));
                    // The name is looked up when a code is written into the box or the box is
                    // left after typing, not on every keystroke; typing clears the old name.
                    QLineEdit* text = code->Text1();
                    // Captured by value and copied into both handlers below, since this local is
                    // gone by the time a signal fires. A declared nameCode takes precedence over
                    // nameKind.
                    auto lookUp = [p, i] {
                        const QString code = p->code[i]->Text();
                        p->label[i]->setText(p->decl.nameCode ? codeName(*p->decl.nameCode, code)
                                                              : uf_GetName_Err(p->decl.nameKind, code));
                    };
                    // QLineEdit raises its modified flag when the user edits and lowers it on
                    // setText, so the flag tells typing, which clears the name, from a code
                    // written by the program, which looks it up.
                    connect(code, &Inkfield::Change, this, [p, i, text, lookUp] {
                        if (text->isModified())
                            p->label[i]->clear();
                        else
                            lookUp();
                    });
                    connect(text, &QLineEdit::editingFinished, this, [text, lookUp] {
                        // editingFinished can come on Return and again when the box loses focus.
                        // Lowering the flag before the lookup makes the second signal do nothing
                        // until the user types again.
                        if (!text->isModified()) return;
                        text->setModified(false);
                        lookUp();
                    });
                }
            } else {
                pair->date[i] = new DateBox(frame);
                if (r.kind == RangeKind::AtDate) pair->date[i]->setDate(QDate::currentDate());
                box = pair->date[i];
            }
            box->setObjectName(QStringLiteral("%1_%2").arg(r.name).arg(i));
            // The second box stands one row below the first, with the word for "to" in the caption
            // column.
            if (i == 1) m_grid->addWidget(new QLabel(QStringLiteral("ถึง"), frame), m_gridRow + 1, 0, Qt::AlignRight);
            m_grid->addWidget(box, m_gridRow + i, 1);
            if (pair->label[i]) m_grid->addWidget(pair->label[i], m_gridRow + i, 2);
        }
        // A pair takes two rows and an as-at date one: a code range followed by an as-at date
        // fills rows 0 to 2 and leaves m_gridRow at 3, where the first added option goes.
        m_gridRow += boxes;
        m_pairs.push_back(std::move(pair));
    }

    // The output controls: hidden unless the dialog shows its choice.
    auto* outputBox = new QGroupBox(this);
    outputBox->setObjectName(QStringLiteral("SSPanel1"));
    auto* outputRow = new QHBoxLayout(outputBox);
    const char* outputs[] = {"Screen", "Printer", "Export to File"};
    for (int i = 0; i < 3; ++i) {
        opOutput[i] = new QRadioButton(QString::fromLatin1(outputs[i]), outputBox);
        opOutput[i]->setObjectName(QStringLiteral("opOutput_%1").arg(i));
        outputRow->addWidget(opOutput[i]);
    }
    // The radio buttons carry the chosen output even while their box is hidden: the buttons below
    // check one of them and cmdPrint_Click reads them. Sharing a parent, they exclude one another,
    // so checking one releases the rest.
    opOutput[0]->setChecked(true);
    cbFileType = new QComboBox(outputBox);
    cbFileType->setObjectName(QStringLiteral("cbFileType"));
    for (const char* t : kFileTypes) cbFileType->addItem(QString::fromLatin1(t));
    // Index 2 is the Excel workbook, counted from 0 in kFileTypes.
    cbFileType->setCurrentIndex(2);
    txtfilename = new QLineEdit(outputBox);
    txtfilename->setObjectName(QStringLiteral("txtfilename"));
    outputRow->addWidget(cbFileType);
    outputRow->addWidget(txtfilename);
    opOutput[2]->setVisible(declared.allowExport);
    cbFileType->setVisible(declared.visibleOutput && declared.allowExport);
    txtfilename->setVisible(declared.visibleOutput && declared.allowExport);
    outputBox->setVisible(declared.visibleOutput);
    outer->addWidget(outputBox);

    auto* buttons = new QHBoxLayout;
    // Takes the member pointer by reference and fills it; the buttons stand in the row in the
    // order of these calls. A button whose condition fails is not made, which is why cmdPrint and
    // cmdExportFile are tested before they are connected.
    auto button = [&](QPushButton*& b, const char* name, const QString& caption, const QString& tip) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        buttons->addWidget(b);
    };
    if (declared.visibleOutput) button(cmdPrint, "cmdPrint", QStringLiteral("พิมพ์"), QStringLiteral("พิมพ์"));
    button(cmdP2Screen, "cmdP2Screen", QStringLiteral("จอภาพ"), QStringLiteral("พิมพ์ออกจอภาพ"));
    if (declared.allowExport)
        button(cmdExportFile, "cmdExportFile", QStringLiteral("แฟ้มข้อมูล"), QStringLiteral("นำออกข้อมูลในรูปแบบของแฟ้มข้อมูล"));
    button(cmdP2Print, "cmdP2Print", QStringLiteral("เครื่องพิมพ์"), QStringLiteral("พิมพ์ออกเครื่องพิมพ์"));
    button(cmdPrintSetup, "cmdPrintSetup", QStringLiteral("กำหนดเครื่องพิมพ์"), QStringLiteral("กำหนดเครื่องพิมพ์"));
    button(cmdClose, "cmdClose", QStringLiteral("ปิด"), QStringLiteral("ปิด"));
    outer->addLayout(buttons);

    if (cmdPrint) connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdP2Screen, &QPushButton::clicked, this, [this] {
        // Asked before the radio button is touched, so a refusal leaves the chosen output as it
        // was.
        if (!outputAllowed()) return;
        opOutput[0]->setChecked(true);
        cmdPrint_Click();
    });
    connect(cmdP2Print, &QPushButton::clicked, this, [this] {
        if (!outputAllowed()) return;
        opOutput[1]->setChecked(true);
        cmdPrint_Click();
    });
    if (cmdExportFile)
        connect(cmdExportFile, &QPushButton::clicked, this, [this] {
            if (outputAllowed()) chooseExportFile();
        });
    connect(cmdPrintSetup, &QPushButton::clicked, this, [this] { m_runner.printerSetup(this); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

// Defined here because Pair is complete only in this file, and destroying the unique_ptrs in
// m_pairs needs the complete type.
ReportDialog::~ReportDialog() = default;

// Finds the range without regard to case. Null for an unknown name and also for a date range;
// index must be 0 or 1, as in the two functions below.
Inkfield* ReportDialog::codeBox(const QString& pair, int index) const {
    for (const auto& p : m_pairs)
        if (p->decl.name.compare(pair, Qt::CaseInsensitive) == 0) return p->code[index];
    return nullptr;
}

// Null for an unknown name, for a code range, and for index 1 of an as-at date, which has one box.
DateBox* ReportDialog::dateBox(const QString& pair, int index) const {
    for (const auto& p : m_pairs)
        if (p->decl.name.compare(pair, Qt::CaseInsensitive) == 0) return p->date[index];
    return nullptr;
}

// Null unless the range is a code range declared with a label name.
QLabel* ReportDialog::nameLabel(const QString& pair, int index) const {
    for (const auto& p : m_pairs)
        if (p->decl.name.compare(pair, Qt::CaseInsensitive) == 0) return p->label[index];
    return nullptr;
}

// Unlike the ranges, an option's name must match in case. An unknown name or an index with no
// button gives null.
QRadioButton* ReportDialog::choice(const QString& name, int index) const {
    QButtonGroup* g = m_choices.value(name);
    return g ? qobject_cast<QRadioButton*>(g->button(index)) : nullptr;
}

// Adds a row of radio buttons whose ids are their positions in items; that id is what params()
// reports and what is stored. items must not be empty, since one button is checked at once.
QButtonGroup* ReportDialog::addChoice(const QString& name, const QString& caption, const QStringList& items, int def) {
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    // The choices stand close under the box's caption: a quarter line over and under them,
    // not the style's fixed margin, so that a dialog of many ranges and choices stays low.
    const int side = row->contentsMargins().left();
    const int rim = box->fontMetrics().height() / 4;
    row->setContentsMargins(side, rim, side, rim);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        b->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        group->addButton(b, i);
        row->addWidget(b);
    }
    // A default out of range is brought to the nearest button: 5 with three items checks button 2.
    group->button(qBound(0, def, int(items.size()) - 1))->setChecked(true);
    m_grid->addWidget(box, m_gridRow++, 0, 1, 3);
    m_optionWidgets.insert(name, box);
    m_choices.insert(name, group);
    m_optionOrder << name;
    // Must come after the name is appended, as restoreOptions works on the last name in
    // m_optionOrder. It also follows the default, so that a stored value replaces it.
    restoreOptions();
    return group;
}

QCheckBox* ReportDialog::addCheck(const QString& name, const QString& caption, bool def) {
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(name);
    c->setChecked(def);
    m_grid->addWidget(c, m_gridRow++, 0, 1, 3);
    m_optionWidgets.insert(name, c);
    m_optionOrder << name;
    restoreOptions();
    return c;
}

QComboBox* ReportDialog::addCombo(const QString& name, const QString& caption, const QStringList& items, int def) {
    m_grid->addWidget(new QLabel(caption, this), m_gridRow, 0);
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(def);
    m_grid->addWidget(c, m_gridRow++, 1, 1, 2);
    m_optionWidgets.insert(name, c);
    m_optionOrder << name;
    restoreOptions();
    return c;
}

QSpinBox* ReportDialog::addNumber(const QString& name, const QString& caption, int def) {
    m_grid->addWidget(new QLabel(caption, this), m_gridRow, 0);
    auto* n = new QSpinBox(this);
    n->setObjectName(name);
    // Set before the value: a spin box starts with the range 0 to 99, so a default of 250 would be
    // cut to 99 and a negative one raised to 0.
    n->setRange(-99999, 99999);
    n->setValue(def);
    m_grid->addWidget(n, m_gridRow++, 1, 1, 2);
    m_optionWidgets.insert(name, n);
    m_optionOrder << name;
    restoreOptions();
    return n;
}

// A note is not registered as an option, so it is neither stored nor passed in params().
QLabel* ReportDialog::addNote(const QString& name, const QString& text) {
    auto* note = new QLabel(text, this);
    note->setObjectName(name);
    m_grid->addWidget(note, m_gridRow++, 1, 1, 2);
    return note;
}

// Restores the option added last, and that one alone; each add function calls it once for its own
// widget. With nothing stored the default stays.
void ReportDialog::restoreOptions() {
    const QString section = kOptionSection + QLatin1Char('/') + m_declared.formName;
    const QString name = m_optionOrder.last();
    const QString stored = GetSetting(kAppTitle, section, name);
    if (stored.isEmpty()) return;
    QWidget* w = m_optionWidgets.value(name);
    // The choices are tried first because the widget registered for one is its group box, which
    // none of the casts below would match. An id that no button has leaves the default checked.
    if (auto* g = m_choices.value(name)) {
        if (QAbstractButton* b = g->button(stored.toInt())) b->setChecked(true);
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        c->setChecked(stored == QLatin1String("1"));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const int i = stored.toInt();
        // The list may be shorter than when the index was stored: a stored 7 for a combo of three
        // items is ignored and the default kept.
        if (i >= 0 && i < c->count()) c->setCurrentIndex(i);
    } else if (auto* n = qobject_cast<QSpinBox*>(w)) {
        n->setValue(stored.toInt());
    }
}

// Writes the main value of each registered option, in the form restoreOptions reads. The ".text"
// entries and the range names in params() are not stored, nor are the ranges themselves.
void ReportDialog::storeOptions() const {
    const QString section = kOptionSection + QLatin1Char('/') + m_declared.formName;
    const ReportParams p = params();
    for (const QString& name : m_optionOrder) {
        const QVariant v = p.options.value(name);
        // A check is written as "1" or "0" because a bool variant's own text is "true" or "false",
        // and restoreOptions takes anything but "1" as unchecked.
        SaveSetting(kAppTitle, section, name, v.typeId() == QMetaType::Bool ? (v.toBool() ? "1" : "0") : v.toString());
    }
}

// Collects the dialog's present state. Each option goes in under its own name as an index, bool or
// number, and choices and combos add their caption under name + ".text": with the second button
// checked, the name gives 1 and the ".text" entry that button's caption. Looked-up range names go
// in under the label's name with ".0" and ".1".
ReportParams ReportDialog::params() const {
    ReportParams p;
    p.caption = windowTitle();
    for (const auto& pair : m_pairs) {
        RangeValue r;
        r.name = pair->decl.name;
        r.caption = pair->decl.printedCaption.isEmpty() ? pair->decl.caption : pair->decl.printedCaption;
        r.kind = pair->decl.kind;
        if (r.kind == RangeKind::Code) {
            r.from = pair->code[0]->Text();
            r.to = pair->code[1]->Text();
        } else {
            r.from = pair->date[0]->Text();
            // An as-at date has no second box, so its value is in from alone.
            if (pair->date[1]) r.to = pair->date[1]->Text();
        }
        p.ranges << r;
        // The labels of a range are made for both boxes or for neither, so testing the first
        // covers the second.
        if (pair->label[0]) {
            p.options.insert(pair->decl.labelName + QStringLiteral(".0"), pair->label[0]->text());
            p.options.insert(pair->decl.labelName + QStringLiteral(".1"), pair->label[1]->text());
        }
    }
    for (const QString& name : m_optionOrder) {
        QWidget* w = m_optionWidgets.value(name);
        if (auto* g = m_choices.value(name)) {
            p.options.insert(name, g->checkedId());
            if (g->checkedButton()) p.options.insert(name + QStringLiteral(".text"), g->checkedButton()->text());
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            p.options.insert(name, c->isChecked());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            p.options.insert(name, c->currentIndex());
            p.options.insert(name + QStringLiteral(".text"), c->currentText());
        } else if (auto* n = qobject_cast<QSpinBox*>(w)) {
            p.options.insert(name, n->value());
        }
    }
    return p;
}

// Opens the search for one box, starting from the code already in it, and writes the result back.
// When searchCondition gives a condition, it is passed along with the statement as a separate
// argument.
void ReportDialog::findCode(Pair& pair, int index) {
    const CodeSearch s = searchFor(pair.decl);
    if (s.sql.isEmpty()) return;
    Inkfield* box = pair.code[index];
    const SqlCondition narrowed = searchCondition(pair.decl);
    box->setText(narrowed.isEmpty()
                     ? SearchData(s.sql, s.field, box->Text(), s.captions, s.title, s.column)
                     : SearchData(s.sql.trimmed(), narrowed, s.field, box->Text(), s.captions, s.title, s.column));
    box->setFocus();
}

// Opens the window where a new code can be entered. Inside the shell the shell opens it as a child
// window, and if that gives no window nothing more is tried; without a shell the window comes from
// its registered factory.
void ReportDialog::addNew(const Pair& pair) {
    if (pair.decl.addWindow.isEmpty()) return;
    if (Shell* sh = shell()) {
        MenuItem item;
        item.how = MenuHow::Child;
        item.window = pair.decl.addWindow;
        if (QWidget* w = sh->openWindow(item)) {
            w->raise();
            w->activateWindow();
        }
        return;
    }
    if (const WindowFactory f = windowFactory(pair.decl.addWindow)) {
        QWidget* w = f();
        if (!w) return;
        // The window is made without a parent and no pointer to it is kept here, so it has to
        // delete itself on closing.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->raise();
    }
}

namespace {
// One chooser shared by all report dialogs, made on first use. Returning a reference lets
// setExportFileChooser replace it; while it is empty, chooseExportFile shows the save dialog
// instead.
ReportDialog::ExportFileChooser& exportFileChooser() {
    static ReportDialog::ExportFileChooser chooser;
    return chooser;
}
}  // namespace

void ReportDialog::setExportFileChooser(ExportFileChooser chooser) { exportFileChooser() = std::move(chooser); }

void ReportDialog::chooseExportFile() {
    // Set first, since cmdPrint_Click takes the output from the radio buttons on either path
    // below.
    opOutput[2]->setChecked(true);
    if (exportFileChooser()) {
        // The chooser calls back with the kind and path, which are put into the same controls the
        // user would fill. The callback's result tells it whether that run was completed, as
        // cmdPrint_Click left it in m_lastRunDone.
        exportFileChooser()(this, [this](ExportKind kind, const QString& path) {
            cbFileType->setCurrentIndex(int(kind));
            txtfilename->setText(path);
            cmdPrint_Click();
            return m_lastRunDone;
        });
        return;
    }
    QString fileName = txtfilename->text(), title;
    QString filter = QStringLiteral(
        "Portable Document Format (*.PDF)|*.PDF|Rich Text Format (*.RTF)|*.RTF|Excel Workbook (*.XLSX)|*.XLSX|Text "
        "Format (*.TXT)|*.TXT");
    // The save dialog counts its filters from 1 and the combo from 0: Excel is 2 in the combo and
    // 3 here, and is turned back after the call.
    int index = cbFileType->currentIndex() + 1, flags = 0;
    if (!uf_show_savefile(fileName, title, true, filter, index, exportFolder(), QStringLiteral("แฟ้มข้อมูล"), QString(),
                          this, flags))
        return;
    cbFileType->setCurrentIndex(qBound(0, index - 1, 3));
    txtfilename->setText(fileName);
    cmdPrint_Click();
}

// Stops at the first date that fails, shows one message, puts the focus in that box and returns
// false. Code ranges are not checked here.
bool ReportDialog::checkDates() {
    for (const auto& pair : m_pairs) {
        if (pair->decl.kind == RangeKind::Code) continue;
        for (DateBox* box : pair->date) {
            if (!box) continue;
            // An as-at date must be given: without one the report would cover every movement.
            const bool missing = pair->decl.kind == RangeKind::AtDate && box->IsEmpty();
            if (box->IsValid() && !missing) continue;
            // A text declared for the range serves both a missing and an invalid date; without one
            // the general message quotes what was typed.
            if (!pair->decl.noDateText.isEmpty() && (missing || !box->IsValid())) {
                MsgBox(pair->decl.noDateText, MsgStyle::Information);
                box->setFocus();
                return false;
            }
            MsgBox(QStringLiteral("วันที่ไม่ถูกต้อง \"%1\"\nโปรดระบุวันที่ใหม่..").arg(box->Text()), MsgStyle::Exclamation);
            box->setFocus();
            return false;
        }
        // The kind is tested first because an as-at date has no second box to ask. A range with an
        // empty end has nothing to compare and passes, as does one whose two dates are equal.
        if (pair->decl.kind != RangeKind::Date || pair->date[0]->IsEmpty() || pair->date[1]->IsEmpty()) continue;
        if (pair->date[0]->Date() > pair->date[1]->Date()) {
            MsgBox(QStringLiteral("วันที่เริ่มต้นมากกว่าวันที่สิ้นสุด\nโปรดระบุวันที่ใหม่.."), MsgStyle::Exclamation);
            pair->date[0]->setFocus();
            return false;
        }
    }
    return true;
}

void ReportDialog::cmdPrint_Click() {
    // Cleared before anything can return or throw, so that a refused or failed run is never
    // reported as done to the export chooser.
    m_lastRunDone = false;
    if (!checkDates() || !ready()) return;
    try {
        const ReportParams p = params();
        // Stored before the query is built, so the user's options are kept even when the run then
        // fails.
        storeOptions();
        const ReportQuery q = query(p);
        std::unique_ptr<Report> report = reportOnItsPaper(p);
        OutputChoice choice;
        // The screen is the fallback when neither of the other two is checked.
        choice.output = opOutput[1]->isChecked()   ? Output::Printer
                        : opOutput[2]->isChecked() ? Output::File
                                                   : Output::Screen;
        choice.kind = static_cast<ExportKind>(qBound(0, cbFileType->currentIndex(), 3));
        choice.fileName = txtfilename->text();
        choice.emptyReport = m_declared.emptyReport;
        m_lastRunDone = m_runner.showReport(*report, gobjConnection(), q, choice, this, windowTitle());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdPrint_click"), e);
    }
}

// The order matters: the declared paper goes on the layout first, and the stored printer profile,
// where the dialog uses one, is applied over it. The other way round the declared paper would
// overwrite the user's.
std::unique_ptr<Report> ReportDialog::reportOnItsPaper(const ReportParams& p) {
    std::unique_ptr<Report> report = makeReport(p);
    setDefaultPaperSize(report->layout, m_declared.paperSize, m_declared.orientation);
    if (m_declared.printProfile) m_runner.applyProfile(report->layout);
    return report;
}

// Makes the same checks as a run but stores no options and builds no query. Null means a check
// refused; an exception from building the report reaches the caller instead of being shown.
std::unique_ptr<Report> ReportDialog::reportToRun() {
    if (!checkDates() || !ready()) return nullptr;
    return reportOnItsPaper(params());
}

// Return and Enter move to the next field rather than printing, and Escape closes the dialog,
// which also deletes it. Only keys that the focused widget did not take itself arrive here.
void ReportDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ReportDialog::closeEvent(QCloseEvent* e) { QWidget::closeEvent(e); }

}  // namespace rpt
