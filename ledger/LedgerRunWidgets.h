#pragma once
// The parts the ledger batch windows share: the date, book and number range fields with
// their calendar and look-ups and the result list with its file; the progress strip and
// the frame of a batch window are widgets/LedgerRunWindow.h.
#include "ledger/LedgerRuns.h"
#include "widgets/LedgerRunWindow.h"

#include <QWidget>

#include <functional>
#include <initializer_list>

class CSMeter;
class DateBox;
class QHBoxLayout;
class QLayout;
class Inkfield;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class VoucherRangeFields : public QWidget {
    Q_OBJECT
public:
    // `docStart`: the fixed test of the number look-up ("postgl=0", "postgl=1" or empty);
    // `docWindow`: the window the number fields' add button opens.
    VoucherRangeFields(const QString& docStart, const QString& docWindow, QWidget* parent = nullptr);

    DateBox* txtDocdate[2];
    Inkfield* txtBookID[2];
    Inkfield* txtDocno[2];

    VoucherRanges ranges() const;
    // What the number look-up lists: the fixed test, the date range and the book range.
    SqlCondition docnoSearchCondition() const;

    void txtBookID_cmdFindClick(int i);
    void txtBookID_cmdAddClick(int i);
    void txtDocno_cmdFindClick(int i);
    void txtDocno_cmdAddClick(int i);

private:
    QString m_docStart;
    QString m_docWindow;
};

// Opens a ledger window of the menu by its window name (the add buttons of the fields).
void openMenuWindow(const QString& windowName);
