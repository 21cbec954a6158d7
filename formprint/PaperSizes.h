#pragma once
// The paper names of the .PAPERSIZE command as page sizes. The half sheets are custom
// sizes of their own, asked of the printer as a page size (no printer forms).
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace formprint {

// The page of an upper-cased paper name; nullopt for a name that keeps the current paper
// ("LETTER" without its blank, "CUSTOMS", "USER" and unknown names).
std::optional<QPageSize> paperSizeOf(const QString& upperName);

}  // namespace formprint
