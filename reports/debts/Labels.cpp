/*
 * Prints address labels for customers or suppliers, two across, and provides the dialog that sets
 * them up. The dialog restores its settings on opening, and at a run ready() sets the paper,
 * labelQuery() fetches the persons and choices() passes the widgets' state to AddressLabels. That
 * report places its fields from one of two fixed patterns, adjusts the margins at the start and
 * fills each label from its row. The chosen pattern decides the paper, the source of the margins
 * and whether the margins tab can be used.
 */
#include "reports/debts/Labels.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "core/Utf8.h"
#include "reportengine/PrintProfile.h"
#include "reportengine/ReportLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace rpt;

namespace reports {

namespace {

QString spaces(int n) { return QString(n, u' '); }

// Kept as text because they fill edit boxes and serve as fallbacks for stored settings. The
// margins are in twips, 1440 to the inch, so 450 is about 0.31 inch.
const QString kDefaultSalutation = QStringLiteral("เรียน..");
const QString kDefaultTop = QStringLiteral("450");
const QString kDefaultLeft = QStringLiteral("170");

// A label's place in its cell, in twips: left, top, width, height.
struct Place {
    double x, y, w, h;
    QRectF rect() const { return {x, y, w, h}; }
};
// The measures of one label sheet, in twips. rows[0] holds the person's name and the other five
// the address lines.
struct Pattern {
    Margins margins;
    double printWidth;
    double height;  // of one label
    Place box, prefix, rows[6];
};
// Labels lie two across, so a box should end within half the print width: here 165 + 5085 = 5250
// against 5385. Its bottom, 60 + 2700 = 2760, likewise stays within the label height of 2805.
const Pattern kStandard{{225, 225, 720, 720},
                        10770,
                        2805,
                        {165, 60, 5085, 2700},
                        {340, 156, 4068, 326},
                        {{652, 539, 4436, 326},
                         {652, 885, 4436, 340},
                         {645, 1245, 4440, 330},
                         {645, 1595, 4440, 330},
                         {645, 1945, 4440, 330},
                         {645, 2295, 4440, 330}}};
// The box ends at 28 + 4465 = 4493, within half of 9345. The top and left margins given here are
// replaced in reportStart() by what the user typed.
const Pattern kCustom{{170, 0, 450, 0},
                      9345,
                      2955,
                      {28, 57, 4465, 2820},
                      {57, 156, 4067, 326},
                      {{75, 498, 4380, 360},
                       {75, 874, 4380, 360},
                       {75, 1250, 4380, 360},
                       {75, 1626, 4380, 360},
                       {75, 2002, 4380, 360},
                       {71, 2378, 4379, 369}}};

// The report for both sides and both patterns. It keeps its own copy of the choices, so later
// changes in the dialog do not affect it.
class AddressLabels : public Report {
public:
    // Lays out the fields once, from the chosen pattern; texts and the frame's visibility are set
    // per label in format(). The field names lbl_Row1 to lbl_Row6 must match those used there.
    AddressLabels(Side side, const LabelChoices& c) : m_side(side), m_choices(c) {
        const bool ar = side == Side::Sales;
        layout.name = QStringLiteral("Dsr_%1_PersonLabel_%2")
                          .arg(ar ? QStringLiteral("Ar") : QStringLiteral("Ap"),
                               c.standard ? QStringLiteral("std") : QStringLiteral("Custom"));
        layout.title = QStringLiteral("Label");
        const Pattern& p = c.standard ? kStandard : kCustom;
        layout.margins = p.margins;
        layout.printWidth = p.printWidth;
        layout.detailColumns = 2;
        layout.pageHeader.height = 0;
        layout.pageFooter.height = 60;
        Section& d = layout.detail;
        d.height = p.height;
        d.box(QStringLiteral("sh_box"), p.box.rect());
        d.label(QStringLiteral("lblPrefix"), p.prefix.rect(), u8("เรียน")).pt(16).bold();
        for (int i = 0; i < 6; ++i) d.field(QStringLiteral("lbl_Row%1").arg(i + 1), p.rows[i].rect()).pt(14);
    }

    // Standard labels take margins from the margin file, under a key for the side. Custom ones
    // replace only top and left, so the pattern's other two margins stand.
    void reportStart() override {
        if (m_choices.standard) {
            applyMarginFile(layout, m_side == Side::Sales ? QStringLiteral("AR") : QStringLiteral("AP"), gs_marginpath);
            return;
        }
        layout.margins.top = marginNumber(m_choices.top);
        layout.margins.left = marginNumber(m_choices.left);
    }

