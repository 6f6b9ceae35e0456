// Text from the service stays text: what a document may load, how labels and tooltips show markup, and a
// walk over every screen with every free-text field of the school holding markup.
#include "academic/register.h"
#include "admin/register.h"
#include "assessment/register.h"
#include "core/navigation.h"
#include "finance/register.h"
#include "people/register.h"
#include "shell/kit/record_table.h"
#include "shell/kit/table_model.h"
#include "shell/kit/text_safety.h"
#include "shell/theme.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/modal.h"
#include "shell/workspace/screen_registry.h"
#include "support/service_client.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBrowser>
#include <QToolTip>
#include <QUuid>

using namespace zentrova;
using zentrova::test::ServiceProcess;

namespace {

const QString kMarkup = QStringLiteral("<img src=\"/dev/zero\"><b>M</b>");

// Every URL a document asked for, then the kit's own answer.
QStringList& asked() {
    static QStringList list;
    return list;
}

QVariant recordingProvider(const QUrl& url) {
    asked().append(url.toString());
    return kit::allowedResource(url);
}

QString pngDataUrl() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The free-text fields of the school's records: names, places, notes, comments, titles.
const QStringList& freeTextKeys() {
    static const QStringList keys{"address",
                                  "childFullName",
                                  "city",
                                  "code",
                                  "description",
                                  "firstName",
                                  "fullName",
                                  "gatewayResponse",
                                  "header",
                                  "issuedTo",
                                  "itemName",
                                  "lastName",
                                  "lga",
                                  "location",
                                  "message",
                                  "middleName",
                                  "motto",
                                  "name",
                                  "note",
                                  "otherName",
                                  "parentFullName",
                                  "previousSchool",
                                  "reason",
                                  "relationship",
                                  "reviewNotes",
                                  "schoolName",
                                  "subclass",
                                  "subjectName",
                                  "supplier",
                                  "surname",
                                  "teacherFeedback",
                                  "headTeacherComment",
                                  "title",
                                  "registrationNumber",
                                  "category"};
    return keys;
}

QJsonValue marked(const QJsonValue& value) {
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray())
            out.append(marked(v));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject out = value.toObject();
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (it.value().isString() && freeTextKeys().contains(it.key()))
            it.value() = it.value().toString() + kMarkup;
        else if (it.value().isObject() || it.value().isArray())
            it.value() = marked(it.value());
    }
    return out;
}

// Appends the markup to every free-text field of every stored record.
bool markEveryRecord(const QString& dataFile) {
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dataFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        ok = db.open();
        QSqlQuery read(db);
        ok = ok && read.exec(QStringLiteral("SELECT rowid, body FROM documents"));
        QList<QPair<qint64, QByteArray>> changed;
        while (ok && read.next()) {
            const QJsonValue body = QJsonDocument::fromJson(read.value(1).toString().toUtf8()).object();
            changed.append({read.value(0).toLongLong(),
                            QJsonDocument(marked(body).toObject()).toJson(QJsonDocument::Compact)});
        }
        db.transaction();
        for (const auto& [row, body] : changed) {
            QSqlQuery write(db);
            write.prepare(QStringLiteral("UPDATE documents SET body = ? WHERE rowid = ?"));
            write.addBindValue(QString::fromUtf8(body));
            write.addBindValue(row);
            ok = write.exec() && ok;
        }
        ok = db.commit() && ok;
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString describe(const QObject* o) {
    QStringList chain;
    for (; o; o = o->parent())
        chain.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                : o->objectName());
    return chain.join(QLatin1Char('/'));
}

