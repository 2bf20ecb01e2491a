/*
 * Builds the table module. The user tables feed their columns and each column's domain, their
 * constraints with the rules, check triggers, referenced indexes and index columns behind them,
 * and their indexes with columns. The table list can be filtered to the tables that do or do not
 * appear in the current submodel's vertex rows; those names are gathered and cached between calls
 * until the rows change. The constraint query can be narrowed to one constraint kind by swapping
 * its SQL or rebinding CNTYPE. Three name lists fix the order of opening, closing and saving
 * positions.
 */
#include "DMRelations.h"
#include "platform/data/FieldAccess.h"
#include "schema/SchemaKinds.h"


TRelationsDM* RelationsDM = nullptr;

namespace {
// Shared by the three index-column queries; columns come back in their position within the index.
const QStringList kSegments = {QStringLiteral("SELECT * FROM RDB$INDEX_SEGMENTS"),
                               QStringLiteral("WHERE RDB$INDEX_NAME =:RDB$INDEX_NAME"),
                               QStringLiteral("ORDER BY RDB$FIELD_POSITION")};
// Everything except the table, column and domain queries, which OpenCatalogue opens first. Within
// the list each master precedes its details: RefConstInd before RefConstIndexSegment, and
// RelationIndexes before RelationIndexFields.
const QStringList kOpenOrder = {
    QStringLiteral("RelationConstraints"), QStringLiteral("RefConstraints"), QStringLiteral("RefConstInd"),
    QStringLiteral("RelConstraintTrigger"), QStringLiteral("RelConstIndexSegInformation"),
    QStringLiteral("RefConstIndexSegment"), QStringLiteral("RelationIndexes"), QStringLiteral("RelationIndexFields")};
// Closes all eleven queries, each detail before its master, ending with the domain, column and
// table queries.
const QStringList kCloseOrder = {
    QStringLiteral("RelationIndexFields"), QStringLiteral("RelationIndexes"), QStringLiteral("RelConstraintTrigger"),
    QStringLiteral("RelConstIndexSegInformation"), QStringLiteral("RefConstIndexSegment"), QStringLiteral("RefConstInd"),
    QStringLiteral("RefConstraints"), QStringLiteral("RelationConstraints"), QStringLiteral("Fields"),
    QStringLiteral("RelationFields"), QStringLiteral("Relations")};
// All eleven queries, each master ahead of its details, so restoring walks down the chains in
// order; Fields sits after RelationFields, its master.
const QStringList kPositionOrder = {
    QStringLiteral("Relations"), QStringLiteral("RelationFields"), QStringLiteral("RelationConstraints"),
    QStringLiteral("RefConstraints"), QStringLiteral("Fields"), QStringLiteral("RefConstInd"),
    QStringLiteral("RelConstraintTrigger"), QStringLiteral("RelConstIndexSegInformation"),
    QStringLiteral("RefConstIndexSegment"), QStringLiteral("RelationIndexes"), QStringLiteral("RelationIndexFields")};
} // namespace

// Constraint text for one kind; SetConstraintKindParam binds its :CNTYPE parameter.
const QStringList TRelationsDM::ConstraintsWithKind = {
    QStringLiteral("SELECT * FROM RDB$RELATION_CONSTRAINTS"),
    QStringLiteral("WHERE  ( RDB$RELATION_NAME   =:RDB$RELATION_NAME ) AND"),
    QStringLiteral("       ( RDB$CONSTRAINT_TYPE =:CNTYPE            )")};
// The same query without the kind condition, used when every kind is shown.
const QStringList TRelationsDM::ConstraintsAllKinds = {
    QStringLiteral("SELECT * FROM RDB$RELATION_CONSTRAINTS"),
    QStringLiteral("WHERE  ( RDB$RELATION_NAME   =:RDB$RELATION_NAME )")};

