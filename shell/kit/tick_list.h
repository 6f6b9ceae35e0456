#pragma once

#include <QListWidget>
#include <QStringList>

#include <functional>

namespace zentrova::kit {

// A list of records to tick (students to leave out, to graduate): filled again only when its records
// changed; the ticks follow the model on every render, and a tick the person sets is reported by id.
class TickList : public QListWidget {
    Q_OBJECT
public:
    TickList(const QString& objectName, const QString& accessibleName, QWidget* parent = nullptr);

    // `ids` with their `texts`, in order.
    void show(const QStringList& ids, const QStringList& texts,
              const std::function<bool(const QString&)>& ticked);

signals:
    void tickChanged(const QString& id, bool ticked);

private:
    QStringList m_ids;
};

} // namespace zentrova::kit
