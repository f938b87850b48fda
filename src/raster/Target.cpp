/*
 * Splits an offset by flooring: -0.25 becomes origin -1, fraction 0.75.
 */
#include "raster/Target.h"

DeviceMap MakeDeviceMap(double ratio, QPointF offset)
{
    const QPoint whole(int(std::floor(offset.x())), int(std::floor(offset.y())));
    return {ratio, whole, offset - QPointF(whole)};
}
