/*
 * Makes Ed25519 keys, signs and verifies through Botan, and puts its own checks in front of the
 * library's verification. Ed25519Verify tests the sizes, then the key and the signature's scalar,
 * before Botan sees any of them. The key check decodes the point with its own BigInt arithmetic
 * modulo the field prime and multiplies it by fixed numbers to learn its order. Its verdicts are
 * kept in one table that threads share under a mutex.
 */
#include "platform/signing.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <botan/bigint.h>
#include <botan/ed25519.h>
#include <botan/numthry.h>
#include <botan/pubkey.h>
#include <botan/system_rng.h>

namespace SigningImpl {

using Botan::BigInt;

const uint8_t *Bytes(QByteArrayView data)
{
    return reinterpret_cast<const uint8_t *>(data.data());
}

// Null stands for a seed of the wrong size, so callers test the result before using the key.
std::unique_ptr<Botan::Ed25519_PrivateKey> PrivateKeyOf(const QByteArray &seed)
{
    if (seed.size() != Ed25519SeedSize)
        return nullptr;
    const Botan::secure_vector<uint8_t> secret(Bytes(seed), Bytes(seed) + seed.size());
    return std::make_unique<Botan::Ed25519_PrivateKey>(secret);
}

QByteArray ToBytes(const std::vector<uint8_t> &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<qsizetype>(data.size()));
}

// ---- the curve, for checking public keys (slow, plain affine arithmetic; keys are few) -------------

const BigInt &FieldPrime()
{
    static const BigInt p = BigInt::power_of_2(255) - 19;
    return p;
}

// The prime order of the base point's group. The whole curve has eight times as many points, hence
// the tests with 8 and with this number in KeyProblem.
const BigInt &GroupOrder()
{
    static const BigInt l = BigInt::power_of_2(252) + BigInt("27742317777372353535851937790883648493");
    return l;
}

BigInt Reduce(const BigInt &x)
{
    return x % FieldPrime();
}

// The prime is added before subtracting so that the value stays non-negative for a non-negative a:
// Minus(0, 1) gives p - 1.
BigInt Minus(const BigInt &a, const BigInt &b)
{
    return Reduce(a + FieldPrime() - Reduce(b));
}

BigInt Inverse(const BigInt &x)
{
    return Botan::inverse_mod(Reduce(x), FieldPrime());
}

const BigInt &CurveD()
{
    // d = -121665 / 121666
    static const BigInt d = Reduce((FieldPrime() - 121665) * Inverse(BigInt(121666)));
    return d;
}

struct TPoint {
    BigInt X;
    BigInt Y;
    bool IsIdentity() const { return X.is_zero() && Y == 1; }
};

// The twisted Edwards sum (a = -1); complete, since d is not a square.
TPoint Add(const TPoint &a, const TPoint &b)
{
    const BigInt t = Reduce(CurveD() * Reduce(a.X * b.X) * Reduce(a.Y * b.Y));
    const BigInt x = Reduce(Reduce(a.X * b.Y + a.Y * b.X) * Inverse(t + 1));
    const BigInt y = Reduce(Reduce(a.Y * b.Y + a.X * b.X) * Inverse(Minus(BigInt(1), t)));
    return {x, y};
}

// Double and add from the highest bit down, starting at the identity (0, 1), which is also the
// result for k = 0. For k = 8 (binary 1000) the first round yields the point itself and the next
// three double it.
TPoint Multiply(const TPoint &point, const BigInt &k)
{
    TPoint result{BigInt(0), BigInt(1)};
    for (size_t bit = k.bits(); bit-- > 0;) {
        result = Add(result, result);
        if (k.get_bit(bit))
            result = Add(result, point);
    }
    return result;
}

