#pragma once
// App-level operations behind the page methods: each unpacks the App record and calls the
// owning service. Grouped by area, one .cpp each.
#include <cstdint>
#include <string>

#include "host/app.h"
#include "host/wire_values.h"

// ops_window.cpp
void initialize(App& app);
std::string getVersion(App& app);
void winClose(App& app);
void winMinimize(App& app);
void winMaximize(App& app);
void winDrag(App& app);
void winResize(App& app, std::string edge);

// ops_settings.cpp
void opSetTheme(App& app, std::string id);
void opSetLanguage(App& app, std::string code);
void opSetDownloadDrive(App& app, std::string path);
void opSetSort(App& app, std::string field, std::string direction);
void opSetPreviewEnabled(App& app, bool on);
void opSetHideExtensions(App& app, bool on);
void opSetLimitName(App& app, bool on);
void opSetViewMode(App& app, std::string mode);
void opSetShowHidden(App& app, bool on);
void opSetOpenAtStart(App& app, std::string choice);
void opSetLastFolder(App& app, std::string path);
void opSetShowFrequentFile(App& app, bool on);
void opSetWholePageLanguage(App& app, bool on);
// Words the host's notes in the page's language while every text of the page is in it, else in English.
void applyNoticeLanguage(App& app);
void opSetIconSize(App& app, std::string size);
void opSetColumnWidths(App& app, ColumnWidthsText widths);
void opSetSession(App& app, SessionText session);
std::string opGetConfig(App& app);
std::string opGetQuickAccess(App& app);
void opPinFolder(App& app, std::string path);
void opUnpinFolder(App& app, std::string path);
std::string opSetDefaultExplorer(App& app);
std::string opUnsetDefaultExplorer(App& app);
bool opIsDefaultExplorer(App& app);
