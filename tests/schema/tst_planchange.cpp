// Planned changes against real databases. On the every-object schema and Firebird's
// employee example, every column that something reads (found from the dependency
// graph) is renamed, widened, changed within its family and dropped (data loss and
// its readers' drop allowed), each on a fresh copy: the planned script runs with isql,
// the copy then compares equal to the planned schema, its views and selectable
// procedures answer as before (after a rename or a widening: the same rows), and the
// undo script gives the original catalogue back. A rename the rewrite cannot be sure
// of is refused with its reason. Then the command line's --plan-change and its exit
// codes, a dependent that no longer compiles, and a name that needs quotes.
#include "CatalogueSnapshot.h"
#include "EveryObject.h"
#include "TestSupport.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbNumeric.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/SqlNames.h"
#include "schema/DataChecks.h"
#include "schema/PlanChange.h"
#include "schema/SchemaGraph.h"
#include "schema/SchemaReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace testsupport;

namespace {

// `charset` empty: isql's own NONE, as a database made without -ch is run by its users.
QString RunIsql(const QString& database, const QString& file, const QString& script, const QString& charset = QStringLiteral("UTF8"))
{
    // isql reads the script from `file` through -i. Truncate replaces an earlier script of the
    // same name, as TryChange writes change.sql and undo.sql again for each change.
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write ") + file;
    f.write(script.toUtf8());
    f.close();
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    isql.setProcessEnvironment(env);
    // -b makes isql stop at the first error, and -q keeps its output down to the statements' own.
    QStringList args{QStringLiteral("-b"), QStringLiteral("-q")};
    if (!charset.isEmpty())
        args << QStringLiteral("-ch") << charset;
    isql.start(QStringLiteral("isql-fb"), args << QStringLiteral("-i") << file << database);
    // A run that takes more than five minutes is reported as not finished.
    if (!isql.waitForFinished(300000))
        return QStringLiteral("isql-fb did not finish");
    // Success needs an empty stderr as well as exit code 0, so anything isql writes there counts
    // as a failure; trimming keeps a lone newline from doing so.
    const QString err = QString::fromUtf8(isql.readAllStandardError()).trimmed();
    if (isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0 && err.isEmpty())
        return QString();
    return QStringLiteral("exit %1: %2").arg(isql.exitCode()).arg(err);
}

QString ValueText(const QVariant& v)
{
    // Numeric values are given by their own toString.
    if (v.userType() == qMetaTypeId<fb::Numeric>())
        return v.value<fb::Numeric>().toString();
    QString s = v.toString();
    // Trailing blanks are cut, so a CHAR value padded with blanks reads the same as its VARCHAR
    // form, and a type change between the two keeps answers equal.
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// Connects on construction and disconnects on destruction; copying is deleted so one connection is
// not disconnected twice. Each read runs in its own transaction that is rolled back, so reading
// changes nothing.
class Attached {
public:
    explicit Attached(const QString& path) : m_connection(EmbeddedConnection(path)) { m_connection->connect(); }
    ~Attached() { m_connection->disconnect(); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

    ddl::Schema schema()
    {
        // The schema is read in its own transaction, which is rolled back once the schema is
        // loaded.
        fb::Transaction tr(m_connection.get());
        tr.start();
        ddl::Schema s = ddl::LoadSchema(m_connection.get(), {}, &tr);
        tr.rollback();
        return s;
    }

    // As the migration tests compare catalogues: the update flag of columns and a NOT
    // NULL that a domain gives left out.
    QStringList snapshot()
    {
        // The patterns are static, so they are compiled once for all snapshots.
        static const QRegularExpression updateFlag(QStringLiteral("\\|RDB\\$UPDATE_FLAG=[^|]*"));
        static const QRegularExpression nullFlag(QStringLiteral("\\|RDB\\$NULL_FLAG=[^|]*"));
        static const QRegularExpression source(QStringLiteral("\\|RDB\\$FIELD_SOURCE='([^']*)'"));
        // Names of user domains declared NOT NULL, looked up by each column line's FIELD_SOURCE.
        QSet<QString> notNullDomains;
        for (const QStringList& row : query(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$FIELDS WHERE RDB$NULL_FLAG = 1 "
                                                           "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
            notNullDomains.insert(row.first());
        // Only the lines for RDB$RELATION_FIELDS, the column rows, are altered.
        QStringList lines = CatalogueSnapshot(*m_connection);
        for (QString& line : lines)
            if (line.startsWith(QLatin1String("RDB$RELATION_FIELDS:"))) {
                // Removing by the pattern drops the whole "|RDB$UPDATE_FLAG=" field, up to the
                // next '|'.
                line.remove(updateFlag);
                // A column whose source domain is in the set gets "|RDB$NULL_FLAG=<domain>", so
                // whether the column row itself holds the flag no longer makes two snapshots
                // differ.
                if (notNullDomains.contains(source.match(line).captured(1)))
                    line.replace(nullFlag, QStringLiteral("|RDB$NULL_FLAG=<domain>"));
            }
        return lines;
    }

    // What the views and the selectable procedures without inputs answer, as sorted text
    // per object; Firebird's message for one that fails.
    QMap<QString, QStringList> answers(const ddl::Schema& s)
    {
        // Keys start with VIEW or PROCEDURE, so a view and a procedure of one name stay apart in
        // the map.
        QMap<QString, QStringList> out;
        for (const ddl::View& v : s.views)
            out.insert(QStringLiteral("VIEW ") + v.name, rowsOrError(QStringLiteral("SELECT * FROM ") + fb::QuoteName(v.name)));
        // Only procedures outside packages, with procedureType 1 and no inputs, are asked, since
        // they can be run as SELECT * FROM name without arguments.
        for (const ddl::Routine& r : s.routines)
            if (r.kind == ddl::RoutineKind::Procedure && r.package.isEmpty() && r.procedureType == 1 && r.inputs.isEmpty())
                out.insert(QStringLiteral("PROCEDURE ") + r.name, rowsOrError(QStringLiteral("SELECT * FROM ") + fb::QuoteName(r.name)));
        return out;
    }

    // Every value as text through ValueText, NULL as "<null>"; the transaction is rolled back at
    // the end. rowsOrError catches fb::Error around it.
    QList<QStringList> query(const QString& sql)
    {
        fb::Transaction tr(m_connection.get());
        tr.start();
        QList<QStringList> rows;
        fb::Statement st(m_connection.get(), &tr);
        st.prepare(sql, false);
        st.execute();
        while (st.fetch()) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i)
                values << (st.isNull(i) ? QStringLiteral("<null>") : ValueText(st.value(i)));
            rows << values;
        }
        st.closeCursor();
        tr.rollback();
        return rows;
    }

private:
    // Rows are joined with " | " and sorted, so row order does not matter when answers are
    // compared. A failure becomes one line that starts with "ERROR " and holds Firebird's text,
    // which TryChange looks for.
    QStringList rowsOrError(const QString& sql)
    {
        try {
            QStringList lines;
            for (const QStringList& row : query(sql))
                lines << row.join(QStringLiteral(" | "));
            lines.sort();
            return lines;
        } catch (const fb::Error& e) {
            return {QStringLiteral("ERROR ") + e.text()};
        }
    }

    // Made by EmbeddedConnection from the path.
    std::unique_ptr<fb::Connection> m_connection;
};

// The four changes tried on each column, in this order.
enum class Op { Rename, Widen, Family, Drop };

// A wider type of the same family, or another type of that family; empty where there is none.
QString OtherType(const ddl::Schema& s, const ddl::Column& c, Op op)
{
    const ddl::FieldType& t = c.type;
    const QString charset = s.charsets.value(t.charsetId);
    const QString cs = charset.isEmpty() ? QString() : QStringLiteral(" CHARACTER SET ") + charset;
    // Length in characters: charLength when the catalogue has it, else bytes divided by the
    // character set's bytes per character, at least 1. For example, 80 bytes in a 4-byte set give
    // 20 characters.
    const int chars = t.charLength > 0 ? t.charLength : t.length / qMax(1, s.bytesPerCharacter.value(t.charsetId, 1));
    const bool widen = op == Op::Widen;
    // Array, computed and identity columns get no other type, so only their rename and drop are
    // tried.
    if (t.dimensions > 0 || !c.computed.isEmpty() || c.identity)
        return QString();
    switch (t.type) {
    // For code 37, widening gives VARCHAR ten characters longer and the family change gives CHAR
    // of the same length, both in the column's character set; 20 characters give VARCHAR(30) or
    // CHAR(20).
    case 37: return widen ? QStringLiteral("VARCHAR(%1)%2").arg(chars + 10).arg(cs) : QStringLiteral("CHAR(%1)%2").arg(chars).arg(cs);
    // For code 14 the other way round: widening gives CHAR five characters longer, and the family
    // change gives VARCHAR of the same length.
    case 14: return widen ? QStringLiteral("CHAR(%1)%2").arg(chars + 5).arg(cs) : QStringLiteral("VARCHAR(%1)%2").arg(chars).arg(cs);
    case 7:
    case 8:
    case 16:
        // A negative scale or a non-zero sub-type gives NUMERIC or DECIMAL text; sub-type 2 spells
        // DECIMAL.
        if (t.scale < 0 || t.subType != 0) {
            const QString word = t.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
            // A precision of 0 is taken as 9.
            const int p = t.precision > 0 ? t.precision : 9;
            // Widening keeps the scale and goes to precision 18, with no type when it is already
            // 18 or more. The family change keeps the precision and adds one to the scale, capped
            // at the precision: NUMERIC(9,2) gives NUMERIC(18,2) or NUMERIC(9,3).
            return widen ? (p < 18 ? QStringLiteral("%1(18,%2)").arg(word).arg(-t.scale) : QString())
                         : QStringLiteral("%1(%2,%3)").arg(word).arg(p).arg(qMin(p, -t.scale + 1));
        }
        // Without a scale, code 7 widens to INTEGER and changes to BIGINT, code 8 widens to BIGINT
        // and changes to SMALLINT, and code 16 has no wider type and changes to INTEGER.
        if (t.type == 7)
            return widen ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
        if (t.type == 8)
            return widen ? QStringLiteral("BIGINT") : QStringLiteral("SMALLINT");
        return widen ? QString() : QStringLiteral("INTEGER");
    // Code 10 only widens, and code 27 only has a family change.
    case 10: return widen ? QStringLiteral("DOUBLE PRECISION") : QString();
    case 27: return widen ? QString() : QStringLiteral("FLOAT");
    // Any other code gets no type, so those columns are only renamed and dropped.
    default: return QString();
    }
}

// The columns of tables that something reads, in the graph's order.
QList<QPair<QString, QString>> UsedColumns(const ddl::Schema& s)
{
    // Looked up by column key, this gives the keys of the objects on the other end of the graph's
    // edges into that column.
    const QHash<QString, QStringList> readers = ddl::SchemaGraph(s).reverseEdges();
    QList<QPair<QString, QString>> out;
    for (const ddl::Table& t : s.tables) {
        // Only persistent tables are taken.
        if (t.relationType != ddl::RelationType::Persistent)
            continue;
        for (const ddl::Column& c : t.columns) {
            const QStringList users = readers.value(ddl::ColumnKey(t.name, c.name));
            // A column counts as read when any user is neither an index nor a constraint, or when
            // one of its constraint users is a check of this table. An index or a key constraint
            // alone does not count.
            const bool read = std::any_of(users.cbegin(), users.cend(), [](const QString& k) {
                return !ddl::IsGraphKeyOf(k, ddl::ObjectKind::Index) && !ddl::IsGraphKeyOf(k, ddl::ObjectKind::Constraint);
            }) || std::any_of(users.cbegin(), users.cend(), [&](const QString& k) {
                // a check reads; a key only holds
                if (!ddl::IsGraphKeyOf(k, ddl::ObjectKind::Constraint))
                    return false;
                // The table's constraint keys are rebuilt one by one to find the constraint behind
                // the key and read its type.
                for (const ddl::Constraint& x : t.constraints)
                    if (ddl::ConstraintKey(t.name, x.name) == k)
                        return x.type == ddl::ConstraintType::Check;
                return false;
            });
            if (read)
                out << qMakePair(t.name, c.name);
        }
    }
    return out;
}

ddl::SchemaChange ChangeFor(const ddl::Schema& s, const QString& table, const QString& column, Op op)
{
    ddl::SchemaChange change;
    change.object = table;
    change.column = column;
    switch (op) {
    case Op::Rename:
        change.kind = ddl::ChangeKind::RenameColumn;
        // A rename appends _RN after cutting the name to 28 characters, so a 30-character name
        // becomes its first 28 plus _RN, 31 characters in all.
        change.newName = column.size() < 28 ? column + QStringLiteral("_RN") : column.left(28) + QStringLiteral("_RN");
        break;
    case Op::Widen:
    case Op::Family:
        change.kind = ddl::ChangeKind::ColumnType;
        // The table and column come from UsedColumns over this same schema, which is why the
        // lookups are not checked.
        change.type = OtherType(s, *s.table(table)->column(column), op);
        break;
    // A drop needs only the table and the column.
    case Op::Drop: change.kind = ddl::ChangeKind::DropColumn; break;
    }
    return change;
}

// The verb used in problem lines and the summary.
const char* OpName(Op op)
{
    switch (op) {
    case Op::Rename: return "rename";
    case Op::Widen: return "widen";
    case Op::Family: return "change within its family";
    case Op::Drop: return "drop";
    }
    return "";
}

bool Copy(const QString& from, const QString& to)
{
    // The old copy is removed first because QFile::copy does not overwrite an existing file; the
    // copy is then made readable and writable by its owner, whatever permissions it came with.
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// planned and inPlace count the changes that ran, split by plan.inPlace. refused counts only the
// refusals accepted as expected, byRows the changes a data check stopped, and undoByRows the undos
// whose data checks found rows.
struct Tally {
    int planned = 0, inPlace = 0, refused = 0, byRows = 0, undoByRows = 0;
};

// One change on a fresh copy of `pristine`; the problems found, one line each.
QStringList TryChange(const QString& pristine, const QString& copy, const QString& folder, const ddl::Schema& schema,
                      const QStringList& original, const QMap<QString, QStringList>& before,
                      const ddl::SchemaChange& change, Op op, Tally& tally, const QString& charset)
{
    // For example "rename ITEMS.LABEL", put in front of each problem line.
    const QString what = QStringLiteral("%1 %2.%3").arg(QLatin1String(OpName(op)), change.object, change.column);
    ddl::ChangeOptions options;
    // Both permissions are on, so a plan is not held back for losing data or for dropping the
    // column's readers.
    options.allowDataLoss = options.dropDependents = true;
    const ddl::ChangePlan plan = ddl::PlanChange(schema, change, options);
    // A type change held back by the foreign key rule, as the command line's "referenced key
    // column type" row shows.
    const bool partners = plan.reasons.join(QLatin1Char('\n')).contains(QLatin1String("foreign key between columns of one type"));
    // A refusal is accepted only for a rename or for that foreign key rule, and each of its
    // reasons must name its object as "OBJECT: why", as in "VIEW V_BOTH: NAME could be a column of
    // ORDERS".
    if (plan.outcome == ddl::ChangeOutcome::Refused && (op == Op::Rename || partners)) {
        for (const QString& reason : plan.reasons)
            if (!reason.contains(QLatin1String(": ")))
                return {what + QStringLiteral(": refused without naming what: ") + reason};
        ++tally.refused;
        return {};
    }
    // Any other outcome is a problem and is shown with its outcome as a number and its reasons.
    if (plan.outcome != ddl::ChangeOutcome::Planned)
        return {what + QStringLiteral(": not planned (%1): %2").arg(int(plan.outcome)).arg(plan.reasons.join(QStringLiteral("; ")))};
    // Each change starts from a fresh copy of the pristine file, so no change builds on another.
    if (!Copy(pristine, copy))
        return {what + QStringLiteral(": cannot copy the database")};
    // The plan's data checks run on the copy before its script. The first finding with rows counts
    // the change as refused by the rows and ends it; a check with an error is a problem; findings
    // with no rows and no error pass.
    for (const ddl::DataFinding& f : ddl::RunDataChecks(copy, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), plan.dataChecks))
        if (f.rows > 0) {
            ++tally.byRows; // the rows refuse it, as the command line would
            return {};
        } else if (!f.error.isEmpty()) {
            return {what + QStringLiteral(": a data check fails: ") + f.text()};
        }
    // Exactly one of the two counters is raised, chosen by plan.inPlace.
    ++(plan.inPlace ? tally.inPlace : tally.planned);
    const QString script = plan.script.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // The script runs in the same charset the database was made in, as PropertyRun passes it.
    QString error = RunIsql(copy, folder + QStringLiteral("/change.sql"), script, charset);
    if (!error.isEmpty())
        return {what + QStringLiteral(": the script fails: ") + error + QStringLiteral("\n") + script};
    QStringList problems;
    {
        // This scope closes the connection before isql runs the undo on the same file.
        Attached db(copy);
        // The migration from the changed database's schema to the plan's schema must be empty;
        // otherwise its script shows what still differs.
        const ddl::MigrationPlan left = ddl::PlanMigration(db.schema(), plan.changed);
        if (!left.empty())
            problems << what + QStringLiteral(": the changed database still differs from the plan's schema:\n")
                            + left.script().join(QLatin1Char('\n'));
        // Answers of the changed schema's views and procedures, compared below with those taken
        // before the change.
        const QMap<QString, QStringList> after = db.answers(plan.changed);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // A new type may make a routine's own values overflow (its rows, not its text):
            // after such a change only a reader that no longer compiles counts.
            const bool failed = !it->isEmpty() && it->first().startsWith(QLatin1String("ERROR "));
            // An error that does not mention BLR is taken as a failure of the values, not of the
            // text. After a family change only an error that mentions BLR is a problem; after the
            // other changes any error is.
            const bool compiles = failed && !it->first().contains(QLatin1String("BLR"));
            if (failed && (op != Op::Family || !compiles))
                problems << what + QStringLiteral(": %1 no longer answers: %2").arg(it.key(), it->first());
            else if ((op == Op::Rename || op == Op::Widen) && before.contains(it.key()) && before.value(it.key()) != *it)
                problems << what + QStringLiteral(": %1 answers other rows").arg(it.key());
        }
    }
    // Where the undo cannot put back what a drop lost (a NOT NULL column of a table
    // with rows), its data checks say so first, as they would before a run.
    for (const ddl::DataFinding& f : ddl::RunDataChecks(copy, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), plan.undoDataChecks))
        if (f.rows > 0) {
            ++tally.undoByRows;
            return problems;
        }
    // The undo script runs in the same charset as the change script.
    error = RunIsql(copy, folder + QStringLiteral("/undo.sql"), plan.undoScript.join(QLatin1Char('\n')) + QLatin1Char('\n'), charset);
    if (!error.isEmpty())
        return problems << what + QStringLiteral(": the undo fails: ") + error + QStringLiteral("\n") + plan.undoScript.join(QLatin1Char('\n'));
    // A new connection after isql, since the one above was closed.
    Attached db(copy);
    const QStringList undone = db.snapshot();
    // The snapshot must equal the one taken from the pristine database; DescribeSnapshotDifference
    // shows where it does not.
    if (undone != original)
        problems << what + QStringLiteral(": after the undo the catalogue differs:\n") + DescribeSnapshotDifference(undone, original);
    return problems;
}

// Every change of every column something reads, each on a fresh copy of `pristine`,
// its scripts run by isql in `charset`: the character set the database was made in, or
// objects recompiled in another record a dependency on its collation the original lacks.
void PropertyRun(const QString& pristine, const QTemporaryDir& dir, const QString& charset)
{
    // The pristine database is read once for its schema, its snapshot and its answers; the
    // connection closes before any copy is made.
    ddl::Schema schema;
    QStringList original;
    QMap<QString, QStringList> before;
    {
        Attached db(pristine);
        schema = db.schema();
        original = db.snapshot();
        before = db.answers(schema);
    }
    const QList<QPair<QString, QString>> columns = UsedColumns(schema);
    // At least five read columns, so that the run tests enough changes; a failure here returns
    // from PropertyRun.
    QVERIFY2(columns.size() >= 5, "too few columns that something reads");
    Tally tally;
    QStringList problems;
    // For each column the four changes are tried in the order of Op.
    for (const auto& [table, column] : columns)
        for (Op op : {Op::Rename, Op::Widen, Op::Family, Op::Drop}) {
            const ddl::SchemaChange change = ChangeFor(schema, table, column, op);
            // A widening or family change is skipped where OtherType found no type.
            if ((op == Op::Widen || op == Op::Family) && change.type.isEmpty())
                continue;
            // Every change uses the same copy.fdb in the temporary folder, which TryChange removes
            // and copies again.
            problems << TryChange(pristine, dir.filePath(QStringLiteral("copy.fdb")), dir.path(), schema, original, before,
                                  change, op, tally, charset);
        }
    // The counts are printed even when nothing fails, so a run shows how many changes were refused
    // or stopped.
    qInfo("%lld columns read by others: %d planned, %d in place, %d refused (uncertain rename, key partners), "
          "%d refused by the rows, %d undos refused by the rows",
          static_cast<long long>(columns.size()), tally.planned, tally.inPlace, tally.refused, tally.byRows, tally.undoByRows);
    // All problems are reported together, so one run shows every failing change.
    if (!problems.isEmpty())
        QFAIL(qPrintable(QStringLiteral("\n") + problems.join(QLatin1Char('\n'))));
    // At least one change must have been planned and not done in place.
    QVERIFY(tally.planned > 0);
}

struct Run {
    int exitCode = -1;
    QString out, err;
};

// The exit code is taken as QProcess reports it, whatever the exit status; the wait is five
// minutes.
Run Relvane(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RELVANE_EXECUTABLE), args);
    p.waitForFinished(300000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A small shop schema: two tables joined by a foreign key, a check on AMOUNT, an index on NOTE,
// two views and two procedures. In V_BOTH the subquery's NAME is unqualified and both tables have
// NAME. DYNAMIC_CITY reads "city" only through EXECUTE STATEMENT. Customer names of three
// characters make narrowing NAME to VARCHAR(2) meet longer rows.
const char* kShop = R"sql(
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "city" VARCHAR(20), NOTE VARCHAR(10));
CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER REFERENCES CUSTOMER (ID), NAME VARCHAR(40),
  AMOUNT NUMERIC(9,2) CHECK (AMOUNT >= 0));
