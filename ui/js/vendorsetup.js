// Set before the vendor libraries load: Prism colours only what the preview hands it.
"use strict";

window.Prism = { manual: true, disableWorkerMessageHandler: true };
