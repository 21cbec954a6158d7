#pragma once
// Five description lines of one grid row: shown in five boxes and handed back, trimmed,
// when OK is pressed. The dialog writes nowhere; its caller stores the lines. A box takes
// no more characters than the line tables' description columns hold; a longer line given
// to it is shown whole and refused by OK.
#include <QDialog>
#include <QStringList>
#include <QVector>

#include <optional>

class QLineEdit;
class QPushButton;

class frm_Sys_RowDescription : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLines = 5;

    explicit frm_Sys_RowDescription(QWidget* parent = nullptr);

    // Characters a description line may hold: the shortest of the desc_1 to desc_5
    // columns of the line tables in the schema.
    static int lineLength();

    // Lines 1 to 5 into the boxes, as given; missing lines are empty.
    void setLines(const QStringList& lines);
    // The five boxes, each trimmed.
    QStringList lines() const;
    // True when every line fits its column; else says which line is too long, puts the
    // focus in its box and gives false.
    bool linesFit();

    // The caller's row lines edited: the five new lines on OK, nullopt on Close.
    static std::optional<QStringList> edit(const QStringList& current, QWidget* parent = nullptr);

    QVector<QLineEdit*> txtDescription;  // lines 1 to 5, top to bottom (index 0 is line 1)
    QPushButton* cmdOk;
    QPushButton* cmdClose;

public slots:
    // OK: closes only when every line fits.
    void accept() override;
};

class Matrixpad;

namespace popups {

// The five description lines of a grid's current row, from column `firstColumn` on,
// edited in the dialog and written back on OK; true when they were. A grid without a
// current data row or without the five columns is left alone.
bool editRowDescription(Matrixpad* grid, int firstColumn, QWidget* parent = nullptr);

}  // namespace popups