CREATE INDEX IX_NOTE ON CUSTOMER (NOTE);
CREATE VIEW V_ORDERS AS SELECT o.ID, c.NAME, o.AMOUNT FROM ORDERS o JOIN CUSTOMER c ON c.ID = o.CUSTOMER_ID;
CREATE VIEW V_BOTH AS SELECT c.ID FROM CUSTOMER c WHERE EXISTS (SELECT 1 FROM ORDERS WHERE NAME = c.NAME);
SET TERM ^;
CREATE PROCEDURE TOTALS RETURNS (NAME VARCHAR(40), TOTAL NUMERIC(18,2)) AS
BEGIN
  FOR SELECT c.NAME, SUM(o.AMOUNT) FROM CUSTOMER c JOIN ORDERS o ON o.CUSTOMER_ID = c.ID GROUP BY c.NAME INTO :NAME, :TOTAL DO
    SUSPEND;
END^
CREATE PROCEDURE DYNAMIC_CITY RETURNS (N INTEGER) AS
BEGIN
  EXECUTE STATEMENT 'SELECT COUNT(*) FROM CUSTOMER WHERE "city" IS NOT NULL' INTO :N;
  SUSPEND;
END^
SET TERM ;^
COMMIT;
INSERT INTO CUSTOMER VALUES (1, 'Ann', 'Rome', 'a');
INSERT INTO CUSTOMER VALUES (2, 'Bob', NULL, 'b');
INSERT INTO ORDERS VALUES (10, 1, 'Ann', 5.50);
INSERT INTO ORDERS VALUES (11, 2, 'x', 7);
COMMIT;
)sql";

} // namespace

