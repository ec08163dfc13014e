#pragma once

#include <string>

// Puts text in place of the file at path, whole or not at all: it is written
// to a temporary file beside it and renamed over it, so that a reader such as
// node_exporter's textfile collector sees the old file or the new one, never
// a part. A new file gets mode 0644, whatever the umask, so that a collector
// running as another user can read it; a file that exists keeps its
// permissions and owner. What failed, in the file layer's words, or empty
// text.
std::string WriteTextfile(const std::string &path, const std::string &text);
