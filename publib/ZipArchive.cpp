#include "ZipArchive.h"

#include "PubFace.h"
#include "ZipCoder.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace quarnpub {

namespace {

constexpr int kHeaderSize = 12;
constexpr qint64 kCopyPiece = 64 * 1024;
constexpr qsizetype kPendingLimit = 1024 * 1024;

const QString kArchiveExt = QStringLiteral(".QRC");

void putInt32(char *at, qint32 value)
{
    qToLittleEndian<qint32>(value, at);
}

qint32 getInt32(const char *at)
{
    return qFromLittleEndian<qint32>(at);
}

// The header and the staging entries hold 32-bit sizes; a larger source keeps the low bits,
// which is what a reader compares.
qint32 sizeField(qint64 size)
{
    return qint32(quint32(quint64(size)));
}

int percentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return 100;
    return int(std::min<qint64>(100, done * 100 / total));
}

// Only a folder with the folder attribute alone is left out of a pack. A hidden, read-only or
// linked folder counts as a file, fails to open and ends the pack, as archives have always
// been made.
bool isPlainFolder(const QFileInfo &info)
{
    return info.isDir() && !info.isSymLink() && !info.fileName().startsWith(QLatin1Char('.')) && info.isWritable();
}

bool isTemporaryFolder(const QFileInfo &folder)
{
    const QString temp = QFileInfo(QDir::tempPath()).canonicalFilePath();
    return !temp.isEmpty() && folder.canonicalFilePath() == temp;
}

using Place = ArchiveFailure::Place;

// Keeps the first failure of a run, which is its cause; the system's words go to the log.
void noteFailure(ArchiveFailure &failure, Place place, const QString &path, mv::FileFault fault = mv::FileFault::None,
                 const QString &systemText = QString())
{
    if (failure.place != Place::None)
        return;
    failure = ArchiveFailure{place, fault, path, systemText};
    if (!systemText.isEmpty())
        qWarning().noquote() << "archive file failed:" << path << "-" << systemText;
}

// The failure of the last operation on the file.
void noteFile(ArchiveFailure &failure, Place place, const QFileDevice &file)
{
    const mv::FileFault fault = mv::fileFaultOf(file);
    noteFailure(failure, place, file.fileName(), fault == mv::FileFault::None ? mv::FileFault::Other : fault, file.errorString());
}

