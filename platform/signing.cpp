#include "platform/signing.h"

#include <exception>
#include <memory>
#include <vector>

#include <botan/ed25519.h>
#include <botan/pubkey.h>
#include <botan/system_rng.h>

namespace SigningImpl {

const uint8_t *Bytes(QByteArrayView data)
{
    return reinterpret_cast<const uint8_t *>(data.data());
}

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

} // namespace SigningImpl

TEd25519KeyPair MakeEd25519KeyPair()
{
    Botan::System_RNG rng;
    const Botan::Ed25519_PrivateKey key(rng);
    const Botan::secure_vector<uint8_t> &secret = key.get_private_key();
    TEd25519KeyPair pair;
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
    if (publicKey.size() != Ed25519PublicKeySize || signature.size() != Ed25519SignatureSize)
        return false;
    try {
        const Botan::Ed25519_PublicKey key(SigningImpl::Bytes(publicKey), static_cast<size_t>(publicKey.size()));
        Botan::PK_Verifier verifier(key, "Pure");
        return verifier.verify_message(SigningImpl::Bytes(message), static_cast<size_t>(message.size()),
                                       SigningImpl::Bytes(signature), static_cast<size_t>(signature.size()));
    } catch (const std::exception &) {
        // A key that is no curve point, or any other failure, verifies nothing.
        return false;
    }
}
