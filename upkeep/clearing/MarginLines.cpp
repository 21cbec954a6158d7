/*
 * Lists a folder's report layout files and, separately, joins given names into one ini section
 * without reading the disk.
 */
#include "upkeep/clearing/MarginLines.h"

#include "core/SvError.h"

#include <QDir>
#include <QFileInfo>

QStringList layoutFiles(const QString& folder) {
    const QFileInfo info(folder);
    const QDir dir(folder);
    // entryList() gives an empty list for an unreadable folder, which would pass for a folder
    // without layouts.
    if (!info.isDir() || !info.isReadable() || !dir.isReadable())
        throw SvError(SvError::InvalidCall, QStringLiteral("ไม่สามารถอ่านโฟลเดอร์ %1 ได้..").arg(folder));
    return dir.entryList({QStringLiteral("*.dsr")}, QDir::Files | QDir::Hidden | QDir::System,
                         QDir::Name | QDir::IgnoreCase);
}

QString marginLines(const QString& section, const QStringList& files) {
    const QString end = QStringLiteral("\r\n");
    QString text = QLatin1Char('[') + section + QLatin1Char(']') + end;
    for (const QString& f : files) text += f + QStringLiteral("=0,0") + end;
    return text;
}
