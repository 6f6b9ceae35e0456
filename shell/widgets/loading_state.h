#pragma once

#include <QWidget>

class QLabel;

namespace zentrova {

class Spinner;

// A spinner with a label, centred in the space it is given.
class LoadingState : public QWidget {
    Q_OBJECT
public:
    explicit LoadingState(const QString& label = defaultLabel(), QWidget* parent = nullptr);

    static QString defaultLabel();
    void setLabel(const QString& label);
    QString label() const;

private:
    Spinner* m_spinner;
    QLabel* m_label;
};

} // namespace zentrova
