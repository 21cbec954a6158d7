#include "formprint/DefaultTemplates.h"

#include "core/SharedFiles.h"
#include "core/SvError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>

namespace formprint {

namespace {
const QString kResources = QStringLiteral(":/FormPrint");
}

QStringList defaultTemplateNames() { return QDir(kResources).entryList(QDir::Files, QDir::Name); }

bool isShippedTemplate(const QString& name, const QByteArray& bytes) {
    static const QSet<QByteArray> shipped = [] {
        QSet<QByteArray> out;
        QFile f(QStringLiteral(":/FormPrintDigests/ShippedTemplateDigests.txt"));
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.startsWith('#') && !line.trimmed().isEmpty()) out.insert(line.trimmed());
        return out;
    }();
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    return shipped.contains(name.toLatin1() + ' ' + digest);
}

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
        // Shared with the workstations' group as the folder is; put in place whole where no
        // name stands. A link another account put there (dangling or not) is never written
        // through.
        SharedFault fault = SharedFault::None;
        if (!bytes.isEmpty() && folder.createWhole(name, bytes, sharedRights(), &fault)) {
            copied << name;
            continue;
        }
        struct stat st {};
        if (fault == SharedFault::Exists && folder.statusOf(name, &st)) {
            if (!S_ISREG(st.st_mode)) {
                note(QStringLiteral("ไม่ได้ติดตั้งแบบฟอร์ม %1: มีลิงก์ (symbolic link) หรือสิ่งที่ไม่ใช่แฟ้มแบบฟอร์มอยู่ในชื่อนี้\n"
                                    "โปรดให้ผู้ดูแลระบบตรวจสอบและลบออก แล้วสร้างข้อมูลบริษัทหรือคัดลอกแบบฟอร์มนี้ใหม่..")
                         .arg(QDir::toNativeSeparators(folder.filePath(name))));
                continue;
            }
            // A form there as a release shipped it is brought to this release's, through the
            // file opened (never a link, one name); one the office changed is kept.
            SharedFile there = folder.open(name, QIODevice::ReadWrite);
            QByteArray held;
            if (!there.isOpen() || !there.readAll(&held)) {
                note(there.isOpen() ? QStringLiteral("อ่านแบบฟอร์ม %1 ไม่ได้ จึงไม่ได้ปรับเป็นแบบฟอร์มของรุ่นนี้..")
                                          .arg(QDir::toNativeSeparators(folder.filePath(name)))
                                    : there.faultText());
                continue;
            }
            if (held == bytes) continue;
            if (!isShippedTemplate(name, held)) {
                note(QStringLiteral("แบบฟอร์ม %1 ถูกแก้ไขไว้ จึงคงไว้ตามเดิม ไม่ได้ปรับเป็นแบบฟอร์มของรุ่นนี้..")
                         .arg(QDir::toNativeSeparators(folder.filePath(name))));
                continue;
            }
            SharedFault replaced = SharedFault::None;
            if (folder.replace(there, bytes, sharedRights(), &replaced)) {
                copied << name;
                continue;
            }
            note(QStringLiteral("ปรับแบบฟอร์ม %1 เป็นแบบฟอร์มของรุ่นนี้ไม่ได้ จึงคงไว้ตามเดิม..")
                     .arg(QDir::toNativeSeparators(folder.filePath(name))));
            continue;
        }
        throw SvError(0, QStringLiteral("เขียนแฟ้มฟอร์ม %1 ไม่ได้..").arg(QDir::toNativeSeparators(folder.filePath(name))));
    }
    return copied;
}

}  // namespace formprint
