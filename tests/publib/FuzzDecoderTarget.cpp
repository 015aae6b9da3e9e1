// libFuzzer entry for the block decoder (built only with QUARNPUB_LIBFUZZER and clang).
#include "ZipCoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Feeds the input to DecodeBlock and aborts when a rule is broken, which the fuzzer records as a
// crash. A refused input is a normal outcome.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[quarnpub::kBlockSize]);
    int n = 0;
    // Cutting the input at 100000 bytes keeps the conversion to int within range.
    const auto status = quarnpub::DecodeBlock(data, int(size > 100000 ? 100000 : size), out.get(), &n);
    if (status == quarnpub::DecodeStatus::Ok && (n < 0 || n > quarnpub::kBlockSize))
        std::abort();
    // Whatever decoded must code and decode back to itself.
    if (status == quarnpub::DecodeStatus::Ok && n > 0) {
        // The new coding need not equal the input, since different codings may decode alike; only
        // the decoded bytes are compared.
        std::unique_ptr<std::uint8_t[]> coded(new std::uint8_t[quarnpub::kMaxCodedSize]);
        quarnpub::BlockEncoder enc;
        const int c = enc.EncodeBlock(out.get(), n, coded.get());
        std::unique_ptr<std::uint8_t[]> back(new std::uint8_t[quarnpub::kBlockSize]);
        int m = 0;
        if (quarnpub::DecodeBlock(coded.get(), c, back.get(), &m) != quarnpub::DecodeStatus::Ok || m != n)
            std::abort();
        for (int i = 0; i < n; ++i)
            if (back[i] != out[i])
                std::abort();
    }
    return 0;
}
