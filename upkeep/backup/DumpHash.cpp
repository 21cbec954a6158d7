/*
 * Computes a SHA-256 over bytes fed in pieces, through one of two engines chosen in the
 * constructor and kept for the object's life. If libcrypto's functions resolve and a context
 * starts, m_ctx carries the running state; otherwise m_qt does, so exactly one of them is set.
 * Data goes in through addData, then result closes the digest, and its stored bytes mark the
 * object as finished.
 */
#include "upkeep/backup/DumpHash.h"

#include "core/LazyLibrary.h"

#include <QCryptographicHash>

#include <stdexcept>

namespace {

// libcrypto's digest functions, looked up once; all null when the library is missing.
struct Crypto {
    using CtxNew = void* (*)();
    using CtxFree = void (*)(void*);
    using Sha256 = const void* (*)();
    using Init = int (*)(void*, const void*, void*);
    using Update = int (*)(void*, const void*, size_t);
    using Final = int (*)(void*, unsigned char*, unsigned int*);
    CtxNew ctxNew = nullptr;
    CtxFree ctxFree = nullptr;
    Sha256 sha256 = nullptr;
    Init init = nullptr;
    Update update = nullptr;
    Final final = nullptr;

    Crypto() {
        try {
            const char* lib = "libcrypto.so.3";
            ctxNew = reinterpret_cast<CtxNew>(lazySymbol(lib, "EVP_MD_CTX_new"));
            ctxFree = reinterpret_cast<CtxFree>(lazySymbol(lib, "EVP_MD_CTX_free"));
            sha256 = reinterpret_cast<Sha256>(lazySymbol(lib, "EVP_sha256"));
            init = reinterpret_cast<Init>(lazySymbol(lib, "EVP_DigestInit_ex"));
            update = reinterpret_cast<Update>(lazySymbol(lib, "EVP_DigestUpdate"));
            final = reinterpret_cast<Final>(lazySymbol(lib, "EVP_DigestFinal_ex"));
        } catch (const std::runtime_error&) {
            // ctxNew is the pointer tested before use, so it is cleared when a later lookup
            // throws; otherwise a half-filled table would be used.
            ctxNew = nullptr;
        }
    }
    static const Crypto& get() {
        static const Crypto c;
        return c;
    }
};

}  // namespace

DumpHash::DumpHash() {
    const Crypto& c = Crypto::get();
    if (c.ctxNew) {
        m_ctx = c.ctxNew();
        if (m_ctx && c.init(m_ctx, c.sha256(), nullptr) != 1) {
            c.ctxFree(m_ctx);
            m_ctx = nullptr;
        }
    }
    // Also reached when the library loaded but its context could not be created or started.
    if (!m_ctx) m_qt = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
}

DumpHash::~DumpHash() {
    if (m_ctx) Crypto::get().ctxFree(m_ctx);
}

void DumpHash::addData(QByteArrayView bytes) {
    if (!m_result.isEmpty()) throw std::logic_error("DumpHash: data added after the result");
    if (m_ctx) {
        if (Crypto::get().update(m_ctx, bytes.data(), size_t(bytes.size())) != 1)
            throw std::runtime_error("libcrypto: EVP_DigestUpdate failed");
    } else {
        m_qt->addData(bytes);
    }
}

QByteArray DumpHash::result() {
    // A libcrypto context can be finalised only once, so later calls get the stored bytes. A
    // digest has 32 bytes, so an empty m_result means not finished yet.
    if (!m_result.isEmpty()) return m_result;
    if (m_ctx) {
        unsigned char md[32];
        unsigned int n = 0;
        if (Crypto::get().final(m_ctx, md, &n) != 1 || n != sizeof md)
            throw std::runtime_error("libcrypto: EVP_DigestFinal_ex failed");
        m_result = QByteArray(reinterpret_cast<const char*>(md), int(n));
    } else {
        m_result = m_qt->result();
    }
    return m_result;
}
