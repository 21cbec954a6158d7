/*
 * Builds the About dialog in code and fills it from one version record shared by the whole
 * program. The constructor lays out two tabs and two buttons, then calls Form_Load, which copies
 * title, version and description from gobjProgramInfo() into the labels. The copy is made once, so
 * a program that wants its own data shown has to change the record before it creates the dialog.
 * The system information is gathered afresh at each click of its button and shown in a message
 * box.
 */
#include "widgets/frmAbout.h"

#include "core/MsgBox.h"
#include "core/mForm.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSysInfo>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Reads at most three dot-separated parts: "4.2.17" would give 4, 2 and 17, while "4.2" would
// leave Revision at 0. toInt() yields 0 for a part that is not a plain whole number, so "17b"
// would count as 0.
ProgramVersionInfo defaultInfo() {
    ProgramVersionInfo info;
    info.Title = kProgramTitle;
    info.FileDescription = info.Title;
    const QStringList parts = QStringLiteral(SUMVERA_VERSION).split(u'.');
    // The order of the pointers is the order of the parts in the version text.
    int* fields[3] = {&info.Major, &info.Minor, &info.Revision};
    for (int i = 0; i < 3 && i < parts.size(); ++i) *fields[i] = parts.at(i).toInt();
    return info;
}

// The parent owns the label. Without a name the object name stays empty, and findChild cannot look
// the label up by name.
QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

// The record is built at the first call and lives until the program ends. Callers get a reference
// to it, not a copy, so a change made through it shows in everything read later.
ProgramVersionInfo& gobjProgramInfo() {
    static ProgramVersionInfo info = defaultInfo();
    return info;
}

QString versionText(const ProgramVersionInfo& info) {
    return QString::number(info.Major) + u'.' + QString::number(info.Minor) + u'.' + QString::number(info.Revision);
}

QString systemInformationText() {
    QStringList lines;
    const QString product = QSysInfo::prettyProductName();
    if (!product.isEmpty()) lines << QStringLiteral("Operating system: ") + product;
    // trimmed() takes away the joining space when a half is empty; with both empty the text is
    // empty too and the line is left out.
    const QString kernel = (QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion()).trimmed();
    if (!kernel.isEmpty()) lines << QStringLiteral("Kernel: ") + kernel;
    if (!QSysInfo::currentCpuArchitecture().isEmpty())
        lines << QStringLiteral("Processor: ") + QSysInfo::currentCpuArchitecture();
    if (!QSysInfo::machineHostName().isEmpty()) lines << QStringLiteral("Computer: ") + QSysInfo::machineHostName();
    // Has to come before the Qt line, which is added without a condition: after it the list could
    // not be empty, and StartSysInfo would no longer tell that nothing was learned.
    if (lines.isEmpty()) return QString();
    lines << QStringLiteral("Qt: ") + QString::fromLatin1(qVersion());
    // There may be no screen, and then the line is left out. The size is in Qt's
    // device-independent pixels: a 3840 x 2160 screen scaled to 200 % reads 1920 x 1080.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        lines << QStringLiteral("Screen: %1 x %2").arg(size.width()).arg(size.height());
    }
    return lines.join(u'\n');
}

// The widgets all hang below the dialog in Qt's parent tree and are deleted with it, so the public
// pointers must not be used after the dialog is gone.
frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    auto* general = new QWidget(SSTab1);
    Image1 = new QLabel(general);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Label7 = label(QStringLiteral("Appname    :"), general, "Label7");
    lblTitle = label(QString(), general, "lblTitle");
    Label8 = label(QStringLiteral("Version       :"), general, "Label8");
    lblVersion = label(QString(), general, "lblVersion");
    Label10 = label(QStringLiteral("Description  : "), general, "Label10");
    lblDescription = label(QString(), general, "lblDescription");
    lblDescription->setWordWrap(true);
    lblDisclaimer =
        label(QStringLiteral("โปรแกรมนี้มีลิขสิทธิ์ ห้ามทำซ้ำหรือเผยแพร่โดยไม่ได้รับอนุญาตจากผู้พัฒนา"), general, "lblDisclaimer");
    lblDisclaimer->setWordWrap(true);
    // Created without a parent; addLayout below hands it to the enclosing layout, which then owns
    // it.
    auto* facts = new QGridLayout;
    facts->addWidget(Label7, 0, 0);
    facts->addWidget(lblTitle, 0, 1);
    facts->addWidget(Label8, 1, 0);
    facts->addWidget(lblVersion, 1, 1);
    facts->addWidget(Label10, 2, 0);
    facts->addWidget(lblDescription, 2, 1);
    facts->setColumnStretch(1, 1);
    auto* generalRow = new QHBoxLayout;
    generalRow->addWidget(Image1);
    generalRow->addLayout(facts, 1);
    auto* generalBox = new QVBoxLayout(general);
    generalBox->addLayout(generalRow);
    generalBox->addStretch(1);
    generalBox->addWidget(lblDisclaimer);
    SSTab1->addTab(general, QStringLiteral("ทั่วไป"));

    auto* contact = new QWidget(SSTab1);
    auto* contactBox = new QVBoxLayout(contact);
    contactBox->addWidget(label(QStringLiteral("บริษัท นอร์เวล ซอฟต์แวร์ จำกัด"), contact, "lblMaker"));
    contactBox->addWidget(label(QStringLiteral("ที่อยู่ : กรุงเทพมหานคร"), contact, "lblAddress"));
    contactBox->addWidget(label(QStringLiteral("โทรศัพท์ : -    โทรสาร : -"), contact, "lblPhone"));
    contactBox->addWidget(label(QStringLiteral("เว็บไซต์ : -"), contact, "lblWeb"));
    contactBox->addWidget(label(QStringLiteral("อีเมล : -"), contact, "lblMail"));
    contactBox->addStretch(1);
    SSTab1->addTab(contact, QStringLiteral("ติดต่อเรา"));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // With autoDefault on, this button would become the default one while it has the focus. Off,
    // Enter still presses OK from here, and Space presses this button.
    cmdSysInfo->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);

    auto* box = new QVBoxLayout(this);
    box->addWidget(SSTab1, 1);
    box->addLayout(buttons);
    resize(460, 280);

    // OK is both the default and the cancel button: Enter and Esc close the box.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    // Comes last because it writes to the tabs and labels created above.
    Form_Load();
}

void frmAbout::Form_Load() {
    const ProgramVersionInfo& info = gobjProgramInfo();
    setWindowTitle(QStringLiteral("ABOUT ") + info.Title);
    SSTab1->setCurrentIndex(0);
    us_center_form_screen(this);
    lblVersion->setText(versionText(info));
    lblTitle->setText(info.Title);
    // A description equal to the title, as defaultInfo sets it, counts as none and shows as "-".
    lblDescription->setText(info.FileDescription == info.Title ? QStringLiteral("-") : info.FileDescription);
}

// A failure while the text is gathered leaves it empty and so ends in the same message as a system
// that reported nothing.
void frmAbout::StartSysInfo() {
    const QString title = gobjProgramInfo().Title;
    QString text;
    try {
        text = systemInformationText();
    } catch (...) {}
    if (text.isEmpty())
        MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), MsgStyle::OkOnly, title);
    else
        MsgBox(text, MsgStyle::Information, title);
}
