#pragma once

// Qt loads plugins that the environment names (QT_PLUGIN_PATH and the like)
// into the process that runs it, so that process must hold no capability
// that a plugin of any local user could use.
namespace platform::privilege {

// First thing in main, before any Qt code runs and before any other thread:
// a process that may use CAP_NET_RAW forks the raw-socket broker
// (RawSocketClient.h) to keep it; then the process drops its capabilities:
// all of them, or as root (real or effective user 0) all but
// CAP_DAC_OVERRIDE, CAP_CHOWN and CAP_FOWNER, so that root still reads and
// saves the control file as root would; and it sets no_new_privs. False,
// said on standard error, where a capability could not be dropped: the
// program must then end.
bool SplitPrivileges();

} // namespace platform::privilege
