// What the raster keeps from one drawing call to the next, and how it is tuned: scratch
// space for scanning and what texture fills prepare. Whoever draws owns one (the drawing
// session keeps one for every paint), hands it to each queue it makes, and may drop it, and
// with it all the memory it holds. Only the raster reads what it holds (Context_p.h).
#pragma once

#include "raster/Tuning.h"

#include <memory>

class RasterContextPrivate;

class RasterContext {
public:
    explicit RasterContext(const RasterTuning& tuning = RasterTuning::ForThisMachine());
    ~RasterContext();
    RasterContext(RasterContext&&) noexcept;
    RasterContext& operator=(RasterContext&&) noexcept;

    const RasterTuning& Tuning() const;

private:
    friend class RasterContextPrivate;
    std::unique_ptr<RasterContextPrivate> d;
};
