// Desktop window host (GTK 3 + WebKitGTK 4.1). Not built yet: start-up falls back to browser mode.
#include "host/web_host.h"

std::unique_ptr<WebHost> makeGtkHost() { return nullptr; }
