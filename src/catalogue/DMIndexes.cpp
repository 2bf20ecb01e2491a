/*
 * Builds the indexes module: every index of RDB$INDICES ordered by name, and as its detail the
 * rows of RDB$INDEX_SEGMENTS for the current index, matched by :RDB$INDEX_NAME through IndexSrc.
 * The two-entry lists keep the master first for opening and saving positions and last for closing.
 */
#include "DMIndexes.h"

TIndexesDM* IndexesDM = nullptr;

namespace {
const QStringList kOpen = {QStringLiteral("Indexes"), QStringLiteral("IndexSegments")};
const QStringList kClose = {QStringLiteral("IndexSegments"), QStringLiteral("Indexes")};
} // namespace

TIndexesDM::TIndexesDM(fb::Connection* target, fb::Transaction* transaction)
    : TCatalogueModule(QStringLiteral("IndexesDM"), target, transaction)
{
    Indexes = addQuery({QStringLiteral("Indexes"), QStringLiteral("IndexSrc"), {}, {QStringLiteral("RDB$INDEX_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$INDICES"), QStringLiteral("ORDER BY RDB$INDEX_NAME")}});
    IndexSrc = source(QStringLiteral("IndexSrc"));
    IndexSegments = addQuery({QStringLiteral("IndexSegments"), QStringLiteral("IndexSegmentSrc"), QStringLiteral("IndexSrc"), {QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("RDB$FIELD_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$INDEX_SEGMENTS"), QStringLiteral("WHERE ( RDB$INDEX_NAME =:RDB$INDEX_NAME )")}});
    IndexSegmentSrc = source(QStringLiteral("IndexSegmentSrc"));
    // Runs after both queries and sources exist, since the segment query names its master only by
    // source name.
    linkMasters();
}

void TIndexesDM::OpenCatalogue() { openQueries(kOpen); }

void TIndexesDM::CloseCatalogue() { closeQueries(kClose); }

void TIndexesDM::SavePositions() { savePositions(kOpen); }

void TIndexesDM::RestorePositions() { restorePositions(kOpen); }
