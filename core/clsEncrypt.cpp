/*
 * Enciphers and deciphers byte arrays, text and whole files with one key schedule (m_P and m_S)
 * held in the object. Text and file calls turn their input into bytes and pass through EncryptByte
 * or DecryptByte, while decryptHexChecked runs its own stricter loop over the same block
 * functions. A key must be mixed in before the blocks it is meant for, and it stays in force for
 * later calls that give none. Since mixing alters the tables in place, the schedule depends on the
 * whole sequence of keys applied, not just on the last one.
 */
#include "core/clsEncrypt.h"

#include "core/BlowfishTables.h"
#include "core/Cp874.h"
#include "core/SvError.h"
#include "core/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr qsizetype kHeaderSize = 12;
constexpr qsizetype kBlockSize = 8;

quint32 readBE(const uchar* p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void writeBE(uchar* p, quint32 v) {
    p[0] = uchar(v >> 24);
    p[1] = uchar(v >> 16);
    p[2] = uchar(v >> 8);
    p[3] = uchar(v);
}

// The header fields are little-endian, while the cipher reads its block halves big-endian through
// readBE; exchanging the two pairs would make stored messages unreadable.
quint32 readLE(const uchar* p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

void writeLE(uchar* p, quint32 v) {
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p[2] = uchar(v >> 16);
    p[3] = uchar(v >> 24);
}

// Value of the leading hexadecimal digits of a one- or two-character piece; a piece
// without them is 0, so that foreign text never fails.
uchar hexPieceValue(QStringView piece) {
    uint value = 0;
    for (QChar ch : piece) {
        const char16_t c = ch.unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = value * 16 + uint(digit);
    }
    return uchar(value);
}

// An odd last digit forms a piece of its own: "ABC" gives the bytes AB and 0C. A bad digit cuts
// only its own piece short, so "4G" gives 04 and "G4" gives 00, and the pieces after it keep their
// places.
QByteArray bytesFromHex(const QString& text) {
    QByteArray out;
    out.reserve((text.size() + 1) / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) out.append(char(hexPieceValue(QStringView(text).mid(i, 2))));
    return out;
}

}  // namespace

// Raises Progress after the blocks of one run: once at each whole percent reached,
// and 100 at the end of a complete run.
class clsEncrypt::ProgressMeter {
public:
    ProgressMeter(clsEncrypt& owner, qsizetype total) : m_owner(owner), m_total(total) {}

    // The offset is the start of the block just done, so it stays below the total and 100 is left
    // to finished(). A 24-byte run raises 0, 33 and 66 here.
    void blockDone(qsizetype offset) {
        if (double(offset) < m_threshold) return;
        const int percent = int(double(offset) / double(m_total) * 100.0);
        raise(percent);
        // The next report waits for the following whole percent. With a total of 800, the report
        // at offset 0 sets the threshold to 9, so offset 8 is silent and offset 16 raises 2.
        m_threshold = std::nearbyint(double(m_total) * ((percent + 1) / 100.0) + 1.0);
    }

    void finished() {
        if (m_last != 100) raise(100);
    }

private:
    void raise(int percent) {
        m_last = percent;
        emit m_owner.Progress(percent);
    }

    clsEncrypt& m_owner;
    qsizetype m_total;
    double m_threshold = 0.0;
    int m_last = -1;
};

clsEncrypt::clsEncrypt(BoxArrangement arrangement, QObject* parent) : QObject(parent) {
    m_P = BlowfishTables::kPiP;
    // This system deals the published S words round-robin: published word k goes to
    // box k % 4, entry k / 4. The published order fills box k / 256, entry k % 256.
    for (std::size_t k = 0; k < BlowfishTables::kSWords; ++k) {
        // Word k = 5 goes to box 1, entry 1 in the Suite dealing and to box 0, entry 5 in the
        // published one. Text enciphered under one dealing cannot be read under the other.
        if (arrangement == Suite)
            m_S[k % 4][k / 4] = BlowfishTables::kPiS[k];
        else
            m_S[k / 256][k % 256] = BlowfishTables::kPiS[k];
    }
}

// The sums wrap modulo 2^32, which the unsigned type guarantees. Addition and XOR do not mix
// freely, so the order of the three operations must stay as it is.
quint32 clsEncrypt::F(quint32 x) const {
    return ((m_S[0][x >> 24] + m_S[1][(x >> 16) & 0xFF]) ^ m_S[2][(x >> 8) & 0xFF]) + m_S[3][x & 0xFF];
}

// Each pass does two rounds with the roles of l and r exchanged, so no swap is needed inside the
// loop. The halves cross over once, at the end, together with the last two words of m_P.
void clsEncrypt::EncipherBlock(quint32& L, quint32& R) const {
    quint32 l = L, r = R;
    for (int i = 0; i < 16; i += 2) {
        l ^= m_P[i];
        r ^= F(l);
        r ^= m_P[i + 1];
        l ^= F(r);
    }
    L = r ^ m_P[17];
    R = l ^ m_P[16];
}

// Undoes EncipherBlock step by step: first the crossing and m_P[16] and m_P[17], then the rounds
// from the last pair down to the first. F itself is never inverted; XOR with the same value
// cancels it.
void clsEncrypt::DecipherBlock(quint32& L, quint32& R) const {
    quint32 l = R ^ m_P[16];
    quint32 r = L ^ m_P[17];
    for (int i = 14; i >= 0; i -= 2) {
        l ^= F(r);
        r ^= m_P[i + 1];
        r ^= F(l);
        l ^= m_P[i];
    }
    L = l;
    R = r;
}

// Needs at least one byte. The key repeats until all 18 words of m_P are covered, so a three-byte
// key ABC gives the words ABCA, BCAB, CABC and so on; bytes beyond the 72nd have no effect.
void clsEncrypt::mixKey(const QByteArray& keyBytes) {
    const qsizetype n = keyBytes.size();
    qsizetype j = 0;
    for (quint32& p : m_P) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b) {
            // The cast to uchar keeps bytes from 0x80 up from being sign-extended over the bytes
            // already gathered.
            word = (word << 8) | uchar(keyBytes[j]);
            if (++j == n) j = 0;
        }
        p ^= word;
    }
    // L and R run on from m_P into the boxes, and each encipherment already uses the entries
    // replaced before it. The order of these loops is therefore part of the key schedule.
    quint32 L = 0, R = 0;
    for (std::size_t i = 0; i < m_P.size(); i += 2) {
        EncipherBlock(L, R);
        m_P[i] = L;
        m_P[i + 1] = R;
    }
    for (auto& box : m_S) {
        for (std::size_t e = 0; e < box.size(); e += 2) {
            EncipherBlock(L, R);
            box[e] = L;
            box[e + 1] = R;
        }
    }
}