    void format(SectionRun& s) override {
        // Other sections and cells without a row have no person to read, so they are left alone.
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        QStringList texts;
        for (int i = 1; i <= 6; ++i) texts << s.text(QStringLiteral("row_%1").arg(i));
        s.setText(QStringLiteral("lblPrefix"), m_choices.salutation.trimmed());
        s.setText(QStringLiteral("lbl_Row1"), s.text(QStringLiteral("personname")));
        const QStringList lines = labelAddressLines(texts);
        // The name has taken lbl_Row1, so the five address lines go to lbl_Row2 to lbl_Row6.
        // labelAddressLines returns exactly five on both of its paths, which this indexing relies
        // on.
        for (int i = 0; i < 5; ++i) s.setText(QStringLiteral("lbl_Row%1").arg(i + 2), lines[i]);
        s.setVisible(QStringLiteral("sh_box"), m_choices.frame);
    }

private:
    Side m_side;
    LabelChoices m_choices;
};

QString personWord(Side side) { return side == Side::Sales ? u8("ลูกหนี้") : u8("เจ้าหนี้"); }

}  // namespace

// Fits up to six address parts into five lines, each indented a little more or as much as the one
// before. Blank parts are dropped first, so later parts move up, and the list is padded to six so
// that the fixed indexes below hold even for an empty address.
QStringList labelAddressLines(const QStringList& texts) {
    QStringList e;
    for (const QString& t : texts)
        if (!t.trimmed().isEmpty()) e << t;
    while (e.size() < 6) e << QString();
    auto t = [&](int i) { return e[i - 1].trimmed(); };
    // The third and fourth remaining parts share a line; the outer trim removes the joining space
    // if one is missing.
    const QString e34 = (e[2] + QLatin1Char(' ') + e[3]).trimmed();
    // A first part under ten characters, counted before trimming, is taken as too short for its
    // own line. The parts "99/9", "Moo 9", blank, "Road", "District" and "City" give "99/9 Moo 9",
    // "Road District", "City", a line of spaces and an empty one.
    if (e[0].size() < 10)
        return {spaces(3) + t(1) + QLatin1Char(' ') + t(2), spaces(4) + e34, spaces(5) + t(5), spaces(5) + t(6),
                QString()};
    return {spaces(3) + t(1), spaces(4) + t(2), spaces(5) + e34, spaces(6) + t(5), spaces(6) + t(6)};
}

// Reads the leading digits and ignores the rest: "450 x" gives 450, while an empty text or "-5"
// gives 0. No input is refused.
int marginNumber(const QString& text) {
    int n = 0;
    const QString s = text.trimmed();
    for (QChar c : s) {
        // isDigit() also accepts digits of other scripts, such as Thai, for which subtracting '0'
        // would give a wrong value, so reading stops at them.
        if (!c.isDigit() || c.unicode() > 127) break;
        // Checked before multiplying, so the result cannot exceed 1000009 and the int cannot
        // overflow. "12345678" stops at 123456.
        if (n > 100000) break;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// The report parameters go unused: the person range acts in labelQuery(), and the rest is in the
// choices.
std::unique_ptr<Report> makeLabels(Side side, const LabelChoices& c, const ReportParams&) {
    return std::make_unique<AddressLabels>(side, c);
}

// addressWords selects between the plain view and its _noprefix twin. DISTINCT compares the whole
// row, so repeated rows give one label, but a person with two differing addresses gets two.
ReportQuery labelQuery(Side side, bool addressWords, const ReportParams& p) {
    Criteria c;
    p.addRange(c, QStringLiteral("txtPerson"), QStringLiteral("personid"));
    return buildQuery(QStringLiteral("SELECT DISTINCT personid, personname, row_1, row_2, row_3, row_4, row_5, row_6 "
                                     "FROM v_%1_label%2")
                          .arg(side == Side::Sales ? QStringLiteral("ar") : QStringLiteral("ap"),
                               addressWords ? QString() : QStringLiteral("_noprefix")),
                      c, QStringLiteral("ORDER BY personid"));
}

namespace {

// The paper and printer profile set here are starting values; ready() overwrites them before a run
// according to the pattern.
DialogDecl labelDialogDecl(Side side) {
    DialogDecl d(side == Side::Sales ? QStringLiteral("Rep_Ar_Label") : QStringLiteral("Rep_Ap_Label"),
                 QStringLiteral("Label - ") + personWord(side),
                 {RangePairDecl(QStringLiteral("txtPerson"), u8("รหัส") + personWord(side))
                      .codes(side == Side::Sales ? CodeKind::Customer : CodeKind::Supplier)});
    d.allowExport = false;
    d.paperSize = 13;
    d.printProfile = false;
    return d;
}

}  // namespace

LabelDialog::LabelDialog(Side side) : ReportDialog(labelDialogDecl(side)), m_side(side) {
    // The range and options on the first tab, the custom margins on the second.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // The base dialog must already have built this group box and a vertical box layout. Neither
    // the cast nor the lookup is checked, so renaming the box or changing the layout type there
    // would break this constructor.
    QWidget* frame = findChild<QGroupBox*>(QStringLiteral("SSFrame1"));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* conditions = new QWidget(SSTab1);
    auto* c = new QVBoxLayout(conditions);
    // The frame leaves the outer layout before it joins the tab's, so that two layouts do not
    // manage it at once.
    outer->removeWidget(frame);
    c->addWidget(frame);
    auto* checks = new QHBoxLayout;
    chkShowBlock = new QCheckBox(u8("พิมพ์เส้นกรอบ"), conditions);
    chkShowBlock->setObjectName(QStringLiteral("chkShowBlock"));
    chkPrefix = new QCheckBox(u8("แสดงคำนำ"), conditions);
    chkPrefix->setObjectName(QStringLiteral("chkPrefix"));
    chkPrefix->setChecked(true);
    checks->addWidget(chkShowBlock);
    checks->addWidget(chkPrefix);
    c->addLayout(checks);
    auto* pattern = new QGroupBox(u8("รูปแบบ Label"), conditions);
    auto* patternRow = new QHBoxLayout(pattern);
    auto* patterns = new QButtonGroup(pattern);
    const QString names[] = {u8("มาตรฐาน"), u8("กำหนดเอง")};
    for (int i = 0; i < 2; ++i) {
        optLabelPattern[i] = new QRadioButton(names[i], pattern);
        optLabelPattern[i]->setObjectName(QStringLiteral("optLabelPattern_%1").arg(i));
        // The ids 0 for standard and 1 for custom match the indexes of optLabelPattern.
        patterns->addButton(optLabelPattern[i], i);
        patternRow->addWidget(optLabelPattern[i]);
    }
    // Custom is the starting choice. loadSettings() only ever switches to standard, so this stands
    // when nothing is stored.
    optLabelPattern[1]->setChecked(true);
    c->addWidget(pattern);
    c->addWidget(new QLabel(u8("จ่าหน้าซอง"), conditions));
    txtprefix = new QLineEdit(conditions);
    txtprefix->setObjectName(QStringLiteral("txtprefix"));
    c->addWidget(txtprefix);
    SSTab1->addTab(conditions, u8("เงื่อนไขการพิมพ์"));

    // A grey sample label, the top margin above it, the left one to its left, the defaults
    // in the corner.
    auto* margins = new QWidget(SSTab1);
    auto* m = new QGridLayout(margins);
    txtTopMargin = new QLineEdit(margins);
    txtTopMargin->setObjectName(QStringLiteral("txtTopMargin"));
    txtLeftMargin = new QLineEdit(margins);
    txtLeftMargin->setObjectName(QStringLiteral("txtLeftMargin"));
    for (QLineEdit* box : {txtTopMargin, txtLeftMargin}) box->setMaximumWidth(80);
    cmdDefault = new QPushButton(u8("ค่าเริ่มต้น"), margins);
    cmdDefault->setObjectName(QStringLiteral("cmdDefault"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u8("บน"), margins));
    top->addWidget(txtTopMargin);
    top->addStretch();
    auto* left = new QHBoxLayout;
    left->addWidget(new QLabel(u8("ซ้าย"), margins));
    left->addWidget(txtLeftMargin);
    fraSample = new QFrame(margins);
    fraSample->setObjectName(QStringLiteral("fraSample"));
    fraSample->setFrameShape(QFrame::Box);
    // Without this the frame would not paint its own background and the grey set below would not
    // show.
    fraSample->setAutoFillBackground(true);
    QPalette grey = fraSample->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    grey.setColor(QPalette::WindowText, Qt::black);
    fraSample->setPalette(grey);
    auto* sample = new QVBoxLayout(fraSample);
    QFont face(defaultFontFamily());
    face.setPointSize(12);
    for (const char* line :
         {"เรียน...", "บริษัท ตัวอย่าง จำกัด", "   99/9  หมู่ที่ 9  ถนนตัวอย่าง", "    อ.เมือง  จ.ตัวอย่าง  10000"}) {
        auto* l = new QLabel(u8(line), fraSample);
        l->setFont(face);
        sample->addWidget(l);
    }
    m->addLayout(top, 0, 1);
    m->addWidget(cmdDefault, 0, 2, Qt::AlignRight | Qt::AlignTop);
    m->addLayout(left, 1, 0, Qt::AlignTop);
    m->addWidget(fraSample, 1, 1, 1, 2);
    // The empty third row takes the spare height, which keeps the sample and margin boxes at the
    // top.
    m->setRowStretch(2, 1);
    SSTab1->addTab(margins, u8("กำหนด Label"));
    outer->insertWidget(0, SSTab1);
    cmdP2Screen->setText(u8("พิมพ์ออกจอภาพ"));
    cmdP2Print->setText(u8("พิมพ์ออกเครื่องพิมพ์"));

    // idClicked answers clicks by the user, not setChecked(), which is why loadSettings() calls
    // applyPattern() itself.
    connect(patterns, &QButtonGroup::idClicked, this, [this] { applyPattern(); });
    // Only the boxes change here; the stored margins stay until a screen run saves them.
    connect(cmdDefault, &QPushButton::clicked, this, [this] {
        txtTopMargin->setText(kDefaultTop);
        txtLeftMargin->setText(kDefaultLeft);
    });
    // After the frame's own run: a screen run keeps the settings for the next opening.
    connect(cmdP2Screen, &QPushButton::clicked, this, [this] { saveSettings(); });
    // Comes last because it writes to widgets on both tabs and disables the second one by index.
    loadSettings();
}

// Standard: the frame ticked, no custom margins; custom: the frame unticked.
void LabelDialog::applyPattern() {
    const bool standard = optLabelPattern[0]->isChecked();
    // A tick the user set by hand is overwritten whenever a pattern is clicked. The frame choice
    // is not stored either, so on opening it follows the pattern.
    chkShowBlock->setChecked(standard);
    SSTab1->setTabEnabled(1, !standard);
}

// The sections and keys must stay the same as in saveSettings(), and any stored value other than
// "1" leaves custom selected.
void LabelDialog::loadSettings() {
    txtprefix->setText(GetSetting(kAppTitle, QStringLiteral("Start"), QStringLiteral("Prefix"), kDefaultSalutation));
    txtTopMargin->setText(GetSetting(kAppTitle, QStringLiteral("Margin"), QStringLiteral("top"), kDefaultTop));
    txtLeftMargin->setText(GetSetting(kAppTitle, QStringLiteral("Margin"), QStringLiteral("left"), kDefaultLeft));
    if (GetSetting(kAppTitle, QStringLiteral("used"), QStringLiteral("std")) == QLatin1String("1"))
        optLabelPattern[0]->setChecked(true);
    applyPattern();
}

void LabelDialog::saveSettings() const {
    SaveSettings(kAppTitle, {{QStringLiteral("Start"), QStringLiteral("Prefix"), txtprefix->text()},
                             {QStringLiteral("Margin"), QStringLiteral("top"), txtTopMargin->text()},
                             {QStringLiteral("Margin"), QStringLiteral("left"), txtLeftMargin->text()},
                             {QStringLiteral("used"), QStringLiteral("std"),
                              optLabelPattern[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}});
}

// Gathers the widgets' state by value. The margins stay as typed text and are turned into numbers
// in reportStart().
LabelChoices LabelDialog::choices() const {
    LabelChoices c;
    c.standard = optLabelPattern[0]->isChecked();
    c.salutation = txtprefix->text();
    c.frame = chkShowBlock->isChecked();
    c.top = txtTopMargin->text();
    c.left = txtLeftMargin->text();
    return c;
}

// Standard labels on A4 under the printer set-up; custom ones on B5, whatever it says.
bool LabelDialog::ready() {
    const bool standard = optLabelPattern[0]->isChecked();
    // Set anew for each run, since the user may switch patterns while the dialog stays open.
    // Nothing is refused, as marginNumber() makes a number of any text.
    m_declared.paperSize = standard ? 9 : 13;
    m_declared.orientation = 1;
    m_declared.printProfile = standard;
    return true;
}

void LabelDialog::keyPressEvent(QKeyEvent* e) {
    // Escape is swallowed before the base class sees it, so it triggers nothing there.
    if (e->key() == Qt::Key_Escape) return;
    ReportDialog::keyPressEvent(e);
}

// The address-words box is read from the widget at the moment of the run, not from the parameters.
ReportQuery LabelDialog::query(const ReportParams& p) const { return labelQuery(m_side, chkPrefix->isChecked(), p); }

std::unique_ptr<Report> LabelDialog::makeReport(const ReportParams& p) const {
    return makeLabels(m_side, choices(), p);
}

}  // namespace reports
