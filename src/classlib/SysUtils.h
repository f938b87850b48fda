// The class library's strings and file-name helpers: strings are UTF-16, as the platform's.
#pragma once

#include <string>

using String = std::u16string;

// The path up to and including its last separator: the directory, keeping its trailing "/".
String ExtractFilePath(const String& fileName);
