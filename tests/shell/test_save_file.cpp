/*
 * Checks how suggested file names are cleaned and how spreadsheets and raw bytes are saved to a
 * chosen path. A chooser function replaces the save dialog: it receives the suggested path and the
 * filter, and returns a target or an empty string for cancel. The save then reports its status
 * through a callback, and the tests compare that status with what is really on the disk. The
 * chooser is shared state outside the test object, so cleanup() removes it after each test.
 */
#include "core/spreadsheet_reader.h"
#include "shell/save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace zentrova;

// Lets the status be used as a column type in a test table. The macro has to stand outside all
// namespaces and name the type in full.
Q_DECLARE_METATYPE(zentrova::SaveOutcome::Status)

namespace {

// An unreadable file gives an empty array, so comparing with non-empty contents fails as it
// should.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSaveFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Qt Test runs this after each test, failed ones included, so a chooser that refers to a
    // finished test's locals is never called later.
    void cleanup() { setSavePathChooser({}); }

    void safeFileName_data() {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "Zentrova_Students_Roster.xlsx"
                               << "Zentrova_Students_Roster.xlsx";
        QTest::newRow("class with a slash") << "JSS1/A_Mathematics_Score_Sheet.xlsx"
                                            << "JSS1_A_Mathematics_Score_Sheet.xlsx";
        // With each slash replaced the name is ".._.._.bashrc", and without its leading dots
        // "_.._.bashrc". It can no longer name a parent folder or start as a hidden file.
        QTest::newRow("climbing out of the folder") << "../../.bashrc"
                                                    << "_.._.bashrc";
        // Nine refused characters, counting the backslash, the quote and the tab, each become one
        // underscore.
        QTest::newRow("refused characters") << "a\\b:c*d?e\"f<g>h|i\tj.xlsx"
                                            << "a_b_c_d_e_f_g_h_i_j.xlsx";
        // Leading and doubled underscores are kept as they are, not trimmed or merged.
        QTest::newRow("empty class and subject") << "__Score_Sheet.xlsx"
                                                 << "__Score_Sheet.xlsx";
        // When nothing usable is left, the name falls back to "export" with no extension.
        QTest::newRow("only dots") << ".."
                                   << "export";
        QTest::newRow("empty") << ""
                               << "export";
    }
    void safeFileName() {
        QFETCH(QString, suggested);
        QFETCH(QString, safe);
        // The namespace is needed because the test slot has the same name and would hide the
        // function.
        QCOMPARE(zentrova::safeFileName(suggested), safe);
    }

    void savesWhereChosen_data() {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<SaveOutcome::Status>("status");
        QTest::newRow("saved") << true << true << SaveOutcome::Status::Saved;
        QTest::newRow("cancelled") << false << true << SaveOutcome::Status::Cancelled;
        QTest::newRow("folder gone") << true << false << SaveOutcome::Status::Failed;
    }
    void savesWhereChosen() {
        QFETCH(bool, choose);
        QFETCH(bool, writable);
        QFETCH(SaveOutcome::Status, status);
        QTemporaryDir dir;
        // The folder "gone" is never created, so writing there has to fail.
        const QString target = writable ? dir.filePath(QStringLiteral("chosen.xlsx"))
                                        : dir.filePath(QStringLiteral("gone/chosen.xlsx"));
        QString suggestedPath;
        // An unexpected filter is answered like a cancel, so the saved row fails if the filter
        // text changes.
        setSavePathChooser([&](const QString& suggested, const QString& filter) {
            suggestedPath = suggested;
            if (filter != u"Excel workbook (*.xlsx)")
                return QString();
            return choose ? target : QString();
        });
        SpreadsheetTable table;
        table.sheetName = QStringLiteral("Score Sheet");
        table.columns = QStringList{QStringLiteral("Reg No")};
        // A row is a map from column name to value, so the key has to match the column exactly.
        table.rows.append(QVariantMap{{QStringLiteral("Reg No"), QStringLiteral("ZS/001")}});
        std::optional<SaveOutcome> outcome;
        saveSpreadsheetAs(nullptr, QStringLiteral("JSS1/A_Maths_Score_Sheet.xlsx"), table,
                          [&outcome](const SaveOutcome& o) { outcome = o; });
        // Checked without waiting: the callback has to run before saveSpreadsheetAs returns.
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome->status, status);
        QCOMPARE(QFileInfo(suggestedPath).fileName(), QStringLiteral("JSS1_A_Maths_Score_Sheet.xlsx"));
        // The file may exist only after a successful save, so a cancel or a failure that left one
        // behind would show here.
        QCOMPARE(QFile::exists(target), status == SaveOutcome::Status::Saved);
        // Read back with the program's own reader. If there were no rows, value(0) would give an
        // empty map and the comparison would fail without an out-of-range access.
        if (status == SaveOutcome::Status::Saved)
            QCOMPARE(readSpreadsheet(target).sheet.rows.value(0).value(QStringLiteral("Reg No")),
                     QStringLiteral("ZS/001"));
        if (status == SaveOutcome::Status::Failed)
            QVERIFY(!outcome->error.isEmpty());
    }

    void bytesReplaceAFileWhole() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("zentrova-sign-in-details.csv"));
        {
            // The inner scope closes the file, so its contents are on the disk before the save.
            // They are 48 bytes against 14 new ones, so writing over the start without cutting the
            // rest would leave an old tail.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older export that is longer than the new one\n");
        }
        setSavePathChooser([target](const QString&, const QString&) { return target; });
        std::optional<SaveOutcome> outcome;
        saveBytesAs(nullptr, QStringLiteral("zentrova-sign-in-details.csv"), QStringLiteral("CSV (*.csv)"),
                    QByteArray("name,password\n"), [&outcome](const SaveOutcome& o) { outcome = o; });
        QCOMPARE(outcome->status, SaveOutcome::Status::Saved);
        QCOMPARE(contents(target), QByteArray("name,password\n"));
        // Hidden files are counted too, so a temporary file left beside the target would fail the
        // test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

QTEST_MAIN(TestSaveFile)
#include "test_save_file.moc"
