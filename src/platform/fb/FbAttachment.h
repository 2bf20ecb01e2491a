#pragma once
// Whether an attachment still lives on the server's side.

#include "FbConnection.h"

namespace fb {

// Connects, or asks the server whether the attachment still lives: one whose server
// went away (a restart, a broken network) is let go and attached again, once. Other
// errors go through the connection's error event as usual.
void EnsureAttached(Connection& connection);

} // namespace fb
