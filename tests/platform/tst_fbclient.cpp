// The Firebird client layer against a real server and the embedded engine.
#include "PrivateServer.h"
#include "TestSupport.h"
#include "platform/fb/FbAttachment.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbStatement.h"

#include <QProcess>

#include <cstring>
#include <new>

#include <QtTest>

using namespace testsupport;

// Each slot builds its own database, embedded or on the server named by the environment, so no
// slot depends on state left behind by another.
class TestFbClient : public QObject {
    Q_OBJECT
private slots:
    void createAndConnectEmbedded();
    void serverLoginWithRole();
    void wrongPasswordIsAClearError();
    void readOnlyLoginRefusesWrites();
    void roundTripEveryType_data();
    void roundTripEveryType();
    void dialect1Types();
    void namedParametersWithDollar();
    void syntaxErrorFields();
    void errorEventCanSwallow();
    void statementSurvivesReconnect();
    void autoCommitMakesWritesVisible();
    void eventsAroundConnect();
    void gbakBacksUpAnOpenDatabase();
    void nulCharacterIsRefusedNotCut();
    void statementLongerThan64KiB();
    void disconnectSkipsClientsDestroyedWhileClosing();
    void transactionOutlivesItsConnection();
    void statementRunsAgainAfterAFetchError_data();
    void statementRunsAgainAfterAFetchError();
    void ensureAttachedReattachesAfterARestart();
};

void TestFbClient::createAndConnectEmbedded()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("a b.fdb")); // blank in the path on purpose
    // CreateDatabase creates the file itself; the path contains a blank, so it must reach the
    // engine as a single name.
    CreateDatabase(path);
    QVERIFY(QFileInfo::exists(path));
    auto c = EmbeddedConnection(path);
    c->connect();
    QVERIFY(c->connected());
    // A database created without an explicit dialect reports dialect 3 here; dialect1Types passes
    // 1 to get the other one.
    QCOMPARE(c->dialect(), 3);
    fb::Statement st(c.get(), c->defaultTransaction());
    QVERIFY(st.prepare(QStringLiteral("select current_user, rdb$character_set_name from rdb$database")));
    QVERIFY(st.execute());
    QVERIFY(st.fetch());
    QCOMPARE(st.value(0).toString(), QStringLiteral("SYSDBA"));
    QCOMPARE(st.value(1).toString(), QStringLiteral("UTF8")); // CHAR(31) comes back trimmed
    // The query has exactly one row, so a second fetch must report the end.
    QVERIFY(!st.fetch());
    c->disconnect();
    QVERIFY(!c->connected());
    // Creating over an existing file is an error, not an overwrite.
    QVERIFY_THROWS_EXCEPTION(fb::Error, EmbeddedConnection(path)->createDatabase());
}

void TestFbClient::serverLoginWithRole()
{
    const Server server = Server::fromEnvironment();
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("roles.fdb"));
    // The role gets select on the table and is itself granted to public, so any login may take it
    // at connect time.
    CreateServerDatabase(server, path,
                         QStringLiteral("create table secret (id integer);\n"
                                        "create role reader;\n"
                                        "grant select on secret to role reader;\n"
                                        "grant reader to public;\n"));
    auto c = ServerConnection(server, path);
    // The role is set before connect; it is sent only when the attachment is made.
    c->setParam(fb::Connection::RoleParam, QStringLiteral("READER"));
    // A server connection's name is host, then a slash and the port, then a colon and the database
    // path.
    QCOMPARE(c->databaseName(), QStringLiteral("%1/%2:%3").arg(server.host).arg(server.port).arg(path));
    c->connect();
    fb::Statement st(c.get(), c->defaultTransaction());
    st.prepare(QStringLiteral("select current_role from rdb$database"));
    st.execute();
    QVERIFY(st.fetch());
    QCOMPARE(st.value(0).toString(), QStringLiteral("READER"));
}

