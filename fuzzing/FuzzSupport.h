// What the fuzz targets share: the program's layers started once per process, a reader of
// the fuzzer's bytes from the front, and the check that fails an input loudly.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstring>

// On the Qt platform `platform`.
void StartProgramLayers(const char* name, const char* platform = "offscreen");

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size)
        : data(data)
        , size(size)
    {
    }

    // The next sizeof(T) bytes as a T, zeros once the input runs out.
    template <class T>
    T Next()
    {
        T value{};
        const std::size_t n = std::min(sizeof(T), size - used);
        std::memcpy(&value, data + used, n);
        used += n;
        return value;
    }

    bool Empty() const { return used >= size; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t used = 0;
};

// Stops the run with the input that broke the rule.
void Require(bool rule, const char* what);
