#pragma once

#include <QImage>
#include <QString>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

class QApplication;

namespace zentrova::kit {

// What a document the program lays out may load: its own compiled-in resources (":/..." or "qrc:") and
// data: images. Anything else (a path, file:, http:, a device such as /dev/zero) gives one transparent
// pixel, so nothing is read: an <img> in a name from the service or a spreadsheet never opens a file.
bool isAllowedResource(const QUrl& url);
QVariant allowedResource(const QUrl& url);
// An image source as the service or a record names it, by the rule above; a null image when refused.
QImage allowedImage(const QString& source);

// A rich-text document that loads nothing but the allowed resources.
class SafeTextDocument : public QTextDocument {
public:
    explicit SafeTextDocument(QObject* parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
// A text browser that loads nothing but the allowed resources (QTextBrowser itself reads local files).
class SafeTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit SafeTextBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

// A tooltip that shows `text` as text: Qt takes a tooltip that looks like markup as rich text.
QString plainTip(const QString& text);

// Once per program (the theme does it): every QLabel left at AutoText shows its text as plain text, a
// widget's tooltip is shown as text, and a QTextDocument that asks its resource provider gets only allowed
// resources. Labels the program fills with markup of its own (escaped values) set Qt::RichText.
void installTextSafety(QApplication& app);

} // namespace zentrova::kit
