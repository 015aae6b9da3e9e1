// The staging file that carries a folder through an archive: one entry per file, its size,
// its name in 80 bytes and its bytes, with no count and no end mark.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace quarnpub {

constexpr int kStagingNameSize = 80;
constexpr int kStagingHeaderSize = 4 + kStagingNameSize;

// Reads until max bytes or the end of the device; -1 on a read error.
qint64 readFull(QIODevice &device, char *data, qint64 max);

// A file name as a staging entry stores it: GBK, cut to 80 bytes, padded with blanks.
QByteArray storedFileName(const QString &name);
// The name a stored entry is restored under, or an empty text when it is no plain file
// name (empty, ".", "..", a separator or a zero byte in it): such a name could leave the
// destination folder.
QString restoredFileName(const QByteArray &stored);

// Where the entries of a staging file go.
class StagingSink {
public:
    virtual ~StagingSink() = default;
    // The device that receives the entry's bytes, or nullptr when it cannot be created.
    virtual QIODevice *create(const QString &name) = 0;
    // Ends the entry; complete is false when it was abandoned. False when the device could
    // not be written whole.
    virtual bool finish(QIODevice *device, bool complete) = 0;
};

enum StagingResult {
    StagingOk = 0,
    StagingDamaged = -2, // an entry runs past the end, a negative size, a bad name
    StagingCannotCreate = -10,
    StagingShortWrite = -12
};

// Reads the entries of a staging file one by one into the sink. *failedName receives the
// name of the entry that failed.
int readStaging(QIODevice &staging, StagingSink &sink, QString *failedName = nullptr);

} // namespace quarnpub