// The staging file takes its usual name in the temporary folder when that is free, else a
// name of its own, so that two packs at once (an exchange thread and a backup, or two
// programs) never write into one file. On failure *systemText holds why.
bool createStaging(QFile &file, QString *systemText)
{
    const QString dir = QDir::tempPath();
    file.setFileName(dir + QLatin1Char('/') + stagingFileName());
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    QTemporaryFile unique(dir + QStringLiteral("/QR$1998010119980101.XXXXXX.TMP"));
    unique.setAutoRemove(false);
    if (!unique.open()) {
        *systemText = unique.errorString();
        return false;
    }
    const QString name = unique.fileName();
    unique.close();
    file.setFileName(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    *systemText = file.errorString();
    return false;
}

// The staging file could not be made: the temporary folder says why.
void noteStagingFailure(ArchiveFailure &failure, const QString &systemText)
{
    const mv::FileFault fault = mv::fileFaultOfText(systemText);
    noteFailure(failure, Place::Temporary, QDir::tempPath(), fault, systemText);
}

// Removes the staging file however the call ends.
struct StagingGuard {
    QFile &file;
    bool active = false;
    ~StagingGuard()
    {
        if (active) {
            file.close();
            file.remove();
        }
    }
};

void damagedArchive()
{
    error(QStringLiteral("文件格式不对！"));
}

// ---------------------------------------------------------------------------------------
// Packing

class Packer {
public:
    int run(const QString &source, const QString &target, int volumeLimit, const QString &caption, int mode);
    ArchiveFailure failure;

private:
    int stageFolder(const QString &folder);
    int NextVolume();
    int EncodeBlock(int length);
    int FlushBlock(int codedLength);
    bool writePending();

    int m_mode = 0;
    qint64 m_processed = 0;
    int m_volume = 1;
    qint64 m_inVolume = 0;
    qint64 m_limit = 0;
    qint64 m_sourceSize = 0;
    QString m_volumeName;
    QFile m_volumeFile;
    QFile m_staging;
    bool m_stagingCreated = false;
    BlockEncoder m_encoder;
    // Coded blocks gather here and reach the volume a megabyte at a time, not one write a
    // block; the bytes written are the same.
    QByteArray m_pending;
    char m_block[kBlockSize];
    // Room for a volume header and the block's length in front of its coded bytes, so a
    // block leaves in one write.
    char m_record[kHeaderSize + 4 + kMaxCodedSize];
};

int Packer::run(const QString &source, const QString &target, int volumeLimit, const QString &caption, int mode)
{
    m_mode = mode;
    m_processed = 0;
    m_volume = 1;
    m_inVolume = 0;
    m_pending.clear();
    m_pending.reserve(kPendingLimit + kHeaderSize + 4 + kMaxCodedSize);

    StagingGuard staging{m_staging};
    QString sourcePath = source;
    if (mode == 1) {
        if (!QFileInfo(source).isDir()) {
            // A missing folder would pack into an empty archive and look like success.
            noteFailure(failure, Place::Source, source, mv::FileFault::Missing);
            notice(QStringLiteral("要备份文件不存在!"));
            return -1;
        }
        const int staged = stageFolder(source);
        staging.active = m_stagingCreated;
        if (staged != 0)
            return staged;
        sourcePath = m_staging.fileName();
    }

    m_volumeName = target + kArchiveExt;
    // A negative limit would start a volume before the first one holds anything.
    m_limit = qint64(std::max(volumeLimit, 0)) * 1000;
    const QFileInfo sourceInfo(sourcePath);
    m_sourceSize = sourceInfo.size();

    QFile in(sourcePath);
    if (sourceInfo.isDir() || !in.open(QIODevice::ReadOnly)) {
        if (sourceInfo.isDir())
            noteFailure(failure, Place::Source, sourcePath, mv::FileFault::Other);
        else
            noteFile(failure, Place::Source, in);
        notice(QStringLiteral("要备份文件不存在!"));
        return -1;
    }

    Progress progress(caption);
    if (isFloppyPath(target))
        notice(QStringLiteral("请放入第1张软盘进行备份..."));
    if (mode != 1 && QFileInfo::exists(m_volumeName) && !question(QStringLiteral("该文件已存在，是否覆盖?"))) {
        noteFailure(failure, Place::Declined, m_volumeName);
        return -4;
    }
    m_volumeFile.setFileName(m_volumeName);
    if (!m_volumeFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        noteFile(failure, Place::Target, m_volumeFile);
        notice(QStringLiteral("无法生成文件!"));
        return -2;
    }

    for (;;) {
        const qint64 got = readFull(in, m_block, kBlockSize);
        if (got < 0) {
            noteFile(failure, Place::Source, in);
            notice(QStringLiteral("要备份文件不存在!"));
            return -1;
        }
        if (got == 0)
            break;
        m_processed += got;
        progress.send(percentOf(m_processed, m_sourceSize));
        // Checked before each block, so a volume may pass the limit by up to one block.
        if (m_inVolume > m_limit) {
            const int next = NextVolume();
            if (next != 0)
                return next;
        }
        if (EncodeBlock(int(got)) != 0) {
            noteFile(failure, Place::Target, m_volumeFile);
            error(QStringLiteral("磁盘空间不够!"));
            return -3;
        }
    }
    in.close();
    if (!writePending()) {
        noteFile(failure, Place::Target, m_volumeFile);
        error(QStringLiteral("磁盘空间不够!"));
        return -3;
    }
    m_volumeFile.close();
    progress.close();
    return 0;
}

int Packer::stageFolder(const QString &folder)
{
    QString systemText;
    if (!createStaging(m_staging, &systemText)) {
        noteStagingFailure(failure, systemText);
        error(QStringLiteral("无法生成临时文件!"));
        return -10;
    }
    m_stagingCreated = true;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                             QDir::Name | QDir::IgnoreCase);
    const QString ownStaging = QFileInfo(m_staging.fileName()).absoluteFilePath();
    std::unique_ptr<char[]> piece(new char[kCopyPiece]);
    for (const QFileInfo &info : entries) {
        // Packing the temporary folder itself must not pack the file being written.
        if (isPlainFolder(info) || info.absoluteFilePath() == ownStaging)
            continue;
        QFile file(info.filePath());
        // Only regular files are read: a pipe or a device would block or never end.
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            if (info.isFile())
                noteFile(failure, Place::Source, file);
            else
                noteFailure(failure, Place::Source, info.filePath(), mv::FileFault::Other);
            error(QStringLiteral("无法读取文件：%1").arg(info.fileName()));
            return -11;
        }
        const qint64 size = file.size();
        if (size > INT_MAX) {
            noteFailure(failure, Place::Source, info.filePath(), mv::FileFault::Other);
            error(QStringLiteral("文件太大，无法压缩：%1").arg(info.fileName()));
            return -11;
        }
        char header[kStagingHeaderSize];
        putInt32(header, qint32(size));
        const QByteArray name = storedFileName(info.fileName());
        std::copy(name.cbegin(), name.cend(), header + 4);
        if (m_staging.write(header, kStagingHeaderSize) != kStagingHeaderSize) {
            noteFile(failure, Place::Temporary, m_staging);
            error(QStringLiteral("磁盘空间不够!"));
            return -12;
        }
        // Exactly the size written above: a file that grows meanwhile must not shift the
        // entries after it.
        qint64 left = size;
        while (left > 0) {
            const qint64 got = readFull(file, piece.get(), std::min(left, kCopyPiece));
            if (got <= 0) {
                noteFile(failure, Place::Source, file);
                error(QStringLiteral("无法读取文件：%1").arg(info.fileName()));
                return -11;
            }
            if (m_staging.write(piece.get(), got) != got) {
                noteFile(failure, Place::Temporary, m_staging);
                error(QStringLiteral("磁盘空间不够!"));
                return -12;
            }
            left -= got;
        }
    }
    if (!m_staging.flush()) {
        noteFile(failure, Place::Temporary, m_staging);
        error(QStringLiteral("磁盘空间不够!"));
        return -12;
    }
    m_staging.close();
    return 0;
}

