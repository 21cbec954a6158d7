#pragma once
// The system error window: shows the reporting procedure and the failure, and on
// either button appends the error to Errlog/ProcessErr.log under the data folder.
#include <QDialog>
#include <QString>

class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The database manager's log line has no dash and no computer name after the time.
void setErrlogManagerStyle(bool managerStyle);
bool errlogManagerStyle();

class frmErrDes : public QDialog {
    Q_OBJECT
public:
    explicit frmErrDes(QWidget* parent = nullptr);

    // Fills the two boxes; the description is logged exactly as given.
    void setError(const QString& moduleName, const QString& description);
    QString errModule() const;
    QString errDescription() const { return m_description; }

    // Appends the current error to the log. Throws SvError when the folder cannot be
    // created or the log cannot be written.
    void SaveErr();

    // The three-line entry for one error (CR LF ends, text not yet encoded).
    static QString logEntry(const QString& moduleName, const QString& description);
    // Appends an entry to the log under the data folder (the work of SaveErr).
    static void appendToLog(const QString& moduleName, const QString& description);

    QFrame* Picture1;
    QLineEdit* txtErrModule;
    QPlainTextEdit* txtErrDesc;
    QPushButton* cmdClose;
    QPushButton* cmdCloseAll;

public slots:
    void cmdClose_Click();
    void cmdCloseAll_Click();

private:
    QString m_description;
};