// Each slot builds its own database in a temporary folder; the slots share nothing.
class TestPlanChange : public QObject {
    Q_OBJECT
private slots:
    void everyObjectSchema();
    void employeeExample();
    void uncertainRenameIsRefused();
    void commandLine_data();
    void commandLine();
    void dependentThatNoLongerCompiles();
};

void TestPlanChange::everyObjectSchema()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("every.fdb"));
    // An fb::Error thrown anywhere in the run becomes a test failure with Firebird's text.
    try {
        CreateDatabase(db);
        // The database is made through isql in UTF8, the default of RunIsql, and PropertyRun is
        // given the same charset.
        const QString error = RunIsql(db, dir.filePath(QStringLiteral("every.sql")), QString::fromUtf8(everyobject::Script()));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        PropertyRun(db, dir, QStringLiteral("UTF8"));
    } catch (const fb::Error& e) {
        QFAIL(qPrintable(e.text()));
    }
}

void TestPlanChange::employeeExample()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("employee.fdb"));
    QString error;
    // CreateEmployeeExample fills error when it fails.
    QVERIFY2(CreateEmployeeExample(db, error), qPrintable(error));
    try {
        // An empty charset makes RunIsql leave out -ch.
        PropertyRun(db, dir, QString()); // made by isql without -ch
    } catch (const fb::Error& e) {
        QFAIL(qPrintable(e.text()));
    }
}

