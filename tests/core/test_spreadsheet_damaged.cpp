// Damaged copies of the spreadsheet fixtures (cut short, bits flipped, with fixed seeds so that a failure
// repeats) through the fuzz target's entry and its checks, in every build and under the sanitizers in the
// asan one. The fixtures themselves are the fuzz seeds (fuzz.seed_spreadsheet).
#include "fuzz/fuzz_spreadsheet.cpp"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

QStringList seedFiles() {
    const QDir dir(QStringLiteral(ZENTROVA_TEST_DATA "/spreadsheets"));
    QStringList files;
    for (const QString& name :
         dir.entryList({QStringLiteral("*.xlsx"), QStringLiteral("*.xls")}, QDir::Files))
        files.append(dir.filePath(name));
    return files;
}

void feed(const QByteArray& bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

class TestSpreadsheetDamaged : public QObject {
    Q_OBJECT

private slots:
    void damagedCopies_data() {
        QTest::addColumn<QString>("path");
        const QStringList files = seedFiles();
        QVERIFY(files.size() >= 10);
        for (const QString& path : files)
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }
    void damagedCopies() {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        feed(bytes);
        if (bytes.size() > 150 * 1024)
            return; // the oversized part: its copies only repeat the size check
        QRandomGenerator random(quint32(qHash(QFileInfo(path).fileName())));
        for (int cut = 1; cut <= 8; ++cut)
            feed(bytes.left(bytes.size() * cut / 9));
        for (int copy = 0; copy < 64 && !bytes.isEmpty(); ++copy) {
            QByteArray damaged = bytes;
            for (int flip = 0; flip < 4; ++flip) {
                const qsizetype at = qsizetype(random.bounded(quint32(damaged.size())));
                damaged[at] = char(damaged[at] ^ (1 << random.bounded(8)));
            }
            feed(damaged);
        }
    }
};

QTEST_GUILESS_MAIN(TestSpreadsheetDamaged)
#include "test_spreadsheet_damaged.moc"
