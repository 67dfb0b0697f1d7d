// The SHA-256 of a file's bytes, fed piece by piece, for the imports record. Knows nothing of
// what the bytes mean.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kelvara {

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Feed(std::string_view bytes);
    // 64 lowercase hexadecimal digits; the digest starts again afterwards.
    std::string HexDigest();

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace kelvara