void TestPlanChange::uncertainRenameIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("shop.fdb"));
    CreateDatabase(db);
    const QString built = RunIsql(db, dir.filePath(QStringLiteral("shop.sql")), QString::fromUtf8(kShop));
    QVERIFY2(built.isEmpty(), qPrintable(built));
    // The temporary Attached is destroyed at the end of this statement, so the connection is
    // closed before planning.
    const ddl::Schema schema = Attached(db).schema();
    // NAME in V_BOTH could be either table's; "city" is read through EXECUTE STATEMENT.
    for (const auto& [column, reason] : {qMakePair(QStringLiteral("NAME"), QStringLiteral("VIEW V_BOTH: NAME could be a column of ORDERS")),
                                         qMakePair(QStringLiteral("city"), QStringLiteral("PROCEDURE DYNAMIC_CITY: it runs dynamic SQL"))}) {
        // Each pair is a column and the text its refusal must contain.
        ddl::SchemaChange change;
        change.kind = ddl::ChangeKind::RenameColumn;
        change.object = QStringLiteral("CUSTOMER");
        change.column = column;
        change.newName = QStringLiteral("RENAMED");
        // Default options: no data loss and no dropped dependents.
        const ddl::ChangePlan plan = ddl::PlanChange(schema, change);
        QCOMPARE(plan.outcome, ddl::ChangeOutcome::Refused);
        QVERIFY2(plan.reasons.join(QLatin1Char('\n')).contains(reason), qPrintable(plan.reasons.join(QLatin1Char('\n'))));
        // A refused plan carries no script.
        QVERIFY(plan.script.isEmpty());
    }
}