void TestFbClient::wrongPasswordIsAClearError()
{
    const Server server = Server::fromEnvironment();
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("pw.fdb"));
    CreateServerDatabase(server, path);
    auto c = ServerConnection(server, path);
    // Only the password is replaced; user, host and path stay as ServerConnection set them.
    c->setParam(fb::Connection::PasswordParam, QStringLiteral("definitely-wrong"));
    try {
        c->connect();
        QFAIL("connect with a wrong password succeeded");
    } catch (const fb::Error& e) {
        QVERIFY2(e.text().contains(QStringLiteral("user name and password are not defined")), qPrintable(e.text()));
        // Besides the message text, the error carries the server's SQL code and a nonzero engine
        // error code.
        QCOMPARE(e.sqlCode(), -902);
        QVERIFY(e.errorCode() != 0);
    }
    // A failed login must leave the connection marked as not connected.
    QVERIFY(!c->connected());
}

void TestFbClient::readOnlyLoginRefusesWrites()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("ro.fdb"));
    CreateDatabase(path, QStringLiteral("create table t (id integer);"));
    auto c = EmbeddedConnection(path);
    // Read-only is set before connect, so it applies to the whole attachment.
    c->setReadOnly(true);
    c->connect();
    fb::Transaction tr(c.get());
    fb::Statement read(c.get(), &tr);
    QVERIFY(read.prepare(QStringLiteral("select count(*) from t")));
    QVERIFY(read.execute());
    // Reads still work on the read-only attachment.
    QVERIFY(read.fetch());
    fb::Statement write(c.get(), &tr);
    // The block covers both prepare and execute, so the test does not depend on which of the two
    // refuses the insert.
    QVERIFY_THROWS_EXCEPTION(fb::Error, {
        write.prepare(QStringLiteral("insert into t values (1)"));
        write.execute();
    });
    // Schema changes are refused as well as data writes.
    QVERIFY_THROWS_EXCEPTION(fb::Error, {
        fb::Statement ddl(c.get(), &tr);
        ddl.prepare(QStringLiteral("create table u (id integer)"));
        ddl.execute();
    });
}

