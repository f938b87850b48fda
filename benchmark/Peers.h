// The same picture drawn by other 2-D libraries, each the way its users would draw it,
// aliased, into a 32-bit image of its own: AGG, Cairo and QPainter. Each peer keeps its
// drawing objects from one picture to the next, as a program that draws often would, and
// is handed the texture once, decoded.
#pragma once

#include "Scene.h"

#include <QImage>

#include <memory>

class Peer {
public:
    virtual ~Peer() = default;
    virtual const char* Name() const = 0;
    // Draws the scene into Image(); the texture must be the one the peer was made with.
    virtual void Draw(const Scene& scene) = 0;
    const QImage& Image() const { return image; }

protected:
    explicit Peer(QSize device)
        : image(device, QImage::Format_RGB32)
    {
    }
    QImage image;
};

// At a ratio other than 1 the peers that cannot scale a pattern by themselves are handed
// the texture with each texel already ratio x ratio device pixels, made before any timing.
QImage DeviceTexture(const Scene& scene);

std::unique_ptr<Peer> MakeAggPeer(const Scene& scene);
std::unique_ptr<Peer> MakeCairoPeer(const Scene& scene);
// QPainter with the warp as its world transform, and the brush given the inverse of it,
// so that the texture stays upright as in the picture.
std::unique_ptr<Peer> MakeQtPeer(const Scene& scene);
