#pragma once
// The print templates the program ships (those of the demo data folder's FormPrint),
// built into the program so that every data folder it creates a company in has them.
#include <QStringList>

namespace formprint {

// The file names of the shipped templates, sorted.
QStringList defaultTemplateNames();
// Whether the bytes are a version of the template `name` some release of the program shipped
// (its digest among those kept with the program, this release's included).
bool isShippedTemplate(const QString& name, const QByteArray& bytes);
// Copies each shipped template the data folder's FormPrint folder lacks into it, and brings
// one there that is an earlier release's as shipped (the office has not changed it) to this
// release's, replaced through the folder; one the office changed is kept and named in Thai in
// *notes. Returns the names copied or brought up. A name that another account's link (or what
// is no file) keeps from its template, or such a link in the place of FormPrint itself, is
// never written through: told in Thai in *notes, the rest installed. Throws SvError when the
// folder or a file cannot be written.
QStringList installDefaultTemplates(const QString& dataFolder, QStringList* notes = nullptr);

}  // namespace formprint
