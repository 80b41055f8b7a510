#pragma once
/** @file signing.h Ed25519 signatures (the pure scheme) over byte texts: verifying with a public key, and
 *  for the packer and tests making a key pair and signing with a private key they hold. The program
 *  itself keeps public keys only. */
#include <optional>

#include <QByteArray>
#include <QByteArrayView>

/** Sizes of the raw key and signature bytes. */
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

/** Signs the message with the private seed; none when the seed has the wrong size. */
std::optional<QByteArray> Ed25519Sign(const QByteArray &seed, QByteArrayView message);

/** Returns whether the 64-byte signature is the public key's signature of exactly this message. A key or
 *  signature of the wrong size, or a key that is no curve point, verifies nothing. */
bool Ed25519Verify(const QByteArray &publicKey, QByteArrayView message, const QByteArray &signature);
