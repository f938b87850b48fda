/*
 * Sends pointer events straight to the panel and crops the panel's area from two images, the
 * form's backing store and a fresh render. Both crops use the same rectangle, so they can be
 * compared pixel by pixel. Settle belongs between Send and Shown, or the store may still hold the
 * older paint.
 */
#include "WindowSupport.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTransform>

#include <cmath>

namespace {

const QImage& Store(const QWidget& form)
{
    // Needs a form that already has a backing store, and a platform whose store paints into a
    // QImage.
    return *static_cast<const QImage*>(form.backingStore()->paintDevice());
}

// The panel's device pixels in the form's backing store, where Qt puts them.
QRect Area(const QWidget& form, const QWidget& panel)
{
    const double ratio = Store(form).devicePixelRatio();
    // geometry() is relative to the parent, so the panel must be the form's direct child.
    return QTransform::fromScale(ratio, ratio).map(QRegion(panel.geometry())).boundingRect();
}

} // namespace

void Settle()
{
    // One paint can request another, so a single pass may not be enough.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

void Send(QWidget& panel, QEvent::Type type, QPointF at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, panel.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &event);
}

QPoint Corner(const TMyPanel& panel, int i)
{
    // Floor keeps negatives in their own pixel: -0.5 gives -1, where a plain cast gives 0.
    return {int(std::floor(panel.Corners()[i].X)), int(std::floor(panel.Corners()[i].Y))};
}

TMyPanel* PanelOf(QWidget& form)
{
    for (QWidget* child : form.findChildren<QWidget*>())
        if (auto* panel = dynamic_cast<TMyPanel*>(child))
            return panel;
    return nullptr;
}

QImage Shown(const QWidget& form, const QWidget& panel)
{
    return Store(form).copy(Area(form, panel)).convertToFormat(QImage::Format_RGB32);
}

QImage FullPaint(QWidget& form, const QWidget& panel)
{
    const QImage& store = Store(form);
    QImage image(store.size(), QImage::Format_RGB32);
    // Set before rendering, so the form is drawn at the store's scale and Area fits both images.
    image.setDevicePixelRatio(store.devicePixelRatio());
    image.fill(Qt::gray);
    form.render(&image);
    return image.copy(Area(form, panel));
}
