/*
 * Cuts a path after its last slash; without one, returns empty.
 */
#include "classlib/SysUtils.h"

String ExtractFilePath(const String& fileName)
{
    const auto separator = fileName.find_last_of(u'/');
    return separator == String::npos ? String() : fileName.substr(0, separator + 1);
}
