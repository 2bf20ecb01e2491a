// Names in statements: which are written as they stand and which are quoted, checked
// against the engine itself.
#include "TestSupport.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/SqlNames.h"

#include <QtTest>

using namespace testsupport;

class TestSqlNames : public QObject {
    Q_OBJECT
private slots:
    void quoteName_data();
    void quoteName();
    void reservedWordsAreWhatTheEngineRefuses();
};

void TestSqlNames::quoteName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "ORDERS" << "ORDERS";
    QTest::newRow("digits, underscore and dollar") << "A1_B$2" << "A1_B$2";
    QTest::newRow("not reserved") << "KEY" << "KEY";
    QTest::newRow("system-like") << "RDB$RELATIONS" << "RDB$RELATIONS";
    QTest::newRow("empty stays empty") << "" << "";
    QTest::newRow("lower case") << "orders" << "\"orders\"";
    QTest::newRow("mixed case") << "Orders" << "\"Orders\"";
    QTest::newRow("blank") << "order lines" << "\"order lines\"";
    QTest::newRow("leading digit") << "1ST" << "\"1ST\"";
    QTest::newRow("leading underscore") << "_X" << "\"_X\"";
    QTest::newRow("other characters") << "PREIS-€" << "\"PREIS-€\"";
    QTest::newRow("inner quote doubled") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("reserved") << "POSITION" << "\"POSITION\"";
    QTest::newRow("reserved NO") << "NO" << "\"NO\"";
}

void TestSqlNames::quoteName()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QCOMPARE(fb::QuoteName(name), written);
}

// Every word on the list is refused as an unquoted column name and taken once quoted;
// a few keywords that are not on it are taken as they stand.
void TestSqlNames::reservedWordsAreWhatTheEngineRefuses()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("names.fdb"));
    CreateDatabase(path);
    auto c = EmbeddedConnection(path);
    c->connect();
    // A reserved word fails the parse, so preparing the statement is enough to tell.
    fb::Transaction tr(c.get());
    auto accepted = [&](const QString& column) {
        fb::Statement st(c.get(), &tr);
        try {
            st.prepare(QStringLiteral("CREATE TABLE T_NAME (%1 INTEGER)").arg(column), false);
        } catch (const fb::Error&) {
            return false;
        }
        return true;
    };
    const QStringList words = fb::ReservedWords();
    QVERIFY(words.size() > 150);
    for (const QString& word : words) {
        QVERIFY2(fb::IsReservedWord(word), qPrintable(word));
        QVERIFY2(!accepted(word), qPrintable(word));
        QVERIFY2(accepted(fb::QuoteName(word)), qPrintable(word));
    }
    for (const char* word : {"KEY", "ACTION", "NAME", "TYPE", "COMMENT", "DOMAIN", "SEQUENCE", "LENGTH", "SIZE"}) {
        QVERIFY2(!fb::IsReservedWord(QString::fromLatin1(word)), word);
        QVERIFY2(accepted(QString::fromLatin1(word)), word);
    }
    tr.rollback();
    c->disconnect();
}

QTEST_GUILESS_MAIN(TestSqlNames)
#include "tst_sqlnames.moc"
