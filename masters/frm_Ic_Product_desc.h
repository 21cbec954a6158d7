#pragma once
// The line description dialog: up to five description lines for the current row of the
// line grid (Matrixpad1) of the form that opens it. OK writes the lines, trimmed, into five
// consecutive columns of that row; Close and the close box write nothing. The caller may
// fill the boxes with the row's present lines before showing it modally.
#include <QDialog>
#include <QPointer>
#include <QVector>

class QLineEdit;
class QPushButton;

class frm_Ic_Product_desc : public QDialog {
    Q_OBJECT
public:
    explicit frm_Ic_Product_desc(QWidget* parent = nullptr);

    static constexpr int kLines = 5;

    // The form whose grid receives the lines; its grid is looked up when OK is pressed.
    QWidget* Parent() const { return m_parent; }
    void setParentForm(QWidget* form) { m_parent = form; }
    // Grid column of line 1; line k goes to colDescription + k - 1.
    void setColDescription(int column) { m_colDescription = column; }

    QVector<QLineEdit*> txtDescription;  // lines 1 to 5, top to bottom (index 0 is line 1)
    QPushButton* cmdOk;
    QPushButton* cmdClose;

public slots:
    // Writes the lines into the grid's current row and closes. Without a form, its grid or
    // a current data row, nothing is written.
    void cmdOk_Click();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> m_parent;
    int m_colDescription = 0;
};
