/*
 * Hides Nettle's hashing context behind a pointer, so that users of the class need not include
 * Nettle; pieces fed in order hash as one run.
 */
#include "history/store/file_digest.h"

#include <nettle/sha2.h>

namespace kelvara {

struct Sha256::State {
    sha256_ctx context;
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    sha256_init(&m_state->context);
}

// Defaulted here, where State is complete, because unique_ptr must delete it.
Sha256::~Sha256() = default;

void Sha256::Feed(std::string_view bytes) {
    sha256_update(&m_state->context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
}

std::string Sha256::HexDigest() {
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&m_state->context, SHA256_DIGEST_SIZE, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0xf];
    }
    return text;
}

}  // namespace kelvara
