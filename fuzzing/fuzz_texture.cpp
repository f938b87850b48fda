// Any bytes as the texture file, then a paint and a drag of the panel.
#include "FuzzSupport.h"
#include "Unit1.h"

#include "drawing/GdiplusBase.h"

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The texture path is asked of QCoreApplication, so the program's layers have to be up before
    // the first input.
    StartProgramLayers("fuzz_texture");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Truncating keeps a short input from ending in the tail of a longer one before it.
    QFile file(QCoreApplication::applicationDirPath() + "/502.gif");
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the texture file can be written");
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    // Closing flushes the bytes, so the paint below reads the whole input.
    file.close();
    {
        TMyPanel panel(nullptr);
        panel.resize(64, 48);
        QImage image(64, 48, QImage::Format_RGB32);
        panel.render(&image);
        // A 64 by 48 panel puts its first corner at (16, 12); four pixels left of it is the
        // handle's edge.
        Require(image.pixel(16 - 4, 12) == qRgb(0, 0, 0), "the handles are drawn whatever the texture");
        // (48, 36) is the fourth corner of that layout, so this press takes hold of it.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(48, 36), QPointF(48, 36), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&panel, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 44), QPointF(60, 44), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&panel, &move);
        panel.render(&image);
        Require(GdiplusLiveObjects() == (panel.IsLaidOut() ? 1 : 0), "only the source ellipse outlives a paint");
    }
    Require(GdiplusLiveObjects() == 0, "the panel releases its source ellipse");
    return 0;
}
