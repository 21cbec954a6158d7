#include "core/BlowfishTables.h"
#include "core/SvError.h"
#include "core/clsEncrypt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <numeric>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Hexadecimal digits of pi, worked out here by Machin's formula
// pi = 16 atan(1/5) - 4 atan(1/239) on fixed-point numbers of 32-bit limbs
// (limb 0 the integer part, then the fraction, most significant first).

using Limbs = std::vector<quint32>;

// v /= d over limbs [lead, end); lead then skips the limbs that became zero.
void divideBy(Limbs& v, quint64 d, std::size_t& lead) {
    quint64 rest = 0;
    for (std::size_t i = lead; i < v.size(); ++i) {
        const quint64 cur = (rest << 32) | v[i];
        v[i] = quint32(cur / d);
        rest = cur % d;
    }
    while (lead < v.size() && v[lead] == 0) ++lead;
}

// sum += part or sum -= part, where part is zero above limb lead.
void addOrSubtract(Limbs& sum, const Limbs& part, std::size_t lead, bool subtract) {
    qint64 carry = 0;
    for (std::size_t i = sum.size(); i-- > 0;) {
        if (i < lead && carry == 0) break;
        const qint64 operand = i >= lead ? qint64(part[i]) : 0;
        qint64 cur = qint64(sum[i]) + (subtract ? -operand : operand) + carry;
        carry = 0;
        if (cur < 0) {
            cur += qint64(1) << 32;
            carry = -1;
        } else if (cur >= (qint64(1) << 32)) {
            cur -= qint64(1) << 32;
            carry = 1;
        }
        sum[i] = quint32(cur);
    }
}

void multiplyBy(Limbs& v, quint32 m) {
    quint64 carry = 0;
    for (std::size_t i = v.size(); i-- > 0;) {
        const quint64 cur = quint64(v[i]) * m + carry;
        v[i] = quint32(cur);
        carry = cur >> 32;
    }
}

Limbs arctanInverse(quint32 x, std::size_t size) {
    Limbs sum(size), term(size), part(size);
    term[0] = 1;
    std::size_t lead = 0;
    divideBy(term, x, lead);
    const quint64 x2 = quint64(x) * x;
    for (quint64 k = 0; lead < size; ++k) {
        std::copy(term.begin() + std::ptrdiff_t(lead), term.end(), part.begin() + std::ptrdiff_t(lead));
        std::size_t partLead = lead;
        divideBy(part, 2 * k + 1, partLead);
        addOrSubtract(sum, part, partLead, k % 2 == 1);
        divideBy(term, x2, lead);
    }
    return sum;
}

// The first `count` 32-bit words of pi's fractional part.
std::vector<quint32> piWords(std::size_t count) {
    const std::size_t size = 1 + count + 3;  // three guard limbs absorb truncation
    Limbs pi = arctanInverse(5, size);
    multiplyBy(pi, 16);
    Limbs small = arctanInverse(239, size);
    multiplyBy(small, 4);
    addOrSubtract(pi, small, 0, true);
    EXPECT_EQ(pi[0], 3u);
    return {pi.begin() + 1, pi.begin() + 1 + std::ptrdiff_t(count)};
}

const std::vector<quint32>& computedPiWords() {
    static const std::vector<quint32> words = piWords(BlowfishTables::kPWords + BlowfishTables::kSWords);
    return words;
}

// ---------------------------------------------------------------------------

quint64 encipher(const clsEncrypt& c, quint64 block) {
    quint32 L = quint32(block >> 32), R = quint32(block);
    c.EncipherBlock(L, R);
    return (quint64(L) << 32) | R;
}

quint64 decipher(const clsEncrypt& c, quint64 block) {
    quint32 L = quint32(block >> 32), R = quint32(block);
    c.DecipherBlock(L, R);
    return (quint64(L) << 32) | R;
}

