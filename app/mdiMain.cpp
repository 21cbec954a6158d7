#include "mdiMain.h"

#include "Maincode.h"
#include "MsgBox.h"
#include "clsDatabase.h"
#include "mForm.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

mdiMain::mdiMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(kProgramTitle);
    m_area = new QMdiArea(this);
    setCentralWidget(m_area);
    m_company = new QLabel(this);
    m_server = new QLabel(this);
    statusBar()->addWidget(m_company, 1);
    statusBar()->addPermanentWidget(m_server);
    us_set_mdimain(this);
    us_refresh_status();
}

void mdiMain::us_refresh_status() {
    m_company->setText(gobjDatabase().GroupDataID() + QStringLiteral(" : ") + gobjDatabase().CompanyName());
    m_server->setText(gs_servername);
}

mdiMain& gfrmMain() {
    static mdiMain* window = new mdiMain;
    return *window;
}