QString KeyProblem(const QByteArray &key)
{
    if (key.size() != Ed25519PublicKeySize)
        return QStringLiteral("not 32 bytes");
    // Little-endian y with the sign of x in the top bit.
    uint8_t bigEndian[32];
    // BigInt reads the highest byte first, so the key is reversed: its byte 31, with the sign bit,
    // lands in bigEndian[0].
    for (int i = 0; i < 32; ++i)
        bigEndian[i] = static_cast<uint8_t>(key.at(31 - i));
    const bool sign = (bigEndian[0] & 0x80) != 0;
    // The sign bit has to go before y is built, or it would count as 2^255.
    bigEndian[0] &= 0x7f;
    const BigInt y(bigEndian, sizeof bigEndian);
    const BigInt &p = FieldPrime();
    // A y from p to 2^255 - 1 would be a second spelling of y - p; p + 1, for example, would stand
    // for 1.
    if (y >= p)
        return QStringLiteral("not the canonical encoding of a point");
    const BigInt y2 = Reduce(y * y);
    // The curve equation -x² + y² = 1 + d·x²·y² solved for x².
    const BigInt w = Reduce(Minus(y2, BigInt(1)) * Inverse(CurveD() * y2 + 1));
    // As p leaves 5 when divided by 8, this power squares to w or to -w whenever w is a square. In
    // the second case a factor whose square is -1 repairs it; if that fails too, w has no root.
    BigInt x = Botan::power_mod(w, (p + 3) / 8, p);
    if (Reduce(x * x) != w) {
        const BigInt rootOfMinusOne = Botan::power_mod(BigInt(2), (p - 1) / 4, p);
        x = Reduce(x * rootOfMinusOne);
        if (Reduce(x * x) != w)
            return QStringLiteral("not a point of the curve");
    }
    // Zero is its own negative, so a set sign bit would be a second encoding of the same point.
    if (x.is_zero() && sign)
        return QStringLiteral("not the canonical encoding of a point");
    // p is odd, so x and p - x differ in their lowest bit, and the sign bit picks one of them.
    if (x.get_bit(0) != sign)
        x = p - x;
    const TPoint point{x, y};
    // Needed besides the next test, because the identity times the group order is still the
    // identity.
    if (Multiply(point, BigInt(8)).IsIdentity())
        return QStringLiteral("a point of small order");
    if (!Multiply(point, GroupOrder()).IsIdentity())
        return QStringLiteral("a point with a small-order part");
    return QString();
}

} // namespace SigningImpl

TEd25519KeyPair MakeEd25519KeyPair()
{
    Botan::System_RNG rng;
    const Botan::Ed25519_PrivateKey key(rng);
    const Botan::secure_vector<uint8_t> &secret = key.get_private_key();
    TEd25519KeyPair pair;
    // Botan's private key holds the seed followed by the public key; the first 32 bytes are the
    // seed.
    pair.Seed = QByteArray(reinterpret_cast<const char *>(secret.data()), Ed25519SeedSize);
    pair.PublicKey = SigningImpl::ToBytes(key.get_public_key());
    return pair;
}

std::optional<QByteArray> Ed25519PublicKeyOf(const QByteArray &seed)
{
    const auto key = SigningImpl::PrivateKeyOf(seed);
    if (!key)
        return std::nullopt;
    return SigningImpl::ToBytes(key->get_public_key());
}

QString Ed25519PublicKeyProblem(const QByteArray &publicKey)
{
    // Checking a key costs a few hundred field inversions: each key is checked once.
    static std::mutex guard;
    static std::map<QByteArray, QString> checked;
    const std::lock_guard<std::mutex> lock(guard);
    const auto found = checked.find(publicKey);
    if (found != checked.end())
        return found->second;
    QString problem;
    try {
        problem = SigningImpl::KeyProblem(publicKey);
    } catch (const std::exception &) {
        problem = QStringLiteral("not a key");
    }
    // Bad verdicts are kept as well. Once 256 keys are stored, nothing is evicted and further keys
    // are checked anew at each call.
    if (checked.size() < 256)
        checked.emplace(publicKey, problem);
    return problem;
}

bool Ed25519ScalarIsCanonical(const QByteArray &signature)
{
    if (signature.size() != Ed25519SignatureSize)
        return false;
    uint8_t bigEndian[32];
    // The scalar is the second half of the signature, bytes 32 to 63, lowest byte first.
    for (int i = 0; i < 32; ++i)
        bigEndian[i] = static_cast<uint8_t>(signature.at(63 - i));
    return Botan::BigInt(bigEndian, sizeof bigEndian) < SigningImpl::GroupOrder();
}

std::optional<QByteArray> Ed25519Sign(const QByteArray &seed, QByteArrayView message)
{
    try {
        const auto key = SigningImpl::PrivateKeyOf(seed);
        if (!key)
            return std::nullopt;
        Botan::System_RNG rng;
        Botan::PK_Signer signer(*key, rng, "Pure");
        return SigningImpl::ToBytes(signer.sign_message(SigningImpl::Bytes(message),
                                                        static_cast<size_t>(message.size()), rng));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool Ed25519Verify(const QByteArray &publicKey, QByteArrayView message, const QByteArray &signature)
{
    // Keys of a wrong size stop here and take no place in the table of checked keys.
    if (publicKey.size() != Ed25519PublicKeySize || signature.size() != Ed25519SignatureSize)
        return false;
    // The library checks neither the key (the identity or another point of small order verifies made-up
    // signatures) nor that the scalar is below the group order (the scalar plus the order verifies too).
    if (!Ed25519PublicKeyProblem(publicKey).isEmpty() || !Ed25519ScalarIsCanonical(signature))
        return false;
    try {
        const Botan::Ed25519_PublicKey key(SigningImpl::Bytes(publicKey), static_cast<size_t>(publicKey.size()));
        Botan::PK_Verifier verifier(key, "Pure");
        return verifier.verify_message(SigningImpl::Bytes(message), static_cast<size_t>(message.size()),
                                       SigningImpl::Bytes(signature), static_cast<size_t>(signature.size()));
    } catch (const std::exception &) {
        return false;
    }
}
