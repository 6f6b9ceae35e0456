#pragma once

#include "shell/kit/list_state.h"
#include "shell/theme_tokens.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace zentrova {

class Banner;
class EmptyState;
class ErrorBanner;
class IconSpin;
class LoadingState;
class OfflineNotice;
class PageHeader;
class PageStack;
class Pagination;

namespace kit {

// The frame every list screen is built in, top to bottom: the page header (icon, title, count chip,
// subtitle, action buttons and the refresh button), the strip of changes waiting to sync, the offline
// notice, the success notice, the partial-list notice, the screen's own bars (figures, search, filters), the
// error banner, the page progress, then the loading state, the empty state or the content, and the pager.
// All of it in a frameless scroll area.
class PageProgressBar;
class PartialNotice;

class ScreenFrame : public QWidget {
    Q_OBJECT
public:
    enum class Shown { Loading, Empty, Content };

    ScreenFrame(const QString& icon, const QString& title, QWidget* parent = nullptr);

    PageHeader* header() const { return m_header; }
    void setSubtitle(const QString& subtitle);
    // A chip beside the title (e.g. "12 classes"); empty hides it.
    void setCount(const QString& text, Tone tone = Tone::Info);

    // A header button with an icon before its words. Their words stay while the header has room for
    // them (at the default window width it has); on a narrower window they become icons with the words
    // as tooltip and accessible name.
    QPushButton* addAction(const QString& text, const QString& icon, const QString& objectName,
                           bool primary = false);
    // A header button the screen built itself (e.g. a BusyButton), fitted with the others.
    void addAction(QPushButton* button);
    // The icon-only refresh button, last in the header; it emits refreshRequested.
    QPushButton* addRefresh(const QString& name, const QString& objectName);
    QPushButton* refreshButton() const { return m_refresh; }
    // Spins the refresh icon and disables the button.
    void setRefreshing(bool refreshing);
    bool refreshSpinning() const;

    // The slim strip of this screen's changes waiting to sync, right under the header.
    void setPendingStrip(QWidget* strip);
    QWidget* pendingStrip() const { return m_pending; }
    // Inserted before the error banner, in the order added.
    void addBar(QWidget* bar);

    // The offline notice whenever the shown lists came from the offline cache.
    void setOrigin(const Origin& origin);
    // The amber "Showing the first ... records" line under the header, above the bars (figures, filters),
    // while the shown list may be only its first part.
    void setCoverage(const Coverage& coverage);
    PartialNotice* partialNotice() const { return m_partial; }
    // The progress of a list arriving in several pages, above the list (while loading or reloading).
    void setProgress(const PageProgress& progress);
    PageProgressBar* progressBar() const { return m_progress; }
    // A green confirmation ("Saved"); empty hides it.
    void setNotice(const QString& text);
    void setError(const QString& text);
    OfflineNotice* offlineNotice() const { return m_offline; }
    Banner* noticeBanner() const { return m_notice; }
    ErrorBanner* errorBanner() const { return m_error; }

    // The three states of the list area.
    void setLoadingText(const QString& text);
    void setEmpty(const QString& title, const QString& text, const QString& icon = QStringLiteral("inbox"));
    void setContent(QWidget* content);
    void showState(Shown shown);
    // One list of the screen: "Not available offline", its failure, coverage and page progress, the pager
    // over the `kept` records, and loading, empty or content. True when the content shows.
    template <typename T> bool showList(const ListState<T>& list, const ClientPager& pager, qsizetype kept) {
        return showList(list.loading, list.unavailableOffline, list.error, list.coverage, list.progress,
                        pager, kept);
    }
    bool showList(bool loading, bool unavailable, const QString& error, const Coverage& coverage,
                  const PageProgress& progress, const ClientPager& pager, qsizetype kept);
    // Offline without a copy of what was asked for: instead of the empty state or the content, a card
    // "Not available offline" with `text` (which names what is missing); the same text is not repeated in
    // the error banner. Empty text ends it.
    void setUnavailable(const QString& text);
    EmptyState* unavailableState() const { return m_unavailable; }
    bool showsUnavailable() const;
    Shown shown() const { return m_shown; }
    QWidget* shownArea() const;
    LoadingState* loadingState() const { return m_loading; }
    EmptyState* emptyState() const { return m_empty; }

    // The pager under the list (the standard rows choice when `sizeChoice`).
    Pagination* addPager(bool sizeChoice = true);
    Pagination* pager() const { return m_pager; }

    // The page's column, for what a screen adds below the list.
    QVBoxLayout* column() const { return m_column; }

signals:
    void refreshRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitActions();

    QVBoxLayout* m_column = nullptr;
    PageHeader* m_header = nullptr;
    QList<QPushButton*> m_actions;
    QPushButton* m_refresh = nullptr;
    IconSpin* m_refreshSpin = nullptr;
    QWidget* m_pending = nullptr;
    OfflineNotice* m_offline = nullptr;
    Banner* m_notice = nullptr;
    PartialNotice* m_partial = nullptr;
    ErrorBanner* m_error = nullptr;
    PageProgressBar* m_progress = nullptr;
    PageStack* m_states = nullptr;
    LoadingState* m_loading = nullptr;
    EmptyState* m_empty = nullptr;
    QWidget* m_emptyCard = nullptr;
    EmptyState* m_unavailable = nullptr;
    QWidget* m_unavailableCard = nullptr;
    QString m_unavailableText;
    QString m_errorText;
    QWidget* m_content = nullptr;
    Shown m_shown = Shown::Loading;
    Pagination* m_pager = nullptr;
};

} // namespace kit

} // namespace zentrova
