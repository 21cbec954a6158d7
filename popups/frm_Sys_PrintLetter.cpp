/*
 * Builds the address-letter dialog for one side, suppliers or customers, and prints one sheet per
 * person. The side picks an entry of a small table that gives the texts, the code search and the
 * add window. Both print routes first pass readyToPrint(), which checks the template and sets up
 * the shared current printer, then hand a list of persons to printLetters(). One route queries the
 * typed range afresh, the other collects the ticked rows that cmdShow_Click() listed. The
 * constructor loads the saved choices and done() stores them, both under the dialog's object name.
 */
#include "popups/frm_Sys_PrintLetter.h"

#include "catalog/LookupCatalog.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "formprint/CurrentPrinter.h"
#include "formprint/FormPrintJob.h"
#include "formprint/FormPrintOutput.h"
#include "popups/PopupList.h"
#include "popups/PrinterChoice.h"
#include "printsources/LetterSource.h"
#include "session/MenuRegistry.h"
#include "widgets/SearchData.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace printsources;

namespace popups {

// Gives bare file names with their extension, sorted by name. If the folder is missing or has no
// match the list is empty, the form box then selects nothing, and readyToPrint() refuses to go on.
QStringList letterTemplates() {
    return QDir(gs_apppath + QStringLiteral("/FormPrint")).entryList({QStringLiteral("*.LT")}, QDir::Files, QDir::Name);
}

}  // namespace popups

using namespace popups;

namespace {

// The settings section shared by the constructor, which reads it, and remember(), which writes it.
// With a changed value the choices already saved would no longer be found.
const QString kParam = QStringLiteral("PARAM");

// What differs between the supplier and the customer dialog.
struct LetterSide {
    // Becomes the object name and so the settings key, which keeps supplier and customer choices
    // apart.
    const char* name;
    const char* title;
    const char* codeLabel;
    const char* nameLabel;
    // Selects the code search that the find button of both range boxes runs.
    CodeKind kind;
    // The name handed to windowFactory() when the add button of a range box is clicked.
    const char* addWindow;
};
// The order counts: sideOf() takes entry 0 for Side::Purchase and entry 1 for the other side. The
// texts are UTF-8 and must be read with fromUtf8, while the names are plain ASCII.
const LetterSide kSides[] = {
    {"frm_Sys_PrintLetterAP", "พิมพ์ จ่าหน้าซองจดหมาย (ผู้ขาย) ...", "รหัสผู้ขาย", "ชื่อผู้ขาย", CodeKind::Supplier,
     "frm_Ap_Person"},
    {"frm_Sys_PrintLetterAR", "พิมพ์ จ่าหน้าซองจดหมาย (ลูกค้า) ...", "รหัสลูกค้า", "ชื่อลูกค้า", CodeKind::Customer,
     "frm_Ar_Person"},
};
const LetterSide& sideOf(Side side) { return kSides[side == Side::Purchase ? 0 : 1]; }

// The entry of the box whose text equals `text` exactly; the first entry otherwise.
void selectText(QComboBox* box, const QString& text) {
    // The fallback is set first, so an unmatched text leaves the first entry, or -1 in an empty
    // box.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    // Case counts: with entries A.LT and B.LT, a saved "b.lt" is not found and A.LT stays
    // selected.
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) box->setCurrentIndex(i);
}

}  // namespace

