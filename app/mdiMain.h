#pragma once
// The main window: a multiple-document window that holds the program's forms.
#include <QMainWindow>

class QMdiArea;
class QLabel;

class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiMain(QWidget* parent = nullptr);
    QMdiArea* mdiArea() const { return m_area; }
    // Shows the data group and company in the status bar.
    void us_refresh_status();

private:
    QMdiArea* m_area;
    QLabel* m_company;
    QLabel* m_server;
};

// The one main window, created on first use.
mdiMain& gfrmMain();
