// The link on the engine: its boxes become the engine's modal message box and
// its settings the engine's configuration dictionary.
#pragma once

namespace net {

// Installs the link services on the engine. The client calls it once at
// start-up, before it connects; so does a test of the link on the engine.
void installEngineLinkServices();

}  // namespace net
