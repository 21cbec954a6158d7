#pragma once
// The print templates the program ships (those of the demo data folder's FormPrint),
// built into the program so that every data folder it creates a company in has them.
#include <QStringList>

namespace formprint {

// The file names of the shipped templates, sorted.
QStringList defaultTemplateNames();
// Copies each shipped template the data folder's FormPrint folder lacks into it; a file
// already there, perhaps edited by the user, is kept. Returns the names copied. A name that
// another account's link (or what is no file) keeps from its template, or such a link in the
// place of FormPrint itself, is never written through: told in Thai in *notes, the rest
// installed. Throws SvError when the folder or a file cannot be written.
QStringList installDefaultTemplates(const QString& dataFolder, QStringList* notes = nullptr);

}  // namespace formprint