void TestFbClient::roundTripEveryType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    // An invalid expected value means the value must come back exactly as it was written;
    // roundTripEveryType substitutes it.
    const QVariant same;
    QTest::newRow("smallint") << "smallint" << QVariant(-32768) << same;
    QTest::newRow("integer") << "integer" << QVariant(2147483647) << same;
    // One above the smallest 64-bit value, checking that the full width survives without
    // truncation to 32 bits.
    QTest::newRow("bigint") << "bigint" << QVariant(qlonglong(-9223372036854775807LL)) << same;
    // A Numeric holds an integer and a power-of-ten exponent, so {-123, -1} is -12.3.
    QTest::newRow("numeric(4,1)") << "numeric(4,1)" << QVariant::fromValue(fb::Numeric{-123, -1}) << same;
    QTest::newRow("decimal(9,2)") << "decimal(9,2)" << QVariant::fromValue(fb::Numeric{1234567, -2}) << same;
    // Text is converted to the column's scale: "-0.0042" in a scale-4 column becomes {-42, -4},
    // that is -42 × 10^-4.
    QTest::newRow("decimal(18,4) from text") << "decimal(18,4)" << QVariant(QStringLiteral("-0.0042"))
                                             << QVariant::fromValue(fb::Numeric{-42, -4});
    QTest::newRow("float") << "float" << QVariant(1.5) << same;
    QTest::newRow("double") << "double precision" << QVariant(3.141592653589793) << same;
    QTest::newRow("date") << "date" << QVariant(QDate(1858, 11, 16)) << same;
    QTest::newRow("time") << "time" << QVariant(QTime(23, 59, 58, 123)) << same;
    QTest::newRow("timestamp") << "timestamp" << QVariant(QDateTime(QDate(2026, 2, 28), QTime(1, 2, 3, 4))) << same;
    // A non-ASCII character in a padded char column must come back as it was written, with the
    // padding gone.
    QTest::newRow("char padded") << "char(10)" << QVariant(QStringLiteral("äb")) << same;
    QTest::newRow("varchar keeps blanks") << "varchar(20)" << QVariant(QStringLiteral(" x ")) << same;
    // An empty string, not a null; the second row of each case holds the null, so this case checks
    // the two stay distinct.
    QTest::newRow("varchar empty") << "varchar(5)" << QVariant(QString(QLatin1String(""))) << same;
    // The octets column takes raw bytes, including a zero byte and 0xff, with no character
    // conversion.
    QTest::newRow("octets") << "char(4) character set octets" << QVariant(QByteArray("\x00\x01\xff\x20", 4)) << same;
    // "Zeile\r\n" is 7 characters, so 20000 copies make 140000 characters, a blob far larger than
    // one segment.
    QTest::newRow("text blob") << "blob sub_type text" << QVariant(QString(QStringLiteral("Zeile\r\n")).repeated(20000)) << same;
    QByteArray binary(200000, '\0');
    // i * 7 wraps modulo 256 in the char cast; since 7 and 256 share no factor, every byte value
    // appears within each run of 256 bytes.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7);
    QTest::newRow("binary blob") << "blob sub_type binary" << QVariant(binary) << same;
    QTest::newRow("boolean") << "boolean" << QVariant(true) << same;
    // Text reads as a boolean here as it does in the datasets.
    QTest::newRow("boolean from Y") << "boolean" << QVariant(QStringLiteral(" y")) << QVariant(true);
    QTest::newRow("boolean from T") << "boolean" << QVariant(QStringLiteral("T")) << QVariant(true);
    QTest::newRow("boolean from N") << "boolean" << QVariant(QStringLiteral("N")) << QVariant(false);
    QTest::newRow("integer from text") << "integer" << QVariant(QStringLiteral("42")) << QVariant(42);
}

void TestFbClient::roundTripEveryType()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // Rows that give no expected value compare against the value that was written.
    if (!expected.isValid())
        expected = value;
    // The folder and counter are static, so they are shared across data rows: each row gets a new
    // file, types1.fdb, types2.fdb and so on, because the column type differs per row.
    static TempFolder dir;
    static int n = 0;
    const QString path = dir.file(QStringLiteral("types%1.fdb").arg(++n));
    CreateDatabase(path, QStringLiteral("create table t (k integer, v %1);").arg(type));
    auto c = EmbeddedConnection(path);
    c->connect();
    fb::Transaction tr(c.get());
    fb::Statement ins(c.get(), &tr);
    QVERIFY(ins.prepare(QStringLiteral("insert into t (k, v) values (:k, :v)")));
    ins.setParam(QStringLiteral("k"), 1);
    ins.setParam(QStringLiteral("v"), value);
    QVERIFY(ins.execute());
    // rowsAffected reports the single row the insert wrote.
    QCOMPARE(ins.rowsAffected(), 1);
    ins.setParam(QStringLiteral("k"), 2);
    // The same prepared insert runs again with an invalid QVariant, which is written as SQL null
    // in row k = 2.
    ins.setParam(QStringLiteral("v"), QVariant());
    QVERIFY(ins.execute());
    tr.commit();

    // The select uses the same transaction object after the commit.
    fb::Statement sel(c.get(), &tr);
    QVERIFY(sel.prepare(QStringLiteral("select v from t order by k")));
    QVERIFY(sel.execute());
    QVERIFY(sel.fetch());
    QVERIFY(!sel.isNull(0));
    const QVariant got = sel.value(0);
    // Byte arrays compare by content, Numeric values through their text form, and everything else
    // by QVariant equality.
    if (expected.typeId() == QMetaType::QByteArray)
        QCOMPARE(got.toByteArray(), expected.toByteArray());
    else if (expected.typeId() == qMetaTypeId<fb::Numeric>())
        QCOMPARE(got.value<fb::Numeric>().toString(), expected.value<fb::Numeric>().toString());
    else
        QCOMPARE(got, expected);
    QVERIFY(sel.fetch());
    QVERIFY(sel.isNull(0));
    // A null column reads back as an invalid QVariant, not as a zero or an empty value.
    QVERIFY(!sel.value(0).isValid());
    QVERIFY(!sel.fetch());
}