// What a schedule does to a few blocks: equal schedules give equal lists.
std::vector<quint64> fingerprint(const clsEncrypt& c) {
    std::vector<quint64> out;
    for (quint64 block : {0x0ull, 0x0123456789ABCDEFull, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000001ull})
        out.push_back(encipher(c, block));
    return out;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

const QString kThai = QStringLiteral("รหัสผ่าน ทดสอบ ๑๒๓ ภาษาไทย");

}  // namespace

// ---------------------------------------------------------------------------
// Initial words and the cipher core

TEST(BlowfishTablesTest, StoredWordsAreTheHexDigitsOfPi) {
    const auto& words = computedPiWords();
    ASSERT_EQ(words.size(), BlowfishTables::kPWords + BlowfishTables::kSWords);
    EXPECT_EQ(words[0], 0x243F6A88u);
    EXPECT_EQ(words[1], 0x85A308D3u);
    for (std::size_t i = 0; i < BlowfishTables::kPWords; ++i)
        ASSERT_EQ(BlowfishTables::kPiP[i], words[i]) << "P word " << i;
    for (std::size_t k = 0; k < BlowfishTables::kSWords; ++k)
        ASSERT_EQ(BlowfishTables::kPiS[k], words[BlowfishTables::kPWords + k]) << "S word " << k;
}

TEST(BlowfishCoreTest, PublishedArrangementMeetsPublishedVectors) {
    struct Vector {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    // Eric Young's vectors: ECB data, then the variable-length key set.
    const Vector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
        {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
        {"F0E1", "FEDCBA9876543210", "E91D21C1D961A6D6"},
        {"F0E1D2", "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
        {"F0E1D2C3B4A5968778", "FEDCBA9876543210", "15750E7A4F4EC577"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(std::string("key ") + v.key + " plain " + v.plain);
        clsEncrypt c(clsEncrypt::Published);
        c.KeyBytes(QByteArray::fromHex(v.key));
        const quint64 plain = QByteArray(v.plain).toULongLong(nullptr, 16);
        const quint64 cipher = QByteArray(v.cipher).toULongLong(nullptr, 16);
        EXPECT_EQ(encipher(c, plain), cipher);
        EXPECT_EQ(decipher(c, cipher), plain);
    }
}

TEST(BlowfishCoreTest, SuiteArrangementDealsWordsRoundRobin) {
    // Reference cipher with published word k in box k % 4, entry k / 4.
    const auto& words = computedPiWords();
    quint32 S[4][256];
    for (std::size_t k = 0; k < BlowfishTables::kSWords; ++k) S[k % 4][k / 4] = words[BlowfishTables::kPWords + k];
    auto F = [&](quint32 x) {
        return ((S[0][x >> 24] + S[1][(x >> 16) & 0xFF]) ^ S[2][(x >> 8) & 0xFF]) + S[3][x & 0xFF];
    };
    auto reference = [&](quint64 block) {
        quint32 L = quint32(block >> 32), R = quint32(block);
        for (int i = 0; i < 16; ++i) {
            L ^= words[std::size_t(i)];
            R ^= F(L);
            std::swap(L, R);
        }
        std::swap(L, R);
        R ^= words[16];
        L ^= words[17];
        return (quint64(L) << 32) | R;
    };

    const clsEncrypt suite;
    const clsEncrypt published(clsEncrypt::Published);
    for (quint64 block : {0x0ull, 0x0123456789ABCDEFull, 0xFFFFFFFF00000000ull}) {
        const quint64 c = encipher(suite, block);
        EXPECT_EQ(c, reference(block));
        EXPECT_EQ(decipher(suite, c), block);
        EXPECT_NE(c, encipher(published, block));
    }
}

TEST(BlowfishCoreTest, StoredTextsDecipherOnFreshInstances) {
    // Enciphered once with the initial suite boxes and no key; these must keep
    // deciphering on every build.
    struct Stored {
        const char* hex;
        QString plain;
    };
    const Stored stored[] = {
        {"5CB6F0E3C4E0B28EA12CDC1B9595D203DF7BE06E0B674EA1", QStringLiteral("pass1234")},
        {"2D04D5EC48D0F15E9F80EA3FC94E4E043E0F2B4C02836DB7", QStringLiteral("รหัสลับ9")},
    };
    for (const Stored& s : stored) {
        EXPECT_EQ(clsEncrypt().DecryptString(QString::fromLatin1(s.hex), QString(), true), s.plain);
        EXPECT_EQ(gobjEncrypt().DecryptString(QString::fromLatin1(s.hex), QString(), true), s.plain);
    }
}

// ---------------------------------------------------------------------------
// Message form

TEST(clsEncryptMessageTest, HeaderLengthAndPaddingLayout) {
    struct Case {
        int n;
        int N;
    };
    const Case cases[] = {{0, 16}, {3, 16}, {4, 16}, {5, 24}, {12, 24}, {13, 32}, {100, 112}};
    clsEncrypt c;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.n);
        QByteArray plain(tc.n, '\0');
        for (int i = 0; i < tc.n; ++i) plain[i] = char(0xA1 + i);
        QByteArray message = plain;
        c.EncryptByte(message);
        ASSERT_EQ(message.size(), tc.N);

        // Undo the chaining by hand: big-endian block words, zero starting value.
        QByteArray clear(message.size(), '\0');
        quint64 chain = 0;
        for (int off = 0; off < message.size(); off += 8) {
            const quint64 cipher = qFromBigEndian<quint64>(message.constData() + off);
            qToBigEndian<quint64>(decipher(c, cipher) ^ chain, clear.data() + off);
            chain = cipher;
        }
        // Two random values below 2^31 and the length, all little-endian.
        EXPECT_EQ(quint8(clear[3]) & 0x80, 0);
        EXPECT_EQ(quint8(clear[7]) & 0x80, 0);
        EXPECT_EQ(qFromLittleEndian<qint32>(clear.constData() + 8), tc.n);
        EXPECT_EQ(clear.mid(12, tc.n), plain);
        EXPECT_EQ(clear.mid(12 + tc.n), QByteArray(tc.N - 12 - tc.n, '\0'));

        c.DecryptByte(message);
        EXPECT_EQ(message, plain);
    }
}

TEST(clsEncryptMessageTest, HexFormIsUpperCaseAndReadInEitherCase) {
    clsEncrypt c;
    const QString hex = c.EncryptString(QStringLiteral("abc"), QString(), true);
    EXPECT_EQ(hex.size(), 32);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(hex).hasMatch()) << hex.toStdString();
    EXPECT_EQ(c.DecryptString(hex, QString(), true), QStringLiteral("abc"));
    EXPECT_EQ(c.DecryptString(hex.toLower(), QString(), true), QStringLiteral("abc"));

    // The non-hex form carries one character per byte.
    EXPECT_EQ(c.EncryptString(QStringLiteral("abcde"), QString(), false).size(), 24);
}

