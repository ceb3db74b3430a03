// The data-file loader on arbitrary file contents.

#include "FuzzSupport.h"
#include "data/DataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vt27::fuzz::InitQt();
    vt27::MeasurementRecord record;
    vt27::LoadDataBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), record);
    return 0;
}