void TestFbClient::dialect1Types()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("d1.fdb"));
    // The final argument creates the database in dialect 1.
    CreateDatabase(path, QStringLiteral("create table t (d date, n numeric(15,2), s char(3));"), 1);
    auto c = EmbeddedConnection(path);
    c->connect();
    QCOMPARE(c->dialect(), 1);
    fb::Transaction tr(c.get());
    fb::Statement ins(c.get(), &tr);
    QVERIFY(ins.prepare(QStringLiteral("insert into t values (:d, :n, :s)")));
    // A full timestamp goes into the date column, because in dialect 1 the column keeps the time
    // of day as well.
    ins.setParam(QStringLiteral("d"), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    // Text is accepted for the numeric parameter and read back as 12.5.
    ins.setParam(QStringLiteral("n"), QStringLiteral("12.5"));
    ins.setParam(QStringLiteral("s"), QStringLiteral("a"));
    QVERIFY(ins.execute());
    fb::Statement sel(c.get(), &tr);
    QVERIFY(sel.prepare(QStringLiteral("select d, n, s from t")));
    QVERIFY(sel.execute());
    QVERIFY(sel.fetch());
    // In dialect 1 a DATE is a timestamp and a NUMERIC(15,2) a double.
    QCOMPARE(sel.value(0).toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    QCOMPARE(sel.value(1).toDouble(), 12.5);
    QCOMPARE(sel.value(2).toString(), QStringLiteral("a"));
}

void TestFbClient::namedParametersWithDollar()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("p.fdb"));
    CreateDatabase(path, QStringLiteral("create table orders (id integer, note varchar(30));\n"
                                        "create table items (id integer);"));
    auto c = EmbeddedConnection(path);
    c->connect();
    fb::Statement st(c.get(), c->defaultTransaction());
    // The same name twice, a name with $, and a colon inside a string that is no parameter.
    QVERIFY(st.prepare(QStringLiteral("SELECT * FROM RDB$RELATIONS\n"
                                      "WHERE (RDB$RELATION_NAME=:RDB$RELATION_NAME OR RDB$RELATION_NAME = :other)\n"
                                      "  AND RDB$RELATION_NAME <> ':NOPE' AND :RDB$RELATION_NAME IS NOT NULL\n"
                                      "ORDER BY RDB$RELATION_NAME")));
    // Each placeholder counts separately, including a repeated name; ':NOPE' inside quotes is not
    // counted.
    QCOMPARE(st.paramCount(), 3);
    // Unquoted names are reported in upper case, and the $ is kept as part of the name.
    QCOMPARE(st.paramNames(), (QStringList{QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("OTHER"),
                                           QStringLiteral("RDB$RELATION_NAME")}));
    // Lookup ignores case, and both occurrences of the repeated name are filled; if the second
    // stayed null, the IS NOT NULL test would return no rows.
    st.setParam(QStringLiteral("rdb$relation_name"), QStringLiteral("ORDERS"));
    st.setParam(QStringLiteral("OTHER"), QStringLiteral("ITEMS"));
    QVERIFY(st.execute());
    QStringList names;
    // Column lookup by name also ignores case.
    const int col = st.columnIndex(QStringLiteral("rdb$relation_name"));
    QVERIFY(col >= 0);
    while (st.fetch())
        names << st.value(col).toString();
    // ITEMS matches :OTHER and ORDERS matches the repeated name; ORDER BY puts them in this order.
    QCOMPARE(names, (QStringList{QStringLiteral("ITEMS"), QStringLiteral("ORDERS")}));
    // Executing again with a new value needs no new prepare.
    st.setParam(QStringLiteral("OTHER"), QVariant());
    QVERIFY(st.execute());
    QVERIFY(st.fetch());
    QCOMPARE(st.value(col).toString(), QStringLiteral("ORDERS"));
    // Setting an unknown parameter name throws; it is not silently ignored.
    QVERIFY_THROWS_EXCEPTION(fb::Error, st.setParam(QStringLiteral("missing"), 1));
}

