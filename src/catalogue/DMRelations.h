#pragma once
// The table catalogue: the user tables of the target database and, for the table
// the list stands on (the current table), its columns, domains, constraints,
// constraint indexes, referenced keys, check triggers and indexes. Moving the
// table list re-runs every query below it.

#include "CatalogueModule.h"

#include <QPointer>
#include <QSet>

// The constraint kinds SelectConstraintKind narrows RelationConstraints to.
namespace constraintkind {
enum : quint8 {
    All = 0,
    PrimaryKey = 1,
    ForeignKey = 2,
    Unique = 3,
    Check = 4,
    NotNull = 5,
    Unset = 6, // before the first selection: the query still lists every kind
};
} // namespace constraintkind

class TRelationsDM : public TCatalogueModule {
    Q_OBJECT
public:
    TRelationsDM(fb::Connection* target, fb::Transaction* transaction);

    data::TSqlQuery* Relations;
    data::TDataSource* RelationsSrc;
    data::TSqlQuery* RelationFields;
    data::TDataSource* RelationFieldsSrc;
    data::TSqlQuery* Fields;
    data::TDataSource* FieldsSrc;
    data::TSqlQuery* RelationConstraints;
    data::TDataSource* RelationConstraintsSrc;
    data::TSqlQuery* RefConstraints;
    data::TDataSource* RefConstraintsSrc;
    data::TSqlQuery* RefConstInd;
    data::TDataSource* RefConstIndSrc;
    data::TSqlQuery* RelConstraintTrigger;
    data::TDataSource* RelConstraintTriggerSrc;
    data::TSqlQuery* RelConstIndexSegInformation;
    data::TDataSource* RelConstIndSegInfSrc;
    data::TSqlQuery* RefConstIndexSegment;
    data::TDataSource* RefConstIndexSegmentSrc;
    data::TSqlQuery* RelationIndexes;
    data::TDataSource* RelationIndexSrc;
    data::TSqlQuery* RelationIndexFields;
    data::TDataSource* RelationIndexFieldsSrc;

    void OpenCatalogue() override;
    void CloseCatalogue() override;
    void ShowAllRelations();
    void ShowUsedRelations();
    void ShowUnusedRelations();
    void SelectConstraintKind(quint8 kind);
    void SavePositions() override;
    void RestorePositions() override;
    void RelationsFilterRecord(data::TDataSet& dataSet, bool& accept);

    // The current submodel's vertex rows, which tell used tables from unused ones;
    // start-up hands them over from the master data module.
    data::TSqlQuery* SubmodelVertices = nullptr;

    bool FUsedOnly = false;
    bool FKindConditionActive = true;
    quint8 FConstraintKind = constraintkind::Unset;

    // Texts of the constraint query with and without the kind condition.
    static const QStringList ConstraintsWithKind;
    static const QStringList ConstraintsAllKinds;
    // "PRIMARY KEY", "FOREIGN KEY", "UNIQUE", "CHECK", "NOT NULL" for 1..5, else "".
    static QString ConstraintKindText(int kind);

private:
    // The table names of the current submodel's vertices, gathered once per
    // evaluation of the filter instead of a search of the vertex rows per table.
    const QSet<QString>& usedNames();
    void switchFilter(bool usedOnly);
    QSet<QString> m_usedNames;
    bool m_usedNamesValid = false;
    quint64 m_usedNamesGeneration = 0;
    int m_usedNamesRows = -1;
    QPointer<data::TDataSource> m_vertexWatch;

    void SetConstraintKindParam(quint8 kind);
    void AddConstraintKindCondition(quint8 kind);
    void DropConstraintKindCondition();
};

extern TRelationsDM* RelationsDM;
