#pragma once
/** @file binary_record.h Field-by-field little-endian packing of the fixed-size binary records the
 *  program stores (settings, plan-preference defaults): one field list serves writing and reading. */
#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/check.h"

/** Encodes and decodes texts in the 8-bit code page the stored records use (Windows-1252; Latin-1
 *  where the converter is missing). Characters the code page lacks become "?". */
namespace RecordCodePage {

inline QByteArray Encode(const QString &text)
{
    QStringEncoder encoder("windows-1252");
    if (!encoder.isValid())
        return text.toLatin1();
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    // Some character has no byte in the code page: encode one character at a time.
    bytes.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QStringEncoder single("windows-1252");
        const QByteArray one = single.encode(QStringView(text).mid(i, length));
        bytes += single.hasError() || one.isEmpty() ? QByteArray("?") : one;
        i += length - 1;
    }
    return bytes;
}

inline QString Decode(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace RecordCodePage

/** Appends fields to a record image, little-endian, without gaps. */
class TRecordWriter {
public:
    void U8(uint8_t v) { Bytes.append(char(v)); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void I32(int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    /** A short string: one length byte, then `capacity` bytes of which the first "length" carry
     *  the text in the record code page; the text is cut to `capacity` bytes, the rest are zeros. */
    void ShortString(const QString &text, int capacity)
    {
        QByteArray bytes = RecordCodePage::Encode(text).left(capacity);
        U8(uint8_t(bytes.size()));
        Bytes.append(bytes);
        Bytes.append(QByteArray(capacity - bytes.size(), '\0'));
    }

    QByteArray Bytes; ///< the record image so far

private:
    // Plain byte copies: the build hosts are little-endian, as the stored format is.
    void Raw(const void *v, int size) { Bytes.append(static_cast<const char *>(v), size); }
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "stored records are little-endian");

/** Reads fields in order from a record image. A field whose stored form is invalid (a Boolean byte
 *  other than 0 and 1, a short string longer than its capacity) leaves the target as it was, so a
 *  target that holds the default keeps it. */
class TRecordReader {
public:
    explicit TRecordReader(const QByteArray &bytes) : Bytes(bytes) {}

    void U8(uint8_t &v)
    {
        Need(1);
        v = uint8_t(Bytes.at(Offset++));
    }
    void Bool(bool &v)
    {
        Need(1);
        const uint8_t b = uint8_t(Bytes.at(Offset++));
        if (b <= 1)
            v = b == 1;
    }
    void U16(uint16_t &v) { Raw(&v, 2); }
    void I32(int32_t &v) { Raw(&v, 4); }
    void F32(float &v) { Raw(&v, 4); }
    void ShortString(QString &text, int capacity)
    {
        Need(1 + capacity);
        const int length = uint8_t(Bytes.at(Offset));
        if (length <= capacity)
            text = RecordCodePage::Decode(Bytes.mid(Offset + 1, length));
        Offset += 1 + capacity;
    }

    int Offset = 0; ///< bytes consumed so far

private:
    // The caller hands in a whole record image; running past it is a programming error.
    void Need(int size) { KAVRO_CHECK(Offset + size <= Bytes.size(), "record image too short"); }
    void Raw(void *v, int size)
    {
        Need(size);
        std::memcpy(v, Bytes.constData() + Offset, size);
        Offset += size;
    }
    QByteArray Bytes;
};
