/*
 * Signs tickets and checks their signatures with libsodium. Both keys are kept as raw bytes and
 * encoded only on the way out, and Sign and Verify both work on Ticket::Message(), so any change
 * to that text makes earlier signatures fail. Secrets::Init() runs in main before the first signer
 * is made.
 */
#include "TicketSigner.h"

#include <stdexcept>

#include <sodium.h>

#include "Secrets.h"

TicketSigner::TicketSigner() : public_(crypto_sign_PUBLICKEYBYTES, '\0'), secret_(crypto_sign_SECRETKEYBYTES, '\0') {
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(public_.data()),
                        reinterpret_cast<unsigned char*>(secret_.data()));
}

TicketSigner::TicketSigner(const std::string& secretHex) : public_(crypto_sign_PUBLICKEYBYTES, '\0') {
    const auto secret = Secrets::FromHex(secretHex);
    if (!secret || secret->size() != crypto_sign_SECRETKEYBYTES)
        throw std::runtime_error("the signing key kept in the database is damaged");
    // The size had to be checked first, since libsodium takes no length for keys. The public half
    // is worked out from the secret one, so only the secret needs storing.
    secret_ = *secret;
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(public_.data()),
                                 reinterpret_cast<const unsigned char*>(secret_.data()));
}

std::string TicketSigner::Secret() const {
    return Secrets::ToHex(secret_);
}

std::string TicketSigner::PublicKey() const {
    return Secrets::ToBase64(public_);
}

void TicketSigner::Sign(Ticket& ticket) const {
    const std::string message = ticket.Message();
    std::string sig(crypto_sign_BYTES, '\0');
    // No length is asked for: a detached Ed25519 signature has a fixed size.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(secret_.data()));
    ticket.sig = Secrets::ToBase64(sig);
}

bool TicketSigner::Verify(const Ticket& ticket) const {
    const auto sig = Secrets::FromBase64(ticket.sig);
    // The verify call reads crypto_sign_BYTES from the pointer whatever the string holds, so a
    // shorter signature must stop here.
    if (!sig || sig->size() != crypto_sign_BYTES) return false;
    const std::string message = ticket.Message();
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig->data()),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       reinterpret_cast<const unsigned char*>(public_.data())) == 0;
}