TEST(clsEncryptMessageTest, OddLastHexDigitIsOneByte) {
    clsEncrypt c;
    const QString hex = c.EncryptString(QStringLiteral("abc"), QString(), true);
    // 17 bytes: the two whole blocks are deciphered, the last byte (0x0A) stays and
    // nothing is removed.
    const QString out = c.DecryptString(hex + QLatin1Char('a'), QString(), true);
    ASSERT_EQ(out.size(), 17);
    EXPECT_EQ(out.at(16), QChar(0x0A));
    EXPECT_EQ(out.mid(12, 4), QStringLiteral("abc") + QChar(0));
}

TEST(clsEncryptMessageTest, TextsRoundTrip) {
    clsEncrypt c;
    const QString texts[] = {QString(), QStringLiteral("a"), QStringLiteral("Admin1234"), kThai,
                             QString(kThai).repeated(20)};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(c.DecryptString(c.EncryptString(text, QString(), true), QString(), true), text);
        clsEncrypt keyed;
        const QString withKey = keyed.EncryptString(text, QStringLiteral("กุญแจ"), true);
        EXPECT_EQ(clsEncrypt().DecryptString(withKey, QStringLiteral("กุญแจ"), true), text);
    }
}

TEST(clsEncryptMessageTest, EachEncryptionDiffersButBothDecrypt) {
    clsEncrypt c;
    const QString a = c.EncryptString(kThai, QString(), true);
    const QString b = c.EncryptString(kThai, QString(), true);
    EXPECT_NE(a, b);
    EXPECT_EQ(c.DecryptString(a, QString(), true), kThai);
    EXPECT_EQ(c.DecryptString(b, QString(), true), kThai);
}

