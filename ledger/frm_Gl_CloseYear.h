#pragma once
// The year-end close: the year's result into the retained earnings, the year's balances
// kept, the next year's opening balances, the year's posted vouchers deleted and the
// periods moved a year on; one run, after a backup of the company whose file the closing
// message names.
#include "ledger/LedgerRunWidgets.h"

#include <QStringList>

class Inkfield;
class QDateTime;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frm_Gl_CloseYear : public LedgerRunWindow {
    Q_OBJECT
public:
    explicit frm_Gl_CloseYear(QWidget* parent = nullptr);

    QComboBox* cboYear;  // typed, in the display era
    Inkfield* txtAccno;  // retained earnings
    QLabel* lblaccname;
    QCheckBox* chkPeriod;
    QLineEdit* txtBackup;  // the backup written before the close
    RunStrip* strip;       // the step under way and its number
    QPushButton* cmdStart;
    QPushButton* cmdExit;

    void txtAccno_cmdFindClick();
    void cmdStart_Click();

    // What to do before a close, as the window and its question list it.
    static QStringList stepsBefore();
    // The backup's file name for a close of the year (Christian era) at that moment, its
    // years in the display era.
    static QString closeBackupName(int year, const QDateTime& at);
};
