/*
 * Holds one process-wide action table, created on the first call.
 */
#include "InfoActions.h"

InfoWindowActions& InfoActions()
{
    static InfoWindowActions actions;
    return actions;
}
