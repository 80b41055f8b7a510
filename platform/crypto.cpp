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

// Shared by both directions: OFB XORs the data with a key stream, so enciphering and deciphering are one
// operation.
QByteArray CipherWithTexts(const QByteArray &data, const QString &ivText, const QString &keyText)
{
    const QByteArray ivBytes = ivText.toUtf8();
    if (ivBytes.size() < IvSize)
        return QByteArray();
    const QString effectiveKeyText = keyText.isEmpty() ? DefaultKeyText() : keyText;
    return TwofishOfb(data, Sha256Digest(effectiveKeyText.toUtf8()), ivBytes.left(IvSize));
}

bool IsBase64Letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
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

QByteArray TwofishOfb(const QByteArray &data, const QByteArray &key, const QByteArray &iv)
{
    if (iv.size() != CryptoImpl::IvSize)
        return QByteArray();
    try {
        std::unique_ptr<Botan::StreamCipher> cipher = Botan::StreamCipher::create("OFB(Twofish)");
        if (!cipher || !cipher->valid_keylength(static_cast<size_t>(key.size())))
            return QByteArray();
        cipher->set_key(reinterpret_cast<const uint8_t *>(key.constData()), static_cast<size_t>(key.size()));
        cipher->set_iv(reinterpret_cast<const uint8_t *>(iv.constData()), static_cast<size_t>(iv.size()));
        QByteArray result = data;
        cipher->cipher1(reinterpret_cast<uint8_t *>(result.data()), static_cast<size_t>(result.size()));
        return result;
    } catch (const std::exception &) {
        // Botan reports every failure by an exception; the callers expect an empty result.
        return QByteArray();
    }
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

std::optional<QByteArray> DecodeBase64(const QString &text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\r' || c == u'\n' || c == u' ' || c == u'\t')
            continue;
        if (c > 0x7F)
            return std::nullopt;
        compact.append(static_cast<char>(c));
    }
    if (compact.size() % 4 != 0)
        return std::nullopt;
    // Padding may only close the last group: "xx==" or "xxx=".
    qsizetype padding = 0;
    while (padding < 2 && padding < compact.size() && compact.at(compact.size() - 1 - padding) == '=')
        ++padding;
    for (qsizetype i = 0; i < compact.size() - padding; ++i)
        if (!CryptoImpl::IsBase64Letter(compact.at(i)))
            return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return decoded.decoded;
}
