#pragma once
// The SHA-256 of a backup dump: by the system's libcrypto where it can be loaded (it uses
// the processor's SHA instructions), else by Qt's own.
#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class QCryptographicHash;

class DumpHash {
public:
    DumpHash();
    ~DumpHash();
    DumpHash(const DumpHash&) = delete;
    DumpHash& operator=(const DumpHash&) = delete;

    void addData(QByteArrayView bytes);
    // The 32 bytes of the hash of everything added; nothing may be added after.
    QByteArray result();

private:
    void* m_ctx = nullptr;
    std::unique_ptr<QCryptographicHash> m_qt;
    QByteArray m_result;
};
