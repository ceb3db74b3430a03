// The settings reader on arbitrary settings files, and the profile file's
// writing back of what it read.

#include "FuzzSupport.h"
#include "settings/ProfileFile.h"
#include "settings/Settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vt27::fuzz::InitQt();
    vt27::ProfileFile file;
    file.loadBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    vt27::Settings settings;
    vt27::ReadSettings(file, QStringLiteral("/nonexistent/vt27-fuzz"), settings);

    // Once written, a file stays as it is on every later save. (The first
    // save may still recode a file that is neither UTF-8 nor Shift_JIS.)
    file.setValue(QStringLiteral("Folder"), QStringLiteral("Data"), settings.DataFolder);
    file.setValue(QStringLiteral("Auto"), QStringLiteral("Beginning time"), settings.StartTime);
    vt27::ProfileFile saved;
    saved.loadBytes(file.toBytes());
    const QByteArray written = saved.toBytes();
    vt27::ProfileFile reread;
    reread.loadBytes(written);
    if (reread.toBytes() != written)
        std::abort();
    return 0;
}