void TestPlanChange::commandLine_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    // As the rows show, 0 means nothing to change, 1 means a script on stdout with an undo file, 2
    // a statement or name not taken, and 3 a refused change.
    QTest::addColumn<QString>("expected"); // in stdout for 1, in stderr otherwise
    QTest::newRow("in place: rename of an indexed column") << "ALTER TABLE CUSTOMER ALTER NOTE TO REMARK" << QStringList()
                                                           << 1 << "ALTER TABLE CUSTOMER ALTER COLUMN NOTE TO REMARK;";
    // Unquoted names in lower case are folded to upper case in the script.
    QTest::newRow("planned: rename a view reads") << "alter table orders alter column amount to total" << QStringList() << 1
                                                  << "ALTER TABLE ORDERS ALTER COLUMN AMOUNT TO TOTAL;";
    // "city" is read by dynamic SQL, so its rename is refused naming DYNAMIC_CITY.
    QTest::newRow("quoted name") << "ALTER TABLE CUSTOMER ALTER \"city\" TO \"Town\"" << QStringList() << 3
                                 << "DYNAMIC_CITY";
    QTest::newRow("in place: widen") << "ALTER TABLE CUSTOMER ALTER NAME TYPE VARCHAR(60)" << QStringList() << 1
                                     << "ALTER TABLE CUSTOMER ALTER COLUMN NAME TYPE VARCHAR(60)";
    QTest::newRow("key column type") << "ALTER TABLE ORDERS ALTER ID TYPE BIGINT" << QStringList() << 1
                                     << "ALTER TABLE ORDERS ALTER COLUMN ID TYPE BIGINT";
    // CUSTOMER.ID is the key that ORDERS.CUSTOMER_ID refers to.
    QTest::newRow("referenced key column type") << "ALTER TABLE CUSTOMER ALTER ID TYPE BIGINT" << QStringList() << 3
                                                << "Firebird keeps a foreign key between columns of one type";
    // Without --allow-data-loss, narrowing is refused with text that names the option; with it,
    // the rows are checked and the longer names refuse it.
    QTest::newRow("narrowing refused") << "ALTER TABLE CUSTOMER ALTER NAME TYPE VARCHAR(2)" << QStringList() << 3
                                       << "--allow-data-loss";
    QTest::newRow("narrowing, rows too long") << "ALTER TABLE CUSTOMER ALTER NAME TYPE VARCHAR(2)"
                                              << QStringList{QStringLiteral("--allow-data-loss")} << 3 << "longer";
    // Without leave to drop dependents, the drop is refused naming the view that reads the column.
    QTest::newRow("drop a column a view reads") << "ALTER TABLE ORDERS DROP AMOUNT" << QStringList() << 3 << "V_ORDERS";
    // The column has no default to drop, so there is nothing to plan and nothing to print.
    QTest::newRow("nothing to change") << "ALTER TABLE CUSTOMER ALTER NOTE DROP DEFAULT" << QStringList() << 0 << "";
    QTest::newRow("set default") << "ALTER TABLE CUSTOMER ALTER NOTE SET DEFAULT 'n'" << QStringList() << 1 << "SET DEFAULT 'n'";
    QTest::newRow("unknown column") << "ALTER TABLE CUSTOMER ALTER NOPE TO X" << QStringList() << 2 << "no column NOPE";
    QTest::newRow("statement not taken") << "CREATE TABLE X (A INTEGER)" << QStringList() << 2 << "not taken";
    QTest::newRow("drop of a used table") << "DROP TABLE CUSTOMER" << QStringList() << 3 << "used by";
}

