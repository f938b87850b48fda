// The panel as a Qt developer would write it, the program the user would pick instead: a
// widget whose paintEvent draws the whole picture with QPainter on every paint. Its texture
// is a QImage read again when the file changes, tiled from the panel's corner; the ellipse
// is warped onto the corners with QTransform::quadToQuad; a handle is dragged with the left
// button, and each move repaints the panel in full.
#pragma once

#include <QBrush>
#include <QDateTime>
#include <QWidget>

#include <array>

class QtPanel : public QWidget {
public:
    explicit QtPanel(QString texturePath, QWidget* parent = nullptr);

    // The unwarped ellipse's bounds in a panel of `size`: half its width and height, centred.
    static QRectF Layout(QSize size);
    // Top left, top right, bottom left, bottom right; they stay where they are put until
    // the panel is resized.
    void SetCorners(const std::array<QPointF, 4>& to);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadTextureIfChanged();

    QString texturePath;
    QDateTime textureTime;
    qint64 textureBytes = -1;
    QBrush texture;
    QRectF layout;
    std::array<QPointF, 4> corners;
    int dragged = -1;
};
