// Ed25519 signatures: keys that could verify made-up signatures are refused, and a signature has exactly
// one form that verifies.
#include <QByteArray>
#include <gtest/gtest.h>

#include "platform/signing.h"

namespace SigningTest {

// Two digits make one byte, so a 32-byte key needs 64 digits; fromHex skips characters that are
// not hex digits, and a typo would shorten the key.
QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The identity point as R and 0 as S: it verifies for any message under the identity key.
QByteArray MadeUpSignature()
{
    // R fills the first 32 bytes and S the last 32. Numbers are little-endian, so a 1 in byte 0
    // encodes y = 1.
    QByteArray signature(Ed25519SignatureSize, '\0');
    signature[0] = 1;
    return signature;
}

TEST(TSigning, KeysThatCouldVerifyMadeUpSignaturesAreRefused)
{
    struct TCase {
        const char *Name;
        QByteArray Key;
        // A piece of the expected problem text; rewording those messages can break this test.
        const char *Problem;
    };
    const TCase cases[] = {
        {"all zero (a point of order 4)", QByteArray(32, '\0'), "small order"},
        {"the identity", Hex("0100000000000000000000000000000000000000000000000000000000000000"), "small order"},
        {"the point of order 2", Hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"), "small order"},
        {"the identity written with y = p + 1", Hex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"), "canonical"},
        {"y = p", Hex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"), "canonical"},
        {"x = 0 with its sign set", Hex("0100000000000000000000000000000000000000000000000000000000000080"), "canonical"},
        {"31 bytes", QByteArray(31, '\x11'), "32 bytes"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString problem = Ed25519PublicKeyProblem(c.Key);
        EXPECT_TRUE(problem.contains(QLatin1String(c.Problem))) << problem.toStdString();
        // Verification must refuse the key by itself, without relying on the caller to ask for its
        // problem first.
        EXPECT_FALSE(Ed25519Verify(c.Key, "any text at all", MadeUpSignature()));
    }
    // An ordinary key must pass, or a check that refuses everything would satisfy the cases above.
    const TEd25519KeyPair pair = MakeEd25519KeyPair();
    EXPECT_EQ(Ed25519PublicKeyProblem(pair.PublicKey), QString());
}

TEST(TSigning, OnlyTheCanonicalScalarVerifies)
{
    const TEd25519KeyPair pair = MakeEd25519KeyPair();
    const QByteArray message = "the covered text";
    const std::optional<QByteArray> signature = Ed25519Sign(pair.Seed, message);
    ASSERT_TRUE(signature.has_value());
    EXPECT_TRUE(Ed25519Verify(pair.PublicKey, message, *signature));
    // S + the group order, little-endian: the same signature for the curve arithmetic.
    const QByteArray order = Hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    QByteArray malleated = *signature;
    int carry = 0;
    // Adds byte by byte from the lowest, carrying upwards: 0xed + 0x20 = 0x10d stores 0x0d and
    // carries 1. The uint8_t casts keep bytes from 0x80 up from being added as negative numbers.
    for (int i = 0; i < 32; ++i) {
        const int sum = uint8_t(malleated.at(32 + i)) + uint8_t(order.at(i)) + carry;
        malleated[32 + i] = char(sum & 0xff);
        carry = sum >> 8;
    }
    ASSERT_EQ(carry, 0);
    // Clear top three bits mean a sum below 2^253, so a look at those bits alone would let it
    // through; the refusal has to come from comparing S with the group order.
    ASSERT_EQ(uint8_t(malleated.at(63)) & 0xe0, 0) << "the sum must still look like a scalar";
    EXPECT_FALSE(Ed25519ScalarIsCanonical(malleated));
    EXPECT_FALSE(Ed25519Verify(pair.PublicKey, message, malleated));
}

} // namespace SigningTest
