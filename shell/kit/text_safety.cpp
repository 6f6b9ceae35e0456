#include "shell/kit/text_safety.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <optional>

namespace zentrova::kit {

namespace {

bool isOwnResource(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0)
        return true;
    return url.scheme().isEmpty() && url.path().startsWith(QLatin1String(":/"));
}

QString ownResourcePath(const QUrl& url) {
    return url.scheme().isEmpty() ? url.path() : QLatin1Char(':') + url.path();
}

// data:[<type>][;base64],<data> of an image.
std::optional<QByteArray> dataImage(const QString& url) {
    if (!url.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QString head = url.mid(5, comma - 5);
    const QByteArray payload = url.mid(comma + 1).toLatin1();
    if (head.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QByteArray::fromBase64(payload);
    return QByteArray::fromPercentEncoding(payload);
}

// Sets every AutoText label to plain text as it is polished, before it is first shown, and shows a
// widget's tooltip as text. Qt's own tooltip label is left alone: item views hand it their model's
// tooltips, which the kit's table models escape.
class TextSafety : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            auto* label = qobject_cast<QLabel*>(watched);
            if (label && label->textFormat() == Qt::AutoText && !label->inherits("QTipLabel"))
                label->setTextFormat(Qt::PlainText);
        } else if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QString tip = widget->toolTip();
            if (!tip.isEmpty() && Qt::mightBeRichText(tip)) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainTip(tip), widget,
                                   QRect(), widget->toolTipDuration());
                return true;
            }
        }
        return false;
    }
};

// What a refused picture is drawn as: one transparent pixel.
QImage blank() {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

bool isAllowedResource(const QUrl& url) {
    return isOwnResource(url) || dataImage(url.toString()).has_value();
}

QVariant allowedResource(const QUrl& url) {
    QByteArray bytes;
    if (isOwnResource(url)) {
        QFile file(ownResourcePath(url));
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        // A resource that is no picture (a style sheet) is handed over as it is.
        if (const QImage image = QImage::fromData(bytes); !image.isNull() || bytes.isEmpty())
            return image.isNull() ? QVariant(blank()) : QVariant(image);
        return bytes;
    }
    if (const std::optional<QByteArray> data = dataImage(url.toString())) {
        if (const QImage image = QImage::fromData(*data); !image.isNull())
            return image;
    }
    // Never an empty value: Qt's image handler would then open the name as a file itself.
    return blank();
}

QImage allowedImage(const QString& source) {
    if (source.isEmpty())
        return {};
    const QUrl url =
        source.startsWith(QLatin1String(":/")) ? QUrl(QStringLiteral("qrc") + source) : QUrl(source);
    if (!isAllowedResource(url))
        return {};
    const QVariant loaded = allowedResource(url);
    return loaded.userType() == QMetaType::QImage ? loaded.value<QImage>() : QImage();
}

SafeTextDocument::SafeTextDocument(QObject* parent)
    : QTextDocument(parent) {
    setResourceProvider(&allowedResource);
}

QVariant SafeTextDocument::loadResource(int, const QUrl& name) {
    return allowedResource(name);
}

SafeTextBrowser::SafeTextBrowser(QWidget* parent)
    : QTextBrowser(parent) {
    document()->setResourceProvider(&allowedResource);
}

QVariant SafeTextBrowser::loadResource(int, const QUrl& name) {
    return allowedResource(name);
}

QString plainTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void installTextSafety(QApplication& app) {
    QTextDocument::setDefaultResourceProvider(&allowedResource);
    app.installEventFilter(new TextSafety(&app));
}

} // namespace zentrova::kit