bool Packer::writePending()
{
    const bool ok = m_volumeFile.write(m_pending) == m_pending.size();
    m_pending.clear();
    return ok;
}

int Packer::NextVolume()
{
    if (!writePending()) {
        noteFile(failure, Place::Target, m_volumeFile);
        error(QStringLiteral("磁盘空间不够!"));
        return -3;
    }
    char more[4];
    putInt32(more, 1);
    if (!m_volumeFile.seek(0) || m_volumeFile.write(more, 4) != 4) {
        noteFile(failure, Place::Target, m_volumeFile);
        error(QStringLiteral("磁盘出现问题!"));
        return -1;
    }
    ++m_volume;
    m_inVolume = 0;
    const QString next = nextVolumeName(m_volumeName, m_volume);
    m_volumeFile.close();
    m_volumeName = next;
    if (isFloppyPath(next))
        notice(QStringLiteral("请放入第%1张软盘进行备份...").arg(m_volume));
    if (m_mode != 1 && QFileInfo::exists(next) && !question(QStringLiteral("该文件已存在，是否覆盖?"))) {
        noteFailure(failure, Place::Declined, next);
        return -4;
    }
    m_volumeFile.setFileName(next);
    if (!m_volumeFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        noteFile(failure, Place::Target, m_volumeFile);
        notice(QStringLiteral("磁盘出现问题!"));
        return -2;
    }
    return 0;
}

int Packer::EncodeBlock(int length)
{
    auto *coded = reinterpret_cast<std::uint8_t *>(m_record + kHeaderSize + 4);
    const int codedLength = m_encoder.EncodeBlock(reinterpret_cast<const std::uint8_t *>(m_block), length, coded);
    return FlushBlock(codedLength);
}