TRelationsDM::TRelationsDM(fb::Connection* target, fb::Transaction* transaction)
    : TCatalogueModule(QStringLiteral("RelationsDM"), target, transaction)
{
    const QString rel = QStringLiteral("RDB$RELATION_NAME");
    const QString fld = QStringLiteral("RDB$FIELD_NAME");
    const QString idx = QStringLiteral("RDB$INDEX_NAME");
    const QString cn = QStringLiteral("RDB$CONSTRAINT_NAME");
    // The root of every chain here; while the query is filtered, its rows also pass through
    // RelationsFilterRecord.
    Relations = addQuery({QStringLiteral("Relations"), QStringLiteral("RelationsSrc"), {}, {rel},
                          {QStringLiteral("SELECT * FROM RDB$RELATIONS"),
                           QStringLiteral("WHERE NOT ( RDB$RELATION_NAME STARTING WITH 'RDB$' )"),
                           // Firebird's MON$ and SEC$ tables are system tables too.
                           QStringLiteral("  AND ( RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0 )"),
                           QStringLiteral("ORDER BY RDB$RELATION_NAME")},
                          true});
    RelationFields = addQuery({QStringLiteral("RelationFields"), QStringLiteral("RelationFieldsSrc"),
                               QStringLiteral("RelationsSrc"), {fld, rel},
                               {QStringLiteral("SELECT * FROM RDB$RELATION_FIELDS"),
                                QStringLiteral("WHERE RDB$RELATION_NAME=:RDB$RELATION_NAME"),
                                QStringLiteral("ORDER BY RDB$FIELD_POSITION")},
                               true});
    // The domain behind the current column: the column's RDB$FIELD_SOURCE is matched against
    // RDB$FIELD_NAME.
    Fields = addQuery({QStringLiteral("Fields"), QStringLiteral("FieldsSrc"), QStringLiteral("RelationFieldsSrc"),
                       {fld},
                       {QStringLiteral("SELECT * FROM RDB$FIELDS"),
                        QStringLiteral("WHERE ( RDB$FIELD_NAME =:RDB$FIELD_SOURCE )")},
                       true});
    // Starts with the kind condition in its text; SelectConstraintKind swaps between this text and
    // ConstraintsAllKinds.
    RelationConstraints = addQuery({QStringLiteral("RelationConstraints"), QStringLiteral("RelationConstraintsSrc"),
                                    QStringLiteral("RelationsSrc"), {cn, rel}, ConstraintsWithKind});
    RefConstraints = addQuery({QStringLiteral("RefConstraints"), QStringLiteral("RefConstraintsSrc"),
                               QStringLiteral("RelationConstraintsSrc"), {cn},
                               {QStringLiteral("SELECT * FROM RDB$REF_CONSTRAINTS"),
                                QStringLiteral("WHERE ( RDB$CONSTRAINT_NAME =:RDB$CONSTRAINT_NAME )")}});
    RefConstInd = addQuery({QStringLiteral("RefConstInd"), QStringLiteral("RefConstIndSrc"),
                            QStringLiteral("RelationConstraintsSrc"), {idx},
                            // The index a foreign key refers to. Firebird 3 answers "IN (SELECT ...)"
                            // with a scan of RDB$INDICES; the join finds both rows by their key.
                            {QStringLiteral("SELECT REFERENCED.* FROM RDB$INDICES FK"),
                             QStringLiteral("JOIN RDB$INDICES REFERENCED ON REFERENCED.RDB$INDEX_NAME = FK.RDB$FOREIGN_KEY"),
                             QStringLiteral("WHERE FK.RDB$INDEX_NAME =:RDB$INDEX_NAME")}});
    RelConstraintTrigger = addQuery({QStringLiteral("RelConstraintTrigger"), QStringLiteral("RelConstraintTriggerSrc"),
                                     QStringLiteral("RelationConstraintsSrc"),
                                     {QStringLiteral("RDB$CHECK_CONSTRAINTS.RDB$CONSTRAINT_NAME")},
                                     {QStringLiteral("select CK.RDB$CONSTRAINT_NAME,"),
                                      QStringLiteral("          CK.RDB$TRIGGER_NAME,"),
                                      QStringLiteral("          TRG.RDB$TRIGGER_SOURCE,"),
                                      QStringLiteral("          TRG.RDB$DESCRIPTION"),
                                      QStringLiteral("from RDB$CHECK_CONSTRAINTS CK,"),
                                      QStringLiteral("        RDB$TRIGGERS TRG"),
                                      QStringLiteral("where ( RDB$CONSTRAINT_NAME =:RDB$CONSTRAINT_NAME ) AND"),
                                      QStringLiteral("          ( CK.RDB$TRIGGER_NAME = TRG.RDB$TRIGGER_NAME )")}});
    // Columns of the current constraint's own index, matched by the constraint row's
    // RDB$INDEX_NAME.
    RelConstIndexSegInformation = addQuery({QStringLiteral("RelConstIndexSegInformation"),
                                            QStringLiteral("RelConstIndSegInfSrc"),
                                            QStringLiteral("RelationConstraintsSrc"), {idx, fld}, kSegments});
    // Columns of the index found by RefConstInd, following that query's current row.
    RefConstIndexSegment = addQuery({QStringLiteral("RefConstIndexSegment"), QStringLiteral("RefConstIndexSegmentSrc"),
                                     QStringLiteral("RefConstIndSrc"), {idx, fld}, kSegments});
    RelationIndexes = addQuery({QStringLiteral("RelationIndexes"), QStringLiteral("RelationIndexSrc"),
                                QStringLiteral("RelationsSrc"), {idx},
                                {QStringLiteral("SELECT * FROM RDB$INDICES"),
                                 QStringLiteral("WHERE RDB$RELATION_NAME =:RDB$RELATION_NAME")},
                                true});
    RelationIndexFields = addQuery({QStringLiteral("RelationIndexFields"), QStringLiteral("RelationIndexFieldsSrc"),
                                    QStringLiteral("RelationIndexSrc"), {idx, fld}, kSegments, true});

    // Fetched after every query has been added, so linkMasters below runs with the whole set in
    // place.
    RelationsSrc = source(QStringLiteral("RelationsSrc"));
    RelationFieldsSrc = source(QStringLiteral("RelationFieldsSrc"));
    FieldsSrc = source(QStringLiteral("FieldsSrc"));
    RelationConstraintsSrc = source(QStringLiteral("RelationConstraintsSrc"));
    RefConstraintsSrc = source(QStringLiteral("RefConstraintsSrc"));
    RefConstIndSrc = source(QStringLiteral("RefConstIndSrc"));
    RelConstraintTriggerSrc = source(QStringLiteral("RelConstraintTriggerSrc"));
    RelConstIndSegInfSrc = source(QStringLiteral("RelConstIndSegInfSrc"));
    RefConstIndexSegmentSrc = source(QStringLiteral("RefConstIndexSegmentSrc"));
    RelationIndexSrc = source(QStringLiteral("RelationIndexSrc"));
    RelationIndexFieldsSrc = source(QStringLiteral("RelationIndexFieldsSrc"));

    linkMasters();
    // The callback decides each row's fate only while Relations is filtered; the Show methods turn
    // filtering on or off.
    Relations->OnFilterRecord = [this](data::TDataSet& ds, bool& accept) { RelationsFilterRecord(ds, accept); };
}

