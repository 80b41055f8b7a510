#pragma once
/** @file signing.h Ed25519 signatures (the pure scheme) over short byte texts (a large text is signed by
 *  its digest): checking public keys and signatures strictly, and for the packer and tests making a key
 *  pair and signing with a private key they hold. The program itself keeps public keys only. */
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/** Sizes of the raw key, digest and signature bytes. */
inline constexpr qsizetype Ed25519PublicKeySize = 32;
inline constexpr qsizetype Ed25519SeedSize = 32;
inline constexpr qsizetype Ed25519SignatureSize = 64;

/** A key pair: the 32-byte private seed and the 32-byte public key. */
struct TEd25519KeyPair {
    QByteArray Seed;
    QByteArray PublicKey;
};

/** Makes a new key pair from the system's random source. */
TEd25519KeyPair MakeEd25519KeyPair();

/** Returns the public key of a 32-byte private seed; none when the seed has another size. */
std::optional<QByteArray> Ed25519PublicKeyOf(const QByteArray &seed);

/** What is wrong with a public key, or an empty text for a key that may verify signatures: 32 bytes, the
 *  canonical encoding of a curve point, and a point of the prime-order group (a point of small order
 *  such as the identity, or one with a small-order part, would let made-up signatures verify). */
QString Ed25519PublicKeyProblem(const QByteArray &publicKey);

/** Returns whether the signature's scalar is canonical (below the group order); the same signature
 *  with the order added would verify as well. */
bool Ed25519ScalarIsCanonical(const QByteArray &signature);

/** Signs the message with the private seed; none when the seed has the wrong size. */
std::optional<QByteArray> Ed25519Sign(const QByteArray &seed, QByteArrayView message);

/** Returns whether the 64-byte signature is the public key's signature of exactly this message. A key with
 *  a problem, a non-canonical scalar or a wrong size verifies nothing. */
bool Ed25519Verify(const QByteArray &publicKey, QByteArrayView message, const QByteArray &signature);
