#pragma once
// A read-only IStream over an opened file, which the web view reads on threads of its own as it
// needs the bytes: a large picture is never held in memory whole.
#include <windows.h>
#include <objidl.h>

#include "platform/file_io.h"

// Takes over the file (closed with the stream's last reference); the stream has one reference.
IStream* makeFileStream(platform::OpenedFile file);