void TestFbClient::syntaxErrorFields()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("e.fdb"));
    CreateDatabase(path);
    auto c = EmbeddedConnection(path);
    c->connect();
    fb::Statement st(c.get(), c->defaultTransaction());
    try {
        // The misspelt keyword fails at prepare, before any execute.
        st.prepare(QStringLiteral("SELEC 1 FROM RDB$DATABASE"));
        QFAIL("no error");
    } catch (const fb::Error& e) {
        QCOMPARE(e.sqlCode(), -104);
        // The error keeps the whole chain of messages; the first is the general one, and a later
        // one gives the line and column.
        QVERIFY(e.messages().size() >= 3);
        QCOMPARE(e.messages().first(), QStringLiteral("Dynamic SQL Error"));
        QVERIFY(e.messages().join(QLatin1Char('|')).contains(QStringLiteral("line 1, column 1")));
        QVERIFY(!e.sqlMessages().isEmpty());
        // sqlText holds the statement that failed, exactly as passed to prepare.
        QCOMPARE(e.sqlText(), QStringLiteral("SELEC 1 FROM RDB$DATABASE"));
        QCOMPARE(e.errorCode(), 335544569L); // isc_dsql_error
        // errorCodeLines lists the codes as text, the first matching errorCode.
        QCOMPARE(e.errorCodeLines().first(), QStringLiteral("335544569"));
    }
}

void TestFbClient::errorEventCanSwallow()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("ev.fdb"));
    CreateDatabase(path);
    auto c = EmbeddedConnection(path);
    c->connect();
    QStringList seen;
    // The handler sees each error before it is raised; setting raise to false suppresses the
    // exception.
    c->onError = [&](const fb::Error& e, bool& raise) {
        seen << e.sqlText();
        raise = false;
    };
    fb::Statement st(c.get(), c->defaultTransaction());
    // With the error suppressed, prepare returns false instead of throwing, and the handler has
    // seen the failing statement.
    QVERIFY(!st.prepare(QStringLiteral("select nothing from nowhere")));
    QCOMPARE(seen, QStringList{QStringLiteral("select nothing from nowhere")});
}

void TestFbClient::statementRunsAgainAfterAFetchError_data()
{
    QTest::addColumn<bool>("server");
    // The same steps run once on the embedded engine and once on the server.
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}

void TestFbClient::statementRunsAgainAfterAFetchError()
{
    // The third row (id 0) divides by zero: the error comes from a fetch, after the
    // cursor was opened. The same statement must run again afterwards.
    QFETCH(bool, server);
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("fe.fdb"));
    const QString script = QStringLiteral("create table t (id integer);\n"
                                          "commit;\n"
                                          "insert into t values (1);\n"
                                          "insert into t values (2);\n"
                                          "insert into t values (0);\n");
    std::unique_ptr<fb::Connection> c;
    if (server) {
        CreateServerDatabase(Server::fromEnvironment(), path, script);
        c = ServerConnection(Server::fromEnvironment(), path);
    } else {
        CreateDatabase(path, script);
        c = EmbeddedConnection(path);
    }
    c->connect();
    fb::Statement st(c.get(), c->defaultTransaction());
    // With low = 0 the rows are id 1 and 2, giving 10 / 1 = 10 and 10 / 2 = 5; with low = -1 the
    // id 0 row is included as well.
    QVERIFY(st.prepare(QStringLiteral("select 10 / id from t where id > :low")));
    st.setParam(QStringLiteral("low"), 0);
    QVERIFY(st.execute());
    // Only one row is fetched, so the cursor is still open when the next execute runs.
    QVERIFY(st.fetch());
    st.setParam(QStringLiteral("low"), -1);
    QVERIFY(st.execute());
    // Fetching continues until the division by zero raises the error partway through the result.
    QVERIFY_THROWS_EXCEPTION(fb::Error, while (st.fetch()) {});
    st.setParam(QStringLiteral("low"), 0);
    // After the failed fetch, the same prepared statement must execute again without a new
    // prepare.
    QVERIFY(st.execute());
    QVERIFY(st.fetch());
    QCOMPARE(st.value(0).toInt(), 10);
    QVERIFY(st.fetch());
    QCOMPARE(st.value(0).toInt(), 5);
    QVERIFY(!st.fetch());
}

