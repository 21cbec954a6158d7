/*
 * Checks that password hashing gives Argon2id text that verifies the exact password and rejects
 * near misses and damaged texts. The tests draw on one shared list of plain and stored pairs,
 * built on first use, so each can run alone or in any order. Entry 0 is the ASCII password that
 * the altered texts start from and entry 1 the Thai one, so the order of the list matters.
 */
#include "core/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

struct Hashed {
    QString plain;
    QString stored;
};

// Hashing is slow by design: make each hash once for the whole program.
const std::vector<Hashed>& hashes() {
    static const std::vector<Hashed> made = [] {
        std::vector<Hashed> out;
        for (const QString& p : {QStringLiteral("Admin1234"), QStringLiteral("รหัสผ่านไทย๑๒"), QString()})
            out.push_back({p, makePassword(p)});
        return out;
    }();
    return made;
}

}  // namespace

TEST(PasswordHashTest, MakesArgon2idText) {
    for (const Hashed& h : hashes()) {
        EXPECT_TRUE(h.stored.startsWith(QStringLiteral("$argon2id$"))) << h.stored.toStdString();
        // Every text contains the empty string, so this check would fail for the empty password.
        if (!h.plain.isEmpty()) {
            EXPECT_FALSE(h.stored.contains(h.plain));
        }
    }
}

TEST(PasswordHashTest, VerifiesOnlyTheRightPassword) {
    for (const Hashed& h : hashes()) {
        SCOPED_TRACE(h.plain.toStdString());
        EXPECT_TRUE(verifyPassword(h.stored, h.plain));
        // For Admin1234 these are the password with a space added, Admin123 and admin1234.
        const QString wrong[] = {h.plain + QLatin1Char(' '), h.plain.left(h.plain.size() - 1), h.plain.toLower()};
        // A variant can equal the password: Thai letters have no lower case, and the empty
        // password stays empty when cut or lowered.
        for (const QString& w : wrong)
            if (w != h.plain) {
                EXPECT_FALSE(verifyPassword(h.stored, w)) << w.toStdString();
            }
    }
    // Thai text is hashed as UTF-8: a look-alike in another form does not pass.
    EXPECT_FALSE(verifyPassword(hashes()[1].stored, QStringLiteral("รหัสผ่านไทย12")));
}

TEST(PasswordHashTest, TwoHashesOfOnePasswordDiffer) {
    const QString again = makePassword(hashes()[0].plain);
    EXPECT_NE(again, hashes()[0].stored);
    EXPECT_TRUE(verifyPassword(again, hashes()[0].plain));
}

TEST(PasswordHashTest, EmptyOrGarbageStoredTextNeverVerifies) {
    const QString good = hashes()[0].stored;
    QString altered = good;
    // The last character is left alone because final Base64 bits may be unused; swapping to A, or
    // to B where A stands, always changes the text.
    altered[altered.size() - 2] = altered[altered.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    const QString bad[] = {
        QString(),
        QStringLiteral("garbage"),
        QStringLiteral("$argon2id$"),
        good.left(good.size() / 2),
        altered,
        good + QStringLiteral("ก"),
        good + QString(200, QLatin1Char('x')),
        QStringLiteral("41DDF1A0E0D7A83C6B1A1C2F3E4D5A6B"),  // an old cipher text
    };
    for (const QString& stored : bad) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_FALSE(verifyPassword(stored, hashes()[0].plain));
        // An empty stored text must not match an empty password either.
        EXPECT_FALSE(verifyPassword(stored, QString()));
    }
}

TEST(PasswordHashTest, TellsOurHashesFromOtherTexts) {
    for (const Hashed& h : hashes()) EXPECT_TRUE(isPasswordHash(h.stored)) << h.stored.toStdString();
    const QString good = hashes()[0].stored;
    // The argon2i text is well formed but of another variant, so finding an Argon2 name is not
    // enough.
    const QString others[] = {
        QString(),
        QStringLiteral("Admin1234"),
        QStringLiteral("5CB6F0E3C4E0B28EA12CDC1B9595D203DF7BE06E0B674EA1"),  // an old cipher text
        QStringLiteral("$argon2id$"),
        QStringLiteral("$argon2i$v=19$m=4096,t=3,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNo"),
        good.left(good.size() / 2),
        good + QStringLiteral("ก"),
    };
    for (const QString& stored : others) EXPECT_FALSE(isPasswordHash(stored)) << stored.toStdString();
}
