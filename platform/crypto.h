#pragma once
/** @file crypto.h The text cipher of plan bodies and packages (Twofish-256 in OFB mode), digests and Base64.
 *
 *  Texts and bytes: the cipher works on bytes. Callers turn a text into bytes as UTF-8 (the plan body is
 *  UTF-8 text) and turn the deciphered bytes back with QString::fromUtf8. The key text and the vector text
 *  are themselves taken as their UTF-8 bytes.
 *
 *  The cipher only keeps plan files from being read as plain text; it carries no integrity check. MD5 is
 *  offered for the text routines that ask for it, but is never the only check of anything downloaded:
 *  verify downloads with Sha256Digest. */
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/** Key of "kavroplan.conf" whose value is the default key text, used when a cipher call gets an empty
 *  key text. */
inline constexpr const char *DefaultKeyTextConfigKey = "DefaultKeyText";

/** Returns the default key text: the "DefaultKeyText" setting of "kavroplan.conf", else the built-in text. */
QString DefaultKeyText();

/** Enciphers the bytes with Twofish-256 in OFB mode over the whole text.
 *  The key is the SHA-256 digest of the key text's UTF-8 bytes, or of DefaultKeyText() when keyText is
 *  empty; the 16-byte initialisation vector is the first 16 bytes of the vector text's UTF-8 form.
 *  @return bytes of the same length as the text; empty on any failure (a vector text shorter than 16
 *  bytes, a cipher error). */
QByteArray EncryptText(const QByteArray &text, const QString &ivText, const QString &keyText);

/** Deciphers bytes made by EncryptText with the same vector and key rules; OFB is its own inverse.
 *  @return bytes of the same length as the data; empty on any failure. */
QByteArray DecryptText(const QByteArray &data, const QString &ivText, const QString &keyText);

/** Deciphers (or enciphers: OFB is its own inverse) `size` bytes where they are, with the key and
 *  vector rules of DecryptText, so that a large plan body is never copied.
 *  @return false on any failure, which leaves the bytes as they were */
bool CipherBytesInPlace(char *data, qsizetype size, const QString &ivText, const QString &keyText);

/** Applies Twofish in OFB mode with raw key bytes and vector: XORs the data with the key stream.
 *  @param key 16, 24 or 32 bytes
 *  @param iv exactly 16 bytes
 *  @return bytes of the data's length; empty on a wrong key or vector size or a cipher error. */
QByteArray TwofishOfb(const QByteArray &data, const QByteArray &key, const QByteArray &iv);

/** Returns the MD5 digest of the text's UTF-8 bytes as 32 upper-case hexadecimal digits. */
QString Md5Text(const QString &text);

/** Returns the 32-byte SHA-256 digest of the bytes. */
QByteArray Sha256Digest(const QByteArray &data);

/** Returns standard Base64 of the bytes: "+" and "/" alphabet, "=" padding, no line breaks;
 *  4 × ceil(size / 3) characters. */
QString Base64OfBuffer(const QByteArray &data);
/** Returns the number of characters standard Base64 makes of that many bytes. */
constexpr qsizetype Base64EncodedSize(qsizetype dataSize)
{
    return (dataSize + 2) / 3 * 4;
}
/** Writes standard Base64 of the bytes (as Base64OfBuffer) into `out`, which has room for
 *  Base64EncodedSize(data.size()) characters; a large body is encoded straight into the file's bytes. */
void EncodeBase64Into(QByteArrayView data, char *out);

/** Decodes standard Base64; line breaks, blanks and tabs between the characters are skipped.
 *  @return the bytes, or nothing when the text holds any other character outside the alphabet, misplaced
 *  padding or a length that is no whole number of groups. */
std::optional<QByteArray> DecodeBase64(const QString &text);
/** DecodeBase64 of text given as bytes (a byte outside ASCII is outside the alphabet). */
std::optional<QByteArray> DecodeBase64Bytes(QByteArrayView text);

/** How much of a Base64 text DecodeBase64Prefix decoded. */
struct TBase64Prefix {
    qsizetype Size = 0; ///< bytes written
    bool Whole = true;  ///< the whole text was valid Base64 (DecodeBase64 would accept it)
};
/** Returns the most bytes DecodeBase64Prefix writes for a text of that many characters. */
constexpr qsizetype Base64DecodedBound(qsizetype textSize)
{
    return textSize / 4 * 3 + 3;
}
/**
 * Decodes Base64 in one pass into `out`, which has room for Base64DecodedBound(text.size()) bytes.
 * Line breaks, blanks and tabs are skipped. A text that is valid as a whole decodes whole; any other
 * text decodes the whole groups of letters before its first character that is no Base64 letter
 * (padding included), so that a damaged text gives what came before the damage.
 */
TBase64Prefix DecodeBase64Prefix(QByteArrayView text, char *out);