int Packer::FlushBlock(int codedLength)
{
    const char *from = m_record + kHeaderSize;
    qint64 size = 4 + codedLength;
    if (m_inVolume == 0) {
        // The flag says "last volume" until another volume follows.
        putInt32(m_record, 0);
        putInt32(m_record + 4, m_volume);
        putInt32(m_record + 8, sizeField(m_sourceSize));
        from = m_record;
        size += kHeaderSize;
    }
    putInt32(m_record + kHeaderSize, codedLength);
    m_pending.append(from, size);
    m_inVolume += 4 + codedLength;
    if (m_pending.size() >= kPendingLimit && !writePending())
        return -1;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Unpacking

// Restores staging entries as files of a work folder, from which they move into their
// destination once every entry is whole.
class FolderSink : public StagingSink {
public:
    FolderSink(const QString &workFolder, const QString &destination, const QString &stagingPath, ArchiveFailure &failure)
        : m_work(workFolder), m_destination(destination), m_staging(QFileInfo(stagingPath).absoluteFilePath()), m_failure(failure)
    {
    }

    QIODevice *create(const QString &name) override
    {
        // The staging file being read is never a destination.
        if (QFileInfo(destinationPath(m_destination, name)).absoluteFilePath() == m_staging) {
            noteFailure(m_failure, Place::Target, destinationPath(m_destination, name), mv::FileFault::Other);
            return nullptr;
        }
        m_file.setFileName(m_work + QLatin1Char('/') + name);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            noteFile(m_failure, Place::Target, m_file);
            return nullptr;
        }
        m_names.append(name);
        return &m_file;
    }

    bool finish(QIODevice *, bool complete) override
    {
        const bool ok = m_file.flush() && m_file.error() == QFileDevice::NoError;
        // A write that failed on the way left its error on the file as well.
        if (m_file.error() != QFileDevice::NoError)
            noteFile(m_failure, Place::Target, m_file);
        m_file.close();
        if (!complete)
            m_file.remove();
        return ok;
    }

    static QString destinationPath(const QString &folder, const QString &name)
    {
        if (folder.isEmpty())
            return name;
        return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
    }

    QStringList names() const { return m_names; }

private:
    QString m_work;
    QString m_destination;
    QString m_staging;
    ArchiveFailure &m_failure;
    QFile m_file;
    QStringList m_names;
};

class Unpacker {
public:
    int run(const QString &archive, const QString &target, const QString &caption, int mode);
    ArchiveFailure failure;

private:
    void damaged()
    {
        noteFailure(failure, Place::Damaged, m_volumeName);
        damagedArchive();
    }

    int readHeader(qint32 *more, qint32 *volume, qint32 *size);
    int openNextVolume();
    int restoreFolder(const QString &folder);

    bool writeOutput(QIODevice *out)
    {
        const bool ok = out->write(m_output.data(), m_outputLength) == m_outputLength;
        m_outputLength = 0;
        return ok;
    }

    std::vector<char> m_output = std::vector<char>(std::size_t(kPendingLimit + kBlockSize));
    qsizetype m_outputLength = 0;
    int m_volume = 1;
    qint32 m_more = 0;
    qint64 m_processed = 0;
    qint64 m_decoded = 0;
    qint32 m_sourceSize = 0;
    QString m_volumeName;
    QFile m_volumeFile;
    QFile m_staging;
    char m_coded[kMaxCodedSize];
};

int Unpacker::readHeader(qint32 *more, qint32 *volume, qint32 *size)
{
    char header[kHeaderSize];
    if (readFull(m_volumeFile, header, kHeaderSize) != kHeaderSize)
        return -2;
    *more = getInt32(header);
    *volume = getInt32(header + 4);
    *size = getInt32(header + 8);
    return 0;
}

