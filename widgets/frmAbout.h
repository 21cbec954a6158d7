#pragma once
// The About box of both programs: title, version and description of the running
// program, the maker's contact details, and a button that shows the system information.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTabWidget;

// The running program's own version data. Left alone, the title is "Norvel Sumvera", the
// version is this release's ("major.minor.revision": the company structure it brings and its
// revision, the one number the package carries too) and the description is the title.
struct ProgramVersionInfo {
    QString Title;
    int Major = 0;
    int Minor = 0;
    int Revision = 0;
    QString FileDescription;
};
ProgramVersionInfo& gobjProgramInfo();

// The version as the About box shows it: the three numbers in plain decimal joined by ".".
QString versionText(const ProgramVersionInfo& info);
// A plain-text account of the platform: system, kernel, processor, computer, Qt, screen.
// Empty when nothing could be learned.
QString systemInformationText();

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QTabWidget* SSTab1;
    QLabel* Image1;
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;
    QLabel* Label7;
    QLabel* lblTitle;
    QLabel* Label8;
    QLabel* lblVersion;
    QLabel* Label10;
    QLabel* lblDescription;
    QLabel* lblDisclaimer;

    // The system information: shown in a message box with the program's title, or
    // "System Information Is Unavailable At This Time" when none can be had.
    void StartSysInfo();

private:
    void Form_Load();
};
