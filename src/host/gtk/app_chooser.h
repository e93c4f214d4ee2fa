#pragma once
// The system's "Open with" dialog for one file, for the desktop window's chooseApplication.
#include <gtk/gtk.h>

#include "platform/native_path.h"

// Shows the application chooser for the native file, modal to `parent`, and returns at once; the
// chosen application is started with the file and remembered as the last one used for its type.
void showAppChooser(GtkWindow* parent, const platform::NativePath& file);
