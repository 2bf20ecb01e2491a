#pragma once
// The schema as the catalogue holds it: the value types, the set-wise reader, the DDL
// writer and the scripts that re-create a database or some of its tables.
// One include for the callers that use all of it.

#include "DdlWriter.h"
#include "SchemaReader.h"
#include "SchemaScript.h"
#include "SchemaTypes.h"
