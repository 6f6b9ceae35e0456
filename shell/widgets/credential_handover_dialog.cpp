#include "shell/widgets/credential_handover_dialog.h"

#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/table_style.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zentrova {

namespace {

constexpr int kCopiedMs = 1500;

QString suggestedPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // An empty location means the platform named no download folder; the home folder stands in.
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir(dir).filePath(credentialsCsvFileName());
}

QString askForPath(QWidget* parent, const QString& suggested) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save sign-in details"), suggested,
                                        QStringLiteral("CSV files (*.csv)"));
}

} // namespace

CredentialHandoverDialog::CredentialHandoverDialog(QWidget* anchor)
    : Modal(anchor, defaultTitle())
    , m_notice(new Banner(
          Tone::Info, QStringLiteral("key-round"),
          QStringLiteral("These temporary passwords are shown only once. Hand them over privately; "
                         "each person must set a new password the first time they sign in.")))
    , m_error(new ErrorBanner)
    , m_table(new QTableWidget(0, 4))
    , m_chooser(askForPath) {
    setWide(true);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::space3);
    layout->addWidget(m_notice);
    layout->addWidget(m_error);
    layout->addWidget(m_table);

    styleTable(m_table);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    m_table->setAccessibleName(QStringLiteral("Sign-in details"));
    setBody(body);

    m_copy = addButton(QStringLiteral("Copy"));
    m_download = addButton(QStringLiteral(" Download CSV"));
    m_done = addButton(QStringLiteral("Done"), QStringLiteral("primary"));
    m_download->setIcon(Theme::icon(QStringLiteral("download"), Theme::tokens().text));
    setDefaultButton(m_done);
    m_copiedTimer.setSingleShot(true);
    m_copiedTimer.setInterval(kCopiedMs);
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] { m_copy->setText(QStringLiteral("Copy")); });
    connect(Theme::instance(), &Theme::changed, this,
            [this] { m_download->setIcon(Theme::icon(QStringLiteral("download"), Theme::tokens().text)); });
    connect(m_copy, &QPushButton::clicked, this, &CredentialHandoverDialog::copy);
    connect(m_download, &QPushButton::clicked, this, &CredentialHandoverDialog::download);
    connect(m_done, &QPushButton::clicked, this, &Modal::requestClose);
    // The passwords stay on screen no longer than the dialog does.
    connect(this, &Modal::closed, this, [this] {
        m_rows.clear();
        fillTable();
        m_error->setMessage({});
    });
}

QString CredentialHandoverDialog::defaultTitle() {
    return QStringLiteral("New sign-in details");
}

QString CredentialHandoverDialog::defaultLoginLabel() {
    return QStringLiteral("Sign in with");
}

void CredentialHandoverDialog::showRows(const QList<HandoverRow>& rows, const QString& title,
                                        const QString& loginLabel) {
    // If the dialog was open, this runs the closed handler too, so the older rows are cleared with
    // it.
    if (rows.isEmpty()) {
        setOpen(false);
        return;
    }
    m_rows = rows;
    m_loginLabel = loginLabel;
    setTitle(title);
    m_error->setMessage({});
    m_copiedTimer.stop();
    m_copy->setText(QStringLiteral("Copy"));
    fillTable();
    // Does nothing when the dialog is already open; the new rows then replace the old ones in
    // place.
    setOpen(true);
}

void CredentialHandoverDialog::setSavePathChooser(SavePathChooser chooser) {
    // Calling an empty std::function throws, so an empty chooser brings back the file dialog.
    m_chooser = chooser ? std::move(chooser) : SavePathChooser(askForPath);
}

void CredentialHandoverDialog::fillTable() {
    m_table->clearContents();
    m_table->setRowCount(int(m_rows.size()));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Name"), m_loginLabel,
                                        QStringLiteral("Temporary password"), QStringLiteral("Emailed")});
    // Passwords in a fixed-width face, so that l, 1 and I or O and 0 are told apart when read out.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(Theme::pixelSize(TextRole::Body));
    for (int r = 0; r < m_rows.size(); ++r) {
        const HandoverRow& row = m_rows[r];
        const QString cells[] = {row.name, row.login, row.temporaryPassword,
                                 row.emailSent ? QStringLiteral("Yes") : QStringLiteral("No")};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 2)
                item->setFont(mono);
            m_table->setItem(r, c, item);
        }
    }
    // Room for every row without scrolling: three rows take the header's height plus 3 * rowHeight
    // + 2. The table is never lower than two row heights, even with no rows.
    const int height =
        m_table->horizontalHeader()->sizeHint().height() + int(m_rows.size()) * metrics::rowHeight + 2;
    m_table->setFixedHeight(std::max(height, metrics::rowHeight * 2));
}

void CredentialHandoverDialog::copy() {
    const QString text = credentialsClipboardText(m_rows);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(text);
    // A clipboard that did not take the text changes nothing on screen.
    if (clipboard->text() != text)
        return;
    m_copy->setText(QStringLiteral("Copied"));
    // Starting a running timer restarts it, so a second copy shows the new text for a full 1.5
    // seconds again.
    m_copiedTimer.start();
}

void CredentialHandoverDialog::download() {
    const QString path = m_chooser(window(), suggestedPath());
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    const QByteArray data = credentialsCsv(m_rows, m_loginLabel).toUtf8();
    // QSaveFile writes to a temporary file and only commit puts it at the path, so a failed or
    // short write leaves a file already there untouched. The checks stop at the first failure, so
    // commit is not reached after a bad write.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        m_error->setMessage(QStringLiteral("The file could not be saved: %1").arg(file.errorString()));
        return;
    }
    // It holds temporary passwords: readable by its owner only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A successful save clears the error of an earlier failed try.
    m_error->setMessage({});
}

} // namespace zentrova
