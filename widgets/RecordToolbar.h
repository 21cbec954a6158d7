#pragma once
// The toolbar strip of the record forms: eleven buttons with a picture (and a caption on
// all but refresh and information), a Thai tool tip, and one signal each. The buttons
// are public so that the rights routine and the keyboard can read and set their
// Enabled state; what the buttons do is the form's business.
#include <QWidget>

class QToolButton;

class RecordToolbar : public QWidget {
    Q_OBJECT
public:
    explicit RecordToolbar(QWidget* parent = nullptr);

    QToolButton* cmdRefresh;
    QToolButton* cmdInfo;
    QToolButton* cmdSave;
    QToolButton* cmdAddNew;
    QToolButton* cmdDelete;
    QToolButton* cmdFind;
    QToolButton* cmdFirst;
    QToolButton* cmdPrev;
    QToolButton* cmdNext;
    QToolButton* cmdLast;
    QToolButton* cmdExit;

    // The eleven buttons in strip order.
    QList<QToolButton*> Buttons() const;

signals:
    void refreshClicked();
    void infoClicked();
    void saveClicked();
    void addNewClicked();
    void deleteClicked();
    void findClicked();
    void firstClicked();
    void prevClicked();
    void nextClicked();
    void lastClicked();
    void exitClicked();
};