TEST(clsEncryptMessageTest, DamagedInputDecryptsToGarbageWithoutError) {
    clsEncrypt c;
    const QString plain = QStringLiteral("secret-ข้อมูล");
    const QString hex = c.EncryptString(plain, QString(), true);
    QString flipped = hex;
    flipped[0] = flipped[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');

    const QString damaged[] = {
        flipped,                                             // header block altered
        hex.left(hex.size() - 2),                            // one byte short of a block
        hex.left(16),                                        // one block, no length
        QStringLiteral("DEADBEEF"),                          // shorter than a block
        QStringLiteral("00112233445566778899AABBCCDDEEFF"),  // unrelated value
        QStringLiteral("not hex at all!!"),
    };
    for (const QString& text : damaged) {
        SCOPED_TRACE(text.toStdString());
        QString out;
        EXPECT_NO_THROW(out = c.DecryptString(text, QString(), true));
        EXPECT_NE(out, plain);
    }
    // With the wrong key as well.
    QString out;
    EXPECT_NO_THROW(out = clsEncrypt().DecryptString(hex, QStringLiteral("wrong"), true));
    EXPECT_NE(out, plain);

    // A bad size descriptor leaves the whole message deciphered, header included.
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    bytes.append(QByteArray::fromHex(QByteArray(hex.right(16).toLatin1())));  // one more block
    c.DecryptByte(bytes);
    EXPECT_EQ(bytes.size(), QByteArray::fromHex(hex.toLatin1()).size() + 8);
}

TEST(clsEncryptMessageTest, CheckedDecipherTakesOnlyWholeMessages) {
    const QString plains[] = {QString(), QStringLiteral("pass1234"), kThai};
    for (const QString& plain : plains) {
        const QString hex = clsEncrypt().EncryptString(plain, QString(), true);
        QString out = QStringLiteral("untouched");
        EXPECT_TRUE(clsEncrypt().decryptHexChecked(hex, QString(), &out)) << hex.toStdString();
        EXPECT_EQ(out, plain);
        EXPECT_TRUE(clsEncrypt().decryptHexChecked(hex.toLower(), QString(), &out));
    }
    QString out;
    ASSERT_TRUE(clsEncrypt().decryptHexChecked(QStringLiteral("5CB6F0E3C4E0B28EA12CDC1B9595D203DF7BE06E0B674EA1"),
                                               QString(), &out));
    EXPECT_EQ(out, QStringLiteral("pass1234"));

    const QString hex = clsEncrypt().EncryptString(QStringLiteral("secret"), QString(), true);
    QString flipped = hex;
    flipped[0] = flipped[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const QString refused[] = {
        QString(),
        flipped,                                             // header block altered: length no longer fits
        hex.left(hex.size() - 2),                            // not whole blocks
        hex.left(16),                                        // one block, no room for the header
        hex + hex.right(16),                                 // a block too many
        QStringLiteral("00112233445566778899AABBCCDDEEFF"),  // unrelated value
        QStringLiteral("not hex at all!!not hex at all!!"),
        QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"),
    };
    for (const QString& text : refused) {
        SCOPED_TRACE(text.toStdString());
        QString plain = QStringLiteral("untouched");
        EXPECT_FALSE(clsEncrypt().decryptHexChecked(text, QString(), &plain));
        EXPECT_EQ(plain, QStringLiteral("untouched"));
    }
}

// ---------------------------------------------------------------------------
// Key schedule

TEST(clsEncryptKeyTest, KeysChainOnTheBoxesInForce) {
    const QString A = QStringLiteral("alpha-key"), B = QStringLiteral("กุญแจบี");
    clsEncrypt aThenB, bAlone, aOnce, aTwice;
    aThenB.Key(A);
    aThenB.Key(B);
    bAlone.Key(B);
    EXPECT_NE(fingerprint(aThenB), fingerprint(bAlone));

    aOnce.Key(A);
    aTwice.Key(A);
    aTwice.Key(A);
    EXPECT_EQ(fingerprint(aOnce), fingerprint(aTwice));
    EXPECT_NE(fingerprint(aOnce), fingerprint(clsEncrypt()));

    // The operations apply their key argument the same way: twice is once.
    clsEncrypt viaOps;
    viaOps.EncryptString(QStringLiteral("x"), A, true);
    const QString second = viaOps.EncryptString(QStringLiteral("y"), A, true);
    EXPECT_EQ(fingerprint(viaOps), fingerprint(aOnce));
    EXPECT_EQ(aOnce.DecryptString(second, QString(), true), QStringLiteral("y"));
}

TEST(clsEncryptKeyTest, KeyBytesRepeatOverSeventyTwo) {
    struct Same {
        QString a;
        QString b;
    };
    const QString k72 = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!@#$%^&*()");
    ASSERT_EQ(k72.size(), 72);
    const Same cases[] = {
        {k72, k72 + QStringLiteral("anything after the 72nd byte")},
        {QStringLiteral("ก"), QString(72, QChar(0x0E01))},
        {QStringLiteral("abc"), QStringLiteral("abc").repeated(24)},
    };
    for (const Same& s : cases) {
        SCOPED_TRACE(s.a.toStdString());
        clsEncrypt a, b;
        a.Key(s.a);
        b.Key(s.b);
        EXPECT_EQ(fingerprint(a), fingerprint(b));
    }
    clsEncrypt c71, c72;
    c71.Key(k72.left(71));
    c72.Key(k72);
    EXPECT_NE(fingerprint(c71), fingerprint(c72));
}

TEST(clsEncryptKeyTest, EmptyKey) {
    clsEncrypt fresh;
    EXPECT_NO_THROW(fresh.Key(QString()));
    EXPECT_EQ(fingerprint(fresh), fingerprint(clsEncrypt()));

    // After a key, an empty one fails and the earlier schedule stays in force.
    clsEncrypt keyed, reference;
    keyed.Key(QStringLiteral("abc"));
    reference.Key(QStringLiteral("abc"));
    EXPECT_THROW(keyed.Key(QString()), SvError);
    EXPECT_EQ(fingerprint(keyed), fingerprint(reference));

    // An empty key argument to an operation keeps the schedule in force.
    const QString hex = keyed.EncryptString(QStringLiteral("z"), QString(), true);
    EXPECT_EQ(reference.DecryptString(hex, QString(), true), QStringLiteral("z"));
    EXPECT_THROW(keyed.KeyBytes(QByteArray()), SvError);
}

// ---------------------------------------------------------------------------
// Progress

TEST(clsEncryptProgressTest, RaisedOncePerPercentUpToHundred) {
    clsEncrypt c;
    std::vector<int> seen;
    QObject::connect(&c, &clsEncrypt::Progress, [&](int p) { seen.push_back(p); });

    // 63,988 bytes make 8,000 blocks: every whole percent is reached by some block.
    QByteArray data(64000 - 12, 'x');
    c.EncryptByte(data);
    std::vector<int> all(101);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(seen, all);

    seen.clear();
    c.DecryptByte(data);
    EXPECT_EQ(seen, all);
    EXPECT_EQ(data, QByteArray(64000 - 12, 'x'));

    // Two blocks: 0 after the first, 50 after the second, then 100.
    seen.clear();
    QByteArray empty;
    c.EncryptByte(empty);
    EXPECT_EQ(seen, (std::vector<int>{0, 50, 100}));

    // A damaged message gets no final 100.
    seen.clear();
    QByteArray garbage = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    c.DecryptByte(garbage);
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.back(), 100);
}

// ---------------------------------------------------------------------------
// Files

class clsEncryptFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir dir;
    clsEncrypt c;
};

