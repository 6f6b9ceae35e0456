#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QWidget>

namespace zentrova {

// Shown while the offline cache loads and the session is restored: the compact logo, three dots that
// pulse in turn, and "Unlocking Secure Session...".
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPulsePeriodMs = 1200;

    explicit SplashScreen(QWidget* parent = nullptr);

    static QString text();
    // How far each dot's pulse lags behind the first.
    static QList<int> dotDelaysMs() { return {0, 150, 300}; }
    // Opacity of a dot `elapsedMs` into the animation, for a dot with the given delay: 0.3 at rest,
    // 1 at the top of its pulse.
    static qreal dotOpacity(qint64 elapsedMs, int delayMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_dots;
    QTimer m_frame;
    QElapsedTimer m_clock;
};

} // namespace zentrova
