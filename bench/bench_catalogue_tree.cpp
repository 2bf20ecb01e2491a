// Moves the table list of the catalogue tree (eleven linked live queries: columns,
// domain, constraints with rules, referenced index, check trigger and key columns,
// indexes with their columns) across every table of a generated 2,000-table
// database, so every detail follows its master each time. The reference runs the
// same statements with the same parameter values in a plain loop of the client
// layer, each prepared once. Prints both wall times, the time of one table move,
// and the raw loop once more with the referenced-index query as it used to be
// written ("IN (SELECT ...)", which Firebird 3 answers with a scan of RDB$INDICES).
// Nothing is asserted.
//
//   bench_catalogue_tree [--tables N] [--db PATH] [--runs N]

#include "SchemaGenerator.h"

#include "catalogue/DMRelations.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbStatement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

std::unique_ptr<fb::Connection> connectTo(const QString& path)
{
    auto c = std::make_unique<fb::Connection>();
    c->setParam(fb::Connection::PathParam, path);
    c->setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    c->setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    c->connect();
    return c;
}

// Reads every value of every row, as a grid or a generator would.
qint64 touchAll(data::TDataSet* ds)
{
    qint64 n = 0;
    for (int row = 0; row < ds->RecordCount(); ++row)
        for (int f = 0; f < ds->FieldCount(); ++f)
            n += ds->rowValue(row, f).isValid() ? 1 : 0;
    return n;
}

struct TreeFigures {
    double seconds = 0;
    qint64 values = 0;
    int tables = 0;
};

TreeFigures walkTree(const QString& path)
{
    auto c = connectTo(path);
    TRelationsDM dm(c.get(), c->defaultTransaction());
    dm.OpenCatalogue();
    data::TDataSet* all[] = {dm.RelationFields, dm.Fields, dm.RelationConstraints, dm.RefConstraints,
                             dm.RefConstInd, dm.RelConstraintTrigger, dm.RelConstIndexSegInformation,
                             dm.RefConstIndexSegment, dm.RelationIndexes, dm.RelationIndexFields};
    TreeFigures f;
    QElapsedTimer timer;
    timer.start();
    for (dm.Relations->First(); !dm.Relations->Eof(); dm.Relations->Next()) {
        ++f.tables;
        for (data::TDataSet* ds : all)
            f.values += touchAll(ds);
    }
    f.seconds = timer.nsecsElapsed() / 1e9;
    dm.CloseCatalogue();
    return f;
}

// The same statements, the same parameters, driven by hand.
struct RawQuery {
    std::unique_ptr<fb::Statement> st;
    std::vector<std::vector<QVariant>> rows;
    void run(const QVariantList& params)
    {
        for (int i = 0; i < params.size(); ++i)
            st->setParam(i, params[i]);
        st->execute();
        rows.clear();
        while (st->fetch()) {
            std::vector<QVariant> row(static_cast<size_t>(st->columnCount()));
            for (int c = 0; c < st->columnCount(); ++c)
                row[static_cast<size_t>(c)] = st->value(c, true);
            rows.push_back(std::move(row));
        }
        st->closeCursor();
    }
    QVariant first(const QString& column) const
    {
        const int c = st->columnIndex(column);
        return rows.empty() || c < 0 ? QVariant() : rows.front()[static_cast<size_t>(c)];
    }
    qint64 touch() const
    {
        qint64 n = 0;
        for (const auto& r : rows)
            for (const QVariant& v : r)
                n += v.isValid() ? 1 : 0;
        return n;
    }
};

// The referenced-index query as it was before it became a join.
const QStringList kRefConstIndBefore = {QStringLiteral("SELECT * FROM RDB$INDICES"), QStringLiteral("WHERE   RDB$INDEX_NAME IN "),
                                        QStringLiteral("        ( SELECT RDB$FOREIGN_KEY  "),
                                        QStringLiteral("          FROM   RDB$INDICES"),
                                        QStringLiteral("          WHERE RDB$INDEX_NAME =:RDB$INDEX_NAME )")};