TEST_F(clsEncryptFileTest, RoundTripsIncludingEmptyFile) {
    const QByteArray contents[] = {QByteArray(), QByteArray("plain text\r\n"), QByteArray(5000, '\xA1')};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.size());
        ASSERT_TRUE(writeAll(path("in.bin"), content));
        ASSERT_TRUE(c.EncryptFile(path("in.bin"), path("enc.bin"), true, QStringLiteral("k")));
        const qint64 N = (content.size() + 12 + 7) / 8 * 8;
        EXPECT_EQ(QFileInfo(path("enc.bin")).size(), N);
        ASSERT_TRUE(clsEncrypt().DecryptFile(path("enc.bin"), path("dec.bin"), true, QStringLiteral("k")));
        EXPECT_EQ(readAll(path("dec.bin")), content);
    }
}

TEST_F(clsEncryptFileTest, RefusesMissingInputAndExistingTargetWithoutOverwrite) {
    EXPECT_FALSE(c.EncryptFile(path("missing.bin"), path("out.bin"), true));
    EXPECT_FALSE(QFileInfo::exists(path("out.bin")));

    ASSERT_TRUE(writeAll(path("in.bin"), "new"));
    ASSERT_TRUE(writeAll(path("out.bin"), "keep me"));
    EXPECT_FALSE(c.EncryptFile(path("in.bin"), path("out.bin"), false));
    EXPECT_FALSE(c.DecryptFile(path("in.bin"), path("out.bin"), false));
    EXPECT_EQ(readAll(path("out.bin")), QByteArray("keep me"));
}

