#include "shell/signin/auth_frame.h"

#include "build_config.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zentrova {

namespace {

constexpr int kBrandWidthPercent = 42;
constexpr int kBrandMinWidth = 380;
constexpr int kBrandMaxWidth = 560;

// Paints the brand panel: the dark scheme's surfaces with a soft accent glow, whatever the window's scheme,
// so that the dark logo always sits on dark ground.
class BrandPanel : public QWidget {
public:
    explicit BrandPanel(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("authBrandPanel"));
        const ThemeTokens& dark = ThemeTokens::darkScheme();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(48, 48, 48, 40);
        layout->setSpacing(metrics::space4);

        auto* logo = new QLabel(this);
        logo->setObjectName(QStringLiteral("authLogo"));
        const QIcon svg(QStringLiteral(":/logos/logo-dark.svg"));
        logo->setPixmap(svg.pixmap(QSize(167, 40)));
        logo->setAccessibleName(QString::fromUtf8(build::productName));
        layout->addWidget(logo, 0, Qt::AlignLeft);
        layout->addStretch(3);

        auto* headline = new QLabel(QStringLiteral("The school office,\nin one calm place."), this);
        headline->setWordWrap(true);
        headline->setFont(Theme::font(TextRole::Figure));
        headline->setStyleSheet(QStringLiteral("color: %1;").arg(dark.text.name()));
        layout->addWidget(headline);

        auto* line =
            new QLabel(QStringLiteral("Students, results, fees and attendance for your whole school, "
                                      "online or offline."),
                       this);
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(dark.textMuted.name()));
        layout->addWidget(line);
        layout->addStretch(4);

        auto* version =
            new QLabel(QStringLiteral("Zentrova Desktop v%1").arg(QString::fromUtf8(build::version)), this);
        Theme::setStyleClass(version, QStringLiteral("caption"));
        version->setStyleSheet(QStringLiteral("color: %1;").arg(dark.textMuted.name()));
        layout->addWidget(version);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& dark = ThemeTokens::darkScheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient ground(rect().topLeft(), rect().bottomRight());
        ground.setColorAt(0, dark.surface);
        ground.setColorAt(1, dark.bg);
        p.fillRect(rect(), ground);
        // One wide, faint glow of the accent behind the headline.
        QRadialGradient glow(QPointF(width() * 0.15, height() * 0.55), qMax(width(), height()) * 0.7);
        QColor accent = dark.accent;
        accent.setAlphaF(0.22f);
        glow.setColorAt(0, accent);
        accent.setAlphaF(0);
        glow.setColorAt(1, accent);
        p.fillRect(rect(), glow);
        // A hairline where the panel meets the form side, which matters when the window is dark too.
        p.fillRect(QRect(width() - 1, 0, 1, height()), dark.border);
    }
};

} // namespace

AuthFrame::AuthFrame(QWidget* parent)
    : QWidget(parent)
    , m_brand(new BrandPanel(this))
    , m_card(new QFrame(this))
    , m_cardLayout(new QVBoxLayout(m_card))
    , m_formColumn(new QVBoxLayout) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_brand, kBrandWidthPercent);
    m_brand->setMinimumWidth(kBrandMinWidth);
    m_brand->setMaximumWidth(kBrandMaxWidth);

    Theme::setStyleClass(m_card, QStringLiteral("card"));
    m_card->setFixedWidth(kCardWidth);
    m_cardLayout->setContentsMargins(32, 32, 32, 32);
    m_cardLayout->setSpacing(metrics::space4);

    m_formColumn->setContentsMargins(metrics::space5, metrics::space5, metrics::space5, metrics::space5);
    m_formColumn->setSpacing(metrics::space4);
    m_formColumn->addStretch(1);
    // Centred by stretches rather than an alignment flag: the column then asks the card for its height at
    // the card's own width, and wrapped lines inside it get the room they need.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(m_card);
    centred->addStretch(1);
    m_formColumn->addLayout(centred);
    m_formColumn->addStretch(1);
    row->addLayout(m_formColumn, 100 - kBrandWidthPercent);

    connect(Theme::instance(), &Theme::changed, this, &AuthFrame::refreshLook);
    refreshLook();
}

void AuthFrame::setBelowCard(QWidget* widget) {
    // After the card, before the closing stretch.
    m_formColumn->insertWidget(m_formColumn->count() - 1, widget, 0, Qt::AlignHCenter);
}

void AuthFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::tokens().bg);
}

void AuthFrame::refreshLook() {
    update();
}

} // namespace zentrova
