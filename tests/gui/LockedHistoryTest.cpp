// A history database held locked by another process while the window cleans its adult
// history: the removal gives up after its busy timeout, the window keeps handling events
// all the while, and the rescan follows.

#include "DesktopFixture.h"

#include <sqlite3.h>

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
        sqlite3* handle = nullptr;
        QCOMPARE(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        QCOMPARE(sqlite3_exec(handle,
                              "CREATE TABLE history_items (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE);"
                              "INSERT INTO history_items (url) VALUES ('https://www.example.com/'),"
                              " ('https://xxx.example.net/video');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(handle);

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
        QCOMPARE(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(handle, "SELECT count(*) FROM history_items", -1, &count, nullptr);
        QCOMPARE(sqlite3_step(count), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(count, 0), 2);
        sqlite3_finalize(count);
        sqlite3_close(handle);
    }
};

QTEST_MAIN(LockedHistoryTest)
#include "LockedHistoryTest.moc"
