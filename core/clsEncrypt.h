#pragma once
// Blowfish (64-bit blocks, 16 rounds) in cipher-block-chaining mode, each message
// wrapped in a 12-byte header: two random values and the message length.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>

class clsEncrypt : public QObject {
    Q_OBJECT

public:
    // How the 1,024 initial S words are dealt across the four boxes. Suite is this
    // system's own dealing, on which every stored text depends; Published is the
    // algorithm's own order, kept for checking the cipher core against known answers.
    enum BoxArrangement { Suite, Published };

    explicit clsEncrypt(BoxArrangement arrangement = Suite, QObject* parent = nullptr);

    // Replaces byteArray by its enciphered message (header, bytes, zero padding).
    void EncryptByte(QByteArray& byteArray, const QString& Key = QString());
    QString EncryptString(const QString& Text, const QString& Key = QString(), bool OutputInHex = false);
    QString DecryptString(const QString& Text, const QString& Key = QString(), bool IsTextInHex = false);
    // Deciphers the hexadecimal text of one whole message (as EncryptString writes it in hex).
    // False, with plain untouched, when the text is no such message under the key: not hex,
    // not whole blocks, a length that does not fit, padding that is not zeros, or plain bytes
    // outside code page 874.
    bool decryptHexChecked(const QString& hexText, const QString& key, QString* plain);
    // Deciphers in place and shortens to the plain bytes. Reports no failure: a damaged
    // message is left in the state reached.
    void DecryptByte(QByteArray& byteArray, const QString& Key = QString());

    // Write-only key property: mixes the key into the boxes as they stand; nothing
    // happens when it equals the key last applied. An empty key after a non-empty one
    // throws SvError (the earlier schedule stays in force).
    void Key(const QString& New_Value);

    // The whole file is read, enciphered or deciphered, and written to a temporary file
    // beside OutFile that replaces OutFile only once complete. False on any failure,
    // which never touches InFile or an existing OutFile.
    bool EncryptFile(const QString& InFile, const QString& OutFile, bool Overwrite = false,
                     const QString& Key = QString());
    bool DecryptFile(const QString& InFile, const QString& OutFile, bool Overwrite = false,
                     const QString& Key = QString());

    // A key given as raw bytes (for bytes that code page 874 cannot express). Always
    // mixed in; the remembered key text is forgotten. An empty key throws SvError.
    void KeyBytes(const QByteArray& keyBytes);

    // One block with the schedule in force, no chaining.
    void EncipherBlock(quint32& L, quint32& R) const;
    void DecipherBlock(quint32& L, quint32& R) const;

signals:
    // 0..100, at most once per whole percent, from EncryptByte and DecryptByte.
    void Progress(int Percent);

private:
    class ProgressMeter;

    quint32 F(quint32 x) const;
    void mixKey(const QByteArray& keyBytes);
    void applyKey(const QString& key);
    bool transformFile(const QString& InFile, const QString& OutFile, bool Overwrite, const QString& key,
                       bool encipher);

    std::array<quint32, 18> m_P{};
    std::array<std::array<quint32, 256>, 4> m_S{};
    QString m_key;
};

// The program's shared instance, created on first use.
clsEncrypt& gobjEncrypt();
