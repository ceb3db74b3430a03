// The parameter-file reader on arbitrary file contents.

#include "FuzzSupport.h"
#include "settings/ParameterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vt27::fuzz::InitQt();
    vt27::PvParameters parameters;
    vt27::ReadParameterBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), parameters);
    return 0;
}