TEST_F(clsEncryptFileTest, OverwriteReplacesLongerTargetWhole) {
    ASSERT_TRUE(writeAll(path("in.bin"), "abc"));
    ASSERT_TRUE(writeAll(path("out.bin"), QByteArray(1000, 'z')));
    ASSERT_TRUE(c.EncryptFile(path("in.bin"), path("out.bin"), true));
    EXPECT_EQ(QFileInfo(path("out.bin")).size(), 16);
    ASSERT_TRUE(c.DecryptFile(path("out.bin"), path("back.bin"), false));
    EXPECT_EQ(readAll(path("back.bin")), QByteArray("abc"));
}

TEST_F(clsEncryptFileTest, InPlace) {
    const QByteArray content("ข้อความ in place");
    ASSERT_TRUE(writeAll(path("f.bin"), content));
    ASSERT_TRUE(c.EncryptFile(path("f.bin"), path("f.bin"), true));
    EXPECT_NE(readAll(path("f.bin")), content);
    EXPECT_EQ(QFileInfo(path("f.bin")).size(), (content.size() + 12 + 7) / 8 * 8);
    ASSERT_TRUE(c.DecryptFile(path("f.bin"), path("f.bin"), true));
    EXPECT_EQ(readAll(path("f.bin")), content);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("f.bin")});
}

TEST_F(clsEncryptFileTest, FailedWriteLeavesInputIntact) {
    ASSERT_TRUE(writeAll(path("in.bin"), "precious"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QStringList before = entries();

    // Target folder missing; target an existing folder.
    EXPECT_FALSE(c.EncryptFile(path("in.bin"), path("nowhere/out.bin"), true));
    EXPECT_FALSE(c.EncryptFile(path("in.bin"), path("folder"), true));
    EXPECT_EQ(readAll(path("in.bin")), QByteArray("precious"));
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
    EXPECT_EQ(entries(), before);  // no half-written or temporary file left
}

TEST_F(clsEncryptFileTest, FailedInPlaceWriteInReadOnlyFolderLeavesFileIntact) {
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
    const QString sub = path("ro");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ro")));
    const QString file = sub + QStringLiteral("/f.bin");
    ASSERT_TRUE(writeAll(file, "precious"));
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(c.EncryptFile(file, file, true));
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readAll(file), QByteArray("precious"));
    EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("f.bin")});
}
