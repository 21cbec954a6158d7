#pragma once
// Views of a company database created on demand from the schema registry, and the in-use
// check of master codes that reads them.
#include "catalog/LookupCatalog.h"
#include "schema/SchemaRegistry.h"

#include <QString>

class Connection;

// ---- in-use check of master codes -------------------------------------------------------

// True when the code is referenced: the kind's in-use view (created when missing) lists
// it, compared case-blind. False for a code that is empty after trimming and for a kind
// without a view. A check that cannot run is reported under "uf_is_used" and answers
// True, so that a delete does not go on.
bool isCodeInUse(Connection& conn, CodeKind kind, const QString& code,
                 const schema::Registry& reg = schema::Registry::instance());

// The same by stored kind number (the existence look-up's numbering); False for a number
// that names no kind. isNewRecord is not read.
bool uf_is_used(int kind, bool isNewRecord, const QString& code);
bool uf_is_used(Connection& conn, int kind, bool isNewRecord, const QString& code,
                const schema::Registry& reg = schema::Registry::instance());

// ---- views on demand ----------------------------------------------------------------------

// Creates the view from the registry's text when the database lacks it, together with
// the missing registry views it reads and the views that belong with it. A name the
// registry does not know creates nothing. True when the view exists afterwards; a
// failure is reported under "uf_isexists_view" and gives False.
bool uf_isexists_view(const QString& name);
bool uf_isexists_view(Connection& conn, const QString& name,
                      const schema::Registry& reg = schema::Registry::instance());

// Drops v_sal_lastprice when it exists and creates it again from the registry's text,
// in one transaction. A failure is reported under "uf_have_v_sal_lastprice" (False).
bool uf_have_v_sal_lastprice();
bool uf_have_v_sal_lastprice(Connection& conn, const schema::Registry& reg = schema::Registry::instance());

// Replaces a view by the given SELECT text: the registry views that read it (directly
// or through others) and exist are dropped first and created again from the registry
// afterwards, all in one transaction. Where another view reads them (one of no registry's, or
// of another schema), nothing changes and schema::UpkeepRefused names it. Throws SvError on
// failure.
void replaceView(Connection& conn, const schema::Registry& reg, const QString& name, const QString& selectSql);

// The registry's view of that name; throws SvError when the registry has none.
const schema::View& registryView(const schema::Registry& reg, const QString& name);