void clsEncrypt::Key(const QString& New_Value) {
    // Mixing the same key twice would give a different schedule, so this test lets a caller pass
    // its key with every call.
    if (New_Value == m_key) return;
    m_key = New_Value;
    if (New_Value.isEmpty())
        throw SvError(SvError::InvalidCall, QStringLiteral("Blowfish key is empty"), QStringLiteral("clsEncrypt"));
    mixKey(Cp874::fromUnicode(New_Value));
}

void clsEncrypt::KeyBytes(const QByteArray& keyBytes) {
    if (keyBytes.isEmpty())
        throw SvError(SvError::InvalidCall, QStringLiteral("Blowfish key is empty"), QStringLiteral("clsEncrypt"));
    // With the text forgotten, a later Key call is mixed in even if it repeats the text applied
    // before these bytes.
    m_key.clear();
    mixKey(keyBytes);
}

void clsEncrypt::applyKey(const QString& key) {
    if (!key.isEmpty()) Key(key);
}

void clsEncrypt::EncryptByte(QByteArray& byteArray, const QString& Key) {
    applyKey(Key);

    const qsizetype n = byteArray.size();
    // Keeps the padded total, and so the length stored in the header, within a signed 32-bit
    // value.
    if (n > std::numeric_limits<qint32>::max() - kHeaderSize - kBlockSize)
        throw SvError(SvError::InvalidCall, QStringLiteral("Message too long for Blowfish encryption"),
                      QStringLiteral("clsEncrypt"));
    // Rounds header plus text up to whole blocks: 5 bytes give 24 with 7 of padding, 4 bytes give
    // 16 with none, and an empty array still gives 16.
    const qsizetype N = (n + kHeaderSize + kBlockSize - 1) / kBlockSize * kBlockSize;

    QByteArray message(N, '\0');
    auto* p = reinterpret_cast<uchar*>(message.data());
    QRandomGenerator* random = QRandomGenerator::global();
    // The chain starts from zero, so these random words, which fill the first block, are what
    // makes equal texts encipher differently. The mask keeps each one non-negative as a signed
    // value.
    writeLE(p, random->generate() & 0x7FFFFFFFu);
    writeLE(p + 4, random->generate() & 0x7FFFFFFFu);
    writeLE(p + 8, quint32(qint32(n)));
    if (n > 0) std::memcpy(p + kHeaderSize, byteArray.constData(), std::size_t(n));

    ProgressMeter meter(*this, N);
    quint32 chainL = 0, chainR = 0;
    for (qsizetype offset = 0; offset < N; offset += kBlockSize) {
        quint32 L = readBE(p + offset) ^ chainL;
        quint32 R = readBE(p + offset + 4) ^ chainR;
        EncipherBlock(L, R);
        writeBE(p + offset, L);
        writeBE(p + offset + 4, R);
        chainL = L;
        chainR = R;
        meter.blockDone(offset);
    }
    // The result is handed over before the final report, so a directly connected receiver of 100
    // already finds the enciphered message in the caller's array.
    byteArray = std::move(message);
    meter.finished();
}

