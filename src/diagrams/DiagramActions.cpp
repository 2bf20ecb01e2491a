/*
 * Two process-wide tables, each built on first call and shared.
 */
#include "DiagramActions.h"

DiagramSchemaActions& DiagramActions()
{
    static DiagramSchemaActions actions;
    return actions;
}

DiagramWindowLinks& DiagramLinks()
{
    static DiagramWindowLinks links;
    return links;
}