void TestFbClient::ensureAttachedReattachesAfterARestart()
{
    // A server started by the test itself, so it can be killed and restarted.
    PrivateServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    const QString path = server.file(QStringLiteral("re.fdb"));
    CreateServerDatabase(server.settings(), path, QStringLiteral("create table t (id integer);"));
    auto c = ServerConnection(server.settings(), path);
    c->connect();
    fb::Statement st(c.get(), c->defaultTransaction());
    QVERIFY(st.prepare(QStringLiteral("select count(*) from t")));
    // On a live attachment EnsureAttached leaves the prepared statement untouched.
    fb::EnsureAttached(*c); // alive: nothing changes
    QVERIFY(st.prepared());
    // The kill and restart leave the client holding a handle that the new server process does not
    // recognise.
    server.kill();
    QVERIFY2(server.start(), qPrintable(server.error()));
    // The handle still looks attached; the server no longer knows it.
    QVERIFY(c->connected());
    // EnsureAttached detects the stale handle and attaches again; the statement then executes on
    // the new attachment.
    fb::EnsureAttached(*c);
    QVERIFY(c->connected());
    QVERIFY(st.execute());
    QVERIFY(st.fetch());
    // The table was created empty, so the count is 0.
    QCOMPARE(st.value(0).toInt(), 0);
    // With the server gone for good the error says so.
    server.kill();
    // With no server to reach, EnsureAttached throws and leaves the connection marked as not
    // connected.
    QVERIFY_THROWS_EXCEPTION(fb::Error, fb::EnsureAttached(*c));
    QVERIFY(!c->connected());
}

void TestFbClient::statementSurvivesReconnect()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("rc.fdb"));
    CreateDatabase(path);
    auto c = EmbeddedConnection(path);
    c->connect();
    fb::Statement st(c.get(), c->defaultTransaction());
    // The cast gives the parameter a type, so the result is the parameter followed by 'y': "x"
    // gives "xy".
    QVERIFY(st.prepare(QStringLiteral("select cast(:x as varchar(10)) || 'y' from rdb$database")));
    st.setParam(QStringLiteral("x"), QStringLiteral("x"));
    c->disconnect();
    // Disconnecting drops the statement's prepared state, while the statement object and its
    // parameter value remain.
    QVERIFY(!st.prepared());
    // Executing reconnects, prepares again and keeps the parameter values.
    QVERIFY(st.execute());
    QVERIFY(st.fetch());
    QCOMPARE(st.value(0).toString(), QStringLiteral("xy"));
}

void TestFbClient::autoCommitMakesWritesVisible()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("ac.fdb"));
    CreateDatabase(path, QStringLiteral("create table t (id integer);"));
    // Two separate attachments to one file, so the reader sees only committed data.
    auto writer = EmbeddedConnection(path);
    auto reader = EmbeddedConnection(path);
    writer->connect();
    reader->connect();
    fb::Transaction wtr(writer.get());
    // Auto-commit commits after each execute, which is why the reader can count the row.
    wtr.setAutoCommit(true);
    fb::Statement ins(writer.get(), &wtr);
    ins.prepare(QStringLiteral("insert into t values (7)"));
    QVERIFY(ins.execute());
    QVERIFY(wtr.inTransaction()); // auto-commit keeps the transaction going
    fb::Statement sel(reader.get(), reader->defaultTransaction());
    sel.prepare(QStringLiteral("select count(*) from t"));
    sel.execute();
    QVERIFY(sel.fetch());
    // The reader sees the one row even though the writer's transaction is still open.
    QCOMPARE(sel.value(0).toInt(), 1);
}