void clsEncrypt::DecryptByte(QByteArray& byteArray, const QString& Key) {
    applyKey(Key);

    const qsizetype N = byteArray.size();
    auto* p = reinterpret_cast<uchar*>(byteArray.data());
    ProgressMeter meter(*this, N);
    quint32 chainL = 0, chainR = 0;
    for (qsizetype offset = 0; offset < N; offset += kBlockSize) {
        // A trailing part shorter than a block ends the run; it stays as it was.
        if (offset + kBlockSize > N) return;
        // The block is overwritten in place, yet the next one must be XORed with its cipher form,
        // so that is kept here.
        const quint32 cipherL = readBE(p + offset);
        const quint32 cipherR = readBE(p + offset + 4);
        quint32 L = cipherL, R = cipherR;
        DecipherBlock(L, R);
        writeBE(p + offset, L ^ chainL);
        writeBE(p + offset + 4, R ^ chainR);
        chainL = cipherL;
        chainR = cipherR;
        meter.blockDone(offset);
    }
    if (N < kHeaderSize) return;

    // Incorrect size descriptor: the whole array stays deciphered, header included.
    const qint64 d = qint32(readLE(p + 8));
    const qint64 padding = qint64(N) - kHeaderSize - d;
    // Padding is 0 to 7 bytes, so only a length that fits the block count passes: 24 bytes allow 5
    // to 12. Otherwise no 100 is raised.
    if (d < 0 || padding < 0 || padding > kBlockSize - 1) return;

    // The ranges can overlap, which memmove allows and memcpy does not.
    if (d > 0) std::memmove(p, p + kHeaderSize, std::size_t(d));
    byteArray.truncate(qsizetype(d));
    meter.finished();
}

QString clsEncrypt::EncryptString(const QString& Text, const QString& Key, bool OutputInHex) {
    QByteArray bytes = Cp874::fromUnicode(Text);
    EncryptByte(bytes, Key);
    if (OutputInHex) return QString::fromLatin1(bytes.toHex().toUpper());
    return Cp874::toUnicode(bytes);
}

