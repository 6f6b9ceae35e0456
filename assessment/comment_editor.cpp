/*
 * Builds the comment boxes, the save button and the status line on top of a CommentModel. Typed
 * text is first cut to the limit and then given to the model, and the model's changed signal leads
 * to render, which copies the state back to the widgets. That circle ends because a box is written
 * only when its text differs, and then with its signals blocked. The head teacher's box exists
 * only with canEditAll, so m_head may be null.
 */
#include "assessment/comment_editor.h"

#include "assessment/comment_model.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace zentrova::reportcards {

namespace {

// Cuts what was typed or pasted back to the limit, keeping the cursor where it was.
void holdToLimit(QPlainTextEdit* box) {
    const QString text = box->toPlainText();
    if (text.size() <= CommentModel::kMaxChars)
        return;
    // Read before the text is replaced, because setPlainText moves the cursor to the start. A
    // cursor beyond the limit is brought back to it, so setPosition stays inside the shortened
    // text.
    const int cursor = std::min<int>(box->textCursor().position(), CommentModel::kMaxChars);
    // Without this the replacement would fire textChanged and enter the same handler again. The
    // handler reads the box after this function returns, so the model still gets the cut text.
    const QSignalBlocker blocker(box);
    box->setPlainText(CommentModel::clamped(text));
    QTextCursor c = box->textCursor();
    c.setPosition(cursor);
    box->setTextCursor(c);
}

// Equal text is left alone because setPlainText would send the cursor to the start and drop the
// undo history while the user types. A null box is accepted for editors without the head teacher's
// comment.
void setTextIfChanged(QPlainTextEdit* box, const QString& text) {
    if (box && box->toPlainText() != text) {
        const QSignalBlocker blocker(box);
        box->setPlainText(text);
    }
}

} // namespace

CommentEditor::CommentEditor(AppServices& services, const QJsonObject& record, bool canEditAll,
                             std::function<void(const QJsonObject&)> onSaved, QWidget* parent)
    : QWidget(parent)
    , m_model(new CommentModel(services, record, canEditAll, this)) {
    m_model->setOnSaved(std::move(onSaved));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Comments"), this);
    Theme::setStyleClass(heading, QStringLiteral("card-title"));
    layout->addWidget(heading);

    m_teacher = buildBox(QStringLiteral("Class teacher's comment"), QStringLiteral("commentTeacher"));
    // Filled before textChanged is connected, so the starting text is not reported as an edit.
    m_teacher->setPlainText(m_model->state().teacherText);
    layout->addWidget(m_teacher);
    connect(m_teacher, &QPlainTextEdit::textChanged, this, [this] {
        holdToLimit(m_teacher);
        m_model->setTeacherText(m_teacher->toPlainText());
    });
    if (canEditAll) {
        m_head = buildBox(QStringLiteral("Head teacher's comment"), QStringLiteral("commentHead"));
        m_head->setPlainText(m_model->state().headText);
        layout->addWidget(m_head);
        connect(m_head, &QPlainTextEdit::textChanged, this, [this] {
            holdToLimit(m_head);
            m_model->setHeadText(m_head->toPlainText());
        });
    }

    auto* row = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("commentStatus"));
    m_status->setWordWrap(true);
    row->addWidget(m_status, 1);
    m_save = new BusyButton(QStringLiteral("Save comments"), this);
    m_save->setObjectName(QStringLiteral("commentSave"));
    m_save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::setStyleClass(m_save, QStringLiteral("primary"));
    row->addWidget(m_save);
    layout->addLayout(row);
    // The returned task is not awaited; the outcome reaches the screen through the model's state
    // and render.
    connect(m_save, &QPushButton::clicked, this, [this] { m_model->save(); });
    connect(m_model, &CommentModel::changed, this, &CommentEditor::render);
    // Nothing has changed yet, so the button and the status line need this first call to get their
    // starting state.
    render();
}

QPlainTextEdit* CommentEditor::buildBox(const QString& placeholder, const QString& name) {
    auto* box = new QPlainTextEdit(this);
    box->setObjectName(name);
    box->setPlaceholderText(placeholder);
    box->setAccessibleName(placeholder);
    box->setTabChangesFocus(true);
    // Two lines of text.
    const int line = QFontMetrics(box->font()).lineSpacing();
    // Adds the document margin and the frame at top and bottom and 4 pixels to spare. With lines
    // of 16, a margin of 4 and a frame of 1 this is 32 + 8 + 2 + 4 = 46.
    box->setFixedHeight(2 * line + 2 * int(box->document()->documentMargin()) + 2 * box->frameWidth() + 4);
    return box;
}

void CommentEditor::render() {
    const CommentModel::State& s = m_model->state();
    setTextIfChanged(m_teacher, s.teacherText);
    setTextIfChanged(m_head, s.headText);
    m_save->setBusy(s.saving, QStringLiteral("Saving…"));
    // canSave is false while a save is running, so a second click cannot start another.
    m_save->setEnabled(m_model->canSave());
    m_status->setText(s.status);
    Theme::setStyleClass(m_status, s.failed ? QStringLiteral("error") : QStringLiteral("muted"));
}

} // namespace zentrova::reportcards
