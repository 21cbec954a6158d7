#pragma once
// Numbering rules: one row of tb_sys_docruning per running-number series, with its
// pattern, the number the next new record takes and its automatic flag. Rows are only
// edited here (never added or deleted); a change of the pattern fills in the pattern's
// first number as of today.
#include "forms/RecordForm.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class TallyField;

class frm_Sys_Docruning : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Sys_Docruning(QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor();

    QLineEdit* txtid;          // series id, read-only (key box)
    QCheckBox* chkRunning_yn;  // automatic numbering
    QLineEdit* txtname;        // series name, read-only
    QLineEdit* txtpattern;     // pattern
    QLineEdit* txtLastDocno;   // the number the next record takes
    QLabel* lblLastdocno;      // its caption, coloured with it
    TallyField* txtMaxlength;  // longest number of the series (hidden)
    QLabel* lblVariable[5];    // token labels: @YYYY, @YY, @MM, @DD, @N

    // The token that label i adds to the pattern.
    static QString token(int index);

public slots:
    // Appends the label's token to the pattern.
    void lblVariable_Click(int index);
    // The first-number preview, once a row has been shown.
    void txtpattern_Change();
    // The automatic box follows whether there is a last number.
    void txtLastDocno_Change();

protected:
    void MoveDb2FM(Recordset& rs) override;
    void MoveFM2DB(Recordset& rs) override;
    void ClearData() override;
    RecordChecks Checks() override;
    void AfterAddNew() override;
    QWidget* FirstField() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setLastdocnoColor(bool tooLong);

    bool m_shown = false;       // a row has been shown since the form opened
    bool m_rowWritten = false;  // the save's row write ran: stay on that row
    QPointer<QWidget> m_focusAtSave;
};
