#include "formprint/DefaultTemplates.h"

#include "core/SharedFiles.h"
#include "core/SvError.h"

#include <QDir>
#include <QFile>

namespace formprint {

namespace {
const QString kResources = QStringLiteral(":/FormPrint");
}

QStringList defaultTemplateNames() { return QDir(kResources).entryList(QDir::Files, QDir::Name); }

QStringList installDefaultTemplates(const QString& dataFolder, QStringList* notes) {
    const auto note = [notes](const QString& text) {
        if (notes) *notes << text;
    };
    const QString path = QDir(dataFolder).filePath(QStringLiteral("FormPrint"));
    // A form of one account's is not another's to remove or rename.
    const bool made = makeSharedFolder(path, nullptr, FolderNames::Sticky);
    // A folder or form an earlier version made without the group's rights gets them from its owner.
    if (made) shareOwnedFolder(path);
    const SharedFolder folder(path);
    if (!folder.isOpen()) {
        if (folder.fault() == SharedFault::System)
            throw SvError(0, QStringLiteral("สร้างโฟลเดอร์ %1 ไม่ได้..").arg(QDir::toNativeSeparators(path)));
        note(folder.faultText());
        return {};
    }
    QStringList copied;
    for (const QString& name : defaultTemplateNames()) {
        QFile in(kResources + QLatin1Char('/') + name);
        const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        // Shared with the workstations' group as the folder is; put in place whole, and only
        // where no name stands: a form there, perhaps edited by the user, is kept, and so is
        // a link another account put there (dangling or not), never written through.
        SharedFault fault = SharedFault::None;
        if (!bytes.isEmpty() && folder.createWhole(name, bytes, sharedRights(), &fault)) {
            copied << name;
            continue;
        }
        struct stat st {};
        if (fault == SharedFault::Exists && folder.statusOf(name, &st)) {
            if (!S_ISREG(st.st_mode))
                note(QStringLiteral("ไม่ได้ติดตั้งแบบฟอร์ม %1: มีลิงก์ (symbolic link) หรือสิ่งที่ไม่ใช่แฟ้มแบบฟอร์มอยู่ในชื่อนี้\n"
                                    "โปรดให้ผู้ดูแลระบบตรวจสอบและลบออก แล้วสร้างข้อมูลบริษัทหรือคัดลอกแบบฟอร์มนี้ใหม่..")
                         .arg(QDir::toNativeSeparators(folder.filePath(name))));
            continue;
        }
        throw SvError(0, QStringLiteral("เขียนแฟ้มฟอร์ม %1 ไม่ได้..").arg(QDir::toNativeSeparators(folder.filePath(name))));
    }
    return copied;
}

}  // namespace formprint
