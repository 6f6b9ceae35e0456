#pragma once

#include "core/credentials.h"
#include "shell/widgets/modal.h"

#include <QTimer>

#include <functional>

class QPushButton;
class QTableWidget;

namespace zentrova {

class Banner;
class ErrorBanner;

// Shows new sign-in details once: a notice, a table of name, login, temporary password and whether it
// was e-mailed, and Copy, " Download CSV" and Done. Open while it holds rows.
class CredentialHandoverDialog : public Modal {
    Q_OBJECT
public:
    explicit CredentialHandoverDialog(QWidget* anchor);

    static QString defaultTitle();
    static QString defaultLoginLabel();

    // Opens with the rows, or closes when there are none.
    void showRows(const QList<HandoverRow>& rows, const QString& title = defaultTitle(),
                  const QString& loginLabel = defaultLoginLabel());
    const QList<HandoverRow>& rows() const { return m_rows; }
    QString loginLabel() const { return m_loginLabel; }

    QPushButton* copyButton() const { return m_copy; }
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* doneButton() const { return m_done; }
    QTableWidget* table() const { return m_table; }

    // Asks where to save; returns an empty path when the person cancels. Tests replace the file dialog.
    using SavePathChooser = std::function<QString(QWidget* parent, const QString& suggestedPath)>;
    void setSavePathChooser(SavePathChooser chooser);

private:
    void copy();
    void download();
    void fillTable();

    QList<HandoverRow> m_rows;
    QString m_loginLabel = defaultLoginLabel();
    Banner* m_notice;
    ErrorBanner* m_error;
    QTableWidget* m_table;
    QPushButton* m_copy;
    QPushButton* m_download;
    QPushButton* m_done;
    SavePathChooser m_chooser;
    QTimer m_copiedTimer;
};

} // namespace zentrova
