// Stands in for the class library's set types, for the modifier and button state of a
// pointer event and a control's anchors: membership, adding and comparing. Left out:
// removal, union, intersection and iteration, which nothing here needs.
#pragma once

#include <cstdint>
#include <initializer_list>

template <class Element>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<Element> elements)
    {
        for (Element e : elements)
            bits |= Bit(e);
    }

    constexpr bool Contains(Element e) const { return (bits & Bit(e)) != 0; }
    constexpr TSet& operator<<(Element e)
    {
        bits |= Bit(e);
        return *this;
    }
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    static constexpr std::uint32_t Bit(Element e) { return std::uint32_t(1) << unsigned(e); }
    std::uint32_t bits = 0;
};
