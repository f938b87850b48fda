// Stands in for the class library's strings and file-name helpers: strings are UTF-16, as
// the platform's, and a path's directory is what precedes its last "/". Left out: every
// other string and file routine.
#pragma once

#include <string>

using String = std::u16string;

// The path up to and including its last separator: the directory, keeping its trailing "/".
String ExtractFilePath(const String& fileName);