void TestFbClient::eventsAroundConnect()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("evt.fdb"));
    CreateDatabase(path);
    auto c = EmbeddedConnection(path);
    QStringList order;
    // The lambdas append to a local list, so all three signals are expected during this test.
    connect(c.get(), &fb::Connection::BeforeConnect, this, [&] { order << QStringLiteral("before connect"); });
    connect(c.get(), &fb::Connection::AfterConnect, this, [&] { order << QStringLiteral("after connect"); });
    connect(c.get(), &fb::Connection::BeforeDisconnect, this, [&] { order << QStringLiteral("before disconnect"); });
    c->connect();
    // A connect on a live connection is a no-op, so the list holds each event only once.
    c->connect(); // already connected: no second round of events
    c->disconnect();
    QCOMPARE(order, (QStringList{QStringLiteral("before connect"), QStringLiteral("after connect"),
                                 QStringLiteral("before disconnect")}));
}

void TestFbClient::gbakBacksUpAnOpenDatabase()
{
    // The program keeps its databases open; gbak, a second process, must still reach them.
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("open.fdb"));
    CreateDatabase(path, QStringLiteral("create table t (id integer);"));
    auto c = EmbeddedConnection(path);
    c->connect();
    fb::Statement st(c.get(), c->defaultTransaction());
    st.prepare(QStringLiteral("select count(*) from t"));
    st.execute();
    // FindUtility returns an empty path when the tool cannot be found; the test fails early in
    // that case.
    const QString gbak = fb::FindUtility(QStringLiteral("gbak"));
    QVERIFY(!gbak.isEmpty());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // gbak takes its login from these environment variables.
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    p.setProcessEnvironment(env);
    const QString backup = dir.file(QStringLiteral("open.fbk"));
    // The backup runs while this process still holds the database open with an executed statement.
    p.start(gbak, {QStringLiteral("-b"), path, backup});
    // Allows up to 60000 ms for the backup; on failure the tool's error output becomes the failure
    // message.
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QVERIFY(QFileInfo(backup).size() > 0);
    // The backup must not close or break this process's attachment.
    QVERIFY(c->connected());
}

void TestFbClient::nulCharacterIsRefusedNotCut()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("nul.fdb"));
    CreateDatabase(path, QStringLiteral("create table nt (id integer, nope integer);\ncommit;\n"
                                        "insert into nt values (1, 1);\ninsert into nt values (2, 2);"));
    auto c = EmbeddedConnection(path);
    c->connect();
    fb::Statement st(c.get(), c->defaultTransaction());
    // Cut at the NUL this would delete every row.
    const QString sql = QStringLiteral("DELETE FROM NT") + QChar(0) + QStringLiteral(" WHERE NOPE = 2");
    // The embedded NUL makes prepare throw instead of sending only the text before it.
    QVERIFY_THROWS_EXCEPTION(fb::Error, st.prepare(sql));
    // The failed prepare leaves the statement unprepared, so it cannot be executed by mistake.
    QVERIFY(!st.prepared());
    c->refresh(true);
    fb::Statement count(c.get(), c->defaultTransaction());
    QVERIFY(count.prepare(QStringLiteral("select count(*) from nt")));
    QVERIFY(count.execute());
    QVERIFY(count.fetch());
    // Both inserted rows are still there, so nothing was deleted.
    QCOMPARE(count.value(0).toInt(), 2);
}

