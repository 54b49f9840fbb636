// A history database held locked by another process while the window cleans its adult
// history: the removal gives up after its busy timeout, the window keeps handling events
// all the while, and the rescan follows.

#include "DesktopFixture.h"

#include "support/HistoryFixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

using namespace sweepora;
using namespace sweepora::gui;
using namespace sweepora::gui::test;

class LockedHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowKeepsRespondingWhileTheRemovalWaits()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        const std::string db = d.volume.home("Library/Safari/History.db");
        std::remove(db.c_str());
        sweepora::test::createDatabase(db, cli::kSafariHistorySchema);
        {
            const sweepora::test::Db history(db);
            history.addUrl(kSafariHistoryTables, std::string("https://www.example.com/"));
            history.addUrl(kSafariHistoryTables, std::string("https://xxx.example.net/video"));
        }

        // Another process takes the write lock and keeps it while its input stays open.
        QProcess holder;
        holder.start(QStringLiteral("sqlite3"), {QString::fromStdString(db)});
        QVERIFY(holder.waitForStarted());
        holder.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
        QVERIFY(holder.waitForReadyRead(5000));

        d.selectOnly({"Adult History"});
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        QElapsedTimer clock;
        clock.start();
        Desktop::click(d.view().removeButton);
        QVERIFY(QTest::qWaitFor([&] { return d.scanDone(); }, 10000));
        const auto elapsed = clock.elapsed();
        ticker.stop();
        holder.closeWriteChannel();
        holder.waitForFinished(3000);

        // The busy timeout passed on a worker: the event loop ran through it.
        QVERIFY2(elapsed >= 2000, "the removal waited for the lock");
        QVERIFY2(ticks >= (elapsed / 20) / 4, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(elapsed)));
        // Nothing was deleted and the database is whole.
        QCOMPARE(sweepora::test::remainingIds(db, "history_items").size(), std::size_t(2));
    }
};

QTEST_MAIN(LockedHistoryTest)
#include "LockedHistoryTest.moc"
