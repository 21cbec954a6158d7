#pragma once
// Configuration of the outside general-ledger product a company is linked to
// (Boundsystem of the settings: 0 "Quintar GL", otherwise "Pelmora GL"): where it is
// installed, its company groups and the connection text of a group's database. Read
// from the product's own INI files; nothing is written and nothing is cached.
#include <QString>

class QComboBox;

// Holds "Quintar GL" (position 0) and "Pelmora GL" (1), the first selected.
void us_fill_glsystem(QComboBox* combo);

// Key GroupPath of section Init of QTRCFG.INI / PLMCFG.INI in the Windows folder;
// empty text when the file is missing.
QString uf_get_glgrouppath();

// The company name of a group-list value: the text after the first ",T," (any letter
// case) up to the next "|"; the whole value when either is missing.
QString uf_get_glgroup_name(const QString& value);

// Lists the groups of the group file (QTRGRPDB.INI / PLMGRPDB.INI in the GroupPath
// folder) as "code , company name", free slots left out, nothing selected. A missing
// product or group file is told in a message box whose details name what is missing
// (the file looked for and where, the section or key absent) and leaves the list as it was. A
// value that is neither "[FREE]" nor holds a comma throws SvError 5 to the caller
// (the entries added before it stay).
void us_fill_glgroup(QComboBox* combo);

// Connection text of the group named by the entry's text before its first comma:
// "Provider=P;" and "DATA SOURCE=D;" (DBServer MSACCESS) or "DSN=D;"; empty text when
// the group file is missing or the section gives neither value.
QString uf_get_glgroup_constring(const QString& groupEntry);

// The folder standing for the Windows folder of the product's configuration file;
// empty text (the default) means uf_get_windowsdir(). Tests point it at fixtures.
void setGlWindowsdir(const QString& folder);
