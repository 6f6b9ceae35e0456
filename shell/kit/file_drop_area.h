#pragma once

#include <QFrame>
#include <QStringList>

class QMimeData;

namespace zentrova {

// A dashed box that opens a file chooser when clicked (or on Enter or Space) and takes a dropped file with
// one of the given suffixes.
class FileDropArea : public QFrame {
    Q_OBJECT
public:
    FileDropArea(const QString& icon, const QString& title, const QString& hint, QStringList suffixes,
                 QWidget* parent = nullptr);

    // The first local file of a drag with an accepted suffix, else empty.
    QString acceptedFile(const QMimeData* mime) const;

signals:
    void clicked();
    void fileDropped(const QString& path);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setHighlighted(bool on);

    QStringList m_suffixes;
    bool m_highlighted = false;
};

} // namespace zentrova
