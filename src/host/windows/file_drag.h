#pragma once
// Entries dragged out of the window as a drag of the system's own (OLE), carrying the file list
// other programs take (CF_HDROP) and "Preferred DropEffect". WebView2 gives no way to hand a file
// list to the page's drag, so the page leaves its drag of entries to the host, which runs this.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "platform/native_path.h"

// What the drag does on each check of the keys: go on, drop on the program under the pointer,
// end as let go over this program's own window (the page drops it itself), or cancel.
enum class DragStep { goOn, drop, letGoHere, cancel };
DragStep dragStep(bool escapePressed, DWORD keys, bool overOwnWindow);

// A data object offering `hdrop` (a CF_HDROP block) and `preferredEffect` as
// "Preferred DropEffect", and keeping what a drop target sets on it (targets record what they
// did there); made with one reference.
IDataObject* makeFileDataObject(std::string hdrop, DWORD preferredEffect);

// How a drag ended: on another program (`effect` the one it reported), let go over `window`
// (the point in its client area and the keys held then), or cancelled (Escape, no button held
// when the drag was to start, nothing to drag).
struct FileDragEnd {
    enum class Kind { elsewhere, here, cancelled } kind = Kind::cancelled;
    POINT client{};
    bool ctrl = false, shift = false;
    DWORD effect = DROPEFFECT_NONE;
};

// Runs the drag of `files` out of `window` until it ends (a modal loop: never from inside a
// handler of the web view, whose loop it would stop). The thread must have called OleInitialize.
// Nothing is removed here whatever the target reports: a program that moves the files moves them.
FileDragEnd runFileDrag(HWND window, const std::vector<platform::NativePath>& files);

// The end as the page reads it: {"ended": "elsewhere"|"here"|"cancelled"}, with "x", "y" (client
// pixels), "ctrl" and "shift" for "here".
std::string fileDragEndJson(const FileDragEnd& end);
