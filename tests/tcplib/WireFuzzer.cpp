// libFuzzer entry for long runs by hand: the frame and record readers and the check of
// announced names, on any bytes.
#include "FileNames.h"
#include "Wire.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace tellan;
    const char *bytes = reinterpret_cast<const char *>(data);
    FileFrame frame = FileFrame::read(bytes, size);
    if (frame.header().size() > kFrameHeaderSize)
        std::abort();
    (void)frame.code();
    (void)frame.size();
    if (std::optional<QString> name = saveNameFromAnnounce(frame.field('#'))) {
        if (name->contains('/') || name->contains('\\') || name->contains(':') || *name == QLatin1String("..")
            || *name == QLatin1String("."))
            std::abort();
    }
    std::string text = commandText(bytes, size);
    if (text.size() > size)
        std::abort();
    std::size_t total = 0;
    forEachReceiverFrame(std::string_view(bytes, size), [&](std::string_view piece) { total += piece.size(); });
    if (total != size)
        std::abort();
    return 0;
}