void TestFbClient::statementLongerThan64KiB()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("long.fdb"));
    CreateDatabase(path);
    auto c = EmbeddedConnection(path);
    c->connect();
    fb::Statement st(c.get(), c->defaultTransaction());
    // The length field of the call holds 16 bits; longer text must still arrive whole.
    const QString sql = QStringLiteral("select 7 /*") + QString(70000, QLatin1Char('x'))
        + QStringLiteral("*/ + 35 from rdb$database");
    QVERIFY(st.prepare(sql));
    QVERIFY(st.execute());
    QVERIFY(st.fetch());
    // 42 comes back only if the text after the long comment reached the server.
    QCOMPARE(st.value(0).toInt(), 42);
}

namespace {
// A client whose storage the test controls: once destroyed its bytes are wiped,
// so anything that still treats it as an object faults at once.
struct Wiped : fb::ConnectionClient {
    // Registers with the connection on construction and unregisters on destruction, so the
    // connection lists the object only while it exists.
    explicit Wiped(fb::Connection* c) : connection(c) { connection->addClient(this); }
    ~Wiped() override { connection->removeClient(this); }
    // Counts how many times the connection reported that it was closing.
    void connectionClosing() override { ++closed; }
    fb::Connection* connection;
    int closed = 0;
};

struct Destroyer : fb::ConnectionClient {
    explicit Destroyer(fb::Connection* c) : connection(c) { connection->addClient(this); }
    ~Destroyer() override { connection->removeClient(this); }
    // Destroys its victim while the connection is telling its clients it is closing, which removes
    // the victim from the list during that pass.
    void connectionClosing() override
    {
        // Like a query whose closing frees its write statements.
        if (victim) {
            victim->~Wiped();
            // Zeroing the storage after the destructor means any later call through the old
            // pointer faults at once, without reaching leftover data.
            std::memset(static_cast<void*>(victim), 0, sizeof(Wiped));
            // Clearing the pointer lets the test check that this code ran.
            victim = nullptr;
        }
    }
    fb::Connection* connection;
    Wiped* victim = nullptr;
};
} // namespace

void TestFbClient::disconnectSkipsClientsDestroyedWhileClosing()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("clients.fdb"));
    CreateDatabase(path);
    auto c = EmbeddedConnection(path);
    c->connect();
    // Raw aligned storage plus placement new lets Destroyer end the object's life explicitly
    // without freeing memory; the stack array needs no delete.
    alignas(Wiped) unsigned char storage[sizeof(Wiped)];
    // Destroyer registers before its victim and the survivor.
    Destroyer destroyer(c.get());
    destroyer.victim = new (storage) Wiped(c.get());
    Wiped survivor(c.get());
    c->disconnect();
    QVERIFY(!c->connected());
    // The victim was destroyed during the disconnect, so closing notifications did reach the
    // Destroyer.
    QVERIFY(destroyer.victim == nullptr);
    // The client registered after the destroyed one is still told exactly once.
    QCOMPARE(survivor.closed, 1);
}

void TestFbClient::transactionOutlivesItsConnection()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("order.fdb"));
    CreateDatabase(path);
    auto c = EmbeddedConnection(path);
    c->connect();
    // The transaction and statement are heap objects so the connection can be destroyed while both
    // still exist.
    auto tr = std::make_unique<fb::Transaction>(c.get());
    auto st = std::make_unique<fb::Statement>(c.get(), tr.get());
    QVERIFY(st->prepare(QStringLiteral("select 1 from rdb$database")));
    // Executing leaves the statement holding live server handles when the connection goes.
    QVERIFY(st->execute());
    // Destroying the connection detaches the transaction, which then reports no connection.
    c.reset();
    // Both let go of nothing: the attachment and its handles are gone already.
    QVERIFY(tr->connection() == nullptr);
    // Destroying the statement and then the transaction must not touch handles that went with the
    // connection.
    st.reset();
    tr.reset();
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestFbClient)
#include "tst_fbclient.moc"