// What of `root` shows the markup as markup: labels that render rich text holding it, tooltips shown as
// rich text, item-view cells whose tooltip would be, and documents holding it as HTML.
QStringList rendered(QWidget* root) {
    QStringList out;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (rich && label->text().contains(kMarkup))
                out << QStringLiteral("label %1: %2").arg(describe(label), label->text());
        }
        if (w->toolTip().contains(kMarkup)) {
            QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), w->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(w, &help);
            if (QToolTip::text().contains(kMarkup))
                out << QStringLiteral("tooltip of %1: %2").arg(describe(w), QToolTip::text());
            QToolTip::hideText();
        }
        if (auto* browser = qobject_cast<QTextBrowser*>(w); browser && browser->toHtml().contains(kMarkup))
            out << QStringLiteral("document %1").arg(describe(w));
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int r = 0; r < model->rowCount(); ++r) {
                for (int c = 0; c < model->columnCount(); ++c) {
                    const QString tip = model->index(r, c).data(Qt::ToolTipRole).toString();
                    if (tip.contains(kMarkup) && Qt::mightBeRichText(tip))
                        out << QStringLiteral("cell tooltip %1 (%2, %3): %4")
                                   .arg(describe(view))
                                   .arg(r)
                                   .arg(c)
                                   .arg(tip);
                }
            }
        }
    }
    return out;
}

// How many labels and cells of `root` show the markup (as text): the walk reaches the school's records.
int shown(QWidget* root) {
    int count = 0;
    for (QLabel* label : root->findChildren<QLabel*>())
        count += label->text().contains(kMarkup) ? 1 : 0;
    for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        for (int r = 0; model && r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c)
                count += model->index(r, c).data().toString().contains(kMarkup) ? 1 : 0;
        }
    }
    return count;
}

const QStringList& viewingActions() {
    static const QStringList ids{"view", "edit", "details", "receipt", "class", "dossier"};
    return ids;
}

QList<Modal*> openModals(QWidget* root) {
    QList<Modal*> out;
    for (Modal* modal : root->findChildren<Modal*>()) {
        if (modal->isOpen())
            out.append(modal);
    }
    return out;
}

bool loading(QWidget* root) {
    for (LoadingState* state : root->findChildren<LoadingState*>()) {
        if (state->isVisible())
            return true;
    }
    return false;
}

} // namespace

