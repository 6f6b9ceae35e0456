#pragma once

#include <QLabel>

namespace zentrova {

// A one-line label that gives up width gracefully: the text is cut with an ellipsis when the space is
// short, and the whole text stays available as the tooltip and the accessible name.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_text; }
    // Shown instead of a cut full text when it fits (e.g. "Search..." for a long placeholder).
    void setShortText(const QString& text);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    QString m_text;
    QString m_short;
};

} // namespace zentrova