int Unpacker::run(const QString &archive, const QString &target, const QString &caption, int mode)
{
    m_processed = 0;
    m_decoded = 0;
    m_outputLength = 0;
    m_volume = 1;
    m_more = 0;
    StagingGuard staging{m_staging};

    if (isFloppyPath(archive))
        notice(QStringLiteral("请放入第1张备份软盘..."));
    m_volumeName = archive + kArchiveExt;
    m_volumeFile.setFileName(m_volumeName);
    if (QFileInfo(m_volumeName).isDir() || !m_volumeFile.open(QIODevice::ReadOnly)) {
        noteFile(failure, Place::Source, m_volumeFile);
        error(QStringLiteral("要恢复的文件不存在！"));
        return -1;
    }

    Progress progress(caption);
    qint32 volumeNumber = 0;
    if (readHeader(&m_more, &volumeNumber, &m_sourceSize) != 0) {
        damaged();
        return -2;
    }
    if (mode == 0 && QFileInfo::exists(target) && !question(QStringLiteral("要恢复的文件已存在，是否覆盖?"))) {
        noteFailure(failure, Place::Declined, target);
        return -4;
    }

    // A single file is replaced only once the whole archive decoded: a damaged archive
    // leaves the old file as it was.
    QSaveFile saveFile;
    QFileDevice *out = nullptr;
    if (mode == 1) {
        QString systemText;
        if (!createStaging(m_staging, &systemText)) {
            noteStagingFailure(failure, systemText);
            error(QStringLiteral("无法生成临时文件!"));
            return -10;
        }
        staging.active = true;
        out = &m_staging;
    } else {
        saveFile.setFileName(target);
        saveFile.setDirectWriteFallback(true);
        if (QFileInfo(target).isDir() || !saveFile.open(QIODevice::WriteOnly)) {
            noteFile(failure, Place::Target, saveFile);
            error(QStringLiteral("无法生成文件：%1").arg(target));
            return -10;
        }
        out = &saveFile;
    }
    // A folder comes out through the staging file in the temporary folder.
    const Place outputPlace = mode == 1 ? Place::Temporary : Place::Target;

    for (;;) {
        char lengthBytes[4];
        const qint64 got = readFull(m_volumeFile, lengthBytes, 4);
        if (got == 0) {
            if (m_more == 0)
                break;
            const int next = openNextVolume();
            if (next != 0)
                return next;
            continue;
        }
        if (got != 4) {
            damaged();
            return -2;
        }
        const qint32 codedLength = getInt32(lengthBytes);
        if (codedLength < 0 || codedLength > kMaxCodedSize || readFull(m_volumeFile, m_coded, codedLength) != codedLength) {
            damaged();
            return -2;
        }
        // Coded bytes against the source size: unpacking usually ends below 100.
        m_processed += codedLength;
        progress.send(percentOf(m_processed, quint32(m_sourceSize)));
        // Blocks decode straight into their place in a megabyte of output, which then goes
        // out in one write.
        int decoded = 0;
        if (DecodeBlock(reinterpret_cast<const std::uint8_t *>(m_coded), codedLength,
                        reinterpret_cast<std::uint8_t *>(m_output.data() + m_outputLength), &decoded)
            != DecodeStatus::Ok) {
            damaged();
            return -2;
        }
        m_outputLength += decoded;
        m_decoded += decoded;
        if (m_outputLength >= kPendingLimit && !writeOutput(out)) {
            noteFile(failure, outputPlace, *out);
            error(QStringLiteral("磁盘空间不够!"));
            return -12;
        }
    }
    if (!writeOutput(out)) {
        noteFile(failure, outputPlace, *out);
        error(QStringLiteral("磁盘空间不够!"));
        return -12;
    }
    m_volumeFile.close();
    // A volume cut off after a whole block, or a set that ends early, decodes cleanly but
    // short: only the source size in the header tells.
    if (sizeField(m_decoded) != m_sourceSize) {
        damaged();
        return -2;
    }
    // The single file's last bytes are flushed before its commit, which lets a failure of
    // that last flush pass and would put an empty or cut file in the old one's place.
    const bool written = mode == 1 ? m_staging.flush() : saveFile.flush() && saveFile.commit();
    if (!written) {
        noteFile(failure, outputPlace, *out);
        error(QStringLiteral("磁盘空间不够!"));
        return -12;
    }
    if (mode == 1)
        m_staging.close();
    progress.close();

    if (mode == 1)
        return restoreFolder(target);
    return 0;
}

int Unpacker::openNextVolume()
{
    ++m_volume;
    const QString next = nextVolumeName(m_volumeName, m_volume);
    m_volumeFile.close();
    m_volumeName = next;
    if (isFloppyPath(next))
        notice(QStringLiteral("请放入第%1张软盘进行恢复...").arg(m_volume));
    m_volumeFile.setFileName(next);
    if (QFileInfo(next).isDir() || !m_volumeFile.open(QIODevice::ReadOnly)) {
        noteFile(failure, Place::Source, m_volumeFile);
        error(QStringLiteral("要恢复的文件不存在！"));
        return -1;
    }
    qint32 volumeNumber = 0;
    qint32 size = 0;
    // A volume of another archive, or a floppy put in out of turn, would splice foreign
    // blocks into the restored data.
    if (readHeader(&m_more, &volumeNumber, &size) != 0 || volumeNumber != m_volume || size != m_sourceSize) {
        damaged();
        return -2;
    }
    return 0;
}

