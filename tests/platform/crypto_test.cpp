/*
 * Checks the encryption, digest and Base64 functions against known answers, round trips and
 * refused input. TwofishOfb is tested on raw keys and vectors, and then serves as the reference
 * for EncryptText and DecryptText, which derive both from texts. Those text tests need a data
 * folder of their own, because an empty key text falls back on a value from the settings file. The
 * Base64 tests compare with fixed vectors and with Qt's own coder.
 */
#include "platform/crypto.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/platform/scoped_env.h"

namespace CryptoTest {

// Takes digits of either case. QByteArray::fromHex skips characters that are not hex digits, so a
// typing error gives a shorter array and no failure here.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Twofish-256 known answers from the algorithm's published table of iterated encryptions: with the
// all-zero key, E(0) and E(E(0)). With a zero vector these are the first two OFB key stream blocks.
const char *const ZeroKeyBlock1 = "57FF739D4DC92C1BD7FC01700CC8216F";
const char *const ZeroKeyBlock2 = "D43BB7556EA32E46F2A282B7D45B4E0D";

} // namespace CryptoTest

// Each test gets a data folder of its own, so that a "kavroplan.conf" of another test is never seen.
class CryptoTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DataRoot.isValid());
        Env.Set("KAVROPLAN_DATA_DIR", DataRoot.path().toUtf8());
    }

    QTemporaryDir DataRoot;
    PlatformTest::TScopedEnv Env;
};

