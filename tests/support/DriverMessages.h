#pragma once
// The messages Qt and its drivers print (qWarning and the like) while a guard lives, from
// any thread; the handler before it is put back at its end and still prints them.
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class DriverMessages {
public:
    DriverMessages() {
        instance() = this;
        m_before = qInstallMessageHandler(&DriverMessages::take);
    }
    ~DriverMessages() {
        qInstallMessageHandler(m_before);
        instance() = nullptr;
    }
    DriverMessages(const DriverMessages&) = delete;
    DriverMessages& operator=(const DriverMessages&) = delete;

    QStringList taken() const {
        const QMutexLocker hold(&m_lock);
        return m_taken;
    }
    // The messages holding the text.
    QStringList containing(const QString& text) const { return taken().filter(text); }

private:
    static DriverMessages*& instance() {
        static DriverMessages* current = nullptr;
        return current;
    }
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        DriverMessages* self = instance();
        if (!self) return;
        {
            const QMutexLocker hold(&self->m_lock);
            self->m_taken << message;
        }
        if (self->m_before) self->m_before(type, context, message);
    }

    QtMessageHandler m_before = nullptr;
    mutable QMutex m_lock;
    QStringList m_taken;
};