frm_Sys_PrintLetter::frm_Sys_PrintLetter(Side side, QWidget* parent) : QDialog(parent), m_side(side) {
    const LetterSide& s = sideOf(side);
    // Must come before the settings are read below, because the object name is their key.
    setObjectName(QString::fromLatin1(s.name));
    setWindowTitle(QString::fromUtf8(s.title));
    setWindowIcon(QApplication::windowIcon());
    Label1 = new QLabel(QString::fromUtf8(s.title), this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8(s.codeLabel), this), 0, 0);
    // The boxes go to grid columns 1 and 3 (1 + 2 * 0 and 1 + 2 * 1), leaving column 2 for the
    // "to" label added after the loop.
    for (int i = 0; i < 2; ++i) {
        txtPersonid[i] = new Inkfield(this);
        txtPersonid[i]->setAllowAddnew(true);
        grid->addWidget(txtPersonid[i], 0, 1 + 2 * i);
        // The index is captured by value because the loop variable is gone by the time the button
        // is clicked.
        connect(txtPersonid[i], &Inkfield::cmdFindClick, this, [this, i] {
            const CodeSearch& cs = codeLookup(sideOf(m_side).kind).search;
            txtPersonid[i]->setText(
                SearchData(cs.sql, cs.field, txtPersonid[i]->Text(), cs.captions, cs.title, cs.column));
            txtPersonid[i]->setFocus();
        });
        connect(txtPersonid[i], &Inkfield::cmdAddClick, this, [this] {
            // An empty factory or a null window makes the click do nothing.
            if (const WindowFactory f = windowFactory(QString::fromLatin1(sideOf(m_side).addWindow))) {
                QWidget* w = f();
                if (!w) return;
                // No pointer to the window is kept here, so it has to delete itself when closed.
                w->setAttribute(Qt::WA_DeleteOnClose);
                w->show();
                w->raise();
            }
        });
    }
    grid->addWidget(new QLabel(QStringLiteral("ถึง"), this), 0, 2);
    cboFormName = new QComboBox(this);
    cboPrinter = new QComboBox(this);
    cboOrientation = new QComboBox(this);
    // The position is the meaning: 0 is portrait and 1 is landscape, both in readyToPrint() and in
    // the saved setting.
    cboOrientation->addItems({QStringLiteral("แนวตั้ง (Portrait)"), QStringLiteral("แนวนอน (Landscape)")});
    txtDescription = new QLineEdit(this);
    txtDescription->setMaxLength(200);
    grid->addWidget(new QLabel(QStringLiteral("ชื่อฟอร์ม"), this), 1, 0);
    grid->addWidget(cboFormName, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("เครื่องพิมพ์"), this), 2, 0);
    grid->addWidget(cboPrinter, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("แนวพิมพ์"), this), 3, 0);
    grid->addWidget(cboOrientation, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("หมายเหตุ"), this), 4, 0);
    grid->addWidget(txtDescription, 4, 1, 1, 3);
    cmdShow = new QPushButton(QStringLiteral("แสดง"), this);
    // Button 0 prints the typed range and button 1 the ticked rows.
    cmdPrint[0] = new QPushButton(QStringLiteral("พิมพ์"), this);
    cmdPrint[1] = new QPushButton(QStringLiteral("พิมพ์"), this);
    // Stays off until cmdShow_Click() has put at least one row in the list.
    cmdPrint[1]->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
    cmdSelectAll = new QPushButton(QStringLiteral("เลือกทั้งหมด"), this);
    cmdDeselect = new QPushButton(QStringLiteral("ยกเลิกทั้งหมด"), this);
    cmdSwithSelect = new QPushButton(QStringLiteral("สลับ"), this);
    ListView1 = new QTreeWidget(this);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QString::fromUtf8(s.codeLabel), QString::fromUtf8(s.nameLabel)});
    // Integer division: 1465 / 15 gives 97 pixels, and 4500 / 15 below gives 300.
    ListView1->header()->resizeSection(0, 1465 / 15);
    ListView1->header()->resizeSection(1, 4500 / 15);
    lblShowprint = new QLabel(this);
    lblShowprint->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(cmdShow);
    top->addWidget(cmdPrint[0]);
    top->addStretch();
    top->addWidget(cmdClose);
    auto* ticks = new QHBoxLayout;
    for (QPushButton* b : {cmdSelectAll, cmdDeselect, cmdSwithSelect, cmdPrint[1]}) ticks->addWidget(b);
    ticks->addStretch();
    // Buttons in a QDialog are auto-default, so Enter in a field could press one of them and start
    // a print. Enter is left to enterActsAsTab() below.
    for (QPushButton* b : {cmdShow, cmdPrint[0], cmdPrint[1], cmdClose, cmdSelectAll, cmdDeselect, cmdSwithSelect})
        b->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(grid);
    layout->addLayout(top);
    layout->addWidget(ListView1, 1);
    layout->addLayout(ticks);
    layout->addWidget(lblShowprint);

    // The boxes must be filled before the saved choices are applied, since selectText() can only
    // pick an entry that exists.
    cboFormName->addItems(letterTemplates());
    cboFormName->setCurrentIndex(cboFormName->count() > 0 ? 0 : -1);
    cboPrinter->addItems(installedPrinters());
    // Starts from the current printer. Its text is then the default passed to GetSetting() below,
    // so it holds when no printer was saved. A saved printer that is no longer listed gives the
    // first entry instead.
    cboPrinter->setCurrentIndex(printerIndexOf(installedPrinters(), formprint::currentPrinter().printerName()));
    const QString app = objectName();
    selectText(cboFormName, GetSetting(app, kParam, QStringLiteral("FORMNAME")));
    selectText(cboPrinter, GetSetting(app, kParam, QStringLiteral("PRINTER"), cboPrinter->currentText()));
    // A missing or non-numeric setting turns into 0, and each value other than 1 means portrait:
    // "1" gives landscape, "" and "2" give portrait.
    const int orientation = GetSetting(app, kParam, QStringLiteral("ORIENTATION")).toInt();
    cboOrientation->setCurrentIndex(orientation == 1 ? 1 : 0);
    txtDescription->setText(GetSetting(app, kParam, QStringLiteral("DESC")));

    connect(cmdShow, &QPushButton::clicked, this, &frm_Sys_PrintLetter::cmdShow_Click);
    connect(cmdPrint[0], &QPushButton::clicked, this, &frm_Sys_PrintLetter::printRange);
    connect(cmdPrint[1], &QPushButton::clicked, this, &frm_Sys_PrintLetter::printTicked);
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(cmdDeselect, &QPushButton::clicked, this, [this] { selectAll(false); });
    connect(cmdSwithSelect, &QPushButton::clicked, this, &frm_Sys_PrintLetter::switchSelection);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    enterActsAsTab(this);
    resize(640, 520);
    setProperty("mdiPlacement", QStringLiteral("fit"));  // fills the main window's area
}