TEST(TwofishOfb, MatchesKnownAnswers)
{
    using CryptoTest::Hex;
    const QByteArray zeroKeyStream = Hex(CryptoTest::ZeroKeyBlock1) + Hex(CryptoTest::ZeroKeyBlock2);
    const QByteArray plain = "Kavroplan: 1/10 mm, every piece!"; // 32 bytes
    // The expected cipher text is made by hand, without the cipher: the first byte is 'K' (4B) XOR
    // 57 = 1C.
    QByteArray xored(32, '\0');
    for (int i = 0; i < 32; ++i)
        xored[i] = static_cast<char>(plain[i] ^ zeroKeyStream[i]);

    struct Case {
        const char *name;
        QByteArray key, iv, data, expected;
    };
    // The partial case has 20 bytes, one full block and four bytes of the next. Its result must
    // have 20 bytes too, as OFB needs no padding.
    const Case cases[] = {
        {"zero key and vector, two blocks of zeros", QByteArray(32, '\0'), QByteArray(16, '\0'),
         QByteArray(32, '\0'), zeroKeyStream},
        {"text XORed with the key stream", QByteArray(32, '\0'), QByteArray(16, '\0'), plain, xored},
        {"partial last block", QByteArray(32, '\0'), QByteArray(16, '\0'), plain.left(20), xored.left(20)},
        // Third row of the table: key = E(0) followed by 16 zero bytes, block = E(E(0)).
        {"non-zero key and vector", Hex(CryptoTest::ZeroKeyBlock1) + QByteArray(16, '\0'),
         Hex(CryptoTest::ZeroKeyBlock2), QByteArray(16, '\0'), Hex("90AFE91BB288544F2C32DC239B2635E6")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray out = TwofishOfb(c.data, c.key, c.iv);
        EXPECT_EQ(out.toHex().toStdString(), c.expected.toHex().toStdString());
        EXPECT_EQ(TwofishOfb(out, c.key, c.iv), c.data) << "OFB is its own inverse";
    }
}

TEST(TwofishOfb, WrongKeyOrVectorSizeGivesEmpty)
{
    // With 40 bytes of data a successful run would return 40 bytes, so an empty result can only
    // mean refusal. Each call has one wrong size and keeps the other valid.
    const QByteArray data(40, 'x');
    EXPECT_TRUE(TwofishOfb(data, QByteArray(15, 'k'), QByteArray(16, 'v')).isEmpty());
    EXPECT_TRUE(TwofishOfb(data, QByteArray(33, 'k'), QByteArray(16, 'v')).isEmpty());
    EXPECT_TRUE(TwofishOfb(data, QByteArray(32, 'k'), QByteArray(15, 'v')).isEmpty());
    EXPECT_TRUE(TwofishOfb(data, QByteArray(32, 'k'), QByteArray(17, 'v')).isEmpty());
}

// The key is the SHA-256 of the key text ("abc" has the published digest below) and the vector the first
// 16 bytes of the vector text.
TEST_F(CryptoTextTest, KeyIsTheDigestOfTheKeyTextAndVectorItsFirstSixteenBytes)
{
    const QByteArray abcDigest = CryptoTest::Hex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    const QByteArray plain = QStringLiteral("BB|[0;0][1200;0]\r\nPREF|JLim=0.5\r\n\u00C4\u00DF").toUtf8();
    const QByteArray expected = TwofishOfb(plain, abcDigest, QByteArray("0123456789abcdef"));
    // If TwofishOfb refused its input, the expected text would be empty and could match an equally
    // empty result below.
    ASSERT_EQ(expected.size(), plain.size());

    // The vector text has 21 characters here and 16 in the decryption below; both must give the
    // same vector, so "EXTRA" has no effect.
    const QByteArray cipher = EncryptText(plain, QStringLiteral("0123456789abcdefEXTRA"), QStringLiteral("abc"));
    EXPECT_EQ(cipher.toHex().toStdString(), expected.toHex().toStdString());
    EXPECT_EQ(DecryptText(cipher, QStringLiteral("0123456789abcdef"), QStringLiteral("abc")), plain);
    EXPECT_NE(DecryptText(cipher, QStringLiteral("0123456789abcdef"), QStringLiteral("abd")), plain);
}

TEST_F(CryptoTextTest, RoundTripKeepsEveryLength)
{
    const QString iv = QStringLiteral("fixed vector text for plans");
    // The lengths lie around the 16-byte block (15, 16, 17, 31) and one past 64 KiB.
    for (const int length : {1, 15, 16, 17, 31, 1000, 65537}) {
        SCOPED_TRACE(length);
        QByteArray plain(length, '\0');
        // The step 7 is odd, so the pattern runs through all 256 byte values before it repeats.
        // The zero byte at index 219 would expose code that takes the data for a C string.
        for (int i = 0; i < length; ++i)
            plain[i] = static_cast<char>((i * 7 + 3) & 0xFF);
        for (const QString &key : {QString(), QStringLiteral("package key")}) {
            const QByteArray cipher = EncryptText(plain, iv, key);
            EXPECT_EQ(cipher.size(), plain.size());
            // For the one-byte text this needs a first key stream byte other than 0. The result is
            // the same on each run, but a new vector text or default key could miss it by chance,
            // once in 256.
            EXPECT_NE(cipher, plain);
            EXPECT_EQ(DecryptText(cipher, iv, key), plain);
        }
    }
}

TEST_F(CryptoTextTest, EmptyKeyTextUsesTheDefaultKeyTextSetting)
{
    const QByteArray plain = "V=2.0.2\r\n\r\nTLES=1\r\n";
    const QString iv = QStringLiteral("0123456789abcdef");
    EXPECT_EQ(EncryptText(plain, iv, QString()), EncryptText(plain, iv, DefaultKeyText()));

    // Taken while the folder has no settings file yet, to compare with the result after the
    // setting is written.
    const QByteArray builtInCipher = EncryptText(plain, iv, QString());
    QFile conf(DataRoot.filePath(QStringLiteral("kavroplan.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("DefaultKeyText=abc\n");
    // Closing flushes the buffered line to disk; DefaultKeyText would otherwise read an empty
    // file.
    conf.close();
    EXPECT_EQ(DefaultKeyText(), QStringLiteral("abc"));
    const QByteArray abcDigest = CryptoTest::Hex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    // The vector text has exactly 16 ASCII characters, so its UTF-8 bytes can serve as the raw
    // vector.
    EXPECT_EQ(EncryptText(plain, iv, QString()), TwofishOfb(plain, abcDigest, iv.toUtf8()));
    EXPECT_NE(EncryptText(plain, iv, QString()), builtInCipher);
}

TEST_F(CryptoTextTest, ShortVectorTextGivesEmpty)
{
    const QByteArray data = "some plan text";
    // The second text has 15 characters, one too few: a short vector text is refused, not filled
    // up.
    for (const QString &iv : {QString(), QStringLiteral("0123456789abcde")}) {
        SCOPED_TRACE(iv.toStdString());
        EXPECT_TRUE(EncryptText(data, iv, QStringLiteral("k")).isEmpty());
        EXPECT_TRUE(DecryptText(data, iv, QString()).isEmpty());
    }
}

TEST(Md5Text, MatchesTheStandardSuiteInUpperCase)
{
    // The 62-character text leaves no room in its 64-byte block for MD5's padding and length, and
    // the 80-character text is longer than one block, so both need a second one.
    const struct {
        QString text;
        const char *digest;
    } cases[] = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("a"), "0CC175B9C0F1B6A831C399E269772661"},
        {QStringLiteral("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        {QStringLiteral("message digest"), "F96B697D7CB7938D525A2F31AAF161D0"},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), "C3FCD3D76192E4007DFB496CCA67E13B"},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {QStringLiteral("1234567890").repeated(8), "57EDF4A22BE3C955AC49DA2E2107B67A"},
        {QStringLiteral("\u00E4"), "8419B71C87A225A2C70B50486FBEE545"}, // its UTF-8 bytes C3 A4
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Md5Text(c.text).toStdString(), c.digest);
    }
}

TEST(Sha256Digest, MatchesPublishedDigests)
{
    // toHex writes lower case, hence the digests in lower case here.
    EXPECT_EQ(Sha256Digest(QByteArray()).toHex(),
              QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(Sha256Digest("abc").toHex(),
              QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    // The bytes FB FF BF split into the values 62, 63, 62, 63, which pins "+" and "/" as the last
    // two letters. The array with a zero byte needs its explicit length, or it would end before
    // that byte.
    const struct {
        QByteArray data;
        const char *text;
    } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {QByteArray("\xFB\xFF\xBF"), "+/+/"},
        {QByteArray("\x00\xFF", 2), "AP8="},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64OfBuffer(c.data).toStdString(), c.text);
        const std::optional<QByteArray> decoded = DecodeBase64(QString::fromLatin1(c.text));
        // Empty text must give an empty array and not nullopt, which is kept for bad text.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.data);
    }
    const QString longText = Base64OfBuffer(QByteArray(3000, 'z'));
    // 3000 bytes are 1000 groups of three, each giving four letters: 4000 without padding or line
    // breaks.
    EXPECT_EQ(longText.size(), 4000);
    EXPECT_FALSE(longText.contains(QLatin1Char('\n')));
}

TEST(Base64, DecodeSkipsLineBreaksAndRefusesBadText)
{
    const std::optional<QByteArray> wrapped = DecodeBase64(QStringLiteral("Zm9v\r\nYmFy\r\n"));
    ASSERT_TRUE(wrapped.has_value());
    EXPECT_EQ(*wrapped, QByteArray("foobar"));

    // Among these are missing padding ("Zg=", "Zm9vYmE"), text after padding, padding with too few
    // letters before it, and the URL-safe letters "-" and "_".
    for (const char *bad : {"Zg=", "Zm9vYmE", "Zm9v!mFy", "Zg==Zm9v", "Z===", "====", "Zm-_", "Zm9\x01"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DecodeBase64(QString::fromLatin1(bad)).has_value());
    }
    EXPECT_FALSE(DecodeBase64(QStringLiteral("Zm9v\u00C4mFy")).has_value());
}

// A text valid as a whole decodes whole; any other decodes the whole groups before its first damage.
TEST(TBase64Prefix, DecodesWholeTextsAndWhatComesBeforeDamage)
{
    struct Case {
        const char *name;
        QByteArray text;
        QByteArray bytes;
        bool whole;
    } cases[] = {
        {"empty", "", "", true},
        {"groups", "Zm9vYmFy", "foobar", true},
        {"two padded", "Zm9vYg==", "foob", true},
        {"one padded", "Zm9vYmE=", "fooba", true},
        {"blanks and line breaks", " Zm9v\r\nYmE=\t\n", "fooba", true},
        {"open group", "Zm9vYmE", "foo", false},
        {"padding too short", "Zm9vYg=", "foo", false},
        {"padding too long", "Zm9vYmE==", "foo", false},
        {"padding after a full group", "Zm9v==", "foo", false},
        {"letters after padding", "Zm9vYg==Zm9v", "foo", false},
        {"damage in the middle", "Zm9v*YmFy", "foo", false},
        {"byte outside ASCII", "Zm9v\xC3\xA4YmFy", "foo", false},
        {"damage inside a group", "Zm9vYm*Fy", "foo", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // DecodeBase64Prefix gets a bare pointer and no capacity, so the buffer must be sized with
        // Base64DecodedBound first. Bytes past Size stay uninitialized, which is why only the left
        // part is compared.
        QByteArray out(Base64DecodedBound(c.text.size()), Qt::Uninitialized);
        const TBase64Prefix decoded = DecodeBase64Prefix(c.text, out.data());
        EXPECT_EQ(out.left(decoded.Size), c.bytes);
        EXPECT_EQ(decoded.Whole, c.whole);
        // The all-or-nothing decoder must agree with Whole: for "Zm9vYmE" the prefix form gives
        // "foo" with Whole false, and this one gives no value.
        EXPECT_EQ(DecodeBase64Bytes(c.text).has_value(), c.whole);
        // Qt's decoder skips invalid characters by default and would read on past the damage, so
        // it is a fair comparison only for whole texts.
        if (c.whole) {
            EXPECT_EQ(QByteArray::fromBase64(c.text), c.bytes);
        }
    }
}

// Encoding into a buffer gives Qt's Base64 for every length of the last group.
TEST(Base64, EncodesIntoABufferAsQtEncodes)
{
    QByteArray data;
    for (int n = 0; n < 40; ++n) {
        SCOPED_TRACE(n);
        // The buffer has exactly the promised size and is compared in full, so a size too large or
        // a byte left unwritten can show up as a difference.
        QByteArray out(Base64EncodedSize(data.size()), Qt::Uninitialized);
        EncodeBase64Into(data, out.data());
        EXPECT_EQ(out, data.toBase64());
        // One byte more each round takes the length through 0 to 39, and so through last groups of
        // one, two and three bytes. The values run 200, 237, 18 and on, cut to 8 bits; those above
        // 127 would expose sign extension.
        data += char(n * 37 + 200);
    }
}

