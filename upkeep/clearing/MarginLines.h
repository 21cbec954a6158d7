#pragma once
// The report layout files of a folder as lines in the shape of margin.ini: the section
// line "[" + folder + "]", then "name.dsr=0,0" per file, every line ending in CR LF.
#include <QString>
#include <QStringList>

// The "*.dsr" files of a folder, by name as a file list shows them (case-blind order).
// Throws SvError when the folder cannot be read.
QStringList layoutFiles(const QString& folder);
QString marginLines(const QString& section, const QStringList& files);