void TestPlanChange::commandLine()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("shop.fdb"));
    CreateDatabase(db);
    const QString built = RunIsql(db, dir.filePath(QStringLiteral("shop.sql")), QString::fromUtf8(kShop));
    QVERIFY2(built.isEmpty(), qPrintable(built));
    const QString undo = dir.filePath(QStringLiteral("undo.sql"));
    // The undo goes to a file through --undo; the options of the row come last.
    const Run run = Relvane(QStringList{QStringLiteral("--plan-change"), db, statement, QStringLiteral("--undo"), undo} + options);
    QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit %1\n%2\n%3").arg(run.exitCode).arg(run.out, run.err)));
    // For 1 the script is on stdout; the other codes write their reason to stderr.
    QVERIFY2((exitCode == 1 ? run.out : run.err).contains(expected), qPrintable(run.out + run.err));
    // The undo file is written only when a script is printed.
    QCOMPARE(QFile::exists(undo), exitCode == 1);
    if (exitCode != 1)
        return;
    // The script and its undo run, and the undo gives the catalogue back.
    const QStringList before = Attached(db).snapshot();
    // The printed stdout is itself the script that isql runs.
    QString error = RunIsql(db, dir.filePath(QStringLiteral("change.sql")), run.out);
    QVERIFY2(error.isEmpty(), qPrintable(error + QStringLiteral("\n") + run.out));
    QFile f(undo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The undo runs from undo2.sql, so the file written by --undo is left as it was.
    error = RunIsql(db, dir.filePath(QStringLiteral("undo2.sql")), QString::fromUtf8(f.readAll()));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList after = Attached(db).snapshot();
    QVERIFY2(after == before, qPrintable(DescribeSnapshotDifference(after, before)));
}

