#pragma once
// The line description dialog: the shared five-line description dialog whose OK writes
// the lines, trimmed, into five consecutive columns of the current row of the line grid
// (Matrixpad1) of the form that opens it; Close and the close box write nothing. The
// caller may fill the boxes with the row's present lines before showing it modally.
#include "popups/frm_Sys_RowDescription.h"

#include <QPointer>

class frm_Ic_Product_desc : public frm_Sys_RowDescription {
    Q_OBJECT
public:
    explicit frm_Ic_Product_desc(QWidget* parent = nullptr);

    // The form whose grid receives the lines; its grid is looked up when OK is pressed.
    QWidget* Parent() const { return m_parent; }
    void setParentForm(QWidget* form) { m_parent = form; }
    // Grid column of line 1; line k goes to colDescription + k - 1.
    void setColDescription(int column) { m_colDescription = column; }

public slots:
    // Writes the lines into the grid's current row and closes. Without a form, its grid or
    // a current data row, nothing is written.
    void cmdOk_Click();
    void cmdClose_Click();

private:
    QPointer<QWidget> m_parent;
    int m_colDescription = 0;
};