int Unpacker::restoreFolder(const QString &folder)
{
    // The folder is looked up as given: one written with a trailing separator is never
    // found, so never cleared (the seed of a new database is restored into the temporary
    // folder that way). The temporary folder itself is never cleared, however it is named.
    const bool trailing = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
    const QFileInfo info(folder);
    const bool clear = !folder.isEmpty() && !trailing && info.isDir() && !isTemporaryFolder(info);
    const bool existed = folder.isEmpty() || QFileInfo(folder).isDir();

    if (!m_staging.open(QIODevice::ReadOnly)) {
        noteFile(failure, Place::Temporary, m_staging);
        error(QStringLiteral("无法打开临时文件!"));
        return -13;
    }
    // Every entry is restored into a work folder inside the destination first (the same
    // disk, so moving a file is a rename); the destination changes only once the whole
    // archive came out whole, so a damaged one leaves it as it was.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    const QString base = folder.isEmpty() ? QStringLiteral(".") : folder;
    auto work = std::make_unique<QTemporaryDir>(base + QStringLiteral("/.QRrestore-XXXXXX"));
    if (!work->isValid()) {
        noteFailure(failure, Place::Target, base, mv::fileFaultOfText(work->errorString()), work->errorString());
        if (!existed)
            QDir().rmdir(folder);
        error(QStringLiteral("无法生成文件：%1").arg(work->path()));
        return StagingCannotCreate;
    }
    FolderSink sink(work->path(), folder, m_staging.fileName(), failure);
    QString failedName;
    int result = readStaging(m_staging, sink, &failedName);
    m_staging.close();

    if (result == StagingOk) {
        // A folder standing where a file goes is found before anything is removed.
        for (const QString &name : sink.names()) {
            const QFileInfo there(FolderSink::destinationPath(folder, name));
            if (there.isDir() && !there.isSymLink()) {
                noteFailure(failure, Place::Target, there.filePath(), mv::FileFault::Other);
                failedName = name;
                result = StagingCannotCreate;
                break;
            }
        }
    }
    if (result == StagingOk) {
        if (clear) {
            const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QFileInfo &entry : entries) {
                // Files and links go; folders stay, whatever their attributes.
                if (entry.isDir() && !entry.isSymLink())
                    continue;
                QFile::remove(entry.filePath());
            }
        }
        for (const QString &name : sink.names()) {
            const QString target = FolderSink::destinationPath(folder, name);
            const QString from = work->path() + QLatin1Char('/') + name;
            if (!QFileInfo::exists(from))
                continue; // a name stored twice moved with its first entry
            // A file or link of that name is replaced, never written through: restored
            // bytes stay inside the folder.
            const QFileInfo there(target);
            if (there.exists() || there.isSymLink())
                QFile::remove(target);
            QFile moved(from);
            if (!moved.rename(target)) {
                noteFile(failure, Place::Target, moved);
                failedName = name;
                result = StagingCannotCreate;
                break;
            }
        }
    }
    work.reset();
    if (result != StagingOk && !existed)
        QDir().rmdir(folder);

    switch (result) {
    case StagingOk: break;
    case StagingDamaged: damaged(); break;
    case StagingCannotCreate: error(QStringLiteral("无法生成文件：%1").arg(failedName)); break;
    default: error(QStringLiteral("磁盘空间不够!")); break;
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------

QString nextVolumeName(const QString &previous, int volume)
{
    const int n = volume - 1;
    QString suffix = QString::number(n);
    if (n < 10)
        suffix.prepend(QStringLiteral("00"));
    else if (volume < 100)
        suffix.prepend(QLatin1Char('0'));
    return previous.left(std::max<qsizetype>(0, previous.size() - 3)) + suffix;
}

bool isFloppyPath(const QString &path)
{
    return path.startsWith(QLatin1String("A:")) || path.startsWith(QLatin1String("a:"));
}

int PackArchive(const QString &source, const QString &target, int volumeLimit, const QString &caption, int mode, ArchiveFailure *failure)
{
    try {
        auto packer = std::make_unique<Packer>();
        const int code = packer->run(source, target, volumeLimit, caption, mode);
        if (failure)
            *failure = code == 0 ? ArchiveFailure() : packer->failure;
        return code;
    } catch (...) {
        if (failure)
            *failure = ArchiveFailure{Place::Target, mv::FileFault::Other, target, QString()};
        return -2;
    }
}

int UnpackArchive(const QString &archive, const QString &target, const QString &caption, int mode, ArchiveFailure *failure)
{
    try {
        auto unpacker = std::make_unique<Unpacker>();
        const int code = unpacker->run(archive, target, caption, mode);
        if (failure)
            *failure = code == 0 ? ArchiveFailure() : unpacker->failure;
        return code;
    } catch (...) {
        if (failure)
            *failure = ArchiveFailure{Place::Target, mv::FileFault::Other, target, QString()};
        return -2;
    }
}

} // namespace quarnpub
