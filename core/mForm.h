#pragma once
// Shared form services: workstation facts and window placement.
#include <QString>

class QWidget;

// The main window that child forms are centred in or fitted to; set when it is created.
void setMdimain(QWidget* mainWindow);
QWidget* getMdimain();

void us_center_form_mdi(QWidget* form);
void us_center_form_screen(QWidget* form);
void uf_fit_form_to_mdi(QWidget* form);

QString uf_get_windowsdir();
// The workstation's name as the system reports it.
QString uf_get_computername();
// The computer name made safe to stand inside a scratch table or view name:
// letters, digits and underscore only, at most 30 characters, never empty.
QString getComputernameSql();
// The same rule applied to a given name.
QString getComputernameSql(const QString& computerName);
int uf_get_osversion();