// Fills the boxes only; the list stays as it is until cmdShow_Click() runs.
void frm_Sys_PrintLetter::setRange(const QString& from, const QString& to) {
    txtPersonid[0]->setText(from);
    txtPersonid[1]->setText(to);
}

void frm_Sys_PrintLetter::cmdShow_Click() {
    // Emptied before the query, so rows of an earlier range never stay beside a new one, even if
    // the query throws.
    ListView1->clear();
    try {
        for (const LetterPerson& p :
             letterPersons(gobjConnection(), m_side, txtPersonid[0]->Text(), txtPersonid[1]->Text())) {
            // Passing the tree as parent appends the row and gives the tree ownership, so clear()
            // also deletes it. Column 0 holds the code and column 1 the name, which is how
            // printTicked() reads them back.
            auto* item = new QTreeWidgetItem(ListView1, {p.personId, p.personName});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_move2form"), e);
    }
    // Decided by the rows actually present, so the button also goes off again when a new range
    // lists nobody.
    cmdPrint[1]->setEnabled(ListView1->topLevelItemCount() > 0);
    if (ListView1->topLevelItemCount() == 0)
        MsgBox(QStringLiteral("ไม่พบข้อมูลตามที่ระบุ.."), MsgStyle::Information, kAppTitle);
}

void frm_Sys_PrintLetter::selectAll(bool ticked) {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void frm_Sys_PrintLetter::switchSelection() {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// Has a lasting effect when it succeeds: the printer and orientation are set on the shared current
// printer and are not put back afterwards. Both checks come first, so a refusal changes nothing.
bool frm_Sys_PrintLetter::readyToPrint() {
    if (cboFormName->currentText().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุฟอร์มในการพิมพ์.."), MsgStyle::Information, kAppTitle);
        cboFormName->setFocus();
        return false;
    }
    // The box was filled when the dialog was built, so the chosen file may have been removed since
    // then.
    const QString path = formprint::templatePath(cboFormName->currentText());
    if (!QFileInfo::exists(path)) {
        MsgBox(QStringLiteral("ไม่พบไฟล์ ") + path, MsgStyle::Information, kAppTitle);
        return false;
    }
    // With no printer to choose from, the text is empty and the current printer is kept. The
    // switch comes before the orientation, so that the orientation is set on the printer just
    // chosen.
    if (!cboPrinter->currentText().isEmpty()) setCurrentPrinterByName(cboPrinter->currentText());
    formprint::currentPrinter().setPageOrientation(cboOrientation->currentIndex() == 0 ? QPageLayout::Portrait
                                                                                       : QPageLayout::Landscape);
    return true;
}

// The job holds a pointer to the source, so the source is declared first and is destroyed last.
// Each person gets a new source and a new job, with the note text as it stands at that moment.
bool frm_Sys_PrintLetter::printOne(const QString& personId) {
    LetterSource source(gobjConnection(), m_side, personId, txtDescription->text());
    formprint::FormPrintJob job(cboFormName->currentText(), &source);
    return formprint::printToPrinter(job);
}

// Ends a run that was not broken off by an exception. One printed letter is enough for the
// "finished" message; zero, also for an empty range, gives the "nothing found or printing problem"
// message.
void frm_Sys_PrintLetter::finish(int printed) {
    lblShowprint->clear();
    lblShowprint->hide();
    MsgBox(printed > 0 ? QStringLiteral("สิ้นสุดการพิมพ์ ..") : QStringLiteral("ไม่พบข้อมูล หรือมีปัญหาในการพิมพ์ .."),
           MsgStyle::Information, kAppTitle);
}

// Common end of both print routes. It relies on readyToPrint() having been called, as it sets
// neither template nor printer itself.
int frm_Sys_PrintLetter::printLetters(const QVector<LetterPerson>& persons) {
    // Any answer but Yes returns 0 without the closing message of finish().
    if (MsgBox(QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."), MsgStyle::YesNo + MsgStyle::Information,
               kAppTitle) != MsgAnswer::Yes) {
        lblShowprint->hide();
        return 0;
    }
    lblShowprint->show();
    int printed = 0;
    try {
        for (const LetterPerson& p : persons) {
            // The loop keeps the event loop waiting; without this call the window would not
            // repaint while a long run prints.
            QApplication::processEvents();
            lblShowprint->setText(QStringLiteral("PRINTING : ") + p.personId + QStringLiteral("  ") + p.personName);
            // A letter that returns false is just not counted and the run goes on; only an
            // exception stops it.
            if (printOne(p.personId)) ++printed;
        }
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdPrint_Click"), e);
        lblShowprint->hide();
        // Letters already out still count: an exception at the third person after two good ones
        // returns 2, and finish() is skipped because the error was already shown.
        return printed;
    }
    finish(printed);
    return printed;
}

// Works from the rows as last listed, even if the range boxes were changed afterwards. With
// nothing ticked the paper question still comes, and Yes then leads to finish(0).
int frm_Sys_PrintLetter::printTicked() {
    if (!readyToPrint()) return 0;
    QVector<LetterPerson> ticked;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) ticked << LetterPerson{item->text(0), item->text(1)};
    }
    return printLetters(ticked);
}

// Queries the range again and ignores the list and its ticks, so it works without cmdShow_Click().
int frm_Sys_PrintLetter::printRange() {
    if (!readyToPrint()) return 0;
    QVector<LetterPerson> persons;
    try {
        persons = letterPersons(gobjConnection(), m_side, txtPersonid[0]->Text(), txtPersonid[1]->Text());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdPrint_Click"), e);
        lblShowprint->hide();
        return 0;
    }
    // Reported at once, so the user is not asked to load paper for nothing.
    if (persons.isEmpty()) {
        finish(0);
        return 0;
    }
    return printLetters(persons);
}

void frm_Sys_PrintLetter::remember() {
    try {
        const QString app = objectName();
        SaveSetting(app, kParam, QStringLiteral("FORMNAME"), cboFormName->currentText());
        SaveSetting(app, kParam, QStringLiteral("PRINTER"), cboPrinter->currentText());
        // Stored as "0" or "1", the form the constructor turns back into an index.
        SaveSetting(app, kParam, QStringLiteral("ORIENTATION"), QString::number(cboOrientation->currentIndex()));
        SaveSetting(app, kParam, QStringLiteral("DESC"), txtDescription->text());
    } catch (const std::exception&) {
        // closing goes on; the choices are only not remembered
    }
}

// accept(), reject() and closing the dialog by its frame all end in QDialog::done(), so saving
// here covers each way out. With an ordinary parent the cast gives null and only the dialog itself
// closes.
void frm_Sys_PrintLetter::done(int result) {
    remember();
    QDialog::done(result);
    // Opened in the main window's area, the window closes with its frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
}
