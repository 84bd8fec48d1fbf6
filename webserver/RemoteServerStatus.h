#pragma once

// The state of a remote server: `connecting` while it starts, `connected` once it listens, is published and is
// registered with the web server, `inactive` before and after.
enum class RemoteServerStatus : unsigned char { inactive, connected, connecting, sending, receiving, error };
