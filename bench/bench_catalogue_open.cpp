// Opens every catalogue module on a generated 2,000-table database as a login does,
// then walks the table list from first to last reading every detail of the current
// table. The reference is `isql-fb -x`, which extracts the whole schema of the same
// database. Prints both wall times; nothing is asserted.
//
//   bench_catalogue_open [--tables N] [--db PATH]

#include "SchemaGenerator.h"

#include "catalogue/DMRelations.h"
#include "mainwindow/Startup.h"
#include "platform/fb/FbEnvironment.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/RepositoryCreator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
// A single stream on stdout serves every caller, so the generator's progress lines and the final
// figures come out in the order they are written.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}
} // namespace

int main(int argc, char** argv)
{
    // The embedded engine's environment is set up before the application object exists and before
    // any connection is made.
    fb::EnsureEmbeddedEnvironment();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated schema."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file."), QStringLiteral("path"));
    parser.addOptions({tablesOpt, dbOpt});
    parser.process(app);
    const int tables = parser.value(tablesOpt).toInt();
    // Without --db the path is derived from the table count, so each table count gets its own
    // generated file.
    const QString path = parser.isSet(dbOpt) ? parser.value(dbOpt) : benchsupport::DefaultSchemaPath(tables);
    // The false is the same argument the query bench fills from --rebuild, so an existing database
    // is kept; each progress line is printed as it comes.
    benchsupport::EnsureSchemaDatabase(path, tables, false, [](const QString& line) { out() << line << Qt::endl; });

    // The submodel queries open on the repository: give them an empty one.
    QTemporaryDir repoDir;
    const QString repo = repoDir.filePath(QStringLiteral("Modell.gdb"));
    repository::CreateRepository(repo, benchsupport::BenchUser(), benchsupport::BenchPassword());
    // The repository file exists and its path is set before the data modules are created and the
    // model connection is opened; the default database is configured only after that.
    settings::SetRepositoryPath(repo);
    CreateDataModules();
    IbMasterDM->IBModellConnection->connect();
    auto* db = IbMasterDM->DefaultDatabase;
    db->setParam(fb::Connection::PathParam, path);
    db->setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    db->setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());

    QElapsedTimer timer;
    timer.start();
    db->connect();
    IbMasterDM->OpenAllCatalogues();
    // The timer keeps running after this reading, so the walk's own time is later printed as total
    // minus opened.
    const double opened = timer.nsecsElapsed() / 1e9;
    // Ten detail datasets of the relations module, each read in full once per table row.
    data::TDataSet* details[] = {RelationsDM->RelationFields, RelationsDM->Fields, RelationsDM->RelationConstraints,
                                 RelationsDM->RefConstraints, RelationsDM->RefConstInd,
                                 RelationsDM->RelConstraintTrigger, RelationsDM->RelConstIndexSegInformation,
                                 RelationsDM->RefConstIndexSegment, RelationsDM->RelationIndexes,
                                 RelationsDM->RelationIndexFields};
    qint64 values = 0;
    int walked = 0;
    // Counting the valid values gives the walk a result that is printed beside its time.
    for (RelationsDM->Relations->First(); !RelationsDM->Relations->Eof(); RelationsDM->Relations->Next()) {
        ++walked;
        for (data::TDataSet* ds : details)
            for (int row = 0; row < ds->RecordCount(); ++row)
                for (int f = 0; f < ds->FieldCount(); ++f)
                    values += ds->rowValue(row, f).isValid() ? 1 : 0;
    }
    const double total = timer.nsecsElapsed() / 1e9;
    // The data modules are gone before isql-fb attaches to the same file.
    DestroyDataModules();

    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), benchsupport::BenchUser());
    env.insert(QStringLiteral("ISC_PASSWORD"), benchsupport::BenchPassword());
    isql.setProcessEnvironment(env);
    isql.setStandardOutputFile(QProcess::nullDevice());
    timer.restart();
    // Credentials go in the environment, output is discarded, and the exit code is printed but not
    // checked.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), path});
    isql.waitForFinished(-1);
    const double reference = timer.nsecsElapsed() / 1e9;

    out() << QStringLiteral("open all catalogue modules: %1 s; walk of %2 tables reading every detail: %3 s (%4 values); total %5 s")
                 .arg(opened, 0, 'f', 3).arg(walked).arg(total - opened, 0, 'f', 3).arg(values).arg(total, 0, 'f', 3)
          << Qt::endl;
    out() << QStringLiteral("isql-fb -x (whole schema extracted): %1 s (exit %2)").arg(reference, 0, 'f', 3).arg(isql.exitCode())
          << Qt::endl;
    return 0;
}