QString clsEncrypt::DecryptString(const QString& Text, const QString& Key, bool IsTextInHex) {
    QByteArray bytes = IsTextInHex ? bytesFromHex(Text) : Cp874::fromUnicode(Text);
    DecryptByte(bytes, Key);
    return Cp874::toUnicode(bytes);
}

bool clsEncrypt::decryptHexChecked(const QString& hexText, const QString& key, QString* plain) {
    const qsizetype digits = hexText.size();
    // Sixteen digits make one block, and the 12-byte header needs two, so the shortest accepted
    // text has 32 digits.
    if (digits == 0 || digits % (2 * kBlockSize) != 0 || digits < 2 * 2 * kBlockSize) return false;
    for (QChar ch : hexText) {
        const char16_t c = ch.unicode();
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    }
    // Malformed text has been turned away by now without touching the schedule. From here on the
    // key stays in force even if the answer is false.
    applyKey(key);

    QByteArray bytes = bytesFromHex(hexText);
    const qsizetype N = bytes.size();
    auto* p = reinterpret_cast<uchar*>(bytes.data());
    quint32 chainL = 0, chainR = 0;
    for (qsizetype offset = 0; offset < N; offset += kBlockSize) {
        const quint32 cipherL = readBE(p + offset);
        const quint32 cipherR = readBE(p + offset + 4);
        quint32 L = cipherL, R = cipherR;
        DecipherBlock(L, R);
        writeBE(p + offset, L ^ chainL);
        writeBE(p + offset + 4, R ^ chainR);
        chainL = cipherL;
        chainR = cipherR;
    }
    const qint64 d = qint32(readLE(p + 8));
    const qint64 padding = qint64(N) - kHeaderSize - d;
    if (d < 0 || padding < 0 || padding > kBlockSize - 1) return false;
    for (qsizetype i = kHeaderSize + d; i < N; ++i)
        if (p[i] != 0) return false;
    const QByteArray text = bytes.mid(kHeaderSize, d);
    if (text.contains('\0')) return false;
    const QString decoded = Cp874::toUnicode(text);
    if (decoded.contains(QChar(0xFFFD))) return false;
    *plain = decoded;
    return true;
}

bool clsEncrypt::transformFile(const QString& InFile, const QString& OutFile, bool Overwrite, const QString& key,
                               bool encipher) {
    if (InFile.isEmpty() || OutFile.isEmpty() || !QFileInfo::exists(InFile)) return false;
    if (QFileInfo::exists(OutFile) && !Overwrite) return false;

    try {
        QByteArray data;
        {
            // The inner scope closes the input before anything is written, which matters when
            // OutFile names the same file.
            QFile in(InFile);
            if (!in.open(QIODevice::ReadOnly)) return false;
            const qint64 size = in.size();
            data = in.readAll();
            if (in.error() != QFileDevice::NoError || data.size() != size) return false;
        }

        if (encipher)
            EncryptByte(data, key);
        else
            DecryptByte(data, key);

        // The file beside takes OutFile's place only when fully written, so a failure leaves
        // InFile (even when it is OutFile) and OutFile as they were; a link in OutFile's place
        // is replaced, never written through.
        WholeFile out(OutFile);
        if (out.device().write(data) != data.size()) return false;
        out.commit();
        return true;
    } catch (const SvError&) {
        // A message over the size limit ends here as false, and a failed allocation does so below;
        // exceptions of other types pass to the caller.
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool clsEncrypt::EncryptFile(const QString& InFile, const QString& OutFile, bool Overwrite, const QString& Key) {
    return transformFile(InFile, OutFile, Overwrite, Key, true);
}

bool clsEncrypt::DecryptFile(const QString& InFile, const QString& OutFile, bool Overwrite, const QString& Key) {
    return transformFile(InFile, OutFile, Overwrite, Key, false);
}

// Callers share the schedule too: a key set by one is in force for the next that gives none.
clsEncrypt& gobjEncrypt() {
    static clsEncrypt instance;
    return instance;
}
