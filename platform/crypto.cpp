/** @file crypto.cpp Twofish-256 OFB through Botan; MD5, SHA-256 and Base64 through Qt. */
#include "platform/crypto.h"

#include <cstdint>
#include <exception>

#include <QCryptographicHash>

#include <botan/stream_cipher.h>

#include "platform/config.h"

namespace CryptoImpl {

const int IvSize = 16;

// Used when neither the caller nor "kavroplan.conf" gives a key text. It only has to be the same for
// writing and reading; it protects nothing.
const char *const BuiltInDefaultKeyText = "Kavroplan plan body default key text";

// Each byte's value as a Base64 letter (0–63), or one of these marks.
constexpr uint8_t Pad = 64, Blank = 65, Other = 66;

struct TBase64Table {
    uint8_t Value[256];
    constexpr TBase64Table() : Value()
    {
        for (uint8_t &v : Value)
            v = Other;
        const char *letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (uint8_t i = 0; i < 64; ++i)
            Value[uint8_t(letters[i])] = i;
        Value[uint8_t('=')] = Pad;
        for (char c : {'\r', '\n', ' ', '\t'})
            Value[uint8_t(c)] = Blank;
    }
};
constexpr TBase64Table Base64Table;

// The key from the key text (or the default key text) and the vector from the vector text; false
// when the vector text is too short.
bool CipherKeyAndVector(const QString &ivText, const QString &keyText, QByteArray &key, QByteArray &iv)
{
    const QByteArray ivBytes = ivText.toUtf8();
    if (ivBytes.size() < IvSize)
        return false;
    const QString effectiveKeyText = keyText.isEmpty() ? DefaultKeyText() : keyText;
    key = Sha256Digest(effectiveKeyText.toUtf8());
    iv = ivBytes.left(IvSize);
    return true;
}

bool TwofishOfbOnBytes(uint8_t *data, size_t size, const QByteArray &key, const QByteArray &iv)
{
    if (iv.size() != IvSize)
        return false;
    try {
        std::unique_ptr<Botan::StreamCipher> cipher = Botan::StreamCipher::create("OFB(Twofish)");
        if (!cipher || !cipher->valid_keylength(static_cast<size_t>(key.size())))
            return false;
        cipher->set_key(reinterpret_cast<const uint8_t *>(key.constData()), static_cast<size_t>(key.size()));
        cipher->set_iv(reinterpret_cast<const uint8_t *>(iv.constData()), static_cast<size_t>(iv.size()));
        cipher->cipher1(data, size);
        return true;
    } catch (const std::exception &) {
        // Botan reports every failure by an exception; the callers expect a plain failure.
        return false;
    }
}

// Shared by both directions: OFB XORs the data with a key stream, so enciphering and deciphering are one
// operation.
QByteArray CipherWithTexts(const QByteArray &data, const QString &ivText, const QString &keyText)
{
    QByteArray key, iv;
    if (!CipherKeyAndVector(ivText, keyText, key, iv))
        return QByteArray();
    return TwofishOfb(data, key, iv);
}

} // namespace CryptoImpl

QString DefaultKeyText()
{
    return ConfigText(QLatin1String(DefaultKeyTextConfigKey),
                      QLatin1String(CryptoImpl::BuiltInDefaultKeyText));
}

QByteArray EncryptText(const QByteArray &text, const QString &ivText, const QString &keyText)
{
    return CryptoImpl::CipherWithTexts(text, ivText, keyText);
}

QByteArray DecryptText(const QByteArray &data, const QString &ivText, const QString &keyText)
{
    return CryptoImpl::CipherWithTexts(data, ivText, keyText);
}

bool CipherBytesInPlace(char *data, qsizetype size, const QString &ivText, const QString &keyText)
{
    QByteArray key, iv;
    if (size < 0 || !CryptoImpl::CipherKeyAndVector(ivText, keyText, key, iv))
        return false;
    // Nothing is written before the cipher is set up, so a failure leaves the bytes as they were.
    return CryptoImpl::TwofishOfbOnBytes(reinterpret_cast<uint8_t *>(data), static_cast<size_t>(size), key, iv);
}

