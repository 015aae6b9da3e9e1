// libFuzzer entry for the staging reader (built only with QUARNPUB_LIBFUZZER and clang).
#include "ZipStaging.h"

#include <QBuffer>
#include <cstdlib>
#include <memory>

namespace {

// Stands in for the target folder: it keeps nothing, and aborts on an empty name, a slash or a dot
// name, which could lead outside that folder.
class NullSink : public quarnpub::StagingSink {
public:
    QIODevice *create(const QString &name) override
    {
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String("."))
            std::abort();
        // The sink owns the buffer; the pointer handed out is valid until finish() or the next
        // create().
        m_buffer = std::make_unique<QBuffer>();
        m_buffer->open(QIODevice::WriteOnly);
        return m_buffer.get();
    }
    bool finish(QIODevice *, bool) override
    {
        m_buffer.reset();
        return true;
    }

private:
    std::unique_ptr<QBuffer> m_buffer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    NullSink sink;
    // The result is ignored because damaged input is expected here; a crash or an abort is what
    // counts.
    quarnpub::readStaging(device, sink);
    return 0;
}