void TRelationsDM::OpenCatalogue()
{
    openQueries({QStringLiteral("Relations"), QStringLiteral("RelationFields"), QStringLiteral("Fields")});
    // Unset marks the first opening. Setting PrimaryKey first makes All differ from the current
    // kind, so SelectConstraintKind passes its early return and runs the All branch.
    if (FConstraintKind == constraintkind::Unset) {
        FConstraintKind = constraintkind::PrimaryKey;
        SelectConstraintKind(constraintkind::All);
    }
    // The constraint and index chains open only after the table list, their root, is open.
    openQueries(kOpenOrder);
}

void TRelationsDM::CloseCatalogue() { closeQueries(kCloseOrder); }

// The filter works on the rows the table query holds: switching it evaluates them
// again (against the current submodel's vertices) without reading the catalogue
// anew, which on thousands of tables would take a noticeable moment every time.
// A closed catalogue is opened with the filter in place.
void TRelationsDM::ShowAllRelations()
{
    if (Relations->Active()) {
        Relations->setFiltered(false);
        return;
    }
    // When the query is closed, the whole catalogue is closed before the filter changes and then
    // reopened, so every query comes up again.
    CloseCatalogue();
    Relations->setFiltered(false);
    OpenCatalogue();
}

void TRelationsDM::ShowUsedRelations()
{
    switchFilter(true);
}

