// Every test program keeps its per-user settings in a folder of its own, so tests that
// run in parallel never see each other's settings.
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

namespace {
struct IsolatedSettings {
    IsolatedSettings() {
        static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/sumvera-settings-XXXXXX"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
};
const IsolatedSettings isolated;
}  // namespace
