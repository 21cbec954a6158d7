/*
 * Makes and checks password hashes through libsodium, which is initialised on first need. Making a
 * hash throws when it fails, whereas the two checks are noexcept and turn a failure into false.
 * Both checks refuse malformed text before it reaches the library. The password passes through a
 * holder that wipes its UTF-8 bytes on leaving scope.
 */
#include "core/PasswordHash.h"

#include "core/SvError.h"

#include <QByteArray>

#include <sodium.h>

namespace {

// sodium_init once for the program; the static's initialisation is thread-safe.
bool sodiumReady() {
    // sodium_init answers 1 when it was already run, so only a negative value means failure, and
    // that result is kept for the run.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The password's UTF-8 bytes, wiped when done with.
class Utf8Secret {
public:
    explicit Utf8Secret(const QString& text) : m_bytes(text.toUtf8()) {}
    ~Utf8Secret() {
        // data() detaches a shared QByteArray and would wipe only the new copy; with copying
        // deleted, the buffer has one owner.
        if (!m_bytes.isEmpty()) sodium_memzero(m_bytes.data(), std::size_t(m_bytes.size()));
    }
    Utf8Secret(const Utf8Secret&) = delete;
    Utf8Secret& operator=(const Utf8Secret&) = delete;

    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

}  // namespace

QString makePassword(const QString& plain) {
    if (!sodiumReady())
        throw SvError(SvError::InvalidCall, QStringLiteral("Password hashing is not available"),
                      QStringLiteral("makePassword"));
    const Utf8Secret password(plain);
    char hashed[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hashed, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw SvError(7, QStringLiteral("Out of memory"), QStringLiteral("makePassword"));
    return QString::fromLatin1(hashed);
}

const QString& dummyPasswordHash() {
    // The lambda catches everything, since an exception would leave the static unset and reach the
    // caller.
    static const QString hash = [] {
        try {
            if (!sodiumReady()) return QString();
            unsigned char random[16];
            randombytes_buf(random, sizeof random);
            return makePassword(
                QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex()));
        } catch (...) {
            return QString();
        }
    }();
    return hash;
}

bool verifyPassword(const QString& stored, const QString& plain) noexcept {
    try {
        // The hash text is plain ASCII shorter than crypto_pwhash_STRBYTES.
        if (stored.isEmpty() || stored.size() >= qsizetype(crypto_pwhash_STRBYTES)) return false;
        // A NUL would cut the C string short and toLatin1 would replace characters beyond Latin-1,
        // so the library would judge another text than the stored one.
        for (QChar ch : stored)
            if (ch.unicode() == 0 || ch.unicode() >= 0x80) return false;
        if (!sodiumReady()) return false;

        const QByteArray hashed = stored.toLatin1();
        const Utf8Secret password(plain);
        // The salt and the costs are read from the hash text, so a hash made at other costs still
        // verifies.
        return crypto_pwhash_str_verify(hashed.constData(), password.data(), password.size()) == 0;
    } catch (...) {
        return false;
    }
}

bool isPasswordHash(const QString& stored) noexcept {
    try {
        if (stored.isEmpty() || stored.size() >= qsizetype(crypto_pwhash_STRBYTES)) return false;
        for (QChar ch : stored)
            if (ch.unicode() == 0 || ch.unicode() >= 0x80) return false;
        if (!sodiumReady()) return false;
        // Only the text is parsed from here on; no password is hashed, so this costs far less than
        // verifyPassword.
        const QByteArray hashed = stored.toLatin1();
        // -1: not a hash text of the algorithm at all; 0 or 1: ours, at these or other costs.
        return crypto_pwhash_str_needs_rehash(hashed.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
    } catch (...) {
        return false;
    }
}
