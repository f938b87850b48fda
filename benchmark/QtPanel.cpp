/*
 * Keeps four corner positions, lets the left button drag them, and paints an ellipse warped onto
 * them. A resize sets the layout and puts the corners back on it. Moves and SetCorners only queue
 * a paint, and each paint first checks the texture file, so a changed file shows at the next
 * paint.
 */
#include "QtPanel.h"

#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <utility>

QtPanel::QtPanel(QString texturePath, QWidget* parent)
    : QWidget(parent)
    , texturePath(std::move(texturePath))
{
    // Qt no longer clears the panel before a paint, so paintEvent has to fill all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRectF QtPanel::Layout(QSize size)
{
    // The halves are whole numbers: 859 x 567 gives a 429 x 283 rectangle at (214, 141).
    const int hw = size.width() / 2, hh = size.height() / 2;
    return QRectF(hw / 2, hh / 2, hw, hh);
}

void QtPanel::SetCorners(const std::array<QPointF, 4>& to)
{
    corners = to;
    update();
}

void QtPanel::resizeEvent(QResizeEvent*)
{
    layout = Layout(size());
    corners = {layout.topLeft(), layout.topRight(), layout.bottomLeft(), layout.bottomRight()};
}

void QtPanel::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < 4; ++i) {
        const QPointF off = event->position() - corners[i];
        if (event->button() == Qt::LeftButton && std::abs(off.x()) <= 4 && std::abs(off.y()) <= 4) {
            dragged = i;
            return;
        }
    }
}

void QtPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (dragged < 0)
        return;
    corners[dragged] = event->position();
    update();
}

void QtPanel::mouseReleaseEvent(QMouseEvent*)
{
    dragged = -1;
}

void QtPanel::LoadTextureIfChanged()
{
    const QFileInfo file(texturePath);
    // textureBytes starts at -1, which no file size equals, so the first call loads even when the
    // file is missing; the brush is then empty and paintEvent leaves the ellipse out.
    if (file.lastModified() == textureTime && file.size() == textureBytes)
        return;
    textureTime = file.lastModified();
    textureBytes = file.size();
    // In the format Qt's raster engine draws fastest, as its documentation advises.
    const QImage image = QImage(texturePath).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    texture = image.isNull() ? QBrush() : QBrush(image);
}

void QtPanel::paintEvent(QPaintEvent*)
{
    LoadTextureIfChanged();
    QPainter p(this);
    p.fillRect(rect(), Qt::white);

    const QPolygonF from({layout.topLeft(), layout.topRight(), layout.bottomRight(), layout.bottomLeft()});
    const QPolygonF to({corners[0], corners[1], corners[3], corners[2]});
    QTransform warp;
    if (texture.style() != Qt::NoBrush && QTransform::quadToQuad(from, to, warp)) {
        QPainterPath ellipse;
        ellipse.addEllipse(layout);
        p.setPen(Qt::NoPen);
        p.setBrush(texture);
        // Mapping the path rather than the painter warps the shape alone; the brush keeps tiling
        // unwarped from the panel's corner.
        p.drawPath(warp.map(ellipse));
    }

    p.setPen(QPen(Qt::black, 1));
    for (const auto& [i, j] : {std::pair(0, 1), std::pair(1, 3), std::pair(3, 2), std::pair(2, 0)})
        p.drawLine(corners[i], corners[j]);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    for (const QPointF& c : corners)
        p.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
}