void TRelationsDM::ShowUnusedRelations()
{
    switchFilter(false);
}

void TRelationsDM::switchFilter(bool usedOnly)
{
    // The cached names are marked stale, so the next filter pass gathers them again even if the
    // vertex rows look unchanged.
    m_usedNamesValid = false;
    // RelationsFilterRecord reads this on every row.
    FUsedOnly = usedOnly;
    if (Relations->Active()) {
        // Turning it on again evaluates every row.
        Relations->setFiltered(true);
        return;
    }
    CloseCatalogue();
    Relations->setFiltered(true);
    OpenCatalogue();
}

// Called for each row while Relations is filtered, through the callback set in the constructor.
void TRelationsDM::RelationsFilterRecord(data::TDataSet& dataSet, bool& accept)
{
    const QString name = data::Str(&dataSet, "RDB$RELATION_NAME");
    const bool found = usedNames().contains(name);
    // Example: with names {ORDERS, ITEMS}, the row ORDERS is accepted when FUsedOnly is true and
    // rejected when it is false. With no vertex query the set is empty, so used-only shows no
    // table and unused shows them all.
    accept = FUsedOnly ? found : !found;
}

// Returns the RELATION_NAME values of SubmodelVertices, kept between calls. A watch on the vertex
// query marks the set stale on the changes it signals, and the generation and row count are
// compared as a second check.
const QSet<QString>& TRelationsDM::usedNames()
{
    data::TSqlQuery* vertices = SubmodelVertices;
    // The watch follows one data set. When no watch exists (which stays so while SubmodelVertices
    // is null) or it watches another data set, the old one is deleted and the set is marked stale.
    if (!m_vertexWatch || m_vertexWatch->DataSet() != vertices) {
        delete m_vertexWatch;
        m_vertexWatch = nullptr;
        m_usedNamesValid = false;
        // Any change of the vertex rows (another submodel, a row added, changed or
        // removed) makes the next evaluation gather the names again.
        if (vertices) {
            m_vertexWatch = new data::TDataSource(vertices, this);
            auto invalidate = [this] { m_usedNamesValid = false; };
            connect(m_vertexWatch, &data::TDataSource::DataSetChanged, this, invalidate);
            connect(m_vertexWatch, &data::TDataSource::FieldChanged, this, invalidate);
            connect(m_vertexWatch, &data::TDataSource::StateChanged, this, invalidate);
        }
    }
    // A null vertex query gives generation 0. A null or closed one gives -1 rows, so a query that
    // opens with zero rows still differs from a closed one.
    const quint64 generation = vertices ? vertices->Generation() : 0;
    const int rows = vertices && vertices->Active() ? vertices->RecordCount() : -1;
    // Example: names cached at generation 5 with 12 rows; once the query holds 13 rows the counts
    // differ and the set is rebuilt, whatever the flag says.
    if (!m_usedNamesValid || generation != m_usedNamesGeneration || rows != m_usedNamesRows) {
        m_usedNamesGeneration = generation;
        m_usedNamesRows = rows;
        m_usedNames.clear();
        // Read row by row: the vertex query's current row belongs to others.
        if (vertices && vertices->Active()) {
            // The column index is looked up once per rebuild; rowValue then reads each row by
            // number.
            const int field = vertices->FieldByName(QStringLiteral("RELATION_NAME"))->Index();
            for (int row = 0; row < vertices->RecordCount(); ++row)
                m_usedNames.insert(vertices->rowValue(row, field).toString());
        }
        m_usedNamesValid = true;
    }
    return m_usedNames;
}

