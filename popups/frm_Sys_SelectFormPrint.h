#pragma once
// The choice of the template file for one print: the FormPrint templates of a print
// kind, the file this user chose last time for the kind preselected, the new choice
// remembered per user.
#include <QDialog>

#include <optional>

class QComboBox;
class QPushButton;

class frm_Sys_SelectFormPrint : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_SelectFormPrint(QWidget* parent = nullptr);

    // The print kind, 0 to 38 (formprint::printFormId).
    int FormType() const { return m_formType; }
    void setFormType(int kind) { m_formType = kind; }
    // Lists the kind's templates by name and preselects the remembered one.
    void us_getfileform();
    // The chosen file name (no folder); empty when none was chosen.
    QString chosenFile() const;

    // Lets the user choose a template of the kind; nullopt when the dialog was closed
    // without a choice.
    static std::optional<QString> choose(int kind, QWidget* parent = nullptr);

    QComboBox* cboFormName;
    QPushButton* cmdOk;
    QPushButton* cmdClose;

    void done(int result) override;

private:
    void cmdOk_Click();
    int m_formType = 0;
};
