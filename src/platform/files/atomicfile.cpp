#include "platform/files/atomicfile.h"

#include "platform/files/regularfile.h"

#include <QSaveFile>

namespace platform {

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    // QSaveFile follows a symlink and renames over whatever it points at,
    // wherever that is: a device replaced by a regular file, or a file made
    // outside the directory, is worse than any failed save.
    if (!mayReplaceFile(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile::commit() misses a short write that only the final flush of
    // its buffer meets (checked on Qt 6.4: a full disk committed a truncated
    // file), so the write and the flush are checked here.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform
