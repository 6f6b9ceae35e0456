#pragma once

#include <QColor>
#include <QHash>
#include <QIconEngine>

namespace zentrova {

// Draws an outline SVG icon (strokes in `currentColor`) in one colour at any size; faded when disabled.
class ThemeIconEngine : public QIconEngine {
public:
    ThemeIconEngine(QByteArray svg, QColor colour);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QByteArray m_svg;
    QColor m_colour;
    QHash<quint64, QPixmap> m_cache;
};

} // namespace zentrova
