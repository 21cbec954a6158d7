/*
 * Builds the row buttons of a line grid and ties each to the grid operation it runs.
 * makeRowCommands has to come before rowCommands and connectRowCommands, which use the button
 * pointers it sets.
 */
#include "forms/GridRowCommands.h"

#include "widgets/Matrixpad.h"

#include <QBoxLayout>
#include <QPushButton>

#include <utility>

QPushButton* gridCommand(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void GridRowCommands::makeRowCommands(QWidget* owner, QBoxLayout* into) {
    cmdInsertRow = gridCommand(owner, "cmdInsertRow", QStringLiteral("แทรกบรรทัด"));
    cmdDelRow = gridCommand(owner, "cmdDelRow", QStringLiteral("ลบบรรทัด"));
    cmdCopyRow = gridCommand(owner, "cmdCopyRow", QStringLiteral("คัดลอก"));
    cmdCutRow = gridCommand(owner, "cmdCutRow", QStringLiteral("ตัด"));
    cmdPasteRow = gridCommand(owner, "cmdPasteRow", QStringLiteral("วาง"));
    cmdDeletText = gridCommand(owner, "cmdDeletText", QStringLiteral("ลบ"));
    for (QPushButton* b : rowCommands()) into->addWidget(b);
}

// This order is also the order of the buttons in the layout.
QList<QPushButton*> GridRowCommands::rowCommands() const {
    return {cmdInsertRow, cmdDelRow, cmdCopyRow, cmdCutRow, cmdPasteRow, cmdDeletText};
}

// The grid is captured as a bare pointer, so it must live as long as the buttons can be clicked;
// the owner as context ends the connections when it is destroyed.
void GridRowCommands::connectRowCommands(QWidget* owner, Matrixpad* grid, std::function<void()> afterInsert,
                                         std::function<void()> afterChange) {
    QObject::connect(cmdInsertRow, &QPushButton::clicked, owner, [grid, afterInsert = std::move(afterInsert)] {
        grid->InsertRow();
        afterInsert();
    });
    QObject::connect(cmdCopyRow, &QPushButton::clicked, owner, [grid] { grid->CopyRow(); });
    // These four differ only in the member function called, so a table pairs button and operation.
    const std::pair<QPushButton*, void (Matrixpad::*)()> changing[] = {{cmdDelRow, &Matrixpad::DeleteRow},
                                                                       {cmdCutRow, &Matrixpad::CutRow},
                                                                       {cmdPasteRow, &Matrixpad::PasteRow},
                                                                       {cmdDeletText, &Matrixpad::DeleteText}};
    // `op = op` copies the member pointer into the lambda, which outlives the loop; `afterChange`
    // is copied for each button too.
    for (const auto& [button, op] : changing)
        QObject::connect(button, &QPushButton::clicked, owner, [grid, op = op, afterChange] {
            (grid->*op)();
            // Called after the operation, so the owner reads the lines as changed.
            afterChange();
        });
}
