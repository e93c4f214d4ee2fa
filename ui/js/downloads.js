// Downloads view: shown in place of the file view.
"use strict";

let isDownloadsView = false;
