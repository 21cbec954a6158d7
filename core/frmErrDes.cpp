#include "core/frmErrDes.h"

#include "core/Cp874.h"
#include "core/Maincode.h"
#include "core/SharedFiles.h"
#include "core/SvError.h"
#include "core/mForm.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
bool g_managerStyle = false;
constexpr int kEndExitCode = 1;
}  // namespace

void setErrlogManagerStyle(bool managerStyle) { g_managerStyle = managerStyle; }
bool errlogManagerStyle() { return g_managerStyle; }

frmErrDes::frmErrDes(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmErrDes"));
    setWindowTitle(QStringLiteral("ข้อผิดพลาดของระบบ"));
    setModal(true);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::NoFrame);

    txtErrModule = new QLineEdit(Picture1);
    txtErrModule->setObjectName(QStringLiteral("txtErrModule"));
    txtErrModule->setReadOnly(true);

    txtErrDesc = new QPlainTextEdit(Picture1);
    txtErrDesc->setObjectName(QStringLiteral("txtErrDesc"));
    txtErrDesc->setReadOnly(true);
    txtErrDesc->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtErrDesc->setFixedHeight(txtErrModule->sizeHint().height() * 3);

    cmdCloseAll = new QPushButton(QStringLiteral("ปิดทั้งหมด"), Picture1);
    cmdCloseAll->setObjectName(QStringLiteral("cmdCloseAll"));
    cmdCloseAll->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("ปิด"), Picture1);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCloseAll);
    buttons->addWidget(cmdClose);

    auto* inner = new QVBoxLayout(Picture1);
    inner->addWidget(txtErrModule);
    inner->addWidget(txtErrDesc);
    inner->addStretch(1);
    inner->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Picture1);

    setTabOrder(txtErrModule, txtErrDesc);
    setTabOrder(txtErrDesc, cmdClose);
    setTabOrder(cmdClose, cmdCloseAll);

    connect(cmdClose, &QPushButton::clicked, this, &frmErrDes::cmdClose_Click);
    connect(cmdCloseAll, &QPushButton::clicked, this, &frmErrDes::cmdCloseAll_Click);

    resize(460, 200);
    us_center_form_screen(this);
}

void frmErrDes::setError(const QString& moduleName, const QString& description) {
    txtErrModule->setText(moduleName);
    m_description = description;
    txtErrDesc->setPlainText(description);
}

QString frmErrDes::errModule() const { return txtErrModule->text(); }

QString frmErrDes::logEntry(const QString& moduleName, const QString& description) {
    const QString crlf = QStringLiteral("\r\n");
    QString first = QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                    QLatin1Char(']');
    // The workstation, the account and the program's user, as the sessions name them, so that
    // the accounts of one computer sharing the log are told apart.
    if (!g_managerStyle) first += QLatin1Char('-') + workstationLabel(loggedInUser());
    return first + crlf + QStringLiteral("Err in ") + moduleName + QStringLiteral(" - ") + description + crlf + crlf;
}

void frmErrDes::appendToLog(const QString& moduleName, const QString& description) {
    // The log of every workstation of the data folder: shared with their group. The data
    // folder itself is not made.
    const QString folder = gs_apppath + QStringLiteral("/Errlog");
    // An entry of one account's is not another's to remove or rename.
    if (!QFileInfo(folder).isDir() &&
        (!QFileInfo(gs_apppath).isDir() || !makeSharedFolder(folder, nullptr, FolderNames::Sticky)))
        throw SvError(76, QStringLiteral("Path not found"), QStringLiteral("SaveErr"));
    // A log an earlier version made without the group's rights gets them from its owner.
    shareOwnedFolder(folder);
    QFile log(folder + QStringLiteral("/ProcessErr.log"));
    if (!openSharedFile(log, QIODevice::WriteOnly | QIODevice::Append))
        throw SvError(75, QStringLiteral("Path/File access error"), QStringLiteral("SaveErr"));
    const QByteArray bytes = Cp874::fromUnicode(logEntry(moduleName, description));
    if (log.write(bytes) != bytes.size() || !log.flush())
        throw SvError(57, QStringLiteral("Device I/O error"), QStringLiteral("SaveErr"));
}

void frmErrDes::SaveErr() { appendToLog(txtErrModule->text(), m_description); }

// A log that cannot be written does not keep the window open or the program running;
// nothing more is shown, the error window itself being the report.
void frmErrDes::cmdClose_Click() {
    try {
        SaveErr();
    } catch (...) {}
    accept();
}

void frmErrDes::cmdCloseAll_Click() {
    try {
        SaveErr();
    } catch (...) {}
    endProgram(kEndExitCode);
    accept();  // reached only when the end is intercepted
}
