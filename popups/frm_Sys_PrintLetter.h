#pragma once
// Address letters to suppliers or customers: one sheet per person of a code range, or
// per ticked person of the listed range, on an "LT" template of the FormPrint folder,
// printed straight to the chosen printer. The choices are remembered per user.
#include "printsources/HeaderBlocks.h"
#include "printsources/LetterSource.h"

#include <QDialog>
#include <QVector>

class Connection;
class Inkfield;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace popups {

// The template files of the letters, by name.
QStringList letterTemplates();

}  // namespace popups

class frm_Sys_PrintLetter : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_PrintLetter(Side side, QWidget* parent = nullptr);

    void setRange(const QString& from, const QString& to);
    // Lists the range, every row unticked.
    void cmdShow_Click();
    // A letter for every person of the range as it stands now; the letters printed.
    int printRange();
    // A letter for every ticked row of the list; the letters printed.
    int printTicked();
    void selectAll(bool ticked);
    void switchSelection();

    QLabel* Label1;
    Inkfield* txtPersonid[2];
    QComboBox* cboFormName;
    QComboBox* cboPrinter;
    QComboBox* cboOrientation;
    QLineEdit* txtDescription;
    QPushButton* cmdShow;
    QPushButton* cmdPrint[2];
    QPushButton* cmdClose;
    QTreeWidget* ListView1;
    QPushButton* cmdSelectAll;
    QPushButton* cmdDeselect;
    QPushButton* cmdSwithSelect;
    QLabel* lblShowprint;

    void done(int result) override;

private:
    // Checks the template, switches printer and orientation; false when it cannot print.
    bool readyToPrint();
    bool printOne(const QString& personId);
    void finish(int printed);
    // Asks for the printer to be made ready, then prints the persons' letters showing who
    // is printed; the count printed. A failure is reported and ends the run.
    int printLetters(const QVector<printsources::LetterPerson>& persons);
    void remember();

    Side m_side;
};