QByteArray TwofishOfb(const QByteArray &data, const QByteArray &key, const QByteArray &iv)
{
    QByteArray result = data;
    if (!CryptoImpl::TwofishOfbOnBytes(reinterpret_cast<uint8_t *>(result.data()), static_cast<size_t>(result.size()),
                                       key, iv))
        return QByteArray();
    return result;
}

QString Md5Text(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QByteArray Sha256Digest(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QString Base64OfBuffer(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

void EncodeBase64Into(QByteArrayView data, char *out)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto *p = reinterpret_cast<const uint8_t *>(data.data());
    const qsizetype n = data.size();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3, out += 4) {
        const uint32_t bits = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        out[0] = Letters[bits >> 18];
        out[1] = Letters[(bits >> 12) & 63];
        out[2] = Letters[(bits >> 6) & 63];
        out[3] = Letters[bits & 63];
    }
    if (i < n) {
        const uint32_t bits = uint32_t(p[i]) << 16 | (i + 1 < n ? uint32_t(p[i + 1]) << 8 : 0);
        out[0] = Letters[bits >> 18];
        out[1] = Letters[(bits >> 12) & 63];
        out[2] = i + 1 < n ? Letters[(bits >> 6) & 63] : '=';
        out[3] = '=';
    }
}

std::optional<QByteArray> DecodeBase64(const QString &text)
{
    // Only ASCII can be Base64; the Latin-1 form of the text is then its bytes.
    for (const QChar ch : text)
        if (ch.unicode() > 0x7F)
            return std::nullopt;
    return DecodeBase64Bytes(text.toLatin1());
}

std::optional<QByteArray> DecodeBase64Bytes(QByteArrayView text)
{
    QByteArray bytes(Base64DecodedBound(text.size()), Qt::Uninitialized);
    const TBase64Prefix decoded = DecodeBase64Prefix(text, bytes.data());
    if (!decoded.Whole)
        return std::nullopt;
    bytes.truncate(decoded.Size);
    return bytes;
}

// Groups of four letters become three bytes as they arrive; the first character that is neither a
// letter nor a blank ends the letters. The text is whole when nothing but blanks follows the letters,
// or when exactly the padding that closes the last group ("xx==", "xxx=") and blanks follow them.
TBase64Prefix DecodeBase64Prefix(QByteArrayView text, char *out)
{
    using namespace CryptoImpl;
    const auto *p = reinterpret_cast<const uint8_t *>(text.data());
    const qsizetype n = text.size();
    qsizetype o = 0;
    uint32_t bits = 0;
    int letters = 0; // letters of the open group
    qsizetype i = 0;
    for (; i < n; ++i) {
        const uint8_t v = Base64Table.Value[p[i]];
        if (v < Pad) {
            bits = (bits << 6) | v;
            if (++letters == 4) {
                out[o] = char(bits >> 16);
                out[o + 1] = char(bits >> 8);
                out[o + 2] = char(bits);
                o += 3;
                letters = 0;
                bits = 0;
            }
        } else if (v != Blank) {
            break;
        }
    }
    const TBase64Prefix groups{o, false};
    if (i == n)
        return letters == 0 ? TBase64Prefix{o, true} : groups;
    if (Base64Table.Value[p[i]] != Pad || letters < 2)
        return groups;
    const int padding = 4 - letters;
    int seen = 0;
    for (; i < n; ++i) {
        const uint8_t v = Base64Table.Value[p[i]];
        if (v == Blank)
            continue;
        if (v != Pad || ++seen > padding)
            return groups;
    }
    if (seen != padding)
        return groups;
    if (letters == 2) {
        out[o++] = char(bits >> 4);
    } else {
        out[o++] = char(bits >> 10);
        out[o++] = char(bits >> 2);
    }
    return TBase64Prefix{o, true};
}
