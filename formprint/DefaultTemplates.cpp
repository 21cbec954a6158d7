#include "formprint/DefaultTemplates.h"

#include "core/SharedFiles.h"
#include "core/SvError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace formprint {

namespace {
const QString kResources = QStringLiteral(":/FormPrint");
}

QStringList defaultTemplateNames() { return QDir(kResources).entryList(QDir::Files, QDir::Name); }

QStringList installDefaultTemplates(const QString& dataFolder) {
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("FormPrint"));
    if (!makeSharedFolder(folder))
        throw SvError(0, QStringLiteral("สร้างโฟลเดอร์ %1 ไม่ได้..").arg(QDir::toNativeSeparators(folder)));
    // A folder or form an earlier version made without the group's rights gets them from its owner.
    shareOwnedFolder(folder);
    QStringList copied;
    for (const QString& name : defaultTemplateNames()) {
        const QString target = QDir(folder).filePath(name);
        if (QFileInfo::exists(target)) continue;
        QFile in(kResources + QLatin1Char('/') + name);
        QSaveFile out(target);
        // Shared with the workstations' group as the folder is.
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || !out.setPermissions(sharedRights()) ||
            out.write(in.readAll()) < 0 || !out.commit())
            throw SvError(0, QStringLiteral("เขียนแฟ้มฟอร์ม %1 ไม่ได้..").arg(QDir::toNativeSeparators(target)));
        copied << name;
    }
    return copied;
}

}  // namespace formprint
