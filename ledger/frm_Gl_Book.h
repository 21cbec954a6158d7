#pragma once
// Journal books (tb_gl_book): code and name, the voucher print form (a "*.vou" template of
// the FormPrint folder, kept by file name) and the book's voucher numbering, whose next
// number is the prefix followed by the counter. Kept on the record-form base; book codes
// are typed or, when series GL002 numbers automatically, taken from it.
#include "forms/RecordForm.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

class frm_Gl_Book : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Gl_Book(QWidget* parent = nullptr);

    // The form's table, rights, in-use kind, search window and texts.
    static RecordFormDescriptor Descriptor();

    QLineEdit* txtBookID;      // book code (key box), 5 characters
    QCheckBox* chkRunning_yn;  // automatic voucher numbers
    QLineEdit* txtBookName;    // book name
    QLineEdit* txtFormName;    // print form file name; F7 or "..." chooses it
    QPushButton* cmdBrowse;    // "..."
    QLineEdit* txtprefix;      // fixed start of the numbers
    QLineEdit* txtDocno;       // counter: the digits of the next number
    QLineEdit* txtLastNo;      // next number shown, never stored

    // Asks for a print form (title, folder, filter); the chosen path or empty text.
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> choosePrintForm;

public slots:
    void cmdBrowse_Click();
    void chkRunning_yn_Click();

protected:
    RecordChecks Checks() override;
    QWidget* FirstField() const override;  // the name, when the code comes from the series
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNextNumber();
};