// A view Firebird still keeps though its text cannot compile any more: the plan that
// makes it again stops at that statement with Firebird's own message naming the column.
void TestPlanChange::dependentThatNoLongerCompiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("shop.fdb"));
    CreateDatabase(db);
    const QString built = RunIsql(db, dir.filePath(QStringLiteral("shop.sql")), QString::fromUtf8(kShop));
    QVERIFY2(built.isEmpty(), qPrintable(built));
    // Only this in-memory schema is altered; the database keeps the view as it was made.
    ddl::Schema schema = Attached(db).schema();
    // The schema as read, with V_ORDERS' text broken as a stale dependent's would be.
    for (ddl::View& v : schema.views)
        if (v.name == QLatin1String("V_ORDERS"))
            v.source.replace(QStringLiteral("o.AMOUNT"), QStringLiteral("o.GONE"));
    ddl::SchemaChange change;
    change.kind = ddl::ChangeKind::ColumnType;
    change.object = QStringLiteral("ORDERS");
    change.column = QStringLiteral("AMOUNT");
    // AMOUNT holds fractions, so changing it to INTEGER needs data loss allowed.
    change.type = QStringLiteral("INTEGER");
    ddl::ChangeOptions options;
    options.allowDataLoss = true;
    const ddl::ChangePlan plan = ddl::PlanChange(schema, change, options);
    QCOMPARE(plan.outcome, ddl::ChangeOutcome::Planned);
    // The plan makes V_ORDERS again from the broken text, so isql stops at that statement.
    const QString error = RunIsql(db, dir.filePath(QStringLiteral("change.sql")), plan.script.join(QLatin1Char('\n')));
    // Firebird's message must name the column the broken text reads.
    QVERIFY2(error.contains(QLatin1String("GONE")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestPlanChange)
#include "tst_planchange.moc"