// Maps the five single kinds to the constraint type text of the DDL layer; any other value gives
// an empty string.
QString TRelationsDM::ConstraintKindText(int kind)
{
    switch (kind) {
    case constraintkind::PrimaryKey: return ddl::ConstraintTypeText(ddl::ConstraintType::PrimaryKey);
    case constraintkind::ForeignKey: return ddl::ConstraintTypeText(ddl::ConstraintType::ForeignKey);
    case constraintkind::Unique: return ddl::ConstraintTypeText(ddl::ConstraintType::Unique);
    case constraintkind::Check: return ddl::ConstraintTypeText(ddl::ConstraintType::Check);
    case constraintkind::NotNull: return ddl::ConstraintTypeText(ddl::ConstraintType::NotNull);
    default: return QString();
    }
}

void TRelationsDM::SetConstraintKindParam(quint8 kind)
{
    // CNTYPE is compared with RDB$CONSTRAINT_TYPE, so it takes the text and not the number.
    RelationConstraints->setParam(QStringLiteral("CNTYPE"), ConstraintKindText(kind));
}

void TRelationsDM::AddConstraintKindCondition(quint8 kind)
{
    // The query is closed before the text changes and reopened only if it was open, so calling
    // this on a closed catalogue leaves it closed.
    const bool wasOpen = RelationConstraints->Active();
    RelationConstraints->Close();
    RelationConstraints->setSQL(ConstraintsWithKind);
    SetConstraintKindParam(kind);
    if (wasOpen)
        RelationConstraints->Open();
    FKindConditionActive = true;
}

void TRelationsDM::DropConstraintKindCondition()
{
    const bool wasOpen = RelationConstraints->Active();
    RelationConstraints->Close();
    RelationConstraints->setSQL(ConstraintsAllKinds);
    if (wasOpen)
        RelationConstraints->Open();
    FKindConditionActive = false;
}

// Two flags steer this method. FConstraintKind is the kind shown, and FKindConditionActive says
// whether the query text holds the CNTYPE condition. A single kind rebinds CNTYPE when the
// condition is present and adds it otherwise. All drops the condition or, if it is absent,
// refreshes an open query.
void TRelationsDM::SelectConstraintKind(quint8 kind)
{
    // Selecting the kind already shown does nothing, neither reopening nor refreshing.
    if (kind == FConstraintKind)
        return;
    if (kind != constraintkind::All) {
        // When the condition is already in the text, only the parameter changes, and an open query
        // is refreshed to apply it.
        if (FKindConditionActive) {
            SetConstraintKindParam(kind);
            if (RelationConstraints->Active())
                RelationConstraints->Refresh();
        } else {
            AddConstraintKindCondition(kind);
            FKindConditionActive = true;
        }
        FConstraintKind = kind;
    } else {
        if (FKindConditionActive)
            DropConstraintKindCondition();
        else if (RelationConstraints->Active())
            RelationConstraints->Refresh();
        FConstraintKind = constraintkind::All;
        FKindConditionActive = false;
    }
}

// Positions are saved and restored in master-first order, covering all eleven queries.
void TRelationsDM::SavePositions() { savePositions(kPositionOrder); }

void TRelationsDM::RestorePositions() { restorePositions(kPositionOrder); }
