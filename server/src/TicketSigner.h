#pragma once
// The server's Ed25519 key pair: signs new tickets and checks the signature of tickets sent back.

#include <string>

#include "Ticket.h"

class TicketSigner {
public:
    // A new random key pair.
    TicketSigner();
    // The pair from its secret key (64 bytes as hex, as Secret() gives it); throws std::runtime_error when it
    // is not one.
    explicit TicketSigner(const std::string& secretHex);

    // The secret key as hex, for the database.
    [[nodiscard]] std::string Secret() const;
    // The public key, URL-safe base-64, for anyone checking a ticket.
    [[nodiscard]] std::string PublicKey() const;
    void Sign(Ticket& ticket) const;
    [[nodiscard]] bool Verify(const Ticket& ticket) const;

private:
    std::string public_;
    std::string secret_;
};
