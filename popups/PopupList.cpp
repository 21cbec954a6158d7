/*
 * Gives the list windows a common grid layout, a common way to replace rows, and their shared
 * texts, buttons and key handling. A window lays out its grid once with layOutList, which writes
 * the headers, and then calls fillList for each new set of rows, which leaves row 0 alone.
 */
#include "popups/PopupList.h"

#include "core/cKeelwork.h"
#include "widgets/Matrixpad.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace popups {

void layOutList(Matrixpad* grid, std::initializer_list<ListColumn> columns, int dataRows) {
    grid->setRedraw(false);
    grid->setCols(int(columns.size()) + 1);
    // The extra row is the header, as the extra column above is the fixed column 0; three columns
    // and ten data rows make a grid of 4 by 11.
    grid->setRows(dataRows + 1);
    grid->setColWidth(0, 375);
    int c = 1;
    for (const ListColumn& col : columns) {
        grid->setTextMatrix(0, c, col.header);
        grid->setColEditable(c, false);
        grid->setColWidth(c, col.twips);
        grid->setColAlignment(c, col.alignment);
        // The alignment and bold calls below name no cell and act on the current one, so the
        // header cell must be made current first.
        grid->GotoCell(0, c);
        grid->setCellAlignment(Matrixpad::AlignCenter);
        grid->setCellFontBold(true);
        ++c;
    }
    grid->setRowHeight(0, 400);
    for (int r = 1; r <= dataRows; ++r) grid->setRowHeight(r, 350);
    grid->GotoCell(1, 1);
    grid->setRedraw(true);
}

void fillList(Matrixpad* grid, const QVector<QStringList>& rows, int minDataRows) {
    grid->setRedraw(false);
    // Cutting the grid down to its header first drops the old data rows, so a shorter list leaves
    // no text of a longer one behind.
    grid->setRows(1);
    // With 3 rows and a minimum of 10 the grid gets 11 rows, header included; with 25 rows it gets
    // 26.
    grid->setRows(int(std::max<qsizetype>(rows.size(), minDataRows)) + 1);
    for (int r = 1; r < grid->Rows(); ++r) grid->setRowHeight(r, 350);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) grid->setTextMatrix(r + 1, c + 1, rows[r][c]);
    grid->setRedraw(true);
}

QString dateText(const QDate& d) { return d.isValid() ? gobjKeelwork().Date2Str(d) : QString(); }

QString documentCountText(int n) {
    return QStringLiteral("จำนวนเอกสาร     ") + QString::number(n) + QStringLiteral("    รายการ");
}

namespace {

class EnterAsTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The Tab goes to the same widget and passes this filter again, where it is let
                // through because it is not an Enter key. Returning true stops the Enter itself,
                // so it does not also press a default button.
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QCoreApplication::sendEvent(watched, &tab);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void enterActsAsTab(QDialog* dialog) {
    auto* filter = new EnterAsTab(dialog);
    // Reaches the widgets that exist at this moment, so call it after the dialog's fields are
    // made. The dialog owns the filter.
    for (QWidget* w : dialog->findChildren<QWidget*>()) w->installEventFilter(filter);
}

QHBoxLayout* okCloseRow(QDialog* dialog, QPushButton* ok, QPushButton* close) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

void layOutTrailDialog(QDialog* dialog, Matrixpad* list, QLabel*& count, QPushButton*& show, QPushButton*& close) {
    count = new QLabel(documentCountText(0), dialog);
    show = new QPushButton(QStringLiteral("แสดง"), dialog);
    show->setEnabled(false);
    close = new QPushButton(QStringLiteral("ปิด"), dialog);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count);
    bottom->addStretch();
    bottom->addWidget(show);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(list);
    layout->addLayout(bottom);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
}

}  // namespace popups