class TestTextSafety : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::applyScheme(*qApp, Theme::Scheme::Light);
        QTextDocument::setDefaultResourceProvider(&recordingProvider);
    }

    void resources_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("allowed");
        QTemporaryFile file;
        QTest::newRow("a path") << "/etc/hostname" << false;
        QTest::newRow("file:") << "file:///etc/hostname" << false;
        QTest::newRow("http:") << "http://127.0.0.1:9/logo.png" << false;
        QTest::newRow("https:") << "https://example.invalid/logo.png" << false;
        QTest::newRow("a device") << "/dev/zero" << false;
        QTest::newRow("relative") << "logo.png" << false;
        QTest::newRow("data: text") << "data:text/plain,hello" << false;
        QTest::newRow("own resource") << ":/logos/logo-mark.svg" << true;
        QTest::newRow("qrc:") << "qrc:/logos/logo-mark.svg" << true;
        QTest::newRow("data: image") << pngDataUrl() << true;
    }

    void resources() {
        QFETCH(QString, source);
        QFETCH(bool, allowed);
        const QUrl url = source.startsWith(":/") ? QUrl("qrc" + source) : QUrl(source);
        QCOMPARE(kit::isAllowedResource(url), allowed);
        const QVariant loaded = kit::allowedResource(url);
        // A refused picture is a blank pixel, never an empty value (Qt would then open the name itself).
        QCOMPARE(loaded.userType(), QMetaType::QImage);
        QCOMPARE(loaded.value<QImage>().size() != QSize(1, 1), allowed);

        // A document the program lays out, and one a widget owns, with the source as an image.
        const QString html =
            QStringLiteral("<p>x<img src=\"%1\" width=\"4\" height=\"4\"></p>").arg(source.toHtmlEscaped());
        kit::SafeTextDocument own;
        own.setHtml(html);
        QVERIFY(own.size().width() > 0);
        kit::SafeTextBrowser browser;
        browser.setHtml(html);
        browser.document()->setTextWidth(200);
        QVERIFY(browser.document()->size().height() > 0);
        QCOMPARE(!kit::allowedImage(source).isNull(), allowed);
    }

    // A label nobody set to rich text shows markup as text; a tooltip of markup is shown as its text.
    void labelsAndTooltips() {
        QWidget window;
        auto* label = new QLabel(kMarkup, &window);
        auto* rich = new QLabel(&window);
        rich->setTextFormat(Qt::RichText);
        rich->setText(QStringLiteral("<b>%1</b>").arg(kMarkup.toHtmlEscaped()));
        window.setToolTip(kMarkup);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(rich->textFormat(), Qt::RichText);
        QVERIFY(rendered(&window).isEmpty());
        QCOMPARE(kit::plainTip(QStringLiteral("Ada Obi")), QStringLiteral("Ada Obi"));
        QVERIFY(!kit::plainTip(kMarkup).contains(kMarkup));
        QVERIFY(kit::plainTip(kMarkup).contains(QStringLiteral("&lt;img src=")));
        QVERIFY(!asked().contains(QStringLiteral("/dev/zero")));
    }

    void everyScreenShowsMarkupAsText() {
        ServiceProcess service;
        const auto client = zentrova::test::startSignedIn(service);
        QVERIFY(client);
        QVERIFY(markEveryRecord(service.dataFile()));
        AppServices& services = client->services();
        ScreenRegistry registry;
        registerAcademicScreens(registry, services);
        registerPeopleScreens(registry, services);
        registerFinanceScreens(registry, services);
        registerAssessmentScreens(registry, services);
        registerAdminScreens(registry, services);

        asked().clear();
        QStringList problems;
        int walked = 0;
        QStringList reached;
        QStringList opened;
        for (const QString& tab : nav::screenTabIds()) {
            const QString key = nav::screenKeyForTab(tab);
            if (!registry.contains(key))
                continue;
            QWidget window;
            window.resize(1400, 900);
            ScreenContext context;
            context.workspace = &services.workspace();
            context.tabId = tab;
            context.parent = &window;
            context.actionsChanged = [] {
            };
            QWidget* screen = registry.create(key, context);
            QVERIFY(screen);
            screen->resize(window.size());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The screen's loads against the local service: until its records show, or for a screen that
            // shows none of them, until nothing is loading.
            if (!QTest::qWaitFor([&] { return shown(&window) > 0; }, 4000))
                QTRY_VERIFY_WITH_TIMEOUT(!loading(&window), 10000);
            window.grab().save(QStringLiteral(ZENTROVA_TEST_OUTPUT "/markup-%1.png").arg(tab));
            // The dialogs a row opens to show its record (never one that writes on opening).
            for (kit::RecordTable* table : window.findChildren<kit::RecordTable*>()) {
                if (!table->isVisible() || table->tableModel()->rowCount() == 0)
                    continue;
                for (const kit::RowAction& action : table->tableModel()->actions(0)) {
                    if (!viewingActions().contains(action.id))
                        continue;
                    table->tableModel()->trigger(0, action.id);
                    if (!QTest::qWaitFor([&] { return !openModals(&window).isEmpty(); }, 3000))
                        continue;
                    (void)QTest::qWaitFor(
                        [&] { return !loading(&window) && shown(openModals(&window).first()) > 0; }, 3000);
                    const QString where = QStringLiteral("%1 %2").arg(tab, action.id);
                    window.grab().save(
                        QStringLiteral(ZENTROVA_TEST_OUTPUT "/markup-%1-%2.png").arg(tab, action.id));
                    for (const QString& p : rendered(&window))
                        problems << where + ": " + p;
                    opened << where;
                    for (Modal* modal : openModals(&window))
                        modal->setOpen(false);
                    QTRY_VERIFY(openModals(&window).isEmpty());
                }
            }
            for (const QString& p : rendered(&window))
                problems << tab + ": " + p;
            if (shown(&window) > 0)
                reached << tab;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top != &window && top->isVisible()) {
                    for (const QString& p : rendered(top))
                        problems << tab + " (window): " + p;
                }
            }
            ++walked;
        }
        QVERIFY(walked > 5);
        qInfo("screens showing the markup as text: %s", qPrintable(reached.join(", ")));
        qInfo("row dialogs walked: %s", qPrintable(opened.join(", ")));
        QVERIFY(opened.size() >= 5);
        QVERIFY(reached.size() > walked / 2);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QVERIFY2(!asked().contains(QStringLiteral("/dev/zero")), qPrintable(asked().join('\n')));
    }
};

QTEST_MAIN(TestTextSafety)
#include "test_text_safety.moc"
