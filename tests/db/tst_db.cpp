// The database layer's contract, on every backend: binding, NULL rules, keys, transactions.
#include "db/Query.h"
#include "db/RecordOps.h"
#include "db/Schema.h"
#include "db/TolerantRead.h"
#include "db/Transaction.h"
#include "tests/support/TestDb.h"
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

using namespace db;

namespace {

// A second desk: tries to take the file's write lock and says whether SQLite kept it out.
int deskMain(const QString& url)
{
    try {
        auto c = Connection::open(url);
        Transaction t(*c);
        execute(*c, QStringLiteral("INSERT INTO notes (who) VALUES ('desk')"));
        t.commit();
        puts("wrote");
    } catch (const Error& e) {
        puts(e.kind() == ErrorKind::Busy ? "busy" : qPrintable(e.message()));
    }
    return 0;
}

} // namespace

class TestDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badUrlsAreRefusedClearly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown scheme") << "mysql://x/y" << "mysql://x/y";
        QTest::newRow("empty sqlite path") << "sqlite:" << "sqlite:";
        QTest::newRow("unreachable server") << "postgresql://bob:secret@127.0.0.1:1/nowhere" << "127.0.0.1:1/nowhere";
        QTest::newRow("password as a parameter") << "postgresql://bob@127.0.0.1:1/nowhere?sslmode=disable&PassWord=secret"
                                                 << "127.0.0.1:1/nowhere?sslmode=disable&PassWord=***";
        QTest::newRow("password with an @ in it") << "postgresql://bob:se@cret@127.0.0.1:1/x" << "bob:***@127.0.0.1:1/x";
        QTest::newRow("unknown scheme with a password") << "mysql://bob:secret@x/y" << "mysql://bob:***@x/y";
        QTest::newRow("an absurdly long URL") << "mysql://" + QString(100000, QLatin1Char('x')) << "chars)";
    }
    void badUrlsAreRefusedClearly()
    {
        QFETCH(QString, url);
        QFETCH(QString, mentions);
        try {
            Connection::open(url);
            QFAIL("opened a bad URL");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(mentions), qPrintable(e.message()));
            QVERIFY2(!e.message().contains(QLatin1String("secret")) && !e.message().contains(QLatin1String("cret")),
                     "the password leaked into the message");
            QVERIFY2(e.message().size() < 1000, "the whole URL was echoed");
        }
    }

    void schemaMigratesOnceAndKnowsItsVersion_data() { testdb::addBackendRows(); }
    void schemaMigratesOnceAndKnowsItsVersion()
    {
        QFETCH(QString, backend);
        auto c = testdb::open(backend, false);
        QCOMPARE(schema::currentVersion(*c), 0);
        schema::migrate(*c);
        QCOMPARE(schema::currentVersion(*c), schema::latestVersion());
        const auto applied = [&] { return toInteger(scalar(*c, QStringLiteral("SELECT count(*) FROM calvane_schema"))); };
        QCOMPARE(applied(), qint64(schema::knownVersions().size()));
        schema::migrate(*c); // a second run changes nothing and does not fail
        QCOMPARE(applied(), qint64(schema::knownVersions().size()));
    }

    void recordOperationsRoundTripAwkwardTexts_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("text");
        const QStringList texts{QStringLiteral("O'Brien"), QStringLiteral("50% off_now"), QStringLiteral("back\\slash"),
                                QStringLiteral("'); DROP TABLE 护士表; --"), QStringLiteral("张三 "),
                                QString(5000, QChar(0x6C49)), QStringLiteral("emoji 😀")};
        for (const QString& b : testdb::backends())
            for (int i = 0; i < texts.size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(b).arg(i))) << b << texts[i];
    }
    void recordOperationsRoundTripAwkwardTexts()
    {
        QFETCH(QString, backend);
        QFETCH(QString, text);
        auto c = testdb::open(backend);
        const qint64 id = AddRecord(*c, QStringLiteral("收费收据表"),
                                    {{QStringLiteral("病人姓名"), text}, {QStringLiteral("合计"), 12.5}});
        QVERIFY(id > 0);
        const QVariant back = SelectFieldValue(*c, QStringLiteral("SELECT * FROM 收费收据表 WHERE 病人姓名=?"), {text},
                                               QStringLiteral("病人姓名"));
        QCOMPARE(back.toString(), text);
        QCOMPARE(toInteger(scalar(*c, QStringLiteral("SELECT count(*) FROM 护士表"))), 0); // table still there
    }

    void keysModifyDeleteAndNullRules_data() { testdb::addBackendRows(); }
    void keysModifyDeleteAndNullRules()
    {
        QFETCH(QString, backend);
        auto c = testdb::open(backend);
        const QString t = QStringLiteral("收费收据表");
        const qint64 a = AddRecord(*c, t, {{QStringLiteral("病历号"), 7}, {QStringLiteral("合计"), 10.0}});
        const qint64 b = AddRecord(*c, t, {{QStringLiteral("病历号"), 7}});
        QVERIFY(b > a);

        QCOMPARE(ModefyRecord(*c, t, {{QStringLiteral("付款"), QStringLiteral("已付")}}, {QStringLiteral("ID=?"), {a}}), 1);
        QList<qint64> ids;
        for (const QVariant& v : FindRecordValue(*c, QStringLiteral("SELECT ID FROM 收费收据表 WHERE 病历号=? ORDER BY ID"), {7},
                                                 QStringLiteral("id")))
            ids << toInteger(v);
        QCOMPARE(ids, (QList<qint64>{a, b}));
        QCOMPARE(toText(SelectFieldValue(*c, QStringLiteral("SELECT 付款 FROM 收费收据表 WHERE ID=?"), {a}, QStringLiteral("付款"))),
                 QStringLiteral("已付"));

        Query q(*c, QStringLiteral("SELECT * FROM 收费收据表 WHERE ID=?"), {b});
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.number(QStringLiteral("合计")), 0.0);        // NULL amount reads 0
        QCOMPARE(q.text(QStringLiteral("付款")), QString());     // NULL text reads ""
        QCOMPARE(q.integer(QStringLiteral("id")), b);             // column names ignore case
        QCOMPARE(toNumber(scalar(*c, QStringLiteral("SELECT sum(合计) FROM 收费收据表 WHERE 病历号=?"), {99})), 0.0);
        QVERIFY(SelectFieldValue(*c, QStringLiteral("SELECT * FROM 收费收据表 WHERE ID=?"), {-1}, QStringLiteral("ID")).isNull());

        // A null that carries a type is still NULL, not the type's zero or empty text.
        QCOMPARE(ModefyRecord(*c, t, {{QStringLiteral("合计"), QVariant(QMetaType::fromType<double>())},
                                      {QStringLiteral("付款"), QVariant(QMetaType::fromType<QString>())}},
                              {QStringLiteral("ID=?"), {a}}),
                 1);
        QCOMPARE(toInteger(scalar(*c, QStringLiteral("SELECT count(*) FROM 收费收据表 WHERE ID=? AND 合计 IS NULL AND 付款 IS NULL"), {a})),
                 1);

        QCOMPARE(DeleteRecord(*c, t, {QStringLiteral("ID=?"), {a}}), 1);
        QCOMPARE(toInteger(scalar(*c, QStringLiteral("SELECT count(*) FROM 收费收据表"))), 1);
        QVERIFY_THROWS_EXCEPTION(Error, AddRecord(*c, QStringLiteral("收费收据表; DROP"), {}));
        QVERIFY_THROWS_EXCEPTION(Error, AddRecord(*c, t, {{QStringLiteral("合计=1,x"), 1}}));
    }

    void datesStoreComparableAndComeBackAsWritten_data() { testdb::addBackendRows(); }
    void datesStoreComparableAndComeBackAsWritten()
    {
        QFETCH(QString, backend);
        auto c = testdb::open(backend);
        const QDateTime early(QDate(2026, 3, 9), QTime(8, 5, 7));
        const QDateTime late(QDate(2026, 12, 10), QTime(23, 59, 59));
        for (const auto& d : {early, late})
            AddRecord(*c, QStringLiteral("收费收据表"), {{QStringLiteral("日期"), d}});
        Query q(*c, QStringLiteral("SELECT 日期 FROM 收费收据表 WHERE 日期 >= ? AND 日期 < ? ORDER BY 日期"),
                {QDateTime(QDate(2026, 3, 9), QTime(0, 0)), QDateTime(QDate(2026, 3, 10), QTime(0, 0))});
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.dateTime(QStringLiteral("日期")), early);
        QVERIFY(!q.next());
        const QDateTime now = c->serverTime();
        QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 120);
    }

    void transactionsRollBackWholeOnAFault_data() { testdb::addBackendRows(); }
    void transactionsRollBackWholeOnAFault()
    {
        QFETCH(QString, backend);
        auto c = testdb::open(backend);
        auto save = [&] {
            Transaction t(*c);
            AddRecord(*c, QStringLiteral("护士表"), {{QStringLiteral("护士"), QStringLiteral("王芳")}}, QString());
            AddRecord(*c, QStringLiteral("科室表"), {{QStringLiteral("科室"), QStringLiteral("正畸科")}}, QString());
            t.commit();
        };
        c->failStatementAfter(2); // the second insert fails
        QVERIFY_THROWS_EXCEPTION(Error, save());
        QCOMPARE(toInteger(scalar(*c, QStringLiteral("SELECT count(*) FROM 护士表"))), 0);
        QCOMPARE(c->transactionDepth(), 0);
        save();
        QCOMPARE(toInteger(scalar(*c, QStringLiteral("SELECT count(*) FROM 护士表"))), 1);
    }

    // Statements are prepared once and reused: the same SQL may run inside a loop over its own
    // results, and a statement that failed must not poison the next use.
    void reusedStatementsStayIndependent_data() { testdb::addBackendRows(); }
    void reusedStatementsStayIndependent()
    {
        QFETCH(QString, backend);
        auto c = testdb::open(backend);
        const QString insert = QStringLiteral("INSERT INTO 护士表 (护士) VALUES (?)");
        for (const char* name : {"甲", "乙", "丙"}) execute(*c, insert, {QString::fromUtf8(name)});
        const QString byName = QStringLiteral("SELECT 护士 FROM 护士表 WHERE 护士 >= ? ORDER BY 护士");
        QStringList pairs;
        Query outer(*c, byName, {QStringLiteral("")});
        outer.exec();
        while (outer.next()) {
            Query inner(*c, byName, {outer.text(0)});
            inner.exec();
            int n = 0;
            while (inner.next()) ++n;
            pairs << QStringLiteral("%1:%2").arg(outer.text(0)).arg(n);
        }
        QCOMPARE(pairs, (QStringList{QStringLiteral("丙:3"), QStringLiteral("乙:2"), QStringLiteral("甲:1")}));

        const QString card = QStringLiteral("INSERT INTO 病历卡表 (病历号, 病人编号) VALUES (?, ?)");
        execute(*c, card, {1, QStringLiteral("P1")});
        {
            Transaction t(*c);
            QVERIFY_THROWS_EXCEPTION(Error, execute(*c, card, {1, QStringLiteral("again")})); // key taken
        }
        execute(*c, card, {2, QStringLiteral("P2")});
        QCOMPARE(toInteger(scalar(*c, QStringLiteral("SELECT count(*) FROM 病历卡表"))), 2);
    }

    void nestedTransactionsAreSavepoints_data() { testdb::addBackendRows(); }
    void nestedTransactionsAreSavepoints()
    {
        QFETCH(QString, backend);
        auto c = testdb::open(backend);
        {
            Transaction outer(*c);
            execute(*c, QStringLiteral("INSERT INTO 护士表 (护士) VALUES (?)"), {QStringLiteral("甲")});
            try {
                Transaction inner(*c);
                execute(*c, QStringLiteral("INSERT INTO 护士表 (护士) VALUES (?)"), {QStringLiteral("乙")});
                execute(*c, QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
                inner.commit();
            } catch (const Error&) {
            }
            outer.commit();
        }
        QCOMPARE(FindRecordValue(*c, QStringLiteral("SELECT 护士 FROM 护士表"), {}, QStringLiteral("护士")),
                 QVariantList{QStringLiteral("甲")});
    }

    // A caller that catches a failed statement and commits anyway: SQLite undid only that
    // statement and keeps the rest; PostgreSQL has lost the transaction, and the commit must say
    // so instead of reporting a save that never happened. A read run through tolerantRead fails
    // on its own, on both.
    void commitAfterACaughtFailure_data() { testdb::addBackendRows(); }
    void commitAfterACaughtFailure()
    {
        QFETCH(QString, backend);
        auto c = testdb::open(backend);
        const QString insert = QStringLiteral("INSERT INTO 护士表 (护士) VALUES (?)");
        const QString broken = QStringLiteral("SELECT 护士 FROM no_such_table");
        auto nurses = [&] { return toInteger(scalar(*c, QStringLiteral("SELECT count(*) FROM 护士表"))); };

        auto saveSwallowing = [&] {
            Transaction t(*c);
            execute(*c, insert, {QStringLiteral("甲")});
            try {
                Query(*c, broken).exec();
            } catch (const Error&) {
            }
            t.commit();
        };
        if (c->isSQLite()) {
            saveSwallowing();
            QCOMPARE(nurses(), 1);
        } else {
            QVERIFY_THROWS_EXCEPTION(Error, saveSwallowing());
            QCOMPARE(nurses(), 0);
        }
        QCOMPARE(c->transactionDepth(), 0);

        QString why;
        {
            Transaction t(*c);
            execute(*c, insert, {QStringLiteral("乙")});
            QVERIFY(!tolerantRead(*c, [&] { Query(*c, broken).exec(); }, [&](const std::exception& e) {
                why = QString::fromUtf8(e.what());
            }));
            execute(*c, insert, {QStringLiteral("丙")});
            t.commit();
        }
        QVERIFY(why.contains(QStringLiteral("no_such_table")));
        QCOMPARE(nurses(), c->isSQLite() ? 3 : 2);
        // Outside a transaction it reads as it is.
        QVERIFY(tolerantRead(*c, [&] { QCOMPARE(nurses(), c->isSQLite() ? 3 : 2); }, [](const std::exception&) {}));
    }

    // Statements sent ahead answer in the order sent: a failure among them is thrown by the
    // statement that met it, what came before keeps its answer, and the transaction cannot
    // commit, even when nobody looked at the failed statement.
    void statementsSentAheadAnswerInOrder_data() { testdb::addBackendRows(); }
    void statementsSentAheadAnswerInOrder()
    {
        QFETCH(QString, backend);
        const QString url = testdb::freshUrl(backend);
        auto c = Connection::open(url);
        auto other = Connection::open(url);
        c->execute(QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)"));
        execute(*c, QStringLiteral("INSERT INTO t (k, v) VALUES (1, 'a')"));
        const auto rows = [&] { return toInteger(scalar(*other, QStringLiteral("SELECT count(*) FROM t"))); };
        const auto insert = [&](int k) {
            auto q = std::make_unique<Query>(*c, QStringLiteral("INSERT INTO t (k, v) VALUES (?, 'x') RETURNING k"));
            q->bind(k).send();
            return q;
        };

        try {
            Query outside(*c, QStringLiteral("SELECT 1"));
            outside.send();
            QFAIL("a statement was sent ahead outside a transaction");
        } catch (const Error&) {
        }

        {
            Transaction t(*c);
            Query read(*c, QStringLiteral("SELECT v FROM t WHERE k = ?"), {1});
            read.send();
            const auto first = insert(2);
            const auto clash = insert(1);
            const auto after = insert(3);
            QVERIFY(read.next());
            QCOMPARE(read.text(0), QStringLiteral("a"));
            QVERIFY(first->next());
            QCOMPARE(first->integer(0), 2);
            try {
                clash->rowsAffected();
                QFAIL("the clashing insert answered");
            } catch (const Error& e) {
                QCOMPARE(e.kind(), ErrorKind::Constraint);
            }
            // PostgreSQL runs nothing after a failure in the transaction; SQLite ran it at once.
            if (c->isSQLite()) QCOMPARE(after->rowsAffected(), 1);
            else QVERIFY_THROWS_EXCEPTION(Error, after->rowsAffected());
            QVERIFY_THROWS_EXCEPTION(Error, t.commit());
        }
        QCOMPARE(rows(), 1);

        {
            Transaction t(*c);
            insert(1); // fails, and nobody looks
            const auto later = insert(4);
            QVERIFY_THROWS_EXCEPTION(Error, t.commit());
        }
        QCOMPARE(rows(), 1);

        {
            Transaction t(*c);
            const auto a = insert(5);
            const auto b = insert(6);
            t.commit(); // they go out with the COMMIT
            QVERIFY(b->next());
            QCOMPARE(b->integer(0), 6);
        }
        QCOMPARE(rows(), 3);
    }

    // A host that keeps its own Qt connection to the clinic's file, beside ours in the same
    // process: each reads what the other wrote, a write waits for the other's transaction
    // instead of failing, and the host closing its connection (its own file handles) leaves our
    // lock on the file standing for other processes.
    void hostsOwnConnectionBesideOurs()
    {
        QTemporaryDir dir;
        const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("clinic.sqlite"));
        auto c = Connection::open(url);
        c->execute(QStringLiteral("CREATE TABLE notes (ID INTEGER PRIMARY KEY, who TEXT)"));
        const QString insert = QStringLiteral("INSERT INTO notes (who) VALUES (?)");
        const auto count = [&](const char* who) {
            return toInteger(scalar(*c, QStringLiteral("SELECT count(*) FROM notes WHERE who=?"), {QString::fromUtf8(who)}));
        };
        std::optional<Transaction> held;
        {
            QSqlDatabase host = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("host"));
            host.setDatabaseName(c->sqliteFile());
            host.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            QVERIFY(host.open());
            QSqlQuery h(host);

            execute(*c, insert, {QStringLiteral("ours")});
            QVERIFY2(h.exec(QStringLiteral("INSERT INTO notes (who) VALUES ('host')")), qPrintable(h.lastError().text()));
            QVERIFY(h.exec(QStringLiteral("SELECT count(*) FROM notes WHERE who='ours'")) && h.next());
            QCOMPARE(h.value(0).toInt(), 1);
            h.finish();
            QCOMPARE(count("host"), 1);

            // The host's open transaction holds the write lock: our write waits for its commit.
            QVERIFY(host.transaction());
            QVERIFY(h.exec(QStringLiteral("INSERT INTO notes (who) VALUES ('host, in a transaction')")));
            std::atomic<bool> done = false;
            QString failure;
            std::thread ours([&] {
                try {
                    execute(*c, insert, {QStringLiteral("ours, waiting")});
                } catch (const Error& e) {
                    failure = e.message();
                }
                done = true;
            });
            QThread::msleep(300);
            const bool waited = !done;
            QVERIFY(host.commit());
            ours.join();
            QVERIFY(waited);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(count("ours, waiting"), 1);

            // Ours holds the write lock while the host closes its connection.
            held.emplace(*c);
            execute(*c, insert, {QStringLiteral("ours, held")});
            h = QSqlQuery();
            host.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("host"));
        {
            QProcess desk;
            desk.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--desk"), url});
            QVERIFY(desk.waitForFinished(30000));
            QCOMPARE(desk.readAllStandardOutput().trimmed(), QByteArray("busy"));
        }
        held->commit();
        QCOMPARE(count("ours, held"), 1);
        execute(*c, insert, {QStringLiteral("ours, after")});
        QCOMPARE(count("ours, after"), 1);
        QCOMPARE(toText(scalar(*c, QStringLiteral("PRAGMA integrity_check"))), QStringLiteral("ok"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--desk")) return deskMain(args[2]);
    TestDb t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_db.moc"