TreeFigures rawLoop(const QString& path, bool before = false)
{
    auto c = connectTo(path);
    auto make = [&](const QStringList& lines) {
        RawQuery q;
        q.st = std::make_unique<fb::Statement>(c.get(), c->defaultTransaction());
        q.st->prepare(lines.join(QLatin1Char('\n')));
        return q;
    };
    TRelationsDM texts(c.get(), c->defaultTransaction()); // only for the exact statement texts
    RawQuery relations = make(texts.Relations->SQL());
    RawQuery fields = make(texts.RelationFields->SQL());
    RawQuery domain = make(texts.Fields->SQL());
    RawQuery constraints = make(TRelationsDM::ConstraintsAllKinds);
    RawQuery rules = make(texts.RefConstraints->SQL());
    RawQuery refIndex = make(before ? kRefConstIndBefore : texts.RefConstInd->SQL());
    RawQuery trigger = make(texts.RelConstraintTrigger->SQL());
    RawQuery segments = make(texts.RelConstIndexSegInformation->SQL());
    RawQuery refSegments = make(texts.RefConstIndexSegment->SQL());
    RawQuery indexes = make(texts.RelationIndexes->SQL());
    RawQuery indexFields = make(texts.RelationIndexFields->SQL());
    relations.run({});
    const int name = relations.st->columnIndex(QStringLiteral("RDB$RELATION_NAME"));
    TreeFigures f;
    QElapsedTimer timer;
    timer.start();
    for (const auto& row : relations.rows) {
        ++f.tables;
        const QVariant table = row[static_cast<size_t>(name)];
        fields.run({table});
        domain.run({fields.first(QStringLiteral("RDB$FIELD_SOURCE"))});
        constraints.run({table});
        const QVariant cn = constraints.first(QStringLiteral("RDB$CONSTRAINT_NAME"));
        const QVariant ix = constraints.first(QStringLiteral("RDB$INDEX_NAME"));
        rules.run({cn});
        refIndex.run({ix});
        trigger.run({cn});
        segments.run({ix});
        refSegments.run({refIndex.first(QStringLiteral("RDB$INDEX_NAME"))});
        indexes.run({table});
        indexFields.run({indexes.first(QStringLiteral("RDB$INDEX_NAME"))});
        for (const RawQuery* q : {&fields, &domain, &constraints, &rules, &refIndex, &trigger, &segments,
                                  &refSegments, &indexes, &indexFields})
            f.values += q->touch();
    }
    f.seconds = timer.nsecsElapsed() / 1e9;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated schema."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file."), QStringLiteral("path"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs (best is shown)."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({tablesOpt, dbOpt, runsOpt});
    parser.process(app);
    const int tables = parser.value(tablesOpt).toInt();
    const QString path = parser.isSet(dbOpt) ? parser.value(dbOpt) : benchsupport::DefaultSchemaPath(tables);
    benchsupport::EnsureSchemaDatabase(path, tables, false, [](const QString& line) { out() << line << Qt::endl; });

    walkTree(path); // warm the page cache and the engine's metadata cache
    rawLoop(path);
    TreeFigures tree, raw;
    for (int i = 0; i < parser.value(runsOpt).toInt(); ++i) {
        const TreeFigures t = walkTree(path);
        const TreeFigures r = rawLoop(path);
        if (i == 0 || t.seconds < tree.seconds)
            tree = t;
        if (i == 0 || r.seconds < raw.seconds)
            raw = r;
    }
    out() << QStringLiteral("catalogue tree (11 live queries): %1 s for %2 tables, %3 values")
                 .arg(tree.seconds, 0, 'f', 3).arg(tree.tables).arg(tree.values)
          << Qt::endl;
    out() << QStringLiteral("raw client loop (same statements): %1 s for %2 tables, %3 values")
                 .arg(raw.seconds, 0, 'f', 3).arg(raw.tables).arg(raw.values)
          << Qt::endl;
    out() << QStringLiteral("ratio: %1x").arg(tree.seconds / raw.seconds, 0, 'f', 2) << Qt::endl;
    out() << QStringLiteral("one table move of the catalogue tree: %1 ms")
                 .arg(tree.seconds * 1000 / std::max(1, tree.tables), 0, 'f', 2)
          << Qt::endl;
    const TreeFigures before = rawLoop(path, true);
    out() << QStringLiteral("raw client loop, referenced index with IN (SELECT ...): %1 s, %2 ms a table")
                 .arg(before.seconds, 0, 'f', 3)
                 .arg(before.seconds * 1000 / std::max(1, before.tables), 0, 'f', 2)
          << Qt::endl;
    return 0;
}
