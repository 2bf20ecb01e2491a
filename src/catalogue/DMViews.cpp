/*
 * Builds the view catalogue. Views lists each view name once from RDB$VIEW_RELATIONS. View gives
 * the current view's rows there, one per relation it reads, each with its RDB$VIEW_CONTEXT.
 * ViewFields holds the view columns drawn from the current context, ViewRelationInf the view's own
 * RDB$RELATIONS row, and ViewFieldInf the RDB$FIELDS row behind the current column.
 */
#include "DMViews.h"

TViewsDM* ViewsDM = nullptr;

namespace {
const QStringList kOpen = {QStringLiteral("Views"), QStringLiteral("View"), QStringLiteral("ViewFields"), QStringLiteral("ViewRelationInf"), QStringLiteral("ViewFieldInf")};
const QStringList kClose = {QStringLiteral("ViewFieldInf"), QStringLiteral("ViewRelationInf"), QStringLiteral("ViewFields"), QStringLiteral("View"), QStringLiteral("Views")};
} // namespace

TViewsDM::TViewsDM(fb::Connection* target, fb::Transaction* transaction)
    : TCatalogueModule(QStringLiteral("ViewsDM"), target, transaction)
{
    // View is added before Views, yet it names ViewsSource, the source Views creates, as its
    // master. Linking therefore waits for linkMasters after every source exists.
    View = addQuery({QStringLiteral("View"), QStringLiteral("ViewSource"), QStringLiteral("ViewsSource"), {QStringLiteral("RDB$VIEW_NAME"), QStringLiteral("RDB$VIEW_CONTEXT")},
                  {QStringLiteral("SELECT * FROM RDB$VIEW_RELATIONS "), QStringLiteral("WHERE ( RDB$VIEW_NAME=:RDB$VIEW_NAME )")}});
    ViewSource = source(QStringLiteral("ViewSource"));
    Views = addQuery({QStringLiteral("Views"), QStringLiteral("ViewsSource"), {}, {QStringLiteral("RDB$VIEW_NAME")},
                  {QStringLiteral("SELECT DISTINCT RDB$VIEW_NAME "), QStringLiteral("FROM   RDB$VIEW_RELATIONS "), QStringLiteral("ORDER BY RDB$VIEW_NAME")}});
    ViewsSource = source(QStringLiteral("ViewsSource"));
    // Matching on the context as well as the view name keeps only the columns taken from the
    // current source relation. Matching on the name alone would repeat every view column under
    // each relation row.
    ViewFields = addQuery({QStringLiteral("ViewFields"), QStringLiteral("ViewFieldsSrc"), QStringLiteral("ViewSource"), {QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("RDB$VIEW_CONTEXT"), QStringLiteral("RDB$FIELD_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$RELATION_FIELDS "), QStringLiteral("WHERE  ( RDB$VIEW_CONTEXT =:RDB$VIEW_CONTEXT ) "), QStringLiteral("   AND ( RDB$RELATION_NAME =:RDB$VIEW_NAME   )")}});
    ViewFieldsSrc = source(QStringLiteral("ViewFieldsSrc"));
    ViewRelationInf = addQuery({QStringLiteral("ViewRelationInf"), QStringLiteral("ViewRelInfSrc"), QStringLiteral("ViewSource"), {QStringLiteral("RDB$RELATION_NAME")},
                  {QStringLiteral("SELECT * "), QStringLiteral("FROM RDB$RELATIONS "), QStringLiteral("WHERE RDB$RELATION_NAME =:RDB$VIEW_NAME")}});
    ViewRelInfSrc = source(QStringLiteral("ViewRelInfSrc"));
    // The current column's RDB$FIELD_SOURCE names its RDB$FIELDS entry, the domain that holds its
    // type codes.
    ViewFieldInf = addQuery({QStringLiteral("ViewFieldInf"), QStringLiteral("ViewFieldInfSrc"), QStringLiteral("ViewFieldsSrc"), {QStringLiteral("RDB$FIELD_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$FIELDS"), QStringLiteral("WHERE RDB$FIELD_NAME =:RDB$FIELD_SOURCE")}});
    ViewFieldInfSrc = source(QStringLiteral("ViewFieldInfSrc"));
    linkMasters();
}

void TViewsDM::OpenCatalogue() { openQueries(kOpen); }

void TViewsDM::CloseCatalogue() { closeQueries(kClose); }

void TViewsDM::SavePositions() { savePositions(kOpen); }

void TViewsDM::RestorePositions() { restorePositions(kOpen); }
