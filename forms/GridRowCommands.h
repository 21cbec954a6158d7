#pragma once
// The row commands above a line grid: insert, delete, copy, cut and paste a row, and clear
// the current cell. Copying changes no line; every other command is followed by the
// owner's update.
#include <QList>
#include <QString>

#include <functional>

class Matrixpad;
class QBoxLayout;
class QPushButton;
class QWidget;

class GridRowCommands {
public:
    QPushButton* cmdInsertRow = nullptr;
    QPushButton* cmdDelRow = nullptr;
    QPushButton* cmdCopyRow = nullptr;
    QPushButton* cmdCutRow = nullptr;
    QPushButton* cmdPasteRow = nullptr;
    QPushButton* cmdDeletText = nullptr;

protected:
    // Makes the buttons as children of owner and adds them to `into` in order.
    void makeRowCommands(QWidget* owner, QBoxLayout* into);
    QList<QPushButton*> rowCommands() const;
    // Runs the commands on grid: `afterInsert` follows an inserted row, `afterChange` a
    // deleted, cut or pasted row and a cleared cell.
    void connectRowCommands(QWidget* owner, Matrixpad* grid, std::function<void()> afterInsert,
                            std::function<void()> afterChange);
};

// A button of a grid's tools; it takes no focus, so the grid keeps its current cell.
QPushButton* gridCommand(QWidget* parent, const char* name, const QString& caption);
